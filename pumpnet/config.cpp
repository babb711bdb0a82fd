// The run configuration and the checks shared by the readers.
#include <algorithm>
#include <span>
#include <string>

#include "run.hpp"

namespace pumpnet {

void refuse(std::string_view file, const std::string& what) {
    rt::stop_with_message(std::string(file) + ": " + what);
}

void check_range(std::string_view file, std::string_view item, long value, long low, long high) {
    if (value < low)
        refuse(file, std::string(item) + " = " + std::to_string(value) + " is below " + std::to_string(low));
    if (value > high)
        refuse(file, std::string(item) + " = " + std::to_string(value) + " exceeds the limit " +
                         std::to_string(high));
}

void read_configuration(Config& c) {
    rt::Unit& cfg = rt::open(kConfigUnit, kConfigFile);
    rt::read(cfg, c.scenario);
    c.s = std::string(rt::trim_right(c.scenario.view()));
    rt::read(cfg, c.nsim);
    check_range(kConfigFile, "number of full series NSIM", c.nsim, 0, kMaxSeries);
    rt::read(cfg, c.multi, c.compare);
    // The number of runs is the piece count of the last full series.
    if (c.multi && c.nsim == 0)
        refuse(kConfigFile, "NSIM = 0 full series, but a sequence of runs (T) needs at least one: its runs are "
                            "the pieces of the last full series");
    if (c.nsim == 0)
        rt::skip_record(cfg);  // the intervals' record is there even without series
    else
        rt::read(cfg, std::span<double>(c.x).subspan(1, static_cast<std::size_t>(c.nsim)));
    check_scenario(c);
}

int output_every(const Tables& t) {
    if (!(t.dt > 0.0)) return 0;
    // (an interval beyond any run's length is held capped: it gives no row either way)
    return static_cast<int>(std::min(t.dtprint / t.dt, static_cast<double>(kMaxLevels) + 1.0));
}

const rt::Format& hydrograph_header() {
    static const rt::Format header("(/A80///A80/A80/A80///A80//)");
    return header;
}

long piece_values(const Config& c, int series, int piece) {
    const long before = static_cast<long>(kChunkLength) * (piece - 1);
    return std::clamp(c.values[static_cast<std::size_t>(series)] - before, 0L, static_cast<long>(kChunkLength));
}

}  // namespace pumpnet
