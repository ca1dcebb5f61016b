#pragma once

// Stand-ins for the objects that own graph layouts: a diagram, a chart with
// its three axes and their series, each owning a real MxGraphLayout and
// naming the layouts below it as a chart, an axis or a diagram does.

#include <array>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QObject>
#include <QPalette>

#include "charts/base/GraphLayout.h"

class FakeLayoutOwner : public QObject, public IGraphLayoutOwner
{
public:
    // The objects below (their layouts are the sub-objects, in order).
    std::vector<FakeLayoutOwner*> below;
    // An axis colours its series by their position.
    bool palettePositions = false;
    std::unique_ptr<MxGraphLayout> layout;
    QList<IGraphLayout*> linked;

    void MakeLayout(IGraphLayout* parent, int area, GraphElementSet elements)
    {
        layout = MxGraphLayout::Create(this, parent, area, elements);
    }

    int GetLayoutSubObjectCount() const override { return static_cast<int>(below.size()); }
    IGraphLayout* GetLayoutSubObject(int index) const override
    {
        return below.at(static_cast<std::size_t>(index))->layout.get();
    }
    int GetLayoutSubObjectPalette(int index) const override { return palettePositions ? index : 0; }
    QList<IGraphLayout*> GetLinkedLayouts() const override { return linked; }
};

// A new layout of a meta-series (parent-less unless given).
inline std::unique_ptr<MxGraphLayout> MakeSeriesLayout(IGraphLayout* parent = nullptr)
{
    return MxGraphLayout::Create(nullptr, parent, kGePlotArea, GraphLayoutElements::kMetaSeries);
}

// A chart whose axes 0..2 hold SeriesPerAxis series each; every layout
// starts from Parent.
class FakeLayoutChart
{
public:
    explicit FakeLayoutChart(int seriesPerAxis, IGraphLayout* parent = nullptr)
    {
        chart.MakeLayout(parent, kGeChartArea, GraphLayoutElements::kChart);
        for (int a = 0; a < 3; ++a) {
            FakeLayoutOwner& axis = axes[static_cast<std::size_t>(a)];
            axis.MakeLayout(parent, kGeChartArea, GraphLayoutElements::kChartAxis);
            axis.palettePositions = true;
            chart.below.push_back(&axis);
            for (int s = 0; s < seriesPerAxis; ++s) {
                auto owner = std::make_unique<FakeLayoutOwner>();
                owner->MakeLayout(parent, kGePlotArea, GraphLayoutElements::kMetaSeries);
                axis.below.push_back(owner.get());
                series.push_back(std::move(owner));
            }
        }
    }

    MxGraphLayout& Layout() { return *chart.layout; }
    MxGraphLayout& Axis(int a) { return *axes.at(static_cast<std::size_t>(a)).layout; }
    MxGraphLayout& Series(int a, int s)
    {
        return *axes.at(static_cast<std::size_t>(a)).below.at(static_cast<std::size_t>(s))->layout;
    }
    // Every layout of the chart, the chart's first.
    QList<MxGraphLayout*> AllLayouts()
    {
        QList<MxGraphLayout*> all{chart.layout.get()};
        for (FakeLayoutOwner& axis : axes) {
            all << axis.layout.get();
            for (FakeLayoutOwner* s : axis.below)
                all << s->layout.get();
        }
        return all;
    }

    FakeLayoutOwner chart;
    std::array<FakeLayoutOwner, 3> axes;
    std::vector<std::unique_ptr<FakeLayoutOwner>> series;
};

// The palette of the pixel tests: Text RGB(10, 20, 30), Base RGB(240, 250,
// 255), Button RGB(200, 200, 200); the application's own comes back after.
class PinnedPalette
{
public:
    PinnedPalette() : m_saved(QGuiApplication::palette())
    {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Text, QColor(10, 20, 30));
        palette.setColor(QPalette::Base, QColor(240, 250, 255));
        palette.setColor(QPalette::Button, QColor(200, 200, 200));
        QGuiApplication::setPalette(palette);
    }
    ~PinnedPalette() { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};
