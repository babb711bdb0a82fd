// Daily weather, site and land-use data of the basin.
#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "checks.hpp"
#include "meteo.hpp"

namespace rainrun {

namespace {
// 1000 mm/m times the 0.15 m evaporation layer, 0.15 in single precision.
const double kLayer = 1000 * static_cast<double>(0.15f);

// What an instrument can report of each variable. The daily files carry no
// missing-value code: a value beyond these (say -9999) or not a number would
// run silently through the evapotranspiration into the soil moisture.
struct Range {
    const char* quantity;
    const char* unit;
    long low, high;
};
const Range kRanges[meteo::count + 1] = {
    {"", "", 0, 0},
    {"minimum temperature", "deg C", -90, 60},
    {"maximum temperature", "deg C", -90, 60},
    {"minimum relative humidity", "%", 0, 110},
    {"maximum relative humidity", "%", 0, 110},
    {"wind speed at 2 m", "m/s", 0, 100},
    {"solar radiation", "MJ/m2 per day", 0, 60},
};

void check_weather(const std::string& file, int v, int d, std::span<const double> values) {
    const Range& r = kRanges[v];
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double x = values[k];
        const std::string where = "record day " + num(d) + ", sub-basin " + num(static_cast<long>(k + 1)) + ": " +
                                  r.quantity + " " + num(x);
        if (std::isnan(x)) fail(file, where + " is not a number");
        if (!(x >= r.low && x <= r.high))
            fail(file, where + " " + r.unit + " is outside " + num(r.low) + ".." + num(r.high) +
                           " (no instrument reports it; the daily files take no missing-value code)");
    }
}

// The formulas take radians: a latitude in degrees runs to a wrong
// evapotranspiration (negative in autumn) with no other sign.
void check_latitudes(const std::string& file, std::span<const double> latitude) {
    const double half_pi = std::numbers::pi / 2;
    for (std::size_t k = 0; k < latitude.size(); ++k) {
        const double phi = latitude[k];
        if (std::fabs(phi) <= half_pi) continue;
        std::string hint;
        if (std::fabs(phi) >= 2 && std::fabs(phi) <= 90) {
            const double radians = std::round(phi / 180 * std::numbers::pi * 1.0e4) / 1.0e4;
            hint = " (" + num(phi) + " degrees is " + num(radians) + " rad)";
        }
        fail(file, "sub-basin " + num(static_cast<long>(k + 1)) + ": latitude " + num(phi) +
                       " is outside -pi/2..pi/2: radians are expected" + hint);
    }
}

// Land-use fractions weight the crop evapotranspiration: fractions in percent
// multiply it by up to 100 and dry the soil out days later. A sum up to
// kFractionSumRoom above 1 is taken for the rounding of the written values.
constexpr double kFractionSumRoom = 0.01;

void check_fractions(const std::string& file, int i, std::span<const double> fraction) {
    double sum = 0;
    for (double f : fraction) sum += f;
    const std::string who = "sub-basin " + num(i) + ": land-use ";
    const std::string of_sum = " (the fractions sum to " + num(sum) + "; each is the share of the sub-basin's area, "
                               "not a percentage)";
    for (std::size_t k = 0; k < fraction.size(); ++k)
        if (!(fraction[k] >= 0 && fraction[k] <= 1))
            fail(file, who + "fraction " + num(fraction[k]) + " of class " + num(static_cast<long>(k + 1)) +
                           " is outside 0..1" + of_sum);
    // A sum written as 1.01 may come out a unit in the last place above it.
    if (!(sum <= (1 + kFractionSumRoom) * (1 + 1.0e-12)))
        fail(file, who + "fractions sum to " + num(sum) + ", above 1 (the sub-basin's whole area; up to " +
                       num(1 + kFractionSumRoom) + " is taken for rounding)");
}
}  // namespace

void Meteo::resize(int nsb, int ndays) {
    subbasins = nsb;
    days = ndays;
    for (auto& v : values) v.assign(static_cast<std::size_t>(ndays + 1) * (nsb + 1), 0.0);
    altitude.assign(nsb + 1, 0.0);
    latitude.assign(nsb + 1, 0.0);
    fraction.assign(nsb + 1, {});
    tew.assign(nsb + 1, 0.0);
    theta_rew.assign(nsb + 1, 0.0);
    theta_t.assign(nsb + 1, 0.0);
}

void soil_thresholds(const SoilRow& s, double& tew, double& theta_rew, double& theta_t) {
    const double fc = s[soil::theta_fc];
    const double wp = s[soil::theta_wp];
    tew = kLayer * (fc - 0.5 * wp);
    theta_rew = fc - (fc - 0.5 * wp) * s[soil::rew] / tew;
    theta_t = fc - 0.5 * (fc - wp);
}

void leggimeteo(const Rainrun& run, const std::vector<SoilRow>& soil, int days, Meteo& m) {
    static const char* const files[] = {"", "Tmin.txt", "Tmax.txt", "RHmin.txt", "RHmax.txt", "V2.txt", "Rtot.txt"};
    const int nsb = run.subbasins.count;
    m.resize(nsb, days);
    for (int v = 1; v <= meteo::count; ++v) {
        const std::string file = basin_path(run.names, files[v]);
        rt::Unit& u = rt::open(1, file);
        rt::skip_record(u);
        rt::skip_record(u);
        for (int d = 1; d <= days; ++d) {
            const std::span<double> day(m.row(v, d), nsb);
            rt::read_list(u, {day});
            check_weather(file, v, d, day);
        }
        rt::close(1);
    }

    const std::string varie = basin_path(run.names, "Varie.txt");
    rt::Unit& u = rt::open(1, varie);
    rt::skip_record(u);
    rt::read_list(u, {std::span<double>(m.altitude.data() + 1, nsb)});
    rt::skip_record(u);
    rt::read_list(u, {std::span<double>(m.latitude.data() + 1, nsb)});
    check_latitudes(varie, std::span<const double>(m.latitude.data() + 1, nsb));
    rt::skip_record(u);
    rt::read(u, m.classes);
    check_count(varie, "number of land-use classes", m.classes, 0, kMaxClasses);
    rt::skip_record(u);
    for (int i = 1; i <= nsb; ++i) {
        if (m.classes == 0)
            rt::skip_record(u);
        else {
            const std::span<double> row(m.fraction[i].data() + 1, m.classes);
            rt::read_list(u, {row});
            check_fractions(varie, i, row);
        }
    }
    rt::close(1);

    for (int i = 1; i <= nsb; ++i) soil_thresholds(soil[i], m.tew[i], m.theta_rew[i], m.theta_t[i]);
}

}  // namespace rainrun
