// Rainrun3: continuous rainfall-runoff model of a basin of sub-basins.
// Reads the run file, the basin geometry and the weather, separates the rain
// with the soil balance, then turns the effective rain into the outlet
// hydrograph.
#include "rt/rt.hpp"
#include "geometry.hpp"
#include "response.hpp"
#include "soil.hpp"
#include "tables.hpp"

int main() {
    rt::init("Rainrun3");
    rainrun::Rainrun run;
    rt::open(rainrun::kRunFileUnit, rt::fit(rainrun::kRunFile, 30));
    rainrun::read_geom(run);
    rainrun::read_rain(run);

    // Responses, convolution, reservoirs and the outlet hydrograph; they read
    // `run` and the run file's last entry (still open on kRunFileUnit).
    rainrun::run_responses(run);

    rt::stop(0);
}
