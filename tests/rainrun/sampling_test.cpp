// A unit response sampled at the model step carries the volume the samples
// add up to, not the response's own: a reach crossed in about one step can
// gain or lose a large share of the water it carries. The run warns about
// such a response and goes on unchanged.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "invlap.hpp"
#include "rainrun_fixture.hpp"
#include "response.hpp"
#include "transfer.hpp"

namespace {

using namespace rainrun_test;
using rainrun::complex;
using rainrun::SubbasinTable;
namespace col = rainrun::col;

// A chain of `reaches` equal reaches, sub-basin 1 at the top; the first
// sub-basin's hillslope has residence time K (0: none) and area fraction a.
SubbasinTable chain(int reaches, double L, double c, double D, double a = 1, double K = 0) {
    SubbasinTable t;
    t.resize(reaches);
    for (int i = 1; i <= reaches; ++i) {
        t(i, col::link) = i < reaches ? i + 1 : 0;
        t(i, col::length) = L;
        t(i, col::celerity) = c;
        t(i, col::diffusivity) = D;
        t(i, col::area) = a;
        t(i, col::surface_time) = K;
    }
    return t;
}

// The samples the run convolves: the transform at 1 s, dt, 2 dt, ...; the
// rain response (`rain`) has its first sample set to 0.
std::vector<double> samples(const rainrun::invlap::Transform& f, int nt, int dt, bool rain) {
    std::vector<double> time(nt);
    for (int k = 0; k < nt; ++k) time[k] = k * static_cast<double>(dt);
    time[0] = 1.0;
    const auto r = rainrun::invlap::invert(f, time);
    std::vector<double> U(nt + 2, 0.0);
    for (int t = 1; t <= nt; ++t) U[t] = r.f[t - 1];
    if (rain) U[1] = 0;
    return U;
}

TEST(SampledVolume, ReachesCrossedWithinAboutOneStepAreFlagged) {
    struct Case {
        const char* what;
        SubbasinTable table;
        bool rain;   // F (hillslope and reaches) rather than the channel product alone
        int nt, dt;
        double sampled;  // volume the samples carry
        double exact;    // integral of the response up to (nt - 1/2) dt
        const char* share;  // in the warning; nullptr: no warning
    };
    const std::vector<Case> cases = {
        // Reservoir outflow through 2 x 1000 m and 2 x 500 m at 1.5 m/s, 400 m2/s:
        // the response peaks between the samples or on one of them.
        {"2 x 1000 m at 900 s", chain(2, 1000, 1.5, 400), false, 400, 900, 1.07066, 1, "(+7.1 %)"},
        {"2 x 500 m at 900 s", chain(2, 500, 1.5, 400), false, 400, 900, 0.505846, 1, "(-49.4 %)"},
        // A shorter step samples the same reaches finely.
        {"2 x 1000 m at 60 s", chain(2, 1000, 1.5, 400), false, 3000, 60, 1, 1, nullptr},
        // A hillslope of six hours behind a diffusive reach: finely sampled.
        {"hillslope and reach", chain(1, 5200, 1.0, 50, 0.35, 21960), true, 961, 900, 0.35, 0.35, nullptr},
        // A slow deep store still delivers at the end of a short run: the
        // samples stand for the time up to half a step after the last one
        // (taken up to 49 or 50 steps, the same samples would be 1.2 % long
        // or 1.3 % short).
        {"deep store, 50 steps", chain(2, 5200, 1.008, 0.87, 1, 345240), true, 50, 900, 0.094306, 0.094398,
         nullptr},
        // A sub-basin of no area has no volume either way.
        {"no area", chain(1, 500, 1.5, 400, 0, 3600), true, 100, 900, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const SubbasinTable& t = c.table;
        const rainrun::invlap::Transform f = [&](complex s) {
            return c.rain ? rainrun::F(t, 1, t.count, s) : rainrun::downstream_walk(t, 1, t.count, s);
        };
        const std::vector<double> U = samples(f, c.nt, c.dt, c.rain);
        const rainrun::ResponseVolumes v = rainrun::response_volumes(f, U, c.nt, c.dt);
        EXPECT_EQ(v.until, (c.nt - 0.5) * c.dt) << c.what;
        EXPECT_NEAR(v.sampled, c.sampled, 2e-3 * c.sampled + 1e-9) << c.what;
        EXPECT_NEAR(v.exact, c.exact, 1e-4 * c.exact + 1e-9) << c.what;

        testing::internal::CaptureStderr();
        const bool warned = rainrun::warn_if_coarse(v, c.dt, "sub-basin 7 (path 2, surface runoff)");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warned, c.share != nullptr) << c.what << ": " << v.sampled << " against " << v.exact;
        if (!c.share) {
            EXPECT_EQ(err, "") << c.what;
            continue;
        }
        EXPECT_NE(err.find(": warning: sub-basin 7 (path 2, surface runoff): the unit response sampled every " +
                           std::to_string(c.dt) + " s carries a volume of "),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(c.share), std::string::npos) << err;
        EXPECT_NE(err.find("a shorter time step is needed\n"), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
}

// The threshold is 1 % of the exact volume; below the transform's own
// accuracy (1e-9) a difference is not a finding.
TEST(SampledVolume, WarnsBeyondOnePercent) {
    struct Case {
        double sampled, exact;
        bool warns;
    };
    const Case cases[] = {
        {1.0099, 1.0, false}, {1.0101, 1.0, true}, {0.9899, 1.0, true}, {0.9901, 1.0, false},
        {5e-10, 0.0, false},  {3e-9, 0.0, true},   {0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const bool warned = rainrun::warn_if_coarse({c.sampled, c.exact, 1000}, 100, "sub-basin 1");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warned, c.warns) << c.sampled << " against " << c.exact;
        EXPECT_EQ(err.empty(), !c.warns) << err;
    }
}

// The exact volume costs one transform at one time, a small share of the
// response's own transform at every step, and never asks for a value twice.
TEST(SampledVolume, ExactVolumeIsOneTransformAtOneTime) {
    const SubbasinTable t = chain(2, 1000, 1.5, 400);
    long calls = 0;
    std::set<std::pair<double, double>> seen;
    bool repeated = false;
    const rainrun::invlap::Transform f = [&](complex s) {
        ++calls;
        repeated = repeated || !seen.insert({s.real(), s.imag()}).second;
        return rainrun::downstream_walk(t, 1, 2, s);
    };
    const int nt = 961, dt = 900;
    const std::vector<double> U = samples(f, nt, dt, false);
    const long response_calls = calls;
    calls = 0;
    seen.clear();
    rainrun::response_volumes(f, U, nt, dt);
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls * 2, response_calls) << calls << " evaluations against " << response_calls;
    EXPECT_FALSE(repeated);
}

// ---------------------------------------------------------------- whole runs

// The example basin with sub-basin 1 draining into a reservoir of constant
// assigned outflow that enters sub-basin 2, which drains through sub-basin 3
// to the outlet: two reaches of `length` m at 1.5 m/s and 400 m2/s.
void make_coarse_basin(const fs::path& dir, const std::string& length) {
    copy_example(dir);
    const fs::path geo = dir / "temp" / "esempio" / "geometria.txt";
    replace_record(geo, 2, "1");
    replace_record(geo, 4, "-2 180 60 5200 14.2 0.04 35 0.02 1 0.01");
    replace_record(geo, 6, "3 140 60 " + length + " 9.6 0.035 35 0.02 1 0.01");
    replace_record(geo, 7, "1.5 400 3 1 0 35 0 0.7 0.3");
    replace_record(geo, 8, "0 60 10 " + length + " 21.3 0.03 40 0.02 1 0.008");
    replace_record(geo, 9, "1.5 400 8 2 0 30 0 0.6 0.4");
    write_records(dir / "serb.txt", {"Serbatoio assegnato", "0 0 0 1", "0 0 1 0 100 0 1", "50 40", "q.txt"});
    write_records(dir / "q.txt", {"2", "0 5", "241 5"});
    write_records(dir / "stdin.txt", {"serb.txt"});
}

// Outflow volume and the volume it brings to the outlet, from the trace of
// the reservoir convolution (sub-basin 2 is the first of its path, so the
// trace holds the reservoir's water alone).
std::pair<double, double> traced_volumes(const fs::path& dir, int dt) {
    const std::vector<std::string> trace = records(dir / "fort.31");
    double out = 0, delivered = 0;
    for (std::size_t k = 1; k < trace.size(); ++k) {
        double q = 0, d = 0;
        std::sscanf(trace[k].c_str(), "%lf %lf", &q, &d);
        out += q * dt;
        delivered += d * dt;
    }
    return {out, delivered};
}

TEST(WholeRun, CoarseStepWarnsOncePerResponseAndChangesNothing) {
    struct Case {
        const char* length;
        const char* share;
        double gain;  // delivered / outflow - 1
    };
    const Case cases[] = {{"1000", "(+7.1 %)", 0.069}, {"500", "(-49.4 %)", -0.495}};
    for (const Case& c : cases) {
        Scratch dir;
        make_coarse_basin(dir.path(), c.length);
        const RunResult r = run_program(dir.path(), (dir.path() / "stdin.txt").string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
                  "Rainrun3: warning: reservoir 1 outflow through sub-basin 2 (path 2): the unit response sampled "
                  "every 900 s carries a volume of " +
                      std::string(c.length[0] == '1' ? "1.07066" : "0.505846") +
                      ", its exact volume up to 864450 s is 1 " + c.share + "; a shorter time step is needed\n");
        // The water the warning is about: the outlet receives the sampled
        // share of the outflow.
        const auto [out, delivered] = traced_volumes(dir.path(), 900);
        EXPECT_NEAR(out, 5.0 * 961 * 900, 1.0);
        EXPECT_NEAR(delivered / out - 1, c.gain, 0.002) << c.length;
    }
}

}  // namespace
