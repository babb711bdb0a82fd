// Crout factorisation with implicit (scaled) partial pivoting, in double
// precision, of the network matrix in place; then the solve.
//
// The updates are applied column by column of the lower factor (k outer),
// to whole rows at a time. Every entry still receives its products in the
// order k = 1, 2, ... and is final before it is used, exactly as in the
// column-by-column formulation; only independent entries go together. An
// update by a zero factor leaves a sum unchanged (up to the sign of a zero,
// which no later nonzero value can see) as long as the other factor is
// finite, so such updates are passed over: the assembled network system is
// very sparse. Each row's zeros before its first and after its last nonzero
// are tracked (leading zeros receive no update; trailing ones only from a
// longer pivot row): a column is searched only in the rows that reach it,
// and rows are exchanged and substituted only over their extent.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace pumpnet {

namespace {
constexpr double kTiny = 1.0e-20;

// Scale of row i (the reciprocal of its largest magnitude) and the extent of
// its nonzeros. Blocks of the row are scanned whole so that the search for
// the largest value stays a simple sweep.
void scan_row(Tables& t, int i, int& first, int& last) {
    const int n = t.neq;
    const double* row = &t.A(i, 0);
    constexpr int kBlock = 16;
    double big = 0.0;
    first = n + 1;
    last = 0;
    for (int j0 = 1; j0 <= n; j0 += kBlock) {
        const int j1 = std::min(n, j0 + kBlock - 1);
        int nonzeros = 0;
        for (int j = j0; j <= j1; ++j) {
            const double v = std::fabs(row[j]);
            big = v > big ? v : big;           // only a strictly larger value replaces it
            nonzeros += row[j] != 0.0 ? 1 : 0;  // a NaN counts as nonzero
        }
        if (nonzeros > 0) {
            if (first > n) first = j0;
            last = j1;
        }
    }
    if (first <= n) {
        while (row[first] == 0.0) ++first;
        while (row[last] == 0.0) --last;
    }
    if (big == 0.0) {
        rt::pause("singular matrix in ludcmp VEDI: *.alt");
        big = 1.0;  // a condition the data did not supply: keep its zero row finite
    }
    t.scale[i] = 1.0 / big;
}

}  // namespace

void LUDCMP(Tables& t) {
    const int n = t.neq;
    const auto size = static_cast<std::size_t>(n) + 1;
    // Row i holds zeros before column lead[i] and after column trail[i].
    std::vector<int> lead(size), trail(size);
    for (int i = 1; i <= n; ++i) scan_row(t, i, lead[i], trail[i]);

    // Rows in order of their first nonzero: a row joins the search of the
    // pivot at that column. Exchanged rows exchange their places here too.
    std::vector<int> order;
    order.reserve(size);
    std::vector<int> place(size);
    {
        std::vector<int> count(size + 2, 0);
        for (int i = 1; i <= n; ++i) ++count[static_cast<std::size_t>(lead[i])];
        for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
        order.assign(static_cast<std::size_t>(n), 0);
        for (int i = n; i >= 1; --i) {
            const int at = --count[static_cast<std::size_t>(lead[i])];
            order[static_cast<std::size_t>(at)] = i;
            place[i] = at;
        }
    }
    std::size_t joined = 0;
    std::vector<int> active;  // rows below the pivots done that reach the current column
    bool every_row = false;   // after a value that is not finite: no row is passed over

    std::vector<int> nonzero;  // columns > j of row j of the upper factor that are not zero
    nonzero.reserve(size);
    for (int j = 1; j <= n; ++j) {
        while (joined < order.size() && lead[order[joined]] <= j) {
            const int i = order[joined++];
            if (i >= j) active.push_back(i);
        }
        // Column j is final from row j down: choose the pivot, the largest
        // scaled value, the later row on equal merit. A row that does not
        // reach column j has merit 0 there (or none, with an infinite scale),
        // which matters only when no row has a positive merit: then every
        // row is looked at in order.
        double big = 0.0;
        int p = 0;
        if (!every_row) {
            for (const int i : active) {
                const double d = t.scale[i] * std::fabs(t.A(i, j));
                if (d > big || (d == big && i > p)) {
                    big = d;
                    p = i;
                }
            }
        }
        if (!(big > 0.0)) {
            big = 0.0;
            p = 0;
            for (int i = j; i <= n; ++i) {
                const double d = t.scale[i] * std::fabs(t.A(i, j));
                if (d >= big) {
                    big = d;
                    p = i;
                }
            }
        }
        if (p == 0) p = j;  // only values that are not numbers: no exchange
        if (p != j) {
            double* rp = &t.A(p, 0);
            double* rj = &t.A(j, 0);
            const int to = std::max(trail[p], trail[j]);
            for (int k = std::min(lead[p], lead[j]); k <= to; ++k) {
                const double dum = rp[k];
                rp[k] = rj[k];
                rj[k] = dum;
            }
            t.scale[p] = t.scale[j];
            std::swap(lead[p], lead[j]);
            std::swap(trail[p], trail[j]);
            std::swap(order[static_cast<std::size_t>(place[p])], order[static_cast<std::size_t>(place[j])]);
            std::swap(place[p], place[j]);
            // A pivot row found among the rows that do not reach column j
            // leaves the row it replaces at a place not yet searched.
            if (lead[p] <= j && std::find(active.begin(), active.end(), p) == active.end()) active.push_back(p);
        }
        t.pivot[j] = p;
        if (t.A(j, j) == 0.0) {
            t.A(j, j) = kTiny;
            lead[j] = std::min(lead[j], j);
            trail[j] = std::max(trail[j], j);
        }
        std::erase_if(active, [&](int i) { return i <= j || lead[i] > j; });
        if (j == n) break;

        const double r = 1.0 / t.A(j, j);
        const double* uj = &t.A(j, 0);
        nonzero.clear();
        bool finite = std::isfinite(r);
        for (int c = j + 1; c <= trail[j]; ++c) {
            if (uj[c] != 0.0) nonzero.push_back(c);
            finite = finite && std::isfinite(uj[c]);
        }
        // A pivot row of few zeros is applied whole, as the algorithm states.
        const bool dense = 2 * nonzero.size() > static_cast<std::size_t>(trail[j] - j);
        // Rows that do not reach column j hold a zero factor there, which
        // changes nothing unless the pivot row or its reciprocal is not finite.
        if (!finite) every_row = true;
        auto update = [&](int i) {
            double* ri = &t.A(i, 0);
            const double l = ri[j] * r;
            ri[j] = l;
            if (l == 0.0 && finite) return;
            if (std::isfinite(l)) {
                if (dense) {
                    for (int c = j + 1; c <= trail[j]; ++c) ri[c] = ri[c] - l * uj[c];
                } else {
                    for (const int c : nonzero) ri[c] = ri[c] - l * uj[c];
                }
                if (!nonzero.empty()) trail[i] = std::max(trail[i], nonzero.back());
            } else {
                for (int c = j + 1; c <= n; ++c) ri[c] = ri[c] - l * uj[c];
                trail[i] = n;
            }
        };
        if (every_row) {
            for (int i = j + 1; i <= n; ++i) {
                update(i);
                lead[i] = std::min(lead[i], j);
                trail[i] = std::max(trail[i], j);
            }
        } else {
            for (const int i : active) update(i);
        }
    }
    LUBKSB(t, lead, trail);
}

}  // namespace pumpnet
