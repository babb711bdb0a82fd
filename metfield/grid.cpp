// The kriged grid of one step: single-precision rows, zone means, grid file.
#include "inputs.hpp"
#include "metfield.hpp"

#include <algorithm>
#include <cmath>

namespace metfield {

namespace {
constexpr int kValuesPerRecord = 851;
}

void field_to_grid(const ZoneGrid& g, std::span<const double> field, std::span<float> grid, bool keep_sign)
{
    for (int r = 1; r <= g.nrow; ++r) {
        const double* src = &field[std::size_t(std::int64_t(g.nrow - r) * g.ncol)];
        float* dst = &grid[std::size_t(std::int64_t(r - 1) * g.ncol)];
        for (int c = 0; c < g.ncol; ++c) {
            const float v = float(src[c]);
            // A value that is not a number fails both tests; a negative zero
            // (an estimate below the smallest single) is written as 0.
            dst[c] = v > 0.0f || (keep_sign && v < 0.0f) ? v : 0.0f;
        }
    }
}

void zone_means(const ZoneGrid& g, std::span<const float> grid, std::span<float> mean)
{
    // One pass over the cells adds each zone's values in the same row order
    // as one pass per zone would.
    // Only the codes the caller asks for are formed: the zone count comes
    // from the input and must not size work that no result uses.
    const int zones = int(std::min<std::size_t>(std::size_t(g.nsb), mean.size()));
    std::vector<float> sum(std::size_t(zones) + 1, 0.0f);
    std::vector<std::int64_t> count(std::size_t(zones) + 1, 0);
    const std::int64_t n = g.cells();
    for (std::int64_t k = 0; k < n; ++k) {
        const int s = g.code[std::size_t(k)];
        if (s < 1 || s > zones) continue;
        sum[std::size_t(s)] += grid[std::size_t(k)];
        ++count[std::size_t(s)];
    }
    for (int s = 1; s <= zones; ++s)
        mean[std::size_t(s - 1)] = count[std::size_t(s)] > 0 ? sum[std::size_t(s)] / float(count[std::size_t(s)]) : 0.0f;
}

std::string grid_file_name(const Date& date, const Hour& hour, std::string_view word, bool rain)
{
    std::string name = std::string(kGridFolder) + "/" + std::string(date.trimmed());
    if (rain) name += "_ore" + std::string(hour.trimmed());
    name += "-" + std::string(rt::trim_right(word)) + ".txt";
    return name_field(std::move(name), 80);
}

void write_grid_file(int unit, const std::string& name, const ZoneGrid& g, std::span<const float> grid,
                     std::string& buffer)
{
    static const rt::Format head("(A8/3F12.0/2I6)");
    rt::Unit& u = rt::open(unit, name);
    rt::write_fmt(u, head, {g.name, g.x0, g.y0, g.dx, g.nrow, g.ncol});
    for (int r = 0; r < g.nrow; ++r) {
        const float* row = &grid[std::size_t(std::int64_t(r) * g.ncol)];
        for (int c0 = 0; c0 < g.ncol; c0 += kValuesPerRecord) {
            buffer.clear();
            const int c1 = std::min(g.ncol, c0 + kValuesPerRecord);
            // Below a million every value fits F10.2; a larger one keeps the
            // field's width with fewer decimals rather than turn to asterisks.
            for (int c = c0; c < c1; ++c) {
                if (std::fabs(row[c]) < 1.0e6f)
                    rt::edit::append_F(buffer, row[c], 10, 2);
                else
                    rt::edit::append_F_fit(buffer, row[c], 10, 2);
            }
            u.write_record(buffer);
        }
    }
    rt::close(unit);
}

}  // namespace metfield
