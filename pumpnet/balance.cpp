// Water account of a run, kept beside the scheme without changing it:
// what entered and left the network against what its channels hold, and,
// reach by reach, where the scheme's continuity stored other water than the
// wet-dry areas hold, so that a warning can say where an imbalance arose.
#include <algorithm>
#include <cmath>
#include <string>

#include "routines.hpp"

namespace pumpnet {

namespace {
constexpr double kJump = 1.0;         // m of level change in one step worth naming
constexpr double kTolerance = 0.05;   // share of what flowed the account may miss

// Channels whose sections store water: the pass-through element (type 1) holds none.
bool stores(int type) { return type == 0 || type == 3 || type == 4; }

// f(channel, i) for the reach ending at section i of every channel that stores water.
template <class F>
void for_each_reach(const Tables& t, F f) {
    for (int r = 1; r <= t.nr; ++r) {
        if (!stores(t.ctype[r])) continue;
        for (int i = t.first(r) + 1; i <= t.last[r]; ++i) f(r, i);
    }
}
}  // namespace

double WaterAccount::inflow() const { return ends_in + lateral_in; }
double WaterAccount::outflow() const { return ends_out + lateral_out + weir_out; }
double WaterAccount::imbalance() const { return (stored_end - stored_start) - (inflow() - outflow()); }
double WaterAccount::flowed() const { return std::max(inflow(), outflow()); }

double stored_volume(const Tables& t, int level) {
    auto area = [&](int i) {
        const auto& s = t.sec[i];
        const WetDryFunctions f = PSIPHI(t.H(level, i), s[kBed], t.amp);
        return AR(f.equivalent_depth, s[kWidth], s[kSlope]).area;
    };
    double volume = 0.0;
    for_each_reach(t, [&](int, int i) { volume += t.sec[i][kLength] * (area(i - 1) + area(i)) / 2.0; });
    return volume;
}

namespace {
bool wet_at(const Tables& t, int level, int i) { return fully_wet(t.H(level, i), t.sec[i][kBed], t.amp); }

// Reaches (by their downstream section) with a section not fully wet at a time level.
void mark_near_bed(std::vector<unsigned char>& mark, const Tables& t, int level) {
    mark.assign(static_cast<std::size_t>(t.nt) + 1, 0);
    for_each_reach(t, [&](int, int i) {
        mark[static_cast<std::size_t>(i)] = !wet_at(t, level, i - 1) || !wet_at(t, level, i);
    });
}

// Below the wet limit the equivalent depth grows by 0.85 of the wet
// fraction per metre of level (1.7/2, the scale of the depth in the wet-dry
// functions), where the scheme stores the whole wet fraction: a level that
// rises in small steps from the dry bed to a level within the band is stored
// by the scheme as 1/0.85 of its wet-dry area, and that surplus goes again
// once the level has passed the wet limit, where the equivalent depth jumps
// to the full depth. What the account keeps of it depends only on the levels
// a run starts and ends with.
double band_volume(const Tables& t, int level) {
    constexpr double kGrowth = kWetDryScale / 2.0;
    double volume = 0.0;
    auto part = [&](int i) {
        if (wet_at(t, level, i)) return 0.0;
        const auto& s = t.sec[i];
        const WetDryFunctions f = PSIPHI(t.H(level, i), s[kBed], t.amp);
        return AR(f.equivalent_depth, s[kWidth], s[kSlope]).area * (1.0 - 1.0 / kGrowth);
    };
    for_each_reach(t, [&](int, int i) { volume += t.sec[i][kLength] * (part(i - 1) + part(i)) / 2.0; });
    return volume;
}

void note_move(WaterAccount::Move& m, double by, int section, int step) {
    if (by > m.by) m = {by, section, step};
}

// The water each reach gained since the last step started (its areas in
// a.area_next), counted with that step's part of the account.
void take_areas(WaterAccount& a, const Tables& t) {
    for_each_reach(t, [&](int, int i) {
        const auto u = static_cast<std::size_t>(i - 1);
        const auto d = static_cast<std::size_t>(i);
        const double found = t.sec[d][kLength] * ((a.area_next[u] - a.area[u]) + (a.area_next[d] - a.area[d])) / 2.0;
        (a.wet_step[d] ? a.wet_gap : a.near_bed_gap)[d] += found;
    });
    a.area.swap(a.area_next);
}

// Areas of every section at a time level, from their wet-dry functions.
void areas_at(std::vector<double>& area, const Tables& t, int level) {
    for (int i = 1; i <= t.nt; ++i) {
        const auto& s = t.sec[static_cast<std::size_t>(i)];
        area[static_cast<std::size_t>(i)] =
            AR(PSIPHI(t.H(level, i), s[kBed], t.amp).equivalent_depth, s[kWidth], s[kSlope]).area;
    }
}
}  // namespace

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
    a.amplitude = t.amp;
    const auto size = static_cast<std::size_t>(t.nt) + 1;
    a.area.assign(size, 0.0);
    a.area_next.assign(size, 0.0);
    a.wet_step.assign(size, 0);
    a.wet_gap.assign(size, 0.0);
    a.near_bed_gap.assign(size, 0.0);
    areas_at(a.area, t, 1);
    mark_near_bed(a.started_near_bed, t, 1);
    a.band_start = band_volume(t, 1);
    // A station in level mode, or a state one left in the run before, sets
    // its sump's level and discharge after the solve, beside the scheme.
    for (int k = 1; k <= t.ns; ++k)
        if (t.pump_flag == 1 && t.station[static_cast<std::size_t>(k)].mode == kLevelMode) a.level_mode_stations = true;
    for (int k = 1; k <= kImposedEntries; ++k)
        if (t.imposed[k][1] != 0.0) a.level_mode_stations = true;
    return a;
}

// The scheme's continuity takes the discharges of the new time level and
// the lateral inflow of the step, which the side weirs have already set. It
// stores a reach's level change at the storage width of the level the step
// starts from (the top width at the equivalent depth, times the wet
// fraction, as the step's own coefficients took them), where the account
// takes the areas of both time levels: their difference, reach by reach, is
// where the imbalance arises. The areas of the step's start are those of the
// coefficients; they close the previous step's part.
void account_step(WaterAccount& a, const Tables& t) {
    const int now = t.n;
    const int level = t.n + 1;
    for (const int end : a.ends) {
        const double into = end > 0 ? t.Q(level, end) : -t.Q(level, -end);
        (into > 0.0 ? a.ends_in : a.ends_out) += std::fabs(into) * t.dt;
    }
    for_each_reach(t, [&](int, int i) {
        for (const int k : {i - 1, i}) {
            const auto& s = t.sec[static_cast<std::size_t>(k)];
            a.area_next[static_cast<std::size_t>(k)] = AR(t.ydepth[k], s[kWidth], s[kSlope]).area;
        }
    });
    take_areas(a, t);
    for_each_reach(t, [&](int r, int i) {
        const auto u = static_cast<std::size_t>(i - 1);
        const auto d = static_cast<std::size_t>(i);
        const auto& up = t.sec[u];
        const auto& dn = t.sec[d];
        const double l = dn[kLength];
        const double v = dn[kLateral] * l * t.dt;
        if (t.ctype[r] == 3 && t.weir_flowing[d])
            a.weir_out -= v;
        else
            (v > 0.0 ? a.lateral_in : a.lateral_out) += std::fabs(v);

        const double rise_up = t.H(level, i - 1) - t.H(now, i - 1);
        const double rise_dn = t.H(level, i) - t.H(now, i);
        const double width =
            2.0 * up[kSlope] * t.ydepth[u] + dn[kWidth] + up[kWidth] + 2.0 * dn[kSlope] * t.ydepth[d];
        const double stored = width * (t.wetfrac[u] + t.wetfrac[d]) / 2.0 * l / 4.0 * (rise_up + rise_dn);
        const bool wet_reach = wet_at(t, now, i - 1) && wet_at(t, now, i);
        a.wet_step[d] = wet_reach;
        (wet_reach ? a.wet_gap : a.near_bed_gap)[d] -= stored;
        WaterAccount::Move& m = wet_reach ? a.wet_move : a.near_bed_move;
        note_move(m, std::fabs(rise_up), i - 1, now);
        note_move(m, std::fabs(rise_dn), i, now);
    });
    if (a.jump_step == 0) {
        for (int i = 1; i <= t.nt; ++i) {
            const double moved = std::fabs(t.H(level, i) - t.H(now, i));
            if (moved > kJump && !(wet_at(t, now, i) && wet_at(t, level, i))) {
                a.jump_step = now;
                a.jump_section = i;
                a.jump = moved;
                break;
            }
        }
    }
}

void close_account(WaterAccount& a, const Tables& t) {
    a.stored_end = stored_volume(t, t.n);
    areas_at(a.area_next, t, t.n);
    take_areas(a, t);
    mark_near_bed(a.ended_near_bed, t, t.n);
    a.band_end = band_volume(t, t.n);
}

namespace {
double sum(const std::vector<double>& v) {
    double s = 0.0;
    for (const double x : v) s += x;
    return s;
}

// The reach whose gap goes furthest the way of `sign`.
int worst_reach(const std::vector<double>& gap, double sign) {
    std::size_t worst = 0;
    for (std::size_t i = 1; i < gap.size(); ++i)
        if (sign * gap[i] > sign * gap[worst]) worst = i;
    return static_cast<int>(worst);
}

std::string move_text(const WaterAccount::Move& m) {
    return message_number(m.by) + " m in one step (section " + std::to_string(m.section) + ", step " +
           std::to_string(m.step) + ")";
}
}  // namespace

std::string account_figures(const WaterAccount& a) {
    std::string text = "in " + message_number(a.inflow()) + " m3, out " + message_number(a.outflow()) + " m3";
    if (a.weir_out != 0.0) text += " (" + message_number(a.weir_out) + " m3 over side weirs)";
    text += ", storage change " + message_number(a.stored_end - a.stored_start) + " m3, imbalance " +
            message_number(a.imbalance()) + " m3";
    if (a.flowed() > 0.0)
        text += " (" + message_number(100.0 * a.imbalance() / a.flowed()) + " % of the " +
                (a.inflow() >= a.outflow() ? "inflow" : "outflow") + ", " + (a.imbalance() > 0.0 ? "created" : "lost") +
                ")";
    return text;
}

// The part of the imbalance that the run's own reaches and states explain
// best, and what to do about it.
std::string account_cause(const WaterAccount& a) {
    const double sign = a.imbalance() > 0.0 ? 1.0 : -1.0;
    const double wet = sum(a.wet_gap);
    const double near_bed = sum(a.near_bed_gap);
    const double beside = a.imbalance() - wet - near_bed;  // what no reach's storage explains
    auto part = [](double v) { return "; " + message_number(v) + " m3 of it arose "; };
    if (sign * beside > sign * wet && sign * beside > sign * near_bed)
        return part(beside) + (a.level_mode_stations
                                   ? "where pumping stations in level mode set their sump's level and discharge after "
                                     "the solve, beside the scheme's continuity"
                                   : "outside the storage of the reaches");
    if (sign * wet >= sign * near_bed) {
        const int s = worst_reach(a.wet_gap, sign);
        return part(wet) + "in reaches under water, most in the reach ending at section " + std::to_string(s) +
               "; levels moved by up to " + move_text(a.wet_move) +
               ": the scheme stores a step's level change at the storage width of the level the step starts from, "
               "which large changes in one step miss; a shorter time step, or boundary series that change more "
               "gradually, close the account";
    }
    const int s = worst_reach(a.near_bed_gap, sign);
    std::string text = part(near_bed) + "in reaches less than " + message_number(-kWetLimit * a.amplitude / kWetDryScale) +
                       " m (5.88 AMP) above a bed, most in the reach ending at section " + std::to_string(s);
    if (a.jump_step > 0)
        return text + "; the level of section " + std::to_string(a.jump_section) + " first moved by " +
               message_number(a.jump) + " m in one step, at step " + std::to_string(a.jump_step) +
               ": a nearly dry section stores too little for the water that enters it: start the sections that a "
               "discharge enters with water above their beds, and keep level boundaries above their sections' beds";
    // What the band keeps of its levels at the start and the end of the run;
    // the rest comes of levels that moved far within one step.
    const double band = a.band_end - a.band_start;
    if (sign * (near_bed - band) > sign * band)
        return text + "; levels there moved by up to " + move_text(a.near_bed_move) +
               ": the scheme stores a level change by the wet fraction of the level the step starts from, which "
               "changes much within a step of more than " + message_number(a.amplitude / kWetDryScale) +
               " m (AMP/1.7); a shorter time step follows it more closely";
    const auto si = static_cast<std::size_t>(s);
    const bool started = si < a.started_near_bed.size() && a.started_near_bed[si] != 0;
    const bool ended = si < a.ended_near_bed.size() && a.ended_near_bed[si] != 0;
    if (started || ended)
        text += std::string(", whose levels ") + (started && ended ? "start and end" : started ? "start" : "end") +
                " the run in that band";
    return text +
           ": there the scheme stores a level change by the wet fraction of the irregular bed, which the wet-dry "
           "volume follows only over a whole passage through the band; results there carry that difference";
}

std::string account_warning(const WaterAccount& a, int run) {
    // With nothing flowing there is no share to measure.
    if (!(a.flowed() > 0.0) || !(std::fabs(a.imbalance()) > kTolerance * a.flowed())) return {};
    return "run " + std::to_string(run) + ": the water account does not close: " + account_figures(a) +
           account_cause(a);
}

}  // namespace pumpnet
