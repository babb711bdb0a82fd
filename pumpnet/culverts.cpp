// Culverts: from the levels just beyond the two ends, one of six flow types
// is chosen and its discharge law gives the culvert discharge, which the
// boundary condition numbered as the culvert's channel imposes on the step.
#include <cmath>
#include <string>
#include <utility>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace pumpnet {

namespace {
// Single-precision constants as the model widens them.
constexpr double kN = 0.02979999966919422;   // Manning roughness
constexpr double kTwoG = 2.0 * kG;
constexpr double kThird = 0.3333333432674408;
constexpr double kRoughness = 9.999999747378752e-05;  // m, friction term
constexpr double kColebrook = 3.7100000381469727;
constexpr double kRatio = 0.03999999910593033;  // fixed ratio of types 4, 5/6 and 6
constexpr double kSearchTolerance = 0.0010000000474974513;
constexpr double kTolerance = 0.009999999776482582;  // iterations, and the cap's margin
constexpr double kCd0 = 0.8999999761581421;
constexpr double kCd1 = 0.4000000059604645;
constexpr double kCd2 = 0.20000000298023224;
constexpr double kStart1 = 0.1679999977350235;  // start of the type-2 depth
constexpr double kStart2 = 0.029999999329447746;
constexpr double kStart2Rate = 5.670000076293945;
constexpr double kHandOver = 14.5;
constexpr int kHandOverPasses = 1000;

// The iterations of types 2 and 3 settle only when two estimates agree: they
// are bounded so that a step always ends.
constexpr int kMaxPasses = 100000;
constexpr int kMaxBisections = 200;

struct Geometry {
    double length;  // m
    double width;   // m
    double slope;   // bed slope
    double z1;      // bed level at the first section (m)
    double z2;      // bed level at the last section (m)
    double height;  // m
};

[[noreturn]] void give_up(int channel, int n, const std::string& what) {
    rt::stop_with_message("culvert of channel " + std::to_string(channel) + " at step " + std::to_string(n) + ": " +
                          what);
}

// Friction head of the discharge estimate q.
double friction_head(double q, double length) { return (kN * q) * (kN * q) * length; }

// Wide-culvert contraction term shared by types 4 and 6.
double c4_coefficient() {
    const double r = kRatio;
    return 1.3010426069826053e-12 * (r * r * r) + ((2.125 * r + 0.8399999737739563) - 8.037513732910156 * (r * r));
}

// Limiting relative length of types 5 and 6, by bisection on 0..2000.
double limiting_length(double slope, int channel, int n) {
    double a = 0.0;
    double b = 2000.0;
    for (int pass = 1;; ++pass) {
        if (pass > kMaxBisections)
            give_up(channel, n,
                    "no limiting relative length between 0 and 2000 separates flow types 5 and 6 for its bed slope");
        const double m = (a + b) / 2.0;
        const double fa = TYPE5O6(kRatio, a, slope);
        const double fm = TYPE5O6(kRatio, m, slope);
        if (fa * fm < 0.0)
            b = m;
        else
            a = m;
        if (!(std::fabs(fa) > kSearchTolerance)) return a;  // also on a value that is not a number
    }
}

}  // namespace

double free_inlet_discharge(double width, double cd, double energy) {
    // Energy at or below the invert passes nothing (and keeps the power real).
    if (!(energy > 0.0)) return 0.0;
    const double cd2 = cd * cd;
    const double dc = 2.0 * cd2 * energy / (1.0 + 2.0 * cd2);
    return width * std::sqrt(kG) * std::pow(dc, 1.5);
}

CulvertFlow culvert_flow(const Tables& t, int i1, int i2, int n, int channel) {
    const Geometry g{t.sec[i1][kLength], t.sec[i1][kWidth], t.sec[i1][kSlope],
                     t.sec[i1][kBed],    t.sec[i2][kBed],   t.sec[i1][kCrest]};
    const double d = g.height;
    const double zout = g.z1 < g.z2 ? g.z1 : g.z2;
    const double qbefore = t.Q(n, i1 - 1);
    const double yc = std::pow(qbefore * qbefore / (d * d * kG), kThird);
    const double rf = -2.0 * std::log10(kRoughness / (kColebrook * (d + g.z1) / 2.0));
    const double c = std::sqrt(8.0 * kG) * rf;
    const double sc = (2.0 * yc + g.width) * kG / (c * c * g.width);
    const double hc = g.slope * g.length + yc + g.z1;
    const double phi = g.length / (rf * rf * d);

    double h1 = t.H(n, i1 - 1);
    double h4 = t.H(n, i2 + 1);
    double sign = 1.0;
    if (h1 < h4) {
        std::swap(h1, h4);
        sign = -1.0;
    }
    const double r1 = (h1 - zout) / d;
    const double r4 = h4 / d;
    const double r4c = h4 / hc;
    const double rz = h1 / zout;
    const double lambda = g.length / d;

    CulvertFlow f;
    int type = 0;
    if (g.slope >= sc && r1 < 1.5 && r4c < 1.0) type = 1;
    if (g.slope < sc && r1 < 1.5 && r4c < 1.0) type = 2;
    if (r4 > 1.0 && r1 < 1.5 && r4c >= 1.0) type = 3;
    if (r1 >= 1.0 && r4 > 1.0) type = 4;
    if (r1 >= 1.5 && r4 <= 1.0) type = limiting_length(g.slope, channel, n) > lambda ? 6 : 5;
    if (type == 0) {
        f.unclassified = true;
        type = 1;
    }

    // Bed level at the end the water enters by.
    const double zin = sign < 0.0 ? g.z2 : g.z1;
    const double cd = kCd0 - (r1 - kCd1) * std::log10(1.0 + kCd2 * r1);
    double qn = 0.0;
    int passes = 0;
    auto count_pass = [&] {
        if (++passes > kMaxPasses)
            give_up(channel, n,
                    "the discharge of flow type " + std::to_string(type) + " does not settle within " +
                        std::to_string(kMaxPasses) + " passes");
    };
    if (type == 2) {
        // The level h1 enters as a level here, without a bed level taken off.
        const double y2 = (cd / 2.0 + kStart1) - kStart2;
        double q = kStart2Rate * d * y2;
        double dq = kTolerance;
        for (int k = 1; dq >= kTolerance; ++k) {
            count_pass();
            const double v2 = q / (h1 * d);
            const double e = h1 + v2 * v2 / kTwoG - 2.0 * friction_head(q, g.length) - y2;
            qn = y2 * d * cd * std::sqrt(kTwoG * e);
            dq = std::fabs(q - qn);
            q = qn;
            if (k > kHandOverPasses && kHandOver * (kN * kN) * y2 / (((2.0 * y2 + d) / y2) * d) >= g.slope) {
                type = 1;
                break;
            }
        }
    }
    if (type == 1) qn = free_inlet_discharge(g.width, cd, h1 - zin);
    if (type == 3) {
        const double depth = h1 - zout;
        double q = 0.949999988079071 * h1 * d * std::sqrt(kTwoG * (h1 - h4));
        double dq = 0.05000000074505806;
        while (dq >= kTolerance) {
            count_pass();
            const double z = q * q / (kTwoG * (d * d) * (depth * depth * depth) * cd);
            const double yr = (0.07129162549972534 * z + 0.11225351691246033) -
                              0.23814831674098969 / (std::pow(z, -7.673170566558838) + 0.2620347738265991);
            const double y3 = depth * yr;
            const double v3 = q / (y3 * d);
            const double e = (h1 - h4) + (1.0 - phi) * (v3 * v3) / kTwoG - friction_head(q, g.length);
            qn = y3 * d * cd * std::sqrt(kTwoG * e);
            dq = std::fabs(q - qn);
            q = qn;
        }
    } else if (type == 4) {
        const double c4 = c4_coefficient();
        const double rh = g.width * d / (2.0 * g.width + d);
        qn = g.width * d * c4 *
             std::sqrt(kTwoG * (h1 - h4) / (29.0 * (c4 * c4) * (kN * kN) * g.length / rh + 1.0));
    } else if (type == 5) {
        const double c5 = 0.6744269728660583 - 0.6325820088386536 / (std::pow(r1, 2.3252370357513428) + 1.065788984298706);
        qn = h1 * d * c5 * std::sqrt(kTwoG * (h1 - zout));
    } else if (type == 6) {
        const double c4 = c4_coefficient();
        const double k6 = 101.5401840209961 - 999.997802734375 / (std::pow(rz, 0.41431015729904175) + 9.053031921386719);
        const double rh6 = g.width * d / (2.0 * g.width + 2.0 * d);
        const double gg = 29.0 * (kN * kN) * g.length / rh6;
        const double c6 = (0.6570000052452087 * c4 - 0.2669999897480011) +
                          (3.930000066757202 - 2.0 * c4) / ((gg + 5.958162784576416) - 4.570145130157471 * c4);
        qn = k6 * c6 * g.width * std::pow(d, 1.5);
    }

    // The cap is taken in the direction of flow, so that a reverse flow is
    // limited by what arrives from downstream, not raised to it.
    double qc = sign * qn;
    const double qup = sign < 0.0 ? t.Q(n, i2 + 1) : t.Q(n, i1 - 1);
    if (sign * qup + kTolerance < sign * qc) qc = qup;
    f.type = type;
    f.discharge = qc;
    return f;
}

double CULVERTS(Tables& t, int i1, int i2, int j) {
    const int n = t.n;
    const CulvertFlow f = culvert_flow(t, i1, i2, n, j);
    rt::Unit& con = rt::console();
    if (f.unclassified) rt::write(con, "N.D.");
    // Outside the laws' range (a level below the culvert's lowest bed, a
    // negative energy difference, a zero height) no discharge exists: stop
    // here rather than impose it on the network.
    if (!std::isfinite(f.discharge))
        give_up(j, n, "flow type " + std::to_string(f.type) +
                          " gives no finite discharge; check its height, its bed levels and the levels on both sides");
    t.V(j, n) = f.discharge;
    if (f.type != t.culvert_type) {
        rt::write(con, "Tipo deflusso:", f.type, "        dal passo temp.:", n);
        t.culvert_type = f.type;
    }
    return f.discharge;
}

}  // namespace pumpnet
