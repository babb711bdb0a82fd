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
    rt::Unit& log = rt::unit(chanflow::kSilUnit);
    chanflow::run_steps(net, kTimeWidth, [&](int n) { return CMC(net, n, net.dt, st, log); });
}
}  // namespace

}  // namespace gatenode

int main() {
    rt::init("Gatenode");
    gatenode::ROUTAR();
}
