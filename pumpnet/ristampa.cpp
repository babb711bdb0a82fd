// Restart data set: the network as the run used it, with the run's final
// state as its initial state, in the data-set dialect the input reads.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "run.hpp"

namespace pumpnet {

namespace {

// Values are written in the shortest form that reads back to the same
// double: a reach of 1000 m, a bed at 100 m, a slope of 0.0025, a print
// interval of three hours or a level computed by the run must come back as
// they were, or the next run starts from another network and another state
// than the one this run ended with.
void append_exact(std::string& record, double v) {
    record += ' ';
    record += rt::edit::exact(v);
}

// The seven values of a section, one record.
void write_section(rt::Unit& out, const std::array<double, 8>& values, double lateral) {
    std::string record;
    for (int k = kLength; k <= kCrest; ++k)
        append_exact(record, k == kLateral ? lateral : values[static_cast<std::size_t>(k)]);
    out.write_record(record);
}

// One value per section, in records of at most 80 characters.
void write_state(rt::Unit& out, const std::vector<double>& values) {
    std::string record;
    std::string item;
    for (const double v : values) {
        item.clear();
        append_exact(item, v);
        if (!record.empty() && record.size() + item.size() > 80) {
            out.write_record(record);
            record.clear();
        }
        record += item;
    }
    out.write_record(record);
}

// The control record, whose counts keep their fields of four characters.
// It is the one record of fixed fields: a count that does not fit would be
// written as asterisks, which no run reads back, so the restart is refused
// before anything of it is written. (The file always carries the final
// state, so it always says so, 1: a restart that skipped its own levels
// would not continue the run.)
std::string control_record(const Tables& t, const std::string& name) {
    struct Count {
        const char* what;
        int value;
    };
    const Count counts[] = {{"number of channels NR", t.nr},
                            {"number of nodes NJ", t.nj},
                            {"number of boundary conditions NBC", t.nbc},
                            {"number of main-trunk channels NTRONCO", t.ntronco},
                            {"number of time steps NSTEPS", t.nsteps},
                            {"sixth integer of the control record", t.sixth},
                            {"number of print sections NSTAMPA", t.nstampa},
                            {"initial-state switch IDATIN", 1},
                            {"pumping-station flag", t.pump_flag},
                            {"number of pumping stations NS", t.ns}};
    std::string record;
    for (const Count& c : counts) {
        const std::string field = rt::edit::I(c.value, 4);
        if (field.find('*') != std::string::npos)
            rt::stop_with_message(name + ": restart not written: the " + c.what + ", " + std::to_string(c.value) +
                                  ", does not fit its field of 4 characters and would not read back; the file is "
                                  "left as it was");
        record += field;
        record += ' ';
    }
    return record;
}

void write_data_set(rt::Unit& out, const Tables& t, const std::string& control) {
    out.write_record(control);
    // The options are always off: the network is written as the run used it.
    std::string record = rt::edit::L(false, 2) + ' ' + rt::edit::L(false, 2) + ' ';
    for (const double v : {t.dt, t.dtprint, t.amp}) append_exact(record, v);
    out.write_record(record);
    record.clear();
    append_exact(record, t.dx);
    out.write_record(record);
    const auto nr = static_cast<std::size_t>(t.nr);
    rt::write_list(out, {std::span<const int>(t.last).subspan(1, nr)});
    rt::write_list(out, {std::span<const int>(t.ctype).subspan(1, nr)});
    const int nt = t.last[nr];
    for (int i = 1; i <= nt; ++i) {
        const auto si = static_cast<std::size_t>(i);
        // A spilling side weir holds its outflow in the section's lateral
        // inflow; the data set's own inflow is what the next run starts from.
        write_section(out, t.sec[si], t.weir_flowing[si] ? t.weir_base[si] : t.sec[si][kLateral]);
    }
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
    write_state(out, v);
    v.clear();
    for (int i = 1; i <= nt; ++i) v.push_back(t.Q(final_level, i));
    write_state(out, v);
    for (int k = 1; k <= t.ns; ++k) {
        const PumpingStation& st = t.station[static_cast<std::size_t>(k)];
        rt::write(out, st.pumps, st.sump, st.boundary, st.h[0], st.mode, st.sump_width, st.sump_length);
        for (int p = 1; p <= st.pumps; ++p)
            rt::write(out, st.h[static_cast<std::size_t>(p)], st.q[static_cast<std::size_t>(p)]);
    }
}

}  // namespace

void RISTAMPA(const Config& c, const Tables& t) {
    rt::make_folder(results_folder(c.s));
    const std::string name = restart_name(c.s);
    if (!c.multi) {
        // A single run only makes sure the file is there; an earlier
        // sequence's restart of the same scenario survives.
        rt::open(kRestartUnit, name);
        rt::close(kRestartUnit);
        return;
    }
    // The file is usually the next run's data set: it is written beside and
    // moved into place only when complete, so a write that fails part-way
    // (a full disk) leaves the earlier data set whole.
    const std::string control = control_record(t, name);
    const std::string scratch = name + ".new";
    write_data_set(rt::open_replace(kRestartUnit, scratch), t, control);
    rt::close(kRestartUnit);
    rt::rename_file(scratch, name);
}

}  // namespace pumpnet
