// Boundary-series chunking: a full series resampled to one-minute values and
// cut into pieces of at most 9000 values, one per run.
//
// The pieces are written in exactly the layouts that the per-run reader reads
// (integer fields before the value of a long record; three header records of
// a short one), so that every run of a sequence reads its piece as it would
// read an operator's series file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "run.hpp"

namespace pumpnet {

namespace {

constexpr double kEnd = -9999.0;
constexpr int kMinute = 60;  // s

void write_end_and_step(rt::Unit& out) {
    rt::write(out, "-9999   -9999    -9999    -9999");
    rt::write(out, 60.0);  // the pieces' time step (s)
}

}  // namespace

int DISCR(std::string_view s, std::string_view case_name, double interval, long* values, bool* long_layout) {
    const std::string name = full_series_name(s, case_name);
    if (!(std::isfinite(interval) && interval > 0.0))
        refuse(kConfigFile, "sampling interval of series " + std::string(rt::trim_right(case_name)) +
                                " is not a positive number of seconds");
    const rt::Format& header = hydrograph_header();
    static const rt::Format text80("(A80)");
    std::array<rt::Text<80>, 11> rec;  // header records 1..10
    rt::Unit& in = rt::open(kFullSeriesUnit, name);
    rt::read_fmt(in, header, {rec[2], rec[5], rec[6], rec[7], rec[10]});
    const bool is_long = rec[5] == rec[7];

    std::vector<double> z(1, 0.0);  // z[1..nval]
    const auto too_long = [&] {
        refuse(name, "the full series holds more than " + std::to_string(kMaxRawValues - 1) + " values");
    };
    if (is_long) {
        double f[4] = {0.0, 0.0, 0.0, 0.0};
        for (;;) {
            rt::read(in, f[0], f[1], f[2], f[3]);
            if (f[1] == kEnd) break;
            if (static_cast<int>(z.size()) >= kMaxRawValues) too_long();
            z.push_back(f[3]);
        }
    } else {
        rt::close(kFullSeriesUnit);
        rt::Unit& again = rt::open(kFullSeriesUnit, name);
        for (int r = 1; r <= 5; ++r) rt::read_fmt(again, text80, {rec[r]});
        for (;;) {
            double label = 0.0;
            // (a value left unset, as after a date label whose "/" ends the read, stays NaN)
            double value = std::numeric_limits<double>::quiet_NaN();
            const rt::IoStatus st = rt::read_list_status(again, {label, value});
            if (st == rt::IoStatus::end_of_file) break;
            if (st != rt::IoStatus::ok || !std::isfinite(value))
                refuse(name, "record " + std::to_string(again.records_read()) + " cannot be read as a time and a value");
            if (static_cast<int>(z.size()) >= kMaxRawValues) too_long();
            z.push_back(value);
        }
    }
    rt::close(kFullSeriesUnit);
    const long nval = static_cast<long>(z.size()) - 1;
    if (nval < 1) refuse(name, "the full series holds no value");

    // Resampling: each raw interval gives `step` one-minute values.
    // (a step above the table's size is only ever refused, so it is held capped)
    const long step = static_cast<long>(std::min(interval / kMinute, static_cast<double>(kMaxResampled) + 1.0));
    const long per = std::max(step, 1L);
    const long ntot = (nval - 1) * per + 1;
    if (ntot > kMaxResampled)
        refuse(name, "the full series gives " + std::to_string(ntot) + " one-minute values, more than " +
                         std::to_string(kMaxResampled));
    std::vector<double> y(static_cast<std::size_t>(ntot) + 1, 0.0);
    long j = 1;
    for (long i = 1; i <= nval - 1; ++i) {
        y[static_cast<std::size_t>(j)] = z[static_cast<std::size_t>(i)];
        ++j;
        for (long p = 1; p <= step - 1; ++p) {
            y[static_cast<std::size_t>(j)] =
                y[static_cast<std::size_t>(j - 1)] +
                (z[static_cast<std::size_t>(i + 1)] - z[static_cast<std::size_t>(i)]) / static_cast<double>(step);
            ++j;
        }
    }
    y[static_cast<std::size_t>(j)] = z[static_cast<std::size_t>(nval)];

    const long nch = ntot / kChunkLength;
    static const rt::Format short_header("(A80/A80/A80)");
    long m = 0;
    for (long k = 1; k <= nch + 1; ++k) {
        rt::Unit& out = rt::open_replace(kChunkUnit, chunk_name(s, case_name, static_cast<int>(k)));
        if (is_long)
            rt::write_fmt(out, header, {rec[2], rec[5], rec[6], rec[7], rec[10]});
        else
            rt::write_fmt(out, short_header, {rec[1], rec[2], rec[3]});
        for (int c = 0; c < kChunkLength; ++c) {
            ++m;
            if (m > ntot) break;
            const double v = y[static_cast<std::size_t>(m)];
            if (is_long)
                rt::write(out, m, 0, 0, v);
            else
                rt::write(out, m, v);
        }
        write_end_and_step(out);
    }
    if (values) *values = ntot;
    if (long_layout) *long_layout = is_long;
    return static_cast<int>(nch + 1);
}

}  // namespace pumpnet
