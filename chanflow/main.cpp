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
    run_steps(net, kTimeWidth, [&net](int n) {
        CMC(net, n, net.dt);
        return std::string();
    });
}
}  // namespace

}  // namespace chanflow

int main() {
    rt::init("Chanflow");
    chanflow::ROUTAR();
}
