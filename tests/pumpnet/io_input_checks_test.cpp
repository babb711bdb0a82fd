// What is checked before the first step (the scenario name, the folders the
// run writes into, a culvert's bed slope and a pass-through element's shape
// that are not refused) and the warning of a comparison without measurements.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io_support.hpp"

using namespace iotest;

TEST(IoInputChecks, AScenarioNameOverTwentyFiveCharactersIsRefusedWhole) {
    for (const std::string& name : {std::string(26, 'A'), std::string("LAGUNA_VENETA_2005_SCENARIO_ALTO_X")}) {
        SCOPED_TRACE(name);
        Folder f;
        f.edit("temp/Configurazione.CFG", "'DEMO'", "'" + name + "'");
        const Result r = f.run();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("scenario name \"" + name + "\" has " + std::to_string(name.size()) +
                             " characters; the limit is 25"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(testsupport::listing(f.path() / "RIS"), std::vector<std::string>{"DEMO"});
    }
    // Beyond the field it is read into, the name's true length is unknown:
    // the message gives the field's length as a lower bound.
    Folder f;
    f.edit("temp/Configurazione.CFG", "'DEMO'", "'" + std::string(400, 'A') + "'");
    const Result r = f.run();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("... (256 characters) has at least 256 characters; the limit is 25\n"), std::string::npos)
        << r.err;
}

TEST(IoInputChecks, AFolderTheRunWritesIntoIsCheckedBeforeTheFirstStep) {
    namespace fs = std::filesystem;
    {
        Folder f;
        fs::remove_all(f.path() / "DATI");
        const Result r = f.run();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "Pumpnet: no folder \"DATI\": the run writes the restart data set \"DATI\\DEMO.DAT\" there\n");
        // No step was made: the culvert reports its flow type on the console
        // at the first step, and no reach file was written.
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(f.exists("RIS/DEMO/DEMO_can1.PRT"));
    }
    {
        // A file in the place of the result folder: it cannot be made.
        Folder f;
        fs::remove_all(f.path() / "RIS");
        f.write("RIS", "");
        const Result r = f.run();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "Pumpnet: no folder \"RIS\": the run writes the system dumps there\n");
        EXPECT_EQ(r.out, "");
    }
}

// A control byte of the scenario name reaches the console escaped, in
// every stop that names it.
TEST(IoInputChecks, StopsQuoteTheScenarioNameWithItsControlBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        std::string message;
    };
    for (const Case& c : {
             Case{"DE\0MO"s, "Pumpnet: no folder \"RIS\\DE\\x00MO\": the run writes the results there\n"},
             Case{"A\0"s + std::string(24, 'B'),
                  "Pumpnet: temp/Configurazione.CFG: scenario name \"A\\x00" + std::string(24, 'B') +
                      "\" has 26 characters; the limit is 25\n"},
             Case{"\x01/"s, "Pumpnet: temp/Configurazione.CFG: scenario name \"\\x01/\" contains \"/\": it names folders\n"},
         }) {
        SCOPED_TRACE(c.message);
        Folder f;
        f.edit("temp/Configurazione.CFG", "'DEMO'", "'" + c.name + "'");
        const Result r = f.run();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
    }
}

// The sections of a pass-through element only pass level and discharge on:
// without width and side slope the example runs as before, its levels and
// discharges unchanged, its squared Froude numbers 0 there. A working
// station takes its sump reach's trapezoids, also in such an element.
TEST(IoInputChecks, APassThroughElementNeedsNoSectionShape) {
    Folder shipped;
    ASSERT_EQ(shipped.run().status, 0);
    Folder f;
    f.edit("reti/demo.dat", "0.0 5 1.5 0.0 0.0 0.0 0.0\r\n10 5 1.5 -0.05", "0.0 0 0 0.0 0.0 0.0 0.0\r\n10 0 0 -0.05");
    const Result r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"RIS/DEMO/DEMO_can1.PRT", "RIS/DEMO/DEMO_can1.LIV", "RIS/DEMO/Sezioni.SEZ",
                             "RIS/DEMO/DEMO.cfg", "RIS/DEMO/DEMO.RIS", "RIS/IT1.txt"})
        EXPECT_EQ(f.read(file), shipped.read(file)) << file;
    const auto frd = records(f.read("RIS/DEMO/DEMO_can1.FRD"));
    const auto frd_shipped = records(shipped.read("RIS/DEMO/DEMO_can1.FRD"));
    ASSERT_EQ(frd.size(), frd_shipped.size());
    for (std::size_t k = 0; k < frd.size(); ++k) {
        EXPECT_EQ(frd[k].substr(0, 80), frd_shipped[k].substr(0, 80));
        EXPECT_EQ(frd[k].substr(80), "0.000E+00 0.000E+00 ");
    }

    Folder station;
    station.edit("reti/demo.dat", "10 5 1.5 -0.05", "10 0 0 -0.05");
    station.edit("reti/demo.dat", "2 15 4 0.5", "2 10 3 0.5");
    const Result s = station.run();
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err,
              "Pumpnet: reti/demo.dat: pumping station 1: section 10 of its sump reach (sections 9-10) has bottom "
              "width and side slope both 0: it holds no water to pump\n");
}

// The comparison file keeps the rows it always had; a run whose measured
// file held nothing to compare warns once, naming that file.
TEST(IoInputChecks, AComparisonWithoutMeasuredValuesWarnsAndKeepsItsRows) {
    struct Case {
        const char* name;
        bool missing;
        std::string measured;
        std::size_t rows;
    };
    std::string words;
    for (int k = 0; k < 30; ++k) words += "Qmis m3/s\r\n";
    for (const Case& c : {Case{"missing", true, "", 0}, Case{"empty", false, "", 0},
                          Case{"only an end record", false, "-9999 -9999 -9999 -9999\r\n", 0},
                          Case{"only words", false, words, 3}}) {
        SCOPED_TRACE(c.name);
        Folder f;
        if (c.missing)
            std::filesystem::remove(f.path() / "RIS/DEMO/marea01.out");
        else
            f.write("RIS/DEMO/marea01.out", c.measured);
        const Result r = f.run();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
                  "Pumpnet: warning: RIS\\DEMO\\marea01.out held no measured values; the comparison "
                  "RIS\\DEMO\\DEMO.cfg has no measured discharge for run 1\n");
        const auto cfg = records(f.read("RIS/DEMO/DEMO.cfg"));
        ASSERT_EQ(cfg.size(), 2u + c.rows);
        for (std::size_t k = 2; k < cfg.size(); ++k) EXPECT_EQ(cfg[k].substr(12, 10), "     0.000");
    }
    Folder shipped;
    const Result r = shipped.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// Negative section values are refused (IoStops), except a culvert's bed slope.
TEST(IoInputChecks, ACulvertOfNegativeBedSlopeIsAccepted) {
    Folder f;
    f.edit("reti/demo.dat", "20 2 0.0025 0.1 0.0 0.0 0.8\r\n20 2 0.0025 0.05",
           "20 2 -0.0025 0.1 0.0 0.0 0.8\r\n20 2 -0.0025 0.05");
    const Result r = f.run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(records(f.read("RIS/DEMO/DEMO_can1.PRT")).size(), 180u);
}
