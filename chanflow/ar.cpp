// Area and hydraulic radius of a trapezoidal section; a zero bottom width
// stops the run, since the scheme's storage term needs a surface width.
#include <cmath>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

Section AR(float y, float b, float m) {
    if (b == 0.0f) {
        // A triangular section has no width to carry the scheme's storage term.
        static const rt::Format stop_fmt("(1X,' CASINO CON I DATI....'/)");
        rt::write_fmt(rt::unit(kReportUnit), stop_fmt, {});
        rt::stop_with_message("CASINO CON I DATI....");
    }
    const float area = (m * y + b) * y;
    const float perimeter = 2.0f * y * std::sqrt(m * m + 1.0f) + b;
    return {area, area / perimeter};
}

}  // namespace chanflow
