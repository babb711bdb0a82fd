// What is checked before the first step (the scenario name, the folders the
// run writes into, a culvert's bed slope that is not refused) and the
// warning of a comparison without measurements.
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
}

TEST(IoInputChecks, AFolderTheRunWritesIntoIsCheckedBeforeTheFirstStep) {
    namespace fs = std::filesystem;
    {
        Folder f;
        fs::remove_all(f.path() / "DATI");
        const Result r = f.run();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "Pumpnet: no folder \"DATI\": the run writes the restart data set DATI\\DEMO.DAT there\n");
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
