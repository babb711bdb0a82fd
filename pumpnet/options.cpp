// The data set's options, the last steps of the input: section refinement,
// the output reaches, and channel splitting.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "run.hpp"

namespace pumpnet {

namespace {
std::string str(long v) { return std::to_string(v); }
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

// Every reach between two sections becomes pieces of length DX (the rest of
// the reach, less than DX, is dropped), with values interpolated linearly
// from the section before. A channel's first section stands at a node and
// has no reach of its own, so it becomes exactly one section with its own
// values: interpolating or repeating it would mix two channels and lengthen
// the channel. A reach shorter than DX is kept whole, or the channel would
// lose its storage and friction. A section that is replaced by several new
// ones is renumbered to the last of them, the one that carries its values,
// in the last-section, print-section and sump-section tables alike.
// Two values are not spread along a reach: a side-weir crest (or culvert
// height) belongs to the whole reach that the section ends, so every new
// section of the reach takes it and the weir keeps its crest and its length;
// a point inflow enters once, on the new section that carries the old
// section's values. The initial levels and discharges are interpolated like
// the other values, so that a sloping channel starts with the water its data
// set gives it.
void refine_sections(Tables& t, std::string_view file) {
    const int nt = t.nt;
    std::vector<bool> first_of_channel(at(nt) + 1, false);
    for (int r = 1; r <= t.nr; ++r) first_of_channel[at(t.last[at(r - 1)] + 1)] = true;

    std::vector<std::array<double, 8>> fresh(at(kMaxSections) + 1, std::array<double, 8>{});
    std::vector<double> level(at(kMaxSections) + 1, 0.0);
    std::vector<double> discharge(at(kMaxSections) + 1, 0.0);
    std::vector<int> renumbered(at(nt) + 1, 0);
    int next = 1;  // next new section
    for (int i = 1; i <= nt; ++i) {
        const auto& b = t.sec[at(i)];
        if (!(b[kLength] >= 0.0))
            refuse(file, "section " + str(i) + " has a negative reach length; it cannot be refined");
        const double pieces = first_of_channel[at(i)] ? 0.0 : std::trunc(b[kLength] / t.dx);
        if (next - 1 + std::max(pieces, 1.0) > kMaxSections)
            refuse(file, "refinement with DX would make more than " + str(kMaxSections) + " sections");
        const int np = static_cast<int>(pieces);
        const int count = std::max(np, 1);
        if (np == 0) {
            fresh[at(next)] = b;
            level[at(next)] = t.H(1, i);
            discharge[at(next)] = t.Q(1, i);
        } else {
            // V_j = V_j-1 + (B - V_j-1)/(np - j + 1): the last one is B exactly.
            auto toward = [np](double before, double end, int j) {
                return before + (end - before) / static_cast<double>(np - j + 1);
            };
            for (int j = 1; j <= np; ++j) {
                const std::size_t k = at(next + j - 1);
                const auto& before = fresh[k - 1];
                auto& s = fresh[k];
                for (int v = kWidth; v <= kLateral; ++v) s[at(v)] = toward(before[at(v)], b[at(v)], j);
                s[kPointInflow] = j == np ? b[kPointInflow] : 0.0;
                s[kCrest] = b[kCrest];
                s[kLength] = t.dx;
                level[k] = toward(level[k - 1], t.H(1, i), j);
                discharge[k] = toward(discharge[k - 1], t.Q(1, i), j);
            }
        }
        renumbered[at(i)] = next + count - 1;
        next += count;
    }
    const int new_nt = next - 1;
    for (int i = 1; i <= kMaxSections; ++i) t.sec[at(i)] = fresh[at(i)];
    for (int r = 1; r <= t.nr; ++r) t.last[at(r)] = renumbered[at(t.last[at(r)])];
    for (int p = 1; p <= t.nstampa; ++p) t.print[at(p)] = renumbered[at(t.print[at(p)])];
    if (t.pump_flag != 0)
        for (int k = 1; k <= t.ns; ++k) t.station[at(k)].sump = renumbered[at(t.station[at(k)].sump)];
    t.nt = new_nt;
    for (int i = 1; i <= new_nt; ++i) {
        t.H(1, i) = level[at(i)];
        t.Q(1, i) = discharge[at(i)];
    }
}

// Reach 1 is the main trunk; every node with a third channel adds the reach
// that ends at that channel's last section.
void build_output_reaches(Tables& t, std::string_view file) {
    t.w[1] = 1.0;
    t.w[2] = t.last[at(t.ntronco)];
    t.nw = 3;
    for (int k = 1; k <= t.nj; ++k) {
        const int c3 = t.inc[at(k)][kC3];
        if (c3 == 0) continue;
        if (t.nw - 2 == kMaxReaches)
            refuse(file, "the network has more than " + str(kMaxReaches) + " output reaches (trunk and side channels)");
        t.w[at(t.nw)] = t.last[at(c3)];
        ++t.nw;
    }
}

// Every channel is cut in two at its middle section. This works for a main
// trunk of channels 1..NTRONCO joined in order at nodes 1..NJ, with at most
// one side channel, numbered last, whose last section joins one of those
// nodes; other networks are refused rather than given a wrong node table.
void split_channels(Tables& t, std::string_view file) {
    const int c0 = t.nr;
    const std::string why = "channel splitting needs ";
    if (2 * c0 > std::min(kMaxChannels, kMaxUnknowns / 4))
        refuse(file, "channel splitting would make " + str(2 * c0) + " channels, more than the limit " +
                         str(std::min(kMaxChannels, kMaxUnknowns / 4)));
    if (t.pump_flag != 0 && t.ns > 0) refuse(file, why + "a network without pumping stations");
    for (int c = 1; c <= c0; ++c) {
        if (t.ctype[at(c)] != 0 && t.ctype[at(c)] != 3)
            refuse(file, why + "channels of type 0 or 3; channel " + str(c) + " has type " + str(t.ctype[at(c)]));
        if (t.last[at(c)] - t.last[at(c - 1)] < 2)
            refuse(file, why + "at least two sections per channel; channel " + str(c) + " has one");
    }
    int side = 0;
    for (int k = 1; k <= t.nj; ++k) {
        const auto& n = t.inc[at(k)];
        const bool trunk = n[kC1] == k && n[kC2] == k + 1 && n[kF1] == 0 && n[kF2] == 1;
        const bool third_ok = n[kC3] == 0 || (n[kC3] == c0 && n[kF3] == 0);
        if (!trunk || !third_ok)
            refuse(file, why + "node k to join the last section of trunk channel k to the first of channel k+1 "
                               "(and at most the last channel's last section); node " + str(k) + " does not");
        if (n[kC3] != 0) ++side;
    }
    if (side > 1) refuse(file, why + "at most one side channel; the network has " + str(side));
    if (t.nj != t.ntronco - 1 || c0 != t.ntronco + side)
        refuse(file, why + "NTRONCO trunk channels, NTRONCO-1 nodes and at most one side channel");

    const int nj = t.nj + c0;
    t.nj = nj;
    t.ntronco = 2 * t.ntronco;
    t.nr = 2 * c0;
    t.range[2] = t.nr;

    std::array<int, kMaxChannels + 1> last{};
    std::array<int, kMaxChannels + 1> type{};
    std::vector<std::array<int, 7>> rows(at(kMaxNodes) + 1, std::array<int, 7>{});
    std::vector<bool> reserved(at(kMaxNodes) + 2, false);
    for (int c = 1; c <= c0; ++c) {
        const int e = t.last[at(c)];
        const int p = t.last[at(c - 1)];
        last[at(2 * c - 1)] = (p + e) / 2;
        last[at(2 * c)] = e;
        type[at(2 * c - 1)] = type[at(2 * c)] = t.ctype[at(c)];  // both halves keep the channel's type
        const auto& old = t.inc[at(c)];
        if (c <= nj - c0 && old[kC3] != 0) {
            rows[at(2 * c)] = {0, 2 * old[kC1], 2 * old[kC1] + 1, 2 * old[kC3], 0, 1, 0};
            reserved[at(2 * c)] = true;
        }
    }
    int ii = 1;
    int kn = 1;
    while (kn <= nj) {
        rows[at(kn)] = {0, ii, ii + 1, 0, 0, 1, 0};
        if (reserved[at(kn + 1)]) {
            kn += 2;
            ii += 2;
        } else {
            ++kn;
            ++ii;
        }
        if (kn == t.ntronco) ++ii;
    }
    for (int c = 1; c <= kMaxChannels; ++c) {
        t.last[at(c)] = last[at(c)];
        t.ctype[at(c)] = type[at(c)];
    }
    for (int k = 1; k <= kMaxNodes; ++k) t.inc[at(k)] = rows[at(k)];
    for (int b = 1; b <= t.nbc; ++b) {
        auto& bc = t.bc[at(b)];
        bc[kBcChannel] = bc[kBcEnd] == 0 ? 2 * bc[kBcChannel] : 2 * bc[kBcChannel] - 1;
    }
}

}  // namespace pumpnet
