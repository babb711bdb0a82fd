// Boundary series readers, one value per step, in the outlet-hydrograph and
// the labelled layouts.
#include <bit>
#include <cstdint>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {

// Puts the unit back at the read position after `records` records.
void reposition(rt::Unit& u, long records) {
    const int number = u.number();
    const std::string name = u.name();
    rt::close(number);
    rt::Unit& again = rt::open(number, name);  // the same unit object
    std::string skip;
    for (long r = 0; r < records && again.next_record(skip) == rt::IoStatus::ok; ++r) {
    }
}

// Whether the first record with a value after `records` records begins with
// a number: a read that failed there met a bad value inside the data, not
// the text that follows them (such as rainrun3's summary after its hydrograph).
bool data_record_at(rt::Unit& u, long records) {
    reposition(u, records);
    std::string rec;
    while (u.next_record(rec) == rt::IoStatus::ok) {
        const std::size_t k = rec.find_first_not_of(" \t");
        if (k == std::string::npos) continue;
        const char c = rec[k];
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }
    return false;
}

}  // namespace

int read_hydrograph_series(rt::Unit& u, float* values, long* records, int nsteps) {
    static const rt::Format header("(/A80///A80/A80/A80///A80//)");
    rt::Text<80> t2, t5, t6, t7, t10;
    rt::read_fmt(u, header, {t2, t5, t6, t7, t10});
    float time = 0.0f, deep = 0.0f, surface = 0.0f;
    for (int n = 0; n < nsteps; ++n) {
        const long before = u.records_read();
        const rt::IoStatus status = rt::read_list_status(u, {time, deep, surface, values[n]});
        if (status != rt::IoStatus::ok) {
            if (status == rt::IoStatus::end_of_file || !data_record_at(u, before)) return n;
            // Read it again to let the run-time name the value it cannot convert.
            reposition(u, before);
            rt::read(u, time, deep, surface, values[n]);
        }
        records[n] = u.records_read();
    }
    return nsteps;
}

int read_labelled_series(rt::Unit& u, float* values, long* records, int nsteps) {
    // A value the read leaves alone keeps this pattern; no number read from a
    // record has it, not even a NaN.
    constexpr std::uint32_t kUnset = 0x7fc0beefu;
    for (int k = 0; k < 3; ++k) rt::skip_record(u);
    rt::Text<80> label;
    for (int n = 0; n < nsteps; ++n) {
        float v = std::bit_cast<float>(kUnset);
        const long before = u.records_read();
        const rt::IoStatus status = rt::read_list_status(u, {label, v});
        if (status == rt::IoStatus::end_of_file) return n;
        if (status == rt::IoStatus::error) {
            // A label is any text, so a value that is not a number is a fault
            // of the record: the run-time names it.
            reposition(u, before);
            rt::read(u, label, v);
        }
        if (std::bit_cast<std::uint32_t>(v) == kUnset)
            rt::stop_with_message(series_at(u.name(), u.records_read()) +
                                  "no value after the label (a label holding \"/\" must be quoted)");
        values[n] = v;
        records[n] = u.records_read();
    }
    return nsteps;
}

}  // namespace chanflow
