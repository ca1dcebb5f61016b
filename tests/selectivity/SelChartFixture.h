#pragma once

// The selectivity charts and diagrams over small hand-written work files:
// D1 (gears "5" and "6", classes 15..27 of width 2, so midpoints 16..28)
// and D2 (D1 with a third gear "7").  The charts live in a collection that
// hands them the data set, as the main window's collection does.

#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "charts/diagrams/Chart.h"
#include "charts/base/Diagram.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "core/nodes/DynamicCollection.h"
#include "selectivity/ISelPlotAppParent.h"
#include "selectivity/SelPlotApp.h"
#include "tests/selectivity/WorkFiles.h"

// The diagram collection of the tests: the data set and a count of the
// refreshes asked for.
class SelTestDiagrams : public MxDynamicCollectionImpl, public ISelPlotAppParent, public IDiagramParent
{
public:
    explicit SelTestDiagrams(MxSelPlotApp* app) : m_app(app) {}

    MxSelPlotApp* GetSelPlotApp() const override { return m_app; }
    void RefreshViews(bool keepResults) override
    {
        ++refreshes;
        keptResults = keepResults;
    }
    // The tests fit the explore model's chart themselves.
    void UpdateExploreModel() override {}
    IMxDiagramTargetView* GetDiagramTargetView() const override { return nullptr; }

    int refreshes = 0;
    bool keptResults = false;

private:
    MxSelPlotApp* m_app;
};

inline const QByteArray kD2WorkFile =
    "D1 test species\r\n"
    "cm\r\n"
    "SEL\r\n"
    "\r\n"
    "Mesh\r\n"
    "set\r\n"
    "3\r\n"
    "2\r\n"
    "D1\r\n"
    "260.000\r\n"
    "5\r\n"
    "6\r\n"
    "7\r\n"
    "93.000\t21.677\t2.472\t1.000\t1.000\t0.000\r\n"
    "92.000\t23.587\t2.594\t1.000\t1.000\t0.000\r\n"
    "75.000\t24.907\t2.378\t1.000\t1.000\t0.000\r\n"
    "15\t2.000\t1.000\t0.000\r\n"
    "17\t10.000\t3.000\t1.000\r\n"
    "19\t25.000\t10.000\t4.000\r\n"
    "21\t30.000\t22.000\t10.000\r\n"
    "23\t18.000\t28.000\t20.000\r\n"
    "25\t6.000\t20.000\t25.000\r\n"
    "27\t2.000\t8.000\t15.000\r\n";

// A data set read from a work file, its collection, and the run.
class SelChartsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (diagrams)
            diagrams->Free();
    }

    // Reads the work file; the collection is made once.
    void Load(const QByteArray& workFile)
    {
        const QString path = dir.filePath(QStringLiteral("work.tbe"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(workFile);
        file.close();
        app.LoadFromFile(path);
        if (!diagrams)
            diagrams = CreateNode<SelTestDiagrams>({.Caption = QStringLiteral("Diagrams")}, &app);
    }

    // The normal-scale fit of gears First..Last.
    void Run(int first, int last)
    {
        app.SetFirstGear(first);
        app.SetLastGear(last);
        app.Engine.SetModelIndex(1);
        app.RunEstimation();
        ASSERT_EQ(app.RunStatus, 0);
    }

    // The raw value (kind 0) of point Index of a meta-series' series.
    static double ValueOf(AMxMetaSeries* meta, int series, int index, int kind = 0)
    {
        const QList<AMxSeries*> list = meta->GetSeriesList();
        auto* s = series < list.size() ? dynamic_cast<MxSeries*>(list.at(series)) : nullptr;
        return s ? s->GetDataValue(index, kind, meta) : std::nan("");
    }

    static AMxMetaSeries* MetaOf(MxChart* chart, int axis, int position)
    {
        const QList<AMxMetaSeries*> list = chart->GetAxis(axis)->GetSeriesList();
        return position < list.size() ? list.at(position) : nullptr;
    }

    QTemporaryDir dir;
    MxSelPlotApp app;
    SelTestDiagrams* diagrams = nullptr;
};
