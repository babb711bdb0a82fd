// Wet-dry functions of a section whose bed elevations scatter about its bed
// level with a Gaussian spread set by the irregularity amplitude: the section
// is never quite dry, and its wet fraction, equivalent depth and conveyance
// vary smoothly through the bed level.
#include <cmath>

#include "routines.hpp"

namespace pumpnet {

namespace {
// Single-precision constants as the model widens them.
constexpr double kScale = kWetDryScale;  // depth scale in z (1.7, not 2)
constexpr double kDryZ = 3.0;
constexpr double kWetZ = kWetLimit;
// Abramowitz and Stegun 7.1.26 (error below 1.5e-7).
constexpr double kP = 0.32759109139442444;
constexpr double kA1 = 0.2548295855522156;
constexpr double kA2 = -0.2844967246055603;
constexpr double kA3 = 1.421413779258728;
constexpr double kA4 = -1.453152060508728;
constexpr double kA5 = 1.0614054203033447;
constexpr double kPi = 3.1415927410125732;
constexpr double kCorrection = 0.27000001072883606;
constexpr double kFiveThirds = 1.6666666269302368;
// Values of the partly wet formulas at z = 3, so the functions do not jump there.
constexpr double kDryPhi = 1.1052999980165623e-05;
constexpr double kDryY = 8.277700089820428e-07;
constexpr double kDryK = 9.689399576018332e-07;
// Depth below the bed in units of the spread: positive below the bed.
double scaled_depth_below_bed(double level, double bed, double amplitude) {
    return -(level - bed) * kScale / amplitude;
}
}  // namespace

bool fully_dry(double level, double bed, double amplitude) {
    return scaled_depth_below_bed(level, bed, amplitude) >= kDryZ;
}

bool fully_wet(double level, double bed, double amplitude) {
    return scaled_depth_below_bed(level, bed, amplitude) < kWetZ;
}

WetDryFunctions PSIPHI(double level, double bed, double amplitude) {
    const double a = amplitude;
    const double z = scaled_depth_below_bed(level, bed, a);
    double phi;
    double y;
    double k;
    if (z >= kDryZ) {
        phi = kDryPhi;
        y = kDryY;
        k = kDryK;
    } else if (z < kWetZ) {
        phi = 1.0;
        y = (level - bed) / a;
        k = std::pow(y, kFiveThirds);
    } else {
        // A level that is not a number lands here and yields no number.
        const double t = 1.0 / (1.0 + kP * std::fabs(z));
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double t4 = t2 * t2;
        const double t5 = t4 * t;
        const double ez = std::exp(-(z * z));
        const double e = 1.0 - (kA1 * t + kA2 * t2 + kA3 * t3 + kA4 * t4 + kA5 * t5) * ez;
        const double erf = z >= 0.0 ? e : -e;
        phi = (1.0 - erf) / 2.0;
        y = (ez / std::sqrt(kPi) - (1.0 - erf) * z) / 4.0;
        k = std::pow(y + kCorrection * std::sqrt(y) * std::exp(-2.0 * y), kFiveThirds);
    }
    return {phi, k * std::pow(a, kFiveThirds), y * a};
}

}  // namespace pumpnet
