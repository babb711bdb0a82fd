// Transfer functions of the sub-basins: the reach factor, the downstream walk
// along a path, and the hillslope reservoir.
#include "transfer.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

namespace {

using rainrun::complex;
using rainrun::SubbasinTable;
namespace col = rainrun::col;

struct Reach {
    double link, L, c, D, area, K;
};

SubbasinTable table_of(const std::vector<Reach>& reaches) {
    SubbasinTable t;
    t.resize(static_cast<int>(reaches.size()));
    for (int i = 1; i <= t.count; ++i) {
        const Reach& r = reaches[i - 1];
        t(i, col::link) = r.link;
        t(i, col::length) = r.L;
        t(i, col::celerity) = r.c;
        t(i, col::diffusivity) = r.D;
        t(i, col::area) = r.area;
        t(i, col::surface_time) = r.K;
    }
    return t;
}

complex expected_reach(const Reach& r, complex s) {
    return std::exp(r.L * (r.c - std::sqrt(r.c * r.c + 4.0 * r.D * s)) / (2.0 * r.D));
}

void expect_close(complex got, complex want, const std::string& what) {
    EXPECT_NEAR(got.real(), want.real(), 1e-14 * std::abs(want) + 1e-300) << what;
    EXPECT_NEAR(got.imag(), want.imag(), 1e-14 * std::abs(want) + 1e-300) << what;
}

// Two paths: sub-basins 1 and 2 end in a reservoir (2 drains into it, its
// outflow enters 4); 3, 4 and 5 run to the outlet.
const std::vector<Reach> kBasin = {
    {2, 3000, 1.1, 900, 0.1, 3600},   // 1 -> 2
    {-4, 2000, 1.4, 1200, 0.2, 0},    // 2 -> reservoir -> 4
    {4, 4500, 0.9, 700, 0.3, 5400},   // 3 -> 4
    {5, 2500, 1.6, 1500, 0.15, 1800}, // 4 -> 5
    {0, 6000, 2.0, 2500, 0.25, 7200}, // 5 -> outlet
};

TEST(Transfer, ReachFactorIsTheConvectionDiffusionKernel) {
    const SubbasinTable t = table_of(kBasin);
    for (complex s : {complex(0, 0), complex(1e-4, 0), complex(2e-3, -7e-3), complex(0.3, 40.0)})
        expect_close(rainrun::reach_factor(t, 3, s), expected_reach(kBasin[2], s), "s = " + std::to_string(s.imag()));
    // Unit volume: the reach passes all the water it receives.
    EXPECT_DOUBLE_EQ(std::abs(rainrun::reach_factor(t, 5, 0.0)), 1.0);
}

TEST(Transfer, DownstreamWalkStopsAtThePathEndOrTheOutlet) {
    const SubbasinTable t = table_of(kBasin);
    const complex s(3e-4, 2e-3);
    auto E = [&](int e) { return expected_reach(kBasin[e - 1], s); };
    struct Case {
        int from, path_last;
        complex want;
        std::string what;
    };
    const std::vector<Case> cases = {
        {1, 2, E(1) * E(2), "reservoir path: stops at the sub-basin draining into it"},
        {2, 2, E(2), "the path's last sub-basin: its own reach only"},
        {3, 5, E(3) * E(4) * E(5), "outlet path: every reach down to the outlet"},
        {4, 5, E(4) * E(5), "a reservoir-fed sub-basin on the outlet path"},
        {5, 5, E(5), "outlet sub-basin"},
        {3, 0, E(3) * E(4) * E(5), "no path end given: the link 0 ends the walk"},
    };
    for (const Case& c : cases) expect_close(rainrun::downstream_walk(t, c.from, c.path_last, s), c.want, c.what);
}

TEST(Transfer, FAddsAreaAndHillslopeReservoir) {
    const SubbasinTable t = table_of(kBasin);
    const complex s(1e-4, -5e-4);
    auto E = [&](int e) { return expected_reach(kBasin[e - 1], s); };
    // K = 0: no hillslope reservoir, the area fraction times the reaches.
    expect_close(rainrun::F(t, 2, 2, s), 0.2 * E(2), "K = 0");
    // K > 0: (a/K) / (s + 1/K) in series.
    expect_close(rainrun::F(t, 1, 2, s), (0.1 / 3600) / (s + 1.0 / 3600) * E(1) * E(2), "K = 3600 s");
    // At s = 0 every response holds its area fraction of the water.
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(std::abs(rainrun::F(t, i, i <= 2 ? 2 : 5, 0.0)), kBasin[i - 1].area, 1e-15) << i;
    // A slower hillslope (the deep part's residence time) delays the response:
    // a smaller gain away from s = 0.
    SubbasinTable deep = t;
    deep(3, col::surface_time) = 50 * t(3, col::surface_time);
    EXPECT_LT(std::abs(rainrun::F(deep, 3, 5, s)), std::abs(rainrun::F(t, 3, 5, s)));
}

}  // namespace
