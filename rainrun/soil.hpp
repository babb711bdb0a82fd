// Continuous soil balance of the sub-basins: rain resampling, Green-Ampt
// infiltration on days with rain, the dry-day balance and the deep store.
#pragma once

#include <vector>

#include "meteo.hpp"
#include "tables.hpp"

namespace rainrun {

// Rain record of the rain file.
struct RainRecord {
    int dtr = 0;      // record interval, s
    int dur = 0;      // duration, min
    int dt = 0;       // model step, s
    int records = 0;
    std::vector<double> depth;  // [k * (nsb + 1) + i], mm over the interval
    int subbasins = 0;
    double at(int k, int i) const { return depth[static_cast<std::size_t>(k) * (subbasins + 1) + i]; }
};

// Step tables of one sub-basin, mm/s, [t] for t = 1..steps.
struct StepTables {
    int dt = 0;
    int nt = 0;                  // the kernel reaches nt steps
    std::vector<double> r;       // rain intensity
    std::vector<double> s;       // surface excess
    std::vector<double> q;       // deep recharge
    std::vector<double> w;       // deep withdrawal (<= 0)
    std::vector<double> f;       // cumulative infiltration, mm, [0..steps]
    std::vector<double> h;       // deep-store kernel, 1/s, [1..nt]

    void resize(int steps, int dt_, int nt_);
    int steps() const { return static_cast<int>(r.size()) - 1; }
    // Deep-store outflow from the recharge and withdrawal of steps before t.
    double deep_prior(int t) const;
    // Outflow including step t, given the prior outflow.
    double deep_outflow(int t, double prior) const { return prior + (q[t] + w[t]) * dt * h[1]; }
};

// Deep-store kernel of a sub-basin with deep residence time kd (s) and area
// fraction `area`.
void deep_kernel(StepTables& st, double kd, double area);

// Resamples the rain of sub-basin i to the model step into st.r.
void resample_rain(const RainRecord& rain, int i, StepTables& st);

// Steps the resampling and the day loop need (checked against the tables).
int resampled_steps(const RainRecord& rain);
int day_loop_steps(int nt_span, int nsd);

// The first step of a day whose moisture came out not a number or negative
// (step 0: none); the caller stops the run naming the sub-basin and day.
struct MoistureFault {
    int step = 0;
    double theta = 0;
    explicit operator bool() const { return step != 0; }
    void note(int t, double th) {
        if (step == 0 && !(th >= 0)) *this = {t, th};
    }
};

// One day with rain of a sub-basin: steps j0..j0+nsd-1. `theta_i` is the
// wet-spell moisture; soil[theta] is updated. etc is the day's ETc (mm/day).
MoistureFault greenampt(StepTables& st, SoilRow& soil, double& theta_i, int j0, int nsd, double etc,
                        rt::Unit& trace);

// One day without rain: evapotranspiration and the deep store.
MoistureFault dry_day(StepTables& st, SoilRow& soil, int j0, int nsd, double etc, rt::Unit& trace);

// Green-Ampt passes before the bracketing finish.
inline constexpr int kMaxGreenAmptPasses = 1000;

// Reads run-file entries 4 to 7, the soil, weather and rain files; runs the
// soil balance of every sub-basin; fills dt, nt, the time grid and the
// effective rain; writes the rain files, "psub" files and "F.txt".
void read_rain(Rainrun& run);

// Checks a soil row of the soil file `file`.
void check_soil(const SoilRow& soil, int i, const std::string& file);

// Reads the rain file's counts and depths and checks them.
void read_rain_file(const std::string& file, int nsb, RainRecord& rain);

// Writes the two rain files of every sub-basin in the basin folder.
void stampa_pio(const Rainrun& run);

}  // namespace rainrun
