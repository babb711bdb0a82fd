// Day numbers of the dates of the zone series (1 January 1998 = 1), used only
// to order a merged series.
#include "metfield.hpp"

#include <array>
#include <string>
#include <vector>

namespace metfield {

namespace {

// Index m holds the lower-case Italian abbreviation of month m + 1, which is how parts_of turns a
// match into a month number.
constexpr std::array<std::string_view, 12> kMonths = {"gen", "feb", "mar", "apr", "mag", "giu",
                                                       "lug", "ago", "set", "ott", "nov", "dic"};

// Two decimal digits "00".."99" as a number, -1 otherwise.
int two_digits(std::string_view s)
{
    // Only the first two characters are looked at: "7" gives -1, while "07x" gives 7.
    if (s.size() < 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return -1;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

// Every fourth year counts as leap. The two-digit years reach 1998 to 2097, and the only century
// year in that range, 2000, is a leap year.
bool leap(int year) { return year % 4 == 0; }

constexpr std::array<int, 12> kLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int month_length(int month, int year) { return month == 2 && leap(year) ? 29 : kLength[std::size_t(month - 1)]; }

// The parts of a date as its tables give them; 0 for a part that matches no
// entry.
struct DateParts {
    int day = 0, month = 0, year = 0;
};

// Positions are fixed: the day at 0–1, the month at 3–5 and the year at 7–8. The separators at 2
// and 6 are not checked. Years 98 and 99 map to the 1900s, so "99" gives 1999, and every other
// year maps to the 2000s, so "05" gives 2005.
DateParts parts_of(const Date& date)
{
    const std::string_view d = date.view();
    DateParts p;
    const int day = two_digits(d.substr(0, 2));
    if (day >= 1 && day <= 31) p.day = day;
    for (int m = 0; m < 12; ++m)
        if (d.substr(3, 3) == kMonths[std::size_t(m)]) p.month = m + 1;
    const int yy = two_digits(d.substr(7, 2));
    if (yy >= 0) p.year = yy >= 98 ? 1900 + yy : 2000 + yy;
    return p;
}

}  // namespace

// A part that fails to parse keeps the value of the previous call and sets ok to false. The count
// is the day, plus every whole year since 1998, plus every whole month of the year. For example,
// 07-mar-05 gives 7 + 2557 + 31 + 28 = 2623, and 01-gen-98 gives 1.
float DATAINTERA::operator()(const Date& date, const Hour& hour, bool& ok)
{
    const DateParts p = parts_of(date);
    ok = p.day > 0 && p.month > 0 && p.year > 0;
    if (p.day > 0) day_ = p.day;
    if (p.month > 0) month_ = p.month;
    if (p.year > 0) year_ = p.year;
    const bool with_hour = hour.view() != "NN";
    if (with_hour) {
        const int h = two_digits(hour.view());
        if (h >= 0 && h <= 23) hour_ = h; else ok = false;
    }
    if (year_ == 0) return 0.0f;  // nothing converted yet

    long count = day_;
    for (int y = 1998; y < year_; ++y) count += leap(y) ? 366 : 365;
    for (int m = 1; m < month_; ++m) count += month_length(m, year_);
    if (!with_hour) return float(count);
    // An hour of 12 adds 0.5 to the day number.
    return float(double(count) + double(hour_) / double(24.0f));
}

DateCheck check_date(const Date& date, const Hour& hour)
{
    // A fresh converter is used so that no part from an earlier date can fill in one that failed
    // here.
    DATAINTERA convert;
    bool ok = false;
    convert(date, hour, ok);
    if (!ok) return DateCheck::unknown;
    const DateParts p = parts_of(date);
    // Only a date whose three parts all parsed gets this far. For example, 29-feb-00 is accepted,
    // but 29-feb-01 gives no_such_day.
    return p.day > month_length(p.month, p.year) ? DateCheck::no_such_day : DateCheck::ok;
}

std::string date_refusal(DateCheck check, const Date& date, const Hour& hour, std::string_view step,
                         std::string_view where)
{
    const std::string_view d = date.trimmed();
    const bool with_hour = hour.view() != "NN";
    if (check == DateCheck::no_such_day) {
        const DateParts p = parts_of(date);
        return "date " + rt::quote(d) + std::string(step) + " does not exist (" +
               std::string(kMonths[std::size_t(p.month - 1)]) + " " + std::to_string(p.year) + " has " +
               std::to_string(month_length(p.month, p.year)) + " days)" + std::string(where);
    }
    // What is wrong, then the form that is accepted: a user who wrote an
    // English month or a one-digit hour learns what to write instead.
    std::vector<std::string> why;
    const DateParts p = parts_of(date);
    // The diagnostics for each part are given only for a date of the right length. Otherwise their
    // fixed positions would point at the wrong characters.
    if (d.size() != Date::size())
        why.push_back("it has " + std::to_string(d.size()) +
                      " characters, not 9 (a blank, comma or / ends a date that is not quoted)");
    else if (p.day == 0 || p.month == 0 || p.year == 0) {
        if (p.day == 0) why.push_back("the day " + rt::quote(d.substr(0, 2)) + " is not 01 to 31");
        if (p.month == 0) why.push_back("the month " + rt::quote(d.substr(3, 3)) + " is not an Italian month in lower case");
        if (p.year == 0) why.push_back("the year " + rt::quote(d.substr(7, 2)) + " is not two digits");
    }
    if (!why.empty())
        why.push_back("a date is dd-mmm-yy: a two-digit day, the month as gen feb mar apr mag giu lug ago set ott nov "
                      "dic, a two-digit year (98 for 1998 to 97 for 2097), e.g. 07-mar-05");
    // The hour is judged whether or not the date is, so both faults can be reported in one
    // message.
    const int h = two_digits(hour.view());
    if (with_hour && !(h >= 0 && h <= 23))
        why.push_back("an hour is two digits, 00 to 23 (07, not 7)");
    std::string s = "date " + rt::quote(d);
    if (with_hour) s += " hour " + rt::quote(hour.trimmed());
    s += std::string(step) + " cannot be converted" + std::string(where) + ":";
    // The reasons follow a colon and are separated by semicolons.
    for (std::size_t i = 0; i < why.size(); ++i) s += (i == 0 ? " " : "; ") + why[i];
    return s;
}

}  // namespace metfield
