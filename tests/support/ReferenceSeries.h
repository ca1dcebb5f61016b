#pragma once

#include <vector>

// Data series that numeric tests of more than one subsystem check against
// the same R values (tests/core/reference/numerics_reference.R and
// tests/charts/reference/trend_reference.R type them in as here).
namespace ReferenceSeries {

// A survey index declining about 10 % a year, 1963 .. 1984.
inline std::vector<double> Years()
{
    std::vector<double> years;
    for (int y = 1963; y <= 1984; ++y)
        years.push_back(y);
    return years;
}
inline const std::vector<double> kIndex = {279.4, 280,  166.9, 176.1, 157.4, 154.3, 113.3, 159.7,
                                           108.4, 116.6, 69.5, 87.5,  60.4,  63.9,  52,    59.5,
                                           41.5,  38.4,  44,   35.7,  26,    31.2};

// A line far from x = 0: x = 1e8 + i, y = 3 + 0.5 i + noise, i = 1 .. 20.
struct Line
{
    std::vector<double> x, y;
};
inline Line FarFromZero()
{
    static const double noise[] = {0.3, -0.2, 0.1, 0.4,  -0.5, 0.2, 0,    -0.3, 0.6, -0.1,
                                   0.2, -0.4, 0.1, 0.3, -0.2, 0,   0.5, -0.6, 0.2, -0.1};
    Line line;
    for (int i = 1; i <= 20; ++i) {
        line.x.push_back(1e8 + i);
        line.y.push_back(3 + 0.5 * i + noise[i - 1]);
    }
    return line;
}

}  // namespace ReferenceSeries
