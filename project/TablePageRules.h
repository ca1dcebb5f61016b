#pragma once

// The rules of a table's sort, display and file pages that need no
// widgets.

#include <QList>
#include <QString>

class MxDBColumn;
class MxDBTable;

// Brings the table's sort hierarchy up to date: names without a column
// go (from the last entry up), then every stored column missing from it
// is appended in column order.
void RefreshSortHierarchy(MxDBTable& table);

// The columns of the stored hierarchy in three groups, each in hierarchy
// order: the sample separators, the other primary-level columns, the rest.
QList<MxDBColumn*> GroupedSortHierarchy(MxDBTable& table);

// The image of a sort item: 65 a sample separator, 69 another
// primary-level column, 61 otherwise.
int SortItemImage(const MxDBColumn& column);

// The visible-columns mask of the display page: bit (i + 1) mod 32 for
// every checked item i (item i shows field i + 1), the 32-bit value
// extended with its sign to 64 bits.
qint64 VisibleColumnsMaskOf(const QList<bool>& checked);

// "<bytes div 1024> KB (<bytes> bytes)".
QString FileSizeText(qint64 bytes);

// The other table of the table's database whose file is Path (compared
// as canonical paths); nullptr when none.
MxDBTable* TableUsingFile(const MxDBTable& table, const QString& path);
