// Local map of one segment of the four-point box scheme, linearised on time
// level n, composed with the coefficients of the segment's upstream section.
#include <cmath>

#include "routines.hpp"

namespace pumpnet {

namespace {
// Builds the linear map that gives the level and discharge at the downstream end of segment i from
// those at its upstream end, with coefficients fixed at time level n. It then composes that map
// with section i-1's transfer coefficients, so section i's coefficients express its state in terms
// of the channel's first section, as CARVAR reads them.
constexpr double kTwoG = 2.0 * kG;
constexpr double kStrickler = 50.0;      // friction coefficient on the conveyance depth
}  // namespace

void CFF(Tables& t, int i, int n, const SegmentMeans& mean) {
    const auto& sec = t.sec;
    const double dt = t.dt;
    const double l = sec[i][kLength];
    const double q = sec[i][kLateral];
    const double sq = t.Q(n, i) + t.Q(n, i - 1);
    const double sh = t.H(n, i) + t.H(n, i - 1);
    const double a2 = mean.area * mean.area;

    // ca, cb and cr weight the discharge sum in the momentum balance, cw weights the level sum in
    // continuity, and cq and cl carry the lateral inflow q.
    const double ca = l / (kTwoG * dt * mean.area);
    const double cb = sq / (a2 * kG);
    const double c = kStrickler * mean.conveyance / mean.radius;
    const double cr = std::fabs(sq) * l / (a2 * (c * c) * 4.0 * mean.radius);
    const double cq = sq * q * l / (kTwoG * a2);
    const double cw = (2.0 * sec[i - 1][kSlope] * t.ydepth[i - 1] + sec[i][kWidth] + sec[i - 1][kWidth] +
                       2.0 * sec[i][kSlope] * t.ydepth[i]) *
                      mean.wet_fraction * l / (4.0 * dt);
    const double cl = q * l;

    const double e1 = ca + cb + cr;
    const double e2 = ca - cb + cr;
    const double rmom = sq * ca + cq;
    const double rcon = sh * cw + cl;

    // Solving both balances gives H_i = p1 H_u + p2 Q_u + p3 and Q_i = p4 H_u + p5 Q_u + p6, with
    // d as their shared divisor.
    const double d = 1.0 - e1 * cw;
    const double p1 = (e1 * cw + 1.0) / d;
    const double p2 = -(e1 + e2) / d;
    const double p3 = (rmom - e1 * rcon) / d;
    const double p4 = -(2.0 * cw) / d;
    const double p5 = (e2 * cw + 1.0) / d;
    const double p6 = (rcon - cw * rmom) / d;

    auto& T = t.tc;
    const int u = i - 1;
    // Rows 1-3 hold the level map and rows 4-6 the discharge map.
    T[1][i] = p1 * T[1][u] + p2 * T[4][u];
    T[2][i] = p1 * T[2][u] + p2 * T[5][u];
    T[3][i] = p1 * T[3][u] + p2 * T[6][u] + p3;
    T[4][i] = p4 * T[1][u] + p5 * T[4][u];
    T[5][i] = p4 * T[2][u] + p5 * T[5][u];
    T[6][i] = p4 * T[3][u] + p5 * T[6][u] + p6;
}

}  // namespace pumpnet
