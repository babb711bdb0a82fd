// Single fields and free-form numbers: the golden bytes of every edit.
#include <rt/rt.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using rt::edit::E;
using rt::edit::F;
using rt::edit::I;

struct Case {
    const char* id;
    std::string got;
    std::string want;
};

// Uses EXPECT_EQ rather than ASSERT, so every case is reported, each tagged with its id.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.id;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Edit, FixedPointFieldsThatDropDecimalsToFit) {
    using rt::edit::F_fit;
    // F_fit drops one decimal at a time until the number fits. At 15.8, 1000000.0 needs 7 + 1 + 8
    // = 16 columns, so it keeps 7 decimals. 999999.999999999 rounds to seven integer digits and
    // loses one decimal too. With no decimals left the point stays, and 12 digits plus the point
    // overflow 12 columns.
    check({
        {"fits as asked", F_fit(999999.0, 15, 8), "999999.00000000"},
        {"one decimal less", F_fit(1000000.0, 15, 8), "1000000.0000000"},
        {"rounding carries into a new digit", F_fit(999999.999999999, 15, 8), "1000000.0000000"},
        {"run of 416 days in seconds", F_fit(35942400.0, 15, 8), "35942400.000000"},
        {"negative", F_fit(-1234567.5, 12, 3), "-1234567.500"},
        {"no decimals left", F_fit(12345678901.0, 12, 3), "12345678901."},
        {"nothing fits", F_fit(123456789012.0, 12, 3), "************"},
        {"not finite", F_fit(kNaN, 8, 3), "     NaN"},
    });
    std::string row = "x";
    // 12345.678 needs 9 columns at 8.3, so it is appended with two decimals, as 12345.68.
    rt::edit::append_F_fit(row, 12345.678, 8, 3);
    EXPECT_EQ(row, "x12345.68");
    EXPECT_EQ(rt::edit::F_fit_decimals(5.0, 8, 3), 3);
}

TEST(Edit, FixedPointFields) {
    // Negative values that round to zero keep their sign, but -0.0 does not. Ties are judged on
    // the stored binary value: the double 0.15 lies just below and gives 0.1, while the widened
    // float lies just above and gives 0.2. Exact ties such as 0.125 round away from zero. The
    // leading zero is dropped when it alone would not fit, and overflow fills the field with
    // asterisks.
    check({
        {"E1 sign below zero", F(-0.0004, 10, 3), "    -0.000"},
        {"E1 negative zero", F(-0.0, 10, 3), "     0.000"},
        {"E2 fits", F(999.99994, 8, 4), "999.9999"},
        {"E2 rounds over", F(999.99995, 8, 4), "********"},
        {"E2 too negative", F(-100, 8, 4), "********"},
        {"E2 negative fits", F(-99.99994, 8, 4), "-99.9999"},
        {"E3 double 0.15", F(0.15, 4, 1), " 0.1"},
        {"E3 single 0.15", F(double(0.15f), 4, 1), " 0.2"},
        {"E3 single 0.1", F(double(0.1f), 15, 10), "   0.1000000015"},
        {"E4 tie 0.125", F(0.125, 5, 2), " 0.13"},
        {"E4 tie 2.5", F(2.5, 3, 0), " 3."},
        {"E4 tie 2.25", F(2.25, 5, 1), "  2.3"},
        {"E4 negative tie", F(-2.25, 5, 1), " -2.3"},
        {"E5 zero kept", F(0.5, 4, 2), "0.50"},
        {"E5 zero dropped", F(0.5, 3, 2), ".50"},
        {"E5 negative zero dropped", F(-0.5, 4, 2), "-.50"},
        {"E5 no decimals", F(0, 15, 0), "             0."},
        {"no decimals 2000", F(2000, 15, 0), "          2000."},
        {"F10.3 big", F(999999.999, 10, 3), "999999.999"},
        {"F10.3 too big", F(1000000, 10, 3), "**********"},
        {"F8.3 -9999", F(-9999, 8, 3), "********"},
        {"F6.2 small", F(0.0004, 6, 2), "  0.00"},
        {"F6.2 100", F(100, 6, 2), "100.00"},
        {"F15.8 1/3600", F(1.0 / 3600, 15, 8), "     0.00027778"},
        {"F15.8 1e6", F(1000000, 15, 8), "***************"},
        {"huge", F(1e300, 30, 2), "******************************"},
        {"no room even without zero", F(-0.5, 3, 2), "***"},
        {"no decimals keeps its zero", F(0.4, 2, 0), "0."},
        {"no decimals, no room for the zero", F(-0.4, 2, 0), "**"},
        {"zero in F1.0", F(0, 1, 0), "*"},
    });
}

TEST(Edit, ExponentFields) {
    // The mantissa is written as 0.d with a signed two-digit exponent; a three-digit exponent
    // takes the E's place (0.100-119). Rounding 9.9996 to 1.000 carries into the exponent. A
    // negative value drops its leading zero in a narrow field.
    check({
        {"E6 12345.678", E(12345.678, 12, 4), "  0.1235E+05"},
        {"E6 single 12345.678", E(double(12345.678f), 12, 4), "  0.1235E+05"},
        {"E6 negative", E(-12345.678, 12, 4), " -0.1235E+05"},
        {"E6 negative narrow", E(-1.234, 9, 3), "-.123E+01"},
        {"E6 positive", E(1.234, 9, 3), "0.123E+01"},
        {"E6 zero", E(0, 9, 3), "0.000E+00"},
        {"E6 carry into exponent", E(9.9996, 9, 3), "0.100E+02"},
        {"E small", E(0.5, 9, 3), "0.500E+00"},
        {"E tie away", E(0.125, 9, 2), " 0.13E+00"},
        {"E7 three-digit exponent", E(1e-120, 9, 3), "0.100-119"},
        {"E7 negative three-digit", E(-1e-120, 9, 3), "-.100-119"},
        {"E too narrow", E(-1.5, 7, 3), "*******"},
    });
}

TEST(Edit, IntegerTextLogicalFields) {
    std::string name30 = "abcdefghijklmnopqrstuvwxyz0123";
    check({
        {"E8 1000 in I3", I(1000, 3), "***"},
        {"E8 -100 in I3", I(-100, 3), "***"},
        {"E8 -99 in I3", I(-99, 3), "-99"},
        {"E8 10000 in I4", I(10000, 4), "****"},
        {"E8 I3.3", I(7, 3, 3), "007"},
        {"I5.3 negative", I(-7, 5, 3), " -007"},
        {"I12", I(17, 12), "          17"},
        {"E10 A right-aligned", rt::edit::A("Temperatura", 23), std::string(12, ' ') + "Temperatura"},
        {"E10 A cut", rt::edit::A(name30, 8), "abcdefgh"},
        {"E10 L", rt::edit::L(false, 2), " F"},
        {"L true", rt::edit::L(true, 1), "T"},
    });
}

TEST(Edit, NonFiniteFields) {
    // NaN and infinities are right-aligned words: Infinity when 8 columns fit, Inf in 6, and
    // asterisks in 2. A list NaN fills the 24 columns of a double list item.
    check({
        {"E9 NaN", F(kNaN, 8, 4), "     NaN"},
        {"E9 +inf", F(kInf, 8, 4), "Infinity"},
        {"E9 -inf", F(-kInf, 9, 3), "-Infinity"},
        {"E9 narrow NaN", F(kNaN, 2, 0), "**"},
        {"short inf", F(kInf, 6, 2), "   Inf"},
        {"E NaN", E(kNaN, 9, 3), "      NaN"},
        {"list NaN", rt::edit::list(kNaN), std::string(21, ' ') + "NaN"},
    });
}

TEST(Edit, AppendFormsAddToTheBuffer) {
    // The append forms write their fields straight after the existing text, without separators.
    std::string out = "x";
    rt::edit::append_I(out, 42, 4);
    rt::edit::append_F(out, 2.25, 5, 1);
    rt::edit::append_E(out, -1.234, 9, 3);
    EXPECT_EQ(out, "x  42  2.3-.123E+01");
}

TEST(Edit, FreeFormSingle) {
    using rt::edit::list;
    // Singles are listed in 15 columns. Magnitudes from 0.1 to below 1e7 print fixed-point, with
    // four blanks where the exponent would be; all others, zero included, take exponent form. The
    // tie 2345678.5 rounds up.
    check({
        {"G1 0.1", list(0.1f), "  0.1000000    "},
        {"G1 0", list(0.0f), "  0.0000000E+00"},
        {"G1 -0", list(-0.0f), "  0.0000000E+00"},
        {"G1 1e7", list(1e7f), "  1.0000000E+07"},
        {"G1 9999999", list(9999999.f), "   9999999.    "},
        {"G1 -0.05", list(-0.05f), " -5.0000001E-02"},
        {"G1 1e-5", list(1e-5f), "  9.9999997E-06"},
        {"G3 tie", list(2345678.5f), "   2345679.    "},
        {"just below 0.1", list(0.09999999f), "  9.9999987E-02"},
        {"just below 1", list(0.99999994f), "  0.9999999    "},
        {"5", list(5.0f), "   5.000000    "},
        {"-0.5", list(-0.5f), " -0.5000000    "},
        {"123.456", list(123.456f), "   123.4560    "},
        {"1/3", list(1.0f / 3), "  0.3333333    "},
        {"60", list(60.0f), "   60.00000    "},
    });
}

TEST(Edit, FreeFormDouble) {
    using rt::edit::list;
    // Doubles use 24 columns and three exponent digits. The choice between fixed and exponent form
    // is made on the value rounded to 15 digits: 0.09999999999999999 reaches 0.1 and prints fixed,
    // while 999999999999999.9 reaches 1e15 and takes exponent form.
    check({
        {"G2 0.1", list(0.1), "  0.100000000000000     "},
        {"G2 0", list(0.0), "  0.000000000000000E+000"},
        {"G2 1e15", list(1e15), "  1.000000000000000E+015"},
        {"G2 999999999999999", list(999999999999999.0), "   999999999999999.     "},
        {"G2 60", list(60.0), "   60.0000000000000     "},
        {"G2 rounded to 0.1", list(0.09999999999999999), "  0.100000000000000     "},
        {"below 0.1", list(0.0999999999999999), "  9.999999999999989E-002"},
        // The digits before the point are counted after rounding.
        {"rounds up to 1", list(0.9999999999999999), "   1.00000000000000     "},
        {"rounds up to 1e5", list(99999.99999999999), "   100000.000000000     "},
        {"rounds up to 1e15", list(999999999999999.9), "  9.999999999999999E+014"},
        {"5", list(5.0), "   5.00000000000000     "},
        {"-2.5", list(-2.5), "  -2.50000000000000     "},
        {"1/3", list(1.0 / 3), "  0.333333333333333     "},
        {"1e-5", list(1e-5), "  1.000000000000000E-005"},
        {"1e300", list(1e300), "  1.000000000000000E+300"},
        {"integer", list(5), "           5"},
        {"long long", list(-1234567890123LL), "-1234567890123"},
        {"logical", list(rt::Logical{true}), " T"},
    });
}

TEST(Edit, NumbersForMessages) {
    using rt::edit::bare;
    // bare gives the list digits without padding, for use inside messages.
    check({
        {"single", bare(0.5f), "0.5000000"},
        {"double", bare(-2.25), "-2.25000000000000"},
        {"large single", bare(3.2e15f), "3.2000000E+15"},
        {"integer", bare(-17LL), "-17"},
    });
}

TEST(Edit, TextHelpers) {
    // fit pads with blanks or cuts on the right; digits zero-pads to a minimum width and never
    // cuts.
    EXPECT_EQ(rt::fit("abc", 5), "abc  ");
    EXPECT_EQ(rt::fit("abcdef", 3), "abc");
    EXPECT_EQ(rt::trim_right("a b  "), "a b");
    EXPECT_EQ(rt::digits(7, 3), "007");
    EXPECT_EQ(rt::digits(12, 2), "12");
    EXPECT_EQ(rt::digits(123, 2), "123");
    // Text<5> keeps the first five bytes and blank-pads shorter assignments; trimmed drops the
    // pad.
    rt::Text<5> t("abcdefg");
    EXPECT_EQ(t.view(), "abcde");
    t = "ab";
    EXPECT_EQ(t.view(), "ab   ");
    EXPECT_EQ(t.trimmed(), "ab");
    // A file name is never cut, however long; its control bytes are escaped.
    const std::string path = "temp/" + std::string(70, 'd') + "/c\x01.dat  ";
    // quote_name drops the trailing blanks, keeps the whole 70-byte folder and writes the 0x01
    // byte as \x01, all inside double quotes.
    EXPECT_EQ(rt::quote_name(path), "\"temp/" + std::string(70, 'd') + "/c\\x01.dat\"");
}

}  // namespace
