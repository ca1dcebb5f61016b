#pragma once

// The rules of the column pages that need no widgets: which key columns a
// column may relate to, the byte size a field shows, and the checks of a
// new field's name and of a conversion factor.

#include <QList>
#include <QString>

class MxDBColumn;
class MxDBTable;
struct TFieldDef;

// A column another may relate to, with the text the page lists it by.
struct TRelationCandidate
{
    MxDBColumn* Column = nullptr;
    QString Text;  // "<table caption>.<column caption>"
};

// For every other table of the database in order, each key column without
// expression whose field has the column's type (16- and 32-bit integers
// count as one type).
QList<TRelationCandidate> RelationCandidates(const MxDBColumn& column);

// The size a field shows on the column page: a text field its size + 1,
// other stored fields their data size; 0 for a calculated field.
int FieldShownSize(const TFieldDef& def);

// A new field's name the table file can keep and every query on it can
// name; raises a control error saying what is wrong.
void CheckNewFieldName(const QString& name);

// The conversion factor of a column or unit: a number other than 0 read
// with Separator; raises a control error otherwise.
double ReadConversionFactor(const QString& text, QChar separator);
