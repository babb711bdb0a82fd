#include "input.hpp"

#include <span>
#include <string>
#include <vector>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace gatenode {

namespace {

constexpr std::size_t kNameWidth = 80;
const chanflow::Limits& kLimits = chanflow::kGatenodeLimits;

void check_counts(const chanflow::Network& net, std::string_view file) {
    using chanflow::check_count;
    check_count(file, "number of channels NR", net.nr, 1, std::min(kLimits.channels, kLimits.unknowns / 4));
    check_count(file, "number of nodes NJ", net.nj, 0, kLimits.nodes);
    check_count(file, "number of boundary conditions NBC", net.nbc, 0, kLimits.boundaries);
    check_count(kStepCountFile, "number of steps", net.nsteps, 0, kLimits.steps);
    if (!(net.dt > 0.0f)) {
        std::string dt = rt::edit::list(net.dt);
        dt.erase(0, dt.find_first_not_of(' '));
        rt::stop_with_message("data set \"" + std::string(file) + "\": time step DT = " +
                              std::string(rt::trim_right(dt)) + " is not above 0");
    }
    check_count(file, "number of print sections", net.nprint, 0, kLimits.print_sections);
    if (net.rule_switch != 0) check_count(file, "number of stage rules", net.nrules, 0, kLimits.stage_rules);
}

void write_summary(const chanflow::Network& net) {
    static const rt::Format summary(
        "(1X//////////"
        "5X,' NUMERO DI CANALI=',I3/"
        "5X,' NUMERO DI NODI=  ',I3/"
        "5X,' NUMERO DI CONDIZIONI AL CONTORNO= ',I3/"
        "5X,' NUMERO DI CANALI TRONCO PRINCIPALE=  ',I3/"
        "5X,' NUMERO DI ITERAZIONI=  ',I4/"
        "5X,' NUMERO DI NODI DI STAMPA=  ',I3/"
        "5X,' DATI INIZIALI SE =1, ==> ',I3/"
        "5X,' INTERVALLO DI TEMPO DI CALCOLO=',F10.5///)");
    rt::write_fmt(rt::unit(chanflow::kReportUnit), summary,
                  {net.nr, net.nj, net.nbc, net.ntronco, net.nsteps, net.nprint, net.initial_switch, net.dt});
}

void write_incidence(const chanflow::Network& net) {
    static const rt::Format title(
        "(1X,5X,' TABELLA DELLE INCIDENZE '/"
        "10X,'CANALE',3X,'CANALE',3X,'CANALE',5X,' FINE==>0,INIZIO==>1'//)");
    static const rt::Format row("(1X,1X,6I10)");
    rt::Unit& ris = rt::unit(chanflow::kReportUnit);
    rt::write_fmt(ris, title, {});
    for (int k = 1; k <= net.nj; ++k) {
        const chanflow::Node& n = net.nodes[k];
        rt::write_fmt(ris, row, {n.channel[0], n.channel[1], n.channel[2], n.end[0], n.end[1], n.end[2]});
    }
}

void read_series(chanflow::Network& net, int b) {
    rt::Unit& u = rt::open(chanflow::kSeriesUnit, series_name(b));
    float* values = net.nsteps == 0 ? nullptr : &net.V(b, 1);
    if (net.boundaries[b].layout == 0)
        chanflow::read_hydrograph_series(u, values, net.nsteps);
    else
        chanflow::read_labelled_series(u, values, net.nsteps);
    rt::close(chanflow::kSeriesUnit);
}

// The report keeps the stage rules without their base threshold; the console
// shows it.
void read_stage_rules(chanflow::Network& net, rt::Unit& ds, std::string_view file) {
    static const rt::Format stage_row("(2F10.3)");
    rt::Unit& ris = rt::unit(chanflow::kReportUnit);
    rt::Unit& con = rt::console();
    net.rules.assign(static_cast<std::size_t>(net.nrules) + 1, chanflow::StageRule{});
    for (int j = 1; j <= net.nrules; ++j) {
        chanflow::StageRule& rule = net.rules[j];
        rt::read(ds, rule.stages, rule.control_section, rule.boundary, rule.ton[0]);
        chanflow::check_count(file, "stage rule " + std::to_string(j) + ": number of stages", rule.stages, 0,
                              kLimits.stages);
        rt::write(ris, rule.stages, rule.control_section, rule.boundary);
        rt::write(con, rule.stages, rule.control_section, rule.boundary, rule.ton[0]);
        for (int s = 1; s <= rule.stages; ++s) {
            rt::read(ds, rule.ton[s], rule.qstg[s]);
            rt::write_fmt(ris, stage_row, {rule.ton[s], rule.qstg[s]});
            rt::write(con, rule.ton[s], rule.qstg[s]);
        }
    }
}

}  // namespace

std::string stem_name(const char* extension) {
    const std::string stem(rt::trim_right(rt::fit(kStem, kNameWidth)));
    return std::string(rt::trim_right(rt::fit(stem + extension, kNameWidth)));
}

std::string series_name(int boundary) {
    const std::string digits = rt::fit(rt::digits(boundary, 2) + ".out", 53);
    return std::string(rt::trim_right(rt::fit(kSeriesFolder + digits, kNameWidth)));
}

void READ(chanflow::Network& net, StructureState& st) {
    const std::string file = stem_name(".DAT");
    rt::Unit& ds = rt::open(chanflow::kDataSetUnit, file);
    chanflow::open_result(chanflow::kSilUnit, stem_name(".SIL"));
    chanflow::open_result(chanflow::kReportUnit, stem_name(".RIS"));
    chanflow::open_result(chanflow::kPlotUnit, stem_name(".PLO"));
    chanflow::open_result(chanflow::kAltUnit, stem_name(".ALT"));

    rt::read(ds, net.nr, net.nj, net.nbc, net.ntronco, net.nsteps, net.h_down, net.dt, net.nprint,
             net.initial_switch, net.rule_switch, net.nrules);
    rt::read(rt::open(kStepCountUnit, kStepCountFile), net.nsteps);
    rt::close(kStepCountUnit);
    read_switches(ds, st);
    check_counts(net, file);
    write_summary(net);

    net.size_channels();
    rt::read(ds, std::span<int>(net.last).subspan(1));
    for (int r = 1; r <= net.nr; ++r)
        chanflow::check_count(file, "last section of channel " + std::to_string(r), net.last[r], net.last[r - 1] + 1,
                              kLimits.sections);
    rt::read(ds, std::span<int>(net.kind).subspan(1));
    net.size_sections();
    net.size_state();
    net.size_system();
    static const rt::Format count("(1X,5X,' NUMERO COMPLESSIVO DI SEZIONI =',I10//////)");
    rt::write_fmt(rt::unit(chanflow::kReportUnit), count, {net.nt});

    for (int i = 1; i <= net.nt; ++i)
        rt::read(ds, net.L[i], net.bw[i], net.m[i], net.z[i], net.q[i], net.P[i], net.gamma[i]);

    net.size_nodes();
    if (net.nj != 0) {
        for (int k = 1; k <= net.nj; ++k) {
            chanflow::Node& n = net.nodes[k];
            rt::read(ds, n.channel[0], n.channel[1], n.channel[2], n.end[0], n.end[1], n.end[2]);
        }
        rt::Unit& sil = rt::unit(chanflow::kSilUnit);
        rt::write(sil, "COLONNA 1: quota pelo libero");
        rt::write(sil, "COLONNA 2: portata scaricata");
        rt::write(sil, "COLONNA 3: volume scaricato");
        write_incidence(net);
    }
    rt::write(rt::unit(chanflow::kAltUnit), net.nsteps);

    net.size_boundaries();
    for (int b = 1; b <= net.nbc; ++b) {
        chanflow::Boundary& bc = net.boundaries[b];
        rt::read(ds, bc.channel, bc.variable, bc.end, bc.source, bc.layout);
        if (bc.source == 1) {
            read_series(net, b);
        } else if (bc.source == 0) {
            float v = 0.0f;
            rt::read(ds, v);
            for (int n = 1; n <= net.nsteps; ++n) net.V(b, n) = v;
        }
    }

    net.print.assign(static_cast<std::size_t>(net.nprint) + 1, 0);
    if (net.nprint == 0)
        rt::skip_record(ds);
    else
        rt::read(ds, std::span<int>(net.print).subspan(1));

    if (net.initial_switch > 0) {
        std::vector<float> v(static_cast<std::size_t>(net.nt));
        rt::read(ds, std::span<float>(v));
        for (int i = 1; i <= net.nt; ++i) net.H(1, i) = v[static_cast<std::size_t>(i - 1)];
        rt::read(ds, std::span<float>(v));
        for (int i = 1; i <= net.nt; ++i) net.Q(1, i) = v[static_cast<std::size_t>(i - 1)];
    }

    if (net.rule_switch != 0) read_stage_rules(net, ds, file);

    std::string stem(rt::trim_right(rt::fit(kStem, kNameWidth)));
    read_structure_records(ds, rt::unit(chanflow::kReportUnit), stem, net.nsteps, st);
    rt::close(chanflow::kDataSetUnit);

    chanflow::check_references(net, file);
    NetworkFacts facts{file, net.nt, net.nbc, [&net](int b) { return net.boundaries[b].variable; }};
    check_structures(st, facts);
}

}  // namespace gatenode
