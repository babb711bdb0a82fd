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

// What helps a profile that fails on the reach ending at section i when the
// bed falls along it; empty when it does not.
std::string reach_remedy(const Network& net, int i) {
    if (!(net.z[i - 1] > net.z[i])) return {};
    return "; the bed falls " + metres(net.z[i - 1] - net.z[i]) + " m over the " + metres(net.L[i]) +
           " m reach from section " + std::to_string(i - 1) + " to section " + std::to_string(i) +
           ": split it into shorter reaches by adding sections, or give the initial state in the data set "
           "(initial-state switch 1)";
}

// The profile is a subcritical backwater curve: at a section where its flow
// is critical or supercritical, or its level not above the bed, the curve
// runs away (levels of tens of metres) instead of failing. `down` is the
// section below i when i's level came from the energy balance of the reach
// between them, else 0: one balance over a long reach where the bed falls
// steeply finds no subcritical level at all, where shorter reaches do.
void check_profile_section(const Network& net, int i, int down) {
    const float h = net.H(1, i);
    const float q = net.Q(1, i);
    const float y = h - net.z[i];
    const std::string at = "initial level of section " + std::to_string(i) + " in the steady profile, ";
    std::string remedy = down > 0 ? reach_remedy(net, down) : std::string();
    if (remedy.empty()) remedy = kGiveInitialState;
    if (!(y > 0.0f)) {
        const auto [level, bed] = level_and_bed(h, net.z[i]);
        rt::stop_with_message(at + level + " m, is not above its bed " + bed + " m" + remedy);
    }
    // A section without width is accepted only where no reach of the profile
    // takes it (a crest element's last section), so it has no flow to test.
    if (net.bw[i] == 0.0f && net.m[i] == 0.0f) return;
    // Area and surface width of the trapezoid; AR is not asked, since a
    // section outside every reach (a crest element's) may have no bottom width.
    const float area = (net.m[i] * y + net.bw[i]) * y;
    const float top = net.bw[i] + 2.0f * net.m[i] * y;
    const float froude2 = q * q * top / (kG * area * area * area);
    if (!(froude2 < 1.0f))
        rt::stop_with_message(at + metres(h) + " m, makes the flow of " + rt::edit::bare(q) +
                              " m3/s there critical or supercritical (Froude number " +
                              rt::edit::bare(std::sqrt(froude2)) + "), which a backwater profile cannot hold" +
                              remedy);
}
}  // namespace

float CALDY(const Network& net, float hu, float hd, float qu, float qd, int i) {
    const float yd = hd - net.z[i];
    const float yu = hu - net.z[i - 1];
    const Section d = AR(net, yd, i);
    const Section u = AR(net, yu, i - 1);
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
    check_profile_section(net, e, 0);
    for (int i = e; i >= s + 1; --i) {
        const float qu = net.Q(1, i) - net.q[i] * net.L[i];
        net.H(1, i - 1) = net.H(1, i);
        const bool balanced = net.L[i] >= kShortestReach;
        if (balanced) {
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
                                                                 " passes") +
                                          reach_remedy(net, i));
            }
            net.H(1, i - 1) = hu;
        }
        net.Q(1, i - 1) = qu - net.P[i];
        check_profile_section(net, i - 1, balanced ? i : 0);
    }
}

}  // namespace chanflow
