#pragma once

// Work files of the selectivity tests, as Morvex2 writes them: ten header
// lines, one label line and one value line per gear, then the catch rows.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "selectivity/SelPlotApp.h"
#include "tests/selectivity/SelectivityData.h"

// Two meshes 5 and 6, classes 15..27 of width 2 (midpoints 16..28): the
// catches of TwoMeshData.
inline const QByteArray kD1WorkFile =
    "D1 test species\r\n"
    "cm\r\n"
    "SEL\r\n"
    "\r\n"
    "Mesh\r\n"
    "set\r\n"
    "2\r\n"
    "2\r\n"
    "D1\r\n"
    "185.000\r\n"
    "5\r\n"
    "6\r\n"
    "93.000\t21.677\t2.472\t1.000\t1.000\t0.000\r\n"
    "92.000\t23.587\t2.594\t1.000\t1.000\t0.000\r\n"
    "15\t2.000\t1.000\r\n"
    "17\t10.000\t3.000\r\n"
    "19\t25.000\t10.000\r\n"
    "21\t30.000\t22.000\r\n"
    "23\t18.000\t28.000\r\n"
    "25\t6.000\t20.000\r\n"
    "27\t2.000\t8.000\r\n";

inline QString WriteWorkFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Reads a work file into the data set and runs a model on its default gear
// range.
inline void ReadAndRun(MxSelPlotApp& app, const QByteArray& text, int model)
{
    QTemporaryDir dir;
    app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("work.tbe"), text));
    app.Engine.SetModelIndex(model);
    app.RunEstimation();
}
