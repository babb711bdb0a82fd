// Helpers shared by the routines of Metfield: file names, count checks,
// guarded table creation.
#pragma once

#include <rt/rt.hpp>

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace metfield {

// A composed name held in a field of the given width (a longer one is cut).
inline std::string name_field(std::string s, std::size_t width)
{
    if (s.size() > width) s.resize(width);
    return s;
}

// Folders of the results, under the working folder.
inline constexpr const char* kGridFolder = "Output_Kriging";
inline constexpr const char* kZoneFolder = "Risultatimodello/Output_Kriging";

// The station list and the series of a variable in the station folder (rain
// has its own list of gauges).
inline std::string station_list_name(std::string_view dir, std::string_view word)
{
    return name_field(word == "pio" ? std::string(dir) + "/Stazioni-" + std::string(word) + ".dat"
                                    : std::string(dir) + "/Stazioni-meteo.dat",
                      50);
}
inline std::string series_file_name(std::string_view dir, std::string_view word)
{
    return name_field(std::string(dir) + "/" + std::string(word) + ".dat", 50);
}

// The two station counts differ: the console records that say so, then the
// suite's one-line diagnostic naming both files and counts (exit 1).
[[noreturn]] inline void station_counts_differ(std::initializer_list<std::string_view> console, long long listed,
                                               std::string_view list, long long in_series, std::string_view series)
{
    for (std::string_view text : console) rt::write(rt::console(), text);
    rt::stop_with_message("station count " + std::to_string(in_series) + " of file " + rt::quote_name(series) +
                          " differs from the " + std::to_string(listed) + " stations of file " + rt::quote_name(list));
}

// A count read from a file must be at least `least` before it sizes a table.
inline void check_count(long long value, long long least, std::string_view what, std::string_view file)
{
    if (value < least)
        rt::stop_with_message(std::string(what) + " " + std::to_string(value) + " in file " + rt::quote_name(file) +
                              " (at least " + std::to_string(least) + " needed)");
}

// A table resized to `count` values; a size the machine cannot hold ends the
// run. Tables filled record by record grow this way as they are read, so that
// a count the file does not hold ends the run at the file's end instead of
// claiming the memory first.
template <class T>
void grow(std::vector<T>& v, std::int64_t count, std::string_view what)
{
    try {
        if (count < 0 || std::uint64_t(count) > v.max_size()) throw std::bad_alloc();
        v.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        rt::stop_with_message("not enough memory for the " + std::string(what) + " (" + std::to_string(count) +
                              " values of " + std::to_string(sizeof(T)) + " bytes)");
    }
}

// A table sized from input counts; a size the machine cannot hold ends the run.
template <class T>
std::vector<T> allocate(std::int64_t count, std::string_view what)
{
    std::vector<T> v;
    grow(v, count, what);
    return v;
}

}  // namespace metfield
