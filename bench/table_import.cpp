// Text import against what it must not fall far behind.
//
// Append: 100,000 TAB lines of the Data table's fields appended to an empty
// Data table by the import, and by a hand loop in the same run that splits
// the same bytes, converts the same fields and appends through the data set
// (the import should reach at least a third of the hand loop's records per
// second: hand time / import time >= 0.33).
//
// Insert: 10,000 lines, 100 of them failing, inserted after record 1 of a
// 100,000-record Data table, against one copy of that table file (the
// import should take at most 4 copies: a fixed number of file rewrites,
// never one per record).

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/DataBenchFile.h"
#include "core/base/MessageService.h"
#include "core/store/BinaryDataSet.h"
#include "core/store/KIVBinaryDataSet.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/TableImport.h"
#include "project/TextImport.h"
#include "project/TextImportWizardProvider.h"

namespace {

constexpr int kAppendLines = 100000;
constexpr int kTableRecords = 100000;
constexpr int kInsertLines = 10000;
constexpr int kFailingLines = 100;

// A new project in a folder of its own; its Data table maps source column
// c to the field of values index c (every field but Rec No).
struct TImportProject
{
    TImportProject()
    {
        project = MxProject::Make(&owner, nullptr, dir.filePath("Bench.mx2"));
        data = project->Database()->DataTable();
        KIVBinaryDataSet& ds = *data->GetDataset();
        fields = ds.FieldCount() - 1;
        MxTextImportWizardProvider& p = data->TextImport();
        p.SetTable(data);
        for (int i = 0; i < p.GetFieldMap().size(); ++i) {
            p.GetFieldMap()[i] = FieldMapEntry{};
            p.GetFieldMap()[i].Included = true;
            p.GetFieldMap()[i].MapCode = i + 1;
        }
        p.SetUseClipboard(false);
        p.SetDelimiter('\t');
        p.SetDecimalSep('.');
        p.SetDateSep('/');
        p.SetDateFormat(0);  // month, day, year
        p.SetFileName(dir.filePath("source.txt"));
    }

    // One TAB line of every field, by its type; Failing gives Weight a text
    // that is no number.
    QByteArray Line(int r, bool failing) const
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        const int weight = data->FindColumnByCaption("Weight")->GetField();
        QByteArray line;
        for (int f = 2; f <= ds.FieldCount(); ++f) {
            if (f > 2)
                line += '\t';
            const TFieldDef& def = ds.FieldDef(f);
            if (failing && f == weight)
                line += "x";
            else if (def.DataType == ftDate)
                line += "3/28/2008";
            else if (def.DataType == ftFloat)
                line += QByteArray::number(10 + r % 400) + ".5";
            else if (def.DataType == ftString)
                line += "PERCH";
            else if (def.DataType == ftBoolean)
                line += "True";
            else
                line += QByteArray::number(1 + r % 90);
        }
        return line + '\n';
    }

    QByteArray Text(int lines, int failingEvery) const
    {
        QByteArray text;
        for (int r = 0; r < lines; ++r)
            text += Line(r, failingEvery > 0 && r % failingEvery == failingEvery - 1);
        return text;
    }

    void Import(int mode, int atRecord)
    {
        TTableImport& t = data->TextImport().GetTableImport();
        t.Mode = mode;
        t.AtRecord = atRecord;
        t.InitialAtRecord = atRecord;
        t.SourceRange.From = 1;
        t.SourceRange.To = -1;
        TextToTableImportHelper helper(data->TextImport());
        helper.RunImport(false);
    }

    QTemporaryDir dir;
    QObject owner;
    MxProject* project = nullptr;
    MxDBTable* data = nullptr;
    int fields = 0;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void EmptyData(TImportProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    ds.SetDirectMode(true);
    ds.DirectGoto(0);
    ds.DirectDeleteRecords(ds.RecordCount());
    ds.SetDirectMode(false);
}

void BM_ImportAppend(benchmark::State& state)
{
    TImportProject p;
    WriteFile(p.data->TextImport().GetFileName(), p.Text(kAppendLines, 0));
    for (auto _ : state) {
        state.PauseTiming();
        EmptyData(p);
        state.ResumeTiming();
        p.Import(TTableImport::Append, 0);
    }
    if (p.data->GetDataset()->RecordCount() != kAppendLines)
        state.SkipWithError("the import did not append every line");
    state.SetItemsProcessed(state.iterations() * kAppendLines);
}

// The same bytes read from the file, split at TAB and line feed, each field
// converted by its type and appended through the data set.
void BM_HandAppend(benchmark::State& state)
{
    TImportProject p;
    const QString source = p.data->TextImport().GetFileName();
    WriteFile(source, p.Text(kAppendLines, 0));
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyData(p);
        state.ResumeTiming();
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        TBulkAppend block(ds);
        for (const QByteArray& line : text.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> tokens = line.split('\t');
            ds.Append();
            for (int i = 0; i < tokens.size(); ++i) {
                const int f = i + 2;
                const QString token = QString::fromLatin1(tokens.at(i));
                const int type = ds.FieldDef(f).DataType;
                if (type == ftDate)
                    ds.SetFieldText(f, QDate::fromString(token, "M/d/yyyy").toString("M/d/yyyy"));
                else if (type == ftFloat)
                    ds.SetFieldText(f, QString::number(token.toDouble()));
                else
                    ds.SetFieldText(f, token);
            }
            ds.Post();
        }
        block.Commit();
    }
    if (ds.RecordCount() != kAppendLines)
        state.SkipWithError("the hand loop did not append every line");
    state.SetItemsProcessed(state.iterations() * kAppendLines);
}

// The 100,000-record table of the insert, built once; every run starts
// from a copy of it.
struct TInsertProject : TImportProject
{
    TInsertProject()
    {
        WriteFile(data->TextImport().GetFileName(), Text(kTableRecords, 0));
        Import(TTableImport::Append, 0);
        master = dir.filePath("master.bds");
        QFile::copy(data->GetDataset()->FileName, master);
        WriteFile(data->TextImport().GetFileName(), Text(kInsertLines, kInsertLines / kFailingLines));
    }
    void Restore()
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.Close();
        QFile::remove(ds.FileName);
        QFile::copy(master, ds.FileName);
        ds.Open();
    }
    QString master;
};

// Freed by main while the application still runs.
std::unique_ptr<TInsertProject>& InsertProjectSlot()
{
    static std::unique_ptr<TInsertProject> project;
    return project;
}

TInsertProject& InsertProject()
{
    if (!InsertProjectSlot())
        InsertProjectSlot() = std::make_unique<TInsertProject>();
    return *InsertProjectSlot();
}

void BM_ImportInsert(benchmark::State& state)
{
    TInsertProject& p = InsertProject();
    for (auto _ : state) {
        state.PauseTiming();
        p.Restore();
        state.ResumeTiming();
        p.Import(TTableImport::Insert, 1);
    }
    if (p.data->GetDataset()->RecordCount() != kTableRecords + kInsertLines - kFailingLines)
        state.SkipWithError("the insert did not keep exactly the good lines");
}

void BM_CopyTableFile(benchmark::State& state)
{
    TInsertProject& p = InsertProject();
    p.Restore();
    const QString copy = p.dir.filePath("copy.bds");
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(p.master, copy))
            state.SkipWithError("cannot copy the table file");
    }
}

}  // namespace

BENCHMARK(BM_ImportAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HandAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportInsert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyTableFile)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    TDataBenchRun run;
    run.interleavedRepetitions = 3;
    run.report = [](const MedianReporter& reporter) {
        const auto& ms = reporter.milliseconds;
        if (ms.count("BM_ImportAppend") && ms.count("BM_HandAppend"))
            std::printf("append: import speed / hand loop speed = %.2f (at least 0.33)\n",
                        ms.at("BM_HandAppend") / ms.at("BM_ImportAppend"));
        if (ms.count("BM_ImportInsert") && ms.count("BM_CopyTableFile"))
            std::printf("insert: import time / one table file copy = %.2f (at most 4)\n",
                        ms.at("BM_ImportInsert") / ms.at("BM_CopyTableFile"));
        return 0;
    };
    run.freeFiles = [] { InsertProjectSlot().reset(); };
    return RunDataBenchmarks(argc, argv, run);
}
