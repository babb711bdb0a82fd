// Control structures of the gated node: an overflow weir and up to three
// gates. Every step each simulated structure turns the water depth at its
// control section into a discharge and imposes minus that discharge on its
// boundary condition, explicitly in time (the state at the start of the step).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace rt {
class Unit;
}

namespace gatenode {

// Per-step tables of the structures hold this many steps (1-based).
inline constexpr int kStructureSteps = 15000;

// Switch numbers of the StructureSwitches record; a switch is on only at 1.
enum Switch : int {
    kWeirSimulated = 1,
    kWeirRecord = 2,
    kSluiceSimulated = 3,
    kSluiceRecord = 4,
    kClamped = 5,
    kPlain = 6,
};

struct StructureRecord {
    double c1 = 0.0;      // discharge coefficient and width: only their product counts
    double c2 = 0.0;
    double crest = 0.0;   // weir crest above the bed (m); weir only
    int section = 0;      // structure section (the weir's control section too)
    int boundary = 0;     // boundary row that receives minus the discharge
    double extra1 = 0.0;  // clamped and plain gates: read and echoed, never used
    double extra2 = 0.0;
};

struct Structure {
    StructureRecord rec;
    // Indexed by step n = 1 .. kStructureSteps; entry 0 unused.
    std::vector<float> depth = std::vector<float>(kStructureSteps + 1, 0.0f);      // control depth (m)
    std::vector<double> opening = std::vector<double>(kStructureSteps + 1, 0.0);   // gate opening (m)
    std::vector<double> discharge = std::vector<double>(kStructureSteps + 1, 0.0); // m3/s
    std::vector<double> volume = std::vector<double>(kStructureSteps + 1, 0.0);    // running volume (m3)
};

struct StructureState {
    std::array<int, 7> switches{};  // 1-based, six switches
    Structure weir;
    Structure sluice;
    Structure clamped;
    Structure plain;

    bool on(int sw) const { return switches[static_cast<std::size_t>(sw)] == 1; }
};

// What the structures read from and write to the network model.
class NetworkAccess {
public:
    virtual ~NetworkAccess() = default;
    virtual float level(int t, int i) const = 0;      // H(t, i)
    virtual float bed(int i) const = 0;               // z_i
    virtual void set_boundary_value(int b, int n, float v) = 0;  // V(b, n)
};

// Water depth at control section s for step n: the depth at time level 1 for
// the first step, afterwards the mean of the depths at levels n and n-1.
float control_depth(const NetworkAccess& net, int n, int s);

// Items of one step in their order: weir, sluice gate, clamped gate, plain
// gate, then the running volumes. Returns an empty text, or the failure of a
// negative control depth in an orifice law, naming the step and the
// structure, after which the step must not go on.
std::string drive_structures(int n, float dt, NetworkAccess& net, StructureState& st);

// The five values of the structure log row of step n: depth at the sluice
// gate's own section, sluice discharge and volume, clamped-gate discharge and
// volume (zero for a structure that is not simulated).
using LogRow = std::array<double, 5>;
LogRow log_row(int n, const NetworkAccess& net, const StructureState& st);
std::string format_log_row(const LogRow& row);  // 55 characters, no record end
void write_log_row(rt::Unit& log, const LogRow& row);

// What the checks need to know of the network.
struct NetworkFacts {
    std::string file;    // the data set, named in the messages
    int sections = 0;    // NT
    int boundaries = 0;  // NBC
    std::function<int(int)> variable;  // variable of boundary b: 0 level, 1 discharge
};

// Refuses, with a message, a data set that would make a structure use a
// section or boundary outside the tables or impose a discharge as a level.
void check_structures(const StructureState& st, const NetworkFacts& net);

// Data-set reading of the switches and of the records with their report echo
// and opening files. `stem` is the data set's stem without trailing blanks.
void read_switches(rt::Unit& dataset, StructureState& st);
void read_structure_records(rt::Unit& dataset, rt::Unit& report, const std::string& stem,
                            int nsteps, StructureState& st);

// Reads the first opening of a labelled opening file on `unit` and copies it
// to steps 1 .. nsteps; a negative opening of the gate `what` is refused.
void read_opening_file(int unit, const std::string& name, const char* what, int nsteps, Structure& s);

}  // namespace gatenode
