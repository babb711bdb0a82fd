// Soil, weather and rain of the basin; the soil balance of every sub-basin
// that separates the rain into its surface and deep parts.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "checks.hpp"
#include "et.hpp"
#include "soil.hpp"

namespace rainrun {

namespace {
// A day counts as wet when any of its step intensities exceeds this value. Wet days go to
// greenampt, and the others to dry_day.
const double kRainThreshold = static_cast<double>(1.0e-6f);  // mm/s
}  // namespace

// Checked before any balance runs, because the thresholds and the infiltration divide by or
// subtract these values.
void check_soil(const SoilRow& s, int i, const std::string& file) {
    const std::string who = "sub-basin " + num(i) + ": ";
    if (!(s[soil::ksat] > 0))
        fail(file, who + "saturated conductivity " + num(s[soil::ksat]) + " mm/s must be positive");
    if (!(s[soil::psi] >= 0))
        fail(file, who + "wetting-front suction " + num(s[soil::psi]) + " mm must not be negative");
    if (!(0 <= s[soil::theta_wp] && s[soil::theta_wp] < s[soil::theta_fc] && s[soil::theta_fc] < s[soil::theta_s]))
        fail(file, who + "wilting point " + num(s[soil::theta_wp]) + ", field capacity " + num(s[soil::theta_fc]) +
                       " and saturated moisture " + num(s[soil::theta_s]) + " must satisfy 0 <= wp < fc < sat");
    if (!(s[soil::depth] > 0)) fail(file, who + "layer depth " + num(s[soil::depth]) + " mm must be positive");
}

// Record depths are stored at [k * (nsb + 1) + i], with row 0 and column 0 unused. Step counts are
// checked before anything is filled: 1440 min at DT 600 gives 145 steps.
void read_rain_file(const std::string& file, int nsb, RainRecord& rain) {
    rt::Unit& u = rt::open(10, file);
    rt::skip_record(u);
    rt::read(u, rain.dtr, rain.dur, rain.dt);
    if (!(rain.dtr > 0)) fail(file, "rain interval DTR " + num(rain.dtr) + " s must be positive");
    if (!(rain.dt > 0 && rain.dt <= rain.dtr && rain.dt <= 86400))
        fail(file, "model step DT " + num(rain.dt) + " s must lie within 1..min(DTR = " + num(rain.dtr) +
                       ", 86400)");
    if (rain.dur < 0) fail(file, "duration " + num(rain.dur) + " min must not be negative");
    const long long nt = 60LL * rain.dur / rain.dt + 1;
    if (nt > kMaxSteps)
        fail(file, "duration " + num(rain.dur) + " min at step " + num(rain.dt) + " s gives " + num(static_cast<long>(nt)) +
                       " steps; the limit is " + num(kMaxSteps));
    rt::read(u, rain.records);
    check_count(file, "number of rain records", rain.records, 0, kMaxRainRecords);
    const long long resampled = static_cast<long long>(rain.records) * rain.dtr / rain.dt + 1;
    if (resampled > kStepTable)
        fail(file, num(rain.records) + " rain records of " + num(rain.dtr) + " s resample to " +
                       num(static_cast<long>(resampled)) + " steps of " + num(rain.dt) + " s; the limit is " +
                       num(kStepTable));
    rain.subbasins = nsb;
    rain.depth.assign(static_cast<std::size_t>(rain.records + 1) * (nsb + 1), 0.0);
    for (int k = 1; k <= rain.records; ++k)
        rt::read_list(u, {std::span<double>(rain.depth.data() + static_cast<std::size_t>(k) * (nsb + 1) + 1, nsb)});
}

// Same formula as the limit check in read_rain_file: 24 records of 3600 s at DT 600 give 145.
int resampled_steps(const RainRecord& rain) {
    return static_cast<int>(static_cast<long long>(rain.records) * rain.dtr / rain.dt + 1);
}

// With nsd 144, limit 145 gives (144 + 143) / 144 = 1 day (144 steps), and limit 146 gives 2 days
// (288 steps). This matches the j0 loop in read_rain.
int day_loop_steps(int limit, int nsd) {
    // Days start at 1, 1 + nsd, ... while below the limit; each runs nsd steps.
    if (limit <= 1) return 0;
    const int days = (limit - 1 + nsd - 1) / nsd;
    return days * nsd;
}

// Each record depth becomes an intensity (depth / DTR). Steps ending inside the record take that
// intensity, and the step straddling its end takes the time-weighted mix of it and the next
// record. With DTR 900 and DT 600, step 1 gets i1, step 2 gets (300 i1 + 300 i2) / 600, step 3
// gets i2 and step 4 gets i3.
void resample_rain(const RainRecord& rain, int i, StepTables& st) {
    const double dt = st.dt;
    int j = 1;
    double end = 0;
    for (int k = 1; k <= rain.records; ++k) {
        end += rain.dtr;
        const double intensity = rain.at(k, i) / rain.dtr;
        while (j * dt < end || std::fabs(j * dt - end) <= 1.0e-8) st.r[j++] = intensity;
        const double next = k < rain.records ? rain.at(k + 1, i) / rain.dtr : 0.0;
        st.r[j] = (intensity * (end - (j - 1) * dt) + next * (j * dt - end)) / dt;
        ++j;
    }
}

// A rainless day. ET is spread evenly over the nsd steps and the deep outflow b is drained each
// step. Theta is written back to the soil row at every step, so a later stop sees the last value.
// Only at step 1 of the run does moisture above field capacity leave at once as q[1].
MoistureFault dry_day(StepTables& st, SoilRow& soil, int j0, int nsd, double etc, rt::Unit& trace) {
    const double fc = soil[soil::theta_fc];
    const double depth = soil[soil::depth];
    const double e = etc / 86400;
    double theta = soil[soil::theta];
    MoistureFault fault;
    for (int t = j0; t <= j0 + nsd - 1; ++t) {
        const double prior = st.deep_prior(t);
        st.w[t] = theta >= fc ? -std::min(e, prior) : 0.0;
        st.q[t] = 0;
        const double b = st.deep_outflow(t, prior);
        const double before = theta;
        theta = theta - etc / (nsd * depth) - b * st.dt / depth;
        if (t == 1 && before >= fc) st.q[1] = (before - fc) * depth / st.dt;
        rt::write(trace, static_cast<float>(t) / 6.0f, etc, theta);
        fault.note(t, theta);
        soil[soil::theta] = theta;
    }
    // No rain reaches the surface component on a dry day.
    for (int t = j0; t <= j0 + nsd - 1; ++t) st.s[t] = 0;
    return fault;
}

void read_rain(Rainrun& run) {
    static const rt::Format a30("(A30)");
    RunNames& names = run.names;
    const SubbasinTable& table = run.subbasins;
    const int nsb = table.count;
    rt::Unit& lav = rt::unit(kRunFileUnit);

    // Run file entries 4 to 6 (soil file, weather days, first day) follow the three entries that
    // read_geom consumed. This function must therefore run after read_geom on the same unit.
    rt::skip_record(lav);
    rt::read_fmt(lav, a30, {names.soil_file});
    rt::skip_record(lav);
    rt::read(lav, names.days);
    check_count(kRunFile, "entry 5, the number of weather days,", names.days, 0, kMaxDays);
    rt::skip_record(lav);
    rt::read(lav, names.first_day);

    const std::string soil_path = basin_path(names, names.soil_file.view());
    std::vector<SoilRow> soil(nsb + 1);
    rt::Unit& su = rt::open(1, soil_path);
    rt::skip_record(su);
    for (int i = 1; i <= nsb; ++i) {
        rt::read_list(su, {std::span<double>(soil[i].data() + 1, 10)});
        check_soil(soil[i], i, soil_path);
    }
    rt::close(1);
    Meteo meteo;
    // Soil rows must be read first: leggimeteo derives the moisture thresholds from them.
    leggimeteo(run, soil, names.days, meteo);
    rt::write(rt::console(), "          *** Separazione delle piogge con il metodo d Greem-Ampt ***");

    rt::skip_record(lav);
    rt::read_fmt(lav, a30, {names.rain_file});
    const std::string rain_path = basin_path(names, names.rain_file.view());
    RainRecord rain;
    read_rain_file(rain_path, nsb, rain);
    run.dt = rain.dt;
    run.nt = 60 * rain.dur / rain.dt + 1;
    // The day loop starts days only below step nt - 1.
    const int limit = 60 * rain.dur / rain.dt;
    // DT is at most 86400 (read_rain_file), so nsd is at least 1. DT 600 gives 144 steps a day,
    // and a DT that does not divide 86400 is truncated.
    const int nsd = 86400 / rain.dt;
    const int loop_steps = day_loop_steps(limit, nsd);
    if (loop_steps > kStepTable)
        fail(rain_path, "the soil balance runs whole days of " + num(nsd) + " steps up to step " + num(loop_steps) +
                            "; the limit is " + num(kStepTable));
    // The last day can run past nt and the resampled rain can be longer, so the tables take the
    // largest of the three counts.
    const int steps = std::max({run.nt, resampled_steps(rain), loop_steps});

    rt::Unit& trace = rt::open(21, "F.txt");
    // Initial moisture is kept apart because soil[i][theta] changes as each day's balance runs.
    std::vector<double> theta_i(nsb + 1);
    for (int i = 1; i <= nsb; ++i) theta_i[i] = soil[i][soil::theta];
    Evapo evapo(run, meteo);
    run.effective_rain.resize(nsb, run.nt);
    StepTables st;
    for (int i = 1; i <= nsb; ++i) {
        st.resize(steps, run.dt, run.nt);
        resample_rain(rain, i, st);
        deep_kernel(st, table(i, col::deep_time), table(i, col::area));
        int n = names.first_day;
        // n is the day passed to evapo, counted from the run file's first day. The record day in
        // messages is n - first_day + 1.
        for (int j0 = 1; j0 < limit; j0 += nsd, ++n) {
            bool wet = false;
            for (int t = j0; t <= j0 + nsd - 1; ++t) wet = wet || st.r[t] > kRainThreshold;
            // A value that is not real water would run silently into every
            // later day and the outlet hydrograph.
            const auto stop = [&](const std::string& when, const std::string& what) {
                rt::stop_with_message("soil balance of sub-basin " + num(i) + ", day " + num(n) + " (record day " +
                                      num(n - names.first_day + 1) + ")" + when + ": " + what);
            };
            const auto moisture = [](double theta) {
                return "soil moisture " + num(theta) + (std::isnan(theta) ? " is not a number" : " is negative");
            };
            MoistureFault fault;
            // Checked at the start of each day, before evapo uses the moisture.
            fault.note(j0, soil[i][soil::theta]);
            if (fault) stop(" at its start", moisture(fault.theta));
            const double etc = evapo(n, i, soil[i][soil::theta], soil[i][soil::theta_wp]);
            if (!std::isfinite(etc))
                stop("", "crop evapotranspiration " + num(etc) + " mm/day (reference " + num(evapo.last_et0()) +
                             " mm/day) is not a number");
            fault = wet ? greenampt(st, soil[i], theta_i[i], j0, nsd, etc, trace)
                        : dry_day(st, soil[i], j0, nsd, etc, trace);
            if (fault) stop(", step " + num(fault.step), moisture(fault.theta));
        }
        // Only the first nt steps reach the result. Component 1 is the surface rain s, and
        // component 2 is q + w.
        for (int t = 1; t <= run.nt; ++t) {
            run.effective_rain(1, i, t) = st.s[t];
            run.effective_rain(2, i, t) = st.q[t] + st.w[t];
        }
        rt::write(rt::console(), "Fine bacino", i);
    }
    rt::close(21);

    stampa_pio(run);
    std::string row;
    for (int i = 1; i <= nsb; ++i) {
        rt::Unit& u = rt::open(20, "psub" + rt::digits(i, 3) + ".dat");
        for (int t = 1; t <= run.nt; ++t) {
            // From 1 000 000 s (11.6 days) on the time gives up decimals to
            // keep its 15 characters.
            row.clear();
            // Each row holds the time, component 2, then component 1.
            rt::edit::append_F_fit(row, static_cast<double>(t - 1) * run.dt, 15, 8);
            rt::edit::append_F(row, run.effective_rain(2, i, t), 15, 8);
            rt::edit::append_F(row, run.effective_rain(1, i, t), 15, 8);
            u.write_record(row);
        }
        rt::close(20);
    }
    // Entries 0 and nt + 1 stay 0.
    run.time.assign(run.nt + 2, 0.0);
    for (int t = 1; t <= run.nt; ++t) run.time[t] = static_cast<double>(t - 1) * run.dt;
    // The rain file opened by read_rain_file stays open until this point.
    rt::close(10);
    rt::write(rt::console(), "dati di precipitazione letti");
}

}  // namespace rainrun
