#pragma once

// Fixtures of the import tests: a project whose Data table holds ten
// records, the text import settings of a table set as a user sets them in
// the wizard, and the records read back as texts.

#include <QDateTime>

#include "core/base/LocaleSettings.h"
#include "project/TableImport.h"
#include "project/TextImport.h"
#include "project/TextImportWizardProvider.h"
#include "tests/project/QueryTestSupport.h"

// The log's clock pinned to 28 March 2026, 14:05:09, while it lives.
class ScopedImportClock
{
public:
    ScopedImportClock()
    {
        SetImportClock([] { return QDateTime(QDate(2026, 3, 28), QTime(14, 5, 9)); });
    }
    ~ScopedImportClock() { SetImportClock(nullptr); }
};

// The text of a field (by caption) of record RecNo, as the column shows it.
inline QString RecordFieldText(MxDBTable& table, int recNo, const QString& caption)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    ds.SetRecNo(recNo);
    return ds.GetFieldText(table.FindColumnByCaption(caption)->GetField());
}

// The texts of the named fields of every record, one line per record
// joined with "|".
inline QStringList TableRows(MxDBTable& table, const QStringList& captions)
{
    QStringList rows;
    KIVBinaryDataSet& ds = *table.GetDataset();
    for (int r = 1; r <= ds.RecordCount(); ++r) {
        QStringList cells;
        for (const QString& caption : captions)
            cells << RecordFieldText(table, r, caption);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Maps source columns to fields by caption (source column c + 1 for the
// c-th caption; an empty caption skips a source column) and includes them.
inline MxTextImportWizardProvider& MapColumns(MxDBTable& table, const QStringList& captions)
{
    MxTextImportWizardProvider& p = table.TextImport();
    p.SetTable(&table);
    for (FieldMapEntry& entry : p.GetFieldMap())
        entry = FieldMapEntry{};
    for (int c = 0; c < captions.size(); ++c) {
        if (captions.at(c).isEmpty())
            continue;
        const int field = table.FindColumnByCaption(captions.at(c))->GetField();
        FieldMapEntry& entry = p.GetFieldMap()[field - 2];
        entry.Included = true;
        entry.MapCode = c + 1;
    }
    return p;
}

// Settings of a run as the import command prepares them.
inline void PrepareRun(MxTextImportWizardProvider& p, int mode, int atRecord)
{
    TTableImport& t = p.GetTableImport();
    t.Mode = mode;
    t.AtRecord = atRecord;
    t.InitialAtRecord = atRecord;
    t.SourceRange.To = -1;
}
