// The network data set, shared by the dialects of the flow programs: its
// items are read from the open data set ds (named file in messages), checked
// against the program's limits and echoed to the report. A program's READ
// reads its own records around them.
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
// The rest, once the step count is known: the counts checked against the
// limits (step_file names the step count's file), the summary, items 2 to 10
// and the step count in ".ALT". Boundary series come from the file that
// series_name gives for a boundary's number; the stage rules are echoed to the
// report and, when console is given, with their base threshold to it too.
void read_network(Network& net, rt::Unit& ds, const Limits& limits, std::string_view file,
                  std::string_view step_file, std::string (*series_name)(int), rt::Unit* console);

}  // namespace chanflow
