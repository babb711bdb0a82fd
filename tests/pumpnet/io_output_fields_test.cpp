// Fixed-width fields of the result files hold every value a valid run
// gives: a value too wide drops decimals, a count takes the blanks before
// it, and each record keeps its width. The comparison's row of the measured
// end record alone keeps its asterisks.
#include <string>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

namespace {

// A steady channel of three sections, 1 m3/s in, its end held at 2 m; the
// comparison reads `measured` (third values) and the end record after them.
Result steady_run(Folder& f, const std::string& intervals, int steps, const std::vector<std::string>& measured) {
    f.write("temp/Configurazione.CFG", crlf({"'CASE'", "0", "F T", "", std::to_string(steps)}));
    f.write("temp/NOMEDAT.TXT", crlf({"'reti/case.dat'"}));
    f.write("reti/case.dat",
            crlf({"1 0 2 1 0 0 3 1 0 0", "F F " + intervals + " 0.05 10.0", "3", "0", "0 5 1.5 0.0 0 0 0",
                  "100 5 1.5 -0.01 0 0 0", "100 5 1.5 -0.02 0 0 0", "1 1 1 0 0", "1.0", "1 0 0 0 0", "2.0", "1 2 3",
                  "2.0 2.0 2.0", "1.0 1.0 1.0"}));
    std::vector<std::string> m = measured;
    m.push_back("-9999   -9999    -9999    -9999");
    f.write("RIS/CASE/marea01.out", crlf(m));
    return f.run();
}

}  // namespace

// 10 000 steps of one hour, an output every two days, a measured discharge
// of 12 345.678 m3/s.
TEST(IoOutputFields, ALongRunAtHourStepsFitsItsFields) {
    Folder f;
    std::vector<std::string> measured;
    for (int j = 1; j <= 95; ++j) measured.push_back(std::to_string(j) + " 0 " + (j == 48 ? "12345.678" : "1.5") + " 0");
    const Result r = steady_run(f, "3600.0 172800.0", 10000, measured);
    ASSERT_EQ(r.status, 0) << r.err;

    const auto ris = records(f.read("RIS/CASE/CASE.RIS"));
    ASSERT_GT(ris.size(), 17u);
    EXPECT_EQ(ris[14], "      NUMERO DI ITERAZIONI= 10000");  // as wide as "=   180"
    EXPECT_EQ(ris[17], "      INTERVALLO DI TEMPO DI CALCOLO=3600.00000");

    const auto sez = records(f.read("RIS/CASE/Sezioni.SEZ"));
    ASSERT_GT(sez.size(), 3u);
    EXPECT_EQ(sez[2], "Intervallo temporale (s): 172800.00");
    EXPECT_EQ(sez.size(), 3u + 10000 / 48 + 1);
    EXPECT_EQ(sez[3].substr(0, 18), "       2880.0000  ");
    EXPECT_EQ(sez[sez.size() - 2].substr(0, 18), "     599040.0000  ");

    const auto cfg = records(f.read("RIS/CASE/CASE.cfg"));
    ASSERT_EQ(cfg.size(), 4u);
    EXPECT_EQ(cfg[2], "          48  12345.68     1.000");
    EXPECT_EQ(cfg[3], "          96  ********     1.000");  // the measured end record
}

// Values no field held before: a time step of ten hours, a pump that starts
// at a level of 1 234 567.5 m (it never starts).
TEST(IoOutputFields, WideValuesDropDecimalsInTheListing) {
    Folder f;
    ASSERT_EQ(steady_run(f, "36000.25 36000.25", 3, {}).status, 0);
    EXPECT_EQ(records(f.read("RIS/CASE/CASE.RIS"))[17], "      INTERVALLO DI TEMPO DI CALCOLO=36000.2500");

    Folder example;
    testsupport::replace_once(example.path() / "reti/demo.dat", "0.9 0.6", "1234567.5 0.6");
    const Result r = example.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto ris = records(example.read("RIS/DEMO/DEMO.RIS"));
    EXPECT_EQ(ris[ris.size() - 1], "1234567.50     0.600");
    EXPECT_EQ(ris[ris.size() - 2], "     0.700     0.300");
}
