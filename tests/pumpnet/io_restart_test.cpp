// The restart data set a sequence of runs continues from: it must read back
// as exactly the network and state the run ended with, and a failed write
// must not destroy the data set it replaces.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io_support.hpp"
#include "run.hpp"

using namespace iotest;

namespace {

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// The example's network raised by 100 m, with trunk reaches of 1000 m and
// its culvert of bed slope 0.0025: values that do not fit six characters
// with two decimals. The drain passes its inflow on, or, with `station`, the
// example's pumping station empties it, whose pumps cycle across the end of
// a run.
const std::vector<std::string> kSections = {
    "0 5 1.5 100.45 0 0 0",  // trunk, with a side weir of crest 101.6 m at section 4
    "1000 5 1.5 100.4 0 0 0",
    "1000 5 1.5 100.35 0 0 0",
    "1000 5 1.5 100.3 0 0 101.6",
    "1000 5 1.5 100.25 0 0 0",
    "1000 5 1.5 100.2 0 0 0",
    "20 2 0.0025 100.1 0 0 0.8",  // culvert
    "20 2 0.0025 100.05 0 0 0.8",
    "0 5 1.5 100 0 0 0",  // outlet element
    "10 5 1.5 99.95 0 0 0",
    "0 3 1 100.2 0 0 0",  // drain
    "50 3 1 100.15 0 0 0",
    "50 3 1 100.1 0 0 0",
    "50 3 1 100.05 0 0 0",
    "50 3 1 100 0 0 0",
};

std::string high_network(bool station = false) {
    std::vector<std::string> r = {station ? "4 2 4 3 0 0 3 1 1 1" : "4 2 4 3 0 0 3 1 0 0", "F F 60.0 600.0 0.05 10.0",
                                  "6 8 10 15", "3 4 1 0"};
    r.insert(r.end(), kSections.begin(), kSections.end());
    for (const char* rest : {"1 2 0 0 1 0", "2 3 0 0 1 0", "1 1 1 1 0", "2 1 0 2 0", "4 1 1 0 0", "0.25",
                             "4 1 0 0 0", station ? "0.0" : "0.25", "1 10 14",
                             "101.40 101.38 101.36 101.34 101.32 101.30 101.25 101.15 101.10 101.10 "
                             "100.7 100.7 100.7 100.7 100.7",
                             "0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.25 0.25 0.25 0.25 0.25"})
        r.emplace_back(rest);
    if (station)  // two pumps at the drain's last section, both off below 100.5 m
        for (const char* rest : {"2 15 4 100.5 0.0", "100.7 0.3", "100.9 0.6"}) r.emplace_back(rest);
    return crlf(r);
}

// Upstream discharge, one value a minute: a flood whose peak passes the end
// of the first piece (minute 9000), so that the side weir spills there and
// still at the end of the second.
std::vector<std::string> flood(int minutes) {
    std::vector<std::string> q;
    for (int k = 0; k < minutes; ++k) {
        std::ostringstream s;
        s << std::fixed << std::setprecision(4) << 0.5 + 2.0 * std::exp(-std::pow((k - 9300) / 900.0, 2));
        q.push_back(s.str());
    }
    return q;
}

const std::vector<std::string> kHeader = {"", "serie", "", "", "-----", "t a b q", "-----", "", "", "m3/s", "", ""};
const std::string kEnd = "-9999   -9999    -9999    -9999";

// The series of one run (single-run mode).
std::string run_series(const std::vector<std::string>& q) {
    std::vector<std::string> r = kHeader;
    for (std::size_t k = 0; k < q.size(); ++k) r.push_back(std::to_string(k + 1) + " 0 0 " + q[k]);
    r.push_back(kEnd);
    return crlf(r);
}

// The full series that a sequence of runs cuts into pieces.
std::string full_series(const std::vector<std::string>& q) {
    std::vector<std::string> r = kHeader;
    for (std::size_t k = 0; k < q.size(); ++k) r.push_back(std::to_string(k) + " 0.0 0.0 " + q[k]);
    r.push_back(kEnd);
    return crlf(r);
}

// One channel of `sections` sections 10 m apart, still water fed by the
// upstream series: a small run whose restart data set is larger than any
// other file it writes.
std::string long_channel(int sections) {
    std::vector<std::string> r = {"1 0 2 1 0 0 1 1 0 0", "F F 60.0 600.0 0.05 10.0", std::to_string(sections), "0"};
    for (int i = 1; i <= sections; ++i) {
        std::ostringstream s;
        s << (i == 1 ? 0 : 10) << " 5 1.5 " << std::setprecision(10) << 100.0 + 0.0004 * (sections - i) * 10.0
          << " 0 0 0";
        r.push_back(s.str());
    }
    r.insert(r.end(), {"1 1 1 1 0", "1 0 0 0 0", "102.0", "1"});
    std::string levels, discharges;
    for (int i = 1; i <= sections; ++i) {
        levels += " 102.0";
        discharges += " 0.5";
    }
    r.push_back(levels);
    r.push_back(discharges);
    return crlf(r);
}

// A sequence of runs over the values `q`, each run continuing from the
// restart data set of the run before it.
void make_sequence(const Folder& f, const std::vector<std::string>& q, int steps, const std::string& data_set) {
    f.write("temp/Configurazione.CFG", crlf({"'DEMO'", "1", "T F", "60.0", std::to_string(steps)}));
    f.write("temp/NOMEDAT.TXT", crlf({"'DATI/DEMO.DAT'"}));
    f.write("DATI/DEMO.DAT", data_set);
    f.write("contorno/DEMO/E/01.out", full_series(q));
}

// The rows of a section series, without the end record of each run's block.
std::vector<std::string> rows(const std::string& bytes) {
    std::vector<std::string> out;
    for (const std::string& r : records(bytes))
        if (r.rfind("-9999", 0) != 0) out.push_back(r);
    return out;
}

// Files larger than the limit cannot be written while it holds, and the
// write that would pass it fails instead of stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    sighandler_t old_handler_{};
    bool ok_ = false;
};

}  // namespace

TEST(IoRestart, ASequenceOfTwoRunsGivesTheSectionSeriesOfOneLongRun) {
    const std::vector<std::string> q = flood(9600);
    // With a station, the pumps run at the end of the first run and the
    // second run's first step must act on them as the long run does.
    for (const bool station : {true, false}) {
        SCOPED_TRACE(station ? "pumping station" : "no station");
        Folder one;
        one.write("temp/Configurazione.CFG", crlf({"'DEMO'", "1", "F F", "60.0", "9600"}));
        one.write("temp/NOMEDAT.TXT", crlf({"'reti/high.dat'"}));
        one.write("reti/high.dat", high_network(station));
        one.write("contorno/DEMO/01.out", run_series(q));
        const Result r1 = one.run();
        ASSERT_EQ(r1.status, 0) << r1.err;

        Folder two;
        make_sequence(two, q, 9600, high_network(station));  // runs of 9000 and 600 steps
        const Result r2 = two.run();
        ASSERT_EQ(r2.status, 0) << r2.err;
        ASSERT_EQ(records(two.read("RIS/DEMO/DEMO_can102.LIV")).size(), 600u);

        const auto long_run = rows(one.read("RIS/DEMO/Sezioni.SEZ"));
        ASSERT_EQ(long_run.size(), 3u + 960u);
        EXPECT_EQ(rows(two.read("RIS/DEMO/Sezioni.SEZ")), long_run);

        // The last restart holds the data set's own section values, every digit
        // of them, and not the outflow of the side weir that spills at its end.
        const auto restart = records(two.read("DATI/DEMO.DAT"));
        ASSERT_GT(restart.size(), 5u + kSections.size());
        for (std::size_t i = 0; i < kSections.size(); ++i)
            EXPECT_EQ(numbers(restart[5 + i]), numbers(kSections[i])) << "section " << i + 1;
        std::size_t print = 5 + kSections.size();
        while (print < restart.size() && numbers(restart[print]) != std::vector<double>{1, 10, 14}) ++print;
        std::vector<double> levels;
        for (std::size_t r = print + 1; r < restart.size() && levels.size() < kSections.size(); ++r)
            for (const double h : numbers(restart[r])) levels.push_back(h);
        ASSERT_EQ(levels.size(), kSections.size());
        EXPECT_GT(std::min(levels[2], levels[3]), 101.6);  // the weir of section 4 spills at the end
    }
}

TEST(IoRestart, AFailedWriteLeavesTheEarlierDataSetWhole) {
    // A file-size limit between the restart data set and every other file
    // the run writes makes exactly the restart's writing fail part-way, as a
    // full disk would.
    const std::vector<std::string> q = flood(20);
    const std::string network = long_channel(300);
    namespace fs = std::filesystem;
    Folder probe;
    make_sequence(probe, q, 2, network);
    std::set<fs::path> inputs;
    for (const auto& e : fs::recursive_directory_iterator(probe.path())) inputs.insert(e.path());
    const Result ok = probe.run();
    ASSERT_EQ(ok.status, 0) << ok.err;
    const auto restart_size = fs::file_size(probe / "DATI/DEMO.DAT");
    std::uintmax_t others = 0;  // the largest file the run wrote besides the restart
    for (const auto& e : fs::recursive_directory_iterator(probe.path()))
        if (e.is_regular_file() && !inputs.count(e.path())) others = std::max(others, e.file_size());
    ASSERT_GT(restart_size, others + 4096) << "the restart must be the largest file for this test";

    Folder f;
    make_sequence(f, q, 2, network);
    const std::string before = f.read("DATI/DEMO.DAT");
    Result r;
    {
        FileSizeLimit limit((restart_size + others) / 2);
        ASSERT_TRUE(limit.ok());
        r = f.run();
    }
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(f.read("DATI/DEMO.DAT") == before) << "the earlier data set was changed";
    // The run's own results were written before the restart.
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can101.LIV")).size(), 2u * 3u);  // 300 sections: 3 records a level
}

namespace {

class IoRestartValues : public ::testing::Test {
protected:
    void TearDown() override { rt::close_all(); }
    testsupport::Workdir dir_;
    testsupport::InFolder cwd_{dir_.path()};
};

}  // namespace

TEST_F(IoRestartValues, EverySectionValueAndTheFinalStateReadBackToTheSameDouble) {
    const std::vector<double> awkward = {1000.0,  100.45, -10.25, 0.0025, 0.455,   0.0004,    1e-5,
                                         12345.678, 0.1 + 0.2, -0.0, 1.0 / 3.0, 101.6 - 1e-13, 2.5e300};
    pumpnet::reset_tables();
    pumpnet::Tables& t = pumpnet::tables();
    const int nt = 6;
    t.nr = 1;
    t.last[1] = nt;
    t.ctype[1] = 3;
    t.nsteps = 1;
    t.dt = 60.0;
    t.amp = 0.05;
    t.ensure_levels(2);
    std::size_t k = 0;
    for (int i = 1; i <= nt; ++i) {
        for (int v = 1; v <= 7; ++v) t.sec[i][v] = awkward[k++ % awkward.size()];
        t.H(2, i) = 100.0 + 1.0 / (i + 2.0);
        t.Q(2, i) = -std::sqrt(2.0) / i;
    }
    // Section 3's side weir spills: its lateral inflow holds the outflow,
    // and the data set's own inflow waits beside it.
    t.weir_flowing[3] = 1;
    t.weir_base[3] = 0.0004;
    t.sec[3][pumpnet::kLateral] = -0.7312345;

    testsupport::write_file("DATI/keep", "");
    pumpnet::Config c;
    c.s = "S";
    c.multi = true;
    pumpnet::RISTAMPA(c, t);
    EXPECT_FALSE(testsupport::exists("DATI/S.DAT.new"));

    rt::Unit& u = rt::open(50, "DATI/S.DAT");
    for (int r = 0; r < 5; ++r) rt::skip_record(u);
    for (int i = 1; i <= nt; ++i) {
        std::vector<double> v(7, std::numeric_limits<double>::quiet_NaN());
        rt::read(u, v);
        for (int j = 1; j <= 7; ++j) {
            const double want = i == 3 && j == pumpnet::kLateral ? 0.0004 : t.sec[i][j];
            EXPECT_EQ(std::signbit(v[j - 1]), std::signbit(want)) << "section " << i << " value " << j;
            EXPECT_EQ(v[j - 1], want) << "section " << i << " value " << j;
        }
    }
    rt::skip_record(u);  // print sections (none)
    std::vector<double> h(nt), q(nt);
    rt::read(u, h);
    rt::read(u, q);
    for (int i = 1; i <= nt; ++i) {
        EXPECT_EQ(h[i - 1], t.H(2, i)) << "level of section " << i;
        EXPECT_EQ(q[i - 1], t.Q(2, i)) << "discharge of section " << i;
    }
}
