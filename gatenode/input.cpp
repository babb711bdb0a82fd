// Gatenode's input: the names of its files, and the data set, step count,
// switches, boundary series and structure records read in order.
#include "input.hpp"

#include <string>

#include "dataset.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace gatenode {

namespace {

constexpr std::size_t kNameWidth = 80;
const chanflow::Limits& kLimits = chanflow::kGatenodeLimits;

std::string stem() { return std::string(rt::trim_right(rt::fit(kStem, kNameWidth))); }

}  // namespace

std::string stem_name(const char* extension) {
    return std::string(rt::trim_right(rt::fit(stem() + extension, kNameWidth)));
}

std::string series_name(int boundary) {
    const std::string digits = rt::fit(rt::digits(boundary, 2) + ".out", 53);
    return std::string(rt::trim_right(rt::fit(kSeriesFolder + digits, kNameWidth)));
}

void READ(chanflow::Network& net, StructureState& st) {
    using namespace chanflow;
    const std::string file = stem_name(".DAT");
    rt::Unit& ds = rt::open(kDataSetUnit, file);
    // Held until the first step (see run_steps): a stop while the input or
    // the initial state is formed leaves the earlier run's results as they were.
    rt::open_replace_held(kSilUnit, stem_name(".SIL"));
    rt::open_replace_held(kReportUnit, stem_name(".RIS"));
    rt::open_replace_held(kPlotUnit, stem_name(".PLO"));
    rt::open_replace_held(kAltUnit, stem_name(".ALT"));

    read_control(net, ds);
    rt::read(rt::open(kStepCountUnit, kStepCountFile), net.nsteps);
    rt::close(kStepCountUnit);
    read_switches(ds, st);
    // The report keeps the stage rules without their base threshold; the
    // console shows it.
    read_network(net, ds, kLimits, file, kStepCountFile, series_name, &rt::console());

    read_structure_records(ds, rt::unit(kReportUnit), stem(), net.nsteps, st);
    rt::close(kDataSetUnit);

    check_references(net, file);
    NetworkFacts facts{file, net.nt, net.nbc, [&net](int b) { return net.boundaries[b].variable; }};
    check_structures(st, facts);
}

}  // namespace gatenode
