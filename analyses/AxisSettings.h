#pragma once

#include <QString>

#include "analyses/AxisKeys.h"
#include "core/files/Xml.h"

// The stored form of an axis' grouping and the rules the summary table and
// the walk ask of it besides keys and labels.

// Reads the attributes and the "UserInts" child into grouping.  Absent
// attributes read 0 or false, GrpId -1.  A value that is no number raises
// and leaves grouping as it was.  The font is the axis node's.
void OpenAxisGrouping(const XmlElement& node, MxAxisGrouping& grouping);
// Writes the attributes in their stored order and the "UserInts" child.
void SaveAxisGrouping(const MxAxisGrouping& grouping, XmlElement& node);

// Whether the summary table shows a class: without intervals a Species
// class of the unknown value (samples without catch) is hidden; fixed
// intervals show classes with data, or all with ShowEmptyIntervals; user
// intervals hide the rest class unless MakeRestGroup.
bool AxisGroupShown(const MxAxisGrouping& grouping, const IMxAxisFields& fields,
                    const QString& key, bool hasData);
// Whether AxisGroupShown asks the fields anything: only a grouping by a
// field without intervals does (its standard code and unknown text).
bool AxisGroupShownReadsFields(const MxAxisGrouping& grouping);

// What a grouping lets into its classes, named for the user: the field
// and its user intervals ("Sex M (Males) or F (Females)"), else any value
// of the field but its unknown one when that is excluded ("a value of
// Stage other than "0"").
QString AxisSelectionText(const MxAxisGrouping& grouping, const QString& fieldCaption,
                          const QString& unknownText);

// Whether the field is measured per record: its bit of the Data table's
// 64-bit record-level mask (field numbers 1..63).
bool IsRecordLevelField(int fieldNo, quint64 recordLevelMask);

// Classes have a natural order: by sample, numeric fields, and dates and
// times grouped by 0..6.  hasColumn: the grouping column still exists.
bool IsOrderedGrouping(const MxAxisGrouping& grouping, bool hasColumn, MxAxisFieldKind kind);

// Whether the current record's group value is the column's unknown value,
// only asked with ExcludeUnknown on a field: float fields compare as
// numbers, others as texts.
bool IsUnknownGroupValue(const MxAxisGrouping& grouping, const IMxAxisRecord& record);

// The caption of the grouping (the axis' detail text): "NA" when not
// grouped, "Sample" by sample, the date or time part name of a date or time
// field, else the caption of the column at the field's position while that
// column still has the grouping's id, else the standard name of the id.
// Empty for a field beyond the Data table's fieldCount.
QString AxisGroupCaption(const MxAxisGrouping& grouping, int fieldCount, MxAxisFieldKind kind,
                         int columnIdAtField, const QString& columnCaption);
