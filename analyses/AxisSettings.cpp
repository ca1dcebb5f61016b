/*
 * Stores and loads an axis' grouping as XML and answers questions about its classes: which are
 * shown, whether they have an order, whether a record's value is the unknown one, and how to name
 * the grouping to the user. Reading and writing share one attribute list, so names and order
 * cannot drift apart. The other rules are pure functions of the settings and of what the caller
 * passes in or the field interfaces return.
 */
#include "analyses/AxisSettings.h"

#include <QStringList>

#include "analyses/XmlAttributes.h"

#include "core/store/StdSchema.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"

namespace {

const QString kUserIntervals = QStringLiteral("UserInts");
const QString kUserInterval = QStringLiteral("UserInt");

}  // namespace

namespace {

// The grouping's attributes in their stored order, with their read
// defaults (GrpId -1, every other 0 or false).
std::vector<MxXmlAttribute> GroupingAttributes(MxAxisGrouping& g)
{
    // The entries refer to g itself, so the list must not outlive it. IntervalKind is an enum
    // class and needs its own casting getter and setter; a stored number is cast without a range
    // check.
    return {IntAttribute("GrpFld", g.GroupField),
            IntAttribute("GrpId", g.GroupId, -1),
            IntAttribute("TInt", g.TimeInterval),
            IntAttribute("TimeType", g.TimeType),
            {QStringLiteral("Int"), MxXmlAttribute::Int, 0,
             [&g] { return static_cast<int>(g.IntervalKind); },
             [&g](int v) { g.IntervalKind = static_cast<MxIntervalKind>(v); }},
            IntAttribute("FixInt", g.FixedInterval),
            IntAttribute("St10", g.IntervalPower),
            BoolAttribute("shocod", g.ShowCode),
            BoolAttribute("ShowEmptInt", g.ShowEmptyIntervals),
            BoolAttribute("LnBins", g.LnBins),
            BoolAttribute("Ulog10", g.UseLog10),
            BoolAttribute("NameByLowInt", g.NameByLowInt),
            BoolAttribute("Con", g.Condensed),
            BoolAttribute("MRG", g.MakeRestGroup),
            BoolAttribute("EUB", g.ExcludeUnknown)};
}

}  // namespace

void OpenAxisGrouping(const XmlElement& node, MxAxisGrouping& grouping)
{
    // Everything is read into a fresh grouping and handed over at the end, so an exception on the
    // way leaves the caller's settings untouched.
    MxAxisGrouping g;
    ReadXmlAttributes(node, GroupingAttributes(g));
    if (const XmlElement* list = node.firstChild(kUserIntervals)) {
        // Each child element becomes an interval whatever its name, in document order; that order
        // gives the interval its index.
        for (const auto& child : list->children())
            g.UserIntervals.emplace_back(child.get());
    }
    grouping = std::move(g);
}

void SaveAxisGrouping(const MxAxisGrouping& grouping, XmlElement& node)
{
    // The shared list carries setters as well as getters and so wants a non-const reference,
    // although saving is only meant to read.
    MxAxisGrouping& g = const_cast<MxAxisGrouping&>(grouping);
    WriteXmlAttributes(node, GroupingAttributes(g));
    // Saving again into the same node replaces the earlier list instead of adding a second one. An
    // empty list is still written.
    if (XmlElement* old = node.firstChild(kUserIntervals))
        node.removeChild(old);
    XmlElement& list = node.appendChild(kUserIntervals);
    for (const MxUserInterval& interval : g.UserIntervals) {
        MxUserInterval copy;
        copy.Assign(interval);
        copy.Save(list.appendChild(kUserInterval));
    }
}

bool AxisGroupShown(const MxAxisGrouping& g, const IMxAxisFields& fields, const QString& key,
                    bool hasData)
{
    switch (g.IntervalKind) {
    case MxIntervalKind::None:
        // The predicate is tested first so that the fields are asked nothing when it is false;
        // callers may rely on that, so change both together.
        if (AxisGroupShownReadsFields(g) && fields.StandardCode(g.GroupField) == dfSpecies)
            return key != fields.UnknownText(g.GroupField);
        return true;
    case MxIntervalKind::Fixed:
        return hasData || g.ShowEmptyIntervals;
    case MxIntervalKind::User:
        // The key is the interval's index from 0. With three intervals, keys 0 to 2 are shown, and
        // key 3, the rest class, only with MakeRestGroup.
        return StrToIntOrZero(key) < static_cast<int>(g.UserIntervals.size()) ||
               g.MakeRestGroup;
    }
    return true;
}

bool AxisGroupShownReadsFields(const MxAxisGrouping& g)
{
    return g.IntervalKind == MxIntervalKind::None && g.GroupField > 0;
}

bool IsRecordLevelField(int fieldNo, quint64 recordLevelMask)
{
    // The range test comes first because shifting a 64-bit mask by 64 or more is undefined.
    return fieldNo > 0 && fieldNo < 64 && (recordLevelMask >> fieldNo & 1U) != 0;
}

bool IsOrderedGrouping(const MxAxisGrouping& g, bool hasColumn, MxAxisFieldKind kind)
{
    if (g.GroupField < 0)
        return false;
    if (g.GroupField == 0)
        return true;
    if (!hasColumn)
        return false;
    switch (kind) {
    case MxAxisFieldKind::Integer:
    case MxAxisFieldKind::Float:
        return true;
    case MxAxisFieldKind::Date:
    case MxAxisFieldKind::Time:
        // The two groupings combined with the year, 7 and 8, lie beyond tiYear and do not count as
        // ordered.
        return g.TimeInterval >= tiDate && g.TimeInterval <= tiYear;
    case MxAxisFieldKind::Text:
        break;
    }
    return false;
}

bool IsUnknownGroupValue(const MxAxisGrouping& g, const IMxAxisRecord& record)
{
    if (!g.ExcludeUnknown || g.GroupField <= 0)
        return false;
    const int field = g.GroupField;
    const QString unknown = record.UnknownText(field);
    const QString value = record.EditText(field);
    // Comparing as numbers lets "0" match "0.00", which differ as texts.
    if (record.FieldKind(field) == MxAxisFieldKind::Float)
        return StrToFloatOrZero(unknown) == StrToFloatOrZero(value);
    return unknown == value;
}

QString AxisSelectionText(const MxAxisGrouping& g, const QString& fieldCaption,
                          const QString& unknownText)
{
    // With a rest group, values outside the intervals are let in too, so listing the intervals
    // would be misleading and the general wording is used.
    if (g.IntervalKind == MxIntervalKind::User && !g.MakeRestGroup && !g.UserIntervals.empty()) {
        QStringList intervals;
        for (const MxUserInterval& interval : g.UserIntervals) {
            // Limits 10 and 20 labelled Small give "10 to 20 (Small)"; equal limits give the
            // single value, and a label that only repeats the text is dropped.
            QString text = interval.From == interval.To
                               ? interval.From
                               : interval.From + QStringLiteral(" to ") + interval.To;
            if (!interval.Label.isEmpty() && interval.Label != text)
                text += QStringLiteral(" (") + interval.Label + QLatin1Char(')');
            intervals << text;
        }
        return fieldCaption + QLatin1Char(' ') + intervals.join(QStringLiteral(" or "));
    }
    QString text = QStringLiteral("a value of ") + fieldCaption;
    if (g.ExcludeUnknown && !unknownText.isEmpty())
        text += QStringLiteral(" other than \"") + unknownText + QLatin1Char('"');
    return text;
}

QString AxisGroupCaption(const MxAxisGrouping& g, int fieldCount, MxAxisFieldKind kind,
                         int columnIdAtField, const QString& columnCaption)
{
    if (g.GroupField < 0)
        return QStringLiteral("NA");
    if (g.GroupField == 0)
        return QStringLiteral("Sample");
    if (g.GroupField > fieldCount)
        return QString();
    if (kind == MxAxisFieldKind::Date)
        return DatePartName(g.TimeInterval);
    if (kind == MxAxisFieldKind::Time)
        return TimePartName(g.TimeType);
    // Columns can move, so the one now at this position is trusted only if its id still matches.
    // When GroupId is not positive, the id compared is the field number itself.
    if (columnIdAtField == g.GroupKeyId())
        return columnCaption;
    return DataFieldName(g.GroupKeyId());
}
