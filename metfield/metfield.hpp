// Metfield: ordinary kriging of one meteorological variable from station
// series onto the corner points of a zone-code grid, with the zone series.
#pragma once

#include <rt/rt.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace metfield {

// ------------------------------------------------------------ variables

inline constexpr int kVariables = 7;
std::string_view variable_word(int code);   // empty outside 1..7
std::string_view column_title(int code);    // zone-series column title
inline bool is_rain(int code) { return code == 1; }
// Temperatures (codes 2 and 3) can fall below zero; rain, radiation, humidity
// and wind speed cannot, so their negative estimates are set to zero.
inline bool keeps_sign(int code) { return code == 2 || code == 3; }

using Date = rt::Text<9>;
using Hour = rt::Text<2>;

// ------------------------------------------------------------ variogram

inline constexpr int kClasses = 151;
inline constexpr float kFirstDistance = 0.0f;
inline constexpr float kLastDistance = 300000.0f;
inline constexpr float kClassWidth = 2000.0f;

struct ExperimentalVariogram {
    std::array<float, kClasses> gamma{};
    int retained = 0;  // steps that entered the mean
};

// Series: nt rows of nst single-precision values, station order.
ExperimentalVariogram experimental_variogram(std::span<const float> x, std::span<const float> y,
                                             std::span<const float> series, float missing);

void FUNZ(int n, const float* r, const float* g, double trial_scale, double& f, double& sill);

// not_a_number: the fit function at the midpoint is not a number.
enum class ScaleSearch { converged, same_sign, stalled, not_a_number };
// Where the search stood when it ended: the last interval and its midpoint.
struct ScaleTrace {
    double low = 0, high = 0, midpoint = 0;
    int passes = 0;
};
// The sill is written on every pass, the scale only when the search converges.
ScaleSearch MACROSCALA(float first, float last, float width, int size, const float* gamma, double& sill,
                       double& scale, ScaleTrace& trace);

inline constexpr double kScaleFallback = 20000.0;  // m, a search without a scale
inline constexpr double kVarianceFallback = 1.0;   // a sill of exactly 0

struct VariogramFit {
    double scale = 0;     // IntegralScale, m
    double variance = 0;  // EstimatedVariance
    double sill = 0;      // the fitted sill, before the fall-back of a zero
    ScaleSearch search = ScaleSearch::converged;
    ScaleTrace trace;
};
// Scale and variance from an experimental variogram, with the fall-backs of a
// search that ends without a scale and of a zero sill.
VariogramFit fit_variogram(const ExperimentalVariogram& v);
// One text per fall-back the fit took, saying what was used instead and why;
// `series` names the file the variogram comes from.
std::vector<std::string> fit_warnings(const VariogramFit& fit, const ExperimentalVariogram& v,
                                      std::string_view series);

// Reads the station list and series again, writes the report in the station
// folder, returns the fit.
VariogramFit VARIOGRAMMA(const rt::Text<50>& folder, std::string_view variable);

// ------------------------------------------------------------ kriging

inline constexpr double kCoincident = 1.0e-8;  // scaled squared separation of one point

struct Covariance {  // VARIOGR
    double sill = 1, lx = 1, ly = 1, lz = 1;
    double h(double dx, double dy, double dz) const;  // scaled squared separation
    double operator()(double dx, double dy, double dz) const;
};

// Packed upper-triangle symmetric system, Bunch-Kaufman factors (LAPACK).
class PackedSystem {
public:
    void resize(int n);
    int order() const { return n_; }
    double* packed() { return ap_.data(); }
    bool factor();  // false when the matrix is singular
    void solve(double* b, int ldb, int nrhs) const;

private:
    int n_ = 0;
    std::vector<double> ap_;
    std::vector<int> ipiv_;
};

// The kriging of the grid points from the valid stations of one step; the
// weights of every point are stored and used again while the set holds.
class Kriger {
public:
    Kriger(std::span<const double> sx, std::span<const double> sy, std::span<const double> sz,
           std::span<const double> px, std::span<const double> py, const Covariance& cov);
    // New weights for the stations whose flag is 1 (COEF, modes 0 and 1);
    // false when the system is singular, or holds two stations closer than
    // the covariance tells apart (then named by coincident()).
    bool new_weights(std::span<const int> valid);
    std::pair<int, int> coincident() const { return coincident_; }
    // The field of the valid values with the weights last computed.
    void field(std::span<const int> valid, std::span<const double> values, std::span<double> out) const;
    int valid_count() const { return nv_; }
    std::int64_t cells() const { return ncell_; }
    long factorisations() const { return factorisations_; }
    std::span<const double> weights(std::int64_t k) const;  // first valid_count() values

private:
    int nst_;
    std::int64_t ncell_;
    std::span<const double> sx_, sy_, sz_, px_, py_;
    Covariance cov_;
    std::vector<double> w_;  // ncell rows of nst + 1 (weights, then the Lagrange term)
    PackedSystem sys_;
    int nv_ = 0;
    long factorisations_ = 0;
    std::pair<int, int> coincident_{-1, -1};
};

// The time loop: new weights at the first step with a valid station and at a
// step whose valid set differs from the step before, stored weights
// otherwise; steps without a valid station are passed over. `each` gets the
// step, whether it took new weights, and its field. Returns the step whose
// system is singular, or -1.
int krige_steps(Kriger& kriger, std::span<const int> valid, std::span<const double> series, int nt,
                const std::function<void(int, bool, std::span<const double>)>& each);

// ------------------------------------------------------------ grid and zones

struct ZoneGrid {
    rt::Text<30> name;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    int nrow = 0, ncol = 0, nsb = 0;
    std::vector<int> code;  // nrow records of ncol codes, file order
    std::int64_t cells() const { return std::int64_t(nrow) * ncol; }
};

// Grid row r holds point row nrow + 1 - r; non-numbers give 0, and so do
// negatives unless the variable keeps its sign.
void field_to_grid(const ZoneGrid& g, std::span<const double> field, std::span<float> grid, bool keep_sign);
// Zone means of codes 1..min(nsb, mean.size()) (count 0 leaves the mean 0).
void zone_means(const ZoneGrid& g, std::span<const float> grid, std::span<float> mean);
void write_grid_file(int unit, const std::string& name, const ZoneGrid& g, std::span<const float> grid,
                     std::string& buffer);
std::string grid_file_name(const Date& date, const Hour& hour, std::string_view word, bool rain);

// ------------------------------------------------------------ zone series

// DayNumber of a date and hour ("NN": none); parts that match no table entry
// keep the value of the previous conversion, and make ok false.
class DATAINTERA {
public:
    float operator()(const Date& date, const Hour& hour, bool& ok);

private:
    int day_ = 0, month_ = 0, year_ = 0, hour_ = 0;
};
// unknown: a part matches no table entry; no_such_day: the day is past the
// end of its month (29-feb-01, 31-apr-05), which would take the day number of
// another date.
enum class DateCheck { ok, unknown, no_such_day };
DateCheck check_date(const Date& date, const Hour& hour);
// The refusal of a date (and hour, when not "NN") that check_date refused:
// `step` follows the date and `where` (file and record) the verdict, as in
// `date "31-apr-05" of step 2 does not exist (...) in file ...`; a date that
// cannot be converted is told what is wrong and the form that is accepted.
std::string date_refusal(DateCheck check, const Date& date, const Hour& hour, std::string_view step,
                         std::string_view where);

inline constexpr float kNoValue = -9999.0f;  // step without a kriged mean

struct ZoneRecord {
    Date date;
    Hour hour;
    float value = 0;
    int quality = 1;
};
// The record a step without any valid station leaves in the series.
inline bool is_placeholder(const ZoneRecord& r) { return r.quality == 0 && r.value == kNoValue; }

std::string zone_series_name(std::string_view zone, std::string_view word, bool rain);
// Earlier series, read whole and checked; empty when the file does not exist.
std::vector<ZoneRecord> read_zone_series(int unit, const std::string& name, bool rain, bool& exists);
// The new steps not already in the old series, then the old records, ordered
// by DayNumber (stable on equal keys). A new step with a value takes the place
// of old placeholders of its date (and hour); any other old record wins.
std::vector<ZoneRecord> merge_zone_series(const std::vector<ZoneRecord>& fresh, const std::vector<ZoneRecord>& old,
                                          bool rain);
void write_zone_series(int unit, const std::string& name, const std::vector<ZoneRecord>& records, int code);

// ------------------------------------------------------------ run

[[noreturn]] void KRIGING();  // the whole run

}  // namespace metfield
