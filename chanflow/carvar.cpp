// State update after the solve, and the checks that end the stepping when a
// time level is not finite or leaves the levels a sound run keeps to.
#include <algorithm>
#include <cmath>
#include <string>

#include "routines.hpp"

namespace chanflow {

void CARVAR(Network& net, int n) {
    const int t = n + 1;
    for (int r = 1; r <= net.nr; ++r) {
        const int s = net.first(r);
        const int e = net.last[r];
        const int k = 4 * r - 3;
        // For a one-section channel s == e: the last-section values are stored last and remain.
        net.H(t, s) = static_cast<float>(net.sys.B(k));
        net.H(t, e) = static_cast<float>(net.sys.B(k + 1));
        net.Q(t, s) = static_cast<float>(net.sys.B(k + 2));
        net.Q(t, e) = static_cast<float>(net.sys.B(k + 3));
        const float hs = net.H(t, s);
        const float qs = net.Q(t, s);
        for (int i = s + 1; i <= e - 1; ++i) {
            net.H(t, i) = net.T1[i] * hs + net.T2[i] * qs + net.T3[i];
            net.Q(t, i) = net.T4[i] * hs + net.T5[i] * qs + net.T6[i];
        }
    }
}

int first_nonfinite(const Network& net, int t) {
    for (int i = 1; i <= net.nt; ++i)
        if (!std::isfinite(net.H(t, i)) || !std::isfinite(net.Q(t, i))) return i;
    return 0;
}

LevelRange level_range(const Network& net) {
    float low = net.z[1], high = net.z[1];
    for (int i = 2; i <= net.nt; ++i) {
        low = std::min(low, net.z[i]);
        high = std::max(high, net.z[i]);
    }
    return {low - 10.0f, high + 100.0f};
}

int first_out_of_range(const Network& net, int t, LevelRange range) {
    for (int i = 1; i <= net.nt; ++i)
        if (!(net.H(t, i) >= range.low && net.H(t, i) <= range.high)) return i;
    return 0;
}

std::string step_failure(const Network& net, int n) {
    const std::string end = "; the tables end at time level " + std::to_string(n);
    if (const int i = first_nonfinite(net, n + 1); i != 0)
        return "step " + std::to_string(n) + ": level or discharge of section " + std::to_string(i) +
               " is not a finite number" + end;
    // A level this far from every bed is the scheme's lost digits, not water.
    const LevelRange range = level_range(net);
    if (const int i = first_out_of_range(net, n + 1, range); i != 0)
        return "step " + std::to_string(n) + ": level " + metres(net.H(n + 1, i)) + " m of section " +
               std::to_string(i) + " is outside " + metres(range.low) + " .. " + metres(range.high) +
               " m (lowest bed - 10 m, highest bed + 100 m)" + end;
    return {};
}

}  // namespace chanflow
