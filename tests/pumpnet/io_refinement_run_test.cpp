// Section refinement on a whole run: a refined network must describe the
// same channels as the data set, only with more sections, so its levels at
// the data set's sections agree with an unrefined run of the same network.
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

namespace {

// A smooth network: trunk channels 1, 2 and 3 joined at nodes 1 and 2, a
// tributary (channel 4) ending at node 2; 3 m3/s enter the trunk, 1 m3/s the
// tributary, and the trunk ends at a level of 101.5 m. Every channel's first
// section carries a reach length (200, 150 and 100 m) that only the distance
// files use; section 4's reach of 230 m is not a whole number of 50 m pieces,
// and section 9's reach of 30 m is shorter than 50 m. All print sections are
// printed, so the section series shows where refinement put each of them.
std::string data_set(bool refine, const std::string& dx) {
    return crlf({
        "4 2 3 3 0 0 15 1 0 0",
        std::string(refine ? "T" : "F") + " F 60.0 600.0 0.05 " + dx,
        "5 9 12 15",
        "0 0 0 0",
        "0 6 1.5 100.8 0 0 0",  // channel 1
        "200 6 1.5 100.72 0 0 0",
        "200 6 1.5 100.64 0 0 0",
        "230 6 1.5 100.55 0 0 0",
        "200 6 1.5 100.47 0 0 0",
        "200 6 1.5 100.47 0 0 0",  // channel 2
        "200 6 1.5 100.39 0 0 0",
        "200 6 1.5 100.31 0 0 0",
        "30 6 1.5 100.3 0 0 0",
        "150 7 1.5 100.3 0 0 0",  // channel 3
        "200 7 1.5 100.22 0 0 0",
        "200 7 1.5 100.14 0 0 0",
        "100 4 1 100.7 0 0 0",  // channel 4, the tributary
        "200 4 1 100.6 0 0 0",
        "200 4 1 100.5 0 0 0",
        "1 2 0 0 1 0",
        "2 3 4 0 1 0",
        "1 1 1 0 0",
        "3.0",
        "4 1 1 0 0",
        "1.0",
        "3 0 0 0 0",
        "101.5",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
        "101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5 101.5",
        "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3",
    });
}

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// The print sections of a section series and the levels of its last row.
struct Series {
    std::vector<int> print;
    std::vector<double> level;
};

Series last_levels(const std::string& bytes) {
    const auto rec = records(bytes);
    Series s;
    std::size_t r = 1;
    for (; r < rec.size() && rec[r].rfind("Intervallo", 0) != 0; ++r)
        for (const double p : numbers(rec[r])) s.print.push_back(static_cast<int>(p));
    std::string rows;
    for (++r; r < rec.size() && rec[r].rfind("-9999", 0) != 0; ++r) rows += rec[r] + " ";
    const std::vector<double> v = numbers(rows);
    const std::size_t width = 1 + 2 * s.print.size();
    if (s.print.empty() || v.size() < width || v.size() % width != 0) return s;
    for (std::size_t j = 0; j < s.print.size(); ++j) s.level.push_back(v[v.size() - width + 2 + 2 * j]);
    return s;
}

struct RunFiles {
    Series series;
    std::vector<double> trunk;      // distance file of reach 1, from section 1
    std::vector<double> tributary;  // distance file of reach 2, from the trunk's last section
    std::string levels;             // level file of reach 1
};

RunFiles run_smooth(bool refine, const std::string& dx) {
    Folder f;
    f.write("temp/Configurazione.CFG", crlf({"'SMOOTH'", "0", "F F", "", "600"}));
    f.write("temp/NOMEDAT.TXT", crlf({"'reti/smooth.dat'"}));
    f.write("reti/smooth.dat", data_set(refine, dx));
    const Result r = f.run();
    EXPECT_EQ(r.status, 0) << r.err;
    return {last_levels(f.read("RIS/SMOOTH/Sezioni.SEZ")), numbers(f.read("RIS/SMOOTH/SMOOTH_can1.EXT")),
            numbers(f.read("RIS/SMOOTH/SMOOTH_can2.EXT")), f.read("RIS/SMOOTH/SMOOTH_can1.LIV")};
}

}  // namespace

TEST(IoRefinedRun, AgreesWithTheUnrefinedRunAtTheDataSetsSections) {
    const RunFiles plain = run_smooth(false, "50.0");
    ASSERT_EQ(plain.series.level.size(), 15u);
    const std::vector<double> plain_trunk = {0, 200, 400, 630, 830, 1030, 1230, 1430, 1460, 1610, 1810, 2010};
    ASSERT_EQ(plain.trunk, plain_trunk);

    struct Case {
        const char* dx;
        // Distance of trunk sections 1..12 along the refined trunk: the part
        // of a reach beyond its last whole DX piece is dropped, nothing else.
        std::vector<double> trunk;
        bool same_network;  // no reach reaches DX: the data set's own network
    };
    const Case cases[] = {
        {"50.0", {0, 200, 400, 600, 800, 1000, 1200, 1400, 1430, 1580, 1780, 1980}, false},
        {"1000.0", plain_trunk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("DX ") + c.dx);
        const RunFiles fine = run_smooth(true, c.dx);
        const std::vector<int>& at = fine.series.print;  // new number of each data-set section
        ASSERT_EQ(at.size(), 15u);
        ASSERT_EQ(fine.series.level.size(), 15u);

        // Levels within a few millimetres of the unrefined run's.
        for (std::size_t j = 0; j < 15; ++j)
            EXPECT_NEAR(fine.series.level[j], plain.series.level[j], 0.003) << "section " << j + 1;

        // Each channel's first section follows the last section of the channel
        // before it: no new section lies between two channels.
        for (const auto& [last, first] : {std::pair{5, 6}, std::pair{9, 10}, std::pair{12, 13}})
            EXPECT_EQ(at[first - 1], at[last - 1] + 1) << "sections " << last << " and " << first;

        for (std::size_t j = 0; j < 12; ++j) {
            const auto k = static_cast<std::size_t>(at[j] - 1);
            ASSERT_LT(k, fine.trunk.size());
            EXPECT_DOUBLE_EQ(fine.trunk[k], c.trunk[j]) << "section " << j + 1;
        }
        // The tributary keeps its two reaches of 200 m.
        for (const int j : {14, 15}) {
            const auto k = static_cast<std::size_t>(at[j - 1] - at[11]);
            const auto k13 = static_cast<std::size_t>(at[12] - at[11]);
            ASSERT_LT(k, fine.tributary.size());
            EXPECT_DOUBLE_EQ(fine.tributary[k] - fine.tributary[k13], 200.0 * (j - 13)) << "section " << j;
        }
        if (c.same_network) {
            EXPECT_EQ(fine.levels, plain.levels);
        }
    }
}

// The shipped example refined with DX 10: its side weir (crest 1.60 m on one
// 50 m reach) must stay one weir of that crest and length, not become a
// weir sloping down to the bed that drains the trunk. Every row of the
// section series then agrees with the unrefined run.
TEST(IoRefinedRun, TheExampleRefinedKeepsItsWeirAndAgreesWithTheUnrefinedRun) {
    auto rows = [](bool refine) {
        Folder f;
        std::string data = f.read("reti/demo.dat");
        const std::string plain = "F F 60.0 600.0";
        EXPECT_NE(data.find(plain), std::string::npos);
        if (refine) data.replace(data.find(plain), 3, "T F");
        f.write("reti/demo.dat", data);
        const Result r = f.run();
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::vector<double>> out;
        for (const std::string& rec : records(f.read("RIS/DEMO/Sezioni.SEZ"))) {
            const std::vector<double> v = numbers(rec);
            if (v.size() == 7) out.push_back(v);  // time, then discharge and level of sections 1, 10, 14
        }
        return out;
    };
    const auto plain = rows(false);
    const auto fine = rows(true);
    ASSERT_EQ(plain.size(), 18u);  // 180 steps, a row every 10
    ASSERT_EQ(fine.size(), plain.size());
    for (std::size_t r = 0; r < plain.size(); ++r)
        for (std::size_t j = 1; j < 7; j += 2) {
            EXPECT_NEAR(fine[r][j], plain[r][j], 0.005) << "discharge, row " << r + 1 << ", column " << j;
            EXPECT_NEAR(fine[r][j + 1], plain[r][j + 1], 0.003) << "level, row " << r + 1 << ", column " << j + 1;
        }
}
