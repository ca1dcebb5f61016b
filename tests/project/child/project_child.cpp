// A second program on a project, for the tests that need one: it holds a
// project open, or runs one rewrite of it and may be killed at a chosen
// step of the store's file layer (see ScopedCrashPoint).
//
//     project_child hold <project>            prints "open", waits for the end of stdin
//     project_child <op> <project> <step> [<new project>]
//
// op is sort, pack (of the records marked deleted; record 0 must be one),
// save, saveas, export (of the Data records whose first number field is
// below 3,000 to a new table file, the last argument), or an import of
// the project folder's "source.txt" (one
// value a line, into the Data table's first number field) in a mode:
// import-replace, import-insert (after record 50,000), import-append,
// import-overwrite (from the 5,000th record before the end on, so that it
// writes over records and appends) or import-merge (overwriting keys);
// step 0 runs to the end and prints the steps taken ("steps <n>"); a step
// "p<n>" stops the program (SIGSTOP) at step n instead of killing it, for
// a test to do at that moment what a second program would do, and to let
// it go on (SIGCONT).

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <iostream>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "core/base/MessageService.h"
#include "core/files/FileLayerFaults.h"
#include "core/store/BinaryTableFile.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "queries/TableExport.h"
#include "project/TableImport.h"
#include "project/TextImport.h"
#include "project/TextImportWizardProvider.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// Questions answered No, but for writing over a file, boxes acknowledged, the
// save prompt given the new project's name.
class ChildMessages : public SilentMessageService
{
public:
    explicit ChildMessages(QString target) : m_target(std::move(target)) {}
    std::optional<QString> saveFile(const FilePrompt&) override { return m_target; }
    MsgAnswer ask(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) override
    {
        if (text.contains(QLatin1String(" allready exists. Do you want to ")))
            return buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
        return SilentMessageService::ask(kind, text, buttons, caption);
    }

private:
    QString m_target;
};

// The import of the child's ops: the source's one column into field
// KeyField of the Data table.
void ImportSource(MxDBTable& data, const QString& source, int mode, int atRecord)
{
    MxTextImportWizardProvider& p = data.TextImport();
    p.SetTable(&data);
    for (FieldMapEntry& entry : p.GetFieldMap())
        entry = FieldMapEntry{};
    FieldMapEntry& key = p.GetFieldMap()[KeyField(*data.GetDataset()) - 2];
    key.Included = true;
    key.MapCode = 1;
    p.SetUseClipboard(false);
    p.SetFileName(source);
    TTableImport& t = p.GetTableImport();
    t.Mode = mode;
    t.AtRecord = t.InitialAtRecord = atRecord;
    t.SourceRange.To = -1;
    TextToTableImportHelper helper(p);
    helper.RunImport(false);
}

// Stops the program at the n-th step of the file layer from now on.
class PauseAtStep : public IFileStepWatcher
{
public:
    explicit PauseAtStep(qint64 at) : m_at(at) {}
    void Step(FileStep, const QString&, const QString&) override
    {
        if (++m_steps == m_at)
            ::raise(SIGSTOP);
    }

private:
    qint64 m_at;
    qint64 m_steps = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString op = args[1];
    const QString project = args[2];
    const QString stepArg = args.value(3);
    const bool pause = stepArg.startsWith(QLatin1Char('p'));
    const qint64 step = (pause ? stepArg.mid(1) : stepArg).toLongLong();
    ChildMessages messages(args.size() > 4 ? args[4] : QString());
    MessageService::install(&messages);
    auto shell = std::make_unique<FakeShell>();
    FakeShell* fake = shell.get();
    TMorvexSession session(std::move(shell));
    fake->session = &session;
    session.LoadFile(project);
    if (!session.IsOpen())
        return 3;
    if (op == QLatin1String("hold")) {
        std::cout << (session.IsReadOnly() ? "read-only" : "open") << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        session.ReleaseProject();
        return 0;
    }
    KIVBinaryDataSet& data = *session.Project()->Database()->DataTable()->GetDataset();
    {
        ScopedCrashPoint crash(pause ? 0 : step);
        PauseAtStep pauseAt(pause ? step : 0);
        ScopedFileStepWatcher watch(pauseAt);
        if (op == QLatin1String("sort")) {
            data.SortRecords({KeyField(data)}, true, 1, static_cast<int>(data.RecordCount()));
        } else if (op == QLatin1String("pack")) {
            // The records marked deleted are dropped.
            data.SetDirectMode(true);
            data.DirectGoto(0);
            data.DirectMarkDeleted();
            data.SetDirectMode(false);
        } else if (op == QLatin1String("save")) {
            if (!session.SaveProjectFile())
                return 4;
        } else if (op == QLatin1String("saveas")) {
            if (!session.SaveAs())
                return 4;
        } else if (op == QLatin1String("export")) {
            MxQueryManager& manager = *session.Project()->Database()->QueryManager();
            MxValidationQuery* query = MxValidationQuery::Make(&manager, QueryKind::Selection, nullptr);
            query->SetTable(session.Project()->Database()->DataTable());
            query->SetTextMode(true);
            query->SetQueryText(QStringLiteral("Field('") + data.FieldDef(KeyField(data)).Name +
                                QStringLiteral("') < 3000"));
            ExportToMorvexHandler handler(&manager, query, args.value(4));
            handler.Run(true);
            handler.Finish();
        } else if (op.startsWith(QLatin1String("import-"))) {
            const int count = static_cast<int>(data.RecordCount());
            const struct
            {
                const char* name;
                int mode;
                int atRecord;
            } imports[] = {{"import-replace", TTableImport::ReplaceAll, 0},
                           {"import-insert", TTableImport::Insert, 50000},
                           {"import-append", TTableImport::Append, count},
                           {"import-overwrite", TTableImport::Overwrite, count - 5000},
                           {"import-merge", TTableImport::MergeOverwriteKeys, 0}};
            const auto found = std::find_if(std::begin(imports), std::end(imports),
                                            [&](const auto& i) { return op == QLatin1String(i.name); });
            if (found == std::end(imports))
                return 2;
            MxDBTable& table = *session.Project()->Database()->DataTable();
            ImportSource(table, QFileInfo(project).dir().filePath(QStringLiteral("source.txt")), found->mode,
                         found->atRecord);
        } else {
            return 2;
        }
        std::cout << "steps " << ScopedCrashPoint::Steps() << std::endl;
    }
    session.ReleaseProject();
    return 0;
}
