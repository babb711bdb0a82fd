// Identity transfer: the first section of every channel, and both sections
// of a pass-through element.
#include "routines.hpp"

namespace pumpnet {

void CZ(Tables& t, int i) {
    t.tc[1][i] = 1.0;
    t.tc[2][i] = 0.0;
    t.tc[3][i] = 0.0;
    t.tc[4][i] = 0.0;
    t.tc[5][i] = 1.0;
    t.tc[6][i] = 0.0;
}

}  // namespace pumpnet
