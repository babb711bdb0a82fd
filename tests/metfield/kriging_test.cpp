// Covariance, kriging weights against an independent dense solve, weight
// reuse over the time loop, and the singular system.
#include "metfield.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace metfield;

namespace {

struct Points {
    std::vector<double> x, y, z;
};

// Ordinary kriging weights by Gaussian elimination on the full system.
std::vector<double> dense_weights(const Points& s, double px, double py, const Covariance& cov)
{
    const int m = int(s.x.size()), n = m + 1;
    std::vector<long double> a(std::size_t(n * (n + 1)), 0.0L);
    auto at = [&](int i, int j) -> long double& { return a[std::size_t(i * (n + 1) + j)]; };
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) at(i, j) = cov(s.x[i] - s.x[j], s.y[i] - s.y[j], s.z[i] - s.z[j]);
        at(i, m) = at(m, i) = 1;
        at(i, n) = cov(s.x[i] - px, s.y[i] - py, s.z[i]);
    }
    at(m, n) = 1;
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(at(r, c)) > std::fabs(at(p, c))) p = r;
        for (int k = 0; k <= n; ++k) std::swap(at(c, k), at(p, k));
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const long double f = at(r, c) / at(c, c);
            for (int k = c; k <= n; ++k) at(r, k) -= f * at(c, k);
        }
    }
    std::vector<double> w(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) w[i] = double(at(i, n) / at(i, i));
    return w;
}

const Points kStations = {{1000, 6000, 2500, 9000, 4000}, {2000, 1500, 7000, 8000, 4500}, {0, 0, 0, 0, 0}};

}  // namespace

TEST(Covariance, ExponentialWithAFloorOnTheSeparation)
{
    const Covariance cov{2.0, 10000.0, 10000.0, 1.0};
    EXPECT_EQ(cov(0, 0, 0), 2.0);
    EXPECT_EQ(cov(0.5, 0, 0), 2.0);  // h = 2.5e-9 < 1e-8
    EXPECT_EQ(cov(3000, 4000, 0), 2.0 * std::exp(-0.5));
    EXPECT_EQ(cov(0, 0, 10), 2.0 * std::exp(-10.0));  // a metre of elevation weighs like L
    EXPECT_LE(cov(1, 1, 10), 2.0 * std::exp(-10.0));
}

TEST(Kriger, WeightsMatchADenseSolveAndSumToOne)
{
    const Covariance cov{1.7, 5000.0, 5000.0, 1.0};
    const std::vector<double> px = {0, 3000, 6000, 9000, 2500}, py = {0, 4000, 8000, 2000, 7000};
    Kriger k(kStations.x, kStations.y, kStations.z, px, py, cov);
    // All five valid, then only stations 1, 3 and 5.
    for (const std::vector<int>& valid : {std::vector<int>{1, 1, 1, 1, 1}, std::vector<int>{1, 0, 1, 0, 1}}) {
        Points s;
        for (int j = 0; j < 5; ++j)
            if (valid[j]) {
                s.x.push_back(kStations.x[j]);
                s.y.push_back(kStations.y[j]);
                s.z.push_back(0);
            }
        ASSERT_TRUE(k.new_weights(valid));
        for (std::size_t p = 0; p < px.size(); ++p) {
            const std::vector<double> want = dense_weights(s, px[p], py[p], cov);
            const std::span<const double> got = k.weights(std::int64_t(p));
            ASSERT_EQ(got.size(), want.size());
            double sum = 0;
            for (std::size_t j = 0; j < want.size(); ++j) {
                EXPECT_NEAR(got[j], want[j], 1e-12) << "point " << p << " station " << j;
                sum += got[j];
            }
            EXPECT_NEAR(sum, 1.0, 1e-13);
        }
    }
    // The last point coincides with station 3: its value comes back exactly
    // (to rounding), whatever the others hold.
    std::vector<double> field(px.size());
    k.field(std::vector<int>{1, 0, 1, 0, 1}, std::vector<double>{4, -50, 7, -50, 12}, field);
    EXPECT_NEAR(field[4], 7.0, 1e-12);
}

// Enough points and stations to share the solves and sums out over threads,
// with a last block that is not full.
TEST(Kriger, LargeGridsGiveTheSameWeightsAsOnePointAlone)
{
    Points s;
    for (int j = 0; j < 30; ++j) {
        s.x.push_back(std::fmod(j * 7919.0, 20000.0));
        s.y.push_back(std::fmod(j * 104729.0, 15000.0));
        s.z.push_back(0);
    }
    const Covariance cov{2.0, 8000.0, 8000.0, 1.0};
    std::vector<double> px, py;
    for (int k = 0; k < 10007; ++k) {
        px.push_back((k % 101) * 200.0);
        py.push_back((k / 101) * 150.0);
    }
    Kriger k(s.x, s.y, s.z, px, py, cov);
    const std::vector<int> valid(30, 1);
    ASSERT_TRUE(k.new_weights(valid));
    std::vector<double> values(30), field(px.size());
    for (int j = 0; j < 30; ++j) values[j] = 1.0 + j % 7;
    k.field(valid, values, field);
    for (std::int64_t p : {0L, 63L, 64L, 4095L, 4096L, 9999L, 10006L}) {
        const std::vector<double> want = dense_weights(s, px[p], py[p], cov);
        double f = 0;
        for (int j = 0; j < 30; ++j) {
            EXPECT_NEAR(k.weights(p)[j], want[j], 1e-10) << "point " << p;
            f += want[j] * values[j];
        }
        EXPECT_NEAR(field[p], f, 1e-9) << "point " << p;
    }
}

// The field keeps the sign of the estimate; the floor at zero of the variables
// that cannot be negative belongs to the grid.
TEST(Kriger, OneStationGivesItsValueEverywhereWhateverItsSign)
{
    const std::vector<double> px = {0, 5000, 100000}, py = {0, 0, 50000};
    Kriger k(kStations.x, kStations.y, kStations.z, px, py, Covariance{3.0, 20000, 20000, 1.0});
    const std::vector<int> valid = {0, 0, 1, 0, 0};
    ASSERT_TRUE(k.new_weights(valid));
    std::vector<double> field(3);
    k.field(valid, std::vector<double>{9, 9, 4.25, 9, 9}, field);
    for (double f : field) EXPECT_NEAR(f, 4.25, 1e-14);
    k.field(valid, std::vector<double>{9, 9, -3.0, 9, 9}, field);
    for (double f : field) EXPECT_NEAR(f, -3.0, 1e-14);
}

// Steps 1-3 one set; step 4 loses a station, step 5 has it again; step 6 has
// no valid station; step 7 has the set of step 5; step 8 all zeros.
TEST(KrigeSteps, WeightsAreReusedOnlyWhileTheValidSetHolds)
{
    const int nst = 5, nt = 8;
    const std::vector<int> valid = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1,
                                    1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<double> series(std::size_t(nst * nt));
    for (int k = 0; k < nst * nt; ++k) series[k] = 5.0 + std::sin(0.7 * k) * 3.0;
    for (int j = 0; j < nst; ++j) series[std::size_t(7 * nst + j)] = 0.0;
    const std::vector<double> px = {0, 3000, 6000, 9000}, py = {0, 4000, 8000, 2000};
    const Covariance cov{1.3, 6000, 6000, 1.0};

    Kriger k(kStations.x, kStations.y, kStations.z, px, py, cov);
    std::vector<int> steps;
    std::vector<bool> fresh;
    const int singular = krige_steps(k, valid, series, nt, [&](int t, bool f, std::span<const double> field) {
        steps.push_back(t);
        fresh.push_back(f);
        // The field must be what new weights for this step's set give.
        Kriger alone(kStations.x, kStations.y, kStations.z, px, py, cov);
        const std::span<const int> vt(valid.data() + t * nst, nst);
        ASSERT_TRUE(alone.new_weights(vt));
        std::vector<double> want(px.size());
        alone.field(vt, std::span<const double>(series.data() + t * nst, nst), want);
        for (std::size_t p = 0; p < px.size(); ++p) EXPECT_EQ(field[p], want[p]) << "step " << t + 1;
        if (t == 7) {
            for (double v : field) EXPECT_EQ(v, 0.0);
        }
    });
    EXPECT_EQ(singular, -1);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(fresh, (std::vector<bool>{true, false, false, true, true, true, false}));
    EXPECT_EQ(k.factorisations(), 4);
}

TEST(KrigeSteps, StationsTheCovarianceCannotTellApartStopAtTheirStep)
{
    // Stations 2 and 3 are 5 mm apart: h = 2.5e-11 at a 1 km scale. Rounding
    // would keep LAPACK from calling the system singular.
    const std::vector<double> sx = {0, 500, 500.005}, sy = {0, 0, 0}, sz = {0, 0, 0};
    const std::vector<double> px = {100}, py = {100};
    Kriger k(sx, sy, sz, px, py, Covariance{1.3, 1000, 1000, 1.0});
    const std::vector<int> valid = {1, 0, 1, 1, 1, 1};
    int calls = 0;
    EXPECT_EQ(krige_steps(k, valid, std::vector<double>(6, 1.0), 2, [&](int, bool, std::span<const double>) { ++calls; }),
              1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(k.coincident(), std::make_pair(1, 2));
}

TEST(PackedSystem, ASingularMatrixIsReported)
{
    PackedSystem s;
    s.resize(3);
    const double ap[] = {1, 1, 1, 2, 2, 4};  // [1 1 2; 1 1 2; 2 2 4], rank 1
    std::copy(std::begin(ap), std::end(ap), s.packed());
    EXPECT_FALSE(s.factor());
    s.resize(2);
    const double good[] = {2, 1, 0};
    std::copy(std::begin(good), std::end(good), s.packed());
    ASSERT_TRUE(s.factor());
    double b[] = {1, 1};
    s.solve(b, 2, 1);
    EXPECT_DOUBLE_EQ(b[0], 1.0);  // [2 1; 1 0] x = [1 1]: x = (1, -1)
    EXPECT_DOUBLE_EQ(b[1], -1.0);
}

extern "C" void dsptrf_(const char*, const int*, double*, int*, int*, std::size_t);

namespace {
void factor_with_a_negative_order()
{
    int n = -1, info = 0, ipiv = 0;
    double ap = 0;
    dsptrf_("U", &n, &ap, &ipiv, &info, 1);
}
}  // namespace

TEST(LapackDeathTest, AnArgumentErrorEndsTheRunWithANonZeroStatus)
{
    EXPECT_EXIT(factor_with_a_negative_order(), testing::ExitedWithCode(1), "DSPTRF.*argument 2");
}
