// Gatenode's input: the fixed-stem data set with its structure switches and
// records, the step count, the boundary series and the opening files.
#pragma once

#include <string>

#include "network.hpp"
#include "structures.hpp"

namespace gatenode {

// Every file of the program is named from this stem.
inline constexpr const char* kStem = "temp/AcqueEsterne/Millbrookton";
inline constexpr const char* kStepCountFile = "temp\\AcqueEsterne\\contorno\\passitemp.txt";
inline constexpr const char* kSeriesFolder = "temp\\AcqueEsterne\\contorno\\";
inline constexpr int kStepCountUnit = 22;

// Stem + extension, held in 80 characters; trailing blanks dropped.
std::string stem_name(const char* extension);
// "temp\AcqueEsterne\contorno\" + two-digit boundary number + ".out".
std::string series_name(int boundary);

// Reads every input, opens the result files, writes the report and console
// echoes, then checks the data set against Gatenode's limits.
void READ(chanflow::Network& net, StructureState& st);

}  // namespace gatenode
