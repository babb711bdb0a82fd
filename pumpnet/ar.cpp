// Area and hydraulic radius of a trapezoidal section. The scheme passes the
// equivalent depth, which is always positive, so a triangular section (zero
// bottom width) is valid.
#include <cmath>

#include "routines.hpp"

namespace pumpnet {

AreaRadius AR(double depth, double width, double side_slope) {
    const double y = depth;
    const double area = (side_slope * y + width) * y;
    const double radius = area / (2.0 * y * std::sqrt(side_slope * side_slope + 1.0) + width);
    return {area, radius};
}

}  // namespace pumpnet
