// Input checks of Rainrun3: one message form for every rejected value.
#pragma once

#include <string>
#include <string_view>

namespace rainrun {

// Stops the run: "<file>: <what>".
[[noreturn]] void fail(std::string_view file, std::string_view what);

// A count read from `file` must lie within [low, high].
void check_count(std::string_view file, std::string_view item, long value, long low, long high);

// Numbers as they appear in messages (free-form, without padding).
std::string num(double x);
std::string num(long v);
inline std::string num(int v) { return num(static_cast<long>(v)); }

}  // namespace rainrun
