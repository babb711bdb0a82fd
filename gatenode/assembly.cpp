// Gatenode's step: the structures set their boundaries from the state at the
// start of the step, then the shared stage rules and system.
#include "assembly.hpp"

#include "routines.hpp"

namespace gatenode {

std::string CMC(chanflow::Network& net, int n, float dt, StructureState& st, rt::Unit& log) {
    NetworkTables tables(net);
    if (std::string failure = drive_structures(n, dt, tables, st); !failure.empty()) return failure;
    write_log_row(log, log_row(n, tables, st));
    // A stage rule on a structure's boundary replaces the structure's value.
    chanflow::apply_stage_rules(net, n);
    chanflow::assemble(net, n, dt);
    return {};
}

}  // namespace gatenode
