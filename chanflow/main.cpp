// Chanflow: unsteady flow in a network of trapezoidal channels.
#include <string>

#include "read.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {
constexpr int kSectionWidth = 3;  // section numbers of the initial-state listing
constexpr int kTimeWidth = 3;     // hours and minutes of the time tables

void ROUTAR() {
    Network net;
    READ(net);
    TRACE(net);
    PROPER(net, kSectionWidth);
    const int nsteps = net.nsteps;
    int levels = nsteps + 1;
    std::string failure;
    for (int n = 1; n <= nsteps; ++n) {
        CMC(net, n, net.dt);
        LUDCMP(net.sys);
        CARVAR(net, n);
        if (const int i = first_nonfinite(net, n + 1); i != 0) {
            // Keep what is sound: the tables end at the last finite time level.
            levels = n;
            failure = "step " + std::to_string(n) + ": level or discharge of section " + std::to_string(i) +
                      " is not a finite number; the tables end at time level " + std::to_string(n);
            break;
        }
    }
    STAMPA(net, levels, kTimeWidth);
    rt::close(kReportUnit);
    rt::close(kPlotUnit);
    if (!failure.empty()) rt::stop_with_message(failure);
    rt::stop(0);
}
}  // namespace

}  // namespace chanflow

int main() {
    rt::init("Chanflow");
    chanflow::ROUTAR();
}
