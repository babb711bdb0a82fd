// Crump's method: for a half-period T and a damping a above the singularities,
//   f(t) ~ (e^{at}/T) [ F(a)/2 + sum_k Re( F(a + i k pi/T) e^{i k pi t/T} ) ],
// with an aliasing error of sum_n e^{-2naT} f(t + 2nT). The series is summed
// per window of times (tau/2, tau] with T = 2 tau, so that the phase step of
// every time lies between pi/4 and pi/2 (a strongly alternating tail, which
// the epsilon algorithm accelerates well) and e^{at} stays small.
#include "invlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "checks.hpp"

namespace rainrun::invlap {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int kWynnTerms = 21;   // partial sums fed to the epsilon table
constexpr long kFirstCheck = 16; // first pair compared: N = 32 against N = 16
// Aliasing is held at 1 % of the smallest error allowed.
constexpr double kAliasShare = 0.01;
// Round-off of the sum, bounded by e^{at}/T eps sum|F_k|, may take 10 %.
constexpr double kRoundoffShare = 0.1;
// Two successive estimates must agree to a quarter of the error allowed.
constexpr double kAgreementShare = 0.25;
// A window whose values exceed the bound assumed for |f| is redone with a
// larger bound; a few rounds always settle it for a function that fits.
constexpr int kBoundRounds = 4;

struct Point {
    std::size_t index = 0;  // position in the caller's list
    double t = 0;
    double theta = 0;       // phase step pi t / T
    double scale = 0;       // e^{at} / T
    long k = -1;            // last term summed
    double sum = 0;
    std::array<double, kWynnTerms> ring{};  // S_k at k % kWynnTerms
    double previous = 0;    // estimate at the previous N
    bool done = false;
};

class Window {
public:
    Window(const Transform& F, const Options& o, long& evaluations, double& max_err)
        : F_(F), o_(o), evaluations_(evaluations), max_err_(max_err) {}

    // Solves the times of one window (tau its largest time) into f.
    void solve(std::span<const double> times, std::span<const std::size_t> members, double tau,
               std::vector<double>& f) {
        double bound = 1.0;  // assumed sup |f|, in the units of f
        for (int round = 0; round < kBoundRounds; ++round) {
            run(times, members, tau, bound, f);
            double largest = 0;
            for (std::size_t m : members) largest = std::max(largest, std::abs(f[m]));
            if (largest <= bound) return;
            bound = 10.0 * largest;
        }
        throw Failure(Failure::Kind::accuracy_not_reached,
                      "the values do not settle below a bound (t = " + num(tau) + " s)", tau,
                      evaluations_);
    }

private:
    void run(std::span<const double> times, std::span<const std::size_t> members, double tau,
             double bound, std::vector<double>& f) {
        const double T = 2.0 * tau;
        const double A = std::max(1.0, 0.5 * std::log(bound / (kAliasShare * o_.relerr * o_.floor)));
        a_ = o_.sigma0 + A / T;
        T_ = T;
        terms_.clear();
        abs_sum_.clear();

        std::vector<Point> pts(members.size());
        for (std::size_t p = 0; p < members.size(); ++p) {
            Point& q = pts[p];
            q.index = members[p];
            q.t = times[q.index];
            q.theta = pi * q.t / T;
            q.scale = std::exp(a_ * q.t) / T;
            if (!std::isfinite(q.scale))
                throw Failure(Failure::Kind::overflow, "overflow of the damping factor (t = " + num(q.t) + " s)",
                              q.t, evaluations_);
        }

        long N = kFirstCheck;
        need_terms(N, pts);
        for (Point& q : pts) {
            extend(q, N);
            q.previous = estimate(q, N);
        }
        std::size_t pending = pts.size();
        while (pending > 0) {
            N *= 2;
            need_terms(N, pts);
            for (Point& q : pts) {
                if (q.done) continue;
                extend(q, N);
                const double v = estimate(q, N);
                const double allowed = o_.relerr * std::max(std::abs(v), o_.floor);
                const double change = std::abs(v - q.previous);
                q.previous = v;
                if (change > kAgreementShare * allowed) continue;
                if (q.scale * std::numeric_limits<double>::epsilon() * abs_sum_[N] > kRoundoffShare * allowed)
                    throw Failure(Failure::Kind::accuracy_not_reached,
                                  "accuracy not reachable against round-off (t = " + num(q.t) + " s)", q.t,
                                  evaluations_);
                f[q.index] = v;
                max_err_ = std::max(max_err_, change / std::max(std::abs(v), o_.floor));
                q.done = true;
                --pending;
            }
        }
    }

    // Evaluates F at the sample points up to N, once each, within the budget.
    void need_terms(long N, const std::vector<Point>& pts) {
        const long have = static_cast<long>(terms_.size());
        if (N < have) return;
        if (evaluations_ + (N + 1 - have) > o_.max_evals) {
            double t = 0;
            for (const Point& q : pts)
                if (!q.done) { t = q.t; break; }
            throw Failure(Failure::Kind::accuracy_not_reached,
                          "accuracy not reached within " + num(o_.max_evals) + " evaluations (t = " +
                              num(t) + " s)",
                          t, evaluations_);
        }
        for (long k = have; k <= N; ++k) {
            const std::complex<double> s(a_, static_cast<double>(k) * pi / T_);
            const std::complex<double> v = F_(s);
            ++evaluations_;
            if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
                throw Failure(Failure::Kind::overflow,
                              "the transform is not finite at s = (" + num(s.real()) + ", " +
                                  num(s.imag()) + ")",
                              0.0, evaluations_);
            terms_.push_back(v);
            abs_sum_.push_back((abs_sum_.empty() ? 0.0 : abs_sum_.back()) + std::abs(v));
        }
    }

    void extend(Point& q, long N) const {
        for (long k = q.k + 1; k <= N; ++k) {
            const std::complex<double>& Fk = terms_[static_cast<std::size_t>(k)];
            if (k == 0) {
                q.sum = 0.5 * Fk.real();
            } else {
                const double phase = static_cast<double>(k) * q.theta;
                q.sum += Fk.real() * std::cos(phase) - Fk.imag() * std::sin(phase);
            }
            q.ring[static_cast<std::size_t>(k % kWynnTerms)] = q.sum;
        }
        q.k = N;
    }

    double estimate(const Point& q, long N) const {
        long m = std::min<long>(kWynnTerms, N + 1);
        if (m % 2 == 0) --m;
        std::array<double, kWynnTerms> s{};
        for (long j = 0; j < m; ++j)
            s[static_cast<std::size_t>(j)] = q.ring[static_cast<std::size_t>((N - m + 1 + j) % kWynnTerms)];
        const double v = q.scale * wynn_epsilon(std::span<const double>(s.data(), static_cast<std::size_t>(m)));
        if (!std::isfinite(v))
            throw Failure(Failure::Kind::overflow, "overflow of the series (t = " + num(q.t) + " s)", q.t,
                          evaluations_);
        return v;
    }

    const Transform& F_;
    const Options& o_;
    long& evaluations_;
    double& max_err_;
    double a_ = 0;
    double T_ = 1;
    std::vector<std::complex<double>> terms_;
    std::vector<double> abs_sum_;  // abs_sum_[k] = sum of |F_j| for j <= k
};

}  // namespace

double wynn_epsilon(std::span<const double> sums) {
    const std::size_t m = std::min<std::size_t>(sums.size(), kWynnTerms);
    if (m == 0) return 0.0;
    std::array<double, kWynnTerms> prev{};  // column -1: zeros
    std::array<double, kWynnTerms> cur{};
    std::copy_n(sums.begin(), m, cur.begin());
    double best = cur[m - 1];
    for (std::size_t col = 0; col + 1 < m; ++col) {
        const std::size_t len = m - col - 1;
        std::array<double, kWynnTerms> next{};
        for (std::size_t j = 0; j < len; ++j) {
            const double d = cur[j + 1] - cur[j];
            // An exact repeat: an even column has converged there; an odd one
            // would only give infinities, so the last even entry stands.
            if (d == 0.0) return col % 2 == 0 ? cur[j + 1] : best;
            next[j] = prev[j + 1] + 1.0 / d;
            if (!std::isfinite(next[j])) return best;
        }
        prev = cur;
        cur = next;
        if (col % 2 == 1) best = cur[len - 1];
    }
    return best;
}

Result invert(const Transform& F, std::span<const double> times, const Options& o) {
    auto invalid = [](const std::string& what, double t) {
        return Failure(Failure::Kind::invalid_argument, "invalid argument: " + what, t, 0);
    };
    if (times.empty()) throw invalid("no times", 0.0);
    if (!(o.relerr > 0) || !std::isfinite(o.relerr)) throw invalid("relative error not above zero", 0.0);
    if (!(o.floor > 0) || !std::isfinite(o.floor)) throw invalid("error floor not above zero", 0.0);
    if (o.max_evals < 1) throw invalid("evaluation limit below 1", 0.0);
    if (!std::isfinite(o.sigma0)) throw invalid("bound on the singularities not finite", 0.0);
    for (double t : times)
        if (!(t > 0) || !std::isfinite(t)) throw invalid("time not above zero (t = " + num(t) + " s)", t);

    Result r;
    r.f.assign(times.size(), 0.0);
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return times[x] > times[y]; });

    Window window(F, o, r.evaluations, r.max_error_estimate);
    std::size_t first = 0;
    while (first < order.size()) {
        const double tau = times[order[first]];
        std::size_t end = first;
        while (end < order.size() && times[order[end]] > 0.5 * tau) ++end;
        window.solve(times, std::span<const std::size_t>(order.data() + first, end - first), tau, r.f);
        first = end;
    }
    return r;
}

}  // namespace rainrun::invlap
