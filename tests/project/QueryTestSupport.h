#pragma once

// Fixtures for the tests of queries, table functions and record walks: a
// walk display that records what a walk showed and can act at a given
// progress text, Data-table rules read from the record's own fields, and
// helpers that make queries and columns.

#include <functional>
#include <memory>

#include <QWidget>

#include "core/base/MissingValue.h"
#include "core/nodes/NodeWidgets.h"
#include "queries/DataSpooler.h"
#include "queries/ExpressionNodes.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "queries/TableExpression.h"
#include "queries/WalkUi.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryStubs.h"

// What walks showed: every status text, how often they began and ended.
// OnEvents runs whenever a walk lets the events run (with the texts so far).
struct WalkRecorder
{
    QStringList texts;
    int begun = 0;
    int ended = 0;
    int eventsProcessed = 0;
    bool silent = false;
    bool active = false;
    std::function<void()> cancel;
    std::function<void(WalkRecorder&)> onEvents;

    QString LastText() const { return texts.isEmpty() ? QString() : texts.last(); }
    void Cancel()
    {
        if (cancel)
            cancel();
    }
};

class RecordingWalkUi : public IWalkUi
{
public:
    explicit RecordingWalkUi(WalkRecorder& recorder) : m_recorder(recorder) {}
    void BeginWalk(bool silent, std::function<void()> cancel) override
    {
        ++m_recorder.begun;
        m_recorder.silent = silent;
        m_recorder.active = true;
        m_recorder.cancel = std::move(cancel);
    }
    void ShowStatus(const QString& text) override { m_recorder.texts << text; }
    void ProcessEvents() override
    {
        ++m_recorder.eventsProcessed;
        if (m_recorder.onEvents)
            m_recorder.onEvents(m_recorder);
    }
    void EndWalk() override
    {
        ++m_recorder.ended;
        m_recorder.active = false;
        m_recorder.cancel = nullptr;
    }

private:
    WalkRecorder& m_recorder;
};

// Makes every walk show itself to `walks` while it lives.
class ScopedWalkRecorder
{
public:
    ScopedWalkRecorder()
    {
        SetWalkUiFactory([this](IStatusDisplay*) -> std::unique_ptr<IWalkUi> {
            return std::make_unique<RecordingWalkUi>(walks);
        });
    }
    ~ScopedWalkRecorder() { SetWalkUiFactory({}); }
    ScopedWalkRecorder(const ScopedWalkRecorder&) = delete;
    ScopedWalkRecorder& operator=(const ScopedWalkRecorder&) = delete;

    WalkRecorder walks;
};

// The Data-table rules of the walk tests: the Mesh is unknown when its text
// is "-99", Species "0" is an empty catch, and the absolute effort is the
// record's Relative effort (NaN when its text is empty or no number).
class FieldDataSource : public TDataSourceStub
{
public:
    explicit FieldDataSource(MxDBTable& table) : m_table(table) {}

    bool IsEmptyCatch() override { return Text("Species") == QLatin1String("0"); }
    bool IsMeshKnown() override { return Text("Mesh") != QLatin1String("-99"); }
    double GetEffortValue(int index) override
    {
        if (index != 0)
            return kNaN;
        bool ok = false;
        const double value = Text("Relative effort").toDouble(&ok);
        return ok ? value : kNaN;
    }
    bool GetSumAbsEffortPerSample() override { return sumPerSample; }

    bool sumPerSample = false;

private:
    QString Text(const QString& caption)
    {
        return m_table.FindColumnByCaption(caption)->GetEditText();
    }
    MxDBTable& m_table;
};

inline MxQueryManager& QueryManagerOf(ProjectFixture& f)
{
    return *f.Db()->QueryManager();
}

// A Selection query on Table (not selected, no dialog).
inline MxValidationQuery* MakeQuery(ProjectFixture& f, IMxDBTable* table)
{
    MxValidationQuery* query =
        MxValidationQuery::Make(&QueryManagerOf(f), QueryKind::Selection, nullptr);
    query->SetTable(table);
    return query;
}

// A text-mode query on Table with Text compiled.
inline MxValidationQuery* MakeTextQuery(ProjectFixture& f, IMxDBTable* table, const QString& text)
{
    MxValidationQuery* query = MakeQuery(f, table);
    query->SetTextMode(true);
    query->SetQueryText(text);
    return query;
}

// A stored field appended to the table's file, with its column.
inline MxDBColumn* AddStoredColumn(MxDBTable& table, const QString& caption, int type, int size = 0)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    ds.AddColumn(ds.FieldCount(), caption, type, size, false, false);
    TColumnDefinition definition;
    definition.FieldName = caption;
    definition.Caption = caption;
    MxDBColumn* column = table.NewColumn(definition);
    table.RefreshColumns();
    return column;
}

// Appends records with the given texts in the fields named (by caption).
inline void AppendRecords(MxDBTable& table, const QStringList& captions,
                          const QList<QStringList>& rows)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    for (const QStringList& row : rows) {
        ds.Append();
        for (int i = 0; i < captions.size(); ++i)
            ds.SetFieldText(table.FindColumnByCaption(captions.at(i))->GetField(), row.at(i));
        ds.Post();
    }
}

// A user table "Notes" whose integer N holds 1..count and whose text S
// (size 10) holds sText(N).
inline MxDBTable* NotesTable(ProjectFixture& f, int count, const std::function<QString(int)>& sText)
{
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    AddStoredColumn(*notes, "S", ftString, 10);
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), sText(i)});
    AppendRecords(*notes, {"N", "S"}, rows);
    return notes;
}

// The values of a column (by caption) in record order.
inline QStringList ColumnTexts(MxDBTable& table, const QString& caption)
{
    QStringList values;
    table.FindColumnByCaption(caption)->AddColumnValues(values);
    return values;
}

// Evaluates a compiled text on the table's current record.
inline double EvaluateText(MxDBTable& table, const QString& text, ProjectFixture& f)
{
    std::unique_ptr<TMathExpression> tree;
    const QString error =
        CompileExpression(&f.Project()->GetExpressions(), text, tree, {}, &table, true);
    if (!error.isEmpty() || !tree)
        throw MxException(error.isEmpty() ? QStringLiteral("no tree") : error);
    return tree->Evaluate(AllColumnsMask);
}

// A query page that shows nothing and changes nothing, for tests of the
// operations that open the page (the dialog's answer is scripted): the real
// page asks its own questions when it closes.
inline void InstallBlankQueryPage()
{
    RegisterNodeFrame(PageKey::QuerySelect,
                      [](QWidget* parent, AVisibleNodeComponentImpl&) -> QWidget* { return new QWidget(parent); });
}
