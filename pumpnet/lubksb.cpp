// Forward and back substitution with the factors that LUDCMP leaves in the
// network matrix; the solution replaces the right-hand side.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "routines.hpp"

namespace pumpnet {

void LUBKSB(Tables& t) {
    const std::vector<int> lead(static_cast<std::size_t>(t.neq) + 1, 1);
    const std::vector<int> trail(static_cast<std::size_t>(t.neq) + 1, t.neq);
    LUBKSB(t, lead, trail);
}

// A product with a zero factor changes no sum while the solution values met
// so far are finite; once one is not, the sums run over whole rows.
void LUBKSB(Tables& t, const std::vector<int>& lead, const std::vector<int>& trail) {
    const int n = t.neq;
    auto& b = t.b;
    int first = 0;  // first row with a nonzero value: the sums start there
    bool finite = true;
    for (int i = 1; i <= n; ++i) {
        const int p = t.pivot[i];
        double sum = b[p];
        b[p] = b[i];
        if (first != 0) {
            const double* row = &t.A(i, 0);
            const int from = finite ? std::max(first, lead[i]) : first;
            for (int j = from; j <= i - 1; ++j) sum = sum - row[j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
        finite = finite && std::isfinite(sum);
    }
    finite = true;
    for (int i = n; i >= 1; --i) {
        const double* row = &t.A(i, 0);
        double sum = b[i];
        const int to = finite ? std::min(n, trail[i]) : n;
        for (int j = i + 1; j <= to; ++j) sum = sum - row[j] * b[j];
        b[i] = sum / row[i];
        finite = finite && std::isfinite(b[i]);
    }
}

}  // namespace pumpnet
