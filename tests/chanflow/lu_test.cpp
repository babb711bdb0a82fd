// The factorisation: exact agreement with the row-by-row algorithm, pivot
// rules, and the single-precision sums.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "routines.hpp"
#include "support.hpp"

namespace {

using chanflow::LinearSystem;

LinearSystem make(int n) {
    LinearSystem s;
    s.resize(n);
    return s;
}

// Identical bits, except that a zero may differ in sign (the factorisation
// passes over updates by zero factors; no nonzero value can see that sign).
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0 && !(a[i] == 0.0 && b[i] == 0.0)) return false;
    return true;
}

// Random sparse-ish and dense systems, with repeated values so that equal
// figures of merit and zero pivots occur.
TEST(Ludcmp, AgreesBitForBitWithTheRowByRowAlgorithm) {
    std::mt19937 gen(12345);
    for (int n : {1, 2, 3, 7, 16, 41}) {
        for (int fill : {100, 30, 8}) {
            LinearSystem s = make(n);
            std::uniform_int_distribution<int> pct(0, 99), small(-3, 3);
            std::uniform_real_distribution<double> val(-10.0, 10.0);
            for (auto& x : s.a) x = pct(gen) < fill ? (pct(gen) < 50 ? double(small(gen)) : val(gen)) : 0.0;
            for (int i = 1; i <= n; ++i) {
                s.A(i, i) += (i % 5 == 0) ? 0.0 : 1.0;
                s.A(i, 1 + (i * 7) % n) += 0.5;  // no empty row: that would pause
            }
            for (auto& x : s.b) x = val(gen);
            LinearSystem r = s;
            chanflow::LUDCMP(s);
            cftest::reference_lu(r);
            EXPECT_TRUE(same_bits(s.a, r.a)) << "factors differ, n=" << n << " fill=" << fill;
            EXPECT_TRUE(same_bits(s.b, r.b)) << "solution differs, n=" << n << " fill=" << fill;
            EXPECT_EQ(s.pivot, r.pivot);
        }
    }
}

TEST(Ludcmp, AssembledNetworkSystemsAgreeBitForBit) {
    // A trunk of three channels with a tributary and a crest element, over
    // several steps of a flood.
    const std::vector<chanflow::Node> nodes = {{{1, 2, 4}, {0, 1, 0}}, {{2, 3, 0}, {0, 1, 0}}};
    chanflow::Network net = cftest::build({{6, 200.0f, 5.0f, 1.5f, 0.0f, 0.02f},
                                           {2, 0.0f, 5.0f, 1.5f, -0.1f, 0.6f, 1.3f, 0.0f, 1},
                                           {6, 200.0f, 6.0f, 1.5f, -0.7f, 0.02f},
                                           {5, 150.0f, 3.0f, 1.0f, 0.3f, 0.1f, 1.5f, 0.0004f}},
                                          nodes,
                                          {cftest::discharge_at_first(1), cftest::level_at_last(3),
                                           cftest::discharge_at_first(4)},
                                          8, 300.0f);
    for (int i = 1; i <= net.nt; ++i) {
        net.H(1, i) = std::max(0.5f, net.z[i] + 0.8f);
        net.Q(1, i) = 1.0f;
    }
    for (int n = 1; n <= 8; ++n) {
        net.V(1, n) = 1.0f + 0.5f * n;
        net.V(2, n) = 0.5f;
        net.V(3, n) = 0.3f;
    }
    for (int n = 1; n <= 8; ++n) {
        chanflow::CMC(net, n, net.dt);
        LinearSystem r = net.sys;
        chanflow::LUDCMP(net.sys);
        cftest::reference_lu(r);
        ASSERT_TRUE(same_bits(net.sys.a, r.a)) << "step " << n;
        ASSERT_TRUE(same_bits(net.sys.b, r.b)) << "step " << n;
        chanflow::CARVAR(net, n);
    }
}

TEST(Ludcmp, NotANumberFromATinyPivotSpreadsAsInTheRowByRowAlgorithm) {
    struct Entry {
        int i, j;
        double v;
    };
    const std::vector<Entry> cases[] = {
        // The reciprocal of a pivot of 1e-40 overflows single precision: the
        // zeros below it become NaN, and a zero factor must not stop them spreading.
        {{1, 1, 1e-40}, {2, 2, 1.0}, {3, 3, 1.0}},
        // A factor of 1e40 is finite in double, but the row exchange at column 2
        // rounds it to single precision, where it is infinite: the zero factor
        // of column 3 must still meet it and give NaN.
        {{1, 1, 1e-30}, {2, 2, 1.0}, {2, 3, 1.0}, {3, 1, 1e10}, {3, 2, 1e11}, {3, 3, 1.0}},
    };
    for (const auto& entries : cases) {
        LinearSystem s = make(3);
        for (const Entry& e : entries) s.A(e.i, e.j) = e.v;
        s.b = {1.0, 1.0, 1.0};
        LinearSystem r = s;
        chanflow::LUDCMP(s);
        cftest::reference_lu(r);
        EXPECT_TRUE(std::isnan(r.B(2)));
        EXPECT_TRUE(same_bits(s.a, r.a)) << entries[0].v;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::isnan(s.B(i)), std::isnan(r.B(i))) << i << " " << entries[0].v;
    }
}

TEST(Ludcmp, PermutationOfTheIdentityGivesThePermutedRightHandSide) {
    const int perm[] = {3, 1, 4, 2};  // row i has its 1 in column perm[i]
    LinearSystem s = make(4);
    for (int i = 1; i <= 4; ++i) {
        s.A(i, perm[i - 1]) = 1.0;
        s.B(i) = 10.0 * i + 0.25;
    }
    chanflow::LUDCMP(s);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.b[perm[i - 1] - 1], 10.0 * i + 0.25);
}

TEST(Ludcmp, EqualFiguresOfMeritTakeTheLaterRow) {
    // Column 1 has equal scaled entries in rows 1 and 2: row 2 is the pivot.
    LinearSystem s = make(2);
    s.A(1, 1) = 2.0;
    s.A(1, 2) = 1.0;
    s.A(2, 1) = 4.0;
    s.A(2, 2) = -1.0;
    s.B(1) = 3.0;
    s.B(2) = 3.0;
    chanflow::LUDCMP(s);
    EXPECT_EQ(s.pivot[0], 2);
    EXPECT_NEAR(s.B(1), 1.0, 1e-6);
    EXPECT_NEAR(s.B(2), 1.0, 1e-6);
}

TEST(Ludcmp, LeadingZeroRightHandSideGivesTheFullSubstitutionResult) {
    LinearSystem s = make(3);
    const double a[3][3] = {{4, 1, 0}, {1, 4, 1}, {0, 1, 4}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s.A(i, j) = a[i - 1][j - 1];
    s.B(3) = 4.0;
    chanflow::LUDCMP(s);
    // Exact solution of the tridiagonal system with b = (0, 0, 4).
    EXPECT_NEAR(s.B(1), 1.0 / 14.0, 1e-7);
    EXPECT_NEAR(s.B(2), -4.0 / 14.0, 1e-7);
    EXPECT_NEAR(s.B(3), 15.0 / 14.0, 1e-7);
}

TEST(Ludcmp, SumsKeepOnlySinglePrecision) {
    // x + y = 2, x + (1 + 1e-9) y = 2 + 1e-9 has the solution (1, 1) in exact
    // arithmetic; the single-precision sums lose the 1e-9 and meet a zero pivot.
    LinearSystem s = make(2);
    s.A(1, 1) = 1.0;
    s.A(1, 2) = 1.0;
    s.A(2, 1) = 1.0;
    s.A(2, 2) = 1.0 + 1e-9;
    s.B(1) = 2.0;
    s.B(2) = 2.0 + 1e-9;
    chanflow::LUDCMP(s);
    EXPECT_FALSE(std::fabs(s.B(1) - 1.0) < 1e-3 && std::fabs(s.B(2) - 1.0) < 1e-3);
    EXPECT_EQ(s.A(2, 2), static_cast<double>(1.0e-20f));  // the zero pivot replaced
}

TEST(Ludcmp, ZeroRowPausesAndStaysFinite) {
    // Row 2 missing: the pause continues at end of input, and the scale 1 of
    // the zero row keeps the factors free of NaN.
    LinearSystem s = make(2);
    s.A(1, 1) = 2.0;
    s.B(1) = 4.0;
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);  // no operator: the pause continues
    testing::internal::CaptureStdout();
    chanflow::LUDCMP(s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("singular matrix in ludcmp"), std::string::npos);
    for (double x : s.a) EXPECT_FALSE(std::isnan(x));
    EXPECT_EQ(s.B(1), 2.0);
}

}  // namespace
