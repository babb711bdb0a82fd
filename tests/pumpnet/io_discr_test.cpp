// Chunking of full series: resampling to one-minute values, the pieces and
// their layouts, in a scratch working folder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run.hpp"
#include "support/workdir.hpp"

using namespace pumpnet;
using testsupport::InFolder;
using testsupport::Workdir;

namespace {

// Every test runs in its own scratch folder, and any piece still held open is closed before that
// folder is removed.
class IoDiscr : public ::testing::Test {
protected:
    // Pieces the run-time still holds open are closed before the folder goes.
    void TearDown() override { rt::close_all(); }

    void write(const std::string& rel, const std::string& text) const { dir_.write(rel, text); }
    std::vector<std::string> records(const std::string& rel) const { return testsupport::records(dir_.read(rel)); }
    // A long-layout full series of `n` values 0, 1, 2, ...
    void long_series(int n) const {
        // Twelve header records (blank lines count) come before the data, so a piece's first data
        // record sits at index 12.
        std::string s = "\r\ntitolo\r\n\r\n\r\n-----\r\ncolonne\r\n-----\r\n\r\n\r\nunita\r\n\r\n\r\n";
        for (int i = 0; i < n; ++i) s += "0.0 0.0 0.0 " + std::to_string(i) + "\r\n";
        // The end record follows the last value; the reader stops there.
        write("contorno/S/E/01.out", s + "-9999   -9999    -9999    -9999\r\n");
    }
    // The value field of a piece's data record.
    static double value(const std::string& record, bool is_long) {
        std::istringstream in(record);
        double a = 0, b = 0, c = 0, v = 0;
        // A field that cannot be read leaves the value at 0.
        if (is_long)
            in >> a >> b >> c >> v;
        else
            in >> a >> v;
        return v;
    }

private:
    // The folder is declared before the working-folder switch, so the switch is made after the
    // folder exists and undone before the folder is removed.
    Workdir dir_;
    InFolder cwd_{dir_.path()};
};

}  // namespace

TEST_F(IoDiscr, ResamplesLinearlyAndCutsPiecesOf9000) {
    long values = 0;
    bool is_long = false;
    long_series(901);
    // At 600 s each raw step becomes 10 one-minute steps, so 901 raw values give 900 * 10 + 1 =
    // 9001 values: one piece of 9000 and a second piece of 1.
    EXPECT_EQ(DISCR("S", "01", 600.0, &values, &is_long), 2);
    EXPECT_EQ(values, 9001);
    EXPECT_TRUE(is_long);
    // The pieces are read only after they are closed.
    rt::close_all();
    const auto p1 = records("contorno/S/0101.out");
    // The count is 12 header records, the values, then the end record and the interval record.
    ASSERT_EQ(p1.size(), 12u + 9000u + 2u);
    EXPECT_EQ(p1[1], "titolo" + std::string(74, ' '));
    EXPECT_EQ(p1[4], "-----" + std::string(75, ' '));
    EXPECT_DOUBLE_EQ(value(p1[12], true), 0.0);
    EXPECT_NEAR(value(p1[13], true), 0.1, 1e-12);  // nine values between two raw ones
    EXPECT_NEAR(value(p1[22], true), 1.0, 1e-12);
    const auto p2 = records("contorno/S/0102.out");
    ASSERT_EQ(p2.size(), 12u + 1u + 2u);
    EXPECT_EQ(p2[12].substr(0, 12), "        9001");
    // The last value, 900, is the last raw value and is numbered 9001.
    EXPECT_DOUBLE_EQ(value(p2[12], true), 900.0);
}

TEST_F(IoDiscr, ResamplingFactorIsTheWholeNumberOfMinutes) {
    struct Case {
        double interval;
        long values;  // of 11 raw values
    };
    // Minutes are truncated: 150 s gives 2 steps, so 10 * 2 + 1 = 21 values. Below one minute, 30
    // s gives 11 values, the same as 60 s.
    for (const Case c : {Case{150.0, 21}, Case{90.0, 11}, Case{60.0, 11}, Case{30.0, 11}}) {
        long values = 0;
        long_series(11);
        EXPECT_EQ(DISCR("S", "01", c.interval, &values), 1) << c.interval;
        EXPECT_EQ(values, c.values) << c.interval;
        rt::close_all();
    }
}

TEST_F(IoDiscr, ExactlyOnePieceOfValuesStillGivesASecondEmptyPiece) {
    long_series(9000);
    EXPECT_EQ(DISCR("S", "01", 60.0), 2);
    rt::close_all();
    const auto p2 = records("contorno/S/0102.out");
    // A piece with no values still holds its 12 header records, the end record and the interval
    // record.
    ASSERT_EQ(p2.size(), 14u);
    EXPECT_EQ(p2[12], " -9999   -9999    -9999    -9999");
    EXPECT_EQ(p2[13], "   60.0000000000000     ");
}

TEST_F(IoDiscr, ShortLayoutIsReadToTheEndAndWrittenWithThreeHeaderRecords) {
    std::string s = "uno\r\ndue\r\ntre\r\nquattro\r\ncinque\r\n";
    for (int i = 1; i <= 8; ++i) s += "01/0" + std::to_string(i) + " " + std::to_string(i * 2) + "\r\n";
    write("contorno/S/E/01.out", s);
    long values = 0;
    bool is_long = true;
    // The labels are read as numbers: a date label is refused with its record.
    EXPECT_EXIT(DISCR("S", "01", 120.0, &values, &is_long), ::testing::ExitedWithCode(1), "record 6 cannot be read");

    s = "uno\r\ndue\r\ntre\r\nquattro\r\ncinque\r\n";
    for (int i = 1; i <= 8; ++i) s += std::to_string(i) + " " + std::to_string(i * 2) + "\r\n";
    write("contorno/S/E/01.out", s + "\r\n\r\n");
    // At 120 s, 8 raw values give 7 * 2 + 1 = 15 values. The blank records after the data are
    // ignored.
    EXPECT_EQ(DISCR("S", "01", 120.0, &values, &is_long), 1);
    EXPECT_FALSE(is_long);
    EXPECT_EQ(values, 15);
    rt::close_all();
    const auto p = records("contorno/S/0101.out");
    ASSERT_EQ(p.size(), 3u + 15u + 2u);
    EXPECT_EQ(p[0], "uno" + std::string(77, ' '));
    EXPECT_EQ(p[2], "tre" + std::string(77, ' '));
    EXPECT_EQ(p[3].substr(0, 12), "           1");
    // The second value lies halfway between the raw values 2 and 4.
    EXPECT_DOUBLE_EQ(value(p[4], false), 3.0);
    EXPECT_DOUBLE_EQ(value(p[17], false), 16.0);
}

TEST_F(IoDiscr, RefusesSeriesOutsideTheTables) {
    long_series(0);
    EXPECT_EXIT(DISCR("S", "01", 600.0), ::testing::ExitedWithCode(1), "holds no value");
    long_series(20000);
    EXPECT_EXIT(DISCR("S", "01", 60.0), ::testing::ExitedWithCode(1), "more than 19999 values");
    long_series(1000);
    // At 600 minutes per step, 1000 raw values would give 999 * 600 + 1 = 599401 values.
    EXPECT_EXIT(DISCR("S", "01", 60.0 * 600), ::testing::ExitedWithCode(1), "more than 500000");
    EXPECT_EXIT(DISCR("S", "01", 0.0), ::testing::ExitedWithCode(1), "not a positive number of seconds");
}
