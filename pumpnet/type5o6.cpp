// Slope-limit function of culvert flow types 5 and 6: its root in the
// relative length separates the two types.
#include <cmath>

#include "routines.hpp"

namespace pumpnet {

double TYPE5O6(double ratio, double relative_length, double bed_slope) {
    const double r = ratio;
    const double x = relative_length;
    const double r2 = r * r;
    const double r3 = r2 * r;
    const double rate = 18333.33203125 * r3 + (13.16666030883789 * r + 0.2800000011920929 - 800.0 * r2);
    const double shift = 10.010000228881836 - 38.57099914550781 * r - 892.5700073242188 * r2;
    const double w = 1.0 - std::exp(-rate * (x - shift));
    return bed_slope - (9.999999747378752e-05 * x +
                        0.008799999952316284 * (r / 0.029999999329447746) *
                            std::exp(3.5417399406433105 * std::pow(r, -0.7762899994850159) * r) * w -
                        0.0010000000474974513);
}

}  // namespace pumpnet
