// Ends of a run, diagnostics and pauses, seen from outside the process.
#include <rt/rt.hpp>

#include <cstdio>

#include "scratch.hpp"

namespace {

using rtt::run_probe;
using rtt::read_file;

class Process : public rtt::ScratchTest {};

const std::string kText = "singular matrix in ludcmp";

TEST_F(Process, PauseWithoutAnOperator) {
    struct Case {
        const char* id;
        std::string input;
        bool null_input;
        std::string out;
    } cases[] = {
        {"empty line", "\n", false, kText + "\n after\n"},
        {"no input", "", true, kText + "\n after\n"},
        {"blank line", "   \t\n", false, kText + "\n after\n"},
        {"CR LF line", "\r\n", false, kText + "\n after\n"},
        // Not a terminal: the command is not run, the pause reads on.
        {"command from a file", "touch ran\nx\n\n", false, kText + "\n after\n"},
        {"command then end of input", "touch ran", false, kText + "\n after\n"},
    };
    for (const auto& c : cases) {
        auto r = run_probe({"pause", kText}, c.input, c.null_input);
        EXPECT_EQ(r.status, 0) << c.id;
        EXPECT_EQ(r.out, c.out) << c.id;
        EXPECT_EQ(r.err, "") << c.id;
        EXPECT_FALSE(rtt::exists("ran")) << c.id;
    }
    // the fixed prompt; each pause takes its own line.
    auto r = run_probe({"pause-twice", ""}, "\n\n");
    std::string prompt(rt::pause_prompt());
    EXPECT_EQ(r.out, prompt + "\n" + prompt + "\n after\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Process, PauseAtATerminalRunsTheCommand) {
    auto r = rtt::run_probe_tty({"pause", kText}, "echo hi\n\n");  // P2
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kText + "\nhi\n" + kText + "\n after\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Process, KeyboardPrompt) {
    auto r = run_probe({"prompt"}, "serbatoi.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " nome del file con le caratteristiche dei serbatoi\n[serbatoi.txt" + std::string(18, ' ') + "]\n");
    // end of input at a prompt ends the run after the question.
    r = run_probe({"prompt"}, "", true);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, " nome del file con le caratteristiche dei serbatoi\n");
    EXPECT_EQ(r.err, "Rainrun3: run-time error: end of input at the keyboard; unit *, file \"(keyboard)\"\n");
    r = run_probe({"prompt-list"}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Rainrun3: run-time error: end of input at the keyboard; unit *, file \"(keyboard)\"\n");
    r = run_probe({"prompt-list"}, "x\n");
    EXPECT_EQ(r.err, "Rainrun3: run-time error: cannot convert \"x\" to integer (record 1); unit *, file \"(keyboard)\"\n");
}

TEST_F(Process, RunTimeFailures) {
    rtt::write_file("bad.dat", "1\r\n0.00\r\n");
    rtt::write_file("bad2.dat", "0.00\r\n");
    struct Case {
        const char* id;
        std::string file, err;
    } cases[] = {
        {"U1 missing input", "x.dat",
         "Rainrun3: run-time error: end of file during read (file did not exist and was created empty); unit 5, file \"x.dat\"\n"},
        {"U2 missing folder", "missing\\x.dat",
         "Rainrun3: run-time error: cannot open file: folder does not exist; unit 5, file \"missing\\x.dat\"\n"},
        {"R5 conversion", "bad2.dat",
         "Rainrun3: run-time error: cannot convert \"0.00\" to integer (record 1); unit 5, file \"bad2.dat\"\n"},
    };
    for (const auto& c : cases) {
        auto r = run_probe({"read-int", c.file}, "", true);
        EXPECT_EQ(r.status, 2) << c.id;
        EXPECT_EQ(r.err, c.err) << c.id;
        // P7: what was written before the failure is kept.
        EXPECT_EQ(r.out, " console before the failure\n") << c.id;
        EXPECT_EQ(read_file("report.txt"), " written before the failure\r\n") << c.id;
    }
    EXPECT_TRUE(rtt::exists("x.dat"));
    EXPECT_EQ(read_file("x.dat"), "");
    EXPECT_FALSE(rtt::exists("missing"));
    // The default file of a unit read without an open.
    auto r = run_probe({"read-default"}, "", true);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Rainrun3: run-time error: end of file during read (file did not exist and was created empty); "
              "unit 1234, file \"fort.1234\"\n");
    r = run_probe({"named", "Chanflow", "bad.dat"}, "", true);
    EXPECT_EQ(r.status, 0);
    r = run_probe({"named", "Chanflow", "bad2.dat"}, "", true);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, 29), "Chanflow: run-time error: can");
}

// A bad token may be a whole file of digits or hold NUL and escape bytes: the
// line quotes at most 60 of its characters and no control byte in the token
// or in the name reaches the console.
TEST_F(Process, BadTokensAreQuotedShortAndPrintable) {
    const std::string sixty(60, '7');
    struct Case {
        const char* id;
        std::string file, bytes, quoted;
    } cases[] = {
        {"60 characters whole", "a.dat", sixty.substr(1) + "x\r\n", "\"" + sixty.substr(1) + "x\""},
        {"61 characters cut", "a.dat", sixty + "x\r\n", "\"" + sixty + "\"... (61 characters)"},
        {"100 kB token", "a.dat", std::string(100000, '7') + "x\r\n", "\"" + sixty + "\"... (100001 characters)"},
        {"NUL and escape", "a.dat", std::string("1\0\x1b[2J\x7f", 7) + "\r\n", "\"1\\x00\\x1B[2J\\x7F\""},
        {"C1 control, Latin-1 letter", "a.dat", "9\x9b\xe8\r\n", "\"9\\x9B\xe8\""},
        {"cut before escaping", "a.dat", sixty + std::string(5, '\0') + "\r\n",
         "\"" + sixty + "\"... (65 characters)"},
        {"control byte in the name", "b\x01\x1b.dat", "0.00\r\n", "\"0.00\""},
    };
    for (const auto& c : cases) {
        rtt::write_file(c.file, c.bytes);
        auto r = run_probe({"read-int", c.file}, "", true);
        EXPECT_EQ(r.status, 2) << c.id;
        const std::string name = c.file == "a.dat" ? c.file : "b\\x01\\x1B.dat";
        EXPECT_EQ(r.err, "Rainrun3: run-time error: cannot convert " + c.quoted + " to integer (record 1); unit 5, file \"" +
                             name + "\"\n")
            << c.id;
    }
}

TEST_F(Process, UncaughtExceptionsEndWithADiagnostic) {
    struct Case {
        const char* kind;
        std::string err;
    } cases[] = {
        {"runtime", "Rainrun3: run-time error: unexpected failure: table 7 has no row 9\n"},
        {"two-lines", "Rainrun3: run-time error: unexpected failure: first second\n"},
        {"memory", "Rainrun3: run-time error: not enough memory\n"},
        {"layout", "Rainrun3: run-time error: unexpected failure: layout \"(I5\": missing closing parenthesis\n"},
        {"int", "Rainrun3: run-time error: unexpected failure\n"},
        {"none", "Rainrun3: run-time error: unexpected end of the run\n"},
    };
    for (const auto& c : cases) {
        auto r = run_probe({"throw", c.kind}, "", true);
        EXPECT_EQ(r.status, 2) << c.kind;
        EXPECT_EQ(r.err, c.err) << c.kind;
        // Buffered output is not lost.
        EXPECT_EQ(r.out, " console before the failure\n") << c.kind;
        EXPECT_EQ(read_file("report.txt"), " written before the failure\r\n") << c.kind;
    }
}

TEST_F(Process, EndlessKeyboardLine) {
    const std::size_t cap = 1048576;
    const std::string too_long = "Rainrun3: run-time error: record longer than 1048576 bytes";
    // A line of exactly the limit still reads.
    auto r = run_probe({"prompt"}, std::string(cap, 'a') + "\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " nome del file con le caratteristiche dei serbatoi\n[" + std::string(30, 'a') + "]\n");
    r = run_probe({"prompt-list"}, std::string(cap + 1, '1') + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, too_long + " (record 1); unit *, file \"(keyboard)\"\n");
    // Standard input an endless device, at a keyboard read and at a pause.
    testsupport::RunOptions o = rtt::probe_options({"prompt"});
    o.input_file = "/dev/zero";
    r = testsupport::run(RT_PROBE, o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, " nome del file con le caratteristiche dei serbatoi\n");
    EXPECT_EQ(r.err, too_long + " (record 1); unit *, file \"(keyboard)\"\n");
    o.args = {"pause", kText};
    r = testsupport::run(RT_PROBE, o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kText + "\n");
    EXPECT_EQ(r.err, too_long + "; unit *, file \"(keyboard)\"\n");
}

// A warning is one line on stderr and leaves the run, its files and its
// status alone; a program's own stop keeps what was written and exits with
// the status the program asks for.
TEST_F(Process, WarningsAndOwnStops) {
    auto r = run_probe({"warn", "second cause"}, "", true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " console before\n");
    EXPECT_EQ(r.err, "Rainrun3: warning: channel 3, step 1: first cause\nRainrun3: warning: second cause\n");
    EXPECT_EQ(read_file("report.txt"), " before\r\n after\r\n");
    struct Case {
        const char* id;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"own check", {"stop-message", "short series"}, 1},
        {"own check, status given", {"stop-message", "short series", "1"}, 1},
        {"input failure in the program's terms", {"stop-message", "short series", "2"}, 2},
    };
    for (const auto& c : cases) {
        r = run_probe(c.args, "", true);
        EXPECT_EQ(r.status, c.status) << c.id;
        EXPECT_EQ(r.out, "") << c.id;
        EXPECT_EQ(r.err, "Rainrun3: short series\n") << c.id;
        EXPECT_EQ(read_file("report.txt"), " written before the stop\r\n") << c.id;
    }
}

// Results held while the input is read: a refusal or a failure before the
// release leaves the earlier file; a normal end writes it as a replace would.
TEST_F(Process, HeldResultFiles) {
    const std::string written = " new\r\n " + std::string(100000, 'x') + "\r\n end\r\n";
    struct Case {
        const char* end;
        int status;
        bool kept;
    } cases[] = {
        {"release", 0, false}, {"stop", 0, false}, {"return", 0, false}, {"fail", 2, true}, {"throw", 2, true}, {"refuse", 1, true},
    };
    for (const auto& c : cases) {
        rtt::write_file("result.txt", "old\r\n");
        auto r = run_probe({"held", c.end}, "", true);
        EXPECT_EQ(r.status, c.status) << c.end;
        EXPECT_EQ(read_file("result.txt"), c.kept ? "old\r\n" : written) << c.end;
    }
    // A refused or failed run leaves no result file where there was none.
    for (const char* end : {"refuse", "fail"}) {
        std::remove("result.txt");
        run_probe({"held", end}, "", true);
        EXPECT_FALSE(rtt::exists("result.txt")) << end;
    }
    std::remove("result.txt");
    auto r = run_probe({"held", "refuse"}, "", true);
    EXPECT_EQ(r.err, "Rainrun3: bad value\n");
}

TEST_F(Process, ExitStatuses) {
    auto r = run_probe({"stop-message", " CASINO CON I DATI...."}, "", true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Rainrun3:  CASINO CON I DATI....\n");
    EXPECT_EQ(r.out, "");
    r = run_probe({"stop", "0"}, "", true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");  // a stop writes no text
    r = run_probe({"return"}, "", true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("kept.txt"), " kept\r\n");
}

}  // namespace
