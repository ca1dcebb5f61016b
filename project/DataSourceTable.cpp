/*
 * Gives a table of catch records its effort definitions, its length-weight estimates and its entry
 * checks. Four effort expressions are compiled together into trees, on first use or when column
 * links are resolved, and the raising methods divide a standard value by what a tree yields for
 * the current record. Reading many records is shortened by two switches, a walk memo holding
 * column settings and repeated answers, and a record cache holding what belongs to one record.
 * Length and weight are converted into each other with coefficients looked up in the Species
 * table, both for estimates and to judge typed values. Open and Save carry the effort settings
 * through the project XML.
 */
#include "project/DataSourceTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QtEndian>

#include "charts/table/VarId.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/base/MissingValue.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "core/numerics/Round.h"
#include "core/numerics/Statistics.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DataSourceEntryOptions.h"
#include "queries/ExpressionNodes.h"
#include "queries/TableExpression.h"
#include "queries/TableFunction.h"

namespace {

// The slots have fixed meanings throughout: 0 is the absolute effort, 1 the relative effort, 2 the
// duration and 3 the catch fraction. Expressions, labels, standard values and unknown-value marks
// are parallel arrays over these slots, and the saved XML relies on the same order, so slots can't
// be reordered freely.
constexpr int kEffortCount = 4;
const QString kEffortExpressionsTag = QStringLiteral("EffExprList");
// The Species table holds the length-weight coefficients a and b in the
// columns with these node ids.
constexpr int kSpeciesTableIndex = 1;
constexpr int kCoefficientAId = 5;
constexpr int kCoefficientBId = 6;
// Lengths are stored in mm: 1 in = 25.4 mm.
constexpr double kInchPerMillimetre = 1.0 / 25.4;

// Guards the effort methods that take a slot from their caller: for a bad index the getters answer
// an empty text or NaN, and the setters do nothing.
bool ValidIndex(int index)
{
    return index >= 0 && index < kEffortCount;
}

QChar DecimalSeparator()
{
    return LocaleSettings::current().decimalSeparator;
}

// A number typed or shown in the locale's form.
bool TextToNumber(const QString& text, double& value)
{
    return TryStrToFloatSep(text.trimmed(), value, DecimalSeparator());
}

// A text that must be a number, as a field reads it: empty is 0, anything
// else that is no number raises the conversion error.
double StrictNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    double value = 0;
    if (!TextToNumber(text, value))
        throw EConvertError(QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value"));
    return value;
}

// Round for a percentage shown to the user; a value Round cannot take is
// shown as it is.
QString RoundedPercentText(double percent)
{
    if (!std::isfinite(percent))
        return GeneralFloatText(percent);
    return QString::number(Round(percent));
}

// Looks the unit up by name first, so running the defaults again adds no duplicates and leaves the
// factor of a unit already present alone.
void AddUnitIfMissing(IMxDBColumn* column, const QString& name, double factor)
{
    if (!FindUnit(column->GetUnits(), name))
        column->GetUnits().push_back(std::make_unique<TUnit>(nullptr, name, factor));
}

// The column shows a stored number: its edit text is that number's text,
// so the number can be read without making the text.
bool ShowsStoredNumber(IMxDBColumn& column)
{
    const int fieldNo = column.GetField();
    // Field number 0 means that the column has no field behind it, so no definition is asked for
    // and the answer becomes false.
    const TFieldDef* def = fieldNo ? column.GetFieldDef() : nullptr;
    return def && IsNumericFieldType(def->DataType) && !def->InternalCalc && def->DataSize > 0 &&
           !column.HasExpression();
}

// The number the edit text of a column showing field FieldNo's stored
// number at Conversion shows (NaN when it shows none).
double ShownStoredNumber(const KIVBinaryDataSet& dataset, int fieldNo, double conversion)
{
    return EditTextNumber(conversion * dataset.GetAsFloat(fieldNo));
}

// Tests nothing for null, so call it only after ShowsStoredNumber has said yes for the column; the
// table's dataset must exist as well.
double ShownStoredNumber(IMxDBColumn& column)
{
    return ShownStoredNumber(*column.GetTable()->GetDataset(), column.GetField(), column.GetConversion());
}

}  // namespace

// Whether a column's edit text equals Text.  A stored number is compared
// by value, without making its text, when Text is the very text a number
// shows; the answer is the text comparison's.  Mark keeps what Text is.
bool MxDataSourceTable::EditTextEquals(IMxDBColumn& column, const QString& text, NumberMark& mark)
{
    const QChar separator = DecimalSeparator();
    // The mark is rebuilt when the text or the decimal separator differs from last time, so a
    // caller that passes the same text for record after record parses it once. Each compared text
    // needs its own mark, as IsMeshKnown has, or two texts would keep displacing each other.
    if (mark.text != text || mark.separator != separator || !mark.known) {
        mark.text = text;
        mark.separator = separator;
        mark.known = true;
        // Comparing by value is right only if the parsed number turns back into exactly this text.
        // A text such as "X" is no number, and a number written differently from how it would be
        // shown could equal a value whose text differs; both fall through to the text comparison.
        mark.byValue = TryStrToFloatSep(text, mark.value, separator) &&
                       GeneralFloatText(mark.value, separator) == text;
    }
    if (mark.byValue && ShowsStoredNumber(column))
        return ShownStoredNumber(column) == mark.value;
    return column.GetEditText() == text;
}

MxDataSourceTable::MxDataSourceTable(const QString& fileName, std::optional<MxTableInfo> schema)
    : MxDBTable(fileName, std::move(schema)),
      m_expressions{QStringLiteral("1"), QStringLiteral("Field('Relative effort')"),
                    QStringLiteral("Field('Duration')"), QStringLiteral("1")},
      m_labels{QString(), QStringLiteral("Relative effort"), QStringLiteral("Duration"),
               QStringLiteral("Catch fraction")},
      // The absolute effort has no standard value.
      m_stdValues{1.0, 100.0, 1.0, 1.0},
      m_absEffortUnit(QStringLiteral("set"))
{
    AddPages({{QStringLiteral("Effort mode"), PageKey::EffortMode}});
}

MxDataSourceTable::~MxDataSourceTable() = default;

MxDataSourceTable* MxDataSourceTable::Make(MxDBManager* database, const XmlElement* node,
                                           const QString& caption, const QString& fileName,
                                           std::optional<MxTableInfo> schema)
{
    return CreateNode<MxDataSourceTable>(NodeParams(database, node, caption, QStringLiteral("Data")),
                                         fileName, std::move(schema));
}

void MxDataSourceTable::Create(const TNodeParams& params)
{
    MxDBTable::Create(params);
    // Only a new table: a read file's font decides, and reading a font
    // never takes a style away.
    if (!params.Node) {
        if (IMxDBColumn* species = GetColumnById(dfSpecies))
            species->GetFont().setItalic(true);
    }
}

// Null as long as the table has no database or the database no project; callers have to test it
// before use.
AMxProjectProperties* MxDataSourceTable::Properties() const
{
    MxDBManager* db = Database();
    AMxProject* project = db ? db->GetProject() : nullptr;
    return project ? project->GetProperties() : nullptr;
}

// --- Effort definitions -----------------------------------------------------------

QString MxDataSourceTable::GetEffortExpression(int index)
{
    return ValidIndex(index) ? m_expressions[index] : QString();
}

QString MxDataSourceTable::GetEffortLabel(int index)
{
    return ValidIndex(index) ? m_labels[index] : QString();
}

double MxDataSourceTable::GetEffortNoValue(int index)
{
    return ValidIndex(index) ? m_noValues[index] : kNaN;
}

double MxDataSourceTable::GetEffortStdValue(int index)
{
    return ValidIndex(index) ? m_stdValues[index] : kNaN;
}

void MxDataSourceTable::SetEffortExpression(int index, const QString& text)
{
    if (!ValidIndex(index))
        return;
    // An empty expression is stored as "1", so each slot has something to compile. Dropping the
    // trees also clears a remembered failure, which is how a corrected expression gets another
    // try.
    m_expressions[index] = text.isEmpty() ? QStringLiteral("1") : text;
    DropCompiled();
}

void MxDataSourceTable::SetEffortLabel(int index, const QString& text)
{
    if (ValidIndex(index))
        m_labels[index] = text;
}

// Standard values are not part of the compiled trees; they are read at each raising, so a change
// takes effect without compiling again.
void MxDataSourceTable::SetEffortStdValue(int index, double value)
{
    if (ValidIndex(index))
        m_stdValues[index] = value;
}

// A slot whose standard value is 1 and whose expression is "1" always gives the factor 1 / 1, so
// there is nothing to standardise. With the constructor's values the catch fraction is such a
// slot, while the relative effort, with 100 and a field expression, is not. Slot 0 is excluded
// because it has no standard value.
bool MxDataSourceTable::IsEffortStandardisable(int index)
{
    if (index < 1 || index > 3)
        return false;
    return !(m_stdValues[index] == 1.0 && m_expressions[index] == QLatin1String("1"));
}

// An empty m_compiled stands for "not compiled yet", and m_compileFailed stops the getters from
// trying again. Both are reset together so that the next use compiles afresh.
void MxDataSourceTable::DropCompiled()
{
    m_compiled.clear();
    m_compileFailed = false;
}

// All or nothing: the trees are gathered in a local list and moved into m_compiled only after the
// last slot has compiled. Thus m_compiled is either empty or holds a tree for each slot, and the
// getters may index it after testing only for empty.
bool MxDataSourceTable::Compile()
{
    m_compiled.clear();
    m_compileFailed = false;
    MxDBManager* db = Database();
    AMxProject* project = db ? db->GetProject() : nullptr;
    // Without a project there is no expression library, and the compiler gets a null one.
    const TExpressionList* library = project ? &project->GetExpressions() : nullptr;
    std::vector<std::unique_ptr<TMathExpression>> trees;
    for (int i = 0; i < kEffortCount; ++i) {
        std::unique_ptr<TMathExpression> tree;
        const QString error = CompileExpression(library, m_expressions[i], tree, {}, this, true);
        if (!error.isEmpty() || !tree) {
            // Shown once: until an expression changes or the links are
            // resolved again, the values stay missing without compiling.
            m_compileFailed = true;
            ShowError(QStringLiteral("Error in effort variable expression: '") + m_expressions[i] +
                      QStringLiteral("', Error message: ") + error +
                      QStringLiteral(". Please correct in the Data table properties: effort mode!"));
            return false;
        }
        // A column read by the expression: its unknown-value mark means "no
        // value" for the raising.
        if (auto* function = dynamic_cast<TTableFunction*>(tree.get())) {
            IMxDBColumn* column = function->Column();
            m_noValues[i] = column ? UnknownValueNumber(*column) : 0.0;
        }
        trees.push_back(std::move(tree));
    }
    m_compiled = std::move(trees);
    return true;
}

// Goes through CompileEffortExpressions, which calls the base class itself, so both ways in
// resolve the column links before any tree is built.
void MxDataSourceTable::ResolveColumnLinks()
{
    CompileEffortExpressions();
}

void MxDataSourceTable::CompileEffortExpressions()
{
    MxDBTable::ResolveColumnLinks();
    // Trees can refer to columns, so those built before the links were resolved are discarded,
    // whether or not new ones can be made at once.
    DropCompiled();
    // While the project is being read the expressions wait for their first
    // use.
    MxDBManager* db = Database();
    if (db && db->LinksResolvable())
        Compile();
}

// Compiles on first use. After a failed attempt it returns NaN straight away, which keeps the
// error message from appearing again for each record, until DropCompiled clears the failure. The
// result belongs to the dataset's current record when the expression reads a field.
double MxDataSourceTable::GetEffortValue(int index)
{
    if (!ValidIndex(index))
        return kNaN;
    if (m_compiled.empty() && (m_compileFailed || !Compile()))
        return kNaN;
    return m_compiled[static_cast<size_t>(index)]->Evaluate(AllColumnsMask);
}

// True only if the compiled tree is a bare number. It never compiles by itself, being const, so
// before the first compilation even the expression "1" gives false; read false as "not known to be
// fixed".
bool MxDataSourceTable::EffortValueIsFixed(int index) const
{
    return ValidIndex(index) && !m_compiled.empty() &&
           dynamic_cast<const TDouble*>(m_compiled[static_cast<size_t>(index)].get()) != nullptr;
}

QString MxDataSourceTable::GetEffortDisplayName(int index)
{
    if (!ValidIndex(index))
        return QString();
    if (m_compiled.empty() && (m_compileFailed || !Compile()))
        return QString();
    // A slot that reads one column is named by that column's unit, such as "m" for the relative
    // effort, since the name follows a quantity in texts like "100 m". The slot's label serves
    // when there is no column or the column has no unit.
    if (auto* function = dynamic_cast<TTableFunction*>(m_compiled[static_cast<size_t>(index)].get())) {
        if (IMxDBColumn* column = function->Column()) {
            const QString unit = column->GetUnitName();
            if (!unit.isEmpty())
                return unit;
        }
    }
    return m_labels[index];
}

// Builds a text such as "100 m  1 min set" from the standard values 100 and 1, the names "m" and
// "min" and the absolute unit "set". With both parts asked for, two spaces stand between them: the
// first part's closing one and the one added here.
QString MxDataSourceTable::EffortUnitText(bool withRelativeEffort, bool withDuration)
{
    const QChar separator = DecimalSeparator();
    QString text;
    if (withRelativeEffort)
        text += GeneralFloatText(m_stdValues[1], separator) + QLatin1Char(' ') + GetRelativeEffortName() +
                QLatin1Char(' ');
    if (withDuration) {
        if (withRelativeEffort)
            text += QLatin1Char(' ');
        text += GeneralFloatText(m_stdValues[2], separator) + QLatin1Char(' ') + GetDurationName() +
                QLatin1Char(' ');
    }
    return text + m_absEffortUnit;
}

// --- Raising ----------------------------------------------------------------------

double MxDataSourceTable::RaisingValue(int index)
{
    // A NaN never differs from anything: it gives no factor.
    const double value = GetEffortValue(index);
    // NaN is tested first: it is what GetEffortValue returns for a bad index, so m_noValues is not
    // read out of range. The mark is tested before zero, so where the mark itself is 0, a zero
    // means "no value" and not 1.
    if (std::isnan(value) || value == m_noValues[index])
        return kNaN;
    // The callers divide by this number, so a zero becomes 1, which leaves the standard value
    // undivided.
    return value == 0.0 ? 1.0 : value;
}

// Multiplies standard / actual over the efforts asked for. With standards 100 and 1, a relative
// effort of 50 and a duration of 0.5, the factor is 100 / 50 = 2, then 1 * 2 / 0.5 = 4. An effort
// that is unknown is skipped together with its standard value, so it leaves the factor as it was;
// with no flags set the result is 1.
double MxDataSourceTable::EffortFactor(int flags)
{
    double factor = 1.0;
    if (flags & rsRelativeEffort) {
        const double relativeEffort = RaisingValue(1);
        if (!std::isnan(relativeEffort))
            factor = m_stdValues[1] / relativeEffort;
    }
    if (flags & rsDuration) {
        const double duration = RaisingValue(2);
        if (!std::isnan(duration))
            factor = m_stdValues[2] * factor / duration;
    }
    return factor;
}

// Raises a subsample to the whole catch: with the standard 1 and a fraction of 0.25 the factor is
// 4. An unknown fraction counts as fully sampled and gives 1.
double MxDataSourceTable::CatchFractionFactor(int flags)
{
    if (flags & rsCatchFraction) {
        const double fraction = RaisingValue(3);
        if (!std::isnan(fraction))
            return m_stdValues[3] / fraction;
    }
    return 1.0;
}

// Reads the number as the column shows it, in its current unit. A missing column, a stored value
// that shows no number and a text that is no number all count as 0, so sums built on this never
// meet a NaN from here.
double MxDataSourceTable::NumberOf(IMxDBColumn* column) const
{
    if (!column)
        return 0.0;
    if (ShowsStoredNumber(*column)) {
        const double value = ShownStoredNumber(*column);
        return std::isnan(value) ? 0.0 : value;
    }
    double value = 0;
    return TextToNumber(column->GetEditText(), value) ? value : 0.0;
}

// Takes the cheapest reading available. During a walk, Number and Weight come straight from the
// record's bytes if makeWalkReads found that possible, otherwise from the dataset with the
// conversion noted at the walk's start, otherwise from the edit text. Outside a walk, or for other
// codes, the column is looked up each time. The readings must agree, so a change to how one treats
// missing values has to be made in the others too.
double MxDataSourceTable::StandardNumber(int code)
{
    if (m_walkDepth > 0 && (code == dfNumber || code == dfWeight)) {
        const WalkColumn& walk = code == dfNumber ? m_walkNumber : m_walkWeight;
        if (!walk.column)
            return 0.0;
        if (walk.showsStoredNumber) {
            if (const std::uint8_t* record = walkRecord()) {
                const WalkStoredNumber& stored = code == dfNumber ? m_walkReads.number : m_walkReads.weight;
                if (stored.type != 0)
                    return ShownWalkNumber(stored, record);
            }
            // The column's settings were taken once for the walk.
            const double value = ShownStoredNumber(*GetDataset(), walk.fieldNo, walk.conversion);
            return std::isnan(value) ? 0.0 : value;
        }
        return NumberOf(walk.column);
    }
    return NumberOf(GetPredefinedColumn(code));
}

double MxDataSourceTable::GetRaisedValue(int code, int flags)
{
    // The empty-catch test comes first, so a record that only marks a sample without catch
    // contributes 0 whatever its number or weight field holds.
    return IsEmptyCatch() ? 0.0 : GetCatchRaisedValue(code, flags);
}

double MxDataSourceTable::RaisedValueOfColumn(int code, int flags)
{
    double value = 0;
    // Only the number is cached, and before the catch fraction is applied, so calls with different
    // flags for the same record can share it. SetRecordCache must be called when the record
    // changes, or the previous record's number would be returned.
    if (code == dfNumber && RecordCacheOn() && m_numberCached) {
        value = m_cachedNumber;
    } else {
        value = StandardNumber(code);
        if (code == dfNumber && RecordCacheOn()) {
            m_cachedNumber = value;
            m_numberCached = true;
        }
    }
    return value * CatchFractionFactor(flags);
}

// A catch is empty when the Species field shows the column's default value, the mark "0" set by
// ResetDefaultValues. A table without a Species column has no empty catches.
bool MxDataSourceTable::IsEmptyCatch()
{
    // A walk keeps the answer per Species bytes: a survey has few species,
    // met record after record.
    bool empty = false;
    if (m_walkDepth > 0 && m_walkEmptyCatch.Find(GetDataset()->CurrentRecordBytes(), empty))
        return empty;
    IMxDBColumn* species = GetPredefinedColumn(dfSpecies);
    empty = species && species->GetEditText() == species->GetDefaultValue();
    // Take receives only the answer, so it has to follow the Find above with the current record
    // unchanged in between.
    if (m_walkDepth > 0)
        m_walkEmptyCatch.Take(empty);
    return empty;
}

// False only where the mesh field shows the Mesh column's default value, "-99" after
// ResetDefaultValues. If a column is missing or has no field, the mesh counts as known, so that
// IsNotApplicable does not blank whole records.
bool MxDataSourceTable::IsMeshKnown()
{
    bool known = true;
    if (m_walkDepth > 0 && m_walkMeshKnown.Find(GetDataset()->CurrentRecordBytes(), known))
        return known;
    IMxDBColumn* mesh = GetColumnById(dfMesh);
    IMxDBColumn* meshField = GetColumnByFieldNo(dfMesh);
    if (!mesh || !meshField || !meshField->GetField())
        return true;
    known = !EditTextEquals(*meshField, mesh->GetDefaultValue(), m_meshMark);
    if (m_walkDepth > 0)
        m_walkMeshKnown.Take(known);
    return known;
}

// Finds the current record's bytes for direct reading, or null when there is no walk or no period
// of fixed columns; StandardNumber then reads through the dataset instead. Offsets and types are
// worked out again whenever the columns noted in m_walkReads no longer hold for this dataset and
// period.
const std::uint8_t* MxDataSourceTable::findWalkRecord()
{
    if (m_walkDepth == 0)
        return nullptr;
    const std::uint64_t period = ScopedFixedColumns::Period();
    if (period == 0)
        return nullptr;
    KIVBinaryDataSet* dataset = GetDataset();
    if (!m_walkReads.columns.Holds(*dataset, period))
        makeWalkReads(*dataset, period);
    const std::uint8_t* record = dataset->CurrentRecordBytes();
    // The walk reads this record until it switches the cache off.
    if (RecordCacheOn()) {
        m_walkRecord = record;
        m_walkRecordKnown = true;
    }
    return record;
}

void MxDataSourceTable::makeWalkReads(const KIVBinaryDataSet& dataset, std::uint64_t period)
{
    m_walkReads = {};
    m_walkReads.columns.Take(dataset, period);
    // Where GetAsFloat reads a number from the field's own bytes: a
    // numeric slot wide enough for its type, not the record number.
    auto storedNumber = [&dataset](const WalkColumn& walk) {
        // Returned unfilled, its type is 0, which StandardNumber takes as "not readable from the
        // bytes". Each of the tests below can therefore simply give up without affecting the
        // result, only the speed.
        WalkStoredNumber stored;
        if (!walk.column || !walk.showsStoredNumber || walk.fieldNo < 1 || walk.fieldNo > dataset.FieldCount() ||
            (dataset.WithRecNo() && walk.fieldNo == 1))
            return stored;
        const TFieldDef& def = dataset.FieldDef(walk.fieldNo);
        // Bytes the reading will take: 8 for a float or currency field, 4 for an integer and 2 for
        // the other numeric types. A field declared narrower is refused, as reading it would run
        // into the bytes of its neighbour.
        const int width = def.DataType == ftFloat || def.DataType == ftCurrency ? 8
                          : def.DataType == ftInteger                            ? 4
                                                                                 : 2;
        if (!IsNumericFieldType(def.DataType) || def.InternalCalc || def.Synthetic || def.DataSize < width)
            return stored;
        stored.type = def.DataType;
        stored.offset = static_cast<size_t>(def.Offset);
        stored.conversion = walk.conversion;
        return stored;
    };
    m_walkReads.number = storedNumber(m_walkNumber);
    m_walkReads.weight = storedNumber(m_walkWeight);
}

// Walks may nest: each call with true needs one with false, and only the outermost pair fills and
// clears the memo. In between, the unit, field and expression of the Number and Weight columns
// must stay as they are, because their settings are copied here once.
void MxDataSourceTable::SetWalkMemo(bool on)
{
    if (!on) {
        // An off call without an open walk does nothing. That also covers a walk that was refused
        // below for lack of an open dataset.
        if (m_walkDepth > 0 && --m_walkDepth == 0) {
            m_walkEmptyCatch.Clear();
            m_walkMeshKnown.Clear();
            m_walkNumber = m_walkWeight = {};
            m_walkReads = {};
            m_walkRecordKnown = false;
        }
        return;
    }
    if (m_walkDepth++ > 0)
        return;
    m_walkReads = {};
    m_walkRecordKnown = false;
    KIVBinaryDataSet* dataset = GetDataset();
    if (!dataset || !dataset->Active()) {
        // Depth 0 means no walk, so all methods keep to their ordinary readings.
        m_walkDepth = 0;
        return;
    }
    // Each answer follows from one field's text: Species for an empty
    // catch, the field at Mesh's number for a known mesh (IsMeshKnown).
    IMxDBColumn* species = GetPredefinedColumn(dfSpecies);
    // A column without a field has no bytes of its own to serve as key, so its answer is not
    // memoised and is worked out for each record.
    if (species && species->GetField() > 0)
        m_walkEmptyCatch.Reset(this, species->GetField());
    IMxDBColumn* meshField = GetColumnByFieldNo(dfMesh);
    if (GetColumnById(dfMesh) && meshField && meshField->GetField() > 0)
        m_walkMeshKnown.Reset(this, meshField->GetField());
    for (const int code : {dfNumber, dfWeight}) {
        WalkColumn& walk = code == dfNumber ? m_walkNumber : m_walkWeight;
        walk.column = GetPredefinedColumn(code);
        if (!walk.column)
            continue;
        walk.showsStoredNumber = ShowsStoredNumber(*walk.column);
        walk.fieldNo = walk.column->GetField();
        walk.conversion = walk.column->GetConversion();
    }
}

// Switching either way forgets the cached number and the record pointer. Calling it with true
// again for the next record is thus enough to start clean.
void MxDataSourceTable::SetRecordCache(bool on)
{
    MxDBTable::SetRecordCache(on);
    m_numberCached = false;
    m_walkRecordKnown = false;
}

// Accepts either a column id or, with isId false, a 1-based column position: position 3 is looked
// up at index 2 and replaced by the id found there. The values -1 and 0 are handled before that
// and mean no column and the sample itself in both forms.
QString MxDataSourceTable::SampleLabel(int id, bool isId)
{
    const QString none = QStringLiteral("NA");
    if (id == -1)
        return none;
    if (id == 0)
        return QStringLiteral("Sample");
    if (!isId) {
        if (id < 1 || id > GetColumnCount())
            return none;
        id = GetColumnIdAt(id - 1);
    }
    IMxDBColumn* column = GetColumnById(id);
    return column ? column->GetCaption() : none;
}

// --- Length and weight -------------------------------------------------------------

double MxDataSourceTable::WeightFromLength(int n, double a, double b, double length)
{
    IMxDBColumn* lengthColumn = GetPredefinedColumn(dfLength);
    IMxDBColumn* weightColumn = GetPredefinedColumn(dfWeight);
    const double lengthConversion = lengthColumn ? lengthColumn->GetConversion() : 1.0;
    const double cmFactor = lengthColumn ? CmFactor(lengthColumn->GetUnits()) : 1.0;
    // Dividing by the conversion returns from the shown unit to the stored one, and the factor
    // then leads to cm, the unit the coefficients need.
    const double l = length / lengthConversion * cmFactor;
    AMxProjectProperties* properties = Properties();
    const int width = properties ? properties->GetLengthInterval() : 0;
    const bool inClasses = properties && properties->GetLengthInIntervals();
    double w1 = 0;
    // Lengths kept in classes, or a record for several fish, stand for a spread of lengths, so the
    // curve is averaged over the class. A width of at least 1 also proves that properties is not
    // null, which the next statement relies on.
    if ((inClasses || n > 1) && width >= 1) {
        // The mean weight over the length class [L, L + G).
        const double g = width * (properties->GetLeUnit() ? 1.0 : 0.1);
        // The integral of a * L^b over the class, divided by its width. With a = 0.01, b = 3, l =
        // 10 and g = 1 it gives 0.01 / 4 * (14641 - 10000) = 11.6, against 10 for the lower bound
        // alone.
        w1 = a / (g * (b + 1)) * (std::pow(l + g, b + 1) - std::pow(l, b + 1));
    } else {
        w1 = a * std::pow(l, b);
    }
    const double gramFactor = weightColumn ? GramFactor(weightColumn->GetUnits()) : 1.0;
    const double weightConversion = weightColumn ? weightColumn->GetConversion() : 1.0;
    return n * w1 / gramFactor * weightConversion;
}

// Inverts W = a * L^b for the mean weight of one fish: with n = 2, a = 0.01, b = 3 and 20 g in
// all, each weighs 10 g and the length is the cube root of 1000, 10 cm. Length classes are not
// considered, so it is not the exact inverse of WeightFromLength when that averages over a class.
double MxDataSourceTable::LengthFromWeight(int n, double a, double b, double weight)
{
    // These values would divide by zero or take a root that has no meaning; NaN tells the caller
    // there is no estimate.
    if (a <= 0 || b <= 0 || n <= 0)
        return kNaN;
    IMxDBColumn* lengthColumn = GetPredefinedColumn(dfLength);
    IMxDBColumn* weightColumn = GetPredefinedColumn(dfWeight);
    const double weightConversion = weightColumn ? weightColumn->GetConversion() : 1.0;
    const double gramFactor = weightColumn ? GramFactor(weightColumn->GetUnits()) : 1.0;
    const double grams = weight / n / weightConversion * gramFactor;
    const double cm = std::pow(grams / a, 1.0 / b);
    const double cmFactor = lengthColumn ? CmFactor(lengthColumn->GetUnits()) : 1.0;
    const double lengthConversion = lengthColumn ? lengthColumn->GetConversion() : 1.0;
    return cm / cmFactor * lengthConversion;
}

// Fetches a and b for the species of the current record. It succeeds only if the species is found
// and both texts are numbers other than 0; on failure a and b may already have been changed, so
// callers must not use them.
bool MxDataSourceTable::SpeciesCoefficients(double& a, double& b)
{
    MxDBManager* db = Database();
    IMxDBTable* species = db ? db->GetTable(kSpeciesTableIndex) : nullptr;
    if (!species)
        return false;
    IMxDBColumn* columnA = species->GetColumnById(kCoefficientAId);
    IMxDBColumn* columnB = species->GetColumnById(kCoefficientBId);
    if (!columnA || !columnB)
        return false;
    QString textA;
    QString textB;
    if (species->LookupForeignKey(this, columnA, textA) == -1 ||
        species->LookupForeignKey(this, columnB, textB) == -1)
        return false;
    return TextToNumber(textA, a) && TextToNumber(textB, b) && a != 0.0 && b != 0.0;
}

// Estimates from the current record, giving NaN when the species has no usable coefficients. An
// empty length counts as 0, while a text that is no number raises EConvertError, which the caller
// has to expect.
double MxDataSourceTable::EstimateWeight()
{
    double a = 0;
    double b = 0;
    if (!SpeciesCoefficients(a, b))
        return kNaN;
    IMxDBColumn* number = GetPredefinedColumn(dfNumber);
    IMxDBColumn* length = GetPredefinedColumn(dfLength);
    const int n = number ? StrToIntOrZero(number->GetEditText()) : 0;
    return WeightFromLength(n, a, b, StrictNumber(length ? length->GetEditText() : QString()));
}

// The counterpart of EstimateWeight, with the same treatment of an empty or malformed weight. It
// also gives NaN when the project has no lengths or when the number is missing or 0, since no
// weight per fish can be formed.
double MxDataSourceTable::EstimateLength()
{
    AMxProjectProperties* properties = Properties();
    if (!properties || !properties->GetHasLength())
        return kNaN;
    double a = 0;
    double b = 0;
    if (!SpeciesCoefficients(a, b))
        return kNaN;
    IMxDBColumn* number = GetPredefinedColumn(dfNumber);
    IMxDBColumn* weight = GetPredefinedColumn(dfWeight);
    const int n = number ? StrToIntOrZero(number->GetEditText()) : 0;
    return LengthFromWeight(n, a, b, StrictNumber(weight ? weight->GetEditText() : QString()));
}

// --- Data entry ----------------------------------------------------------------------

QString MxDataSourceTable::EnteredText(const QStringList& values, int fieldNo) const
{
    // Values hold field 1, then each later field that is not calculated.
    if (fieldNo < 1 || fieldNo > GetColumnCount())
        return QString();
    int index = 0;
    for (int position = 2; position <= fieldNo; ++position) {
        // If field 2 is calculated, field 3 is found at index 1, directly after field 1. A list
        // that is too short gives an empty text.
        if (!ColumnAt(position - 1)->IsCalculated())
            ++index;
    }
    return values.value(index);
}

// Joins the entered values of all columns related to the given table with commas, in this table's
// column order. Lookup receives this as its key.
QString MxDataSourceTable::EnteredForeignKey(const QStringList& values, IMxDBTable* table) const
{
    QStringList keys;
    for (int i = 0; i < GetColumnCount(); ++i) {
        IMxDBColumn* relation = ColumnAt(i)->GetRelationColumn();
        if (relation && relation->GetTable() == table)
            keys.append(EnteredText(values, i + 1));
    }
    return keys.join(QLatin1Char(','));
}

bool MxDataSourceTable::ValidateFieldValue(int fieldNo, const QString& text, const QStringList& values,
                                           QString& info, bool& accept)
{
    // The base class runs first and fills info and accept. An invalid date or time overrides both,
    // whereas a length-weight deviation only sets info and the result and leaves accept as the
    // base set it.
    const bool valid = MxDBTable::ValidateFieldValue(fieldNo, text, values, info, accept);
    const TFieldDef* def = ColumnAt(fieldNo - 1)->GetFieldDef();
    if (def && def->DataType == ftDate) {
        if (IsValidDateText(text))
            return valid;
        // Rejected: the entry form keeps the editor on the cell.
        info = QStringLiteral("Invalid date");
        accept = false;
        return false;
    }
    if (def && def->DataType == ftTime) {
        if (IsValidTimeText(text))
            return valid;
        info = QStringLiteral("Invalid time");
        accept = false;
        return false;
    }
    if (fieldNo != PredefinedFieldNo(dfLength) && fieldNo != PredefinedFieldNo(dfWeight))
        return valid;
    const DataSourceEntryOptions* options = EntryOptionsOf(this);
    if (!options || !options->GetLengthWeightControl())
        return valid;
    return CheckLengthAndWeight(fieldNo, text, values, info, options->GetObservedExpectedPercentLimit());
}

// Judges the typed record against the species' length-weight curve. Whatever prevents a judgement,
// such as missing coefficients, an unknown species or no positive number of fish, gives true, so
// an incomplete record is not complained about.
bool MxDataSourceTable::CheckLengthAndWeight(int fieldNo, const QString& text, const QStringList& values,
                                             QString& info, int percentLimit)
{
    MxDBManager* db = Database();
    IMxDBTable* species = db ? db->GetTable(kSpeciesTableIndex) : nullptr;
    IMxDBColumn* columnA = species ? species->GetColumnById(kCoefficientAId) : nullptr;
    IMxDBColumn* columnB = species ? species->GetColumnById(kCoefficientBId) : nullptr;
    if (!columnA || !columnB)
        return true;
    const QString key = EnteredForeignKey(values, species);
    QString textA;
    QString textB;
    if (species->Lookup(key, columnB, textB) == -1)
        return true;
    // The key was found a moment ago for b, so this result needs no test.
    species->Lookup(key, columnA, textA);
    const QString numberText = EnteredText(values, PredefinedFieldNo(dfNumber)).trimmed();
    if (numberText.isEmpty())
        return true;
    const int n = StrToIntOrZero(numberText);
    if (n <= 0)
        return true;
    const double a = StrToFloatOrZero(textA);
    const double b = StrToFloatOrZero(textB);
    const int lengthNo = PredefinedFieldNo(dfLength);
    const int weightNo = PredefinedFieldNo(dfWeight);
    // The field being edited is taken from the typed text and the other one from the row, so that
    // the check follows the typing.
    const QString lengthText = fieldNo == lengthNo ? text : EnteredText(values, lengthNo);
    const QString weightText = fieldNo == weightNo ? text : EnteredText(values, weightNo);
    // The length expected from the weight; a weight still being typed
    // ("12,", "-") is no weight yet.
    double expectedLength = 0;
    double weight = 0;
    const bool hasWeight = TextToNumber(weightText, weight);
    if (hasWeight)
        expectedLength = LengthFromWeight(n, a, b, weight);
    const bool hasLength = !lengthText.trimmed().isEmpty();
    const double length = hasLength ? StrToFloatOrZero(lengthText) : 0.0;
    // Always the entered length against the one expected from the weight.
    const double deviation = PercentDeviation(length, expectedLength);
    // The rounded deviation is compared, matching the whole percentages shown: with a limit of 10,
    // a deviation of 10.4 still passes.
    if (std::isnan(deviation) || Round(deviation) <= percentLimit)
        return true;
    // The text tells the deviation of the field being typed.
    double typed = length;
    double expected = expectedLength;
    // Weight grows with a power of length, so the percentage shown can be far from the one tested:
    // at b = 3 a length 10 % too great matches a weight about 33 % too great.
    if (fieldNo == weightNo) {
        typed = hasWeight ? weight : 0.0;
        expected = hasLength ? WeightFromLength(n, a, b, length) : 0.0;
    }
    info = QStringLiteral("Dev: ") + RoundedPercentText(PercentDeviation(typed, expected)) +
           QStringLiteral("%, Exp: ") + FloatToDecimalsStr(3, expected);
    return false;
}

bool MxDataSourceTable::IsNotApplicable(int fieldNo)
{
    // Rec No and Mesh always show their values.
    if (fieldNo == 1 || fieldNo == dfMesh)
        return false;
    if (!IsMeshKnown())
        return true;
    // One bit per field number, so field 5 is tested with 32. Numbers outside 0 to 62 get no bit
    // and so end in false just below, instead of shifting out of the 64-bit range.
    const qint64 bit = fieldNo >= 0 && fieldNo < 63 ? (qint64(1) << fieldNo) : 0;
    if ((GetSampleLevelMask() & bit) == 0)
        return (GetRecordLevelMask() & bit) != 0 && fieldNo != dfSpecies && IsEmptyCatch();
    // A sample-level value is redundant where it repeats its sample's:
    // below the first row shown, when no key field changed from the row
    // above.
    if (GetSampleUnitMask() & bit)
        return false;
    KIVBinaryDataSet* dataset = GetDataset();
    if (!dataset->Active() || dataset->CurrentIsTop())
        return false;
    return dataset->CurrentChangedGroupField() == -1;
}

void MxDataSourceTable::IsValidFieldChar(int fieldNo, QChar& key)
{
    MxDBTable::IsValidFieldChar(fieldNo, key);
    // A key of 0 and the backspace, 8, are passed on as they are; the rest is mapped to the codes
    // the field stores, digits 1 to 4 being shortcuts for F, M, X and J.
    if (fieldNo != PredefinedFieldNo(dfSex) || key == QChar(0) || key == QChar(8))
        return;
    switch (key.unicode()) {
    case u'1': key = QLatin1Char('F'); break;
    case u'2': key = QLatin1Char('M'); break;
    case u'3': key = QLatin1Char('X'); break;
    case u'4': key = QLatin1Char('J'); break;
    default: key = key.toUpper(); break;
    }
}

QString MxDataSourceTable::GetFieldFormatText(int fieldNo)
{
    const QString text = MxDBTable::GetFieldFormatText(fieldNo);
    if (fieldNo == PredefinedFieldNo(dfSex))
        return QStringLiteral("Input: F,M,X,J (1-4)");
    return text;
}

bool MxDataSourceTable::IsEmptyValue(int fieldNo, const QVariant& value)
{
    if (MxDBTable::IsEmptyValue(fieldNo, value))
        return true;
    IMxDBColumn* column = GetColumnByFieldNo(fieldNo);
    const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
    // Date and time editors work with a mask, so an untouched one returns the blank mask text
    // rather than an empty string; that text has to count as empty too.
    if (def && def->DataType == ftDate)
        return value.toString() == BlankDateText();
    if (def && def->DataType == ftTime)
        return value.toString() == BlankTimeText();
    return false;
}

// --- Defaults and columns ---------------------------------------------------------------

void MxDataSourceTable::ResetDefaultValues()
{
    MxDBTable::ResetDefaultValues();
    // The order in which the sort page lists the standard fields.
    static constexpr int kSortOrder[] = {dfDate,           dfStation,  dfStratum,     dfSettingType,
                                         dfGear,           dfMesh,     dfRelativeEffort, dfDuration,
                                         dfSpecies,        dfLength,   dfSex,         dfGonadalStage,
                                         dfRank,           dfNumber,   dfWeight};
    KIVStringList& hierarchy = GetSortHierarchy();
    hierarchy.clear();
    for (int code : kSortOrder) {
        IMxDBColumn* column = GetColumnById(code);
        const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
        // Calculated fields are left out of the sort order, as are codes for which the table has
        // no column.
        if (def && !def->InternalCalc)
            hierarchy.append(column->GetFieldName());
    }
    // Units a project file already holds keep their factors.
    if (IMxDBColumn* length = GetColumnById(dfLength)) {
        // Factors multiply the stored value: 250 mm are shown as 25 cm, 2500 g as 2.5 kg and 90
        // min as 1.5 hours.
        AddUnitIfMissing(length, QStringLiteral("mm"), 1.0);
        AddUnitIfMissing(length, QStringLiteral("cm"), 0.1);
        AddUnitIfMissing(length, QStringLiteral("in"), kInchPerMillimetre);
    }
    if (IMxDBColumn* weight = GetColumnById(dfWeight)) {
        AddUnitIfMissing(weight, QStringLiteral("g"), 1.0);
        AddUnitIfMissing(weight, QStringLiteral("kg"), 0.001);
        AddUnitIfMissing(weight, QStringLiteral("tonnes"), 0.000001);
        AddUnitIfMissing(weight, QStringLiteral("lbs"), 0.002204623);
        AddUnitIfMissing(weight, QStringLiteral("oz"), 0.035273962);
        // Must follow the additions above, since the unit is looked up among those the column
        // holds.
        weight->SetUnit(FindUnit(weight->GetUnits(), QStringLiteral("g")));
    }
    if (IMxDBColumn* duration = GetColumnById(dfDuration)) {
        AddUnitIfMissing(duration, QStringLiteral("min"), 1.0);
        AddUnitIfMissing(duration, QStringLiteral("hour"), 1.0 / 60.0);
    }
    if (IMxDBColumn* relativeEffort = GetColumnById(dfRelativeEffort))
        relativeEffort->SetUnitName(QStringLiteral("m"));
    // The unknown-value marks.
    const std::pair<int, const char*> marks[] = {
        {dfGear, "X"}, {dfSex, "X"}, {dfSpecies, "0"}, {dfMesh, "-99"}, {dfGonadalStage, "-1"}};
    // IsEmptyCatch and IsMeshKnown compare against the marks for Species and Mesh set here, so
    // changing one changes which records count as empty or as having no known mesh.
    for (const auto& [code, mark] : marks) {
        if (IMxDBColumn* column = GetColumnById(code))
            column->SetDefaultValue(QString::fromLatin1(mark));
    }
}

void MxDataSourceTable::RefreshColumns()
{
    MxDBTable::RefreshColumns();
    KIVBinaryDataSet* dataset = GetDataset();
    if (!dataset || !dataset->Active())
        return;
    // Goes by data type, so any date or time field gets a mask, not just the predefined ones.
    for (int fieldNo = 1; fieldNo <= dataset->FieldCount(); ++fieldNo) {
        const int type = dataset->FieldDef(fieldNo).DataType;
        if (type == ftDate)
            dataset->SetFieldEditMask(fieldNo, DateEditMask() + QStringLiteral(";1; "));
        else if (type == ftTime)
            dataset->SetFieldEditMask(fieldNo, TimeEditMask() + QStringLiteral(";1; "));
    }
}

// --- Commands -------------------------------------------------------------------------

void MxDataSourceTable::GetActionIds(QList<int>& ids)
{
    MxDBTable::GetActionIds(ids);
    // Each prepend goes to the front, so SampleSeparation ends up first, MarkRedundantData second
    // and the base class's commands after them.
    ids.prepend(CommandId::MarkRedundantData);
    ids.prepend(CommandId::SampleSeparation);
}

// Update and Execute pass on to the base class whatever is refused here. For the two display
// toggles a yes also promises that Properties() is not null, and both methods use it without a
// further test.
bool MxDataSourceTable::OwnsCommand(int id) const
{
    switch (id) {
    case CommandId::SampleSeparation:
    case CommandId::MarkRedundantData: return Properties() != nullptr;
    // Until the check's page is installed the command stays unhandled, so
    // that it is disabled.
    case CommandId::CheckLengthWeight:
    case CommandId::EstimateWeight: return static_cast<bool>(Dialogs().LengthWeightCheck);
    default: return false;
    }
}

void MxDataSourceTable::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (!OwnsCommand(action.Id())) {
        MxDBTable::Update(action, Handled, ToChildren);
        return;
    }
    Handled = true;
    AMxProjectProperties* properties = Properties();
    switch (action.Id()) {
    case CommandId::SampleSeparation:
        action.SetEnabled(true);
        action.SetChecked(properties->GetColourSampleRows());
        break;
    case CommandId::MarkRedundantData:
        action.SetEnabled(true);
        action.SetChecked(properties->GetMarkRedCode());
        break;
    // Here the properties may be missing, because ownership of these commands depends on the
    // installed dialog and not on the project.
    default: action.SetEnabled(properties && properties->GetHasLength()); break;
    }
}

void MxDataSourceTable::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (!OwnsCommand(action.Id())) {
        MxDBTable::Execute(action, Handled, ToChildren);
        return;
    }
    Handled = true;
    AMxProjectProperties* properties = Properties();
    switch (action.Id()) {
    case CommandId::SampleSeparation:
        properties->SetColourSampleRows(!properties->GetColourSampleRows());
        break;
    case CommandId::MarkRedundantData: properties->SetMarkRedCode(!properties->GetMarkRedCode()); break;
    // The dialog works on the table itself, with the flag telling an estimate from a check. It
    // returns without the repaint below, which serves the two toggles that alter how rows are
    // drawn.
    default: Dialogs().LengthWeightCheck(*this, action.Id() == CommandId::EstimateWeight); return;
    }
    if (TView* view = GetView())
        view->Invalidate();
}

// --- XML ----------------------------------------------------------------------------------

void MxDataSourceTable::Open(const XmlElement& node)
{
    MxDBTable::Open(node);
    // An absent key keeps the value the table has.
    m_absEffortUnit = XmlReadAttrDef(node, QStringLiteral("AEUN"), m_absEffortUnit);
    m_sumAbsEffortPerSample = XmlReadBoolDef(node, QStringLiteral("SAEF"), m_sumAbsEffortPerSample);
    // Starts at 1 because slot 0 has neither a standard value nor a label to store; Save keeps to
    // the same range.
    for (int i = 1; i < kEffortCount; ++i) {
        const QString n = QString::number(i);
        m_stdValues[i] = XmlReadFloatDef(node, QStringLiteral("EffStdVal") + n, m_stdValues[i]);
        m_labels[i] = XmlReadAttrDef(node, QStringLiteral("EffLabel") + n, m_labels[i]);
    }
    // Into the four places: missing items keep their expressions, extra
    // items are ignored.
    if (const XmlElement* element = node.firstChild(kEffortExpressionsTag)) {
        KIVStringList list;
        list.Open(*element);
        for (int i = 0; i < kEffortCount && i < list.size(); ++i)
            m_expressions[i] = list.at(i).isEmpty() ? QStringLiteral("1") : list.at(i);
    }
    // The expressions were written directly and not through SetEffortExpression, so the old trees
    // have to be dropped here.
    DropCompiled();
}

void MxDataSourceTable::Save(XmlElement& node)
{
    MxDBTable::Save(node);
    node.setAttribute(QStringLiteral("AEUN"), m_absEffortUnit);
    node.setBoolAttribute(QStringLiteral("SAEF"), m_sumAbsEffortPerSample);
    // A point is always written as decimal separator, so a project can be read under any locale.
    for (int i = 1; i < kEffortCount; ++i)
        node.setAttribute(QStringLiteral("EffStdVal") + QString::number(i),
                          FormatFloatSep(QLatin1Char('.'), 0, 4, m_stdValues[i]));
    for (int i = 1; i < kEffortCount; ++i)
        node.setAttribute(QStringLiteral("EffLabel") + QString::number(i), m_labels[i]);
    // The whole list is written in slot order, including slot 0, because Open assigns the items by
    // position.
    KIVStringList(QStringList(m_expressions.begin(), m_expressions.end()))
        .Save(node.appendChild(kEffortExpressionsTag));
}
