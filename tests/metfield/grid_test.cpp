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

TEST(Grid, FirstRowIsTheFarthestFromTheOriginAndBadValuesAreZero)
{
    const ZoneGrid g = small_grid();
    // Field in point order: row through the origin first.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> field = {1.0, 2.0, 3.0, nan, 5.0, -0.0};
    std::vector<float> grid(6);
    field_to_grid(g, field, grid);
    EXPECT_EQ(grid, (std::vector<float>{5.0f, 0.0f, 3.0f, 0.0f, 1.0f, 2.0f}));
}

TEST(Grid, ZoneMeansAverageTheCellsOfEachCode)
{
    const ZoneGrid g = small_grid();
    const std::vector<float> grid = {1.5f, 2.0f, 4.0f, 6.0f, 100.0f, 0.25f};
    std::vector<float> mean(3);
    zone_means(g, grid, mean);
    EXPECT_EQ(mean[0], (1.5f + 0.25f) / 2.0f);
    EXPECT_EQ(mean[1], 4.0f);
    EXPECT_EQ(mean[2], 0.0f);  // no cell of code 3
}

TEST(Grid, FileHeaderAndRowsOf851Values)
{
    const testsupport::Workdir dir;
    for (int ncol : {2, 851, 852}) {
        ZoneGrid g = small_grid();
        g.ncol = ncol;
        g.nrow = 2;
        g.code.assign(std::size_t(2 * ncol), 1);
        std::vector<float> grid(std::size_t(2 * ncol));
        for (int k = 0; k < 2 * ncol; ++k) grid[k] = float(k) * 0.125f;
        const fs::path path = dir / "grid.txt";
        std::string buffer;
        write_grid_file(41, path.string(), g, grid, buffer);
        const std::vector<std::string> rec = records(read_file(path));
        const std::size_t per_row = ncol <= 851 ? 1 : 2;
        ASSERT_EQ(rec.size(), 3 + 2 * per_row) << ncol;
        EXPECT_EQ(rec[0], "lagunaov");
        EXPECT_EQ(rec[1], "       1000.       2000.        500.");
        EXPECT_EQ(rec[2], "     2" + rt::edit::I(ncol, 6));
        EXPECT_EQ(rec[3].size(), std::size_t(std::min(ncol, 851) * 10));
        EXPECT_EQ(rec[3].substr(0, 20), "      0.00      0.13");  // 0.125: tie away from zero
        if (per_row == 2) {
            EXPECT_EQ(rec[4], rt::edit::F(851 * 0.125, 10, 2));
            EXPECT_EQ(rec[5].substr(0, 10), rt::edit::F(852 * 0.125, 10, 2));
        }
    }
}

TEST(Grid, FileNames)
{
    EXPECT_EQ(grid_file_name(Date("01-gen-05"), Hour("07"), "pio", true), "Output_Kriging/01-gen-05_ore07-pio.txt");
    EXPECT_EQ(grid_file_name(Date("01-gen-05"), Hour(), "URmax", false), "Output_Kriging/01-gen-05-URmax.txt");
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
        if (c.day != 0) {
            EXPECT_EQ(d, c.day) << c.date;
        }
    }
    DATAINTERA convert;
    bool ok = false;
    const float leap_day = convert(Date("29-feb-96"), Hour("NN"), ok);
    EXPECT_EQ(convert(Date("01-mar-96"), Hour("NN"), ok), leap_day + 1.0f);
    EXPECT_EQ(convert(Date("31-dic-97"), Hour("23"), ok),
              float(double(convert(Date("31-dic-97"), Hour("NN"), ok)) + 23.0 / 24.0));
}

TEST(DayNumber, UnknownPartsAreReportedAndKeepThePreviousValue)
{
    DATAINTERA convert;
    bool ok = true;
    EXPECT_EQ(convert(Date("01-gen-99"), Hour("NN"), ok), 366.0f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(convert(Date("01-jan-99"), Hour("NN"), ok), 366.0f);  // month kept
    EXPECT_FALSE(ok);
    for (const char* bad : {"32-gen-05", "1-gen-05 ", "01-Gen-05", "01-gen-5 "})
        EXPECT_FALSE(date_convertible(Date(bad), Hour("NN"))) << bad;
    EXPECT_FALSE(date_convertible(Date("01-gen-05"), Hour("24")));
    EXPECT_FALSE(date_convertible(Date("01-gen-05"), Hour("7 ")));
    EXPECT_TRUE(date_convertible(Date("01/gen/05"), Hour("07")));  // separators are not read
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
std::string keys(const std::vector<ZoneRecord>& v)
{
    std::string s;
    for (const ZoneRecord& r : v) s += std::string(r.date.view()) + std::string(r.hour.view()) + "=" + rt::edit::F(r.value, 5, 1) + " ";
    return s;
}
}  // namespace

TEST(ZoneMerge, OldValuesWinAndTheSeriesIsOrdered)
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
    };
    for (const Case& c : cases) EXPECT_EQ(keys(merge_zone_series(c.fresh, c.old, c.rain)), c.want) << c.what;
}
