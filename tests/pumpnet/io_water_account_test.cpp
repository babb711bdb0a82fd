// The water account on whole runs: a run that starts nearly dry where water
// enters, or drains to a level below its outlet's bed, creates water and
// says so in one warning line; a wet run closes and says nothing.
#include <string>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

namespace {

// One channel of five 100 m reaches, 3 m wide, side slope 1, bed falling
// from 0.20 to 0.00 m; 2 m3/s enter at its head (or 0.5 m3/s when `inflow`
// is 0.5) and its outlet holds the level `outlet`; it starts at its beds plus
// `depth` with the discharge `q0` everywhere. 60 steps of 60 s.
std::string channel(double depth, double outlet, double inflow, double q0) {
    const double beds[] = {0.20, 0.15, 0.10, 0.05, 0.00};
    std::vector<std::string> r = {"1 0 2 1 0 0 5 1 0 0", "F F 60.0 600.0 0.05 10.0", "5", "0"};
    std::string levels, discharges;
    for (int i = 0; i < 5; ++i) {
        r.push_back(std::string(i == 0 ? "0" : "100") + " 3 1 " + std::to_string(beds[i]) + " 0 0 0");
        levels += std::to_string(beds[i] + depth) + " ";
        discharges += std::to_string(q0) + " ";
    }
    r.insert(r.end(), {"1 1 1 0 0", std::to_string(inflow), "1 0 0 0 0", std::to_string(outlet), "1 2 3 4 5", levels,
                       discharges});
    return crlf(r);
}

Result run(const std::string& data_set, Folder& f) {
    f.write("temp/Configurazione.CFG", crlf({"'CASE'", "0", "F F", "", "60"}));
    f.write("temp/NOMEDAT.TXT", crlf({"'reti/case.dat'"}));
    f.write("reti/case.dat", data_set);
    return f.run();
}

}  // namespace

TEST(IoWaterAccount, WarnsOnceWhenTheSchemeCreatesWater) {
    struct Case {
        const char* name;
        std::string data_set;
        std::string jump;  // where a level first moved by more than 1 m; empty: nowhere
    };
    const Case cases[] = {
        // 2 m3/s into a head that starts at its bed: lifted by metres at once.
        {"head at its bed", channel(0.0, 0.0, 2.0, 0.0), "section 1 first moved by"},
        // An outfall at low tide: the outlet level 1 m below its bed.
        {"outlet 1 m below its bed", channel(0.5, -1.0, 0.5, 0.5), "section 5 first moved by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const Result r = run(c.data_set, f);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.rfind("Pumpnet: warning: run 1: the water account does not close: in ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_NE(r.err.find("% of the inflow, created)"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.jump + " "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("in one step, at step 1;"), std::string::npos) << r.err;
        EXPECT_EQ(records(f.read("RIS/CASE/CASE_can1.LIV")).size(), 60u) << "every step is still written";
    }
}

TEST(IoWaterAccount, WetRunsCloseWithoutAWarning) {
    Folder wet;
    const Result r = run(channel(0.5, 0.5, 2.0, 2.0), wet);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    Folder example;  // the shipped example, its side weir spilling
    const Result e = example.run();
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
}
