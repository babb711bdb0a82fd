// Crout factorisation with implicit partial pivoting. The matrix and the
// right-hand side are double, but every running sum is rounded to single
// precision after each update, and a row exchange passes through a single;
// the model's results depend on exactly these roundings.
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

namespace {
constexpr float kTiny = 1.0e-20f;

// sum - x*y, rounded to single precision.
inline float less(float sum, double x, double y) { return static_cast<float>(static_cast<double>(sum) - x * y); }
}  // namespace

void LUDCMP(LinearSystem& sys) {
    const int n = sys.n;
    const std::size_t ld = static_cast<std::size_t>(n);
    double* a = sys.a.data();
    auto col = [&](int j) { return a + static_cast<std::size_t>(j - 1) * ld - 1; };  // col(j)[i] = A(i, j)

    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        for (int j = 1; j <= n; ++j) {
            const double t = std::fabs(col(j)[i]);
            if (t > big) big = static_cast<float>(t);
        }
        if (big == 0.0f) {
            rt::pause("singular matrix in ludcmp");
            big = 1.0f;  // an equation the data did not supply: keep its zero row finite
        }
        sys.scale[i - 1] = 1.0f / big;
    }

    // Running sums of the current column, one per row. The updates of one row
    // are applied in the order k = 1, 2, ... as in the row-by-row algorithm;
    // sweeping k outside the rows only lets independent rows go together.
    //
    // An update whose factor A(k, j) is zero leaves a finite single-precision
    // sum unchanged (up to the sign of a zero sum, which no later nonzero value
    // can see), so it is passed over when column k of the lower factor holds
    // only values that stay finite in single precision. This is where the
    // assembled system's sparsity pays.
    std::vector<float> sum(static_cast<std::size_t>(n) + 1);
    std::vector<char> finite(static_cast<std::size_t>(n) + 1, 0);
    for (int j = 1; j <= n; ++j) {
        double* cj = col(j);
        for (int i = 1; i <= n; ++i) sum[i] = static_cast<float>(cj[i]);
        const int kmax = j - 1;
        for (int k = 1; k <= kmax; ++k) {
            // Row k of column j is final once its k-1 updates are done.
            cj[k] = sum[k];
            const double akj = cj[k];
            if (akj == 0.0 && finite[k]) continue;
            const double* ck = col(k);
            float* s = sum.data();
            for (int i = k + 1; i <= n; ++i) s[i] = less(s[i], ck[i], akj);
        }
        float best = 0.0f;
        int imax = n;
        for (int i = j; i <= n; ++i) {
            cj[i] = sum[i];
            const float merit = sys.scale[i - 1] * std::fabs(sum[i]);
            if (merit >= best) {
                best = merit;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 1; k <= n; ++k) {
                double* ck = col(k);
                const float dum = static_cast<float>(ck[imax]);
                ck[imax] = ck[j];
                ck[j] = dum;
            }
            sys.scale[imax - 1] = sys.scale[j - 1];
        }
        sys.pivot[j - 1] = imax;
        if (cj[j] == 0.0) cj[j] = kTiny;
        if (j != n) {
            const float dum = static_cast<float>(1.0 / cj[j]);
            bool ok = true;
            for (int i = j + 1; i <= n; ++i) {
                cj[i] = cj[i] * dum;
                ok = ok && std::fabs(cj[i]) <= std::numeric_limits<float>::max();
            }
            finite[j] = ok;
        }
    }
    LUBKSB(sys);
}

void LUBKSB(LinearSystem& sys) {
    const int n = sys.n;
    int first = 0;
    for (int i = 1; i <= n; ++i) {
        const int p = sys.pivot[i - 1];
        float sum = static_cast<float>(sys.B(p));
        sys.B(p) = sys.B(i);
        if (first != 0) {
            for (int k = first; k <= i - 1; ++k) sum = less(sum, sys.A(i, k), sys.B(k));
        } else if (sum != 0.0f) {
            first = i;
        }
        sys.B(i) = sum;
    }
    for (int i = n; i >= 1; --i) {
        float sum = static_cast<float>(sys.B(i));
        for (int k = i + 1; k <= n; ++k) sum = less(sum, sys.A(i, k), sys.B(k));
        sys.B(i) = static_cast<double>(sum) / sys.A(i, i);
    }
}

}  // namespace chanflow
