// Builders of small in-memory networks and a reference factorisation for the
// tests of the flow model's numerics.
#pragma once

#include <cmath>
#include <vector>

#include "network.hpp"

namespace cftest {

struct ChannelData {
    int sections = 2;
    float length = 100.0f;  // of each reach
    float width = 5.0f;
    float slope_side = 1.5f;
    float bed_first = 0.0f;  // bed level of the first section
    float bed_drop = 0.0f;   // per reach
    float gamma = 1.3f;
    float inflow = 0.0f;     // distributed, per metre
    int kind = 0;
};

// Channels, nodes and boundaries as the data set would give them; the state
// and the system are sized for nsteps steps.
inline chanflow::Network build(const std::vector<ChannelData>& channels, const std::vector<chanflow::Node>& nodes,
                               const std::vector<chanflow::Boundary>& boundaries, int nsteps, float dt) {
    chanflow::Network net;
    net.nr = static_cast<int>(channels.size());
    net.ntronco = net.nr;
    net.nj = static_cast<int>(nodes.size());
    net.nbc = static_cast<int>(boundaries.size());
    net.nsteps = nsteps;
    net.dt = dt;
    net.size_channels();
    for (int r = 1; r <= net.nr; ++r) {
        net.last[r] = net.last[r - 1] + channels[r - 1].sections;
        net.kind[r] = channels[r - 1].kind;
    }
    net.size_sections();
    for (int r = 1; r <= net.nr; ++r) {
        const ChannelData& c = channels[r - 1];
        for (int i = net.first(r), j = 0; i <= net.last[r]; ++i, ++j) {
            net.L[i] = j == 0 ? 0.0f : c.length;
            net.bw[i] = c.width;
            net.m[i] = c.slope_side;
            net.z[i] = c.bed_first - c.bed_drop * static_cast<float>(j);
            net.q[i] = j == 0 ? 0.0f : c.inflow;
            net.gamma[i] = c.gamma;
        }
    }
    net.size_nodes();
    for (int k = 1; k <= net.nj; ++k) net.nodes[k] = nodes[k - 1];
    net.size_boundaries();
    for (int b = 1; b <= net.nbc; ++b) net.boundaries[b] = boundaries[b - 1];
    net.size_state();
    net.size_system();
    return net;
}

inline chanflow::Boundary level_at_last(int channel) { return {channel, 0, 0, 0, 0}; }
inline chanflow::Boundary level_at_first(int channel) { return {channel, 0, 1, 0, 0}; }
inline chanflow::Boundary discharge_at_last(int channel) { return {channel, 1, 0, 0, 0}; }
inline chanflow::Boundary discharge_at_first(int channel) { return {channel, 1, 1, 0, 0}; }

// Normal depth of a trapezoidal channel with Bazin's coefficient, in double.
inline double normal_depth(double q, double b, double m, double gamma, double slope) {
    double lo = 1e-3, hi = 20.0;
    for (int k = 0; k < 200; ++k) {
        const double y = 0.5 * (lo + hi);
        const double a = (m * y + b) * y;
        const double r = a / (b + 2.0 * y * std::sqrt(m * m + 1.0));
        const double c = 87.0 * std::sqrt(r) / (std::sqrt(r) + gamma);
        (a * c * std::sqrt(r * slope) > q ? hi : lo) = y;
    }
    return 0.5 * (lo + hi);
}

// Trapezoid area in double, for volumes.
inline double area(double y, double b, double m) { return (m * y + b) * y; }

// Stored volume of the network at time level t (exact trapezoid areas).
inline double volume(const chanflow::Network& net, int t) {
    double v = 0.0;
    for (int r = 1; r <= net.nr; ++r)
        for (int i = net.first(r) + 1; i <= net.last[r]; ++i)
            v += net.L[i] * 0.5 *
                 (area(net.H(t, i) - net.z[i], net.bw[i], net.m[i]) +
                  area(net.H(t, i - 1) - net.z[i - 1], net.bw[i - 1], net.m[i - 1]));
    return v;
}

// The factorisation written row by row, in its classic order: the
// production code must agree with it bit for bit.
inline void reference_lu(chanflow::LinearSystem& s) {
    const int n = s.n;
    auto less = [](float sum, double x, double y) { return static_cast<float>(static_cast<double>(sum) - x * y); };
    std::vector<float> vv(n + 1);
    std::vector<int> indx(n + 1);
    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        for (int j = 1; j <= n; ++j)
            if (std::fabs(s.A(i, j)) > big) big = static_cast<float>(std::fabs(s.A(i, j)));
        if (big == 0.0f) big = 1.0f;
        vv[i] = 1.0f / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            float sum = static_cast<float>(s.A(i, j));
            for (int k = 1; k < i; ++k) sum = less(sum, s.A(i, k), s.A(k, j));
            s.A(i, j) = sum;
        }
        float aamax = 0.0f;
        int imax = n;  // no figure comparable (NaN): the last row
        for (int i = j; i <= n; ++i) {
            float sum = static_cast<float>(s.A(i, j));
            for (int k = 1; k < j; ++k) sum = less(sum, s.A(i, k), s.A(k, j));
            s.A(i, j) = sum;
            const float dum = vv[i] * std::fabs(sum);
            if (dum >= aamax) {
                imax = i;
                aamax = dum;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k) {
                const float dum = static_cast<float>(s.A(imax, k));
                s.A(imax, k) = s.A(j, k);
                s.A(j, k) = dum;
            }
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        if (s.A(j, j) == 0.0) s.A(j, j) = 1.0e-20f;
        if (j != n) {
            const float dum = static_cast<float>(1.0 / s.A(j, j));
            for (int i = j + 1; i <= n; ++i) s.A(i, j) = s.A(i, j) * dum;
        }
    }
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ll = indx[i];
        float sum = static_cast<float>(s.B(ll));
        s.B(ll) = s.B(i);
        if (ii != 0) {
            for (int k = ii; k < i; ++k) sum = less(sum, s.A(i, k), s.B(k));
        } else if (sum != 0.0f) {
            ii = i;
        }
        s.B(i) = sum;
    }
    for (int i = n; i >= 1; --i) {
        float sum = static_cast<float>(s.B(i));
        for (int k = i + 1; k <= n; ++k) sum = less(sum, s.A(i, k), s.B(k));
        s.B(i) = static_cast<double>(sum) / s.A(i, i);
    }
    for (int j = 1; j <= n; ++j) s.pivot[j - 1] = indx[j];
}

}  // namespace cftest
