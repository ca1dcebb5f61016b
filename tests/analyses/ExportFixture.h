#pragma once

// The surveys the hand-over tests walk, each small enough to work by hand:
//
// Selectivity: species 0123, lengths in cm, two meshes of gear GN (no Gear
// record), two sets each (stations 1 and 2, 15 January 2004), one record
// per fish:
//   mesh 50  station 1: 20 20 20 21 21   weights 90 101 90 101 90
//            station 2: 21 21 21 22 22   weights 101 90 101 90 101
//   mesh 60  station 1: 21 22 22         no weights
//            station 2: 22 22 23 23 23
// FiSAT: species 0123, lengths in cm in classes of 2, mesh 50 only, one
// record per length class with its number of fish:
//   15 January 2004:  22 x3, 24 x5, 28 x2
//   14 February 2004: 24 x1, 26 x4, 28 x6, 30 x2

#include <memory>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "analyses/StandaloneAnalysisOwner.h"
#include "charts/table/GroupTable.h"
#include "core/base/LocaleSettings.h"
#include "core/base/StartProcess.h"
#include "core/nodes/ActionTarget.h"
#include "core/nodes/CommandIds.h"
#include "core/store/StdSchema.h"
#include "core/text/DateTime.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/ScopedCurrentFolder.h"

// A key with percentage base 1 (the page) and the kind whose field must be
// known, the rest 0.
inline MxVarId ExportKey(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone,
                         MxVarKind exclude = vkNone)
{
    MxVarId v;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, exclude, false, false, pbPage, 0, nullptr, v);
    return v;
}

inline QByteArray GoldenExport(const char* name)
{
    return ReadAll(QStringLiteral(MORVEX_TEST_DATA_DIR "/exports/") + QString::fromLatin1(name));
}

// The programs started while it lives, with their arguments; each start
// also records whether the work file was complete at that moment.
class RecordedStarts
{
public:
    RecordedStarts()
    {
        SetStartProcessHook([this](const QString& program, const QStringList& arguments) {
            programs << program;
            argumentLists << arguments;
            fileAtStart << ReadAll(QDir::current().filePath(QStringLiteral("workfile.tbe")));
        });
    }
    ~RecordedStarts() { SetStartProcessHook({}); }
    RecordedStarts(const RecordedStarts&) = delete;
    RecordedStarts& operator=(const RecordedStarts&) = delete;

    QStringList programs;
    QList<QStringList> argumentLists;
    QList<QByteArray> fileAtStart;
};

// Runs an export command of the analysis (9060, 9080 or 9100) for the
// entry of its page list with that caption, as the menu does.
inline void RunPageListEntry(MxCatchAnalysis& analysis, int command, const QString& caption)
{
    MxDataAction action(nullptr, nullptr);
    action.SetId(command);
    bool handled = false, toChildren = true;
    analysis.Update(action, handled, toChildren);
    int index = -1;
    for (size_t i = 0; i < action.DynamicItems().size(); ++i) {
        if (action.DynamicItems()[i].Caption == caption)
            index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0) << caption.toStdString();
    action.SetDynamicIndex(index);
    handled = false;
    analysis.Execute(action, handled, toChildren);
    EXPECT_TRUE(handled);
}

struct ExportRecord
{
    int day, month, station, mesh;
    int number;
    const char* length;
    const char* weight;  // empty: not weighed
};

class ExportSurveyFixture : public ProjectFixture
{
public:
    explicit ExportSurveyFixture(const QString& localeName = QStringLiteral("en_US"))
        : locale(localeName)
    {
        NewProject();
        data = Table(QStringLiteral("Data"));
        data->FindColumnByCaption(QStringLiteral("Length"))->SetUnitName(QStringLiteral("cm"));
        owner = std::make_unique<TStandaloneAnalysisOwner>(Project());
    }
    ~ExportSurveyFixture()
    {
        if (analysis)
            analysis->Free();
    }

    void AddRecords(std::initializer_list<ExportRecord> records)
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        for (const ExportRecord& r : records) {
            ds.Append();
            ds.SetAsFloat(Field("Date"), EncodeDate(2004, r.month, r.day));
            Set("Station", QString::number(r.station));
            Set("Species", QStringLiteral("0123"));
            Set("Gear", QStringLiteral("GN"));
            Set("Mesh", QString::number(r.mesh));
            Set("Relative effort", QStringLiteral("100"));
            Set("Duration", QStringLiteral("1"));
            Set("Setting type", QStringLiteral("0"));
            Set("Number", QString::number(r.number));
            Set("Length", QString::fromLatin1(r.length));
            if (*r.weight)
                Set("Weight", QString::fromLatin1(r.weight));
            Set("Sex", QStringLiteral("X"));
            Set("Gonadal stage", QStringLiteral("-1"));
            Set("Stratum", QStringLiteral("0"));
            Set("Rank", QStringLiteral("1"));
            ds.Post();
        }
    }

    void AddSelectivitySurvey()
    {
        AddRecords({
            {15, 1, 1, 50, 1, "20", "90"},  {15, 1, 1, 50, 1, "20", "101"},
            {15, 1, 1, 50, 1, "20", "90"},  {15, 1, 1, 50, 1, "21", "101"},
            {15, 1, 1, 50, 1, "21", "90"},  {15, 1, 2, 50, 1, "21", "101"},
            {15, 1, 2, 50, 1, "21", "90"},  {15, 1, 2, 50, 1, "21", "101"},
            {15, 1, 2, 50, 1, "22", "90"},  {15, 1, 2, 50, 1, "22", "101"},
            {15, 1, 1, 60, 1, "21", ""},    {15, 1, 1, 60, 1, "22", ""},
            {15, 1, 1, 60, 1, "22", ""},    {15, 1, 2, 60, 1, "22", ""},
            {15, 1, 2, 60, 1, "22", ""},    {15, 1, 2, 60, 1, "23", ""},
            {15, 1, 2, 60, 1, "23", ""},    {15, 1, 2, 60, 1, "23", ""},
        });
    }

    void AddFisatSurvey()
    {
        AddRecords({
            {15, 1, 1, 50, 3, "22", ""},
            {15, 1, 1, 50, 5, "24", ""},
            {15, 1, 1, 50, 2, "28", ""},
            {14, 2, 1, 50, 1, "24", ""},
            {14, 2, 1, 50, 4, "26", ""},
            {14, 2, 1, 50, 6, "28", ""},
            {14, 2, 1, 50, 2, "30", ""},
        });
    }

    int Field(const char* caption) const
    {
        return data->FindColumnByCaption(QString::fromLatin1(caption))->GetField();
    }
    // Rows by length in classes of width, the pages holding the number of
    // individuals.
    template <typename T = MxCatchAnalysis>
    T* LengthAnalysis(int width)
    {
        auto* made = CreateNode<T>({.Owner = owner.get()}, owner.get());
        analysis = made;
        MxAxisInfo* rows = analysis->Axis(0);
        rows->SetGroupField(Field("Length"));
        rows->SetIntervalKind(MxIntervalKind::Fixed);
        rows->SetFixedInterval(width);
        analysis->Axis(2)->AddVariable(ExportKey(vkIndividuals, msSum), QString(), false);
        return made;
    }
    // The selectivity layout: columns by mesh, the statistics of the
    // values lines on the rows.
    MxCatchAnalysis* SelectivityAnalysis()
    {
        LengthAnalysis(1);
        analysis->Axis(1)->SetGroupField(Field("Mesh"));
        MxAxisInfo* rows = analysis->Axis(0);
        rows->AddVariable(ExportKey(vkLength, msMean, cbIndividuals, vkLength), QString(), false);
        rows->AddVariable(ExportKey(vkLength, msStdDev, cbIndividuals, vkLength), QString(), false);
        rows->AddVariable(ExportKey(vkAbsoluteEffort, msSum), QString(), false);
        rows->AddVariable(ExportKey(vkWeight, msMean, cbIndividuals, vkWeight), QString(), false);
        return analysis;
    }
    // The FiSAT layout: classes of 2, columns by month, the mean date of
    // the records on the rows.
    MxCatchAnalysis* FisatAnalysis()
    {
        LengthAnalysis(2);
        analysis->Axis(1)->SetGroupField(Field("Date"));
        analysis->Axis(1)->SetTimeInterval(tiMonth);
        analysis->Axis(0)->AddVariable(ExportKey(vkDate, msMean, cbRecords, vkDate), QString(), false);
        return analysis;
    }

    MxGroupTable& GroupTable() const { return *analysis->GetGroupTable(); }
    int IndexOf(int axis, const QString& key) const { return ClassIndex(GroupTable(), axis, key); }

    ScopedLocaleSettings locale;
    MxDBTable* data = nullptr;
    std::unique_ptr<TStandaloneAnalysisOwner> owner;
    MxCatchAnalysis* analysis = nullptr;

private:
    void Set(const char* caption, const QString& text)
    {
        data->GetDataset()->SetFieldText(Field(caption), text);
    }
};
