// Items of the network data set, shared by the dialects of the flow
// programs: each reads its item from the open data set ds (named file in
// messages), checks what it read against the program's limits and writes its
// echo to the report. A program's READ calls them in the data set's order.
#pragma once

#include <string>
#include <string_view>

#include "network.hpp"

namespace rt {
class Unit;
}

namespace chanflow {

// Item 1, the control record (the step count is replaced afterwards).
void read_control(Network& net, rt::Unit& ds);
// Counts of the control record against the limits; step_file names the step count's file.
void check_counts(const Network& net, const Limits& limits, std::string_view file, std::string_view step_file);
void write_summary(const Network& net);
// Items 2 and 3, last sections and channel kinds; sizes the tables and
// writes the section count.
void read_channels(Network& net, rt::Unit& ds, const Limits& limits, std::string_view file);
// Item 4.
void read_sections(Network& net, rt::Unit& ds);
// Item 5 when there are nodes, with the ".SIL" titles and the incidence table.
void read_nodes(Network& net, rt::Unit& ds);
// Item 6: the boundary table and the values of every boundary, from the
// series file that series_name gives for its number or from the data set.
void read_boundaries(Network& net, rt::Unit& ds, std::string (*series_name)(int));
// Items 7 to 9: print sections and, when the switch says so, the initial state.
void read_print_and_initial_state(Network& net, rt::Unit& ds);
// Item 10, echoed to the report and, when console is given, with the base
// threshold to the console too.
void read_stage_rules(Network& net, rt::Unit& ds, const Limits& limits, std::string_view file, rt::Unit* console);

}  // namespace chanflow
