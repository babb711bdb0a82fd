// Text helpers for fixed-width fields: cut or blank-fill, trailing blanks,
// zero-padded digits.
#include <rt/rt.hpp>

#include <charconv>

namespace rt {

std::string fit(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string_view trim_right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::string digits(long value, int width) {
    char buf[32];
    unsigned long mag = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    std::string d(buf, r.ptr);
    std::string out = value < 0 ? "-" : "";
    if (static_cast<int>(d.size()) < width) out.append(width - d.size(), '0');
    return out + d;
}

}  // namespace rt
