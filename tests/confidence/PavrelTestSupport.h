#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "confidence/PavrelEngine.h"
#include "confidence/SampleTable.h"

namespace pavrel::test {

// Records the trace lines of an engine.
struct TraceRecorder
{
    QStringList lines;

    explicit TraceRecorder(PavrelEngine& engine)
    {
        engine.SetTraceSink([this](const QString& text) { lines << text; });
    }
    bool contains(const QString& line) const { return lines.contains(line); }
};

// The main window as the engine sees it: counts the rebuilt group lists and
// records each histogram drawn as (kind, slot).
struct RecordingView : IPavrelView
{
    int rebuilt = 0;
    std::vector<std::pair<int, int>> drawn;

    void RebuildGroupList() override { ++rebuilt; }
    void DrawHistogram(int kind, int slot) override { drawn.emplace_back(kind, slot); }
};

// A clipboard table with one column per group: sample units 1..n with
// depths 10, 20, ...; a NaN is an empty cell.
inline QString SampleTableText(const std::vector<std::vector<double>>& groups)
{
    QString text = QStringLiteral("Header\r\nSpecies\tKg/hour\r\nStation\tDepth");
    std::size_t units = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        text += QStringLiteral("\tG%1").arg(g + 1);
        units = std::max(units, groups[g].size());
    }
    for (std::size_t u = 0; u < units; ++u) {
        text += QStringLiteral("\r\n%1\t%2").arg(u + 1).arg(10 * (u + 1));
        for (const auto& group : groups) {
            text += QLatin1Char('\t');
            if (u < group.size() && !std::isnan(group[u]))
                text += QString::number(group[u], 'g', 17);
        }
    }
    return text + QStringLiteral("\r\n");
}

// Loads the groups into the engine from the clipboard text above.
inline void LoadGroups(PavrelEngine& engine, const std::vector<std::vector<double>>& groups)
{
    QString loaded;
    LoadSampleTable(engine, loaded, true, SampleTableText(groups));
}

}  // namespace pavrel::test
