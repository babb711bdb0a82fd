// Sub-basin responses and the outlet hydrograph: paths, inverse transforms,
// convolutions with the effective rain, reservoir routing and the reports.
#include "response.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "checks.hpp"
#include "invlap.hpp"
#include "lamin.hpp"
#include "rt/rt.hpp"
#include "transfer.hpp"

namespace rainrun {

namespace {

constexpr int kReservoirReportUnit = 26;  // "serbatoi.out", open to the end of the run
constexpr int kTraceUnit = 31;            // reservoir-outflow trace, the unit's default file
constexpr int kAssignedUnit = 33;
constexpr int kGiuhUnit = 20;
constexpr int kResultUnit = 11;
// Share by which a sampled response volume may differ from the exact one.
constexpr double kVolumeShare = 0.01;

const rt::Format& a80() {
    static const rt::Format f("(A80)");
    return f;
}
const rt::Format& a30() {
    static const rt::Format f("(A30)");
    return f;
}
const rt::Format& four_f15() {
    static const rt::Format f("(4F15.8)");
    return f;
}

void empty_record(rt::Unit& u) { rt::write_list(u, {}); }

// A volume summed over the run, F15.2 until it needs the room of its
// decimals (from 10^12 m3 on): a long run of a large basin keeps its digits.
std::string volume_field(double v) { return rt::edit::F_fit(v, 15, 2); }

// The console record of the paths: first (integer) and last (real) of each.
void write_paths(const std::vector<Path>& p) {
    rt::Unit& con = rt::console();
    switch (p.size() - 1) {
        case 1: rt::write(con, p[1].first, p[1].last); break;
        case 2: rt::write(con, p[1].first, p[1].last, p[2].first, p[2].last); break;
        case 3: rt::write(con, p[1].first, p[1].last, p[2].first, p[2].last, p[3].first, p[3].last); break;
        default:
            rt::write(con, p[1].first, p[1].last, p[2].first, p[2].last, p[3].first, p[3].last, p[4].first,
                      p[4].last);
    }
}

// Unit response of one transfer function at the times of the grid. A
// transform that cannot be inverted to the accuracy ends the run.
std::vector<double> unit_response(const invlap::Transform& f, const std::vector<double>& time, int nt,
                                  const std::string& what) {
    try {
        const invlap::Result r = invlap::invert(f, std::span<const double>(time.data() + 1, nt));
        std::vector<double> U(nt + 2, 0.0);
        for (int t = 1; t <= nt; ++t) U[t] = r.f[t - 1];
        return U;
    } catch (const invlap::Failure& e) {
        rt::stop_with_message("inverse Laplace transform of " + what + ": " + e.what() + " after " +
                              num(e.evaluations()) + " evaluations");
    }
}

// The sampling check is advisory: when the exact volume cannot be inverted
// the run goes on as it would without the check.
void check_sampling(const invlap::Transform& f, std::span<const double> U, int nt, int dt, const std::string& what) {
    try {
        warn_if_coarse(response_volumes(f, U, nt, dt), dt, what);
    } catch (const invlap::Failure&) {
    }
}

std::string reservoir_list(const ReservoirFile& reservoirs, int i) {
    std::string list;
    int n = 0;
    for (int r = 1; r <= reservoirs.count; ++r) {
        if (static_cast<int>(reservoirs.reservoir[r].receiving) != i) continue;
        list += (n++ == 0 ? "" : ", ") + num(r);
    }
    return (n == 1 ? "reservoir " : "reservoirs ") + list;
}

// The deep part runs with every sub-basin's deep residence time; the hillslope
// reservoir must not be a source (a negative time would put a pole on the
// right of the bound) and each reach needs a diffusivity.
void check_responses(const SubbasinTable& table, const std::string& file) {
    for (int i = 1; i <= table.count; ++i) {
        const double D = table(i, col::diffusivity);
        if (!(D > 0) || !std::isfinite(D))
            fail(file, "sub-basin " + num(i) + ": channel diffusivity " + num(D) +
                           " m2/s must be positive for its reach response (column 12)");
        for (int c : {col::surface_time, col::deep_time}) {
            const double K = table(i, c);
            if (!(K >= 0) || !std::isfinite(K))
                fail(file, "sub-basin " + num(i) + ": " + (c == col::surface_time ? "mean surface" : "deep") +
                               " residence time " + num(K) + " s is negative");
        }
    }
}

void write_reservoir_block(const Reservoir& res, const std::vector<double>& time, const std::vector<double>& inflow,
                           const std::vector<double>& outflow, const std::vector<double>& level, int nt, int dt) {
    rt::Unit& u = rt::unit(kReservoirReportUnit);
    rt::write_fmt(u, a80(), {res.description});
    rt::write(u, "tempo portata entrante portata uscente quota");
    for (int t = 1; t <= nt; ++t) rt::write_fmt(u, four_f15(), {time[t] / 3600, inflow[t], outflow[t], level[t]});
    empty_record(u);
    empty_record(u);
    auto volume = [&](const std::vector<double>& x) {
        double sum = 0;
        for (int t = 1; t <= nt; ++t) sum += x[t];
        return (sum - (x[1] + x[nt]) * 0.5) * dt;
    };
    u.write_record("volume entrato:" + volume_field(volume(inflow)) + "m^3");
    u.write_record("volume uscito:" + volume_field(volume(outflow)) + "m^3");
}

}  // namespace

void OutletSeries::resize(int nt) {
    for (auto* v : {&surface, &deep, &total, &unit_surface, &unit_deep}) v->assign(nt + 2, 0.0);
}

std::vector<Path> build_paths(const SubbasinTable& table, int reservoirs, const std::string& file) {
    const int nsb = table.count;
    std::vector<Path> paths(reservoirs + 2);
    auto link = [&](int i) { return static_cast<int>(table(i, col::link)); };
    if (reservoirs == 0) {
        paths[1].first = 1;
        for (int i = 1; i <= nsb; ++i)
            if (link(i) == 0) paths[1].last = i;
        return paths;
    }
    int negative = 0;
    for (int i = 1; i <= nsb; ++i) negative += link(i) < 0 ? 1 : 0;
    if (negative != reservoirs)
        fail(file, num(negative) + " sub-basins drain into a reservoir but " + num(reservoirs) +
                       " reservoirs are declared");
    int k = 1, found = 0;
    paths[1].first = 1;
    for (int j = 1; j <= nsb && found < reservoirs; ++j) {
        if (link(j) < 0) {
            paths[k].last = j;
            paths[++k].first = j + 1;
            ++found;
        }
    }
    paths[k].last = nsb;
    // The paths are consecutive runs of sub-basins, and each path's water
    // must stay on it: a link out of its path would count water twice or
    // lose it; a reservoir's outflow can only enter a later path.
    for (int p = 1; p <= reservoirs + 1; ++p) {
        const int first = paths[p].first, last = static_cast<int>(paths[p].last);
        if (first > last) fail(file, "path " + num(p) + " holds no sub-basin (no sub-basin below the last reservoir)");
        for (int i = first; i <= last; ++i) {
            const int n = link(i);
            if (n < 0) {
                if (-n <= last)
                    fail(file, "sub-basin " + num(i) + " drains into reservoir " + num(p) +
                                   " whose outflow enters sub-basin " + num(-n) +
                                   ", which lies upstream on a path up to sub-basin " + num(last) +
                                   "; it must enter a later sub-basin");
            } else if (n == 0 ? i != last : (n < first || n > last)) {
                const std::string into = n == 0 ? std::string("the outlet") : "sub-basin " + num(n);
                fail(file, "sub-basin " + num(i) + " drains into " + into + ", outside its path of sub-basins " +
                               num(first) + ".." + num(last) +
                               " (the sub-basins that end in one reservoir, or at the outlet, must be numbered"
                               " consecutively)");
            }
        }
    }
    return paths;
}

void convolve(std::span<const double> rain, std::span<const double> U, int dt, int nt, std::span<double> out) {
    const double DT = dt;
    for (int t = 1; t <= nt; ++t) {
        double sum = out[t];
        for (int j = 1; j <= t; ++j) sum += (rain[j] * U[t - j + 1]) * DT;
        out[t] = sum;
    }
}

ResponseVolumes response_volumes(const invlap::Transform& f, std::span<const double> U, int nt, int dt) {
    ResponseVolumes v;
    for (int t = 1; t <= nt; ++t) v.sampled += U[t] * dt;
    // Each sample stands for the step centred on its time, so the samples
    // cover the time up to half a step after the last one; at the run's end
    // a response still large there would look half a step short (or long).
    v.until = (nt - 0.5) * dt;
    const double until[] = {v.until};
    v.exact = invlap::invert([&](complex s) { return f(s) / s; }, until).f[0];
    return v;
}

bool warn_if_coarse(const ResponseVolumes& v, int dt, const std::string& what) {
    // A difference within the transform's own accuracy says nothing.
    const invlap::Options accuracy;
    const double diff = v.sampled - v.exact;
    if (!(std::abs(diff) > std::max(kVolumeShare * std::abs(v.exact), accuracy.relerr * accuracy.floor)))
        return false;
    auto g = [](double x) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", x);
        return std::string(buf);
    };
    std::string share;
    if (v.exact != 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " (%+.1f %%)", 100 * diff / v.exact);
        share = buf;
    }
    rt::warn(what + ": the unit response sampled every " + num(dt) + " s carries a volume of " + g(v.sampled) +
         ", its exact volume up to " + num(v.until) + " s is " + g(v.exact) + share +
         "; a shorter time step is needed");
    return true;
}

void assigned_outflow(std::string_view name, int nt, int dt, double last_time, std::span<double> outflow) {
    const std::string file(rt::trim_right(name));
    rt::Unit& u = rt::open(kAssignedUnit, name);
    int rows = 0;
    rt::read(u, rows);
    check_count(file, "number of rows", rows, 0, kMaxAssignedRows);
    std::vector<double> at(rows + 1), aq(rows + 1);
    for (int m = 1; m <= rows; ++m) {
        double hours = 0;
        rt::read(u, hours, aq[m]);
        at[m] = hours * 3600;
    }
    rt::close(kAssignedUnit);
    int m = 1;
    for (int t = 1; t <= nt; ++t) {
        const double time = static_cast<double>(t) * dt;
        while (m <= rows - 1 && !(at[m] <= time && time < at[m + 1])) ++m;
        if (m <= rows - 1) {
            outflow[t] = aq[m] + (time - at[m]) * (aq[m + 1] - aq[m]) / (at[m + 1] - at[m]);
            continue;
        }
        // A file whose last row lies at a step time covers it: the file must
        // reach the end of the run, not pass it. Rows are written in hours,
        // so 32.3 h comes out 116280 s only to the rounding of the product.
        if (rows >= 1 && std::abs(time - at[rows]) <= 4 * std::numeric_limits<double>::epsilon() * time) {
            outflow[t] = aq[rows];
            continue;
        }
        rt::Unit& con = rt::console();
        rt::write(con, "ATTENZIONE!: il file:", rt::Text<30>(name));
        rt::write(con, "contiene un numero insufficiente di dati");
        rt::write(con, "la portata deve essere assegnata per");
        rt::write(con, "t<=", last_time + dt);
        if (rows >= 1 && time < at[1])
            rt::stop_with_message("assigned outflow file \"" + file + "\" does not cover " + num(time) +
                                  " s, the time of step " + num(t) + ": its first row is at " + num(at[1]) + " s");
        rt::stop_with_message("assigned outflow file \"" + file + "\" does not cover the run up to " +
                              num(last_time + dt) + " s");
    }
}

double outlet_volume(std::span<const double> x, int nt, int dt) {
    double v = 0;
    for (int t = 1; t <= nt; ++t) v += dt * (x[t] + (t < nt ? x[t + 1] : 0.0)) / 2;
    return v;
}

void write_giuh(const OutletSeries& s, const std::vector<double>& time, int nt, int dt) {
    static const rt::Format head("(//,8X,'Tempo [s]',17X,'GIUH [1/s]')");
    static const rt::Format area("('Area sottesa all`idrogramma unitario =',2X,2F11.8)");
    rt::Unit& u = rt::open(kGiuhUnit, "GIUH.dat");
    rt::write_fmt(u, head, {});
    for (int t = 1; t <= nt; ++t) rt::write(u, time[t], s.unit_surface[t], s.unit_deep[t]);
    empty_record(u);
    empty_record(u);
    rt::write_fmt(u, area, {outlet_volume(s.unit_surface, nt, dt), outlet_volume(s.unit_deep, nt, dt)});
    rt::close(kGiuhUnit);
}

void check_hydrograph(const OutletSeries& s, const std::vector<double>& time, int nt, const std::string& file) {
    // The readers take the rows free-form: a number that fills its whole
    // field would run into the one before it.
    auto readable = [](double x) { return std::isfinite(x) && rt::edit::F(x, 15, 8).front() == ' '; };
    const std::string field = " too wide for its field (15 characters with 8 decimals, a blank before the number)";
    for (int t = 1; t <= nt; ++t) {
        if (!readable(time[t] / 3600))
            fail(file, "time " + num(time[t] / 3600) + " h at step " + num(t) + " is" + field);
        for (double x : {s.deep[t], s.surface[t], s.total[t]})
            if (!readable(x))
                fail(file, "discharge " + num(x) + " m3/s at step " + num(t) + " is not finite or" + field);
    }
}

void write_hydrograph(rt::Unit& u, const rt::Text<80>& title, const OutletSeries& s, const std::vector<double>& time,
                      int nt, int dt, double basin_area, double rain_volume) {
    static const rt::Format banner("(' ###',3X,'PORTATA ALLA SEZIONE DI CHIUSURA DEL BACINO',3X,' ###')");
    static const rt::Format columns(
        "(6X,'Tempo [h]',6X,'Portata profonda [mc/s] ',7X,'Portata superficiale [mc/s]','Portata totale [mc/s]')");
    static const rt::Format peak_fmt("(' Portata al colmo [mc/s]=',F15.2)");
    static const rt::Format time_fmt("(' Per un tempo [h]=',F10.1)");
    static const rt::Format area_fmt("(' Area totale scolante [kmq]=',F10.3)");
    static const rt::Format specific_fmt("(' Coefficiente udometrico [mc/s kmq]=',F10.1)");
    const std::string hashes(56, '#');

    rt::write(u, " ");
    rt::write_fmt(u, a80(), {title});
    static const std::string unfilled(80, '\0');  // a header field no input fills
    rt::write_fmt(u, a80(), {unfilled});
    rt::write(u, " ");
    rt::write(u, hashes);
    rt::write_fmt(u, banner, {});
    rt::write(u, hashes);
    empty_record(u);
    empty_record(u);
    rt::write_fmt(u, columns, {});
    empty_record(u);
    empty_record(u);

    double peak = 0, peak_time = 0;
    for (int t = 1; t <= nt; ++t) {
        const double q = s.total[t];
        if (q > peak) {
            peak = q;
            peak_time = time[t];
        }
        rt::write_fmt(u, four_f15(), {time[t] / 3600, s.deep[t], s.surface[t], q});
    }
    rt::write(rt::console(), "volume defluito: ", outlet_volume(s.total, nt, dt));

    const double deep = outlet_volume(s.deep, nt, dt), surface = outlet_volume(s.surface, nt, dt);
    empty_record(u);
    empty_record(u);
    rt::write_fmt(u, peak_fmt, {peak});
    rt::write_fmt(u, time_fmt, {peak_time / 3600});
    empty_record(u);
    rt::write_fmt(u, area_fmt, {basin_area});
    rt::write_fmt(u, specific_fmt, {peak / basin_area});
    empty_record(u);
    empty_record(u);
    u.write_record(" Volume totale defluito [mc]= " + volume_field(rain_volume));
    u.write_record(" Area sotesa alla portata, (profondo, superficiale, totale [mc])= " + volume_field(deep) +
                   volume_field(surface) + volume_field(deep + surface));
}

void run_responses(Rainrun& run) {
    SubbasinTable& table = run.subbasins;
    const int nt = run.nt, dt = run.dt, nsb = table.count;
    const int nres = run.reservoirs.count;
    const std::string geometry = basin_path(run.names, run.names.geometry_file.view());
    check_responses(table, geometry);
    const double area = table.basin_area;
    const double area_factor = static_cast<double>(0.001f) / area;  // m3/s -> mm/s over the basin

    const std::vector<Path> paths = build_paths(table, nres, geometry);
    // Emptied at once: with every outflow assigned no block is written, and
    // an earlier run's blocks must not remain.
    if (nres > 0) rt::open_replace(kReservoirReportUnit, "serbatoi.out");
    write_paths(paths);

    rt::Unit& con = rt::console();
    std::vector<double>& time = run.time;
    OutletSeries s;
    s.resize(nt);
    std::vector<double> inflow(nt + 2, 0.0), level(nt + 2, 0.0);
    std::vector<std::vector<double>> outflow(nres + 2, std::vector<double>(nt + 2, 0.0));

    for (int p = 1; p <= nres + 1; ++p) {
        const int path_last = static_cast<int>(paths[p].last);
        const int path_end = nres == 0 ? nsb : path_last;
        // The inversion needs times above zero: the first one stands at 1 s
        // until the reports.
        time[1] = 1.0;
        for (int t = 1; t <= nt; ++t) s.surface[t] = s.deep[t] = 0;
        const bool routed = p > nres || run.reservoirs.reservoir[p].assigned_flag == 0.0;
        if (!routed) {
            assigned_outflow(run.reservoirs.reservoir[p].assigned_file.view(), nt, dt, time[nt], outflow[p]);
            continue;
        }
        for (int k = 1; k <= 2; ++k) {
            std::vector<double>& disch = k == 1 ? s.surface : s.deep;
            std::vector<double>& unit_sum = k == 1 ? s.unit_surface : s.unit_deep;
            for (int t = 1; t <= nt; ++t) unit_sum[t] = disch[t] = 0;
            rt::write(con, k == 1 ? "---------DEFLUSSO SUPERFICIALE---------" : "---------DEFLUSSO PROFONDO---------");
            const std::string part = k == 1 ? "surface runoff" : "deep runoff";
            for (int i = paths[p].first; i <= path_end; ++i) {
                if (k == 2) table(i, col::surface_time) = table(i, col::deep_time);
                rt::write(con, "percorso #:", i);
                if (k == 1 && table.reservoir_fed[i] == 1.0) {
                    const std::vector<double> U = unit_response(
                        [&](complex z) { return F1(table, i, path_last, z); }, time, nt,
                        "F1 (sub-basin " + num(i) + ", reservoir outflow)");
                    // Every reservoir whose outflow enters i; two reservoirs
                    // feeding one sub-basin deliver the sum of their outflows.
                    std::vector<double> received(nt + 2, 0.0), depth_rate(nt + 2, 0.0);
                    rt::Unit& trace = rt::unit(kTraceUnit);
                    for (int r = 1; r <= nres; ++r) {
                        if (static_cast<int>(run.reservoirs.reservoir[r].receiving) != i) continue;
                        rt::write(trace, "serbatoio:", r);
                        for (int t = 1; t <= nt; ++t) received[t] += outflow[r][t];
                    }
                    for (int t = 1; t <= nt; ++t) depth_rate[t] = area_factor * received[t];
                    convolve(depth_rate, U, dt, nt, disch);
                    for (int t = 1; t <= nt; ++t) rt::write(trace, received[t], disch[t] * area * 1000);
                    // The channel product alone: F1 itself would ask the
                    // operator again at every evaluation.
                    check_sampling([&](complex z) { return downstream_walk(table, i, path_last, z); }, U, nt, dt,
                                   reservoir_list(run.reservoirs, i) + " outflow through sub-basin " + num(i) +
                                       " (path " + num(p) + ")");
                }
                std::vector<double> U = unit_response([&](complex z) { return F(table, i, path_last, z); }, time, nt,
                                                      "F (sub-basin " + num(i) + ", " + part + ")");
                U[1] = 0;
                for (int t = 1; t <= nt; ++t) unit_sum[t] += U[t];
                const double* rain = &run.effective_rain(k, i, 0);
                convolve(std::span<const double>(rain, nt + 1), U, dt, nt, disch);
                check_sampling([&](complex z) { return F(table, i, path_last, z); }, U, nt, dt,
                               "sub-basin " + num(i) + " (path " + num(p) + ", " + part + ")");
            }
        }
        for (int t = 1; t <= nt; ++t) {
            s.surface[t] = area * s.surface[t] * 1000;
            s.deep[t] = area * s.deep[t] * 1000;
            inflow[t] = s.surface[t] + s.deep[t];
        }
        if (p <= nres) {
            const Reservoir& res = run.reservoirs.reservoir[p];
            laminaz(res, p, nt, dt, inflow, outflow[p], level);
            write_reservoir_block(res, time, inflow, outflow[p], level, nt, dt);
        }
    }
    for (int t = 1; t <= nt; ++t) s.total[t] = inflow[t];

    // Reports of the outlet path.
    double rain_volume = 0;
    for (int i = 1; i <= nsb; ++i) {
        double sum = 0;
        for (int t = 1; t <= nt; ++t) sum += (run.effective_rain(1, i, t) + run.effective_rain(2, i, t)) * dt;
        rain_volume += sum * table(i, col::area) * area * 1000;
    }
    time[1] = 0.0;
    rt::write(con, "volume piovuto:", rain_volume);
    write_giuh(s, time, nt, dt);
    rt::pause();

    rt::Unit& lav = rt::unit(kRunFileUnit);
    rt::skip_record(lav);
    rt::Text<30> result_name;
    rt::read_fmt(lav, a30(), {result_name});
    rt::close(kRunFileUnit);
    const std::string result = basin_path(run.names, result_name.view());
    check_hydrograph(s, time, nt, result);
    rt::Unit& u = rt::open(kResultUnit, result);
    write_hydrograph(u, run.names.title, s, time, nt, dt, area, rain_volume);
    rt::close(kResultUnit);
}

}  // namespace rainrun
