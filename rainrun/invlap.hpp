// Numerical inverse Laplace transform: Crump's Fourier-series inversion with
// Wynn's epsilon acceleration, applied window by window in time.
//
// The sub-basin responses are inverted at every time of the model grid, and
// the transfer function of a reservoir-fed sub-basin makes the operator
// acknowledge every evaluation; so each sample point s is evaluated exactly
// once, and the total count is bounded.
//
// The routine writes nothing and never ends the run: it reports failure by
// throwing invlap::Failure, and the caller decides how the run ends.
#pragma once

#include <complex>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rainrun::invlap {

using Transform = std::function<std::complex<double>(std::complex<double>)>;

struct Options {
    double sigma0 = 0.0;       // bound on the real parts of the singularities of F
    double relerr = 1.0e-8;    // error allowed, relative to max(|f(t)|, floor)
    double floor = 0.1;        // so an absolute 1e-9 for values below 0.1
    long max_evals = 100000;   // limit on evaluations of F over the whole call
};

struct Result {
    std::vector<double> f;            // f(t) at each time, in the caller's order
    long evaluations = 0;             // evaluations of F, every sample point once
    double max_error_estimate = 0.0;  // largest estimated error / max(|f|, floor)
};

class Failure : public std::runtime_error {
public:
    enum class Kind { invalid_argument, accuracy_not_reached, overflow };
    Failure(Kind kind, const std::string& what, double time, long evaluations)
        : std::runtime_error(what), kind_(kind), time_(time), evaluations_(evaluations) {}
    Kind kind() const { return kind_; }
    double time() const { return time_; }       // the time concerned (0 when none)
    long evaluations() const { return evaluations_; }

private:
    Kind kind_;
    double time_;
    long evaluations_;
};

// f(t) at each of the times (all finite and above zero, any order).
Result invert(const Transform& F, std::span<const double> times, const Options& options = {});

// Wynn's epsilon extrapolation of a sequence of partial sums (at most 21,
// an odd count ends in an even column): the last entry of its highest even
// column, or the converged value when a column repeats exactly.
double wynn_epsilon(std::span<const double> sums);

}  // namespace rainrun::invlap
