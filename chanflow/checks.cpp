// Checks of the data set against the program's limits and of the values no
// channel has, the checks of time level 1, and the forms in which every
// routine's messages show numbers.
#include <cmath>
#include <span>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {
[[noreturn]] void refuse(std::string_view file, const std::string& what) {
    rt::stop_with_message("data set " + rt::quote_name(file) + ": " + what);
}
std::string str(int v) { return std::to_string(v); }
// A value as the data set gave it (levels are shown to the millimetre).
std::string shown(float x) { return rt::edit::bare(x); }
}  // namespace

std::string data_set_at(std::string_view file, long first, long last) {
    const std::string records = first >= last ? "record " + std::to_string(last)
                                              : "records " + std::to_string(first) + "-" + std::to_string(last);
    return "data set " + rt::quote_name(file) + ", " + records + ": ";
}

void check_section_values(const Network& net, std::string_view file, long record, int i) {
    struct Value {
        const char* what;
        float x;
        const char* unit;
    };
    const Value values[] = {{"reach length", net.L[i], " m"},
                            {"bottom width", net.bw[i], " m"},
                            {"side slope", net.m[i], ""},
                            {"Bazin coefficient", net.gamma[i], ""}};
    const std::string at = data_set_at(file, record, record) + "section " + str(i) + ": ";
    for (const Value& v : values)
        if (!(v.x >= 0.0f))
            rt::stop_with_message(at + v.what + " " + shown(v.x) + v.unit +
                                  (std::isnan(v.x) ? " is not a number" : " is below 0"));
}

std::string series_at(std::string_view name, long record) {
    return "series file " + rt::quote_name(name) + ", record " + std::to_string(record) + ": ";
}

bool width_used(const Network& net, int i) {
    int r = 1;
    while (r < net.nr && net.last[r] < i) ++r;
    if (net.kind[r] == 0 || i != net.last[r]) return true;
    // A crest element's last section: the crest relation takes the width of
    // its first section only; the computed profile takes the reaches on either
    // side of it that are not too short to carry the level on unchanged.
    if (net.initial_switch > 0) return false;
    const bool profiled = r <= net.ntronco || net.nj > 0;
    if (profiled && net.L[i] >= kShortestReach) return true;
    return r < net.ntronco && i < net.nt && net.L[i + 1] >= kShortestReach;
}

void check_section_widths(const Network& net, std::string_view file) {
    for (int i = 1; i <= net.nt; ++i)
        if (net.bw[i] == 0.0f && net.m[i] == 0.0f && width_used(net, i))
            rt::stop_with_message(data_set_at(file, net.section_record[i], net.section_record[i]) + "section " +
                                  str(i) + ": bottom width and side slope are both 0: the section has no width");
}

void check_node_order(const Network& net, std::string_view file, long record, int k) {
    const Node& n = net.nodes[k];
    if (n.end[0] != 0 || n.end[1] != 1)
        rt::stop_with_message(data_set_at(file, record, record) + "node " + str(k) + ": end flags " + str(n.end[0]) +
                              " and " + str(n.end[1]) +
                              " of its first two channels; the channel that ends at the node (end flag 0) must "
                              "come first and the one that starts there (end flag 1) second");
}

namespace {
// The computed profile gives tributary r the level below the node at its
// cursor's place k among the node records, that is at the end of trunk
// channel k: the node that joins r must be the one where channel k ends.
void check_tributary_nodes(const Network& net, std::string_view file) {
    if (net.initial_switch > 0 || net.nj == 0) return;
    int k = 1;
    for (int r = net.ntronco + 1; r <= net.nr; ++r) {
        while (k <= net.nj && net.nodes[k].channel[2] <= 0) ++k;
        if (k > net.nj) return;  // the profile stops on the missing node itself
        for (int j = 1; j <= net.nj; ++j) {
            if (net.nodes[j].channel[2] != r) continue;
            if (net.nodes[j].channel[0] != k)
                refuse(file, "tributary channel " + str(r) + " joins at node " + str(j) + ", where channel " +
                                 str(net.nodes[j].channel[0]) +
                                 " ends, but the computed initial state gives it the level at the end of trunk "
                                 "channel " + str(k) + " (node k at the end of trunk channel k, the tributaries in "
                                 "the order of the nodes with a third channel)" + kGiveInitialState);
            break;
        }
        ++k;
    }
}
}  // namespace

namespace {
// The section whose bed a level boundary's values may not go below; 0 for a
// discharge boundary and for a channel or end outside the network, which is
// refused with the references.
int level_boundary_section(const Network& net, int b) {
    const Boundary& bc = net.boundaries[b];
    if (bc.variable != 0 || bc.channel < 1 || bc.channel > net.nr || (bc.end != 0 && bc.end != 1)) return 0;
    return bc.end == 1 ? net.first(bc.channel) : net.last[bc.channel];
}
}  // namespace

void check_series_levels(const Network& net, std::string_view name, int b, std::span<const long> records) {
    const int i = level_boundary_section(net, b);
    if (i == 0) return;
    for (int n = 1; n <= net.nsteps; ++n)
        if (net.V(b, n) < net.z[i]) {
            const auto [h, z] = level_and_bed(net.V(b, n), net.z[i]);
            rt::stop_with_message(series_at(name, records[static_cast<std::size_t>(n - 1)]) + "level " + h +
                                  " m of boundary condition " + str(b) + " for step " + str(n) +
                                  " is below the bed " + z + " m of its section " + str(i) +
                                  "; the model has no dry sections");
        }
}

void check_constant_level(const Network& net, std::string_view file, long record, int b, float level) {
    const int i = level_boundary_section(net, b);
    if (i == 0) return;
    if (level < net.z[i]) {
        const auto [h, z] = level_and_bed(level, net.z[i]);
        rt::stop_with_message(data_set_at(file, record, record) + "constant level " + h + " m of boundary condition " +
                              str(b) + " is below the bed " + z + " m of its section " + str(i));
    }
}

void check_downstream_level(const Network& net, std::string_view file) {
    if (net.initial_switch > 0 || net.ntronco < 1 || net.ntronco > net.nr) return;
    const int n = net.last[net.ntronco];
    if (net.h_down < net.z[n]) {
        const auto [h, z] = level_and_bed(net.h_down, net.z[n]);
        rt::stop_with_message(data_set_at(file, net.control_record, net.control_record) +
                              "initial downstream level " + h + " m is below the bed " + z + " m of section " +
                              str(n) + ", the last of the main trunk");
    }
}

std::string initial_level_failure(const Network& net) {
    const LevelRange range = level_range(net);
    for (int i = 1; i <= net.nt; ++i) {
        const float h = net.H(1, i);
        const std::string at = "initial level of section " + str(i) + ", ";
        if (!std::isfinite(h)) return at + metres(h) + ", is not a finite number";
        if (h < net.z[i]) {
            const auto [level, bed] = level_and_bed(h, net.z[i]);
            return at + level + " m, is below its bed " + bed + " m";
        }
        if (h > range.high)
            return at + metres(h) + " m, lies above " + metres(range.high) + " m (highest bed + 100 m)";
    }
    return {};
}

std::string initial_discharge_failure(const Network& net) {
    for (int i = 1; i <= net.nt; ++i)
        if (!std::isfinite(net.Q(1, i)))
            return "initial discharge of section " + str(i) + ", " + shown(net.Q(1, i)) + ", is not a finite number";
    return {};
}

void warn_deep_initial_level(const Network& net, std::string_view where) {
    constexpr float kDeep = 10.0f;  // m above the bed: deeper than a drainage channel runs
    for (int i = 1; i <= net.nt; ++i) {
        const float depth = net.H(1, i) - net.z[i];
        if (depth > kDeep) {
            rt::warn(std::string(where) + "initial level of section " + str(i) + ", " + metres(net.H(1, i)) +
                     " m, lies " + metres(depth) + " m above its bed, more than " + metres(kDeep) + " m");
            return;
        }
    }
}

int first_below_bed(const Network& net, int t) {
    for (int i = 1; i <= net.nt; ++i)
        if (net.H(t, i) < net.z[i]) return i;
    return 0;
}

std::string below_bed_warning(const Network& net, int n, int i) {
    const auto [level, bed] = level_and_bed(net.H(n + 1, i), net.z[i]);
    return "step " + str(n) + ": level " + level + " m of section " + str(i) + " is below its bed " + bed +
           " m; the model has no dry sections, the run goes on";
}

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
        // Sections between the two ends of a crest would never be computed.
        if (e - net.last[r - 1] != 2)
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
        check_count(file, at + "end flag 3", node.end[2], 0, 1);  // the first two are checked as read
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
    check_tributary_nodes(net, file);
    if (net.rule_switch != 0)
        for (int j = 1; j <= net.nrules; ++j) {
            const std::string at = "stage rule " + str(j) + ": ";
            check_count(file, at + "control section", net.rules[j].control_section, 1, net.nt);
            check_count(file, at + "boundary", net.rules[j].boundary, 1, net.nbc);
        }
}

std::array<std::string, 2> level_and_bed(float level, float bed) {
    std::array<std::string, 2> t{metres(level), metres(bed)};
    if (t[0] == t[1]) t = {rt::edit::bare(level), rt::edit::bare(bed)};
    return t;
}

std::string metres(float x) {
    std::string s = rt::edit::F(x, 24, 3);
    if (s.find('*') != std::string::npos) return rt::edit::bare(x);
    return s.substr(s.find_first_not_of(' '));
}

}  // namespace chanflow
