// Whole runs of gatenode in fresh copies of the example folder and of the
// fixtures, with standard input closed. The structure log is checked against
// the structure laws applied to the levels that the plot file reports, and the
// plot file's discharges show that each structure's value reached its
// boundary at the right step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "input.hpp"
#include "support/workdir.hpp"

namespace fs = std::filesystem;

namespace {

using testsupport::read_file;
using testsupport::replace_once;
using testsupport::write_file;

const fs::path kSub = fs::path("temp") / "AcqueEsterne";

struct RunResult : testsupport::RunResult {
    testsupport::Workdir work;
    fs::path dir;
    fs::path file(const std::string& ext) const { return dir / kSub / ("Millbrookton" + ext); }
};

// Copies `fixture` to a fresh folder, lets `edit` change it, and runs the program there.
RunResult run_copy(const fs::path& fixture, const std::function<void(const fs::path&)>& edit = {}) {
    RunResult r{{}, testsupport::Workdir(fixture), {}};
    r.dir = r.work.path();
    if (edit) edit(r.dir);
    static_cast<testsupport::RunResult&>(r) = r.work.run(GATENODE_BIN);
    return r;
}

// Plot file: per print section its (level, discharge, time) per time level.
std::map<int, std::vector<std::array<double, 3>>> read_plot(const fs::path& p) {
    std::istringstream in(read_file(p));
    std::map<int, std::vector<std::array<double, 3>>> plot;
    int sections = 0;
    in >> sections;
    for (int k = 0; k < sections; ++k) {
        int levels = 0, section = 0;
        in >> levels >> section;
        auto& rows = plot[section];
        for (int t = 0; t < levels; ++t) {
            std::array<double, 3> row{};
            in >> row[0] >> row[1] >> row[2];
            rows.push_back(row);
        }
    }
    return plot;
}

// Structure log rows (the five 11-character fields), title lines left out.
std::vector<std::array<double, 5>> read_log(const fs::path& p, std::vector<std::string>* titles = nullptr) {
    std::vector<std::array<double, 5>> rows;
    std::istringstream in(read_file(p));
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r');
        line.pop_back();
        if (line.rfind(" COLONNA", 0) == 0) {
            if (titles) titles->push_back(line);
            continue;
        }
        EXPECT_EQ(line.size(), 55u) << line;
        std::array<double, 5> row{};
        for (std::size_t k = 0; k < 5; ++k) row[k] = std::stod(line.substr(11 * k, 11));
        rows.push_back(row);
    }
    return rows;
}

// Control depth of step n (1-based) from the plot levels of a section.
float depth(const std::vector<std::array<double, 3>>& s, int n, float bed) {
    const float now = static_cast<float>(s[static_cast<std::size_t>(n - 1)][0]) - bed;
    if (n == 1) return now;
    return (now + (static_cast<float>(s[static_cast<std::size_t>(n - 2)][0]) - bed)) / 2.0f;
}

double orifice(double c1c2, double opening, float d) {
    return c1c2 * opening * static_cast<double>(std::sqrt(19.62f * d));
}

const fs::path kExample = EXAMPLE_DIR;
const fs::path kTwoChannels = fs::path(FIXTURE_DIR) / "two_channels";

}  // namespace

TEST(ExampleRun, StructureLogFollowsTheLawsAndTheirDischargesReachTheBoundaries) {
    const RunResult r = run_copy(kExample);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(r.file(".ALT")), "          72\r\n");  // the step-count file's 72, not the data set's 48

    std::vector<std::string> titles;
    const auto log = read_log(r.file(".SIL"), &titles);
    EXPECT_EQ(titles, (std::vector<std::string>{" COLONNA 1: quota pelo libero", " COLONNA 2: portata scaricata",
                                                " COLONNA 3: volume scaricato"}));
    ASSERT_EQ(log.size(), 72u);

    auto plot = read_plot(r.file(".PLO"));
    ASSERT_EQ(plot[25].size(), 73u);
    const float bed = -1.6f;
    const double dt = 300.0;
    double sluice_volume = 0.0, clamped_volume = 0.0, sluice_prev = 0.0, clamped_prev = 0.0;
    for (int n = 1; n <= 72; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        const auto& row = log[static_cast<std::size_t>(n - 1)];
        const auto k = static_cast<std::size_t>(n);
        // Field 1: depth at the gate's own section 26 at time level n.
        EXPECT_NEAR(row[0], plot[26][k - 1][0] - bed, 0.0006);

        // Sluice gate 26 (control section 25): opening 0.8 below the depth, orifice flow.
        const float ds = depth(plot[25], n, bed);
        ASSERT_GT(ds, 0.8f);
        const double qs = orifice(0.61 * 0.8, 0.8, ds);
        EXPECT_NEAR(row[1], qs, 0.0006);
        EXPECT_NEAR(plot[25][k][1], -qs, 2e-5);  // Q(n+1) at the gate boundary's section
        sluice_volume = n == 1 ? dt * qs : sluice_volume + (qs + sluice_prev) * dt / 2.0;
        sluice_prev = qs;
        EXPECT_NEAR(row[2], sluice_volume, 0.002);

        // Clamped gate 30 (control section 29): the file's opening 3.0 lies above the depth,
        // so every step lowers it to 0.01 m below the depth.
        const float dc = depth(plot[29], n, bed);
        ASSERT_LT(dc, 3.0f);
        const double qc = orifice(0.61 * 0.3, static_cast<double>(dc - 0.01f), dc);
        EXPECT_NEAR(row[3], qc, 0.0006);
        EXPECT_NEAR(plot[29][k][1], -qc, 2e-5);
        clamped_volume = n == 1 ? dt * qc : clamped_volume + (qc + clamped_prev) * dt / 2.0;
        clamped_prev = qc;
        EXPECT_NEAR(row[4], clamped_volume, 0.002);

        // Weir at section 21, crest 1.3 m above the bed.
        const float dw = depth(plot[21], n, bed);
        const double qw = dw > 1.3f ? 0.42 * 1.0 * std::pow(static_cast<double>(dw) - 1.3, 1.5) * 4.429447174072266 : 0.0;
        EXPECT_NEAR(plot[21][k][1], -qw, 2e-5);
    }
}

TEST(ExampleRun, SluiceGateLiftedClearOfTheWaterDrainsTheCanal) {
    const RunResult raised = run_copy(kExample, [](const fs::path& d) {
        replace_once(d / kSub / "Millbrookton.PAR", "iniziale 0.80", "iniziale 3.00");
    });
    ASSERT_EQ(raised.status, 0) << raised.err;
    const RunResult shipped = run_copy(kExample);
    ASSERT_EQ(shipped.status, 0) << shipped.err;
    const auto log = read_log(raised.file(".SIL"));
    auto plot = read_plot(raised.file(".PLO"));
    auto before = read_plot(shipped.file(".PLO"));
    ASSERT_EQ(log.size(), 72u);
    const float bed = -1.6f;
    double mean = 0.0, mean_before = 0.0;
    for (int n = 1; n <= 72; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        const auto k = static_cast<std::size_t>(n);
        // The depth at section 25 stays below the 3 m opening: it takes the opening's place.
        const float ds = depth(plot[25], n, bed);
        ASSERT_LT(ds, 3.0f);
        const double qs = orifice(0.61 * 0.8, static_cast<double>(ds), ds);
        EXPECT_NEAR(log[k - 1][1], qs, 0.0006);
        EXPECT_NEAR(plot[25][k][1], -qs, 2e-5);
        EXPECT_LT(plot[25][k][1], 0.0);  // out of the canal at every step
        mean += plot[25][k][1] / 72.0;
        mean_before += before[25][k][1] / 72.0;
    }
    // Raising the gate from 0.8 m to 3 m lets more water out, not less.
    EXPECT_LT(mean, mean_before - 1.0);
}

TEST(ExampleRun, ShortTimeStepWarnsOnceAndRunsOn) {
    // 30 s is too short for the 250 m reaches: single precision cannot carry
    // the composed transfer of the trunk's channels.
    const RunResult r = run_copy(kExample, [](const fs::path& d) {
        replace_once(d / kSub / "Millbrookton.DAT", "7 3 5 4 48 0.30 300.0", "7 3 5 4 48 0.30 30.0");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "Gatenode: warning: channel 1, step 1: transfer coefficients reach 60780.40 (above 10000.00): the time "
              "step is too short for the channel's reaches, the results keep fewer than three significant digits\n");
    EXPECT_EQ(read_log(r.file(".SIL")).size(), 72u);
}

TEST(ExampleRun, ReportEchoesTheStructuresAndUsesTheWiderColumns) {
    const RunResult r = run_copy(kExample);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ris = read_file(r.file(".RIS"));
    EXPECT_NE(ris.find(" Caratteristiche sfioratore\r\n"
                       "  0.420000000000000        1.00000000000000        1.30000000000000     \r\n"
                       "          21           3\r\n"
                       " Caratteristiche paratoia\r\n"
                       "  0.610000000000000       0.800000000000000               26           4\r\n"
                       "  0.610000000000000       0.300000000000000               30           5\r\n"
                       "   2.00000000000000       0.500000000000000     \r\n"
                       "1"),
              std::string::npos);
    // Initial-state listing with six-digit section numbers.
    EXPECT_NE(ris.find("\r\n           21                         0.334                         1.934"
                       "                         0.000\r\n"),
              std::string::npos);
    // Last row of a time table: 5 h 60 min at DT 300 s, hours and minutes in I5.
    EXPECT_NE(ris.find("          6      0\r\n"), std::string::npos);
}

TEST(FixtureRun, StageRuleOnAStructureBoundaryWinsWhileTheLogKeepsTheStructure) {
    const RunResult r = run_copy(kTwoChannels, [](const fs::path& d) {
        write_file(d / kSub / "Millbrookton.SIL", "stale record of an earlier run\r\n");
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // Console echo of the stage rule: stages, control section, boundary, base threshold; then each stage.
    EXPECT_EQ(r.out,
              "           1           4           1  -10.00000    \n"
              "  -5.000000       1.500000    \n");
    EXPECT_EQ(read_file(r.file(".ALT")), "           6\r\n");

    std::vector<std::string> titles;
    const auto log = read_log(r.file(".SIL"), &titles);
    EXPECT_TRUE(titles.empty());  // no nodes: no title lines, but one row per step
    ASSERT_EQ(log.size(), 6u);
    auto plot = read_plot(r.file(".PLO"));
    ASSERT_EQ(plot[1].size(), 7u);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        const auto k = static_cast<std::size_t>(n);
        const auto& row = log[k - 1];
        EXPECT_NEAR(row[0], plot[3][k - 1][0] + 0.2, 0.0006);  // gate section 3, bed -0.2
        EXPECT_EQ(row[1], 0.0);  // sluice gate switched off with the value 2
        EXPECT_EQ(row[2], 0.0);
        const float dc = depth(plot[1], n, 0.0f);
        const double qc = orifice(0.6, static_cast<double>(dc - 0.01f), dc);
        EXPECT_NEAR(row[3], qc, 0.0006);
        EXPECT_EQ(plot[1][k][1], 1.5);  // the rule's discharge reached the system, not -qc
        // Plain gate 7 (control 6, bed -0.1), opening 0.5 from the first record of its file.
        const float dp = depth(plot[6], n, -0.1f);
        ASSERT_GT(dp, 0.5f);
        EXPECT_NEAR(plot[5][k][1], -orifice(0.6, 0.5, dp), 2e-5);
    }
    const std::string ris = read_file(r.file(".RIS"));
    EXPECT_NE(ris.find(" Caratteristiche sfioratore\r\n"), std::string::npos);  // record present, weir off
    EXPECT_NE(ris.find("           2           1\r\n   7.50000000000000        8.50000000000000     \r\n"),
              std::string::npos);
}

// Levels below the bed are outside the model: refused as the data set is
// read, before any step (sections 1 to 4 lie at beds 0.0 to -0.3 m). A level
// far above its bed is only warned of: it may be a flood.
TEST(FixtureRun, LevelsAreCheckedAsTheDataSetIsRead) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"initial level below the bed", "1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0", "-0.5 1.0 1.0 1.0 1.0 1.0 1.0 1.0", 1,
         "Gatenode: data set \"temp/AcqueEsterne/Millbrookton.DAT\", record 21: initial level of section 1, -0.500 m, "
         "is below its bed 0.000 m\n"},
        {"constant level below the bed", "1 0 0 0 0\r\n1.0", "1 0 0 0 0\r\n-1.0", 1,
         "Gatenode: data set \"temp/AcqueEsterne/Millbrookton.DAT\", record 16: constant level -1.000 m of boundary "
         "condition 2 is below the bed -0.300 m of its section 4\n"},
        {"initial level far above the bed", "1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0", "1.0 1.0 1.0 1.0 30.0 1.0 1.0 1.0", 0,
         "Gatenode: warning: data set \"temp/AcqueEsterne/Millbrookton.DAT\", record 21: initial level of section 5, "
         "30.000 m, lies 30.000 m above its bed, more than 10.000 m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_copy(kTwoChannels, [&](const fs::path& d) {
            replace_once(d / kSub / "Millbrookton.DAT", c.from, c.to);
        });
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_log(r.file(".SIL")).size(), c.status == 0 ? 6u : 0u);
        EXPECT_EQ(read_file(r.file(".PLO")).empty(), c.status != 0);
    }
}

TEST(FailingRun, RefusedDataSetsAndMissingFiles) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> edit;
        int status;
        const char* message;  // part of the diagnostic
    };
    const fs::path dat = kSub / "Millbrookton.DAT";
    const fs::path par = kSub / "Millbrookton.PAR";
    const Case cases[] = {
        {"level boundary at the sluice gate", [&](const fs::path& d) { replace_once(d / dat, "6 1 1 0 0", "6 0 1 0 0"); },
         1, "sluice gate boundary 4 is not a discharge boundary (variable 0, must be 1)"},
        {"weir simulated without its record",
         [&](const fs::path& d) {
             replace_once(d / dat, "1 1 1 1 1 2", "1 2 1 1 1 2");
             replace_once(d / dat, "0.42 1.0 1.3 21 3\r\n", "");
         },
         1, "the overflow weir is simulated (switch 1) but its record is absent"},
        {"gate record missing", [&](const fs::path& d) {
             replace_once(d / dat, "1 1 1 1 1 2", "1 1 0 2 1 2");
             replace_once(d / dat, "0.61 0.8 26 4\r\n", "");
         },
         1, "the sluice gate record is missing (switch 4 is not 1)"},
        {"gate at section 1", [&](const fs::path& d) { replace_once(d / dat, "0.61 0.8 26 4", "0.61 0.8 1 4"); }, 1,
         "sluice gate section 1 is outside 2 .. 32"},
        {"too many steps",
         [&](const fs::path& d) { write_file(d / kSub / "contorno" / "passitemp.txt", "15000\r\n"); }, 1,
         "number of steps = 15000 exceeds the limit 14999"},
        {"too many channels", [&](const fs::path& d) { replace_once(d / dat, "7 3 5 4 48", "26 3 5 4 48"); }, 1,
         "number of channels NR = 26 exceeds the limit 25"},
        {"section beyond the table", [&](const fs::path& d) { replace_once(d / dat, "5 10 15 20 24 28 32", "5 10 15 20 24 28 101"); },
         1, "last section of channel 7 = 101 exceeds the limit 100"},
        {"opening file missing", [&](const fs::path& d) { fs::remove(d / par); }, 2,
         "unit 11, file \"temp/AcqueEsterne/Millbrookton.PAR\""},
        {"opening file without a data record", [&](const fs::path& d) { write_file(d / par, "a\r\nb\r\nc\r\n"); }, 2,
         "end of file"},
        {"opening label with a slash", [&](const fs::path& d) { write_file(d / par, "a\r\nb\r\nc\r\n01/03/2005 0.8\r\n"); },
         1, "no value after the label"},
        {"crest element on equal beds",
         [&](const fs::path& d) { replace_once(d / dat, "5 10 15 20 24 28 32\r\n0 0 0 0 0 0 0", "5 10 15 20 22 28 32\r\n0 0 0 0 1 0 0"); },
         1,
         "crest element channel 5: the bed level -1.600 of its last section 22 is not lower than the bed level "
         "-1.600 of section 21"},
        // Its middle sections would never be computed, so the crest would never act.
        {"crest element of four sections",
         [&](const fs::path& d) { replace_once(d / dat, "5 10 15 20 24 28 32\r\n0 0 0 0 0 0 0", "5 10 15 20 24 28 32\r\n0 0 0 0 1 0 0"); },
         1, "Gatenode: data set \"temp/AcqueEsterne/Millbrookton.DAT\": crest element channel 5 has 4 section(s), it needs 2\n"},
        // Flags true for each channel, but the level rows take the first as the
        // channel that ends at the node: section 1 at the flood peak came out
        // 0.540 m instead of 0.768 m.
        {"node record with its channels swapped",
         [&](const fs::path& d) { replace_once(d / dat, "1 2 5 0 1 0", "2 1 5 1 0 0"); }, 1,
         "Gatenode: data set \"temp/AcqueEsterne/Millbrookton.DAT\", record 37: node 1: end flags 1 and 0 of its "
         "first two channels; the channel that ends at the node (end flag 0) must come first and the one that "
         "starts there (end flag 1) second\n"},
        {"node record whose second channel ends there too",
         [&](const fs::path& d) { replace_once(d / dat, "2 3 6 0 1 0", "2 3 6 0 0 0"); }, 1,
         "record 38: node 2: end flags 0 and 0 of its first two channels"},
        // The profile gives the first tributary, channel 5, the level at the
        // end of trunk channel 1; here it joins where channel 2 ends.
        {"tributaries out of the order of their nodes",
         [&](const fs::path& d) {
             replace_once(d / dat, "1 2 5 0 1 0", "1 2 6 0 1 0");
             replace_once(d / dat, "2 3 6 0 1 0", "2 3 5 0 1 0");
         },
         1,
         "Gatenode: data set \"temp/AcqueEsterne/Millbrookton.DAT\": tributary channel 5 joins at node 2, where "
         "channel 2 ends, but the computed initial state gives it the level at the end of trunk channel 1 (node k "
         "at the end of trunk channel k, the tributaries in the order of the nodes with a third channel); the "
         "initial state must then be given in the data set (initial-state switch 1)\n"},
        {"negative gate opening",
         [&](const fs::path& d) { replace_once(d / par, "iniziale 0.80", "iniziale -0.80"); }, 1,
         "Gatenode: opening file \"temp/AcqueEsterne/Millbrookton.PAR\", record 4: sluice gate opening "
         "-0.800000000000000 m is below 0\n"},
        {"negative clamped gate opening",
         [&](const fs::path& d) { replace_once(d / kSub / "Millbrookton.SIM", "iniziale 3.00", "iniziale -3.00"); }, 1,
         "Gatenode: opening file \"temp/AcqueEsterne/Millbrookton.SIM\", record 4: clamped gate opening "
         "-3.00000000000000 m is below 0\n"},
        {"negative bottom width",
         [&](const fs::path& d) { replace_once(d / dat, "250.0 8.0 1.5 -1.450", "250.0 -8.0 1.5 -1.450"); }, 1,
         "Gatenode: data set \"temp/AcqueEsterne/Millbrookton.DAT\", record 16: section 12: bottom width -8.000000 m "
         "is below 0\n"},
        {"series shorter than the run",
         [&](const fs::path& d) { write_file(d / kSub / "contorno" / "passitemp.txt", "81\r\n"); }, 2,
         "Gatenode: temp\\AcqueEsterne\\contorno\\01.out: the series of boundary condition 1 holds 80 values; "
         "the run needs 81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_copy(kExample, c.edit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
}

// The profile takes the node records with a third channel in order, the k-th
// at the end of trunk channel k; in the example each node joins a tributary,
// so any order of its records gives the same profile, and the runs differ
// only by the rounding of the reordered system.
TEST(ExampleRun, NodeRecordsInAnyOrderGiveTheSameRun) {
    const RunResult ordered = run_copy(kExample);
    ASSERT_EQ(ordered.status, 0) << ordered.err;
    const RunResult reversed = run_copy(kExample, [&](const fs::path& d) {
        const fs::path dat = d / kSub / "Millbrookton.DAT";
        replace_once(dat, "1 2 5 0 1 0\r\n2 3 6 0 1 0\r\n3 4 7 0 1 0", "3 4 7 0 1 0\r\n2 3 6 0 1 0\r\n1 2 5 0 1 0");
    });
    ASSERT_EQ(reversed.status, 0) << reversed.err;
    EXPECT_EQ(reversed.err, "");
    const auto a = read_plot(ordered.file(".PLO"));
    const auto b = read_plot(reversed.file(".PLO"));
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [section, rows] : a) {
        ASSERT_EQ(b.at(section).size(), rows.size());
        for (std::size_t t = 0; t < rows.size(); ++t) {
            EXPECT_NEAR(b.at(section)[t][0], rows[t][0], 1e-6) << "section " << section << " level " << t + 1;
            EXPECT_NEAR(b.at(section)[t][1], rows[t][1], 5e-5) << "section " << section << " level " << t + 1;
        }
    }
}

// Any stop before the first step, a refusal or a run-time failure while the
// data set, structure records, opening files, step count or series are read
// or the initial state is formed, leaves the results of the run before it as
// they were; a stop during the steps writes them.
TEST(FailingRun, StopsBeforeTheFirstStepLeaveTheEarlierResults) {
    const RunResult good = run_copy(kExample);
    ASSERT_EQ(good.status, 0) << good.err;
    const fs::path dat = kSub / "Millbrookton.DAT";
    const fs::path series = kSub / "contorno";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> edit;
        int status;
    };
    const Case cases[] = {
        {"negative gate opening",
         [&](const fs::path& d) { replace_once(d / kSub / "Millbrookton.PAR", "iniziale 0.80", "iniziale -0.80"); }, 1},
        // Record 6 of the data set.
        {"typing slip in a section", [&](const fs::path& d) { replace_once(d / dat, "250.0 8.0 1.5 -1.050", "250.0 x8.0 1.5 -1.050"); },
         2},
        {"typing slip in a structure record", [&](const fs::path& d) { replace_once(d / dat, "0.61 0.8 26 4", "0.61 0.8 2x6 4"); },
         2},
        {"series shorter than the run", [&](const fs::path& d) { write_file(d / series / "passitemp.txt", "81\r\n"); }, 2},
        {"tide below the bed", [&](const fs::path& d) { replace_once(d / series / "02.out", "p0005 0.3336", "p0005 -2.3"); },
         1},
        {"opening file missing", [&](const fs::path& d) { fs::remove(d / kSub / "Millbrookton.PAR"); }, 2},
        // A triangle section stops the computed profile.
        {"zero bottom width in the profile",
         [&](const fs::path& d) { replace_once(d / dat, "250.0 8.0 1.5 -1.050", "250.0 0 1.5 -1.050"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_copy(kExample, [&](const fs::path& d) {
            for (const char* ext : {".SIL", ".RIS", ".PLO", ".ALT"})
                write_file(d / kSub / (std::string("Millbrookton") + ext), read_file(good.file(ext)));
            c.edit(d);
        });
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const char* ext : {".SIL", ".RIS", ".PLO", ".ALT"})
            EXPECT_EQ(read_file(r.file(ext)), read_file(good.file(ext))) << ext;
        const RunResult fresh = run_copy(kExample, c.edit);
        EXPECT_EQ(fresh.status, c.status);
        for (const char* ext : {".SIL", ".RIS", ".PLO", ".ALT"})
            EXPECT_FALSE(testsupport::exists(fresh.file(ext))) << ext;
    }

    // Stopped at step 5 by a tide value that is not a number: the tables of
    // time levels 1 to 5 and the log of steps 1 to 5 replace the earlier files.
    const RunResult r = run_copy(kExample, [&](const fs::path& d) {
        for (const char* ext : {".SIL", ".RIS", ".PLO", ".ALT"})
            write_file(d / kSub / (std::string("Millbrookton") + ext), read_file(good.file(ext)));
        replace_once(d / series / "02.out", "p0005 0.3336", "p0005 NaN");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Gatenode: step 5: "), std::string::npos) << r.err;
    EXPECT_EQ(read_log(r.file(".SIL")).size(), 5u);
    EXPECT_EQ(read_plot(r.file(".PLO"))[20].size(), 5u);
}

// The model has no dry sections: a tide series whose low water lies below
// the outlet's bed is refused as it is read.
TEST(FailingRun, LevelSeriesBelowTheBedIsRefusedAsRead) {
    const RunResult r = run_copy(kExample, [](const fs::path& d) {
        replace_once(d / kSub / "contorno" / "02.out", "p0005 0.3336", "p0005 -2.3");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Gatenode: series file \"temp\\AcqueEsterne\\contorno\\02.out\", record 8: level -2.300 m of boundary "
              "condition 2 for step 5 is below the bed -1.800 m of its section 20; the model has no dry sections\n");
}

// 14999 steps, the limit: the step count takes the blank before its field in
// the report, and the log's volumes drop decimals instead of showing asterisks.
TEST(FixtureRun, LongestRunKeepsEveryFieldReadable) {
    const RunResult r = run_copy(kTwoChannels, [](const fs::path& d) {
        write_file(d / kSub / "contorno" / "passitemp.txt", "14999\r\n");
    });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ris = read_file(r.file(".RIS"));
    EXPECT_NE(ris.find("\r\n      NUMERO DI ITERAZIONI= 14999\r\n"), std::string::npos);
    EXPECT_EQ(ris.find('*', ris.find(" SEZIONE NUMERO")), std::string::npos);  // hours 249 in the tables
    const std::string sil = read_file(r.file(".SIL"));
    EXPECT_EQ(sil.find('*'), std::string::npos);
    const auto log = read_log(r.file(".SIL"));
    ASSERT_EQ(log.size(), 14999u);
    // The clamped gate's volume passes 1 000 000 m3 and keeps growing.
    EXPECT_GT(log.back()[4], 1.0e6);
    for (std::size_t n = 1; n < log.size(); ++n) ASSERT_GT(log[n][4], log[n - 1][4]) << n;
    const std::string last = sil.substr(sil.rfind("\r\n", sil.size() - 3) + 2);
    EXPECT_EQ(last.substr(last.size() - 5, 1), ".") << last;  // two decimals left of three
}

TEST(FileNames, StemExtensionsAndTwoDigitSeriesNumbers) {
    EXPECT_EQ(gatenode::stem_name(".PAR"), "temp/AcqueEsterne/Millbrookton.PAR");
    EXPECT_EQ(gatenode::series_name(7), "temp\\AcqueEsterne\\contorno\\07.out");
    EXPECT_EQ(gatenode::series_name(12), "temp\\AcqueEsterne\\contorno\\12.out");
    EXPECT_EQ(gatenode::series_name(50), "temp\\AcqueEsterne\\contorno\\50.out");
}
