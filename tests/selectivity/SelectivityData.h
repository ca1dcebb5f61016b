#pragma once

// Catch data sets of the selectivity tests and benchmarks, loaded into an
// engine or written as a work file.  Header-only so that the benchmarks can
// share it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <QByteArray>

#include "selectivity/SelectivityEngine.h"

struct CatchData
{
    std::vector<double> midpoints;
    std::vector<double> sizes;
    std::vector<double> intensities;
    std::vector<std::vector<double>> catches;  // [gear][class]
};

// Two gears of sizes 5 and 6 with intensities 1.
inline CatchData TwoGears(std::vector<double> midpoints, std::vector<double> catches1,
                          std::vector<double> catches2)
{
    return {std::move(midpoints), {5, 6}, {1, 1}, {std::move(catches1), std::move(catches2)}};
}

// Two meshes, seven length classes.
inline CatchData TwoMeshData()
{
    return {{16, 18, 20, 22, 24, 26, 28},
            {5, 6},
            {1, 1},
            {{2, 10, 25, 30, 18, 6, 2}, {1, 3, 10, 22, 28, 20, 8}}};
}

// Eight meshes 4.0, 4.5, ..., 7.5 and forty 1-cm classes from 10.5; the
// catches follow a bi-modal curve (k1 5, k2 0.5, k3 6.5, k4 0.8, w 0.25)
// times a normal length distribution around 30, rounded.
inline CatchData EightMeshData()
{
    CatchData d;
    for (int i = 1; i <= 40; ++i)
        d.midpoints.push_back(10.5 + (i - 1));
    for (int j = 1; j <= 8; ++j) {
        const double m = 4.0 + 0.5 * (j - 1);
        d.sizes.push_back(m);
        d.intensities.push_back(1);
        std::vector<double> row;
        for (double l : d.midpoints) {
            const double e = 2000 * std::exp(-(l - 30) * (l - 30) / 128)
                             * (std::exp(-(l - 5 * m) * (l - 5 * m) / (2 * (0.5 * m) * (0.5 * m)))
                                + 0.25 * std::exp(-(l - 6.5 * m) * (l - 6.5 * m)
                                                  / (2 * (0.8 * m) * (0.8 * m))));
            row.push_back(std::floor(e + 0.5));
        }
        d.catches.push_back(row);
    }
    return d;
}

// Six meshes and 28 1-cm classes from 13.5 whose catches show two clear
// modes, near 4.1 and 6.0 times the mesh size (a bi-modal curve times a
// normal length distribution, rounded).
inline CatchData TwoModeData()
{
    CatchData d;
    for (int i = 0; i < 28; ++i)
        d.midpoints.push_back(13.5 + i);
    d.sizes = {3.7, 4.35, 5.15, 5.8, 6.5, 7.5};
    d.intensities.assign(6, 1);
    d.catches = {
        {5, 227, 550, 65, 0, 0, 6, 81, 338, 443, 182, 23, 1, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 57, 539, 582, 72, 1, 0, 2, 24, 147, 398, 466,
         236, 52, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 1, 57, 485, 874, 335, 27, 0, 0, 1,
         11, 66, 217, 392, 389, 213, 64, 11, 1, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 1, 26, 276, 852, 763, 198, 15,
         0, 0, 1, 6, 33, 115, 246, 327, 269, 137, 43, 8, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 64, 392, 896,
         767, 246, 30, 1, 0, 0, 1, 7, 28, 80, 156, 207, 188, 116},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
         14, 114, 441, 807, 702, 290, 57, 5, 0, 0, 0, 1, 3, 11},
    };
    return d;
}

// Five trammel-net meshes and 27 1-cm classes from 12.5, 331 fish: a main
// mode near 4.1 times the mesh size and a narrow second one near 5.9 (the
// fish the net entangles), drawn by R's rpois (set.seed(15)) around such a
// bi-modal curve times a normal length distribution.
inline CatchData TrammelNetData()
{
    CatchData d;
    for (int i = 0; i < 27; ++i)
        d.midpoints.push_back(12.5 + i);
    d.sizes = {3.8, 4.4, 5.0, 5.6, 6.4};
    d.intensities.assign(5, 1);
    d.catches = {
        {2, 1, 2, 10, 7, 3, 3, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 2, 1, 7, 5, 7, 7, 4, 4, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 3, 5, 12, 13, 19, 6, 9, 2, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 1, 3, 6, 8, 11, 11, 10, 6, 6, 2, 2, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 1, 0, 0, 1, 6, 6, 8, 12, 15, 18, 19, 13, 10, 4, 3, 1, 0, 0, 0, 0, 0, 1},
    };
    return d;
}

// Catches whose likelihood has no maximum.  Two meshes 5 and 8 with
// disjoint catches (5, 10, 5 fish in the classes 15, 17, 19 and in 23, 25,
// 27 of width 2): curves narrow enough give every class to its gear, and
// the likelihood rises towards 0 without reaching it.
inline CatchData DisjointCatchData()
{
    return {{16, 18, 20, 22, 24, 26, 28},
            {5, 8},
            {1, 1},
            {{5, 10, 5, 0, 0, 0, 0}, {0, 0, 0, 0, 5, 10, 5}}};
}

// Three meshes 5, 6 and 7 with one catch: the same 93 fish in every class
// of each, 279 in all.  The catch tells nothing of selection.
inline CatchData SameCatchesData()
{
    const std::vector<double> catches{2, 10, 25, 30, 18, 6, 2};
    return {{16, 18, 20, 22, 24, 26, 28}, {5, 6, 7}, {1, 1, 1}, {catches, catches, catches}};
}

// Three fish in three classes of width 2, one in each of the meshes 5, 6
// and 7, the larger fish in the larger mesh.
inline CatchData ThreeFishData()
{
    return {{16, 18, 20}, {5, 6, 7}, {1, 1, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// A lake survey in which net numbers stand in as mesh sizes: 47 nets
// numbered from 4 to 206, each catching from one length distribution of
// the lake (two year classes around 12 and 22 cm, 1-cm classes from 5 to
// 35), 10 to 70 fish a net.  The catch tells nothing of selection by net
// number.  mt19937 with its numbers mapped by hand gives the same survey
// everywhere.
inline CatchData NetNumberSurveyData(std::uint32_t seed = 20261217)
{
    std::mt19937 random(seed);
    const auto uniform = [&random] { return (double(random()) + 0.5) / 4294967296.0; };
    CatchData d;
    for (int i = 0; i <= 30; ++i)
        d.midpoints.push_back(5.5 + i);
    // 47 of the numbers 4..206, both ends among them.
    std::vector<int> numbers;
    for (int n = 5; n < 206; ++n)
        numbers.push_back(n);
    for (std::size_t i = numbers.size() - 1; i > 0; --i)
        std::swap(numbers[i], numbers[std::size_t(random() % std::uint32_t(i + 1))]);
    numbers.resize(45);
    numbers.push_back(4);
    numbers.push_back(206);
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers) {
        d.sizes.push_back(number);
        d.intensities.push_back(1);
        std::vector<double> row(d.midpoints.size(), 0);
        const int fish = 10 + int(uniform() * 61);
        for (int f = 0; f < fish; ++f) {
            // Box-Muller, by hand.
            const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
            const double length = uniform() < 0.6 ? 12 + 3 * z : 22 + 4 * z;
            const int c = std::clamp(int(std::floor(length - 5)), 0, int(row.size()) - 1);
            row[std::size_t(c)] += 1;
        }
        d.catches.push_back(row);
    }
    return d;
}

inline void LoadEngine(SelectivityEngine& engine, const CatchData& d)
{
    const int gears = int(d.sizes.size());
    const int classes = int(d.midpoints.size());
    engine.AllocateEstimation(gears, classes);
    for (int i = 1; i <= classes; ++i)
        engine.SetLengthMidpoint(i, d.midpoints[i - 1]);
    for (int j = 1; j <= gears; ++j) {
        engine.SetGearSize(j, d.sizes[j - 1]);
        engine.SetFishingIntensity(j, d.intensities[j - 1]);
        for (int i = 1; i <= classes; ++i)
            engine.SetCatch(j, i, d.catches[j - 1][i - 1]);
    }
    engine.SetTolerance(1e-10L);
}

// Loads the data, fits the model and returns the run status (99 when the
// run did nothing).
inline std::uint8_t RunModel(SelectivityEngine& engine, const CatchData& data, int model)
{
    LoadEngine(engine, data);
    engine.SetModelIndex(model);
    std::uint8_t status = 99;
    engine.RunSelectivityEstimation(status);
    return status;
}

// The work file of catch data whose midpoints lie half a whole class width
// (the distance of the first two) above whole lengths; labels are the gear
// sizes, both intensity factors 1.
inline QByteArray WorkFileOf(const CatchData& data, const QByteArray& species)
{
    const int gears = int(data.sizes.size());
    const int width = data.midpoints.size() >= 2 ? int(std::lround(data.midpoints[1] - data.midpoints[0])) : 1;
    double grand = 0;
    QByteArray labels, values, rows;
    for (int j = 0; j < gears; ++j) {
        double total = 0;
        for (double n : data.catches[std::size_t(j)])
            total += n;
        grand += total;
        labels += QByteArray::number(data.sizes[std::size_t(j)], 'g', 10) + "\r\n";
        values += QByteArray::number(total, 'f', 3) + "\t0\t0\t1\t1\r\n";
    }
    for (std::size_t i = 0; i < data.midpoints.size(); ++i) {
        rows += QByteArray::number(int(std::lround(data.midpoints[i] - width / 2.0)));
        for (int j = 0; j < gears; ++j)
            rows += '\t' + QByteArray::number(data.catches[std::size_t(j)][i], 'f', 0);
        rows += "\r\n";
    }
    return species + " test\r\ncm\r\nSEL\r\n\r\nMesh\r\nset\r\n" + QByteArray::number(gears)
           + "\r\n" + QByteArray::number(width) + "\r\n" + species + "\r\n" + QByteArray::number(grand, 'f', 3) + "\r\n" + labels
           + values + rows;
}
