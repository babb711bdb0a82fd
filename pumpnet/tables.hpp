// Global tables of the pumping-station network program. Every routine works
// on these tables, as the program always has; indices are 1-based as the data
// set numbers things (entry 0 is a spare), except the threshold tables of the
// pumping stations, which start at 0 (the stop level).
//
// Each declared size is a limit of the program; the input reader checks every
// count and reference against it before a routine uses it. Nothing is cleared
// between the runs of one execution: a run's input overwrites what it reads.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace pumpnet {

// ------------------------------------------------------------------ limits
inline constexpr int kMaxChannels = 1000;
inline constexpr int kMaxSections = 1000;
inline constexpr int kMaxNodes = 1000;
inline constexpr int kMaxBoundaries = 50;
inline constexpr int kMaxLevels = 90000;       // time levels of the state and boundary-value tables
inline constexpr int kMaxPrintSections = 1000;
inline constexpr int kMaxStations = 9;
inline constexpr int kMaxPumps = 9;
inline constexpr int kImposedEntries = 10;
inline constexpr int kMaxUnknowns = 1000;      // NEQ = 4 * channels, so at most 250 channels
inline constexpr int kMaxChannelRanges = 100;
inline constexpr int kMaxSeries = 20;          // full series of the multi-run mode
inline constexpr int kMaxReaches = 9;          // one digit in the reach file names
inline constexpr int kChunkLength = 9000;      // one-minute values per run piece
inline constexpr int kMaxRawValues = 20000;    // records of a full series, end record included
inline constexpr int kMaxResampled = 500000;   // one-minute values of a full series
inline constexpr int kPathLength = 256;        // characters of the data-set path kept from its name file

// ------------------------------------------------------------------ units
inline constexpr int kConfigUnit = 1234;
inline constexpr int kDataSetNameUnit = 223;
inline constexpr int kDataSetUnit = 5;
inline constexpr int kListingUnit = 6;
inline constexpr int kSeriesUnit = 10;         // per-run series; later the section series
inline constexpr int kFullSeriesUnit = 1;
inline constexpr int kChunkUnit = 2;
inline constexpr int kRestartUnit = 9;
inline constexpr int kDumpUnitFirst = 9;       // "RIS/IT1.txt"
inline constexpr int kDumpUnitLast = 21;       // "RIS/ITfin.txt"

// Section values (columns of the section table).
enum SectionValue : int {
    kLength = 1,       // reach length from the previous section (m); culvert length
    kWidth = 2,        // bottom width (m)
    kSlope = 3,        // side slope (horizontal per vertical); culvert bed slope
    kBed = 4,          // bed level (m)
    kLateral = 5,      // distributed inflow per metre (m3/s/m); side-weir outflow is stored here
    kPointInflow = 6,  // m3/s, not used by the scheme
    kCrest = 7,        // side-weir crest level (type 3) or culvert height (type 4) (m)
};

// Incidence columns: three channels, then their end flags (0: node at the
// channel's last section, 1: at its first).
enum IncidenceValue : int { kC1 = 1, kC2 = 2, kC3 = 3, kF1 = 4, kF2 = 5, kF3 = 6 };

// Boundary table columns.
enum BoundaryValue : int {
    kBcChannel = 1,
    kBcVariable = 2,   // 0 level, 1 discharge
    kBcEnd = 3,        // 0 last section, 1 first section
    kBcSource = 4,     // 1 series file, 0 constant, other: none
    kBcLayout = 5,     // 0 long (hydrograph) layout, other: labelled layout
};

// A pumping station. h[0] is the stop level, h[1..n] the start levels; q[p]
// is the whole station's discharge while pump p is the highest that runs.
struct PumpingStation {
    int pumps = 0;          // n_k
    int sump = 0;           // s_k, section whose level switches the pumps
    int boundary = 0;       // c_k, boundary driven (also the channel limiting the pumping)
    double mode = 0.0;      // e_k: exactly 1.0 level mode, otherwise discharge mode
    std::array<double, kMaxPumps + 1> h{};  // m
    std::array<double, kMaxPumps + 1> q{};  // m3/s, 1-based
    double sump_width = 0.0;   // B_k (m), copied when the station imposes a level
    double sump_length = 0.0;  // L_k (m)
};

struct Tables {
    // Control record (data set item 1) and options (item 2).
    int nr = 0;          // channels
    int nj = 0;          // nodes
    int nbc = 0;         // boundary conditions
    int ntronco = 0;     // main-trunk channels
    int nsteps = 0;      // time steps of the run
    int sixth = 0;       // kept and written back, not used
    int nstampa = 0;     // print sections
    int idatin = 0;      // > 0: initial state read from the data set
    int pump_flag = 0;   // 1: stations are evaluated
    int ns = 0;          // pumping stations
    bool refine = false; // section refinement switch
    bool split = false;  // channel splitting switch
    double dt = 0.0;       // s
    double dtprint = 0.0;  // s
    double amp = 0.0;      // irregularity amplitude (m)
    double dx = 0.0;       // refinement spacing (m)
    int nt = 0;          // sections: last(nr)

    int n = 0;           // global step index; time level n+1 is being computed

    std::array<int, kMaxChannels + 1> last{};   // last section of each channel
    int first(int r) const { return r == 1 ? 1 : last[static_cast<std::size_t>(r - 1)] + 1; }  // its first
    std::array<int, kMaxChannels + 1> ctype{};  // channel type: 0, 1, 3, 4
    std::array<std::array<double, 8>, kMaxSections + 1> sec{};  // sec[i][SectionValue]
    std::array<std::array<int, 7>, kMaxNodes + 1> inc{};        // inc[node][IncidenceValue]
    std::array<std::array<int, 6>, kMaxBoundaries + 1> bc{};    // bc[b][BoundaryValue]
    std::array<double, kMaxBoundaries + 1> bconst{};            // constants of constant boundaries
    std::array<int, kMaxPrintSections + 1> print{};             // print sections
    std::array<int, kMaxChannelRanges + 1> range{};             // entry 1 first channel, 2 last channel

    std::array<PumpingStation, kMaxStations + 1> station{};
    std::array<std::array<int, kMaxPumps + 2>, kMaxStations + 2> pump_on{};  // [k][p] 1 on, 0 off
    // Imposed states: [entry][1] section (0 inactive), [2] discharge, [3] level.
    std::array<std::array<double, 4>, kImposedEntries + 1> imposed{};
    int culvert_type = 0;  // last reported culvert flow type, shared by all culverts

    // Transfer coefficients T1..T6 per section: tc[k][i].
    std::array<std::array<double, kMaxSections + 1>, 7> tc{};
    std::array<double, kMaxSections + 1> ydepth{};  // equivalent depth per section
    std::array<double, kMaxSections + 1> wetfrac{};  // wet fraction per section
    int current_type = 0;  // channel type of the channel being processed
    // Side weirs: the lateral inflow a weir section held before its weir began
    // to flow, given back when the level falls to the crest again.
    std::array<double, kMaxSections + 1> weir_base{};
    std::array<unsigned char, kMaxSections + 1> weir_flowing{};

    // Output reaches: w[1..nw-1] are section numbers (held as reals); reaches = nw - 2.
    std::array<double, kMaxSections + 1> w{};
    int nw = 0;

    // Network system: A(row, col) and b, 1-based; after the solve b holds x.
    std::vector<double> a = std::vector<double>(static_cast<std::size_t>(kMaxUnknowns + 1) * (kMaxUnknowns + 1));
    std::array<double, kMaxUnknowns + 1> b{};
    std::array<double, kMaxUnknowns + 1> scale{};
    std::array<int, kMaxUnknowns + 1> pivot{};
    int neq = 0;
    double& A(int row, int col) { return a[static_cast<std::size_t>(row) * (kMaxUnknowns + 1) + col]; }
    double A(int row, int col) const { return a[static_cast<std::size_t>(row) * (kMaxUnknowns + 1) + col]; }

    // Boundary values V(b, n), n = 1..kMaxLevels.
    std::vector<double> v = std::vector<double>(static_cast<std::size_t>(kMaxBoundaries + 1) * (kMaxLevels + 1));
    double& V(int b_, int n_) { return v[static_cast<std::size_t>(b_) * (kMaxLevels + 1) + n_]; }
    double V(int b_, int n_) const { return v[static_cast<std::size_t>(b_) * (kMaxLevels + 1) + n_]; }

    // Network state H(t, i), Q(t, i): time level t, section i. Storage grows
    // with the levels a run needs (ensure_levels); levels already held keep
    // their values, so time level 1 survives from one run to the next.
    std::vector<double> h;
    std::vector<double> q;
    int levels = 0;
    void ensure_levels(int count) {
        if (count <= levels) return;
        const std::size_t size = static_cast<std::size_t>(count + 1) * (kMaxSections + 1);
        h.resize(size, 0.0);
        q.resize(size, 0.0);
        levels = count;
    }
    double& H(int t, int i) { return h[static_cast<std::size_t>(t) * (kMaxSections + 1) + i]; }
    double H(int t, int i) const { return h[static_cast<std::size_t>(t) * (kMaxSections + 1) + i]; }
    double& Q(int t, int i) { return q[static_cast<std::size_t>(t) * (kMaxSections + 1) + i]; }
    double Q(int t, int i) const { return q[static_cast<std::size_t>(t) * (kMaxSections + 1) + i]; }
};

// The one instance of the program's tables (zero at start).
Tables& tables();
// Fresh zero tables (tests).
void reset_tables();

}  // namespace pumpnet
