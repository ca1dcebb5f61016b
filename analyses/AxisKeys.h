#pragma once

#include <vector>

#include <QString>

#include "core/text/DateTime.h"
#include "core/text/UserInterval.h"

// How an analysis axis forms the class key of a Data record and labels a
// class.  A record falls into the class of its key; the summary table keeps
// one group per key and shows the label.  The rules read the record and the
// Data table through two small interfaces, so they are tested on a fake.
//
//     MxAxisGrouping g;            // the axis settings
//     g.GroupField = 11;           // Length
//     g.IntervalKind = MxIntervalKind::Fixed;
//     g.FixedInterval = 5;
//     MxAxisWalkState walk;        // one per axis and walk
//     AxisClassKey(g, record, walk)  // 12.7 gives "10"
//     AxisGroupLabel(g, fields, "10") // "10-14" (integer field)

enum class MxIntervalKind : int { None = 0, Fixed = 1, User = 2 };

// Date groupings of a date field.
enum MxTimeInterval : int {
    tiDate = 0, tiDayOfYear, tiDayOfMonth, tiDayOfWeek, tiWeek, tiMonth, tiYear,
    tiWeekAndYear, tiMonthAndYear,
};
// Time groupings of a time field.
enum MxTimeType : int {
    ttTime = 0, ttHours, ttMinutes, ttSeconds, ttMinutesOfDay, ttSecondsOfDay,
};

// The axis settings the key and label rules read.
struct MxAxisGrouping
{
    int GroupField = -1;  // field number from 1; 0 one class per sample; -1 not grouped
    int TimeInterval = tiMonth;
    int TimeType = ttTime;
    MxIntervalKind IntervalKind = MxIntervalKind::None;
    int FixedInterval = 0;
    int IntervalPower = 0;
    std::vector<MxUserInterval> UserIntervals;
    bool ShowCode = false;
    bool LnBins = false;
    bool UseLog10 = false;
    bool NameByLowInt = true;
    bool MakeRestGroup = false;
    int GroupId = -1;  // node id of the grouping column; GroupField stands in when not positive
    bool ShowEmptyIntervals = false;
    bool Condensed = false;
    bool ExcludeUnknown = false;

    // GroupId when positive, else GroupField.
    int GroupKeyId() const { return GroupId > 0 ? GroupId : GroupField; }
};

// The kind of a Data field as the key and label rules tell fields apart.
enum class MxAxisFieldKind { Text, Integer, Float, Date, Time };

// What the rules ask of the Data table's fields.
class IMxAxisFields
{
public:
    virtual ~IMxAxisFields() = default;
    virtual MxAxisFieldKind FieldKind(int fieldNo) const = 0;
    // The standard Data field code of the field (DataFieldCode); 0 none.
    virtual int StandardCode(int fieldNo) const = 0;
    // The column's unknown (default) value as text.
    virtual QString UnknownText(int fieldNo) const = 0;
    // The alias text the field's related table gives for key; false when
    // the field has no relation with an alias column.
    virtual bool LookupAlias(int fieldNo, const QString& key, QString& alias) const = 0;
};

// What the key rules read of the current record.
class IMxAxisRecord : public IMxAxisFields
{
public:
    // The field's edit text.
    virtual QString EditText(int fieldNo) const = 0;
    // The field's date-time value (date and time fields).
    virtual DateTimeValue DateTime(int fieldNo) const = 0;
    // The edit text of the record's standard Gear field; empty without one.
    virtual QString GearText() const = 0;
    // The walk's sample counter (0 for the first sample).
    virtual int SampleCounter() const = 0;
};

// What the walk keeps per axis: the interval origin of the current field
// and the step origin of week and month blocks, fixed by the walk's first
// record.
struct MxAxisWalkState
{
    int BinOrigin = 0;
    bool HasStepOrigin = false;
    DateTimeValue StepOrigin = 0;
};

// The class key of the current record; empty for no class.
QString AxisClassKey(const MxAxisGrouping& grouping, const IMxAxisRecord& record,
                     MxAxisWalkState& walk);

// The display label of a class key; LowOnly labels an interval by its lower
// limit alone.
QString AxisGroupLabel(const MxAxisGrouping& grouping, const IMxAxisFields& fields,
                       const QString& key, bool lowOnly);
inline QString AxisGroupLabel(const MxAxisGrouping& grouping, const IMxAxisFields& fields,
                              const QString& key)
{
    return AxisGroupLabel(grouping, fields, key, grouping.NameByLowInt);
}

// The number of a fixed-interval class: BinOrigin + FI * floor((floor(x) -
// BinOrigin) / FI).  False when the class cannot be numbered (FI below 1, a
// value that is not finite or does not fit 64 bits).
bool FixedIntervalClass(double x, int binOrigin, int fixedInterval, qint64& classNo);
