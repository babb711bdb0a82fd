// Free-form and fixed-width input on real files.
#include <rt/rt.hpp>

#include "scratch.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using rtt::write_file;

class Input : public rtt::ScratchTest {
protected:
    // Each call replaces in.txt with the given bytes and returns unit 5 reopened at its first
    // record.
    rt::Unit& file(const std::string& bytes) {
        rt::close(5);  // re-opening the same file would keep its position
        write_file("in.txt", bytes);
        return rt::open(5, "in.txt");
    }
};

TEST_F(Input, SeparatorsContinuationAndSkip) {
    int a = 0, b = 0, c = 0;
    rt::read(file("1, 2 ,3\r\n"), a, b, c);  // R1
    EXPECT_EQ((std::array{a, b, c}), (std::array{1, 2, 3}));
    rt::Unit& u = file("1 2\r\n3 4 5\r\n6\r\n");
    // A read takes as many records as its items need and skips the rest of the last one. Here 3, 4
    // and 5 share a record, so 4 and 5 are lost and the next read gets 6.
    rt::read(u, a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{1, 2, 3}));
    rt::read(u, a);
    EXPECT_EQ(a, 6);
    // Tabs are blanks; a record end followed by a comma is one separator.
    rt::read(file("7\t8\r\n,9\r\n"), a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{7, 8, 9}));
    // Empty records supply nothing.
    rt::read(file("\r\n\r\n4\r\n\r\n5 6\r\n"), a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{4, 5, 6}));
}

TEST_F(Input, SlashEndsTheRead) {
    int a = 9, b = 9;
    rt::Unit& u = file("7 / 8\r\n10\r\n");  // R2
    // The slash ends the read and leaves b at 9; the next read resumes at the following record.
    rt::read(u, a, b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 9);
    rt::read(u, b);
    EXPECT_EQ(b, 10);
    rt::Text<50> t;
    // An unquoted text also stops at a slash, so only temp is read, blank-padded to 50.
    rt::read(file("temp/stazioni\r\n"), t);
    EXPECT_EQ(t.view(), "temp" + std::string(46, ' '));
    rt::Text<80> label;
    float v = 0;
    // The slash ends the whole read after the label, so v keeps 0. The same line with a blank in
    // place of the slash fails on el.
    rt::read(file("lab/el 3.5\r\n"), label, v);  // R9
    EXPECT_EQ(label.trimmed(), "lab");
    EXPECT_EQ(v, 0.0f);
}

TEST_F(Input, QuotedAndUnquotedTexts) {
    rt::Text<50> t;
    rt::read(file("'temp/staz ioni'\r\n"), t);  // R3
    EXPECT_EQ(t.trimmed(), "temp/staz ioni");
    rt::read(file("temp\\stazioni\r\n"), t);
    EXPECT_EQ(t.trimmed(), "temp\\stazioni");
    // A doubled quote inside a quoted text stands for one quote.
    rt::read(file("'l''eti'\r\n"), t);
    EXPECT_EQ(t.trimmed(), "l'eti");
    rt::read(file("\"a,b\" \r\n"), t);
    EXPECT_EQ(t.trimmed(), "a,b");
    // A quoted value goes on over a record end.
    rt::read(file("'ab\r\ncd'\r\n"), t);
    EXPECT_EQ(t.trimmed(), "abcd");
    rt::Text<80> label;
    float v = 0;
    rt::read(file("'l''etichetta' 2.5\r\n"), label, v);
    EXPECT_EQ(label.trimmed(), "l'etichetta");
    EXPECT_EQ(v, 2.5f);
    rt::Text<5> cut;
    // An unquoted text longer than its variable keeps the leftmost bytes.
    rt::read(file("abcdefghijk\r\n"), cut);  // R13
    EXPECT_EQ(cut.view(), "abcde");
    // Latin-1 and NUL bytes are kept.
    rt::read(file(std::string("Qualit\xE0\0x\r\n", 11)), t);
    EXPECT_EQ(t.trimmed(), std::string("Qualit\xE0\0x", 9));
    char raw[4];
    // A text item over a raw buffer is blank-padded to the buffer's length.
    rt::read_list(file("xy\r\n"), {rt::ReadItem::text(raw, 4)});
    EXPECT_EQ(std::string(raw, 4), "xy  ");
}

TEST_F(Input, NullsAndRepeats) {
    std::array<int, 3> n{9, 9, 9};
    // An empty value between commas is a null and leaves its item unchanged.
    rt::read(file("1,,3\r\n"), std::span<int>(n));  // R4
    EXPECT_EQ(n, (std::array{1, 9, 3}));
    std::array<float, 5> f{};
    // r*v repeats v r times, and r* stands for r nulls, so the last two items stay at their
    // initial 0.
    rt::read(file("3*1.5 2*\r\n"), std::span<float>(f));
    EXPECT_EQ(f, (std::array{1.5f, 1.5f, 1.5f, 0.0f, 0.0f}));
    n = {9, 9, 9};
    rt::read(file(",5/\r\n"), std::span<int>(n));  // a leading comma is a null
    EXPECT_EQ(n, (std::array{9, 5, 9}));
}

// A list whose length is known only at run time: texts over one buffer,
// read as the brace-list forms read (slash, quotes, repeats, nulls, records).
TEST_F(Input, ListOfRunTimeLength) {
    struct Case {
        const char* id;
        std::string bytes;
        std::vector<std::string> want;  // each 9 bytes; "?" = left unchanged
        const char* next;               // the value the following read takes
    } cases[] = {
        {"over records", "01-ott-05 02-ott-05\r\n03-ott-05\r\nnext\r\n", {"01-ott-05", "02-ott-05", "03-ott-05"}, "next"},
        {"slash ends", "01-ott-05 / 02-ott-05\r\nnext\r\n", {"01-ott-05", "?", "?"}, "next"},
        {"quoted", "'a b/c' \"d,e\" 'it''s'\r\nnext\r\n", {"a b/c", "d,e", "it's"}, "next"},
        {"repeat and null", "2*x ,,\r\nnext\r\n", {"x", "x", "?"}, "next"},
        {"rest of record skipped", "a b c d\r\nnext\r\n", {"a", "b", "c"}, "next"},
        {"cut to width", "0123456789ab 1 2\r\nnext\r\n", {"012345678", "1", "2"}, "next"},
    };
    for (const auto& c : cases) {
        // Each item is a 9-byte window into one buffer prefilled with '?'. A window that still
        // holds '?' was left untouched by the read.
        const std::size_t n = c.want.size(), w = 9;
        std::string buf(n * w, '?');
        std::vector<rt::ReadItem> items;
        for (std::size_t i = 0; i < n; ++i) items.push_back(rt::ReadItem::text(buf.data() + i * w, w));
        rt::Unit& u = file(c.bytes);
        rt::read_list(u, std::span<const rt::ReadItem>(items));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(buf.substr(i * w, w), c.want[i] == "?" ? std::string(w, '?') : rt::fit(c.want[i], w))
                << c.id << " item " << i;
        rt::Text<9> next;
        // Whatever ends the read, the next read starts at the following record, which always holds
        // next here.
        rt::read(u, next);
        EXPECT_EQ(next.trimmed(), c.next) << c.id;
    }
    // Mixed kinds, and the status form at the end of the file.
    int k = 0;
    float x = 0;
    std::array<double, 2> d{};
    // The int, the float and the two doubles take four values. 2*3 supplies the last double plus
    // one extra 3, which the rest-of-record skip drops.
    std::vector<rt::ReadItem> mixed{k, x, d};
    rt::Unit& u = file("4 2.5 1 2*3\r\n");
    EXPECT_EQ(rt::read_list_status(u, std::span<const rt::ReadItem>(mixed)), rt::IoStatus::ok);
    EXPECT_EQ(k, 4);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(d, (std::array{1.0, 3.0}));
    // The file has one record, so a second read hits the end of the file and reports it as a
    // status instead of stopping the run.
    EXPECT_EQ(rt::read_list_status(u, std::span<const rt::ReadItem>(mixed)), rt::IoStatus::end_of_file);
    std::vector<rt::ReadItem> one{k};
    // x cannot be an integer, so the status form returns error. Below, the plain form that runs
    // out of records exits with code 2 and a message counting the file's records.
    EXPECT_EQ(rt::read_list_status(file("x\r\n"), std::span<const rt::ReadItem>(one)), rt::IoStatus::error);
    EXPECT_EXIT(rt::read_list(file("1\r\n"), std::span<const rt::ReadItem>(mixed)), ::testing::ExitedWithCode(2),
                "end of file during read \\(file has 1 records\\); unit 5, file \"in.txt\"");
}

TEST_F(Input, NumberSyntax) {
    std::array<double, 6> d{};
    // D and Q work as exponent letters, an exponent may follow the mantissa with only its sign,
    // and NaN and Inf are accepted.
    rt::read(file("1.5D2 1.5+2 .5 5. -3 NaN\r\n"), std::span<double>(d));  // R6
    EXPECT_EQ(d[0], 150.0);
    EXPECT_EQ(d[1], 150.0);
    EXPECT_EQ(d[2], 0.5);
    EXPECT_EQ(d[3], 5.0);
    EXPECT_EQ(d[4], -3.0);
    EXPECT_TRUE(std::isnan(d[5]));
    float f = 0;
    double x = 0;
    // These digits lie just above the midpoint between two adjacent floats. A detour through
    // double would land exactly on the midpoint and round the other way, so the read must convert
    // them straight to single.
    rt::read(file("1.0000000596046448\r\n"), f);  // R7: straight to single
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x3F800001u);
    rt::read(file("0.1 0.1\r\n"), f, x);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x3DCCCCCDu);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), 0x3FB999999999999Aull);
    rt::read(file("+2.5e1 -1q-1 +Inf 1e-50\r\n"), d[0], d[1], d[2], f);
    EXPECT_EQ(d[0], 25.0);
    EXPECT_EQ(d[1], -0.1);
    EXPECT_EQ(d[2], INFINITY);
    EXPECT_EQ(f, 0.0f);  // underflow gives the nearest value
    int i = 0;
    rt::read(file("+42\r\n"), i);
    EXPECT_EQ(i, 42);
    bool p = false, q = true;
    // Logicals take T or F, with or without the dots and in either case.
    rt::read(file(".TRUE. F\r\n"), p, q);  // R8
    EXPECT_TRUE(p);
    EXPECT_FALSE(q);
    rt::read(file(".t.\r\n"), q);
    EXPECT_TRUE(q);
}

TEST_F(Input, ExactValuesReadBackToTheSameDouble) {
    const std::vector<double> values = {1000, 100.45, -10.25, 0.0025, 0.455, 1.0 / 3.0, -0.0, 1e-300, 6.02e23};
    std::string record;
    // exact writes each double so that reading it back gives identical bits, including -0.0 and
    // 1e-300.
    for (const double v : values) record += " " + rt::edit::exact(v);
    std::vector<double> back(values.size());
    rt::read(file(record + "\r\n"), std::span<double>(back));
    for (std::size_t k = 0; k < values.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back[k]), std::bit_cast<std::uint64_t>(values[k])) << values[k];
    EXPECT_EQ(rt::edit::exact(0.0025), "0.0025");
}

TEST_F(Input, RecordForms) {
    int i = 0;
    // A last record without a line end still reads, and a lone LF ends a record.
    rt::read(file("12"), i);  // R10
    EXPECT_EQ(i, 12);
    rt::read(file("13\n"), i);
    EXPECT_EQ(i, 13);
    rt::Unit& u = file("a\r\nb\r\n");  // R11
    rt::skip_record(u);
    rt::skip_record(u);
    // Once both records are skipped, a read of no items finds the end of file; records_read counts
    // 2.
    EXPECT_EQ(rt::read_list_status(u, {}), rt::IoStatus::end_of_file);
    EXPECT_EQ(u.records_read(), 2);
    // A lone CR inside a record is data.
    std::string rec;
    rt::Unit& v = file("a\rb\r\n");
    ASSERT_EQ(v.next_record(rec), rt::IoStatus::ok);
    EXPECT_EQ(rec, "a\rb");
    // A last record ended by a CR alone (an old line end) keeps no CR: a
    // name read from it must not end in one.
    rt::Unit& w = file("esempio\r");
    ASSERT_EQ(w.next_record(rec), rt::IoStatus::ok);
    EXPECT_EQ(rec, "esempio");
    EXPECT_EQ(w.next_record(rec), rt::IoStatus::end_of_file);
}

// A record that never ends (a data set linked to an endless device) must end
// the run with a diagnostic, not take all memory; a long real record reads.
TEST_F(Input, RecordLengthLimit) {
    // 1048576 bytes is the longest allowed record. Records of exactly that length read under every
    // kind of line end, while one more byte stops the run with code 2 and names the record.
    const std::size_t cap = 1048576;
    const std::string full(cap, 'x');
    struct Fits {
        const char* id;
        std::string bytes;
    } fits[] = {
        {"CR LF", full + "\r\n1\r\n"},
        {"LF", full + "\n1\r\n"},
        {"second record", "1\r\n" + full + "\r\n"},
        {"last record without its end", full},
        {"last record ending in a lone CR", full + "\r"},
    };
    for (const auto& c : fits) {
        rt::Unit& u = file(c.bytes);
        std::string rec, longest;
        while (u.next_record(rec) == rt::IoStatus::ok)
            if (rec.size() > longest.size()) longest = rec;
        EXPECT_EQ(longest, full) << c.id;
    }
    struct Over {
        const char* id;
        std::string bytes;
        const char* message;
    } over[] = {
        {"CR LF", full + "y\r\n", "record longer than 1048576 bytes \\(record 1\\); unit 5, file \"in.txt\""},
        {"a lone CR inside a record is data", full + "\ry", "\\(record 1\\); unit 5"},
        {"third record", "1\r\n2\r\n" + full + full, "record longer than 1048576 bytes \\(record 3\\); unit 5"},
    };
    int i = 0, j = 0, k = 0;
    // In the lone-CR case the CR is data, so the record is cap + 2 bytes. In the third case two
    // full copies form one record that never ends.
    for (const auto& c : over) {
        EXPECT_EXIT(rt::read(file(c.bytes), i, j, k), ::testing::ExitedWithCode(2), c.message) << c.id;
        // Loops that go on after a bad record still stop here.
        EXPECT_EXIT(
            {
                rt::Unit& u = file(c.bytes);
                while (rt::read_list_status(u, {i}) != rt::IoStatus::end_of_file) {
                }
            },
            ::testing::ExitedWithCode(2), c.message)
            << c.id;
        EXPECT_EXIT(rt::read_fmt(file(c.bytes), rt::Format("(I1/I1/I1)"), {i, j, k}), ::testing::ExitedWithCode(2),
                    c.message)
            << c.id;
    }
    // The endless device itself.
    ASSERT_EQ(symlink("/dev/zero", "zero.dat"), 0);
    // /dev/zero never ends a record, so the length limit is what stops this read.
    EXPECT_EXIT(rt::read(rt::open(5, "zero.dat"), i), ::testing::ExitedWithCode(2),
                "record longer than 1048576 bytes \\(record 1\\); unit 5, file \"zero.dat\"");
}

TEST_F(Input, StatusReadsLetALoopGoOn) {
    // R12: a bad record does not stop the loop; end of file does.
    rt::Unit& u = file("1 2.5\r\nx 3\r\n4 5.5\r\n\r\n");
    std::vector<double> got;
    int id = 0;
    double z = -1;
    rt::IoStatus st;
    // The bad second record gives error, and the loop stores -99 for it. The empty last record
    // supplies nothing, so that read goes on to the end of file.
    while ((st = rt::read_list_status(u, {id, z})) != rt::IoStatus::end_of_file) {
        got.push_back(st == rt::IoStatus::ok ? z : -99);
    }
    EXPECT_EQ(got, (std::vector<double>{2.5, -99, 5.5}));
    EXPECT_EQ(rt::read_list_status(u, {id}), rt::IoStatus::end_of_file);
}

TEST_F(Input, ConversionFailuresEndTheRun) {
    struct Case {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"0.00\r\n", "cannot convert \"0.00\" to integer \\(record 1\\); unit 5, file \"in.txt\""},  // R5
        {"1\r\n99999999999\r\n", "cannot convert \"99999999999\" to integer: out of range \\(record 2\\)"},  // R14
        {"1e40\r\n", "cannot convert \"1e40\" to real: out of range \\(record 1\\)"},
        {"'1'\r\n", "cannot convert \"1\" to integer"},
        {"", "end of file during read \\(file has 0 records\\); unit 5"},  // R10
    };
    for (const auto& c : cases) {
        rt::Unit& u = file(c.bytes);
        int i = 0;
        float f = 0;
        // Messages about reals are checked with a float read and the rest with an integer read.
        // 1e40 is beyond float range, and a quoted 1 is still text to an integer read.
        if (std::string(c.message).find("real") != std::string::npos)
            EXPECT_EXIT(rt::read(u, f), ::testing::ExitedWithCode(2), c.message);
        else
            EXPECT_EXIT(rt::read(u, i, i), ::testing::ExitedWithCode(2), c.message);
    }
    rt::Text<80> label;
    float v = 0;
    // Without the slash, el is taken as the value for v and cannot be converted.
    EXPECT_EXIT(rt::read(file("lab el 3.5\r\n"), label, v), ::testing::ExitedWithCode(2),
                "cannot convert \"el\" to real");  // R9
    bool b;
    EXPECT_EXIT(rt::read(file("yes\r\n"), b), ::testing::ExitedWithCode(2), "to logical");
}

TEST_F(Input, FixedWidthIntegers) {
    rt::Format i5("(I5)");
    struct Case {
        const char* rec;
        int want;
    } cases[] = {{"    3xyz", 3}, {"   -12", -1}, {"      3", 0}, {" 1 2 ", 12}, {"", 0}};  // X1
    // I5 reads only columns 1..5 and ignores blanks inside them: "   -12" gives -1, " 1 2 " gives
    // 12, and a blank or empty field gives 0.
    for (const auto& c : cases) {
        int v = -7;
        rt::read_fmt(file(std::string(c.rec) + "\r\n"), i5, {v});
        EXPECT_EQ(v, c.want) << c.rec;
    }
    int v = 0;
    // The failure message names the field's columns; the status form returns error instead.
    EXPECT_EXIT(rt::read_fmt(file("  1.5\r\n"), i5, {v}), ::testing::ExitedWithCode(2),
                "cannot convert \"  1.5\" to integer \\(record 1, columns 1-5\\)");
    EXPECT_EQ(rt::read_fmt_status(file("  1.5\r\n"), i5, {v}), rt::IoStatus::error);
}

TEST_F(Input, WholeRecordTexts) {
    std::string recs;
    for (int i = 1; i <= 13; ++i) recs += "record " + std::to_string(i) + "\r\n";
    rt::Unit& u = file(recs);
    // Traced: / skips record 1, so A80 reads record 2. /// reaches record 5, and two more slashes
    // give records 6 and 7. /// then gives record 10, // moves to 12, and the format's end
    // finishes 12, so the next read gets record 13. With only 11 records, the move to record 12
    // hits the end of file.
    rt::Format header("(/A80///A80/A80/A80///A80//)");  // X2
    std::array<rt::Text<80>, 5> t;
    rt::read_fmt(u, header, {t[0], t[1], t[2], t[3], t[4]});
    EXPECT_EQ(t[0].trimmed(), "record 2");
    EXPECT_EQ(t[1].trimmed(), "record 5");
    EXPECT_EQ(t[2].trimmed(), "record 6");
    EXPECT_EQ(t[3].trimmed(), "record 7");
    EXPECT_EQ(t[4].trimmed(), "record 10");
    rt::read_fmt(u, rt::Format("(A80)"), {t[0]});
    EXPECT_EQ(t[0].trimmed(), "record 13");  // twelve records consumed
    std::string eleven;
    for (int i = 1; i <= 11; ++i) eleven += "r\r\n";
    EXPECT_EXIT(rt::read_fmt(file(eleven), header, {t[0], t[1], t[2], t[3], t[4]}),
                ::testing::ExitedWithCode(2), "end of file during read \\(file has 11 records\\)");

    rt::Text<30> a30;  // X3
    rt::read_fmt(file("abc\r\n"), rt::Format("(A30)"), {a30});
    EXPECT_EQ(a30.view(), "abc" + std::string(27, ' '));
    // A30 blank-pads a short record and ignores the bytes past column 30.
    rt::read_fmt(file(std::string(30, 'x') + "0123456789\r\n"), rt::Format("(A30)"), {a30});
    EXPECT_EQ(a30.view(), std::string(30, 'x'));
    // A field wider than the text keeps its rightmost bytes; a narrower one is blank-filled.
    rt::Text<4> t4;
    rt::read_fmt(file("abcdef\r\n"), rt::Format("(A6)"), {t4});
    EXPECT_EQ(t4.view(), "cdef");
    rt::read_fmt(file("abcdef\r\n"), rt::Format("(A2)"), {t4});
    EXPECT_EQ(t4.view(), "ab  ");
    // Fields and positions within a record, and reversion onto the next record.
    rt::Text<10> ten;
    int k = 0;
    // 5X skips five columns, A10 takes columns 6..15, and / moves to the next record for I5.
    rt::read_fmt(file("0123456789ABCDEFGHIJ\r\n   42\r\n"), rt::Format("(5X,A10/I5)"), {ten, k});
    EXPECT_EQ(ten.view(), "56789ABCDE");
    EXPECT_EQ(k, 42);
    std::array<int, 4> four{};
    // Two I3 fields serve four items: when the format runs out, it starts again on the next
    // record.
    rt::read_fmt(file("  1  2\r\n  3  4\r\n"), rt::Format("(2I3)"), {std::span<int>(four)});
    EXPECT_EQ(four, (std::array{1, 2, 3, 4}));
}

}  // namespace
