// Whole runs of the chanflow program on copies of small working folders,
// with standard input closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "read.hpp"
#include "support/workdir.hpp"

namespace fs = std::filesystem;

namespace {

using testsupport::crlf;
using Result = testsupport::RunResult;

// A fresh copy of a working folder in which chanflow runs.
struct Folder : testsupport::Workdir {
    using Workdir::Workdir;
    Result run() const { return Workdir::run(CHANFLOW_BIN); }
};

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto k = s.find(what); k != std::string::npos; k = s.find(what, k + 1)) ++n;
    return n;
}

std::string first_records(const std::string& s, int n) {
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) k = s.find("\r\n", k) + 2;
    return s.substr(0, k);
}

const std::string kTrunk = CHANFLOW_DATA "/trunk";
const std::string kLabelled = CHANFLOW_DATA "/labelled";

TEST(Program, TrunkRunWritesSummaryTablesAndPlotSeries) {
    Folder f(kTrunk);
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ris = f.read("temp/prova-CN.RIS");
    const std::string summary = crlf({" ", "", "", "", "", "", "", "", "", "",
                                      "      NUMERO DI CANALI=  1",
                                      "      NUMERO DI NODI=    0",
                                      "      NUMERO DI CONDIZIONI AL CONTORNO=   2",
                                      "      NUMERO DI CANALI TRONCO PRINCIPALE=    1",
                                      "      NUMERO DI ITERAZIONI=    14",
                                      "      NUMERO DI NODI DI STAMPA=    2",
                                      "      DATI INIZIALI SE =1, ==>   0",
                                      "      INTERVALLO DI TEMPO DI CALCOLO= 300.00000", "", "", "",
                                      "       NUMERO COMPLESSIVO DI SEZIONI =         6", "", "", "", "", "", ""});
    EXPECT_EQ(ris.substr(0, summary.size()), summary);
    EXPECT_NE(ris.find("\r\n            1          0.000          5.000          1.500          0.000        0.00000"
                       "          2.000          1.300\r\n"),
              std::string::npos);
    // Computed initial state of a network without nodes: no listing.
    EXPECT_EQ(ris.find("CARATTERISTICHE"), std::string::npos);
    EXPECT_EQ(count(ris, " SEZIONE NUMERO  1 DT (MINUTI)=   5\r\n"), 1u);
    EXPECT_EQ(count(ris, " SEZIONE NUMERO  6 DT (MINUTI)=   5\r\n"), 1u);
    // Time levels 13 and 14 of DT = 300 s: 1 h 0 min and 1 h 5 min.
    EXPECT_EQ(count(ris, "        1    0\r\n"), 2u);
    EXPECT_EQ(count(ris, "        1    5\r\n"), 2u);
    EXPECT_EQ(f.read("temp/prova-CN.ALT"), "          14\r\n");
    EXPECT_EQ(f.read("temp/prova-CN.SIL"), "");
    const std::string plo = f.read("temp/prova-CN.PLO");
    EXPECT_EQ(plo.substr(0, 40), "           2\r\n          15           1\r\n");
    EXPECT_EQ(count(plo, "\r\n"), 1u + 2u * 16u);
}

TEST(Program, StepCountZeroWritesTheFirstTimeLevelOnly) {
    Folder f(kTrunk);
    f.write("temp/passitemp.txt", "0\r\n");
    f.write("contorno/01.out", first_records(f.read("contorno/01.out"), 12));  // the header is still read
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string plo = f.read("temp/prova-CN.PLO");
    EXPECT_EQ(count(plo, "\r\n"), 5u);
    EXPECT_NE(plo.find("           1           1\r\n"), std::string::npos);
    EXPECT_EQ(f.read("temp/prova-CN.ALT"), "           0\r\n");
}

TEST(Program, ControlFilesKeepTheirFirstThirtyCharacters) {
    // The scenario is "prova" and blanks; the data set is ".../c.d".
    Folder f(kTrunk);
    f.write("info.txt", "prova" + std::string(25, ' ') + "ZZZZ\r\n");
    fs::create_directories(fs::path(f.path("temp")) / "abcdefghijklmnopqrstu");
    f.write("temp/abcdefghijklmnopqrstu/c.d", f.read("temp/canale.dat"));
    f.write("temp/NOMEDAT.TXT", "'temp/abcdefghijklmnopqrstu/c.dat'\r\n");
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(f.exists("temp/prova-CN.RIS"));
    EXPECT_FALSE(f.exists("temp/abcdefghijklmnopqrstu/c.dat"));
}

TEST(Program, LargestStepCountFillsEveryTimeLevel) {
    Folder f(kTrunk);
    f.write("temp/passitemp.txt", "9999\r\n");
    f.edit("temp/canale.dat", "1 1 1 1 0", "1 1 1 0 0\r\n2.0");  // a constant inflow instead of the series
    ASSERT_EQ(f.run().status, 0);
    const std::string plo = f.read("temp/prova-CN.PLO");
    EXPECT_EQ(count(plo, "\r\n"), 1u + 2u * 10001u);
    EXPECT_NE(plo.find("   2999700.    \r\n       10000           6"), std::string::npos);
    EXPECT_EQ(count(f.read("temp/prova-CN.RIS"), "      833   15\r\n"), 2u);  // 9999 * 300 s
}

TEST(Program, LabelledSeriesAndInitialStateFromTheDataSet) {
    Folder f(kLabelled);
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ris = f.read("temp/etichette-CN.RIS");  // trailing blanks of the name dropped
    EXPECT_NE(ris.find("CARATTERISTICHE INIZIALI DEL MOTO"), std::string::npos);
    EXPECT_NE(ris.find("\r\n         1                         0.520                         0.520"
                       "                         1.500\r\n"),
              std::string::npos);
    // Section 4's table: the imposed discharges of steps 1 to 4 reach the
    // upstream end; the downstream level stays at its constant.
    const std::string plo = f.read("temp/etichette-CN.PLO");
    EXPECT_NE(plo.find("           5           4\r\n"), std::string::npos);
    EXPECT_NE(plo.find("  0.5000000    "), std::string::npos);
}

TEST(Program, ExampleFolderRuns) {
    Folder f(CHANFLOW_EXAMPLE);
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* ext : {".RIS", ".PLO", ".SIL", ".ALT"}) EXPECT_TRUE(f.exists(std::string("temp/esempio-CN") + ext));
    const std::string ris = f.read("temp/esempio-CN.RIS");
    EXPECT_NE(ris.find("TABELLA DELLE INCIDENZE"), std::string::npos);
    EXPECT_NE(ris.find("CANALE   4"), std::string::npos);
    // Stage rule echo: stages, control section, boundary; then threshold and discharge per stage.
    EXPECT_NE(ris.find("\r\n           2          15           3\r\n     0.100    -0.150\r\n     0.200    -0.250\r\n"),
              std::string::npos);
    EXPECT_EQ(f.read("temp/esempio-CN.SIL"),
              crlf({" COLONNA 1: quota pelo libero", " COLONNA 2: portata scaricata", " COLONNA 3: volume scaricato"}));
}

TEST(Program, BoundaryWithoutSourceImposesZero) {
    Folder f(kTrunk);
    f.edit("temp/canale.dat", "1 1 1 1 0", "1 1 1 2 0");
    f.write("contorno/01.out", "");  // an empty series would end the run if it were read
    ASSERT_EQ(f.run().status, 0);
    const std::string plo = f.read("temp/prova-CN.PLO");
    // Section 1: the discharge imposed at the upstream end is 0 from time level 2 on.
    const auto level1 = plo.find("          15           1\r\n") + 26;
    const auto level2 = plo.find("\r\n", level1) + 2;
    EXPECT_NE(plo.substr(level1 + 15, 15), "  0.0000000E+00");
    EXPECT_EQ(plo.substr(level2 + 15, 15), "  0.0000000E+00") << plo.substr(level1, 200);
}

TEST(Program, ResultFilesAreWrittenFresh) {
    Folder f(kTrunk);
    for (const char* ext : {".RIS", ".PLO", ".SIL", ".ALT"}) f.write(std::string("temp/prova-CN") + ext, "old\r\n");
    ASSERT_EQ(f.run().status, 0);
    EXPECT_EQ(f.read("temp/prova-CN.SIL"), "");  // no nodes: nothing written, nothing old left
    for (const char* ext : {".RIS", ".PLO", ".SIL", ".ALT"}) f.write(std::string("temp/prova-CN") + ext, "old\r\n");
    f.write("temp/passitemp.txt", "10000\r\n");
    ASSERT_EQ(f.run().status, 1);
    for (const char* ext : {".PLO", ".SIL", ".ALT"}) EXPECT_EQ(f.read(std::string("temp/prova-CN") + ext), "") << ext;
}

struct Failure {
    const char* name;
    const char* file;  // in the trunk folder; replaced text and new text
    const char* from;
    const char* to;
    int status;
    const char* message;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class Failures : public testing::TestWithParam<Failure> {};

TEST_P(Failures, StopWithMessageAndStatus) {
    const Failure& c = GetParam();
    Folder f(kTrunk);
    f.edit(c.file, c.from, c.to);
    const Result r = f.run();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
}

const Failure kFailures[] = {
    {"TooManyChannels", "temp/canale.dat", "1 0 2 1 99", "126 0 2 1 99", 1,
     "data set \"temp/canale.dat\": number of channels NR = 126 exceeds the limit 125"},
    {"TooManySteps", "temp/passitemp.txt", "14", "10000", 1, "number of steps = 10000 exceeds the limit 9999"},
    {"NegativeSteps", "temp/passitemp.txt", "14", "-1", 1, "number of steps = -1 is below 0"},
    {"TooManyBoundaries", "temp/canale.dat", "1 0 2 1 99", "1 0 51 1 99", 1, "NBC = 51 exceeds the limit 50"},
    {"ZeroTimeStep", "temp/canale.dat", "300.0", "0.0", 1, "time step DT = 0.0000000E+00 is not above 0"},
    {"TooManySections", "temp/canale.dat", "\r\n6\r\n", "\r\n1001\r\n", 1,
     "last section of channel 1 = 1001 exceeds the limit 1000"},
    {"TrunkNotAChannel", "temp/canale.dat", "1 0 2 1 99", "1 0 2 2 99", 1,
     "number of main-trunk channels NTRONCO = 2 exceeds the limit 1"},
    {"PrintSectionOutside", "temp/canale.dat", "\r\n1 6\r\n", "\r\n1 7\r\n", 1,
     "print section 2 = 7 exceeds the limit 6"},
    {"BoundaryChannelMissing", "temp/canale.dat", "1 0 0 0 0", "2 0 0 0 0", 1,
     "boundary condition 2: channel = 2 exceeds the limit 1"},
    {"BoundaryVariable", "temp/canale.dat", "1 0 0 0 0", "1 3 0 0 0", 1, "boundary condition 2: variable = 3"},
    {"NotSquare", "temp/canale.dat", "1 0 2 1 99", "1 0 1 1 99", 1,
     "the network gives 3 equations (2*NR + NJ + 0 node level rows + NBC) for 4 unknowns (4*NR)"},
    {"ScenarioWithSlash", "info.txt", "prova", "../prova", 1, "scenario name \"../prova\" contains \"/\""},
    {"ScenarioWithColon", "info.txt", "prova", "c:prova", 1, "contains \":\""},
    {"ScenarioNamesCoincide", "info.txt", "prova", "abcdefghijklmnopqrstu", 1,
     "two result files would both be \"temp/abcdefghijklmnopqrstu-CN.\""},
    {"ZeroBottomWidth", "temp/canale.dat", "200 5 1.5 -0.06", "200 0 1.5 -0.06", 1, "CASINO CON I DATI...."},
    {"MissingDataSet", "temp/NOMEDAT.TXT", "canale", "manca", 2,
     "run-time error: end of file during read (file did not exist and was created empty); unit 5, file "
     "\"temp/manca.dat\""},
    {"ShortSeries", "temp/passitemp.txt", "14", "21", 2, "unit 10, file \"contorno\\01.out\""},
    {"LevelNotANumber", "temp/canale.dat", "\r\n0.8\r\n", "\r\nNaN\r\n", 1,
     "step 1: level or discharge of section 1 is not a finite number; the tables end at time level 1"},
};

INSTANTIATE_TEST_SUITE_P(Program, Failures, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Program, ZeroBottomWidthStopsInTheReportToo) {
    Folder f(kTrunk);
    f.edit("temp/canale.dat", "200 5 1.5 -0.06", "200 0 1.5 -0.06");
    ASSERT_EQ(f.run().status, 1);
    const std::string ris = f.read("temp/prova-CN.RIS");
    EXPECT_EQ(ris.substr(ris.size() - 27), "  CASINO CON I DATI....\r\n\r\n");
}

TEST(Program, NonFiniteStateKeepsTheGoodTimeLevels) {
    Folder f(kTrunk);
    f.edit("temp/canale.dat", "\r\n0.8\r\n", "\r\nNaN\r\n");
    ASSERT_EQ(f.run().status, 1);
    const std::string plo = f.read("temp/prova-CN.PLO");
    EXPECT_EQ(plo.substr(0, 40), "           2\r\n           1           1\r\n");
    EXPECT_EQ(count(plo, "\r\n"), 5u);
}

TEST(Program, DataSetNamedLikeAResultFileIsNotEmptied) {
    Folder f(kTrunk);
    const std::string data = f.read("temp/canale.dat");
    f.write("temp/prova-CN.RIS", data);
    f.edit("temp/NOMEDAT.TXT", "canale.dat", "prova-CN.RIS");
    const Result r = f.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot replace file: it is the file open on unit 5"), std::string::npos) << r.err;
    EXPECT_EQ(f.read("temp/prova-CN.RIS"), data);
}

TEST(Program, LabelWithSlashIsRefused) {
    Folder f(kLabelled);
    f.edit("contorno/01.out", "'01/03/2005 00:02'", "01/03/2005");
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("series file \"contorno\\01.out\", record 5: no value after the label"), std::string::npos)
        << r.err;
}

TEST(Program, InitialProfileFailuresNameTheReach) {
    Folder f(kTrunk);
    f.edit("temp/canale.dat", "1 0 2 1 99 0.8", "1 0 2 1 99 -0.5");  // downstream level below the bed
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("steady profile of the reach from section 5 to section 6"), std::string::npos) << r.err;
}

TEST(Program, TributaryWithoutNodeStops) {
    Folder f(kTrunk);
    f.write("temp/canale.dat",
            crlf({"2 1 2 1 5 0.8 300.0 1 0 0 0", "3 6", "0 0", "0 5 1.5 0 0 1 1.3", "200 5 1.5 -0.02 0 0 1.3",
                  "200 5 1.5 -0.04 0 0 1.3", "0 5 1.5 -0.04 0 0 1.3", "200 5 1.5 -0.06 0 0 1.3",
                  "200 5 1.5 -0.08 0 0 1.3", "1 2 0 0 1 0", "1 1 1 1 0", "2 0 0 0 0", "0.8", "1"}));
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no node with a third channel left for tributary channel 2"), std::string::npos) << r.err;
}

TEST(ResultNames, CutToThirtyCharacters) {
    struct Case {
        const char* scenario;
        const char* ris;
        const char* plo;
    } cases[] = {
        {"prova", "temp/prova-CN.RIS", "temp/prova-CN.PLO"},
        {"  prova   ", "temp/  prova-CN.RIS", "temp/  prova-CN.PLO"},  // leading blanks stay
        {"", "temp/-CN.RIS", "temp/-CN.PLO"},
        {"abcdefghijklmnopqr", "temp/abcdefghijklmnopqr-CN.RIS", "temp/abcdefghijklmnopqr-CN.PLO"},
        {"abcdefghijklmnopqrs", "temp/abcdefghijklmnopqrs-CN.RI", "temp/abcdefghijklmnopqrs-CN.PL"},
        {"abcdefghijklmnopqrst", "temp/abcdefghijklmnopqrst-CN.R", "temp/abcdefghijklmnopqrst-CN.P"},
        {"abcdefghijklmnopqrstu", "temp/abcdefghijklmnopqrstu-CN.", "temp/abcdefghijklmnopqrstu-CN."},
        {"abcdefghijklmnopqrstuvwxyz0123", "temp/abcdefghijklmnopqrstuvwxy", "temp/abcdefghijklmnopqrstuvwxy"},
    };
    for (const Case& c : cases) {
        const auto names = chanflow::result_names(c.scenario);
        EXPECT_EQ(names[1], c.ris) << c.scenario;
        EXPECT_EQ(names[2], c.plo) << c.scenario;
    }
}

TEST(ResultNames, SeriesFilesByBoundaryNumber) {
    EXPECT_EQ(chanflow::series_name(7), "contorno\\07.out");
    EXPECT_EQ(chanflow::series_name(10), "contorno\\10.out");
    EXPECT_EQ(chanflow::series_name(50), "contorno\\50.out");
}

}  // namespace
