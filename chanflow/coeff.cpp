// Transfer coefficients of an ordinary channel, composed reach by reach from
// its first section by the box scheme, and the measure of their growth.
#include <algorithm>
#include <cmath>

#include "routines.hpp"

namespace chanflow {

// T at s starts as the identity. For each reach u→i, p1..p6 express section i's level and
// discharge through those of u, using time level n values. Multiplying them into T of u keeps T at
// i relative to the first section s, which CARVAR uses for the interior sections.
void COEFF(Network& net, int s, int e, int n, float dt) {
    net.T1[s] = 1.0f;
    net.T2[s] = 0.0f;
    net.T3[s] = 0.0f;
    net.T4[s] = 0.0f;
    net.T5[s] = 1.0f;
    net.T6[s] = 0.0f;
    float y_up = net.H(n, s) - net.z[s];
    for (int i = s + 1; i <= e; ++i) {
        const int u = i - 1;
        const float len = net.L[i];
        const Section su = AR(net, y_up, u);
        const float y = net.H(n, i) - net.z[i];
        const Section sd = AR(net, y, i);
        const float am = (sd.area + su.area) / 2.0f;
        float rm = (sd.radius + su.radius) / 2.0f;
        // A negative mean radius is replaced by 1 so that the square roots below stay defined.
        if (rm < 0.0f) rm = 1.0f;
        const float sum = net.Q(n, i) + net.Q(n, u);
        const float ca = len / (am * kTwoG * dt);
        const float cb = sum / (am * am * kG);
        // Bazin's form of the Chézy coefficient. For example, rm=1 and gamma=1.3 give 87/2.3 ≈
        // 37.8.
        const float c = 87.0f * std::sqrt(rm) / (std::sqrt(rm) + net.gamma[i]);
        const float cr = std::fabs(sum) * len / (c * c * 4.0f * (am * am) * rm);
        const float cq = sum * net.q[i] * len / (am * am * kTwoG);
        const float cw = (2.0f * net.m[u] * y_up + net.bw[i] + net.bw[u] + 2.0f * net.m[i] * y) * len / (4.0f * dt);
        const float cl = net.q[i] * len;
        const float e1 = ca + cb + cr;
        const float e2 = ca - cb + cr;
        const float rmom = (net.Q(n, u) + net.Q(n, i)) * ca + cq;
        const float rcon = (net.H(n, i) + net.H(n, u)) * cw + cl;
        const float d = 1.0f - e1 * cw;
        const float p1 = (e1 * cw + 1.0f) / d;
        const float p2 = -(e1 + e2) / d;
        const float p3 = (rmom - e1 * rcon) / d;
        const float p4 = -(2.0f * cw) / d;
        const float p5 = (e2 * cw + 1.0f) / d;
        const float p6 = (rcon - cw * rmom) / d;
        const float t1 = net.T1[u], t2 = net.T2[u], t3 = net.T3[u];
        const float t4 = net.T4[u], t5 = net.T5[u], t6 = net.T6[u];
        // T_i = P·T_u: the offsets T3 and T6 gain p3 and p6 on top of the composed terms.
        net.T1[i] = p1 * t1 + p2 * t4;
        net.T2[i] = p1 * t2 + p2 * t5;
        net.T3[i] = p1 * t3 + p2 * t6 + p3;
        net.T4[i] = p4 * t1 + p5 * t4;
        net.T5[i] = p4 * t2 + p5 * t5;
        net.T6[i] = p4 * t3 + p5 * t6 + p6;
        y_up = y;
    }
}

// Only the multipliers count, not the offsets T3 and T6. Section s holds the identity, so after
// COEFF the result is at least 1.
float transfer_growth(const Network& net, int s, int e) {
    float g = 0.0f;
    for (int i = s; i <= e; ++i)
        for (const float t : {net.T1[i], net.T2[i], net.T4[i], net.T5[i]}) g = std::max(g, std::fabs(t));
    return g;
}

}  // namespace chanflow
