// Experimental variogram of the station series over cumulative square windows,
// its fit and the variogram report.
#include "inputs.hpp"
#include "metfield.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace metfield {

namespace {

constexpr int kUnitList = 31;
constexpr int kUnitSeries = 32;
constexpr int kUnitReport = 33;
constexpr std::uint8_t kNever = kClasses + 1;

// Smallest class whose square window of half-width 1000 l m holds the pair;
// the separations are formed and compared in single precision.
std::uint8_t first_class(float xi, float yi, float xj, float yj)
{
    const float m = std::max(std::fabs(xj - xi), std::fabs(yj - yi));
    if (!(m <= kClassWidth / 2 * kClasses)) return kNever;
    int l = std::max(1, int(std::ceil(m / 1000.0f)));
    while (l > 1 && m <= float(int(float(l - 1) * kClassWidth / 2))) --l;
    while (m > float(int(float(l) * kClassWidth / 2))) ++l;
    return std::uint8_t(l);
}

}  // namespace

ExperimentalVariogram experimental_variogram(std::span<const float> x, std::span<const float> y,
                                             std::span<const float> series, float missing)
{
    ExperimentalVariogram out;
    const std::size_t nst = x.size();
    if (nst == 0) return out;
    const std::size_t nt = series.size() / nst;

    std::vector<std::uint8_t> cls(nst * nst, kNever);
    for (std::size_t i = 0; i < nst; ++i)
        for (std::size_t j = i + 1; j < nst; ++j)
            cls[i * nst + j] = cls[j * nst + i] = first_class(x[i], y[i], x[j], y[j]);

    std::vector<char> valid(nst);
    std::array<float, kClasses + 1> step{}, sum{};
    std::array<int, kClasses + 1> count{};
    for (std::size_t t = 0; t < nt; ++t) {
        const float* v = series.data() + t * nst;
        std::size_t zeros = 0, missings = 0;
        for (std::size_t j = 0; j < nst; ++j) {
            zeros += v[j] == 0.0f;
            missings += v[j] == missing;
        }
        // A step of zeros carries no spatial information; one of missing
        // values has no station to divide by.
        if (zeros == nst || missings == nst) continue;
        ++out.retained;

        int c = 0;
        for (std::size_t j = 0; j < nst; ++j) c += (valid[j] = v[j] != missing);
        step.fill(0.0f);
        for (std::size_t i = 0; i < nst; ++i) {
            if (!valid[i]) continue;
            const std::uint8_t* ci = &cls[i * nst];
            // Classes are cumulative: above the widest partner's class the
            // partner set, and so the sum, no longer changes.
            int top = 0;
            for (std::size_t j = 0; j < nst; ++j)
                if (valid[j] && j != i && ci[j] != kNever) top = std::max(top, int(ci[j]));
            std::fill(sum.begin(), sum.begin() + top + 1, 0.0f);
            std::fill(count.begin(), count.begin() + top + 1, 0);
            for (std::size_t j = 0; j < nst; ++j) {
                if (!valid[j] || j == i || ci[j] == kNever) continue;
                const float d = v[i] - v[j];
                const float d2 = d * d;
                for (int l = ci[j]; l <= top; ++l) {
                    sum[l] += d2;
                    ++count[l];
                }
            }
            for (int l = 1; l <= kClasses; ++l) {
                const int k = std::min(l, top);
                if (count[k] > 0) step[l] += sum[k] / float(2 * count[k]);
            }
        }
        for (int l = 1; l <= kClasses; ++l) out.gamma[l - 1] += step[l] / float(c);
    }
    if (out.retained > 0)
        for (float& g : out.gamma) g /= float(out.retained);
    return out;
}

VariogramFit VARIOGRAMMA(const rt::Text<50>& folder, std::string_view variable)
{
    const std::string dir(folder.trimmed());
    const std::string word(rt::trim_right(variable.substr(0, std::min<std::size_t>(variable.size(), 30))));
    const std::string list = station_list_name(dir, word);
    const std::string series_name = series_file_name(dir, word);
    const std::string report = name_field(dir + "/Variogramma-" + word + ".txt", 50);

    rt::Unit& ul = rt::open(kUnitList, list);
    int nst = 0;
    rt::read(ul, nst);
    check_count(nst, 1, "station count", list);
    std::vector<float> x(nst), y(nst);
    for (int n = 0; n < nst; ++n) {
        rt::Text<20> name;
        float z = 0;
        rt::read(ul, name, x[n], y[n], z);
    }
    rt::close(kUnitList);

    rt::Unit& us = rt::open(kUnitSeries, series_name);
    rt::Text<50> title;
    int nst2 = 0, nt = 0;
    float missing = 0;
    rt::read(us, title);
    rt::read(us, nst2, nt, missing);
    if (nst2 != nst) station_counts_differ({"Il numero delle stazioni non corrisponde !!"}, nst, list, nst2, series_name);
    check_count(nt, 1, "step count", series_name);
    std::vector<float> series = allocate<float>(std::int64_t(nt) * nst, "station series");
    for (int t = 0; t < nt; ++t) rt::read(us, std::span<float>(series.data() + std::size_t(t) * nst, nst));
    rt::close(kUnitSeries);

    const ExperimentalVariogram v = experimental_variogram(x, y, series, missing);
    series = {};
    const VariogramFit fit = fit_variogram(v);
    // Differences of values beyond about 1e19 overflow when squared in single
    // precision; a covariance built on the infinite sill that results would
    // hand LAPACK a system of infinities, which it answers by writing outside
    // its arrays.
    if (!std::isfinite(fit.variance))
        rt::stop_with_message("variogram of " + rt::quote_name(series_name) + ": the estimated variance is " +
                              (std::isnan(fit.variance) ? "not a number" : "infinite") +
                              ", the squared differences of its station values exceed single precision");
    for (const std::string& w : fit_warnings(fit, v, series_name)) rt::warn(w);

    rt::Unit& ur = rt::open(kUnitReport, report);
    rt::write(ur, "Varianza stimata       ", fit.variance);
    rt::write(ur);
    rt::write(ur, "Scala Integrale        ", fit.scale);
    rt::write(ur);
    rt::write(ur, "        r(m)      Variogramma(r)");
    rt::write(ur);
    // Extreme station values (rain and radiation have no lower bound) give a
    // variogram beyond F15.7: fewer decimals, never asterisks.
    const rt::Format row("(F15.0,1X,A15)");
    for (int l = 0; l < kClasses; ++l)
        rt::write_fmt(ur, row, {float(l) * kClassWidth + kFirstDistance, rt::edit::F_fit(v.gamma[l], 15, 7)});
    rt::close(kUnitReport);
    return fit;
}

}  // namespace metfield
