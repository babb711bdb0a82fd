// Paths, convolution, assigned outflows, the outlet hydrograph read back as
// the flow programs read a boundary series, and whole runs with reservoirs.
#include "response.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "invlap.hpp"
#include "rainrun_fixture.hpp"
#include "rt/rt.hpp"
#include "transfer.hpp"

namespace {

using namespace rainrun_test;
using rainrun::col::link;
using rainrun::OutletSeries;
using rainrun::Path;
using rainrun::SubbasinTable;

SubbasinTable links(const std::vector<double>& l) {
    SubbasinTable t;
    t.resize(static_cast<int>(l.size()));
    for (int i = 1; i <= t.count; ++i) t(i, link) = l[i - 1];
    return t;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(Paths, OnePathPerReservoirAndOneToTheOutlet) {
    struct Case {
        std::vector<double> links;
        int reservoirs;
        std::vector<std::pair<int, double>> paths;
    };
    const std::vector<Case> cases = {
        {{3, 3, 0}, 0, {{1, 3}}},
        {{2, 0, 2}, 0, {{1, 2}}},                          // the outlet need not be the last
        {{2, -4, 4, 0}, 1, {{1, 2}, {3, 4}}},
        {{-3, -3, 0}, 2, {{1, 1}, {2, 2}, {3, 3}}},        // two reservoirs into one sub-basin
        {{2, -5, -5, 5, 0}, 2, {{1, 2}, {3, 3}, {4, 5}}},
        {{-2, -3, 0}, 2, {{1, 1}, {2, 2}, {3, 3}}},        // reservoirs in a chain
    };
    for (const Case& c : cases) {
        const std::vector<Path> p = rainrun::build_paths(links(c.links), c.reservoirs, "geo");
        ASSERT_EQ(p.size(), c.paths.size() + 1);
        for (std::size_t k = 0; k < c.paths.size(); ++k) {
            EXPECT_EQ(p[k + 1].first, c.paths[k].first) << "case " << &c - &cases[0] << " path " << k + 1;
            EXPECT_EQ(p[k + 1].last, c.paths[k].second) << "case " << &c - &cases[0] << " path " << k + 1;
        }
    }
}

TEST(PathsDeathTest, LinksThatBreakThePathsStopTheRun) {
    struct Case {
        std::vector<double> links;
        int reservoirs;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{-3, 3, 0}, 2, "1 sub-basins drain into a reservoir but 2 reservoirs are declared"},
        {{2, -1, 0}, 1, "sub-basin 2 drains into reservoir 1 whose outflow enters sub-basin 1"},
        {{3, -4, 4, 0}, 1, "sub-basin 1 drains into sub-basin 3, outside its path of sub-basins 1..2"},
        {{0, -3, 0}, 1, "sub-basin 1 drains into the outlet, outside its path of sub-basins 1..2"},
        {{-3, 0, 2}, 1, "sub-basin 2 drains into the outlet, outside its path of sub-basins 2..3"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(rainrun::build_paths(links(c.links), c.reservoirs, "temp/b/geo.txt"), testing::ExitedWithCode(1),
                    "temp/b/geo.txt: .*(" + c.message + ")")
            << "case " << &c - &cases[0];
}

TEST(Convolution, AddsToThePathInStepOrder) {
    // out(t) += sum_j rain(j) U(t - j + 1) dt, on top of what the path holds.
    const std::vector<double> rain = {0, 1.0, 2.0, 0.5};
    const std::vector<double> U = {0, 0.0, 0.1, 0.3};
    std::vector<double> out = {0, 7.0, 0.0, 1.0};
    rainrun::convolve(rain, U, 10, 3, out);
    EXPECT_DOUBLE_EQ(out[1], 7.0);
    EXPECT_DOUBLE_EQ(out[2], 1.0 * 0.1 * 10);
    EXPECT_DOUBLE_EQ(out[3], 1.0 + (1.0 * 0.3 + 2.0 * 0.1) * 10);
}

// A storm convolved with a real sub-basin response releases its volume times
// the area fraction, to the accuracy of the step.
TEST(Convolution, ConservesTheStormVolume) {
    SubbasinTable t;
    t.resize(1);
    t(1, rainrun::col::length) = 6000;
    t(1, rainrun::col::celerity) = 1.2;
    t(1, rainrun::col::diffusivity) = 1500;
    t(1, rainrun::col::area) = 0.35;
    t(1, rainrun::col::surface_time) = 5400;
    const int nt = 400, dt = 900;
    std::vector<double> time(nt + 2, 0.0);
    for (int k = 1; k <= nt; ++k) time[k] = (k - 1.0) * dt;
    time[1] = 1.0;
    const auto r = rainrun::invlap::invert([&](std::complex<double> s) { return rainrun::F(t, 1, 1, s); },
                                           std::span<const double>(time.data() + 1, nt));
    std::vector<double> U(nt + 2, 0.0), rain(nt + 2, 0.0), out(nt + 2, 0.0);
    for (int k = 2; k <= nt; ++k) U[k] = r.f[k - 1];
    double stormed = 0;
    for (int k = 5; k <= 30; ++k) {
        rain[k] = 1e-3 * (1 + std::sin(k));  // mm/s
        stormed += rain[k] * dt;
    }
    rainrun::convolve(rain, U, dt, nt, out);
    EXPECT_NEAR(rainrun::outlet_volume(out, nt, dt), 0.35 * stormed, 1e-4 * 0.35 * stormed);
}

TEST(AssignedOutflow, InterpolatedOneStepLater) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int nt;
        std::vector<double> q;  // steps 1..nt
        int dt = 1800;
    };
    const std::vector<Case> cases = {
        // Interpolated at t dt: 0.5 h, 1 h, 1.5 h, 2 h.
        {"rows past the end", {"3", "0 2", "1, 8", "2.5 8"}, 4, {5.0, 8.0, 8.0, 8.0}},
        // The last row at exactly nt dt covers the last step.
        {"last row at the end", {"2", "0 2", "2 8"}, 4, {3.5, 5.0, 6.5, 8.0}},
        // 41 steps of 6 minutes end at 4.1 h = 14760 s, which 4.1 x 3600
        // gives as 14759.999999999998.
        {"last row at the end, in tenths of an hour", {"2", "0 5", "4.1 5"}, 41, std::vector<double>(41, 5.0), 360},
        {"first row at the first step", {"2", "0.5 2", "2 8"}, 4, {2.0, 4.0, 6.0, 8.0}},
        {"one row at the only step", {"1", "0.5 4"}, 1, {4.0}},
    };
    for (const Case& c : cases) {
        Scratch dir;
        write_records(dir.path() / "q.txt", c.rows);
        std::vector<double> q(c.nt + 2, -1.0);
        rainrun::assigned_outflow((dir.path() / "q.txt").string(), c.nt, c.dt, (c.nt - 1) * static_cast<double>(c.dt),
                                  q);
        for (int t = 1; t <= c.nt; ++t) EXPECT_DOUBLE_EQ(q[t], c.q[t - 1]) << c.what << ", step " << t;
    }
}

TEST(AssignedOutflowDeathTest, FileThatDoesNotCoverAStepStopsTheRun) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"ends before the run", {"2", "0 2", "1.9 8"}, "does not cover the run up to 7200 s"},
        {"no rows", {"0"}, "does not cover the run up to 7200 s"},
        // Step 1 stands at 1800 s: the time not covered is named.
        {"starts after the first step", {"2", "1 2", "3 8"},
         "does not cover 1800 s, the time of step 1: its first row is at 3600 s"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        write_records(dir.path() / "q.txt", c.rows);
        const std::string name = (dir.path() / "q.txt").string();
        std::vector<double> q(6, 0.0);
        EXPECT_EXIT(rainrun::assigned_outflow(name, 4, 1800, 3 * 1800.0, q), testing::ExitedWithCode(1),
                    "assigned outflow file .*q.txt\" " + c.message)
            << c.what;
    }
}

OutletSeries series(const std::vector<double>& deep, const std::vector<double>& surface) {
    OutletSeries s;
    const int nt = static_cast<int>(deep.size());
    s.resize(nt);
    for (int t = 1; t <= nt; ++t) {
        s.deep[t] = deep[t - 1];
        s.surface[t] = surface[t - 1];
        s.total[t] = deep[t - 1] + surface[t - 1];
    }
    return s;
}

// Writes the hydrograph to a file of the scratch folder; returns its path.
fs::path write_outlet(const Scratch& dir, const OutletSeries& s, int dt, double area) {
    const int nt = static_cast<int>(s.total.size()) - 2;
    std::vector<double> time(nt + 2, 0.0);
    for (int t = 1; t <= nt; ++t) time[t] = (t - 1.0) * dt;
    const fs::path p = dir.path() / "idro.out";
    rt::Unit& u = rt::open(41, p.string());
    testing::internal::CaptureStdout();
    rainrun::write_hydrograph(u, rt::Text<80>("Bacino di prova"), s, time, nt, dt, area, 1234.5);
    rt::close(41);
    rt::flush_all();
    testing::internal::GetCapturedStdout();
    return p;
}

// The boundary reader of the flow programs: twelve header records, then one
// free-form read of four numbers per step, the discharge the fourth.
TEST(Hydrograph, ReadsBackAsABoundarySeries) {
    Scratch dir;
    const OutletSeries s = series({0.0, 0.25, 1.5, 12.75, 3.125, 0.5}, {0.0, 1e-9, 40.0, 86543.12345678, 2.0, 0.0});
    const fs::path p = write_outlet(dir, s, 900, 45.1);

    rt::Unit& in = rt::open(42, p.string());
    for (int r = 1; r <= 12; ++r) rt::skip_record(in);
    for (int t = 1; t <= 6; ++t) {
        double hours = -1, deep = -1, surface = -1, total = -1;
        rt::read(in, hours, deep, surface, total);
        EXPECT_NEAR(hours, (t - 1) * 0.25, 5e-9);
        EXPECT_NEAR(deep, s.deep[t], 5e-9) << t;
        EXPECT_NEAR(surface, s.surface[t], 5e-9) << t;
        EXPECT_NEAR(total, s.total[t], 5e-9) << t;
    }
    rt::close(42);

    const std::vector<std::string> rec = records(p);
    ASSERT_EQ(rec.size(), 12u + 6 + 11);
    EXPECT_EQ(rec[0], "  ");
    EXPECT_EQ(rec[1], rt::fit("Bacino di prova", 80));
    EXPECT_EQ(rec[2], std::string(80, '\0'));
    EXPECT_EQ(rec[4], " " + std::string(56, '#'));
    EXPECT_EQ(rec[5], " ###   PORTATA ALLA SEZIONE DI CHIUSURA DEL BACINO    ###");
    EXPECT_EQ(rec[9],
              "      Tempo [h]      Portata profonda [mc/s]        Portata superficiale [mc/s]Portata totale [mc/s]");
    EXPECT_EQ(rec[15], "     0.75000000    12.75000000 86543.12345678 86555.87345678");
    EXPECT_EQ(rec[18], "");
    EXPECT_EQ(rec[20], " Portata al colmo [mc/s]=       86555.87");
    EXPECT_EQ(rec[21], " Per un tempo [h]=       0.8");
    EXPECT_EQ(rec[23], " Area totale scolante [kmq]=    45.100");
    EXPECT_EQ(rec[27], " Volume totale defluito [mc]=         1234.50");
}

TEST(Hydrograph, PeakAndVolumesOfTheSummary) {
    struct Case {
        std::vector<double> deep, surface;
        std::string peak, time, specific, volumes;
    };
    const std::vector<Case> cases = {
        // Two equal maxima: the first one's time.
        // Volumes with the closing half step: deep 900 (2 * 11 - 1) / 2.
        {{1, 2, 3, 2, 3}, {0, 1, 2, 3, 2}, "           5.00", "       0.5", "       0.5",
         "        9450.00        7200.00       16650.00"},
        // Zero throughout: peak 0 at time 0.
        {{0, 0, 0}, {0, 0, 0}, "           0.00", "       0.0", "       0.0",
         "           0.00           0.00           0.00"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        const std::vector<std::string> rec = records(write_outlet(dir, series(c.deep, c.surface), 900, 10.0));
        const std::size_t rows = c.deep.size();
        EXPECT_EQ(rec[12 + rows + 2], " Portata al colmo [mc/s]=" + c.peak);
        EXPECT_EQ(rec[12 + rows + 3], " Per un tempo [h]=" + c.time);
        EXPECT_EQ(rec[12 + rows + 6], " Coefficiente udometrico [mc/s kmq]=" + c.specific);
        EXPECT_EQ(rec[12 + rows + 10],
                  " Area sotesa alla portata, (profondo, superficiale, totale [mc])= " + c.volumes);
    }
}

TEST(HydrographDeathTest, ValuesTheFlowProgramsCannotReadStopTheRun) {
    const std::vector<double> time = {0, 0, 3600};
    // 1e5 fills the whole field and would run into the field before it.
    for (double bad : {1.0e5, -1.0e4, 1.0e6, std::nan(""), double(INFINITY)}) {
        const OutletSeries s = series({0.0, 1.0}, {0.0, bad});
        EXPECT_EXIT(rainrun::check_hydrograph(s, time, 2, "temp/b/idro.out"), testing::ExitedWithCode(1),
                    "temp/b/idro.out: discharge .* m3/s at step 2 is not finite or too wide for its field")
            << bad;
    }
    // A run of daily steps longer than 11 years: hours past 99999.
    const OutletSeries zero = series({0.0, 0.0}, {0.0, 0.0});
    EXPECT_EXIT(rainrun::check_hydrograph(zero, {0, 0, 1.0e5 * 3600}, 2, "temp/b/idro.out"),
                testing::ExitedWithCode(1), "temp/b/idro.out: time 100000.* h at step 2 is too wide");
    const OutletSeries fits = series({0.0, -9999.99}, {0.0, 99999.99});
    rainrun::check_hydrograph(fits, {0, 0, 99999.99 * 3600}, 2, "temp/b/idro.out");
}

// ---------------------------------------------------------------- whole runs

// The example basin with sub-basin 1 (and, with two reservoirs, sub-basin 2)
// draining into a reservoir whose outflow enters sub-basin 3.
void make_reservoir_basin(const fs::path& dir, int reservoirs, const std::vector<std::string>& reservoir_file) {
    copy_example(dir);
    const fs::path geo = dir / "temp" / "esempio" / "geometria.txt";
    replace_record(geo, 2, std::to_string(reservoirs));
    replace_record(geo, 4, "-3 180 60 5200 14.2 0.04 35 0.02 1 0.01");
    if (reservoirs == 2) replace_record(geo, 6, "-3 140 60 4300 9.6 0.035 35 0.02 1 0.01");
    write_records(dir / "serb.txt", reservoir_file);
    write_records(dir / "stdin.txt", {"serb.txt"});
}

const std::vector<std::string> kRoutedReservoir = {
    "Serbatoio di prova",
    "1 0 1 0",
    "0 0 1.5 0 95 0 1.5",
    "80 79",
    "84 0.4 20",
    "3",
    "80 0",
    "85 5",
    "90 20",
};

TEST(WholeRun, ExampleBasinWritesTheOutletHydrograph) {
    Scratch dir;
    copy_example(dir.path());
    const RunResult r = run_program(dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, std::string(rt::pause_prompt())), 1);
    EXPECT_EQ(count_of(r.out, " F1"), 0);
    EXPECT_EQ(r.err, "");  // its responses are sampled finely enough at 900 s
    EXPECT_FALSE(fs::exists(dir.path() / "serbatoi.out"));
    const std::vector<std::string> rec = records(dir.path() / "temp" / "esempio" / "idrogramma.out");
    const std::vector<std::string> giuh = records(dir.path() / "GIUH.dat");
    const std::size_t nt = giuh.size() - 6;
    ASSERT_GT(nt, 100u);
    EXPECT_EQ(rec.size(), 12 + nt + 11);
    EXPECT_EQ(rec[12].substr(0, 15), "     0.00000000");
    EXPECT_EQ(giuh[2], "        Tempo [s]                 GIUH [1/s]");
    EXPECT_EQ(giuh.back().substr(0, 40), "Area sottesa all`idrogramma unitario =  ");
}

TEST(WholeRun, RoutedReservoirFeedsTheOutletPath) {
    Scratch dir;
    make_reservoir_basin(dir.path(), 1, kRoutedReservoir);
    const RunResult r = run_program(dir.path(), (dir.path() / "stdin.txt").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // Path record: 1 1.0 and 2 3.0; one pause per evaluation of F1 and one
    // after the unit hydrograph.
    EXPECT_NE(r.out.find("           1   1.00000000000000                2   3.00000000000000     \n"),
              std::string::npos);
    const int f1 = count_of(r.out, " F1           3\n");
    EXPECT_GT(f1, 50);
    EXPECT_EQ(count_of(r.out, std::string(rt::pause_prompt())), f1 + 1);

    const std::vector<std::string> serb = records(dir.path() / "serbatoi.out");
    const std::size_t nt = records(dir.path() / "GIUH.dat").size() - 6;
    ASSERT_EQ(serb.size(), 2 + nt + 4);
    EXPECT_EQ(serb[0], rt::fit("Serbatoio di prova", 80));
    EXPECT_EQ(serb[1], " tempo portata entrante portata uscente quota");
    EXPECT_EQ(serb[2].substr(0, 15), "     0.00027778");
    EXPECT_EQ(serb[2 + nt + 2].substr(0, 15), "volume entrato:");
    // The water of the reservoir: what entered, less what it stores at the
    // end, left it (the level rises from 80 m over 1.5 km2).
    double in = 0, out = 0;
    std::sscanf(serb[2 + nt + 2].c_str() + 15, "%lf", &in);
    std::sscanf(serb[2 + nt + 3].c_str() + 14, "%lf", &out);
    double last_level = 0;
    std::sscanf(serb[2 + nt - 1].c_str() + 45, "%lf", &last_level);
    EXPECT_GT(in, 1e5);
    EXPECT_NEAR(in - out, (last_level - 80.0) * 1.5e6, 1e-6 * in + 1.0);

    const std::vector<std::string> trace = records(dir.path() / "fort.31");
    ASSERT_EQ(trace.size(), nt + 1);
    EXPECT_EQ(trace[0], " serbatoio:           1");
}

TEST(WholeRun, TwoAssignedReservoirsIntoOneSubbasinAreSummed) {
    Scratch dir;
    make_reservoir_basin(dir.path(), 2,
                         {"Primo", "0 0 0 1", "0 0 1 0 100 0 1", "50 40", "q1.txt", "Secondo", "0 0 0 1",
                          "0 0 1 0 100 0 1", "50 40", "q2.txt"});
    // A diffusive reach below the reservoirs, so that the step samples its
    // response finely.
    replace_record(dir.path() / "temp" / "esempio" / "geometria.txt", 9, "0 3000 8 2 0 30 0 0.6 0.4");
    write_records(dir.path() / "q1.txt", {"2", "0 10", "1000 10"});
    write_records(dir.path() / "q2.txt", {"2", "0 5", "1000 5"});
    write_records(dir.path() / "serbatoi.out", {"blocco di una corsa precedente"});
    const RunResult r = run_program(dir.path(), (dir.path() / "stdin.txt").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // No block is routed, and an earlier run's report does not survive.
    ASSERT_TRUE(fs::exists(dir.path() / "serbatoi.out"));
    EXPECT_EQ(fs::file_size(dir.path() / "serbatoi.out"), 0u);
    const std::vector<std::string> rec = records(dir.path() / "temp" / "esempio" / "idrogramma.out");
    const std::size_t nt = rec.size() - 23;
    // Before the storm the outlet carries the two outflows, 15 m3/s, once
    // they have travelled down sub-basin 3's reach (one alone gives 10 or 5).
    double hours = 0, deep = 0, surface = 0, total = 0;
    std::sscanf(rec[12 + 80].c_str(), "%lf %lf %lf %lf", &hours, &deep, &surface, &total);
    EXPECT_NEAR(surface, 15.0, 0.1);
    std::sscanf(rec[12 + nt - 1].c_str(), "%lf %lf %lf %lf", &hours, &deep, &surface, &total);
    EXPECT_GT(surface, 15.0 - 0.1);
}

// The example runs 961 steps of 900 s: step t stands at t 900 s for the
// assigned outflow, from 900 s (0.25 h) to 864900 s (240.25 h).
TEST(WholeRun, AssignedOutflowMustCoverEveryStep) {
    struct Case {
        std::vector<std::string> rows;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"2", "0 5", "240.25 5"}, 0, ""},
        {{"2", "0.25 5", "240.25 5"}, 0, ""},
        {{"2", "0.5 5", "300 5"}, 1,
         "Rainrun3: assigned outflow file \"q.txt\" does not cover 900 s, the time of step 1: its first row is at "
         "1800 s\n"},
        {{"2", "0 5", "240.2 5"}, 1,
         "Rainrun3: assigned outflow file \"q.txt\" does not cover the run up to 864900 s\n"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        make_reservoir_basin(dir.path(), 1, {"Assegnato", "0 0 0 1", "0 0 1 0 100 0 1", "50 40", "q.txt"});
        // A diffusive reach below the reservoir, sampled finely at 900 s.
        replace_record(dir.path() / "temp" / "esempio" / "geometria.txt", 9, "0 3000 8 2 0 30 0 0.6 0.4");
        write_records(dir.path() / "q.txt", c.rows);
        const RunResult r = run_program(dir.path(), (dir.path() / "stdin.txt").string());
        EXPECT_EQ(r.status, c.status) << c.rows[1];
        EXPECT_EQ(r.err, c.err) << c.rows[1];
        EXPECT_EQ(fs::exists(dir.path() / "temp" / "esempio" / "idrogramma.out"), c.status == 0) << c.rows[1];
    }
}

TEST(WholeRun, ReservoirFailuresEndTheRun) {
    {
        // No reservoir name at the prompt.
        Scratch dir;
        make_reservoir_basin(dir.path(), 1, kRoutedReservoir);
        const RunResult r = run_program(dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("end of input at the keyboard"), std::string::npos) << r.err;
    }
    {
        // An assigned outflow that ends before the run.
        Scratch dir;
        make_reservoir_basin(dir.path(), 1, {"Corto", "0 0 0 1", "0 0 1 0 100 0 1", "50 40", "q.txt"});
        write_records(dir.path() / "q.txt", {"2", "0 5", "100 5"});
        const RunResult r = run_program(dir.path(), (dir.path() / "stdin.txt").string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(" ATTENZIONE!: il file:" + rt::fit("q.txt", 30) + "\n" +
                             " contiene un numero insufficiente di dati\n"
                             " la portata deve essere assegnata per\n t<="),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.err.find("assigned outflow file \"q.txt\" does not cover the run"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "temp" / "esempio" / "idrogramma.out"));
    }
}

// The reservoir file's name typed at the keyboard holds at most 30
// characters, and an assigned-outflow file's name keeps to its field of 30,
// as the run file's names do; the cut name of each case names a file that
// exists, which the run would otherwise have read.
TEST(WholeRun, ReservoirNamesThatRunPastTheirFieldsAreRefused) {
    const std::string typed30 = "serbatoio_paratoie_versione_A1";
    const std::string assigned30 = "portata_assegnata_serbatoio_n1";
    const std::vector<std::string> assigned = {"Assegnato", "0 0 0 1", "0 0 1 0 100 0 1", "50 40"};
    auto with_name = [&](const std::string& name) {
        std::vector<std::string> recs = assigned;
        recs.push_back(name);
        return recs;
    };
    struct Case {
        std::vector<std::string> reservoir;
        std::string typed;
        std::string err;  // empty: the run completes
    } cases[] = {
        {kRoutedReservoir, typed30 + "2.txt",
         "Rainrun3: (keyboard): the reservoir file name \"" + typed30 +
             "2.txt\" has 35 characters; a name may have at most 30\n"},
        {kRoutedReservoir, rt::fit(typed30.substr(0, 8), 38) + "x",
         "Rainrun3: (keyboard): the reservoir file name \"" + rt::fit(typed30.substr(0, 8), 38) +
             "x\" has 39 characters; a name may have at most 30\n"},
        {kRoutedReservoir, std::string(3000, 's'),
         "Rainrun3: (keyboard): the reservoir file name \"" + std::string(60, 's') +
             "\"... (3000 characters) has 3000 characters; a name may have at most 30\n"},
        {kRoutedReservoir, typed30 + "   ", ""},
        {with_name(assigned30 + ".txt"), typed30,
         "Rainrun3: " + typed30 + ": reservoir 1, the assigned-outflow file (record 5): name \"" + assigned30 +
             ".txt\" runs past its field of 30 characters (a comment after a name needs a blank before it)\n"},
        {with_name(assigned30 + " portata in uscita"), typed30, ""},
    };
    for (const Case& c : cases) {
        Scratch dir;
        make_reservoir_basin(dir.path(), 1, c.reservoir);
        fs::rename(dir.path() / "serb.txt", dir.path() / typed30);
        write_records(dir.path() / "stdin.txt", {c.typed});
        write_records(dir.path() / assigned30, {"2", "0 5", "300 5"});
        const RunResult r = run_program(dir.path(), (dir.path() / "stdin.txt").string());
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0) << c.typed << "\n" << r.err;
            EXPECT_TRUE(fs::exists(dir.path() / "temp" / "esempio" / "idrogramma.out")) << c.typed;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.typed;
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(dir.path() / "GEOM")) << c.typed;
    }
}

}  // namespace
