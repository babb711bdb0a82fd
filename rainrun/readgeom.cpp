// Run file entries 1-3, geometry file and reservoir file.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "checks.hpp"
#include "geometry.hpp"

namespace rainrun {

namespace {

constexpr int kRunFileCheckUnit = 116;  // the run file read ahead, beside kRunFileUnit
constexpr std::size_t kNameField = 30;  // file names of the run file, keyboard and reservoir file

std::span<double> columns(SubbasinTable& t, int i) { return {t.rows[i].data() + 1, kSubbasinColumns}; }

// Truncated element count of a reservoir, checked against its table.
void check_elements(const std::string& file, int r, const Reservoir& res) {
    static const char* const names[] = {"", "spillway count", "bottom-outlet count", "rating-curve count"};
    for (int k = 1; k <= 3; ++k) {
        const double n = std::trunc(res.element_count[k]);
        if (!(n >= 0 && n <= kMaxElements))
            fail(file, "reservoir " + num(r) + ": " + names[k] + " " + num(res.element_count[k]) +
                           " is outside 0.." + num(kMaxElements));
    }
    if (res.assigned_flag != 0.0 && res.assigned_flag != 1.0)
        fail(file, "reservoir " + num(r) + ": assigned-outflow flag " + num(res.assigned_flag) +
                       " must be 0 or 1");
}

// A name's record is taken raw: what follows the field can be of any length,
// and only its first word matters, so no buffer of the longest record is
// filled for every name. A unit that must still have the record and has
// none ends the run with the run-time's own end-of-file line. The keyboard
// goes straight to that read: a terminal gives its end of input only once.
std::string name_record(rt::Unit& u) {
    std::string record;
    if (!u.is_console() && u.next_record(record) == rt::IoStatus::ok) return record;
    static const rt::Format whole("(A)");
    std::string line(rt::kMaxRecord, ' ');
    rt::read_fmt(u, whole, {rt::ReadItem::text(line.data(), line.size())});
    return std::string(rt::trim_right(line));
}

// What follows a field of `width` characters in its record.
std::string_view rest_of(std::string_view record, std::size_t width) {
    return record.substr(std::min(width, record.size()));
}

// A cut name would open or replace a file the operator never named. `rest`
// is what follows the field in its record: a name runs past the field when
// its last character and the next one are both non-blank, so that "name,
// blanks, comment" keeps to the field.
void refuse_overflow(std::string_view file, long record, const std::string& what, std::string_view field,
                     std::string_view rest) {
    if (field.back() == ' ' || rest.empty() || rest.front() == ' ') return;
    const std::string written = std::string(field) + std::string(rest.substr(0, rest.find(' ')));
    fail(file, what + " (record " + num(record) + "): name " + rt::quote(written) + " runs past its field of " +
                   num(static_cast<long>(field.size())) +
                   " characters (a comment after a name needs a blank before it)");
}

// The reservoir file's name, typed at the keyboard: a whole line of at most
// kNameField characters.
rt::Text<kNameField> typed_name() {
    const std::string record = name_record(rt::console());
    const std::string_view line = rt::trim_right(record);
    if (line.size() > kNameField)
        fail("(keyboard)", "the reservoir file name " + rt::quote(line) + " has " +
                               num(static_cast<long>(line.size())) + " characters; a name may have at most " +
                               num(static_cast<long>(kNameField)));
    return rt::Text<kNameField>(line);
}

}  // namespace

void read_reservoirs(ReservoirFile& reservoirs, int count, std::string_view path) {
    static const rt::Format a80("(A80)");
    const std::string file(rt::trim_right(path));
    rt::Unit& u = rt::open(25, path);
    reservoirs.count = count;
    reservoirs.reservoir.assign(count + 1, {});
    for (int r = 1; r <= count; ++r) {
        Reservoir& res = reservoirs.reservoir[r];
        rt::read_fmt(u, a80, {res.description});
        rt::write_fmt(rt::console(), a80, {res.description});
        rt::read(u, res.element_count[1], res.element_count[2], res.element_count[3], res.assigned_flag);
        check_elements(file, r, res);
        rt::read_list(u, {std::span<double>(res.storage.data() + 1, 7)});
        rt::read(u, res.initial_level, res.outlet_min_level);
        const int spillways = static_cast<int>(res.element_count[1]);
        const int outlets = static_cast<int>(res.element_count[2]);
        const int curves = static_cast<int>(res.element_count[3]);
        for (int k = 1; k <= spillways; ++k) rt::read(u, res.spill_crest[k], res.spill_f1[k], res.spill_f2[k]);
        for (int k = 1; k <= outlets; ++k)
            rt::read(u, res.outlet_invert[k], res.outlet_g1[k], res.outlet_g2[k], res.opening_level[k]);
        for (int k = 1; k <= curves; ++k) {
            int points = 0;
            rt::read(u, points);
            check_count(file, "reservoir " + num(r) + " rating curve " + num(k) + ": number of points", points,
                        0, kMaxCurvePoints);
            res.curve_points[k] = points;
            res.curve_level[k].assign(points + 1, 0.0);
            res.curve_discharge[k].assign(points + 1, 0.0);
            for (int m = 1; m <= points; ++m) rt::read(u, res.curve_level[k][m], res.curve_discharge[k][m]);
        }
        if (res.assigned_flag == 1.0) {
            const std::string record = name_record(u);
            res.assigned_file = record;
            refuse_overflow(file, u.records_read(), "reservoir " + num(r) + ", the assigned-outflow file",
                            res.assigned_file.view(), rest_of(record, kNameField));
        }
    }
    rt::close(25);
}

void check_run_file_paths() {
    using rt::IoStatus;
    rt::Unit& u = rt::open(kRunFileCheckUnit, rt::fit(kRunFile, 30));
    // The same reads as the readers make, so that each value comes from the
    // record they will take it from.
    auto skip = [&] { return rt::read_list_status(u, std::initializer_list<rt::ReadItem>{}) == IoStatus::ok; };
    auto integer = [&] {
        int value = 0;
        return skip() && rt::read_list_status(u, {value}) == IoStatus::ok;
    };
    std::string record;
    auto next = [&] { return skip() && u.next_record(record) == IoStatus::ok; };
    struct Named {
        int entry;
        const char* what;
        rt::Text<30> name;
    };
    std::vector<Named> named;
    auto file = [&](int entry, const char* what) {
        if (!next()) return false;
        const rt::Text<kNameField> name(record);
        refuse_overflow(kRunFile, u.records_read(), "entry " + num(entry) + ", " + what, name.view(),
                        rest_of(record, kNameField));
        named.push_back({entry, what, name});
        return true;
    };
    RunNames names;
    auto folder = [&] {
        if (!next()) return false;
        names.folder = record;
        refuse_overflow(kRunFile, u.records_read(), "entry 1, the basin folder", names.folder.view(),
                        rest_of(record, names.folder.size()));
        return true;
    };
    // Entries 1 to 8 in order (entry 2, the rule, is one fixed-width record);
    // the first that cannot be read ends the scan.
    (void)(folder() && skip() && skip() && file(3, "the geometry file") && file(4, "the soil file") && integer() &&
           integer() && file(7, "the rain file") && file(8, "the result file"));
    rt::close(kRunFileCheckUnit);
    names.folder_length = static_cast<int>(names.folder.trimmed().size());
    // A blank folder, or an entry that cannot be read, is left to the readers.
    if (names.folder_length == 0) return;
    const int room = kPathField - static_cast<int>(composed_path(names, "").size());
    for (const Named& n : named) {
        const std::string path = composed_path(names, n.name.view());
        if (path.size() > static_cast<std::size_t>(kPathField))
            fail(kRunFile, "entry " + num(n.entry) + ", " + n.what + ": path \"" + path + "\" is longer than " +
                               num(kPathField) + " characters (in the basin folder \"" +
                               std::string(names.folder.trimmed()) + "\" a file name may have at most " + num(room) +
                               " characters)");
    }
}

void read_geom(Rainrun& run) {
    static const rt::Format a10("(A10)");
    static const rt::Format i5("(I5)");
    static const rt::Format a30("(A30)");
    static const rt::Format a80("(A80)");
    static const rt::Format echo("(12F6.0)");
    RunNames& names = run.names;
    SubbasinTable& table = run.subbasins;
    rt::Unit& lav = rt::unit(kRunFileUnit);

    check_run_file_paths();
    rt::skip_record(lav);
    rt::read_fmt(lav, a10, {names.folder});
    names.folder_length = static_cast<int>(names.folder.trimmed().size());
    if (names.folder_length == 0) fail(kRunFile, "entry 1, the basin folder name, is blank");
    rt::skip_record(lav);
    rt::read_fmt(lav, i5, {names.rule});
    rt::skip_record(lav);
    rt::read_fmt(lav, a30, {names.geometry_file});

    const std::string file = basin_path(names, names.geometry_file.view());
    rt::Unit& geo = rt::open(9, file);
    rt::read_fmt(geo, a80, {names.title});
    int reservoirs = 0;
    rt::read(geo, reservoirs);
    check_count(file, "number of reservoirs", reservoirs, 0, kMaxRunReservoirs);
    if (reservoirs > 0) {
        rt::write(rt::console(), "nome del file con le caratteristiche dei serbatoi");
        read_reservoirs(run.reservoirs, reservoirs, typed_name().view());
    }

    int nsb = 0;
    rt::read(geo, nsb);
    check_count(file, "number of sub-basins", nsb, 1, kMaxSubbasins);
    table.resize(nsb);
    for (int i = 1; i <= nsb; ++i) {
        rt::read_list(geo, {columns(table, i)});
        const std::span<const double> row = columns(table, i);
        rt::write_fmt(rt::console(), echo, {row});
    }

    table.basin_area = 0;
    for (int i = 1; i <= nsb; ++i) {
        if (!(table(i, col::area) >= 0))
            fail(file, "sub-basin " + num(i) + ": area " + num(table(i, col::area)) + " km2 is negative");
        table.basin_area += table(i, col::area);
    }
    rt::write(rt::console(), "bacino:", names.folder);
    rt::write(rt::console(), "area:", table.basin_area, "[km^2]");
    if (!(table.basin_area > 0)) fail(file, "basin area " + num(table.basin_area) + " km2 must be positive");
    for (int i = 1; i <= nsb; ++i) table(i, col::area) /= table.basin_area;

    check_links(table, file);
    areacum(table);
    for (int i = 1; i <= nsb; ++i) natur(table, names.rule, i, file);

    // The n-th sub-basin with a negative link drains into the n-th reservoir.
    int negative = 0;
    for (int i = 1; i <= nsb; ++i)
        if (table(i, col::link) < 0) ++negative;
    if (negative != reservoirs)
        fail(file, num(negative) + " sub-basins drain into a reservoir (negative link) but " + num(reservoirs) +
                       " reservoirs are declared");
    int count = 0;
    for (int i = 1; i <= nsb; ++i) {
        if (table(i, col::link) < 0) {
            const int n = std::abs(static_cast<int>(table(i, col::link)));
            table.reservoir_fed[n] = 1.0;
            ++count;
            run.reservoirs.reservoir[count].receiving = n;
        }
    }

    for (int i = 1; i <= nsb; ++i) {
        table(i, col::deep_time) *= 3600;
        // The deep store drains through 1/K: a store that matters needs K > 0.
        if (table(i, col::area) > static_cast<double>(0.001f) && !(table(i, col::deep_time) > 0))
            fail(file, "sub-basin " + num(i) + ": deep residence time " + num(table(i, col::deep_time)) +
                           " s must be positive (column 7)");
    }

    stampa_tempi(run);
    rt::close(9);
    write_geom_summary(table);
}

void check_links(const SubbasinTable& table, const std::string& file) {
    const int n = table.count;
    int outlets = 0;
    for (int i = 1; i <= n; ++i) {
        const double link = table(i, col::link);
        if (link != std::trunc(link) || std::fabs(link) > n || std::fabs(link) == i)
            fail(file, "sub-basin " + num(i) + ": link " + num(link) + " is not another sub-basin in 1.." +
                           num(n) + " (or 0 for the outlet)");
        if (link == 0) ++outlets;
    }
    if (outlets != 1)
        fail(file, num(outlets) + " sub-basins drain to the outlet (link 0); exactly one must");
    for (int i = 1; i <= n; ++i) {
        int j = i;
        int hops = 0;
        while (table(j, col::link) != 0) {
            j = std::abs(static_cast<int>(table(j, col::link)));
            if (++hops > n) fail(file, "the links from sub-basin " + num(i) + " run in a cycle");
        }
    }
}

void write_geom_summary(const SubbasinTable& table) {
    static const rt::Format row("(2X,I3,4X,F8.1,4X,F5.1,4X,F5.1,4X,F6.3,4X,F15.5)");
    rt::Unit& u = rt::open(1, "GEOM");
    for (int i = 1; i <= table.count; ++i)
        rt::write_fmt(u, row,
                      {i, table.cumulated_area[i] * table.basin_area, table(i, col::surface_time) / 3600,
                       table(i, col::deep_time) / 3600, table(i, col::celerity), table(i, col::diffusivity)});
    rt::close(1);
}

}  // namespace rainrun
