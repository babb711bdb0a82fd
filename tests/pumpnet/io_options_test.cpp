// The data set's options on small tables: section refinement, the output
// reaches and channel splitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "run.hpp"

using namespace pumpnet;

namespace {

// A network of channels with the given section counts; every reach `length`
// long, widths and bed levels rising by one per section.
Tables& network(const std::vector<int>& sections, double length, int ntronco) {
    reset_tables();
    Tables& t = tables();
    t.ensure_levels(2);
    t.nr = static_cast<int>(sections.size());
    t.ntronco = ntronco;
    t.range[1] = 1;
    t.range[2] = t.nr;
    for (int r = 1; r <= t.nr; ++r) t.last[r] = t.last[r - 1] + sections[r - 1];
    t.nt = t.last[t.nr];
    for (int i = 1; i <= t.nt; ++i) {
        t.sec[i] = {0.0, length, 1.0 * i, 1.5, 10.0 * i, 0.0, 0.0, 0.0};
        t.H(1, i) = 100.0 + i;
        t.Q(1, i) = 10.0 + i;
    }
    t.sec[1][kLength] = 0.0;
    return t;
}

void node(Tables& t, int k, std::array<int, 6> v) {
    for (int j = 0; j < 6; ++j) t.inc[k][j + 1] = v[j];
    t.nj = std::max(t.nj, k);
}

}  // namespace

TEST(IoRefinement, ReachOf250WithDx100GivesTwoSectionsAndDropsTheRest) {
    Tables& t = network({2}, 250.0, 1);
    t.sec[2][kPointInflow] = 4.0;
    t.sec[2][kCrest] = 21.6;  // side weir of the reach that section 2 ends
    t.dx = 100.0;
    t.nstampa = 2;
    t.print[1] = 2;
    t.print[2] = 1;
    refine_sections(t, "d");
    ASSERT_EQ(t.nt, 3);
    EXPECT_EQ(t.last[1], 3);  // the new section that carries section 2's values
    EXPECT_EQ(t.print[1], 3);
    EXPECT_EQ(t.print[2], 1);  // renumbered even out of order
    EXPECT_DOUBLE_EQ(t.sec[1][kLength], 0.0);
    EXPECT_DOUBLE_EQ(t.sec[2][kLength], 100.0);
    EXPECT_DOUBLE_EQ(t.sec[3][kLength], 100.0);
    EXPECT_DOUBLE_EQ(t.sec[2][kWidth], 1.5);  // halfway
    EXPECT_DOUBLE_EQ(t.sec[2][kBed], 15.0);
    EXPECT_DOUBLE_EQ(t.sec[3][kWidth], 2.0);  // section 2 itself
    EXPECT_DOUBLE_EQ(t.sec[3][kBed], 20.0);
    // The weir keeps its crest along the whole reach, the point inflow
    // enters once, and the initial state is interpolated like the bed.
    for (int i = 2; i <= 3; ++i) EXPECT_DOUBLE_EQ(t.sec[i][kCrest], 21.6) << "section " << i;
    EXPECT_DOUBLE_EQ(t.sec[2][kPointInflow], 0.0);
    EXPECT_DOUBLE_EQ(t.sec[3][kPointInflow], 4.0);
    const double level[] = {101.0, 101.5, 102.0};
    const double discharge[] = {11.0, 11.5, 12.0};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(t.H(1, i), level[i - 1]) << "section " << i;
        EXPECT_DOUBLE_EQ(t.Q(1, i), discharge[i - 1]) << "section " << i;
    }
}

// A reach shorter than DX stays one reach of its own length: made 0, it
// would take the channel's storage and friction away.
TEST(IoRefinement, ReachesShorterThanOrEqualToDxKeepTheirLength) {
    struct Case {
        double dx;
        double length2;
    };
    for (const Case c : {Case{300.0, 250.0}, Case{250.5, 250.0}, Case{250.0, 250.0}}) {
        Tables& t = network({2}, 250.0, 1);
        t.dx = c.dx;
        refine_sections(t, "d");
        EXPECT_EQ(t.nt, 2) << c.dx;
        EXPECT_EQ(t.last[1], 2) << c.dx;
        EXPECT_DOUBLE_EQ(t.sec[2][kLength], c.length2) << c.dx;
        EXPECT_DOUBLE_EQ(t.sec[2][kBed], 20.0) << c.dx;
    }
}

// A channel's first section stands at a node: it becomes one section with
// its own values and its own (unused) length, whether the channel is part of
// the trunk or joins it, so no new section mixes two channels and no
// channel grows.
TEST(IoRefinement, FirstSectionOfEveryChannelIsOneSectionWithItsOwnValues) {
    for (const int ntronco : {1, 2, 3}) {
        SCOPED_TRACE("trunk channels: " + std::to_string(ntronco));
        Tables& t = network({2, 2, 2}, 200.0, ntronco);
        t.dx = 100.0;
        const auto old_sec = t.sec;
        const auto old_last = t.last;
        refine_sections(t, "d");
        // 1 | 2a 2 | 3 | 4a 4 | 5 | 6a 6
        ASSERT_EQ(t.nt, 9);
        EXPECT_EQ(t.last[1], 3);
        EXPECT_EQ(t.last[2], 6);
        EXPECT_EQ(t.last[3], 9);
        for (const auto& [fresh, section] : {std::pair{1, 1}, std::pair{4, 3}, std::pair{7, 5}}) {
            EXPECT_EQ(t.sec[fresh], old_sec[section]) << "channel's first section " << section;
            EXPECT_DOUBLE_EQ(t.H(1, fresh), 100.0 + section) << "channel's first section " << section;
        }
        EXPECT_DOUBLE_EQ(t.H(1, 5), 103.5);  // halfway from channel 2's own first level
        EXPECT_DOUBLE_EQ(t.sec[5][kBed], 35.0);  // halfway from channel 2's own first section
        for (int c = 1; c <= 3; ++c) {
            const int first = t.last[c - 1] + 1;
            const int old_first = old_last[c - 1] + 1;
            double length = 0.0;
            for (int i = first + 1; i <= t.last[c]; ++i) {
                length += t.sec[i][kLength];
                EXPECT_GE(t.sec[i][kBed], old_sec[old_first][kBed]) << "section " << i;
                EXPECT_LE(t.sec[i][kBed], old_sec[old_last[c]][kBed]) << "section " << i;
            }
            EXPECT_DOUBLE_EQ(length, 200.0) << "channel " << c;
        }
    }
}

TEST(IoRefinement, StopsBeforeTheSectionTableOverflows) {
    Tables& t = network({2}, 250.0, 1);
    t.dx = 0.2;
    EXPECT_EXIT(refine_sections(t, "demo.dat"), ::testing::ExitedWithCode(1), "more than 1000 sections");
}

TEST(IoOutputReaches, TrunkAndOneReachPerThirdChannel) {
    Tables& t = network({3, 3, 2}, 50.0, 2);
    build_output_reaches(t, "d");
    EXPECT_EQ(t.nw - 2, 1);  // no nodes: the trunk alone
    EXPECT_DOUBLE_EQ(t.w[2], 6.0);
    node(t, 1, {1, 2, 3, 0, 1, 0});
    build_output_reaches(t, "d");
    ASSERT_EQ(t.nw - 2, 2);
    EXPECT_DOUBLE_EQ(t.w[3], 8.0);

    Tables& u = network(std::vector<int>(12, 2), 50.0, 1);
    for (int k = 1; k <= 10; ++k) node(u, k, {1, 1, k + 1, 0, 1, 0});
    EXPECT_EXIT(build_output_reaches(u, "demo.dat"), ::testing::ExitedWithCode(1), "more than 9 output reaches");
}

TEST(IoSplitting, ThreeTrunkChannelsBecomeSixJoinedInOrder) {
    Tables& t = network({4, 4, 4}, 50.0, 3);
    node(t, 1, {1, 2, 0, 0, 1, 0});
    node(t, 2, {2, 3, 0, 0, 1, 0});
    t.nbc = 2;
    t.bc[1] = {0, 1, 1, 1, 0, 0};  // discharge at channel 1's first section
    t.bc[2] = {0, 3, 0, 0, 0, 0};  // level at channel 3's last section
    t.ctype[2] = 3;
    split_channels(t, "d");
    EXPECT_EQ(t.nr, 6);
    EXPECT_EQ(t.nj, 5);
    EXPECT_EQ(t.ntronco, 6);
    EXPECT_EQ(t.range[2], 6);
    const std::vector<int> last = {2, 4, 6, 8, 10, 12};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(t.last[c], last[c - 1]) << c;
    for (int k = 1; k <= 5; ++k) {
        const std::array<int, 7> row = {0, k, k + 1, 0, 0, 1, 0};
        EXPECT_EQ(t.inc[k], row) << k;
    }
    EXPECT_EQ(t.bc[1][kBcChannel], 1);
    EXPECT_EQ(t.bc[2][kBcChannel], 6);
    EXPECT_EQ(t.ctype[3], 3);  // both halves keep their channel's type
    EXPECT_EQ(t.ctype[4], 3);
}

TEST(IoSplitting, ASideChannelKeepsItsJunction) {
    Tables& t = network({4, 4, 4, 4}, 50.0, 3);
    node(t, 1, {1, 2, 0, 0, 1, 0});
    node(t, 2, {2, 3, 4, 0, 1, 0});
    split_channels(t, "d");
    EXPECT_EQ(t.nr, 8);
    EXPECT_EQ(t.nj, 6);
    const std::vector<std::array<int, 7>> rows = {{0, 1, 2, 0, 0, 1, 0}, {0, 2, 3, 0, 0, 1, 0},
                                                  {0, 3, 4, 0, 0, 1, 0}, {0, 4, 5, 8, 0, 1, 0},
                                                  {0, 5, 6, 0, 0, 1, 0}, {0, 7, 8, 0, 0, 1, 0}};
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(t.inc[k], rows[k - 1]) << k;
}

TEST(IoSplitting, RefusesNetworksItWouldGetWrong) {
    {
        Tables& t = network({4, 4, 4, 4}, 50.0, 2);  // two side channels
        node(t, 1, {1, 2, 3, 0, 1, 0});
        EXPECT_EXIT(split_channels(t, "demo.dat"), ::testing::ExitedWithCode(1), "splitting needs");
    }
    {
        Tables& t = network({4, 1}, 50.0, 2);  // a channel of one section
        node(t, 1, {1, 2, 0, 0, 1, 0});
        EXPECT_EXIT(split_channels(t, "demo.dat"), ::testing::ExitedWithCode(1), "channel 2 has one");
    }
    {
        Tables& t = network({4, 4}, 50.0, 2);  // a culvert
        node(t, 1, {1, 2, 0, 0, 1, 0});
        t.ctype[2] = 4;
        EXPECT_EXIT(split_channels(t, "demo.dat"), ::testing::ExitedWithCode(1), "channel 2 has type 4");
    }
}
