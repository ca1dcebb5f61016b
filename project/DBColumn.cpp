/*
 * Ties a column of a project table to its dataset field and turns stored values into shown text
 * and back. A shown number is the stored one times the conversion: FieldGetText multiplies,
 * FieldSetText divides, and the display, list and replace methods build on these two. The field
 * number is looked up by name on first use, and ResolveLinks resets it, compiles the expression
 * and finds the relation and alias columns. The column listens to those two columns until they are
 * destroyed or it is torn down itself. Open and Save carry the settings to and from the project
 * file, where numbers, dates and times have a form independent of the desktop.
 */
#include "project/DBColumn.h"

#include <algorithm>

#include <QGuiApplication>

#include "core/base/StatusDisplay.h"
#include "core/nodes/ActionManager.h"
#include "core/base/BusyCursor.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/store/StdSchema.h"
#include "core/text/StrUtils.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "queries/ExpressionNodes.h"
#include "queries/Query.h"
#include "queries/TableExpression.h"

namespace {

// The value of a year-1 date or of midnight: what empty dates and times
// hold.
constexpr DateTimeValue kFirstDay = -693593.0;

QChar ColumnDecimalSeparator()
{
    return LocaleSettings::current().decimalSeparator;
}

bool ColumnTextToNumber(const QString& text, double& value)
{
    return TryStrToFloatSep(text.trimmed(), value, ColumnDecimalSeparator());
}

// A real of the project file: '.', or ',' from a writer that followed its
// desktop (a real there has no digit groups).
bool storedRealToNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    return TryStrToFloatSep(t, value, QLatin1Char('.')) || TryStrToFloatSep(t, value, QLatin1Char(','));
}

bool IsDateField(const TFieldDef& def)
{
    return def.DataType == ftDate;
}

bool IsTimeField(const TFieldDef& def)
{
    return def.DataType == ftTime;
}

bool HasDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

AMxProjectProperties* PropertiesOf(const MxDBTable* table)
{
    // Each link of the chain may be missing, so callers need to test only the final result for
    // null.
    MxDBManager* db = table ? table->Database() : nullptr;
    AMxProject* project = db ? db->GetProject() : nullptr;
    return project ? project->GetProperties() : nullptr;
}

}  // namespace

QString ValueTextForFile(int fieldType, const QString& shown)
{
    double value = 0;
    DateTimeValue moment = 0;
    // A text that does not read as the field's type falls through to the last line and is kept as
    // it stands. With ',' as the desktop's separator, "2,5" in a numeric field becomes "2.5".
    if (IsNumericFieldType(fieldType) && ColumnTextToNumber(shown, value))
        return GeneralFloatText(value, QLatin1Char('.'));
    if (fieldType == ftDate && TryStrToDate(shown.trimmed(), moment))
        return DateOfValue(moment).toString(Qt::ISODate);
    if (fieldType == ftTime && TryStrToTime(shown.trimmed(), moment)) {
        const QTime time = TimeOfValue(moment);
        // Milliseconds are written only when there are some: half past eight gives "08:30:00", a
        // quarter of a second later "08:30:00.250".
        return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    return shown;
}

QString ValueTextFromFile(int fieldType, const QString& stored)
{
    double value = 0;
    if (IsNumericFieldType(fieldType) && storedRealToNumber(stored, value))
        return GeneralFloatText(value, ColumnDecimalSeparator());
    if (fieldType == ftDate) {
        const QDate date = QDate::fromString(stored.trimmed(), Qt::ISODate);
        DateTimeValue written = 0;
        if (date.isValid())
            return ShortDateText(ToDateTimeValue(date));
        // Reached when the text is no ISO date. One already valid in the desktop's form is
        // returned unchanged; only another readable form is rewritten.
        if (!IsValidDateText(stored) && TryParseDate(stored.trimmed(), written))
            return ShortDateText(written);
    }
    if (fieldType == ftTime) {
        const QTime time = QTime::fromString(stored.trimmed(), Qt::ISODateWithMs);
        DateTimeValue written = 0;
        if (time.isValid())
            return LongTimeText(ToDateTimeValue(time));
        if (TryStrToTime(stored.trimmed(), written))
            return LongTimeText(written);
    }
    return stored;
}

QString ValuesUnitName(IMxDBColumn& column)
{
    if (!column.GetUnitName().isEmpty())
        return column.GetUnitName();
    for (const auto& unit : column.GetUnits()) {
        // The comparison is exact. It finds a unit chosen through SetUnit because that copies the
        // factor unchanged; a typed factor that differs in the last digit finds none.
        if (unit->Factor == column.GetConversion())
            return unit->Name;
    }
    return QString();
}

double UnknownValueNumber(const IMxDBColumn& column)
{
    const QString text = column.GetDefaultValue();
    double value = 0;
    // Both forms are tried because the default keeps the project file's form until GetField has
    // found the field. An empty text or one that is no number counts as 0.
    if (ColumnTextToNumber(text, value) || storedRealToNumber(text, value))
        return value;
    return 0.0;
}

void SetStandardFieldFlag(AMxProjectProperties* properties, const QString& fieldName, bool present)
{
    if (!properties)
        return;
    // Only these four fields have a flag; any other name changes nothing. BeforeDelete clears the
    // flag through here when the field goes.
    if (fieldName == DataFieldName(dfSex))
        properties->SetHasSex(present);
    else if (fieldName == DataFieldName(dfGonadalStage))
        properties->SetHasGonadalStage(present);
    else if (fieldName == DataFieldName(dfLength))
        properties->SetHasLength(present);
    else if (fieldName == DataFieldName(dfDuration))
        properties->SetHasDuration(present);
}

// Copies what the definition gives, with the decimals held between 0 and kMaxColumnDecimals. The
// table, font, colour, unit and conversion are not known yet; Create sets them.
MxDBColumn::MxDBColumn(const TColumnDefinition& definition)
    : m_fieldName(definition.FieldName),
      m_isKey(definition.IsKey),
      m_alias(definition.Alias),
      m_expression(definition.Expression),
      m_relation(definition.Relation),
      m_sampleLevel(definition.SampleLevel),
      m_sampleSeparator(definition.SampleSeparator),
      m_decimals(std::clamp(definition.Decimals, 0, kMaxColumnDecimals)),
      m_deletable(definition.Deletable),
      m_levelChangeable(definition.LevelChangeable)
{
    AddPages({{QStringLiteral("Column"), PageKey::Column}});
}

MxDBColumn::~MxDBColumn() = default;

MxDBColumn* MxDBColumn::Make(MxDBTable* table, const XmlElement* node, const TColumnDefinition& definition,
                             bool addToTree)
{
    return CreateNode<MxDBColumn>({.Owner = table,
                                   .Node = node,
                                   .Caption = definition.Caption,
                                   .IconResName = QStringLiteral("ColumnIcon"),
                                   .XmlTag = QStringLiteral("DBColumn"),
                                   .AddToTree = addToTree,
                                   .HelpContext = NodeHelp::Column},
                                  definition);
}

void MxDBColumn::Create(const TNodeParams& params)
{
    // An owner of another type leaves m_table null. Several methods test for that, but the ones
    // that work on records use the table directly.
    m_table = qobject_cast<MxDBTable*>(params.Owner);
    m_backgroundColor = clWindow;
    m_unitName.clear();
    m_defaultValue.clear();
    m_conversion = 1.0;
    if (AMxProjectProperties* properties = PropertiesOf(m_table))
        m_font = properties->GetGridFont();
    else
        m_font = KIVFont(QGuiApplication::font());
    TNodeParams p = params;
    // Only a column made without a project file node needs names invented: an empty caption
    // becomes a unique one from the table, and an empty field name then takes the caption.
    if (!params.Node) {
        if (p.Caption.isEmpty() && m_table)
            p.Caption = m_table->MakeUniqueCaption(QStringLiteral("Column"));
        if (m_fieldName.isEmpty())
            m_fieldName = p.Caption;
        SetFieldName(m_fieldName);
    }
    // While this is set, LinksSuspended answers true and CaptionChanged leaves the table's view
    // alone, so a callback from the base Create cannot resolve links of a half-built column.
    m_constructing = true;
    AVisibleNodeComponentImpl::Create(p);
    m_constructing = false;
}

void MxDBColumn::Teardown()
{
    // The column first cuts its ties to other columns and to the dataset, then lets the base class
    // tear down, and only then has the table rebuild its masks. A table that is itself torn down
    // is left alone.
    ScopedFixedColumns::ColumnChanged();
    StopListening();
    if (m_table && !m_table->IsTornDown()) {
        if (KIVBinaryDataSet* dataset = m_table->GetDataset()) {
            // The cached number is read directly, since GetField could start a new lookup during
            // teardown. The handler is removed only when it is still this column, so that one set
            // later for the same field stays.
            const int fieldNo = m_fieldNo;
            if (fieldNo > 0 && dataset->FieldTextHandler(fieldNo) == this)
                dataset->SetFieldTextHandler(fieldNo, nullptr);
        }
    }
    AVisibleNodeComponentImpl::Teardown();
    if (m_table && !m_table->IsTornDown())
        m_table->RebuildColumnMasks();
}

// --- Fields -------------------------------------------------------------------

IMxDBTable* MxDBColumn::GetTable() const
{
    return m_table;
}

int MxDBColumn::GetField()
{
    // The lookup waits for an active dataset. A result of 0 means no field and is not remembered
    // as final: the next call tries again.
    if (m_fieldNo == 0 && m_table) {
        KIVBinaryDataSet* dataset = m_table->GetDataset();
        if (dataset && dataset->Active())
            m_fieldNo = dataset->FindField(m_fieldName);
    }
    if (m_fieldNo != 0 && m_defaultValueAsStored) {
        // The field's type tells whether the unknown value read from the
        // project file is a number, a date or a time: it then takes the
        // desktop's form.
        m_defaultValueAsStored = false;
        // This happens once per text read from the file, as the flag is already cleared; from here
        // on m_defaultValue is in the desktop's form.
        m_defaultValue = ValueTextFromFile(m_table->GetDataset()->FieldDef(m_fieldNo).DataType, m_defaultValue);
    }
    return m_fieldNo;
}

// The unknown value as the project file keeps it (ValueTextForFile); read
// before the field is known, as it was read.
QString MxDBColumn::StoredDefaultValue()
{
    // The flag is tested before GetFieldDef because that call would itself convert the text
    // through GetField. A project saved before the field was looked up thus gets its text back
    // unchanged.
    const TFieldDef* def = m_defaultValueAsStored ? nullptr : GetFieldDef();
    return def ? ValueTextForFile(def->DataType, m_defaultValue) : m_defaultValue;
}

const TFieldDef* MxDBColumn::GetFieldDef()
{
    const int fieldNo = GetField();
    if (fieldNo == 0)
        return nullptr;
    const TFieldDef& def = m_table->GetDataset()->FieldDef(fieldNo);
    // Asking for the definition also gives an empty default its value by type, which FieldSetText
    // relies on. Types without a case here, such as text, keep an empty default.
    if (m_defaultValue.isEmpty()) {
        switch (def.DataType) {
        case ftSmallint:
        case ftInteger: m_defaultValue = QStringLiteral("0"); break;
        case ftBoolean: m_defaultValue = QStringLiteral("False"); break;
        // In the desktop's form, as a default typed on the page is.
        case ftFloat: m_defaultValue = FloatToDecimalsStr(1, 0.0); break;
        case ftDate: m_defaultValue = ShortDateText(kFirstDay); break;
        case ftTime: m_defaultValue = LongTimeText(kFirstDay); break;
        default: break;
        }
    }
    return &def;
}

void MxDBColumn::SetConversion(double factor)
{
    m_conversion = factor;
    // The conversion, the field number and the expression decide what FieldGetText returns, so
    // their setters all report the change here.
    ScopedFixedColumns::ColumnChanged();
}

void MxDBColumn::SetField(int fieldNo)
{
    m_fieldNo = fieldNo;
    ScopedFixedColumns::ColumnChanged();
}

bool MxDBColumn::IsCalculated()
{
    const TFieldDef* def = GetFieldDef();
    // A column whose field is not found counts as not calculated.
    return def && def->InternalCalc;
}

TUnit* MxDBColumn::GetCurrentUnit() const
{
    return FindUnit(m_units, m_unitName);
}

QString MxDBColumn::GetQualifiedName() const
{
    // Without a table the name starts with the dot, as in ".Length".
    return (m_table ? m_table->GetCaption() : QString()) + QLatin1Char('.') + m_fieldName;
}

QString MxDBColumn::FieldTypeName(int type) const
{
    // Both integer widths share one name, and types not listed give an empty text.
    switch (type) {
    case ftString: return QStringLiteral("String");
    case ftSmallint:
    case ftInteger: return QStringLiteral("Integer");
    case ftFloat: return QStringLiteral("Float");
    case ftDate: return QStringLiteral("Date");
    case ftTime: return QStringLiteral("Time");
    default: return QString();
    }
}

void MxDBColumn::HookFieldEvents()
{
    // From here on the dataset has this column as the field's text handler, until Teardown takes
    // it back. A field not found is left unhooked.
    if (const int fieldNo = GetField())
        m_table->GetDataset()->SetFieldTextHandler(fieldNo, this);
}

// --- Texts ----------------------------------------------------------------------

QString MxDBColumn::FieldGetText(int fieldNo)
{
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    // A compiled expression takes precedence over the stored field. Its result is scaled when it
    // reads as a number and passed on unscaled otherwise.
    if (m_tree) {
        QString text = m_tree->AsString();
        double value = 0;
        if (m_conversion != 1.0 && ColumnTextToNumber(text, value))
            text = GeneralFloatText(m_conversion * value, ColumnDecimalSeparator());
        return text;
    }
    const TFieldDef& def = dataset->FieldDef(fieldNo);
    if (IsNumericFieldType(def.DataType)) {
        // A missing value shows as an empty text; without this test it would go through the number
        // conversion below.
        if (!dataset->GetValue(fieldNo).isValid())
            return QString();
        // A stored 2.5 with a conversion of 100 is shown as 250.
        return GeneralFloatText(m_conversion * dataset->GetAsFloat(fieldNo), ColumnDecimalSeparator());
    }
    return dataset->GetEditText(fieldNo);
}

void MxDBColumn::FieldSetText(int fieldNo, const QString& input)
{
    m_table->CheckRecordsWritable();
    // What an expression gives is computed, so a text typed for it is dropped without an error.
    if (m_tree)
        return;
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    const TFieldDef& def = dataset->FieldDef(fieldNo);
    QString text = input;
    // A text that is no value of the field is refused, never stored as 0
    // or dropped; only an empty text stands for the default.
    if (IsNumericFieldType(def.DataType)) {
        double value = 0;
        if (ColumnTextToNumber(text, value)) {
            // The reverse of FieldGetText: 250 typed with a conversion of 100 is stored as 2.5. A
            // conversion of 0 would divide by zero, so 0 is stored instead.
            dataset->SetAsFloat(fieldNo, m_conversion == 0.0 ? 0.0 : value / m_conversion);
            return;
        }
        // Anything but blanks is refused by the exception. Blanks alone become an empty text,
        // which goes on to the default below.
        if (!text.trimmed().isEmpty())
            throw EConvertError(QStringLiteral("'%1' is not a valid %2 value")
                                    .arg(text, def.DataType == ftFloat || def.DataType == ftCurrency
                                                   ? QStringLiteral("floating point")
                                                   : QStringLiteral("integer")));
        text.clear();
    }
    // A date or time without a digit (empty, or a blank mask) keeps the
    // field's value (the grid's Del).
    if (IsDateField(def) && !IsValidDateText(text)) {
        // A digit shows that something was typed, so an unreadable date is an error. Without one
        // the method returns here, and the default further down is not reached for an empty date.
        if (HasDigit(text))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        return;
    }
    if (IsTimeField(def) && !IsValidTimeText(text)) {
        if (HasDigit(text))
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
        return;
    }
    if (text.isEmpty()) {
        // Called for its side effect: it converts a default still in the project file's form and
        // fills an empty one by the field's type.
        GetFieldDef();
        text = m_defaultValue;
    }
    // The default arrives here as it stands, without the division by the conversion that a typed
    // number goes through.
    dataset->SetEditText(fieldNo, text);
}

QString MxDBColumn::GetEditText()
{
    const int fieldNo = GetField();
    return fieldNo ? FieldGetText(fieldNo) : QString();
}

QString MxDBColumn::GetDisplayText()
{
    const AMxProjectProperties* properties = PropertiesOf(m_table);
    // While the marks are suspended, or when no project is reached, the cell shows its own value;
    // GetShownText asks for the marks regardless.
    return DisplayText(properties && !properties->RedCodeMarksSuspended());
}

QString MxDBColumn::GetShownText()
{
    return DisplayText(true);
}

QString MxDBColumn::DisplayText(bool markRedundant)
{
    const int fieldNo = GetField();
    if (!fieldNo)
        return QString();
    QString text = FieldGetText(fieldNo);
    AMxProjectProperties* properties = PropertiesOf(m_table);
    // The code for a value that does not apply comes before all other forms, so neither the date
    // mark nor the rounding below can replace it. The project must also have the marking switched
    // on.
    if (markRedundant && properties && properties->GetMarkRedCode() && m_table->IsNotApplicable(fieldNo))
        return properties->GetRedCode();
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    const TFieldDef& def = dataset->FieldDef(fieldNo);
    // A separating date is written out on the top record and where the dataset names this field as
    // the changed group field; other records show "--".
    if (m_sampleSeparator && IsDateField(def) && dataset->CurrentChangedGroupField() != fieldNo &&
        !dataset->CurrentIsTop())
        return QStringLiteral("--");
    double value = 0;
    // The column's decimals apply to the display only: GetEditText returns the text of
    // FieldGetText with its digits kept. Integer fields skip this step.
    if ((def.DataType == ftFloat || def.DataType == ftCalculated) && ColumnTextToNumber(text, value))
        text = FloatToDecimalsStr(m_decimals, value);
    return text;
}

TColor MxDBColumn::GetCellColor()
{
    AMxProjectProperties* p = PropertiesOf(m_table);
    if (!p)
        return m_backgroundColor;
    // The colour is built in steps, each able to replace the one before: the column's own, the one
    // for its level, the shading of odd groups, and last the mark for an unknown mesh.
    TColor colour = m_backgroundColor;
    if (p->GetColourByLevel()) {
        if (m_sampleLevel != 2)
            colour = 0xEAFFEA;
        else
            colour = m_sampleSeparator ? 0xEAEAFF : 0xFFEAEA;
    }
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    if (p->GetColourSampleRows() && m_table->GetSampleUnitMask() != 0 && dataset->Active() &&
        dataset->CurrentInOddGroup()) {
        // A percentage of 15 gives a factor of 0.15.
        const double f = p->GetShadowPercent() * 0.01;
        // Without shadows, a column whose own background is plain takes the separation colour,
        // even when its level has just given it another; a column with a colour of its own is
        // darkened instead.
        if (p->GetUseShadow())
            colour = DarkenColor(colour, f);
        else if (m_backgroundColor == clWindow || m_backgroundColor == 0xFFFFFF)
            colour = p->GetSeparationColour();
        else
            colour = DarkenColor(colour, f);
    }
    if (!m_table->HasKey() && p->GetMarkRedCode()) {
        // Database() needs no null test here, because PropertiesOf reached the project properties
        // through it.
        TDataSourceTable* data = m_table->Database()->GetDataSourceTable();
        if (data && !data->IsMeshKnown())
            colour = 0xFF93FF;
    }
    return colour;
}

void MxDBColumn::AddColumnValues(QStringList& list)
{
    const int fieldNo = GetField();
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    if (!fieldNo || !dataset->Active())
        return;
    // The mode found here is put back on both ways out, so a caller already in direct mode stays
    // in it.
    const bool wasDirect = dataset->DirectMode();
    dataset->SetDirectMode(true);
    try {
        // Adds one text per record in dataset order, duplicates and empty values included.
        for (dataset->DirectFirst(); !dataset->DirectEof(); dataset->DirectNext())
            list.append(FieldGetText(fieldNo));
    } catch (...) {
        dataset->SetDirectMode(wasDirect);
        throw;
    }
    dataset->SetDirectMode(wasDirect);
}

void MxDBColumn::ReplaceFromColumn(IMxDBColumn* source)
{
    const int fieldNo = GetField();
    const int sourceNo = source ? source->GetField() : 0;
    // A null source or a field not found on either side ends the call before any record is
    // touched.
    if (!fieldNo || !sourceNo)
        return;
    m_table->CheckRecordsWritable();
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    // Held as a copy, so that the loop does not depend on a reference into the dataset while it
    // posts records.
    const TFieldDef def = dataset->FieldDef(fieldNo);
    const int recNo = dataset->RecNo();
    const bool wasDirect = dataset->DirectMode();
    // Shared by the normal and the failing way out. The mode goes back first, then the dataset is
    // resynchronised, and the record the user was on is selected last.
    auto restore = [&] {
        dataset->SetDirectMode(wasDirect);
        dataset->Resync();
        dataset->SetRecNo(recNo);
    };
    dataset->SetDirectMode(true);
    try {
        for (dataset->DirectFirst(); !dataset->DirectEof(); dataset->DirectNext()) {
            // The text carries the source's conversion and FieldSetText removes this column's. A
            // stored 2.5 with source factor 100 reads 250, and with a factor of 10 here is stored
            // as 25.
            QString text = source->GetEditText();
            double value = 0;
            // A plain number is taken as a date value and written as a date text first, since
            // FieldSetText accepts a date field's value only as a date.
            if (IsDateField(def) && ColumnTextToNumber(text, value))
                text = ShortDateText(value);
            else if (IsTimeField(def) && ColumnTextToNumber(text, value))
                text = LongTimeText(value);
            FieldSetText(fieldNo, text);
            dataset->DirectPost();
        }
    } catch (...) {
        // This brings back the mode and the position, not the values: the loop ends at the first
        // refused text, and records posted before it are not undone.
        restore();
        throw;
    }
    restore();
    // Lookups cached before the replacement may rest on the old values.
    m_table->ClearLookupCache();
}

// --- Links ----------------------------------------------------------------------

bool MxDBColumn::LinksSuspended() const
{
    // The flag covers two cases: the column is still being created, or ResolveLinks is already
    // running for it.
    if (m_constructing || !m_table)
        return true;
    MxDBManager* db = m_table->Database();
    // A column whose table has no database has nothing to resolve against, so its links count as
    // suspended.
    return !db || !db->LinksResolvable();
}

void MxDBColumn::StopListening()
{
    // Listeners are removed while the pointers still stand; clearing them first would leave this
    // column registered with no way to reach the source.
    if (m_relationObject && m_relationSource)
        m_relationSource->RemoveListener(this);
    if (m_aliasObject && m_aliasSource)
        m_aliasSource->RemoveListener(this);
    m_relationObject = nullptr;
    m_relationColumn = nullptr;
    m_relationSource = nullptr;
    m_aliasObject = nullptr;
    m_aliasColumn = nullptr;
    m_aliasSource = nullptr;
}

// Only the pointers are dropped. The relation and alias names stay, so the next call of
// GetRelationColumn or GetAliasColumn tries to find the column again by name.
void MxDBColumn::SourceDestroyed(ISource* source)
{
    // Compared, never called: the source is being destroyed.
    if (source && source == m_relationSource) {
        m_relationObject = nullptr;
        m_relationColumn = nullptr;
        m_relationSource = nullptr;
    }
    // Tested separately rather than as an alternative, since one column can be both the relation
    // and the alias.
    if (source && source == m_aliasSource) {
        m_aliasObject = nullptr;
        m_aliasColumn = nullptr;
        m_aliasSource = nullptr;
    }
}

IMxDBColumn* MxDBColumn::GetRelationColumn()
{
    // Resolved on demand. A search that fails clears m_relation, so it is not repeated and its
    // warning does not come up at each call.
    if (!m_relationObject && !m_relation.isEmpty() && !LinksSuspended())
        ResolveLinks();
    return m_relationObject ? m_relationColumn : nullptr;
}

IMxDBColumn* MxDBColumn::GetAliasColumn()
{
    if (!m_aliasObject && !m_alias.isEmpty() && !LinksSuspended())
        ResolveLinks();
    return m_aliasObject ? m_aliasColumn : nullptr;
}

void MxDBColumn::ResolveLinks()
{
    // A setter called too early only stores its text; the link is then resolved when it is first
    // asked for.
    if (LinksSuspended())
        return;
    // While the boxes below are up, nothing resolves this column again.
    m_constructing = true;
    // The destructor clears the flag on every way out, an exception included; left set, it would
    // keep the links suspended for good.
    struct EndResolving
    {
        bool& flag;
        ~EndResolving() { flag = false; }
    } endResolving{m_constructing};

    // A changed definition may mean another field, so the next GetField searches again. The old
    // registrations go before new ones are made, which keeps this column from listening twice or
    // to a former link.
    m_fieldNo = 0;
    StopListening();
    MxDBManager* db = m_table->Database();
    AMxProject* project = db->GetProject();
    // The tree made here is what FieldGetText shows in place of the field and what makes
    // FieldSetText ignore input.
    CompileExpression(project ? &project->GetExpressions() : nullptr, m_expression, m_tree, {},
                      m_table, false);

    IMxDBColumn* relation = nullptr;
    if (!m_relation.isEmpty()) {
        // The relation is written as table and field: "Fish.Length" is looked up as the field
        // Length of the table captioned Fish.
        const QString tableCaption = TextBesideChar(m_relation, false, QLatin1Char('.'));
        const QString fieldName = TextBesideChar(m_relation, true, QLatin1Char('.'));
        if (IMxDBTable* table = db->FindTable(tableCaption))
            relation = table->FindColumn(fieldName);
    }
    // An alias has no table part: it is searched in the column's own table.
    IMxDBColumn* alias = m_alias.isEmpty() ? nullptr : m_table->FindColumn(m_alias);

    if (relation) {
        m_relationColumn = relation;
        // GetRelationColumn hands out the column only while this pointer is set, so a relation
        // that is no QObject would count as unresolved.
        m_relationObject = dynamic_cast<QObject*>(relation);
        m_relationSource = dynamic_cast<ISource*>(relation);
        if (m_relationSource)
            m_relationSource->AddListener(this);
    } else if (!m_relation.isEmpty()) {
        const QString relationText = m_relation;
        // Cleared before the box: nothing may resolve it again meanwhile.
        m_relation.clear();
        ShowWarning(GetCaption() + QStringLiteral("'s id relationship, \"") + relationText +
                    QStringLiteral("\" is not found. The relationship will be cancelled"));
    }
    if (alias) {
        m_aliasColumn = alias;
        m_aliasObject = dynamic_cast<QObject*>(alias);
        m_aliasSource = dynamic_cast<ISource*>(alias);
        if (m_aliasSource)
            m_aliasSource->AddListener(this);
    } else if (!m_alias.isEmpty()) {
        const QString aliasText = m_alias;
        // Emptied before the box for the same reason as the relation above.
        m_alias.clear();
        ShowWarning(GetCaption() + QStringLiteral("'s alias column, \"") + aliasText +
                    QStringLiteral("\" is not found. The alias will be cancelled"));
    }
    // A column without a parent has no owner to be told.
    if (parent()) {
        if (IVisibleNodeOwner* owner = GetNodeOwner())
            owner->NodeChanged(this);
    }
}

// --- Setters that re-resolve -------------------------------------------------------

void MxDBColumn::SetIsKey(bool value)
{
    // Setting the same value again must not resolve the links anew, which would drop the field
    // number and could bring up warnings.
    if (value == m_isKey)
        return;
    m_isKey = value;
    ResolveLinks();
}

void MxDBColumn::SetAlias(const QString& alias)
{
    if (alias == m_alias)
        return;
    m_alias = alias;
    ResolveLinks();
}

void MxDBColumn::SetExpression(const QString& text)
{
    if (text == m_expression)
        return;
    m_expression = text;
    ScopedFixedColumns::ColumnChanged();
    ResolveLinks();
}

void MxDBColumn::SetRelation(const QString& relation)
{
    if (relation == m_relation)
        return;
    m_relation = relation;
    ResolveLinks();
}

void MxDBColumn::SetSampleSeparator(bool value)
{
    if (value == m_sampleSeparator)
        return;
    m_sampleSeparator = value;
    ResolveLinks();
}

void MxDBColumn::SetUnitName(const QString& name)
{
    m_unitName = name;
    // The unit goes through the caption's notification, which also refreshes the table's view.
    CaptionChanged();
}

void MxDBColumn::SetUnit(const TUnit* unit)
{
    // No unit means an empty name and a factor of 1, so numbers are shown as they are stored.
    if (unit) {
        SetUnitName(unit->Name);
        SetConversion(unit->Factor);
    } else {
        SetUnitName(QString());
        SetConversion(1.0);
    }
}

// --- Node -----------------------------------------------------------------------

QString MxDBColumn::GetDetail() const
{
    return m_isKey ? QStringLiteral("Key") : m_unitName;
}

void MxDBColumn::CaptionChanged()
{
    AVisibleNodeComponentImpl::CaptionChanged();
    // The table's grid titles its columns by their captions.
    if (m_table && !m_constructing) {
        if (TView* view = m_table->GetView())
            view->Refresh();
    }
}

int MxDBColumn::GetImageIndex() const
{
    // Both lookups below fill caches, and asking for the relation may resolve the links and so
    // show a warning box.
    auto* self = const_cast<MxDBColumn*>(this);
    const TFieldDef* def = self->GetFieldDef();
    const bool calculated = def && def->InternalCalc;
    const bool related = self->GetRelationColumn() != nullptr;
    int base = 61;  // any other level
    if (m_sampleLevel == 2)
        base = m_sampleSeparator ? 65 : 69;
    // The order decides when several apply: calculated before key, key before related. A key
    // column of level 2 that separates samples gets 65 + 1 = 66; were it calculated too, 68.
    if (calculated)
        return base + 3;
    if (m_isKey)
        return base + 1;
    if (related)
        return base + 2;
    return base;
}

IVisibleNodeComponent* MxDBColumn::GetTreeParent() const
{
    return m_treeNeighbour;
}

void MxDBColumn::PropertiesChanged()
{
    // The masks and links are brought up to date before the base class, the owner and the view
    // hear of the change, so that they do not work with old ones.
    m_table->RebuildColumnMasks();
    m_table->ResolveColumnLinks();
    AVisibleNodeComponentImpl::PropertiesChanged();
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeChanged(m_table);
    // The grid shows the column's new font, colour and format.
    if (TView* view = m_table->GetView())
        view->Refresh();
}

void MxDBColumn::BeforeDelete()
{
    BusyCursor busy;
    MxDBManager* db = m_table->Database();
    AMxProject* project = db ? db->GetProject() : nullptr;
    IStatusDisplay* status = project ? project->GetStatusDisplay() : nullptr;
    if (status)
        status->SetStatusText(QStringLiteral(".. deleting column .."));
    // Clears the status text however the method ends, also when one of the calls below throws.
    struct ClearStatus
    {
        IStatusDisplay* status;
        ~ClearStatus()
        {
            if (status)
                status->SetStatusText(QString());
        }
    } clearStatus{status};

    // Comes before the first change, so an exception here leaves the flags, the data and the
    // queries as they were.
    m_table->CheckRecordsWritable();
    KIVBinaryDataSet* dataset = m_table->GetDataset();
    // Searched by name again instead of taken from the cached number; a result of 0 or less means
    // there is nothing to remove from the dataset or the queries.
    const int n = dataset->FindField(m_fieldName);
    if (AMxProjectProperties* properties = PropertiesOf(m_table)) {
        SetStandardFieldFlag(properties, m_fieldName, false);
        properties->SetChangedTableId(m_table->GetColumnCount());
    }
    // Field numbers start at 1 and column positions at 0, so field 3 is deleted as column 2.
    if (n > 0)
        dataset->DeleteColumn(n - 1);
    // The active query, then every query on the table, drop their entry of
    // the field: each query keeps one entry per field.
    if (db && n > 0) {
        // The entries go by the same position as the deleted column. One left behind would shift
        // the later entries against their fields.
        for (IMxQuery* query : QueriesOnTable(db->GetQueryManager(), m_table))
            query->RemoveWhereEntry(n - 1);
    }
}

// --- Commands ---------------------------------------------------------------------

void MxDBColumn::GetActionIds(QList<int>& ids)
{
    // Each command is put in front, so the key command, added second, stands before the replace
    // menu. A calculated column offers no replacing, and a table with a sample unit mask no key
    // command.
    if (!IsCalculated())
        ids.prepend(CommandId::ColumnReplacePopup);
    if (m_table->GetSampleUnitMask() == 0)
        ids.prepend(CommandId::TableKeyField);
    AVisibleNodeComponentImpl::GetActionIds(ids);
}

void MxDBColumn::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::TableKeyField:
        action.SetChecked(m_isKey);
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::ColumnReplaceList:
        for (int i = 0; i < m_table->GetColumnCount(); ++i) {
            MxDBColumn* column = m_table->ColumnAt(i);
            if (column == this)
                continue;
            // Each entry carries its column as a QObject pointer, which Execute casts back to find
            // the source.
            action.AddDynamicItem(column->GetCaption(), column->GetImageIndex(), false,
                                  QVariant::fromValue(static_cast<QObject*>(column)));
        }
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        AVisibleNodeComponentImpl::Update(action, Handled, ToChildren);
    }
}

void MxDBColumn::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::TableKeyField:
        // Update showed the current key state as the check mark, so the new state is its opposite.
        SetIsKey(!action.Checked());
        PropertiesChanged();
        Handled = true;
        return;
    case CommandId::ColumnReplaceList: {
        const int index = action.DynamicIndex();
        const auto& items = action.DynamicItems();
        // An index outside the list means no entry was chosen: no question is asked and nothing is
        // replaced.
        if (index >= 0 && index < static_cast<int>(items.size())) {
            auto* source = qobject_cast<MxDBColumn*>(items[static_cast<size_t>(index)].Data.value<QObject*>());
            // Replacing reads the source at the dataset's current record, which matches the
            // target's record only when both columns belong to one table.
            if (source && source->GetTable() == GetTable()) {
                const QString question = QStringLiteral("All data in column ") + GetCaption() +
                                         QStringLiteral(" will be permanently replaced by column ") +
                                         source->GetCaption() +
                                         QStringLiteral(". Do you want to continue?");
                if (AskQuestion(MsgKind::Warning, question, MsgButtons::YesNo) == MsgAnswer::Yes)
                    ReplaceFromColumn(source);
            }
        }
        AVisibleNodeComponentImpl::Execute(action, Handled, ToChildren);
        // The entry named this column: the command goes no further.
        Handled = true;
        return;
    }
    default:
        AVisibleNodeComponentImpl::Execute(action, Handled, ToChildren);
    }
}

// --- XML ----------------------------------------------------------------------------

void MxDBColumn::Open(const XmlElement& node)
{
    AVisibleNodeComponentImpl::Open(node);
    XmlReadAttr(node, QStringLiteral("Nam"), m_fieldName);
    XmlReadAttr(node, QStringLiteral("kfl"), m_isKey);
    XmlReadAttr(node, QStringLiteral("ali"), m_alias);
    XmlReadAttr(node, QStringLiteral("una"), m_unitName);
    if (const XmlElement* units = node.firstChild(QStringLiteral("uns")))
        m_units.Open(*units);
    if (node.hasAttribute(QStringLiteral("con")))
        m_conversion = XmlTextToFloat(node.attribute(QStringLiteral("con")), 0.0);
    XmlReadAttr(node, QStringLiteral("exp"), m_expression);
    XmlReadAttr(node, QStringLiteral("rel"), m_relation);
    if (node.hasAttribute(QStringLiteral("dev"))) {
        m_defaultValue = node.attribute(QStringLiteral("dev"));
        // Whether the text is a number, a date or a time depends on the field, which is not looked
        // up here; GetField converts it once the field is found.
        m_defaultValueAsStored = true;
    }
    XmlReadAttr(node, QStringLiteral("sam"), m_sampleLevel);
    XmlReadAttr(node, QStringLiteral("psu"), m_sampleSeparator);
    // Starts from the present value and goes through the setter, so a file without the attribute
    // keeps the decimals the column already has.
    int decimals = m_decimals;
    XmlReadAttr(node, QStringLiteral("Dec"), decimals);
    SetDecimals(decimals);
    if (node.hasAttribute(QStringLiteral("bgco")))
        m_backgroundColor = ConvertSystemColor(XmlTextToInt(node.attribute(QStringLiteral("bgco"))));
    if (const XmlElement* font = node.firstChild(QStringLiteral("colfon")))
        m_font.Open(*font);
    XmlReadAttr(node, QStringLiteral("del"), m_deletable);
    XmlReadAttr(node, QStringLiteral("ccl"), m_levelChangeable);
}

void MxDBColumn::Save(XmlElement& node)
{
    node.setAttribute(QStringLiteral("Nam"), m_fieldName);
    node.setBoolAttribute(QStringLiteral("kfl"), m_isKey);
    node.setAttribute(QStringLiteral("ali"), m_alias);
    node.setAttribute(QStringLiteral("una"), m_unitName);
    m_units.Save(node.appendChild(QStringLiteral("uns")));
    // Written with '.' whatever the desktop uses, so the project reads the same on a machine with
    // another separator.
    node.setAttribute(QStringLiteral("con"), FormatFloatSep(QLatin1Char('.'), 0, 16, m_conversion));
    node.setAttribute(QStringLiteral("exp"), m_expression);
    node.setAttribute(QStringLiteral("rel"), m_relation);
    // The only setting here whose form depends on the field's type. If the field was never looked
    // up, the text goes out just as Open read it.
    node.setAttribute(QStringLiteral("dev"), StoredDefaultValue());
    node.setIntAttribute(QStringLiteral("sam"), m_sampleLevel);
    node.setBoolAttribute(QStringLiteral("psu"), m_sampleSeparator);
    node.setIntAttribute(QStringLiteral("Dec"), m_decimals);
    node.setIntAttribute(QStringLiteral("bgco"), m_backgroundColor);
    m_font.Save(node.appendChild(QStringLiteral("colfon")));
    node.setBoolAttribute(QStringLiteral("del"), m_deletable);
    node.setBoolAttribute(QStringLiteral("ccl"), m_levelChangeable);
    AVisibleNodeComponentImpl::Save(node);
}
