// Laplace-domain transfer functions of a sub-basin, inverted by invlap into
// its unit response: a linear hillslope reservoir in series with the
// convection-diffusion reaches from the sub-basin down to the end of its path.
#pragma once

#include <complex>

#include "tables.hpp"

namespace rainrun {

using complex = std::complex<double>;

// exp(L (c - sqrt(c^2 + 4 D s)) / (2 D)) of the reach of sub-basin e.
complex reach_factor(const SubbasinTable& table, int e, complex s);

// Product of the reach factors from sub-basin i downstream, up to and
// including the path's last sub-basin or the first sub-basin draining to the
// outlet.
complex downstream_walk(const SubbasinTable& table, int i, int path_last, complex s);

// Response of sub-basin i to its own effective rain: area fraction, hillslope
// reservoir (residence time in column 6) and the reaches of its walk.
complex F(const SubbasinTable& table, int i, int path_last, complex s);

// Channel-only response that carries a reservoir outflow from sub-basin i.
// Every evaluation writes the console record "F1" i and pauses.
complex F1(const SubbasinTable& table, int i, int path_last, complex s);

}  // namespace rainrun
