// The double-precision factorisation and solve: bit-for-bit agreement with
// the column-by-column algorithm, its pivot rules, and the zero row.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "num_support.hpp"
#include "routines.hpp"

namespace {

using pntest::Dense;

void load(pumpnet::Tables& t, Dense& d) {
    t.neq = d.n;
    for (int i = 1; i <= d.n; ++i) {
        t.b[i] = d.b[i];
        for (int j = 1; j <= d.n; ++j) t.A(i, j) = d.A(i, j);
    }
}

using pntest::agree;

// A small system from its rows; right-hand side 1, 2, 3, ...
template <int N>
Dense dense(const double (&m)[N][N]) {
    Dense d(N);
    for (int i = 1; i <= N; ++i) {
        d.b[i] = i;
        for (int j = 1; j <= N; ++j) d.A(i, j) = m[i - 1][j - 1];
    }
    return d;
}

// Dense, sparse and network-like matrices with small integers mixed in, so
// that equal merits, exact cancellations and zero pivots occur.
TEST(Ludcmp, AgreesBitForBitWithTheColumnByColumnAlgorithm) {
    auto t = pntest::make_tables();
    std::mt19937 gen(2024);
    std::uniform_int_distribution<int> pct(0, 99), small(-2, 2);
    std::uniform_real_distribution<double> val(-1e3, 1e3);
    for (int n : {1, 2, 3, 5, 8, 20, 57}) {
        for (int fill : {100, 40, 10}) {
            Dense d(n);
            for (int i = 1; i <= n; ++i) {
                for (int j = 1; j <= n; ++j)
                    d.A(i, j) = pct(gen) < fill ? (pct(gen) < 40 ? double(small(gen)) : val(gen)) : 0.0;
                d.A(i, 1 + (i * 5) % n) += 1.0;  // no zero row
                d.b[i] = pct(gen) < 30 ? 0.0 : val(gen);
            }
            load(*t, d);
            pumpnet::LUDCMP(*t);
            pntest::reference_lu(d);
            EXPECT_TRUE(agree(*t, d)) << "n=" << n << " fill=" << fill;
        }
    }
}

TEST(Ludcmp, AgreesOnManySmallSingularAndPermutedSystems) {
    // Few small integers, many zeros: zero columns, ties, zero pivots and
    // exchanges with rows that do not reach the column are common here.
    auto t = pntest::make_tables();
    std::mt19937 gen(99);
    std::uniform_int_distribution<int> order(2, 12), pct(0, 99), small(-2, 2);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = order(gen);
        const int fill = 10 + pct(gen) / 2;
        Dense d(n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) d.A(i, j) = pct(gen) < fill ? small(gen) : 0.0;
            if (pct(gen) < 90) d.A(i, 1 + pct(gen) % n) += 1.0;  // a few rows left to zero: they pause
            d.b[i] = pct(gen) < 40 ? 0.0 : small(gen);
        }
        if (trial % 10 == 0)  // now and then a value that is not finite
            d.A(1 + pct(gen) % n, 1 + pct(gen) % n) =
                trial % 20 == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
        load(*t, d);
        ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
        testing::internal::CaptureStdout();
        pumpnet::LUDCMP(*t);
        testing::internal::GetCapturedStdout();
        pntest::reference_lu(d);
        ASSERT_TRUE(agree(*t, d)) << "trial " << trial << " n=" << n;
    }
}

TEST(Ludcmp, NonFiniteEntriesSpreadAsInTheAlgorithm) {
    // A zero factor times an infinite entry is not a number: such updates
    // must not be passed over.
    auto t = pntest::make_tables();
    const double inf = std::numeric_limits<double>::infinity();
    const double m[4][4] = {{2, inf, 0, 1}, {0, 1, 3, 0}, {1, 0, 0, 2}, {0, 0, 1, 1}};
    Dense d = dense(m);
    load(*t, d);
    pumpnet::LUDCMP(*t);
    pntest::reference_lu(d);
    EXPECT_TRUE(agree(*t, d));

    // A column whose candidates are all not numbers offers no pivot row:
    // the rows stay where they are.
    auto u = pntest::make_tables();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double c[3][3] = {{nan, 1, 0}, {nan, 2, 1}, {nan, 0, 3}};
    Dense e = dense(c);
    load(*u, e);
    pumpnet::LUDCMP(*u);
    EXPECT_EQ(u->pivot[1], 1);
    EXPECT_EQ(u->pivot[2], 2);
    EXPECT_EQ(u->A(1, 2), 1.0);  // row 1 kept its place
    pntest::reference_lu(e);
    EXPECT_TRUE(agree(*u, e));
}

TEST(Ludcmp, PivotRules) {
    auto t = pntest::make_tables();
    // Equal scaled candidates in column 1: the later row wins.
    const double m[3][3] = {{1, 1, 0}, {2, 2, 1}, {3, 3, 0}};
    Dense d = dense(m);
    load(*t, d);
    pumpnet::LUDCMP(*t);
    EXPECT_EQ(t->pivot[1], 3);
    // Column 2 after elimination holds only zeros: the last row is the pivot
    // row, and the zero pivot is replaced.
    pntest::reference_lu(d);
    EXPECT_TRUE(agree(*t, d));
    EXPECT_EQ(t->pivot[2], 3);
    EXPECT_EQ(t->A(2, 2), 1.0e-20);
}

TEST(Ludcmp, ZeroColumnExchangesWithARowThatDoesNotReachIt) {
    // Column 2 is zero in every row after column 1: the last row, which has
    // no entry before column 4, becomes the pivot row, and the row it
    // replaces must still compete in column 3 (where it wins a tie).
    auto t = pntest::make_tables();
    const double m[4][4] = {{1, 1, 0, 0}, {1, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Dense d = dense(m);
    load(*t, d);
    pumpnet::LUDCMP(*t);
    pntest::reference_lu(d);
    EXPECT_EQ(d.pivot[2], 4);
    EXPECT_EQ(d.pivot[3], 4);
    EXPECT_TRUE(agree(*t, d));
}

TEST(Ludcmp, OneChannelWithIdentityTransfer) {
    // Rows x2 = x1, x4 = x3 and the boundaries x2 = 2.5, x3 = 1.0.
    auto t = pntest::make_tables();
    t->neq = 4;
    t->A(1, 1) = 1;
    t->A(1, 2) = -1;
    t->A(2, 3) = 1;
    t->A(2, 4) = -1;
    t->A(3, 2) = 1;
    t->b[3] = 2.5;
    t->A(4, 3) = 1;
    t->b[4] = 1.0;
    pumpnet::LUDCMP(*t);
    EXPECT_EQ(t->b[1], 2.5);
    EXPECT_EQ(t->b[2], 2.5);
    EXPECT_EQ(t->b[3], 1.0);
    EXPECT_EQ(t->b[4], 1.0);
}

TEST(Ludcmp, ZeroRowPausesAndTheSolutionStaysFinite) {
    auto t = pntest::make_tables();
    t->neq = 2;
    t->A(1, 1) = 2.0;
    t->b[1] = 4.0;
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);  // no operator: the pause continues
    testing::internal::CaptureStdout();
    pumpnet::LUDCMP(*t);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("singular matrix in ludcmp VEDI: *.alt"), std::string::npos);
    EXPECT_EQ(t->scale[2], 1.0);
    EXPECT_EQ(t->b[1], 2.0);
    EXPECT_TRUE(std::isfinite(t->b[2]));
}

}  // namespace
