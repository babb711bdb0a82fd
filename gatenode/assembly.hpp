// Assembly of one step of the gated-node network: the structures first, from
// the state at the start of the step, then the network's own stage rules and
// system.
#pragma once

#include <string>

#include "network.hpp"
#include "structures.hpp"

namespace rt {
class Unit;
}

namespace gatenode {

// The structures' view of the network tables.
class NetworkTables : public NetworkAccess {
public:
    explicit NetworkTables(chanflow::Network& net) : net_(net) {}
    float level(int t, int i) const override { return net_.H(t, i); }
    float bed(int i) const override { return net_.z[static_cast<std::size_t>(i)]; }
    void set_boundary_value(int b, int n, float v) override { net_.V(b, n) = v; }

private:
    chanflow::Network& net_;
};

// Drives the structures for step n, writes the step's row to the structure
// log, then applies the stage rules and assembles the system of step n.
// Returns the structures' failure (nothing assembled) or an empty text.
std::string CMC(chanflow::Network& net, int n, float dt, StructureState& st, rt::Unit& log);

}  // namespace gatenode
