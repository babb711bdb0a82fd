// Chanflow's input: control files, data set, step count and boundary series.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "network.hpp"

namespace chanflow {

// Result file names in the order .SIL, .RIS, .PLO, .ALT, each "temp/" + run
// tag + extension cut to 30 characters (scenario: the 30-character name).
std::array<std::string, 4> result_names(std::string_view scenario);

// Series file of boundary b: "contorno\" + two digits + ".out".
std::string series_name(int b);

// Reads every input, opens the result files and writes the input echo.
void READ(Network& net);

}  // namespace chanflow
