// The run side of the pumping-station network model: configuration, the
// multi-run driver's state, the per-run input, boundary-series chunking, the
// result files, the restart data set and the comparison with measurements.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rt/rt.hpp"
#include "tables.hpp"

namespace pumpnet {

inline constexpr const char* kConfigFile = "temp/Configurazione.CFG";
inline constexpr const char* kDataSetNameFile = "TEMP/NOMEDAT.TXT";

// Driver state, kept for the whole program.
struct Config {
    rt::Text<kPathLength> scenario;  // as read, wide enough to show a name over the limit whole
    std::string s;                   // without trailing blanks
    int nsim = 0;                    // number of full series
    bool multi = false;              // multi-run mode
    bool compare = false;            // comparison after the last run
    std::array<double, kMaxSeries + 1> x{};  // sampling interval of each full series (s)
    std::array<std::string, kMaxSeries + 1> cases;  // "01" .. "20", multi-run mode only
    int nrun = 0;                    // number of runs
    int isim = 0;                    // current run
    // Step count of the configuration (its fifth item), read during the first run.
    int steps = 0;
    bool steps_read = false;
    // Per full series: one-minute values it was cut into, and its layout.
    std::array<long, kMaxSeries + 1> values{};
    std::array<bool, kMaxSeries + 1> long_layout{};
    std::string dataset;             // data-set path of the current run
    double section_time = 0.0;       // time of the section series (min), over all runs
};

// ------------------------------------------------------------------ names
// Every name the program composes; each holds the scenario name in full.
std::string results_folder(std::string_view s);  // "RIS\" + s
std::string listing_name(std::string_view s);
std::string series_name(const Config& c, int boundary);     // per-run series of a boundary
std::string full_series_name(std::string_view s, std::string_view case_name);
std::string chunk_name(std::string_view s, std::string_view case_name, int piece);
std::string reach_name(const Config& c, int reach, std::string_view extension);
std::string reach_name(std::string_view s, int reach, int run, std::string_view extension);  // run 0: none
std::string section_series_name(std::string_view s);
std::string restart_name(std::string_view s);
std::string comparison_name(std::string_view s);
std::string measured_name(std::string_view s, int run);

// Refuses a scenario name that is blank, too long or leads out of its folders.
void check_scenario(const Config& c);
// Stops unless every folder the run writes into exists.
void check_output_folders(std::string_view s);

// ------------------------------------------------------------- the driver
// Items 1 to 4 of the run configuration, checked.
void read_configuration(Config& c);
// Time levels between two output rows, DTPRINT/DT truncated (0: no row).
int output_every(const Tables& t);
// One-minute values in piece k of full series i.
long piece_values(const Config& c, int series, int piece);

// Header of a series in the hydrograph layout: of its twelve records, 2, 5,
// 6, 7 and 10 are kept, as texts of 80 characters.
const rt::Format& hydrograph_header();

// ------------------------------------------------------------ the routines
// Full series of one boundary resampled to one-minute values and cut into
// pieces; returns the number of pieces. `values` and `long_layout` report
// the resampled length and the layout of the series.
int DISCR(std::string_view s, std::string_view case_name, double interval, long* values = nullptr,
          bool* long_layout = nullptr);

// Input of run c.isim: folders, data set, series, options; checked.
void READ(Config& c, Tables& t);

// Options of the data set (steps of READ).
// `file` names the data set in their messages.
void refine_sections(Tables& t, std::string_view file);
void build_output_reaches(Tables& t, std::string_view file);
void split_channels(Tables& t, std::string_view file);

// Result files of the run.
void STAMPA(Config& c, const Tables& t);
// Restart data set (written in multi-run mode).
void RISTAMPA(const Config& c, const Tables& t);
// Comparison of measured and simulated discharge after the last run.
void SF(const Config& c, const Tables& t);

// A data-set check failed: stop with the file and the reason.
[[noreturn]] void refuse(std::string_view file, const std::string& what);
// Stops unless low <= value <= high.
void check_range(std::string_view file, std::string_view item, long value, long low, long high);

}  // namespace pumpnet
