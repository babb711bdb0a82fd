// Reservoir routing: the outflow laws, the gate rules, and the water balance
// of every step (inflow volume = outflow volume + storage change).
#include "lamin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "rt/rt.hpp"

namespace {

using rainrun::Reservoir;

constexpr double kSqrt2g = 4.429447012803449;

// A reservoir of constant surface area (km2) below a high threshold level.
Reservoir flat_reservoir(double area_km2, double initial_level) {
    Reservoir r;
    r.description = "test reservoir";
    r.storage = {0, 0, 0, 0, 0, 1.0e4, 0.0, area_km2};
    r.initial_level = initial_level;
    r.outlet_min_level = -1.0e9;
    return r;
}

void add_spillway(Reservoir& r, double crest, double f1, double f2) {
    const int k = static_cast<int>(++r.element_count[1]);
    r.spill_crest[k] = crest;
    r.spill_f1[k] = f1;
    r.spill_f2[k] = f2;
}

void add_outlet(Reservoir& r, double invert, double g1, double g2, double opening) {
    const int k = static_cast<int>(++r.element_count[2]);
    r.outlet_invert[k] = invert;
    r.outlet_g1[k] = g1;
    r.outlet_g2[k] = g2;
    r.opening_level[k] = opening;
}

void add_curve(Reservoir& r, std::vector<double> z, std::vector<double> q) {
    const int k = static_cast<int>(++r.element_count[3]);
    r.curve_points[k] = static_cast<int>(z.size());
    z.insert(z.begin(), 0.0);
    q.insert(q.begin(), 0.0);
    r.curve_level[k] = z;
    r.curve_discharge[k] = q;
}

struct Routed {
    std::vector<double> inflow, outflow, level;
    double released = 0;
};

// Routes the inflow given for steps 1..nt (index 0 unused).
Routed route(const Reservoir& res, int dt, std::vector<double> inflow) {
    const int nt = static_cast<int>(inflow.size()) - 1;
    Routed run;
    run.inflow = inflow;
    run.outflow.assign(nt + 2, 0.0);
    run.level.assign(nt + 2, 0.0);
    run.released = rainrun::laminaz(res, 1, nt, dt, run.inflow, run.outflow, run.level).released;
    return run;
}

double trapezoid(const std::vector<double>& x, int nt, int dt) {
    double v = 0;
    for (int t = 1; t < nt; ++t) v += 0.5 * dt * (x[t] + x[t + 1]);
    return v;
}

// A flood wave: base flow, a triangular peak, then a long recession.
std::vector<double> flood(int nt, double base, double peak, int rise, int fall) {
    std::vector<double> q(nt + 1, base);
    q[0] = 0;
    for (int t = 1; t <= nt; ++t) {
        if (t <= rise) q[t] = base + (peak - base) * t / rise;
        else if (t <= rise + fall) q[t] = peak - (peak - base) * (t - rise) / fall;
    }
    return q;
}

std::string captured_console(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    rt::flush_all();
    return testing::internal::GetCapturedStdout();
}

TEST(ReservoirLaws, AreaSpillwayOutletAndRatingCurve) {
    Reservoir r;
    r.storage = {0, 2.0e-3, -0.1, 3.0, 99.0, 10.0, 0.05, 0.2};  // C1..C7, threshold 10 m
    EXPECT_DOUBLE_EQ(rainrun::aserb(r, 10.0), 1.0e6 * (0.05 * 10.0 + 0.2));  // at the threshold: linear law
    EXPECT_DOUBLE_EQ(rainrun::aserb(r, 10.5), 1.0e6 * (3 * 2.0e-3 * 10.5 * 10.5 + 2 * -0.1 * 10.5 + 3.0));
    // The storage integrates the area across the threshold (C4 plays no part).
    const double below = 1.0e6 * (0.05 * (10.0 * 10.0 - 8.0 * 8.0) / 2 + 0.2 * 2.0);
    const double above = 1.0e6 * (2.0e-3 * (12.0 * 12.0 * 12.0 - 1000.0) - 0.1 * (144.0 - 100.0) + 3.0 * 2.0);
    EXPECT_NEAR(rainrun::storage_between(r, 8.0, 12.0), below + above, 1e-6);
    EXPECT_NEAR(rainrun::storage_between(r, 12.0, 8.0), -(below + above), 1e-6);

    EXPECT_EQ(rainrun::qsfior(5.0, 5.0, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(rainrun::qsfior(7.25, 5.0, 2.0), 2.0 * std::pow(2.25, 1.5));
    EXPECT_EQ(rainrun::qfondo(0.0, 3.0, 1.0, 2.0, 6.0), 0.0);               // closed
    EXPECT_DOUBLE_EQ(rainrun::qfondo(1.0, 3.0, 1.0, 2.0, 5.0), 3.0 * 2.0);   // open, head 4 m
    EXPECT_EQ(rainrun::qfondo(1.0, 3.0, 1.0, 2.0, 2.0), 0.0);               // at the minimum level
    EXPECT_EQ(rainrun::qfondo(1.0, 3.0, 4.0, 2.0, 3.0), 0.0);               // below its invert: no head, no NaN

    add_curve(r, {1.0, 2.0, 4.0}, {0.0, 10.0, 30.0});
    struct Case {
        double h, q;
        bool warns;
    };
    for (const Case& c : std::vector<Case>{{0.5, 0, false}, {1.0, 0, false}, {1.5, 5, false}, {3.0, 20, false},
                                           {4.0, 30, false}, {4.5, 30, true}}) {
        double q = -1;
        const std::string out = captured_console([&] { q = rainrun::interpqs(r, 1, c.h); });
        EXPECT_DOUBLE_EQ(q, c.q) << "h = " << c.h;
        if (c.warns) {
            EXPECT_EQ(out,
                      " ATTENZIONE!\n la quota del serbatoio e` maggiore della massima\n"
                      " quota per la quale `e assegnata la scala delle\n"
                      " portate. IL CALCOLO PROCEDE ASSEGNANDO A TUTTE\n"
                      " LE QUOTE FUORI SCALA LA PORTATA CORRISPONDENTE\n"
                      " ALL`ESTREMO SUPERIORE DELLA CURVA DELLE PORTATE\n");
        } else {
            EXPECT_EQ(out, "") << "h = " << c.h;
        }
    }
}

// Without outlets the level follows the stored inflow exactly.
TEST(Laminaz, ReservoirWithoutOutletsStoresEverything) {
    const Reservoir res = flat_reservoir(2.0, 10.0);
    const Routed run = route(res, 600, flood(50, 1.0, 40.0, 10, 20));
    double stored = 0;
    EXPECT_EQ(run.level[1], 10.0);
    for (int t = 1; t <= 50; ++t) {
        if (t > 1) stored += 0.5 * 600 * (run.inflow[t - 1] + run.inflow[t]);
        EXPECT_EQ(run.outflow[t], 0.0);
        EXPECT_NEAR(run.level[t], 10.0 + stored / 2.0e6, 1e-12) << t;
    }
}

// A linear rating curve and a constant area make a linear reservoir whose
// trapezoidal steps have a closed form:
//   h(i) = ((A - k dt/2) h(j) + dt/2 (I(j) + I(i))) / (A + k dt/2).
TEST(Laminaz, LinearReservoirMatchesTheTrapezoidalRecurrence) {
    Reservoir res = flat_reservoir(0.5, 3.0);
    const double k = 4.0;  // m2/s: Q = k h
    add_curve(res, {0.0, 100.0}, {0.0, 100.0 * k});
    const int dt = 900;
    const Routed run = route(res, dt, flood(80, 2.0, 60.0, 8, 30));
    const double A = 0.5e6, half = 0.5 * dt;
    double h = 3.0;
    EXPECT_DOUBLE_EQ(run.outflow[1], k * 3.0);
    for (int i = 2; i <= 80; ++i) {
        h = ((A - k * half) * h + half * (run.inflow[i - 1] + run.inflow[i])) / (A + k * half);
        EXPECT_NEAR(run.level[i], h, 1e-11 * h) << i;
        EXPECT_NEAR(run.outflow[i], k * h, 1e-11 * k * h) << i;
    }
}

// The balance of every step with the outflow series as reported, and so over
// the run: inflow volume = outflow volume + storage change, to rounding, also
// on the steps where outlets open or close.
TEST(Laminaz, ConservesWater) {
    struct Case {
        std::string name;
        Reservoir res;
        std::vector<double> inflow;
        int dt;
        bool lands_on_min_level = false;  // the recession ends on the outlets' jump
    };
    std::vector<Case> cases;
    {
        Reservoir r = flat_reservoir(1.5, 99.0);
        add_spillway(r, 100.0, 0.4, 20.0);
        cases.push_back({"spillway, rising past its crest", r, flood(300, 0.5, 120.0, 20, 60), 600});
    }
    {
        // Slowly draining: a long recession through a rating curve.
        Reservoir r = flat_reservoir(3.0, 50.0);
        add_curve(r, {45.0, 48.0, 50.0, 55.0}, {0.0, 2.0, 6.0, 60.0});
        cases.push_back({"slow drain through a rating curve", r, flood(400, 0.0, 0.0, 1, 1), 3600});
    }
    {
        // Area law switching from linear to the cubic's derivative, outlets
        // opening on the flood and closing on the recession.
        Reservoir r;
        r.description = "dam";
        r.storage = {0, 1.0e-3, 0.0, 0.5, 0, 20.0, 0.02, 0.1};
        r.initial_level = 18.0;
        r.outlet_min_level = 16.0;
        add_outlet(r, 15.0, 0.6, 1.2, 19.0);
        add_spillway(r, 23.0, 0.45, 30.0);
        cases.push_back({"outlets and spillway across the area threshold", r, flood(500, 1.0, 300.0, 30, 90), 600});
    }
    {
        // Two spillways and two outlets that open at different levels on the
        // rise and close together on the recession, landing on the minimum
        // level where the outlets' law jumps.
        Reservoir r = flat_reservoir(0.5, 80.5);
        r.outlet_min_level = 80.0;
        add_spillway(r, 81.4, 0.4, 5.0);
        add_spillway(r, 82.0, 0.4, 5.0);
        add_outlet(r, 78.0, 0.5, 1.0, 80.8);
        add_outlet(r, 78.0, 1.0, 2.0, 81.2);
        cases.push_back({"two spillways, two outlets", r, flood(400, 0.5, 45.0, 12, 40), 900, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int nt = static_cast<int>(c.inflow.size()) - 1;
        const Routed run = route(c.res, c.dt, c.inflow);
        const double half = 0.5 * c.dt;
        for (int i = 2; i <= nt; ++i) {
            const double supply = half * (run.inflow[i - 1] + run.inflow[i] - run.outflow[i - 1] - run.outflow[i]);
            const double stored = rainrun::storage_between(c.res, run.level[i - 1], run.level[i]);
            if (std::abs(stored - supply) > 1e-9 * std::max({std::abs(stored), half * run.outflow[i], 1.0})) {
                ADD_FAILURE() << "step " << i << ": stored " << stored << " m3, inflow less outflow " << supply
                              << " m3";
                break;
            }
        }
        const double in = trapezoid(run.inflow, nt, c.dt);
        const double stored = rainrun::storage_between(c.res, run.level[1], run.level[nt]);
        const double scale = std::max({in, std::abs(stored), run.released, 1.0});
        EXPECT_NEAR(in, run.released + stored, 1e-12 * scale);
        EXPECT_NEAR(trapezoid(run.outflow, nt, c.dt), run.released, 1e-12 * scale);
        EXPECT_GT(run.released, 0.0);
        if (c.lands_on_min_level) {
            EXPECT_TRUE(std::any_of(run.level.begin() + 1, run.level.begin() + nt + 1,
                                    [&](double h) { return std::abs(h - c.res.outlet_min_level) < 1e-12; }));
        }
    }
}

// An outlet's state changes at the end of a step and holds from the next
// step: opening at the end of the first step above the opening level (not
// during its search), closing for good at the end of the first falling step
// below the minimum level + 0.01 m, even when the level rises again later.
TEST(Laminaz, GateRules) {
    Reservoir res = flat_reservoir(0.01, 10.0);
    const double E = 9.0;
    res.outlet_min_level = E;
    add_outlet(res, 8.0, 0.5, 2.0, 9.5);  // opening level below the initial level
    const double coeff = 0.5 * 2.0 * kSqrt2g;
    std::vector<double> q(200, 0.0);
    for (int t = 150; t < 200; ++t) q[t] = 50.0;  // a second flood after the closure
    const Routed run = route(res, 600, q);
    // Step 2 balanced without the outlet: nothing came in, the level held and
    // nothing left; the outlet discharges from step 3.
    EXPECT_EQ(run.level[2], 10.0);
    EXPECT_EQ(run.outflow[2], 0.0);
    EXPECT_LT(run.level[3], 10.0);
    EXPECT_GT(run.outflow[3], 0.0);
    EXPECT_LE(run.outflow[3], coeff * std::sqrt(10.0 - 8.0));

    const double margin = E + static_cast<double>(0.01f);
    int closing = 0;
    for (int t = 3; t < 200 && closing == 0; ++t)
        if (run.level[t] < run.level[t - 1] && run.level[t] < margin) closing = t;
    ASSERT_GT(closing, 0);
    // Draining some 0.4 m a step, the recession lands on the minimum level, where
    // the outlet's law jumps from coeff sqrt(1 m) to 0: the row carries the
    // rate that balances the step, between the two.
    EXPECT_NEAR(run.level[closing], E, 1e-12);
    const double balancing = (run.inflow[closing - 1] + run.inflow[closing] - run.outflow[closing - 1]) -
                             rainrun::storage_between(res, run.level[closing - 1], E) / 300.0;
    EXPECT_NEAR(run.outflow[closing], balancing, 1e-9 * coeff);
    EXPECT_GT(run.outflow[closing], 0.0);
    EXPECT_LT(run.outflow[closing], coeff * std::sqrt(E - 8.0));
    for (int t = closing + 1; t < 200; ++t) EXPECT_EQ(run.outflow[t], 0.0) << t;
    EXPECT_GT(run.level[199], 10.0);  // risen past the opening level again, still closed
}

TEST(Laminaz, SteadyInflowSettlesOnTheSpillwayHead) {
    Reservoir res = flat_reservoir(0.2, 100.0);
    add_spillway(res, 100.0, 0.4, 10.0);
    const Routed run = route(res, 600, std::vector<double>(600, 25.0));
    const double head = std::pow(25.0 / (0.4 * 10.0 * kSqrt2g), 2.0 / 3.0);
    EXPECT_NEAR(run.level[599], 100.0 + head, 1e-9);
    EXPECT_NEAR(run.outflow[599], 25.0, 1e-8);
}

// A reservoir that would have to release water below the level where its
// area vanishes cannot balance the step: the run stops naming it.
TEST(LaminazDeathTest, UnbalancedStepStopsTheRun) {
    Reservoir res;
    res.description = "Lago Piccolo";
    res.storage = {0, 0, 0, 0, 0, 1.0e4, 0.1, -0.5};  // area zero at 5 m
    res.initial_level = 6.0;
    add_curve(res, {0.0, 10.0}, {50.0, 60.0});        // releases 50 m3/s even when empty
    EXPECT_EXIT(route(res, 3600, std::vector<double>(20, 0.0)), testing::ExitedWithCode(1),
                "reservoir 1 \\(\"Lago Piccolo\"\\), step 2: no level balances the step");
}

}  // namespace
