// Reservoir routing: level-pool routing of a reservoir's inflow through its
// spillways, gated bottom outlets and rating curves.
#pragma once

#include <span>
#include <vector>

#include "tables.hpp"

namespace rainrun {

// Surface area of the reservoir at level h, m2: the linear area law up to the
// threshold level, the derivative of the cubic volume law above it.
double aserb(const Reservoir& res, double h);

// Storage between levels h0 and h1, m3: the integral of aserb.
double storage_between(const Reservoir& res, double h0, double h1);

// Spillway: coeff (h - crest)^1.5 above the crest.
double qsfior(double h, double crest, double coeff);

// Bottom outlet: open coeff sqrt(h - invert) above the outlets' minimum level.
double qfondo(double open, double coeff, double invert, double min_level, double h);

// Rating curve k of the reservoir at level h; above its last point the last
// discharge, with the six-record console warning.
double interpqs(const Reservoir& res, int k, double h);

struct Routing {
    double released = 0;  // m3 released over the run, as the step balances used it
};

// Routes `inflow` (m3/s, [t], t = 1..nt) through reservoir r (numbered in
// messages): fills outflow[t] (m3/s) and level[t] (m), t = 1..nt. Each step
// solves  storage(level(t-1) -> level(t)) = dt/2 (inflow(t-1) + inflow(t)
// - outflow(t-1) - outflow(t))  for level(t), and outflow(t) is the value
// that closed it, so the series balances the water; an outlet that opens or
// closes at the end of a step discharges so from the next step. Stops the
// run when no level balances a step.
Routing laminaz(const Reservoir& res, int r, int nt, int dt, std::span<const double> inflow,
                std::span<double> outflow, std::span<double> level);

}  // namespace rainrun
