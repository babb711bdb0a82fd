#include <bit>
#include <cstdint>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

void read_hydrograph_series(rt::Unit& u, float* values, int nsteps) {
    static const rt::Format header("(/A80///A80/A80/A80///A80//)");
    rt::Text<80> t2, t5, t6, t7, t10;
    rt::read_fmt(u, header, {t2, t5, t6, t7, t10});
    float time = 0.0f, deep = 0.0f, surface = 0.0f;
    for (int n = 0; n < nsteps; ++n) rt::read(u, time, deep, surface, values[n]);
}

void read_labelled_series(rt::Unit& u, float* values, int nsteps) {
    // A value the read leaves alone keeps this pattern; no number read from a
    // record has it, not even a NaN.
    constexpr std::uint32_t kUnset = 0x7fc0beefu;
    for (int k = 0; k < 3; ++k) rt::skip_record(u);
    rt::Text<80> label;
    for (int n = 0; n < nsteps; ++n) {
        float v = std::bit_cast<float>(kUnset);
        rt::read(u, label, v);
        if (std::bit_cast<std::uint32_t>(v) == kUnset)
            rt::stop_with_message("series file \"" + std::string(rt::trim_right(u.name())) + "\", record " +
                                  std::to_string(u.records_read()) +
                                  ": no value after the label (a label holding \"/\" must be quoted)");
        values[n] = v;
    }
}

}  // namespace chanflow
