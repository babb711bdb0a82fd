// Wet-dry section functions and trapezoid: the published values at and
// around the bed level, the dry and wet limits, and the jump that the
// equivalent depth makes at the wet limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "routines.hpp"

namespace {

using pumpnet::PSIPHI;

struct WetDryCase {
    const char* what;
    double level, bed, amplitude;
    double phi, y, k;  // expected, to about 10 significant digits
};

TEST(Psiphi, PartlyWetValues) {
    const WetDryCase cases[] = {
        {"level at the bed, a = 1", 5.0, 5.0, 1.0, 0.5, 0.1410473939, 0.07867713731},
        {"level at the bed, a = 0.5", 5.0, 5.0, 0.5, 0.5, 0.07052369696, 0.02478174604},
        {"1 m below the bed, a = 1", 4.0, 5.0, 1.0, 0.008104763683, 0.0009498293583, 0.0004079875425},
        {"2 m above the bed, a = 2", 7.0, 5.0, 2.0, 0.9918952363, 1.701899706, 2.645598309},
    };
    for (const auto& c : cases) {
        const auto f = PSIPHI(c.level, c.bed, c.amplitude);
        EXPECT_NEAR(f.wet_fraction, c.phi, 2e-9 * c.phi + 1e-12) << c.what;
        EXPECT_NEAR(f.equivalent_depth, c.y, 2e-9 * c.y) << c.what;
        EXPECT_NEAR(f.conveyance, c.k, 2e-9 * c.k) << c.what;
    }
}

TEST(Psiphi, DryLimitGivesTheFixedValuesForEveryLowerLevel) {
    const double a = 0.8;
    const double limit = 3.0 * a / 1.7000000476837158;  // depth below the bed where z reaches 3
    for (double below : {limit, limit + 1e-9, limit + 0.5, 50.0}) {
        const auto f = PSIPHI(10.0 - below, 10.0, a);
        EXPECT_EQ(f.wet_fraction, 1.1052999980165623e-05) << below;
        EXPECT_EQ(f.equivalent_depth, 8.277700089820428e-07 * a) << below;
        EXPECT_EQ(f.conveyance, 9.689399576018332e-07 * std::pow(a, 1.6666666269302368)) << below;
    }
    // Just above the dry limit the partly wet formulas meet the dry values.
    const auto f = PSIPHI(10.0 - limit * (1 - 1e-9), 10.0, a);
    EXPECT_NEAR(f.wet_fraction, 1.1052999980165623e-05, 1e-9);
    EXPECT_NEAR(f.equivalent_depth, 8.277700089820428e-07 * a, 1e-10);
}

TEST(Psiphi, FullyWetAndTheJumpAtTheWetLimit) {
    const double a = 1.0;
    // z = -10 exactly is still partly wet: y close to -z/2 = 5, that is 0.85 of the depth.
    const double depth_at_limit = 10.0 * a / 1.7000000476837158;
    const auto at = PSIPHI(depth_at_limit, 0.0, a);
    EXPECT_EQ(at.wet_fraction, 1.0);
    EXPECT_NEAR(at.equivalent_depth, 5.0 * a, 1e-6);
    // Just beyond: the full depth.
    const auto beyond = PSIPHI(depth_at_limit * (1 + 1e-12), 0.0, a);
    EXPECT_EQ(beyond.wet_fraction, 1.0);
    EXPECT_NEAR(beyond.equivalent_depth, 5.882352777 * a, 1e-8);
    // Deep water: Y is the depth and K its 5/3 power.
    const auto deep = PSIPHI(12.0, 2.0, 0.5);
    EXPECT_EQ(deep.wet_fraction, 1.0);
    EXPECT_NEAR(deep.equivalent_depth, 10.0, 1e-12);
    EXPECT_NEAR(deep.conveyance, std::pow(10.0, 1.6666666269302368), 1e-9);
}

TEST(Psiphi, LevelThatIsNotANumberGivesNoNumbers) {
    const auto f = PSIPHI(std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0);
    EXPECT_TRUE(std::isnan(f.wet_fraction));
    EXPECT_TRUE(std::isnan(f.equivalent_depth));
    EXPECT_TRUE(std::isnan(f.conveyance));
}

TEST(Ar, TrapezoidAndTriangle) {
    const auto t = pumpnet::AR(1.0, 2.0, 1.5);
    EXPECT_DOUBLE_EQ(t.area, 3.5);
    EXPECT_NEAR(t.radius, 0.6243810516, 1e-10);
    const auto v = pumpnet::AR(0.5, 0.0, 2.0);  // zero bottom width is valid
    EXPECT_DOUBLE_EQ(v.area, 2.0 * 0.25);
    EXPECT_NEAR(v.radius, 2.0 * 0.5 / (2.0 * std::sqrt(5.0)), 1e-15);
}

}  // namespace
