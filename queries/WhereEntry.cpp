/*
 * Holds one query row's bounds, flags and value expression, and decides at each read or write of
 * the expression whether the row's own or the active query's applies. ActiveCounterpart finds the
 * other entry, IsReadOnly looks at its value, and FollowsActive combines the two for GetExpr,
 * SetExpr and GetValueText. The bounds and flags are not redirected. SetExpr replaces text and
 * compiled tree together, so GetValueText can take a missing tree to mean no value.
 */
#include "queries/WhereEntry.h"

#include "core/text/DateTime.h"
#include "queries/ExpressionNodes.h"
#include "queries/Query.h"
#include "queries/TableExpression.h"

MxWhereEntry::MxWhereEntry(MxQueryBase* query, const XmlElement* node, int position)
    : m_query(query), m_fieldIndex(position)
{
    if (node)
        Open(*node);
}

MxWhereEntry::~MxWhereEntry() = default;

AMxWhereEntry* MxWhereEntry::ActiveCounterpart() const
{
    IMxQueryManager* manager = m_query ? m_query->GetQueryManager() : nullptr;
    if (!manager || !manager->GetActiveQueryEnabled())
        return nullptr;
    IMxQuery* active = manager->GetActiveQuery();
    // The active query's own entries get no counterpart. Without this test an entry would find
    // itself, and GetValueText and IsReadOnly would call each other without end.
    if (!active || active == static_cast<IMxQuery*>(m_query))
        return nullptr;
    return active->GetWhereEntry(m_fieldIndex);
}

bool MxWhereEntry::IsReadOnly() const
{
    if (IMxDBTable* table = m_query ? m_query->GetTable() : nullptr) {
        // Field numbers start at 1, entry positions at 0: entry 0 asks for field 1.
        IMxDBColumn* column = table->GetColumnByFieldNo(m_fieldIndex + 1);
        if (column && column->IsCalculated())
            return true;
    }
    AMxWhereEntry* active = ActiveCounterpart();
    return active && !active->GetValueText().isEmpty();
}

bool MxWhereEntry::FollowsActive() const
{
    // Both tests are needed: a calculated column is read-only even without a counterpart, and the
    // callers dereference the counterpart.
    return ActiveCounterpart() && IsReadOnly();
}

QString MxWhereEntry::GetExpr() const
{
    if (FollowsActive())
        return ActiveCounterpart()->GetExpr();
    return m_expr;
}

void MxWhereEntry::SetExpr(const QString& text)
{
    if (FollowsActive())
        return;
    m_expr = text;
    // Dropped before the early return below, so that clearing the text leaves no tree of the old
    // expression.
    m_exprTree.reset();
    const QString expr = GetExpr();
    if (expr.isEmpty() || !m_query)
        return;
    CompileExpression(m_query->Library(), expr, m_exprTree, {}, m_query->GetTable(), false);
}

QString MxWhereEntry::GetValueText()
{
    if (FollowsActive())
        return ActiveCounterpart()->GetValueText();
    if (!m_exprTree)
        return QString();
    // A date typed as such would otherwise be computed (2004-03-15 is 1986).
    DateTimeValue date = 0;
    if (TryParseDate(m_expr, date))
        return m_expr;
    return m_exprTree->AsString();
}

void MxWhereEntry::Assign(AMxWhereEntry* other)
{
    if (!other)
        return;
    IMxQueryManager* manager = m_query ? m_query->GetQueryManager() : nullptr;
    const bool wasEnabled = manager && manager->GetActiveQueryEnabled();
    // While the active query is enabled, GetExpr could return its expression instead of the other
    // entry's, and SetExpr could return without storing.
    if (manager)
        manager->SetActiveQueryEnabled(false);
    struct RestoreActive
    {
        IMxQueryManager* manager;
        bool enabled;
        ~RestoreActive()
        {
            if (manager)
                manager->SetActiveQueryEnabled(enabled);
        }
    } restore{manager, wasEnabled};
    SetMin(other->GetMin());
    SetMax(other->GetMax());
    SetExpr(other->GetExpr());
    SetEq(other->GetEq());
    SetIncl(other->GetIncl());
}

void MxWhereEntry::Open(const XmlElement& node)
{
    SetMin(XmlReadAttrDef(node, QStringLiteral("Min"), QString()));
    SetMax(XmlReadAttrDef(node, QStringLiteral("Max"), QString()));
    SetExpr(XmlReadAttrDef(node, QStringLiteral("Expr"), QString()));
    // A row read from a node without these flags gets false, while one built without a node keeps
    // the members' initial true.
    SetEq(XmlReadBoolDef(node, QStringLiteral("Eq"), false));
    SetIncl(XmlReadBoolDef(node, QStringLiteral("Incl"), false));
}

void MxWhereEntry::Save(XmlElement& node)
{
    node.setAttribute(QStringLiteral("Min"), GetMin());
    node.setAttribute(QStringLiteral("Max"), GetMax());
    node.setAttribute(QStringLiteral("Expr"), GetExpr());
    node.setBoolAttribute(QStringLiteral("Eq"), GetEq());
    node.setBoolAttribute(QStringLiteral("Incl"), GetIncl());
}
