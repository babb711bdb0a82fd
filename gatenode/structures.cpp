// The weir and gates of the gated node: their discharges each step, the log
// row of the .SIL file, and the reading and checks of their records.
#include "structures.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "rt/rt.hpp"

namespace gatenode {

namespace {

constexpr double kSqrt2gWeir = 4.429447174072266;  // sqrt(2 g), as the single-precision root
constexpr float kTwoG = 19.62f;                    // 2 g of the orifice law (m/s2)
constexpr double kWeirExponent = 1.5;
constexpr float kOpeningMargin = 0.01f;            // clamped gate kept this far below the depth (m)

// Orifice law of the gates; the root is taken in single precision.
double orifice(const Structure& s, double opening, float depth) {
    const float root = std::sqrt(kTwoG * depth);
    return s.rec.c1 * s.rec.c2 * opening * static_cast<double>(root);
}

std::string negative_depth(const char* what, int n, float depth) {
    std::string value = rt::edit::F(depth, 12, 4);
    value.erase(0, value.find_first_not_of(' '));
    return std::string("step ") + std::to_string(n) + ": negative control depth " + value + " m at the " + what +
           " (level below the bed)";
}

float take_depth(Structure& s, const NetworkAccess& net, int n, int section) {
    const float d = control_depth(net, n, section);
    s.depth[static_cast<std::size_t>(n)] = d;
    return d;
}

// Sluice and plain gate: orifice flow through the opening; a gate lifted
// clear of the water no longer narrows the flow, so the depth takes the
// opening's place. The discharge is then continuous at the opening, and
// raising a gate never lowers it.
std::string lifted_or_orifice(Structure& s, const char* what, int n, NetworkAccess& net) {
    const auto k = static_cast<std::size_t>(n);
    const float d = take_depth(s, net, n, s.rec.section - 1);
    if (d < 0.0f) return negative_depth(what, n, d);
    const double depth = static_cast<double>(d);
    s.discharge[k] = orifice(s, depth > s.opening[k] ? s.opening[k] : depth, d);
    net.set_boundary_value(s.rec.boundary, n, static_cast<float>(-s.discharge[k]));
    return {};
}

void running_volume(Structure& s, int n, float dt) {
    const auto k = static_cast<std::size_t>(n);
    const double step = static_cast<double>(dt);
    if (n == 1) {
        s.volume[1] = step * s.discharge[1];
    } else {
        s.volume[k] = s.volume[k - 1] + (s.discharge[k] + s.discharge[k - 1]) * step / 2.0;
    }
}

}  // namespace

float control_depth(const NetworkAccess& net, int n, int s) {
    const float z = net.bed(s);
    if (n == 1) return net.level(1, s) - z;
    return ((net.level(n, s) - z) + (net.level(n - 1, s) - z)) / 2.0f;
}

std::string drive_structures(int n, float dt, NetworkAccess& net, StructureState& st) {
    const auto k = static_cast<std::size_t>(n);

    if (st.on(kWeirSimulated)) {
        Structure& w = st.weir;
        const float d = take_depth(w, net, n, w.rec.section);
        if (static_cast<double>(d) > w.rec.crest) {
            w.discharge[k] = w.rec.c1 * w.rec.c2 * std::pow(static_cast<double>(d) - w.rec.crest, kWeirExponent) *
                             kSqrt2gWeir;
            net.set_boundary_value(w.rec.boundary, n, static_cast<float>(-w.discharge[k]));
        } else {
            net.set_boundary_value(w.rec.boundary, n, 0.0f);
        }
    }

    if (st.on(kSluiceSimulated))
        if (std::string f = lifted_or_orifice(st.sluice, "sluice gate", n, net); !f.empty()) return f;

    if (st.on(kClamped)) {
        Structure& c = st.clamped;
        const float d = take_depth(c, net, n, c.rec.section - 1);
        if (d < 0.0f) return negative_depth("clamped gate", n, d);
        // The lowered opening holds for this step only.
        if (static_cast<double>(d) <= c.opening[k]) c.opening[k] = static_cast<double>(d - kOpeningMargin);
        c.discharge[k] = orifice(c, c.opening[k], d);
        net.set_boundary_value(c.rec.boundary, n, static_cast<float>(-c.discharge[k]));
    }

    if (st.on(kPlain))
        if (std::string f = lifted_or_orifice(st.plain, "plain gate", n, net); !f.empty()) return f;

    if (st.on(kWeirSimulated)) running_volume(st.weir, n, dt);
    if (st.on(kSluiceSimulated)) running_volume(st.sluice, n, dt);
    if (st.on(kClamped)) running_volume(st.clamped, n, dt);
    return {};
}

LogRow log_row(int n, const NetworkAccess& net, const StructureState& st) {
    const auto k = static_cast<std::size_t>(n);
    const int g = st.sluice.rec.section;
    const float depth = net.level(n, g) - net.bed(g);
    // Tables of structures that are not simulated stay zero.
    return {static_cast<double>(depth), st.sluice.discharge[k], st.sluice.volume[k], st.clamped.discharge[k],
            st.clamped.volume[k]};
}

// A long run's volume drops decimals rather than fill its field with
// asterisks; the columns never move.
std::string format_log_row(const LogRow& r) {
    std::string s;
    for (double x : r) {
        s += ' ';
        rt::edit::append_F_fit(s, x, 10, 3);
    }
    return s;
}

void write_log_row(rt::Unit& log, const LogRow& r) { log.write_record(format_log_row(r)); }

void check_structures(const StructureState& st, const NetworkFacts& net) {
    auto fail = [&net](const std::string& m) { rt::stop_with_message("data set \"" + net.file + "\": " + m); };
    if (st.on(kWeirSimulated) && !st.on(kWeirRecord))
        fail("the overflow weir is simulated (switch 1) but its record is absent (switch 2 is not 1)");
    if (st.on(kSluiceSimulated) && !st.on(kSluiceRecord))
        fail("the sluice gate is simulated (switch 3) but its record is absent (switch 4 is not 1)");
    if (!st.on(kSluiceRecord))
        fail("the sluice gate record is missing (switch 4 is not 1): the structure log needs its section");

    auto check = [&](const Structure& s, const char* what, int min_section, bool uses_boundary) {
        const int i = s.rec.section;
        if (i < min_section || i > net.sections)
            fail(std::string(what) + " section " + std::to_string(i) + " is outside " + std::to_string(min_section) +
                 " .. " + std::to_string(net.sections));
        if (!uses_boundary) return;
        const int b = s.rec.boundary;
        if (b < 1 || b > net.boundaries)
            fail(std::string(what) + " boundary " + std::to_string(b) + " is outside 1 .. " +
                 std::to_string(net.boundaries));
        if (net.variable(b) != 1)
            fail(std::string(what) + " boundary " + std::to_string(b) +
                 " is not a discharge boundary (variable " + std::to_string(net.variable(b)) + ", must be 1)");
    };
    // Gates take their depth at the section before their own.
    if (st.on(kWeirSimulated)) check(st.weir, "overflow weir", 1, true);
    check(st.sluice, "sluice gate", 2, st.on(kSluiceSimulated));
    if (st.on(kClamped)) check(st.clamped, "clamped gate", 2, true);
    if (st.on(kPlain)) check(st.plain, "plain gate", 2, true);
}

void read_switches(rt::Unit& dataset, StructureState& st) {
    rt::read_list(dataset, {std::span<int>(st.switches.data() + 1, 6)});
}

void read_opening_file(int unit, const std::string& name, const char* what, int nsteps, Structure& s) {
    rt::Unit& u = rt::open(unit, name);
    for (int r = 0; r < 3; ++r) rt::skip_record(u);
    rt::Text<80> label;
    // A value the read leaves alone keeps this pattern; no number read from a
    // record has it, not even a NaN.
    constexpr std::uint64_t kUnset = 0x7ff80000deadbeefull;
    double opening = std::bit_cast<double>(kUnset);
    rt::read(u, label, opening);
    const std::string at =
        "opening file \"" + std::string(rt::trim_right(name)) + "\", record " + std::to_string(u.records_read()) + ": ";
    if (std::bit_cast<std::uint64_t>(opening) == kUnset)
        rt::stop_with_message(at + "no value after the label (a label holding \"/\" must be quoted)");
    // A negative opening turns the orifice law round: water would flow in
    // through a closed gate.
    if (!(opening >= 0.0))
        rt::stop_with_message(at + what + " opening " + rt::edit::bare(opening) + " m" +
                              (std::isnan(opening) ? " is not a number" : " is below 0"));
    for (int n = 1; n <= nsteps; ++n) s.opening[static_cast<std::size_t>(n)] = opening;
    rt::close(unit);
}

void read_structure_records(rt::Unit& ds, rt::Unit& report, const std::string& stem, int nsteps,
                            StructureState& st) {
    auto name = [&](const char* ext) { return rt::fit(stem + ext, 80); };
    if (st.on(kWeirRecord)) {
        StructureRecord& r = st.weir.rec;
        rt::read(ds, r.c1, r.c2, r.crest, r.section, r.boundary);
        rt::write(report, "Caratteristiche sfioratore");
        rt::write(report, r.c1, r.c2, r.crest, r.section, r.boundary);
    }
    if (st.on(kSluiceRecord)) {
        StructureRecord& r = st.sluice.rec;
        rt::read(ds, r.c1, r.c2, r.section, r.boundary);
        rt::write(report, "Caratteristiche paratoia");
        rt::write(report, r.c1, r.c2, r.section, r.boundary);
        read_opening_file(11, name(".PAR"), "sluice gate", nsteps, st.sluice);
    }
    auto third_or_fourth = [&](Structure& s, int unit, const char* ext, const char* what) {
        StructureRecord& r = s.rec;
        rt::read(ds, r.c1, r.c2, r.section, r.boundary, r.extra1, r.extra2);
        rt::write(report, r.c1, r.c2, r.section, r.boundary, r.extra1, r.extra2);
        read_opening_file(unit, name(ext), what, nsteps, s);
    };
    if (st.on(kClamped)) third_or_fourth(st.clamped, 12, ".SIM", "clamped gate");
    if (st.on(kPlain)) third_or_fourth(st.plain, 13, ".SIF", "plain gate");
}

}  // namespace gatenode
