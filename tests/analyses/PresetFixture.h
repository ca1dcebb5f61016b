#pragma once

// A project with three species and one gillnet mesh whose Data records a
// test adds as it needs, and the preset kinds made under a stand-in for the
// analysis collection.

#include <memory>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "analyses/StandaloneAnalysisOwner.h"
#include "charts/table/GroupTable.h"
#include "core/base/LocaleSettings.h"
#include "core/text/DateTime.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryTestSupport.h"

class PresetFixture : public ProjectFixture
{
public:
    PresetFixture() : locale(QStringLiteral("en_US"))
    {
        NewProject();
        data = Table(QStringLiteral("Data"));
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"},
                      {{"1", "Alpha"}, {"2", "Beta"}, {"3", "Gamma"}});
        AppendRecords(*Table(QStringLiteral("Gear")), {"Gear Id", "Mesh Id", "Gear name", "Mesh label"},
                      {{"GN", "50", "Gillnet", "50 mm"}});
        owner = std::make_unique<TStandaloneAnalysisOwner>(Project());
    }
    ~PresetFixture()
    {
        if (analysis)
            analysis->Free();
    }

    // Catch records {Station, Species, Number, Weight (g), Duration[,
    // Date yyyy-mm-dd[, Gear, Mesh]]}: one sample per station (a sample's
    // records follow each other), relative effort at its standard (100),
    // 1 March 2004 and gillnet GN 50 unless given.
    void AddCatch(const QList<QStringList>& rows)
    {
        const QStringList fixed = {"Gear", "Mesh", "Relative effort", "Setting type", "Rank",
                                   "Stratum", "Gonadal stage", "Sex", "Length"};
        const QStringList fixedValues = {"GN", "50", "100", "0", "0", "0", "-1", "X", "100"};
        const QStringList given = {"Station", "Species", "Number", "Weight", "Duration"};
        KIVBinaryDataSet& ds = *data->GetDataset();
        for (const QStringList& row : rows) {
            ds.Append();
            for (int i = 0; i < given.size(); ++i)
                ds.SetFieldText(Field(given.at(i)), row.at(i));
            for (int i = 0; i < fixed.size(); ++i)
                ds.SetFieldText(Field(fixed.at(i)), fixedValues.at(i));
            ds.SetFieldText(Field("Gear"), row.value(6, QStringLiteral("GN")));
            ds.SetFieldText(Field("Mesh"), row.value(7, QStringLiteral("50")));
            const QDate date = QDate::fromString(row.value(5, QStringLiteral("2004-03-01")), Qt::ISODate);
            ds.SetAsFloat(Field(QStringLiteral("Date")), EncodeDate(date.year(), date.month(), date.day()));
            ds.Post();
        }
    }

    template <class T>
    T* New()
    {
        auto* made = CreateNode<T>({.Owner = owner.get()}, owner.get());
        analysis = made;
        return made;
    }

    int Field(const QString& caption) const { return data->FindColumnByCaption(caption)->GetField(); }
    int Field(const char* caption) const { return Field(QString::fromLatin1(caption)); }
    MxGroupTable& Summary() const { return *analysis->GetGroupTable(); }
    // The keys of the rows in their order.
    QStringList RowKeys() const
    {
        QStringList keys;
        const MxAxis& rows = analysis->GetGroupTable()->Axis(0);
        for (int i = 0; i < rows.Count(); ++i)
            keys << rows.Key(i);
        return keys;
    }
    // Variable Index of the columns at the row with that key ("" the total).
    double ColumnValue(int index, const QString& rowKey) const
    {
        const MxAxis& rows = analysis->GetGroupTable()->Axis(0);
        int row = -1;
        for (int i = 0; !rowKey.isEmpty() && i < rows.Count(); ++i)
            if (rows.Key(i) == rowKey)
                row = i;
        return analysis->GetGroupTable()->CellValue(1, -1, row, -1, analysis->Axis(1)->Variable(index)->VarId());
    }

    ScopedLocaleSettings locale;
    MxDBTable* data = nullptr;
    std::unique_ptr<TStandaloneAnalysisOwner> owner;
    MxCatchAnalysis* analysis = nullptr;
};
