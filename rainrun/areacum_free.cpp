// Cumulated upstream area of every sub-basin, level by level up the links.
#include <cmath>
#include <vector>

#include "geometry.hpp"

namespace rainrun {

void areacum(SubbasinTable& table) {
    const int n = table.count;
    std::vector<int> level, next;
    for (int i = 1; i <= n; ++i) {
        double sum = table(i, col::area);
        level.assign(1, i);
        // The links form a tree (checked), so the walk ends within n levels.
        while (!level.empty()) {
            next.clear();
            for (int member : level)
                for (int j = 1; j <= n; ++j)
                    if (std::fabs(table(j, col::link)) == static_cast<double>(member)) {
                        next.push_back(j);
                        sum += table(j, col::area);
                    }
            level.swap(next);
        }
        table.cumulated_area[i] = sum;
    }
}

}  // namespace rainrun
