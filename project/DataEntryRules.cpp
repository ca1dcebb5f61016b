/*
 * Works out which field stands in each row of the entry form, which text is stored and checked,
 * and how the punch list is read and written. The functions keep no state of their own: the punch
 * order and the entries mask live in the table. PunchListItems reads both for the options dialog
 * and ApplyPunchList writes them back, after which EntryRowMap follows the new order. Positions
 * and columns count from 0, fields from 1, so column i is field i + 1 and bit i + 1 of the mask.
 */
#include "project/DataEntryRules.h"

#include <QtCore/qnamespace.h>

#include "core/numerics/Round.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/StrUtils.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"

namespace {

// A table without a dataset counts as having no fields, so the loops built on this give empty
// lists.
int FieldCount(MxDBTable& table)
{
    KIVBinaryDataSet* dataset = table.GetDataset();
    return dataset ? dataset->FieldCount() : 0;
}

// The column of field index i (field i + 1); nullptr when there is none.
MxDBColumn* ColumnOfField(MxDBTable& table, int index)
{
    return index >= 0 && index < table.GetColumnCount() ? table.ColumnAt(index) : nullptr;
}

bool IsCalculatedField(MxDBTable& table, int index)
{
    MxDBColumn* column = ColumnOfField(table, index);
    return column && column->IsCalculated();
}

// Compares names exactly, case included, and returns the first match. The -1 for an unknown name
// is safe to hand to ColumnOfField, which answers null.
int ColumnIndexByFieldName(MxDBTable& table, const QString& name)
{
    for (int i = 0; i < table.GetColumnCount(); ++i)
        if (table.ColumnAt(i)->GetFieldName() == name)
            return i;
    return -1;
}

// The range test comes first because shifting a 64-bit value by 64 or more, or by a negative
// amount, is undefined.
bool EntryBit(qint64 mask, int fieldNo)
{
    return fieldNo >= 0 && fieldNo < 64 && (mask >> fieldNo) & 1;
}

}  // namespace

QList<int> EntryRowMap(MxDBTable& table)
{
    const QStringList& punch = table.GetPunchOrder();
    QList<int> map;
    const int count = FieldCount(table);
    for (int p = 0; p < count; ++p) {
        if (p <= 0 || punch.isEmpty()) {
            map.append(p);
            continue;
        }
        // A punch order shorter than the record gives an empty name here, which normally matches
        // no column, so the row falls back to its own position.
        const int found = ColumnIndexByFieldName(table, punch.value(p));
        map.append(found >= 0 ? found : p);
    }
    return map;
}

QString EntryValueToStore(bool appending, const QString& cellText, const QString& shownText,
                          const QString& editText)
{
    if (appending)
        return cellText.isEmpty() ? editText : cellText;
    // Stored text 12.3456 shown as 12.35: leaving the cell alone stores 12.3456, while typing 12.4
    // stores 12.4.
    return cellText == shownText ? editText : cellText;
}

QStringList EntryValidationContext(MxDBTable& table, const QStringList& recordTexts,
                                   const QStringList& typed)
{
    QStringList values;
    const int count = FieldCount(table);
    for (int i = 0; i < count; ++i) {
        // Skipped fields leave no gap: with field 2 calculated, the value of field 3 lands at
        // index 1.
        if (i > 0 && IsCalculatedField(table, i))
            continue;
        const QString text = typed.value(i);
        values.append(text.isEmpty() ? recordTexts.value(i) : text);
    }
    return values;
}

QList<TPunchItem> DefaultPunchListItems(MxDBTable& table)
{
    QList<TPunchItem> items;
    const qint64 mask = table.GetEntriesMask();
    for (int i = 0; i < table.GetColumnCount(); ++i) {
        MxDBColumn* column = table.ColumnAt(i);
        if (!column->IsCalculated())
            items.append({column->GetCaption(), EntryBit(mask, i + 1)});
    }
    return items;
}

QList<TPunchItem> PunchListItems(MxDBTable& table)
{
    KIVStringList& punch = table.GetPunchOrder();
    // Not a pure query: the punch order is obtained by reference, so filling it changes the table
    // as soon as the list is asked for.
    if (punch.isEmpty()) {
        for (int i = 0; i < table.GetColumnCount(); ++i)
            punch.append(table.ColumnAt(i)->GetFieldName());
        return DefaultPunchListItems(table);
    }
    QList<TPunchItem> items;
    const qint64 mask = table.GetEntriesMask();
    for (int p = 0; p < table.GetColumnCount(); ++p) {
        // A name that no longer matches a column gives -1 and drops out of the list; positions
        // past the end of the order use the column at that position.
        const int index = p < punch.size() ? ColumnIndexByFieldName(table, punch.at(p)) : p;
        MxDBColumn* column = ColumnOfField(table, index);
        if (!column || column->IsCalculated())
            continue;
        items.append({column->GetCaption(), EntryBit(mask, index + 1)});
    }
    return items;
}

void ApplyPunchList(MxDBTable& table, const QList<TPunchItem>& items)
{
    qint64 mask = 0;
    KIVStringList& punch = table.GetPunchOrder();
    if (!punch.isEmpty()) {
        QStringList rebuilt;
        int next = 0;
        for (int i = 0; i < table.GetColumnCount(); ++i) {
            // Calculated columns use up no list item. For columns A, B, a calculated S and C, the
            // items A, C, B give the order A, C, S, B.
            MxDBColumn* column = table.ColumnAt(i);
            if (column->IsCalculated()) {
                rebuilt.append(column->GetFieldName());
                continue;
            }
            const QString caption = next < items.size() ? items.at(next++).Caption : QString();
            IMxDBColumn* named = caption.isEmpty() ? nullptr : table.FindColumnByCaption(caption);
            rebuilt.append(named ? named->GetFieldName() : column->GetFieldName());
        }
        table.SetPunchOrder(rebuilt);
    }
    // The mask goes by column, not by list position: if C in the fourth column is the one checked,
    // bit 4 is set and the mask is 16.
    for (int i = 0; i < table.GetColumnCount() && i + 1 < 64; ++i) {
        MxDBColumn* column = table.ColumnAt(i);
        if (column->IsCalculated())
            continue;
        for (const TPunchItem& item : items)
            if (item.Caption == column->GetCaption() && item.Checked)
                mask |= qint64(1) << (i + 1);
    }
    table.SetEntriesMask(mask);
}

std::optional<int> RecordNumberForKey(int key, bool ctrl, int current, int page, int count)
{
    int target = current;
    switch (key) {
    case Qt::Key_Up: target = current - 1; break;
    case Qt::Key_Down: target = current + 1; break;
    case Qt::Key_PageUp: target = current - page; break;
    case Qt::Key_PageDown: target = current + page; break;
    case Qt::Key_Home:
        if (!ctrl)
            return std::nullopt;
        target = 1;
        break;
    case Qt::Key_End:
        if (!ctrl)
            return std::nullopt;
        target = count;
        break;
    default: return std::nullopt;
    }
    // With 12 records, a page of 10 and record 5 current, Page Down aims at 15 and gives 12, Page
    // Up aims at -5 and gives 1. An empty table gives 1.
    return std::max(1, std::min(target, std::max(1, count)));
}

QString MatchSummaryText(int first, int last, int lowestHit, int highestHit, int hits)
{
    // Hits are positions from 0, shown from 1. Lowest 4, highest 13 and 5 hits give a span of 10,
    // "Found from 5 to 14" and 50 percent.
    const int span = highestHit - lowestHit + 1;
    const double percent = span > 0 ? static_cast<double>(Round(100.0 * hits / span)) : 0.0;
    return QStringLiteral("Searched from ") + QString::number(first) + QStringLiteral(" to ") +
           QString::number(last) + QStringLiteral("\r\nFound from ") + QString::number(lowestHit + 1) +
           QStringLiteral(" to ") + QString::number(highestHit + 1) + QStringLiteral("\r\nMatch: ") +
           QString::number(hits) + QStringLiteral(" of ") + QString::number(span) + QStringLiteral(" = ") +
           FloatToDecimalsStr(1, percent) + QStringLiteral("%");
}

QString InsertedValue(const QString& newText, const QString& defaultText)
{
    return newText.isEmpty() ? defaultText : newText;
}
