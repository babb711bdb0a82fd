// Sub-basin responses and the outlet hydrograph: the paths of sub-basins, the
// inverse transforms of their transfer functions, the convolutions with the
// effective rain, the reservoirs on the paths, and the run's reports.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "invlap.hpp"
#include "tables.hpp"

namespace rainrun {

// A path of consecutive sub-basins ending at a reservoir or at the outlet.
struct Path {
    int first = 0;     // first sub-basin
    double last = 0;   // last sub-basin (held as a real, printed as one)
};

// Paths 1..reservoirs + 1 (element 0 unused). Stops the run, naming `file`,
// when the links do not make the paths the routing needs: as many negative
// links as reservoirs, every link of a path within it, and each reservoir's
// outflow received on a later path.
std::vector<Path> build_paths(const SubbasinTable& table, int reservoirs, const std::string& file);

// Adds sum_j (rain(j) U(t - j + 1)) dt to out(t), t = 1..nt; all series are
// indexed from 1.
void convolve(std::span<const double> rain, std::span<const double> U, int dt, int nt, std::span<double> out);

// The volume a unit response carries through the convolution against the
// volume it truly has over the same time. A response that changes within
// one step is sampled too coarsely to carry its volume.
struct ResponseVolumes {
    double sampled = 0;  // sum of the samples U(1..nt) as convolved, times dt
    double exact = 0;    // integral of the response from 0 to `until`
    double until = 0;    // s: the time the samples stand for, (nt - 1/2) dt
};

// `f` is the transfer function whose samples U (indexed from 1) are
// convolved; its exact volume is the inverse transform of f(s)/s at `until`.
ResponseVolumes response_volumes(const invlap::Transform& f, std::span<const double> U, int nt, int dt);

// Writes one warning naming the response (`what`) when the two volumes
// differ by more than 1 %; returns whether it did.
bool warn_if_coarse(const ResponseVolumes& v, int dt, const std::string& what);

// Assigned outflow of a reservoir: reads the file (number of rows, then rows
// of hours and m3/s) and interpolates it at t dt, t = 1..nt, into outflow.
// A file that does not cover every step time (its last row may lie at nt dt)
// writes its message and stops the run.
void assigned_outflow(std::string_view name, int nt, int dt, double last_time, std::span<double> outflow);

// Series of the outlet path, [t], t = 1..nt, entry nt + 1 is 0.
struct OutletSeries {
    std::vector<double> surface, deep, total;        // m3/s
    std::vector<double> unit_surface, unit_deep;     // sums of the unit responses, 1/s
    void resize(int nt);
};

// sum over t = 1..nt of dt (x(t) + x(t + 1)) / 2, with x(nt + 1) = 0.
double outlet_volume(std::span<const double> x, int nt, int dt);

// Unit hydrograph "GIUH.dat" in the working folder.
void write_giuh(const OutletSeries& s, const std::vector<double>& time, int nt, int dt);

// Stops the run, naming the file, when a time or discharge of the hydrograph
// is not finite or fills its whole field (the flow programs read the rows
// back free-form, so every number needs a blank before it).
void check_hydrograph(const OutletSeries& s, const std::vector<double>& time, int nt, const std::string& file);

// The outlet hydrograph, in the layout the flow programs read as a boundary
// series, on unit u; writes the console record of the outflow volume.
void write_hydrograph(rt::Unit& u, const rt::Text<80>& title, const OutletSeries& s, const std::vector<double>& time,
                      int nt, int dt, double basin_area, double rain_volume);

// Everything after the soil balance: paths, responses, reservoirs, reports.
void run_responses(Rainrun& run);

}  // namespace rainrun
