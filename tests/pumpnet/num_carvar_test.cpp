// State update: channel ends from the solution, interior sections from
// their coefficients, the warning for levels that are not numbers, the
// imposed states, and the check that stops the stepping.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "num_support.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace {

using namespace pumpnet;

// Channels of 1, 2 and 4 sections (sections 1; 2-3; 4-7) with solution values
// that name their place: level 10*unknown, discharge unknown.
Tables* solved() {
    Tables* t = pntest::make_tables();
    pntest::build(*t, {1, 3, 7}, {0, 0, 0});
    for (int k = 1; k <= 12; ++k) t->b[k] = 10.0 * k;
    for (int i = 5; i <= 6; ++i) {
        t->tc[1][i] = 0.5;
        t->tc[2][i] = 0.25;
        t->tc[3][i] = i;
        t->tc[4][i] = 0.0;
        t->tc[5][i] = 1.0;
        t->tc[6][i] = -i;
    }
    return t;
}

TEST(Carvar, EndsFromTheSolutionInteriorFromTheCoefficients) {
    Tables* t = solved();
    CARVAR(*t, 1, 2);
    // One section: the last-section unknowns are stored last and remain.
    EXPECT_EQ(t->H(2, 1), 20.0);
    EXPECT_EQ(t->Q(2, 1), 40.0);
    // Two sections: the ends only.
    EXPECT_EQ(t->H(2, 2), 50.0);
    EXPECT_EQ(t->H(2, 3), 60.0);
    EXPECT_EQ(t->Q(2, 2), 70.0);
    EXPECT_EQ(t->Q(2, 3), 80.0);
    // Four sections: interior from the first section's level 90 and discharge 110.
    EXPECT_EQ(t->H(2, 4), 90.0);
    EXPECT_EQ(t->H(2, 5), 0.5 * 90 + 0.25 * 110 + 5);
    EXPECT_EQ(t->Q(2, 6), 110.0 - 6);
    EXPECT_EQ(t->H(2, 7), 100.0);
    EXPECT_EQ(t->Q(2, 7), 120.0);
    EXPECT_EQ(step_failure(*t, 1), "");
}

TEST(Carvar, ImposedStates) {
    Tables* t = solved();
    t->imposed[1] = {0, 5.0, 0.0, 3.5};     // discharge 0: only the discharge is set
    t->imposed[2] = {0, 7.0, 2.0, 1.25};    // a channel end too is overridden
    t->imposed[3] = {0, 0.0, 9.0, 9.0};     // inactive
    CARVAR(*t, 1, 2);
    EXPECT_EQ(t->Q(2, 5), 0.0);
    EXPECT_EQ(t->H(2, 5), 0.5 * 90 + 0.25 * 110 + 5);
    EXPECT_EQ(t->Q(2, 7), 2.0);
    EXPECT_EQ(t->H(2, 7), 1.25);
}

TEST(Carvar, WarningForEveryInteriorLevelThatIsNotANumber) {
    Tables* t = solved();
    t->b[9] = std::numeric_limits<double>::quiet_NaN();  // first level of channel 3
    testing::internal::CaptureStdout();
    CARVAR(*t, 1, 2);
    rt::flush_all();
    const std::string warning = " __________  There is an  NAN  __________\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), warning + warning);
    EXPECT_EQ(step_failure(*t, 1),
              "step 1: level or discharge of section 4 is not a finite number; the results end at time level 1");
}

TEST(Carvar, LevelsFarOutsideTheBedsStopTheStepping) {
    // Beds from -2 m to 3 m: levels are accepted from -12 m to 103 m.
    struct Case {
        double level;
        bool stops;
    };
    const Case cases[] = {{-12.0, false}, {-12.001, true}, {103.0, false}, {103.5, true}, {2.0e4, true}};
    for (const auto& c : cases) {
        Tables* t = pntest::make_tables();
        pntest::build(*t, {3}, {0});
        t->sec[1][kBed] = 3.0;
        t->sec[3][kBed] = -2.0;
        for (int i = 1; i <= 3; ++i) t->H(2, i) = 1.0;
        t->H(2, 2) = c.level;
        const std::string failure = step_failure(*t, 1);
        EXPECT_EQ(!failure.empty(), c.stops) << c.level;
        if (c.level == 2.0e4) {
            EXPECT_EQ(failure,
                      "step 1: the level of section 2, 20000 m, leaves the range from -12 to 103 m (10 m below the "
                      "lowest bed to 100 m above the highest); the results end at time level 1");
        }
    }
}

}  // namespace
