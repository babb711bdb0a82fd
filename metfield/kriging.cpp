// The run of Metfield: control file and inputs, variogram fit, the time loop
// of kriged grids and zone means, and the zone series at the end.
#include "inputs.hpp"
#include "metfield.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace metfield {

namespace {

constexpr int kUnitControl = 10;
constexpr int kUnitStations = 11;
constexpr int kUnitSeries = 12;
constexpr int kUnitDates = 13;
constexpr int kUnitGrid = 14;
constexpr int kUnitGridFile = 20;
constexpr int kUnitZone = 21;

constexpr std::array<std::string_view, kVariables> kWords = {"pio", "Tmax", "Tmin", "Rtot", "URmax", "URmin", "vv2m"};
constexpr std::array<std::string_view, kVariables> kTitles = {
    "Pioggia (mm)",       "Temp. massima (\xB0""C)", "Temp. minima (\xB0""C)", "Radiazione (MJ/m2)",
    "UR massima (%)",     "UR minima (%)",          "Vento a 2 m (m/s)"};
constexpr std::array<std::string_view, 2> kZones = {"Hinterlandarea", "Vododa"};

// What a station can report of each variable, in the unit of its series (rain
// per one-hour step, radiation per day). Every series marks a missing value
// with its own code; any other value beyond these, say -9999 where the code
// is -999, would enter the variogram and every grid as data. Rain and
// radiation have no lower bound: a gauge's small negative offset is data that
// the grids set to zero.
struct ValueRange {
    std::string_view quantity, unit;
    double low, high;
};
constexpr double kNoLowerBound = -std::numeric_limits<double>::infinity();
constexpr std::array<ValueRange, kVariables> kRanges = {{
    {"rain", "mm per hour", kNoLowerBound, 500},
    {"maximum temperature", "deg C", -90, 60},
    {"minimum temperature", "deg C", -90, 60},
    {"total radiation", "MJ/m2 per day", kNoLowerBound, 60},
    {"maximum relative humidity", "%", 0, 110},
    {"minimum relative humidity", "%", 0, 110},
    {"wind speed at 2 m", "m/s", 0, 100},
}};
const char* const kControlFile = "temp/input-kriging.txt";
const char* const kDateFile = "temp/Date.txt";

struct Inputs {
    rt::Text<50> folder;
    int code = 0;
    std::string word;
    int nst = 0, nt = 0;
    std::vector<double> sx, sy, sz;
    std::vector<rt::Text<20>> names;  // kept for messages
    double missing = 0;
    std::vector<double> series;  // nt rows of nst values
    std::vector<Date> dates;
    std::vector<Hour> hours;
    ZoneGrid grid;
};

// The record in which a read of `file` ends once `replay` has repeated the
// run's reads of it up to a refused value: one read may spread over several
// records. Only a refusal needs it, so the run itself reads each file once.
long record_reached(int unit, const std::string& file, const std::function<void(rt::Unit&)>& replay)
{
    rt::Unit& u = rt::open(unit, file);
    replay(u);
    const long record = u.records_read();
    rt::close(unit);
    return record;
}

void read_control(Inputs& in)
{
    rt::Unit& u = rt::open(kUnitControl, kControlFile);
    rt::skip_record(u);
    rt::read(u, in.folder);
    rt::skip_record(u);
    rt::skip_record(u);
    rt::read(u, in.code);
    rt::skip_record(u);
    rt::read(u, in.grid.name);
    rt::close(kUnitControl);
    if (in.code < 1 || in.code > kVariables)
        rt::stop_with_message("variable code " + std::to_string(in.code) + " in file " + rt::quote_name(kControlFile) +
                              " is not one of 1 to 7");
    in.word = std::string(variable_word(in.code));
}

void read_stations(Inputs& in)
{
    const std::string name = station_list_name(in.folder.trimmed(), in.word);
    rt::Unit& u = rt::open(kUnitStations, name);
    rt::read(u, in.nst);
    check_count(in.nst, 1, "station count", name);
    std::vector<rt::Text<20>>& names = in.names;
    for (int n = 0; n < in.nst; ++n) {
        grow(in.sx, n + 1, "station table");
        grow(in.sy, n + 1, "station table");
        grow(in.sz, n + 1, "station table");
        grow(names, n + 1, "station table");
        rt::read(u, names[n], in.sx[n], in.sy[n], in.sz[n]);
    }
    rt::close(kUnitStations);
    // A coordinate that is not finite makes every kriging system that holds
    // the station not a number, which the factorisation does not survive.
    for (int n = 0; n < in.nst; ++n) {
        const std::array<double, 3> at = {in.sx[n], in.sy[n], in.sz[n]};
        for (std::size_t c = 0; c < at.size(); ++c) {
            if (std::isfinite(at[c])) continue;
            const long record = record_reached(kUnitStations, name, [&](rt::Unit& r) {
                int count = 0;
                rt::Text<20> label;
                double xyz[3] = {};
                rt::read(r, count);
                for (int m = 0; m < n; ++m) rt::read(r, label, xyz[0], xyz[1], xyz[2]);
                const std::array<rt::ReadItem, 4> items = {label, xyz[0], xyz[1], xyz[2]};
                rt::read_list(r, std::span<const rt::ReadItem>(items.data(), c + 2));
            });
            static constexpr std::array<const char*, 3> kAxis = {"x", "y", "elevation"};
            rt::stop_with_message(std::string(kAxis[c]) + " " + rt::edit::exact(at[c]) + " of station " +
                                  std::to_string(n + 1) + " " + rt::quote(names[n].trimmed()) +
                                  " is not a finite number in file " + rt::quote_name(name) + ", record " +
                                  std::to_string(record));
        }
    }
    // Two stations at one point make every kriging system that holds both
    // singular: refuse them here rather than at some later step.
    for (int i = 0; i < in.nst; ++i)
        for (int j = i + 1; j < in.nst; ++j)
            if (in.sx[i] == in.sx[j] && in.sy[i] == in.sy[j] && in.sz[i] == in.sz[j])
                rt::stop_with_message("stations " + rt::quote(names[i].trimmed()) + " and " +
                                      rt::quote(names[j].trimmed()) + " have the same x, y and elevation in file " +
                                      rt::quote_name(name));
}

// Every value other than the missing-value code must be one that a station of
// the variable reports. A value that is not a number would otherwise count as
// valid and turn every field of the run into a silent grid of zeros.
void check_series(const Inputs& in, const std::string& name)
{
    const ValueRange& range = kRanges[std::size_t(in.code - 1)];
    const auto nst = std::size_t(in.nst);
    for (std::size_t k = 0; k < in.series.size(); ++k) {
        const double v = in.series[k];
        if (v == in.missing) continue;
        std::string why;
        if (!std::isfinite(v))
            why = "is not a finite number";
        else if (v > range.high || v < range.low)
            why = (range.low == kNoLowerBound ? "is above " : "is outside " + rt::edit::exact(range.low) + "..") +
                  rt::edit::exact(range.high) + " " + std::string(range.unit) + " (missing-value code " +
                  rt::edit::exact(in.missing) + ")";
        else
            continue;
        const std::size_t t = k / nst, n = k % nst;
        const long record = record_reached(kUnitSeries, name, [&](rt::Unit& r) {
            rt::Text<50> title;
            int counts[2] = {};
            double missing = 0;
            std::vector<double> values(nst);
            rt::read(r, title);
            rt::read(r, counts[0], counts[1], missing);
            for (std::size_t s = 0; s < t; ++s) rt::read(r, values);
            rt::read(r, std::span<double>(values.data(), n + 1));
        });
        rt::stop_with_message(std::string(range.quantity) + " " + rt::edit::exact(v) + " of station " +
                              std::to_string(n + 1) + " " + rt::quote(in.names[n].trimmed()) + " at step " +
                              std::to_string(t + 1) + " " + why + " in file " + rt::quote_name(name) + ", record " +
                              std::to_string(record));
    }
}

// The series header, station count, step count and missing-value code, is
// one record. A free-form read takes a value it does not find there from the
// records after it: a header without its code takes the first station value
// for it and leaves the steps one record short. When the header's read went
// past its record and the file then does not hold the series, the header is
// what to fix, not the end of the file.
[[noreturn]] void short_header(const std::string& name, long record, int nst2, int nt)
{
    rt::close(kUnitSeries);
    int held = 0;  // header values that stand in the header record
    for (int k = 1; k <= 3 && held == k - 1; ++k) {
        bool read = false;
        const long end = record_reached(kUnitSeries, name, [&](rt::Unit& r) {
            rt::Text<50> title;
            std::array<rt::Text<1>, 3> value;
            rt::read(r, title);
            const std::vector<rt::ReadItem> items(value.begin(), value.begin() + k);
            read = rt::read_list_status(r, std::span<const rt::ReadItem>(items)) == rt::IoStatus::ok;
        });
        if (read && end == record) held = k;
    }
    static constexpr std::array<const char*, 3> kWhat = {"station count", "step count", "missing-value code"};
    const std::array<int, 2> value = {nst2, nt};
    std::string has, lacks;
    for (int k = 0; k < 3; ++k) {
        if (k < held)
            has += std::string(has.empty() ? "the " : " and the ") + kWhat[k] + " " + std::to_string(value[k]);
        else
            lacks += std::string(lacks.empty() ? "no " : " and no ") + kWhat[k];
    }
    rt::stop_with_message("record " + std::to_string(record) + " of file " + rt::quote_name(name) + " holds " +
                          (has.empty() ? "" : has + " but ") + lacks +
                          ": the series header is the station count, the step count and the missing-value code, "
                          "all three in that record");
}

// A read of the series that failed on its own: repeated up to that read so
// that the run-time reports it in its own words.
[[noreturn]] void fail_series_read(const std::string& name, int steps, int nst)
{
    rt::close(kUnitSeries);
    rt::Unit& u = rt::open(kUnitSeries, name);
    rt::Text<50> title;
    int counts[2] = {};
    double missing = 0;
    std::vector<double> values(std::size_t(nst > 0 ? nst : 0));
    rt::read(u, title);
    rt::read(u, counts[0], counts[1], missing);
    for (int t = 0; t < steps; ++t) rt::read(u, values);
    rt::stop_with_message("file " + rt::quote_name(name) + " changed while the run read it", 2);
}

void read_series(Inputs& in)
{
    const std::string name = series_file_name(in.folder.trimmed(), in.word);
    rt::Unit& u = rt::open(kUnitSeries, name);
    rt::Text<50> title;
    int nst2 = 0;
    rt::read(u, title);
    const long header = u.records_read() + 1;
    const rt::IoStatus head = rt::read_list_status(u, {nst2, in.nt, in.missing});
    const bool spread = u.records_read() > header;
    if (head == rt::IoStatus::end_of_file || (spread && (head != rt::IoStatus::ok || nst2 != in.nst || in.nt < 1)))
        short_header(name, header, nst2, in.nt);
    if (head != rt::IoStatus::ok) fail_series_read(name, 0, in.nst);
    if (nst2 != in.nst)
        station_counts_differ({"Il N\xB0 delle stazioni in input \xE8 diverso nei 2 file", "il programma verr\xE0 terminato"},
                              in.nst, station_list_name(in.folder.trimmed(), in.word), nst2, name);
    check_count(in.nt, 1, "step count", name);
    for (int t = 0; t < in.nt; ++t) {
        grow(in.series, std::int64_t(t + 1) * in.nst, "station series");
        const std::span<double> row(in.series.data() + std::size_t(t) * std::size_t(in.nst), std::size_t(in.nst));
        if (rt::read_list_status(u, {row}) == rt::IoStatus::ok) continue;
        if (spread) short_header(name, header, nst2, in.nt);
        fail_series_read(name, t + 1, in.nst);
    }
    rt::close(kUnitSeries);
    check_series(in, name);
    in.dates = allocate<Date>(in.nt, "date table");
    if (is_rain(in.code)) in.hours = allocate<Hour>(in.nt, "hour table");
}

// The record of date t of the daily list, which one read spreads over as many
// records as the dates take.
long daily_date_record(int t)
{
    return record_reached(kUnitDates, kDateFile, [t](rt::Unit& u) {
        std::vector<Date> dates(std::size_t(t) + 1);
        for (int r = 0; r < 2; ++r) rt::skip_record(u);
        const std::vector<rt::ReadItem> items(dates.begin(), dates.end());
        rt::read_list(u, std::span<const rt::ReadItem>(items));
    });
}

// Every date must convert and exist (and, for rain, every hour convert), so
// that a later merge can order the series without two dates taking one day
// number; checked before anything is written.
void read_dates(Inputs& in)
{
    rt::Unit& u = rt::open(kUnitDates, kDateFile);
    const bool rain = is_rain(in.code);
    auto bad = [&](int t, DateCheck check, long record) {
        rt::stop_with_message(date_refusal(check, in.dates[t], rain ? in.hours[t] : Hour("NN"),
                                           " of step " + std::to_string(t + 1),
                                           " in file " + rt::quote_name(kDateFile) + ", record " + std::to_string(record)));
    };
    if (rain) {
        for (int r = 0; r < 4; ++r) rt::skip_record(u);
        for (int t = 0; t < in.nt; ++t) {
            rt::read(u, in.dates[t], in.hours[t]);
            const DateCheck check = check_date(in.dates[t], in.hours[t]);
            if (check != DateCheck::ok) bad(t, check, u.records_read());
        }
        rt::close(kUnitDates);
    } else {
        for (int r = 0; r < 2; ++r) rt::skip_record(u);
        // All dates of the run in one read, over as many records as they take.
        const std::vector<rt::ReadItem> items(in.dates.begin(), in.dates.end());
        rt::read_list(u, std::span<const rt::ReadItem>(items));
        rt::close(kUnitDates);
        for (int t = 0; t < in.nt; ++t) {
            const DateCheck check = check_date(in.dates[t], Hour("NN"));
            if (check != DateCheck::ok) bad(t, check, daily_date_record(t));
        }
    }
}

std::string zone_grid_file(const ZoneGrid& g) { return name_field("Geometria/" + std::string(g.name.trimmed()) + ".cod", 100); }

void read_grid(Inputs& in)
{
    ZoneGrid& g = in.grid;
    const std::string name = zone_grid_file(g);
    rt::Unit& u = rt::open(kUnitGrid, name);
    rt::skip_record(u);
    rt::read(u, g.x0, g.y0);
    rt::read(u, g.nrow, g.ncol, g.nsb);
    rt::read(u, g.dx, g.dy);
    check_count(g.nrow, 1, "row count", name);
    check_count(g.ncol, 1, "column count", name);
    check_count(g.nsb, 2, "zone count", name);
    for (int r = 0; r < g.nrow; ++r) {
        grow(g.code, std::int64_t(r + 1) * g.ncol, "zone-code grid");
        rt::read(u, std::span<int>(g.code.data() + std::size_t(std::int64_t(r) * g.ncol), std::size_t(g.ncol)));
    }
    rt::close(kUnitGrid);
    // Both written zones need a cell to average over.
    for (int s = 1; s <= 2; ++s)
        if (std::find(g.code.begin(), g.code.end(), s) == g.code.end())
            rt::stop_with_message("no cell of zone " + std::to_string(s) + " (" + std::string(kZones[s - 1]) +
                                  ") in file " + rt::quote_name(name));
}

// Station coordinates in another unit than the grid's (km against m) put every
// station far from every point, and every point then takes about the mean of
// the stations, with no other sign of the fault: say so when no station lies
// within the grid's extent enlarged by that extent (at least one spacing) on
// every side.
void warn_stations_far_from_grid(const Inputs& in)
{
    const ZoneGrid& g = in.grid;
    const double xa = g.x0, xb = g.x0 + (g.ncol - 1) * g.dx, ya = g.y0, yb = g.y0 + (g.nrow - 1) * g.dy;
    const double gx0 = std::min(xa, xb), gx1 = std::max(xa, xb), gy0 = std::min(ya, yb), gy1 = std::max(ya, yb);
    const double mx = std::max(gx1 - gx0, std::fabs(g.dx)), my = std::max(gy1 - gy0, std::fabs(g.dy));
    const double ex0 = gx0 - mx, ex1 = gx1 + mx, ey0 = gy0 - my, ey1 = gy1 + my;
    for (int n = 0; n < in.nst; ++n)
        if (in.sx[n] >= ex0 && in.sx[n] <= ex1 && in.sy[n] >= ey0 && in.sy[n] <= ey1) return;
    const auto [sx0, sx1] = std::minmax_element(in.sx.begin(), in.sx.end());
    const auto [sy0, sy1] = std::minmax_element(in.sy.begin(), in.sy.end());
    const auto extent = [](double x0, double x1, double y0, double y1) {
        using rt::edit::exact;
        return "x " + exact(x0) + ".." + exact(x1) + ", y " + exact(y0) + ".." + exact(y1);
    };
    rt::warn("no station of file " + rt::quote_name(station_list_name(in.folder.trimmed(), in.word)) +
             " lies near the grid of file " + rt::quote_name(zone_grid_file(g)) + ": the stations lie in " +
             extent(*sx0, *sx1, *sy0, *sy1) + ", the grid points in " + extent(gx0, gx1, gy0, gy1) +
             "; none lies within that extent enlarged by itself on every side (" + extent(ex0, ex1, ey0, ey1) +
             "), so every grid point takes about the mean of the stations: are both files in metres?");
}

bool any_valid_step(const std::vector<int>& valid) { return std::find(valid.begin(), valid.end(), 1) != valid.end(); }

}  // namespace

std::string_view variable_word(int code)
{
    return code >= 1 && code <= kVariables ? kWords[std::size_t(code - 1)] : std::string_view();
}

std::string_view column_title(int code)
{
    return code >= 1 && code <= kVariables ? kTitles[std::size_t(code - 1)] : std::string_view();
}

void KRIGING()
{
    Inputs in;
    read_control(in);
    read_stations(in);
    read_series(in);
    read_dates(in);
    read_grid(in);
    const ZoneGrid& g = in.grid;
    const bool rain = is_rain(in.code);
    const int nst = in.nst, nt = in.nt;

    const std::int64_t ncell = g.cells();
    std::vector<double> px = allocate<double>(ncell, "grid points");
    std::vector<double> py = px;
    for (int i = 1; i <= g.nrow; ++i)
        for (int j = 1; j <= g.ncol; ++j) {
            const std::size_t k = std::size_t(std::int64_t(i - 1) * g.ncol + (j - 1));
            px[k] = (j - 1) * g.dx + g.x0;
            py[k] = (i - 1) * g.dy + g.y0;
        }

    std::vector<int> valid = allocate<int>(std::int64_t(nt) * nst, "validity table");
    for (std::size_t k = 0; k < valid.size(); ++k) valid[k] = in.series[k] != in.missing ? 1 : 0;

    // Missing folders and unreadable earlier series are found before any
    // file of the run is written.
    if (any_valid_step(valid) && !rt::folder_exists(kGridFolder))
        rt::stop_with_message(std::string("folder \"") + kGridFolder + "\" for the grid files does not exist");
    if (!rt::folder_exists(kZoneFolder))
        rt::stop_with_message(std::string("folder \"") + kZoneFolder + "\" for the zone series does not exist");
    std::array<std::string, 2> zone_name;
    std::array<std::vector<ZoneRecord>, 2> old;
    std::array<bool, 2> had_series{};
    for (int s = 0; s < 2; ++s) {
        zone_name[s] = zone_series_name(kZones[s], in.word, rain);
        old[s] = read_zone_series(kUnitZone, zone_name[s], rain, had_series[s]);
    }

    warn_stations_far_from_grid(in);
    const VariogramFit fit = VARIOGRAMMA(in.folder, in.word);
    const Covariance cov{fit.variance, fit.scale, fit.scale, 1.0};

    Kriger kriger(in.sx, in.sy, in.sz, px, py, cov);
    std::vector<float> grid = allocate<float>(ncell, "grid");
    std::vector<float> mean(2);  // the two written zones
    std::array<std::vector<ZoneRecord>, 2> fresh;
    for (int s = 0; s < 2; ++s) {
        fresh[s].resize(std::size_t(nt));
        for (int t = 0; t < nt; ++t) {
            ZoneRecord& r = fresh[s][std::size_t(t)];
            r.date = in.dates[std::size_t(t)];
            r.hour = rain ? in.hours[std::size_t(t)] : Hour("NN");
            r.value = kNoValue;  // stays so for a step without a valid station
            r.quality = 0;
        }
    }
    std::string buffer;
    const int singular = krige_steps(kriger, valid, in.series, nt, [&](int t, bool, std::span<const double> field) {
        field_to_grid(g, field, grid, keeps_sign(in.code));
        zone_means(g, grid, mean);
        for (int s = 0; s < 2; ++s) {
            fresh[s][std::size_t(t)].value = mean[std::size_t(s)];
            fresh[s][std::size_t(t)].quality = 1;
        }
        const Hour hour = rain ? in.hours[std::size_t(t)] : Hour();
        write_grid_file(kUnitGridFile, grid_file_name(in.dates[std::size_t(t)], hour, in.word, rain), g, grid, buffer);
    });
    if (singular >= 0) {
        std::string when = "date " + rt::quote(in.dates[std::size_t(singular)].trimmed());
        if (rain) when += " hour " + rt::quote(in.hours[std::size_t(singular)].trimmed());
        const auto [a, b] = kriger.coincident();
        if (a >= 0)
            rt::stop_with_message("kriging system of step " + std::to_string(singular + 1) + " (" + when +
                                  ") is singular: stations " + rt::quote(in.names[std::size_t(a)].trimmed()) + " and " +
                                  rt::quote(in.names[std::size_t(b)].trimmed()) +
                                  " are closer than the covariance tells apart");
        rt::stop_with_message("kriging system of step " + std::to_string(singular + 1) + " (" + when +
                              ") is singular");
    }

    // Both new series are written beside the old ones before either replaces
    // its file, so a failure leaves the earlier history whole.
    std::array<std::string, 2> scratch;
    for (int s = 0; s < 2; ++s) {
        const std::vector<ZoneRecord> records = had_series[s] ? merge_zone_series(fresh[s], old[s], rain) : fresh[s];
        scratch[s] = zone_name[s] + ".new";
        write_zone_series(kUnitZone, scratch[s], records, in.code);
    }
    for (int s = 0; s < 2; ++s) rt::rename_file(scratch[s], zone_name[s]);
    rt::stop(0);
}

}  // namespace metfield
