// Checks of the data set against the program's limits, and the forms in
// which every routine's messages show numbers.
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {
[[noreturn]] void refuse(std::string_view file, const std::string& what) {
    rt::stop_with_message("data set \"" + std::string(file) + "\": " + what);
}
std::string str(int v) { return std::to_string(v); }
}  // namespace

void check_count(std::string_view file, std::string_view item, int value, int low, int high) {
    if (value < low)
        refuse(file, std::string(item) + " = " + str(value) + " is below " + str(low));
    if (value > high)
        refuse(file, std::string(item) + " = " + str(value) + " exceeds the limit " + str(high));
}

void check_references(const Network& net, std::string_view file) {
    check_count(file, "number of main-trunk channels NTRONCO", net.ntronco, 1, net.nr);
    for (int r = 1; r <= net.nr; ++r) {
        if (net.kind[r] == 0) continue;
        const int e = net.last[r];
        if (e - net.last[r - 1] < 2)
            refuse(file, "crest element channel " + str(r) + " has " + str(e - net.last[r - 1]) +
                             " section(s), it needs 2");
        // The crest relation holds only for flow from the crest down to a
        // lower last section; on a sill it would pin the downstream level.
        if (!(net.z[e] < net.z[e - 1]))
            refuse(file, "crest element channel " + str(r) + ": the bed level " + metres(net.z[e]) +
                             " of its last section " + str(e) + " is not lower than the bed level " +
                             metres(net.z[e - 1]) + " of section " + str(e - 1) +
                             "; a crest element must be a drop towards its last section");
    }
    int level_rows = 0;
    for (int k = 1; k <= net.nj; ++k) {
        const Node& node = net.nodes[k];
        const std::string at = "node " + str(k) + ": ";
        check_count(file, at + "first channel", node.channel[0], 1, net.nr);
        check_count(file, at + "second channel", node.channel[1], 1, net.nr);
        check_count(file, at + "third channel", node.channel[2], 0, net.nr);
        for (int j = 0; j < 3; ++j) check_count(file, at + "end flag " + str(j + 1), node.end[j], 0, 1);
        level_rows += node.channel[2] != 0 ? 2 : 1;
    }
    for (int b = 1; b <= net.nbc; ++b) {
        const Boundary& bc = net.boundaries[b];
        const std::string at = "boundary condition " + str(b) + ": ";
        check_count(file, at + "channel", bc.channel, 1, net.nr);
        check_count(file, at + "variable", bc.variable, 0, 1);
        check_count(file, at + "end", bc.end, 0, 1);
    }
    const int rows = 2 * net.nr + net.nj + level_rows + net.nbc;
    if (rows != net.neq())
        refuse(file, "the network gives " + str(rows) + " equations (2*NR + NJ + " + str(level_rows) +
                         " node level rows + NBC) for " + str(net.neq()) + " unknowns (4*NR)");
    for (int p = 1; p <= net.nprint; ++p)
        check_count(file, "print section " + str(p), net.print[p], 1, net.nt);
    if (net.rule_switch != 0)
        for (int j = 1; j <= net.nrules; ++j) {
            const std::string at = "stage rule " + str(j) + ": ";
            check_count(file, at + "control section", net.rules[j].control_section, 1, net.nt);
            check_count(file, at + "boundary", net.rules[j].boundary, 1, net.nbc);
        }
}

std::string metres(float x) {
    std::string s = rt::edit::F(x, 24, 3);
    if (s.find('*') != std::string::npos) return rt::edit::bare(x);
    return s.substr(s.find_first_not_of(' '));
}

}  // namespace chanflow
