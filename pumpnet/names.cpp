// File names of the program, and the checks on the scenario name that forms
// them. A name is held in 30 characters and cut when it is longer.
#include <algorithm>
#include <string>
#include <vector>

#include "run.hpp"

namespace pumpnet {

namespace {

std::string held(const std::string& name) { return std::string(rt::trim_right(rt::fit(name, kNameLength))); }

std::string in_results(std::string_view s, const std::string& file) {
    return held("RIS\\" + std::string(s) + "\\" + file);
}

}  // namespace

std::string results_folder(std::string_view s) { return "RIS\\" + std::string(s.substr(0, kNameLength - 4)); }

std::string listing_name(std::string_view s) { return in_results(s, std::string(s) + ".RIS"); }

std::string series_name(const Config& c, int boundary) {
    if (c.multi) return chunk_name(c.s, c.cases[static_cast<std::size_t>(boundary)], c.isim);
    return held("contorno\\" + c.s + "\\" + rt::digits(boundary, 2) + ".out");
}

std::string full_series_name(std::string_view s, std::string_view case_name) {
    return held("contorno\\" + std::string(s) + "\\E\\" + std::string(rt::trim_right(case_name)) + ".out");
}

std::string chunk_name(std::string_view s, std::string_view case_name, int piece) {
    return held("contorno\\" + std::string(s) + "\\" + std::string(rt::trim_right(case_name)) +
                rt::digits(piece, 2) + ".out");
}

std::string reach_name(std::string_view s, int reach, int run, std::string_view extension) {
    std::string file = std::string(s) + "_can" + std::to_string(reach);
    if (run > 0) file += rt::digits(run, 2);
    return in_results(s, file + std::string(extension));
}

std::string reach_name(const Config& c, int reach, std::string_view extension) {
    return reach_name(c.s, reach, c.multi ? c.isim : 0, extension);
}

std::string section_series_name(std::string_view s) { return in_results(s, "Sezioni.SEZ"); }
std::string restart_name(std::string_view s) { return held("DATI\\" + std::string(s) + ".DAT"); }
std::string comparison_name(std::string_view s) { return in_results(s, std::string(s) + ".cfg"); }
std::string measured_name(std::string_view s, int run) { return in_results(s, "marea" + rt::digits(run, 2) + ".out"); }

void check_scenario(const Config& c) {
    const std::string where = std::string(kConfigFile) + ": scenario name \"" + c.s + "\"";
    if (c.s.empty()) rt::stop_with_message(where + " is blank");
    for (std::string_view bad : {"/", "\\", ":", ".."})
        if (c.s.find(bad) != std::string::npos)
            rt::stop_with_message(where + " contains \"" + std::string(bad) + "\": it names folders");
    // Names are cut to 30 characters as they always were; a cut that makes
    // two of them one file is refused before any file is opened.
    std::vector<std::string> names = {listing_name(c.s), comparison_name(c.s), section_series_name(c.s),
                                      restart_name(c.s)};
    const int runs = c.multi ? kMaxResampled / kChunkLength + 1 : 1;
    for (int run = 1; run <= runs; ++run) {
        names.push_back(measured_name(c.s, run));
        for (int k = 1; k <= kMaxReaches; ++k)
            for (const char* ext : {".PRT", ".LIV", ".FRD", ".EXT"})
                names.push_back(reach_name(c.s, k, c.multi ? run : 0, ext));
    }
    Config probe = c;
    for (int b = 1; b <= (c.multi ? kMaxSeries : kMaxBoundaries); ++b) {
        if (c.multi) {
            probe.cases[static_cast<std::size_t>(b)] = rt::digits(b, 2);
            names.push_back(full_series_name(c.s, probe.cases[static_cast<std::size_t>(b)]));
        }
        for (probe.isim = 1; probe.isim <= runs; ++probe.isim) names.push_back(series_name(probe, b));
    }
    std::sort(names.begin(), names.end());
    const auto same = std::adjacent_find(names.begin(), names.end());
    if (same != names.end())
        rt::stop_with_message(where + " is too long: two files would both be named \"" + *same + "\"");
}

}  // namespace pumpnet
