// Culverts: the six flow types and the unclassified state, direction and
// upstream cap, the type report, the type 5/6 limiting length, and the
// stops that keep a step from hanging or imposing a discharge that is not a
// number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "num_support.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace {

using pumpnet::kBed;
using pumpnet::kCrest;
using pumpnet::kLength;
using pumpnet::kSlope;
using pumpnet::kWidth;

// Sections 1 (before), 2..3 (the culvert), 4 (after); time level 1.
struct Culvert {
    double slope = 0.001, bed = 1.0, length = 20.0, width = 2.0, height = 1.0;
    double h1 = 1.9, h4 = 1.0, q1 = 0.5, q4 = 0.5;
};

pumpnet::Tables* setup(const Culvert& c) {
    pumpnet::Tables* t = pntest::make_tables();
    t->sec[2][kLength] = c.length;
    t->sec[2][kWidth] = c.width;
    t->sec[2][kSlope] = c.slope;
    t->sec[2][kBed] = c.bed;
    t->sec[3][kBed] = c.bed;
    t->sec[2][kCrest] = c.height;
    t->H(1, 1) = c.h1;
    t->H(1, 4) = c.h4;
    t->Q(1, 1) = c.q1;
    t->Q(1, 4) = c.q4;
    t->n = 1;
    return t;
}

TEST(Culverts, FlowTypes) {
    struct Case {
        const char* what;
        Culvert c;
        int type;
        bool unclassified;
        double q;
    };
    // Bed at 1 m, height 1 m: r1 = h1 - 1, r4 = h4; the critical slope is about 0.0019
    // (0.003 with 3 m3/s arriving). Discharges from a separate step-by-step
    // evaluation of each law with the widened constants; free outflow from
    // the critical depth at the inlet, 2 Cd^2 E / (1 + 2 Cd^2) for the
    // energy E above the inlet invert.
    const Case cases[] = {
        {"free outflow, steep", {.slope = 0.01, .q1 = 3.0, .q4 = 3.0}, 1, false, 2.4789560958763137},
        {"free outflow, half a metre over the bed",
         {.slope = 0.005, .bed = 0.05, .height = 0.8, .h1 = 0.55, .h4 = 0.30, .q1 = 1.2, .q4 = 1.2},
         1,
         false,
         1.0609348308695261},
        {"free outflow limited by the 0.5 m3/s arriving", {.slope = 0.01}, 1, false, 0.5},
        {"free outflow, mild", {.slope = 0.001, .q1 = 5.0, .q4 = 5.0}, 2, false, 2.3969823682023761},
        // The mild law runs away from a headwater this low over a bed at the
        // datum; after 1000 passes it hands over to the free-outflow law,
        // whose discharge then stands: 0.48 m over the inlet invert.
        {"free outflow, handed over by the mild law",
         {.slope = 0.0005, .bed = 0.0, .length = 10.0, .height = 0.8, .h1 = 0.48, .h4 = 0.1, .q1 = 20.0, .q4 = 20.0},
         1,
         false,
         1.000093857939712},
        {"drowned outlet, inlet free", {.h1 = 1.9, .h4 = 1.8}, 3, false, 0.19602831297280626},
        {"both ends submerged: 4 overrides 3", {.h1 = 2.2, .h4 = 2.1}, 4, false, 0.5},
        {"high inlet, long culvert",
         {.slope = 0.0, .length = 20.0, .h1 = 2.8, .h4 = 0.8, .q1 = 50, .q4 = 50},
         5,
         false,
         9.1121129703268089},
        {"high inlet, short culvert",
         {.slope = 0.0, .length = 5.0, .h1 = 2.8, .h4 = 0.8, .q1 = 50, .q4 = 50},
         6,
         false,
         18.376070339802379},
        {"outlet level above the critical level, below the top: the free-outflow law, capped",
         {.bed = 0.5, .h1 = 1.0, .h4 = 0.9, .q1 = 0.05, .q4 = 0.05},
         1,
         true,
         0.05},
    };
    for (const auto& c : cases) {
        const auto f = pumpnet::culvert_flow(*setup(c.c), 2, 3, 1, 2);
        EXPECT_EQ(f.type, c.type) << c.what;
        EXPECT_EQ(f.unclassified, c.unclassified) << c.what;
        EXPECT_NEAR(f.discharge, c.q, 1e-13 * (1.0 + c.q)) << c.what;
    }
}

TEST(Culverts, FreeOutflowGrowsWithTheHeadAboveTheInletAndStaysBelowCriticalFlow) {
    // Steep culvert with plenty arriving: free outflow for every headwater
    // below 1.5 heights, and no cap.
    Culvert c{.slope = 0.05, .h4 = 0.9, .q1 = 20.0, .q4 = 20.0};
    const double g = 9.8100004196167;
    for (double h1 : {0.95, 1.0}) {  // at or below the invert nothing passes
        c.h1 = h1;
        const auto f = pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2);
        EXPECT_EQ(f.type, 1) << h1;
        EXPECT_EQ(f.discharge, 0.0) << h1;
    }
    double before = 0.0;
    for (double h1 : {1.001, 1.05, 1.2, 1.5, 1.9, 2.3, 2.49}) {
        c.h1 = h1;
        const auto f = pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2);
        const double e = h1 - c.bed;
        EXPECT_EQ(f.type, 1) << h1;
        EXPECT_GT(f.discharge, before) << h1;
        // Critical flow over a broad crest: the most a width can pass under the head e.
        EXPECT_LE(f.discharge, c.width * std::sqrt(g) * std::pow(2.0 * e / 3.0, 1.5)) << h1;
        before = f.discharge;
    }
}

TEST(Culverts, FreeOutflowDependsOnHeadsNotOnTheDatum) {
    // Bed, levels and critical level all raised together: the same discharge.
    // The headwater stays below one height, so the outlet level above the
    // height does not make the state type 4.
    for (double h1 : {1.3, 1.75, 1.95}) {
        Culvert c{.slope = 0.05, .h1 = h1, .h4 = 0.9, .q1 = 20.0, .q4 = 20.0};
        const auto low = pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2);
        for (double raise : {0.5, 8.0, 120.0}) {
            Culvert r = c;
            r.bed += raise;
            r.h1 += raise;
            r.h4 += raise;
            const auto high = pumpnet::culvert_flow(*setup(r), 2, 3, 1, 2);
            EXPECT_EQ(low.type, 1);
            EXPECT_EQ(high.type, 1) << h1 << " raised " << raise;
            EXPECT_NEAR(high.discharge, low.discharge, 1e-12 * low.discharge) << h1 << " raised " << raise;
        }
    }
}

TEST(Culverts, FreeOutflowMeasuresItsHeadFromTheBedWhereTheWaterEnters) {
    // Beds 1.2 m at the first section and 1.0 m at the last; r1 = 0.8 either way.
    Culvert c{.slope = 0.05, .bed = 1.2, .h1 = 1.8, .h4 = 0.9, .q1 = 20.0, .q4 = 20.0};
    pumpnet::Tables* t = setup(c);
    t->sec[3][kBed] = 1.0;
    auto f = pumpnet::culvert_flow(*t, 2, 3, 1, 2);
    EXPECT_EQ(f.type, 1);
    EXPECT_NEAR(f.discharge, 1.3683487205318734, 1e-13);  // 0.6 m over the first bed
    // Reversed: the water enters over the last bed, 0.8 m below the head.
    t->H(1, 1) = 0.9;
    t->H(1, 4) = 1.8;
    t->Q(1, 4) = -20.0;
    f = pumpnet::culvert_flow(*t, 2, 3, 1, 2);
    EXPECT_EQ(f.type, 1);
    EXPECT_NEAR(f.discharge, -2.1067106723849522, 1e-13);
}

TEST(Culverts, LimitingRelativeLengthWithFlatBedIsAbout7) {
    const double r = 0.03999999910593033;
    EXPECT_GT(pumpnet::TYPE5O6(r, 7.0, 0.0), 0.0);
    EXPECT_LT(pumpnet::TYPE5O6(r, 7.1, 0.0), 0.0);
    // The search stops within 0.001 of zero, so lengths just off 7.04 fall either side.
    Culvert c{.slope = 0.0, .h1 = 2.8, .h4 = 0.8, .q1 = 50, .q4 = 50};
    c.length = 6.9;
    EXPECT_EQ(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).type, 6);
    c.length = 7.2;
    EXPECT_EQ(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).type, 5);
}

TEST(Culverts, Type4DischargeAndTheUpstreamCap) {
    // Type 4: Q = B D c4 sqrt(2g dh / (29 c4^2 n^2 L / Rh + 1)), with c4 = 0.91214...
    Culvert c{.h1 = 2.2, .h4 = 2.1, .q1 = 100.0, .q4 = 100.0};
    const double c4 = 1.3010426069826053e-12 * std::pow(0.04, 3) + (2.125 * 0.04 + 0.84) - 8.037514 * 0.04 * 0.04;
    const double n = 0.0298;
    const double free = 2.0 * c4 * std::sqrt(19.62 * 0.1 / (29.0 * c4 * c4 * n * n * 20.0 / 0.4 + 1.0));
    EXPECT_NEAR(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).discharge, free, 1e-6);
    // More than 0.01 above the upstream discharge: the upstream discharge itself.
    c.q1 = free - 0.0101;
    EXPECT_EQ(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).discharge, c.q1);
    // Within 0.01: the culvert's own discharge stands.
    c.q1 = free - 0.0099;
    EXPECT_NEAR(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).discharge, free, 1e-6);
}

TEST(Culverts, DirectionFollowsTheLevels) {
    // Higher level after the culvert: the same law, negative, and capped in
    // the direction of flow by the discharge just after the culvert.
    const double forward = pumpnet::culvert_flow(*setup({.h1 = 2.2, .h4 = 2.1, .q1 = 100, .q4 = 100}), 2, 3, 1, 2).discharge;
    Culvert c{.h1 = 2.1, .h4 = 2.2, .q1 = 0.0, .q4 = -100.0};
    EXPECT_EQ(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).discharge, -forward);  // plenty arrives: not raised to it
    c.q4 = -0.5;
    EXPECT_EQ(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).discharge, -0.5);  // little arrives: limited to it
    c.q4 = -(forward - 0.005);
    EXPECT_EQ(pumpnet::culvert_flow(*setup(c), 2, 3, 1, 2).discharge, -forward);  // within the margin
    // Equal levels keep the direction +1: the cap takes the discharge before the culvert.
    Culvert e{.h1 = 2.2, .h4 = 2.2, .q1 = -3.0, .q4 = 100.0};
    EXPECT_EQ(pumpnet::culvert_flow(*setup(e), 2, 3, 1, 2).discharge, -3.0);
}

TEST(Culverts, BoundaryValueAndTypeReports) {
    pumpnet::Tables* t = setup({.h1 = 2.2, .h4 = 2.1, .q1 = 100, .q4 = 100});
    t->culvert_type = 0;
    testing::internal::CaptureStdout();
    const double q = pumpnet::CULVERTS(*t, 2, 3, 2);
    pumpnet::CULVERTS(*t, 2, 3, 2);  // same type: no second report
    t->n = 2;
    t->H(2, 1) = 1.9;
    t->H(2, 4) = 1.8;
    t->Q(2, 1) = 0.5;
    pumpnet::CULVERTS(*t, 2, 3, 2);  // type 3 from step 2
    rt::flush_all();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(t->V(2, 1), q);
    EXPECT_EQ(out, std::string(" Tipo deflusso:") + "           4" + "        dal passo temp.:" + "           1\n" +
                       " Tipo deflusso:" + "           3" + "        dal passo temp.:" + "           2\n");
    EXPECT_EQ(t->culvert_type, 3);
}

TEST(Culverts, UnclassifiedStateIsReportedThenComputedAsType1) {
    pumpnet::Tables* t = setup({.bed = 0.5, .h1 = 1.0, .h4 = 0.9, .q1 = 0.05, .q4 = 0.05});
    t->culvert_type = 1;
    testing::internal::CaptureStdout();
    pumpnet::CULVERTS(*t, 2, 3, 2);
    rt::flush_all();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " N.D.\n");  // type 1 was the last reported
}

using CulvertsDeathTest = ::testing::Test;

TEST(CulvertsDeathTest, NoDischargeStopsTheRun) {
    // A bed below the datum: the type-6 law raises h1 / zout < 0 to a fractional power.
    rt::init("pumpnet");
    pumpnet::Tables* t = setup({.slope = 0.0, .bed = -1.0, .length = 5.0, .h1 = 0.8, .h4 = 0.0, .q1 = 5, .q4 = 5});
    EXPECT_EXIT(pumpnet::CULVERTS(*t, 2, 3, 2), ::testing::ExitedWithCode(1),
                "culvert of channel 2 at step 1: flow type .* gives no finite discharge");
}

TEST(CulvertsDeathTest, SteepSlopeWithoutLimitingLengthStops) {
    rt::init("pumpnet");
    // Bed slope above about 0.26: the slope-limit function has no root on 0..2000.
    pumpnet::Tables* t = setup({.slope = 0.5, .h1 = 2.8, .h4 = 0.8, .q1 = 5, .q4 = 5});
    EXPECT_EXIT(pumpnet::CULVERTS(*t, 2, 3, 2), ::testing::ExitedWithCode(1),
                "culvert of channel 2 at step 1: no limiting relative length");
}

}  // namespace
