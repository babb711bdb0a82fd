// State update after the solve: the channel ends from the solution, the
// interior sections from their transfer coefficients, then the states that
// the pumping stations impose on their sump sections.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace pumpnet {

namespace {
constexpr double kBelowLowestBed = 10.0;   // m
constexpr double kAboveHighestBed = 100.0;  // m
}  // namespace

std::string message_number(double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", x);
    return buffer;
}

void CARVAR(Tables& t, int first_entry, int last_entry) {
    const int n = t.n;
    const int level = n + 1;
    const int first = t.range[first_entry];
    const int nr = t.range[last_entry];
    const auto& T = t.tc;
    for (int r = first; r <= nr; ++r) {
        const int s = r == first ? 1 : t.last[r - 1] + 1;
        const int e = t.last[r];
        // A one-section channel keeps the values stored last, those of its last section.
        t.H(level, s) = t.b[4 * r - 3];
        t.H(level, e) = t.b[4 * r - 2];
        t.Q(level, s) = t.b[4 * r - 1];
        t.Q(level, e) = t.b[4 * r];
        const double hs = t.H(level, s);
        const double qs = t.Q(level, s);
        for (int i = s + 1; i <= e - 1; ++i) {
            t.H(level, i) = T[1][i] * hs + T[2][i] * qs + T[3][i];
            t.Q(level, i) = T[4][i] * hs + T[5][i] * qs + T[6][i];
            if (std::isnan(t.H(level, i))) rt::write(rt::console(), "__________  There is an  NAN  __________");
        }
    }
    for (int k = 1; k <= kImposedEntries; ++k) {
        const auto& entry = t.imposed[k];
        if (entry[1] == 0.0) continue;
        const int s = static_cast<int>(entry[1]);
        if (entry[2] == 0.0) {
            t.Q(level, s) = 0.0;
        } else {
            t.Q(level, s) = entry[2];
            t.H(level, s) = entry[3];
        }
    }
}

std::string step_failure(const Tables& t, int n) {
    const int level = n + 1;
    const std::string end = "; the results end at time level " + std::to_string(n);
    for (int i = 1; i <= t.nt; ++i) {
        if (!std::isfinite(t.H(level, i)) || !std::isfinite(t.Q(level, i)))
            return "step " + std::to_string(n) + ": level or discharge of section " + std::to_string(i) +
                   " is not a finite number" + end;
    }
    // No flow the model describes takes water 10 m below its lowest bed or
    // 100 m above its highest: such a level is the scheme running away.
    double lowest = t.sec[1][kBed];
    double highest = lowest;
    for (int i = 2; i <= t.nt; ++i) {
        lowest = std::min(lowest, t.sec[i][kBed]);
        highest = std::max(highest, t.sec[i][kBed]);
    }
    const double low = lowest - kBelowLowestBed;
    const double high = highest + kAboveHighestBed;
    for (int i = 1; i <= t.nt; ++i) {
        const double h = t.H(level, i);
        if (h < low || h > high)
            return "step " + std::to_string(n) + ": the level of section " + std::to_string(i) + ", " + message_number(h) +
                   " m, leaves the range from " + message_number(low) + " to " + message_number(high) +
                   " m (10 m below the lowest bed to 100 m above the highest)" + end;
    }
    return {};
}

}  // namespace pumpnet
