// Whole records: fixed-width layouts and free-form writes, as file bytes.
#include <rt/rt.hpp>

#include "scratch.hpp"

#include <array>
#include <stdexcept>

namespace {

using rtt::read_file;

// Fixture for the tests that open units and read their files back; the layout-only tests below use
// plain TEST and need no fixture.
class Output : public rtt::ScratchTest {};

// Builds a fresh Format on each call, so a malformed layout throws std::invalid_argument from
// here. format_records ends each record with a bare "\n", while write_fmt on a unit ends records
// with CR LF.
std::string with(const std::string& layout, std::initializer_list<rt::WriteItem> items) {
    return rt::format_records(rt::Format(layout), items);
}

// Every case is formatted while the array is built, before any check runs; id labels the failure.
// In F2, 1e6 in F10.3 would need eleven characters ("1000000.000"), so the ten columns fill with
// asterisks.
TEST(Layout, GoldenRecords) {
    struct Case {
        const char* id;
        std::string got, want;
    } cases[] = {
        {"F1", with("(5X,' NUMERO DI CANALI=',I3)", {3}), "      NUMERO DI CANALI=  3\n"},
        {"F1b", with("(5X,' INTERVALLO DI TEMPO DI CALCOLO=',F10.5)", {300.0f}),
         "      INTERVALLO DI TEMPO DI CALCOLO= 300.00000\n"},
        {"F2", with("(5(1X,F10.3))", {1.5, 0.0, 1e6, 2.25, -3.0}),
         "      1.500      0.000 **********      2.250     -3.000\n"},
        {"F3 early stop", with("(4F15.8)", {0.0, 0.001, 0.00025}),
         "     0.00000000     0.00100000     0.00025000\n"},
        {"F5 trailing X", with("(100(E9.3,1X))", {1.0, -2.0, 0.5}), "0.100E+01 -.200E+01 0.500E+00 \n"},
        {"F6 trailing slashes", with("('abc'//)", {}), "abc\n\n\n"},
        {"F8 fused fields", with("(7F6.2)", {150.5, 100.0, 1.5, -2.35, 0.0004, 0.0, 0.0}),
         "150.50100.00  1.50 -2.35  0.00  0.00  0.00\n"},
        {"L fields", with("(L2,1X,L2,1X,1X,3(F8.3,1X))", {rt::Logical{false}, rt::Logical{false}, 60.0, 600.0, 0.05}),
         " F  F    60.000  600.000    0.050 \n"},
        {"overflow and literal", with("(I12,2X,F8.3,2X,F8.3)", {17, -9999.0, 12.3456}),
         "          17  ********    12.346\n"},
        {"ties away from zero", with("(2X,I3,4X,F8.1,4X,F5.1,4X,F5.1,4X,F6.3,4X,F15.5)", {7, 123.456, 2.25, 10.04, 1.2345, 1234.56789}),
         "    7       123.5      2.3     10.0     1.234         1234.56789\n"},
        {"texts right-aligned", with("(A9,4X,I6,5X,F12.2,4X,I4)", {"01-gen-05", 86400, 12.345f, 1}),
         "01-gen-05     86400            12.35       1\n"},
        {"F15.0", with("(F15.0,1X,F15.7)", {2000.0f, 1.2345678f}), "          2000.       1.2345678\n"},
        {"literal after last item", with("('volume entrato:',F15.2,'m^3')", {1.5}),
         "volume entrato:           1.50m^3\n"},
        {"doubled quote", with("('l''eti',\"a\"\"b\")", {}), "l'etia\"b\n"},
        {"slash inside", with("(/A80///A3)", {"x", "abc"}), "\n" + std::string(79, ' ') + "x\n\n\nabc\n"},
        {"repeated slash", with("('a',2/'b')", {}), "a\n\nb\n"},
        {"lower case", with("(i3,f5.1)", {1, 2.0}), "  1  2.0\n"},
        {"G field", with("(G15.7)", {0.1}), "  0.1000000    \n"},
        {"integer into F", with("(F5.1)", {3}), "  3.0\n"},
        {"no items", with("(I3)", {}), "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.id;
}

// 19 values against 12 F6.0 fields. The first record takes 1..12, which is 72 columns. The layout
// then starts over, and the second record takes 13..19, ending at the first field left without an
// item.
TEST(Layout, ReversionRestartsAtTheLastGroup) {
    std::array<float, 19> v{};
    for (int i = 0; i < 19; ++i) v[i] = float(i + 1);
    // A span supplies all 19 floats through a single entry in the item list.
    std::string got = with("(12F6.0)", {std::span<const float>(v)});
    std::string r1, r2;
    // The expected text is built with rt::edit::F, so this test checks how records split, not how
    // numbers print.
    for (int i = 1; i <= 12; ++i) r1 += rt::edit::F(i, 6, 0);
    for (int i = 13; i <= 19; ++i) r2 += rt::edit::F(i, 6, 0);
    EXPECT_EQ(got, r1 + "\n" + r2 + "\n");  // F4
    EXPECT_EQ(r1.size(), 72u);
    // The header part is written once; the group repeats on further records.
    EXPECT_EQ(with("('T',2(I2))", {1, 2, 3, 4, 5}), "T 1 2\n 3 4\n 5\n");
    // With no inner group, the whole layout repeats for each item, and the trailing 1X still
    // closes each record.
    EXPECT_EQ(with("(I2,1X)", {1, 2}), " 1 \n 2 \n");
}

TEST(Layout, TextsAndBytes) {
    // F7: NUL bytes pass unchanged.
    std::string nul(80, '\0');
    // 80 NUL bytes exactly fill A80 and come out byte for byte.
    EXPECT_EQ(with("(A80)", {std::string_view(nul)}), nul + "\n");
    // F9: Latin-1 bytes count one column each.
    rt::Text<80> title("Titolo");
    // 18+2+23+2+10 = 55 columns plus the newline gives 56 bytes. "   Qualit\xE0" is 10 bytes, so
    // it fills A10 exactly, and 0xE0 lands at offset 54, the last column.
    std::string got = with("(A18,2X,A23,2X,A10)", {"Data    Passo(s)  ", title, "   Qualit\xE0"});
    ASSERT_EQ(got.size(), 56u);
    EXPECT_EQ(got.substr(0, 20), "Data    Passo(s)    ");
    EXPECT_EQ(got.substr(20, 23), "Titolo" + std::string(17, ' '));
    EXPECT_EQ(static_cast<unsigned char>(got[54]), 0xE0);
    // A without width takes the text's own length.
    EXPECT_EQ(with("(A,'|')", {"abc"}), "abc|\n");
}

TEST(Layout, MalformedLayoutsAreRejected) {
    // The cases are an unclosed group, an unknown letter, F without decimals, an unclosed quote, E
    // with zero digits, an extra closing parenthesis, and nesting seventeen levels deep.
    for (const char* bad : {"(I3", "(Q5)", "(F5)", "('abc)", "(E9.0)", "(I3))", "(3(2(1(1(1(1(1(1(1(1(1(1(1(1(1(1(1(I1)))))))))))))))))"})
        EXPECT_THROW(rt::Format{bad}, std::invalid_argument) << bad;
    rt::Format f("(I3)");
    rt::Format g = f;  // copies keep their own parsed layout
    // Assigning a new layout to g must leave f's parse alone; the check on the next line shows f
    // still formats with I3.
    g = rt::Format("(F5.1)");
    EXPECT_EQ(rt::format_records(f, {1}), "  1\n");
    EXPECT_EQ(rt::format_records(g, {1.0}), "  1.0\n");
    // Items left over for a repeated part without a field: an error, not an endless write.
    rt::Format no_field("(I2,('x'))");
    // With one item, the literal in the inner group is still written after I2, up to where the
    // next field would begin.
    EXPECT_EQ(rt::format_records(no_field, {1}), " 1x\n");
    // The second item sends the layout back to ('x'), which has no field to take it.
    // format_records throws rather than repeating the literal forever.
    EXPECT_THROW(rt::format_records(no_field, {1, 2}), std::invalid_argument);
}

// The slash ends the "abc" record inside one write_fmt, and the next call starts a new record.
// close(6) flushes the unit before the file is read back.
TEST_F(Output, WriteFmtEndsRecordsWithCrLf) {
    rt::Unit& u = rt::open(6, "out.txt");
    rt::write_fmt(u, rt::Format("(A3/I2)"), {"abc", 5});
    std::array<double, 3> d{1.0, 2.0, 3.0};
    rt::write_fmt(u, rt::Format("(3F4.1)"), {std::span<const double>(d)});
    rt::close(6);
    EXPECT_EQ(read_file("out.txt"), "abc\r\n 5\r\n 1.0 2.0 3.0\r\n");
}

// List-directed records start with one blank; integers take 12 columns, and doubles print with 15
// significant digits. A record wraps before an item that would make the line too long, as 9, 40,
// "abcdefghij" and the final 1 show. An item longer than a line still goes whole onto a line of
// its own.
TEST_F(Output, FreeFormRecords) {
    rt::Unit& u = rt::open(1, "list.txt");
    rt::write_list(u, {"Tipo deflusso:", 1, "        dal passo temp.:", 5});  // W1
    rt::write_list(u, {1, "0.00 ", "0.00 ", 1.5});                             // W2
    rt::write(u, 1, 4.0, 5, 8.0, 9, 12.0);                                     // W3
    rt::write(u, 1, 2, 3, 4, 5, 6, "abcdefghij");                              // W4
    rt::write(u, " ");                                                          // W5
    // An empty item list writes an empty record without the leading blank, unlike writing " ",
    // which gives two blanks.
    rt::write_list(u, {});                                                      // W5
    rt::write(u, "il programma verr\xE0 terminato");                           // W6
    // Floats use fewer digits, and -0.05 switches to E form.
    rt::write(u, 1.234f, -0.05f, 300.0f);
    rt::write(u, "area:", 52.3, "[km^2]");
    rt::write(u, "-9999   -9999    -9999    -9999");
    std::array<int, 7> seven{3, 5, 10, 20, 25, 30, 40};
    rt::write(u, std::span<const int>(seven));
    rt::write(u, rt::Logical{true}, rt::Logical{false});
    rt::write(u, std::string(85, 'x'), 1);
    rt::close(1);
    std::string want =
        " Tipo deflusso:           1        dal passo temp.:           5\r\n"
        "           10.00 0.00    1.50000000000000     \r\n"
        "           1   4.00000000000000                5   8.00000000000000     \r\n"
        "           9   12.0000000000000     \r\n"
        "           1           2           3           4           5           6\r\n"
        " abcdefghij\r\n"
        "  \r\n"
        "\r\n"
        " il programma verr\xE0 terminato\r\n"
        "   1.234000     -5.0000001E-02   300.0000    \r\n"
        " area:   52.3000000000000     [km^2]\r\n"
        " -9999   -9999    -9999    -9999\r\n"
        "           3           5          10          20          25          30\r\n"
        "          40\r\n"
        " T F\r\n"
        " " + std::string(85, 'x') + "\r\n"
        "           1\r\n";
    EXPECT_EQ(read_file("list.txt"), want);
}

// EXPECT_EXIT runs each statement in a child process; a run-time error there exits with status 2
// and names the unit and file on stderr.
TEST_F(Output, MismatchedItemEndsTheRun) {
    rt::Unit& u = rt::open(3, "m.txt");
    EXPECT_EXIT(rt::write_fmt(u, rt::Format("(I5)"), {1.5}), ::testing::ExitedWithCode(2),
                "cannot be written with an I field; unit 3, file \"m.txt\"");
    // The same leftover-item case that format_records throws on ends the run when it comes through
    // write_fmt on a unit.
    EXPECT_EXIT(rt::write_fmt(u, rt::Format("(I2,('x'))"), {1, 2}), ::testing::ExitedWithCode(2),
                "no field to repeat for them; unit 3, file \"m.txt\"");
}

}  // namespace
