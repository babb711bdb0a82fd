// Water account of a run, kept beside the scheme without changing it. The
// scheme's continuity stores a level change with the wet width of the known
// time level; where a section is nearly dry that width is next to nothing and
// a small inflow lifts the level by metres, creating water. Counting what
// enters and leaves the network against what it holds shows how much.
#include <cmath>
#include <string>

#include "routines.hpp"

namespace pumpnet {

namespace {
constexpr double kJump = 1.0;         // m of level change in one step worth naming
constexpr double kTolerance = 0.05;   // share of the inflow the account may miss

// Channels whose sections store water: the pass-through element (type 1) holds none.
bool stores(int type) { return type == 0 || type == 3 || type == 4; }
}  // namespace

double WaterAccount::inflow() const { return ends_in + lateral_in; }
double WaterAccount::outflow() const { return ends_out + lateral_out + weir_out; }
double WaterAccount::imbalance() const { return (stored_end - stored_start) - (inflow() - outflow()); }

double stored_volume(const Tables& t, int level) {
    auto area = [&](int i) {
        const auto& s = t.sec[i];
        const WetDryFunctions f = PSIPHI(t.H(level, i), s[kBed], t.amp);
        return AR(f.equivalent_depth, s[kWidth], s[kSlope]).area;
    };
    double volume = 0.0;
    for (int r = 1; r <= t.nr; ++r) {
        if (!stores(t.ctype[r])) continue;
        const int e = t.last[r];
        for (int i = t.first(r) + 1; i <= e; ++i)
            volume += t.sec[i][kLength] * (area(i - 1) + area(i)) / 2.0;
    }
    return volume;
}

WaterAccount open_account(const Tables& t) {
    WaterAccount a;
    // Open ends: the channel ends that no node joins.
    for (int r = 1; r <= t.nr; ++r) {
        bool first_joined = false;
        bool last_joined = false;
        for (int k = 1; k <= t.nj; ++k)
            for (int j = 0; j < 3; ++j)
                if (t.inc[k][kC1 + j] == r) (t.inc[k][kF1 + j] == 1 ? first_joined : last_joined) = true;
        if (!first_joined) a.ends.push_back(t.first(r));
        if (!last_joined) a.ends.push_back(-t.last[r]);
    }
    a.stored_start = stored_volume(t, 1);
    return a;
}

// The scheme's continuity takes the discharges of the new time level and
// the lateral inflow of the step, which the side weirs have already set.
void account_step(WaterAccount& a, const Tables& t) {
    const int level = t.n + 1;
    for (const int end : a.ends) {
        const double into = end > 0 ? t.Q(level, end) : -t.Q(level, -end);
        (into > 0.0 ? a.ends_in : a.ends_out) += std::fabs(into) * t.dt;
    }
    for (int r = 1; r <= t.nr; ++r) {
        if (!stores(t.ctype[r])) continue;
        const int e = t.last[r];
        for (int i = t.first(r) + 1; i <= e; ++i) {
            const double v = t.sec[i][kLateral] * t.sec[i][kLength] * t.dt;
            if (t.ctype[r] == 3 && t.weir_flowing[i])
                a.weir_out -= v;
            else
                (v > 0.0 ? a.lateral_in : a.lateral_out) += std::fabs(v);
        }
    }
    if (a.jump_step == 0) {
        for (int i = 1; i <= t.nt; ++i) {
            const double moved = std::fabs(t.H(level, i) - t.H(t.n, i));
            if (moved > kJump) {
                a.jump_step = t.n;
                a.jump_section = i;
                a.jump = moved;
                break;
            }
        }
    }
}

void close_account(WaterAccount& a, const Tables& t) { a.stored_end = stored_volume(t, t.n); }

std::string account_figures(const WaterAccount& a) {
    const double in = a.inflow();
    std::string text = "in " + message_number(in) + " m3, out " + message_number(a.outflow()) + " m3";
    if (a.weir_out != 0.0) text += " (" + message_number(a.weir_out) + " m3 over side weirs)";
    text += ", storage change " + message_number(a.stored_end - a.stored_start) + " m3, imbalance " +
            message_number(a.imbalance()) + " m3";
    if (in > 0.0)
        text += " (" + message_number(100.0 * a.imbalance() / in) + " % of the inflow, " +
                (a.imbalance() > 0.0 ? "created" : "lost") + ")";
    return text;
}

std::string account_warning(const WaterAccount& a, int run) {
    const double in = a.inflow();
    if (!(in > 0.0) || !(std::fabs(a.imbalance()) > kTolerance * in)) return {};
    std::string text = "run " + std::to_string(run) + ": the water account does not close: " + account_figures(a);
    if (a.jump_step > 0)
        text += "; the level of section " + std::to_string(a.jump_section) + " first moved by " +
                message_number(a.jump) + " m in one step, at step " + std::to_string(a.jump_step);
    return text +
           "; a nearly dry section stores too little for the water that enters it: start the sections that a "
           "discharge enters with water above their beds, and keep level boundaries above their sections' beds";
}

}  // namespace pumpnet
