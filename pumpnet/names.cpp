// File names of the program, and the checks on the scenario name that forms
// them and on the folders they lie in. Every name holds the scenario name in
// full: a name cut to a fixed width loses its extension or becomes another
// file's name.
#include <string>

#include "run.hpp"

namespace pumpnet {

namespace {

std::string in_results(std::string_view s, const std::string& file) { return results_folder(s) + "\\" + file; }

constexpr const char* kRestartFolder = "DATI";

// A longer name is refused, not cut: a cut name has the run write under a
// name the operator never typed.
constexpr std::size_t kMaxScenarioLength = 25;

}  // namespace

std::string results_folder(std::string_view s) { return "RIS\\" + std::string(s); }

std::string listing_name(std::string_view s) { return in_results(s, std::string(s) + ".RIS"); }

std::string series_name(const Config& c, int boundary) {
    if (c.multi) return chunk_name(c.s, c.cases[static_cast<std::size_t>(boundary)], c.isim);
    return "contorno\\" + c.s + "\\" + rt::digits(boundary, 2) + ".out";
}

std::string full_series_name(std::string_view s, std::string_view case_name) {
    return "contorno\\" + std::string(s) + "\\E\\" + std::string(rt::trim_right(case_name)) + ".out";
}

std::string chunk_name(std::string_view s, std::string_view case_name, int piece) {
    return "contorno\\" + std::string(s) + "\\" + std::string(rt::trim_right(case_name)) + rt::digits(piece, 2) +
           ".out";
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
std::string restart_name(std::string_view s) { return std::string(kRestartFolder) + "\\" + std::string(s) + ".DAT"; }
std::string comparison_name(std::string_view s) { return in_results(s, std::string(s) + ".cfg"); }
std::string measured_name(std::string_view s, int run) { return in_results(s, "marea" + rt::digits(run, 2) + ".out"); }

void check_scenario(const Config& c) {
    const std::string where = std::string(kConfigFile) + ": scenario name " + rt::quote(c.s);
    if (c.s.empty()) rt::stop_with_message(where + " is blank");
    for (std::string_view bad : {"/", "\\", ":", ".."})
        if (c.s.find(bad) != std::string::npos)
            rt::stop_with_message(where + " contains " + rt::quote(bad) + ": it names folders");
    // The name is read into a field of kPathLength characters: a longer one
    // fills it, and its true length is not known.
    const bool filled = c.s.size() >= static_cast<std::size_t>(kPathLength);
    if (c.s.size() > kMaxScenarioLength)
        rt::stop_with_message(where + " has " + (filled ? "at least " : "") + std::to_string(c.s.size()) +
                              " characters; the limit is " + std::to_string(kMaxScenarioLength));
}

void check_output_folders(std::string_view s) {
    struct Folder {
        std::string name;
        std::string what;
    };
    for (const Folder& f : {Folder{"RIS", "the system dumps"}, Folder{results_folder(s), "the results"},
                            Folder{kRestartFolder, "the restart data set " + rt::quote(restart_name(s))}})
        if (!rt::folder_exists(f.name))
            rt::stop_with_message("no folder " + rt::quote(f.name) + ": the run writes " + f.what + " there");
}

}  // namespace pumpnet
