#pragma once

#include <memory>

#include "core/nodes/ModelInterfaces.h"

class MxQueryBase;
class TMathExpression;

// One row of a query: the lower and upper bound of one field as typed, the
// side of the range that is selected, and an expression whose value the
// record-filling test writes into the field.
//
// While the manager's active query is enabled and is another query, an
// entry whose active counterpart (the active query's entry at the same
// position) holds a value is read-only and shows that value instead.
class MxWhereEntry : public AMxWhereEntry
{
public:
    // Reads Node when given.  Position is the entry's place in its query.
    MxWhereEntry(MxQueryBase* query, const XmlElement* node, int position);
    ~MxWhereEntry() override;
    MxWhereEntry(const MxWhereEntry&) = delete;
    MxWhereEntry& operator=(const MxWhereEntry&) = delete;

    QString GetMin() const override { return m_min; }
    QString GetMax() const override { return m_max; }
    QString GetValueText() override;
    QString GetExpr() const override;
    bool GetEq() const override { return m_eq; }
    bool GetIncl() const override { return m_incl; }
    bool GetReserved() const override { return false; }
    // A calculated column's entry, or one whose active counterpart has a
    // value.
    bool IsReadOnly() const override;
    void SetMin(const QString& text) override { m_min = text; }
    void SetMax(const QString& text) override { m_max = text; }
    // Stores and compiles the value expression (not while the entry
    // follows the active query).
    void SetExpr(const QString& text) override;
    void SetEq(bool value) override { m_eq = value; }
    void SetIncl(bool value) override { m_incl = value; }
    // Copies the other entry's own values: the active query is switched
    // off meanwhile (and on again, also when the copy fails).
    void Assign(AMxWhereEntry* other) override;

    // "Min", "Max", "Expr", "Eq", "Incl"; absent booleans read false.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    MxQueryBase* Query() const { return m_query; }
    int FieldIndex() const { return m_fieldIndex; }
    void SetFieldIndex(int index) { m_fieldIndex = index; }
    // The compiled value expression; nullptr without one.
    TMathExpression* ExprTree() const { return m_exprTree.get(); }

private:
    // The active query's entry at this position while the active query is
    // enabled and is another query; nullptr otherwise.
    AMxWhereEntry* ActiveCounterpart() const;
    bool FollowsActive() const;

    MxQueryBase* m_query;
    int m_fieldIndex;
    QString m_min;
    QString m_max;
    QString m_expr;
    std::unique_ptr<TMathExpression> m_exprTree;
    bool m_eq = true;
    bool m_incl = true;
};
