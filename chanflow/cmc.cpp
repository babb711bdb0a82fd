// Assembly of one step: the stage rules set their boundaries' discharges, then
// every channel, node and boundary condition gives its rows of the system.
#include <algorithm>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

// The stage_on flags persist between steps. Example: ton[1]=1.0, ton[2]=1.5 and qstg 2 each. At
// h=1.6 both stages are on and v=4. At h=1.2 stage 2 stays on, because it was on and h >= ton[1],
// so v is still 4.
void apply_stage_rules(Network& net, int n) {
    if (net.rule_switch == 0) return;
    for (int j = 1; j <= net.nrules; ++j) {
        const StageRule& rule = net.rules[j];
        float& v = net.V(rule.boundary, n);
        // The boundary value is rebuilt from zero at each step, so only stages that are on add
        // their discharge.
        v = 0.0f;
        const float h = net.H(n, rule.control_section);
        for (int s = 1; s <= rule.stages; ++s) {
            int& on = net.stage_on[j][s];
            if (h >= rule.ton[s]) {
                on = 1;
                v = v + rule.qstg[s];
            } else if (on == 1 && h >= rule.ton[s - 1]) {
                v = v + rule.qstg[s];  // hysteresis: stays on down to the stage below's threshold
            } else {
                on = 0;
            }
        }
    }
}

namespace {
// The run goes on: the scheme is kept, the operator is told once that its
// results have lost their digits.
void warn_growth(Network& net, int r, int n) {
    const float g = transfer_growth(net, net.first(r), net.last[r]);
    // Written as a negation so that a NaN growth does not warn. growth_warned then suppresses
    // every later channel and step.
    if (!(g > kTransferGrowthLimit)) return;
    net.growth_warned = true;
    rt::warn("channel " + std::to_string(r) + ", step " + std::to_string(n) + ": transfer coefficients reach " +
         rt::edit::bare(g) + " (above " + rt::edit::bare(kTransferGrowthLimit) +
         "): the time step is too short for the channel's reaches, the results keep fewer than three "
         "significant digits");
}
}  // namespace

// Channel r owns columns 4r-3..4r: level first, level last, discharge first, discharge last. The
// rows follow in this order: 2 per channel, 1 continuity row per node, 1 or 2 level rows per node,
// 1 per boundary. Only nonzeros are written, hence the clearing.
void assemble(Network& net, int n, float dt) {
    LinearSystem& sys = net.sys;
    std::fill(sys.a.begin(), sys.a.end(), 0.0);
    std::fill(sys.b.begin(), sys.b.end(), 0.0);

    for (int r = 1; r <= net.nr; ++r) {
        const int s = net.first(r);
        const int e = net.last[r];
        const int row = 2 * r - 1;
        const int k = 4 * r - 3;
        if (net.kind[r] == 0) {
            COEFF(net, s, e, n, dt);
            if (!net.growth_warned) warn_growth(net, r, n);
            // H_e = T1 H_s + T2 Q_s + T3 is moved to one side with the constant on the right. The
            // next row does the same for Q_e with T4..T6.
            sys.A(row, k) = net.T1[e];
            sys.A(row, k + 1) = -1.0;
            sys.A(row, k + 2) = net.T2[e];
            sys.B(row) = -net.T3[e];
            sys.A(row + 1, k) = net.T4[e];
            sys.A(row + 1, k + 2) = net.T5[e];
            sys.A(row + 1, k + 3) = -1.0;
            sys.B(row + 1) = -net.T6[e];
        } else {
            const std::array<float, 5> c = COEFF2(net, e, n);
            for (int j = 0; j < 4; ++j) sys.A(row, k + j) = c[j];
            sys.B(row) = c[4];
            // A crest element passes its discharge unchanged: Q first - Q last = 0.
            sys.A(row + 1, k + 2) = 1.0;
            sys.A(row + 1, k + 3) = -1.0;
        }
    }

    int row = 2 * net.nr;
    if (net.nj != 0) {
        for (int k = 1; k <= net.nj; ++k) {
            const Node& node = net.nodes[k];
            for (int j = 0; j < 3; ++j) {
                // End 0 gives column 4c, the discharge at the channel's last section, with +1. End
                // 1 gives 4c-1, the discharge at the first section, with -1. For example, channel
                // 3 ending at the node gives +1 in column 12. An absent third channel (0) gives
                // col 0 or -1 and is skipped.
                const int col = 4 * node.channel[j] - node.end[j];
                if (col > 0) sys.A(row + k, col) = 1 - 2 * node.end[j];
            }
        }
        row += net.nj;
        for (int k = 1; k <= net.nj; ++k) {
            const auto& c = net.nodes[k].channel;
            ++row;
            // The last level of the first channel equals the first level of the second.
            sys.A(row, 4 * c[0] - 2) = 1.0;
            sys.A(row, 4 * c[1] - 3) = -1.0;
            if (c[2] != 0) {
                ++row;
                // A third channel ending at the node matches its last level to the second
                // channel's first level. One starting there matches its first level to the first
                // channel's last level.
                if (net.nodes[k].end[2] != 1) {
                    sys.A(row, 4 * c[2] - 2) = 1.0;
                    sys.A(row, 4 * c[1] - 3) = -1.0;
                } else {
                    sys.A(row, 4 * c[0] - 2) = 1.0;
                    sys.A(row, 4 * c[2] - 3) = -1.0;
                }
            }
        }
    }

    for (int b = 1; b <= net.nbc; ++b) {
        const Boundary& bc = net.boundaries[b];
        // Column 4c + 2*variable - end - 2. For a level (0) at end 0 this is 4c-2, and at end 1 it
        // is 4c-3. For a discharge (1) at end 1 it is 4c-1, and at end 0 it is 4c. For example,
        // discharge at channel 1's first section gives column 3.
        sys.A(row + b, 4 * bc.channel + 2 * bc.variable - bc.end - 2) = 1.0;
        sys.B(row + b) = net.V(b, n);
    }
}

void CMC(Network& net, int n, float dt) {
    // The rules must run first, since the boundary rows read V(b, n), which they set.
    apply_stage_rules(net, n);
    assemble(net, n, dt);
}

}  // namespace chanflow
