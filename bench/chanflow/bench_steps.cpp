// Steps of a network at the program's limit: 125 channels (NEQ 500) and 1000
// sections. A trunk of 63 channels with a tributary at each of its 62 nodes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "routines.hpp"
#include "support.hpp"

namespace {

// Each channel's fourth value falls by 0.07 per channel index, and tributary r starts 0.5 above
// trunk channel r. The 125 channels give the 500 unknowns (4 per channel), and the rows match:
// 2*125 channel rows + 62 node rows + 62*2 level rows + 64 boundary rows = 500.
chanflow::Network limit_network() {
    const int trunk = 63, tributaries = 62;
    std::vector<cftest::ChannelData> ch;
    for (int r = 0; r < trunk; ++r) ch.push_back({8, 100.0f, 8.0f, 1.5f, -0.07f * r, 0.01f, 1.3f});
    for (int r = 0; r < tributaries; ++r) ch.push_back({8, 80.0f, 3.0f, 1.0f, 0.5f - 0.07f * r, 0.05f, 1.5f, 0.0002f});
    std::vector<chanflow::Node> nodes;
    // Node k joins trunk channel k (end flag 0, ending there), trunk channel k+1 (end flag 1,
    // starting there) and tributary 63+k (end flag 0).
    for (int k = 1; k <= tributaries; ++k) nodes.push_back({{k, k + 1, trunk + k}, {0, 1, 0}});
    std::vector<chanflow::Boundary> bcs = {cftest::discharge_at_first(1), cftest::level_at_last(trunk)};
    for (int k = 1; k <= tributaries; ++k) bcs.push_back(cftest::discharge_at_first(trunk + k));
    const int steps = 2;
    chanflow::Network net = cftest::build(ch, nodes, bcs, steps, 300.0f);
    // The levels fall from 1.9995 at section 1 to 1.7505 at section 499, then restart at 2.0 for
    // section 500, since 500 % 500 is 0.
    for (int i = 1; i <= net.nt; ++i) {
        net.H(1, i) = 2.0f - 0.0005f * static_cast<float>(i % 500);
        net.Q(1, i) = 3.0f;
    }
    for (int n = 1; n <= steps; ++n) {
        net.V(1, n) = 3.0f;
        net.V(2, n) = 1.0f;
        for (int b = 3; b <= net.nbc; ++b) net.V(b, n) = 0.5f;
    }
    return net;
}

void WholeStep(benchmark::State& state) {
    // CMC reads only time level 1 and CARVAR writes only level 2, so every iteration repeats
    // identical work on the same input.
    chanflow::Network net = limit_network();
    for (auto _ : state) {
        chanflow::CMC(net, 1, net.dt);
        chanflow::LUDCMP(net.sys);
        chanflow::CARVAR(net, 1);
        benchmark::DoNotOptimize(net.h.data());
    }
    state.counters["NEQ"] = net.neq();
    state.counters["sections"] = net.nt;
}
BENCHMARK(WholeStep)->Unit(benchmark::kMillisecond);

// The factorisation alone, on the system of the first step.
template <void (*Solve)(chanflow::LinearSystem&)>
void Factorise(benchmark::State& state) {
    // LUDCMP overwrites the system in place. The first step's matrix and right side are restored
    // before each call, and that copy is inside the timed loop.
    chanflow::Network net = limit_network();
    chanflow::CMC(net, 1, net.dt);
    const chanflow::LinearSystem assembled = net.sys;
    for (auto _ : state) {
        net.sys.a = assembled.a;
        net.sys.b = assembled.b;
        Solve(net.sys);
        benchmark::DoNotOptimize(net.sys.b.data());
    }
    state.counters["NEQ"] = net.neq();
}
BENCHMARK(Factorise<chanflow::LUDCMP>)->Name("Factorisation")->Unit(benchmark::kMillisecond);
// The same factorisation in its classic row-by-row order, for comparison.
BENCHMARK(Factorise<cftest::reference_lu>)->Name("FactorisationRowByRow")->Unit(benchmark::kMillisecond);

}  // namespace
