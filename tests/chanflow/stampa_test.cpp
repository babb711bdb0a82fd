// The time tables and plot series, written through the run-time to files.
#include <gtest/gtest.h>

#include <filesystem>

#include "routines.hpp"
#include "rt/rt.hpp"
#include "support.hpp"
#include "support/workdir.hpp"

namespace fs = std::filesystem;

namespace {

// Writes the tables of print sections `print` with the given time step and
// time-column width; returns the report and the plot file.
std::pair<std::string, std::string> tables(float dt, int width, std::vector<int> print, int levels = 4) {
    // One channel of two sections, with levels - 1 steps, so the state holds `levels` time levels.
    chanflow::Network net = cftest::build({{2}}, {}, {}, levels - 1, dt);
    for (int t = 1; t <= levels; ++t) {
        net.H(t, 1) = 1.25f;
        net.Q(t, 1) = -0.5f;
        // Section 1 gets bed 0.5 below, so its depth column reads 1.25 - 0.5 = 0.75. Section 2
        // keeps the builder's bed 0, so its depth equals its level.
        net.H(t, 2) = 1000.0f;  // too wide for F8.4
    }
    net.z[1] = 0.5f;
    // The count is taken before the leading 0 is inserted, so `print` is read from index 1 and the
    // pad is not counted.
    net.nprint = static_cast<int>(print.size());
    print.insert(print.begin(), 0);
    net.print = print;
    const testsupport::Workdir dir;
    rt::open(chanflow::kReportUnit, (dir / "t.RIS").string());
    rt::open(chanflow::kPlotUnit, (dir / "t.PLO").string());
    chanflow::STAMPA(net, levels, width);
    rt::close(chanflow::kReportUnit);
    return std::make_pair(dir.read("t.RIS"), dir.read("t.PLO"));
}

// With DT 90 s the header truncates 1.5 minutes to 1. The times 0, 90, 180 and 270 s truncate to
// minutes 0, 1, 3 and 4.
TEST(Stampa, TableLayoutAndMinutesOfNinetySeconds) {
    const auto [ris, plo] = tables(90.0f, 3, {1});
    const std::string expect =
        "                                                      SEZIONE NUMERO  1 DT (MINUTI)=   1\r\n"
        "\r\n\r\n\r\n"
        "   TIRANTE     QUOTA   PORTATA     TEMPO\r\n"
        "              SUPERF.\r\n"
        "     (M)                 (M3/S)     ORE  MIN\r\n"
        "\r\n"
        "     0.7500     1.2500    -0.5000        0    0\r\n"
        "     0.7500     1.2500    -0.5000        0    1\r\n"
        "     0.7500     1.2500    -0.5000        0    3\r\n"
        "     0.7500     1.2500    -0.5000        0    4\r\n";
    EXPECT_EQ(ris, expect);
    EXPECT_EQ(plo,
              "           1\r\n"
              "           4           1\r\n"
              "   1.250000     -0.5000000      0.0000000E+00\r\n"
              "   1.250000     -0.5000000       90.00000    \r\n"
              "   1.250000     -0.5000000       180.0000    \r\n"
              "   1.250000     -0.5000000       270.0000    \r\n");
}

// With 14 levels of 300 s, level 12 is 3300 s (0 h 55), level 13 is 3600 s (1 h 0) and level 14 is
// 3900 s, the plot's last time.
TEST(Stampa, HoursAndMinutesOfFiveMinuteSteps) {
    const auto [ris, plo] = tables(300.0f, 3, {1}, 14);
    EXPECT_NE(ris.find("DT (MINUTI)=   5\r\n"), std::string::npos) << ris;
    EXPECT_NE(ris.find("-0.5000        0   55\r\n     0.7500     1.2500    -0.5000        1    0\r\n"
                       "     0.7500     1.2500    -0.5000        1    5\r\n"),
              std::string::npos)
        << ris;
    // The plot header gives the level count, then the section number.
    EXPECT_NE(plo.find("          14           1\r\n"), std::string::npos) << plo;
    EXPECT_NE(plo.find("   1.250000     -0.5000000       3900.000    \r\n"), std::string::npos) << plo;
}

// A value too wide for four decimals drops decimals; hours one digit wider
// than their field take the blank before it. The columns never move.
TEST(Stampa, WideTimeColumnsRepeatedSectionsAndFullFields) {
    // Each step is 1000 hours, and section 2 is listed twice. Its discharge was never set, so it
    // prints 0.0000.
    const auto [ris, plo] = tables(3600.0f * 1000.0f, 5, {2, 2}, 2);
    EXPECT_NE(ris.find("\r\n   1000.000   1000.000     0.0000       1000      0\r\n"), std::string::npos) << ris;
    // One count line, plus two sections of one header and two levels each, makes 7 lines.
    EXPECT_EQ(std::count(plo.begin(), plo.end(), '\n'), 1 + 2 * 3);
    struct Case {
        float dt;
        int width;
        const char* row;  // the row of time level 2, section 2
    };
    // With width 3, 9999 hours takes the blank before the field and 10000 overflows to asterisks.
    // With width 5, 100000 takes the blank in the same way.
    const Case cases[] = {
        {3600.0f * 999.0f, 3, "   1000.000   1000.000     0.0000      999    0\r\n"},
        {3600.0f * 1000.0f, 3, "   1000.000   1000.000     0.0000     1000    0\r\n"},
        {3600.0f * 9999.0f, 3, "   1000.000   1000.000     0.0000     9999    0\r\n"},  // 9999 steps of an hour
        {3600.0f * 10000.0f, 3, "   1000.000   1000.000     0.0000     ****    0\r\n"},
        {3600.0f * 99999.0f, 5, "   1000.000   1000.000     0.0000      99999      0\r\n"},
        {3600.0f * 100000.0f, 5, "   1000.000   1000.000     0.0000     100000      0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        const auto [table, unused] = tables(c.dt, c.width, {2}, 2);
        // Only the report's tail is compared, which is the row of time level 2.
        EXPECT_EQ(table.substr(table.size() - std::string(c.row).size()), c.row);
    }
}

TEST(Stampa, ValuesBeyondFourDecimalsDropDecimals) {
    struct Case {
        float level;
        const char* fields;  // depth, level (bed 0)
    };
    const Case cases[] = {
        {999.99994f, "   999.9999   999.9999"},
        {1234.5678f, "   1234.568   1234.568"},
        {-99.5f, "   -99.5000   -99.5000"},
        {-1234.5f, "   -1234.50   -1234.50"},
        {9999999.0f, "   9999999.   9999999."},
        {1.0e9f, "   ********   ********"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Zero steps gives a single time level. The default bed is 0, so depth and level print the
        // same value.
        chanflow::Network net = cftest::build({{2}}, {}, {}, 0, 60.0f);
        net.H(1, 2) = c.level;
        net.Q(1, 2) = c.level;
        net.nprint = 1;
        net.print = {0, 2};
        const testsupport::Workdir dir;
        rt::open(chanflow::kReportUnit, (dir / "t.RIS").string());
        rt::open(chanflow::kPlotUnit, (dir / "t.PLO").string());
        chanflow::STAMPA(net, 1, 3);
        rt::close(chanflow::kReportUnit);
        const std::string ris = dir.read("t.RIS");
        // Searching back from three characters before the end skips the row's own CRLF. The +2
        // then lands on the start of the last row.
        const std::string row = ris.substr(ris.rfind("\r\n", ris.size() - 3) + 2);
        // The first 22 characters are the two 11-character fields, depth and level.
        EXPECT_EQ(row.substr(0, 22), c.fields) << row;
        // 33 characters of three fields, 14 of hours and minutes, and the CRLF make 49.
        EXPECT_EQ(row.size(), 49u) << row;  // the hours and minutes stay in their columns
    }
}

TEST(Stampa, NoPrintSections) {
    // With no print sections the report stays empty, and the plot holds only the count 0.
    const auto [ris, plo] = tables(60.0f, 3, {});
    EXPECT_EQ(ris, "");
    EXPECT_EQ(plo, "           0\r\n");
}

}  // namespace
