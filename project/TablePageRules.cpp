/*
 * Edits and reads a table's sort hierarchy, its list of field names, and derives the image, mask,
 * size text and file check for its pages. RefreshSortHierarchy changes that list in place;
 * GroupedSortHierarchy only reads it, skipping names without a column. Stored columns not yet
 * listed therefore reach the groups only after a refresh.
 */
#include "project/TablePageRules.h"

#include <QFileInfo>

#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"

void RefreshSortHierarchy(MxDBTable& table)
{
    QStringList& hierarchy = table.GetSortHierarchy();
    // Walking down keeps a removal from shifting entries still to be checked.
    for (int i = static_cast<int>(hierarchy.size()) - 1; i >= 0; --i) {
        if (!table.FindColumn(hierarchy.at(i)))
            hierarchy.removeAt(i);
    }
    for (int c = 0; c < table.GetColumnCount(); ++c) {
        MxDBColumn* column = table.ColumnAt(c);
        // Calculated columns are not added, but one already listed stays.
        if (!column->IsCalculated() && !hierarchy.contains(column->GetFieldName()))
            hierarchy.append(column->GetFieldName());
    }
}

QList<MxDBColumn*> GroupedSortHierarchy(MxDBTable& table)
{
    QList<MxDBColumn*> separators;
    QList<MxDBColumn*> primary;
    QList<MxDBColumn*> rest;
    for (const QString& name : table.GetSortHierarchy()) {
        auto* column = dynamic_cast<MxDBColumn*>(table.FindColumn(name));
        if (!column)
            continue;
        // Tested first, so a separator at level 2 joins only this group.
        if (column->GetSampleSeparator())
            separators.append(column);
        else if (column->GetSampleLevel() == 2)
            primary.append(column);
        else
            rest.append(column);
    }
    return separators + primary + rest;
}

int SortItemImage(const MxDBColumn& column)
{
    if (column.GetSampleSeparator())
        return 65;
    return column.GetSampleLevel() == 2 ? 69 : 61;
}

qint64 VisibleColumnsMaskOf(const QList<bool>& checked)
{
    quint32 mask = 0;
    for (int i = 0; i < checked.size(); ++i) {
        // Item 30 sets bit 31, making the result negative; item 31 wraps to bit 0.
        if (checked.at(i))
            mask |= quint32(1) << ((i + 1) % 32);
    }
    return static_cast<qint64>(static_cast<qint32>(mask));
}

QString FileSizeText(qint64 bytes)
{
    return QString::number(bytes / 1024) + QStringLiteral(" KB (") + QString::number(bytes) +
           QStringLiteral(" bytes)");
}

MxDBTable* TableUsingFile(const MxDBTable& table, const QString& path)
{
    MxDBManager* database = table.Database();
    // A missing file's canonical path is empty; the check below keeps two missing files from
    // matching.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (!database || wanted.isEmpty())
        return nullptr;
    for (int t = 0; t < database->GetTableCount(); ++t) {
        MxDBTable* other = database->TableAt(t);
        if (other != &table && QFileInfo(other->GetFileName()).canonicalFilePath() == wanted)
            return other;
    }
    return nullptr;
}
