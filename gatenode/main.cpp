// Gatenode: unsteady flow in a channel network with a gated node, whose weir
// and gates impose their discharges on boundary conditions every step.
#include <string>

#include "assembly.hpp"
#include "input.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace gatenode {

namespace {
constexpr int kSectionWidth = 6;  // section numbers of the initial-state listing
constexpr int kTimeWidth = 5;     // hours and minutes of the time tables

void ROUTAR() {
    chanflow::Network net;
    StructureState st;
    READ(net, st);
    chanflow::TRACE(net);
    chanflow::PROPER(net, kSectionWidth);
    const int nsteps = net.nsteps;
    int levels = nsteps + 1;
    std::string failure;
    rt::Unit& log = rt::unit(chanflow::kSilUnit);
    for (int n = 1; n <= nsteps; ++n) {
        failure = CMC(net, n, net.dt, st, log);
        if (!failure.empty()) {
            levels = n;  // the step's known time level is the last sound one
            failure += "; the tables end at time level " + std::to_string(n);
            break;
        }
        chanflow::LUDCMP(net.sys);
        chanflow::CARVAR(net, n);
        if (const int i = chanflow::first_nonfinite(net, n + 1); i != 0) {
            // Keep what is sound: the tables end at the last finite time level.
            levels = n;
            failure = "step " + std::to_string(n) + ": level or discharge of section " + std::to_string(i) +
                      " is not a finite number; the tables end at time level " + std::to_string(n);
            break;
        }
    }
    chanflow::STAMPA(net, levels, kTimeWidth);
    rt::close(chanflow::kReportUnit);
    rt::close(chanflow::kPlotUnit);
    if (!failure.empty()) rt::stop_with_message(failure);
    rt::stop(0);
}
}  // namespace

}  // namespace gatenode

int main() {
    rt::init("Gatenode");
    gatenode::ROUTAR();
}
