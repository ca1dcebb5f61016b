#include "analyses/AxisSettings.h"

#include "core/store/StdSchema.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"

namespace {

const QString kUserIntervals = QStringLiteral("UserInts");
const QString kUserInterval = QStringLiteral("UserInt");

}  // namespace

void OpenAxisGrouping(const XmlElement& node, MxAxisGrouping& grouping)
{
    MxAxisGrouping g;
    g.IntervalKind = static_cast<MxIntervalKind>(XmlReadInt32Def(node, QStringLiteral("Int"), 0));
    g.TimeInterval = XmlReadInt32Def(node, QStringLiteral("TInt"), 0);
    g.TimeType = XmlReadInt32Def(node, QStringLiteral("TimeType"), 0);
    g.GroupField = XmlReadInt32Def(node, QStringLiteral("GrpFld"), 0);
    g.GroupId = XmlReadInt32Def(node, QStringLiteral("GrpId"), -1);
    g.FixedInterval = XmlReadInt32Def(node, QStringLiteral("FixInt"), 0);
    g.IntervalPower = XmlReadInt32Def(node, QStringLiteral("St10"), 0);
    g.ShowCode = XmlReadBoolDef(node, QStringLiteral("shocod"), false);
    g.ShowEmptyIntervals = XmlReadBoolDef(node, QStringLiteral("ShowEmptInt"), false);
    g.LnBins = XmlReadBoolDef(node, QStringLiteral("LnBins"), false);
    g.UseLog10 = XmlReadBoolDef(node, QStringLiteral("Ulog10"), false);
    g.NameByLowInt = XmlReadBoolDef(node, QStringLiteral("NameByLowInt"), false);
    g.Condensed = XmlReadBoolDef(node, QStringLiteral("Con"), false);
    g.MakeRestGroup = XmlReadBoolDef(node, QStringLiteral("MRG"), false);
    g.ExcludeUnknown = XmlReadBoolDef(node, QStringLiteral("EUB"), false);
    if (const XmlElement* list = node.firstChild(kUserIntervals)) {
        for (const auto& child : list->children())
            g.UserIntervals.emplace_back(child.get());
    }
    grouping = std::move(g);
}

void SaveAxisGrouping(const MxAxisGrouping& g, XmlElement& node)
{
    node.setIntAttribute(QStringLiteral("GrpFld"), g.GroupField);
    node.setIntAttribute(QStringLiteral("GrpId"), g.GroupId);
    node.setIntAttribute(QStringLiteral("TInt"), g.TimeInterval);
    node.setIntAttribute(QStringLiteral("TimeType"), g.TimeType);
    node.setIntAttribute(QStringLiteral("Int"), static_cast<int>(g.IntervalKind));
    node.setIntAttribute(QStringLiteral("FixInt"), g.FixedInterval);
    node.setIntAttribute(QStringLiteral("St10"), g.IntervalPower);
    node.setBoolAttribute(QStringLiteral("shocod"), g.ShowCode);
    node.setBoolAttribute(QStringLiteral("ShowEmptInt"), g.ShowEmptyIntervals);
    node.setBoolAttribute(QStringLiteral("LnBins"), g.LnBins);
    node.setBoolAttribute(QStringLiteral("Ulog10"), g.UseLog10);
    node.setBoolAttribute(QStringLiteral("NameByLowInt"), g.NameByLowInt);
    node.setBoolAttribute(QStringLiteral("Con"), g.Condensed);
    node.setBoolAttribute(QStringLiteral("MRG"), g.MakeRestGroup);
    node.setBoolAttribute(QStringLiteral("EUB"), g.ExcludeUnknown);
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
        if (g.GroupField > 0 && fields.StandardCode(g.GroupField) == dfSpecies)
            return key != fields.UnknownText(g.GroupField);
        return true;
    case MxIntervalKind::Fixed:
        return hasData || g.ShowEmptyIntervals;
    case MxIntervalKind::User:
        return StrToIntOrZero(key) < static_cast<int>(g.UserIntervals.size()) ||
               g.MakeRestGroup;
    }
    return true;
}

bool IsRecordLevelField(int fieldNo, quint64 recordLevelMask)
{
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
    if (record.FieldKind(field) == MxAxisFieldKind::Float)
        return StrToFloatOrZero(unknown) == StrToFloatOrZero(value);
    return unknown == value;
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
    if (columnIdAtField == g.GroupKeyId())
        return columnCaption;
    return DataFieldName(g.GroupKeyId());
}
