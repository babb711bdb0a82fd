// Whole steps on small networks: what a hydraulic engineer checks first.
// Channels are kept short against the time step (the transfer coefficients
// grow like exp(travel time / DT)), so the checks see the scheme and not
// single-precision noise.
#include <gtest/gtest.h>

#include <cmath>

#include "routines.hpp"
#include "support.hpp"

namespace {

using chanflow::Node;
using cftest::ChannelData;

void run(chanflow::Network& net) {
    for (int n = 1; n <= net.nsteps; ++n) {
        chanflow::CMC(net, n, net.dt);
        chanflow::LUDCMP(net.sys);
        chanflow::CARVAR(net, n);
        ASSERT_EQ(chanflow::first_nonfinite(net, n + 1), 0) << "step " << n;
    }
}

// 3 km of trapezoidal channel (b 5 m, side slope 1.5, Bazin 1.3, bed slope
// 1e-4) in three channels of ten 100 m reaches joined at two nodes.
TEST(Physics, UniformFlowStaysAtNormalDepth) {
    const double q = 5.0, yn = cftest::normal_depth(q, 5.0, 1.5, 1.3, 1e-4);
    std::vector<ChannelData> ch;
    for (int r = 0; r < 3; ++r) ch.push_back({11, 100.0f, 5.0f, 1.5f, -0.1f * r, 0.01f, 1.3f});
    const std::vector<Node> nodes = {{{1, 2, 0}, {0, 1, 0}}, {{2, 3, 0}, {0, 1, 0}}};
    chanflow::Network net =
        cftest::build(ch, nodes, {cftest::discharge_at_first(1), cftest::level_at_last(3)}, 40, 300.0f);
    for (int i = 1; i <= net.nt; ++i) {
        net.H(1, i) = net.z[i] + static_cast<float>(yn);
        net.Q(1, i) = static_cast<float>(q);
    }
    for (int n = 1; n <= net.nsteps; ++n) {
        net.V(1, n) = static_cast<float>(q);
        net.V(2, n) = net.H(1, net.nt);
    }
    run(net);
    for (int t : {2, 41})
        for (int i = 1; i <= net.nt; ++i) {
            EXPECT_NEAR(net.H(t, i) - net.z[i], yn, 1e-3) << "level " << t << " section " << i;
            EXPECT_NEAR(net.Q(t, i), q, 5e-3) << "level " << t << " section " << i;
        }
}

// A tributary joins a trunk at node 1; a flood enters the trunk, the trunk's
// downstream end is closed. Nodes balance at every step and the stored water
// grows by what came in.
TEST(Physics, NodesBalanceAndWaterIsConserved) {
    const std::vector<ChannelData> ch = {{6, 200.0f, 5.0f, 1.5f, 0.0f, 0.02f, 1.3f},
                                         {6, 200.0f, 6.0f, 1.5f, -0.1f, 0.02f, 1.3f},
                                         {5, 150.0f, 3.0f, 1.0f, 0.3f, 0.1f, 1.5f, 0.0004f}};
    const std::vector<Node> nodes = {{{1, 2, 3}, {0, 1, 0}}};
    const int steps = 60;
    const float dt = 120.0f;
    chanflow::Network net = cftest::build(
        ch, nodes, {cftest::discharge_at_first(1), cftest::discharge_at_last(2), cftest::discharge_at_first(3)},
        steps, dt);
    for (int i = 1; i <= net.nt; ++i) net.H(1, i) = 1.5f;
    for (int n = 1; n <= steps; ++n) {
        const float t = n * dt / 3600.0f;
        net.V(1, n) = 1.0f + 4.0f * std::exp(-(t - 0.8f) * (t - 0.8f) / 0.1f);
        net.V(2, n) = 0.0f;
        net.V(3, n) = 0.5f;
    }
    run(net);
    const int s2 = net.first(2), e1 = net.last[1], e3 = net.last[3];
    double inflow = 0.0;
    for (int t = 2; t <= steps + 1; ++t) {
        const double q_in = net.Q(t, e1) + net.Q(t, e3), q_out = net.Q(t, s2);
        EXPECT_NEAR(q_in, q_out, 1e-5 * std::max(1.0, std::fabs(q_out))) << "time level " << t;
        EXPECT_FLOAT_EQ(net.H(t, e1), net.H(t, s2)) << "time level " << t;
        EXPECT_FLOAT_EQ(net.H(t, e3), net.H(t, s2)) << "time level " << t;
        // Fully implicit: the new level's boundary flows carry the step.
        inflow += dt * (net.Q(t, 1) + net.Q(t, net.first(3)) - net.Q(t, net.last[2]));
        for (int i = net.first(3) + 1; i <= e3; ++i) inflow += dt * net.q[i] * net.L[i];
    }
    const double stored = cftest::volume(net, steps + 1) - cftest::volume(net, 1);
    EXPECT_GT(stored, 0.0);
    EXPECT_NEAR(stored, inflow, 0.005 * inflow);
}

// A channel of one section between two nodes passes level and discharge on.
TEST(Physics, OneSectionChannelJoinsItsNeighbours) {
    const std::vector<ChannelData> ch = {{6, 200.0f, 5.0f, 1.5f, 0.0f, 0.02f}, {1, 0.0f, 5.0f, 1.5f, -0.1f},
                                         {6, 200.0f, 5.0f, 1.5f, -0.1f, 0.02f}};
    const std::vector<Node> nodes = {{{1, 2, 0}, {0, 1, 0}}, {{2, 3, 0}, {0, 1, 0}}};
    chanflow::Network net =
        cftest::build(ch, nodes, {cftest::discharge_at_first(1), cftest::level_at_last(3)}, 10, 300.0f);
    for (int i = 1; i <= net.nt; ++i) {
        net.H(1, i) = 1.2f;
        net.Q(1, i) = 2.0f;
    }
    for (int n = 1; n <= net.nsteps; ++n) {
        net.V(1, n) = 2.0f + 0.3f * n;
        net.V(2, n) = 1.2f;
    }
    run(net);
    for (int t = 2; t <= net.nsteps + 1; ++t) {
        EXPECT_FLOAT_EQ(net.H(t, 7), net.H(t, 6)) << t;
        EXPECT_FLOAT_EQ(net.H(t, 7), net.H(t, 8)) << t;
        EXPECT_NEAR(net.Q(t, 7), net.Q(t, 6), 1e-5) << t;
        EXPECT_NEAR(net.Q(t, 7), net.Q(t, 8), 1e-5) << t;
    }
    EXPECT_GT(net.Q(11, 7), 2.5f);  // the rising inflow has arrived
}

}  // namespace
