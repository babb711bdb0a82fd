// Pumping stations: pumps switch on at their start levels and off below the
// level of the pump beneath (hysteresis); the station rate is that of the
// highest pump running, limited by the water in the sump reach and by a
// critical-flow capacity, and acts through the station's boundary condition.
#include <algorithm>
#include <cmath>

#include "routines.hpp"

namespace pumpnet {

namespace {
constexpr double kMargin = 0.009999999776482582;  // m of water left above the sump bed
constexpr double kCritical = 0.29629629850387573;  // 8/27

// Trapezoid area above the margin; a depth below it holds no water.
double wet_area(double depth, double width, double side_slope) {
    return depth > 0.0 ? (depth * side_slope + width) * depth : 0.0;
}
}  // namespace

void IDROV(Tables& t) {
    const int n = t.n;
    const auto& sec = t.sec;
    for (int k = 1; k <= t.ns; ++k) {
        PumpingStation& st = t.station[k];
        const int s = st.sump;
        const int c = st.boundary;
        const double h = t.H(n, s);

        bool running = false;
        int started = 0;
        double r = 0.0;
        for (int p = 1; p <= st.pumps; ++p) {
            if (h >= st.h[p]) {
                t.pump_on[k][p] = 1;
                running = true;
                ++started;
                r = st.q[p];
            } else if (t.pump_on[k][p] == 1 && h >= st.h[p - 1]) {
                running = true;
                r = st.q[p];
            } else {
                t.pump_on[k][p] = 0;
            }
        }

        // Pumps that run by hysteresis alone are not limited by the volume.
        const double qin = t.Q(n, t.last[c] - 1);
        if (started > 0 && qin < r) {
            const double d1 = t.H(n, s - 1) - sec[s - 1][kBed] - kMargin;
            const double d2 = t.H(n, s) - sec[s][kBed] - kMargin;
            const double a1 = wet_area(d1, sec[s - 1][kWidth], sec[s - 1][kSlope]);
            const double a2 = wet_area(d2, sec[s][kWidth], sec[s][kSlope]);
            const double amin = a1 <= a2 ? a1 : a2;
            const double vp = t.dt * r;
            // An outflowing inflow empties the reach, but the station never
            // has less than nothing to lift: the rate stays at or above 0.
            const double va = std::max(0.0, amin * sec[s][kLength] + t.dt * qin);
            if (va < vp) r = (va / vp) * r;
        }

        const double hc = st.h[1] - sec[s][kBed];
        const double qmax = hc * kCritical * std::sqrt(kG * hc) * sec[s][kWidth];
        if (qmax < r) r = qmax;

        auto& entry = t.imposed[k];
        if (st.mode == kLevelMode) {
            if (running) {
                t.bc[c][kBcVariable] = 0;
                st.sump_width = sec[s][kWidth];
                st.sump_length = sec[s][kLength];
                const double level =
                    t.H(n, s) + (t.Q(n, s - 1) - r) * t.dt / (st.sump_width * st.sump_length);
                t.V(c, n) = level;
                entry[1] = s;
                entry[2] = r;
                entry[3] = level;
            } else {
                entry[1] = 0.0;
                entry[2] = 0.0;
                t.bc[c][kBcVariable] = 1;
                t.V(c, n) = 0.0;
            }
        } else {
            t.bc[c][kBcVariable] = 1;
            t.V(c, n) = r;
            entry[2] = r;
        }
    }
}

}  // namespace pumpnet
