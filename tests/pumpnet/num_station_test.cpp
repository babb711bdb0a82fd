// Pumping stations: start and stop hysteresis, the cumulative rate table,
// the volume limit and the capacity cap, and how each mode acts on its
// boundary and on the imposed states.
#include <gtest/gtest.h>

#include <cmath>

#include "num_support.hpp"
#include "routines.hpp"

namespace {

using namespace pumpnet;

// Channel 1 of sections 1..3; the sump is section 3, boundary 1 acts there.
// Wide sump with a low bed: the cap stays far above the rates.
Tables* station_network(double stop, std::initializer_list<std::pair<double, double>> pumps, double mode = 0.0) {
    Tables* t = pntest::make_tables(12);
    t->nr = 1;
    t->last[1] = 3;
    t->nt = 3;
    t->nbc = 1;
    t->bc[1] = {0, 1, 1, 0, 0, 0};
    t->dt = 60.0;
    t->pump_flag = 1;
    t->ns = 1;
    for (int i = 1; i <= 3; ++i) {
        t->sec[i][kLength] = 100.0;
        t->sec[i][kWidth] = 20.0;
        t->sec[i][kBed] = -5.0;
    }
    PumpingStation& st = t->station[1];
    st.sump = 3;
    st.boundary = 1;
    st.mode = mode;
    st.h[0] = stop;
    for (const auto& [h, q] : pumps) {
        ++st.pumps;
        st.h[st.pumps] = h;
        st.q[st.pumps] = q;
    }
    return t;
}

// Evaluates the station at step n with the level h and the discharge
// `inflow` (plenty by default) at every section.
void evaluate(Tables& t, int n, double h, double inflow = 100.0) {
    t.n = n;
    for (int i = 1; i <= 3; ++i) {
        t.H(n, i) = h;
        t.Q(n, i) = inflow;
    }
    IDROV(t);
}

TEST(Stations, StartAndStopHysteresis) {
    Tables* t = station_network(1.0, {{2.0, 0.7}});
    const struct {
        double level;
        int on;
    } steps[] = {{1.5, 0}, {2.0, 1}, {1.5, 1}, {1.0, 1}, {0.99, 0}, {1.5, 0}};
    int n = 1;
    for (const auto& s : steps) {
        evaluate(*t, ++n, s.level);
        EXPECT_EQ(t->pump_on[1][1], s.on) << "level " << s.level;
        EXPECT_EQ(t->V(1, n), s.on ? 0.7 : 0.0) << "level " << s.level;
        EXPECT_EQ(t->bc[1][kBcVariable], 1);
    }
}

TEST(Stations, HighestRunningPumpGivesTheStationRate) {
    Tables* t = station_network(1.0, {{2.0, 1.0}, {3.0, 1.5}});
    evaluate(*t, 2, 3.2);
    EXPECT_EQ(t->V(1, 2), 1.5);  // the table is cumulative: not 2.5
    // Pump 2 holds down to the start level of pump 1.
    evaluate(*t, 3, 2.0);
    EXPECT_EQ(t->V(1, 3), 1.5);
    evaluate(*t, 4, 1.99);
    EXPECT_EQ(t->pump_on[1][2], 0);
    EXPECT_EQ(t->V(1, 4), 1.0);
}

TEST(Stations, VolumeLimitOnlyForPumpsStartedByTheirLevel) {
    // Narrow, shallow sump reach and little inflow: one step of pumping would
    // take more than the reach holds.
    Tables* t = station_network(1.0, {{2.0, 5.0}});
    for (int i = 1; i <= 3; ++i) {
        t->sec[i][kBed] = 1.5;
        t->sec[i][kWidth] = 2.0;
        t->sec[i][kLength] = 10.0;
    }
    t->n = 2;
    for (int i = 1; i <= 3; ++i) {
        t->H(2, i) = 2.0;
        t->Q(2, i) = 0.1;
    }
    IDROV(*t);
    const double d = 2.0 - 1.5 - 0.009999999776482582;
    const double va = (d * 0.0 + 2.0) * d * 10.0 + 60.0 * 0.1;  // trapezoid of side slope 0
    const double vp = 60.0 * 5.0;
    EXPECT_DOUBLE_EQ(t->V(1, 2), va / vp * 5.0);
    // Between stop and start level the pump runs by hysteresis: no volume limit.
    t->n = 3;
    for (int i = 1; i <= 3; ++i) {
        t->H(3, i) = 1.8;
        t->Q(3, i) = 0.1;
    }
    IDROV(*t);
    const double hc = 2.0 - 1.5;
    const double cap = hc * 0.29629629850387573 * std::sqrt(9.8100004196167 * hc) * 2.0;
    EXPECT_DOUBLE_EQ(t->V(1, 3), cap);  // only the capacity cap
    // Inflow at least the rate: no volume limit either.
    t->n = 4;
    for (int i = 1; i <= 3; ++i) {
        t->H(4, i) = 2.0;
        t->Q(4, i) = 5.0;
    }
    IDROV(*t);
    EXPECT_DOUBLE_EQ(t->V(1, 4), cap);
}

TEST(Stations, NeverPumpWaterIntoTheNetwork) {
    // Narrow sump reach 10 m long with its bed at 1.5 m, pump 1 of 5 m3/s.
    // A depth under the 0.01 m margin holds no water, and an inflow that
    // flows out of the reach leaves nothing to lift: the rate is at least 0.
    struct Case {
        const char* what;
        double start, level, inflow;
        double rate;
    };
    const double margin = 0.009999999776482582;
    const double held = (2.0 - 1.5 - margin) * 2.0 * 10.0;  // m3 above the margin at level 2
    const Case cases[] = {
        {"sump 3 mm under the margin, nothing arriving", 1.505, 1.507, 0.0, 0.0},
        {"sump under the margin: only the inflow of the step is lifted", 1.505, 1.507, 0.0005, 0.0005},
        {"water leaving the reach at the sump's inflow section", 2.0, 2.0, -0.5, 0.0},
        {"water leaving, less than the reach holds", 2.0, 2.0, -0.01, (held - 0.6) / 300.0 * 5.0},
    };
    for (double mode : {0.0, 1.0}) {
        for (const auto& c : cases) {
            Tables* t = station_network(1.0, {{c.start, 5.0}}, mode);
            for (int i = 1; i <= 3; ++i) {
                t->sec[i][kBed] = 1.5;
                t->sec[i][kWidth] = 2.0;
                t->sec[i][kLength] = 10.0;
            }
            evaluate(*t, 2, c.level, c.inflow);
            const double rate = mode == 1.0 ? t->imposed[1][2] : t->V(1, 2);
            EXPECT_GE(rate, 0.0) << c.what << ", mode " << mode;
            EXPECT_NEAR(rate, c.rate, 1e-12) << c.what << ", mode " << mode;
            if (mode == 1.0) {  // the balance takes out what the station lifts, never adds
                EXPECT_NEAR(t->V(1, 2), c.level + (c.inflow - rate) * 60.0 / (2.0 * 10.0), 1e-12) << c.what;
            }
        }
    }
}

TEST(Stations, LevelModeImposesTheSumpLevel) {
    Tables* t = station_network(1.0, {{2.0, 3.0}}, 1.0);
    t->imposed[1][3] = 7.0;
    evaluate(*t, 2, 2.5);
    const double level = 2.5 + (100.0 - 3.0) * 60.0 / (20.0 * 100.0);
    EXPECT_EQ(t->bc[1][kBcVariable], 0);
    EXPECT_EQ(t->V(1, 2), level);
    EXPECT_EQ(t->imposed[1][1], 3.0);
    EXPECT_EQ(t->imposed[1][2], 3.0);
    EXPECT_EQ(t->imposed[1][3], level);
    EXPECT_EQ(t->station[1].sump_width, 20.0);
    EXPECT_EQ(t->station[1].sump_length, 100.0);
    // No pump running: a zero discharge, and the entry inactive with its level kept.
    evaluate(*t, 3, 0.5);
    EXPECT_EQ(t->bc[1][kBcVariable], 1);
    EXPECT_EQ(t->V(1, 3), 0.0);
    EXPECT_EQ(t->imposed[1][1], 0.0);
    EXPECT_EQ(t->imposed[1][2], 0.0);
    EXPECT_EQ(t->imposed[1][3], level);
}

TEST(Stations, DischargeModeLeavesTheEntryInactive) {
    Tables* t = station_network(1.0, {{2.0, 3.0}}, 0.5);
    t->bc[1][kBcVariable] = 0;
    evaluate(*t, 2, 2.5);
    EXPECT_EQ(t->bc[1][kBcVariable], 1);
    EXPECT_EQ(t->V(1, 2), 3.0);
    EXPECT_EQ(t->imposed[1][1], 0.0);
    EXPECT_EQ(t->imposed[1][2], 3.0);
}

}  // namespace
