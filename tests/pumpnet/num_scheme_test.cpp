// Transfer coefficients: pass-through elements, side weirs, and a steady
// uniform flow that one whole step (assembly, solve, update) must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "num_support.hpp"
#include "routines.hpp"

namespace {

using namespace pumpnet;

bool same_coefficients(const Tables& a, const Tables& b, int s, int e) {
    for (int k = 1; k <= 6; ++k)
        for (int i = s; i <= e; ++i)
            if (!pntest::same_bits(a.tc[k][i], b.tc[k][i])) return false;
    return true;
}

TEST(Coefficients, PassThroughElementIsTheIdentity) {
    Tables* t = pntest::make_tables();
    pntest::build(*t, {2}, {1});
    t->H(1, 2) = 7.0;
    t->Q(1, 1) = -3.0;
    t->tc[3][2] = 99.0;
    COEFF3(*t, 1, 2, 1);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(t->tc[1][i], 1.0);
        EXPECT_EQ(t->tc[2][i], 0.0);
        EXPECT_EQ(t->tc[3][i], 0.0);
        EXPECT_EQ(t->tc[4][i], 0.0);
        EXPECT_EQ(t->tc[5][i], 1.0);
        EXPECT_EQ(t->tc[6][i], 0.0);
    }
}

// A channel of five sections with a side weir crest at 1.8 m on sections 1 and 4.
struct Weir {
    Tables* run(int type, double level4, double level3) {
        Tables* t = pntest::make_tables();
        pntest::build(*t, {5}, {type});
        t->sec[1][kCrest] = 1.8;
        t->sec[4][kCrest] = 1.8;
        t->sec[4][kLateral] = 0.002;
        t->H(1, 4) = level4;
        t->H(1, 3) = level3;
        t->current_type = type;
        COEFF(*t, 1, 5, 1);
        return t;
    }
};

TEST(Coefficients, SideWeirFlowsOnlyAboveItsCrest) {
    Weir w;
    const double g2 = 2.0 * 9.8100004196167;
    // Above the crest with a positive head: the outflow replaces the inflow.
    Tables* t = w.run(3, 2.0, 1.9);
    const double head = (2.0 + 1.9) / 2.0 - 1.8;
    EXPECT_EQ(t->sec[4][kLateral], -(std::sqrt(g2) * 0.4000000059604645) * std::pow(head, 1.5));
    EXPECT_EQ(t->sec[1][kLateral], 0.0);  // a crest at the first section is never reached
    // Back down to the crest: no outflow, the section's own inflow returns.
    t->H(1, 4) = 1.8;
    COEFF(*t, 1, 5, 1);
    EXPECT_EQ(t->sec[4][kLateral], 0.002);
    // Level above the crest but the mean of the segment's levels not: no head, no outflow.
    t = w.run(3, 1.85, 1.6);
    EXPECT_EQ(t->sec[4][kLateral], 0.002);
}

TEST(Coefficients, WeirsActOnlyInChannelsOfType3) {
    Weir w;
    // Type 0 with crest values: no weir, the same coefficients as a type-3
    // channel whose weirs do not flow.
    Tables* t0 = w.run(0, 2.0, 1.9);
    EXPECT_EQ(t0->sec[4][kLateral], 0.002);
    auto copy = std::make_unique<Tables>(*t0);
    Tables* t3 = w.run(3, 1.7, 1.9);
    t3->H(1, 4) = 2.0;  // same state as t0, crest above the level at section 4 ...
    t3->sec[4][kCrest] = 2.5;
    COEFF(*t3, 1, 5, 1);
    EXPECT_TRUE(same_coefficients(*copy, *t3, 1, 5));
}

// Steady uniform flow in a prismatic channel of bed slope 1e-4, deep enough
// to be fully wet: the friction slope of the scheme (coefficient 50 on the
// conveyance depth) equals the bed slope, and a whole step keeps the state.
using Steps = pntest::InFolder;

void uniform_flow(Tables& t, int sections, double depth, double slope) {
    pntest::build(t, {sections}, {0});
    const double y = depth;
    const double area = (1.5 * y + 5.0) * y;
    const double radius = area / (2.0 * y * std::sqrt(1.5 * 1.5 + 1.0) + 5.0);
    const double c = 50.0 * std::pow(y, 1.6666666269302368) / radius;
    const double q = area * c * std::sqrt(radius * slope);
    for (int i = 1; i <= sections; ++i) {
        t.sec[i][kBed] = -slope * 100.0 * (i - 1);
        t.H(1, i) = t.sec[i][kBed] + y;
        t.Q(1, i) = q;
    }
    // Discharge in at the first section, level at the last.
    t.nbc = 2;
    t.bc[1] = {0, 1, 1, 1, 0, 0};
    t.bc[2] = {0, 1, 0, 0, 0, 0};
}

void step(Tables& t, int n) {
    t.n = n;
    CMC(t, 1, 2);
    LUDCMP(t);
    CARVAR(t, 1, 2);
}

TEST_F(Steps, UniformFlowStaysUniform) {
    Tables* t = pntest::make_tables();
    uniform_flow(*t, 6, 2.0, 1e-4);
    for (int n = 1; n <= 3; ++n) {
        t->V(1, n) = t->Q(1, 1);
        t->V(2, n) = t->H(1, 6);
        step(*t, n);
        for (int i = 1; i <= 6; ++i) {
            EXPECT_NEAR(t->H(n + 1, i), t->H(1, i), 1e-9) << "step " << n << " section " << i;
            EXPECT_NEAR(t->Q(n + 1, i), t->Q(1, i), 1e-9) << "step " << n << " section " << i;
        }
    }
    EXPECT_EQ(step_failure(*t, 3), "");
}

TEST_F(Steps, WaterIsConservedInAClosedChannel) {
    // Inflow at the first section, a closed last section: the volume gained in
    // one step is the inflow over the step.
    Tables* t = pntest::make_tables();
    pntest::build(*t, {8}, {0});
    for (int i = 1; i <= 8; ++i) t->Q(1, i) = 0.0;
    t->nbc = 2;
    t->bc[1] = {0, 1, 1, 1, 0, 0};
    t->bc[2] = {0, 1, 1, 0, 0, 0};
    t->V(1, 1) = 4.0;
    t->V(2, 1) = 0.0;
    step(*t, 1);
    double volume = 0.0;
    for (int i = 2; i <= 8; ++i) {
        // Storage of each segment as the scheme counts it: mean top width times length.
        const double top = 5.0 + 2.0 * 1.5 * 2.0;
        volume += top * 100.0 * ((t->H(2, i) - 2.0) + (t->H(2, i - 1) - 2.0)) / 2.0;
    }
    EXPECT_NEAR(volume, 60.0 * 4.0, 1e-9);  // the scheme is fully implicit in continuity
    EXPECT_EQ(t->Q(2, 8), 0.0);
}

}  // namespace
