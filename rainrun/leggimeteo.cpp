// Daily weather, site and land-use data of the basin.
#include <span>
#include <string>

#include "checks.hpp"
#include "meteo.hpp"

namespace rainrun {

namespace {
// 1000 mm/m times the 0.15 m evaporation layer, 0.15 in single precision.
const double kLayer = 1000 * static_cast<double>(0.15f);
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
        rt::Unit& u = rt::open(1, basin_path(run.names, files[v]));
        rt::skip_record(u);
        rt::skip_record(u);
        for (int d = 1; d <= days; ++d) rt::read_list(u, {std::span<double>(m.row(v, d), nsb)});
        rt::close(1);
    }

    const std::string varie = basin_path(run.names, "Varie.txt");
    rt::Unit& u = rt::open(1, varie);
    rt::skip_record(u);
    rt::read_list(u, {std::span<double>(m.altitude.data() + 1, nsb)});
    rt::skip_record(u);
    rt::read_list(u, {std::span<double>(m.latitude.data() + 1, nsb)});
    rt::skip_record(u);
    rt::read(u, m.classes);
    check_count(varie, "number of land-use classes", m.classes, 0, kMaxClasses);
    rt::skip_record(u);
    for (int i = 1; i <= nsb; ++i) {
        if (m.classes == 0)
            rt::skip_record(u);
        else
            rt::read_list(u, {std::span<double>(m.fraction[i].data() + 1, m.classes)});
    }
    rt::close(1);

    for (int i = 1; i <= nsb; ++i) soil_thresholds(soil[i], m.tew[i], m.theta_rew[i], m.theta_t[i]);
}

}  // namespace rainrun
