// Laplace-domain transfer functions of a sub-basin: the hillslope reservoir
// and the convection-diffusion reaches down its path.
#include "transfer.hpp"

#include <cmath>
#include <cstdlib>

#include "rt/rt.hpp"

namespace rainrun {

complex reach_factor(const SubbasinTable& table, int e, complex s) {
    const double L = table(e, col::length);
    const double c = table(e, col::celerity);
    const double D = table(e, col::diffusivity);
    const complex root = std::sqrt(complex(c * c + 4.0 * D * s.real(), 4.0 * D * s.imag()));
    return std::exp(L * ((c - root) / (2.0 * D)));
}

complex downstream_walk(const SubbasinTable& table, int i, int path_last, complex s) {
    complex product(1.0, 0.0);
    int e = i;
    // The links form a tree (checked when read), so the walk ends within
    // count reaches; the bound only keeps a broken table from looping.
    for (int reaches = 0; reaches < table.count; ++reaches) {
        product *= reach_factor(table, e, s);
        if (e == path_last) break;
        const int link = static_cast<int>(table(e, col::link));
        if (link == 0) break;
        e = std::abs(link);
    }
    return product;
}

complex F(const SubbasinTable& table, int i, int path_last, complex s) {
    const complex P = downstream_walk(table, i, path_last, s);
    const double a = table(i, col::area);
    const double K = table(i, col::surface_time);
    if (K == 0) return a * P;
    return (a / K) / complex(s.real() + 1.0 / K, s.imag()) * P;
}

complex F1(const SubbasinTable& table, int i, int path_last, complex s) {
    rt::write(rt::console(), "F1", i);
    rt::pause();
    return downstream_walk(table, i, path_last, s);
}

}  // namespace rainrun
