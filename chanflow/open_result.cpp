/*
 * Opens a result file on the given unit through the runtime's open_replace.
 */
#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

void open_result(int unit, const std::string& name) { rt::open_replace(unit, name); }

}  // namespace chanflow
