// Chanflow's input: the scenario and its result names, the data set named in
// NOMEDAT.TXT, the step count and the boundary series.
#include "read.hpp"

#include <string>

#include "dataset.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {

constexpr std::size_t kNameWidth = 30;
constexpr int kInfoUnit = 123456;
constexpr int kNameFileUnit = 223;
constexpr int kStepFileUnit = 1122;
constexpr const char* kStepFile = "temp/passitemp.txt";
const Limits& kLimits = kChanflowLimits;

// The scenario names files inside "temp/": it may not be blank or lead out
// of it, and its four result files must be four files.
void check_scenario(std::string_view scenario, const std::array<std::string, 4>& names) {
    const std::string shown(rt::trim_right(scenario));
    // Tabs count as blanks here: a name of tabs alone is no name a user typed.
    if (shown.find_first_not_of(" \t") == std::string::npos)
        rt::stop_with_message("info.txt: scenario name is blank (the first 30 characters of its first record)");
    for (std::string_view bad : {"/", "\\", ":", ".."})
        if (scenario.find(bad) != std::string_view::npos)
            rt::stop_with_message("info.txt: scenario name \"" + shown + "\" contains \"" + std::string(bad) + "\"");
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j])
                rt::stop_with_message("info.txt: scenario name \"" + shown +
                                      "\" is too long: two result files would both be \"" + names[i] + "\"");
}

}  // namespace

std::string series_name(int b) {
    return std::string(rt::trim_right(rt::fit("contorno\\" + rt::digits(b, 2) + ".out", kNameWidth)));
}

std::array<std::string, 4> result_names(std::string_view scenario) {
    const std::string tag = rt::fit(std::string(rt::trim_right(scenario)) + "-CN", kNameWidth);
    std::array<std::string, 4> names;
    const char* ext[] = {".SIL", ".RIS", ".PLO", ".ALT"};
    for (int k = 0; k < 4; ++k)
        names[k] = rt::trim_right(rt::fit("temp/" + std::string(rt::trim_right(tag)) + ext[k], kNameWidth));
    return names;
}

void READ(Network& net) {
    static const rt::Format whole30("(A30)");
    rt::Text<30> scenario;
    rt::read_fmt(rt::open(kInfoUnit, "info.txt"), whole30, {scenario});
    rt::close(kInfoUnit);
    const std::array<std::string, 4> names = result_names(scenario.view());
    check_scenario(scenario.view(), names);

    rt::Text<30> path;
    rt::read(rt::open(kNameFileUnit, "TEMP/NOMEDAT.TXT"), path);
    rt::close(kNameFileUnit);
    const std::string file(rt::trim_right(path.view()));

    rt::Unit& ds = rt::open(kDataSetUnit, file);
    // Held until the first step (see run_steps): a stop while the input or
    // the initial state is formed leaves the earlier run's results as they were.
    rt::open_replace_held(kSilUnit, names[0]);
    rt::open_replace_held(kReportUnit, names[1]);
    rt::open_replace_held(kPlotUnit, names[2]);
    rt::open_replace_held(kAltUnit, names[3]);

    read_control(net, ds);
    rt::read(rt::open(kStepFileUnit, kStepFile), net.nsteps);
    rt::close(kStepFileUnit);
    read_network(net, ds, kLimits, file, kStepFile, series_name, nullptr);
    rt::close(kDataSetUnit);
    check_references(net, file);
}

}  // namespace chanflow
