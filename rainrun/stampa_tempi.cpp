// Residence times of the sub-basins, in hours, in the basin folder.
#include "geometry.hpp"

namespace rainrun {

void stampa_tempi(const Rainrun& run) {
    const SubbasinTable& t = run.subbasins;
    rt::Unit& u = rt::open(1, basin_path(run.names, "Tempi_residenza.txt"));
    rt::write(u, "Tempi di residenza");
    rt::write(u, "Colonna 1 # sottobacino");
    rt::write(u, "Colonna 2 Tempo medio superficiale [ore]");
    rt::write(u, "Colonna 3 Tempo medio profondo [ore]");
    for (int i = 1; i <= t.count; ++i)
        rt::write(u, i, t(i, col::surface_time) / 3600, t(i, col::deep_time) / 3600);
    rt::close(1);
}

}  // namespace rainrun
