// Grid rows, zone means, the grid file layout, day numbers and the zone-series
// merge.
#include "metfield.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "support/workdir.hpp"

using namespace metfield;
namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::records;

namespace {

// Builds a 3-row, 2-column grid whose codes are listed in file order, so row 0 of the code vector
// is the row farthest from the origin; each code from 1 to nsb marks a zone cell and code 0 marks
// a cell outside every zone.
ZoneGrid small_grid()
{
    ZoneGrid g;
    g.name = "lagunaovest_griglia";
    g.x0 = 1000;
    g.y0 = 2000;
    g.dx = g.dy = 500;
    g.nrow = 3;
    g.ncol = 2;
    g.nsb = 3;
    g.code = {1, 2, 2, 2, 0, 1};  // first record: the row farthest from the origin
    return g;
}

}  // namespace

// Negatives are floored only for variables that cannot be negative;
// non-numbers are 0 for every variable, and no cell is written as -0.
TEST(Grid, FirstRowIsTheFarthestFromTheOriginAndBadValuesAreZero)
{
    const ZoneGrid g = small_grid();
    // Field in point order: row through the origin first.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rows of two in point order are (1, -2.5), (3, NaN) and (-1e-60, -0); the grid wants them
    // reversed. -1e-60 underflows to a negative zero float and must come out as +0, the NaN
    // becomes 0, and -2.5 is kept only when keep_sign is set.
    const std::vector<double> field = {1.0, -2.5, 3.0, nan, -1.0e-60, -0.0};
    const struct {
        bool keep_sign;
        std::vector<float> want;
    } cases[] = {
        {false, {0.0f, 0.0f, 3.0f, 0.0f, 1.0f, 0.0f}},
        {true, {0.0f, 0.0f, 3.0f, 0.0f, 1.0f, -2.5f}},
    };
    for (const auto& c : cases) {
        // Every cell is prefilled with 99, so a cell that field_to_grid skipped would show up as
        // 99 instead of its value.
        std::vector<float> grid(6, 99.0f);
        field_to_grid(g, field, grid, c.keep_sign);
        EXPECT_EQ(grid, c.want) << c.keep_sign;
        // EXPECT_EQ cannot tell -0 from +0 because the two compare equal, so the sign bit of each
        // zero cell is checked separately.
        for (float v : grid) {
            if (v == 0.0f) {
                EXPECT_FALSE(std::signbit(v)) << c.keep_sign;
            }
        }
    }
}

TEST(Grid, OnlyTemperaturesKeepTheirSign)
{
    // Checks every variable code from 1 to kVariables, so a code added later must also be decided
    // here.
    for (int code = 1; code <= kVariables; ++code) EXPECT_EQ(keeps_sign(code), code == 2 || code == 3) << code;
}

TEST(Grid, ZoneMeansAverageTheCellsOfEachCode)
{
    const ZoneGrid g = small_grid();
    // With codes {1,2,2,2,0,1}, zone 1 takes cells 0 and 5, giving (1.5 + 0.25) / 2 = 0.875, and
    // zone 2 takes 2, 4 and 6, giving 4. The 100 lies in a cell of code 0 and counts in no mean.
    const std::vector<float> grid = {1.5f, 2.0f, 4.0f, 6.0f, 100.0f, 0.25f};
    // mean[k] holds the mean of code k + 1; its size matches nsb.
    std::vector<float> mean(3);
    zone_means(g, grid, mean);
    EXPECT_EQ(mean[0], (1.5f + 0.25f) / 2.0f);
    EXPECT_EQ(mean[1], 4.0f);
    EXPECT_EQ(mean[2], 0.0f);  // no cell of code 3
}

TEST(Grid, FileHeaderAndRowsOf851Values)
{
    const testsupport::Workdir dir;
    // A row is written at most 851 values to a record. The width 852 makes each row spill one
    // value into a second record, while 2 and 851 fit in one.
    for (int ncol : {2, 851, 852}) {
        ZoneGrid g = small_grid();
        g.ncol = ncol;
        g.nrow = 2;
        g.code.assign(std::size_t(2 * ncol), 1);
        std::vector<float> grid(std::size_t(2 * ncol));
        // Each value is its index times 0.125, so the value's position in the file can be traced
        // from the number printed.
        for (int k = 0; k < 2 * ncol; ++k) grid[k] = float(k) * 0.125f;
        const fs::path path = dir / "grid.txt";
        std::string buffer;
        write_grid_file(41, path.string(), g, grid, buffer);
        const std::vector<std::string> rec = records(read_file(path));
        const std::size_t per_row = ncol <= 851 ? 1 : 2;
        // The three header records hold the name, the origin with the spacing, and the counts;
        // they are followed by one or two records per row.
        ASSERT_EQ(rec.size(), 3 + 2 * per_row) << ncol;
        // The name is cut to its first 8 characters.
        EXPECT_EQ(rec[0], "lagunaov");
        // x0, y0 and dx are each written in 12 columns with a trailing point and no decimals; dy
        // is not written.
        EXPECT_EQ(rec[1], "       1000.       2000.        500.");
        // The second field is ncol written as a six-column integer.
        EXPECT_EQ(rec[2], "     2" + rt::edit::I(ncol, 6));
        EXPECT_EQ(rec[3].size(), std::size_t(std::min(ncol, 851) * 10));
        EXPECT_EQ(rec[3].substr(0, 20), "      0.00      0.13");  // 0.125: tie away from zero
        if (per_row == 2) {
            // With 852 columns the second record of the first row holds only the value at index
            // 851, and the second row starts at index 852.
            EXPECT_EQ(rec[4], rt::edit::F(851 * 0.125, 10, 2));
            EXPECT_EQ(rec[5].substr(0, 10), rt::edit::F(852 * 0.125, 10, 2));
        }
    }
}

TEST(Grid, FileNames)
{
    // Rain names carry the hour as _oreHH. The daily name has no hour, so an empty Hour is passed.
    EXPECT_EQ(grid_file_name(Date("01-gen-05"), Hour("07"), "pio", true), "Output_Kriging/01-gen-05_ore07-pio.txt");
    EXPECT_EQ(grid_file_name(Date("01-gen-05"), Hour(), "URmax", false), "Output_Kriging/01-gen-05-URmax.txt");
    // For rain the series file takes the word "piogge" instead of the variable's own word.
    EXPECT_EQ(zone_series_name("Hinterlandarea", "pio", true),
              "Risultatimodello/Output_Kriging/Hinterlandarea-piogge.txt");
    EXPECT_EQ(zone_series_name("Vododa", "Tmin", false), "Risultatimodello/Output_Kriging/Vododa-Tmin.txt");
}

TEST(DayNumber, TableOfDates)
{
    struct Case {
        const char* date;
        const char* hour;
        float day;
    } cases[] = {
        {"01-gen-98", "NN", 1.0f},    {"31-dic-98", "NN", 365.0f}, {"01-gen-99", "NN", 366.0f},
        {"01-mar-00", "NN", 791.0f},  {"01-mar-00", "12", 791.5f}, {"29-feb-96", "NN", 0},  // 2096
        {"31-dic-97", "23", 0},                                                           // 2097, last year
    };
    for (const Case& c : cases) {
        DATAINTERA convert;
        bool ok = false;
        const float d = convert(Date(c.date), Hour(c.hour), ok);
        EXPECT_TRUE(ok) << c.date;
        // A day of 0 marks dates checked only for ok, because their exact number is not written
        // out.
        if (c.day != 0) {
            EXPECT_EQ(d, c.day) << c.date;
        }
    }
    DATAINTERA convert;
    bool ok = false;
    const float leap_day = convert(Date("29-feb-96"), Hour("NN"), ok);
    // 29-feb-96 is in 2096, a leap year, so 01-mar-96 must come exactly one day after it.
    EXPECT_EQ(convert(Date("01-mar-96"), Hour("NN"), ok), leap_day + 1.0f);
    // The 23/24 fraction is added in double and then rounded to float, as the converter is
    // expected to do; adding it in float could round differently at day numbers this large.
    EXPECT_EQ(convert(Date("31-dic-97"), Hour("23"), ok),
              float(double(convert(Date("31-dic-97"), Hour("NN"), ok)) + 23.0 / 24.0));
}

TEST(DayNumber, UnknownPartsAreReportedAndKeepThePreviousValue)
{
    // One converter serves both calls, because after a part that matches nothing it returns the
    // value built from the parts of the previous call.
    DATAINTERA convert;
    bool ok = true;
    EXPECT_EQ(convert(Date("01-gen-99"), Hour("NN"), ok), 366.0f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(convert(Date("01-jan-99"), Hour("NN"), ok), 366.0f);  // month kept
    EXPECT_FALSE(ok);
}

// A day past the end of its month converts to the day number of another date
// (29-feb-01 is 01-mar-01), so it is refused like a part that matches nothing.
TEST(DayNumber, DatesThatDoNotExistAreRefused)
{
    struct Case {
        const char* date;
        const char* hour;
        DateCheck want;
    } cases[] = {
        {"32-gen-05", "NN", DateCheck::unknown}, {"00-gen-05", "NN", DateCheck::unknown},
        {"1-gen-05 ", "NN", DateCheck::unknown}, {"01-Gen-05", "NN", DateCheck::unknown},
        {"01-gen-5 ", "NN", DateCheck::unknown}, {"01-gen-05", "24", DateCheck::unknown},
        {"01-gen-05", "7 ", DateCheck::unknown}, {"31-apr-05", "7 ", DateCheck::unknown},  // the hour first
        {"29-feb-01", "NN", DateCheck::no_such_day}, {"29-feb-98", "NN", DateCheck::no_such_day},
        {"30-feb-00", "NN", DateCheck::no_such_day}, {"31-apr-05", "07", DateCheck::no_such_day},
        {"31-giu-05", "NN", DateCheck::no_such_day}, {"31-set-05", "NN", DateCheck::no_such_day},
        {"31-nov-05", "NN", DateCheck::no_such_day}, {"29-feb-00", "NN", DateCheck::ok},
        {"29-feb-96", "NN", DateCheck::ok},  // 2096
        {"28-feb-01", "NN", DateCheck::ok},  {"30-apr-05", "23", DateCheck::ok},
        {"31-dic-97", "NN", DateCheck::ok},  {"31-ago-05", "NN", DateCheck::ok},
        {"01/gen/05", "07", DateCheck::ok},  // separators are not read
    };
    for (const Case& c : cases) EXPECT_EQ(check_date(Date(c.date), Hour(c.hour)), c.want) << c.date << " " << c.hour;

}

// A date that is refused says what is wrong and the form that is accepted; an
// English month or a one-digit hour no longer gets "cannot be converted" alone,
// and a control byte of the input reaches the console escaped.
TEST(DayNumber, RefusalsSayWhatIsWrongAndWhatToWrite)
{
    // The accepted form is appended after the date's faults and before a fault of the hour.
    const std::string form = "a date is dd-mmm-yy: a two-digit day, the month as gen feb mar apr mag giu lug ago set "
                             "ott nov dic, a two-digit year (98 for 1998 to 97 for 2097), e.g. 07-mar-05";
    const std::string where = " in file \"f\", record 4";
    struct Case {
        DateCheck check;
        std::string date;
        const char* hour;
        std::string want;
    } cases[] = {
        {DateCheck::no_such_day, "29-feb-01", "NN",
         "date \"29-feb-01\" of step 3 does not exist (feb 2001 has 28 days)" + where},
        {DateCheck::no_such_day, "31-apr-05", "07",
         "date \"31-apr-05\" of step 3 does not exist (apr 2005 has 30 days)" + where},
        {DateCheck::unknown, "01-jan-05", "NN",
         "date \"01-jan-05\" of step 3 cannot be converted" + where +
             ": the month \"jan\" is not an Italian month in lower case; " + form},
        {DateCheck::unknown, "32-Gen-5x", "NN",
         "date \"32-Gen-5x\" of step 3 cannot be converted" + where +
             ": the day \"32\" is not 01 to 31; the month \"Gen\" is not an Italian month in lower case; the year "
             "\"5x\" is not two digits; " + form},
        {DateCheck::unknown, "1-gen-05", "NN",
         "date \"1-gen-05\" of step 3 cannot be converted" + where +
             ": it has 8 characters, not 9 (a blank, comma or / ends a date that is not quoted); " + form},
        {DateCheck::unknown, "01", "NN",
         "date \"01\" of step 3 cannot be converted" + where +
             ": it has 2 characters, not 9 (a blank, comma or / ends a date that is not quoted); " + form},
        {DateCheck::unknown, "01-gen-05", "7",
         "date \"01-gen-05\" hour \"7\" of step 3 cannot be converted" + where +
             ": an hour is two digits, 00 to 23 (07, not 7)"},
        {DateCheck::unknown, "01-ge" + std::string(1, '\0') + "-05", "24",
         "date \"01-ge\\x00-05\" hour \"24\" of step 3 cannot be converted" + where +
             ": the month \"ge\\x00\" is not an Italian month in lower case; " + form +
             "; an hour is two digits, 00 to 23 (07, not 7)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_date(Date(c.date), Hour(c.hour)), c.check) << c.date;
        // The step phrase follows the quoted date and hour, and the place phrase follows "does not
        // exist" or "cannot be converted".
        EXPECT_EQ(date_refusal(c.check, Date(c.date), Hour(c.hour), " of step 3", where), c.want);
    }
}

namespace {
ZoneRecord rec(const char* date, const char* hour, float value)
{
    ZoneRecord r;
    r.date = date;
    r.hour = hour;
    r.value = value;
    return r;
}
// The record a step without any valid station leaves.
ZoneRecord hole(const char* date, const char* hour)
{
    // A placeholder is the no-value marker with quality 0. Such a record is filled only if a later
    // value is found for the same date and hour.
    ZoneRecord r = rec(date, hour, kNoValue);
    r.quality = 0;
    return r;
}
// Each record is keyed as date, hour, "=", then the value as F5.1 or " none". The quality is added
// as "/q" only when it is not 1, so records made by rec show no quality.
std::string keys(const std::vector<ZoneRecord>& v)
{
    std::string s;
    for (const ZoneRecord& r : v)
        s += std::string(r.date.view()) + std::string(r.hour.view()) + "=" +
             (r.value == kNoValue ? std::string(" none") : rt::edit::F(r.value, 5, 1)) +
             (r.quality == 1 ? "" : "/" + std::to_string(r.quality)) + " ";
    return s;
}
}  // namespace

TEST(ZoneMerge, OldValuesWinOverAllButPlaceholdersAndTheSeriesIsOrdered)
{
    struct Case {
        const char* what;
        std::vector<ZoneRecord> fresh, old;
        bool rain;
        const char* want;
    } cases[] = {
        {"overlap",
         {rec("04-gen-05", "NN", 40), rec("03-gen-05", "NN", 30), rec("01-gen-05", "NN", 10)},
         {rec("02-gen-05", "NN", 2), rec("03-gen-05", "NN", 3)},
         false,
         "01-gen-05NN= 10.0 02-gen-05NN=  2.0 03-gen-05NN=  3.0 04-gen-05NN= 40.0 "},
        {"rain: other hours of one day kept, in hour order",
         {rec("01-gen-05", "10", 99), rec("01-gen-05", "09", 9), rec("31-dic-04", "23", 1)},
         {rec("01-gen-05", "08", 8), rec("01-gen-05", "10", 10)},
         true,
         "31-dic-0423=  1.0 01-gen-0508=  8.0 01-gen-0509=  9.0 01-gen-0510= 10.0 "},
        {"repeated dates all kept, in list order",
         {rec("02-gen-05", "NN", 1), rec("01-gen-05", "NN", 2), rec("02-gen-05", "NN", 3)},
         {},
         false,
         "01-gen-05NN=  2.0 02-gen-05NN=  1.0 02-gen-05NN=  3.0 "},
        {"a new value takes the place of an old placeholder; a new placeholder does not",
         {rec("01-gen-05", "NN", 5), hole("02-gen-05", "NN"), hole("03-gen-05", "NN")},
         {hole("01-gen-05", "NN"), rec("02-gen-05", "NN", 3), hole("03-gen-05", "NN")},
         false,
         "01-gen-05NN=  5.0 02-gen-05NN=  3.0 03-gen-05NN= none/0 "},
        {"rain: only the placeholder of the same hour is filled",
         {rec("01-gen-05", "07", 2), rec("01-gen-05", "09", 4)},
         {hole("01-gen-05", "07"), hole("01-gen-05", "08"), rec("01-gen-05", "09", 1)},
         true,
         "01-gen-0507=  2.0 01-gen-0508= none/0 01-gen-0509=  1.0 "},
        {"any other old record wins, whatever its quality",
         {rec("01-gen-05", "NN", 5), rec("02-gen-05", "NN", 6)},
         {[] { ZoneRecord r = rec("01-gen-05", "NN", 4); r.quality = 0; return r; }(),
          rec("02-gen-05", "NN", kNoValue)},
         false,
         "01-gen-05NN=  4.0/0 02-gen-05NN= none "},
        {"a date held twice, as a placeholder and a value, keeps both",
         {rec("01-gen-05", "NN", 5)},
         {hole("01-gen-05", "NN"), rec("01-gen-05", "NN", 4)},
         false,
         "01-gen-05NN= none/0 01-gen-05NN=  4.0 "},
    };
    // An old record wins over a fresh one for the same date, and for rain for the same date and
    // hour, unless the old one is a placeholder and the fresh one holds a value. The result is
    // sorted by day number and then by hour, and records with equal keys keep their list order.
    for (const Case& c : cases) EXPECT_EQ(keys(merge_zone_series(c.fresh, c.old, c.rain)), c.want) << c.what;
}
