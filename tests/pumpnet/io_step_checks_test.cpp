// The whole program on states that a step cannot carry: a discharge forced
// into a fully dry section, a level running away, and a pumping station that
// would put water into the network. Runs with dry sections that the scheme
// handles go on to their end.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

namespace {

// One channel of five 100 m reaches, 3 m wide, side slope 1, beds falling
// from 1.0 to 0.8 m; amplitude 0.05 m (dry 0.088 m under the bed). Boundary 1
// brings `inflow` at the head, boundary 2 holds `outlet` at the end; print
// section 3. Without `levels` the run starts from level and discharge 0.
std::string channel(const std::vector<double>& beds, const std::string& levels, const std::string& discharges,
                    double inflow = 0.5, double outlet = 1.3) {
    const bool initial = !levels.empty();
    std::ostringstream s;
    s << "1 0 2 1 0 0 1 " << (initial ? 1 : 0) << " 0 0\r\n"
      << "F F 60.0 600.0 0.05 10.0\r\n5\r\n0\r\n";
    for (std::size_t i = 0; i < beds.size(); ++i) s << (i == 0 ? 0 : 100) << " 3 1 " << beds[i] << " 0 0 0\r\n";
    s << "1 1 1 0 0\r\n" << inflow << "\r\n1 0 0 0 0\r\n" << outlet << "\r\n3\r\n";
    if (initial) s << levels << "\r\n" << discharges << "\r\n";
    return s.str();
}

const std::vector<double> kBeds = {1.0, 0.95, 0.9, 0.85, 0.8};

// Values of one record of the section series (time first).
std::vector<double> values(const std::string& record) {
    std::istringstream in(record);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

}  // namespace

TEST(IoStepChecks, ADischargeIntoAFullyDrySectionStopsBeforeTheStep) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;
        const char* message;
    };
    const std::string needs = "; a section fed a discharge needs an initial state with water in it";
    const std::string state =
        "1.40 1.38 1.36 1.34 1.32 1.30 1.25 1.15 1.10 1.10 0.7 0.7 0.7 0.7 0.7\r\n"
        "0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.2 0.2 0.2 0.2 0.2\r\n";
    const Case cases[] = {
        // No initial state: every level 0, every bed above it.
        {"start from zero levels",
         {{"4 2 4 3 0 0 3 1 1 1", "4 2 4 3 0 0 3 0 1 1"}, {state, ""}},
         "step 1: boundary condition 1 imposes the discharge 0.5127 m3/s on section 1 of channel 1, which is dry "
         "(level 0 m, bed 0.45 m)"},
        {"an initial trunk 0.2 m under its beds",
         {{"1.40 1.38 1.36 1.34 1.32 1.30", "0.25 0.20 0.15 0.10 0.05 0.00"}},
         "step 1: boundary condition 1 imposes the discharge 0.5127 m3/s on section 1 of channel 1, which is dry "
         "(level 0.25 m, bed 0.45 m)"},
    };
    for (const auto& c : cases) {
        Folder f;
        for (const auto& [from, to] : c.edits) f.edit("reti/demo.dat", from, to);
        const Result r = f.run();
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "Pumpnet: reti/demo.dat: " + std::string(c.message) + needs + "\n") << c.what;
        // Time level 1 is written, nothing computed from it.
        EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.LIV")).size(), 1u) << c.what;
        const auto sez = records(f.read("RIS/DEMO/Sezioni.SEZ"));
        ASSERT_FALSE(sez.empty()) << c.what;
        EXPECT_EQ(sez.back(), "-9999     -9999     -9999    -9999") << c.what;
    }
}

TEST(IoStepChecks, ARunawayLevelStopsTheRunWithTheLastGoodLevelWritten) {
    // The head reach lies just inside the dry limit: wet enough to pass the
    // check, but its storage is next to nothing, and the inflow would lift
    // it by tens of kilometres in one step.
    Folder f;
    f.write("reti/demo.dat", channel(kBeds, "0.913 0.863 0.813 1.3 1.3", "0.5 0 0 0 0"));
    const Result r = f.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Pumpnet: reti/demo.dat: step 1: the level of section 1, ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" m, leaves the range from -9.2 to 101 m (10 m below the lowest bed to 100 m above the "
                         "highest); the results end at time level 1\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.LIV")),
              std::vector<std::string>{"0.913E+00 0.863E+00 0.813E+00 0.130E+01 0.130E+01 "});
}

TEST(IoStepChecks, DrySectionsTheSchemeCarriesRunToTheEnd) {
    struct Case {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"dry middle sections wetted by the rising level",
         channel(kBeds, "1.3 1.3 0.5 0.5 1.3", "0.5 0.5 0 0 0")},
        {"still water at level 0 over beds below it", channel({-1.0, -1.05, -1.1, -1.15, -1.2}, "", "", 0.5, 0.0)},
        {"level 0 over beds partly above it, nothing flowing",
         channel({0.1, 0.05, 0.0, -0.05, -0.1}, "", "", 0.0, 0.0)},
    };
    for (const auto& c : cases) {
        Folder f;
        f.write("reti/demo.dat", c.data);
        const Result r = f.run();
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.what;
        const auto sez = records(f.read("RIS/DEMO/Sezioni.SEZ"));
        ASSERT_EQ(sez.size(), 3u + 18u + 1u) << c.what;
        for (std::size_t k = 3; k + 1 < sez.size(); ++k) {
            const auto v = values(sez[k]);
            ASSERT_EQ(v.size(), 3u) << c.what;
            EXPECT_GT(v[2], -1.5) << c.what << ", row " << k;
            EXPECT_LT(v[2], 1.5) << c.what << ", row " << k;
        }
    }
}

TEST(IoStepChecks, APumpingStationOnlyLiftsWaterOut) {
    // The drain of the example starts nearly empty, and pump 1 starts 5 mm
    // over the sump bed: the sump is shallower than the station's 0.01 m
    // margin, and the first wave runs back up the drain. Every step's
    // station discharge (the sump section's, in the series every minute)
    // stays at or above 0.
    Folder f;
    f.edit("reti/demo.dat", "4 2 4 3 0 0 3 1 1 1", "4 2 4 3 0 0 5 1 1 1");
    f.edit("reti/demo.dat", "F F 60.0 600.0", "F F 60.0 60.0");
    f.edit("reti/demo.dat", "\r\n1 10 14\r\n", "\r\n11 12 13 14 15\r\n");
    f.edit("reti/demo.dat", "0.7 0.7 0.7 0.7 0.7", "0.3 0.2 0.12 0.05 0.007");
    f.edit("reti/demo.dat", "0.2 0.2 0.2 0.2 0.2", "0.0 0.0 0.0 0.0 0.0");
    f.edit("reti/demo.dat", "2 15 4 0.5 0.0\r\n0.7 0.3", "2 15 4 0.0 0.0\r\n0.005 0.3");
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto sez = records(f.read("RIS/DEMO/Sezioni.SEZ"));
    ASSERT_EQ(sez.size(), 3u + 180u + 1u);
    for (std::size_t k = 3; k + 1 < sez.size(); ++k) {
        const auto v = values(sez[k]);
        ASSERT_EQ(v.size(), 11u);
        EXPECT_GE(v[9], 0.0) << "minute " << v[0];
    }

    // A station discharge below 0 in the data set is refused.
    Folder g;
    g.edit("reti/demo.dat", "0.7 0.3", "0.7 -0.3");
    const Result s = g.run();
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err,
              "Pumpnet: reti/demo.dat: pumping station 1: the station discharge of pump 1 is not a discharge of 0 or "
              "more\n");
}
