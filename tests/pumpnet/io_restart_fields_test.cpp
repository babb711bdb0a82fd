// The restart data set replaces the data set a sequence continues from, so it
// must always read back: values too wide for the old fixed fields come back
// exactly, and a restart that could not be read is never put in its place.
#include <gtest/gtest.h>

#include <string>

#include "io_support.hpp"

using namespace iotest;

namespace {

// The example's sequence of two runs over its week of discharges, each run
// cut to `steps` steps, starting from `DATI/DEMO.DAT`.
void make_sequence(const Folder& f, int steps) {
    f.copy("multi/Configurazione.CFG", "temp/Configurazione.CFG");
    f.edit("temp/Configurazione.CFG", "\r\n9000", "\r\n" + std::to_string(steps));
    f.copy("multi/NOMEDAT.TXT", "temp/NOMEDAT.TXT");
    f.copy("multi/DEMO.DAT", "DATI/DEMO.DAT");
}

}  // namespace

TEST(IoRestartFields, IntervalsAndSpacingOfAnySizeCarryTheSequenceOn) {
    // A three-hour print interval and an amplitude with more decimals than
    // a field of eight characters holds.
    Folder f;
    make_sequence(f, 5);
    f.edit("DATI/DEMO.DAT", "F F 60.0 600.0 0.05 10.0", "F F 60.0 10800.0 0.0123456789 12345.5");
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    // Run 2 read the restart of run 1 and wrote its own.
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can102.PRT")).size(), 5u);
    const auto dat = records(f.read("DATI/DEMO.DAT"));
    ASSERT_GT(dat.size(), 3u);
    EXPECT_EQ(dat[0], "   4    2    4    3    5    0    3    1    1    1 ");
    EXPECT_EQ(dat[1], " F  F  60 10800 0.0123456789");
    EXPECT_EQ(dat[2], " 12345.5");
    EXPECT_FALSE(f.exists("DATI/DEMO.DAT.new"));
}

TEST(IoRestartFields, ACountTooWideForItsFieldStopsBeforeTheDataSetIsReplaced) {
    // The sixth integer of the control record is kept and written back as
    // the data set gives it, in a field of four characters.
    Folder f;
    make_sequence(f, 5);
    f.edit("DATI/DEMO.DAT", "4 2 4 3 0 0 3 1 1 1", "4 2 4 3 0 12345 3 1 1 1");
    const std::string before = f.read("DATI/DEMO.DAT");
    const Result r = f.run();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("DATI\\DEMO.DAT: restart not written: the sixth integer of the control record, 12345,"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(f.read("DATI/DEMO.DAT") == before) << "the data set was changed";
    EXPECT_FALSE(f.exists("DATI/DEMO.DAT.new"));
    // Run 1 wrote its results; run 2 never started.
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can101.PRT")).size(), 5u);
    EXPECT_FALSE(f.exists("RIS/DEMO/DEMO_can102.PRT"));
}
