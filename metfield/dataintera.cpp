// Day numbers of the dates of the zone series (1 January 1998 = 1), used only
// to order a merged series.
#include "metfield.hpp"

#include <array>

namespace metfield {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"gen", "feb", "mar", "apr", "mag", "giu",
                                                       "lug", "ago", "set", "ott", "nov", "dic"};

// Two decimal digits "00".."99" as a number, -1 otherwise.
int two_digits(std::string_view s)
{
    if (s.size() < 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return -1;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

bool leap(int year) { return year % 4 == 0; }

}  // namespace

float DATAINTERA::operator()(const Date& date, const Hour& hour, bool& ok)
{
    const std::string_view d = date.view();
    ok = true;
    const int day = two_digits(d.substr(0, 2));
    if (day >= 1 && day <= 31) day_ = day; else ok = false;
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (d.substr(3, 3) == kMonths[std::size_t(m)]) month = m + 1;
    if (month > 0) month_ = month; else ok = false;
    const int yy = two_digits(d.substr(7, 2));
    if (yy >= 0) year_ = yy >= 98 ? 1900 + yy : 2000 + yy; else ok = false;
    const bool with_hour = hour.view() != "NN";
    if (with_hour) {
        const int h = two_digits(hour.view());
        if (h >= 0 && h <= 23) hour_ = h; else ok = false;
    }
    if (year_ == 0) return 0.0f;  // nothing converted yet

    long count = day_;
    for (int y = 1998; y < year_; ++y) count += leap(y) ? 366 : 365;
    static constexpr std::array<int, 12> kLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m < month_; ++m) count += m == 2 && leap(year_) ? 29 : kLength[std::size_t(m - 1)];
    if (!with_hour) return float(count);
    return float(double(count) + double(hour_) / double(24.0f));
}

bool date_convertible(const Date& date, const Hour& hour)
{
    DATAINTERA convert;
    bool ok = false;
    convert(date, hour, ok);
    return ok;
}

}  // namespace metfield
