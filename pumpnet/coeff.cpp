// Transfer coefficients of an ordinary channel (types 0, 3 and 4): the box
// scheme is swept from the first section, one segment at a time.
#include "routines.hpp"

namespace pumpnet {

void COEFF(Tables& t, int s, int e, int n) {
    CZ(t, s);
    for (int i = s + 1; i <= e; ++i) CF(t, i, n);
}

}  // namespace pumpnet
