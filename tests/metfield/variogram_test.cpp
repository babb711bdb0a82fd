// Experimental variogram (square, cumulative windows) and the exponential fit.
#include "metfield.hpp"

#include <gtest/gtest.h>

#include "support/workdir.hpp"

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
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

// Every fall-back of the fit is named once, with the values used instead;
// a fit that converges names none.
TEST(VariogramFit, EachFallBackIsNamedWithTheValuesUsed)
{
    ExperimentalVariogram growing, large, zero_kept, zero_none, broken = model(2.5, 20000.0);
    for (int i = 0; i < kClasses; ++i) {
        growing.gamma[i] = float(i) * 0.01f;
        large.gamma[i] = float(1.0e12 * (1 - std::exp(-(i * 2000.0) / 30000.0)) * (1 + 0.01 * std::sin(i)));
    }
    growing.retained = large.retained = zero_kept.retained = 3;
    broken.gamma[40] = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        ExperimentalVariogram v;
        ScaleSearch search;
        std::vector<std::string> parts;  // in the one warning, in order; none: no warning
    } cases[] = {
        {"converged", model(2.5, 20000.0), ScaleSearch::converged, {}},
        {"one sign", growing, ScaleSearch::same_sign,
         {"variogram fit of \"s.dat\": no integral scale found, the fit function has one sign at 1000, 100500 and "
          "200000 m; integral scale 20000 m used instead (the estimated variance is the sill at 100500 m, "}},
        {"stalled", large, ScaleSearch::stalled,
         {"variogram fit of \"s.dat\": no integral scale found, the search between ", " m ended after ",
          " passes without meeting the tolerance 0.01; integral scale 20000 m used instead"}},
        {"not a number", broken, ScaleSearch::not_a_number,
         {"variogram fit of \"s.dat\": no integral scale found, the fit function is not a number at 100500 m; "
          "integral scale 20000 m used instead"}},
        {"zero, steps kept", zero_kept, ScaleSearch::converged,
         {"variogram fit of \"s.dat\": the experimental variogram is 0 in every class (no two stations of one step "
          "differ in value), so the fitted sill is 0; estimated variance 1 used instead, integral scale 100500 m"}},
        {"zero, no step kept", zero_none, ScaleSearch::converged,
         {"(no step holds a value other than 0 and the missing-value code)"}},
    };
    for (const Case& c : cases) {
        const VariogramFit fit = fit_variogram(c.v);
        EXPECT_EQ(fit.search, c.search) << c.what;
        const std::vector<std::string> w = fit_warnings(fit, c.v, "s.dat");
        ASSERT_EQ(w.size(), c.parts.empty() ? 0u : 1u) << c.what;
        std::size_t at = 0;
        for (const std::string& part : c.parts) {
            at = w[0].find(part, at);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << part << "\n" << w[0];
        }
        if (c.search != ScaleSearch::converged) {
            EXPECT_EQ(fit.scale, kScaleFallback) << c.what;
        }
    }
}

namespace {
void variogram_of_folder(const std::filesystem::path& dir)
{
    rt::init("Metfield");
    testsupport::InFolder here(dir);
    VARIOGRAMMA(rt::Text<50>("st"), "Tmin");
}
}  // namespace

// The variogram reads the two files again by itself and checks their counts
// the same way: its console record, then the suite's diagnostic, exit 1.
TEST(VariogramDeathTest, StationCountsThatDifferEndTheRun)
{
    const testsupport::Workdir dir;
    testsupport::write_file(dir / "st/Stazioni-meteo.dat", testsupport::crlf({"4", "A 0 0 0", "B 1 0 0", "C 2 0 0", "D 3 0 0"}));
    testsupport::write_file(dir / "st/Tmin.dat", testsupport::crlf({"t", "3 1 -99", "1 2 3"}));
    EXPECT_EXIT(variogram_of_folder(dir.path()), testing::ExitedWithCode(1),
                "^Metfield: station count 3 of file \"st/Tmin.dat\" differs from the 4 stations of file "
                "\"st/Stazioni-meteo.dat\"\n$");
    EXPECT_FALSE(std::filesystem::exists(dir / "st/Variogramma-Tmin.txt"));
}
