// The step loop both flow programs share: assemble, solve and store each step,
// ending the run at the first step that fails.
#include <string>

#include "routines.hpp"

namespace chanflow {

void run_steps(Network& net, int time_width, const std::function<std::string(int n)>& assemble_step) {
    const int nsteps = net.nsteps;
    for (int n = 1; n <= nsteps; ++n) {
        // Keep what is sound: the tables end at the last good time level.
        if (const std::string refused = assemble_step(n); !refused.empty())
            finish_run(net, n, time_width, refused + "; the tables end at time level " + std::to_string(n));
        LUDCMP(net.sys);
        CARVAR(net, n);
        if (const std::string failure = step_failure(net, n); !failure.empty())
            finish_run(net, n, time_width, failure);
    }
    finish_run(net, nsteps + 1, time_width, {});
}

}  // namespace chanflow
