// The routines of the channel-network flow model. Chanflow and Gatenode share
// all of them except READ, CMC and the main routine, which each program keeps
// for its own data-set dialect and structures.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "network.hpp"

namespace rt {
class Unit;
}

namespace chanflow {

// Single-precision constants of the flow equations.
inline constexpr float kG = 9.81f;
inline constexpr float kTwoG = 19.62f;
inline constexpr float kThird = 0.33333334f;

// Trapezoid of bottom width b and side slope m at depth y.
struct Section {
    float area;
    float radius;
};
Section AR(float y, float b, float m);
// The same for section i of the network; stops the run (message in the report
// and on the console) when the section's bottom width is 0.
Section AR(const Network& net, float y, int i);

// Trunk geometry listing.
void TRACE(const Network& net);

// Time level 1: read or steady backwater profile, then its listing.
// section_width is the width of the section-number field of the listing.
void PROPER(Network& net, int section_width);
void PERM(Network& net, int s, int e);
// A reach shorter than this carries its downstream level on unchanged (m).
inline constexpr float kShortestReach = 1.0e-4f;
// Ends the message of a computed initial state that the model cannot use.
inline constexpr const char* kGiveInitialState =
    "; the initial state must then be given in the data set (initial-state switch 1)";
float CALDY(const Network& net, float hu, float hd, float qu, float qd, int i);

// Transfer coefficients of one ordinary channel from time level n.
void COEFF(Network& net, int s, int e, int n, float dt);
// Largest magnitude of the coefficients that multiply the first-section
// unknowns (T1, T2, T4, T5) over sections s..e: the growth of the channel's
// composed transfer, which the single-precision state cannot carry beyond
// kTransferGrowthLimit (fewer than about three significant digits left).
float transfer_growth(const Network& net, int s, int e);
inline constexpr float kTransferGrowthLimit = 1.0e4f;

// Relation C1*H_first + C2*H_last + C3*Q_first + C4*Q_last = C5 of a crest element.
std::array<float, 5> COEFF2(const Network& net, int e, int n);

// Stage rules: the discharges of the rule boundaries for step n.
void apply_stage_rules(Network& net, int n);
// System of step n from time level n (channel, node and boundary rows).
void assemble(Network& net, int n, float dt);
// Chanflow's step assembly: stage rules, then the system.
void CMC(Network& net, int n, float dt);

// Factorises net.sys (Crout, implicit pivoting, single-precision sums) and solves.
void LUDCMP(LinearSystem& sys);
void LUBKSB(LinearSystem& sys);

// Stores time level n+1 from the solution.
void CARVAR(Network& net, int n);

// Section of time level t whose level or discharge is not finite, or 0.
int first_nonfinite(const Network& net, int t);
// Levels a sound run stays within: from the lowest bed of the network less
// 10 m to its highest bed plus 100 m.
struct LevelRange {
    float low;
    float high;
};
LevelRange level_range(const Network& net);
// Section of time level t whose level lies outside the range, or 0.
int first_out_of_range(const Network& net, int t, LevelRange range);
// After step n: the message that stops the stepping when time level n+1 is
// not finite or holds a level outside level_range, or an empty text.
std::string step_failure(const Network& net, int n);

// Report tables and plot series of time levels 1..levels; time_width is the
// width of the hours and minutes fields.
void STAMPA(const Network& net, int levels, int time_width);
// End of a run: the tables of time levels 1..levels, the report and plot
// files closed, and the stop (with the failure's message when there is one).
[[noreturn]] void finish_run(const Network& net, int levels, int time_width, const std::string& failure);

// The steps of a run and its end: the result files, held since they were
// opened, released; then each step's system from assemble_step(n), which may
// refuse the step with a message (the tables then end at time level n),
// solved and stored; a time level that is not finite ends the run too.
[[noreturn]] void run_steps(Network& net, int time_width, const std::function<std::string(int n)>& assemble_step);

// Boundary series of nsteps values from an open file, in the hydrograph
// layout (twelve header records, the value fourth of four numbers) or in the
// labelled layout (three header records, a label and the value). Each returns
// how many values the file held, up to nsteps: its data end at the end of the
// file or, in the hydrograph layout, at a record that does not begin with a
// number. A bad value inside the data ends the run with the run-time's
// diagnostic.
// records[n] receives the number of the record that value n ended on.
int read_hydrograph_series(rt::Unit& u, float* values, long* records, int nsteps);
int read_labelled_series(rt::Unit& u, float* values, long* records, int nsteps);

// Checks of the data set against the program's limits; each failure stops
// the run with a message naming the item, its value and the limit.
void check_count(std::string_view file, std::string_view item, int value, int low, int high);
void check_references(const Network& net, std::string_view file);

// The model has no dry sections and no channel without width: checks of the
// values as they are read. `record` names the data-set record in messages,
// which open with data_set_at: "data set "<file>", record r: " (records a-b
// for a read over several).
std::string data_set_at(std::string_view file, long first, long last);
void check_section_values(const Network& net, std::string_view file, long record, int i);
// Whether the width of section i enters a computation; a section whose
// bottom width and side slope are both 0 is refused where it does, once all
// sections are read.
bool width_used(const Network& net, int i);
void check_section_widths(const Network& net, std::string_view file);
// Node k's first channel must end at the node and its second start there.
void check_node_order(const Network& net, std::string_view file, long record, int k);
void check_constant_level(const Network& net, std::string_view file, long record, int b, float level);
// A series file's messages open with "series file "<name>", record r: ".
std::string series_at(std::string_view name, long record);
// Steps 1..NSTEPS of a level boundary b fed from the series file `name`: a
// value below the bed of the boundary's section is refused, naming the
// record it was read from (records[n-1] for step n).
void check_series_levels(const Network& net, std::string_view name, int b, std::span<const long> records);
void check_downstream_level(const Network& net, std::string_view file);
// Time level 1 just formed: the first section whose level is not finite,
// lies below its bed or above the level range ("initial level of section i,
// ..."), or whose discharge is not finite; empty when there is none. Then
// one warning for a level more than 10 m above its own bed; `where` opens it.
std::string initial_level_failure(const Network& net);
std::string initial_discharge_failure(const Network& net);
void warn_deep_initial_level(const Network& net, std::string_view where);
// Section of time level t whose level lies below its bed, or 0.
int first_below_bed(const Network& net, int t);
// The one warning of a run whose time level n+1 has a level below its bed.
std::string below_bed_warning(const Network& net, int n, int i);

// A level or length in metres to the millimetre, without blanks.
std::string metres(float x);
// A level and the bed it lies below, to the millimetre unless that hides
// their difference.
std::array<std::string, 2> level_and_bed(float level, float bed);

}  // namespace chanflow
