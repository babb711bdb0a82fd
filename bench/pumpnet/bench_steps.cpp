// Whole steps (assembly, factorisation and solve, state update) and the
// factorisation alone, on a network at the program's limit: a chain of 250
// channels of 4 sections (1000 unknowns, 1000 sections). The matrix is
// cleared and factored in full order at every step.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "routines.hpp"

namespace {

using namespace pumpnet;

std::unique_ptr<Tables> chain(int steps) {
    auto t = std::make_unique<Tables>();
    t->ensure_levels(steps + 1);
    t->nr = 250;
    t->nj = 249;
    t->nbc = 2;
    t->amp = 0.1;
    t->dt = 60.0;
    for (int r = 1; r <= t->nr; ++r) t->last[r] = 4 * r;
    t->nt = t->last[t->nr];
    t->range[1] = 1;
    t->range[2] = t->nr;
    for (int k = 1; k <= t->nj; ++k) t->inc[k] = {0, k, k + 1, 0, 0, 1, 0};
    t->bc[1] = {0, 1, 1, 1, 0, 0};
    t->bc[2] = {0, t->nr, 0, 0, 0, 0};
    for (int i = 1; i <= t->nt; ++i) {
        t->sec[i][kLength] = 100.0;
        t->sec[i][kWidth] = 5.0;
        t->sec[i][kSlope] = 1.5;
        t->sec[i][kBed] = -1e-4 * 100.0 * i;
        t->H(1, i) = 2.0;
        t->Q(1, i) = 1.0;
    }
    for (int n = 1; n <= steps; ++n) {
        t->V(1, n) = 1.0;
        t->V(2, n) = 2.0 - 1e-4 * 100.0 * t->nt;
    }
    return t;
}

// The system dumps go to "RIS/" of the working folder.
struct Folder {
    Folder() {
        home = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / "pumpnet-bench";
        std::filesystem::create_directories(dir / "RIS");
        std::filesystem::current_path(dir);
    }
    ~Folder() {
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path home, dir;
};

void BM_Step(benchmark::State& state) {
    Folder folder;
    const int steps = 50;
    auto t = chain(steps);
    int n = 0;
    for (auto _ : state) {
        t->n = n % steps + 1;
        CMC(*t, 1, 2);
        LUDCMP(*t);
        CARVAR(*t, 1, 2);
        ++n;
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond);

// Factors the same system again and again, restoring it untimed.
void factor_repeatedly(benchmark::State& state, Tables& t) {
    const std::vector<double> a = t.a;
    const auto b = t.b;
    for (auto _ : state) {
        state.PauseTiming();
        t.a = a;
        t.b = b;
        state.ResumeTiming();
        LUDCMP(t);
    }
}

void BM_LudcmpNetwork(benchmark::State& state) {
    Folder folder;
    auto t = chain(2);
    t->n = 2;
    CMC(*t, 1, 2);
    factor_repeatedly(state, *t);
}
BENCHMARK(BM_LudcmpNetwork)->Unit(benchmark::kMillisecond);

// A full matrix of the same order: the worst case of the dense factorisation.
void BM_LudcmpDense(benchmark::State& state) {
    auto t = std::make_unique<Tables>();
    const int n = static_cast<int>(state.range(0));
    t->neq = n;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int i = 1; i <= n; ++i) {
        t->b[i] = val(gen);
        for (int j = 1; j <= n; ++j) t->A(i, j) = val(gen);
    }
    factor_repeatedly(state, *t);
}
BENCHMARK(BM_LudcmpDense)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
