// Basin geometry: the run file's first entries, the sub-basin table, the
// reservoir file and the quantities derived from them.
#pragma once

#include <string>
#include <string_view>

#include "tables.hpp"

namespace rainrun {

// Reads run-file entries 1 to 3 (run file open on kRunFileUnit), the geometry
// file and, with reservoirs, the reservoir file named at the keyboard; fills
// and checks the sub-basin and reservoir tables; writes the residence-time
// file and "GEOM".
void read_geom(Rainrun& run);

// Reads the run file ahead on a unit of its own and stops the run when a
// path composed from its file names would not fit the 40-character field,
// before anything is computed. Values it cannot read are left to the readers.
void check_run_file_paths();

// Reads `count` reservoir blocks from the file at `path`.
void read_reservoirs(ReservoirFile& reservoirs, int count, std::string_view path);

// Links within range, integer-valued, no cycles, exactly one outlet.
// `file` names the geometry file in messages.
void check_links(const SubbasinTable& table, const std::string& file);

// Cumulated upstream area fraction of every sub-basin.
void areacum(SubbasinTable& table);

// Celerity, diffusivity and residence times of sub-basin i; one console line.
void natur(SubbasinTable& table, int rule, int i, const std::string& file);

// "Tempi_residenza.txt" in the basin folder.
void stampa_tempi(const Rainrun& run);

// Sub-basin summary "GEOM" in the working folder.
void write_geom_summary(const SubbasinTable& table);

}  // namespace rainrun
