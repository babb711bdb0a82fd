// Text helpers for fixed-width fields: cut or blank-fill, trailing blanks,
// zero-padded digits; texts from the input quoted in messages.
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

std::string quote(std::string_view s, std::size_t most) {
    const std::string_view shown = s.substr(0, most);
    std::string out = "\"";
    for (char c : shown) {
        const auto b = static_cast<unsigned char>(c);
        // Latin-1 letters pass; control bytes would act on the terminal.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    // The cut mark stands outside the quotes: the quoted part is exactly the
    // text's beginning, and the ASCII dots read alike on any console.
    if (shown.size() < s.size()) out += "... (" + std::to_string(s.size()) + " characters)";
    return out;
}

std::string quote_name(std::string_view name) { return quote(trim_right(name), std::string_view::npos); }

}  // namespace rt
