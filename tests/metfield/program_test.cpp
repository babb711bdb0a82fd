// Whole runs of metfield in fresh copies of small working folders, with
// standard input closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/workdir.hpp"

namespace fs = std::filesystem;
using testsupport::records;
using testsupport::read_file;

namespace {

void spit(const fs::path& p, const std::vector<std::string>& recs) { testsupport::write_file(p, testsupport::crlf(recs)); }

using Outcome = testsupport::RunResult;

// A fresh copy of a working folder in which metfield runs.
struct Folder : testsupport::Workdir {
    using Workdir::Workdir;
    Outcome run() const { return Workdir::run(METFIELD_BIN); }
    // The files a run left in a folder, the folder's placeholder aside.
    std::vector<std::string> files(const std::string& sub) const
    {
        std::vector<std::string> names;
        for (const std::string& name : testsupport::listing(path(sub)))
            if (name != ".gitkeep" && fs::is_regular_file(path(sub) / name)) names.push_back(name);
        return names;
    }
};

const std::string kDaily = METFIELD_FIXTURES "/daily";
const std::string kRain = METFIELD_FIXTURES "/rain";
const std::string kDailyHead = "Data    Passo(s)          Temp. minima (\xB0" "C)     Qualit\xE0";
const char* const kHinter = "Risultatimodello/Output_Kriging/Hinterlandarea-Tmin.txt";
const char* const kVododa = "Risultatimodello/Output_Kriging/Vododa-Tmin.txt";

}  // namespace

TEST(Program, DailyFirstRunWritesGridsAndSeriesInDateListOrder)
{
    Folder f(kDaily);
    const Outcome r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The step without a valid station has no grid file.
    EXPECT_EQ(f.files("Output_Kriging"),
              (std::vector<std::string>{"02-gen-05-Tmin.txt", "03-gen-05-Tmin.txt", "04-gen-05-Tmin.txt"}));

    const std::vector<std::string> g = records(read_file(f / "Output_Kriging/02-gen-05-Tmin.txt"));
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[0], "prova   ");
    EXPECT_EQ(g[1], "          0.          0.       2000.");
    EXPECT_EQ(g[2], "     3     4");
    for (int row = 3; row < 6; ++row) EXPECT_EQ(g[row], "      7.25      7.25      7.25      7.25");  // one station
    // A minimum temperature below zero keeps its sign.
    EXPECT_EQ(records(read_file(f / "Output_Kriging/04-gen-05-Tmin.txt"))[3], "     -3.00     -3.00     -3.00     -3.00");

    for (const char* zone : {kHinter, kVododa}) {
        const std::vector<std::string> z = records(read_file(f / zone));
        ASSERT_EQ(z.size(), 6u) << zone;
        EXPECT_EQ(z[0], "           4");
        EXPECT_EQ(z[1], kDailyHead);
        EXPECT_EQ(z[2].substr(0, 19), "03-gen-05     86400");
        EXPECT_EQ(z[2].size(), 44u);
        EXPECT_EQ(z[3], "01-gen-05     86400         -9999.00       0");
        EXPECT_EQ(z[4], "02-gen-05     86400             7.25       1");
        EXPECT_EQ(z[5], "04-gen-05     86400            -3.00       1");
    }
    const std::vector<std::string> v = records(read_file(f / "temp/staz/Variogramma-Tmin.txt"));
    ASSERT_EQ(v.size(), 6u + 151u);
    EXPECT_EQ(v[0].substr(0, 24), " Varianza stimata       ");
    EXPECT_EQ(v[2].substr(0, 24), " Scala Integrale        ");
    EXPECT_EQ(v[4], "         r(m)      Variogramma(r)");
    EXPECT_EQ(v[6].substr(0, 16), "             0. ");
    EXPECT_EQ(v[156].substr(0, 16), "        300000. ");
}

TEST(Program, SecondRunMergesAndTheOldValueWins)
{
    Folder f(kDaily);
    ASSERT_EQ(f.run().status, 0);
    const std::string first_hinter = read_file(f / kHinter);
    const std::vector<std::string> before = records(first_hinter);
    spit(f / "temp/staz/Tmin.dat", {"Temperatura minima", "4 2 -99", "1.0 1.0 1.0 1.0", "9.5 9.5 9.5 9.5"});
    spit(f / "temp/Date.txt", {"", "", "05-gen-05, 02-gen-05"});
    const Outcome r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> z = records(read_file(f / kHinter));
    ASSERT_EQ(z.size(), 7u);
    EXPECT_EQ(z[0], "           5");
    EXPECT_EQ(z[1], kDailyHead);
    EXPECT_EQ(z[2], "01-gen-05     86400         -9999.00       0");
    EXPECT_EQ(z[3], "02-gen-05     86400             7.25       1");  // not 9.50
    EXPECT_EQ(z[4], before[2]);
    EXPECT_EQ(z[5], "04-gen-05     86400            -3.00       1");
    EXPECT_EQ(z[6], "05-gen-05     86400             1.00       1");
    EXPECT_FALSE(fs::exists(f / (std::string(kHinter) + ".new")));
}

// The first run has no valid station on 01-gen-05; a later run that has one
// writes its grid and fills that date in the series, while a date that holds a
// value keeps it and a later step without any station changes nothing.
TEST(Program, LaterRunFillsTheDateOfAStepWithoutStations)
{
    Folder f(kDaily);
    ASSERT_EQ(f.run().status, 0);
    const std::vector<std::string> before = records(read_file(f / kVododa));
    spit(f / "temp/staz/Tmin.dat", {"t", "4 3 -99", "-1.5 -1.5 -1.5 -1.5", "9 9 9 9", "-99 -99 -99 -99"});
    spit(f / "temp/Date.txt", {"", "", "01-gen-05 02-gen-05 03-gen-05"});
    const Outcome r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(records(read_file(f / "Output_Kriging/01-gen-05-Tmin.txt"))[3], "     -1.50     -1.50     -1.50     -1.50");
    for (const char* zone : {kHinter, kVododa}) {
        const std::vector<std::string> z = records(read_file(f / zone));
        ASSERT_EQ(z.size(), 6u) << zone;
        EXPECT_EQ(z[0], "           4") << zone;
        EXPECT_EQ(z[2], "01-gen-05     86400            -1.50       1") << zone;
        EXPECT_EQ(z[3], "02-gen-05     86400             7.25       1") << zone;  // not 9.00
        EXPECT_EQ(z[4].substr(0, 19), "03-gen-05     86400") << zone;
        EXPECT_NE(z[4].find("       1"), std::string::npos) << zone;  // not the new placeholder
        EXPECT_EQ(z[5], "04-gen-05     86400            -3.00       1") << zone;
    }
    EXPECT_EQ(records(read_file(f / kVododa))[4], before[2]);  // 03-gen-05 as the first run wrote it
}

// The zone count of the grid only bounds the codes: a large one (codes 3 and
// up belong to no written zone) changes neither the work nor the results.
TEST(Program, LargeZoneCountGivesTheSameResults)
{
    Folder small(kDaily), large(kDaily);
    spit(large / "Geometria/prova.cod", {"zona di prova", "0.0 0.0", "3 4 2000000000", "2000.0 3000.0", "1 1 2 2",
                                         "1 1 2 2", "0 1 2 2"});
    ASSERT_EQ(small.run().status, 0);
    const Outcome r = large.run();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* zone : {kHinter, kVododa}) EXPECT_EQ(read_file(large / zone), read_file(small / zone)) << zone;
}

// Only the date and value of an earlier record are read: its step length and
// quality columns come back as this run writes them.
TEST(Program, EarlierRecordsGetTheStepLengthAndQualityOfTheRun)
{
    Folder f(kDaily);
    spit(f / kHinter, {"           2", "anything", "31-dic-04   3600   5.5   7", "05-gen-05,1,12.345"});
    ASSERT_EQ(f.run().status, 0);
    const std::vector<std::string> z = records(read_file(f / kHinter));
    ASSERT_EQ(z.size(), 8u);
    EXPECT_EQ(z[0], "           6");
    EXPECT_EQ(z[1], kDailyHead);
    EXPECT_EQ(z[2], "31-dic-04     86400             5.50       1");
    EXPECT_EQ(z[7], "05-gen-05     86400            12.35       1");
}

TEST(Program, RainSeriesCarryHoursAndStepLength)
{
    Folder f(kRain);
    const Outcome r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(f.files("Output_Kriging"), (std::vector<std::string>{"01-gen-05_ore00-pio.txt", "01-gen-05_ore07-pio.txt",
                                                                    "31-dic-04_ore23-pio.txt"}));
    EXPECT_EQ(records(read_file(f / "Output_Kriging/31-dic-04_ore23-pio.txt"))[3],
              "      0.00      0.00      0.00      0.00");
    EXPECT_EQ(f.files("Risultatimodello/Output_Kriging"),
              (std::vector<std::string>{"Hinterlandarea-piogge.txt", "Vododa-piogge.txt"}));
    const std::vector<std::string> z = records(read_file(f / "Risultatimodello/Output_Kriging/Vododa-piogge.txt"));
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(z[1], "Data    Ora    Passo(s)                         Pioggia (mm)     Qualit\xE0");
    EXPECT_EQ(z[2], "31-dic-04    23:00:00       3600           0.00       1");
    EXPECT_EQ(z[3].substr(0, 32), "01-gen-05    00:00:00       3600");
    EXPECT_EQ(z[4], "01-gen-05    07:00:00       3600           2.00       1");

    // Same date, other hour: both kept, ordered by hour.
    spit(f / "temp/staz/pio.dat", {"Pioggia", "3 2 -1", "4 4 4", "5 5 5"});
    spit(f / "temp/Date.txt", {"", "", "", "", "01-gen-05 03", "01-gen-05 07"});
    ASSERT_EQ(f.run().status, 0);
    const std::vector<std::string> m = records(read_file(f / "Risultatimodello/Output_Kriging/Vododa-piogge.txt"));
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0], "           4");
    EXPECT_EQ(m[4], "01-gen-05    03:00:00       3600           4.00       1");
    EXPECT_EQ(m[5], z[4]);

    // Rain below zero (a gauge's offset, say) is written as none.
    spit(f / "temp/staz/pio.dat", {"Pioggia", "3 1 -1", "-2 -1 -1"});
    spit(f / "temp/Date.txt", {"", "", "", "", "02-gen-05 05"});
    ASSERT_EQ(f.run().status, 0);
    EXPECT_EQ(records(read_file(f / "Output_Kriging/02-gen-05_ore05-pio.txt"))[3],
              "      0.00      0.00      0.00      0.00");
    EXPECT_EQ(records(read_file(f / "Risultatimodello/Output_Kriging/Vododa-piogge.txt")).back(),
              "02-gen-05    05:00:00       3600           0.00       1");
}

// The hourly series read back their placeholders as well: a later run fills
// the hour that had no station, and only that hour of the date.
TEST(Program, LaterRainRunFillsTheHourOfAStepWithoutStations)
{
    Folder f(kRain);
    spit(f / "temp/staz/pio.dat", {"Pioggia", "3 3 -1", "0 0 0", "1.5 -1 3.5", "-1 -1 -1"});
    ASSERT_EQ(f.run().status, 0);
    const char* const vododa = "Risultatimodello/Output_Kriging/Vododa-piogge.txt";
    const std::vector<std::string> before = records(read_file(f / vododa));
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before[4], "01-gen-05    07:00:00       3600       -9999.00       0");

    spit(f / "temp/staz/pio.dat", {"Pioggia", "3 3 -1", "6 6 6", "2.5 2.5 2.5", "-1 -1 -1"});
    spit(f / "temp/Date.txt", {"", "", "", "", "01-gen-05 07", "01-gen-05 00", "01-gen-05 08"});
    const Outcome r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> z = records(read_file(f / vododa));
    ASSERT_EQ(z.size(), 6u);
    EXPECT_EQ(z[0], "           4");
    EXPECT_EQ(z[2], before[2]);
    EXPECT_EQ(z[3], before[3]);  // not 2.50
    EXPECT_EQ(z[4], "01-gen-05    07:00:00       3600           6.00       1");
    EXPECT_EQ(z[5], "01-gen-05    08:00:00       3600       -9999.00       0");
}

// Its variogram fit converges: the run says nothing.
TEST(Program, ExampleFolderRuns)
{
    Folder f(METFIELD_EXAMPLE);
    const Outcome r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(f.files("Output_Kriging").size(), 6u);
    EXPECT_EQ(f.files("Risultatimodello/Output_Kriging").size(), 2u);
}

// Failures end the run with a one-line diagnostic, a non-zero status, and
// without touching any result.
TEST(Program, FailuresStopBeforeAnyResultIsWritten)
{
    struct Case {
        const char* what;
        std::string fixture;
        std::function<void(const Folder&)> spoil;
        int status;
        std::string message;  // in the one line on stderr
        std::string out = "";  // the whole of stdout
    };
    const std::vector<Case> cases = {
        {"station counts differ", kDaily,
         [](const Folder& f) { spit(f / "temp/staz/Tmin.dat", {"t", "3 4 -99", "1 2 3"}); }, 1,
         "Metfield: station count 3 of file \"temp/staz/Tmin.dat\" differs from the 4 stations of file "
         "\"temp/staz/Stazioni-meteo.dat\"\n",
         " Il N\xB0 delle stazioni in input \xE8 diverso nei 2 file\n il programma verr\xE0 terminato\n"},
        {"two stations at one point", kDaily,
         [](const Folder& f) {
             spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1000 1000 0", "B 5000 1500 0", "C 1000 1000 0", "D 6 6 0"});
         },
         1, "stations \"A\" and \"C\" have the same x, y and elevation"},
        {"no grid folder", kDaily, [](const Folder& f) { fs::remove_all(f / "Output_Kriging"); }, 1,
         "folder \"Output_Kriging\""},
        {"no zone folder", kDaily, [](const Folder& f) { fs::remove_all(f / "Risultatimodello/Output_Kriging"); }, 1,
         "folder \"Risultatimodello/Output_Kriging\""},
        {"date that does not convert", kDaily,
         [](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "03-gen-05 01-jan-05 02-gen-05 04-gen-05"}); }, 1,
         "Metfield: date \"01-jan-05\" of step 2 cannot be converted in file \"temp/Date.txt\", record 3: the month "
         "\"jan\" is not an Italian month in lower case; a date is dd-mmm-yy: a two-digit day, the month as gen feb "
         "mar apr mag giu lug ago set ott nov dic, a two-digit year (98 for 1998 to 97 for 2097), e.g. 07-mar-05\n"},
        // Days past the end of their month would take the day number of
        // another date (29-feb-01 that of 01-mar-01).
        {"date that does not exist", kDaily,
         [](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "03-gen-05", "01-gen-05 29-feb-01", "04-gen-05"}); },
         1, "Metfield: date \"29-feb-01\" of step 3 does not exist (feb 2001 has 28 days) in file \"temp/Date.txt\", "
            "record 4\n"},
        {"rain date that does not exist", kRain,
         [](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "", "", "31-dic-04 23", "31-apr-05 07", "01-gen-05 08"}); },
         1, "date \"31-apr-05\" of step 2 does not exist (apr 2005 has 30 days) in file \"temp/Date.txt\", record 6"},
        {"rain hour that does not convert", kRain,
         [](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "", "", "31-dic-04 23", "01-gen-05 7", "01-gen-05 08"}); },
         1, "Metfield: date \"01-gen-05\" hour \"7\" of step 2 cannot be converted in file \"temp/Date.txt\", record 6: "
            "an hour is two digits, 00 to 23 (07, not 7)\n"},
        {"variable code", kDaily,
         [](const Folder& f) { spit(f / "temp/input-kriging.txt", {"", "'temp/staz'", "", "", "8", "", "prova"}); }, 1,
         "variable code 8"},
        {"one zone", kDaily,
         [](const Folder& f) {
             spit(f / "Geometria/prova.cod", {"t", "0 0", "1 2 1", "100 100", "1 1"});
         },
         1, "zone count 1"},
        {"zone without cells", kDaily,
         [](const Folder& f) { spit(f / "Geometria/prova.cod", {"t", "0 0", "1 2 2", "100 100", "1 3"}); }, 1,
         "no cell of zone 2 (Vododa)"},
        {"value that is not a number", kDaily,
         [](const Folder& f) {
             std::string s = read_file(f / "temp/staz/Tmin.dat");
             const auto k = s.find('\n', s.find('\n', s.find('\n') + 1) + 1);  // start of the second step
             s.insert(k + 1, "NaN ");
             testsupport::write_file(f / "temp/staz/Tmin.dat", s);
         },
         1, "Metfield: minimum temperature nan of station 3 \"C\" at step 1 is not a finite number in file "
            "\"temp/staz/Tmin.dat\", record 4\n"},
        // A wrong missing-value code: the value would enter the grids as data.
        {"value outside its range", kDaily,
         [](const Folder& f) { spit(f / "temp/staz/Tmin.dat", {"t", "4 2 -999", "1 2 3 4", "5 -9999 -999 -999"}); }, 1,
         "Metfield: minimum temperature -9999 of station 2 \"B\" at step 2 is outside -90..60 deg C (missing-value "
         "code -999) in file \"temp/staz/Tmin.dat\", record 4\n"},
        // A step's read goes on over records: the record named is the value's.
        {"value outside its range on a continued record", kDaily,
         [](const Folder& f) { spit(f / "temp/staz/Tmin.dat", {"t", "4 2 -99", "1 2", "3 4", "5 6", "7", "61"}); }, 1,
         "station 4 \"D d\" at step 2 is outside -90..60 deg C (missing-value code -99) in file \"temp/staz/Tmin.dat\", "
         "record 7\n"},
        // A coordinate that is not finite made LAPACK write outside its arrays.
        {"station x not a number", kDaily,
         [](const Folder& f) {
             spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1000 1000 0", "B NaN 1500 0", "C 2500 6000 0", "D 6 6 0"});
         },
         1, "Metfield: x nan of station 2 \"B\" is not a finite number in file \"temp/staz/Stazioni-meteo.dat\", record 3\n"},
        {"station elevation infinite on a continued record", kDaily,
         [](const Folder& f) {
             spit(f / "temp/staz/Stazioni-meteo.dat",
                  {"4", "A 1000 1000 0", "B 5000 1500 0", "C 2500", "6000", "-Inf", "D 6 6 0"});
         },
         1, "Metfield: elevation -inf of station 3 \"C\" is not a finite number in file \"temp/staz/Stazioni-meteo.dat\", "
            "record 6\n"},
        // Finite values whose squared differences overflow single precision
        // used to reach LAPACK as a system of infinities and corrupt memory.
        // (Rain has no lower bound: only its values can still be so large.)
        {"values too large for the variogram", kRain,
         [](const Folder& f) { spit(f / "temp/staz/pio.dat", {"t", "3 1 -1", "-3e19 1 2"}); }, 1,
         "Metfield: variogram of \"temp/staz/pio.dat\": the estimated variance is infinite, the squared "
         "differences of its station values exceed single precision\n"},
        {"no stations", kDaily, [](const Folder& f) { spit(f / "temp/staz/Stazioni-meteo.dat", {"0"}); }, 1,
         "station count 0"},
        {"fewer dates than steps", kDaily, [](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "01-gen-05"}); }, 2,
         "end of file"},
        {"short station list", kDaily, [](const Folder& f) { spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1 1 0"}); },
         2, "end of file"},
        // Counts far beyond what the files hold end at the file's end, quickly,
        // without first claiming memory for them.
        {"huge station count", kDaily,
         [](const Folder& f) { spit(f / "temp/staz/Stazioni-meteo.dat", {"2000000000", "A 1 1 0"}); }, 2,
         "end of file"},
        {"huge step count", kDaily,
         [](const Folder& f) { spit(f / "temp/staz/Tmin.dat", {"t", "4 2000000000 -99", "1 2 3 4"}); }, 2,
         "end of file"},
        {"huge grid", kDaily,
         [](const Folder& f) { spit(f / "Geometria/prova.cod", {"t", "0 0", "100000 100000 2", "1 1", "1 2"}); }, 2,
         "end of file"},
    };
    for (const Case& c : cases) {
        Folder f(c.fixture);
        c.spoil(f);
        const Outcome r = f.run();
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        if (fs::exists(f / "Output_Kriging")) {
            EXPECT_TRUE(f.files("Output_Kriging").empty()) << c.what;
        }
        if (fs::exists(f / "Risultatimodello/Output_Kriging")) {
            EXPECT_TRUE(f.files("Risultatimodello/Output_Kriging").empty()) << c.what;
        }
        for (const std::string& name : f.files("temp/staz")) EXPECT_NE(name.rfind("Variogramma-", 0), 0u) << c.what;
    }
}

// A bad earlier series stops the run before any file is written, and leaves
// both earlier series as they were.
TEST(Program, BadEarlierSeriesLeavesTheHistoryIntact)
{
    struct Case {
        const char* what;
        std::vector<std::string> vododa;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"date", {"           2", "head", "01-gen-05     86400   1.00    1", "31-xyz-05     86400   2.00    1"}, 1,
         "date \"31-xyz-05\" cannot be converted in file \"" + std::string(kVododa) + "\", record 4"},
        {"date that does not exist",
         {"           2", "head", "01-gen-05     86400   1.00    1", "31-apr-05     86400   2.00    1"}, 1,
         "Metfield: date \"31-apr-05\" does not exist (apr 2005 has 30 days) in file \"" + std::string(kVododa) +
             "\", record 4\n"},
        {"fewer records than announced", {"           3", "head", "01-gen-05     86400   1.00    1"}, 2, "end of file"},
        {"negative count", {"          -1", "head"}, 1, "record count -1"},
    };
    for (const Case& c : cases) {
        Folder f(kDaily);
        spit(f / kHinter, {"           1", "head", "01-gen-05     86400   1.00    1"});
        spit(f / kVododa, c.vododa);
        const std::string hinter = read_file(f / kHinter), vododa = read_file(f / kVododa);
        const Outcome r = f.run();
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(read_file(f / kHinter), hinter) << c.what;
        EXPECT_EQ(read_file(f / kVododa), vododa) << c.what;
        EXPECT_TRUE(f.files("Output_Kriging").empty()) << c.what;
        EXPECT_FALSE(fs::exists(f / "temp/staz/Variogramma-Tmin.txt")) << c.what;
    }
}

// The fixture's last step holds one station at -3.0: the temperatures keep
// it, radiation (no lower bound, as a sensor's offset may read below 0) writes
// 0, and the humidities and wind speed, which no station reports below 0,
// refuse it; with 3.0 there they run.
TEST(Program, EveryDailyVariableHasItsFilesTitleAndFloor)
{
    const struct {
        int code;
        const char* word;
        const char* title;
        const char* refusal;  // of -3.0, when refused
    } vars[] = {{2, "Tmax", "Temp. massima (\xB0" "C)", nullptr},
                {3, "Tmin", "Temp. minima (\xB0" "C)", nullptr},
                {4, "Rtot", "Radiazione (MJ/m2)", nullptr},
                {5, "URmax", "UR massima (%)", "maximum relative humidity -3 of station 2 \"B\" at step 4 is outside 0..110 %"},
                {6, "URmin", "UR minima (%)", "minimum relative humidity -3 of station 2 \"B\" at step 4 is outside 0..110 %"},
                {7, "vv2m", "Vento a 2 m (m/s)", "wind speed at 2 m -3 of station 2 \"B\" at step 4 is outside 0..100 m/s"}};
    for (const auto& v : vars) {
        Folder f(kDaily);
        spit(f / "temp/input-kriging.txt", {"", "temp\\staz", "", "", std::to_string(v.code), "", "prova"});
        const fs::path series = f / (std::string("temp/staz/") + v.word + ".dat");
        if (v.code != 3) fs::rename(f / "temp/staz/Tmin.dat", series);
        double last = -3.0;
        if (v.refusal) {
            const Outcome refused = f.run();
            EXPECT_EQ(refused.status, 1) << v.word;
            EXPECT_EQ(refused.err, "Metfield: " + std::string(v.refusal) + " (missing-value code -99) in file \"temp\\staz/" +
                                       v.word + ".dat\", record 7\n")
                << v.word;
            EXPECT_TRUE(f.files("Output_Kriging").empty()) << v.word;
            std::string text = read_file(series);
            text.replace(text.find("-3.0"), 4, "3.0");
            testsupport::write_file(series, text);
            last = 3.0;
        }
        const Outcome r = f.run();
        ASSERT_EQ(r.status, 0) << v.word << r.err;
        EXPECT_TRUE(fs::exists(f / (std::string("Output_Kriging/02-gen-05-") + v.word + ".txt"))) << v.word;
        EXPECT_TRUE(fs::exists(f / (std::string("temp/staz/Variogramma-") + v.word + ".txt"))) << v.word;
        const std::vector<std::string> z =
            records(read_file(f / (std::string("Risultatimodello/Output_Kriging/Vododa-") + v.word + ".txt")));
        ASSERT_GE(z.size(), 2u) << v.word;
        const std::string title = v.title;
        EXPECT_EQ(z[1], "Data    Passo(s)  " + std::string(2 + 23 - title.size(), ' ') + title + "     Qualit\xE0")
            << v.word;
        const std::string shown = last > 0 ? " 3.00" : v.code == 2 || v.code == 3 ? "-3.00" : " 0.00";
        const std::string cell = "     " + shown;
        EXPECT_EQ(records(read_file(f / (std::string("Output_Kriging/04-gen-05-") + v.word + ".txt")))[3],
                  cell + cell + cell + cell)
            << v.word;
        EXPECT_EQ(z.back(), "04-gen-05     86400            " + shown + "       1") << v.word;
    }
}

// Each variable's range holds at its ends and refuses just beyond them; rain
// and radiation take any value below theirs, and the missing-value code itself
// is never checked.
TEST(Program, StationValuesMustLieInTheRangeOfTheirVariable)
{
    struct Case {
        int code;
        const char* word;
        std::string values;  // of the one step, missing-value code -9999
        const char* refusal;  // nullptr: the run goes on
    };
    const std::vector<Case> cases = {
        {2, "Tmax", "60 -90 -9999 12", nullptr},
        {2, "Tmax", "60.01 -90 -9999 12", "maximum temperature 60.01 of station 1 \"A\" at step 1 is outside -90..60 deg C"},
        {3, "Tmin", "1 -90.5 2 3", "minimum temperature -90.5 of station 2 \"B\" at step 1 is outside -90..60 deg C"},
        {4, "Rtot", "60 -2.5 0 -9999", nullptr},
        {4, "Rtot", "1 2 60.1 3", "total radiation 60.1 of station 3 \"C\" at step 1 is above 60 MJ/m2 per day"},
        {5, "URmax", "110 0 -9999 50", nullptr},
        {5, "URmax", "110.5 0 50 50", "maximum relative humidity 110.5 of station 1 \"A\" at step 1 is outside 0..110 %"},
        {6, "URmin", "10 -0.1 50 50", "minimum relative humidity -0.1 of station 2 \"B\" at step 1 is outside 0..110 %"},
        {7, "vv2m", "100 0 3 -9999", nullptr},
        {7, "vv2m", "1 2 3 100.1", "wind speed at 2 m 100.1 of station 4 \"D d\" at step 1 is outside 0..100 m/s"},
        {7, "vv2m", "1 inf 3 4", "wind speed at 2 m inf of station 2 \"B\" at step 1 is not a finite number"},
        {1, "pio", "500 -4 -9999", nullptr},
        {1, "pio", "500.5 -4 -9999", "rain 500.5 of station 1 \"A\" at step 1 is above 500 mm per hour"},
        {1, "pio", "1 -inf 2", "rain -inf of station 2 \"B\" at step 1 is not a finite number"},
    };
    for (const Case& c : cases) {
        const bool rain = c.code == 1;
        Folder f(rain ? kRain : kDaily);
        spit(f / "temp/input-kriging.txt", {"", "'temp/staz'", "", "", std::to_string(c.code), "", "prova"});
        if (!rain) fs::remove(f / "temp/staz/Tmin.dat");
        spit(f / (std::string("temp/staz/") + c.word + ".dat"), {"t", rain ? "3 1 -9999" : "4 1 -9999", c.values});
        spit(f / "temp/Date.txt", rain ? std::vector<std::string>{"", "", "", "", "01-gen-05 07"}
                                       : std::vector<std::string>{"", "", "01-gen-05"});
        const Outcome r = f.run();
        const std::string id = std::string(c.word) + " " + c.values;
        if (!c.refusal) {
            EXPECT_EQ(r.status, 0) << id << "\n" << r.err;
            EXPECT_EQ(f.files("Output_Kriging").size(), 1u) << id;
            continue;
        }
        EXPECT_EQ(r.status, 1) << id;
        EXPECT_EQ(r.err.rfind("Metfield: " + std::string(c.refusal), 0), 0u) << id << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("in file \"temp/staz/") + c.word + ".dat\", record 3\n"), std::string::npos)
            << id << "\n" << r.err;
        EXPECT_TRUE(f.files("Output_Kriging").empty()) << id;
        EXPECT_FALSE(fs::exists(f / (std::string("temp/staz/Variogramma-") + c.word + ".txt"))) << id;
    }
}

// Points are cell corners counted from the origin (x by DX, y by DY) and the
// file's first row is the farthest from the origin: a station standing on a
// point gives its own value at that point's place in the file.
TEST(Program, StationsOnGridPointsComeBackAtTheirCells)
{
    Folder f(kDaily);
    spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1000 1000 0", "B 6000 0 0", "C 0 6000 0", "D 4000 3000 0"});
    ASSERT_EQ(f.run().status, 0);
    const std::vector<std::string> g = records(read_file(f / "Output_Kriging/03-gen-05-Tmin.txt"));
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[3].substr(0, 10), "      1.50");   // C: y = 6000, x = 0
    EXPECT_EQ(g[4].substr(20, 10), "      4.00");  // D: y = 3000, x = 4000
    EXPECT_EQ(g[5].substr(30, 10), "      3.00");  // B: y = 0, x = 6000
}

TEST(Program, StationsTooCloseForTheCovarianceStopTheRunAtTheirStep)
{
    Folder f(kDaily);
    spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1000 1000 0", "B 5000 1500 0", "C 1000.01 1000 0", "D 6 6 0"});
    const Outcome r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("kriging system of step 1 (date \"03-gen-05\") is singular: stations \"A\" and \"C\""), std::string::npos)
        << r.err;
    EXPECT_TRUE(f.files("Output_Kriging").empty());
    EXPECT_TRUE(f.files("Risultatimodello/Output_Kriging").empty());
}

// Every fall-back of the variogram fit is one warning on standard error; the
// run goes on with the values the warning names.
TEST(Program, VariogramFitFallBacksWarnAndTheRunGoesOn)
{
    struct Case {
        const char* what;
        std::vector<std::string> stations, series, dates;
        std::string warning;  // the whole of standard error
        const char* variance;
        const char* scale;
    };
    const std::string head = "Metfield: warning: variogram fit of \"temp/staz/Tmin.dat\": ";
    const std::vector<Case> cases = {
        {"no retained step",
         {},
         {"t", "4 2 -99", "0 0 0 0", "-99 -99 -99 -99"},
         {"", "", "01-gen-05 02-gen-05"},
         head + "the experimental variogram is 0 in every class (no step holds a value other than 0 and the "
                "missing-value code), so the fitted sill is 0; estimated variance 1 used instead, integral scale "
                "100500 m\n",
         " Varianza stimata          1.00000000000000     ",
         " Scala Integrale           100500.000000000     "},
        {"values equal at every station",
         {},
         {"t", "4 2 -99", "2.5 2.5 2.5 2.5", "-4 -4 -99 -4"},
         {"", "", "01-gen-05 02-gen-05"},
         head + "the experimental variogram is 0 in every class (no two stations of one step differ in value), so "
                "the fitted sill is 0; estimated variance 1 used instead, integral scale 100500 m\n",
         " Varianza stimata          1.00000000000000     ",
         " Scala Integrale           100500.000000000     "},
        // Values that grow along a line across 270 km: the variogram keeps
        // rising, and the fit function is negative over the whole search.
        {"trend",
         {"4", "A 0 0 0", "B 90000 0 0", "C 180000 0 0", "D 270000 0 0"},
         {"t", "4 1 -99", "1 10 19 28"},
         {"", "", "01-gen-05"},
         head + "no integral scale found, the fit function has one sign at 1000, 100500 and 200000 m; integral "
                "scale 20000 m used instead (the estimated variance is the sill at 100500 m, 28.25698)\n",
         " Varianza stimata          28.2569746410814     ",
         " Scala Integrale           20000.0000000000     "},
    };
    for (const Case& c : cases) {
        Folder f(kDaily);
        if (!c.stations.empty()) spit(f / "temp/staz/Stazioni-meteo.dat", c.stations);
        spit(f / "temp/staz/Tmin.dat", c.series);
        spit(f / "temp/Date.txt", c.dates);
        const Outcome r = f.run();
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.warning) << c.what;
        const std::vector<std::string> v = records(read_file(f / "temp/staz/Variogramma-Tmin.txt"));
        ASSERT_GE(v.size(), 3u) << c.what;
        EXPECT_EQ(v[0], c.variance) << c.what;
        EXPECT_EQ(v[2], c.scale) << c.what;
        EXPECT_FALSE(f.files("Output_Kriging").empty()) << c.what;
        EXPECT_TRUE(fs::exists(f / kVododa)) << c.what;
    }
}


// Station coordinates in another unit than the grid's leave every grid point
// at about the mean of the stations: one warning when no station lies within
// the grid's extent enlarged by that extent on every side; the run and its
// results go on as before.
TEST(Program, StationsFarFromTheGridWarnOnce)
{
    const std::string far = "Metfield: warning: no station of file ";
    struct Case {
        const char* what;
        std::string fixture;
        std::function<void(const Folder&)> change;
        std::string warning;  // a line of standard error; empty: no such line
    };
    const std::vector<Case> cases = {
        {"stations in km, grid in m", METFIELD_EXAMPLE,
         [](const Folder& f) {
             spit(f / "temp/stazioni/Stazioni-meteo.dat",
                  {"6", "Marina 751.2 5031.5 0", "Ponte 756.3 5032.2 0", "Chiusa 761.8 5033.9 0",
                   "Fornace 753.4 5038.7 0", "Boscone 759.9 5040.1 0", "Idrovora 764.2 5036.6 0"});
         },
         far + "\"temp/stazioni/Stazioni-meteo.dat\" lies near the grid of file \"Geometria/bacino.cod\": the stations "
               "lie in x 751.2..764.2, y 5031.5..5040.1, the grid points in x 750000..764000, y 5030000..5041000; none "
               "lies within that extent enlarged by itself on every side (x 736000..778000, y 5019000..5052000), so "
               "every grid point takes about the mean of the stations: are both files in metres?\n"},
        {"grid in km, stations in m", METFIELD_EXAMPLE,
         [](const Folder& f) {
             testsupport::replace_once(f / "Geometria/bacino.cod", "750000.0 5030000.0", "750.0 5030.0");
             testsupport::replace_once(f / "Geometria/bacino.cod", "1000.0 1000.0", "1.0 1.0");
         },
         far + "\"temp/stazioni/Stazioni-meteo.dat\" lies near the grid of file \"Geometria/bacino.cod\": the stations "
               "lie in x 751200..764200, y 5031500..5040100, the grid points in x 750..764, y 5030..5041; none lies "
               "within that extent enlarged by itself on every side (x 736..778, y 5019..5052), so every grid point "
               "takes about the mean of the stations: are both files in metres?\n"},
        // The fixture's points span 0..6000 m both ways: up to 12000 m is near.
        {"one station at the edge of the enlarged extent", kDaily,
         [](const Folder& f) {
             spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 12000 -6000 0", "B 90000 0 0", "C 0 90000 0", "D 90000 90000 0"});
         },
         ""},
        {"every station just beyond it", kDaily,
         [](const Folder& f) {
             spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 12000.5 -6000 0", "B 90000 0 0", "C 0 90000 0", "D 90000 90000 0"});
         },
         far + "\"temp/staz/Stazioni-meteo.dat\" lies near the grid of file \"Geometria/prova.cod\": the stations lie in "
               "x 0..90000, y -6000..90000, the grid points in x 0..6000, y 0..6000; none lies within that extent "
               "enlarged by itself on every side (x -6000..12000, y -6000..12000), so every grid point takes about "
               "the mean of the stations: are both files in metres?\n"},
        // A grid of one row has no extent along y: one spacing stands for it.
        {"one-row grid, a station one spacing off the row", kDaily,
         [](const Folder& f) {
             spit(f / "Geometria/prova.cod", {"t", "0 0", "1 4 2", "2000 3000", "1 1 2 2"});
             spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1000 3000 0", "B 90000 0 0", "C 0 90000 0", "D 90000 90000 0"});
         },
         ""},
    };
    for (const Case& c : cases) {
        Folder f(c.fixture);
        c.change(f);
        const Outcome r = f.run();
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_FALSE(f.files("Output_Kriging").empty()) << c.what;
        std::vector<std::string> lines;
        for (std::size_t a = 0, b; (b = r.err.find('\n', a)) != std::string::npos; a = b + 1)
            if (r.err.compare(a, far.size(), far) == 0) lines.push_back(r.err.substr(a, b + 1 - a));
        if (c.warning.empty())
            EXPECT_TRUE(lines.empty()) << c.what << "\n" << r.err;
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.warning}) << c.what << "\n" << r.err;
    }
}

// The series header is station count, step count and missing-value code. A
// header without its code took the first station value for it and ended on
// "end of file"; it is refused naming what the header record lacks. A header
// spread over two records still reads as before.
TEST(Program, SeriesHeaderWithoutItsMissingValueCodeSaysWhatIsMissing)
{
    const std::string tail = ": the series header is the station count, the step count and the missing-value code, "
                             "all three in that record\n";
    struct Case {
        const char* what;
        std::vector<std::string> series;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"no missing-value code", {"t", "4 4", "-99 -99 -99 -99", "7.25 -99 -99 -99", "1.5 2 3 4", "-99 -3 -99 -99"},
         "Metfield: record 2 of file \"temp/staz/Tmin.dat\" holds the station count 4 and the step count 4 but no "
         "missing-value code" + tail},
        {"no missing-value code, nothing after the header", {"t", "4 4"},
         "Metfield: record 2 of file \"temp/staz/Tmin.dat\" holds the station count 4 and the step count 4 but no "
         "missing-value code" + tail},
        {"station count alone", {"t", "4", "-99 -99 -99 -99", "7.25 -99 -99 -99", "1.5 2 3 4", "-99 -3 -99 -99"},
         "Metfield: record 2 of file \"temp/staz/Tmin.dat\" holds the station count 4 but no step count and no "
         "missing-value code" + tail},
        {"a step count of whole numbers taken from the steps", {"t", "4", "2 -99 -99 -99", "7 -99 -99 -99"},
         "Metfield: record 2 of file \"temp/staz/Tmin.dat\" holds the station count 4 but no step count and no "
         "missing-value code" + tail},
    };
    for (const Case& c : cases) {
        Folder f(kDaily);
        spit(f / "temp/staz/Tmin.dat", c.series);
        const Outcome r = f.run();
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_TRUE(f.files("Output_Kriging").empty()) << c.what;
        EXPECT_FALSE(fs::exists(f / "temp/staz/Variogramma-Tmin.txt")) << c.what;
    }

    Folder one(kDaily), two(kDaily);
    std::vector<std::string> series = records(read_file(one / "temp/staz/Tmin.dat"));
    ASSERT_EQ(series[1], "4 4 -99");
    series[1] = "4 4";
    series.insert(series.begin() + 2, "-99");
    spit(two / "temp/staz/Tmin.dat", series);
    ASSERT_EQ(one.run().status, 0);
    const Outcome r = two.run();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* zone : {kHinter, kVododa}) EXPECT_EQ(read_file(two / zone), read_file(one / zone)) << zone;
}

// Input quoted in a message is shown as the run-time shows it: control bytes
// escaped, never raw on the console.
TEST(Program, MessagesShowControlBytesOfTheInputEscaped)
{
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::string fixture;
        std::function<void(const Folder&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"date", kDaily,
         [&](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "03-gen-05 01-g" + nul + "n-05 02-gen-05 04-gen-05"}); },
         "Metfield: date \"01-g\\x00n-05\" of step 2 cannot be converted in file \"temp/Date.txt\", record 3: the month "
         "\"g\\x00n\" is not an Italian month in lower case; "},
        {"rain hour", kRain,
         [&](const Folder& f) { spit(f / "temp/Date.txt", {"", "", "", "", "31-dic-04 23", "01-gen-05 0\x01", "01-gen-05 08"}); },
         "Metfield: date \"01-gen-05\" hour \"0\\x01\" of step 2 cannot be converted"},
        {"separator of a date that converts", kDaily,
         [&](const Folder& f) {
             spit(f / "temp/Date.txt", {"", "", "03-gen-05 01-gen-05 02-gen-05 04-gen-05"});
             spit(f / "temp/staz/Stazioni-meteo.dat", {"4", "A 1000 1000 0", "B 5000 1500 0", "C 1000.01 1000 0", "D 6 6 0"});
             testsupport::replace_once(f / "temp/Date.txt", "03-gen-05", "03\x1bgen-05");
         },
         "Metfield: kriging system of step 1 (date \"03\\x1Bgen-05\") is singular: stations \"A\" and \"C\""},
        {"station names", kDaily,
         [&](const Folder& f) {
             spit(f / "temp/staz/Stazioni-meteo.dat",
                  {"4", "'A" + nul + "' 1000 1000 0", "B 5000 1500 0", "'C\x7f' 1000 1000 0", "D 6 6 0"});
         },
         "Metfield: stations \"A\\x00\" and \"C\\x7F\" have the same x, y and elevation"},
        {"station folder", kDaily,
         [&](const Folder& f) {
             spit(f / "temp/input-kriging.txt", {"", "'temp/st\x02z'", "", "", "3", "", "prova"});
             fs::rename(f / "temp/staz", f / "temp/st\x02z");
             spit(f / "temp/st\x02z/Tmin.dat", {"t", "3 4 -99", "1 2 3"});
         },
         "Metfield: station count 3 of file \"temp/st\\x02z/Tmin.dat\" differs from the 4 stations of file "
         "\"temp/st\\x02z/Stazioni-meteo.dat\"\n"},
    };
    for (const Case& c : cases) {
        Folder f(c.fixture);
        c.spoil(f);
        const Outcome r = f.run();
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char b) { return (unsigned char)b < 0x20 && b != '\n'; }), 0)
            << c.what;
    }
}

// Rain has no lower bound, so a station may report an extreme negative value;
// the fields of the grid, the zone series and the variogram report then keep
// their width with fewer decimals, and the zone series still reads back.
TEST(Program, ExtremeValuesKeepTheWidthOfEveryField)
{
    Folder f(kRain);
    spit(f / "temp/staz/pio.dat", {"p", "3 1 -1", "-1e9 500 500"});
    spit(f / "temp/Date.txt", {"", "", "", "", "01-gen-05 07"});
    ASSERT_EQ(f.run().status, 0);
    const std::vector<std::string> g = records(read_file(f / "Output_Kriging/01-gen-05_ore07-pio.txt"));
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[3], "      0.00      0.0024780948.058645548.0");
    EXPECT_EQ(g[4], "      0.00      0.00      0.0033350620.0");
    const char* const vododa = "Risultatimodello/Output_Kriging/Vododa-piogge.txt";
    EXPECT_EQ(records(read_file(f / vododa))[2], "01-gen-05    07:00:00       3600    19462854.00       1");

    // An earlier value beyond F12.2 is written back with one decimal, which
    // the next run reads back in its turn.
    spit(f / vododa, {"1", "h", "31-dic-04 23:00:00 3600 9876543210 1"});
    ASSERT_EQ(f.run().status, 0);
    const std::string merged = read_file(f / vododa);
    EXPECT_EQ(records(merged)[2], "31-dic-04    23:00:00       3600   9876543488.0       1");
    ASSERT_EQ(f.run().status, 0);
    EXPECT_EQ(read_file(f / vododa), merged);

    // The variogram of values 1e5 apart is beyond 7 decimals in 15 characters.
    spit(f / "temp/staz/pio.dat", {"p", "3 1 -1", "-1e5 500 500"});
    ASSERT_EQ(f.run().status, 0);
    const std::vector<std::string> v = records(read_file(f / "temp/staz/Variogramma-pio.txt"));
    ASSERT_EQ(v.size(), 157u);
    EXPECT_EQ(v[6], "             0.       0.0000000");
    EXPECT_EQ(v[9], "          6000. 3366749952.0000");
    for (std::size_t i = 6; i < v.size(); ++i) EXPECT_EQ(v[i].find('*'), std::string::npos) << v[i];
}
