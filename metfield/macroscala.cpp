// Fit of the exponential variogram g(r) = S (1 - exp(-r/L)) by bisection on
// the stationarity condition in L, the sill being the least-squares one.
#include "metfield.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace metfield {

namespace {
constexpr double kScaleLow = 1000.0;
constexpr double kScaleHigh = 200000.0;
constexpr double kTolerance = 0.01f;      // single-precision value widened
constexpr double kScaleFallback = 20000.0;
constexpr int kMaxPasses = 200;
}  // namespace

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
    sill = sa / sb;
    f = sc - sill * sd;
}

ScaleSearch MACROSCALA(float first, float last, float width, int size, const float* gamma, double& sill,
                       double& scale)
{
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
        FUNZ(n, r.data(), g.data(), a, fa, sa);
        FUNZ(n, r.data(), g.data(), b, fb, sb);
        const double m = (a + b) / 2;
        FUNZ(n, r.data(), g.data(), m, fm, sm);
        sill = sm;
        if (std::abs(fm) <= kTolerance) {
            scale = m;
            return ScaleSearch::converged;
        }
        if (fm * fa < 0) {
            if (!(m < b)) return ScaleSearch::stalled;
            b = m;
        } else if (fm * fb < 0) {
            if (!(m > a)) return ScaleSearch::stalled;
            a = m;
        } else {
            return ScaleSearch::same_sign;
        }
    }
    return ScaleSearch::stalled;
}

VariogramFit fit_variogram(const ExperimentalVariogram& v)
{
    VariogramFit fit;
    double sill = 0, scale = 0;
    fit.search = MACROSCALA(kFirstDistance, kLastDistance, kClassWidth, kClasses, v.gamma.data(), sill, scale);
    fit.scale = fit.search == ScaleSearch::converged ? scale : kScaleFallback;
    fit.variance = sill == 0.0 ? 1.0 : sill;
    return fit;
}

}  // namespace metfield
