// Wet-dry section functions and trapezoid: the published values at and
// around the bed level, the dry and wet limits, and the jump that the
// equivalent depth makes at the wet limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "num_support.hpp"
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

TEST(Psiphi, FullyDryExactlyWhereTheDryValuesBegin) {
    const double a = 0.05;
    const double limit = 3.0 * a / 1.7000000476837158;
    for (double below : {0.0, limit * (1 - 1e-9), limit, limit * (1 + 1e-9), 1.0, -1.0}) {
        const double level = 0.45 - below;
        const bool dry = PSIPHI(level, 0.45, a).wet_fraction == 1.1052999980165623e-05;
        EXPECT_EQ(pumpnet::fully_dry(level, 0.45, a), dry) << below;
    }
    EXPECT_TRUE(pumpnet::fully_dry(0.0, 0.45, a));  // a zero level under a bed at 0.45 m
    EXPECT_FALSE(pumpnet::fully_dry(0.0, 0.0, a));  // still water at the bed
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

// A discharge imposed on a fully dry section: one channel of sections 1..4,
// bed 0.45 m, amplitude 0.1 m (dry 0.176 m or more under the bed).
TEST(DryFeed, ADischargeOnAFullyDrySectionStopsTheStep) {
    using namespace pumpnet;
    struct Case {
        const char* what;
        int variable, end;
        double value;
        double level_first, level_last;
        const char* message;  // empty: the step goes on
    };
    const char* first_dry =
        "step 1: boundary condition 1 imposes the discharge 0.5 m3/s on section 1 of channel 1, which is dry "
        "(level 0 m, bed 0.45 m); a section fed a discharge needs an initial state with water in it";
    const Case cases[] = {
        {"inflow at a dry head", 1, 1, 0.5, 0.0, 0.0, first_dry},
        {"outflow at a dry end", 1, 0, -0.25, 1.0, 0.2,
         "step 1: boundary condition 1 imposes the discharge -0.25 m3/s on section 4 of channel 1, which is dry "
         "(level 0.2 m, bed 0.45 m); a section fed a discharge needs an initial state with water in it"},
        {"no discharge at a dry head", 1, 1, 0.0, 0.0, 0.0, ""},
        {"a level at a dry head", 0, 1, 0.5, 0.0, 0.0, ""},
        {"inflow at a head just inside the dry limit", 1, 1, 0.5, 0.45 - 0.17, 0.0, ""},
        {"inflow at the dry end's wet head", 1, 1, 0.5, 1.0, 0.0, ""},
    };
    for (const auto& c : cases) {
        Tables* t = pntest::make_tables();
        pntest::build(*t, {4}, {0});
        for (int i = 1; i <= 4; ++i) t->sec[i][kBed] = 0.45;
        t->H(1, 1) = c.level_first;
        t->H(1, 4) = c.level_last;
        t->nbc = 1;
        t->bc[1] = {0, 1, c.variable, c.end, 0, 0};
        t->V(1, 1) = c.value;
        EXPECT_EQ(dry_discharge_failure(*t, 1), c.message) << c.what;
    }
}

}  // namespace
