// Daily weather of every sub-basin, site and land-use data, and the soil
// moisture thresholds that evapotranspiration needs.
#pragma once

#include <array>
#include <vector>

#include "tables.hpp"

namespace rainrun {

// Variables of the daily weather files, in file order.
namespace meteo {
inline constexpr int tmin = 1;   // deg C
inline constexpr int tmax = 2;   // deg C
inline constexpr int rhmin = 3;  // %
inline constexpr int rhmax = 4;  // %
inline constexpr int u2 = 5;     // wind at 2 m, m/s
inline constexpr int rs = 6;     // solar radiation, MJ/m2 per day
inline constexpr int count = 6;
}  // namespace meteo

// Soil columns of a sub-basin, [c] = column c of the soil file.
using SoilRow = std::array<double, 11>;
namespace soil {
inline constexpr int ksat = 1;      // mm/s
inline constexpr int psi = 2;       // wetting-front suction, mm
inline constexpr int theta_s = 3;   // saturated moisture
inline constexpr int theta = 4;     // initial, then current moisture
inline constexpr int theta_fc = 5;  // field capacity
inline constexpr int theta_wp = 6;  // wilting point
inline constexpr int rew = 7;       // readily evaporable water, mm
inline constexpr int deep = 8;      // share of infiltration that recharges the deep store
inline constexpr int et_factor = 9; // wet-day evapotranspiration factor
inline constexpr int depth = 10;    // layer depth, mm
}  // namespace soil

struct Meteo {
    int days = 0;         // record days; day 1 is the run's first day
    int subbasins = 0;
    // values[v][d * (subbasins + 1) + i]
    std::array<std::vector<double>, meteo::count + 1> values;
    std::vector<double> altitude;   // [i], m
    std::vector<double> latitude;   // [i], rad
    int classes = 0;                // land-use classes
    std::vector<std::array<double, kMaxClasses + 1>> fraction;  // [i][K]
    std::vector<double> tew;        // [i], total evaporable water, mm
    std::vector<double> theta_rew;  // [i], moisture below which evaporation slows
    std::vector<double> theta_t;    // [i], moisture below which crops transpire less

    void resize(int nsb, int ndays);
    // Weather of record day d; 0 beyond the last record day.
    double at(int v, int d, int i) const {
        if (d < 1 || d > days) return 0.0;
        return values[v][static_cast<std::size_t>(d) * (subbasins + 1) + i];
    }
    double* row(int v, int d) { return values[v].data() + static_cast<std::size_t>(d) * (subbasins + 1) + 1; }
};

// TEW, theta_REW and theta_t of one sub-basin from its soil row.
void soil_thresholds(const SoilRow& soil, double& tew, double& theta_rew, double& theta_t);

// Reads the six daily files and "Varie.txt" of the basin folder; fills the
// derived thresholds from the soil rows ([i], i = 1..nsb).
void leggimeteo(const Rainrun& run, const std::vector<SoilRow>& soil, int days, Meteo& m);

}  // namespace rainrun
