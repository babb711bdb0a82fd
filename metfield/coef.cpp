// Ordinary kriging of the grid points: covariance, kriging system, stored
// weights and the field of one step.
#include "inputs.hpp"
#include "metfield.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace metfield {

namespace {
// Grid points solved together: the block of right-hand sides stays in cache
// while one factorisation serves all of them.
constexpr std::int64_t kBlock = 64;
constexpr std::int64_t kSumBlock = 4096;

// Runs fn(first, end) over blocks of grid points on the machine's cores. Each
// point's arithmetic is the same whichever thread does it, so the results do
// not depend on the number of threads; small grids stay on one thread.
void for_point_blocks(std::int64_t n, std::int64_t block, double work_per_point,
                      const std::function<void(std::int64_t, std::int64_t)>& fn)
{
    const std::int64_t blocks = (n + block - 1) / block;
    std::int64_t threads = std::min<std::int64_t>({std::max(1u, std::thread::hardware_concurrency()), 8, blocks});
    if (double(n) * work_per_point < 4.0e6) threads = 1;
    std::atomic<std::int64_t> next{0};
    auto worker = [&] {
        for (std::int64_t b; (b = next++) < blocks;) fn(b * block, std::min(n, (b + 1) * block));
    };
    std::vector<std::thread> pool;
    try {
        for (std::int64_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    } catch (const std::system_error&) {
        // fewer threads, same results
    }
    worker();
    for (std::thread& t : pool) t.join();
}
}  // namespace

double Covariance::h(double dx, double dy, double dz) const
{
    return (dx / lx) * (dx / lx) + (dy / ly) * (dy / ly) + (dz / lz) * (dz / lz);
}

double Covariance::operator()(double dx, double dy, double dz) const  // VARIOGR
{
    const double hh = h(dx, dy, dz);
    if (hh < kCoincident) return sill;
    return sill * std::exp(-std::sqrt(hh));
}

Kriger::Kriger(std::span<const double> sx, std::span<const double> sy, std::span<const double> sz,
               std::span<const double> px, std::span<const double> py, const Covariance& cov)
    : nst_(int(sx.size())), ncell_(std::int64_t(px.size())), sx_(sx), sy_(sy), sz_(sz), px_(px), py_(py), cov_(cov)
{
    w_ = allocate<double>(ncell_ * (nst_ + 1), "weight table");
}

bool Kriger::new_weights(std::span<const int> valid)
{
    std::vector<int> list;
    for (int j = 0; j < nst_; ++j)
        if (valid[j] == 1) list.push_back(j);
    nv_ = int(list.size());
    const int n = nv_ + 1;

    // Two valid stations that the covariance cannot tell apart give two rows
    // that differ only by rounding: LAPACK may not call such a matrix
    // singular, and its weights would be meaningless.
    coincident_ = {-1, -1};
    for (int j = 0; j < nv_; ++j)
        for (int i = 0; i < j; ++i) {
            const int si = list[i], sj = list[j];
            if (cov_.h(sx_[si] - sx_[sj], sy_[si] - sy_[sj], sz_[si] - sz_[sj]) < kCoincident) {
                coincident_ = {si, sj};
                return false;
            }
        }

    // COEF mode 0: column by column, rows 1..j, then the unbiasedness column.
    sys_.resize(n);
    double* ap = sys_.packed();
    for (int j = 0; j < nv_; ++j) {
        const int sj = list[j];
        for (int i = 0; i <= j; ++i) {
            const int si = list[i];
            *ap++ = cov_(sx_[si] - sx_[sj], sy_[si] - sy_[sj], sz_[si] - sz_[sj]);
        }
    }
    for (int i = 0; i < nv_; ++i) *ap++ = 1.0;
    *ap = 0.0;
    if (!sys_.factor()) return false;
    ++factorisations_;

    // COEF mode 1 for every point, solved in place in its row of the table.
    const int stride = nst_ + 1;
    for_point_blocks(ncell_, kBlock, double(n) * n, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            double* b = &w_[std::size_t(k * stride)];
            for (int i = 0; i < nv_; ++i) {
                const int si = list[i];
                b[i] = cov_(sx_[si] - px_[k], sy_[si] - py_[k], sz_[si] - 0.0);
            }
            b[nv_] = 1.0;
        }
        sys_.solve(&w_[std::size_t(k0 * stride)], stride, int(k1 - k0));
    });
    return true;
}

void Kriger::field(std::span<const int> valid, std::span<const double> values, std::span<double> out) const
{
    std::vector<double> v;
    v.reserve(std::size_t(nv_));
    for (int j = 0; j < nst_; ++j)
        if (valid[j] == 1) v.push_back(values[j]);
    if (std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; })) {
        std::fill(out.begin(), out.end(), 0.0);
        return;
    }
    const std::size_t stride = std::size_t(nst_) + 1;
    const std::size_t nv = v.size();
    // Each value is summed in station order; the work is shared out by points.
    for_point_blocks(ncell_, kSumBlock, double(nv), [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const double* w = &w_[std::size_t(k) * stride];
            double s = 0;
            for (std::size_t j = 0; j < nv; ++j) s += w[j] * v[j];
            out[std::size_t(k)] = s;  // the grid sets the floor where the variable has one
        }
    });
}

int krige_steps(Kriger& kriger, std::span<const int> valid, std::span<const double> series, int nt,
                const std::function<void(int, bool, std::span<const double>)>& each)
{
    const std::size_t nst = valid.size() / std::size_t(std::max(nt, 1));
    std::vector<double> field = allocate<double>(kriger.cells(), "kriged field");
    bool kriged_before = false, set_changed = false;
    for (int t = 0; t < nt; ++t) {
        const std::span<const int> vt = valid.subspan(std::size_t(t) * nst, nst);
        if (std::find(vt.begin(), vt.end(), 1) == vt.end()) continue;
        const bool fresh = !kriged_before || set_changed;
        if (fresh && !kriger.new_weights(vt)) return t;
        kriged_before = true;
        kriger.field(vt, series.subspan(std::size_t(t) * nst, nst), field);
        set_changed = t + 1 < nt && !std::equal(vt.begin(), vt.end(), valid.begin() + std::ptrdiff_t((t + 1) * nst));
        each(t, fresh, field);
    }
    return -1;
}

std::span<const double> Kriger::weights(std::int64_t k) const
{
    return {&w_[std::size_t(k) * (std::size_t(nst_) + 1)], std::size_t(nv_)};
}

}  // namespace metfield
