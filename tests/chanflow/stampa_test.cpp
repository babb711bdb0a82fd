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
    chanflow::Network net = cftest::build({{2}}, {}, {}, levels - 1, dt);
    for (int t = 1; t <= levels; ++t) {
        net.H(t, 1) = 1.25f;
        net.Q(t, 1) = -0.5f;
        net.H(t, 2) = 1000.0f;  // too wide for F8.4
    }
    net.z[1] = 0.5f;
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

TEST(Stampa, HoursAndMinutesOfFiveMinuteSteps) {
    const auto [ris, plo] = tables(300.0f, 3, {1}, 14);
    EXPECT_NE(ris.find("DT (MINUTI)=   5\r\n"), std::string::npos) << ris;
    EXPECT_NE(ris.find("-0.5000        0   55\r\n     0.7500     1.2500    -0.5000        1    0\r\n"
                       "     0.7500     1.2500    -0.5000        1    5\r\n"),
              std::string::npos)
        << ris;
    EXPECT_NE(plo.find("          14           1\r\n"), std::string::npos) << plo;
    EXPECT_NE(plo.find("   1.250000     -0.5000000       3900.000    \r\n"), std::string::npos) << plo;
}

TEST(Stampa, WideTimeColumnsRepeatedSectionsAndOverflow) {
    const auto [ris, plo] = tables(3600.0f * 1000.0f, 5, {2, 2}, 2);
    EXPECT_NE(ris.find("   ********   ********     0.0000       1000      0\r\n"), std::string::npos) << ris;
    EXPECT_EQ(std::count(plo.begin(), plo.end(), '\n'), 1 + 2 * 3);
    const auto [narrow, unused] = tables(3600.0f * 1000.0f, 3, {2}, 2);
    EXPECT_NE(narrow.find("      ***    0\r\n"), std::string::npos) << narrow;
}

TEST(Stampa, NoPrintSections) {
    const auto [ris, plo] = tables(60.0f, 3, {});
    EXPECT_EQ(ris, "");
    EXPECT_EQ(plo, "           0\r\n");
}

}  // namespace
