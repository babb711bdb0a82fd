// The message and number forms of Rainrun3's input checks.
#include "checks.hpp"

#include "rt/rt.hpp"

namespace rainrun {

void fail(std::string_view file, std::string_view what) {
    rt::stop_with_message(std::string(file) + ": " + std::string(what));
}

void check_count(std::string_view file, std::string_view item, long value, long low, long high) {
    if (value < low || value > high)
        fail(file, std::string(item) + " " + num(value) + " is outside " + num(low) + ".." + num(high));
}

std::string num(double x) {
    std::string s = rt::edit::bare(x);
    // Whole and short values read better without the trailing zeros.
    if (s.find_first_of("Ee") == std::string::npos && s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s;
}
std::string num(long v) { return rt::edit::bare(static_cast<long long>(v)); }

}  // namespace rainrun
