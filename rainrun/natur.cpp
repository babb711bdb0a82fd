// Channel celerity and diffusivity and the residence times of one sub-basin.
#include <cmath>

#include "checks.hpp"
#include "geometry.hpp"

namespace rainrun {

namespace {
// Exponents enter as the single-precision values of the model.
const double kCelerityExp = static_cast<double>(-0.15f);
// Flow depth is taken as this share of the channel depth, both in the hydraulic radius and in the
// diffusivity of the hydraulic rule.
const double kDepthShare = static_cast<double>(0.8f);
const double kTwoThirds = static_cast<double>(2.0f / 3.0f);
const double kDeepExp = static_cast<double>(0.38f);
}  // namespace

// Celerity and diffusivity are computed only when their column holds 0, so a nonzero value in the
// geometry file is kept. The residence times are recomputed on every call.
void natur(SubbasinTable& t, int rule, int i, const std::string& file) {
    const double area = t.basin_area;
    const double a = t(i, col::area);
    const double length = t(i, col::length);
    // Areas are shares of the basin by now (read_geom divides them by basin_area first), so c *
    // area and a * area are back in km2.
    const double c = t.cumulated_area[i];
    const std::string who = "sub-basin " + num(i) + ": ";
    if (!(length > 0)) fail(file, who + "reach length " + num(length) + " m must be positive");
    const double slope = (t(i, col::z_up) - t(i, col::z_down)) / length;

    if (t(i, col::celerity) == 0) {
        double celerity;
        if (rule == 1) {
            if (c != 0)
                celerity = 1.5 * t(i, col::cel_coeff) * std::pow(c * area, kCelerityExp);
            else
                celerity = 1.5 * t(i, col::cel_coeff) * std::pow(area / t.count / 100, kCelerityExp);
        } else {
            if (!(slope >= 0))
                fail(file, who + "reach slope " + num(slope) + " is negative; the celerity needs its root");
            double radius;
            // Section 1 is a pipe: the radius is D/4 and the depth column becomes D, so the
            // diffusivity below uses 0.8 D.
            if (t(i, col::section) == 1.0) {
                if (!(t(i, col::diameter) > 0))
                    fail(file, who + "pipe diameter " + num(t(i, col::diameter)) + " m must be positive");
                radius = t(i, col::diameter) * 0.25;
                t(i, col::depth) = t(i, col::diameter);
            } else {
                const double h = kDepthShare * t(i, col::depth);
                const double b = t(i, col::width);
                if (!(b > 0 && h > 0))
                    fail(file, who + "channel width " + num(b) + " m and depth " + num(t(i, col::depth)) +
                                   " m must be positive");
                // Rectangular section radius bh/(b+2h): width 4 and depth 2.5 give h = 2 and a
                // radius of 8/8 = 1.
                radius = b * h / (b + 2 * h);
            }
            // Strickler law: a coefficient of 30, radius 1 and slope 0.0004 give a celerity of 30
            // * 1 * 0.02 = 0.6.
            celerity = t(i, col::strickler) * std::pow(radius, kTwoThirds) * std::sqrt(slope);
        }
        t(i, col::celerity) = celerity;
    }

    if (t(i, col::diffusivity) == 0) {
        // Stricter than the celerity check, because both rules divide by the slope.
        if (!(slope > 0))
            fail(file, who + "reach slope " + num(slope) + " must be positive to compute the diffusivity");
        if (rule == 1)
            t(i, col::diffusivity) = t(i, col::diff_coeff) * t(i, col::celerity) / slope;
        else
            t(i, col::diffusivity) = t(i, col::celerity) * kDepthShare * t(i, col::depth) / (3 * slope);
    }

    // This column holds an input before this line and the time after it, so a second call on the
    // same sub-basin would start from the time instead of the input.
    const double v = t(i, col::surface_time) * t(i, col::weight1) + t(i, col::velocity2) * t(i, col::weight2);
    // A zero weighted value gives a zero time instead of a division by zero.
    t(i, col::surface_time) = v == 0 ? 0.0 : a * area / (length * 4 * 1.0e-6 * v);
    rt::write(rt::console(), "tempo medio fuori rete:", t(i, col::surface_time));
    t(i, col::deep_time) = std::pow(a * area, kDeepExp) * t(i, col::deep_time);
}

}  // namespace rainrun
