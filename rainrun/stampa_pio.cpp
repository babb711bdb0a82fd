// Deep and surface effective rain of every sub-basin, depth per step, in the
// basin folder.
#include "soil.hpp"

namespace rainrun {

namespace {
void header(rt::Unit& u, const char* title, int nt, int dt) {
    rt::write(u, title);
    rt::write(u, "PER OGNI SOTTOBACINO VENGONO FORNITI IL NUMERO \t\t\t\t\tDI DATI DI");
    rt::write(u, "PRECIPITAZIONE ,IL LORO INTERVALLO TEMPORALE \t\t\t\t\tE IL VALORE REGISTRATO");
    rt::write(u, "#dt in ore,h in mm");
    rt::write(u, "&");
    rt::write(u, nt);
    // Writes the step in hours, so a 900 s step is written as 0.25.
    rt::write(u, static_cast<double>(dt) / 3600);
}
}  // namespace

void stampa_pio(const Rainrun& run) {
    const EffectiveRain& eff = run.effective_rain;
    const double dt = run.dt;
    for (int n = 1; n <= run.subbasins.count; ++n) {
        // Opening the next sub-basin's file on units 1 and 2 closes the previous sub-basin's file,
        // so only the last pair is still open when the loop ends.
        rt::Unit& deep = rt::open(1, basin_path(run.names, "pioggia." + rt::digits(n, 3)));
        rt::Unit& surface = rt::open(2, basin_path(run.names, "pioggiasup." + rt::digits(n, 3)));
        header(deep, "# FILE DI PRECIPITAZIONI INFILTRATE", run.nt, run.dt);
        header(surface, "# FILE DI PRECIPITAZIONI SUPERFICIALI", run.nt, run.dt);
        for (int t = 1; t <= run.nt; ++t) {
            // Effective rain is held in mm/s; multiplying by dt gives mm per step. Part 2 (deep)
            // goes to "pioggia", part 1 (surface) to "pioggiasup".
            rt::write(deep, dt * eff(2, n, t));
            rt::write(surface, dt * eff(1, n, t));
        }
    }
    // Closes the last sub-basin's files and flushes their buffered output.
    rt::close(1);
    rt::close(2);
}

}  // namespace rainrun
