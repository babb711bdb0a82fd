// Green-Ampt infiltration of one day with rain, with the deep store.
#include <algorithm>
#include <cmath>

#include "soil.hpp"

namespace rainrun {

void StepTables::resize(int steps, int dt_, int nt_) {
    dt = dt_;
    nt = nt_;
    r.assign(steps + 1, 0.0);
    s.assign(steps + 1, 0.0);
    q.assign(steps + 1, 0.0);
    w.assign(steps + 1, 0.0);
    f.assign(steps + 1, 0.0);
    h.assign(nt + 1, 0.0);
}

double StepTables::deep_prior(int t) const {
    double sum = 0;
    for (int j = std::max(1, t - nt + 1); j <= t - 1; ++j) sum += (q[j] + w[j]) * dt * h[t - j + 1];
    return sum;
}

void deep_kernel(StepTables& st, double kd, double area) {
    std::fill(st.h.begin(), st.h.end(), 0.0);
    // Sub-basins too small to matter keep their recharge in the layer.
    if (!(area > static_cast<double>(0.001f))) return;
    for (int n = 1; n <= st.nt; ++n) st.h[n] = (1 / kd) * std::exp(-(n - 1) * static_cast<double>(st.dt) / kd);
}

namespace {

// Wetting depth of a cumulative infiltration; a spell that began saturated
// has no room left: its front is at the layer's bottom.
float wetting_depth(double f, double room, double depth) {
    if (room == 0) return static_cast<float>(depth);
    return static_cast<float>(f / room);
}

// One evaluation of the infiltration step at trial cumulative infiltration fk:
// fills s, q of step t and returns the new cumulative infiltration.
struct Trial {
    StepTables& st;
    int t;
    double r, ksat, suction, p, wet_factor, e, prior;
    bool above_fc;

    double operator()(double fk) const {
        // A front at (or above) the surface takes all the rain.
        const double capacity = fk > 0 ? ksat * (1 + suction / fk) : r;
        const double v = std::min(r, capacity);
        st.s[t] = r - v;
        st.q[t] = above_fc ? p * v : 0.0;
        const double b = st.deep_outflow(t, prior);
        return st.f[t - 1] + v * st.dt - (b + wet_factor * e) * st.dt;
    }
};

bool converged(double a, double b) { return static_cast<float>(std::fabs(a - b)) <= 1.0e-8; }

// Fixed point of the trial, bounded; a bracketing bisection finishes what
// the passes cannot (the capacity term can make them alternate).
double infiltrate(const Trial& trial, double start) {
    double fk = start;
    for (int pass = 0; pass < kMaxGreenAmptPasses; ++pass) {
        const double next = trial(fk);
        if (converged(next, fk)) return next;
        fk = next;
    }
    // The new value lies between the outcomes of the extreme rates: the
    // residual trial(F) - F changes sign across them.
    Trial extreme = trial;
    extreme.ksat = trial.r;
    extreme.suction = 0;
    const double all = extreme(1.0);          // v = r
    extreme.ksat = trial.ksat;
    const double least = extreme(1.0);        // v = ksat
    double lo = std::min(all, least);
    double hi = std::max(all, least);
    for (int it = 0; it < 200 && !converged(hi, lo); ++it) {
        const double mid = 0.5 * (lo + hi);
        if (trial(mid) - mid >= 0)
            lo = mid;
        else
            hi = mid;
    }
    return trial(0.5 * (lo + hi));
}

}  // namespace

MoistureFault greenampt(StepTables& st, SoilRow& soil, double& theta_i, int j0, int nsd, double etc,
                        rt::Unit& trace) {
    const double ksat = soil[soil::ksat];
    const double psi = soil[soil::psi];
    const double ts = soil[soil::theta_s];
    const double fc = soil[soil::theta_fc];
    const double p = soil[soil::deep];
    const double c = soil[soil::et_factor];
    const double depth = soil[soil::depth];
    const int dt = st.dt;
    double theta = soil[soil::theta];

    float f0;
    if (theta <= theta_i) {
        theta_i = theta;
        f0 = 0;
        st.f[j0 - 1] = 0;
    } else {
        f0 = ts - theta_i == 0 ? static_cast<float>(depth) : static_cast<float>((theta - theta_i) * depth / (ts - theta_i));
        st.f[j0 - 1] = f0 * (ts - theta_i);
    }
    const double e = etc / 86400;

    MoistureFault fault;
    for (int t = j0; t <= j0 + nsd - 1; ++t) {
        const double r = st.r[t];
        const double room = std::fabs(ts - theta_i);
        const bool above_fc = theta >= fc;
        const double prior = st.deep_prior(t);
        st.w[t] = above_fc ? -std::min(e, prior) : 0.0;
        if (f0 >= depth || theta >= ts) {
            st.s[t] = r;
            st.q[t] = 0;
            const double b = st.deep_outflow(t, prior);
            st.f[t] = st.f[t - 1] - (b + c * e) * dt;
            f0 = wetting_depth(st.f[t], room, depth);
            if (f0 > depth) f0 = static_cast<float>(depth);
        } else if (r <= ksat) {
            st.s[t] = 0;
            st.q[t] = above_fc ? p * r : 0.0;
            const double b = st.deep_outflow(t, prior);
            st.f[t] = st.f[t - 1] + r * dt - (b + c * e) * dt;
            f0 = wetting_depth(st.f[t], room, depth);
        } else {
            const Trial trial{st, t, r, ksat, room * psi, p, c, e, prior, above_fc};
            st.f[t] = infiltrate(trial, t == j0 ? theta_i * depth : st.f[t - 1]);
            f0 = wetting_depth(st.f[t], room, depth);
        }
        // The initial water above field capacity goes to the deep store.
        if (t == 1 && above_fc) st.q[1] = st.q[1] + (theta - fc) * depth / dt;
        theta = (st.f[t] + theta_i * depth) / depth;
        rt::write(trace, static_cast<float>(t) / 6.0f, etc, theta);
        fault.note(t, theta);
    }
    soil[soil::theta] = theta;
    return fault;
}

}  // namespace rainrun
