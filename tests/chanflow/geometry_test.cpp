// Section geometry, the steady backwater profile and the crest relation.
#include <gtest/gtest.h>

#include <cmath>

#include "routines.hpp"
#include "support.hpp"

namespace {

using cftest::ChannelData;

TEST(Ar, TrapezoidRectangleAndDry) {
    struct Case {
        float y, b, m, area, radius;
    } cases[] = {
        {2.0f, 5.0f, 1.5f, 16.0f, 16.0f / (5.0f + 4.0f * std::sqrt(3.25f))},
        {2.0f, 5.0f, 0.0f, 10.0f, 10.0f / 9.0f},  // rectangle: P = b + 2y
        {0.0f, 5.0f, 1.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const chanflow::Section s = chanflow::AR(c.y, c.b, c.m);
        EXPECT_FLOAT_EQ(s.area, c.area) << c.y << " " << c.m;
        EXPECT_FLOAT_EQ(s.radius, c.radius) << c.y << " " << c.m;
    }
    EXPECT_NEAR(chanflow::AR(2.0f, 5.0f, 1.5f).radius, 1.3103f, 1e-4f);
}

TEST(Perm, HorizontalWithoutFlowAndLevelKeptOverAShortReach) {
    // No discharge: each correction halves the distance to the downstream
    // level, so the profile is flat within the tolerance.
    chanflow::Network net = cftest::build({{6, 200.0f, 4.0f, 1.5f, -0.5f, 0.05f}}, {}, {}, 0, 60.0f);
    net.L[4] = 0.0f;  // a reach of length 0 passes its level on unchanged
    net.H(1, 6) = 1.0f;
    chanflow::PERM(net, 1, 6);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(net.H(1, i), 1.0f, 2e-4f) << i;
        EXPECT_EQ(net.Q(1, i), 0.0f);
    }
    EXPECT_EQ(net.H(1, 3), net.H(1, 4));
}

TEST(Perm, UniformFlowGivesNormalDepthUpstream) {
    const double yn = cftest::normal_depth(5.0, 5.0, 1.5, 1.3, 1e-4);
    chanflow::Network net = cftest::build({{11, 100.0f, 5.0f, 1.5f, 0.0f, 0.01f}}, {}, {}, 0, 60.0f);
    net.Q(1, 11) = 5.0f;
    net.H(1, 11) = net.z[11] + static_cast<float>(yn);
    chanflow::PERM(net, 1, 11);
    for (int i = 1; i <= 11; ++i) {
        EXPECT_NEAR(net.H(1, i) - net.z[i], yn, 2e-3) << "section " << i;
        EXPECT_FLOAT_EQ(net.Q(1, i), 5.0f);
    }
}

TEST(Perm, DischargeFallsUpstreamByInflows) {
    chanflow::Network net = cftest::build({{4, 100.0f, 5.0f, 1.5f, 0.0f, 0.0f, 1.3f, 0.001f}}, {}, {}, 0, 60.0f);
    net.P[3] = 0.5f;
    net.Q(1, 4) = 2.0f;
    net.H(1, 4) = 2.0f;
    chanflow::PERM(net, 1, 4);
    EXPECT_NEAR(net.Q(1, 3), 1.9f, 1e-6f);  // reach 3-4: distributed inflow only
    EXPECT_NEAR(net.Q(1, 2), 1.3f, 1e-6f);  // reach 2-3: and the point inflow of section 3
    EXPECT_NEAR(net.Q(1, 1), 1.2f, 1e-6f);
}

// Crest element of two sections, state at time level 1.
chanflow::Network crest(float z_first, float z_last, float h_first, float h_last, float q) {
    chanflow::Network net = cftest::build({{2, 10.0f, 4.0f, 1.5f, 0.0f, 0.0f, 1.3f, 0.0f, 1}}, {}, {}, 1, 60.0f);
    net.z[1] = z_first;
    net.z[2] = z_last;
    net.H(1, 1) = h_first;
    net.H(1, 2) = h_last;
    net.Q(1, 1) = q;
    net.Q(1, 2) = q;
    return net;
}

float critical_head(float q, float w) { return 1.5f * std::pow(q * q / (w * w * 9.81f), 0.33333334f); }

TEST(Coeff2, FreeDropActsOnTheFirstSection) {
    const chanflow::Network net = crest(0.0f, -1.0f, 1.0f, -0.5f, 2.0f);
    const float w = (1.5f * 1.0f + 4.0f) * 1.0f / 1.0f;
    const auto c = chanflow::COEFF2(net, 2, 1);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], -1.5f / std::pow(w * w * 9.81f * 2.0f, 0.33333334f));
    EXPECT_EQ(c[3], 0.0f);
    EXPECT_EQ(c[4], 0.0f);
    // At the known discharge the relation gives the crest plus the critical head.
    EXPECT_NEAR(c[4] - c[2] * 2.0f, critical_head(2.0f, w), 1e-6f);
}

TEST(Coeff2, SillOrEqualBedsActOnTheLastSection) {
    for (float z_first : {-1.0f, 0.0f}) {
        const chanflow::Network net = crest(z_first, 0.0f, -0.5f, 1.0f, 2.0f);
        const auto c = chanflow::COEFF2(net, 2, 1);
        EXPECT_EQ(c[0], 0.0f);
        EXPECT_EQ(c[1], 1.0f);
        EXPECT_EQ(c[2], 0.0f);
        EXPECT_LT(c[3], 0.0f);
        EXPECT_EQ(c[4], 0.0f);
    }
}

TEST(Coeff2, DrownedFromTheCriticalHeadUp) {
    const float q = 2.0f;
    const float w = 5.5f;  // y = 1 over the crest
    const float ec = critical_head(q, w);
    for (float above : {ec, ec + 0.1f}) {  // tail level exactly at crest + Ec drowns it
        const chanflow::Network net = crest(0.0f, -1.0f, 1.0f, 0.0f + above, q);
        const auto c = chanflow::COEFF2(net, 2, 1);
        EXPECT_EQ(c, (std::array<float, 5>{1.0f, -1.0f, 0.0f, 0.0f, 0.0f})) << above;
    }
    const chanflow::Network free = crest(0.0f, -1.0f, 1.0f, std::nextafter(ec, 0.0f), q);
    EXPECT_EQ(chanflow::COEFF2(free, 2, 1)[1], 0.0f);
}

TEST(Coeff2, NoDischargeUsesTheMinimumAndRectangleUsesItsWidth) {
    chanflow::Network net = crest(0.0f, -1.0f, 0.5f, -2.0f, 0.0f);
    net.m[1] = 0.0f;
    const auto c = chanflow::COEFF2(net, 2, 1);  // Ec = 0 but the tail is below the crest: free
    EXPECT_FLOAT_EQ(c[2], -1.5f / std::pow(4.0f * 4.0f * 9.81f * 1.0e-4f, 0.33333334f));
    net.H(1, 2) = 0.0f;  // tail at the crest: drowned, since Ec = 0
    EXPECT_EQ(chanflow::COEFF2(net, 2, 1)[1], -1.0f);
}

}  // namespace
