// Tables of a channel network and of its step system, shared by every routine
// of the flow model. Indices are 1-based as the data sets number them; entry 0
// of each per-section and per-channel table is a spare zero (last(0) = 0).
//
// The tables are sized from the counts of the data set once those counts have
// been checked against the program's limits, so a data set can never make a
// routine write past a table.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace chanflow {

// Declared table sizes of one program of the flow model.
struct Limits {
    int channels;        // last-section and channel-kind tables
    int sections;        // section table, network state, transfer coefficients
    int nodes;           // incidence table
    int boundaries;      // boundary table
    int steps;           // time steps: time levels - 1
    int print_sections;
    int stage_rules;
    int stages;          // per rule (thresholds 0..stages)
    int unknowns;        // NEQ = 4 * channels of the system (pivot scale table)
};

inline constexpr Limits kChanflowLimits{1000, 1000, 1000, 50, 9999, 1000, 9, 9, 500};
inline constexpr Limits kGatenodeLimits{50, 100, 50, 50, 14999, 100, 9, 9, 100};

// Fixed unit numbers of the flow programs.
inline constexpr int kDataSetUnit = 5;
inline constexpr int kReportUnit = 6;    // .RIS
inline constexpr int kPlotUnit = 7;      // .PLO
inline constexpr int kSilUnit = 8;       // .SIL
inline constexpr int kAltUnit = 9;       // .ALT
inline constexpr int kSeriesUnit = 10;   // boundary series files

struct Node {
    std::array<int, 3> channel{};  // third 0: a node of two channels
    std::array<int, 3> end{};      // 0: node at the channel's last section, 1: at its first
};

struct Boundary {
    int channel = 0;
    int variable = 0;  // 0 level, 1 discharge
    int end = 0;       // 0 last section, 1 first section
    int source = 0;    // 1 series file, 0 constant, other: none
    int layout = 0;    // 0 hydrograph layout, other: labelled layout
};

struct StageRule {
    int stages = 0;
    int control_section = 0;
    int boundary = 0;
    std::array<float, 10> ton{};   // m; ton[0] switches stage 1 off
    std::array<float, 10> qstg{};  // m3/s; qstg[1..stages]
};

// Dense system of one step: A column-major, the solution left in b.
struct LinearSystem {
    int n = 0;
    std::vector<double> a;
    std::vector<double> b;
    std::vector<float> scale;  // reciprocal of each row's largest element
    std::vector<int> pivot;    // 1-based pivot order
    void resize(int neq) {
        n = neq;
        a.assign(static_cast<std::size_t>(neq) * neq, 0.0);
        b.assign(neq, 0.0);
        scale.assign(neq, 0.0f);
        pivot.assign(neq, 0);
    }
    double& A(int i, int j) { return a[static_cast<std::size_t>(j - 1) * n + (i - 1)]; }
    double A(int i, int j) const { return a[static_cast<std::size_t>(j - 1) * n + (i - 1)]; }
    double& B(int i) { return b[i - 1]; }
};

struct Network {
    // Control record.
    int nr = 0;        // channels
    int nj = 0;        // nodes
    int nbc = 0;       // boundary conditions
    int ntronco = 0;   // main-trunk channels 1..ntronco
    int nsteps = 0;
    float h_down = 0.0f;  // initial downstream level (m)
    float dt = 0.0f;      // s
    int nprint = 0;
    int initial_switch = 0;  // > 0: initial state read from the data set
    int rule_switch = 0;     // != 0: stage rules applied every step
    int nrules = 0;
    long control_record = 0;  // data-set record in which the control record ends

    int nt = 0;  // sections = last(nr)

    std::vector<int> last;  // last(0..nr), last(0) = 0
    std::vector<int> kind;  // kind(1..nr): 0 box scheme, other crest element

    // Section table, entries 1..nt (m, m, -, m a.s.l., m3/s/m, m3/s, -).
    std::vector<float> L, bw, m, z, q, P, gamma;
    // Where the data set gave them, for the stops of the later routines:
    // its name and the record that ends each section's values (0: unknown).
    std::string data_set;
    std::vector<long> section_record;

    std::vector<Node> nodes;           // 1..nj
    std::vector<Boundary> boundaries;  // 1..nbc
    std::vector<float> values;         // V(b, n), b 1..nbc, n 1..nsteps
    std::vector<int> print;            // 1..nprint
    std::vector<StageRule> rules;      // 1..nrules
    std::array<std::array<int, 10>, 10> stage_on{};  // [rule][stage]

    // Network state, time level fastest: H(t, i), t 1..levels.
    int levels = 0;
    std::vector<float> h, qs;

    // Transfer coefficients, entries 1..nt.
    std::vector<float> T1, T2, T3, T4, T5, T6;
    bool growth_warned = false;  // the warning on their growth is written once per run

    LinearSystem sys;

    int neq() const { return 4 * nr; }
    int first(int r) const { return last[r - 1] + 1; }

    float& V(int b, int n) { return values[static_cast<std::size_t>(b - 1) * nsteps + (n - 1)]; }
    float V(int b, int n) const { return values[static_cast<std::size_t>(b - 1) * nsteps + (n - 1)]; }
    float& H(int t, int i) { return h[static_cast<std::size_t>(i - 1) * levels + (t - 1)]; }
    float H(int t, int i) const { return h[static_cast<std::size_t>(i - 1) * levels + (t - 1)]; }
    float& Q(int t, int i) { return qs[static_cast<std::size_t>(i - 1) * levels + (t - 1)]; }
    float Q(int t, int i) const { return qs[static_cast<std::size_t>(i - 1) * levels + (t - 1)]; }

    // Sizing, in the order the counts become known while reading.
    void size_channels();   // nr
    void size_sections();   // nt (from last)
    void size_nodes();      // nj
    void size_boundaries(); // nbc and nsteps
    void size_state();      // nt and nsteps: time levels 1..nsteps+1
    void size_system();     // nr
};

}  // namespace chanflow
