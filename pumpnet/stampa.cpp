// Results of one run: the four files of every output reach and one block of
// the section series, which gathers all runs of the program.
#include <algorithm>
#include <string>
#include <vector>

#include "routines.hpp"
#include "run.hpp"

namespace pumpnet {

namespace {

constexpr int kFroudeUnit = 1;
constexpr int kDistanceUnit = 2;
constexpr int kLevelUnit = 7;
constexpr int kDischargeUnit = 8;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

void write_values(rt::Unit& u, const std::vector<double>& v) {
    static const rt::Format layout("(100(E9.3,1X))");
    rt::write_fmt(u, layout, {std::span<const double>(v)});
}

// Squared Froude number of a rectangle of the section's bottom width; a dry
// section (no depth or no width) has none: 0.
double froude2(const Tables& t, int level, int i) {
    const double b = t.sec[at(i)][kWidth];
    const double area = (t.H(level, i) - t.sec[at(i)][kBed]) * b;
    const double den = kG * (area * area * area);  // g times the cubed area
    if (den == 0.0) return 0.0;
    return t.Q(level, i) * t.Q(level, i) * b / den;
}

// A row of the section series: each value in 16 characters with up to 4
// decimals (fewer when it needs them to fit), then 2 blanks, 23 to a record.
void write_row(rt::Unit& u, const std::vector<double>& v) {
    constexpr std::size_t kPerRecord = 23;
    std::string record;
    for (std::size_t j = 0; j < v.size(); ++j) {
        rt::edit::append_F_fit(record, v[j], 16, 4);
        record += "  ";
        if ((j + 1) % kPerRecord == 0 || j + 1 == v.size()) {
            u.write_record(record);
            record.clear();
        }
    }
}

void write_reach(const Config& c, const Tables& t, int r) {
    const int w = static_cast<int>(t.w[at(r)]);
    const int first = r == 1 ? w : w + 1;
    const int end = static_cast<int>(t.w[at(r + 1)]);
    rt::Unit& frd = rt::open_replace(kFroudeUnit, reach_name(c, r, ".FRD"));
    rt::Unit& ext = rt::open_replace(kDistanceUnit, reach_name(c, r, ".EXT"));
    rt::Unit& liv = rt::open_replace(kLevelUnit, reach_name(c, r, ".LIV"));
    rt::Unit& prt = rt::open_replace(kDischargeUnit, reach_name(c, r, ".PRT"));
    std::vector<double> v;
    for (int level = 1; level <= t.nsteps; ++level) {
        v.clear();
        for (int i = first; i <= end; ++i) v.push_back(t.Q(level, i));
        write_values(prt, v);
        v.clear();
        for (int i = first; i <= end; ++i) v.push_back(t.H(level, i));
        write_values(liv, v);
        v.clear();
        for (int i = w; i <= end; ++i) v.push_back(froude2(t, level, i));
        write_values(frd, v);
    }
    double d = 0.0;
    for (int i = w; i <= end; ++i) {
        d += t.sec[at(i)][kLength];
        write_values(ext, {d});
    }
    rt::close(kDischargeUnit);
    rt::close(kLevelUnit);
}

}  // namespace

void STAMPA(Config& c, const Tables& t) {
    for (int r = 1; r <= t.nw - 2; ++r) write_reach(c, t, r);

    const std::string name = section_series_name(c.s);
    rt::Unit* sez = nullptr;
    if (c.isim == 1) {
        sez = &rt::open_replace(kSeriesUnit, name);
        rt::write(*sez, "Stampa delle Portate e Livelli per le sezioni:");
        rt::write_list(*sez, {std::span<const int>(t.print).subspan(1, at(t.nstampa))});
        sez->write_record("Intervallo temporale (s): " + rt::edit::F_fit(t.dtprint, 9, 3));
        c.section_time = 0.0;
    } else {
        sez = &rt::open(kSeriesUnit, name);
        std::string record;
        while (sez->next_record(record) == rt::IoStatus::ok) {
        }
    }
    const int k = output_every(t);
    int d = k - 1;
    std::vector<double> v;
    for (int level = 1; level <= t.nsteps; ++level) {
        if (d == 0) {
            c.section_time += t.dtprint / 60.0;
            v.assign(1, c.section_time);
            for (int p = 1; p <= t.nstampa; ++p) {
                v.push_back(t.Q(level, t.print[at(p)]));
                v.push_back(t.H(level, t.print[at(p)]));
            }
            write_row(*sez, v);
            d = k;
        }
        --d;
    }
    static const rt::Format block_end("('-9999     -9999     -9999    -9999')");
    rt::write_fmt(*sez, block_end, {});
    rt::close(kSeriesUnit);
}

}  // namespace pumpnet
