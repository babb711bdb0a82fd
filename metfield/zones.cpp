// Zone series files: read and check an earlier series, merge it with the new
// steps (the earlier value wins over all but a placeholder), write the result.
#include "inputs.hpp"
#include "metfield.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace metfield {

namespace {

std::string key(const ZoneRecord& r, bool rain)
{
    std::string k(r.date.view());
    if (rain) k += r.hour.view();
    return k;
}

const Hour kNoHour("NN");

}  // namespace

std::string zone_series_name(std::string_view zone, std::string_view word, bool rain)
{
    return name_field(std::string(kZoneFolder) + "/" + std::string(rt::trim_right(zone)) + "-" +
                          std::string(rt::trim_right(word)) + (rain ? "gge.txt" : ".txt"),
                      100);
}

std::vector<ZoneRecord> read_zone_series(int unit, const std::string& name, bool rain, bool& exists)
{
    std::vector<ZoneRecord> old;
    exists = rt::file_exists(name);
    if (!exists) return old;
    rt::Unit& u = rt::open(unit, name);
    int nold = 0;
    rt::read(u, nold);
    check_count(nold, 0, "record count", name);
    rt::skip_record(u);
    for (int i = 0; i < nold; ++i) {
        ZoneRecord r;
        int step = 0;
        if (rain)
            rt::read(u, r.date, r.hour, step, r.value);
        else
            rt::read(u, r.date, step, r.value);
        const DateCheck check = check_date(r.date, rain ? r.hour : kNoHour);
        if (check != DateCheck::ok)
            rt::stop_with_message(date_refusal(check, r.date, rain ? r.hour : kNoHour, {},
                                               " in file " + rt::quote_name(name) + ", record " +
                                                   std::to_string(u.records_read())));
        r.quality = r.value == kNoValue ? 0 : 1;
        old.push_back(r);
    }
    rt::close(unit);
    return old;
}

std::vector<ZoneRecord> merge_zone_series(const std::vector<ZoneRecord>& fresh, const std::vector<ZoneRecord>& old,
                                          bool rain)
{
    // Per old date (and hour): whether it holds a record other than a
    // placeholder, which keeps every new step of that date out.
    std::unordered_map<std::string, bool> known;
    for (const ZoneRecord& r : old) known[key(r, rain)] |= !is_placeholder(r);
    std::unordered_set<std::string> filled;  // old placeholders a new value replaces
    std::vector<ZoneRecord> merged;
    merged.reserve(fresh.size() + old.size());
    for (const ZoneRecord& r : fresh) {
        const std::string k = key(r, rain);
        const auto it = known.find(k);
        if (it == known.end()) {
            merged.push_back(r);
        } else if (!it->second && r.quality == 1) {
            merged.push_back(r);
            filled.insert(k);
        }
    }
    for (const ZoneRecord& r : old)
        if (!(is_placeholder(r) && filled.count(key(r, rain)))) merged.push_back(r);

    DATAINTERA convert;
    std::vector<float> day(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        bool ok = true;
        day[i] = convert(merged[i].date, rain ? merged[i].hour : kNoHour, ok);
    }
    // Equal day numbers (a date listed twice) keep both entries, in list order.
    std::vector<std::size_t> order(merged.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return day[a] < day[b]; });
    std::vector<ZoneRecord> out;
    out.reserve(merged.size());
    for (std::size_t i : order) out.push_back(merged[i]);
    return out;
}

void write_zone_series(int unit, const std::string& name, const std::vector<ZoneRecord>& records, int code)
{
    const bool rain = is_rain(code);
    static const rt::Format daily_head("(A18,2X,A23,2X,A10)");
    static const rt::Format rain_head("(A25,2X,A33,2X,A10)");
    // The mean keeps its 12 characters with fewer decimals when it needs them:
    // a later run reads it back.
    static const rt::Format daily_row("(A9,4X,I6,5X,A12,4X,I4)");
    static const rt::Format rain_row("(A9,4X,A8,5X,I6,3X,A12,4X,I4)");
    const std::string_view title = rt::trim_right(column_title(code));
    rt::Unit& u = rt::open(unit, name);
    rt::write(u, int(records.size()));
    if (rain)
        rt::write_fmt(u, rain_head, {"Data    Ora    Passo(s)  ", title, "   Qualit\xE0"});
    else
        rt::write_fmt(u, daily_head, {"Data    Passo(s)  ", title, "   Qualit\xE0"});
    for (const ZoneRecord& r : records) {
        if (rain)
            rt::write_fmt(u, rain_row,
                          {r.date, std::string(r.hour.view()) + ":00:00", 3600, rt::edit::F_fit(r.value, 12, 2),
                           r.quality});
        else
            rt::write_fmt(u, daily_row, {r.date, 86400, rt::edit::F_fit(r.value, 12, 2), r.quality});
    }
    rt::close(unit);
}

}  // namespace metfield
