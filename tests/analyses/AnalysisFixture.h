#pragma once

// The survey every analysis test walks: nine Data records in five samples
// (S3 an empty catch, record 9 outside the query "Small fish"), two
// species and two meshes of one gear, and an owner that answers for the
// analysis collection until it exists.

#include <memory>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "analyses/StandaloneAnalysisOwner.h"
#include "charts/table/GroupTable.h"
#include "core/base/LocaleSettings.h"
#include "core/store/StdSchema.h"
#include "core/text/DateTime.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryTestSupport.h"

inline MxVarId Key(int kind, int statistic, int calcBy = cbNone)
{
    MxVarId v;
    MakeVarId(static_cast<MxVarKind>(kind), static_cast<MxStatistic>(statistic),
              static_cast<MxCalcBy>(calcBy), 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, v);
    return v;
}

// The index of the class with that key on the axis; -1 for "" (the
// total), -2 when there is none.
inline int ClassIndex(const MxGroupTable& table, int axis, const QString& key)
{
    if (key.isEmpty())
        return -1;
    const MxAxis& a = table.Axis(axis);
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Key(i) == key)
            return i;
    }
    return -2;
}

struct SurveyRecord
{
    int day, month, year, station, mesh;
    const char* relEffort;
    const char* species;
    const char* number;
    const char* length;
    const char* weight;
    const char* sex;
    const char* rank;
};

// The nine records (Length in mm, Weight in g).
inline const SurveyRecord kSurvey[] = {
    {1, 3, 2004, 1, 50, "100", "12", "1", "200", "80", "F", "1"},
    {1, 3, 2004, 1, 50, "100", "12", "2", "250", "300", "M", "2"},
    {1, 3, 2004, 1, 50, "100", "45", "3", "118", "45", "F", "3"},
    {1, 3, 2004, 1, 60, "100", "12", "1", "262", "210", "M", "1"},
    {1, 3, 2004, 1, 60, "100", "45", "2", "131", "40", "X", "2"},
    {15, 3, 2004, 2, 50, "50", "0", "0", "0", "0", "X", "0"},
    {2, 4, 2004, 1, 60, "200", "12", "4", "198", "360", "F", "3"},
    {2, 4, 2004, 1, 60, "200", "45", "6", "142", "170", "X", "1"},
    {2, 4, 2004, 2, 60, "200", "45", "1", "320", "500", "M", "2"},
};

class SurveyFixture : public ProjectFixture
{
public:
    SurveyFixture() : locale(QStringLiteral("en_US"))
    {
        NewProject();
        data = Table(QStringLiteral("Data"));
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"},
             {{"12", "Alpha alpha"}, {"45", "Beta beta"}});
        AppendRecords(*Table(QStringLiteral("Gear")), {"Gear Id", "Mesh Id", "Gear name", "Mesh label"},
             {{"GN", "50", "Gillnet", "50 mm"}, {"GN", "60", "Gillnet", "60 mm"}});
        KIVBinaryDataSet& ds = *data->GetDataset();
        for (const SurveyRecord& r : kSurvey) {
            ds.Append();
            ds.SetAsFloat(Field("Date"), EncodeDate(r.year, r.month, r.day));
            Set("Station", QString::number(r.station));
            Set("Species", QString::fromLatin1(r.species));
            Set("Gear", QStringLiteral("GN"));
            Set("Mesh", QString::number(r.mesh));
            Set("Relative effort", QString::fromLatin1(r.relEffort));
            Set("Duration", QStringLiteral("1"));
            Set("Setting type", QStringLiteral("0"));
            Set("Number", QString::fromLatin1(r.number));
            Set("Length", QString::fromLatin1(r.length));
            Set("Weight", QString::fromLatin1(r.weight));
            Set("Sex", QString::fromLatin1(r.sex));
            Set("Gonadal stage", QStringLiteral("-1"));
            Set("Stratum", QStringLiteral("0"));
            Set("Rank", QString::fromLatin1(r.rank));
            ds.Post();
        }
        smallFish = MxValidationQuery::Make(Db()->QueryManager(), QueryKind::Selection, nullptr);
        smallFish->SetTable(data);
        smallFish->SetCaption(QStringLiteral("Small fish"));
        smallFish->GetWhereEntry(Field("Length") - 1)->SetMax(QStringLiteral("300"));
        // Range mode: the text is made from the entries.
        smallFish->SetQueryText(QString());
        owner = std::make_unique<TStandaloneAnalysisOwner>(Project());
    }
    ~SurveyFixture()
    {
        if (analysis)
            analysis->Free();
    }

    int Field(const char* caption) const
    {
        return data->FindColumnByCaption(QString::fromLatin1(caption))->GetField();
    }
    MxCatchAnalysis* NewAnalysis()
    {
        analysis = CreateNode<MxCatchAnalysis>({.Owner = owner.get()}, owner.get());
        return analysis;
    }
    // Layout A: rows Species, columns Mesh, pages No, # N and FRQ, the query
    // connected.
    MxCatchAnalysis* LayoutA()
    {
        NewAnalysis();
        analysis->Axis(0)->SetGroupField(Field("Species"));
        analysis->Axis(1)->SetGroupField(Field("Mesh"));
        analysis->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
        analysis->Axis(2)->AddVariable(Key(vkSamples, msSum), QString(), false);
        analysis->Axis(2)->AddVariable(Key(vkFrequency, msSum), QString(), false);
        analysis->SetQuery(smallFish);
        return analysis;
    }
    // Charted by month: rows Species, columns Mesh, pages by month (March,
    // April), No on the rows flagged for a default chart.
    MxCatchAnalysis* ChartedByMonth()
    {
        NewAnalysis();
        analysis->Axis(0)->SetGroupField(Field("Species"));
        analysis->Axis(1)->SetGroupField(Field("Mesh"));
        analysis->Axis(2)->SetGroupField(Field("Date"));
        analysis->Axis(2)->SetTimeInterval(tiMonth);
        analysis->Axis(0)->AddVariable(Key(vkIndividuals, msSum), QString(), true);
        return analysis;
    }
    // The stored form of an analysis, and an analysis read from one.
    static QByteArray Saved(MxCatchAnalysis& a)
    {
        XmlDocument doc(a.GetXmlTag());
        a.Save(*doc.root());
        return doc.toByteArray();
    }
    MxCatchAnalysis* Reread(const QByteArray& xml)
    {
        XmlDocument doc = XmlDocument::parse(xml);
        return CreateNode<MxCatchAnalysis>({.Owner = owner.get(), .Node = doc.root()}, owner.get());
    }
    // The pages-axis cell of a key at the classes with those keys ("" the
    // total).
    double Cell(const MxVarId& key, const QString& row, const QString& col, int axis = 2)
    {
        MxGroupTable& t = *analysis->GetGroupTable();
        return t.CellValue(axis, IndexOf(1, col), IndexOf(0, row), -1, key);
    }
    int IndexOf(int axis, const QString& key) const
    {
        return ClassIndex(*analysis->GetGroupTable(), axis, key);
    }

    ScopedLocaleSettings locale;
    MxDBTable* data = nullptr;
    MxValidationQuery* smallFish = nullptr;
    std::unique_ptr<TStandaloneAnalysisOwner> owner;
    MxCatchAnalysis* analysis = nullptr;

private:
    void Set(const char* caption, const QString& text)
    {
        data->GetDataset()->SetFieldText(Field(caption), text);
    }
};
