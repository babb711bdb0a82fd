// Units and names on real files in a scratch folder.
#include <rt/rt.hpp>

#include "scratch.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using rtt::exists;
using rtt::read_file;
using rtt::write_file;

// Empty fixtures that only group the tests; each test still gets its own scratch folder from
// ScratchTest.
class Units : public rtt::ScratchTest {};
class Names : public rtt::ScratchTest {};

TEST_F(Units, OpenCreatesButOnlyAWriteReplaces) {
    write_file("old.txt", "old\r\nold\r\n");
    rt::open(1, "old.txt");  // U3
    rt::close(1);
    EXPECT_EQ(read_file("old.txt"), "old\r\nold\r\n");
    // Opening alone keeps the old contents; the first write empties the file, so "a" written
    // list-directed, with its leading blank, is all that remains.
    rt::write(rt::open(1, "old.txt"), "a");
    rt::close(1);
    EXPECT_EQ(read_file("old.txt"), " a\r\n");
    rt::open(2, "new.txt");
    rt::close(2);
    EXPECT_TRUE(exists("new.txt"));
    EXPECT_EQ(read_file("new.txt"), "");
    // Re-opened after a close, a file starts at its first record again.
    int i = 0;
    write_file("n.txt", "1\r\n2\r\n");
    rt::read(rt::open(3, "n.txt"), i);
    rt::close(3);
    // The second open after the close reads record "1" again, not "2".
    rt::read(rt::open(3, "n.txt"), i);
    EXPECT_EQ(i, 1);
}

TEST_F(Units, OpenReplaceEmptiesAtOnce) {
    ASSERT_EQ(mkdir("temp", 0777), 0);
    write_file("temp/Run-CN.SIL", "old\r\n");
    // The existing file is found despite the different case and emptied by the open itself, with
    // no write needed.
    rt::open_replace(6, "TEMP/run-cn.sil");
    rt::close(6);
    EXPECT_EQ(read_file("temp/Run-CN.SIL"), "");
    rt::write(rt::open_replace(6, "temp/new.txt"), 1);
    rt::close(6);
    EXPECT_EQ(read_file("temp/new.txt"), "           1\r\n");
    // A file another unit is reading is never emptied, whatever its spelling.
    write_file("temp/Dati.dat", "1 2\r\n");
    rt::open(5, "temp/dati.dat");
    // EXPECT_EXIT runs the call in a child process; the file must still hold "1 2" afterwards
    // because unit 5 is reading it under another spelling.
    EXPECT_EXIT(rt::open_replace(6, "TEMP/DATI.DAT"), ::testing::ExitedWithCode(2),
                "cannot replace file: it is the file open on unit 5; unit 6");
    EXPECT_EQ(read_file("temp/Dati.dat"), "1 2\r\n");
    rt::close(5);
}

TEST_F(Units, WriteAfterReadingCutsAtThePosition) {
    write_file("two.txt", "r1\r\nr2\r\n");  // U4
    rt::Unit& u = rt::open(4, "two.txt");
    std::string rec;
    // Reads records until end of file, so the write that follows appends after the last one.
    while (rt::read_list_status(u, {}) != rt::IoStatus::end_of_file) {}
    rt::write_fmt(u, rt::Format("(A)"), {"n"});
    rt::close(4);
    EXPECT_EQ(read_file("two.txt"), "r1\r\nr2\r\nn\r\n");
    // After one record read, a write replaces the rest.
    write_file("three.txt", "r1\r\nr2\r\nr3\r\n");
    rt::Unit& v = rt::open(4, "three.txt");
    // One record is skipped, so the write lands at the second record and drops r2 and r3.
    rt::skip_record(v);
    rt::write_fmt(v, rt::Format("(A)"), {"x"});
    rt::close(4);
    EXPECT_EQ(read_file("three.txt"), "r1\r\nx\r\n");
    // A last record without its end gets one before the appended record.
    for (const char* form : {"list", "A500"}) {
        write_file("nolf.txt", "r1\r\nr2");
        rt::Unit& w = rt::open(4, "nolf.txt");
        rt::Text<500> t;
        if (std::string(form) == "list")
            while (rt::read_list_status(w, {}) != rt::IoStatus::end_of_file) {}
        else
            while (rt::read_fmt_status(w, rt::Format("(A500)"), {t}) == rt::IoStatus::ok) {}
        rt::write_fmt(w, rt::Format("(A)"), {"n"});
        rt::close(4);
        EXPECT_EQ(read_file("nolf.txt"), "r1\r\nr2\r\nn\r\n") << form;
    }
}

TEST_F(Units, SameFileOnOneOrTwoUnits) {
    ASSERT_EQ(mkdir("R", 0777), 0);
    rt::Format a("(A)");
    rt::Unit& u = rt::open(10, "R/S.SEZ");  // U5: same file, position kept
    rt::write_fmt(u, a, {"A"});
    // The same file under another case and a backslash: unit 10 keeps its position, so B follows A
    // instead of replacing it.
    rt::open(10, "r\\s.sez");
    rt::write_fmt(u, a, {"B"});
    rt::close(10);
    EXPECT_EQ(read_file("R/S.SEZ"), "A\r\nB\r\n");

    rt::write_fmt(rt::open(2, "f1"), a, {"A"});  // U6: a new open closes the old file
    // Opening f2 on unit 2 closes f1, which is why its record is already on disk when read.
    rt::open(2, "f2");
    EXPECT_EQ(read_file("f1"), "A\r\n");

    rt::Unit& w = rt::open(2, "X");  // U7: written data is seen by a second unit
    for (const char* r : {"1", "2", "3"}) rt::write_fmt(w, a, {r});
    rt::Unit& r = rt::open(11, "X");
    int n[3] = {};
    // Unit 11 reads the records unit 2 wrote without unit 2 being closed; 1 + 2 + 3 = 6.
    for (int& k : n) rt::read(r, k);
    EXPECT_EQ(n[0] + n[1] + n[2], 6);
    // rt::unit returns the same object that open returned.
    EXPECT_EQ(&rt::unit(2), &w);
}

TEST_F(Units, DefaultFileOfAnUnopenedUnit) {
    rt::write_list(rt::unit(31), {"serbatoio:", 1});  // U8
    rt::close(31);
    // The integer takes a field of 12, so 1 is preceded by eleven blanks after the text item.
    EXPECT_EQ(read_file("fort.31"), " serbatoio:           1\r\n");
    EXPECT_EQ(rt::unit(31).name(), "fort.31");
    // Closing a unit that was never opened, twice, must not end the program.
    rt::close(7);  // U9
    rt::close(7);
    // A unit reference stays valid across close and open.
    rt::Unit& u = rt::unit(8);
    rt::open(8, "eight.txt");
    rt::write(u, 8);
    rt::close(8);
    EXPECT_EQ(read_file("eight.txt"), "           8\r\n");
    EXPECT_EQ(u.number(), 8);
}

TEST_F(Units, ReadOnlyFilesCanBeRead) {
    write_file("in.txt", "5\r\n");  // U10
    ASSERT_EQ(chmod("in.txt", 0444), 0);
    // A user who can write anything would defeat the 0444 mode, so the test is skipped.
    if (access("in.txt", W_OK) == 0) GTEST_SKIP() << "running as a user who may write anything";
    rt::Unit& u = rt::open(3, "in.txt");
    int i = 0;
    rt::read(u, i);
    EXPECT_EQ(i, 5);
    EXPECT_EXIT(rt::write(u, 1), ::testing::ExitedWithCode(2),
                "cannot write: file is read-only; unit 3, file \"in.txt\"");
}

TEST_F(Units, BigOutputIsComplete) {
    rt::Unit& u = rt::open(9, "big.txt");
    rt::Format f("(10F10.3)");
    std::vector<double> v(10, 1.5);
    for (int i = 0; i < 20000; ++i) rt::write_fmt(u, f, {std::span<const double>(v)});
    rt::close(9);
    // Each record is ten F10.3 fields (1.5 prints as "     1.500") plus CR LF: 10 × 10 + 2 = 102
    // bytes, times 20000 records.
    EXPECT_EQ(read_file("big.txt").size(), 20000u * 102);
}

TEST_F(Names, CaseAndSeparators) {
    ASSERT_EQ(mkdir("temp", 0777), 0);
    write_file("temp/NomeDat.txt", "1\r\n");
    // Upper case and a backslash still reach the existing temp/NomeDat.txt; the listing checks
    // that no second spelling was created.
    rt::open(1, "TEMP\\NOMEDAT.TXT");  // N1
    rt::write(rt::unit(1), 2);
    rt::close(1);
    EXPECT_EQ(read_file("temp/NomeDat.txt"), "           2\r\n");
    EXPECT_EQ(rtt::listing("temp"), std::vector<std::string>{"NomeDat.txt"});

    rt::open(2, "TEMP/passitemp.txt");  // N2
    rt::close(2);
    // The file goes into the existing temp folder; no TEMP folder appears.
    EXPECT_EQ(rtt::listing("."), std::vector<std::string>{"temp"});
    EXPECT_TRUE(exists("temp/passitemp.txt"));

    ASSERT_EQ(mkdir("temp/b1", 0777), 0);
    rt::write(rt::open(3, rt::fit("temp/b1/res.out", 40)), 1);  // N3
    rt::close(3);
    EXPECT_TRUE(exists("temp/b1/res.out"));
    // Leading blanks stay part of the name; "." and empty parts go.
    rt::open(4, "./temp//b1/ x");
    rt::close(4);
    EXPECT_TRUE(exists("temp/b1/ x"));
}

TEST_F(Names, FolderCreation) {
    ASSERT_EQ(mkdir("ris", 0777), 0);
    // RIS matches the existing ris; a second make_folder of the same path is accepted.
    rt::make_folder("RIS");  // N4
    rt::make_folder("RIS\\s1");
    rt::make_folder("RIS\\s1");
    rt::make_folder("missing\\deeper");
    // The listing shows that missing\deeper made no folder at all, not even its parent.
    EXPECT_EQ(rtt::listing("."), std::vector<std::string>{"ris"});
    EXPECT_EQ(rtt::listing("ris"), std::vector<std::string>{"s1"});
    EXPECT_TRUE(rtt::is_folder("ris/s1"));
    // A scenario name with shell characters is only a name.
    rt::make_folder("RIS\\a;touch pwned");
    EXPECT_TRUE(rtt::is_folder("ris/a;touch pwned"));
    // Had the name reached a shell, pwned would exist.
    EXPECT_FALSE(exists("pwned"));
}

TEST_F(Names, ExistsQuery) {
    ASSERT_EQ(mkdir("risultatimodello", 0777), 0);
    ASSERT_EQ(mkdir("risultatimodello/output_kriging", 0777), 0);
    write_file("risultatimodello/output_kriging/a.txt", "");
    EXPECT_TRUE(rt::file_exists("RisultatiModello/OUTPUT_KRIGING/a.txt"));  // N5
    // A folder with the asked name does not count as a file.
    EXPECT_FALSE(rt::file_exists("RisultatiModello/OUTPUT_KRIGING"));       // a folder
    EXPECT_FALSE(rt::file_exists("RisultatiModello/OUTPUT_KRIGING/b.txt"));
    EXPECT_FALSE(rt::file_exists("nowhere/b.txt"));
    unlink("risultatimodello/output_kriging/a.txt");
    EXPECT_FALSE(rt::file_exists("RisultatiModello/OUTPUT_KRIGING/a.txt"));
    // The queries leave nothing behind in the folder.
    EXPECT_EQ(rtt::listing("risultatimodello/output_kriging"), std::vector<std::string>{});
}

TEST_F(Names, AmbiguousCaseTakesExactThenSmallest) {
    write_file("a.txt", "lower\r\n");  // N6
    write_file("A.TXT", "upper\r\n");
    rt::Text<10> t;
    // A.txt matches neither name exactly, so the smaller spelling wins: "A.TXT" sorts before
    // "a.txt" because 'A' < 'a', giving "upper"; the next open matches "a.txt" exactly.
    rt::read(rt::open(1, "A.txt"), t);
    EXPECT_EQ(t.trimmed(), "upper");
    rt::read(rt::open(1, "a.txt"), t);
    EXPECT_EQ(t.trimmed(), "lower");
}

TEST_F(Names, OpenFailures) {
    ASSERT_EQ(mkdir("dir", 0777), 0);
    ASSERT_EQ(mkdir("temp", 0777), 0);
    write_file("temp/nomedat.txt", "");
    struct Case {
        std::string name, message;
    } cases[] = {
        {"missing/x.dat", "cannot open file: folder does not exist; unit 5, file \"missing/x.dat\""},  // U2
        {"DIR", "cannot open file: name is a folder; unit 5, file \"DIR\" \\(found as \"dir\"\\)"},
        {"   ", "cannot open file: blank file name; unit 5, file \"\""},
        {std::string("a\0b", 3), "cannot open file: invalid character in file name"},
    };
    // Messages are regular expressions, so literal parentheses in them are escaped; "found as"
    // gives the spelling met on disk.
    for (const auto& c : cases)
        EXPECT_EXIT(rt::open(5, c.name), ::testing::ExitedWithCode(2), c.message) << c.name;
    // A failed open must not create the missing folder.
    EXPECT_FALSE(exists("missing"));
    int i;
    // An empty file opened under another case has no record to read, so the read ends the program
    // with a count of 0 records.
    EXPECT_EXIT(rt::read(rt::open(223, "TEMP/NOMEDAT.TXT"), i), ::testing::ExitedWithCode(2),
                "end of file during read \\(file has 0 records\\); unit 223, file \"TEMP/NOMEDAT.TXT\" "
                "\\(found as \"temp/nomedat.txt\"\\)");
}

TEST_F(Names, FolderExistsInAnyCase) {
    ASSERT_EQ(mkdir("Risultatimodello", 0777), 0);
    ASSERT_EQ(mkdir("Risultatimodello/Output_Kriging", 0777), 0);
    write_file("Risultatimodello/file.txt", "");
    struct Case {
        const char* name;
        bool folder;
    } cases[] = {
        {"Risultatimodello/Output_Kriging", true},
        {"RISULTATIMODELLO\\output_kriging", true},
        {"risultatimodello/output_kriging/  ", true},
        {"RISULTATIMODELLO", true},
        {".", true},
        {"risultatimodello/FILE.TXT", false},  // a file is not a folder
        {"risultatimodello/missing", false},
        {"missing/output_kriging", false},
        {"   ", false},
    };
    // Trailing blanks and either separator are accepted, "." is a folder, and a blank name or a
    // file is not.
    for (const auto& c : cases) EXPECT_EQ(rt::folder_exists(c.name), c.folder) << c.name;
}

TEST_F(Names, RenameReplacesOrCreatesTheTarget) {
    ASSERT_EQ(mkdir("Out", 0777), 0);
    write_file("Out/Vododa-Tmax.txt", "old\r\n");
    rt::Format a("(A)");
    // The new file is still being written on a unit: the rename flushes and
    // closes it, and the old file's other spelling is the one replaced.
    rt::Unit& u = rt::open(7, "OUT/vododa-tmax.txt.new");
    rt::write_fmt(u, a, {"new"});
    rt::Unit& old = rt::open(8, "out/VODODA-TMAX.TXT");
    // The rename writes out and closes unit 7's file and replaces the file unit 8 has open; the
    // target keeps its existing spelling Vododa-Tmax.txt.
    rt::rename_file("OUT/vododa-tmax.txt.new", "out/VODODA-TMAX.TXT");
    EXPECT_EQ(rtt::listing("Out"), std::vector<std::string>{"Vododa-Tmax.txt"});
    EXPECT_EQ(read_file("Out/Vododa-Tmax.txt"), "new\r\n");
    // Neither unit is left on a moved or replaced file.
    EXPECT_EQ(u.name(), "fort.7");
    EXPECT_EQ(old.name(), "fort.8");

    // A missing target keeps the spelling the program composed; a unit on
    // another file is left as it is.
    rt::Unit& other = rt::open(9, "other.txt");
    rt::write_fmt(other, a, {"o"});
    write_file("Out/a.tmp", "a\r\n");
    // With no existing target, the new name is spelled exactly as given, inside the existing Out
    // folder.
    rt::rename_file("out/A.TMP", "OUT/Hinterland.txt");
    EXPECT_EQ(rtt::listing("Out"), (std::vector<std::string>{"Hinterland.txt", "Vododa-Tmax.txt"}));
    EXPECT_EQ(read_file("Out/Hinterland.txt"), "a\r\n");
    EXPECT_EQ(other.name(), "other.txt");
    rt::write_fmt(other, a, {"p"});
    rt::close(9);
    // Unit 9 kept its position across the rename, so "p" follows "o".
    EXPECT_EQ(read_file("other.txt"), "o\r\np\r\n");
}

TEST_F(Names, RenameFailures) {
    ASSERT_EQ(mkdir("out", 0777), 0);
    ASSERT_EQ(mkdir("out/sub", 0777), 0);
    write_file("out/a.new", "a\r\n");
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {"OUT/missing.new", "out/a.txt",
         "cannot rename file to \"out/a.txt\": file does not exist; file \"OUT/missing.new\""},
        {"nowhere/a.new", "out/a.txt",
         "cannot rename file to \"out/a.txt\": folder does not exist; file \"nowhere/a.new\""},
        {"OUT/A.NEW", "nowhere/a.txt",
         "cannot rename file to \"nowhere/a.txt\": target folder does not exist; file \"OUT/A.NEW\" "
         "\\(found as \"out/a.new\"\\)"},
        {"out/a.new", "OUT/SUB", "cannot rename file to \"OUT/SUB\": target is a folder; file \"out/a.new\""},
        {"out/sub", "out/b.txt", "cannot rename file to \"out/b.txt\": name is a folder; file \"out/sub\""},
        {"out/a.new", "  ", "cannot rename file to \"\": blank file name; file \"out/a.new\""},
    };
    // Every rename failure prefixes its message with the program's run-time error label.
    for (const auto& c : cases)
        EXPECT_EXIT(rt::rename_file(c.from, c.to), ::testing::ExitedWithCode(2),
                    "Program: run-time error: " + c.message)
            << c.from << " -> " << c.to;
    // After all the failures the source is unchanged and no new entry appears in out.
    EXPECT_EQ(read_file("out/a.new"), "a\r\n");
    EXPECT_EQ(rtt::listing("out"), (std::vector<std::string>{"a.new", "sub"}));
}

}  // namespace
