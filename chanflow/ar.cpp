// Area and hydraulic radius of a trapezoidal section; a zero bottom width
// stops the run, since the scheme's storage term needs a surface width.
#include <cmath>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

Section AR(float y, float b, float m) {
    const float area = (m * y + b) * y;
    const float perimeter = 2.0f * y * std::sqrt(m * m + 1.0f) + b;
    return {area, area / perimeter};
}

Section AR(const Network& net, float y, int i) {
    if (net.bw[i] == 0.0f) {
        // A triangular section has no width to carry the scheme's storage term.
        static const rt::Format stop_fmt("(1X,' CASINO CON I DATI....'/)");
        rt::write_fmt(rt::unit(kReportUnit), stop_fmt, {});
        const long record = i < static_cast<int>(net.section_record.size()) ? net.section_record[i] : 0;
        const std::string where = record > 0 ? data_set_at(net.data_set, record, record) : std::string();
        rt::stop_with_message("CASINO CON I DATI.... " + where + "section " + std::to_string(i) +
                              ": bottom width 0 with side slope " + rt::edit::bare(net.m[i]) +
                              "; this model needs a bottom width above 0");
    }
    return AR(y, net.bw[i], net.m[i]);
}

}  // namespace chanflow
