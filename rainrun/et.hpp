// Crop evapotranspiration of a sub-basin and day: FAO-56 Penman-Monteith
// reference evapotranspiration weighted over the land-use classes with dual
// crop coefficients.
#pragma once

#include <string>
#include <vector>

#include "meteo.hpp"

namespace rainrun {

struct DayWeather {
    double tmin = 0, tmax = 0;    // deg C
    double rhmin = 0, rhmax = 0;  // %
    double u2 = 0;                // m/s
    double rs = 0;                // MJ/m2 per day
};

// Extraterrestrial radiation, MJ/m2 per day, at latitude phi (rad) on day
// number j; polar day and night are clamped.
double extraterrestrial_radiation(double phi, int j);

// Reference evapotranspiration ET0, mm per day (soil heat flux 0).
double reference_et(const DayWeather& w, double altitude, double latitude, int day_number);

// One land-use class of the crop file ("trasp.in").
struct CropClass {
    float kcb_ini = 0, kcb_mid = 0, kcb_end = 0;
    float height = 0;                   // m
    float length[4] = {0, 0, 0, 0};     // initial, development, mid, late stage, days
    int start = 0;                      // day number of the season's first day
    int e1 = 0, e2 = 0, e3 = 0, e4 = 0; // stage ends, day numbers
};

// Reads the crop file at `path`: classes 1..classes ([0] unused).
std::vector<CropClass> read_crop_file(const std::string& path, int classes);

// Basal coefficient, ground cover and Kc max of one record day and class.
struct CropDay {
    double kcb = 0;
    double fc = 0;
    float kcmax = 0;
    bool in_season = false;
};

// The crop-coefficient chain of one sub-basin over record days 1..days:
// [d * (classes + 1) + K]. It depends only on the weather, so it is formed
// once per sub-basin instead of once per day.
std::vector<CropDay> crop_chain(const std::vector<CropClass>& crops, const Meteo& m, int i, int first_day);

// Evaporation reduction Kr (single precision) and water stress Ks.
float evaporation_reduction(double theta, double theta_wp, double theta_rew);
double water_stress(double theta, double theta_wp, double theta_t);

// Soil evaporation coefficient Ke of class K.
double soil_evaporation(int k, const CropDay& day, double theta, double theta_wp, float kr);

// Crop evapotranspiration for each sub-basin and day of the run; reads the
// crop file once, at its first use.
class Evapo {
public:
    Evapo(const Rainrun& run, const Meteo& meteo) : run_(run), m_(meteo) {}
    // ETc, mm per day, of sub-basin i on day number n at moisture theta (with
    // its wilting point); ET0 of the same call is kept in last_et0().
    double operator()(int n, int i, double theta, double theta_wp);
    double last_et0() const { return et0_; }

private:
    const Rainrun& run_;
    const Meteo& m_;
    bool read_ = false;
    std::vector<CropClass> crops_;
    int chain_of_ = 0;  // sub-basin whose chain is cached
    std::vector<CropDay> chain_;
    double et0_ = 0;
};

}  // namespace rainrun
