// The program's one set of tables, allocated once on the heap (the state and
// boundary-value tables are far too large for the stack).
#include "tables.hpp"

#include <memory>

namespace pumpnet {

namespace {
std::unique_ptr<Tables>& holder() {
    static std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return t;
}
}  // namespace

Tables& tables() { return *holder(); }

void reset_tables() { holder() = std::make_unique<Tables>(); }

}  // namespace pumpnet
