// Restart data set: the network as the run used it, with the run's final
// state as its initial state, in the data-set dialect the input reads.
#include <span>
#include <vector>

#include "run.hpp"

namespace pumpnet {

void RISTAMPA(const Config& c, const Tables& t) {
    rt::make_folder(results_folder(c.s));
    rt::Unit& out = rt::open(kRestartUnit, restart_name(c.s));
    if (c.multi) {
        static const rt::Format control("(10(I4,1X))");
        static const rt::Format options("(L2,1X,L2,1X,1X,3(F8.3,1X))");
        static const rt::Format spacing("(F8.3,1X)");
        static const rt::Format section("(7F6.2)");
        // The file always carries the final state, so it always says so (1): a
        // restart that skipped its own levels would not continue the run.
        rt::write_fmt(out, control,
                      {t.nr, t.nj, t.nbc, t.ntronco, t.nsteps, t.sixth, t.nstampa, 1, t.pump_flag, t.ns});
        rt::write_fmt(out, options, {rt::Logical{false}, rt::Logical{false}, t.dt, t.dtprint, t.amp});
        rt::write_fmt(out, spacing, {t.dx});
        const auto nr = static_cast<std::size_t>(t.nr);
        rt::write_list(out, {std::span<const int>(t.last).subspan(1, nr)});
        rt::write_list(out, {std::span<const int>(t.ctype).subspan(1, nr)});
        const int nt = t.last[nr];
        for (int i = 1; i <= nt; ++i)
            rt::write_fmt(out, section, {std::span<const double>(t.sec[static_cast<std::size_t>(i)]).subspan(1, 7)});
        for (int k = 1; k <= t.nj; ++k)
            rt::write_list(out, {std::span<const int>(t.inc[static_cast<std::size_t>(k)]).subspan(1, 6)});
        for (int b = 1; b <= t.nbc; ++b) {
            const auto& bc = t.bc[static_cast<std::size_t>(b)];
            rt::write_list(out, {std::span<const int>(bc).subspan(1, 5)});
            if (bc[kBcSource] == 0) rt::write(out, t.bconst[static_cast<std::size_t>(b)]);
        }
        rt::write_list(out, {std::span<const int>(t.print).subspan(1, static_cast<std::size_t>(t.nstampa))});
        const int final_level = t.nsteps + 1;
        std::vector<double> v;
        for (int i = 1; i <= nt; ++i) v.push_back(t.H(final_level, i));
        rt::write_list(out, {std::span<const double>(v)});
        v.clear();
        for (int i = 1; i <= nt; ++i) v.push_back(t.Q(final_level, i));
        rt::write_list(out, {std::span<const double>(v)});
        for (int k = 1; k <= t.ns; ++k) {
            const PumpingStation& st = t.station[static_cast<std::size_t>(k)];
            rt::write(out, st.pumps, st.sump, st.boundary, st.h[0], st.mode, st.sump_width, st.sump_length);
            for (int p = 1; p <= st.pumps; ++p)
                rt::write(out, st.h[static_cast<std::size_t>(p)], st.q[static_cast<std::size_t>(p)]);
        }
    }
    rt::close(kRestartUnit);
}

}  // namespace pumpnet
