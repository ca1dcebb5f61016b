#pragma once

// The arithmetic of the data-entry form, its options dialog and the go-to,
// find and insert pages, kept apart from their widgets so that it is
// tested headless.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class IMxDBTable;
class MxDBTable;

// --- Entry form ---------------------------------------------------------------

// Row position p -> field index (0 = field 1): p itself when p <= 0 or the
// punch order is empty; otherwise the column whose field name is punch
// entry p, or p when no column has that name.
QList<int> EntryRowMap(MxDBTable& table);

// Which text a field stores when the form appends or applies a record.
// Appending (the New-record column is edited): the typed text, or when it
// is empty the record's edit text (the previous record's value carries
// forward).  Editing in place: the cell shows the display text, which may
// round, so an untouched cell stores the record's own edit text and a
// changed one what was typed.
QString EntryValueToStore(bool appending, const QString& cellText, const QString& shownText,
                          const QString& editText);

// The record a typed value is checked against: the values of the fields in
// field order without the calculated ones (field 1 always comes first),
// from RecordTexts (per field index) overridden by every non-empty Typed
// text (per field index).
QStringList EntryValidationContext(MxDBTable& table, const QStringList& recordTexts,
                                   const QStringList& typed);

// --- Options dialog -------------------------------------------------------------

// An entry of the punch list: the column's caption, checked when it is an
// active entry field.
struct TPunchItem
{
    QString Caption;
    bool Checked = false;
};

// The list the options dialog shows: the columns that are not calculated,
// by punch position.  A table without a punch order gets one (every field
// name in field order) and lists its columns in field order.
QList<TPunchItem> PunchListItems(MxDBTable& table);
// The list that Reset shows: the columns that are not calculated in field
// order.
QList<TPunchItem> DefaultPunchListItems(MxDBTable& table);
// What OK stores from the list: the Entries mask starts from 0; with a
// punch order it is rebuilt (a calculated field keeps its own name at its
// own position, every other position takes the field name of the column
// captioned by the next list item); then bit n is set for each field n
// whose list item is checked.
void ApplyPunchList(MxDBTable& table, const QList<TPunchItem>& items);

// --- Go to, find, insert ----------------------------------------------------------

// The record number a key gives in a record-number edit: Up -1, Down +1,
// Page Up / Page Down by a page, Ctrl+Home the first, Ctrl+End the last
// record, kept within 1..count; nothing for any other key (Home and End
// without Ctrl included).
std::optional<int> RecordNumberForKey(int key, bool ctrl, int current, int page, int count);

// The count-matches summary of the find page.
QString MatchSummaryText(int first, int last, int lowestHit, int highestHit, int hits);

// The value an inserted record's field gets: the New text, else Default.
QString InsertedValue(const QString& newText, const QString& defaultText);
