// Shared tables of Rainrun3: what the geometry reader and the soil balance
// fill once per run, and the response, routing and report steps read after.
//
// Indexing: every table is 1-based as the model numbers its sub-basins,
// reservoirs, columns and steps; element 0 is allocated and unused, so that
// table[i] is sub-basin i and rows[i][c] is column c of sub-basin i.
// Tables are sized from the input once its counts have been checked against
// the limits below (a count over a limit stops the run before any use).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/rt.hpp"

namespace rainrun {

// ---------------------------------------------------------------- limits

inline constexpr int kMaxSubbasins = 50;
inline constexpr int kMaxReservoirs = 4;      // reservoir tables
inline constexpr int kMaxRunReservoirs = 3;   // the path table holds 4 paths
inline constexpr int kMaxElements = 5;        // spillways, outlets, rating curves per reservoir
inline constexpr int kMaxCurvePoints = 500;   // per rating curve
inline constexpr int kStepTable = 10000;      // step tables of the soil balance and series
inline constexpr int kMaxSteps = 9999;        // usable NT: step NT + 1 must read as 0
inline constexpr int kMaxDays = 10000;        // daily weather records
inline constexpr int kMaxClasses = 10;        // land-use classes
inline constexpr int kMaxRainRecords = 10000;
inline constexpr int kMaxAssignedRows = 10000;  // rows of an assigned-outflow file
inline constexpr int kSubbasinColumns = 19;
inline constexpr int kPathField = 40;         // composed basin-folder paths

inline constexpr const char* kRunFile = "temp/lavoro.dat";
inline constexpr int kRunFileUnit = 115;  // the run file, open until entry 8 is read

// ---------------------------------------------------------------- run file

// Entries of "temp/lavoro.dat" and the geometry title.
struct RunNames {
    rt::Text<10> folder;           // basin folder under "temp/"
    int folder_length = 0;         // last non-blank position, 1..10
    int rule = 0;                  // 1 geomorphological celerity/diffusivity, else hydraulic
    rt::Text<30> geometry_file;
    rt::Text<80> title;            // first record of the geometry file
    rt::Text<30> soil_file;
    int days = 0;                  // records of the daily weather files
    int first_day = 0;             // day of the year of the run's first day
    rt::Text<30> rain_file;
};

// "temp/" + folder + "/" + name (trailing blanks dropped), however long.
std::string composed_path(const RunNames& names, std::string_view name);

// The composed path; stops the run when it would not fit the 40-character
// path field (the run file's names are checked as soon as it is opened).
std::string basin_path(const RunNames& names, std::string_view name);

// ---------------------------------------------------------------- sub-basins

// Columns of a sub-basin row, as the geometry reader leaves them.
namespace col {
inline constexpr int link = 1;          // 0 outlet, n > 0 into sub-basin n, -n into a reservoir feeding n
inline constexpr int z_up = 2;          // m
inline constexpr int z_down = 3;        // m
inline constexpr int length = 4;        // reach length, m
inline constexpr int area = 5;          // fraction of the basin area
inline constexpr int surface_time = 6;  // mean surface residence time, s (deep time in the deep part)
inline constexpr int deep_time = 7;     // deep residence time, s
inline constexpr int diff_coeff = 8;
inline constexpr int cel_coeff = 9;
inline constexpr int velocity2 = 10;    // second hillslope velocity, m/s
inline constexpr int celerity = 11;     // m/s
inline constexpr int diffusivity = 12;  // m2/s
inline constexpr int width = 13;        // m
inline constexpr int depth = 14;        // m
inline constexpr int diameter = 15;     // m
inline constexpr int strickler = 16;
inline constexpr int section = 17;      // 1.0 pipe, else rectangle
inline constexpr int weight1 = 18;
inline constexpr int weight2 = 19;
}  // namespace col

struct SubbasinTable {
    int count = 0;                 // NSB
    double basin_area = 0;         // km2, sum of the areas as read
    // rows[i][c], i = 1..count, c = 1..19
    std::vector<std::array<double, kSubbasinColumns + 1>> rows;
    std::vector<double> cumulated_area;  // [i]: own fraction plus all upstream fractions
    std::vector<double> reservoir_fed;   // [i]: 1.0 when a reservoir outflow enters i

    void resize(int n) {
        count = n;
        rows.assign(n + 1, {});
        cumulated_area.assign(n + 1, 0.0);
        reservoir_fed.assign(n + 1, 0.0);
    }
    double& operator()(int i, int c) { return rows[i][c]; }
    double operator()(int i, int c) const { return rows[i][c]; }
};

// ---------------------------------------------------------------- reservoirs

struct Reservoir {
    rt::Text<80> description;
    // [1] spillways, [2] bottom outlets, [3] rating curves; reals as read,
    // used truncated toward zero (checked to lie within 0..5)
    std::array<double, 4> element_count{};
    double assigned_flag = 0;              // 0.0 routed, otherwise assigned outflow
    std::array<double, 8> storage{};       // [1..4] cubic volume law (Mm3), [5] threshold level,
                                           // [6] slope, [7] intercept of the area law (km2)
    double initial_level = 0;              // m
    double outlet_min_level = 0;           // m
    std::array<double, kMaxElements + 1> spill_crest{}, spill_f1{}, spill_f2{};
    std::array<double, kMaxElements + 1> outlet_invert{}, outlet_g1{}, outlet_g2{}, opening_level{};
    std::array<int, kMaxElements + 1> curve_points{};
    // [k][m], m = 1..curve_points[k]
    std::array<std::vector<double>, kMaxElements + 1> curve_level, curve_discharge;
    rt::Text<30> assigned_file;            // read only when the flag is 1.0
    double receiving = 0;                  // sub-basin its outflow enters
};

struct ReservoirFile {
    int count = 0;                         // 0..3 (checked)
    std::vector<Reservoir> reservoir;      // [r], r = 1..count
};

// ---------------------------------------------------------------- rain

// Effective rain, mm/s: part 1 surface, part 2 deep; (part, i, t) with
// t = 1..steps; entry steps + 1 exists and is 0.
struct EffectiveRain {
    int subbasins = 0;
    int steps = 0;
    std::vector<double> values;

    void resize(int nsb, int nt) {
        subbasins = nsb;
        steps = nt;
        values.assign(static_cast<std::size_t>(2) * (nsb + 1) * (nt + 2), 0.0);
    }
    double& operator()(int part, int i, int t) { return values[index(part, i, t)]; }
    double operator()(int part, int i, int t) const { return values[index(part, i, t)]; }

private:
    std::size_t index(int part, int i, int t) const {
        return (static_cast<std::size_t>(part - 1) * (subbasins + 1) + i) * (steps + 2) + t;
    }
};

// ---------------------------------------------------------------- the run

struct Rainrun {
    RunNames names;
    SubbasinTable subbasins;
    ReservoirFile reservoirs;
    int dt = 0;                    // model step, s
    int nt = 0;                    // number of steps, 1..9999
    std::vector<double> time;      // [t] = (t - 1) * dt, t = 1..nt; [nt + 1] = 0
    EffectiveRain effective_rain;
};

}  // namespace rainrun
