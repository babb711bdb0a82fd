// Sizing of the network tables, done once the data set's counts are checked.
#include "network.hpp"

namespace chanflow {

namespace {
// assign replaces the contents, so resizing a table also clears its old values.
template <class T>
void zeros(std::vector<T>& v, std::size_t n) { v.assign(n, T{}); }
}  // namespace

void Network::size_channels() {
    zeros(last, nr + 1);
    zeros(kind, nr + 1);
}

void Network::size_sections() {
    // Needs last to be read and sized first, by size_channels.
    nt = last[nr];
    for (auto* v : {&L, &bw, &m, &z, &q, &P, &gamma, &T1, &T2, &T3, &T4, &T5, &T6}) zeros(*v, nt + 1);
    zeros(section_record, nt + 1);
}

void Network::size_nodes() { zeros(nodes, nj + 1); }

void Network::size_boundaries() {
    zeros(boundaries, nbc + 1);
    // One value per boundary per step, laid out boundary after boundary, to match V(b, n).
    zeros(values, static_cast<std::size_t>(nbc) * nsteps);
}

void Network::size_state() {
    // Time level 1 holds the initial state and each step adds one level: nsteps = 100 gives 101
    // levels.
    levels = nsteps + 1;
    zeros(h, static_cast<std::size_t>(nt) * levels);
    zeros(qs, static_cast<std::size_t>(nt) * levels);
}

void Network::size_system() { sys.resize(neq()); }

}  // namespace chanflow
