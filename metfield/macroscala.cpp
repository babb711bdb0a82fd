// Fit of the exponential variogram g(r) = S (1 - exp(-r/L)) by bisection on
// the stationarity condition in L, the sill being the least-squares one.
#include "inputs.hpp"
#include "metfield.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace metfield {

namespace {
// The bisection bracket for the integral scale, in metres: 1 km to 200 km.
constexpr double kScaleLow = 1000.0;
constexpr double kScaleHigh = 200000.0;
constexpr double kTolerance = 0.01f;      // single-precision value widened
constexpr int kMaxPasses = 200;
}  // namespace

// For a trial scale L, with u = 1 - exp(-r/L) and e = exp(-r/L), the sill is the least-squares
// one, sum(u g) / sum(u u). f = sum(e r g) - sill sum(u e r) is, up to a positive factor, the
// derivative of the squared misfit in L at that sill, so its root is the stationary scale.
void FUNZ(int n, const float* r, const float* g, double trial_scale, double& f, double& sill)
{
    double sa = 0, sb = 0, sc = 0, sd = 0;
    for (int i = 0; i < n; ++i) {
        const double ri = r[i];
        const double e = std::exp(-ri / trial_scale);
        const double u = 1.0 - e;
        const float gr = g[i] * r[i];  // rounded to single before it is used
        sa += u * g[i];
        sb += u * u;
        sc += e * gr;
        sd += u * (e * ri);
    }
    // sb is 0 only when every r is 0, and then the sill is 0/0, not a number.
    sill = sa / sb;
    f = sc - sill * sd;
}

ScaleSearch MACROSCALA(float first, float last, float width, int size, const float* gamma, double& sill,
                       double& scale, ScaleTrace& trace)
{
    // With the header constants, (300000 - 0) / 2000 + 1 = 151 classes, so r runs 0, 2000, ...,
    // 300000 m; size caps n at the length of gamma.
    const int n = std::min(int((last - first) / width) + 1, size);
    std::vector<float> r(n), g(n);
    for (int i = 0; i < n; ++i) {
        r[i] = float(i) * width + first;
        g[i] = gamma[i];
    }
    double a = kScaleLow, b = kScaleHigh;
    // A bound on passes and a test that the interval still shrinks: with large
    // values |F| <= tolerance may never be met before the bisection stalls.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        double fa, fb, fm, sa, sb, sm;
        // Both ends are evaluated again on every pass, though one of them is always the previous
        // midpoint.
        FUNZ(n, r.data(), g.data(), a, fa, sa);
        FUNZ(n, r.data(), g.data(), b, fb, sb);
        const double m = (a + b) / 2;
        FUNZ(n, r.data(), g.data(), m, fm, sm);
        // The sill is taken at the midpoint on every pass, so a search that ends without a scale
        // still leaves a sill behind.
        sill = sm;
        trace = {a, b, m, pass + 1};
        if (std::abs(fm) <= kTolerance) {
            scale = m;
            return ScaleSearch::converged;
        }
        // A sign change between a and the midpoint keeps the left half. If rounding leaves m equal
        // to an end, the interval can no longer shrink and the search stops.
        if (fm * fa < 0) {
            if (!(m < b)) return ScaleSearch::stalled;
            b = m;
        } else if (fm * fb < 0) {
            if (!(m > a)) return ScaleSearch::stalled;
            a = m;
        } else {
            // Comparisons with a NaN are false, so a NaN at the midpoint also reaches this branch.
            return std::isnan(fm) ? ScaleSearch::not_a_number : ScaleSearch::same_sign;
        }
    }
    return ScaleSearch::stalled;
}

VariogramFit fit_variogram(const ExperimentalVariogram& v)
{
    VariogramFit fit;
    double scale = 0;
    fit.search = MACROSCALA(kFirstDistance, kLastDistance, kClassWidth, kClasses, v.gamma.data(), fit.sill, scale,
                            fit.trace);
    // Only a converged search supplies the scale; otherwise 20000 m is used.
    fit.scale = fit.search == ScaleSearch::converged ? scale : kScaleFallback;
    // An exact zero sill would give a zero covariance, so the variance falls back to 1.
    fit.variance = fit.sill == 0.0 ? kVarianceFallback : fit.sill;
    return fit;
}

std::vector<std::string> fit_warnings(const VariogramFit& fit, const ExperimentalVariogram& v,
                                      std::string_view series)
{
    // Whole values (the scales of the search) read better without decimals.
    const auto num = [](double x) {
        // For example, 20000.0 prints as "20000". The 1e7 bound keeps the cast within the range of
        // long.
        if (x == std::floor(x) && std::abs(x) < 1.0e7) return std::to_string(static_cast<long>(x));
        return rt::edit::bare(float(x));
    };
    const std::string head = "variogram fit of " + rt::quote_name(series) + ": ";
    const std::string used = "; integral scale " + num(kScaleFallback) +
                             " m used instead (the estimated variance is the sill at " + num(fit.trace.midpoint) +
                             " m, " + num(fit.sill) + ")";
    std::vector<std::string> out;
    switch (fit.search) {
    case ScaleSearch::converged:
        break;
    case ScaleSearch::same_sign:
        out.push_back(head + "no integral scale found, the fit function has one sign at " + num(fit.trace.low) +
                      ", " + num(fit.trace.midpoint) + " and " + num(fit.trace.high) + " m" + used);
        break;
    case ScaleSearch::not_a_number:
        out.push_back(head + "no integral scale found, the fit function is not a number at " +
                      num(fit.trace.midpoint) + " m" + used);
        break;
    case ScaleSearch::stalled:
        out.push_back(head + "no integral scale found, the search between " + num(fit.trace.low) + " and " +
                      num(fit.trace.high) + " m ended after " + std::to_string(fit.trace.passes) +
                      " passes without meeting the tolerance 0.01" + used);
        break;
    }
    // This check is independent of the search outcome, so a single fit can produce two warnings.
    if (fit.sill == 0.0)
        out.push_back(head + "the experimental variogram is 0 in every class (" +
                      (v.retained == 0 ? "no step holds a value other than 0 and the missing-value code"
                                       : "no two stations of one step differ in value") +
                      "), so the fitted sill is 0; estimated variance " + num(kVarianceFallback) +
                      " used instead, integral scale " + num(fit.scale) + " m");
    return out;
}

}  // namespace metfield
