// The water account on whole runs: the imbalance is measured against what
// flowed (the larger of inflow and outflow), and the one warning line names
// the cause the run shows: a discharge into nearly dry sections, levels
// that move far in one step, or levels left within the wet-dry band.
#include <sstream>
#include <string>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

namespace {

// One channel; boundary 1 is a discharge at its first section, boundary 2 a
// level at its last; each is a constant (one value) or a series (one value
// per step, long layout).
struct Channel {
    std::vector<double> beds;
    double reach = 0.0;  // m between sections
    double width = 0.0;
    double slope = 0.0;
    std::vector<double> levels;  // initial
    std::vector<double> inflow;
    std::vector<double> outlet;
    int steps = 0;
    double q0 = 0.0;             // initial discharge everywhere
};

std::string num(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

void boundary(Folder& f, std::vector<std::string>& r, int b, int variable, int end, const std::vector<double>& v) {
    const std::string head = "1 " + std::to_string(variable) + " " + std::to_string(end);
    if (v.size() == 1) {
        r.insert(r.end(), {head + " 0 0", num(v[0])});
        return;
    }
    r.push_back(head + " 1 0");
    std::vector<std::string> s(12, "header");
    for (std::size_t n = 0; n < v.size(); ++n) s.push_back(std::to_string(n + 1) + " 0 0 " + num(v[n]));
    s.push_back("-9999   -9999    -9999    -9999");
    f.write("contorno/CASE/0" + std::to_string(b) + ".out", crlf(s));
}

Result run(const Channel& c, Folder& f) {
    const std::size_t n = c.beds.size();
    std::vector<std::string> r = {"1 0 2 1 0 0 1 1 0 0", "F F 60.0 600.0 0.05 10.0",
                                  std::to_string(n), "0"};
    for (std::size_t i = 0; i < n; ++i)
        r.push_back(num(i == 0 ? 0.0 : c.reach) + " " + num(c.width) + " " + num(c.slope) + " " + num(c.beds[i]) +
                    " 0 0 0");
    boundary(f, r, 1, 1, 1, c.inflow);
    boundary(f, r, 2, 0, 0, c.outlet);
    r.push_back("1");
    std::string levels;
    for (const double h : c.levels) levels += num(h) + " ";
    r.push_back(levels);
    r.push_back(std::to_string(n) + "*" + num(c.q0));
    f.write("temp/Configurazione.CFG", crlf({"'CASE'", "0", "F F", "", std::to_string(c.steps)}));
    f.write("temp/NOMEDAT.TXT", crlf({"'reti/case.dat'"}));
    f.write("reti/case.dat", crlf(r));
    return f.run();
}

std::vector<double> ramp(double from, double to, int over, int steps) {
    std::vector<double> v;
    for (int k = 1; k <= steps; ++k) v.push_back(k >= over ? to : from + (to - from) * k / over);
    return v;
}

const std::vector<double> kDrainBeds = {0.20, 0.15, 0.10, 0.05, 0.00};

// 1.6 km of trapezoid, 6 m wide, side slope 1.5, its bed falling from -1.00
// to -1.16 m, in still water at 1.00 m; 0.1 to 1.2 m3/s enter in 12 steps
// while the level at its end is held at `outlet`.
Channel trapezoid(double outlet) {
    Channel c{{}, 100.0, 6.0, 1.5, std::vector<double>(17, 1.0), ramp(0.0, 1.2, 12, 12), {outlet}, 12};
    for (int i = 0; i < 17; ++i) c.beds.push_back(-1.0 - 0.01 * i);
    return c;
}

// The pumped drain of the example alone, at 0.70 m, nothing entering at its
// head; its end is held at `outlet` from the first step.
Channel drain(double outlet) {
    return {kDrainBeds, 50.0, 3.0, 1.0, std::vector<double>(5, 0.7), {0.0}, {outlet}, 60};
}

}  // namespace

TEST(IoWaterAccount, MeasuresAgainstWhatFlowedAndNamesTheCause) {
    struct Case {
        const char* name;
        Channel channel;
        std::string share;                // empty: no warning
        std::vector<std::string> says;    // parts of the warning
        std::vector<std::string> not_says;
    };
    const std::string nearly_dry = "a nearly dry section stores too little";
    const std::string band = "in reaches less than 0.294118 m (5.88 AMP) above a bed";
    const Case cases[] = {
        // Out 11 653 m3, in 468 m3: 1.17 % of what flowed, every section deeper than 1.5 m.
        {"trapezoid, its end drops by 0.5 m", trapezoid(0.5), "", {}, {}},
        {"trapezoid, its end drops by 0.2 m", trapezoid(0.8), "", {}, {}},
        // Nothing enters: the share is of the outflow, and the levels that
        // fall into the band in steps of several centimetres create it.
        {"drain emptying, nothing entering",
         drain(0.12),
         "(5.35541 % of the outflow, created)",
         {"in 0 m3, out 431.92 m3", band, "; a shorter time step follows it more closely"},
         {nearly_dry}},
        // 0.19 m3 flows back in through the level boundary: still a share of the outflow.
        {"drain emptied to its outlet's bed",
         drain(0.0),
         "(8.26481 % of the outflow, created)",
         {"of it arose in reaches under water, most in the reach ending at section 5; levels moved by up to 0.7 m "
          "in one step (section 5, step 1): ",
          "a shorter time step, or boundary series that change more gradually"},
         {nearly_dry, "5.88 AMP"}},
        // Starts at its beds, wetted by its end's level rising to 0.3 m: the
        // upper sections stay within the band, whatever the time step.
        {"starts at its beds, wetted through its level boundary",
         {kDrainBeds, 50.0, 3.0, 1.0, kDrainBeds, {0.0}, ramp(0.0, 0.3, 60, 120), 120},
         "(-5.64764 % of the inflow, lost)",
         {band + ", most in the reach ending at section 4, whose levels start and end the run in that band: "},
         {nearly_dry, "discharge", "shorter time step"}},
        // An outfall at low tide: the outlet level 1 m below its bed.
        {"outlet 1 m below its bed",
         {kDrainBeds, 100.0, 3.0, 1.0, {0.7, 0.65, 0.6, 0.55, 0.5}, {0.5}, {-1.0}, 60, 0.5},
         "% of the outflow, created)",
         {band, "; the level of section 5 first moved by 1.5 m in one step, at step 1: " + nearly_dry},
         {}},
        // 2 m3/s into a head at its bed: lifted by metres at once.
        {"discharge into a head at its bed",
         {kDrainBeds, 100.0, 3.0, 1.0, kDrainBeds, {2.0}, {0.0}, 60},
         "(6.7621 % of the inflow, created)",
         {band, "; the level of section 1 first moved by 3.55739 m in one step, at step 1: " + nearly_dry},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const Result r = run(c.channel, f);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(records(f.read("RIS/CASE/CASE_can1.LIV")).size(), static_cast<std::size_t>(c.channel.steps))
            << "every step is still written";
        if (c.share.empty()) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.err.rfind("Pumpnet: warning: run 1: the water account does not close: in ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_NE(r.err.find(c.share), std::string::npos) << r.err;
        for (const std::string& s : c.says) EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
        for (const std::string& s : c.not_says) EXPECT_EQ(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    }
}

TEST(IoWaterAccount, WetRunsCloseWithoutAWarning) {
    Folder wet;  // 2 m3/s through a channel 0.5 m deep
    const Result r = run({kDrainBeds, 100.0, 3.0, 1.0, {0.7, 0.65, 0.6, 0.55, 0.5}, {2.0}, {0.5}, 60}, wet);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    Folder example;  // the shipped example, its side weir spilling
    const Result e = example.run();
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
}
