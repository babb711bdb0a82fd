// Reference evapotranspiration against FAO-56's worked examples, and the
// crop, evaporation and stress coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "et.hpp"
#include "rainrun_fixture.hpp"

using namespace rainrun;

namespace {
// Converts the degree latitudes of the worked examples to the radians the functions take.
double rad(double deg) { return deg * std::numbers::pi / 180; }
}  // namespace

// The second argument is the day of the year: 246 is 3 September and 187 is 6 July.
TEST(ReferenceEt, ExtraterrestrialRadiationOfFao56Examples) {
    // Example 8: 20 deg S on 3 September: 32.2 MJ/m2 per day.
    EXPECT_NEAR(extraterrestrial_radiation(rad(-20), 246), 32.2, 0.05);
    // Example 18: Brussels (50 deg 48' N) on 6 July: 41.09.
    EXPECT_NEAR(extraterrestrial_radiation(rad(50.8), 187), 41.09, 0.01);
}

TEST(ReferenceEt, BrusselsDailyExampleOfFao56) {
    // Example 18: Tmax 21.5, Tmin 12.3, RHmax 84, RHmin 63, u2 2.078 m/s,
    // Rs 22.07 MJ/m2, 100 m: ET0 = 3.9 mm/day.
    DayWeather w;
    w.tmin = 12.3;
    w.tmax = 21.5;
    w.rhmin = 63;
    w.rhmax = 84;
    w.u2 = 2.078;
    w.rs = 22.07;
    EXPECT_NEAR(reference_et(w, 100, rad(50.8), 187), 3.9, 0.05);
}

// At 78 deg N, day 172 has midnight sun and day 355 has polar night. Each is tried with zero and
// with small radiation, and all four ET0 values must be finite.
TEST(ReferenceEt, PolarDayAndNightStayFinite) {
    DayWeather w;
    w.tmin = -20;
    w.tmax = -12;
    w.rhmin = 60;
    w.rhmax = 90;
    w.u2 = 3;
    for (int day : {172, 355}) {
        for (double rs : {0.0, 1.5}) {
            w.rs = rs;
            const double et0 = reference_et(w, 10, rad(78), day);
            EXPECT_TRUE(std::isfinite(et0)) << "day " << day << " rs " << rs;
        }
    }
    EXPECT_EQ(extraterrestrial_radiation(rad(78), 355), 0.0);  // polar night
    EXPECT_GT(extraterrestrial_radiation(rad(78), 172), 40.0);  // midnight sun
}

namespace {

// One sub-basin, five classes; weather set per record day.
Meteo weather(int days) {
    // Wind of 2 m/s and RHmin of 45 make the FAO-56 climate adjustment of Kcb zero, so only the
    // tests that change them see it.
    Meteo m;
    m.resize(1, days);
    m.classes = 5;
    for (int d = 1; d <= days; ++d) {
        m.row(meteo::u2, d)[0] = 2;
        m.row(meteo::rhmin, d)[0] = 45;
    }
    return m;
}

std::vector<CropClass> crops() {
    std::vector<CropClass> c(6);
    // Stage ends are running sums from the start day, added in float and then truncated: start 100
    // with lengths 10, 20, 30, 10 gives 110, 130, 160, 170.
    auto season = [](CropClass& k, int start, float l1, float l2, float l3, float l4) {
        k.start = start;
        k.e1 = static_cast<int>(static_cast<float>(start) + l1);
        k.e2 = static_cast<int>(static_cast<float>(k.e1) + l2);
        k.e3 = static_cast<int>(static_cast<float>(k.e2) + l3);
        k.e4 = static_cast<int>(static_cast<float>(k.e3) + l4);
    };
    // The aggregate zeroes the stage days, so season must run after it.
    c[4] = {0.15f, 1.15f, 0.50f, 3.0f, {10, 20, 30, 10}, 0, 0, 0, 0, 0};
    season(c[4], 100, 10, 20, 30, 10);  // 110, 130, 160, 170
    c[5] = {0.20f, 0.50f, 0.30f, 3.0f, {5, 5, 100, 10}, 0, 0, 0, 0, 0};
    season(c[5], 100, 5, 5, 100, 10);  // mid season 110..210
    return c;
}

// Six classes per day, laid out day by day: day 1, class 4 is element 10.
const CropDay& at(const std::vector<CropDay>& chain, int d, int k) { return chain[static_cast<std::size_t>(d) * 6 + k]; }

}  // namespace

TEST(CropCoefficients, StagesIncludingDevelopmentAndLateDays) {
    const Meteo m = weather(1);
    const auto c = crops();
    struct Case {
        int day;
        double kcb;
        double fc;
        bool season;
    } cases[] = {
        {99, 0.0, 0.0, false},
        {105, 0.15f, 0.05f, true},
        // development: (115 - 110) / 20 as a real share, not an integer 0
        {115, 0.15f + 0.25 * (1.15f - 0.15f), 0.5, true},
        {130, 1.15f, 0.9, true},
        {165, 1.15f + 0.5 * (0.50f - 1.15f), 0.5, true},
        {171, 0.0, 0.0, false},
    };
    // Float literals in the expectations pin the precision the code computes in. At day 165 the
    // late share is (165 - 160) / 10 = 0.5, so Kcb = 1.15 - 0.5 * 0.65 = 0.825.
    for (const Case& k : cases) {
        const auto chain = crop_chain(c, m, 1, k.day);
        EXPECT_DOUBLE_EQ(at(chain, 1, 4).kcb, k.kcb) << "day " << k.day;
        EXPECT_DOUBLE_EQ(at(chain, 1, 4).fc, k.fc) << "day " << k.day;
        EXPECT_EQ(at(chain, 1, 4).in_season, k.season) << "day " << k.day;
        EXPECT_EQ(at(chain, 1, 1).kcb, 0.0);
        EXPECT_EQ(at(chain, 1, 3).kcb, 0.0);
    }
}

TEST(CropCoefficients, MidSeasonAdjustmentFollowsYesterdaysCoefficient) {
    // Humid days (RHmin 70) lower the class-5 coefficient 0.5 by 0.1; below
    // 0.45 the next day falls back to the table value.
    Meteo m = weather(4);
    m.row(meteo::rhmin, 1)[0] = 70;
    m.row(meteo::rhmin, 3)[0] = 70;
    m.row(meteo::rhmin, 4)[0] = 70;
    // Days 1, 3 and 4 are humid. With u2 at 2 m/s the adjustment is -0.004 (70 - 45) = -0.1.
    const auto chain = crop_chain(crops(), m, 1, 120);
    const float low = static_cast<float>(0.5f + (-0.004f * 25.0));
    EXPECT_FLOAT_EQ(low, 0.4f);
    EXPECT_EQ(at(chain, 1, 5).kcb, static_cast<double>(low));
    EXPECT_EQ(at(chain, 2, 5).kcb, static_cast<double>(0.5f));
    EXPECT_EQ(at(chain, 3, 5).kcb, static_cast<double>(low));
    // Day 4 is humid, but day 3 ended at 0.4, below 0.45, so day 4 takes the table value.
    EXPECT_EQ(at(chain, 4, 5).kcb, static_cast<double>(0.5f));
    // Kc max: 1.2 + adjustment, or Kcb + 0.05, in single precision.
    EXPECT_EQ(at(chain, 1, 5).kcmax, static_cast<float>(1.2f + (-0.004f * 25.0)));
    EXPECT_EQ(at(chain, 2, 5).kcmax, 1.2f);
}

TEST(CropCoefficients, ReductionStressAndEvaporationCases) {
    const double wp = 0.14, theta_rew = 0.26, theta_t = 0.23;
    // Kr runs linearly from zero at half the wilting point to one at theta_rew. The value 0.27
    // lies above theta_rew and clamps to one.
    EXPECT_EQ(evaporation_reduction(0.07, wp, theta_rew), 0.0f);  // at half the wilting point
    EXPECT_EQ(evaporation_reduction(0.27, wp, theta_rew), 1.0f);
    EXPECT_EQ(evaporation_reduction(0.20, wp, theta_rew), static_cast<float>((0.20 - 0.07) / (0.26 - 0.07)));
    EXPECT_EQ(water_stress(0.14, wp, theta_t), 0.0);
    EXPECT_EQ(water_stress(0.24, wp, theta_t), 1.0);
    // Ks runs linearly from zero at the wilting point to one at theta_t, and 0.185 is the
    // midpoint.
    EXPECT_DOUBLE_EQ(water_stress(0.185, wp, theta_t), 0.5);

    CropDay growing{0.8, 0.5, 1.2f, true};
    CropDay fallow{0.0, 0.0, 1.2f, false};
    const float kr = 0.6f;
    // Classes 1 and 2 evaporate nothing. Class 3 gives Kcmax Kr whether or not it is in season.
    EXPECT_EQ(soil_evaporation(1, growing, 0.2, wp, kr), 0.0);
    EXPECT_EQ(soil_evaporation(2, growing, 0.2, wp, kr), 0.0);
    EXPECT_EQ(soil_evaporation(3, growing, 0.2, wp, kr), static_cast<double>(1.2f * kr));
    EXPECT_EQ(soil_evaporation(4, fallow, 0.2, wp, kr), static_cast<double>(1.2f * kr));  // bare soil
    // In season, class 4 takes the smaller of Kr (Kcmax - Kcb) = 0.24 and (1 - fc) Kcmax = 0.6.
    EXPECT_DOUBLE_EQ(soil_evaporation(4, growing, 0.2, wp, kr), std::min(0.6f * (1.2f - 0.8), 0.5 * 1.2f));
    EXPECT_EQ(soil_evaporation(4, growing, 0.07, wp, kr), 0.0);
}

TEST(Evapo, WeightsClassesAndReadsTheCropFileOnce) {
    rainrun_test::Scratch dir;
    rainrun_test::InFolder in(dir.path());
    std::filesystem::create_directories("temp/b");
    // The file read from temp/b holds class 4 and 5 coefficients and stage lengths matching
    // crops(), with start day 100.
    rainrun_test::write_records("temp/b/trasp.in", {"h", "h", "0 0 0 0", "0 0 0 0", "0 0 0 0", "0.15 1.15 0.5 3",
                                                      "0.2 0.5 0.3 3", "h", "h", "0 0 0 0 0", "0 0 0 0 0",
                                                      "0 0 0 0 0", "10 20 30 10 100", "5 5 100 10 100"});
    Rainrun run;
    run.names.folder = "b";
    run.names.folder_length = 1;
    run.names.first_day = 120;
    Meteo m = weather(2);
    m.row(meteo::tmin, 1)[0] = 12;
    m.row(meteo::tmax, 1)[0] = 24;
    m.row(meteo::rhmax, 1)[0] = 90;
    m.row(meteo::rs, 1)[0] = 20;
    m.altitude[1] = 50;
    m.latitude[1] = rad(45);
    m.theta_rew[1] = 0.26;
    m.theta_t[1] = 0.23;
    // Fractions changed on m after construction change the results.
    Evapo evapo(run, m);

    m.fraction[1] = {0, 0.5, 0.5, 0, 0, 0};  // urban and water only
    EXPECT_EQ(evapo(120, 1, 0.3, 0.14), 0.0);
    // last_et0 reports the ET0 of the previous call, which is computed even when no class
    // evaporates.
    const double et0 = evapo.last_et0();
    EXPECT_GT(et0, 2.0);

    // The crop file is read once: removing it changes nothing.
    std::filesystem::remove("temp/b/trasp.in");
    m.fraction[1] = {0, 0, 0, 1, 0, 0};  // bare soil, moist: 1.2 ET0
    // Soil water of 0.3 exceeds theta_rew of 0.26, so Kr is 1 and bare soil gives Kcmax 1.2 times
    // ET0.
    EXPECT_DOUBLE_EQ(evapo(120, 1, 0.3, 0.14), 1.2f * 1.0f * et0);
    m.fraction[1] = {0, 0, 0, 0, 0, 1};  // class 5 in mid season, no stress
    // Day 120 is mid season for class 5: Kcb 0.5 plus the smaller of 0.7 and (1 - 0.9) 1.2 = 0.12.
    // Soil water of 0.3 is above theta_t, which keeps Ks at 1.
    EXPECT_DOUBLE_EQ(evapo(120, 1, 0.3, 0.14), (0.5f + std::min(1.0f * (1.2f - 0.5), (1 - 0.9) * 1.2f)) * et0);
    // Beyond the weather's record days nothing evaporates.
    EXPECT_EQ(evapo(122, 1, 0.3, 0.14), 0.0);
}
