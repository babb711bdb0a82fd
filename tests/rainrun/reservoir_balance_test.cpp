// A whole run through a reservoir whose outlets open and close: the reservoir
// report, its volumes and the outlet hydrograph carry the water that the
// reservoir really released.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rainrun_fixture.hpp"

using namespace rainrun_test;

namespace {

// The example basin with sub-basin 1 draining into a reservoir of 0.5 km2 at
// every level (two spillways, two bottom outlets opening at 80.8 and 81.2 m,
// minimum level 80 m) whose outflow enters sub-basin 3. Only sub-basin 1 has
// rain, and sub-basins 2 and 3 start below field capacity, so the outlet
// carries the reservoir's outflow alone.
constexpr double kArea = 0.5e6;  // m2
constexpr int kDt = 900;

struct Row {
    double hours, inflow, outflow, level;
};

struct Report {
    std::vector<Row> rows;  // [0] is step 1
    double volume_in = 0, volume_out = 0;
};

Report read_report(const fs::path& file) {
    const std::vector<std::string> recs = records(file);
    Report r;
    std::size_t k = 2;
    for (; k < recs.size() && !recs[k].empty(); ++k) {
        Row row{};
        EXPECT_EQ(std::sscanf(recs[k].c_str(), "%lf %lf %lf %lf", &row.hours, &row.inflow, &row.outflow, &row.level), 4)
            << recs[k];
        r.rows.push_back(row);
    }
    EXPECT_EQ(recs.size(), k + 4);
    EXPECT_EQ(std::sscanf(recs.at(k + 2).c_str(), "volume entrato:%lfm^3", &r.volume_in), 1) << recs.at(k + 2);
    EXPECT_EQ(std::sscanf(recs.at(k + 3).c_str(), "volume uscito:%lfm^3", &r.volume_out), 1) << recs.at(k + 3);
    return r;
}

TEST(ReservoirBalance, ReportedAndRoutedOutflowIsTheReleasedWater) {
    Scratch dir;
    copy_example(dir.path());
    testsupport::copy_into(fs::path(SOURCE_DIR) / "tests" / "rainrun" / "data" / "gated_reservoir", dir.path());
    const RunResult run = run_program(dir.path(), (dir.path() / "stdin.txt").string());
    ASSERT_EQ(run.status, 0) << run.err;

    const Report rep = read_report(dir.path() / "serbatoi.out");
    const std::size_t nt = rep.rows.size();
    ASSERT_EQ(nt, 961u);

    // The fixture meets what it is for: both outlets open on the rise (each
    // adds metres cubed per second from one step to the next) and close on
    // the recession, so that the reservoir ends below its initial level.
    int openings = 0, closings = 0;
    for (std::size_t t = 1; t < nt; ++t) {
        const double change = rep.rows[t].outflow - rep.rows[t - 1].outflow;
        openings += change > 3.0 ? 1 : 0;
        closings += change < -3.0 ? 1 : 0;
    }
    EXPECT_EQ(openings, 2);
    EXPECT_GE(closings, 1);

    // Every step balances with the rows as printed (levels to 1e-8 m over
    // 0.5 km2 are 0.005 m3), the steps of the gate switches included.
    for (std::size_t t = 1; t < nt; ++t) {
        const Row &a = rep.rows[t - 1], &b = rep.rows[t];
        const double stored = kArea * (b.level - a.level);
        const double net = 0.5 * kDt * (a.inflow + b.inflow - a.outflow - b.outflow);
        EXPECT_NEAR(stored, net, 0.01) << "step " << t + 1 << " at " << b.hours << " h";
    }

    // Released water = inflow volume - storage change, to the cent printed.
    const double released = rep.volume_in - kArea * (rep.rows.back().level - rep.rows.front().level);
    EXPECT_NEAR(rep.volume_out, released, 0.02);

    // The same water reaches the outlet: its hydrograph's volume is the
    // released volume, up to the sampling of the reach's response.
    const std::vector<std::string> hydro = records(dir.path() / "temp" / "esempio" / "idrogramma.out");
    const std::string volumes = " Area sotesa alla portata, (profondo, superficiale, totale [mc])=";
    ASSERT_EQ(hydro.back().substr(0, volumes.size()), volumes);
    double deep = -1, surface = -1, total = -1;
    ASSERT_EQ(std::sscanf(hydro.back().c_str() + volumes.size(), "%lf %lf %lf", &deep, &surface, &total), 3);
    EXPECT_EQ(deep, 0.0);
    EXPECT_NEAR(total, released, 1e-5 * released);
}

}  // namespace
