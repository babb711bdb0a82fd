// Initial steady profile: the backwater curve of a channel, computed reach by
// reach upstream from its last section.
#include <cmath>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {
constexpr float kFourThirds = 1.3333334f;
constexpr float kThirteenThirds = 4.3333335f;
constexpr float kTolerance = 1.0e-4f;
// A profile that has not settled after this many halved corrections is near
// critical flow, where the correction's denominator vanishes.
constexpr int kMaxPasses = 10000;

// The profile is a subcritical backwater curve: at a section where its flow
// is critical or supercritical, or its level not above the bed, the curve
// runs away (levels of tens of metres) instead of failing.
void check_profile_section(const Network& net, int i) {
    const float h = net.H(1, i);
    const float q = net.Q(1, i);
    const float y = h - net.z[i];
    const std::string at = "initial level of section " + std::to_string(i) + " in the steady profile, ";
    if (!(y > 0.0f)) {
        const auto [level, bed] = level_and_bed(h, net.z[i]);
        rt::stop_with_message(at + level + " m, is not above its bed " + bed + " m" + kGiveInitialState);
    }
    // Area and surface width of the trapezoid; AR is not asked, since a
    // section outside every reach (a crest element's) may have no bottom width.
    const float area = (net.m[i] * y + net.bw[i]) * y;
    const float top = net.bw[i] + 2.0f * net.m[i] * y;
    const float froude2 = q * q * top / (kG * area * area * area);
    if (!(froude2 < 1.0f))
        rt::stop_with_message(at + metres(h) + " m, makes the flow of " + rt::edit::bare(q) +
                              " m3/s there critical or supercritical (Froude number " +
                              rt::edit::bare(std::sqrt(froude2)) + "), which a backwater profile cannot hold" +
                              kGiveInitialState);
}
}  // namespace

float CALDY(const Network& net, float hu, float hd, float qu, float qd, int i) {
    const float yd = hd - net.z[i];
    const float yu = hu - net.z[i - 1];
    const Section d = AR(yd, net.bw[i], net.m[i]);
    const Section u = AR(yu, net.bw[i - 1], net.m[i - 1]);
    const float qm = (qd + qu) / 2.0f;
    const float am = (d.area + u.area) / 2.0f;
    const float rm = (d.radius + u.radius) / 2.0f;
    const float bm = (net.bw[i] + net.bw[i - 1]) / 2.0f;
    const float gm = (net.gamma[i] + net.gamma[i - 1]) / 2.0f;
    const float k = 87.0f * std::pow(rm, kThird) / (std::sqrt(rm) + gm);
    const float dh = hu - hd;
    const float vd = qd / d.area;
    const float vu = qu / u.area;
    const float dv = (vd * vd - vu * vu) / kTwoG;
    const float fq = qm / (k * am);
    const float sf = fq * fq * net.L[i] / std::pow(rm, kFourThirds);
    const float qb = qu / net.bw[i - 1];
    const float fr2 = qb * qb / (yu * yu * yu * kG);
    const float qk = qm / (k * bm);
    const float dsf = std::pow(2.0f / (yd + yu), kThirteenThirds) * (qk * qk) * net.L[i] * 5.0f / 3.0f;
    return (dh - dv - sf) / (fr2 - 1.0f - dsf);
}

void PERM(Network& net, int s, int e) {
    check_profile_section(net, e);
    for (int i = e; i >= s + 1; --i) {
        const float qu = net.Q(1, i) - net.q[i] * net.L[i];
        net.H(1, i - 1) = net.H(1, i);
        if (net.L[i] >= kTolerance) {
            float hu = net.z[i - 1] - net.z[i] + net.H(1, i);
            for (int pass = 1;; ++pass) {
                const float dy = CALDY(net, hu, net.H(1, i), qu, net.Q(1, i), i);
                const float rel = dy / (hu - net.z[i - 1]);
                hu = hu + dy / 2.0f;
                if (std::fabs(rel) <= kTolerance) break;
                if (std::isnan(rel) || pass >= kMaxPasses)
                    rt::stop_with_message("steady profile of the reach from section " + std::to_string(i - 1) +
                                          " to section " + std::to_string(i) +
                                          (std::isnan(rel) ? ": the level correction is not a number"
                                                           : ": no convergence in " + std::to_string(kMaxPasses) +
                                                                 " passes"));
            }
            net.H(1, i - 1) = hu;
        }
        net.Q(1, i - 1) = qu - net.P[i];
        check_profile_section(net, i - 1);
    }
}

}  // namespace chanflow
