// Small helpers of the numerical tests: fresh tables, small networks, a
// working folder, and the factorisation written straight from its
// column-by-column definition, for comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tables.hpp"
#include "support/workdir.hpp"

namespace pntest {

// Zero tables for one test. They are allocated once and cleared for each
// test: the matrix and boundary-value tables are large.
inline pumpnet::Tables* make_tables(int levels = 4) {
    static pumpnet::Tables* t = new pumpnet::Tables();
    static pumpnet::Tables* blank = [] {
        auto* b = new pumpnet::Tables();
        b->a = {};
        b->v = {};
        return b;
    }();
    std::vector<double> a = std::move(t->a);
    std::vector<double> v = std::move(t->v);
    *t = *blank;
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(v.begin(), v.end(), 0.0);
    t->a = std::move(a);
    t->v = std::move(v);
    t->ensure_levels(levels);
    return t;
}

// Dense matrix, 1-based, for the reference factorisation.
struct Dense {
    int n = 0;
    std::vector<double> a, b, scale;
    std::vector<int> pivot;
    explicit Dense(int order)
        : n(order), a(static_cast<std::size_t>((order + 1) * (order + 1))), b(static_cast<std::size_t>(order + 1)),
          scale(static_cast<std::size_t>(order + 1)), pivot(static_cast<std::size_t>(order + 1)) {}
    double& A(int i, int j) { return a[static_cast<std::size_t>(i * (n + 1) + j)]; }
    double A(int i, int j) const { return a[static_cast<std::size_t>(i * (n + 1) + j)]; }
};

// Crout with implicit pivoting, as stated: column j, rows above the
// diagonal, then the rows from the diagonal down with the pivot search, the
// exchange, the zero pivot and the division; then the two substitutions.
// A zero row takes the scale 1 (after the pause of the program).
inline void reference_lu(Dense& m) {
    const int n = m.n;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j)
            if (std::fabs(m.A(i, j)) > big) big = std::fabs(m.A(i, j));
        m.scale[i] = 1.0 / (big == 0.0 ? 1.0 : big);
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = m.A(i, j);
            for (int k = 1; k < i; ++k) sum = sum - m.A(i, k) * m.A(k, j);
            m.A(i, j) = sum;
        }
        double big = 0.0;
        int p = j;
        for (int i = j; i <= n; ++i) {
            double sum = m.A(i, j);
            for (int k = 1; k < j; ++k) sum = sum - m.A(i, k) * m.A(k, j);
            m.A(i, j) = sum;
            const double d = m.scale[i] * std::fabs(sum);
            if (d >= big) {
                big = d;
                p = i;
            }
        }
        if (p != j) {
            for (int k = 1; k <= n; ++k) std::swap(m.A(p, k), m.A(j, k));
            m.scale[p] = m.scale[j];
        }
        m.pivot[j] = p;
        if (m.A(j, j) == 0.0) m.A(j, j) = 1.0e-20;
        if (j < n) {
            const double r = 1.0 / m.A(j, j);
            for (int i = j + 1; i <= n; ++i) m.A(i, j) = m.A(i, j) * r;
        }
    }
    int f = 0;
    for (int i = 1; i <= n; ++i) {
        const int p = m.pivot[i];
        double s = m.b[p];
        m.b[p] = m.b[i];
        if (f != 0)
            for (int j = f; j < i; ++j) s = s - m.A(i, j) * m.b[j];
        else if (s != 0.0)
            f = i;
        m.b[i] = s;
    }
    for (int i = n; i >= 1; --i) {
        double s = m.b[i];
        for (int j = i + 1; j <= n; ++j) s = s - m.A(i, j) * m.b[j];
        m.b[i] = s / m.A(i, i);
    }
}

// Same bits, a zero of either sign aside.
inline bool same_bits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0 || (x == 0.0 && y == 0.0) || (std::isnan(x) && std::isnan(y));
}


// Channels ending at the given sections, of the given types; every section
// 100 m long, 5 m wide, side slope 1.5, bed at 0; amplitude 0.1 m, DT 60 s;
// time level 1 at level 2 m and discharge 1 m3/s.
inline void build(pumpnet::Tables& t, std::initializer_list<int> lasts, std::initializer_list<int> types = {}) {
    using namespace pumpnet;
    t.nr = 0;
    for (int e : lasts) t.last[++t.nr] = e;
    int r = 0;
    for (int type : types) t.ctype[++r] = type;
    t.nt = t.last[t.nr];
    t.range[1] = 1;
    t.range[2] = t.nr;
    t.amp = 0.1;
    t.dt = 60.0;
    for (int i = 1; i <= t.nt; ++i) {
        t.sec[i][kLength] = 100.0;
        t.sec[i][kWidth] = 5.0;
        t.sec[i][kSlope] = 1.5;
        t.sec[i][kBed] = 0.0;
        t.H(1, i) = 2.0;
        t.Q(1, i) = 1.0;
    }
    t.n = 1;
}


// The system of the tables, copied for the reference factorisation.
inline Dense copy_system(const pumpnet::Tables& t) {
    Dense d(t.neq);
    for (int i = 1; i <= d.n; ++i) {
        d.b[i] = t.b[i];
        for (int j = 1; j <= d.n; ++j) d.A(i, j) = t.A(i, j);
    }
    return d;
}

// Factors, pivots and solution of the program against the reference.
inline ::testing::AssertionResult agree(const pumpnet::Tables& t, const Dense& d) {
    for (int i = 1; i <= d.n; ++i) {
        if (t.pivot[i] != d.pivot[i]) return ::testing::AssertionFailure() << "pivot " << i;
        if (!same_bits(t.b[i], d.b[i]))
            return ::testing::AssertionFailure() << "x(" << i << ") " << t.b[i] << " vs " << d.b[i];
        for (int j = 1; j <= d.n; ++j)
            if (!same_bits(t.A(i, j), d.A(i, j)))
                return ::testing::AssertionFailure() << "A(" << i << "," << j << ") " << t.A(i, j) << " vs " << d.A(i, j);
    }
    return ::testing::AssertionSuccess();
}

// Runs a test in a fresh working folder with its "RIS" folder, where the
// assembly writes its system dumps.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.emplace();
        std::filesystem::create_directories(dir_->path("RIS"));
        cwd_.emplace(dir_->path());
    }
    void TearDown() override {
        cwd_.reset();
        dir_.reset();
    }
    std::optional<testsupport::Workdir> dir_;
    std::optional<testsupport::InFolder> cwd_;
};

}  // namespace pntest
