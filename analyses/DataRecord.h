#pragma once

#include <vector>

#include "analyses/AxisKeys.h"

class IMxDBColumn;
class IMxDBTable;
class KIVBinaryDataSet;
class TUnits;

// The Data table's fields and its current record as the axis key and label
// rules read them.  Field kinds, standard codes and unknown-value texts are
// taken once when it is made, so that a walk asks the table nothing per
// record but the record's own values.
class TDataRecordAccess final : public IMxAxisRecord
{
public:
    // Table may be nullptr: no fields then.  With OnlyField above 0 only
    // that field's column is read (the others answer as fields without a
    // column): a label is asked for each of thousands of categories when a
    // chart measures its widest, and names only its axis' grouping field.
    explicit TDataRecordAccess(IMxDBTable* table, int onlyField = 0);

    MxAxisFieldKind FieldKind(int fieldNo) const override;
    int StandardCode(int fieldNo) const override;
    QString UnknownText(int fieldNo) const override;
    bool LookupAlias(int fieldNo, const QString& key, QString& alias) const override;
    QString EditText(int fieldNo) const override;
    DateTimeValue DateTime(int fieldNo) const override;
    QString GearText() const override;
    int SampleCounter() const override { return m_sampleCounter; }

    void SetSampleCounter(int counter) { m_sampleCounter = counter; }
    IMxDBTable* Table() const { return m_table; }
    int FieldCount() const { return static_cast<int>(m_fields.size()) - 1; }
    // The number of the field's text (0 when it is none).
    double Number(int fieldNo) const;
    // The same, false for a blank field or a text that is no number.
    bool TryNumber(int fieldNo, double& value) const;
    // The field number of a standard Data field (dfLength, ...); 0 when the
    // table has none.
    int StandardFieldNo(int code) const;
    // Whether the field's text is the general text of its stored number
    // (a number field shown as stored, not calculated).
    bool ShowsStoredNumber(int fieldNo) const
    {
        const Field* f = field(fieldNo);
        return f && f->storedNumber;
    }
    // The column at a field number; nullptr outside the table.
    IMxDBColumn* Column(int fieldNo) const;

private:
    struct Field
    {
        MxAxisFieldKind kind = MxAxisFieldKind::Text;
        int code = 0;
        QString unknown;
        IMxDBColumn* column = nullptr;
        bool storedNumber = false;  // a stored number shown as stored: read without its text
        bool converted = false;     // a stored number shown in another unit: read through its text
    };
    const Field* field(int fieldNo) const;

    IMxDBTable* m_table;
    KIVBinaryDataSet* m_dataset = nullptr;
    std::vector<Field> m_fields;  // by field number, [0] unused
    int m_gearField = -1;
    int m_sampleCounter = 0;
};

// The factor from a standard Data column's shown numbers into the unit the
// factor function picks (CmFactor, GramFactor): a shown number divided by
// the column's conversion is in the stored unit.  1 without the column.
double ShownNumberScale(IMxDBTable* table, int code, double (*factor)(const TUnits&));
