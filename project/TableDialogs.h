#pragma once

// The pages and dialogs that a table's commands show but that other parts
// of the program draw: the ui library that brings one registers it here,
// in the style of MxDBManager::SetAddTableDialog, e.g.
//   MxDBTable::Dialogs().SortPage = [](MxDBTable& table, TSortInfo& request,
//                                      const QString& caption) { ... return ok; };
// Until a hook is registered its command stays unhandled, so the action
// manager shows it disabled; from then on the table enables it by its own
// rule.  A model library never links a ui library: the hooks take model
// objects and answer plain values.

#include <functional>

#include <QString>

class AMxDBManager;
class IMxDBTable;
class MxDBColumn;
class MxDBTable;
class QWidget;
class TView;
struct TSortInfo;

// How a text import into a table starts (the text import settings take
// it before the wizard runs): the source's last line (-1: the end), the
// insert mode (1: after a record) and the record after which the imported
// records go.
struct TTextImportStart
{
    int SourceTo = -1;
    int Mode = 1;
    int AtRecord = 0;
};

// The operations of the find page: none (find only), delete, replace.
enum class TFindOperation { None, Delete, Replace };

struct TTableDialogs
{
    // The sort page in a dialog with that caption; true on OK (the page
    // has then filled the request).
    std::function<bool(MxDBTable& table, TSortInfo& request, const QString& caption)> SortPage;
    // The add-column page for a new column in a dialog with that caption;
    // true on OK (the page has then named the column, set its expression
    // and appended its stored field).
    std::function<bool(MxDBTable& table, MxDBColumn& column, const QString& caption)> AddColumnPage;
    // The go-to-record dialog.
    std::function<void(MxDBTable& table)> GotoRecord;
    // The find page, with the operation it offers.
    std::function<void(MxDBTable& table, TFindOperation operation)> FindRecords;
    // The insert-record dialog.
    std::function<void(MxDBTable& table)> InsertRecord;
    // The data-entry form (MarkRedCode is off meanwhile).
    std::function<void(MxDBTable& table)> DataEntry;
    // The record-range dialog that deletes records.
    std::function<void(MxDBTable& table)> DeleteTableRecords;
    // The record-range dialog that prints the grid's columns of a range of
    // records (after the print dialog); true when it printed.
    std::function<bool(TView& view, MxDBTable& table, QWidget* grid)> PrintRecords;
    // The text import wizard over the table's import settings, which take
    // Start first.
    std::function<void(MxDBTable& table, const TTextImportStart& start)> TextImport;
    // The length-weight check of the Data table; Estimate fills in missing
    // weights instead.
    std::function<void(MxDBTable& table, bool estimate)> LengthWeightCheck;
    // The expression builder on Text (in and out) for Table's columns;
    // true on OK.  Pages call it.
    std::function<bool(QWidget* owner, QString& text, AMxDBManager* database, IMxDBTable* table)>
        ExpressionBuilder;
};
