// Start and ends of a run, diagnostics, the pause.
#include "internal.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

std::string& name_storage() {
    static std::string name = "Program";
    return name;
}

bool g_failing = false;

bool blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

}  // namespace

void init(std::string_view program_name) {
    name_storage() = std::string(program_name);
}

const std::string& program_name() { return name_storage(); }

void stop(int status) {
    flush_all();
    close_all();
    std::fflush(stdout);
    std::exit(status);
}

void stop_with_message(std::string_view message) {
    flush_all();
    std::fflush(stdout);
    std::string line = program_name() + ": " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    close_all();
    std::exit(1);
}

std::string_view pause_prompt() {
    return "Pause: type a command for the system, or press Enter to continue.";
}

void pause(std::string_view text) {
    std::string_view shown = text.empty() ? pause_prompt() : text;
    Unit& con = console();
    con.write_record(shown);
    flush_all();
    std::string line;
    for (;;) {
        if (!detail::read_stdin_line(line)) return;  // no operator: go on
        if (blank(line)) return;
        // Only an operator at the console may run commands; lines from a
        // file or a pipe are passed over.
        if (isatty(0)) {
            const int rc = std::system(line.c_str());  // its status is the operator's business
            (void)rc;
            con.write_record(shown);
            flush_all();
        }
    }
}

namespace detail {

bool failing() { return g_failing; }

bool read_stdin_line(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

std::string diagnostic_line(std::string_view what, int unit, std::string_view name,
                            std::string_view found) {
    std::string s = program_name();
    s += ": run-time error: ";
    s += what;
    s += "; ";
    if (unit != kNoUnit) {
        s += "unit ";
        s += unit < 0 ? std::string("*") : std::to_string(unit);
        s += ", ";
    }
    s += "file \"";
    s += name;
    s += "\"";
    if (!found.empty()) {
        s += " (found as \"";
        s += found;
        s += "\")";
    }
    return s;
}

void fail_at(int unit, std::string_view name, std::string_view found, std::string_view what) {
    std::string line = diagnostic_line(what, unit, name, found);
    if (!g_failing) {
        g_failing = true;
        close_all();  // close errors are ignored while failing
    }
    std::fflush(stdout);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // _Exit: a failure may be met while the exit handlers close the units.
    std::_Exit(2);
}

void fail(const Unit& u, std::string_view what) {
    if (u.is_console()) fail_at(-1, "(keyboard)", {}, what);
    std::string name = u.name();
    std::string found(found_as(u));
    fail_at(u.number(), name, found, what);
}

}  // namespace detail
}  // namespace rt
