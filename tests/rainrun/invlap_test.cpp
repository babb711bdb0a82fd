// Inverse Laplace transform against transforms with known inverses, at the
// accuracy it promises: |error| <= 1e-8 * max(|f|, 0.1). Do not loosen the
// tolerance: a failure means the inversion is wrong, not the test.
#include "invlap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <complex>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using rainrun::invlap::Failure;
using rainrun::invlap::invert;
using rainrun::invlap::Options;
using rainrun::invlap::Result;
using cx = std::complex<double>;

// Together these state the contract: each value must be within 1e-8 of its size, or within 1e-9
// absolute where |f| is below 0.1.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRelErr = 1.0e-8;
constexpr double kFloor = 0.1;

// Times from lo to hi, n of them, evenly spaced on a log scale.
std::vector<double> log_grid(double lo, double hi, int n) {
    std::vector<double> t(n);
    // t_k = lo (hi / lo)^(k / (n - 1)), so n must be at least 2. From 0.05 to 20 with 400 points,
    // each step multiplies by 400^(1/399).
    for (int k = 0; k < n; ++k) t[k] = lo * std::pow(hi / lo, static_cast<double>(k) / (n - 1));
    return t;
}

// The model's own grid: 1 s, then (k - 1) DT.
std::vector<double> model_grid(int nt, double dt) {
    std::vector<double> t(nt);
    for (int k = 0; k < nt; ++k) t[k] = k * dt;
    // invert rejects time 0, so the first sample moves to 1 s: nt 433 and dt 60 give 1, 60, 120,
    // ..., 25920 s.
    t[0] = 1.0;
    return t;
}

// Largest error over the grid, in units of the error allowed at each time.
double worst_ratio(const Result& r, const std::vector<double>& t, const std::function<double(double)>& f) {
    double worst = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const double exact = f(t[k]);
        // A ratio above 1 at any time fails the contract. With an exact value of 0.02 the allowed
        // error is 1e-9, and with 5 it is 5e-8.
        worst = std::max(worst, std::abs(r.f[k] - exact) / (kRelErr * std::max(std::abs(exact), kFloor)));
    }
    return worst;
}

// Linear convection-diffusion reach of length L, celerity c, diffusivity D.
cx reach(cx s, double L, double c, double D) {
    // Computes exp(L (c - sqrt(c^2 + 4 D s)) / (2 D)). std::sqrt of a complex number takes the
    // principal root, whose real part is non-negative, so the modulus stays below exp(L c / (2
    // D)).
    return std::exp(L * ((c - std::sqrt(c * c + 4.0 * D * s)) / (2.0 * D)));
}

// Its impulse response, the inverse-Gaussian first-passage density.
double reach_density(double t, double L, double c, double D) {
    // It integrates to one over t and its mean is L / c, about 3333 s for L 5000 and c 1.5.
    return L / std::sqrt(4.0 * kPi * D * t * t * t) * std::exp(-(L - c * t) * (L - c * t) / (4.0 * D * t));
}

// Linear reservoir (a/K)/(s + 1/K) in series with the reach, for c^2 > 4D/K:
// u = (a/K) e^{-t/K} int_0^t e^{tau/K} g(tau) dtau, and e^{tau/K} g(tau; c)
// = e^{L(c - c')/(2D)} g(tau; c') with c' = sqrt(c^2 - 4D/K), whose integral
// is the inverse-Gaussian distribution function.
double reservoir_reach(double t, double a, double K, double L, double c, double D) {
    // cp is real only when c^2 > 4 D / K. With L 5000, c 1.5, D 2000 and K 7200, cp^2 = 2.25 -
    // 1.11 = 1.14.
    const double cp = std::sqrt(c * c - 4.0 * D / K);
    const double r = 2.0 * std::sqrt(D * t);
    const double cdf = 0.5 * std::erfc((L - cp * t) / r) +
                       0.5 * std::exp(L * cp / D + std::log(std::erfc((L + cp * t) / r)));
    return (a / K) * std::exp(-t / K + L * (c - cp) / (2.0 * D)) * cdf;
}

// One row: the transform F, its exact inverse f and the times at which to compare them.
struct ClosedForm {
    std::string name;
    std::function<cx(cx)> F;
    std::function<double(double)> f;
    std::vector<double> t;
};

TEST(InverseLaplace, ClosedFormTableAtContractTolerance) {
    const double L = 5000, c = 1.5, D = 2000, a = 0.3, K = 7200;
    const std::vector<ClosedForm> table = {
        {"1/(s+1): jump at t = 0", [](cx s) { return 1.0 / (s + 1.0); }, [](double t) { return std::exp(-t); },
         log_grid(0.05, 20, 400)},
        {"1/(s+1e-4) over the model's range", [](cx s) { return 1.0 / (s + 1e-4); },
         [](double t) { return std::exp(-1e-4 * t); }, log_grid(1, 6e6, 400)},
        {"1/(s+1)^2: smooth start", [](cx s) { return 1.0 / ((s + 1.0) * (s + 1.0)); },
         [](double t) { return t * std::exp(-t); }, log_grid(0.05, 20, 400)},
        {"sin t: poles on the bound", [](cx s) { return 1.0 / (s * s + 1.0); }, [](double t) { return std::sin(t); },
         log_grid(0.05, 20, 400)},
        {"1/s: pole at 0", [](cx s) { return 1.0 / s; }, [](double) { return 1.0; }, log_grid(0.05, 20, 400)},
        {"1/s^2: growing f", [](cx s) { return 1.0 / (s * s); }, [](double t) { return t; },
         log_grid(0.05, 20, 400)},
        {"1/sqrt(s): branch point at 0", [](cx s) { return 1.0 / std::sqrt(s); },
         [](double t) { return 1.0 / std::sqrt(kPi * t); }, log_grid(0.05, 20, 400)},
        {"exp(-sqrt s): diffusion kernel", [](cx s) { return std::exp(-std::sqrt(s)); },
         [](double t) { return 1.0 / (2.0 * std::sqrt(kPi) * std::pow(t, 1.5)) * std::exp(-1.0 / (4.0 * t)); },
         log_grid(0.05, 20, 400)},
        {"exp(-sqrt s)/s: erfc", [](cx s) { return std::exp(-std::sqrt(s)) / s; },
         [](double t) { return std::erfc(1.0 / (2.0 * std::sqrt(t))); }, log_grid(0.05, 20, 400)},
        {"one reach, no hillslope reservoir", [=](cx s) { return a * reach(s, L, c, D); },
         [=](double t) { return a * reach_density(t, L, c, D); }, model_grid(433, 60)},
        {"sharp reach: D = 2.64 m2/s, peak 260 s wide", [](cx s) { return reach(s, 7800, 0.847, 2.64); },
         [](double t) { return reach_density(t, 7800, 0.847, 2.64); }, model_grid(961, 900)},
        {"hillslope reservoir and one reach", [=](cx s) { return (a / K) / (s + 1.0 / K) * reach(s, L, c, D); },
         [=](double t) { return reservoir_reach(t, a, K, L, c, D); }, model_grid(433, 60)},
        {"reach split in three with equal c, D", [=](cx s) {
             // The three lengths add to 5000 m and the reach exponents add, so the product equals
             // the single reach and shares its closed form.
             return (a / K) / (s + 1.0 / K) * reach(s, 1000, c, D) * reach(s, 2500, c, D) * reach(s, 1500, c, D);
         },
         [=](double t) { return reservoir_reach(t, a, K, L, c, D); }, model_grid(433, 60)},
    };
    for (const ClosedForm& row : table) {
        SCOPED_TRACE(row.name);
        const Result r = invert(row.F, row.t);
        // Besides the worst error, each row must stay within 100000 evaluations and report an
        // error estimate no larger than the contract's 1e-8.
        EXPECT_LE(worst_ratio(r, row.t, row.f), 1.0);
        EXPECT_LE(r.evaluations, 100000);
        EXPECT_LE(r.max_error_estimate, kRelErr);
        // Set INVLAP_STATS in the environment to print each row's evaluation count and error
        // ratio.
        if (std::getenv("INVLAP_STATS"))
            std::printf("%-40s evaluations %6ld  worst error / allowed %.3g\n", row.name.c_str(), r.evaluations,
                        worst_ratio(r, row.t, row.f));
    }
}

// Sub-basin responses with no elementary inverse: reference values from a
// 40/50-digit Talbot inversion (tests/rainrun/data/make_invlap_fixtures.py).
struct Reference {
    double t, f;
};
// Matches the first case below: a gain of 0.4 through a 5400 s reservoir, then reaches of 4000 m
// and 6000 m.
const std::vector<Reference> kTwoReaches = {
    {1.0, 0.0},
    {600.0, 1.8440836770204509153e-12},
    {1800.0, 6.4286529824558678032e-7},
    {3000.0, 7.2400772081606014394e-6},
    {4200.0, 0.000017989342002707906292},
    {5400.0, 0.000026811923418967066302},
    {6600.0, 0.000031613760345915186917},
    {7800.0, 0.000032842330537952964171},
    {9000.0, 0.000031625401916546334884},
    {10800.0, 0.000027411497205600393169},
    {14400.0, 0.000017459532444354592116},
    {18000.0, 0.00001001016351424755228},
    {21600.0, 5.46759160631221653e-6},
    {28800.0, 1.5302240347849515214e-6},
    {36000.0, 4.1345842924256725996e-7},
    {43200.0, 1.1023115848049185767e-7},
    {57600.0, 7.7249803046844852317e-9},
    {86400.0, 3.7418136317569342179e-11},
};
// Here 4 D / K = 10000 / 3600 = 2.78 exceeds c^2 = 0.64, where reservoir_reach's cp would be
// imaginary. The tiny negative value at 1 s is within the 1e-9 floor.
const std::vector<Reference> kComplexCelerity = {
    {1.0, -3.3321155798875913245e-164},
    {300.0, 1.555144106070939256e-6},
    {900.0, 0.000015559901542668542686},
    {1800.0, 0.000026549490242067091326},
    {2700.0, 0.000028941302187651427572},
    {3600.0, 0.00002780345172896760879},
    {5400.0, 0.000022323181550537581455},
    {7200.0, 0.000016637035993911725234},
    {10800.0, 8.6175500894118430053e-6},
    {14400.0, 4.4015609250417069129e-6},
    {21600.0, 1.2523801417541461391e-6},
    {28800.0, 4.2552010512835622164e-7},
    {43200.0, 7.601373557658279424e-8},
};
// A K of 180000 s stretches the response over 5999400 s, where the values fall to 1e-21 and only
// the absolute floor decides.
const std::vector<Reference> kDeep = {
    {1.0, 0.0},
    {600.0, 1.432359625226989266e-11},
    {3600.0, 4.0548419100517396249e-7},
    {7200.0, 9.4990851605542187049e-7},
    {21600.0, 1.2394435959733440514e-6},
    {86400.0, 8.9264307435299550576e-7},
    {172800.0, 5.5241631748865867325e-7},
    {432000.0, 1.3088279711436597113e-7},
    {864000.0, 1.187341947500894435e-8},
    {1728000.0, 9.7715238886231799847e-11},
    {3456000.0, 6.6181296656664310648e-15},
    {5999400.0, 4.8323039400259310532e-21},
};

TEST(InverseLaplace, SubbasinResponsesAgainstHighPrecisionReferences) {
    struct Case {
        std::string name;
        std::function<cx(cx)> F;
        const std::vector<Reference>* ref;
    };
    const std::vector<Case> cases = {
        {"reservoir and two reaches of different c, D",
         [](cx s) { return (0.4 / 5400.0) / (s + 1.0 / 5400.0) * reach(s, 4000, 1.2, 1500) * reach(s, 6000, 2.0, 3000); },
         &kTwoReaches},
        {"c^2 < 4D/K: imaginary modified celerity",
         [](cx s) { return (0.25 / 3600.0) / (s + 1.0 / 3600.0) * reach(s, 3000, 0.8, 2500); }, &kComplexCelerity},
        {"deep residence time over a long run",
         [](cx s) {
             return (0.25 / 180000.0) / (s + 1.0 / 180000.0) * reach(s, 3000, 0.8, 2500) * reach(s, 6000, 2.0, 3000);
         },
         &kDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> t;
        for (const Reference& r : *c.ref) t.push_back(r.t);
        // The grid is exactly the reference times, so r.f[k] lines up with (*c.ref)[k].
        const Result r = invert(c.F, t);
        for (std::size_t k = 0; k < t.size(); ++k)
            EXPECT_NEAR(r.f[k], (*c.ref)[k].f, kRelErr * std::max(std::abs((*c.ref)[k].f), kFloor)) << "t = " << t[k];
    }
}

// Every evaluation of the channel-only response costs the operator a pause:
// each sample point once, the count reported, within the limit; and a model
// grid of 9999 steps stays far below the limit.
TEST(InverseLaplace, EvaluatesEachPointOnceAndCountsThem) {
    const double L = 8000, c = 1.0, D = 1500;
    std::set<std::pair<double, double>> seen;
    long calls = 0;
    bool repeated = false;
    // Counts every call and records each sample point. A failed set insertion means the point was
    // evaluated before.
    auto F = [&](cx s) {
        ++calls;
        repeated = repeated || !seen.insert({s.real(), s.imag()}).second;
        return reach(s, L, c, D);
    };
    // The last time is 9998 * 600 = 5998800 s, about 69 days.
    const std::vector<double> t = model_grid(9999, 600);
    const Result r = invert(F, t);
    EXPECT_FALSE(repeated);
    EXPECT_EQ(calls, r.evaluations);
    EXPECT_LT(r.evaluations, 5000);
    double worst = 0;
    for (std::size_t k = 0; k < t.size(); ++k)
        worst = std::max(worst, std::abs(r.f[k] - reach_density(t[k], L, c, D)) / (kRelErr * kFloor));
    EXPECT_LE(worst, 1.0);
}

TEST(InverseLaplace, KeepsTheCallersOrder) {
    auto F = [](cx s) { return 1.0 / (s + 1.0); };
    // The times are unsorted with 0.2 given twice, and each result must sit at its input's
    // position.
    const std::vector<double> t = {3.0, 0.2, 7.5, 1.0, 0.2, 12.0};
    const Result r = invert(F, t);
    for (std::size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(r.f[k], std::exp(-t[k]), kRelErr * kFloor) << t[k];

    // A single time must work too, returning one value.
    const std::vector<double> one = {1.0};
    const Result single = invert(F, one);
    ASSERT_EQ(single.f.size(), 1u);
    EXPECT_NEAR(single.f[0], std::exp(-1.0), kRelErr * kFloor);
}

TEST(InverseLaplace, FailuresAreReportedNotHidden) {
    auto good = [](cx s) { return 1.0 / (s + 1.0); };
    const std::vector<double> grid = {0.5, 1.0, 2.0};
    struct Case {
        std::string name;
        std::function<cx(cx)> F;
        std::vector<double> t;
        Options o;
        Failure::Kind kind;
    };
    Options tiny_budget;
    // Twenty evaluations cannot reach 1e-8 for 1/(s + 1), so invert must give up with
    // accuracy_not_reached.
    tiny_budget.max_evals = 20;
    // Invalid times are rejected even when, as with 0.0, they are not first. The NaN and infinite
    // rows return good values for small imaginary parts and bad ones only far out, so the failure
    // arises partway through the inversion.
    const std::vector<Case> cases = {
        {"time 0", good, {1.0, 0.0}, {}, Failure::Kind::invalid_argument},
        {"negative time", good, {-2.0}, {}, Failure::Kind::invalid_argument},
        {"no times", good, {}, {}, Failure::Kind::invalid_argument},
        {"not a number far out", [](cx s) { return std::abs(s.imag()) > 20 ? cx(NAN, 0) : 1.0 / (s + 1.0); }, grid, {},
         Failure::Kind::overflow},
        {"infinite value", [](cx s) { return std::abs(s.imag()) > 5 ? cx(INFINITY, 0) : 1.0 / (s + 1.0); }, grid, {},
         Failure::Kind::overflow},
        {"budget of 20 evaluations", good, grid, tiny_budget, Failure::Kind::accuracy_not_reached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long calls = 0;
        // Wraps each case's F so the count reported in the Failure can be compared with the calls
        // actually made, which must not exceed max_evals.
        auto counted = [&](cx s) { ++calls; return c.F(s); };
        try {
            invert(counted, c.t, c.o);
            // Reached only if invert returns, which counts as a failure of the test.
            ADD_FAILURE() << "no failure";
        } catch (const Failure& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.evaluations(), calls);
            EXPECT_LE(calls, c.o.max_evals);
        }
    }
}

}  // namespace
