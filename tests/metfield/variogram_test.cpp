// Experimental variogram (square, cumulative windows) and the exponential fit.
#include "metfield.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace metfield;

namespace {

constexpr float kMissing = -999.0f;

ExperimentalVariogram variogram(const std::vector<float>& x, const std::vector<float>& y,
                                const std::vector<float>& series)
{
    return experimental_variogram(x, y, series, kMissing);
}

}  // namespace

// One pair with values 0 and 2 gives 2 in every class that holds it and 0 below.
TEST(Variogram, PairEntersAtTheClassOfItsSquareWindowAndStays)
{
    struct Case {
        float dx, dy;
        int first;  // 0: never
    } cases[] = {
        {1000, 1000, 1},       // exactly on the window's edge in x and y
        {1000.5f, 0, 2},       //
        {1500, 1500, 2},       // square window: a circle of radius 2000 would not hold it
        {2999, 2001, 3},       //
        {0, 4000, 4},          //
        {-151000, 0, 151},     // the last class
        {151001, 0, 0},        // beyond every window
        {0, 0, 1},             // same place
    };
    for (const Case& c : cases) {
        const ExperimentalVariogram v = variogram({0, c.dx}, {0, c.dy}, {0, 2});
        ASSERT_EQ(v.retained, 1);
        for (int l = 1; l <= kClasses; ++l) {
            const float want = c.first != 0 && l >= c.first ? 2.0f : 0.0f;
            ASSERT_EQ(v.gamma[l - 1], want) << "dx " << c.dx << " dy " << c.dy << " class " << l;
        }
    }
}

// A station without partners adds 0 but counts in the divisor; partner sums
// are divided by twice the partner count.
TEST(Variogram, StationsWithoutPartnersLowerTheClassValue)
{
    const ExperimentalVariogram v = variogram({0, 1000, 50000}, {0, 0, 0}, {0, 2, 10});
    EXPECT_EQ(v.gamma[0], 4.0f / 3.0f);    // A-B only: (2 + 2 + 0) / 3
    EXPECT_EQ(v.gamma[47], 4.0f / 3.0f);   // class 48
    EXPECT_EQ(v.gamma[48], 17.0f);         // class 49 adds B-C: (2 + 68/4 + 64/2) / 3
    EXPECT_EQ(v.gamma[49], 28.0f);         // class 50, all pairs: (104/4 + 68/4 + 164/4) / 3
    EXPECT_EQ(v.gamma[150], 28.0f);
}

// The class loops written out as stated, class by class, station by station,
// every partner tested; the variogram must agree to the last bit.
TEST(Variogram, AgreesBitForBitWithTheClassByClassLoops)
{
    const int nst = 14, nt = 6;
    std::vector<float> x(nst), y(nst), series(nst * nt);
    for (int i = 0; i < nst; ++i) {
        x[i] = float(std::fmod(i * 37717.3, 90000.0));
        y[i] = float(std::fmod(i * 52361.9, 60000.0));
    }
    for (int k = 0; k < nst * nt; ++k) series[k] = k % 11 == 3 ? kMissing : float(std::sin(k * 0.37) * 4.0 + 1.3);
    std::array<float, kClasses> want{};
    int nk = 0;
    for (int t = 0; t < nt; ++t) {
        const float* v = &series[t * nst];
        int c = 0;
        for (int i = 0; i < nst; ++i) c += v[i] != kMissing;
        ++nk;
        for (int l = 1; l <= kClasses; ++l) {
            const float w = float(int(float(l) * 2000.0f / 2 + 0));
            float sum_p = 0;
            for (int i = 0; i < nst; ++i) {
                if (v[i] == kMissing) continue;
                float s = 0;
                int n = 0;
                for (int j = 0; j < nst; ++j) {
                    if (j == i || v[j] == kMissing) continue;
                    const float dx = x[j] - x[i], dy = y[j] - y[i];
                    if (std::fabs(dx) <= w && std::fabs(dy) <= w) {
                        s += (v[i] - v[j]) * (v[i] - v[j]);
                        ++n;
                    }
                }
                if (n > 0) sum_p += s / float(2 * n);
            }
            want[l - 1] += sum_p / float(c);
        }
    }
    for (float& g : want) g /= float(nk);
    const ExperimentalVariogram v = variogram(x, y, series);
    EXPECT_EQ(v.retained, nk);
    for (int l = 0; l < kClasses; ++l) EXPECT_EQ(v.gamma[l], want[l]) << "class " << l + 1;
}

TEST(Variogram, RetainedStepsAndMissingValues)
{
    // Steps: all zero (left out), all missing (left out), one nonzero (kept
    // with its zero), a single valid station (kept, 0 in every class).
    const ExperimentalVariogram v =
        variogram({0, 1000}, {0, 0}, {0, 0, kMissing, kMissing, 0, 2, kMissing, 5});
    EXPECT_EQ(v.retained, 2);
    for (float g : v.gamma) ASSERT_EQ(g, 1.0f);  // (2 + 0) / 2
}

TEST(Variogram, ConstantDataAndNoRetainedStepGiveTheDefaultScaleAndVariance)
{
    const std::vector<float> x = {0, 3000, 7000, 20000}, y = {0, 5000, 1000, 9000};
    for (const std::vector<float>& series : {std::vector<float>(12, 3.5f), std::vector<float>(12, 0.0f),
                                             std::vector<float>(12, kMissing)}) {
        const ExperimentalVariogram v = variogram(x, y, series);
        for (float g : v.gamma) ASSERT_EQ(g, 0.0f);
        const VariogramFit fit = fit_variogram(v);
        EXPECT_EQ(fit.search, ScaleSearch::converged);
        EXPECT_EQ(fit.scale, 100500.0);
        EXPECT_EQ(fit.variance, 1.0);
    }
    EXPECT_EQ(variogram(x, y, std::vector<float>(12, 0.0f)).retained, 0);
}

namespace {
ExperimentalVariogram model(double sill, double scale)
{
    ExperimentalVariogram v;
    for (int i = 0; i < kClasses; ++i) v.gamma[i] = float(sill * (1 - std::exp(-(i * 2000.0) / scale)));
    v.retained = 1;
    return v;
}
}  // namespace

TEST(VariogramFit, RecoversAnExponentialModel)
{
    for (double scale : {5000.0, 20000.0, 80000.0}) {
        const VariogramFit fit = fit_variogram(model(2.5, scale));
        EXPECT_EQ(fit.search, ScaleSearch::converged);
        EXPECT_NEAR(fit.scale, scale, scale * 1e-4);
        EXPECT_NEAR(fit.variance, 2.5, 1e-4);
    }
}

TEST(VariogramFit, SearchWithoutSignChangeGivesTwentyKilometres)
{
    // A variogram that keeps growing has its best scale beyond the interval.
    ExperimentalVariogram v;
    for (int i = 0; i < kClasses; ++i) v.gamma[i] = float(i) * 0.01f;
    double f_mid = 0, sill_mid = 0;
    std::vector<float> r(kClasses);
    for (int i = 0; i < kClasses; ++i) r[i] = float(i) * 2000.0f;
    FUNZ(kClasses, r.data(), v.gamma.data(), 100500.0, f_mid, sill_mid);
    const VariogramFit fit = fit_variogram(v);
    EXPECT_EQ(fit.search, ScaleSearch::same_sign);
    EXPECT_EQ(fit.scale, 20000.0);
    EXPECT_EQ(fit.variance, sill_mid);  // the least-squares sill at 100500 m
}

TEST(VariogramFit, LargeValuesEndTheSearchInsteadOfLoopingForEver)
{
    // |F| <= 0.01 cannot be met with values of this size: the bisection
    // stops when the interval no longer shrinks (or F happens to round to 0).
    ExperimentalVariogram v;
    for (int i = 0; i < kClasses; ++i)
        v.gamma[i] = float(1.0e12 * (1 - std::exp(-(i * 2000.0) / 30000.0)) * (1 + 0.01 * std::sin(i)));
    const VariogramFit fit = fit_variogram(v);
    EXPECT_EQ(fit.search, ScaleSearch::stalled);
    EXPECT_EQ(fit.scale, 20000.0);
    EXPECT_NEAR(fit.variance, 1.0e12, 1.0e9);
}
