// The water account of a run: the storage with each section's wet-dry area,
// the volumes through the open channel ends, as lateral inflow and over side
// weirs, and when the imbalance is worth a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "num_support.hpp"
#include "routines.hpp"

namespace {

using namespace pumpnet;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Deep water (2 m, far beyond the bed irregularity) fills the trapezoid to
// its depth; a section at its bed level holds only the water of its
// irregular bed; the pass-through element holds none.
TEST(WaterAccount, StoredVolumeTakesEachSectionsWetDryArea) {
    Tables& t = *pntest::make_tables();
    pntest::build(t, {3, 5}, {0, 1});
    const double deep = (1.5 * 2.0 + 5.0) * 2.0;
    EXPECT_DOUBLE_EQ(stored_volume(t, 1), 2 * 100.0 * deep);

    t.H(1, 3) = 0.0;
    const double y = PSIPHI(0.0, 0.0, t.amp).equivalent_depth;
    EXPECT_NEAR(y, 0.1 * 0.1410473939, 1e-9);
    EXPECT_DOUBLE_EQ(stored_volume(t, 1), 100.0 * deep + 100.0 * (deep + (1.5 * y + 5.0) * y) / 2.0);
}

// Channel 1 (sections 1-3) joins channel 2 (4-6, with side weirs) at node 1:
// the open ends are section 1 and section 6. A joined end, the lateral
// value of a channel's first section (it has no reach) and the level change
// of the step do not enter the volumes through the ends.
TEST(WaterAccount, OneStepThroughOpenEndsLateralInflowAndWeirs) {
    Tables& t = *pntest::make_tables();
    pntest::build(t, {3, 6}, {0, 3});
    t.nj = 1;
    t.inc[1] = {0, 1, 2, 0, 0, 1, 0};
    WaterAccount a = open_account(t);
    EXPECT_EQ(a.ends, (std::vector<int>{1, -6}));
    EXPECT_DOUBLE_EQ(a.stored_start, stored_volume(t, 1));

    for (int i = 1; i <= 6; ++i) {
        t.H(2, i) = 2.1;
        t.Q(2, i) = 50.0;
    }
    t.Q(2, 1) = 3.0;    // enters at the first section
    t.Q(2, 6) = -1.0;   // flows back in at the last
    t.sec[1][kLateral] = 0.7;
    t.sec[4][kLateral] = 0.7;
    t.sec[2][kLateral] = 0.001;
    t.sec[3][kLateral] = -0.002;
    t.sec[5][kLateral] = -0.01;
    t.weir_flowing[5] = 1;
    t.sec[5][kBed] = 2.05;  // nearly dry at the start of the step
    t.H(2, 5) = 3.6;        // a jump of 1.6 m
    account_step(a, t);
    EXPECT_DOUBLE_EQ(a.ends_in, 4.0 * 60.0);
    EXPECT_DOUBLE_EQ(a.ends_out, 0.0);
    EXPECT_DOUBLE_EQ(a.lateral_in, 0.001 * 100.0 * 60.0);
    EXPECT_DOUBLE_EQ(a.lateral_out, 0.002 * 100.0 * 60.0);
    EXPECT_DOUBLE_EQ(a.weir_out, 0.01 * 100.0 * 60.0);
    EXPECT_EQ(a.jump_step, 1);
    EXPECT_EQ(a.jump_section, 5);
    EXPECT_DOUBLE_EQ(a.jump, 1.6);

    // Step 2 leaves at the last section; a larger jump later is not the first.
    t.n = 2;
    for (int i = 1; i <= 6; ++i) t.H(3, i) = t.H(2, i);
    t.Q(3, 1) = 0.0;
    t.Q(3, 6) = 2.0;
    t.sec[2][kBed] = 2.05;
    t.H(3, 2) = 9.0;
    t.sec[2][kLateral] = t.sec[3][kLateral] = t.sec[5][kLateral] = 0.0;
    account_step(a, t);
    EXPECT_DOUBLE_EQ(a.ends_out, 2.0 * 60.0);
    EXPECT_EQ(a.jump_section, 5);

    t.n = 3;
    close_account(a, t);
    EXPECT_DOUBLE_EQ(a.stored_end, stored_volume(t, 3));
    EXPECT_DOUBLE_EQ(a.imbalance(), (a.stored_end - a.stored_start) - (240.0 + 6.0 - 12.0 - 60.0 - 120.0));
}

// What flowed is the larger of inflow and outflow; the share names which.
TEST(WaterAccount, WarnsBeyondFivePercentOfWhatFlowed) {
    struct Case {
        double in;
        double out;
        double stored_change;
        const char* expect;  // part of the warning; empty: none
    };
    const Case cases[] = {
        {1000.0, 0.0, 1040.0, ""},
        {1000.0, 0.0, 1060.0, "imbalance 60 m3 (6 % of the inflow, created)"},
        {1000.0, 0.0, 900.0, "imbalance -100 m3 (-10 % of the inflow, lost)"},
        // Draining, nothing entering: measured against the outflow.
        {0.0, 1000.0, -940.0, "imbalance 60 m3 (6 % of the outflow, created)"},
        {0.0, 1000.0, -960.0, ""},
        // A trickle back in does not make the share absurd.
        {0.0002, 373.0, -345.0, "(7.50665 % of the outflow, created)"},
        // More left than entered: 40 m3 is 4 % of the outflow, 8 % of the inflow.
        {500.0, 1000.0, -460.0, ""},
        {0.0, 0.0, 5.0, ""},  // nothing flowed: no share to measure
    };
    for (const Case& c : cases) {
        WaterAccount a;
        a.ends_in = c.in;
        a.ends_out = c.out;
        a.stored_start = 500.0;
        a.stored_end = 500.0 + c.stored_change;
        const std::string w = account_warning(a, 3);
        SCOPED_TRACE(w);
        if (*c.expect == '\0') {
            EXPECT_TRUE(w.empty()) << c.in << " " << c.out << " " << c.stored_change;
            continue;
        }
        EXPECT_TRUE(has(w, "run 3: the water account does not close: ")) << c.stored_change;
        EXPECT_TRUE(has(w, c.expect));
        EXPECT_EQ(w.find('\n'), std::string::npos);
    }
}

// The cause named is the part of the imbalance that goes furthest its way:
// reaches under water, reaches near their beds (a jump there, the band's
// own share, or large steps), or neither (stations in level mode).
TEST(WaterAccount, NamesThePartThatExplainsTheImbalance) {
    struct Case {
        const char* name;
        double wet;       // gap of reach 2 in steps that start fully wet
        double near_bed;  // gap of reach 3 in the other steps
        double band;      // of it, what the band keeps of the start and end levels
        bool jump;
        bool level_mode;
        const char* expect;
    };
    const Case cases[] = {
        {"under water", 80.0, 20.0, 0.0, false, false,
         "80 m3 of it arose in reaches under water, most in the reach ending at section 2; levels moved by up to "
         "0.4 m in one step (section 2, step 7)"},
        {"a discharge into a dry section", 10.0, 90.0, 0.0, true, false,
         "90 m3 of it arose in reaches less than 0.588235 m (5.88 AMP) above a bed, most in the reach ending at "
         "section 3; the level of section 3 first moved by 2.5 m in one step, at step 1: a nearly dry section"},
        {"levels left in the band", 10.0, 90.0, 70.0, false, false,
         "most in the reach ending at section 3, whose levels end the run in that band: "},
        {"large steps near the bed", 10.0, 90.0, 20.0, false, false,
         "levels there moved by up to 0.2 m in one step (section 3, step 4): the scheme stores a level change by "
         "the wet fraction of the level the step starts from"},
        {"stations in level mode", 10.0, 5.0, 0.0, false, true,
         "85 m3 of it arose where pumping stations in level mode set their sump's level and discharge"},
        {"lost under water", -80.0, 20.0, 0.0, false, false, "-80 m3 of it arose in reaches under water"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaterAccount a;
        a.amplitude = 0.1;
        a.ends_in = 1000.0;
        const double imbalance = c.level_mode ? 100.0 : c.wet + c.near_bed;
        a.stored_end = 1000.0 + imbalance;
        a.wet_gap = {0.0, 0.0, c.wet, 0.0};
        a.near_bed_gap = {0.0, 0.0, 0.0, c.near_bed};
        a.started_near_bed = {0, 0, 0, 0};
        a.ended_near_bed = {0, 0, 0, 1};
        a.band_end = c.band;
        a.wet_move = {0.4, 2, 7};
        a.near_bed_move = {0.2, 3, 4};
        if (c.jump) {
            a.jump_step = 1;
            a.jump_section = 3;
            a.jump = 2.5;
        }
        a.level_mode_stations = c.level_mode;
        const std::string w = account_warning(a, 1);
        EXPECT_TRUE(has(w, c.expect)) << w;
    }
}

// On steps of the scheme itself the reach gaps add up to the imbalance: in
// deep water all in reaches under water, near the bed in the others.
using Steps = pntest::InFolder;

TEST_F(Steps, ReachGapsAddUpToTheImbalance) {
    for (const double depth : {2.0, 0.05}) {
        SCOPED_TRACE(depth);
        Tables& t = *pntest::make_tables(8);
        pntest::build(t, {6}, {0});
        for (int i = 1; i <= 6; ++i) {
            t.H(1, i) = depth;
            t.Q(1, i) = 0.0;
        }
        t.nbc = 2;
        t.bc[1] = {0, 1, 1, 1, 0, 0};  // discharge in at the first section
        t.bc[2] = {0, 1, 0, 0, 0, 0};  // level at the last
        WaterAccount a = open_account(t);
        for (int n = 1; n <= 6; ++n) {
            t.V(1, n) = 0.2 * n;
            t.V(2, n) = depth - 0.005 * n;
            t.n = n;
            CMC(t, 1, 2);
            LUDCMP(t);
            CARVAR(t, 1, 2);
            account_step(a, t);
        }
        t.n = 7;
        close_account(a, t);
        double wet = 0.0;
        double near_bed = 0.0;
        for (const double g : a.wet_gap) wet += g;
        for (const double g : a.near_bed_gap) near_bed += g;
        EXPECT_NE(a.imbalance(), 0.0);
        EXPECT_NEAR(wet + near_bed, a.imbalance(), 1e-9 * a.flowed());
        EXPECT_EQ(depth > 1.0 ? near_bed : wet, 0.0);
    }
}

}  // namespace
