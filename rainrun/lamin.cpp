// Level-pool routing of a reservoir's inflow through its spillways, gated
// bottom outlets and rating curves.
#include "lamin.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "checks.hpp"
#include "rt/rt.hpp"

namespace rainrun {

namespace {

constexpr double kSqrt2g = 4.429447012803449;            // sqrt(19.62f), m^0.5/s
const double kCloseMargin = static_cast<double>(0.01f);   // m above the outlets' minimum level
constexpr double kFirstStep = 1.0e-3;                     // m, first step of the bracket search
constexpr int kMaxExpansions = 64;                        // 1 mm doubled 64 times passes any basin
constexpr int kMaxIterations = 200;

// Outlet states of one routing call.
struct Outlets {
    std::array<double, kMaxElements + 1> coeff{};
    std::array<double, kMaxElements + 1> enabled{};
    std::array<double, kMaxElements + 1> open{};
};

struct Elements {
    int spillways, outlets, curves;
    std::array<double, kMaxElements + 1> spill_coeff{};
};

// Outflow at level h with the outlet states as they stand.
double outflow_at(const Reservoir& res, const Elements& el, const Outlets& out, double h) {
    double q = 0;
    for (int k = 1; k <= el.spillways; ++k) q += qsfior(h, res.spill_crest[k], el.spill_coeff[k]);
    for (int k = 1; k <= el.outlets; ++k)
        q += qfondo(out.open[k], out.coeff[k], res.outlet_invert[k], res.outlet_min_level, h);
    for (int k = 1; k <= el.curves; ++k) q += interpqs(res, k, h);
    return q;
}

[[noreturn]] void no_balance(const Reservoir& res, int r, int step, double h, const std::string& why) {
    rt::stop_with_message("reservoir " + num(r) + " (\"" + std::string(res.description.trimmed()) +
                          "\"), step " + num(step) + ": no level balances the step; " + why + " at level " +
                          num(h) + " m");
}

}  // namespace

double aserb(const Reservoir& res, double h) {
    const auto& c = res.storage;
    if (h > c[5]) return 1.0e6 * (3 * c[1] * (h * h) + 2 * c[2] * h + c[3]);
    return 1.0e6 * (c[6] * h + c[7]);
}

double storage_between(const Reservoir& res, double h0, double h1) {
    const auto& c = res.storage;
    // Differences of the integrals factored by (b - a), free of cancellation.
    auto linear = [&](double a, double b) { return 1.0e6 * (b - a) * (c[6] * (a + b) / 2 + c[7]); };
    auto cubic = [&](double a, double b) {
        return 1.0e6 * (b - a) * (c[1] * (a * a + a * b + b * b) + c[2] * (a + b) + c[3]);
    };
    const double lo = std::min(h0, h1), hi = std::max(h0, h1), z = c[5];
    double v;
    if (hi <= z) v = linear(lo, hi);
    else if (lo >= z) v = cubic(lo, hi);
    else v = linear(lo, z) + cubic(z, hi);
    return h1 >= h0 ? v : -v;
}

double qsfior(double h, double crest, double coeff) { return h > crest ? coeff * std::pow(h - crest, 1.5) : 0.0; }

double qfondo(double open, double coeff, double invert, double min_level, double h) {
    // No head above the invert, no flow (the minimum level may lie below it).
    if (h > min_level && h > invert) return open * coeff * std::sqrt(h - invert);
    return 0.0;
}

double interpqs(const Reservoir& res, int k, double h) {
    const int n = res.curve_points[k];
    if (n < 1) return 0.0;
    const std::vector<double>& z = res.curve_level[k];
    const std::vector<double>& q = res.curve_discharge[k];
    if (h < z[1]) return 0.0;
    for (int m = 1; m < n; ++m)
        if (z[m] <= h && h < z[m + 1]) return q[m] + (h - z[m]) * (q[m + 1] - q[m]) / (z[m + 1] - z[m]);
    if (h > z[n]) {
        rt::Unit& con = rt::console();
        rt::write(con, "ATTENZIONE!");
        rt::write(con, "la quota del serbatoio e` maggiore della massima");
        rt::write(con, "quota per la quale `e assegnata la scala delle");
        rt::write(con, "portate. IL CALCOLO PROCEDE ASSEGNANDO A TUTTE");
        rt::write(con, "LE QUOTE FUORI SCALA LA PORTATA CORRISPONDENTE");
        rt::write(con, "ALL`ESTREMO SUPERIORE DELLA CURVA DELLE PORTATE");
    }
    return q[n];
}

Routing laminaz(const Reservoir& res, int r, int nt, int dt, std::span<const double> inflow,
                std::span<double> outflow, std::span<double> level) {
    Elements el{static_cast<int>(res.element_count[1]), static_cast<int>(res.element_count[2]),
                static_cast<int>(res.element_count[3]), {}};
    Outlets out;
    for (int k = 1; k <= el.spillways; ++k) el.spill_coeff[k] = res.spill_f1[k] * res.spill_f2[k] * kSqrt2g;
    for (int k = 1; k <= el.outlets; ++k) {
        out.coeff[k] = res.outlet_g1[k] * res.outlet_g2[k] * kSqrt2g;
        out.enabled[k] = 1.0;
        out.open[k] = 0.0;
    }
    const double E = res.outlet_min_level;
    const double half = 0.5 * dt;

    Routing result;
    level[1] = res.initial_level;
    // The first step's outflow is what the initial level releases (the
    // outlets closed), so that the reported series is the one balanced.
    outflow[1] = outflow_at(res, el, out, level[1]);
    for (int i = 2; i <= nt; ++i) {
        const int j = i - 1;
        const double hj = level[j];
        const double qj = outflow[j];
        const double sj = aserb(res, hj);
        if (!(sj > 0)) no_balance(res, r, i, hj, "surface area " + num(sj) + " m2");
        const double supply = inflow[j] + inflow[i] - qj;  // m3/s, twice the mean net supply
        // Residual of the step balance, increasing with the level.
        auto residual = [&](double h) {
            return storage_between(res, hj, h) - half * (supply - outflow_at(res, el, out, h));
        };

        double H = hj;
        const double r0 = residual(hj);
        if (r0 != 0) {
            // Bracket the root, moving away from level j in doubling steps.
            const double dir = r0 < 0 ? 1.0 : -1.0;
            double near = hj, r_near = r0, far = hj, r_far = r0;
            double step = kFirstStep;
            int tries = 0;
            for (; tries < kMaxExpansions; ++tries, step *= 2) {
                far = hj + dir * step;
                const double s = aserb(res, far);
                if (!(s > 0)) no_balance(res, r, i, far, "surface area " + num(s) + " m2");
                r_far = residual(far);
                if (!std::isfinite(r_far)) no_balance(res, r, i, far, "volume or outflow not finite");
                if ((r_far > 0) != (r0 > 0) || r_far == 0) break;
                near = far;
                r_near = r_far;
            }
            if (tries == kMaxExpansions) no_balance(res, r, i, far, "the search found no change of sign");
            double lo = near, r_lo = r_near, hi = far, r_hi = r_far;
            if (lo > hi) {
                std::swap(lo, hi);
                std::swap(r_lo, r_hi);
            }
            // Regula falsi (Illinois), with a bisection every fourth step;
            // r_lo and r_hi are weighted, true_lo and true_hi are not.
            double true_lo = r_lo, true_hi = r_hi;
            int kept = 0;  // -1 the low end kept last, +1 the high end
            H = far;
            for (int it = 0; it < kMaxIterations && r_far != 0; ++it) {
                if (hi - lo <= 4 * std::numeric_limits<double>::epsilon() * std::max(std::abs(lo), std::abs(hi)))
                    break;
                double x = (lo * r_hi - hi * r_lo) / (r_hi - r_lo);
                if (it % 4 == 3 || !(x > lo && x < hi)) x = 0.5 * (lo + hi);
                const double rx = residual(x);
                if (rx == 0) {
                    lo = hi = x;
                    true_lo = true_hi = 0;
                    break;
                }
                if ((rx < 0) == (r_lo < 0)) {
                    lo = x;
                    r_lo = true_lo = rx;
                    if (kept == 1) r_hi *= 0.5;
                    kept = 1;
                } else {
                    hi = x;
                    r_hi = true_hi = rx;
                    if (kept == -1) r_lo *= 0.5;
                    kept = -1;
                }
            }
            if (r_far != 0) H = std::abs(true_lo) <= std::abs(true_hi) ? lo : hi;
        }
        const double area_h = aserb(res, H);
        if (!(area_h > 0)) no_balance(res, r, i, H, "surface area " + num(area_h) + " m2");
        level[i] = H;
        // The row is what the next step starts from, what the report sums and
        // what goes downstream, so it is the outflow that closed this step.
        // The law at H (outlets as the search had them) does, to the solver's
        // tolerance, except where an open outlet's law jumps at the minimum
        // level: there only the closing rate balances.
        const double stored = storage_between(res, hj, H);
        const double q_end = supply - stored / half;
        const double q_law = outflow_at(res, el, out, H);
        const double tolerance =
            1.0e-9 * (half * (std::abs(inflow[j]) + std::abs(inflow[i]) + std::abs(qj) + std::abs(q_law)) +
                      std::abs(stored)) +
            16 * std::numeric_limits<double>::epsilon() * area_h * std::max(1.0, std::abs(H));
        outflow[i] = half * std::abs(q_law - q_end) <= tolerance ? q_law : q_end;
        result.released += half * (qj + q_end);

        // Outlet rules at the end of the step; the new states hold from the
        // next step's search on.
        for (int k = 1; k <= el.outlets; ++k) {
            if (out.enabled[k] != 0 && H > res.opening_level[k]) out.open[k] = 1.0;
            if (H < hj && H < E + kCloseMargin) out.enabled[k] = 0.0;
            out.open[k] *= out.enabled[k];
        }
    }
    return result;
}

}  // namespace rainrun
