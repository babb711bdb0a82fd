// Whole runs of rainrun3 on copies of the example basin: the files of the
// soil balance, the fixed-width run file and the input checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rainrun_fixture.hpp"

using namespace rainrun_test;

namespace {

// Folder of the example basin relative to the working folder. basin() prefixes it, so names passed
// to basin() resolve inside that folder. at() resolves them against the working folder itself.
const char* const kBasin = "temp/esempio/";

// Each instance copies the example into a scratch folder of its own when constructed. Every test,
// and every case of a loop, therefore starts from unmodified inputs, and no run sees files another
// run wrote. The folder goes away with the instance.
struct Example {
    Scratch dir;
    Example() { copy_example(dir.path()); }
    fs::path at(const std::string& name) const { return dir.path() / name; }
    fs::path basin(const std::string& name) const { return dir.path() / (std::string(kBasin) + name); }
    // An empty input sends /dev/null to stdin, so any prompt the program reads meets end of file.
    RunResult run(const std::string& input = {}) const { return run_program(dir.path(), input); }
};

}  // namespace

TEST(Program, ExampleWritesGeometrySummaryAndResidenceTimes) {
    Example ex;
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto geom = records(ex.at("GEOM"));
    // One GEOM record per sub-basin of the example.
    ASSERT_EQ(geom.size(), 3u);
    // 2X,I3,4X,F8.1,4X,F5.1,4X,F5.1,4X,F6.3,4X,F15.5
    EXPECT_EQ(geom[0], "    1        14.2      6.1     95.9     1.008            0.87317");
    // The third sub-basin's area field equals the basin area the console prints below, 45.1 km^2.
    EXPECT_EQ(geom[2].substr(0, 17), "    3        45.1");
    const auto times = records(ex.basin("Tempi_residenza.txt"));
    // Four header records come first, then one row per sub-basin, each starting with the sub-basin
    // number right-aligned in 12 columns.
    ASSERT_EQ(times.size(), 7u);
    EXPECT_EQ(times[0], " Tempi di residenza");
    EXPECT_EQ(times[2], " Colonna 2 Tempo medio superficiale [ore]");
    EXPECT_EQ(times[4].substr(0, 12), "           1");
    // The console numbers are compared as full text, digits and spacing included, so any change in
    // how they are formatted fails here.
    EXPECT_NE(r.out.find(" area:   45.1000000000000     [km^2]"), std::string::npos);
    EXPECT_NE(r.out.find(" tempo medio fuori rete:   22022.3325062035"), std::string::npos);
}

TEST(Program, ExampleWritesRainFilesEffectiveRainAndTrace) {
    Example ex;
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;
    // Record 2 of pioggia.txt gives the run length as 14400 minutes and the step as 900 s. That is
    // 864000 s / 900 = 960 steps, plus one for the step at time zero.
    const int nt = 961;  // 60 * 14400 / 900 + 1
    for (const char* name : {"pioggia.002", "pioggiasup.002"}) {
        const auto rec = records(ex.basin(name));
        // Seven header records come first: the title, two text records, the units, "&", the step
        // count and the interval. Then one value follows per step.
        ASSERT_EQ(rec.size(), 7u + nt) << name;
        EXPECT_EQ(rec[1], " PER OGNI SOTTOBACINO VENGONO FORNITI IL NUMERO \t\t\t\t\tDI DATI DI");
        EXPECT_EQ(rec[2], " PRECIPITAZIONE ,IL LORO INTERVALLO TEMPORALE \t\t\t\t\tE IL VALORE REGISTRATO");
        EXPECT_EQ(rec[3], " #dt in ore,h in mm");
        EXPECT_EQ(rec[4], " &");
        EXPECT_EQ(rec[5], "         961");
        // The interval is written in hours: 900 s / 3600 = 0.25.
        EXPECT_EQ(rec[6], "  0.250000000000000     ");
    }
    EXPECT_EQ(records(ex.basin("pioggia.001"))[0], " # FILE DI PRECIPITAZIONI INFILTRATE");
    EXPECT_EQ(records(ex.basin("pioggiasup.001"))[0], " # FILE DI PRECIPITAZIONI SUPERFICIALI");

    const auto psub = records(ex.at("psub003.dat"));
    // The effective-rain file has one record per step, the time-zero step included.
    ASSERT_EQ(psub.size(), static_cast<std::size_t>(nt));
    EXPECT_EQ(psub[0].substr(0, 15), "     0.00000000");
    EXPECT_EQ(psub[1].substr(0, 15), "   900.00000000");
    // Each record has three fields of 15 characters; the first is the time in seconds.
    for (const auto& rec : psub) ASSERT_EQ(rec.size(), 45u);

    // The storm (hours 73 to 92) makes surface excess; the dry start makes none.
    double before = 0, storm = 0;
    // Step t starts at t * 900 s, so t = 288 (259200 s, hour 72) is the first step counted as
    // storm.
    for (int t = 0; t < nt; ++t) {
        const double s = std::stod(psub[t].substr(30, 15));
        (t * 900 < 72 * 3600 ? before : storm) += s;
    }
    // Exact comparison holds because every step before the storm adds exactly zero.
    EXPECT_EQ(before, 0.0);
    EXPECT_GT(storm, 0.0);

    // One trace record per processed step: 10 days of 96 steps per sub-basin.
    EXPECT_EQ(records(ex.at("F.txt")).size(), 3u * 960);
    EXPECT_NE(r.out.find(" dati di precipitazione letti"), std::string::npos);
}

// The effective-rain files give their time in seconds: from 1 000 000 s on
// (step 279 at 3600 s) it drops decimals instead of filling its 15
// characters with asterisks, and the columns after it stay in place.
TEST(Program, EffectiveRainTimeKeepsItsFieldInALongRun) {
    Example ex;
    // 17940 minutes * 60 / 3600 = 299 steps, plus time zero, gives 300.
    replace_record(ex.basin("pioggia.txt"), 2, "3600 17940 3600");  // 300 steps of one hour
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto psub = records(ex.at("psub002.dat"));
    ASSERT_EQ(psub.size(), 300u);
    // 277 * 3600 = 997200 has six integer digits, so it keeps eight decimals in 15 characters.
    // Step 278 reaches 1000800, which has seven integer digits and so only seven decimals.
    EXPECT_EQ(psub[277].substr(0, 15), "997200.00000000");
    EXPECT_EQ(psub[278].substr(0, 15), "1000800.0000000");
    EXPECT_EQ(psub[299].substr(0, 15), "1076400.0000000");
    for (std::size_t t = 0; t < psub.size(); ++t) {
        ASSERT_EQ(psub[t].size(), 45u) << t;
        EXPECT_EQ(psub[t].find('*'), std::string::npos) << psub[t];
        // Whole multiples of 3600 are exact in a double and in the printed decimals, so exact
        // equality is valid.
        EXPECT_EQ(std::stod(psub[t].substr(0, 15)), 3600.0 * t);
    }
}

// 416 days of steady rain (1 mm/h) over 135 300 km2: more than 10^12 m3 of
// effective rain, which F15.2 cannot hold. The volume gives up a decimal and
// keeps its 15 characters.
TEST(Program, VolumeOfALongRunOverALargeBasinKeepsItsField) {
    Example ex;
    // The run lasts 599100 minutes, that is 9985 hourly steps. The rain file declares 9984
    // records, and resize pads it with that many records of three values of 1.0 each.
    std::vector<std::string> rain = {"# pioggia costante", "3600 599100 3600", "9984"};
    rain.resize(3 + 9984, "1.0 1.0 1.0");
    write_records(ex.basin("pioggia.txt"), rain);
    auto geo = records(ex.basin("geometria.txt"));
    // The fifth fields of sub-basins 1, 2 and 3 become 42600, 28800 and 63900, summing to the
    // 135300 km2 named above. Each keeps its link: 1 and 2 drain to 3, and 3 drains to the outlet
    // (0).
    geo[3] = "3 180 60 5200 42600 0.04 35 0.02 1 0.01";
    geo[5] = "3 140 60 4300 28800 0.035 35 0.02 1 0.01";
    geo[7] = "0 60 10 7800 63900 0.03 40 0.02 1 0.008";
    write_records(ex.basin("geometria.txt"), geo);
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string console = " volume piovuto:";
    const std::size_t at = r.out.find(console);
    ASSERT_NE(at, std::string::npos) << r.out;
    // stod skips the leading blanks of the list-directed number after the label.
    const double volume = std::stod(r.out.substr(at + console.size(), 30));
    ASSERT_GT(volume, 1.0e12);
    const auto hydrograph = records(ex.basin("idrogramma.out"));
    // The total volume sits on the second-to-last record; the last one carries the area line.
    const std::string& line = hydrograph.at(hydrograph.size() - 2);
    const std::string label = " Volume totale defluito [mc]= ";
    ASSERT_EQ(line.substr(0, label.size()), label);
    const std::string field = line.substr(label.size());
    ASSERT_EQ(field.size(), 15u) << line;
    EXPECT_EQ(field.find('*'), std::string::npos) << line;
    // With the point at index 13, the field holds 13 integer digits, enough for a value above
    // 10^12, followed by one decimal.
    EXPECT_EQ(field.find('.'), 13u) << line;  // one decimal
    // A tolerance of 0.05 covers rounding to one decimal.
    EXPECT_NEAR(std::stod(field), volume, 0.05);
}

TEST(Program, RunOfOneStepProcessesNoDay) {
    Example ex;
    // A run length of 0 minutes gives a single step at time zero, so no step is traced and the
    // effective-rain file holds one all-zero record.
    replace_record(ex.basin("pioggia.txt"), 2, "1800 0 900");
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(records(ex.at("F.txt")).empty());
    const auto psub = records(ex.at("psub001.dat"));
    ASSERT_EQ(psub.size(), 1u);
    EXPECT_EQ(psub[0], "     0.00000000     0.00000000     0.00000000");
}

TEST(Program, RunWithoutWeatherDaysStillReadsTheCropFile) {
    // No weather record: nothing evaporates, but the crop file is read (and
    // a missing one is created empty and ends the run at its first read).
    Example ex;
    // Record 10 of the run file is the number of weather days; the input checks limit it to
    // 0..10000.
    replace_record(ex.at("temp/lavoro.dat"), 10, "0");
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = records(ex.at("F.txt"));
    ASSERT_FALSE(trace.empty());
    // Characters 16 to 39 of the first trace record hold a value printed as exactly zero.
    EXPECT_EQ(trace[0].substr(15, 24), "  0.000000000000000E+000");

    Example missing;
    replace_record(missing.at("temp/lavoro.dat"), 10, "0");
    fs::remove(missing.basin("trasp.in"));
    const RunResult m = missing.run();
    // Exit status 2 comes from a failed read at run time, unlike the status 1 of the input checks
    // in the tests below.
    EXPECT_EQ(m.status, 2);
    EXPECT_NE(m.err.find("trasp.in"), std::string::npos) << m.err;
    EXPECT_TRUE(fs::exists(missing.basin("trasp.in")));
}

TEST(Program, RunFileFieldsAreFixedWidth) {
    // Text beyond the field widths is not part of the values.
    Example ex;
    // These records have fields of 10, 5 and 30 characters. "esempio" padded to 10, "    1" and
    // "geometria.txt" padded to 30 each fill their field exactly, so the words after them fall
    // outside it.
    replace_record(ex.at("temp/lavoro.dat"), 2, "esempio   commento");
    replace_record(ex.at("temp/lavoro.dat"), 4, "    1 regola");
    replace_record(ex.at("temp/lavoro.dat"), 6, "geometria.txt                 commento");
    const RunResult r = ex.run();
    ASSERT_EQ(r.status, 0) << r.err;
    // The output is identical to the unedited example's, so the comments changed nothing.
    EXPECT_EQ(records(ex.at("GEOM"))[0], "    1        14.2      6.1     95.9     1.008            0.87317");

    // A digit beyond column 5 is not read: rule 0 is the hydraulic rule.
    Example hydraulic;
    // The digit sits in column 6, past the 5-column field, so the field reads as blank, that is 0.
    replace_record(hydraulic.at("temp/lavoro.dat"), 4, "     1");
    ASSERT_EQ(hydraulic.run().status, 0);
    // A different first GEOM record shows that the rule field changes the geometry results.
    EXPECT_NE(records(hydraulic.at("GEOM"))[0], records(ex.at("GEOM"))[0]);
}

TEST(Program, ReservoirPromptNeedsAnAnswer) {
    Example ex;
    // Record 2 of the geometry file is the number of reservoirs. With 1, the program asks on
    // stdout for the reservoir file. The prompt reads /dev/null and fails with status 2.
    replace_record(ex.basin("geometria.txt"), 2, "1");
    const RunResult r = ex.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(" nome del file con le caratteristiche dei serbatoi"), std::string::npos);
}

TEST(Program, BadInputStopsWithAMessageNamingFileAndValue) {
    // Each case puts text into one record, counted from 1, of a fresh copy. It expects status 1
    // and a stderr of one line containing the message. As an example, 9000 rain records of 1800 s
    // at the 900 s step give 9000 * 2 + 1 = 18001 steps, which exceeds 9999.
    struct Case {
        const char* file;
        int record;
        const char* text;
        const char* message;
    } cases[] = {
        {"temp/lavoro.dat", 2, "", "entry 1, the basin folder name, is blank"},
        {"temp/lavoro.dat", 6, "una_geometria_dal_nome_lun.txt", "is longer than 40 characters"},
        {"temp/lavoro.dat", 10, "10001", "number of weather days, 10001 is outside 0..10000"},
        {"temp/esempio/geometria.txt", 2, "4", "number of reservoirs 4 is outside 0..3"},
        {"temp/esempio/geometria.txt", 3, "51", "number of sub-basins 51 is outside 1..50"},
        {"temp/esempio/geometria.txt", 4, "7 180 60 5200 14.2 0.04 35 0.02 1 0.01", "sub-basin 1: link 7"},
        {"temp/esempio/geometria.txt", 4, "1 180 60 5200 14.2 0.04 35 0.02 1 0.01", "sub-basin 1: link 1 is not another"},
        {"temp/esempio/geometria.txt", 4, "0 180 60 5200 14.2 0.04 35 0.02 1 0.01", "2 sub-basins drain to the outlet"},
        {"temp/esempio/geometria.txt", 4, "-3 180 60 5200 14.2 0.04 35 0.02 1 0.01", "0 reservoirs are declared"},
        {"temp/esempio/geometria.txt", 4, "3 180 60 0 14.2 0.04 35 0.02 1 0.01", "sub-basin 1: reach length 0"},
        {"temp/esempio/geometria.txt", 4, "3 60 180 5200 14.2 0.04 35 0.02 1 0.01", "must be positive to compute the diffusivity"},
        {"temp/esempio/geometria.txt", 4, "3 180 60 5200 14.2 0.04 0 0.02 1 0.01", "deep residence time 0"},
        {"temp/esempio/suolo.txt", 3, "0 90 0.43 0.25 0.30 0.12 8 0.35 1.0 300", "sub-basin 2: saturated conductivity 0"},
        {"temp/esempio/suolo.txt", 3, "0.004 90 0.43 0.25 0.30 0.31 8 0.35 1.0 300", "0 <= wp < fc < sat"},
        {"temp/esempio/suolo.txt", 3, "0.004 90 0.29 0.25 0.30 0.12 8 0.35 1.0 300", "0 <= wp < fc < sat"},
        {"temp/esempio/suolo.txt", 3, "0.004 90 0.43 0.25 0.30 0.12 8 0.35 1.0 0", "layer depth 0"},
        {"temp/esempio/Varie.txt", 6, "11", "number of land-use classes 11 is outside 0..10"},
        {"temp/esempio/pioggia.txt", 2, "1800 14400 3600", "model step DT 3600 s must lie within"},
        {"temp/esempio/pioggia.txt", 2, "1800 14400 0", "model step DT 0 s"},
        {"temp/esempio/pioggia.txt", 2, "0 14400 900", "rain interval DTR 0 s"},
        {"temp/esempio/pioggia.txt", 2, "1800 200000 900", "steps; the limit is 9999"},
        {"temp/esempio/pioggia.txt", 3, "10001", "number of rain records 10001 is outside 0..10000"},
        {"temp/esempio/pioggia.txt", 3, "9000", "9000 rain records of 1800 s resample to 18001 steps"},
        {"temp/esempio/pioggia.txt", 2, "1800 14400 60", "gives 14401 steps; the limit is 9999"},
    };
    for (const Case& c : cases) {
        Example ex;
        replace_record(ex.at(c.file), c.record, c.text);
        const RunResult r = ex.run();
        EXPECT_EQ(r.status, 1) << c.file << ": " << c.text << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << c.text << "\n" << r.err;
        // The first newline is also the last character, so the message has exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(Program, LinksMustNotRunInACycle) {
    Example ex;
    // Sub-basin 1 now links to 2 and sub-basin 2 links to 1, so following links from 1 never
    // reaches the outlet.
    replace_record(ex.basin("geometria.txt"), 4, "2 180 60 5200 14.2 0.04 35 0.02 1 0.01");
    replace_record(ex.basin("geometria.txt"), 6, "1 140 60 4300 9.6 0.035 35 0.02 1 0.01");
    const RunResult r = ex.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("geometria.txt: the links from sub-basin 1 run in a cycle"), std::string::npos) << r.err;
}

TEST(Program, WholeDaysMustFitTheStepTables) {
    // 30 s steps: ten records resample to 601 steps, but one day is 2880
    // steps and the run's 8800 steps start a fourth day.
    Example ex;
    // 4400 minutes at 30 s steps is 8800 steps, and ten records of 1800 s make 10 * 60 + 1 = 601.
    // One day is 86400 / 30 = 2880 steps, so 8800 steps need four days, up to 4 * 2880 = 11520.
    replace_record(ex.basin("pioggia.txt"), 2, "1800 4400 30");
    replace_record(ex.basin("pioggia.txt"), 3, "10");
    const RunResult r = ex.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("whole days of 2880 steps up to step 11520"), std::string::npos) << r.err;
}

TEST(Program, ReservoirFileCountsAreChecked) {
    Example ex;
    auto geo = records(ex.basin("geometria.txt"));
    geo[1] = "1";
    // A negative link, which the input checks tie to the declared reservoirs, now that one
    // reservoir is declared.
    geo[3] = "-3 180 60 5200 14.2 0.04 35 0.02 1 0.01";
    write_records(ex.basin("geometria.txt"), geo);
    write_records(ex.at("serb.txt"), {"Serbatoio di prova", "6 0 0 0", "0 0 1 0 50 0.1 0", "50 45"});
    write_records(ex.at("nome.txt"), {"serb.txt"});
    // stdin carries the path of nome.txt, whose single record names the reservoir file, relative
    // to the working folder.
    const RunResult r = ex.run((ex.dir.path() / "nome.txt").string());
    EXPECT_EQ(r.status, 1);
    // The first value of the reservoir's record, 6, is the spillway count that the check limits to
    // 0..5.
    EXPECT_NE(r.err.find("serb.txt: reservoir 1: spillway count 6 is outside 0..5"), std::string::npos) << r.err;
    // The reservoir file's title is echoed on stdout before its counts are checked.
    EXPECT_NE(r.out.find("Serbatoio di prova"), std::string::npos);
}

// A name that runs past its field, or a path composed from the run file's
// names that does not fit 40 characters, stops the run before it reads or
// writes anything else. With the folder "esempio" a name may have 27
// characters; with the folder "ev" every 30-character name fits its path,
// so only the field check stands between a longer name and the wrong file.
TEST(Program, NamesThatDoNotFitStopTheRunBeforeAnyComputation) {
    // "temp/esempio/" takes 13 characters, leaving 27 of 40 for a name; this one has 28.
    const std::string name28 = "idrogramma_della_chiusura.xy";
    // In the folder "ev", "temp/ev/" plus these 30 characters is 38, within 40.
    const std::string result30 = "idrogramma_chiusura_evento_nov";
    struct Case {
        int record;
        std::string text;
        std::string message;  // empty: the run completes
        // Cases without a folder run in the example's own folder.
        std::string folder = "esempio";
    } cases[] = {
        {6, "geometria_del_bacino_xxx.txt", "entry 3, the geometry file: path \"temp/esempio/geometria_del_bacino_xxx.txt\""},
        {8, "suolo_del_bacino_di_prova.xy", "entry 4, the soil file"},
        {14, "piogge_del_bacino_di_prova.x", "entry 7, the rain file"},
        {16, name28, "entry 8, the result file: path \"temp/esempio/" + name28 +
                         "\" is longer than 40 characters (in the basin folder \"esempio\" a file name may have at "
                         "most 27 characters)"},
        {16, name28.substr(0, 27), ""},
        {2, "ev_di_prova", "entry 1, the basin folder (record 2): name \"ev_di_prova\" runs past its field of 10",
         "ev"},
        {6, "geometria_del_bacino_di_prova.txt",
         "entry 3, the geometry file (record 6): name \"geometria_del_bacino_di_prova.txt\" runs past its field of "
         "30",
         "ev"},
        {8, "suolo_del_bacino_di_prova_2023.txt commento",
         "entry 4, the soil file (record 8): name \"suolo_del_bacino_di_prova_2023.txt\"", "ev"},
        {14, "pioggia_evento_novembre_23.txt.corretto",
         "entry 7, the rain file (record 14): name \"pioggia_evento_novembre_23.txt.corretto\"", "ev"},
        {16, result30 + "_A.out", "entry 8, the result file (record 16): name \"" + result30 + "_A.out\"", "ev"},
        // Quoted up to 60 characters, counted whole however long.
        {16, std::string(100, 'q'),
         "entry 8, the result file (record 16): name \"" + std::string(60, 'q') + "\"... (100 characters) runs past",
         "ev"},
        {16, std::string(5000, 'q') + " commento",
         "entry 8, the result file (record 16): name \"" + std::string(60, 'q') + "\"... (5000 characters) runs past",
         "ev"},
        // A full field followed by a blank and a comment keeps to the field.
        {16, result30 + " commento", "", "ev"},
    };
    for (const Case& c : cases) {
        Example ex;
        if (c.folder != "esempio") {
            // Renames the basin folder and points record 2 of the run file at the new name.
            fs::rename(ex.basin(""), ex.at("temp/" + c.folder));
            replace_record(ex.at("temp/lavoro.dat"), 2, c.folder);
        }
        replace_record(ex.at("temp/lavoro.dat"), c.record, c.text);
        const RunResult r = ex.run();
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            // The result file is named by the text up to its first blank, with the comment left
            // out.
            EXPECT_TRUE(fs::exists(ex.at("temp/" + c.folder + "/" + c.text.substr(0, c.text.find(' '))))) << c.text;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_EQ(r.err.find("Rainrun3: temp/lavoro.dat: " + c.message), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        // Nothing on stdout and none of the first outputs on disk show that the check ran before
        // any computation.
        EXPECT_EQ(r.out, "") << c.text;
        EXPECT_FALSE(fs::exists(ex.at("GEOM"))) << c.text;
        EXPECT_FALSE(fs::exists(ex.at("GIUH.dat"))) << c.text;
        EXPECT_FALSE(fs::exists(ex.at("temp/" + c.folder + "/Tempi_residenza.txt"))) << c.text;
    }
}

TEST(Program, LongPathsCountTheBasinFolder) {
    // A folder of 10 characters leaves 24 for a name.
    Example ex;
    // "temp/bacino_10c/" takes 16 characters, leaving 24 of 40.
    fs::rename(ex.basin(""), ex.at("temp/bacino_10c"));
    replace_record(ex.at("temp/lavoro.dat"), 2, "bacino_10c");
    replace_record(ex.at("temp/lavoro.dat"), 16, "idrogramma_al_colmo_xxxx");
    ASSERT_EQ(ex.run().status, 0);
    EXPECT_TRUE(fs::exists(ex.at("temp/bacino_10c/idrogramma_al_colmo_xxxx")));

    // Runs again in the same folder. The first run's outputs are still there, but only the status
    // and message are checked.
    replace_record(ex.at("temp/lavoro.dat"), 16, "idrogramma_al_colmo_xxxxx");
    const RunResult r = ex.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("in the basin folder \"bacino_10c\" a file name may have at most 24 characters"),
              std::string::npos)
        << r.err;
}

// Entries the run file lacks are the readers' to report: the result file's
// name is still read only after the unit hydrograph.
TEST(Program, MissingResultEntryEndsTheRunAfterTheUnitHydrograph) {
    Example ex;
    auto lav = records(ex.at("temp/lavoro.dat"));
    // Keeps records 1 to 14, so record 16 with the result file's name is gone.
    lav.resize(14);
    write_records(ex.at("temp/lavoro.dat"), lav);
    const RunResult r = ex.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("end of file during read"), std::string::npos) << r.err;
    // GIUH.dat exists, so the unit hydrograph was computed before the read of the missing record
    // failed.
    EXPECT_TRUE(fs::exists(ex.at("GIUH.dat")));
}
