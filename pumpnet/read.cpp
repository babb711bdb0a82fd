// Input of one run: result folders, the data set named by the data-set name
// file, the run's step count, the boundary series, print sections, initial
// state and pumping stations, the echo to the listing, and the data set's
// options. Every count and reference is checked right after it is read, so
// that no routine ever works outside the tables.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "routines.hpp"
#include "run.hpp"

namespace pumpnet {

namespace {

std::string str(long v) { return std::to_string(v); }

// A count wider than its field takes the blanks before it (10000 steps:
// "ITERAZIONI= 10000"), so every record keeps its width and no count is
// shown as asterisks; the time step drops decimals to fit its ten characters.
void write_summary(const Tables& t) {
    static const rt::Format summary(
        "(1X//////////"
        "5X,' NUMERO DI CANALI=',I3/"
        "5X,' NUMERO DI NODI=',I5/"
        "5X,' NUMERO DI CONDIZIONI AL CONTORNO=',I4/"
        "5X,' NUMERO DI CANALI TRONCO PRINCIPALE=',I5/"
        "5X,' NUMERO DI ITERAZIONI=',I6/"
        "5X,' NUMERO DI NODI DI STAMPA=',I5/"
        "5X,' DATI INIZIALI SE =1, ==>',I4/"
        "5X,' INTERVALLO DI TEMPO DI CALCOLO=',A10///)");
    rt::write_fmt(rt::unit(kListingUnit), summary,
                  {t.nr, t.nj, t.nbc, t.ntronco, t.nsteps, t.nstampa, t.idatin, rt::edit::F_fit(t.dt, 10, 5)});
}

void write_incidence(const Tables& t) {
    static const rt::Format title(
        "(1X,5X,' TABELLA DELLE INCIDENZE '/"
        "10X,'CANALE',3X,'CANALE',3X,'CANALE',5X,' FINE==>0,INIZIO==>1'//)");
    static const rt::Format row("(1X,1X,6I10)");
    rt::Unit& ris = rt::unit(kListingUnit);
    rt::write_fmt(ris, title, {});
    for (int k = 1; k <= t.nj; ++k) {
        const auto& n = t.inc[static_cast<std::size_t>(k)];
        rt::write_fmt(ris, row, {n[kC1], n[kC2], n[kC3], n[kF1], n[kF2], n[kF3]});
    }
}

// Items 1 and 2 and the step count; the counts are checked before any use.
void read_control(Config& c, Tables& t, rt::Unit& ds) {
    const std::string& f = c.dataset;
    rt::read(ds, t.nr, t.nj, t.nbc, t.ntronco, t.nsteps, t.sixth, t.nstampa, t.idatin, t.pump_flag, t.ns);
    rt::read(ds, t.refine, t.split, t.dt, t.dtprint, t.amp, t.dx);
    if (!c.steps_read) {
        rt::read(rt::unit(kConfigUnit), c.steps);
        c.steps_read = true;
        check_range(kConfigFile, "number of time steps", c.steps, 0, kMaxLevels - 1);
    }
    t.nsteps = c.steps;
    if (c.multi) {
        // A run spans its piece: never more steps than its series hold.
        for (int i = 1; i <= c.nsim; ++i)
            if (c.values[static_cast<std::size_t>(i)] / kChunkLength + 1 >= c.isim)
                t.nsteps = static_cast<int>(std::min<long>(t.nsteps, piece_values(c, i, c.isim)));
    }
    check_range(f, "number of channels NR", t.nr, 1, std::min(kMaxChannels, kMaxUnknowns / 4));
    check_range(f, "number of nodes NJ", t.nj, 0, kMaxNodes);
    check_range(f, "number of boundary conditions NBC", t.nbc, 0, kMaxBoundaries);
    check_range(f, "number of main-trunk channels NTRONCO", t.ntronco, 1, t.nr);
    check_range(f, "number of print sections NSTAMPA", t.nstampa, 0, kMaxPrintSections);
    check_range(f, "number of pumping stations NS", t.ns, 0, kMaxStations);
    if (!(t.dt > 0.0 && t.dt < 1e30)) refuse(f, "time step DT is not a positive number");
    if (!(t.dtprint >= 0.0 && t.dtprint < 1e30)) refuse(f, "output interval DTPRINT is not a number of seconds");
    if (!(t.amp > 0.0 && t.amp < 1e30)) refuse(f, "irregularity amplitude is not a positive number");
    if (t.refine && !(t.dx > 0.0 && t.dx < 1e30)) refuse(f, "refinement spacing DX is not a positive number");
    t.ensure_levels(t.nsteps + 1);
}

// Items 3 and 4.
void read_channels(const Config& c, Tables& t, rt::Unit& ds) {
    const std::string& f = c.dataset;
    rt::read(ds, std::span<int>(t.last).subspan(1, static_cast<std::size_t>(t.nr)));
    for (int r = 1; r <= t.nr; ++r)
        check_range(f, "last section of channel " + str(r), t.last[static_cast<std::size_t>(r)],
                    t.last[static_cast<std::size_t>(r - 1)] + 1, kMaxSections);
    rt::read(ds, std::span<int>(t.ctype).subspan(1, static_cast<std::size_t>(t.nr)));
    for (int r = 1; r <= t.nr; ++r) {
        const int type = t.ctype[static_cast<std::size_t>(r)];
        if (type != 0 && type != 1 && type != 3 && type != 4)
            refuse(f, "channel " + str(r) + " has the type " + str(type) + "; the types are 0, 1, 3 and 4");
    }
    t.nt = t.last[static_cast<std::size_t>(t.nr)];
    static const rt::Format count("(1X,5X,' NUMERO COMPLESSIVO DI SEZIONI =',I10//////)");
    rt::write_fmt(rt::unit(kListingUnit), count, {t.nt});
}

// "record 7" or "records 6-7": the records a read from `first` on took.
std::string records_text(long first, const rt::Unit& ds) {
    const long last = ds.records_read();
    return last > first ? "records " + str(first) + "-" + str(last) : "record " + str(last);
}

// Item 5. A section no network has is refused here: a stray end record
// among the sections would otherwise shift every later value of the data set.
void read_sections(const Config& c, Tables& t, rt::Unit& ds) {
    int channel = 1;
    for (int i = 1; i <= t.nt; ++i) {
        auto& v = t.sec[static_cast<std::size_t>(i)];
        const long first = ds.records_read() + 1;
        rt::read(ds, std::span<double>(v).subspan(1, 7));
        while (i > t.last[static_cast<std::size_t>(channel)]) ++channel;
        const std::string at = records_text(first, ds) + ", section " + str(i) + ": ";
        auto refuse_value = [&](const std::string& what, double value, const std::string& why) {
            refuse(c.dataset, at + what + " " + message_number(value) + " " + why);
        };
        const int type = t.ctype[static_cast<std::size_t>(channel)];
        // In a culvert channel the third value is the culvert's bed slope,
        // and a culvert may slope either way; its first section's bottom
        // width is the width the culvert laws take.
        const bool culvert = type == 4;
        if (!(v[kLength] >= 0.0)) refuse_value("the reach length", v[kLength], "is not a length of 0 or more");
        if (culvert && i == t.first(channel) && !(v[kWidth] > 0.0))
            refuse_value("culvert channel " + str(channel) + " has the width", v[kWidth],
                         "(the bottom width of its first section); a culvert needs a width above 0");
        if (!(v[kWidth] >= 0.0)) refuse_value("the bottom width", v[kWidth], "is not a width of 0 or more");
        if (!culvert && !(v[kSlope] >= 0.0))
            refuse_value("the side slope", v[kSlope], "is not a slope of 0 or more");
        // A pass-through element only passes level and discharge on: the
        // shape of its sections enters no computation (a station's sump is
        // checked with the stations).
        if (type != 1 && v[kWidth] == 0.0 && v[kSlope] == 0.0)
            refuse(c.dataset, at + "the bottom width and the " + (culvert ? "bed" : "side") +
                                  " slope are both 0: the section holds no water");
    }
}

// Item 6. The level equalities take the first channel's last section and
// the second channel's first whatever the flags say: a record in another
// order would join the wrong ends without a word.
void read_nodes(const Config& c, Tables& t, rt::Unit& ds) {
    for (int k = 1; k <= t.nj; ++k) {
        auto& n = t.inc[static_cast<std::size_t>(k)];
        const long first = ds.records_read() + 1;
        rt::read(ds, std::span<int>(n).subspan(1, 6));
        const std::string at = "node " + str(k) + ": ";
        check_range(c.dataset, at + "first channel", n[kC1], 1, t.nr);
        check_range(c.dataset, at + "second channel", n[kC2], 1, t.nr);
        check_range(c.dataset, at + "third channel", n[kC3], 0, t.nr);
        for (int j = kF1; j <= kF3; ++j) check_range(c.dataset, at + "end flag " + str(j - 3), n[j], 0, 1);
        if (n[kF1] != 0 || n[kF2] != 1)
            refuse(c.dataset, records_text(first, ds) + ", node " + str(k) + ": end flags F1 = " + str(n[kF1]) +
                                  ", F2 = " + str(n[kF2]) +
                                  ": the channel that ends at the node comes first (F1 0), the one that starts "
                                  "there second (F2 1)");
    }
    if (t.nj != 0) write_incidence(t);
}

// One boundary series file: header, then data records up to the end record,
// each echoed to the listing.
void read_series(const Config& c, Tables& t, int b) {
    const std::string name = series_name(c, b);
    const bool is_long = t.bc[static_cast<std::size_t>(b)][kBcLayout] == 0;
    static const rt::Format text80("(A80)");
    rt::Unit& u = rt::open(kSeriesUnit, name);
    rt::Unit& ris = rt::unit(kListingUnit);
    rt::Text<80> h2, h5, h6, h7, h10;
    if (is_long)
        rt::read_fmt(u, hydrograph_header(), {h2, h5, h6, h7, h10});
    else
        for (int r = 0; r < 3; ++r) rt::read_fmt(u, text80, {h2});
    int n = 0;
    int id = 0;
    do {
        ++n;
        double value = std::numeric_limits<double>::quiet_NaN();  // stays so when a "/" ends the read
        if (is_long) {
            int f2 = 0;
            int f3 = 0;
            rt::read(u, id, f2, f3, value);
            rt::write(ris, id, f2, f3, value);
        } else {
            rt::read(u, id, value);
            rt::write(ris, id, value);
        }
        if (id != -9999 && !std::isfinite(value))
            refuse(name, "record " + str(u.records_read()) + " holds no value for boundary condition " + str(b));
        if (n <= kMaxLevels) t.V(b, n) = value;
    } while (id != -9999);
    rt::close(kSeriesUnit);
    if (n - 1 < t.nsteps)
        refuse(name, "the series of boundary condition " + str(b) + " holds " + str(n - 1) +
                         " values; the run needs " + str(t.nsteps));
}

// Item 7 and the values of every boundary.
void read_boundaries(const Config& c, Tables& t, rt::Unit& ds) {
    const std::string& f = c.dataset;
    for (int b = 1; b <= t.nbc; ++b) {
        auto& bc = t.bc[static_cast<std::size_t>(b)];
        rt::read(ds, std::span<int>(bc).subspan(1, 5));
        const std::string at = "boundary condition " + str(b) + ": ";
        check_range(f, at + "channel", bc[kBcChannel], 1, t.nr);
        check_range(f, at + "variable", bc[kBcVariable], 0, 1);
        check_range(f, at + "end", bc[kBcEnd], 0, 1);
        if (bc[kBcSource] == 1) {
            if (c.multi) {
                // Boundary b takes the pieces of full series b.
                if (b > c.nsim)
                    refuse(f, at + "fed by a file, but the configuration has " + str(c.nsim) + " full series");
                if (c.values[static_cast<std::size_t>(b)] / kChunkLength + 1 < c.isim)
                    refuse(f, at + "full series " + c.cases[static_cast<std::size_t>(b)] + " has no piece for run " +
                                  str(c.isim));
                if ((bc[kBcLayout] == 0) != c.long_layout[static_cast<std::size_t>(b)])
                    refuse(f, at + "its layout " + str(bc[kBcLayout]) + " is not that of full series " +
                                  c.cases[static_cast<std::size_t>(b)]);
            }
            read_series(c, t, b);
        } else if (bc[kBcSource] == 0) {
            double& v = t.bconst[static_cast<std::size_t>(b)];
            rt::read(ds, v);
            for (int n = 1; n <= t.nsteps; ++n) t.V(b, n) = v;
        }
    }
}

// Items 8 to 10.
void read_print_and_initial_state(const Config& c, Tables& t, rt::Unit& ds) {
    if (t.nstampa == 0)
        rt::skip_record(ds);  // a read of no values still takes its record
    else
        rt::read(ds, std::span<int>(t.print).subspan(1, static_cast<std::size_t>(t.nstampa)));
    for (int p = 1; p <= t.nstampa; ++p)
        check_range(c.dataset, "print section " + str(p), t.print[static_cast<std::size_t>(p)], 1, t.nt);
    if (t.idatin > 0) {
        std::vector<double> v(static_cast<std::size_t>(t.nt));
        rt::read(ds, std::span<double>(v));
        for (int i = 1; i <= t.nt; ++i) t.H(1, i) = v[static_cast<std::size_t>(i - 1)];
        rt::read(ds, std::span<double>(v));
        for (int i = 1; i <= t.nt; ++i) t.Q(1, i) = v[static_cast<std::size_t>(i - 1)];
    }
}

// Item 11.
void read_stations(const Config& c, Tables& t, rt::Unit& ds) {
    rt::Unit& ris = rt::unit(kListingUnit);
    for (int k = 1; k <= t.ns; ++k) {
        PumpingStation& st = t.station[static_cast<std::size_t>(k)];
        rt::read(ds, st.pumps, st.sump, st.boundary, st.h[0], st.mode);
        const std::string at = "pumping station " + str(k) + ": ";
        check_range(c.dataset, at + "pump count", st.pumps, 0, kMaxPumps);
        check_range(c.dataset, at + "sump section", st.sump, 2, t.nt);
        check_range(c.dataset, at + "boundary condition", st.boundary, 1, std::min(t.nbc, t.nr));
        // A working station measures the water of its sump reach on the
        // trapezoids of its two sections, also in a pass-through element.
        if (t.pump_flag == 1)
            for (int i : {st.sump - 1, st.sump}) {
                const auto& v = t.sec[static_cast<std::size_t>(i)];
                if (v[kWidth] == 0.0 && v[kSlope] == 0.0)
                    refuse(c.dataset, at + "section " + str(i) + " of its sump reach (sections " + str(st.sump - 1) +
                                          "-" + str(st.sump) +
                                          ") has bottom width and side slope both 0: it holds no water to pump");
            }
        rt::write(ris, st.pumps, st.sump, st.boundary);
        for (int p = 1; p <= st.pumps; ++p) {
            auto pi = static_cast<std::size_t>(p);
            rt::read(ds, st.h[pi], st.q[pi]);
            std::string row;
            rt::edit::append_F_fit(row, st.h[pi], 10, 3);
            rt::edit::append_F_fit(row, st.q[pi], 10, 3);
            ris.write_record(row);
            // A station only lifts water out of the network.
            if (!(st.q[pi] >= 0.0))
                refuse(c.dataset, at + "the station discharge of pump " + str(p) + " is not a discharge of 0 or more");
        }
    }
}

// The system must have as many conditions as unknowns.
void check_square(const Config& c, const Tables& t) {
    int n3 = 0;
    for (int k = 1; k <= t.nj; ++k)
        if (t.inc[static_cast<std::size_t>(k)][kC3] != 0) ++n3;
    const int rows = 2 * t.nr + 2 * t.nj + n3 + t.nbc;
    if (rows != 4 * t.nr)
        refuse(c.dataset, "the network gives " + str(rows) + " equations (2*NR + 2*NJ + " + str(n3) +
                              " third channels + NBC) for " + str(4 * t.nr) + " unknowns (4*NR)");
}

}  // namespace

void READ(Config& c, Tables& t) {
    rt::make_folder("RIS");
    rt::make_folder(results_folder(c.s));
    check_output_folders(c.s);

    // Wide enough for the restart data set of any scenario name, which a
    // sequence of runs names here to continue from it.
    rt::Text<kPathLength> path;
    rt::read(rt::open(kDataSetNameUnit, kDataSetNameFile), path);
    rt::close(kDataSetNameUnit);
    c.dataset = std::string(rt::trim_right(path.view()));

    rt::Unit& ds = rt::open(kDataSetUnit, c.dataset);
    // The first run's listing is held until its input has been read in full:
    // a stop before the first step leaves the earlier results as they were.
    if (c.isim == 1)
        rt::open_replace_held(kListingUnit, listing_name(c.s));
    else
        rt::open_replace(kListingUnit, listing_name(c.s));

    read_control(c, t, ds);
    write_summary(t);
    t.range[1] = 1;
    t.range[2] = t.nr;
    read_channels(c, t, ds);
    read_sections(c, t, ds);
    read_nodes(c, t, ds);
    read_boundaries(c, t, ds);
    read_print_and_initial_state(c, t, ds);
    if (t.pump_flag != 0) read_stations(c, t, ds);
    check_square(c, t);

    if (t.refine) refine_sections(t, c.dataset);
    build_output_reaches(t, c.dataset);
    if (t.split) {
        split_channels(t, c.dataset);
        check_square(c, t);
    }
    const std::string problem = check_network_for_steps(t);
    if (!problem.empty()) refuse(c.dataset, problem);
    rt::close(kDataSetUnit);
    rt::release_held();
    // Unit 2 holds the last piece the chunking left open (first run) or the
    // previous run's last distance file.
    rt::close(kChunkUnit);
}

}  // namespace pumpnet
