// Pumpnet: unsteady flow in a channel network with partly dry sections, side
// weirs, culverts and pumping stations, as one run or as a sequence of runs
// over the pieces of long boundary series.
#include "routines.hpp"
#include "run.hpp"

using namespace pumpnet;

int main() {
    rt::init("Pumpnet");
    Config c;
    Tables& t = tables();
    read_configuration(c);
    if (c.multi) {
        for (int i = 1; i <= c.nsim; ++i) {
            const auto si = static_cast<std::size_t>(i);
            c.cases[si] = rt::digits(i, 2);
            c.nrun = DISCR(c.s, c.cases[si], c.x[si], &c.values[si], &c.long_layout[si]);
        }
    } else {
        c.nrun = 1;
    }
    for (c.isim = 1; c.isim <= c.nrun; ++c.isim) {
        READ(c, t);
        rt::close(kConfigUnit);
        // Keep what was computed up to the last good time level, n; no
        // restart is written from a broken state. The data set is named: its
        // network and initial state are what to look at.
        auto end_run = [&](const std::string& failure) {
            t.nsteps = t.n;
            STAMPA(c, t);
            rt::stop_with_message(c.dataset + ": " + failure);
        };
        WaterAccount account = open_account(t);
        for (t.n = 1; t.n <= t.nsteps; ++t.n) {
            CMC(t, 1, 2, c.isim > 1);
            const std::string dry = dry_discharge_failure(t, t.n);
            if (!dry.empty()) end_run(dry);
            LUDCMP(t);
            CARVAR(t, 1, 2);
            const std::string failure = step_failure(t, t.n);
            if (!failure.empty()) end_run(failure);
            account_step(account, t);
        }
        close_account(account, t);
        STAMPA(c, t);
        RISTAMPA(c, t);
        rt::close(kListingUnit);
        // STAMPA has closed unit 7 already; it leaves the last reach's
        // squared-Froude file open on unit 1.
        rt::close(7);
        rt::close(1);
        const std::string water = account_warning(account, c.isim);
        if (!water.empty()) rt::warn(water);
    }
    if (c.compare) SF(c, t);
    rt::stop(0);
}
