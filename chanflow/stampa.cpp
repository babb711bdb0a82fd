// Report tables and plot series of the print sections, and the end of a run
// that writes them whether or not every step succeeded.
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {
// Integer part of a non-negative time value; a huge one saturates (its field
// then shows asterisks) instead of overflowing the conversion.
long long whole(float x) { return x < 9.0e15f ? static_cast<long long>(x) : 9000000000000000LL; }
}  // namespace

void STAMPA(const Network& net, int levels, int time_width) {
    static const rt::Format heading("(53X,' SEZIONE NUMERO',I3,' DT (MINUTI)=',I4/)");
    // Section 1000 moves the heading's text one column left; the time step's
    // minutes keep their columns.
    static const rt::Format wide_heading("(52X,' SEZIONE NUMERO',I4,' DT (MINUTI)=',I4/)");
    static const rt::Format titles(
        "(//3X,'TIRANTE',5X,'QUOTA',3X,'PORTATA',5X,'TEMPO'/"
        "14X,'SUPERF.'/"
        "5X,'(M)',7X,'      ',3X,' (M3/S)  ',3X,'ORE',2X,'MIN'/)");
    rt::Unit& ris = rt::unit(kReportUnit);
    rt::Unit& plo = rt::unit(kPlotUnit);
    const long long minutes_per_step = whole(net.dt / 60.0f);

    rt::write(plo, net.nprint);
    std::string row;
    for (int p = 1; p <= net.nprint; ++p) {
        const int i = net.print[p];
        rt::write_fmt(ris, i > 999 ? wide_heading : heading, {i, minutes_per_step});
        rt::write_fmt(ris, titles, {});
        for (int t = 1; t <= levels; ++t) {
            const float time = static_cast<float>(t - 1) * net.dt;
            const long long hours = whole(time / 3600.0f);
            const long long minutes = whole((time - static_cast<float>(hours) * 3600.0f) / 60.0f);
            // A value too wide for four decimals drops decimals, and hours
            // one digit wider than their field (Chanflow's 9999 steps of up to
            // an hour) take the blank before it: the columns never move.
            row.assign(3, ' ');
            rt::edit::append_F_fit(row, net.H(t, i) - net.z[i], 8, 4);
            row.append(3, ' ');
            rt::edit::append_F_fit(row, net.H(t, i), 8, 4);
            row.append(3, ' ');
            rt::edit::append_F_fit(row, net.Q(t, i), 8, 4);
            row.append(5, ' ');
            rt::edit::append_I(row, hours, time_width + 1);
            row.append(2, ' ');
            rt::edit::append_I(row, minutes, time_width);
            ris.write_record(row);
        }
        rt::write(plo, levels, i);
        for (int t = 1; t <= levels; ++t)
            rt::write(plo, net.H(t, i), net.Q(t, i), static_cast<float>(t - 1) * net.dt);
    }
    rt::close(kPlotUnit);
}

void finish_run(const Network& net, int levels, int time_width, const std::string& failure) {
    STAMPA(net, levels, time_width);
    rt::close(kReportUnit);
    if (!failure.empty()) rt::stop_with_message(failure);
    rt::stop(0);
}

}  // namespace chanflow
