// Time level 1: the state from the data set or the steady profile of the trunk
// and its tributaries, and the listing of that state in the report.
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {

// Discharge at a channel's last section: every section's point inflow plus
// its reach's distributed inflow, summed in section order.
float channel_inflow(const Network& net, int s, int e) {
    float sum = 0.0f;
    for (int i = s; i <= e; ++i) sum = sum + (net.P[i] + net.q[i] * net.L[i]);
    return sum;
}

void listing_titles(rt::Unit& ris) {
    static const rt::Format titles(
        "(//31X,'QUOTE DEL',20X,'VALORI DEL',20X,'VALORI DI'/"
        "5X,'SEZIONE',18X,'PELO LIBERO',21X,'TIRANTE',22X,'PORTATA'/"
        "33X,'(MSM)',25X,'(M)',25X,'(MC/S)'//)");
    rt::write_fmt(ris, titles, {});
}

void listing_rows(const Network& net, rt::Unit& ris, const rt::Format& row, int s, int e) {
    for (int i = s; i <= e; ++i)
        rt::write_fmt(ris, row, {i, net.H(1, i), net.H(1, i) - net.z[i], net.Q(1, i)});
}

void listing(const Network& net, int section_width) {
    static const rt::Format box(
        "('1'////43X,'*********************************************'/"
        "43X,'*',43X,'*'/"
        "43X,'*',4X,' CARATTERISTICHE INIZIALI DEL MOTO ',4X,'*'/"
        "43X,'*',43X,'*'/"
        "43X,'*********************************************')");
    static const rt::Format trunk("(////55X,'CANALE PRINCIPALE')");
    // Channel numbers of three digits and section numbers one digit wider
    // than section_width take the blank before their fields.
    static const rt::Format channel("(///60X,'CANALE ',I3)");
    const rt::Format row("(6X,I" + std::to_string(section_width + 1) + ",3(20X,F10.3))");
    rt::Unit& ris = rt::unit(kReportUnit);
    rt::write_fmt(ris, box, {});
    rt::write_fmt(ris, trunk, {});
    listing_titles(ris);
    listing_rows(net, ris, row, 1, net.last[net.ntronco]);
    for (int r = net.ntronco + 1; r <= net.nr; ++r) {
        rt::write_fmt(ris, channel, {r});
        listing_titles(ris);
        listing_rows(net, ris, row, net.first(r), net.last[r]);
    }
}

// The steady profile of the trunk from the initial downstream level, then
// of each tributary from the trunk's level at its node.
void compute_profile(Network& net) {
    const int n = net.last[net.ntronco];
    net.Q(1, n) = channel_inflow(net, 1, n);
    net.H(1, n) = net.h_down;
    PERM(net, 1, n);
    if (net.nj == 0) return;
    int k = 1;
    for (int r = net.ntronco + 1; r <= net.nr; ++r) {
        // Tributaries join the trunk at the nodes with a third channel, in node order.
        while (k <= net.nj && net.nodes[k].channel[2] <= 0) ++k;
        if (k > net.nj || k >= net.nr)
            rt::stop_with_message("initial profile: no node with a third channel left for tributary channel " +
                                  std::to_string(r) + " (nodes searched up to " + std::to_string(net.nj) + ")");
        const int s = net.first(r);
        const int e = net.last[r];
        net.H(1, e) = net.H(1, net.last[k] + 1);
        net.Q(1, e) = channel_inflow(net, s, e);
        PERM(net, s, e);
        ++k;
    }
}

}  // namespace

void PROPER(Network& net, int section_width) {
    if (net.initial_switch <= 0) {
        compute_profile(net);
        // A state read from the data set was checked as it was read.
        std::string failure = initial_level_failure(net);
        if (failure.empty()) failure = initial_discharge_failure(net);
        if (!failure.empty())
            rt::stop_with_message("computed " + failure + kGiveInitialState);
        warn_deep_initial_level(net, "computed ");
        if (net.nj == 0) return;  // no listing of a computed state without nodes
    }
    listing(net, section_width);
}

}  // namespace chanflow
