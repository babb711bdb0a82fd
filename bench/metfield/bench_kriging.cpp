// One time step of the kriging on a grid of about 100 000 points, with 30 and
// with 300 stations: a step whose valid set is that of the step before (stored
// weights), and a step whose set changed (factorisation and one packed solve
// per point); each step also forms the grid, the zone means and writes the
// grid file. Peak memory is dominated by the weight table, NCELL x (NST + 1)
// doubles.
#include "metfield.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace metfield;

namespace {

constexpr int kRows = 316, kCols = 316;  // 99 856 points, 100 m apart

struct Setup {
    ZoneGrid grid;
    std::vector<double> px, py, sx, sy, sz, values;
    std::vector<int> valid, other;
    std::string file;

    explicit Setup(int nst)
    {
        grid.name = "bench";
        grid.x0 = 700000;
        grid.y0 = 5000000;
        grid.dx = grid.dy = 100;
        grid.nrow = kRows;
        grid.ncol = kCols;
        grid.nsb = 2;
        grid.code.resize(std::size_t(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) grid.code[std::size_t(r) * kCols + c] = c < kCols / 2 ? 1 : 2;
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kCols; ++j) {
                px.push_back(grid.x0 + j * grid.dx);
                py.push_back(grid.y0 + i * grid.dy);
            }
        std::mt19937 gen(12345);
        std::uniform_real_distribution<double> ux(grid.x0 - 2000, grid.x0 + kCols * grid.dx + 2000);
        std::uniform_real_distribution<double> uy(grid.y0 - 2000, grid.y0 + kRows * grid.dy + 2000);
        std::uniform_real_distribution<double> uv(0, 25);
        for (int n = 0; n < nst; ++n) {
            sx.push_back(ux(gen));
            sy.push_back(uy(gen));
            sz.push_back(0);
            values.push_back(uv(gen));
        }
        valid.assign(std::size_t(nst), 1);
        other = valid;
        other[std::size_t(nst / 2)] = 0;
        file = (std::filesystem::temp_directory_path() / ("metfield_bench_" + std::to_string(::getpid()) + ".txt"))
                   .string();
    }
    ~Setup() { std::filesystem::remove(file); }
};

const Covariance kCov{4.0, 15000.0, 15000.0, 1.0};

void finish_step(Setup& s, const std::vector<double>& field, std::vector<float>& grid, std::vector<float>& mean,
                 std::string& buffer)
{
    field_to_grid(s.grid, field, grid, false);
    zone_means(s.grid, grid, mean);
    write_grid_file(61, s.file, s.grid, grid, buffer);
}

void BM_StepSetHolds(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    Kriger k(s.sx, s.sy, s.sz, s.px, s.py, kCov);
    k.new_weights(s.valid);
    std::vector<double> field(s.px.size());
    std::vector<float> grid(s.px.size()), mean(2);
    std::string buffer;
    for (auto _ : state) {
        for (double& v : s.values) v += 0.01;  // new values, same set
        k.field(s.valid, s.values, field);
        finish_step(s, field, grid, mean, buffer);
        benchmark::DoNotOptimize(mean.data());
    }
    state.counters["points"] = double(s.px.size());
    state.counters["weight_MB"] = double(s.px.size()) * double(s.sx.size() + 1) * 8 / 1e6;
}

void BM_StepSetChanges(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    Kriger k(s.sx, s.sy, s.sz, s.px, s.py, kCov);
    std::vector<double> field(s.px.size());
    std::vector<float> grid(s.px.size()), mean(2);
    std::string buffer;
    bool flip = false;
    for (auto _ : state) {
        const std::vector<int>& valid = (flip = !flip) ? s.valid : s.other;
        k.new_weights(valid);
        k.field(valid, s.values, field);
        finish_step(s, field, grid, mean, buffer);
        benchmark::DoNotOptimize(mean.data());
    }
}

void BM_GridFileOnly(benchmark::State& state)
{
    Setup s(1);
    std::vector<float> grid(s.px.size());
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = float(std::sin(double(k)) * 30.0);
    std::string buffer;
    for (auto _ : state) write_grid_file(61, s.file, s.grid, grid, buffer);
}

// The experimental variogram over 200 steps of 30 or 300 stations spread over
// 60 x 40 km, every step retained.
void BM_Variogram(benchmark::State& state)
{
    const int nst = int(state.range(0)), nt = 200;
    std::mt19937 gen(99);
    std::uniform_real_distribution<float> ux(0, 60000), uy(0, 40000), uv(0, 30);
    const auto n = static_cast<std::size_t>(nst);
    std::vector<float> x(n), y(n), series(n * nt);
    for (int i = 0; i < nst; ++i) {
        x[std::size_t(i)] = ux(gen);
        y[std::size_t(i)] = uy(gen);
    }
    for (float& v : series) v = uv(gen);
    for (auto _ : state) benchmark::DoNotOptimize(experimental_variogram(x, y, series, -999.0f).gamma.data());
    state.counters["steps"] = nt;
}

}  // namespace

BENCHMARK(BM_Variogram)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepSetHolds)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepSetChanges)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridFileOnly)->Unit(benchmark::kMillisecond);
