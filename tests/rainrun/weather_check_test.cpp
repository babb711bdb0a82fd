// Daily weather that is not real data, and a soil balance that leaves real
// water, stop the run with one line naming where; values at the edges of
// what an instrument reports run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rainrun_fixture.hpp"

using namespace rainrun_test;

namespace {

struct Edit {
    const char* file;  // under the example's working folder
    int record;        // 1-based
    const char* text;
};

RunResult run_edited(const Scratch& dir, const std::vector<Edit>& edits) {
    copy_example(dir.path());
    for (const Edit& e : edits) replace_record(dir.path() / e.file, e.record, e.text);
    return run_program(dir.path());
}

void expect_stop(const RunResult& r, const std::string& message, const std::string& what) {
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_EQ(r.err, "Rainrun3: " + message + "\n") << what;
}

// Record 3 of a daily file is record day 1; the example's files hold 21 days
// (records 3..23) for sub-basins 1..3.
TEST(WeatherCheck, ValueNoInstrumentReportsStopsTheRun) {
    const std::string tail = " (no instrument reports it; the daily files take no missing-value code)";
    struct Case {
        std::vector<Edit> edits;
        std::string message;
    } cases[] = {
        {{{"temp/esempio/Tmin.txt", 3, "NaN  9.02  9.15"}},
         "Tmin.txt: record day 1, sub-basin 1: minimum temperature NaN is not a number"},
        {{{"temp/esempio/Tmin.txt", 5, "11.16  10.79  -9999"}},
         "Tmin.txt: record day 3, sub-basin 3: minimum temperature -9999 deg C is outside -90..60" + tail},
        {{{"temp/esempio/Tmax.txt", 4, "21.60  60.5  20.47"}},
         "Tmax.txt: record day 2, sub-basin 2: maximum temperature 60.5 deg C is outside -90..60" + tail},
        {{{"temp/esempio/RHmin.txt", 3, "-9999  40.37  41.24"}},
         "RHmin.txt: record day 1, sub-basin 1: minimum relative humidity -9999 % is outside 0..110" + tail},
        {{{"temp/esempio/RHmax.txt", 3, "78.94  nan  74.58"}},
         "RHmax.txt: record day 1, sub-basin 2: maximum relative humidity NaN is not a number"},
        {{{"temp/esempio/RHmax.txt", 3, "78.94  74.98  110.01"}},
         "RHmax.txt: record day 1, sub-basin 3: maximum relative humidity 110.01 % is outside 0..110" + tail},
        {{{"temp/esempio/V2.txt", 3, "2.01  -0.1  2.17"}},
         "V2.txt: record day 1, sub-basin 2: wind speed at 2 m -0.1 m/s is outside 0..100" + tail},
        {{{"temp/esempio/Rtot.txt", 3, "23.46  22.36  Inf"}},
         "Rtot.txt: record day 1, sub-basin 3: solar radiation Infinity MJ/m2 per day is outside 0..60" + tail},
        // A day after the run's last day is read, and checked, all the same.
        {{{"temp/esempio/Rtot.txt", 23, "23.46  -9999  25.79"}},
         "Rtot.txt: record day 21, sub-basin 2: solar radiation -9999 MJ/m2 per day is outside 0..60" + tail},
        // A day's values may go on over the next line: the day named is the
        // record day, not the line.
        {{{"temp/esempio/V2.txt", 3, "2.01"}, {"temp/esempio/V2.txt", 4, "-5  1.41"}},
         "V2.txt: record day 1, sub-basin 2: wind speed at 2 m -5 m/s is outside 0..100" + tail},
    };
    for (const Case& c : cases) {
        Scratch dir;
        const RunResult r = run_edited(dir, c.edits);
        const Edit& e = c.edits.back();
        const std::string what = std::string(e.file) + " record " + std::to_string(e.record) + ": " + e.text;
        expect_stop(r, "temp/esempio/" + c.message, what);
        EXPECT_FALSE(fs::exists(dir.path() / "F.txt")) << what << ": the soil balance ran";
    }
}

// The edges of every range are values an instrument reports: the run goes on.
TEST(WeatherCheck, EdgesOfTheRangesRun) {
    Scratch dir;
    const RunResult r = run_edited(dir, {{"temp/esempio/Tmin.txt", 4, "-90  9.34  9.73"},
                                         {"temp/esempio/Tmax.txt", 4, "60  19.57  20.47"},
                                         {"temp/esempio/RHmin.txt", 4, "0  43.08  45.48"},
                                         {"temp/esempio/RHmax.txt", 4, "110  79.98  77.85"},
                                         {"temp/esempio/V2.txt", 4, "0  100  1.20"},
                                         {"temp/esempio/Rtot.txt", 4, "0  60  22.82"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "temp" / "esempio" / "idrogramma.out"));
}

// Latitudes in degrees and land-use fractions in percent run to a wrong
// evapotranspiration with nothing else to show it: "Varie.txt" refuses them.
// Record 4 holds the latitudes, records 8..10 the fractions of sub-basins
// 1..3 over five classes.
TEST(SiteCheck, LatitudeNotInRadiansOrLandUseNotAShareStopsTheRun) {
    const std::string share = "; each is the share of the sub-basin's area, not a percentage)";
    struct Case {
        Edit edit;
        std::string message;
    } cases[] = {
        {{"temp/esempio/Varie.txt", 4, "45.3 45.3 45.2"},
         "sub-basin 1: latitude 45.3 is outside -pi/2..pi/2: radians are expected (45.3 degrees is 0.7906 rad)"},
        {{"temp/esempio/Varie.txt", 4, "0.792 0.7925 -1.5708"},
         "sub-basin 3: latitude -1.5708 is outside -pi/2..pi/2: radians are expected"},
        {{"temp/esempio/Varie.txt", 4, "0.792 NaN 0.7935"},
         "sub-basin 2: latitude NaN is outside -pi/2..pi/2: radians are expected"},
        {{"temp/esempio/Varie.txt", 4, "0.792 0.7925 120"},
         "sub-basin 3: latitude 120 is outside -pi/2..pi/2: radians are expected"},
        {{"temp/esempio/Varie.txt", 8, "10 2 18 40 30"},
         "sub-basin 1: land-use fraction 10 of class 1 is outside 0..1 (the fractions sum to 100" + share},
        {{"temp/esempio/Varie.txt", 9, "0.05 -0.2 0.45 0.30 0.40"},
         "sub-basin 2: land-use fraction -0.2 of class 2 is outside 0..1 (the fractions sum to 1" + share},
        {{"temp/esempio/Varie.txt", 10, "0.15 0.05 0.10 0.45 0.30"},
         "sub-basin 3: land-use fractions sum to 1.05, above 1 (the sub-basin's whole area; up to 1.01 is taken "
         "for rounding)"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        const RunResult r = run_edited(dir, {c.edit});
        expect_stop(r, "temp/esempio/Varie.txt: " + c.message, c.edit.text);
        EXPECT_FALSE(fs::exists(dir.path() / "F.txt")) << c.edit.text << ": the soil balance ran";
    }
}

// Latitudes up to the poles, a fraction of 0 or 1, fractions that leave part
// of the area unclassified, and a sum that rounding carried to 1.01 run.
TEST(SiteCheck, EdgesOfLatitudeAndLandUseRun) {
    Scratch dir;
    const RunResult r = run_edited(dir, {{"temp/esempio/Varie.txt", 4, "1.5707 -1.5707 0"},
                                         {"temp/esempio/Varie.txt", 8, "0 0 0 1 0"},
                                         {"temp/esempio/Varie.txt", 9, "0.05 0 0.25 0.30 0.20"},
                                         {"temp/esempio/Varie.txt", 10, "0.15 0.05 0.10 0.45 0.26"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir.path() / "temp" / "esempio" / "idrogramma.out"));
}

TEST(SoilBalanceCheck, MoistureOrEvapotranspirationThatIsNotWaterStopsTheRun) {
    struct Case {
        const char* name;
        Edit edit;
        std::string message;
    } cases[] = {
        // A layer of 3 mm dries below nothing in the first dry day's steps.
        {"thin layer",
         {"temp/esempio/suolo.txt", 3, "0.0040  90 0.43 0.25 0.30 0.12 8 0.35 1.0 3"},
         "soil balance of sub-basin 2, day 121 (record day 1), step 18: soil moisture -1.007846649942322E-002 is "
         "negative"},
        {"initial moisture not a number",
         {"temp/esempio/suolo.txt", 4, "0.0015 160 0.48 NaN 0.36 0.18 10 0.25 1.0 400"},
         "soil balance of sub-basin 3, day 121 (record day 1) at its start: soil moisture NaN is not a number"},
        // Above 45 km the pressure law takes a power of a negative number.
        {"altitude beyond the atmosphere",
         {"temp/esempio/Varie.txt", 2, "95 50000 25"},
         "soil balance of sub-basin 2, day 121 (record day 1): crop evapotranspiration NaN mm/day (reference NaN "
         "mm/day) is not a number"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        const RunResult r = run_edited(dir, {c.edit});
        expect_stop(r, c.message, c.name);
        EXPECT_FALSE(fs::exists(dir.path() / "temp" / "esempio" / "idrogramma.out")) << c.name;
    }
}

}  // namespace
