// The numerical routines of the pumping-station network model: wet-dry
// section functions, transfer coefficients, assembly, solution, state update,
// pumping stations and culverts. All work in double precision on the
// program's tables; most literal constants are single-precision values
// widened to double, as the model has always used them.
#pragma once

#include <string>
#include <vector>

#include "tables.hpp"

namespace pumpnet {

inline constexpr double kG = static_cast<double>(9.81f);  // m/s2

// ------------------------------------------------------------ wet-dry section

// Scale of the depth in the wet-dry functions: z = -(level - bed) 1.7 / a;
// fully wet below z = -10, that is more than 10 a / 1.7 above the bed.
inline constexpr double kWetDryScale = 1.7000000476837158;
inline constexpr double kWetLimit = -10.0;

// The three wet-dry functions of one section (amplitude a > 0).
struct WetDryFunctions {
    double wet_fraction;      // part of the bed under water, 1.1053e-05 .. 1
    double conveyance;        // conveyance depth to the power 5/3 (m^(5/3))
    double equivalent_depth;  // water volume per unit bed area (m)
};
WetDryFunctions PSIPHI(double level, double bed, double amplitude);
// The level lies so far below the bed (3 a / 1.7 or more) that PSIPHI gives
// the fixed dry values: the section stores next to nothing.
bool fully_dry(double level, double bed, double amplitude);
// The level lies more than 10 a / 1.7 above the bed: the section is a plain
// trapezoid at its depth, wet fraction 1.
bool fully_wet(double level, double bed, double amplitude);

// Trapezoid of bottom width b and side slope m (horizontal per vertical) at depth y.
struct AreaRadius {
    double area;    // m2
    double radius;  // hydraulic radius (m)
};
AreaRadius AR(double depth, double width, double side_slope);

// ------------------------------------------------------ transfer coefficients

// Means of one segment handed from CF to CFF.
struct SegmentMeans {
    double area;
    double radius;
    double wet_fraction;
    double conveyance;
};

void CZ(Tables& t, int i);                                   // identity at section i
void CF(Tables& t, int i, int n);                            // segment i-1..i from time level n
void CFF(Tables& t, int i, int n, const SegmentMeans& mean);  // local map and composition
void COEFF(Tables& t, int s, int e, int n);                  // channel types 0, 3, 4
void COEFF3(Tables& t, int s, int e, int n);                 // channel type 1

// ------------------------------------------------------- stations and culverts

// A station's mode value that makes it impose its sump level; any other: discharge mode.
inline constexpr double kLevelMode = 1.0;
// Pumping stations on time level t.n: boundary kinds and values of step n,
// imposed states and pump states.
void IDROV(Tables& t);

// Limiting relative length function of culvert flow types 5 and 6.
double TYPE5O6(double ratio, double relative_length, double bed_slope);

// Flow type 1, inlet control: critical depth at the inlet from the specific
// energy above the inlet invert (m), reduced by the discharge coefficient
// cd; 0 when the energy is not positive. Returns m3/s for a width in m.
double free_inlet_discharge(double width, double cd, double energy);

// What one culvert evaluation found, before the boundary is written.
struct CulvertFlow {
    int type = 0;              // flow type 1..6 in force when the discharge settled
    bool unclassified = false; // no test held: computed as type 1
    double discharge = 0.0;    // signed, capped by the upstream discharge (m3/s)
};
// Culvert law on sections i1..i2 at time level n; changes nothing, but
// stops the run when its iterations or its search do not end.
CulvertFlow culvert_flow(const Tables& t, int i1, int i2, int n, int channel);
// Culvert of channel j: sets boundary j's value for step t.n, reports a change
// of flow type on the console, and returns the discharge.
double CULVERTS(Tables& t, int i1, int i2, int j);

// ------------------------------------------------------ assembly and solution

// Checks of the channel arrangement that the pass-through elements and the
// culverts need, beyond the reader's own (made after refinement and
// splitting): the message that must stop the run, or an empty text.
std::string check_network_for_steps(const Tables& t);

// System of step t.n for the channels of range entries first..last. The
// pumping stations act from step 2, or from step 1 when the run continues
// the one before it (`continued`: the second run of a sequence and later).
void CMC(Tables& t, int first_entry, int last_entry, bool continued = false);
// Writes the system as it stands to the unit's file (the matrix dump).
void write_system(const Tables& t, int unit);

// Crout factorisation with implicit pivoting of A (order t.neq), then LUBKSB.
void LUDCMP(Tables& t);
void LUBKSB(Tables& t);
// The same, knowing that row i of the factors holds zeros before column
// lead[i] and after column trail[i].
void LUBKSB(Tables& t, const std::vector<int>& lead, const std::vector<int>& trail);

// Time level n+1 from the solution, the interior sections and the imposed states.
void CARVAR(Tables& t, int first_entry, int last_entry);
// Before the solve of step n: the message that stops the stepping when a
// boundary condition imposes a discharge other than 0 on a fully dry section,
// or an empty text. Such a section has almost no storage width, so the
// continuity of the scheme would turn the discharge into an absurd rise.
std::string dry_discharge_failure(const Tables& t, int n);
// After step n: the message that stops the stepping when a level or discharge
// of time level n+1 is not a finite number, or a level leaves the range from
// 10 m below the lowest bed to 100 m above the highest bed, or an empty text.
std::string step_failure(const Tables& t, int n);
// A value in those messages: six significant digits.
std::string message_number(double x);

// ---------------------------------------------------------------- water account

// Volumes of one run (m3): what entered and left the network through its open
// channel ends, as lateral inflow and over side weirs, and what its channels
// held at the start and at the end, with each section's wet-dry area. Beside
// them, reach by reach and step by step, the water the account finds against
// what the scheme's continuity stored, which says where an imbalance arose.
struct WaterAccount {
    std::vector<int> ends;      // open ends: +first section, -last section of a channel
    double stored_start = 0.0;
    double stored_end = 0.0;
    double ends_in = 0.0;
    double ends_out = 0.0;
    double lateral_in = 0.0;
    double lateral_out = 0.0;   // negative lateral inflow
    double weir_out = 0.0;
    // Per section: the area at the time level the last step started from,
    // and room for the areas of the next one.
    std::vector<double> area, area_next;
    // Per section i: the last step started with the reach ending at i fully wet.
    std::vector<unsigned char> wet_step;
    // Per section i: water the account found beyond what the scheme stored in
    // the reach ending at i (negative: less), over the run, in steps that
    // start with the reach fully wet and in the other steps (near its bed).
    std::vector<double> wet_gap, near_bed_gap;
    // Largest level change in one step of a reach, fully wet and near its bed.
    struct Move {
        double by = 0.0;  // m
        int section = 0;
        int step = 0;     // 0: none
    };
    Move wet_move, near_bed_move;
    int jump_step = 0;          // first step in which a level near its bed moved by more than 1 m (0: none)
    int jump_section = 0;
    double jump = 0.0;          // m
    // Reach i had a section near its bed (not fully wet) at the start, at the end of the run.
    std::vector<unsigned char> started_near_bed, ended_near_bed;
    bool level_mode_stations = false;  // stations that set their sump's level and discharge after the solve
    double amplitude = 0.0;            // the run's irregularity amplitude (m)
    // Water the account keeps beside the scheme for levels within the band
    // of the wet-dry functions, at the start and at the end of the run.
    double band_start = 0.0;
    double band_end = 0.0;
    double inflow() const;
    double outflow() const;
    double imbalance() const;   // water the scheme created (negative: lost)
    double flowed() const;      // the larger of inflow and outflow: what the imbalance is measured against
};
// Water held by the channels at a time level.
double stored_volume(const Tables& t, int level);
// The account of a run, from time level 1.
WaterAccount open_account(const Tables& t);
// After the state update of step t.n.
void account_step(WaterAccount& a, const Tables& t);
// After the last step, whose time level t.n holds the final state.
void close_account(WaterAccount& a, const Tables& t);
// In, out, storage change and imbalance, as one text.
std::string account_figures(const WaterAccount& a);
// The warning for run `run` when the imbalance exceeds 5 % of the volume that
// flowed (the larger of inflow and outflow), or an empty text.
std::string account_warning(const WaterAccount& a, int run);

}  // namespace pumpnet
