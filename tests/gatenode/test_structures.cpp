// Weir and gate laws, running volumes, switches, log rows, the checks of the
// structure records and the reading of switches, records and opening files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "rt/rt.hpp"
#include "structures.hpp"
#include "support/workdir.hpp"

namespace fs = std::filesystem;
using namespace gatenode;

namespace {

// A network of a few sections whose levels and discharges the test sets.
class FakeNetwork : public NetworkAccess {
public:
    std::map<std::pair<int, int>, float> h, v;  // (t or b, i or n)
    std::map<int, float> z;
    float level(int t, int i) const override { return get(h, t, i); }
    float bed(int i) const override { return z.count(i) ? z.at(i) : 0.0f; }
    void set_boundary_value(int b, int n, float value) override { v[{b, n}] = value; }
    float V(int b, int n) const { return get(v, b, n); }
    bool has(int b, int n) const { return v.count({b, n}) != 0; }

private:
    static float get(const std::map<std::pair<int, int>, float>& m, int a, int b) {
        auto it = m.find({a, b});
        return it == m.end() ? 0.0f : it->second;
    }
};

constexpr double kWeirRoot = 4.429447174072266;

// The orifice law with its root in single precision, as the gates take it.
double orifice(double c1c2, double opening, float depth) {
    return c1c2 * opening * static_cast<double>(std::sqrt(19.62f * depth));
}

StructureState weir_only(double crest) {
    StructureState st;
    st.switches = {0, 1, 1, 0, 1, 0, 0};
    st.weir.rec = {0.5, 2.0, crest, 3, 2, 0.0, 0.0};
    st.sluice.rec.section = 4;
    return st;
}

StructureState gate(int sw, double opening) {
    StructureState st;
    st.switches = {0, 0, 0, 0, 1, 0, 0};
    st.switches[static_cast<std::size_t>(sw)] = 1;
    Structure& s = sw == kSluiceSimulated ? st.sluice : sw == kClamped ? st.clamped : st.plain;
    st.sluice.rec.section = 4;
    s.rec.c1 = 0.6;
    s.rec.c2 = 1.0;
    s.rec.section = 4;
    s.rec.boundary = 3;
    for (int n = 1; n <= 10; ++n) s.opening[static_cast<std::size_t>(n)] = opening;
    return st;
}

}  // namespace

TEST(ControlDepth, FirstStepUsesLevelOneThenTheMeanOfTwoLevels) {
    FakeNetwork net;
    net.z[3] = 9.0f;
    net.h[{1, 3}] = 10.0f;
    net.h[{2, 3}] = 12.0f;  // a sudden rise of 2 m acts at half its size for one step
    net.h[{3, 3}] = 12.0f;
    EXPECT_FLOAT_EQ(control_depth(net, 1, 3), 1.0f);
    EXPECT_FLOAT_EQ(control_depth(net, 2, 3), 2.0f);
    EXPECT_FLOAT_EQ(control_depth(net, 3, 3), 3.0f);
}

TEST(OverflowWeir, DischargeOnlyAboveTheCrest) {
    struct Case {
        float level;
        bool flows;
        double discharge;
    };
    // bed 9, crest 0.75 above the bed: the crest level is 9.75
    const Case cases[] = {
        {9.5f, false, 0.0},                           // below the crest
        {9.75f, false, 0.0},                          // exactly at the crest: lower branch
        {10.0f, true, 0.125 * kWeirRoot},             // 0.25 m above: c1 c2 0.25^1.5 sqrt(2g)
        {11.0f, true, 1.0 * std::pow(1.25, 1.5) * kWeirRoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FakeNetwork net;
        net.z[3] = 9.0f;
        net.h[{1, 3}] = c.level;
        net.v[{2, 1}] = 7.0f;  // a series value that the weir replaces
        StructureState st = weir_only(0.75);
        drive_structures(1, 60.0f, net, st);
        EXPECT_DOUBLE_EQ(st.weir.discharge[1], c.discharge);
        EXPECT_EQ(net.V(2, 1), static_cast<float>(-c.discharge));
        EXPECT_DOUBLE_EQ(st.weir.volume[1], 60.0 * c.discharge);
    }
}

TEST(SluiceGate, OrificeThroughTheOpeningOrTheDepthWhenLiftedClear) {
    struct Case {
        float level;  // at the control section 3, bed 0
        double discharge;
    };
    const Case cases[] = {
        // 0.6 * 1.0 * 0.5 * sqrt(19.62 * 2) with the root in single precision
        {2.0f, 1.879255199432373},
        // At or below the opening the gate is out of the water: the depth is the opening.
        {0.5f, orifice(0.6, 0.5, 0.5f)},
        {0.2f, orifice(0.6, static_cast<double>(0.2f), 0.2f)},
        {0.0f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FakeNetwork net;
        net.h[{1, 3}] = c.level;
        net.h[{1, 4}] = 1.25f;
        StructureState st = gate(kSluiceSimulated, 0.5);
        EXPECT_EQ(drive_structures(1, 10.0f, net, st), "");
        EXPECT_DOUBLE_EQ(st.sluice.discharge[1], c.discharge);
        EXPECT_EQ(net.V(3, 1), static_cast<float>(-c.discharge));
        const LogRow row = log_row(1, net, st);
        EXPECT_DOUBLE_EQ(row[0], 1.25);
        EXPECT_DOUBLE_EQ(row[1], c.discharge);
    }
}

TEST(LiftedGate, RaisingTheGateNeverLowersItsOutflow) {
    // Depth 1 m at the control section; openings through and past the depth.
    for (const int sw : {kSluiceSimulated, kPlain}) {
        SCOPED_TRACE(sw);
        double before = -1.0;
        for (const double opening : {0.2, 0.5, 0.999, 1.0, 1.001, 3.0, 10.0}) {
            SCOPED_TRACE(opening);
            FakeNetwork net;
            net.h[{1, 3}] = 1.0f;
            StructureState st = gate(sw, opening);
            drive_structures(1, 10.0f, net, st);
            const double q = -static_cast<double>(net.V(3, 1));
            EXPECT_GE(q, before);
            before = q;
            // Continuous at the opening: a gate lifted clear passes what an opening equal to the depth passes.
            if (opening >= 1.0) {
                EXPECT_FLOAT_EQ(static_cast<float>(q), static_cast<float>(orifice(0.6, 1.0, 1.0f)));
            }
        }
    }
}

TEST(PlainGate, LikeTheSluiceGateButNoVolumeAndNotLogged) {
    FakeNetwork net;
    net.h[{1, 3}] = 2.0f;
    StructureState st = gate(kPlain, 0.5);
    drive_structures(1, 10.0f, net, st);
    EXPECT_DOUBLE_EQ(st.plain.discharge[1], 1.879255199432373);
    EXPECT_EQ(net.V(3, 1), -1.87925518f);
    EXPECT_EQ(st.plain.volume[1], 0.0);
    const LogRow row = log_row(1, net, st);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(row[static_cast<std::size_t>(k)], 0.0);

    net.h[{2, 3}] = 0.0f;  // mean depth 1.0 <= 1.5: the gate is out of the water
    st.plain.opening[2] = 1.5;
    drive_structures(2, 10.0f, net, st);
    EXPECT_DOUBLE_EQ(st.plain.discharge[2], orifice(0.6, 1.0, 1.0f));
    EXPECT_EQ(net.V(3, 2), static_cast<float>(-orifice(0.6, 1.0, 1.0f)));
    EXPECT_EQ(st.plain.volume[2], 0.0);
}

TEST(ClampedGate, OpeningLoweredBelowTheDepthForOneStepOnly) {
    FakeNetwork net;
    net.h[{1, 3}] = 0.3f;
    net.h[{2, 3}] = 0.3f;
    net.h[{3, 3}] = 1.7f;  // step 3: mean depth 1.0 > 0.5
    StructureState st = gate(kClamped, 0.5);
    st.clamped.rec.c1 = 0.8;
    st.clamped.rec.c2 = 1.5;
    drive_structures(1, 10.0f, net, st);
    // depth 0.3 <= 0.5: opening 0.3 - 0.01 in single precision
    EXPECT_DOUBLE_EQ(st.clamped.opening[1], 0.29000002145767212);
    EXPECT_DOUBLE_EQ(st.clamped.discharge[1], 0.84428568888179722);
    EXPECT_EQ(net.V(3, 1), static_cast<float>(-0.84428568888179722));
    EXPECT_DOUBLE_EQ(st.clamped.opening[2], 0.5);  // later steps keep the file's opening

    drive_structures(2, 10.0f, net, st);
    EXPECT_DOUBLE_EQ(st.clamped.opening[2], 0.29000002145767212);
    drive_structures(3, 10.0f, net, st);
    EXPECT_DOUBLE_EQ(st.clamped.opening[3], 0.5);  // compared with the file's opening again
    EXPECT_DOUBLE_EQ(st.clamped.discharge[3], 0.8 * 1.5 * 0.5 * kWeirRoot);
}

TEST(ClampedGate, DepthAtTheOpeningTakesTheLoweredBranch) {
    FakeNetwork net;
    net.h[{1, 3}] = 0.5f;
    StructureState st = gate(kClamped, 0.5);
    drive_structures(1, 10.0f, net, st);
    EXPECT_DOUBLE_EQ(st.clamped.opening[1], static_cast<double>(0.5f - 0.01f));
}

TEST(ClampedGate, VeryShallowDepthGivesANegativeDischargeAndPositiveBoundaryValue) {
    FakeNetwork net;
    net.h[{1, 3}] = 0.005f;
    StructureState st = gate(kClamped, 0.5);
    st.clamped.rec.c1 = 1.0;
    drive_structures(1, 10.0f, net, st);
    EXPECT_DOUBLE_EQ(st.clamped.discharge[1], -0.0015660459943254434);
    EXPECT_GT(net.V(3, 1), 0.0f);
    EXPECT_EQ(net.V(3, 1), 0.00156604603f);
}

TEST(ClampedGate, NegativeControlDepthFailsNamingTheStep) {
    FakeNetwork net;
    net.z[3] = 5.0f;
    net.h[{1, 3}] = 5.5f;
    net.h[{2, 3}] = 4.0f;  // mean depth at step 2: (-1 + 0.5) / 2 < 0
    StructureState st = gate(kClamped, 0.5);
    EXPECT_EQ(drive_structures(1, 10.0f, net, st), "");
    EXPECT_EQ(drive_structures(2, 10.0f, net, st),
              "step 2: negative control depth -0.2500 m at the clamped gate (level below the bed)");
    EXPECT_FALSE(net.has(3, 2));  // nothing imposed: the step does not go on
}

TEST(LiftedGate, NegativeControlDepthFailsInsteadOfNaN) {
    struct Case {
        int sw;
        double opening;  // below the depth (orifice) or above it (lifted clear)
        const char* message;
    };
    const Case cases[] = {
        {kSluiceSimulated, -0.5, "step 1: negative control depth -0.1000 m at the sluice gate (level below the bed)"},
        {kSluiceSimulated, 0.5, "step 1: negative control depth -0.1000 m at the sluice gate (level below the bed)"},
        {kPlain, 0.5, "step 1: negative control depth -0.1000 m at the plain gate (level below the bed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FakeNetwork net;
        net.h[{1, 3}] = -0.1f;
        StructureState st = gate(c.sw, c.opening);
        EXPECT_EQ(drive_structures(1, 10.0f, net, st), c.message);
        EXPECT_FALSE(net.has(3, 1));  // nothing imposed: the step does not go on
    }
}

TEST(RunningVolume, TrapezoidalRuleOverStepsIncludingALiftedStep) {
    FakeNetwork net;
    StructureState st = gate(kSluiceSimulated, 0.5);
    // Levels at section 3 giving depths 2.0 (step 1), 0.5 mean (step 2, at the opening), 2.0 (step 3).
    net.h[{1, 3}] = 2.0f;
    net.h[{2, 3}] = -1.0f;
    net.h[{3, 3}] = 5.0f;
    const float dt = 30.0f;
    for (int n = 1; n <= 3; ++n) drive_structures(n, dt, net, st);
    const double q1 = 1.879255199432373;
    const double q2 = orifice(0.6, 0.5, 0.5f);
    EXPECT_DOUBLE_EQ(st.sluice.discharge[2], q2);
    EXPECT_EQ(net.V(3, 2), static_cast<float>(-q2));
    const double q3 = st.sluice.discharge[3];
    EXPECT_DOUBLE_EQ(st.sluice.volume[1], 30.0 * q1);
    EXPECT_DOUBLE_EQ(st.sluice.volume[2], 30.0 * q1 + (q1 + q2) * 30.0 / 2.0);
    EXPECT_DOUBLE_EQ(st.sluice.volume[3], st.sluice.volume[2] + (q2 + q3) * 30.0 / 2.0);
}

TEST(Switches, OnlyTheValueOneSwitchesAStructureOn) {
    for (int value : {0, 2, -1, 11}) {
        SCOPED_TRACE(value);
        FakeNetwork net;
        net.h[{1, 3}] = 20.0f;
        net.h[{1, 4}] = 20.0f;
        StructureState st = gate(kSluiceSimulated, 0.5);
        st.switches = {0, value, 1, value, 1, value, value};
        st.weir.rec = {1.0, 1.0, 0.1, 3, 1, 0.0, 0.0};
        st.clamped.rec = st.sluice.rec;
        st.plain.rec = st.sluice.rec;
        drive_structures(1, 10.0f, net, st);
        EXPECT_TRUE(net.v.empty());  // every boundary keeps its input value
        const LogRow row = log_row(1, net, st);
        EXPECT_EQ(row, (LogRow{20.0, 0.0, 0.0, 0.0, 0.0}));  // depth at the gate, zeros for the rest
    }
}

// A volume too large for three decimals drops decimals and keeps its
// eleven characters: a long run's log stays readable column by column.
TEST(LogRow, FiveFieldsOfElevenCharactersThatDropDecimalsWhenFull) {
    EXPECT_EQ(format_log_row({0.0, -0.0, 999999.999, 0.0005, -0.0004}),
              "      0.000      0.000 999999.999      0.001     -0.000");
    EXPECT_EQ(format_log_row({1.5, 0.0, 1000000.0, 2.25, -3.0}),
              "      1.500      0.000 1000000.00      2.250     -3.000");
    // 14999 steps of 300 s at 4 m3/s, and beyond what any run reaches.
    EXPECT_EQ(format_log_row({1.5, 4.0, 17998800.0, -1234567.891, 999999999.4}),
              "      1.500      4.000 17998800.0 -1234567.9 999999999.");
    EXPECT_EQ(format_log_row({1.5, 0.0, 1.0e10, 0.0, -1.0e9}),
              "      1.500      0.000 **********      0.000 **********");
}

TEST(LogRow, ClampedGateFieldsAndSluiceVolume) {
    FakeNetwork net;
    net.z[4] = 1.0f;
    net.h[{1, 4}] = 2.5f;
    net.h[{1, 3}] = 0.3f;
    StructureState st = gate(kClamped, 0.5);
    st.switches[kSluiceSimulated] = 1;
    st.sluice.opening = st.clamped.opening;
    st.sluice.rec = st.clamped.rec;
    st.sluice.rec.boundary = 4;
    drive_structures(1, 100.0f, net, st);
    const LogRow row = log_row(1, net, st);
    EXPECT_EQ(row[0], 1.5);
    EXPECT_DOUBLE_EQ(row[1], orifice(0.6, static_cast<double>(0.3f), 0.3f));  // depth 0.3 <= 0.5: the depth is the opening
    EXPECT_DOUBLE_EQ(row[2], 100.0 * row[1]);
    EXPECT_EQ(row[3], st.clamped.discharge[1]);
    EXPECT_EQ(row[4], 100.0 * st.clamped.discharge[1]);
}

namespace {
NetworkFacts facts(int nt, int nbc, int variable = 1) {
    return {"net.DAT", nt, nbc, [variable](int) { return variable; }};
}

StructureState valid_state() {
    StructureState st;
    st.switches = {0, 1, 1, 1, 1, 1, 1};
    st.weir.rec = {1, 1, 0.5, 1, 1, 0, 0};
    st.sluice.rec = {1, 1, 0, 2, 2, 0, 0};
    st.clamped.rec = {1, 1, 0, 3, 3, 0, 0};
    st.plain.rec = {1, 1, 0, 4, 4, 0, 0};
    return st;
}
}  // namespace

TEST(CheckStructures, AValidDataSetPasses) {
    check_structures(valid_state(), facts(4, 4));
    StructureState st = valid_state();
    st.switches = {0, 0, 0, 0, 1, 0, 0};  // gate record only, nothing simulated
    st.sluice.rec.boundary = 99;         // an unused boundary is not looked at
    check_structures(st, facts(4, 4, 0));
}

TEST(CheckStructuresDeathTest, RefusesRecordsThatReachOutsideTheTables) {
    struct Case {
        const char* name;
        void (*edit)(StructureState&);
        int variable;
        const char* message;
    };
    const Case cases[] = {
        {"weir without record", [](StructureState& s) { s.switches[2] = 2; }, 1,
         "data set \"net.DAT\": the overflow weir is simulated \\(switch 1\\) but its record is absent"},
        {"sluice without record", [](StructureState& s) { s.switches[4] = 0; }, 1, "switch 4 is not 1"},
        {"no gate record", [](StructureState& s) { s.switches = {0, 0, 0, 0, 2, 0, 0}; }, 1,
         "sluice gate record is missing"},
        {"gate at section 1", [](StructureState& s) { s.sluice.rec.section = 1; }, 1,
         "sluice gate section 1 is outside 2 .. 4"},
        {"clamped at section 1", [](StructureState& s) { s.clamped.rec.section = 1; }, 1,
         "clamped gate section 1 is outside 2 .. 4"},
        {"plain beyond NT", [](StructureState& s) { s.plain.rec.section = 5; }, 1,
         "plain gate section 5 is outside 2 .. 4"},
        {"weir section 0", [](StructureState& s) { s.weir.rec.section = 0; }, 1,
         "overflow weir section 0 is outside 1 .. 4"},
        {"boundary beyond NBC", [](StructureState& s) { s.clamped.rec.boundary = 5; }, 1,
         "clamped gate boundary 5 is outside 1 .. 4"},
        {"level boundary", [](StructureState&) {}, 0, "overflow weir boundary 1 is not a discharge boundary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StructureState st = valid_state();
        c.edit(st);
        EXPECT_EXIT(check_structures(st, facts(4, 4, c.variable)), testing::ExitedWithCode(1), c.message);
    }
}

// ---------------------------------------------------------------- reading

TEST(ReadStructures, SwitchesOffSkipRecordsAndOnlyTheFirstOpeningIsUsed) {
    // Short: the program holds names in 80 characters.
    const testsupport::Workdir dir;
    const std::string stem = (dir.path() / "Net").string();
    // weir off with its record absent (2), gate record without simulation, clamped gate off (2), plain gate on
    dir.write("Net.DAT",
              "0 2 0 1 2 1\r\n"
              "0.6 2.5 17 4 99 extra values skipped\r\n"
              "0.7,3.0,9,5,1.5,2.5\r\n"
              "not read\r\n");
    dir.write("Net.PAR", "h1\r\nh2\r\nh3\r\n'gate a' 0.75\r\nsecond 9.0\r\n");
    dir.write("Net.SIF", "h1\r\nh2\r\nh3\r\nx 1.25\r\n");
    rt::Unit& ds = rt::open(5, stem + ".DAT");
    rt::Unit& report = rt::open(6, stem + ".RIS");
    StructureState st;
    read_switches(ds, st);
    EXPECT_EQ(st.switches, (std::array<int, 7>{0, 0, 2, 0, 1, 2, 1}));
    read_structure_records(ds, report, stem, 3, st);
    rt::close(5);
    rt::close(6);
    EXPECT_EQ(st.sluice.rec.c1, 0.6);
    EXPECT_EQ(st.sluice.rec.c2, 2.5);
    EXPECT_EQ(st.sluice.rec.section, 17);
    EXPECT_EQ(st.sluice.rec.boundary, 4);
    EXPECT_EQ(st.plain.rec.section, 9);
    EXPECT_EQ(st.plain.rec.boundary, 5);
    EXPECT_EQ(st.plain.rec.extra2, 2.5);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(st.sluice.opening[static_cast<std::size_t>(n)], 0.75);
        EXPECT_EQ(st.plain.opening[static_cast<std::size_t>(n)], 1.25);
    }
    EXPECT_EQ(st.sluice.opening[4], 0.0);  // copied for the run's steps only
    EXPECT_FALSE(fs::exists(dir.path() / "Net.SIM"));  // the clamped gate is off: its file is not opened
    EXPECT_EQ(dir.read("Net.RIS"),
              " Caratteristiche paratoia\r\n"
              "  0.600000000000000        2.50000000000000               17           4\r\n"
              "  0.700000000000000        3.00000000000000                9           5\r\n"
              "   1.50000000000000        2.50000000000000     \r\n");
}
