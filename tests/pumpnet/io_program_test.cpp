// The whole program on the example folder: a single run, a sequence of runs
// over the pieces of a full series, and the stops on bad input.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

namespace {

std::string end_record() { return "-9999   -9999    -9999    -9999"; }

// A full series in the hydrograph layout (records 5 and 7 equal), one value
// per raw interval.
std::string full_series(int values, double first, double step) {
    std::string s = crlf({"", "serie", "", "", "-----", "t a b q", "-----", "", "", "m3/s", "", ""});
    for (int i = 0; i < values; ++i) {
        const double q = first + step * i;
        s += std::to_string(i) + " 0.0 0.0 " + std::to_string(q) + "\r\n";
    }
    return s + end_record() + "\r\n";
}

// The example's multi-run configuration, made fast: runs of at most `steps`
// steps over a full series of `values` one-minute values, under the
// scenario name `s`, each run continuing from the restart of the one before.
void make_multi(const Folder& f, int steps, int values, const std::string& s = "DEMO") {
    namespace fs = std::filesystem;
    if (s != "DEMO") {
        fs::rename(f.path() / "contorno/DEMO", f.path() / ("contorno/" + s));
        fs::rename(f.path() / "RIS/DEMO", f.path() / ("RIS/" + s));
    }
    f.copy("multi/DEMO.DAT", "DATI/" + s + ".DAT");
    f.copy("multi/marea01.out", "RIS/" + s + "/marea01.out");
    f.copy("multi/marea02.out", "RIS/" + s + "/marea02.out");
    f.write("temp/NOMEDAT.TXT", crlf({"'DATI/" + s + ".DAT'"}));
    f.write("temp/Configurazione.CFG", crlf({"'" + s + "'", "1", "T T", "60.0", std::to_string(steps)}));
    f.write("contorno/" + s + "/E/01.out", full_series(values, 0.5, 0.0001));
}

}  // namespace

TEST(IoProgram, SingleRunWritesEveryResultInItsLayout) {
    Folder f;
    f.write("DATI/DEMO.DAT", "kept\r\n");
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;

    // Listing: the run summary with the configuration's step count.
    const auto ris = records(f.read("RIS/DEMO/DEMO.RIS"));
    ASSERT_GT(ris.size(), 20u);
    EXPECT_EQ(ris[0], " ");
    EXPECT_EQ(ris[10], "      NUMERO DI CANALI=  4");
    EXPECT_EQ(ris[14], "      NUMERO DI ITERAZIONI=   180");
    EXPECT_EQ(ris[17], "      INTERVALLO DI TEMPO DI CALCOLO=  60.00000");
    EXPECT_EQ(ris[21], "       NUMERO COMPLESSIVO DI SEZIONI =        15");

    // Reach files: one record per time level 1..NSTEPS, E9.3 and a blank.
    for (const char* ext : {".PRT", ".LIV", ".FRD"}) {
        const auto rec = records(f.read(std::string("RIS/DEMO/DEMO_can1") + ext));
        ASSERT_EQ(rec.size(), 180u) << ext;
        EXPECT_EQ(rec[0].size(), 100u) << ext;  // the trunk: sections 1..10
    }
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.PRT"))[0],
              "0.500E+00 0.500E+00 0.500E+00 0.500E+00 0.500E+00 0.500E+00 0.500E+00 0.500E+00 0.500E+00 0.500E+00 ");
    // Cumulative distance along the trunk, from section 1.
    const std::vector<std::string> ext = {"0.000E+00 ", "0.500E+02 ", "0.100E+03 ", "0.150E+03 ", "0.200E+03 ",
                                          "0.250E+03 ", "0.270E+03 ", "0.290E+03 ", "0.290E+03 ", "0.300E+03 "};
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.EXT")), ext);

    // Section series: title, print sections, interval, one row per 10 steps.
    const auto sez = records(f.read("RIS/DEMO/Sezioni.SEZ"));
    ASSERT_EQ(sez.size(), 3u + 18u + 1u);
    EXPECT_EQ(sez[0], " Stampa delle Portate e Livelli per le sezioni:");
    EXPECT_EQ(sez[1], "           1          10          14");
    EXPECT_EQ(sez[2], "Intervallo temporale (s):   600.000");
    EXPECT_EQ(sez[3].substr(0, 18), "         10.0000  ");
    EXPECT_EQ(sez[20].substr(0, 18), "        180.0000  ");
    EXPECT_EQ(sez[3].size(), 7u * 18u);
    EXPECT_EQ(sez.back(), "-9999     -9999     -9999    -9999");

    // Comparison: header, then a row every 10 pairs of the one run.
    const auto cfg = records(f.read("RIS/DEMO/DEMO.cfg"));
    ASSERT_EQ(cfg.size(), 2u + 18u);
    EXPECT_EQ(cfg[0], " Sezione Terminale");
    EXPECT_EQ(cfg[1], " Tempo(min)  Qmis(m^3/s)  Qsim(m^3/s) ");
    EXPECT_EQ(cfg[2].substr(0, 12), "          10");
    EXPECT_EQ(cfg[2].size(), 12u + 2u + 8u + 2u + 8u);
    EXPECT_EQ(cfg.back().substr(0, 12), "         180");

    // A single run leaves the restart data set as it was.
    EXPECT_EQ(f.read("DATI/DEMO.DAT"), "kept\r\n");
}

// Every file name holds the scenario name in full, up to the 25 characters
// the configuration allows, in both modes: none loses its extension, no two
// become one, and the comparison finds the discharge file the run wrote.
TEST(IoProgram, FileNamesHoldTheWholeScenarioName) {
    struct Case {
        std::string scenario;
        bool multi;
    };
    const std::string longest = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    for (const Case& c : {Case{"LAGUNA205", false}, Case{"LAGUNA2005", false}, Case{longest, false},
                          Case{"LAGUNA205", true}, Case{"LAGUNA2005", true}, Case{longest, true}}) {
        SCOPED_TRACE(c.scenario + (c.multi ? " multi-run" : " single run"));
        const std::string& s = c.scenario;
        Folder f;
        if (c.multi) {
            make_multi(f, 25, 9015, s);
        } else {
            f.edit("temp/Configurazione.CFG", "'DEMO'", "'" + s + "'");
            std::filesystem::rename(f.path() / "contorno/DEMO", f.path() / ("contorno/" + s));
            std::filesystem::rename(f.path() / "RIS/DEMO", f.path() / ("RIS/" + s));
        }
        const Result r = f.run();
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string ris = "RIS/" + s + "/";
        const std::vector<std::string> runs =
            c.multi ? std::vector<std::string>{"01", "02"} : std::vector<std::string>{""};
        std::vector<std::string> expected = {s + ".RIS", s + ".cfg", "Sezioni.SEZ", "marea01.out"};
        if (c.multi) expected.push_back("marea02.out");
        for (const std::string& run : runs)
            for (const char* ext : {".EXT", ".FRD", ".LIV", ".PRT"}) expected.push_back(s + "_can1" + run + ext);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testsupport::listing(f.path() / ris), expected);
        // The comparison read the trunk's discharge file of every run.
        EXPECT_EQ(records(f.read(ris + s + ".cfg")).size(), c.multi ? 2u + 4u : 2u + 18u);
        if (c.multi) {
            EXPECT_TRUE(f.exists("contorno/" + s + "/0101.out"));
            EXPECT_TRUE(f.exists("contorno/" + s + "/0102.out"));
            // Run 2 read the restart of run 1 by its full name, and wrote its own.
            EXPECT_EQ(records(f.read("DATI/" + s + ".DAT"))[0], "   4    2    4    3   15    0    3    1    1    1 ");
        } else {
            EXPECT_EQ(f.read("DATI/" + s + ".DAT"), "");
        }
    }
}

TEST(IoProgram, SingleRunCreatesAMissingRestartFileEmpty) {
    Folder f;
    std::filesystem::remove(f.path() / "DATI/DEMO.DAT");
    ASSERT_EQ(f.run().status, 0);
    EXPECT_TRUE(f.exists("DATI/DEMO.DAT"));
    EXPECT_EQ(f.read("DATI/DEMO.DAT"), "");
}

TEST(IoProgram, MultiRunCutsTheSeriesIntoPiecesAndChainsTheRuns) {
    Folder f;
    make_multi(f, 25, 9015);  // two pieces: 9000 and 15 values
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;

    // Pieces in the layout the per-run reader reads, minute index over the whole series.
    const auto p1 = records(f.read("contorno/DEMO/0101.out"));
    ASSERT_EQ(p1.size(), 12u + 9000u + 2u);
    EXPECT_EQ(p1[1], std::string("serie") + std::string(75, ' '));
    EXPECT_EQ(p1[0], "");
    EXPECT_EQ(p1[12], "           1           0           0  0.500000000000000     ");
    EXPECT_EQ(p1[12 + 9000], " " + end_record());
    EXPECT_EQ(p1.back(), "   60.0000000000000     ");
    const auto p2 = records(f.read("contorno/DEMO/0102.out"));
    ASSERT_EQ(p2.size(), 12u + 15u + 2u);
    EXPECT_EQ(p2[12].substr(0, 12), "        9001");

    // Run 1 takes the configuration's 25 steps, run 2 the 15 values of its piece.
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can101.PRT")).size(), 25u);
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can102.LIV")).size(), 15u);
    EXPECT_FALSE(f.exists("RIS/DEMO/DEMO_can1.PRT"));

    // The section series gathers both runs; its time goes on across them.
    const auto sez = records(f.read("RIS/DEMO/Sezioni.SEZ"));
    ASSERT_EQ(sez.size(), 3u + 2u + 1u + 1u + 1u);
    EXPECT_EQ(sez[3].substr(0, 16), "         10.0000");
    EXPECT_EQ(sez[4].substr(0, 16), "         20.0000");
    EXPECT_EQ(sez[5], "-9999     -9999     -9999    -9999");
    EXPECT_EQ(sez[6].substr(0, 16), "         30.0000");

    // The comparison counts pairs over both runs.
    const auto cfg = records(f.read("RIS/DEMO/DEMO.cfg"));
    ASSERT_EQ(cfg.size(), 2u + 4u);
    EXPECT_EQ(cfg[4].substr(0, 12), "          30");
    EXPECT_EQ(cfg[5].substr(0, 12), "          40");

    // The restart data set holds the last run's network and final state, and
    // says so, so that it reads back as the next run's data set.
    const auto dat = records(f.read("DATI/DEMO.DAT"));
    ASSERT_GT(dat.size(), 30u);
    EXPECT_EQ(dat[0], "   4    2    4    3   15    0    3    1    1    1 ");
    EXPECT_EQ(dat[1], " F  F  60 600 0.05");
    EXPECT_EQ(dat[2], " 10");
    EXPECT_EQ(dat[5], " 0 5 1.5 0.45 0 0 0");
}

// A sequence of no runs would end without a run and without a word; a
// single run does not use NSIM and may give 0.
TEST(IoProgram, ASequenceOfNoFullSeriesIsRefused) {
    Folder f;
    f.write("RIS/DEMO/DEMO.cfg", "earlier\r\n");
    f.write("temp/Configurazione.CFG", crlf({"'DEMO'", "0", "T T", "", "10"}));
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Pumpnet: temp/Configurazione.CFG: NSIM = 0 full series, but a sequence of runs (T) needs at least "
              "one: its runs are the pieces of the last full series\n");
    EXPECT_EQ(f.read("RIS/DEMO/DEMO.cfg"), "earlier\r\n");
    EXPECT_FALSE(f.exists("RIS/DEMO/Sezioni.SEZ"));

    Folder single;
    single.write("temp/Configurazione.CFG", crlf({"'DEMO'", "0", "F F", "", "10"}));
    const Result one = single.run();
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(records(single.read("RIS/DEMO/DEMO_can1.PRT")).size(), 10u);
}

// Every file under the folders a run writes its results into, byte for byte.
std::map<std::string, std::string> results_of(const Folder& f) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const char* folder : {"RIS", "DATI"})
        for (const auto& e : fs::recursive_directory_iterator(f.path() / folder))
            if (e.is_regular_file()) files[fs::relative(e.path(), f.path()).string()] = testsupport::read_file(e.path());
    return files;
}

// A stop before the first step, a refusal or a run-time failure while the
// input is read, leaves what the run before wrote exactly as it was, in a
// single run and in the first run of a sequence.
TEST(IoProgram, AStopBeforeTheFirstStepLeavesTheEarlierResults) {
    struct Case {
        const char* name;
        bool multi;
        const char* file;
        const char* from;
        const char* to;
        int status;
    };
    for (const Case& c : {
             Case{"step-count typo", false, "temp/Configurazione.CFG", "\r\n180\r\n", "\r\n1x80\r\n", 2},
             Case{"data-set value", false, "reti/demo.dat", "50 5 1.5 0.35", "50 -5 1.5 0.35", 1},
             Case{"series too short", false, "temp/Configurazione.CFG", "\r\n180\r\n", "\r\n250\r\n", 1},
             Case{"series value not a number", false, "contorno/DEMO/01.out", " 0 0 ", " 0 0 x", 2},
             Case{"network refused after the series", false, "reti/demo.dat", "2 15 4 0.5", "2 14 4 0.5", 1},
             Case{"sequence, step-count typo", true, "temp/Configurazione.CFG", "\r\n25\r\n", "\r\n2x5\r\n", 2},
             // the restart data set the sequence before wrote, which it reads
             Case{"sequence, data-set value", true, "DATI/DEMO.DAT", "   4    2    4    3", "   4    2    4    9", 1},
         }) {
        SCOPED_TRACE(c.name);
        Folder f;
        if (c.multi) make_multi(f, 25, 9015);
        ASSERT_EQ(f.run().status, 0);
        f.edit(c.file, c.from, c.to);
        const auto before = results_of(f);
        ASSERT_TRUE(before.count("RIS/DEMO/DEMO.RIS"));
        const Result r = f.run();
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");  // no step: the culvert reports its flow type at the first
        const auto after = results_of(f);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    }
    // Where no run wrote results before, a stop leaves no listing behind.
    Folder fresh;
    fresh.edit("temp/Configurazione.CFG", "\r\n180\r\n", "\r\n1x80\r\n");
    EXPECT_EQ(fresh.run().status, 2);
    EXPECT_FALSE(fresh.exists("RIS/DEMO/DEMO.RIS"));
}

struct BadInput {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    int status;
    const char* message;
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class IoStops : public ::testing::TestWithParam<BadInput> {};

TEST_P(IoStops, WithAOneLineMessage) {
    const BadInput& c = GetParam();
    Folder f;
    if (std::string(c.file) == "multi") {
        make_multi(f, 5, 100);
        f.edit("DATI/DEMO.DAT", c.from, c.to);
    } else {
        f.edit(c.file, c.from, c.to);
    }
    const Result r = f.run();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoStops,
    ::testing::Values(
        BadInput{"ScenarioWithSlash", "temp/Configurazione.CFG", "'DEMO'", "'DE/MO'", 1, "contains \"/\""},
        BadInput{"ScenarioWithDots", "temp/Configurazione.CFG", "'DEMO'", "'..'", 1, "contains \"..\""},
        BadInput{"BlankScenario", "temp/Configurazione.CFG", "'DEMO'", "' '", 1, "is blank"},
        BadInput{"TooManySeries", "temp/Configurazione.CFG", "\r\n1\r\n", "\r\n21\r\n", 1,
                 "NSIM = 21 exceeds the limit 20"},
        BadInput{"ConfigurationEndsEarly", "temp/Configurazione.CFG", "F T\r\n600.0\r\n180\r\n", "F T\r\n", 2,
                 "end of file"},
        BadInput{"TooManyChannels", "reti/demo.dat", "4 2 4 3", "251 2 4 3", 1,
                 "number of channels NR = 251 exceeds the limit 250"},
        BadInput{"LastSectionsNotIncreasing", "reti/demo.dat", "6 8 10 15", "6 5 10 15", 1,
                 "last section of channel 2 = 5 is below 7"},
        BadInput{"UnknownChannelType", "reti/demo.dat", "3 4 1 0", "3 4 2 0", 1, "channel 3 has the type 2"},
        BadInput{"NodeNamesNoChannel", "reti/demo.dat", "2 3 0 0 1 0", "2 9 0 0 1 0", 1,
                 "node 2: second channel = 9 exceeds the limit 4"},
        // The level rows join the first channel's last section to the
        // second channel's first, whatever the flags say.
        BadInput{"NodeChannelsSwapped", "reti/demo.dat", "1 2 0 0 1 0", "2 1 0 1 0 0", 1,
                 "reti/demo.dat: record 20, node 1: end flags F1 = 1, F2 = 0: the channel that ends at the node "
                 "comes first (F1 0), the one that starts there second (F2 1)"},
        BadInput{"NodeBothChannelsStartThere", "reti/demo.dat", "2 3 0 0 1 0", "2 3 0 1 1 0", 1,
                 "record 21, node 2: end flags F1 = 1, F2 = 1: "},
        BadInput{"NodeBothChannelsEndThere", "reti/demo.dat", "2 3 0 0 1 0", "2 3 0 0 0 0", 1,
                 "record 21, node 2: end flags F1 = 0, F2 = 0: "},
        BadInput{"NodeOverTwoRecords", "reti/demo.dat", "2 3 0 0 1 0", "2 3 0\r\n1 0 0", 1,
                 "records 21-22, node 2: end flags F1 = 1, F2 = 0: "},
        BadInput{"SystemNotSquare", "reti/demo.dat", "2 3 0 0 1 0", "2 3 4 0 1 0", 1,
                 "gives 17 equations"},
        BadInput{"PrintSectionOutside", "reti/demo.dat", "1 10 14", "1 10 16", 1,
                 "print section 3 = 16 exceeds the limit 15"},
        BadInput{"StationSumpOutside", "reti/demo.dat", "2 15 4 0.5", "2 1 4 0.5", 1,
                 "pumping station 1: sump section = 1 is below 2"},
        BadInput{"TooManyPumps", "reti/demo.dat", "2 15 4 0.5", "10 15 4 0.5", 1,
                 "pump count = 10 exceeds the limit 9"},
        BadInput{"StationSumpBeforeItsChannelEnd", "reti/demo.dat", "2 15 4 0.5", "2 14 4 0.5", 1,
                 "pumping station 1: its sump section 14 must be the last section (15) of channel 4"},
        BadInput{"StationBoundaryAtTheChannelHead", "reti/demo.dat", "4 1 0 0 0\r\n0.0", "4 1 1 0 0\r\n0.0", 1,
                 "where its boundary condition 4 must act"},
        BadInput{"NoIrregularity", "reti/demo.dat", "600.0 0.05", "600.0 0.0", 1, "irregularity amplitude"},
        BadInput{"SeriesShorterThanTheRun", "temp/Configurazione.CFG", "\r\n180\r\n", "\r\n250\r\n", 1,
                 "holds 200 values; the run needs 250"},
        BadInput{"TooManySteps", "temp/Configurazione.CFG", "\r\n180\r\n", "\r\n90000\r\n", 1,
                 "number of time steps = 90000 exceeds the limit 89999"},
        BadInput{"FileFedBoundaryWithoutSeries", "multi", "4 1 1 0 0\r\n0.25", "4 1 1 1 0\r\n0.25", 1,
                 "boundary condition 3: fed by a file, but the configuration has 1 full series"},
        BadInput{"PieceOfTheOtherLayout", "multi", "1 1 1 1 0", "1 1 1 1 1", 1,
                 "its layout 1 is not that of full series 01"},
        // Section values no network has. Records 5 to 19 of the data set
        // hold sections 1 to 15; channel 2 (sections 7 and 8) is the culvert.
        BadInput{"NegativeReachLength", "reti/demo.dat", "50 5 1.5 0.35", "-50 5 1.5 0.35", 1,
                 "reti/demo.dat: record 7, section 3: the reach length -50 is not a length of 0 or more"},
        BadInput{"NegativeBottomWidth", "reti/demo.dat", "50 5 1.5 0.35", "50 -5 1.5 0.35", 1,
                 "reti/demo.dat: record 7, section 3: the bottom width -5 is not a width of 0 or more"},
        BadInput{"WidthNotANumber", "reti/demo.dat", "50 5 1.5 0.35", "50 NaN 1.5 0.35", 1,
                 "reti/demo.dat: record 7, section 3: the bottom width nan is not a width of 0 or more"},
        BadInput{"NegativeSideSlope", "reti/demo.dat", "50 3 1 0.1", "50 3 -1 0.1", 1,
                 "reti/demo.dat: record 16, section 12: the side slope -1 is not a slope of 0 or more"},
        BadInput{"NoWidthNorSlope", "reti/demo.dat", "50 5 1.5 0.35", "50 0 0 0.35", 1,
                 "record 7, section 3: the bottom width and the side slope are both 0: the section holds no water"},
        // The culvert laws take the width of the culvert's first section.
        BadInput{"CulvertOfNoWidthNorSlope", "reti/demo.dat", "20 2 0.0025 0.1 ", "20 0 0 0.1 ", 1,
                 "reti/demo.dat: record 11, section 7: culvert channel 2 has the width 0 (the bottom width of its "
                 "first section); a culvert needs a width above 0"},
        BadInput{"CulvertOfNoWidth", "reti/demo.dat", "20 2 0.0025 0.1 ", "20 0 0.0025 0.1 ", 1,
                 "record 11, section 7: culvert channel 2 has the width 0 "},
        BadInput{"CulvertOfNegativeFirstWidth", "reti/demo.dat", "20 2 0.0025 0.1 ", "20 -2 0.0025 0.1 ", 1,
                 "record 11, section 7: culvert channel 2 has the width -2 "},
        BadInput{"CulvertEndOfNoWidthNorSlope", "reti/demo.dat", "20 2 0.0025 0.05", "20 0 0 0.05", 1,
                 "record 12, section 8: the bottom width and the bed slope are both 0: the section holds no water"},
        BadInput{"CulvertOfNegativeWidth", "reti/demo.dat", "20 2 0.0025 0.05", "20 -2 0.0025 0.05", 1,
                 "record 12, section 8: the bottom width -2 is not a width of 0 or more"},
        // The end record of a series pasted among the sections: section 2
        // would take its four values and every later value would shift.
        BadInput{"StrayEndRecord", "reti/demo.dat", "0.0 5 1.5 0.45 0.0 0.0 0.0\r\n",
                 "0.0 5 1.5 0.45 0.0 0.0 0.0\r\n-9999 -9999 -9999 -9999\r\n", 1,
                 "reti/demo.dat: records 6-7, section 2: the reach length -9999 is not a length of 0 or more"}),
    [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

TEST(IoProgram, LabelledSeriesIsReadToItsEndRecordAndADateLabelStops) {
    std::string s = crlf({"serie", "etichettata", "di prova"});
    for (int n = 1; n <= 185; ++n) s += std::to_string(n) + " 0.75\r\n";
    s += "-9999 -9999 -9999 -9999\r\n";
    {
        Folder f;
        f.edit("reti/demo.dat", "1 1 1 1 0", "1 1 1 1 1");
        f.write("contorno/DEMO/01.out", s);
        const Result r = f.run();
        ASSERT_EQ(r.status, 0) << r.err;
        // Every data record is echoed; the first trunk discharge after step 1 is the series value.
        const std::string ris = f.read("RIS/DEMO/DEMO.RIS");
        EXPECT_NE(ris.find("         185  0.750000000000000     \r\n"), std::string::npos);
        EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.PRT"))[1].substr(0, 10), "0.750E+00 ");
    }
    {
        Folder f;
        f.edit("reti/demo.dat", "1 1 1 1 0", "1 1 1 1 1");
        f.write("contorno/DEMO/01.out", crlf({"a", "b", "c", "01/03/2005 0.75"}));
        const Result r = f.run();
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("record 4 holds no value for boundary condition 1"), std::string::npos) << r.err;
    }
}

TEST(IoProgram, AStateThatIsNotANumberStopsTheRunAfterWritingWhatWasGood) {
    Folder f;
    f.edit("reti/demo.dat", "1.40 1.38 1.36", "1.40 NaN 1.36");
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
    // Time level 1 was good; level 2 was not and is not written. The
    // listing of the run that stopped is there.
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.PRT")).size(), 1u);
    EXPECT_NE(f.read("RIS/DEMO/DEMO.RIS").find("      NUMERO DI CANALI=  4\r\n"), std::string::npos);
    EXPECT_EQ(records(f.read("RIS/DEMO/Sezioni.SEZ")).back(), "-9999     -9999     -9999    -9999");
}

TEST(IoProgram, RestartCarriesItsFinalStateEvenWhenTheRunStartedWithoutOne) {
    // A first run without initial levels (IDATIN 0) still ends with a state,
    // and the restart it writes must read back with that state, or the next
    // run would take its first station record from the levels. The beds are
    // lowered by 1 m so that the zero start is still water, not a dry bed.
    Folder f;
    make_multi(f, 25, 9015);
    auto rec = records(f.read("DATI/DEMO.DAT"));
    ASSERT_EQ(rec[0], "4 2 4 3 0 0 3 1 1 1");
    rec[0] = "4 2 4 3 0 0 3 0 1 1";
    std::string dat;
    for (std::size_t i = 0; i < rec.size(); ++i) {
        if (rec[i].rfind("1.40 1.38", 0) == 0 || rec[i].rfind("0.5 0.5", 0) == 0) continue;  // items 9, 10
        if (i >= 4 && i < 4 + 15) {  // sections: bed level is the fourth value
            std::istringstream in(rec[i]);
            double v[7];
            for (double& x : v) in >> x;
            v[3] -= 1.0;
            rec[i].clear();
            for (double x : v) rec[i] += std::to_string(x) + " ";
        }
        dat += rec[i] + "\r\n";
    }
    f.write("DATI/DEMO.DAT", dat);
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can102.LIV")).size(), 15u);
    const auto restart = records(f.read("DATI/DEMO.DAT"));
    EXPECT_EQ(restart[0], "   4    2    4    3   15    0    3    1    1    1 ");
    EXPECT_EQ(restart[5], " 0 5 1.5 -0.55 0 0 0");
}
