// Start and ends of a run, diagnostics, the pause.
#include "internal.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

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

// The diagnostic stays one line whatever text an exception carries.
void put_err(std::string_view s) {
    for (char c : s) std::fputc(c == '\n' || c == '\r' ? ' ' : c, stderr);
}

// Every failure ends here: what was written so far reaches its files and the
// console first, then the one line on stderr.
[[noreturn]] void end_failing(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    if (!g_failing) {
        g_failing = true;
        // A run that fails before its results were released leaves the
        // earlier results as they were, as a refused one does.
        detail::discard_held();
        close_all();  // close errors are ignored while failing
    }
    std::fflush(stdout);
    // In pieces: after a failed allocation the line is not built in memory.
    put_err(a);
    put_err(b);
    put_err(c);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // _Exit: a failure may be met while the exit handlers close the units.
    std::_Exit(2);
}

}  // namespace

void init(std::string_view program_name) {
    name_storage() = std::string(program_name);
    // An exception that no routine of the program catches would otherwise
    // abort the run without a word and lose the output still buffered.
    std::set_terminate(detail::fail_uncaught);
}

const std::string& program_name() { return name_storage(); }

void stop(int status) {
    flush_all();
    close_all();
    std::fflush(stdout);
    std::exit(status);
}

void stop_with_message(std::string_view message, int status) {
    detail::discard_held();
    flush_all();
    std::fflush(stdout);
    std::string line = program_name() + ": " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    close_all();
    std::exit(status);
}

void warn(std::string_view text) {
    // Console records written so far come first where both streams reach one screen.
    console().flush();
    std::fflush(stdout);
    const std::string line = program_name() + ": warning: " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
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
        const detail::StdinLine got = detail::read_stdin_line(line);
        if (got == detail::StdinLine::end) return;  // no operator: go on
        if (got == detail::StdinLine::too_long)
            detail::fail_at(-1, "(keyboard)", {}, detail::record_too_long_text(0));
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

StdinLine read_stdin_line(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        // One byte more than the limit may still be the CR of a CR LF.
        if (line.size() > kMaxRecord) return StdinLine::too_long;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxRecord) return StdinLine::too_long;
    return any ? StdinLine::ok : StdinLine::end;
}

std::string record_too_long_text(long record) {
    std::string s = "record longer than " + std::to_string(kMaxRecord) + " bytes";
    if (record > 0) s += " (record " + std::to_string(record) + ")";
    return s;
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
    // Names come from the input too: never cut, but no control byte reaches
    // the console.
    const std::size_t whole = std::string_view::npos;
    s += "file ";
    s += quote(name, whole);
    if (!found.empty()) {
        s += " (found as ";
        s += quote(found, whole);
        s += ")";
    }
    return s;
}

void fail_at(int unit, std::string_view name, std::string_view found, std::string_view what) {
    end_failing(diagnostic_line(what, unit, name, found));
}

void fail_uncaught() {
    // No unit or file is known here; the line says what went wrong as far as
    // the exception tells it. Texts stay fixed where memory may have run out.
    const std::string& program = program_name();
    std::exception_ptr e = std::current_exception();
    if (!e) end_failing(program, ": run-time error: unexpected end of the run");
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        end_failing(program, ": run-time error: not enough memory");
    } catch (const std::exception& x) {
        end_failing(program, ": run-time error: unexpected failure: ", x.what());
    } catch (...) {
        end_failing(program, ": run-time error: unexpected failure");
    }
}

void fail(const Unit& u, std::string_view what) {
    if (u.is_console()) fail_at(-1, "(keyboard)", {}, what);
    std::string name = u.name();
    std::string found(found_as(u));
    fail_at(u.number(), name, found, what);
}

}  // namespace detail
}  // namespace rt
