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
    t.H(2, 5) = 3.6;  // a jump of 1.6 m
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

TEST(WaterAccount, WarnsBeyondFivePercentOfTheInflow) {
    struct Case {
        double in;
        double stored_change;  // with nothing leaving: the imbalance is stored_change - in
        const char* expect;    // part of the warning; empty: none
    };
    const Case cases[] = {
        {1000.0, 1040.0, ""},
        {1000.0, 960.0, ""},
        {1000.0, 1060.0, "imbalance 60 m3 (6 % of the inflow, created)"},
        {1000.0, 900.0, "imbalance -100 m3 (-10 % of the inflow, lost)"},
        {0.0, 5.0, ""},  // nothing entered: no share to measure
    };
    for (const Case& c : cases) {
        WaterAccount a;
        a.ends_in = c.in;
        a.stored_start = 500.0;
        a.stored_end = 500.0 + c.stored_change;
        const std::string w = account_warning(a, 3);
        SCOPED_TRACE(w);
        if (*c.expect == '\0') {
            EXPECT_TRUE(w.empty());
            continue;
        }
        EXPECT_TRUE(has(w, "run 3: ")) << c.stored_change;
        EXPECT_TRUE(has(w, c.expect));
        EXPECT_FALSE(has(w, "in one step"));
        EXPECT_EQ(w.find('\n'), std::string::npos);

        a.jump_step = 12;
        a.jump_section = 7;
        a.jump = 5.25;
        EXPECT_TRUE(has(account_warning(a, 3), "section 7 first moved by 5.25 m in one step, at step 12"));
    }
}

}  // namespace
