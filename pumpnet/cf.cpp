// One segment of a channel: the side weir of its downstream section, the
// wet-dry functions and trapezoids of both sections, and their means.
#include <cmath>

#include "routines.hpp"

namespace pumpnet {

namespace {
constexpr double kTwoG = 2.0 * kG;
constexpr double kWeirCoefficient = 0.4000000059604645;
constexpr double kWeirExponent = 1.5;
}  // namespace

void CF(Tables& t, int i, int n) {
    auto& sec = t.sec;
    if (t.current_type == 3) {
        const double crest = sec[i][kCrest];
        if (crest != 0.0) {
            const double head = (t.H(n, i) + t.H(n, i - 1)) / 2.0 - crest;
            // The weir flows only with a positive head over its crest. When it
            // stops, the section gets back the inflow it had before.
            if (t.H(n, i) > crest && head > 0.0) {
                if (!t.weir_flowing[i]) {
                    t.weir_base[i] = sec[i][kLateral];
                    t.weir_flowing[i] = 1;
                }
                sec[i][kLateral] = -(std::sqrt(kTwoG) * kWeirCoefficient) * std::pow(head, kWeirExponent);
            } else if (t.weir_flowing[i]) {
                sec[i][kLateral] = t.weir_base[i];
                t.weir_flowing[i] = 0;
            }
        }
    }
    const WetDryFunctions up = PSIPHI(t.H(n, i - 1), sec[i - 1][kBed], t.amp);
    const WetDryFunctions dn = PSIPHI(t.H(n, i), sec[i][kBed], t.amp);
    t.ydepth[i - 1] = up.equivalent_depth;
    t.ydepth[i] = dn.equivalent_depth;
    t.wetfrac[i - 1] = up.wet_fraction;
    t.wetfrac[i] = dn.wet_fraction;
    const AreaRadius a1 = AR(up.equivalent_depth, sec[i - 1][kWidth], sec[i - 1][kSlope]);
    const AreaRadius a2 = AR(dn.equivalent_depth, sec[i][kWidth], sec[i][kSlope]);
    const SegmentMeans mean{(a1.area + a2.area) / 2.0, (a1.radius + a2.radius) / 2.0,
                            (up.wet_fraction + dn.wet_fraction) / 2.0, (up.conveyance + dn.conveyance) / 2.0};
    CFF(t, i, n, mean);
}

}  // namespace pumpnet
