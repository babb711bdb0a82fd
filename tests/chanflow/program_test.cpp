// Whole runs of the chanflow program on copies of small working folders,
// with standard input closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
const std::string kCrest = CHANFLOW_DATA "/crest";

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

// Hours of four digits, up to 9999 steps of an hour, take the blank before
// their field; no row of the tables shows asterisks.
TEST(Program, LongRunsKeepTheirHours) {
    for (const char* dt : {"900.0", "3600.0"}) {
        SCOPED_TRACE(dt);
        Folder f(kTrunk);
        f.write("temp/passitemp.txt", "9999\r\n");
        f.edit("temp/canale.dat", "1 1 1 1 0", "1 1 1 0 0\r\n2.0");
        f.edit("temp/canale.dat", "300.0", dt);
        const Result r = f.run();
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string ris = f.read("temp/prova-CN.RIS");
        EXPECT_EQ(ris.find('*'), std::string::npos);
        const bool hourly = std::string(dt) == "3600.0";
        EXPECT_EQ(count(ris, hourly ? "     999    0\r\n" : "     999   45\r\n"), 2u);
        EXPECT_EQ(count(ris, "    1000    0\r\n"), 2u);
        EXPECT_EQ(ris.substr(ris.size() - 16), hourly ? "     9999    0\r\n" : "     2499   45\r\n");
    }
}

// Chanflow's 1000 print sections: the count takes the blank before its field.
TEST(Program, LargestPrintCountInTheSummary) {
    Folder f(kTrunk);
    std::string sections;
    for (int p = 0; p < 500; ++p) sections += "1 6 ";
    f.edit("temp/canale.dat", "99 0.8 300.0 2 0", "99 0.8 300.0 1000 0");
    f.edit("temp/canale.dat", "\r\n1 6\r\n", "\r\n" + sections + "\r\n");
    ASSERT_EQ(f.run().status, 0);
    const std::string ris = f.read("temp/prova-CN.RIS");
    EXPECT_NE(ris.find("\r\n      NUMERO DI ITERAZIONI=    14\r\n      NUMERO DI NODI DI STAMPA= 1000\r\n"),
              std::string::npos);
    EXPECT_EQ(count(ris, " SEZIONE NUMERO  6 DT (MINUTI)=   5\r\n"), 500u);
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
}

// The trunk's downstream level (boundary 2, section 6, bed -0.10 m) from a
// series file of one value per step, in the labelled layout or the
// outlet-hydrograph layout (value fourth).
void level_series(const Folder& f, const std::vector<std::string>& values, bool labelled = true) {
    f.edit("temp/canale.dat", "1 0 0 0 0\r\n0.8", labelled ? "1 0 0 1 1" : "1 0 0 1 0");
    std::string text = labelled ? std::string("livello\r\nquota\r\n--\r\n") : crlf(std::vector<std::string>(12, "header"));
    for (std::size_t n = 0; n < values.size(); ++n)
        text += labelled ? "p" + std::to_string(n + 1) + " " + values[n] + "\r\n"
                         : std::to_string(n) + ".0 0 0 " + values[n] + "\r\n";
    f.write("contorno/02.out", text);
}

// Any stop before the first step, a refusal or a run-time failure while the
// input is read or the initial state is formed, leaves the results of the
// run before it as they were; a stop during the steps writes them.
TEST(Program, StopsBeforeTheFirstStepLeaveTheEarlierResults) {
    const char* const exts[] = {".RIS", ".PLO", ".SIL", ".ALT"};
    struct Case {
        const char* name;
        std::function<void(const Folder&)> edit;
        int status;
    };
    const std::vector<std::string> fourteen(14, "0.8");
    std::vector<std::string> dipping = fourteen;
    dipping[5] = "-0.6";
    const Case cases[] = {
        {"step count beyond the limit", [](const Folder& f) { f.write("temp/passitemp.txt", "10000\r\n"); }, 1},
        {"negative bottom width", [](const Folder& f) { f.edit("temp/canale.dat", "200 5 1.5 -0.06", "200 -4 1.5 -0.06"); },
         1},
        {"constant level below the bed", [](const Folder& f) { f.edit("temp/canale.dat", "\r\n0.8\r\n", "\r\n-3.0\r\n"); },
         1},
        {"level series below the bed", [&](const Folder& f) { level_series(f, dipping); }, 1},
        {"typing slip in the data set",
         [](const Folder& f) { f.edit("temp/canale.dat", "200 5 1.5 -0.06", "200 x5 1.5 -0.06"); }, 2},
        {"data set missing", [](const Folder& f) { f.edit("temp/NOMEDAT.TXT", "canale", "manca"); }, 2},
        {"series shorter than the run", [](const Folder& f) { f.write("temp/passitemp.txt", "21\r\n"); }, 2},
        {"step count not a number", [](const Folder& f) { f.write("temp/passitemp.txt", "1x4\r\n"); }, 2},
        // A triangle section stops the computed profile.
        {"zero bottom width in the profile",
         [](const Folder& f) { f.edit("temp/canale.dat", "200 5 1.5 -0.06", "200 0 1.5 -0.06"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f(kTrunk);
        for (const char* ext : exts) f.write(std::string("temp/prova-CN") + ext, std::string("earlier ") + ext + "\r\n");
        c.edit(f);
        const Result r = f.run();
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
        for (const char* ext : exts)
            EXPECT_EQ(f.read(std::string("temp/prova-CN") + ext), std::string("earlier ") + ext + "\r\n") << ext;
        // Nothing is left behind where there was no earlier run.
        Folder g(kTrunk);
        c.edit(g);
        EXPECT_EQ(g.run().status, c.status);
        for (const char* ext : exts) EXPECT_FALSE(g.exists(std::string("temp/prova-CN") + ext)) << ext;
    }

    // Stopped at step 1: the tables of time level 1 replace the earlier files.
    Folder f(kTrunk);
    for (const char* ext : exts) f.write(std::string("temp/prova-CN") + ext, "earlier\r\n");
    f.edit("temp/canale.dat", "\r\n0.8\r\n", "\r\nNaN\r\n");
    ASSERT_EQ(f.run().status, 1);
    EXPECT_EQ(f.read("temp/prova-CN.ALT"), "          14\r\n");
    EXPECT_EQ(f.read("temp/prova-CN.SIL"), "");
    EXPECT_EQ(count(f.read("temp/prova-CN.PLO"), "\r\n"), 5u);
    EXPECT_NE(f.read("temp/prova-CN.RIS").find(" SEZIONE NUMERO  6 DT (MINUTI)=   5\r\n"), std::string::npos);
}

// The model has no dry sections: a level series that dips below the bed of
// its section is refused as it is read, naming the record it was read from.
TEST(Program, LevelSeriesBelowTheBedIsRefusedAsRead) {
    std::vector<std::string> sound(14, "0.8");
    struct Case {
        const char* name;
        int step;  // 1-based step whose value is replaced, 0 for none
        const char* value;
        bool labelled;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"labelled, low water under the bed", 6, "-0.6", true, 1,
         "Chanflow: series file \"contorno\\02.out\", record 9: level -0.600 m of boundary condition 2 for step 6 is "
         "below the bed -0.100 m of its section 6; the model has no dry sections\n"},
        {"hydrograph layout, last step", 14, "-0.105", false, 1,
         "Chanflow: series file \"contorno\\02.out\", record 26: level -0.105 m of boundary condition 2 for step 14 is "
         "below the bed -0.100 m of its section 6; the model has no dry sections\n"},
        {"a tenth of a millimetre under the bed", 1, "-0.1001", true, 1,
         "Chanflow: series file \"contorno\\02.out\", record 4: level -0.1001000 m of boundary condition 2 for step 1 "
         "is below the bed -0.1000000 m of its section 6; the model has no dry sections\n"},
        {"under the bed after the steps of the run", 15, "-0.6", true, 0, ""},
        {"sound series", 0, "", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> values = sound;
        values.push_back("0.8");
        if (c.step > 0) values[static_cast<std::size_t>(c.step - 1)] = c.value;
        Folder f(kTrunk);
        level_series(f, values, c.labelled);
        const Result r = f.run();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    // A discharge series is not a level: its negative values are outflows.
    Folder f(kTrunk);
    std::string series = f.read("contorno/01.out");
    series.replace(series.find("     2.00000000\r\n"), 17, "    -2.00000000\r\n");
    f.write("contorno/01.out", series);
    const Result r = f.run();
    EXPECT_EQ(r.status, 0) << r.err;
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
    {"ZeroBottomWidth", "temp/canale.dat", "200 5 1.5 -0.06", "200 0 1.5 -0.06", 1,
     "Chanflow: CASINO CON I DATI.... data set \"temp/canale.dat\", record 7: section 4: bottom width 0 with side "
     "slope 1.500000; this model needs a bottom width above 0\n"},
    {"MissingDataSet", "temp/NOMEDAT.TXT", "canale", "manca", 2,
     "run-time error: end of file during read (file did not exist and was created empty); unit 5, file "
     "\"temp/manca.dat\""},
    {"ShortSeries", "temp/passitemp.txt", "14", "21", 2,
     "Chanflow: contorno\\01.out: the series of boundary condition 1 holds 20 values; the run needs 21"},
    {"LevelNotANumber", "temp/canale.dat", "\r\n0.8\r\n", "\r\nNaN\r\n", 1,
     "step 1: level or discharge of section 1 is not a finite number; the tables end at time level 1"},
    {"BlankScenario", "info.txt", "prova", "     ", 1,
     "Chanflow: info.txt: scenario name is blank (the first 30 characters of its first record)\n"},
    {"TabsForScenario", "info.txt", "prova", "\t \t", 1, "scenario name is blank"},
    // Values no channel has, refused as their section is read (record 7 holds section 4).
    {"NegativeReachLength", "temp/canale.dat", "200 5 1.5 -0.06", "-200 5 1.5 -0.06", 1,
     "Chanflow: data set \"temp/canale.dat\", record 7: section 4: reach length -200.0000 m is below 0\n"},
    {"NegativeBottomWidth", "temp/canale.dat", "200 5 1.5 -0.06", "200 -4 1.5 -0.06", 1,
     "record 7: section 4: bottom width -4.000000 m is below 0\n"},
    {"NegativeSideSlope", "temp/canale.dat", "200 5 1.5 -0.06", "200 5 -1.5 -0.06", 1,
     "record 7: section 4: side slope -1.500000 is below 0\n"},
    {"NegativeBazin", "temp/canale.dat", "-0.06 0 0 1.3", "-0.06 0 0 -1.3", 1,
     "record 7: section 4: Bazin coefficient -1.300000 is below 0\n"},
    {"BazinNotANumber", "temp/canale.dat", "-0.06 0 0 1.3", "-0.06 0 0 NaN", 1,
     "record 7: section 4: Bazin coefficient NaN is not a number\n"},
    {"NoWidth", "temp/canale.dat", "200 5 1.5 -0.06", "200 0 0 -0.06", 1,
     "record 7: section 4: bottom width and side slope are both 0: the section has no width\n"},
    {"NoWidthAtTheFirstSection", "temp/canale.dat", "0 5 1.5 -0.00", "0 0 0 -0.00", 1,
     "record 4: section 1: bottom width and side slope are both 0: the section has no width\n"},
    // Levels below the bed, refused when read (section 6, bed -0.10).
    {"ConstantLevelBelowTheBed", "temp/canale.dat", "\r\n0.8\r\n", "\r\n-3.0\r\n", 1,
     "Chanflow: data set \"temp/canale.dat\", record 12: constant level -3.000 m of boundary condition 2 is below "
     "the bed -0.100 m of its section 6\n"},
    {"ConstantLevelJustBelowTheBed", "temp/canale.dat", "\r\n0.8\r\n", "\r\n-0.1001\r\n", 1,
     "record 12: constant level -0.1001000 m of boundary condition 2 is below the bed -0.1000000 m of its section 6\n"},
    {"DownstreamLevelBelowTheBed", "temp/canale.dat", "1 0 2 1 99 0.8", "1 0 2 1 99 -0.5", 1,
     "Chanflow: data set \"temp/canale.dat\", record 1: initial downstream level -0.500 m is below the bed -0.100 m "
     "of section 6, the last of the main trunk\n"},
};

INSTANTIATE_TEST_SUITE_P(Program, Failures, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The data set's name comes from the input: a control byte in it is shown
// escaped, so the message stays one readable line.
TEST(Program, DataSetNameIsQuotedInTheMessages) {
    Folder f(kTrunk);
    const std::string name = std::string("temp/c") + '\x01' + ".dat";
    f.write(name, f.read("temp/canale.dat"));
    f.write("temp/NOMEDAT.TXT", "'" + name + "'\r\n");
    f.edit(name, "200 5 1.5 -0.06", "200 -4 1.5 -0.06");
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Chanflow: data set \"temp/c\\x01.dat\", record 7: section 4: bottom width -4.000000 m is below 0\n");
}

// A zero bottom width met by the computed profile stops the run before the
// first step (the earlier results stay, above); met by the first step, with
// the initial state read from the data set, it ends the report.
TEST(Program, ZeroBottomWidthMetByTheFirstStepEndsTheReport) {
    Folder f(kLabelled);
    f.edit("temp/canale.dat", "100 4 1 -0.02", "100 0 1 -0.02");
    const Result r = f.run();
    ASSERT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("CASINO CON I DATI...."), std::string::npos) << r.err;
    const std::string ris = f.read("temp/etichette-CN.RIS");
    EXPECT_NE(ris.find("CARATTERISTICHE INIZIALI DEL MOTO"), std::string::npos);
    EXPECT_EQ(ris.substr(ris.size() - 27), "  CASINO CON I DATI....\r\n\r\n");
    EXPECT_EQ(f.read("temp/etichette-CN.ALT"), "           4\r\n");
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

// The initial state read from the data set is checked as it is read: a
// level of 30 m among levels of 0.5 m gave discharges of hundreds of m3/s
// where at most 6 flow in. Levels on records 12, discharges on 13.
TEST(Program, InitialStateFromTheDataSetIsCheckedAsRead) {
    const char* const sound = "1.5 1.5 1.5 1.5";  // discharges
    struct Case {
        const char* name;
        const char* levels;
        const char* discharges;
        const char* err;  // after "Chanflow: ", none for a run without a word
    };
    const Case cases[] = {
        {"below the bed", "0.52 0.515 -0.5 0.50", sound,
         "data set \"temp\\canale.dat\", record 12: initial level of section 3, -0.500 m, is below its bed -0.020 m"},
        {"a tenth of a millimetre below the bed", "0.52 0.515 0.51 -0.0301", sound,
         "data set \"temp\\canale.dat\", record 12: initial level of section 4, -3.0099999E-02 m, is below its bed "
         "-2.9999999E-02 m"},
        {"not a number", "0.52 NaN 0.51 0.50", sound,
         "data set \"temp\\canale.dat\", record 12: initial level of section 2, NaN, is not a finite number"},
        {"beyond the level range", "0.52 0.515 0.51 200", sound,
         "data set \"temp\\canale.dat\", record 12: initial level of section 4, 200.000 m, lies above 100.000 m "
         "(highest bed + 100 m)"},
        {"levels over two records", "0.52 0.515\r\n-0.5 0.50", sound,
         "data set \"temp\\canale.dat\", records 12-13: initial level of section 3, -0.500 m, is below its bed "
         "-0.020 m"},
        {"discharge not finite", "0.52 0.515 0.51 0.50", "1.5 Inf 1.5 1.5",
         "data set \"temp\\canale.dat\", record 13: initial discharge of section 2, Infinity, is not a finite number"},
        // In the level range: a typing error the run cannot tell from a flood.
        {"far above the bed", "0.52 0.515 0.51 0.45e2", sound,
         "warning: data set \"temp\\canale.dat\", record 12: initial level of section 4, 45.000 m, lies 45.030 m "
         "above its bed, more than 10.000 m"},
        {"less than ten metres above the bed", "0.52 0.515 0.51 9.95", sound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f(kLabelled);
        f.edit("temp/canale.dat", std::string("0.52 0.515 0.51 0.50\r\n") + sound,
               std::string(c.levels) + "\r\n" + c.discharges);
        const Result r = f.run();
        const bool warned = std::string(c.err).rfind("warning", 0) == 0;
        const bool refused = *c.err != '\0' && !warned;
        EXPECT_EQ(r.status, refused ? 1 : 0);
        EXPECT_EQ(r.err, *c.err ? "Chanflow: " + std::string(c.err) + "\n" : "");
        EXPECT_EQ(f.read("temp/etichette-CN.PLO").empty(), refused);
    }
}

// The computed initial state is a subcritical backwater curve. With the bed
// of the example's section 6 raised next to the crest element's level, the
// curve ran away (section 1 at 19.34 m for a bed of 0.0 m, 0.87 m for
// -0.05 m, instead of 0.51 m) and the outlet discharge swung up to 400 m3/s.
TEST(Program, ComputedInitialProfileStopsWhereItsFlowIsNotSubcritical) {
    for (const char* bed : {"0.0", "-0.05", "-0.1"}) {
        SCOPED_TRACE(bed);
        Folder f(CHANFLOW_EXAMPLE);
        f.edit("temp/rete.dat", "200 4 1.5 -0.3 0 0 1.3", std::string("200 4 1.5 ") + bed + " 0 0 1.3");
        const Result r = f.run();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Chanflow: initial level of section 6 in the steady profile, 0.013 m, makes the flow of "
                              "1.000000 m3/s there critical or supercritical (Froude number ",
                              0),
                  0u)
            << r.err;
        EXPECT_NE(r.err.find("), which a backwater profile cannot hold; the initial state must then be given in the "
                             "data set (initial-state switch 1)\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u);
        EXPECT_EQ(f.read("temp/esempio-CN.PLO"), "");
    }
    // A depth of 0.21 m there carries the 1 m3/s subcritically.
    Folder f(CHANFLOW_EXAMPLE);
    f.edit("temp/rete.dat", "200 4 1.5 -0.3 0 0 1.3", "200 4 1.5 -0.2 0 0 1.3");
    const Result r = f.run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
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

// A series that ends before the run does names what it holds; a bad value
// inside its data is still the run-time's conversion diagnostic.
TEST(Program, ShortSeriesSaysWhatItHoldsAndWhatTheRunNeeds) {
    struct Case {
        const char* name;
        const std::string* folder;
        const char* steps;
        const char* from;  // edit of contorno/01.out, none when empty
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        // rainrun3's summary follows the 20 data records of the trunk's hydrograph
        {"text after the hydrograph", &kTrunk, "21", "", "",
         "Chanflow: contorno\\01.out: the series of boundary condition 1 holds 20 values; the run needs 21\n"},
        {"hydrograph cut at the end of the file", &kTrunk, "14", "     0.41666667", "",
         "Chanflow: contorno\\01.out: the series of boundary condition 1 holds 5 values; the run needs 14\n"},
        {"labelled series at the end of the file", &kLabelled, "9", "", "",
         "Chanflow: contorno\\01.out: the series of boundary condition 1 holds 5 values; the run needs 9\n"},
        {"bad value inside the hydrograph", &kTrunk, "14", " 0.50000000     2.27747907", " 0.5x     2.27747907",
         "Chanflow: run-time error: cannot convert \"0.5x\" to real (record 16); unit 10, file \"contorno\\01.out\"\n"},
        {"bad value after a label", &kLabelled, "4", " 1.8", " x1.8",
         "Chanflow: run-time error: cannot convert \"x1.8\" to real (record 6); unit 10, file \"contorno\\01.out\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f(*c.folder);
        f.write("temp/passitemp.txt", std::string(c.steps) + "\r\n");
        if (*c.from != '\0') {
            std::string series = f.read("contorno/01.out");
            const auto k = series.find(c.from);
            ASSERT_NE(k, std::string::npos);
            // An empty replacement cuts the file at that record.
            series = *c.to == '\0' ? series.substr(0, k) : series.replace(k, std::string(c.from).size(), c.to);
            f.write("contorno/01.out", series);
        }
        const Result r = f.run();
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
    }
}

// The crest relation holds for water falling from the first section to a
// lower last one; on a sill it pins the downstream level and the discharge
// over it runs wild (-56 to 59823 m3/s for a steady 4 m3/s here).
TEST(Program, CrestElementMustBeADrop) {
    Folder drop(kCrest);
    const Result r = drop.run();
    ASSERT_EQ(r.status, 0) << r.err;
    // The drop's start-up takes the sections at its crest 10 cm below their
    // bed for one step and 2 mm for the next: one warning, and the run goes on.
    EXPECT_EQ(r.err,
              "Chanflow: warning: step 2: level 0.862 m of section 3 is below its bed 0.960 m; the model has no dry "
              "sections, the run goes on\n");
    const std::string plo = drop.read("temp/salto-CN.PLO");
    // Section 4, the crest: after the first transient the steady 4 m3/s passes.
    std::istringstream in(plo.substr(plo.find("          49           4\r\n") + 26));
    for (int t = 1; t <= 49; ++t) {
        double h = 0, q = 0, time = 0;
        in >> h >> q >> time;
        if (t > 20) {
            EXPECT_NEAR(q, 4.0, 0.05) << "time level " << t;
        }
    }

    struct Case {
        const char* name;
        const char* first;  // bed levels of the crest element's sections 4 and 5
        const char* last;
        const char* message;
    };
    const Case cases[] = {
        {"sill", "-0.08", "0.20",
         "Chanflow: data set \"temp/rete.dat\": crest element channel 2: the bed level 0.200 of its last section 5 is "
         "not lower than the bed level -0.080 of section 4; a crest element must be a drop towards its last section\n"},
        {"equal beds", "0.00", "0.00",
         "Chanflow: data set \"temp/rete.dat\": crest element channel 2: the bed level 0.000 of its last section 5 is "
         "not lower than the bed level 0.000 of section 4; a crest element must be a drop towards its last section\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f(kCrest);
        f.edit("temp/rete.dat", "0 5 1.5 0.96 0 0 1.3\r\n0 5 1.5 0.00",
               std::string("0 5 1.5 ") + c.first + " 0 0 1.3\r\n0 5 1.5 " + c.last);
        const Result s = f.run();
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.err, c.message);
        EXPECT_EQ(f.read("temp/salto-CN.PLO"), "");  // refused before any step
    }
}

// One channel of 20 reaches of 200 m (b 5 m, side slope 1.5, bed falling
// 0.01 m per reach from `raise`), 2 m3/s in, the level held 1 m above the
// lowest bed: a time step of 60 s or 120 s is too short for such reaches.
void write_long_channel(const Folder& f, const char* dt, float raise) {
    auto fixed = [](float x) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", static_cast<double>(x));
        return std::string(b);
    };
    std::vector<std::string> lines = {"1 0 2 1 100 " + fixed(raise + 0.8f) + " " + dt + " 3 0 0 0", "21", "0"};
    for (int i = 0; i <= 20; ++i)
        lines.push_back(std::string(i == 0 ? "0" : "200") + " 5 1.5 " + fixed(raise - 0.01f * static_cast<float>(i)) +
                        (i == 0 ? " 0 2.0 1.3" : " 0 0 1.3"));
    for (const std::string& l : {std::string("1 1 1 0 0"), std::string("2.0"), std::string("1 0 0 0 0"),
                                 fixed(raise + 0.8f), std::string("1 11 21")})
        lines.push_back(l);
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    f.write("info.txt", "lungo\r\n");
    f.write("temp/NOMEDAT.TXT", "'temp/rete.dat'\r\n");
    f.write("temp/passitemp.txt", "100\r\n");
    f.write("temp/rete.dat", text);
}

// Levels of the plot file, every section and time level.
std::vector<double> plot_levels(const std::string& plo, int* levels_per_section) {
    std::istringstream in(plo);
    std::vector<double> h;
    int sections = 0;
    in >> sections;
    for (int k = 0; k < sections; ++k) {
        int levels = 0, section = 0;
        in >> levels >> section;
        *levels_per_section = levels;
        for (int t = 0; t < levels; ++t) {
            double level = 0, q = 0, time = 0;
            in >> level >> q >> time;
            h.push_back(level);
        }
    }
    return h;
}

TEST(Program, ShortTimeStepWarnsAndLevelsFarFromTheBedsStopTheRun) {
    struct Case {
        const char* dt;
        float raise;
        int status;
        const char* stop;  // start of the stop's line, none for a run that ends normally
        int levels;        // time levels in the tables
    };
    const Case cases[] = {
        {"300.0", 0.0f, 0, "", 101},  // sound: neither warning nor stop
        {"120.0", 0.0f, 0, "", 101},  // digits lost, levels still plausible: the warning alone
        {"60.0", 0.0f, 1, "Chanflow: step 1: level ", 1},
        {"120.0", 100.0f, 1, "Chanflow: step 3: level ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("DT ") + c.dt + " raised by " + std::to_string(c.raise));
        Folder f;
        write_long_channel(f, c.dt, c.raise);
        const Result r = f.run();
        EXPECT_EQ(r.status, c.status) << r.err;
        const bool sound = std::string(c.dt) == "300.0";
        const std::string warning =
            "Chanflow: warning: channel 1, step 1: transfer coefficients reach ";
        EXPECT_EQ(r.err.rfind(warning, 0) == 0, !sound) << r.err;
        EXPECT_EQ(count(r.err, "\n"), (sound ? 0u : 1u) + (*c.stop ? 1u : 0u)) << r.err;
        if (*c.stop) {
            const std::string last = r.err.substr(r.err.find('\n') + 1);
            EXPECT_EQ(last.rfind(c.stop, 0), 0u) << last;
            const std::string range = c.raise == 0.0f ? " is outside -10.200 .. 100.000 m" : " is outside 89.800 .. 200.000 m";
            EXPECT_NE(last.find(range), std::string::npos) << last;
            EXPECT_NE(last.find("; the tables end at time level " + std::to_string(c.levels) + "\n"), std::string::npos);
        }
        int levels = 0;
        const std::vector<double> h = plot_levels(f.read("temp/lungo-CN.PLO"), &levels);
        EXPECT_EQ(levels, c.levels);
        // No result file holds a level outside the range.
        for (double x : h) ASSERT_TRUE(x >= c.raise - 10.2 && x <= c.raise + 100.0) << x;
    }
}

// An edit of the example's data set that is refused: the edits applied in
// order, a part of the one line on standard error, and whether the refusal
// comes as the data set is read, before any result file is opened.
struct RefusedEdit {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string err;
    bool when_read = true;
};

void expect_refused(const RefusedEdit& c) {
    SCOPED_TRACE(c.name);
    Folder f(CHANFLOW_EXAMPLE);
    for (const auto& [from, to] : c.edits) f.edit("temp/rete.dat", from, to);
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    if (c.when_read) {
        EXPECT_FALSE(f.exists("temp/esempio-CN.PLO"));
    }
}

// The level rows of a node take its first channel as the one ending there
// and its second as the one starting there. Written the other way round, the
// example stopped at step 2 on the level range without a word on the node.
TEST(Program, NodeRecordsListTheEndingChannelFirst) {
    const RefusedEdit cases[] = {
        {"channels swapped with their flags", {{"\r\n1 2 0 0 1 0\r\n", "\r\n2 1 0 1 0 0\r\n"}},
         "Chanflow: data set \"temp\\rete.dat\", record 23: node 1: end flags 1 and 0 of its first two channels; the "
         "channel that ends at the node (end flag 0) must come first and the one that starts there (end flag 1) "
         "second\n"},
        {"second channel flagged as ending", {{"\r\n2 3 4 0 1 0\r\n", "\r\n2 3 4 0 0 0\r\n"}},
         "Chanflow: data set \"temp\\rete.dat\", record 24: node 2: end flags 0 and 0 of its first two channels; the "
         "channel that ends at the node (end flag 0) must come first and the one that starts there (end flag 1) "
         "second\n"},
        {"first flag out of range", {{"\r\n1 2 0 0 1 0\r\n", "\r\n1 2 0 7 1 0\r\n"}},
         "record 23: node 1: end flags 7 and 1 of its first two channels"},
        {"third flag out of range", {{"\r\n2 3 4 0 1 0\r\n", "\r\n2 3 4 0 1 2\r\n"}},
         "Chanflow: data set \"temp\\rete.dat\": node 2: end flag 3 = 2 exceeds the limit 1\n"},
    };
    for (const RefusedEdit& c : cases) expect_refused(c);
}

// The computed profile gives the tributaries, in turn, the level at the end
// of trunk channel k, k the place of the next node record with a third
// channel. With the plain junction (node 1) listed after the tributary's
// node, tributary 4 would take the level above the crest element, not the one
// below its own node.
TEST(Program, TributaryNodeOutOfPlaceRefusedOnlyForAComputedState) {
    const std::string swapped = "\r\n2 3 4 0 1 0\r\n1 2 0 0 1 0\r\n";
    Folder f(CHANFLOW_EXAMPLE);
    f.edit("temp/rete.dat", "\r\n1 2 0 0 1 0\r\n2 3 4 0 1 0\r\n", swapped);
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Chanflow: data set \"temp\\rete.dat\": tributary channel 4 joins at node 1, where channel 2 ends, but "
              "the computed initial state gives it the level at the end of trunk channel 1 (node k at the end of "
              "trunk channel k, the tributaries in the order of the nodes with a third channel); the initial state "
              "must then be given in the data set (initial-state switch 1)\n");
    EXPECT_FALSE(f.exists("temp/esempio-CN.PLO"));

    // The same network with its initial state in the data set runs, in either
    // order of the node records, to the rounding of the reordered system.
    auto given_state = [](const Folder& g) {
        std::string levels, discharges;
        for (int i = 1; i <= 19; ++i) {
            levels += i == 1 ? "0.6" : " 0.6";
            discharges += std::string(i == 1 ? "" : " ") + (i <= 14 ? "1.0" : "0.0");
        }
        g.edit("temp/rete.dat", "300.0 5 0 1 1", "300.0 5 1 1 1");
        g.edit("temp/rete.dat", "\r\n1 7 8 14 15\r\n", "\r\n1 7 8 14 15\r\n" + levels + "\r\n" + discharges + "\r\n");
    };
    Folder ordered(CHANFLOW_EXAMPLE);
    given_state(ordered);
    ASSERT_EQ(ordered.run().status, 0);
    Folder reordered(CHANFLOW_EXAMPLE);
    given_state(reordered);
    reordered.edit("temp/rete.dat", "\r\n1 2 0 0 1 0\r\n2 3 4 0 1 0\r\n", swapped);
    const Result s = reordered.run();
    ASSERT_EQ(s.status, 0) << s.err;
    std::istringstream a(ordered.read("temp/esempio-CN.PLO")), b(reordered.read("temp/esempio-CN.PLO"));
    double x = 0, y = 0;
    int values = 0;
    while (a >> x && b >> y) {
        EXPECT_NEAR(x, y, 1e-4 * std::max(1.0, std::fabs(x))) << "value " << values;
        ++values;
    }
    EXPECT_EQ(values, 1 + 5 * (2 + 3 * 49));
}

// A crest element's middle sections would never be computed: level and
// discharge stayed 0 and the crest never acted.
TEST(Program, CrestElementOfThreeSectionsIsRefused) {
    expect_refused({"three sections",
                    {{"\r\n6 8 14 19\r\n", "\r\n6 9 14 19\r\n"}},
                    "Chanflow: data set \"temp\\rete.dat\": crest element channel 2 has 3 section(s), it needs 2\n"});
}

// The crest relation takes only the crest section's width, so the tail below
// the drop may have none; the computed profile carries the level over it
// while its reaches have no length, and needs its width once they have.
TEST(Program, CrestTailWithoutWidthRunsWhileNoComputationTakesIt) {
    Folder plain(CHANFLOW_EXAMPLE);
    ASSERT_EQ(plain.run().status, 0);
    const char* const tail = "\r\n0 4 1.5 -1 0 0 1.3\r\n";  // section 8, record 11
    Folder f(CHANFLOW_EXAMPLE);
    f.edit("temp/rete.dat", tail, "\r\n0 0 0 -1 0 0 1.3\r\n");
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(f.read("temp/esempio-CN.PLO"), plain.read("temp/esempio-CN.PLO"));

    const std::string section9 = "\r\n0 6 1.5 -1 0 0 1.3\r\n";
    const RefusedEdit cases[] = {
        {"a reach of the profile ends there", {{tail, "\r\n5 0 0 -1 0 0 1.3\r\n"}},
         "Chanflow: data set \"temp\\rete.dat\", record 11: section 8: bottom width and side slope are both 0: the "
         "section has no width\n"},
        {"a reach of the profile starts there",
         {{tail, "\r\n0 0 0 -1 0 0 1.3\r\n"}, {section9, "\r\n5 6 1.5 -1 0 0 1.3\r\n"}},
         "record 11: section 8: bottom width and side slope are both 0"},
        {"a V ditch where a reach of the profile starts",
         {{tail, "\r\n0 0 1.5 -1 0 0 1.3\r\n"}, {section9, "\r\n5 6 1.5 -1 0 0 1.3\r\n"}},
         "Chanflow: CASINO CON I DATI.... data set \"temp\\rete.dat\", record 11: section 8: bottom width 0 with side "
         "slope 1.500000; this model needs a bottom width above 0\n",
         false},  // stopped by the profile
    };
    for (const RefusedEdit& c : cases) expect_refused(c);
}

// Section 1's bed raised from -0.1 to 0.5 m: the 200 m reach below it falls
// 0.64 m, and its one energy balance has no level above the bed. Split into
// two reaches of 100 m, the profile reaches the normal depth of about 0.3 m.
TEST(Program, SteepReachOfTheProfileNamesTheReachAndShorterReachesPass) {
    Folder f(CHANFLOW_EXAMPLE);
    f.edit("temp/rete.dat", "\r\n0 4 1.5 -0.1 0 1 1.3\r\n", "\r\n0 4 1.5 0.5 0 1 1.3\r\n");
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Chanflow: initial level of section 1 in the steady profile, 0.444 m, is not above its bed 0.500 m; the "
              "bed falls 0.640 m over the 200.000 m reach from section 1 to section 2: split it into shorter reaches "
              "by adding sections, or give the initial state in the data set (initial-state switch 1)\n");

    Folder split(CHANFLOW_EXAMPLE);
    split.edit("temp/rete.dat", "\r\n0 4 1.5 -0.1 0 1 1.3\r\n200 4 1.5 -0.14",
               "\r\n0 4 1.5 0.5 0 1 1.3\r\n100 4 1.5 0.18 0 0 1.3\r\n100 4 1.5 -0.14");
    split.edit("temp/rete.dat", "\r\n6 8 14 19\r\n", "\r\n7 9 15 20\r\n");
    split.edit("temp/rete.dat", "\r\n1 7 8 14 15\r\n2 15 3", "\r\n1 8 9 15 16\r\n2 16 3");
    const Result s = split.run();
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(split.read("temp/esempio-CN.RIS")
                  .find("\r\n         1                         0.800                         0.300"),
              std::string::npos);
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
