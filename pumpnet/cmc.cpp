// Network assembly of one step: the stations set their boundaries, every
// channel gets its transfer coefficients (culverts first impose their
// discharge), and the dense system is written row by row: two channel rows
// per channel, node continuity, node level equalities and boundary rows.
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"

namespace pumpnet {

namespace {
constexpr int kFirstDumpStep = 1;
constexpr int kLastDumpStep = 9000;
const char* const kFirstDumpName = "RIS/IT1.txt";
const char* const kLastDumpName = "RIS/ITfin.txt";

std::string channel_text(int r) { return "channel " + std::to_string(r); }
}  // namespace

std::string dry_discharge_failure(const Tables& t, int n) {
    for (int k = 1; k <= t.nbc; ++k) {
        const auto& bc = t.bc[k];
        const double q = t.V(k, n);
        if (bc[kBcVariable] != 1 || q == 0.0) continue;
        const int c = bc[kBcChannel];
        const int section = bc[kBcEnd] == 1 ? t.first(c) : t.last[c];
        const double level = t.H(n, section);
        const double bed = t.sec[section][kBed];
        if (!fully_dry(level, bed, t.amp)) continue;
        return "step " + std::to_string(n) + ": boundary condition " + std::to_string(k) + " imposes the discharge " +
               message_number(q) + " m3/s on section " + std::to_string(section) + " of " + channel_text(c) +
               ", which is dry (level " + message_number(level) + " m, bed " + message_number(bed) +
               " m); a section fed a discharge needs an initial state with water in it";
    }
    return {};
}

std::string check_network_for_steps(const Tables& t) {
    const int nr = t.nr;
    for (int r = 1; r <= nr; ++r) {
        const int sections = t.last[r] - (r == 1 ? 0 : t.last[r - 1]);
        if (t.ctype[r] == 1 && sections != 2)
            return channel_text(r) + ": a channel of type 1 passes level and discharge between two sections, but it has " +
                   std::to_string(sections);
    }
    // A culvert takes its levels from the sections beyond its ends through
    // the nodes on either side, numbered as the channels they join.
    for (int r = 1; r <= nr; ++r) {
        if (t.ctype[r] != 4) continue;
        const std::string who = "culvert " + channel_text(r);
        if (r < 2 || r >= nr || r > t.nj || t.inc[r - 1][kC1] != r - 1 || t.inc[r][kC1] != r)
            return who + ": node " + std::to_string(r - 1) + " must join channel " + std::to_string(r - 1) +
                   " to it and node " + std::to_string(r) + " must join it to the next channel";
        if (r > t.nbc || t.bc[r][kBcChannel] != r || t.bc[r][kBcVariable] != 1)
            return who + ": boundary condition " + std::to_string(r) + " must be a discharge condition on channel " +
                   std::to_string(r) + ", which receives the culvert discharge";
    }
    // A station's inflow limit, its level balance and its boundary all refer
    // to the sump only when the sump ends the channel of the station's number
    // and the boundary of that number acts there.
    if (t.pump_flag == 1) {
        for (int k = 1; k <= t.ns; ++k) {
            const PumpingStation& st = t.station[k];
            const int c = st.boundary;
            if (st.sump != t.last[c] || t.bc[c][kBcChannel] != c || t.bc[c][kBcEnd] != 0)
                return "pumping station " + std::to_string(k) + ": its sump section " + std::to_string(st.sump) +
                       " must be the last section (" + std::to_string(t.last[c]) + ") of " + channel_text(c) +
                       ", where its boundary condition " + std::to_string(c) + " must act";
        }
    }
    return {};
}

void write_system(const Tables& t, int unit) {
    rt::Unit& u = rt::unit(unit);
    rt::write(u, "Matrice");
    std::string record;
    for (int r = 1; r <= t.neq; ++r) {
        record.clear();
        for (int c = 1; c <= t.neq; ++c) rt::edit::append_F(record, t.A(r, c), 9, 3);
        u.write_record(record);
    }
    rt::write(u, "Termini Noti");
    for (int r = 1; r <= t.neq; ++r) {
        record.clear();
        rt::edit::append_F(record, t.b[r], 9, 3);
        u.write_record(record);
    }
}

void CMC(Tables& t, int first_entry, int last_entry, bool continued) {
    const int n = t.n;
    // At step 1 of a first run the data set's station boundaries stand. A
    // continued run's step 1 is the step after the previous run's last, so
    // its stations act as they would in one long run.
    if (t.pump_flag == 1 && (n > 1 || continued)) IDROV(t);

    const int first = t.range[first_entry];
    const int nr = t.range[last_entry];
    const int neq = 4 * nr;
    t.neq = neq;
    for (int row = 1; row <= neq; ++row) {
        t.b[row] = 0.0;
        for (int col = 1; col <= neq; ++col) t.A(row, col) = 0.0;
    }
    // Conditions beyond the order of the system are not part of it.
    auto put = [&](int row, int col, double value) {
        if (row >= 1 && row <= neq && col >= 1 && col <= neq) t.A(row, col) = value;
    };

    for (int r = first; r <= nr; ++r) {
        const int s = r == first ? 1 : t.last[r - 1] + 1;
        const int e = t.last[r];
        t.current_type = t.ctype[r];
        switch (t.ctype[r]) {
            case 0:
            case 3: COEFF(t, s, e, n); break;
            case 1: COEFF3(t, s, e, n); break;
            case 4:
                CULVERTS(t, t.last[t.inc[r - 1][kC1]] + 1, t.last[t.inc[r][kC1]], r);
                COEFF(t, s, e, n);
                break;
            default: break;
        }
        const auto& T = t.tc;
        put(2 * r - 1, 4 * r - 3, T[1][e]);
        put(2 * r - 1, 4 * r - 2, -1.0);
        put(2 * r - 1, 4 * r - 1, T[2][e]);
        t.b[2 * r - 1] = -T[3][e];
        put(2 * r, 4 * r - 3, T[4][e]);
        put(2 * r, 4 * r - 1, T[5][e]);
        put(2 * r, 4 * r, -1.0);
        t.b[2 * r] = -T[6][e];
    }

    int row = 2 * nr;
    if (t.nj > 0) {
        for (int k = 1; k <= t.nj; ++k) {
            for (int j = 0; j < 3; ++j) {
                const int c = t.inc[k][kC1 + j];
                const int f = t.inc[k][kF1 + j];
                put(2 * nr + k, 4 * c - f, 1.0 - 2.0 * f);
            }
        }
        row = 2 * nr + t.nj;
        for (int k = 1; k <= t.nj; ++k) {
            const auto& node = t.inc[k];
            ++row;
            put(row, 4 * node[kC1] - 2, 1.0);
            put(row, 4 * node[kC2] - 3, -1.0);
            if (node[kC3] != 0) {
                ++row;
                if (node[kF3] == 1) {
                    put(row, 4 * node[kC1] - 2, 1.0);
                    put(row, 4 * node[kC3] - 3, -1.0);
                } else {
                    put(row, 4 * node[kC3] - 2, 1.0);
                    put(row, 4 * node[kC2] - 3, -1.0);
                }
            }
        }
    }
    for (int k = 1; k <= t.nbc; ++k) {
        ++row;
        const auto& bc = t.bc[k];
        put(row, 4 * bc[kBcChannel] + 2 * bc[kBcVariable] - bc[kBcEnd] - 2, 1.0);
        if (row <= neq) t.b[row] = t.V(k, n);
    }

    rt::open(kDumpUnitFirst, kFirstDumpName);
    rt::open(kDumpUnitLast, kLastDumpName);
    if (n == kFirstDumpStep) write_system(t, kDumpUnitFirst);
    if (n == kLastDumpStep) write_system(t, kDumpUnitLast);
    rt::close(kDumpUnitFirst);
    rt::close(kDumpUnitLast);
}

}  // namespace pumpnet
