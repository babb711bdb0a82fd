// Rain resampling, Green-Ampt infiltration, the dry-day balance and the
// deep store.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "rainrun_fixture.hpp"
#include "soil.hpp"

using namespace rainrun;

namespace {

// Builds a one-sub-basin record whose depth table holds records + 1 rows of two slots. Depth k
// goes to row k + 1, slot 1, while row 0 and each slot 0 stay zero. For {6, 12, 3} the 8 entries
// hold 6, 12 and 3 at indices 3, 5 and 7.
RainRecord rain_of(int dtr, int dt, const std::vector<double>& depths) {
    RainRecord r;
    r.dtr = dtr;
    r.dt = dt;
    r.records = static_cast<int>(depths.size());
    r.subbasins = 1;
    r.depth.assign((depths.size() + 1) * 2, 0.0);
    for (std::size_t k = 0; k < depths.size(); ++k) r.depth[(k + 1) * 2 + 1] = depths[k];
    return r;
}

// Sizes the tables two rows past resampled_steps, resamples sub-basin 1 into st.r and returns it
// without index 0, so element j is step j + 1.
std::vector<double> resampled(int dtr, int dt, const std::vector<double>& depths) {
    const RainRecord rain = rain_of(dtr, dt, depths);
    StepTables st;
    st.resize(resampled_steps(rain) + 2, dt, 1);
    resample_rain(rain, 1, st);
    return {st.r.begin() + 1, st.r.end()};
}

}  // namespace

TEST(Resampling, StepEqualToRecordCopiesEachIntensity) {
    const auto r = resampled(600, 600, {6, 12, 3});
    const std::vector<double> expected{6.0 / 600, 12.0 / 600, 3.0 / 600, 0, 0, 0};
    ASSERT_EQ(r.size(), expected.size());
    for (std::size_t j = 0; j < r.size(); ++j) EXPECT_DOUBLE_EQ(r[j], expected[j]) << "step " << j + 1;
}

TEST(Resampling, ShorterStepsSplitRecordsAndStraddleTheirEnds) {
    struct Case {
        int dtr, dt;
        std::vector<double> depths, expected;  // expected intensities times dtr
    } cases[] = {
        {1800, 600, {18, 9}, {18, 18, 18, 9, 9, 9, 0}},
        // 600 s steps over 900 s records: steps 2 and 5 straddle record ends
        {900, 600, {9, 18, 27}, {9, 13.5, 18, 27, 13.5, 0}},
    };
    for (const Case& c : cases) {
        // Second case traced: step 2 spans 600..1200 s, half in record 1 (9) and half in record 2
        // (18), giving 13.5. Step 5 spans 2400..3000 s, half in record 3 (27) and half past the
        // last record (0), again 13.5.
        const auto r = resampled(c.dtr, c.dt, c.depths);
        for (std::size_t j = 0; j < c.expected.size(); ++j)
            EXPECT_NEAR(r[j] * c.dtr, c.expected[j], 1e-12) << "dtr " << c.dtr << " step " << j + 1;
        // The depth of rain is kept.
        const double total = std::accumulate(r.begin(), r.end(), 0.0) * c.dt;
        // In the first case (3 * 18 + 3 * 9) / 1800 * 600 = 27, which is the 18 + 9 of the two
        // records.
        EXPECT_NEAR(total, std::accumulate(c.depths.begin(), c.depths.end(), 0.0), 1e-9);
    }
}

TEST(Resampling, StepCountsOfTheTables) {
    // 480 records of 1800 s make 960 steps of 900 s, and the table count is one more. The
    // day_loop_steps cases all agree with rounding the first argument minus one up to a multiple
    // of the second: 2 and 145 give 144, and 146 gives 288.
    EXPECT_EQ(resampled_steps(rain_of(1800, 900, std::vector<double>(480, 0.0))), 961);
    EXPECT_EQ(day_loop_steps(0, 144), 0);
    EXPECT_EQ(day_loop_steps(1, 144), 0);
    EXPECT_EQ(day_loop_steps(2, 144), 144);
    EXPECT_EQ(day_loop_steps(145, 144), 144);
    EXPECT_EQ(day_loop_steps(146, 144), 288);
    EXPECT_EQ(day_loop_steps(960, 96), 960);
}

TEST(DeepStore, KernelDecaysAndSmallSubbasinsKeepTheirWater) {
    StepTables st;
    st.resize(10, 600, 5);
    deep_kernel(st, 3600, 0.2);
    // With K = 3600 s and 600 s steps, h[n] = exp(-(n - 1) / 6) / 3600. A third argument of 0.2
    // keeps this decay; 0.001, passed through float, zeroes every entry.
    for (int n = 1; n <= 5; ++n) EXPECT_DOUBLE_EQ(st.h[n], std::exp(-(n - 1) * 600.0 / 3600) / 3600);
    deep_kernel(st, 3600, static_cast<double>(0.001f));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(st.h[n], 0.0);
}

namespace {

// A scratch working folder with the trace file open on unit 21.
struct TraceFile {
    // Members are built in declaration order: the scratch folder, then the move into it, then unit
    // 21 on F.txt, so the trace lands in the scratch folder. The destructor body closes the unit
    // before the members are destroyed.
    rainrun_test::Scratch dir;
    rainrun_test::InFolder in{dir.path()};
    rt::Unit& unit = rt::open(21, "F.txt");
    ~TraceFile() { rt::close(21); }
};

SoilRow soil_row(double ksat, double psi, double ts, double theta, double fc, double p, double depth) {
    // Value-initialised, so any field not set here is zero.
    SoilRow s{};
    s[soil::ksat] = ksat;
    s[soil::psi] = psi;
    s[soil::theta_s] = ts;
    s[soil::theta] = theta;
    s[soil::theta_fc] = fc;
    s[soil::theta_wp] = 0.1;
    s[soil::deep] = p;
    s[soil::et_factor] = 1.0;
    s[soil::depth] = depth;
    return s;
}

// Two days of tables at step dt with a ten-hour deep store over nt steps
// and a constant rain intensity r.
StepTables day_tables(int dt, int nt, double r = 0) {
    StepTables st;
    // Two days of steps, which is 288 at dt = 600; rain fills every step from index 1.
    st.resize(2 * 86400 / dt, dt, nt);
    deep_kernel(st, 36000, 0.5);
    std::fill(st.r.begin() + 1, st.r.end(), r);
    return st;
}

// Implicit ponded Green-Ampt: Ksat t = F - X ln(1 + F / X).
double ponded_infiltration(double ksat, double x, double t) {
    // Newton's method on g(F) = F - X ln(1 + F / X) - Ksat t, whose derivative is F / (F + X). It
    // starts from F = Ksat t + X and runs a fixed 100 passes; with X = 30 and Ksat t = 36 it
    // starts at 66.
    double f = ksat * t + x;
    for (int i = 0; i < 100; ++i) f -= (f - x * std::log(1 + f / x) - ksat * t) / (f / (f + x));
    return f;
}

}  // namespace

TEST(GreenAmpt, PondedInfiltrationApproachesTheImplicitSolution) {
    TraceFile trace;
    const double ksat = 0.01, psi = 100, ts = 0.45, theta0 = 0.15;
    const double exact = ponded_infiltration(ksat, (ts - theta0) * psi, 3600);
    double previous = 1e9;
    for (int dt : {120, 30, 5}) {
        const int nsd = 86400 / dt;
        StepTables st;
        st.resize(nsd, dt, 1);
        std::fill(st.r.begin() + 1, st.r.end(), 10.0);
        SoilRow soil = soil_row(ksat, psi, ts, theta0, 0.30, 0.3, 1.0e5);
        double theta_i = theta0;
        greenampt(st, soil, theta_i, 1, nsd, 0.0, trace.unit);
        // This is the step ending at one hour (720 at dt = 5). Its error must shrink with each
        // finer dt.
        const int t = 3600 / dt;
        const double error = std::fabs(st.f[t] - exact);
        EXPECT_LT(error, previous) << "dt " << dt;
        previous = error;
        // Rain is split exactly into infiltration and surface excess.
        double infiltrated = 0;
        for (int j = 1; j <= t; ++j) infiltrated += (st.r[j] - st.s[j]) * dt;
        EXPECT_NEAR(infiltrated, st.f[t], 1e-9 * st.f[t]);
        EXPECT_EQ(st.q[1], 0.0);  // below field capacity: no recharge
    }
    EXPECT_LT(previous / exact, 2e-3);
}

TEST(GreenAmpt, SlowFixedPointFinishesOnTheSameResidual) {
    TraceFile trace;
    // Suction so large that the passes contract by 0.9999 only.
    const double ksat = 1e-4, psi = 1e6, dt = 60;
    StepTables st;
    st.resize(1440, 60, 1);
    std::fill(st.r.begin() + 1, st.r.end(), 10.0);
    SoilRow soil = soil_row(ksat, psi, 0.45, 0.15, 0.30, 0.3, 1.0e7);
    double theta_i = 0.15;
    greenampt(st, soil, theta_i, 1, 1440, 0.0, trace.unit);
    // X = (0.45 - 0.15) * psi. Each checked step obeys F_t = F_(t-1) + v dt, with v = Ksat (1 + X
    // / F_t) taken at the step's end, and the surface excess equals rain - v.
    const double x = 0.3 * psi;
    for (int t : {1, 2, 100}) {
        const double v = ksat * (1 + x / st.f[t]);
        EXPECT_NEAR(st.f[t], st.f[t - 1] + v * dt, 1e-6) << "step " << t;
        EXPECT_NEAR(st.s[t], 10.0 - v, 1e-9);
    }
}

TEST(GreenAmpt, OvenDrySoilStartsFromZeroInfiltrationWithoutDividingByIt) {
    TraceFile trace;
    StepTables st = day_tables(600, 1, 1.0);
    SoilRow soil = soil_row(0.002, 100, 0.45, 0.0, 0.30, 0.25, 1.0e5);
    double theta_i = 0.0;  // start value of the iteration: theta_i * D = 0
    greenampt(st, soil, theta_i, 1, 144, 0.0, trace.unit);
    for (int t : {1, 2, 144}) {
        ASSERT_TRUE(std::isfinite(st.f[t])) << "step " << t;
        // X = 0.45 * 100 because theta is 0. Step 1 must stay finite and obey the same implicit
        // update as later steps.
        const double v = 0.002 * (1 + 0.45 * 100 / st.f[t]);
        EXPECT_NEAR(st.f[t], st.f[t - 1] + v * 600, 1e-6) << "step " << t;
    }
}

TEST(GreenAmpt, GentleRainInfiltratesAndFeedsTheDeepStoreAboveFieldCapacity) {
    TraceFile trace;
    const int dt = 600, nsd = 144;
    StepTables st = day_tables(dt, nsd, 0.0001);
    SoilRow soil = soil_row(0.002, 100, 0.45, 0.35, 0.30, 0.25, 300);
    double theta_i = 0.2;  // the spell continues
    greenampt(st, soil, theta_i, 1, nsd, 2.0, trace.unit);
    EXPECT_EQ(theta_i, 0.2);
    for (int t = 1; t <= nsd; ++t) EXPECT_EQ(st.s[t], 0.0) << "step " << t;
    // Initial water above field capacity enters the deep store at step 1.
    EXPECT_DOUBLE_EQ(st.q[1], 0.25 * 0.0001 + (0.35 - 0.30) * 300 / dt);
    // After step 1's 2.5e-5 + 0.025, only the rain share 0.25 * 0.0001 enters the store. Rain
    // below ksat 0.002 never ponds.
    EXPECT_DOUBLE_EQ(st.q[2], 0.25 * 0.0001);
    EXPECT_LT(st.w[2], 0.0);  // the store's outflow is withdrawn
    EXPECT_GE(st.w[2], -2.0 / 86400);
    // The new moisture is (F + theta_i D) / D with D = 300, compared exactly.
    EXPECT_EQ(soil[soil::theta], (st.f[nsd] + 0.2 * 300) / 300);
}

TEST(GreenAmpt, SaturatedLayerSendsAllRainToTheSurface) {
    TraceFile trace;
    StepTables st = day_tables(600, 1, 0.01);
    SoilRow soil = soil_row(0.002, 100, 0.45, 0.45, 0.30, 0.25, 300);
    // With theta_i = theta_s, X = 0, so all the rain of 0.01 becomes surface excess and F stays
    // finite.
    double theta_i = 0.45;  // a spell that began saturated
    greenampt(st, soil, theta_i, 1, 144, 0.0, trace.unit);
    for (int t = 1; t <= 144; ++t) {
        EXPECT_EQ(st.s[t], 0.01);
        EXPECT_TRUE(std::isfinite(st.f[t]));
    }
    EXPECT_DOUBLE_EQ(soil[soil::theta], 0.45);
}

TEST(DryDay, BelowFieldCapacityOnlyEvapotranspirationLeaves) {
    TraceFile trace;
    const int nsd = 144;
    StepTables st = day_tables(600, 2 * nsd);
    SoilRow soil = soil_row(0.002, 100, 0.45, 0.25, 0.30, 0.25, 300);
    dry_day(st, soil, 1, nsd, 3.0, trace.unit);
    // Below field capacity only the 3.0 of evapotranspiration leaves: 3 / 300 = 0.01, so 0.25
    // becomes 0.24.
    EXPECT_NEAR(soil[soil::theta], 0.25 - 3.0 / 300, 1e-13);
    for (int t = 1; t <= nsd; ++t) {
        EXPECT_EQ(st.q[t], 0.0);
        EXPECT_EQ(st.w[t], 0.0);
        EXPECT_EQ(st.s[t], 0.0);
    }
}

TEST(DryDay, InitialWaterAboveFieldCapacityDrainsThroughTheDeepStore) {
    TraceFile trace;
    const int nsd = 144, dt = 600;
    StepTables st = day_tables(dt, nsd);
    SoilRow soil = soil_row(0.002, 100, 0.45, 0.40, 0.30, 0.25, 300);
    const double etc = 4.0, e = etc / 86400;
    dry_day(st, soil, 1, nsd, etc, trace.unit);
    // The excess over field capacity, (0.40 - 0.30) * 300 = 30, enters in step 1 as 30 / 600 =
    // 0.05.
    EXPECT_DOUBLE_EQ(st.q[1], (0.40 - 0.30) * 300 / dt);
    EXPECT_EQ(st.w[1], 0.0);  // nothing in the store yet
    const double prior2 = st.q[1] * dt * st.h[2];
    // Step 2 withdraws the lesser of e = 4 / 86400 and the store's outflow from step 1's input,
    // q[1] dt h[2].
    EXPECT_DOUBLE_EQ(st.w[2], -std::min(e, prior2));
    // The layer loses the evapotranspiration and part of the store's water.
    EXPECT_LT(soil[soil::theta], 0.40 - etc / 300);
    EXPECT_GT(soil[soil::theta], 0.40 - etc / 300 - (0.40 - 0.30));
}
