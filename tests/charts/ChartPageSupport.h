#pragma once

// What the page tests share: a category chart with one meta-series, and
// finding a page's controls by name.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "charts/ui/ChartPages.h"
#include "core/ui/PropertyDialog.h"
#include "tests/charts/ChartNodeFakes.h"
#include "tests/support/PageControls.h"

// A chart of type 0 whose X axis has the categories "A".."D", with one
// bar series on axis 0.
class ChartPageTest : public testing::Test
{
protected:
    ChartPageTest()
    {
        categories.labels = {"A", "B", "C", "D"};
        categories.categories.intervals = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
        ChartCallLog().clear();
        InstallNodeWidgets();
        InstallChartPages();
        chart = NewChart(QStringLiteral("Chart"));
        series = chart->AddSeries(0, 1, QStringLiteral("Catch"));
    }
    ~ChartPageTest() override
    {
        for (FakeChartNode* c : charts)
            if (c)
                c->Free();
        ChartCallLog().clear();
    }

    FakeChartNode* NewChart(const QString& caption)
    {
        auto* c = CreateNode<FakeChartNode>({.Caption = caption});
        c->GetAxis(1)->continuous = false;
        c->GetAxis(1)->min = 0;
        c->GetAxis(1)->max = 3;
        c->GetAxis(1)->categories = &categories;
        c->GetAxis(0)->min = 0;
        c->GetAxis(0)->max = 100;
        charts << c;
        return c;
    }

    FakeDataSeries categories{QStringLiteral("categories")};
    QList<QPointer<FakeChartNode>> charts;
    FakeChartNode* chart = nullptr;
    MxMetaSeries* series = nullptr;
};
