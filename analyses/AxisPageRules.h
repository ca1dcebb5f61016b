#pragma once

#include <QString>

#include "analyses/AxisKeys.h"

class MxAxisInfo;

// What the "Group and interval" page of a report axis enables, checks and
// captions, as one function of the chosen field and the page's switches,
// so that every reaction of the page (field, date or time format,
// condensed, interval radios, empty intervals) is the same computation.

// The chosen grouping field as the page sees it.
struct MxAxisFieldInfo
{
    int Field = -1;  // -1 "NA", 0 "Sample", else the Data field number
    enum DateKind { NoDate = 0, DateField = 1, TimeField = 2 } Date = NoDate;
    bool Numeric = false;
    bool InSampleUnitMask = false;  // the field's bit of the primary sample unit
    bool HasRelation = false;
};

// The field of a column node id of the axis' Data table (-1 "NA", 0
// "Sample").
MxAxisFieldInfo AxisFieldInfo(const MxAxisInfo& axis, int columnValue);

struct MxAxisPageSwitches
{
    bool Condensed = false;
    bool ExcludeUnknown = false;
    bool ShowCode = false;
    MxIntervalKind Interval = MxIntervalKind::None;
    bool EmptyIntervals = false;
    bool LogBins = false;
    // The selected date or time grouping (-1 none).
    int DateFormat = -1;
    int TimeFormat = -1;
};

struct MxAxisPageControls
{
    MxAxisPageSwitches Checked;  // the switches after the rules
    bool DateLabelEnabled = false;
    QString DateLabelCaption;
    bool DateFormatEnabled = false;
    bool TimeFormatShown = false;
    bool CondensedEnabled = true;
    bool ExcludeUnknownEnabled = false;
    bool ShowCodeEnabled = false;
    bool IntervalGroupEnabled = true;
    QString IntervalGroupCaption;
    bool FixedEnabled = true;  // rbFixed
    bool FixedEditEnabled = false;
    bool StepEnabled = false;  // EbStep10 and its label
    bool EmptyIntervalsEnabled = false;
    bool LogBinsEnabled = false;
    bool LogTransformEnabled = false;
    bool ListByEnabled = false;
    bool UserListEnabled = false;  // the list and "Make rest group"
};

// The page's state for a field and the switches.  A box that is disabled
// is unchecked; a checked fixed interval that is not possible gives way to
// none; logarithmic intervals go off with empty intervals or a date format.
MxAxisPageControls AxisPageControls(const MxAxisFieldInfo& field, const MxAxisPageSwitches& switches);

// The text a user interval limit shows: on a date grouping shown as dates
// (0, 7 and 8 with a date format), an integer day serial as the short date.
QString UserIntervalShownText(const QString& stored, bool asDate);
// The text a user interval limit is stored as: on such a grouping a date
// text becomes the integer of its rounded day serial.
QString UserIntervalStoredText(const QString& shown, bool asDate);
// Whether the axis' user intervals are edited as dates.
bool UserIntervalsAreDates(bool dateFormatEnabled, int timeInterval);

// The message of a fixed step below 1 (a step of 0 makes the walk divide by
// zero).
QString FixedStepMessage();
