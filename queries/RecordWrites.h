#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IMxDBTable;
class KIVBinaryDataSet;
class TBinaryDataSet;

// The record writes of the record operations, in one place: a walk in
// direct mode writes its record back, or removes the records it hit in one
// rewrite of the file once the walk is over.
void WriteBackRecord(KIVBinaryDataSet& dataset);
// Removes the records at the positions (0-based) in one rewrite.
void DeleteRecordsAt(KIVBinaryDataSet& dataset, const QList<qint64>& positions);

// Appends a record to Target with Texts in fields 1..n (as edit texts);
// fields without a slot of their own are skipped.
void AppendRecordTexts(TBinaryDataSet& target, const QStringList& texts);

// The text an edit of the field shows on the table's current record: the
// column's edit text (current unit), else the store's.
QString FieldEditText(IMxDBTable& table, int fieldNo);
