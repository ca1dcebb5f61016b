/*
 * Answers questions about a table's fields and its current record by field number. The constructor
 * copies each column's kind, unknown text and standard code into m_fields, and the methods then go
 * through field(), which turns an out-of-range number into a neutral answer. Values are read from
 * the dataset at the time of the call, so they follow its current record, while the copied column
 * facts stay as they were at construction. The table and dataset are held as plain pointers and
 * must outlive the object.
 */
#include "analyses/DataRecord.h"

#include <algorithm>
#include <cmath>

#include "core/nodes/ModelInterfaces.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

// Booleans count as Integer here, but the constructor keeps them off the stored-number route.
// Types not listed are treated as Text.
MxAxisFieldKind KindOfType(int dataType)
{
    switch (dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
        return MxAxisFieldKind::Integer;
    case ftFloat:
    case ftCurrency:
        return MxAxisFieldKind::Float;
    case ftDate:
        return MxAxisFieldKind::Date;
    case ftTime:
        return MxAxisFieldKind::Time;
    default:
        return MxAxisFieldKind::Text;
    }
}

}  // namespace

TDataRecordAccess::TDataRecordAccess(IMxDBTable* table, int onlyField) : m_table(table)
{
    // Entry 0 exists even without a table, so that FieldCount() gives 0 and not -1.
    m_fields.resize(1);
    if (!table)
        return;
    m_dataset = table->GetDataset();
    const int count = table->GetColumnCount();
    m_fields.resize(static_cast<size_t>(count) + 1);
    // An onlyField beyond the table reads no column: with 3 columns and onlyField 5 the loop would
    // run from 5 to 3.
    const int first = onlyField > 0 ? onlyField : 1;
    const int last = onlyField > 0 ? std::min(onlyField, count) : count;
    for (int fieldNo = first; fieldNo <= last; ++fieldNo) {
        Field& f = m_fields[static_cast<size_t>(fieldNo)];
        f.column = table->GetColumnByFieldNo(fieldNo);
        if (!f.column)
            continue;
        if (const TFieldDef* def = f.column->GetFieldDef()) {
            f.kind = KindOfType(def->DataType);
            const bool number = (f.kind == MxAxisFieldKind::Integer || f.kind == MxAxisFieldKind::Float) &&
                                def->DataType != ftBoolean && !def->InternalCalc && def->DataSize > 0 &&
                                !f.column->IsCalculated();
            // A column shown in another unit than it is stored in (Length
            // in cm over millimetres) gives the walk its shown text.
            f.converted = number && f.column->GetConversion() != 1.0;
            f.storedNumber = number && !f.converted;
        }
        f.unknown = f.column->GetDefaultValue();
    }
    // If two codes name the same field, the higher code stays.
    for (int code = dfDate; code <= dfRank; ++code) {
        const int fieldNo = table->PredefinedFieldNo(code);
        if (fieldNo > 0 && fieldNo <= count)
            m_fields[static_cast<size_t>(fieldNo)].code = code;
    }
    m_gearField = table->PredefinedFieldNo(dfGear);
}

const TDataRecordAccess::Field* TDataRecordAccess::field(int fieldNo) const
{
    if (fieldNo < 1 || fieldNo >= static_cast<int>(m_fields.size()))
        return nullptr;
    return &m_fields[static_cast<size_t>(fieldNo)];
}

MxAxisFieldKind TDataRecordAccess::FieldKind(int fieldNo) const
{
    const Field* f = field(fieldNo);
    return f ? f->kind : MxAxisFieldKind::Text;
}

int TDataRecordAccess::StandardCode(int fieldNo) const
{
    const Field* f = field(fieldNo);
    return f ? f->code : 0;
}

QString TDataRecordAccess::UnknownText(int fieldNo) const
{
    const Field* f = field(fieldNo);
    return f ? f->unknown : QString();
}

IMxDBColumn* TDataRecordAccess::Column(int fieldNo) const
{
    const Field* f = field(fieldNo);
    return f ? f->column : nullptr;
}

bool TDataRecordAccess::LookupAlias(int fieldNo, const QString& key, QString& alias) const
{
    if (!m_table || !field(fieldNo))
        return false;
    // True means that the relation has an alias column, not that the key was found. On false the
    // caller's alias is left unchanged.
    IMxDBColumn* relation = m_table->GetRelationColumn(fieldNo);
    IMxDBColumn* aliasColumn = relation ? relation->GetAliasColumn() : nullptr;
    if (!aliasColumn || !relation->GetTable())
        return false;
    QString text;
    relation->GetTable()->Lookup(key, aliasColumn, text);
    alias = text;
    return true;
}

QString TDataRecordAccess::EditText(int fieldNo) const
{
    const Field* f = field(fieldNo);
    if (!f || !m_dataset)
        return QString();
    // A calculated column has no stored bytes: its value is the column's.
    if (f->column && f->column->IsCalculated())
        return f->column->GetEditText();
    // For a length stored as 125 mm and shown in cm this is the shown text, 12.5, which Number
    // then parses.
    if (f->converted)
        return m_dataset->GetFieldText(fieldNo);
    return m_dataset->GetEditText(fieldNo);
}

DateTimeValue TDataRecordAccess::DateTime(int fieldNo) const
{
    if (!field(fieldNo) || !m_dataset)
        return 0;
    // The field's kind is not tested here, so the caller must ask for a date or time field.
    return m_dataset->GetAsFloat(fieldNo);
}

QString TDataRecordAccess::GearText() const
{
    return m_gearField > 0 ? EditText(m_gearField) : QString();
}

int TDataRecordAccess::StandardFieldNo(int code) const
{
    const int fieldNo = m_table ? m_table->PredefinedFieldNo(code) : 0;
    return fieldNo > 0 ? fieldNo : 0;
}

double TDataRecordAccess::Number(int fieldNo) const
{
    const Field* f = field(fieldNo);
    // The number a stored field's text shows is the stored number; a blank
    // field shows no number.
    if (f && f->storedNumber && m_dataset) {
        const double value = m_dataset->GetAsFloat(fieldNo);
        return std::isfinite(value) ? value : 0;
    }
    return StrToFloatOrZero(EditText(fieldNo));
}

bool TDataRecordAccess::TryNumber(int fieldNo, double& value) const
{
    const Field* f = field(fieldNo);
    if (f && f->storedNumber && m_dataset) {
        // On false, value may hold NaN or an infinity here, whereas a blank text below leaves 0.
        // Callers must go by the result.
        value = m_dataset->GetAsFloat(fieldNo);
        return std::isfinite(value);
    }
    const QString text = EditText(fieldNo).trimmed();
    value = 0;
    return !text.isEmpty() && TryStrToFloatSep(text, value, LocaleSettings::current().decimalSeparator) &&
           std::isfinite(value);
}

double ShownNumberScale(IMxDBTable* table, int code, double (*factor)(const TUnits&))
{
    IMxDBColumn* column = table ? table->GetPredefinedColumn(code) : nullptr;
    // A conversion of 0 would be divided by below, so it counts as no column.
    if (!column || column->GetConversion() == 0)
        return 1.0;
    // With a factor of 0.1 and a conversion of 0.1 the scale is 1, and a shown 12.5 stays 12.5.
    return factor(column->GetUnits()) / column->GetConversion();
}
