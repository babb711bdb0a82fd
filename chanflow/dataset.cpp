// The data set items both flow programs share, read item by item, checked
// against the program's limits and for values no channel has, and echoed to
// the report.
#include "dataset.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {

// Echoes the node table to the report: the title, then one row per node 1..nj with its three
// channels and three end flags. Only read_nodes calls it, once the nodes are read.
void write_incidence(const Network& net) {
    static const rt::Format title(
        "(1X,5X,' TABELLA DELLE INCIDENZE '/"
        "10X,'CANALE',3X,'CANALE',3X,'CANALE',5X,' FINE==>0,INIZIO==>1'//)");
    static const rt::Format row("(1X,1X,6I10)");
    rt::Unit& ris = rt::unit(kReportUnit);
    rt::write_fmt(ris, title, {});
    for (int k = 1; k <= net.nj; ++k) {
        const Node& n = net.nodes[k];
        rt::write_fmt(ris, row, {n.channel[0], n.channel[1], n.channel[2], n.end[0], n.end[1], n.end[2]});
    }
}

void read_series(Network& net, int b, const std::string& name) {
    rt::Unit& u = rt::open(kSeriesUnit, name);
    // With no steps the values table is empty, so even V(b, 1) would index past it; the readers
    // get a null pointer instead.
    float* values = net.nsteps > 0 ? &net.V(b, 1) : nullptr;
    // One entry per step, filled alongside the values and handed to check_series_levels with them.
    std::vector<long> records(static_cast<std::size_t>(net.nsteps));
    // Layout 0 takes the hydrograph reader and any other layout the labelled one; each returns how
    // many values it held.
    const int held = net.boundaries[b].layout == 0 ? read_hydrograph_series(u, values, records.data(), net.nsteps)
                                                   : read_labelled_series(u, values, records.data(), net.nsteps);
    // Every boundary's file goes through the same unit number, so it is closed before the next
    // boundary can open it.
    rt::close(kSeriesUnit);
    // A short series stops the run with code 2: for example, 80 values held for a 100-step run
    // gives "holds 80 values; the run needs 100".
    if (held < net.nsteps)
        rt::stop_with_message(name + ": the series of boundary condition " + std::to_string(b) + " holds " +
                                  std::to_string(held) + " values; the run needs " + std::to_string(net.nsteps),
                              2);
    check_series_levels(net, name, b, records);
}

// Every count is checked before any table is sized from it. The channel limit is also held to
// unknowns/4, since NEQ = 4 * channels: Chanflow allows min(1000, 125) = 125 channels and Gatenode
// min(50, 25) = 25.
void check_counts(const Network& net, const Limits& limits, std::string_view file, std::string_view step_file) {
    check_count(file, "number of channels NR", net.nr, 1, std::min(limits.channels, limits.unknowns / 4));
    check_count(file, "number of nodes NJ", net.nj, 0, limits.nodes);
    check_count(file, "number of boundary conditions NBC", net.nbc, 0, limits.boundaries);
    // The step count is cited against step_file, since it is replaced after the control record is
    // read.
    check_count(step_file, "number of steps", net.nsteps, 0, limits.steps);
    // Written as a negation so that a NaN time step also stops the run.
    if (!(net.dt > 0.0f))
        rt::stop_with_message("data set " + rt::quote_name(file) + ": time step DT = " + rt::edit::bare(net.dt) +
                              " is not above 0");
    check_count(file, "number of print sections", net.nprint, 0, limits.print_sections);
    // The rule count matters only when the rules are on, as read_stage_rules runs only then.
    if (net.rule_switch != 0) check_count(file, "number of stage rules", net.nrules, 0, limits.stage_rules);
}

// A step count of five digits (Gatenode's limit is 14999) and a print count
// of four (Chanflow's is 1000) take the blank before their fields.
void write_summary(const Network& net) {
    static const rt::Format summary(
        "(1X//////////"
        "5X,' NUMERO DI CANALI=',I3/"
        "5X,' NUMERO DI NODI=  ',I3/"
        "5X,' NUMERO DI CONDIZIONI AL CONTORNO= ',I3/"
        "5X,' NUMERO DI CANALI TRONCO PRINCIPALE=  ',I3/"
        "5X,' NUMERO DI ITERAZIONI= ',I5/"
        "5X,' NUMERO DI NODI DI STAMPA= ',I4/"
        "5X,' DATI INIZIALI SE =1, ==> ',I3/"
        "5X,' INTERVALLO DI TEMPO DI CALCOLO=',F10.5///)");
    // The eight values follow the order of the format's eight edit descriptors.
    rt::write_fmt(rt::unit(kReportUnit), summary,
                  {net.nr, net.nj, net.nbc, net.ntronco, net.nsteps, net.nprint, net.initial_switch, net.dt});
}

// Items 2 and 3, last sections and channel kinds; sizes the tables.
void read_channels(Network& net, rt::Unit& ds, const Limits& limits, std::string_view file) {
    // Sized to nr + 1 before reading. Filling from entry 1 leaves last(0) = 0, so channel 1 starts
    // at section 1.
    net.size_channels();
    rt::read(ds, std::span<int>(net.last).subspan(1));
    // Each last section must lie at least one past the previous one, so every channel has a
    // section. For example, last = 0, 10, 15 gives channel 2 sections 11..15. The upper bound
    // keeps nt = last(nr) within the section limit.
    for (int r = 1; r <= net.nr; ++r)
        check_count(file, "last section of channel " + std::to_string(r), net.last[r], net.last[r - 1] + 1,
                    limits.sections);
    rt::read(ds, std::span<int>(net.kind).subspan(1));
    // The order matters: size_sections takes nt from last, size_state then needs nt and nsteps,
    // and size_system needs nr.
    net.size_sections();
    net.size_state();
    net.size_system();
    static const rt::Format count("(1X,5X,' NUMERO COMPLESSIVO DI SEZIONI =',I10//////)");
    rt::write_fmt(rt::unit(kReportUnit), count, {net.nt});
}

// Item 4.
void read_sections(Network& net, rt::Unit& ds, std::string_view file) {
    // The name and the per-section record numbers let later routines' stops cite the data set.
    net.data_set = file;
    for (int i = 1; i <= net.nt; ++i) {
        rt::read(ds, net.L[i], net.bw[i], net.m[i], net.z[i], net.q[i], net.P[i], net.gamma[i]);
        // The record that ends section i's values, kept for messages.
        net.section_record[i] = ds.records_read();
        check_section_values(net, file, net.section_record[i], i);
    }
    // Run only after all nt sections are read, as this check covers the whole table.
    check_section_widths(net, file);
}

// Item 5 when there are nodes, with the ".SIL" titles and the incidence table.
void read_nodes(Network& net, rt::Unit& ds, std::string_view file) {
    net.size_nodes();
    // The table is sized even without nodes; returning here also skips the .SIL titles and the
    // incidence table.
    if (net.nj == 0) return;
    for (int k = 1; k <= net.nj; ++k) {
        Node& n = net.nodes[k];
        rt::read(ds, n.channel[0], n.channel[1], n.channel[2], n.end[0], n.end[1], n.end[2]);
        check_node_order(net, file, ds.records_read(), k);
    }
    rt::Unit& sil = rt::unit(kSilUnit);
    rt::write(sil, "COLONNA 1: quota pelo libero");
    rt::write(sil, "COLONNA 2: portata scaricata");
    rt::write(sil, "COLONNA 3: volume scaricato");
    write_incidence(net);
}

// Item 6: the boundary table and the values of every boundary.
void read_boundaries(Network& net, rt::Unit& ds, std::string_view file, std::string (*series_name)(int)) {
    // Needs nbc and nsteps: values holds nsteps entries per boundary, boundary after boundary, as
    // V(b, n) indexes them.
    net.size_boundaries();
    for (int b = 1; b <= net.nbc; ++b) {
        Boundary& bc = net.boundaries[b];
        rt::read(ds, bc.channel, bc.variable, bc.end, bc.source, bc.layout);
        // Source 1 reads a file whose name comes from series_name(b). Source 0 reads one value and
        // copies it to every step. Any other source reads nothing, leaving the zeros from sizing.
        if (bc.source == 1) {
            read_series(net, b, series_name(b));
        } else if (bc.source == 0) {
            float v = 0.0f;
            rt::read(ds, v);
            check_constant_level(net, file, ds.records_read(), b, v);
            for (int n = 1; n <= net.nsteps; ++n) net.V(b, n) = v;
        }
    }
}

// Items 7 to 9: print sections and, when the switch says so, the initial state.
void read_print_and_initial_state(Network& net, rt::Unit& ds, std::string_view file) {
    net.print.assign(static_cast<std::size_t>(net.nprint) + 1, 0);
    if (net.nprint == 0)
        rt::skip_record(ds);  // a read of no values still takes its record
    else
        rt::read(ds, std::span<int>(net.print).subspan(1));
    // Levels fill H(1, i) and discharges Q(1, i), both through a buffer indexed from 0, hence i -
    // 1.
    if (net.initial_switch > 0) {
        std::vector<float> v(static_cast<std::size_t>(net.nt));
        // The record where the levels begin. Together with records_read after the read, it gives
        // the range that messages cite.
        const long levels_from = ds.records_read() + 1;
        rt::read(ds, std::span<float>(v));
        for (int i = 1; i <= net.nt; ++i) net.H(1, i) = v[static_cast<std::size_t>(i - 1)];
        const std::string levels_at = data_set_at(file, levels_from, ds.records_read());
        const long discharges_from = ds.records_read() + 1;
        rt::read(ds, std::span<float>(v));
        for (int i = 1; i <= net.nt; ++i) net.Q(1, i) = v[static_cast<std::size_t>(i - 1)];
        // Both lists are read before either is checked. A level failure is reported first, with
        // the level records' range; a discharge failure with its own range.
        if (const std::string f = initial_level_failure(net); !f.empty()) rt::stop_with_message(levels_at + f);
        if (const std::string f = initial_discharge_failure(net); !f.empty())
            rt::stop_with_message(data_set_at(file, discharges_from, ds.records_read()) + f);
        warn_deep_initial_level(net, levels_at);
    }
}

// Item 10.
void read_stage_rules(Network& net, rt::Unit& ds, const Limits& limits, std::string_view file, rt::Unit* console) {
    static const rt::Format stage_row("(2F10.3)");
    rt::Unit& ris = rt::unit(kReportUnit);
    net.rules.assign(static_cast<std::size_t>(net.nrules) + 1, StageRule{});
    for (int j = 1; j <= net.nrules; ++j) {
        StageRule& rule = net.rules[j];
        // The rule's record holds its three counts and the base threshold ton[0]. The thresholds
        // and discharges for stages 1..stages follow, one record per stage.
        rt::read(ds, rule.stages, rule.control_section, rule.boundary, rule.ton[0]);
        // Checked before the loop that indexes ton and qstg by stage.
        check_count(file, "stage rule " + std::to_string(j) + ": number of stages", rule.stages, 0, limits.stages);
        // The report gets the rule without ton[0]; a console, when given, also gets ton[0].
        rt::write(ris, rule.stages, rule.control_section, rule.boundary);
        if (console) rt::write(*console, rule.stages, rule.control_section, rule.boundary, rule.ton[0]);
        for (int s = 1; s <= rule.stages; ++s) {
            rt::read(ds, rule.ton[s], rule.qstg[s]);
            rt::write_fmt(ris, stage_row, {rule.ton[s], rule.qstg[s]});
            if (console) rt::write(*console, rule.ton[s], rule.qstg[s]);
        }
    }
}

}  // namespace

// Item 1's eleven values are read from one read. The record count afterwards marks where the
// control record ends.
void read_control(Network& net, rt::Unit& ds) {
    rt::read(ds, net.nr, net.nj, net.nbc, net.ntronco, net.nsteps, net.h_down, net.dt, net.nprint,
             net.initial_switch, net.rule_switch, net.nrules);
    net.control_record = ds.records_read();
}

// The steps run in data set order, since each reads the records that follow the previous one. The
// counts are checked first, so every table is sized from checked counts.
void read_network(Network& net, rt::Unit& ds, const Limits& limits, std::string_view file,
                  std::string_view step_file, std::string (*series_name)(int), rt::Unit* console) {
    check_counts(net, limits, file, step_file);
    write_summary(net);
    read_channels(net, ds, limits, file);
    read_sections(net, ds, file);
    // Runs once the section table has been read.
    check_downstream_level(net, file);
    read_nodes(net, ds, file);
    // The step count goes to .ALT before the boundaries are read.
    rt::write(rt::unit(kAltUnit), net.nsteps);
    read_boundaries(net, ds, file, series_name);
    read_print_and_initial_state(net, ds, file);
    if (net.rule_switch != 0) read_stage_rules(net, ds, limits, file, console);
}

}  // namespace chanflow
