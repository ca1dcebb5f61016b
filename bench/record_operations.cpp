// The query manager's record operations over 1,000,000 Data records with
// the query "(AutoNumber mod 10) = 0": the delete (counting pass, question
// answered OK, real pass and the one pack) and a text export (Tab, header
// line), against the silent CountHits of the same query as the baseline.
// The delete should stay within 3 times and the export within 2 times the
// baseline; the exported file must equal the one a hand loop over direct
// mode writes.
#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include "bench/WalkBenchProject.h"
#include "core/base/MessageService.h"
#include "queries/DataSpooler.h"
#include "queries/ExportProperties.h"
#include "queries/QueryHandlers.h"
#include "queries/RecordWrites.h"
#include "queries/TableExport.h"

namespace {

const char* const kEveryTenth = "(AutoNumber mod 10) = 0";
constexpr qint64 kRecords = kDataBenchRecords;

struct WalkBenchProject : TQueryBenchProject
{
    WalkBenchProject() : TQueryBenchProject(kEveryTenth) {}
};

WalkBenchProject& BenchProject()
{
    return SharedBenchProject<WalkBenchProject>();
}

// Answers every question OK and every save prompt with the export's path.
class BenchMessages : public MessageService
{
public:
    MsgAnswer ask(MsgKind, const QString&, MsgButtons buttons, const QString&) override
    {
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesCancel ? MsgAnswer::Yes
                                                                                 : MsgAnswer::Ok;
    }
    std::optional<QString> openFile(const FilePrompt&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FilePrompt&) override { return exportPath; }
    QString exportPath;
};

BenchMessages* g_messages = nullptr;

MxValidationQuery& EveryTenth(WalkBenchProject& p)
{
    p.query->SetQueryText(QString::fromLatin1(kEveryTenth));
    return *p.query;
}

// The text a hand loop writes: the header of every field, then each tenth
// record's edit texts.
QByteArray HandExport(WalkBenchProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    const int fields = ds.FieldCount();
    QString text;
    for (int fieldNo = 1; fieldNo <= fields; ++fieldNo) {
        IMxDBColumn* column = p.data->GetColumnByFieldNo(fieldNo);
        text += ExportValueText(column ? column->GetCaption() : ds.FieldDef(fieldNo).Name, true,
                                fieldNo == fields, QChar(9));
    }
    ds.SetDirectMode(true);
    for (qint64 i = 9; i < ds.RecordCount(); i += 10) {
        ds.DirectGoto(i);
        for (int fieldNo = 1; fieldNo <= fields; ++fieldNo)
            text += ExportValueText(FieldEditText(*p.data, fieldNo), ds.FieldDef(fieldNo).DataType == ftString,
                                    fieldNo == fields, QChar(9));
    }
    ds.SetDirectMode(false);
    return text.toUtf8();
}

}  // namespace

static void BM_CountHitsBaseline(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    EveryTenth(p);
    int hits = 0;
    for (auto _ : state)
        hits = p.data->Spooler()->CountHits();
    state.counters["hits"] = hits;
}
BENCHMARK(BM_CountHitsBaseline)->Unit(benchmark::kMillisecond);

static void BM_DeleteRecords(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    const QString file = ds.FileName;
    const QString pristine = p.dir.filePath("pristine.bds");
    QFile::remove(pristine);
    QFile::copy(file, pristine);
    for (auto _ : state) {
        state.PauseTiming();
        ds.Close();
        QFile::remove(file);
        QFile::copy(pristine, file);
        ds.Open();
        MxValidationQuery& query = EveryTenth(p);
        state.ResumeTiming();
        p.project->Database()->QueryManager()->DeleteRecords(&query, true);
    }
    if (ds.RecordCount() != kRecords - kRecords / 10)
        state.SkipWithError("the delete removed another number of records");
    ds.Close();
    QFile::remove(file);
    QFile::copy(pristine, file);
    ds.Open();
}
BENCHMARK(BM_DeleteRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_TextExport(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    TQueryHandlerDialogs& dialogs = QueryHandlerDialogs();
    dialogs.ChooseFormat = [](TChooseExternalFormatProperties& format) {
        format.Destination = static_cast<int>(ExportDestination::Text);
        return true;
    };
    dialogs.TextExportProperties = [](TExportTableToAsciiProperties&) { return false; };
    dialogs.QueryPage = [](IMxQuery&, const QString&) { return true; };
    g_messages->exportPath = p.dir.filePath("export.txt");
    MxValidationQuery& query = EveryTenth(p);
    for (auto _ : state)
        RunTableExport(*p.project->Database()->QueryManager(), query, true);
    QFile exported(g_messages->exportPath);
    exported.open(QIODevice::ReadOnly);
    if (exported.readAll() != HandExport(p))
        state.SkipWithError("the export and the hand loop wrote other files");
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchMessages messages;
    g_messages = &messages;
    return RunDataBenchmarks(argc, argv, &messages);
}
