// Crest element: equal levels while the drop is drowned, critical flow over
// the crest while it runs free.
#include <cmath>
#include <utility>

#include "routines.hpp"

namespace chanflow {

namespace {
constexpr float kMinDischarge = 1.0e-4f;
}  // namespace

std::array<float, 5> COEFF2(const Network& net, int e, int n) {
    const bool drop = net.z[e] < net.z[e - 1];
    // Runs reach this with drops only (the data-set check refuses the rest);
    // the routine still gives both roles.
    const int c = drop ? e - 1 : e;  // crest: the higher bed, the last section on equal beds
    const int d = drop ? e : e - 1;
    const float y = net.H(n, c) - net.z[c];
    const float w = (net.m[c] * y + net.bw[c]) * y / y;
    const float qn = net.Q(n, c);
    const float ec = 1.5f * std::pow(qn * qn / (w * w * kG), kThird);
    std::array<float, 5> r{};
    if (net.H(n, d) - net.z[c] >= ec) {
        r = {1.0f, -1.0f, 0.0f, 0.0f, 0.0f};  // drowned: equal levels
    } else {
        const float qc = qn >= kMinDischarge ? qn : kMinDischarge;
        r = {1.0f, 0.0f, -1.5f / std::pow(w * w * kG * qc, kThird), 0.0f, net.z[c]};
    }
    if (!drop) {
        std::swap(r[0], r[1]);
        std::swap(r[2], r[3]);
    }
    return r;
}

}  // namespace chanflow
