// Box-scheme coefficients, state update, stage rules and system assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "routines.hpp"
#include "support.hpp"

namespace {

using chanflow::Node;
using cftest::ChannelData;

TEST(Coeff, OneSectionChannelIsTheIdentity) {
    chanflow::Network net = cftest::build({{1}}, {}, {}, 1, 60.0f);
    net.T1[1] = 7.0f;
    chanflow::COEFF(net, 1, 1, 1, 60.0f);
    EXPECT_EQ((std::array<float, 6>{net.T1[1], net.T2[1], net.T3[1], net.T4[1], net.T5[1], net.T6[1]}),
              (std::array<float, 6>{1, 0, 0, 0, 1, 0}));
}

// The coefficients of section i must satisfy the reach's continuity and
// momentum equations for any values at the first section.
TEST(Coeff, CoefficientsSatisfyTheReachEquations) {
    for (float q0 : {0.0f, 3.0f, -2.0f}) {  // no flow, downstream flow, upstream flow
        chanflow::Network net = cftest::build({{3, 150.0f, 5.0f, 1.5f, 0.0f, 0.02f, 1.3f, 0.002f}}, {}, {}, 1, 120.0f);
        for (int i = 1; i <= 3; ++i) {
            net.H(1, i) = 2.0f - 0.01f * i;
            net.Q(1, i) = q0 + 0.1f * i * (q0 != 0.0f);
        }
        chanflow::COEFF(net, 1, 3, 1, 120.0f);
        const double hs = 2.05, qs = q0 + 0.3;
        auto h = [&](int i) { return net.T1[i] * hs + net.T2[i] * qs + net.T3[i]; };
        auto q = [&](int i) { return net.T4[i] * hs + net.T5[i] * qs + net.T6[i]; };
        for (int i = 2; i <= 3; ++i) {
            // Rebuild the reach's terms in double from their definitions.
            const double y0 = net.H(1, i - 1) - net.z[i - 1], y1 = net.H(1, i) - net.z[i];
            const double a0 = cftest::area(y0, 5, 1.5), a1 = cftest::area(y1, 5, 1.5);
            const double p0 = 5 + 2 * y0 * std::sqrt(3.25), p1 = 5 + 2 * y1 * std::sqrt(3.25);
            const double am = (a0 + a1) / 2, rm = (a0 / p0 + a1 / p1) / 2, L = 150, dt = 120;
            const double s = net.Q(1, i) + net.Q(1, i - 1);
            const double ca = L / (am * 19.62 * dt), cb = s / (am * am * 9.81);
            const double c = 87 * std::sqrt(rm) / (std::sqrt(rm) + 1.3);
            const double cr = std::fabs(s) * L / (c * c * 4 * am * am * rm);
            const double cq = s * 0.002 * L / (am * am * 19.62);
            const double cw = (2 * 1.5 * y0 + 10 + 2 * 1.5 * y1) * L / (4 * dt);
            const double rmom = s * ca + cq, rcon = (net.H(1, i) + net.H(1, i - 1)) * cw + 0.002 * L;
            EXPECT_NEAR(cw * (h(i) + h(i - 1)) + q(i) - q(i - 1), rcon, 2e-3 * std::fabs(rcon)) << i;
            EXPECT_NEAR((ca + cb + cr) * q(i) + (ca - cb + cr) * q(i - 1) + h(i) - h(i - 1), rmom,
                        1e-4 + 1e-4 * std::fabs(rmom))
                << i;
        }
    }
}

// The coefficients of a channel's second section are the reach's P1..P6,
// which must carry the single-precision roundings of the reach terms in the
// order the scheme forms them.
TEST(Coeff, SecondSectionCarriesTheReachTermsRoundedInSinglePrecision) {
    struct Case {
        float h0, h1, q0, q1, inflow;
    };
    const Case cases[] = {
        {2.0f, 1.98f, 3.0f, 3.1f, 0.002f},   // downstream flow with inflow
        {2.0f, 1.98f, -2.0f, 1.5f, 0.0f},    // opposite discharges: S < 0
        {2.0f, 2.0f, 0.0f, 0.0f, 0.0f},      // no flow
        {1.7f, 1.55f, 7.3f, 6.9f, 0.0013f},  // steeper reach
        {-0.2f, -0.3f, 0.4f, 0.5f, 0.0f},    // negative depths: Rm < 0 takes 1
        {0.6f, 0.55f, 9.7f, 10.3f, 0.0f},    // shallow and fast: friction dominates
        {0.45f, 0.4f, -6.1f, -5.9f, 0.0f},
        {0.8f, 0.71f, 13.3f, 12.9f, 0.0007f},
    };
    for (const Case& k : cases)
        for (float dt : {60.0f, 333.0f, 3600.0f}) {
            chanflow::Network net = cftest::build({{2, 137.0f, 5.0f, 1.5f, 0.0f, 0.02f, 1.3f, k.inflow}}, {}, {}, 1, dt);
            net.m[2] = 1.25f;
            net.bw[2] = 4.5f;
            net.H(1, 1) = k.h0;
            net.H(1, 2) = k.h1;
            net.Q(1, 1) = k.q0;
            net.Q(1, 2) = k.q1;
            chanflow::COEFF(net, 1, 2, 1, dt);
            const float y0 = k.h0 - net.z[1], y1 = k.h1 - net.z[2], len = net.L[2], q = net.q[2];
            const chanflow::Section a0 = chanflow::AR(y0, 5.0f, 1.5f), a1 = chanflow::AR(y1, 4.5f, 1.25f);
            const float am = (a1.area + a0.area) / 2.0f;
            float rm = (a1.radius + a0.radius) / 2.0f;
            if (rm < 0.0f) rm = 1.0f;
            const float s = k.q1 + k.q0;
            const float am2 = am * am;
            const float ca = len / (am * 19.62f * dt);
            const float cb = s / (am2 * 9.81f);
            const float c = 87.0f * std::sqrt(rm) / (std::sqrt(rm) + 1.3f);
            const float cr = std::fabs(s) * len / (c * c * 4.0f * am2 * rm);
            const float cq = s * q * len / (am2 * 19.62f);
            const float cw = (2.0f * 1.5f * y0 + 4.5f + 5.0f + 2.0f * 1.25f * y1) * len / (4.0f * dt);
            const float e1 = ca + cb + cr, e2 = ca - cb + cr;
            const float rmom = (k.q0 + k.q1) * ca + cq, rcon = (k.h1 + k.h0) * cw + q * len;
            const float d = 1.0f - e1 * cw;
            const std::array<float, 6> p = {(e1 * cw + 1.0f) / d,    -(e1 + e2) / d,          (rmom - e1 * rcon) / d,
                                            -(2.0f * cw) / d,        (e2 * cw + 1.0f) / d,    (rcon - cw * rmom) / d};
            EXPECT_EQ((std::array<float, 6>{net.T1[2], net.T2[2], net.T3[2], net.T4[2], net.T5[2], net.T6[2]}), p)
                << "h0=" << k.h0 << " q0=" << k.q0 << " q1=" << k.q1 << " dt=" << dt;
        }
}

TEST(Carvar, OneSectionChannelKeepsItsLastSectionUnknowns) {
    chanflow::Network net = cftest::build({{1}}, {}, {}, 1, 60.0f);
    net.sys.b = {1.0, 2.0, 3.0, 4.0};
    chanflow::CARVAR(net, 1);
    EXPECT_EQ(net.H(2, 1), 2.0f);
    EXPECT_EQ(net.Q(2, 1), 4.0f);
}

TEST(Carvar, InteriorSectionsFollowTheirCoefficients) {
    chanflow::Network net = cftest::build({{3}}, {}, {}, 1, 60.0f);
    net.T1[2] = 2.0f;
    net.T2[2] = 3.0f;
    net.T3[2] = 1.0f;
    net.T4[2] = -1.0f;
    net.T5[2] = 0.5f;
    net.T6[2] = 0.25f;
    net.sys.b = {1.5, 9.0, 2.0, 9.0};
    chanflow::CARVAR(net, 1);
    EXPECT_EQ(net.H(2, 2), 2.0f * 1.5f + 3.0f * 2.0f + 1.0f);
    EXPECT_EQ(net.Q(2, 2), -1.5f + 1.0f + 0.25f);
    EXPECT_EQ(net.H(2, 3), 9.0f);
}

// One rule of two stages on boundary 1, controlled by section 1.
chanflow::Network ruled(int steps) {
    chanflow::Network net = cftest::build({{1}}, {}, {cftest::discharge_at_first(1)}, steps, 60.0f);
    net.rule_switch = 1;
    net.nrules = 1;
    net.rules.resize(2);
    net.rules[1].stages = 2;
    net.rules[1].control_section = 1;
    net.rules[1].boundary = 1;
    net.rules[1].ton = {1.0f, 1.2f, 1.5f};
    net.rules[1].qstg = {0.0f, 0.3f, 0.7f};
    return net;
}

TEST(StageRules, SwitchOnAtThresholdOffBelowThePreviousOne) {
    const float levels[] = {1.1f, 1.2f, 1.1f, 1.0f, 0.99f, 1.5f, 1.3f, 1.2f, 1.19f};
    const float expect[] = {0.0f, 0.3f, 0.3f, 0.3f, 0.0f, 1.0f, 1.0f, 1.0f, 0.3f};
    const int n = static_cast<int>(std::size(levels));
    chanflow::Network net = ruled(n);
    for (int k = 1; k <= n; ++k) {
        net.V(1, k) = 99.0f;  // a series value: replaced
        net.H(k, 1) = levels[k - 1];
        chanflow::apply_stage_rules(net, k);
        EXPECT_FLOAT_EQ(net.V(1, k), expect[k - 1]) << "step " << k << " level " << levels[k - 1];
    }
}

TEST(StageRules, ZeroStagesTheLastRuleOnABoundaryAndTheSwitch) {
    chanflow::Network net = ruled(1);
    net.H(1, 1) = 2.0f;
    net.nrules = 2;
    net.rules.push_back(net.rules[1]);
    net.rules[2].qstg = {0.0f, 0.1f, 0.2f};
    chanflow::apply_stage_rules(net, 1);
    EXPECT_FLOAT_EQ(net.V(1, 1), 0.3f);  // the second rule decides
    net.rules[2].stages = 0;
    chanflow::apply_stage_rules(net, 1);
    EXPECT_EQ(net.V(1, 1), 0.0f);
    net.rule_switch = 0;
    net.V(1, 1) = 5.0f;
    chanflow::apply_stage_rules(net, 1);
    EXPECT_EQ(net.V(1, 1), 5.0f);
}

TEST(Assembly, OneChannelWithoutNodes) {
    chanflow::Network net = cftest::build({{3}}, {}, {cftest::discharge_at_first(1), cftest::level_at_last(1)}, 1,
                                          60.0f);
    for (int i = 1; i <= 3; ++i) net.H(1, i) = 1.0f;
    net.V(1, 1) = 2.5f;
    net.V(2, 1) = 1.25f;
    chanflow::assemble(net, 1, 60.0f);
    const auto& s = net.sys;
    EXPECT_EQ(s.A(1, 1), net.T1[3]);
    EXPECT_EQ(s.A(1, 2), -1.0);
    EXPECT_EQ(s.A(1, 3), net.T2[3]);
    EXPECT_EQ(s.b[0], -static_cast<double>(net.T3[3]));
    EXPECT_EQ(s.A(2, 4), -1.0);
    EXPECT_EQ(s.A(3, 3), 1.0);  // discharge at the first section
    EXPECT_EQ(s.b[2], 2.5);
    EXPECT_EQ(s.A(4, 2), 1.0);  // level at the last section
    EXPECT_EQ(s.b[3], 1.25);
}

TEST(Assembly, ConfluenceBifurcationAndCrestRows) {
    // Node 1: channel 1 ends, 2 starts, 3 ends (a tributary). Node 2: channel 2
    // ends, 4 starts, 5 starts (a bifurcation). Channel 4 is a crest element.
    const std::vector<Node> nodes = {{{1, 2, 3}, {0, 1, 0}}, {{2, 4, 5}, {0, 1, 1}}};
    chanflow::Network net = cftest::build({{2}, {2}, {2}, {2, 10.0f, 5.0f, 1.5f, 0.0f, 0.5f, 1.3f, 0.0f, 1}, {2}},
                                          nodes,
                                          {cftest::discharge_at_first(1), cftest::discharge_at_first(3),
                                           cftest::level_at_last(4), cftest::level_at_last(5)},
                                          1, 60.0f);
    for (int i = 1; i <= net.nt; ++i) net.H(1, i) = 2.0f;
    chanflow::assemble(net, 1, 60.0f);
    const auto& s = net.sys;
    const int base = 2 * 5;
    // Continuity: +1 for channels ending, -1 for channels starting.
    EXPECT_EQ(s.A(base + 1, 4), 1.0);
    EXPECT_EQ(s.A(base + 1, 7), -1.0);
    EXPECT_EQ(s.A(base + 1, 12), 1.0);
    EXPECT_EQ(s.A(base + 2, 8), 1.0);
    EXPECT_EQ(s.A(base + 2, 15), -1.0);
    EXPECT_EQ(s.A(base + 2, 19), -1.0);
    // Levels: end of 1 = start of 2, end of 3 = start of 2, end of 2 = start of 4, end of 2 = start of 5.
    const int lv = base + 2;
    const std::pair<int, int> eq[] = {{2, 5}, {10, 5}, {6, 13}, {6, 17}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(s.A(lv + 1 + r, eq[r].first), 1.0) << r;
        EXPECT_EQ(s.A(lv + 1 + r, eq[r].second), -1.0) << r;
    }
    // The crest element: relation in row 7, equal discharges in row 8.
    EXPECT_EQ(s.A(8, 15), 1.0);
    EXPECT_EQ(s.A(8, 16), -1.0);
    EXPECT_NE(s.A(7, 13), 0.0);
    // Boundary rows follow the level rows.
    EXPECT_EQ(s.A(lv + 5, 3), 1.0);
    EXPECT_EQ(s.A(lv + 6, 11), 1.0);
    EXPECT_EQ(s.A(lv + 7, 14), 1.0);
    EXPECT_EQ(s.A(lv + 8, 18), 1.0);
    EXPECT_EQ(lv + 8, net.neq());
}


// Channels of 200 m reaches (b 5 m, side slope 1.5) at rest 1 m deep, one
// boundary at each end; `sections` per channel.
chanflow::Network at_rest(const std::vector<int>& sections, int steps) {
    std::vector<ChannelData> ch;
    std::vector<chanflow::Boundary> bcs;
    for (std::size_t r = 0; r < sections.size(); ++r) {
        ch.push_back({sections[r], 200.0f, 5.0f, 1.5f, 0.0f, 0.0f, 1.3f});
        bcs.push_back(cftest::discharge_at_first(static_cast<int>(r) + 1));
        bcs.push_back(cftest::level_at_last(static_cast<int>(r) + 1));
    }
    chanflow::Network net = cftest::build(ch, {}, bcs, steps, 300.0f);
    for (int t = 1; t <= net.levels; ++t)
        for (int i = 1; i <= net.nt; ++i) net.H(t, i) = 1.0f;
    return net;
}

// Composed reach by reach, the transfer of the same 4 km channel stays near
// 1e3 at 300 s and passes 1e12 at 60 s; a channel of two reaches stays small.
TEST(TransferGrowth, ShortTimeStepsOutgrowTheLimitOnLongChannels) {
    struct Case {
        int sections;
        float dt;
        bool beyond;
    };
    const Case cases[] = {{21, 300.0f, false}, {21, 60.0f, true}, {3, 60.0f, false}, {2, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sections) + " sections, DT " + std::to_string(c.dt));
        chanflow::Network net = at_rest({c.sections}, 1);
        chanflow::COEFF(net, 1, c.sections, 1, c.dt);
        const float g = chanflow::transfer_growth(net, 1, c.sections);
        EXPECT_EQ(g > chanflow::kTransferGrowthLimit, c.beyond) << g;
        // It measures what multiplies the first-section unknowns, never the constant terms.
        EXPECT_GE(g, std::fabs(net.T1[c.sections]));
        EXPECT_GE(g, std::fabs(net.T5[c.sections]));
    }
}

// The constant terms carry absolute levels: a sound canal at rest 1000 m above
// the sea composes them far beyond the limit, and it must not be warned about.
TEST(TransferGrowth, ConstantTermsCarryingAbsoluteLevelsDoNotCount) {
    for (const float bed : {0.0f, 1000.0f}) {
        SCOPED_TRACE(bed);
        chanflow::Network net =
            cftest::build({{21, 200.0f, 5.0f, 1.5f, bed, 0.0f, 1.3f}}, {}, {}, 1, 300.0f);
        for (int i = 1; i <= 21; ++i) net.H(1, i) = bed + 1.0f;
        chanflow::COEFF(net, 1, 21, 1, 300.0f);
        const float g = chanflow::transfer_growth(net, 1, 21);
        EXPECT_LT(g, chanflow::kTransferGrowthLimit);
        if (bed > 0.0f) {
            EXPECT_GT(std::max(std::fabs(net.T3[21]), std::fabs(net.T6[21])), chanflow::kTransferGrowthLimit);
        }
        testing::internal::CaptureStderr();
        chanflow::assemble(net, 1, 300.0f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(TransferGrowth, OneWarningPerRunNamingTheFirstChannelAndStepBeyondTheLimit) {
    chanflow::Network net = at_rest({3, 21, 21}, 4);
    testing::internal::CaptureStderr();
    chanflow::assemble(net, 1, 300.0f);
    const std::string sound = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound, "");
    testing::internal::CaptureStderr();
    chanflow::assemble(net, 2, 60.0f);  // channels 2 and 3 both beyond
    chanflow::assemble(net, 3, 30.0f);
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 1) << warned;
    EXPECT_NE(warned.find(": warning: channel 2, step 2: transfer coefficients reach "), std::string::npos) << warned;
    EXPECT_NE(warned.find("the time step is too short for the channel's reaches"), std::string::npos) << warned;
}

TEST(StepFailure, LevelsFarFromTheBedsStopLikeValuesThatAreNotNumbers) {
    // Beds 2, 1 and 0 m: levels must stay within -10 .. 102 m.
    struct Case {
        float level;  // of section 2 at time level 2
        const char* message;
    };
    const std::string tail = "; the tables end at time level 1";
    const Case cases[] = {
        {-10.0f, ""},
        {102.0f, ""},
        {-10.5f, "step 1: level -10.500 m of section 2 is outside -10.000 .. 102.000 m (lowest bed - 10 m, highest "
                 "bed + 100 m)"},
        {3487.25f, "step 1: level 3487.250 m of section 2 is outside -10.000 .. 102.000 m"},
        {std::nanf(""), "step 1: level or discharge of section 2 is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        chanflow::Network net = cftest::build({{3, 100.0f, 5.0f, 1.5f, 2.0f, 1.0f}}, {}, {}, 1, 60.0f);
        for (int i = 1; i <= 3; ++i) net.H(2, i) = 2.5f;
        net.H(2, 2) = c.level;
        const std::string failure = chanflow::step_failure(net, 1);
        if (*c.message == '\0') {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_EQ(failure.rfind(c.message, 0), 0u) << failure;
            EXPECT_EQ(failure.substr(failure.size() - tail.size()), tail);
        }
    }
}

}  // namespace
