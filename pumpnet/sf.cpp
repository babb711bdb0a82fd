// Measured against simulated discharge at the downstream end of the main
// trunk, over all runs: one row per output interval.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "run.hpp"

namespace pumpnet {

namespace {
constexpr int kComparisonUnit = 1;
constexpr int kSimulatedUnit = 2;
constexpr int kMeasuredUnit = 3;
}  // namespace

void SF(const Config& c, const Tables& t) {
    rt::Unit& out = rt::open_replace(kComparisonUnit, comparison_name(c.s));
    rt::write(out, "Sezione Terminale");
    rt::write(out, "Tempo(min)  Qmis(m^3/s)  Qsim(m^3/s) ");
    static const rt::Format end_row("(I12,2X,F8.3,2X,F8.3)");
    // (an interval beyond any run's length is held capped: it gives no row either way)
    const int k = output_every(t);
    int d = k - 1;
    int count = 0;
    const int e = t.last[static_cast<std::size_t>(t.ntronco)];
    std::vector<double> q(static_cast<std::size_t>(e));
    for (int run = 1; run <= c.nrun; ++run) {
        rt::Unit& sim = rt::open(kSimulatedUnit, reach_name(c.s, 1, c.multi ? run : 0, ".PRT"));
        const std::string measured = measured_name(c.s, run);
        rt::Unit& mea = rt::open(kMeasuredUnit, measured);
        bool looked = false;  // a measured record was asked for
        bool found = false;   // and one held a measured value
        double v = 0.0;
        while (v != -9999.0) {
            if (rt::read_list_status(sim, {std::span<double>(q)}) == rt::IoStatus::end_of_file) break;
            double f2 = 0.0;
            double qm = 0.0;
            double f4 = 0.0;
            looked = true;
            const rt::IoStatus status = rt::read_list_status(mea, {v, f2, qm, f4});
            if (status == rt::IoStatus::end_of_file) break;
            if (status == rt::IoStatus::ok && v != -9999.0) found = true;
            ++count;
            if (d == 0) {
                // The measured end record's row keeps its fields as they
                // are: its -9999 shows as asterisks, the end of the series.
                if (v == -9999.0) {
                    rt::write_fmt(out, end_row, {count, qm, q.back()});
                } else {
                    std::string record = rt::edit::I(count, 12) + "  ";
                    rt::edit::append_F_fit(record, qm, 8, 3);
                    record += "  ";
                    rt::edit::append_F_fit(record, q.back(), 8, 3);
                    out.write_record(record);
                }
                d = k - 1;
            } else {
                --d;
            }
        }
        rt::close(kSimulatedUnit);
        rt::close(kMeasuredUnit);
        // The rows stay as they are (none, or 0.000 where a record could not
        // be read), but a comparison without measurements must not pass
        // unnoticed.
        if (looked && !found)
            rt::warn(measured + " held no measured values; the comparison " + comparison_name(c.s) +
                     " has no measured discharge for run " + std::to_string(run));
    }
}

}  // namespace pumpnet
