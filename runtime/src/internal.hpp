// Private pieces shared by the run-time's sources.
#pragma once

#include <rt/rt.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace rt::detail {

// ---- ends of a run
// "<Program>: run-time error: <what>; unit <n>, file "<name>"[ (found as "<path>")]"
// (without "unit <n>, " for a failure on a file that no unit is reading).
inline constexpr int kNoUnit = -2;
std::string diagnostic_line(std::string_view what, int unit, std::string_view name,
                            std::string_view found);
[[noreturn]] void fail(const Unit& u, std::string_view what);
[[noreturn]] void fail_at(int unit, std::string_view name, std::string_view found,
                          std::string_view what);
bool failing();  // true while a failure is closing the run (errors then ignored)
// Drops what open_replace_held() units hold (a refusal by the program's own check).
void discard_held();
// The end of a run by an exception that nothing caught (installed by init()).
[[noreturn]] void fail_uncaught();

// ---- records
using rt::kMaxRecord;
// "record longer than 1048576 bytes (record N)"; without the number when 0.
std::string record_too_long_text(long record);

// ---- console
enum class StdinLine { ok, end, too_long };
StdinLine read_stdin_line(std::string& line);  // end: end of input with nothing read

// The diagnostic naming of a unit: what to print after "file".
std::string_view found_as(const Unit& u);

// ---- field editing (append to out)
void put_I(std::string& out, long long v, int w, int m);
void put_F(std::string& out, double x, int w, int d);
void put_E(std::string& out, double x, int w, int d);
// General form: fixed point and n blanks for 0.1 <= |x| < 10^d, else one
// digit, the point, d digits and an exponent of e digits, right-aligned in w.
void put_G(std::string& out, double x, int w, int d, int n, int e);
void put_A(std::string& out, std::string_view s, int w);
void put_L(std::string& out, bool b, int w);
void put_list_int(std::string& out, long long v);
inline void put_list_single(std::string& out, float x) { put_G(out, x, 15, 7, 4, 2); }
inline void put_list_double(std::string& out, double x) { put_G(out, x, 24, 15, 5, 3); }

// ---- value conversion (input); false when the text is not a value of the kind
enum class Conv { ok, bad, range };
Conv parse_int(std::string_view tok, int& out);
Conv parse_single(std::string_view tok, float& out);
Conv parse_double(std::string_view tok, double& out);
Conv parse_logical(std::string_view tok, bool& out);
void assign_text(char* dst, std::size_t n, std::string_view s);  // cut or blank-fill

std::string end_of_file_text(const Unit& u);
[[noreturn]] void fail_conversion(const Unit& u, std::string_view tok, const char* kind, Conv c,
                                  std::string_view where);

}  // namespace rt::detail
