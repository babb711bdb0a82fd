// FAO-56 reference evapotranspiration and dual crop coefficients.
// Constants carry the single-precision values the model was calibrated with.
#include "et.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rainrun {

namespace {

// Every constant here is held in double, while most literals in the formulas below are float, so
// each product is computed with the float-rounded coefficient.
constexpr double kPi = std::numbers::pi;
constexpr double kSigma = 4.903e-9;  // Stefan-Boltzmann, MJ K-4 m-2 per day
// Clear-sky radiation floor for polar night, MJ/m2 per day.
constexpr double kMinClearSky = 1.0e-6;

// Saturation vapour pressure at air temperature t in degrees Celsius; for example, t = 0 gives
// 0.6108 kPa.
double saturation_pressure(double t) {  // kPa
    return 0.6108f * std::exp(17.27f * t / (t + 237.3f));
}

// Solar declination in radians for day-of-year j; the 365-day year is fixed, so day 366 simply
// continues the sine.
double declination(int j) { return 0.409f * std::sin(2 * kPi * j / 365 - 1.39f); }

// Climatic adjustment of the crop coefficients for wind and humidity.
double climate_adjustment(double u2, double rhmin, float height) {
    // Added to the tabulated mid and late basal coefficients and to the 1.2 ceiling of kcmax;
    // height is in metres, so a 3 m crop uses the wind and humidity terms unscaled.
    return (0.04f * (u2 - 2) - 0.004f * (rhmin - 45)) * std::pow(height / 3.0f, 0.3f);
}

}  // namespace

// phi is in radians, since it goes straight into tan, sin and cos; 0.0820 is the solar constant in
// MJ/m2 per minute, so the result is in MJ/m2 per day.
double extraterrestrial_radiation(double phi, int j) {
    const double dr = 1 + 0.033f * std::cos(2 * kPi * j / 365);
    const double delta = declination(j);
    // Beyond the polar circles the sun never sets (or rises): clamp.
    const double ws = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
    return 24 * 60 / kPi * 0.0820 * dr *
           (ws * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(ws));
}

double reference_et(const DayWeather& w, double z, double phi, int j) {
    const double tmean = (w.tmin + w.tmax) / 2;
    const double slope = 4098 * saturation_pressure(tmean) / ((tmean + 237.3f) * (tmean + 237.3f));
    const double en = saturation_pressure(w.tmin);
    const double ex = saturation_pressure(w.tmax);
    const double es = (ex + en) / 2;
    // Actual vapour pressure pairs the maximum humidity with the minimum temperature and the
    // minimum humidity with the maximum temperature.
    const double ea = (en * w.rhmax / 100 + ex * w.rhmin / 100) / 2;
    const double pressure = 101.3f * std::pow((293 - 0.0065f * z) / 293, 5.26f);
    const double gamma = 0.000665f * pressure;

    const double ra = extraterrestrial_radiation(phi, j);
    const float rs = static_cast<float>(w.rs);
    const float rns = 0.77f * rs;
    // A non-positive or NaN rso falls back to rs (at least kMinClearSky), so the ratio rs/rso in
    // rnl stays at most 1 and never divides by zero.
    double rso = (0.75 + 2.0e-5 * z) * ra;
    // Polar night: keep Rs/Rso finite and at most 1.
    if (!(rso > 0)) rso = std::max(static_cast<double>(rs), kMinClearSky);
    // The kelvin temperatures are rounded to float, but their fourth powers are taken in double
    // before the mean is cast back to float.
    const float tx = static_cast<float>(w.tmax + 273.16f);
    const float tn = static_cast<float>(w.tmin + 273.16f);
    const double tx4 = static_cast<double>(tx) * tx * tx * tx;
    const double tn4 = static_cast<double>(tn) * tn * tn * tn;
    const float radiating = static_cast<float>(kSigma * (tx4 + tn4) / 2);
    const double rnl = radiating * (0.34f - 0.14f * std::sqrt(ea)) * (1.35f * rs / rso - 0.35f);
    const double rn = rns - rnl;

    return (0.408f * slope * rn + gamma * 900 / (tmean + 273) * w.u2 * (es - ea)) /
           (slope + gamma * (1 + 0.34f * w.u2));
}

// Entry 0 of the result is unused. Each block of the crop file is preceded by two skipped records:
// first coefficients and height per class, then the four stage lengths and the start day.
std::vector<CropClass> read_crop_file(const std::string& path, int classes) {
    std::vector<CropClass> crops(classes + 1);
    rt::Unit& u = rt::open(2, path);
    rt::skip_record(u);
    rt::skip_record(u);
    for (int k = 1; k <= classes; ++k) {
        CropClass& c = crops[k];
        rt::read(u, c.kcb_ini, c.kcb_mid, c.kcb_end, c.height);
    }
    rt::skip_record(u);
    rt::skip_record(u);
    for (int k = 1; k <= classes; ++k) {
        CropClass& c = crops[k];
        rt::read(u, c.length[0], c.length[1], c.length[2], c.length[3], c.start);
        // Stage ends are cumulative sums truncated to whole days; for example, start 100 with
        // lengths 30, 40, 50, 20 gives e1 130, e2 170, e3 220, e4 240.
        c.e1 = static_cast<int>(static_cast<float>(c.start) + c.length[0]);
        c.e2 = static_cast<int>(static_cast<float>(c.e1) + c.length[1]);
        c.e3 = static_cast<int>(static_cast<float>(c.e2) + c.length[2]);
        c.e4 = static_cast<int>(static_cast<float>(c.e3) + c.length[3]);
    }
    rt::close(2);
    return crops;
}

// Builds the per-day, per-class table for sub-basin i, laid out as d*(classes+1)+k. Only classes 4
// and above get seasonal kcb, fc and in_season here; every class gets kcmax.
std::vector<CropDay> crop_chain(const std::vector<CropClass>& crops, const Meteo& m, int i, int first_day) {
    const int classes = m.classes;
    std::vector<CropDay> chain(static_cast<std::size_t>(m.days + 1) * (classes + 1));
    // Mid and late coefficients in force, carried from day to day.
    std::vector<float> mid(classes + 1), end(classes + 1);
    for (int k = 1; k <= classes; ++k) {
        mid[k] = crops[k].kcb_mid;
        end[k] = crops[k].kcb_end;
    }
    for (int d = 1; d <= m.days; ++d) {
        const int n = first_day + d - 1;
        const double u2 = m.at(meteo::u2, d, i);
        const double rhmin = m.at(meteo::rhmin, d, i);
        for (int k = 1; k <= classes; ++k) {
            const CropClass& c = crops[k];
            CropDay& day = chain[static_cast<std::size_t>(d) * (classes + 1) + k];
            const double a = climate_adjustment(u2, rhmin, c.height);
            if (k >= 4) {
                // The adjustment is applied to the tabulated value, not accumulated. It is used
                // only while the previous day's value was at least 0.45; otherwise the tabulated
                // value is restored.
                mid[k] = mid[k] >= 0.45f ? static_cast<float>(c.kcb_mid + a) : c.kcb_mid;
                end[k] = end[k] >= 0.45f ? static_cast<float>(c.kcb_end + a) : c.kcb_end;
                day.in_season = c.start <= n && n <= c.e4;
                if (c.start <= n && n <= c.e1) {
                    day.kcb = c.kcb_ini;
                    day.fc = 0.05f;
                } else if (c.e1 < n && n < c.e2) {
                    // A linear rise between stages; with e1 130, e2 170 and n 150, the share is
                    // 0.5, so kcb is halfway from kcb_ini to mid.
                    const double share = static_cast<double>(n - c.e1) / (c.e2 - c.e1);
                    day.kcb = c.kcb_ini + share * (mid[k] - c.kcb_ini);
                    day.fc = 0.5;
                } else if (c.e2 <= n && n <= c.e3) {
                    day.kcb = mid[k];
                    day.fc = 0.9;
                } else if (c.e3 < n && n <= c.e4) {
                    const double share = static_cast<double>(n - c.e3) / (c.e4 - c.e3);
                    day.kcb = mid[k] + share * (end[k] - mid[k]);
                    day.fc = 0.5;
                } else {
                    day.kcb = 0;
                    day.fc = 0;
                }
            }
            day.kcmax = static_cast<float>(std::max(1.2f + a, day.kcb + 0.05f));
        }
    }
    return chain;
}

// Equals 1 above theta_rew and falls linearly to 0 at half the wilting point.
float evaporation_reduction(double theta, double wp, double theta_rew) {
    if (theta > theta_rew) return 1.0f;
    if (theta > 0.5 * wp) return static_cast<float>((theta - 0.5 * wp) / (theta_rew - 0.5 * wp));
    return 0.0f;
}

double water_stress(double theta, double wp, double theta_t) {
    if (theta <= wp) return 0.0;
    if (theta > theta_t) return 1.0;
    return (theta - wp) / (theta_t - wp);
}

double soil_evaporation(int k, const CropDay& day, double theta, double wp, float kr) {
    if (k <= 2) return 0.0;
    if (k == 3 || !day.in_season) return 1.2f * kr;
    if (theta <= 0.5 * wp) return 0.0;
    const double few = 1 - day.fc;
    return std::min(kr * (day.kcmax - day.kcb), few * day.kcmax);
}

// n is the absolute day; d counts from the run's first day. The chain is cached for the last
// sub-basin only, so alternating i between calls rebuilds it each time.
double Evapo::operator()(int n, int i, double theta, double wp) {
    const int d = n - run_.names.first_day + 1;
    // Reset first, so a day outside the weather records reports a reference ET of 0.
    et0_ = 0;
    // The crop file is needed by the first call even when it finds no weather.
    if (!read_) {
        crops_ = read_crop_file(basin_path(run_.names, "trasp.in"), m_.classes);
        read_ = true;
    }
    // Coefficients exist for the weather's record days only.
    if (d < 1 || d > m_.days) return 0.0;
    if (chain_of_ != i) {
        chain_ = crop_chain(crops_, m_, i, run_.names.first_day);
        chain_of_ = i;
    }
    DayWeather w;
    w.tmin = m_.at(meteo::tmin, d, i);
    w.tmax = m_.at(meteo::tmax, d, i);
    w.rhmin = m_.at(meteo::rhmin, d, i);
    w.rhmax = m_.at(meteo::rhmax, d, i);
    w.u2 = m_.at(meteo::u2, d, i);
    w.rs = m_.at(meteo::rs, d, i);
    et0_ = reference_et(w, m_.altitude[i], m_.latitude[i], n);

    const double ks = water_stress(theta, wp, m_.theta_t[i]);
    const float kr = evaporation_reduction(theta, wp, m_.theta_rew[i]);
    double etc = 0;
    for (int k = 1; k <= m_.classes; ++k) {
        const CropDay& day = chain_[static_cast<std::size_t>(d) * (m_.classes + 1) + k];
        const double ke = soil_evaporation(k, day, theta, wp, kr);
        // Each class contributes in proportion to its area fraction of sub-basin i.
        etc += (ks * day.kcb + ke) * et0_ * m_.fraction[i][k];
    }
    return etc;
}

}  // namespace rainrun
