// The step loop both flow programs share: assemble, solve and store each step,
// ending the run at the first step that fails and warning once of a level
// below its bed.
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

void run_steps(Network& net, int time_width, const std::function<std::string(int n)>& assemble_step) {
    // Everything up to here was input and the initial state: a stop there
    // left the earlier run's results as they were. From the first step on
    // the run writes them.
    rt::release_held();
    const int nsteps = net.nsteps;
    bool below_bed_warned = false;
    for (int n = 1; n <= nsteps; ++n) {
        // Keep what is sound: the tables end at the last good time level.
        if (const std::string refused = assemble_step(n); !refused.empty())
            finish_run(net, n, time_width, refused + "; the tables end at time level " + std::to_string(n));
        LUDCMP(net.sys);
        CARVAR(net, n);
        if (const std::string failure = step_failure(net, n); !failure.empty())
            finish_run(net, n, time_width, failure);
        // A crest element's start-up can take a drop section a few
        // centimetres below its bed for a step or two of a sound run.
        if (!below_bed_warned)
            if (const int i = first_below_bed(net, n + 1); i != 0) {
                rt::warn(below_bed_warning(net, n, i));
                below_bed_warned = true;
            }
    }
    finish_run(net, nsteps + 1, time_width, {});
}

}  // namespace chanflow
