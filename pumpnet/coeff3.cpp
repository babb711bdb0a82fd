// A two-section element that passes level and discharge through unchanged.
#include "routines.hpp"

namespace pumpnet {

void COEFF3(Tables& t, int s, int /*e*/, int /*n*/) {
    CZ(t, s);
    CZ(t, s + 1);
}

}  // namespace pumpnet
