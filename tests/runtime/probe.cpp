// Drives the run-time for the process-level tests: argv[1] names the case.
#include <rt/rt.hpp>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    rt::init(argc > 2 && std::string(argv[1]) == "named" ? argv[2] : "Rainrun3");
    std::string what = argc > 1 ? argv[1] : "";
    std::string arg = argc > 2 ? argv[2] : "";
    rt::Unit& con = rt::console();
    if (what == "pause") {
        rt::pause(arg);
        rt::write(con, "after");
        rt::stop();
    }
    if (what == "pause-twice") {
        rt::pause(arg);
        rt::pause(arg);
        rt::write(con, "after");
        rt::stop();
    }
    if (what == "prompt") {  // the reservoir-file question
        rt::write(con, "nome del file con le caratteristiche dei serbatoi");
        rt::Text<30> name;
        rt::read_fmt(con, rt::Format("(A30)"), {name});
        rt::write_fmt(con, rt::Format("('[',A30,']')"), {name});
        rt::stop();
    }
    if (what == "prompt-list") {
        int n = 0;
        rt::read(con, n);
        rt::write(con, n);
        rt::stop();
    }
    if (what == "read-int") {  // open argv[2] on unit 5 and read one integer
        rt::write(rt::open(6, "report.txt"), "written before the failure");
        rt::write(con, "console before the failure");
        int i = 0;
        rt::read(rt::open(5, arg), i);
        rt::write(con, i);
        rt::stop();
    }
    if (what == "throw") {  // an exception of the kind argv[2] that nothing catches
        rt::write(rt::open(6, "report.txt"), "written before the failure");
        rt::write(con, "console before the failure");
        if (arg == "runtime") throw std::runtime_error("table 7 has no row 9");
        if (arg == "two-lines") throw std::runtime_error("first\nsecond");
        if (arg == "memory") throw std::bad_alloc();
        if (arg == "layout") rt::write_fmt(con, rt::Format("(I5"), {1});
        if (arg == "int") throw 7;
        if (arg == "none") std::terminate();
        rt::stop();
    }
    if (what == "read-default") {
        int i = 0;
        rt::read(rt::unit(1234), i);
        rt::stop();
    }
    if (what == "warn") {  // two warnings amid the output of a run that ends normally
        rt::write(rt::open(6, "report.txt"), "before");
        rt::write(con, "console before");
        rt::warn("channel 3, step 1: first cause");
        rt::warn(arg);
        rt::write(rt::unit(6), "after");
        rt::stop();
    }
    if (what == "stop-message") {  // the program's own stop, at the status argv[3] when given
        rt::write(rt::open(6, "report.txt"), "written before the stop");
        if (argc > 3) rt::stop_with_message(arg, std::stoi(argv[3]));
        rt::stop_with_message(arg);
    }
    if (what == "held") {  // a result file held while input is read; argv[2]: how the run ends
        rt::Unit& res = rt::open_replace_held(6, "result.txt");
        rt::write(res, "new");
        rt::write(res, std::string(100000, 'x'));  // more than one write chunk
        rt::open(7, "other.txt");                 // an open flushes every unit
        if (arg == "release") rt::release_held();
        rt::write(res, "end");
        if (arg == "refuse") rt::stop_with_message("bad value");
        if (arg == "fail") {
            int i = 0;
            rt::read(rt::open(5, "missing.txt"), i);
        }
        if (arg == "throw") throw std::runtime_error("lost");
        if (arg == "return") return 0;
        rt::stop();
    }
    if (what == "stop") rt::stop(std::stoi(arg));
    if (what == "return") {  // main returns without a stop: files still complete
        rt::write(rt::open(3, "kept.txt"), "kept");
        return 0;
    }
    if (what == "named") {
        int i = 0;
        rt::read(rt::open(5, argv[3]), i);
        rt::stop();
    }
    return 3;
}
