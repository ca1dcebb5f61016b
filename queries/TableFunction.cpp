#include "queries/TableFunction.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/numerics/Geodesy.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MissingValue.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/numerics/Seawater.h"
#include "core/text/StrUtils.h"
#include "core/store/Units.h"
#include "queries/MathCompiler.h"

namespace {

struct TableFunctionInfo
{
    const char* name;
    int params;
};

// Indexed by the function number.
constexpr TableFunctionInfo kTableFunctions[TableFunctionCount + 1] = {
    {"", 0},
    {"AutoNumber", 0},
    {"Field", 1},
    {"Unit", 1},
    {"UnitFac", 2},
    {"Lookup", 2},
    {"Lookup_via_field", 3},
    {"Number_to_Date", 1},
    {"Number_to_Time", 1},
    {"Hours_between", 2},
    {"Minutes_between", 2},
    {"Latitude", 4},
    {"Longitude", 4},
    {"UTM_Easting", 2},
    {"UTM_Northing", 2},
    {"UTMZone", 2},
    {"Salinity_Conductivity", 4},
    {"CTD_to_PSS", 3},
};

// 10^0 .. 10^22: every one is a double exactly.
constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

QChar TableLocaleSeparator()
{
    return LocaleSettings::current().decimalSeparator;
}

// A number in an argument text: the locale's decimal separator, or '.'.
// (Number literals reach a function as their AsString, which uses the
// locale's separator; texts typed in quotes usually use '.'.)
bool ReadTableArgumentNumber(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    return TryStrToFloatSep(trimmed, value, TableLocaleSeparator()) ||
           TryStrToFloatSep(trimmed, value, QLatin1Char('.'));
}

bool IsStoredNumberField(const TFieldDef& def)
{
    return IsNumericFieldType(def.DataType) && !def.InternalCalc && def.DataSize > 0;
}

// 10^-1 .. 10^-9, for comparisons only (none is exact).
constexpr int kNegativePowersOfTen = 9;
constexpr double kInexactNegativePowersOfTen[kNegativePowersOfTen] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-5,
                                                                       1e-6, 1e-7, 1e-8, 1e-9};

// 10^n for -9 <= n <= 22.
double PowerOfTen(int n)
{
    return n >= 0 ? kExactPowersOfTen[n] : kInexactNegativePowersOfTen[-n - 1];
}

double EditTextNumberByText(double converted)
{
    double value = kNaN;
    if (!TryStrToFloatSep(GeneralFloatText(converted), value, QLatin1Char('.')))
        return kNaN;
    return value;
}

}  // namespace

QString TableFunctionName(int functionNo)
{
    if (functionNo < 1 || functionNo > TableFunctionCount)
        return QString();
    return QString::fromLatin1(kTableFunctions[functionNo].name);
}

double EditTextNumberOfAnyNumber(double converted)
{
    // The edit text has 15 significant digits: the value is N x 10^-k for
    // the 15-digit integer N nearest to converted x 10^k.  With 10^k exact,
    // fma gives the product's rounding error, so N is found exactly, and
    // N / 10^k is then rounded once, as reading the text rounds it.
    if (!std::isfinite(converted))
        return kNaN;  // "NAN", "INF": no number
    const double a = std::fabs(converted);
    // A whole number below 10^15 is its own text.
    if (a < 1e15 && static_cast<double>(static_cast<std::int64_t>(a)) == a)
        return a == 0.0 ? 0.0 : converted;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0)
        return EditTextNumberByText(converted);  // subnormal
    // A number typed with up to three decimals is its own text: when a is
    // N / 10^k correctly rounded (N < 10^15), reading "N / 10^k" gives a, and
    // a lies within half its ulp of N / 10^k, far nearer than the half unit
    // of the 15th digit, so its 15-digit text is N / 10^k.
    if (a < 1e12) {
        for (int k = 1; k <= 3; ++k) {
            const double scale = kExactPowersOfTen[k];
            const double n = static_cast<double>(static_cast<std::int64_t>(a * scale + 0.5));
            if (n / scale == a)
                return converted;
        }
    }
    // a lies in [2^e, 2^(e+1)), so its decimal exponent is d or d + 1
    // (floor(e log10 2) by the integer rule, exact far beyond this range).
    const int e = biased - 1023;
    int d = (e * 78913) >> 18;
    if (d + 1 >= -kNegativePowersOfTen && d + 1 <= 22 && a >= PowerOfTen(d + 1))
        ++d;
    int k = 14 - d;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (k < 0 || k > 22)
            return EditTextNumberByText(converted);
        const double scale = kExactPowersOfTen[k];
        const double product = a * scale;
        if (product >= 1e15) {
            --k;
            continue;
        }
        if (product < 1e14) {
            ++k;
            continue;
        }
        // product < 2^53: the conversion truncates to its floor exactly,
        // and product - n is exact.  The product's rounding error is at
        // most half its ulp (1/16 below 10^15), so it only decides near
        // a half.
        double n = static_cast<double>(static_cast<std::int64_t>(product));
        double offset = product - n;
        if (std::fabs(offset - 0.5) < 0.0625) {
            offset += std::fma(a, scale, -product);
            if (std::fabs(offset - 0.5) < 1e-6)
                return EditTextNumberByText(converted);  // a tie or nearly one
        }
        if (offset > 0.5)
            n += 1.0;
        const double value = n / scale;
        return converted < 0 ? -value : value;
    }
    return EditTextNumberByText(converted);
}

// --- construction and binding ---------------------------------------------------------

TTableFunction::TTableFunction(IMxDBTable* table, const QString& text, const QString& name,
                               const QString& argumentText)
    : TMathFunction(text, name, argumentText)
{
    Bind(m_table, table);
}

TTableFunction::~TTableFunction()
{
    for (ISource* source : {m_table.object ? m_table.source : nullptr,
                            m_lookupTable.object ? m_lookupTable.source : nullptr,
                            m_firstColumn.object ? m_firstColumn.source : nullptr,
                            m_column.object ? m_column.source : nullptr}) {
        if (source)
            source->RemoveListener(this);
    }
}

template <class T>
void TTableFunction::Bind(Bound<T>& bound, T* item)
{
    bound.object = dynamic_cast<QObject*>(item);
    bound.item = item;
    bound.source = dynamic_cast<ISource*>(item);
    if (bound.source)
        bound.source->AddListener(this);
}

template <class T>
void TTableFunction::Drop(Bound<T>& bound, ISource* source)
{
    if (source && bound.source == source)
        bound = Bound<T>{};
}

void TTableFunction::SourceDestroyed(ISource* source)
{
    // Every reference to it: one column may stand for two arguments.
    const bool held = source && (source == m_table.source || source == m_column.source ||
                                 source == m_lookupTable.source || source == m_firstColumn.source);
    m_dropped = m_dropped || held;
    Drop(m_table, source);
    Drop(m_column, source);
    Drop(m_lookupTable, source);
    Drop(m_firstColumn, source);
}

IMxDBTable* TTableFunction::Table() const
{
    return m_table.get();
}

IMxDBTable* TTableFunction::LookupTable() const
{
    return m_lookupTable.get();
}

IMxDBColumn* TTableFunction::FirstColumn() const
{
    return m_firstColumn.get();
}

IMxDBColumn* TTableFunction::Column() const
{
    return m_column.get();
}

bool TTableFunction::FindFunction(TMathCompiler& compiler, const QString& name)
{
    for (int no = 1; no <= TableFunctionCount; ++no) {
        if (name.compare(QLatin1String(kTableFunctions[no].name), Qt::CaseInsensitive) == 0) {
            m_tableFunctionNo = no;
            return true;
        }
    }
    m_tableFunctionNo = tfNone;
    return TMathFunction::FindFunction(compiler, name);
}

int TTableFunction::GetParamCount() const
{
    if (m_tableFunctionNo == tfNone)
        return TMathFunction::GetParamCount();
    return kTableFunctions[m_tableFunctionNo].params;
}

QString TTableFunction::ArgText(int index) const
{
    return index < ArgumentCount() ? Argument(index)->AsString() : QString();
}

bool TTableFunction::BindColumn(TMathCompiler& compiler, int index, Bound<IMxDBColumn>& bound)
{
    const QString text = ArgText(index);
    IMxDBTable* table = Table();
    if (IMxDBColumn* column = table ? table->FindColumnByCaption(text) : nullptr) {
        Bind(bound, column);
        return true;
    }
    double number = 0;
    if (ReadTableArgumentNumber(text, number))
        return true;  // a number: no column
    compiler.SetError(QStringLiteral("Column '") + text + QStringLiteral("' not found"));
    return false;
}

bool TTableFunction::BindLookup(TMathCompiler& compiler)
{
    const QString tableText = ArgText(0);
    const QString columnText = ArgText(1);
    IMxDBTable* table = Table();
    AMxDBManager* database = table ? table->GetDBManager() : nullptr;
    IMxDBTable* lookup = database ? database->FindTable(tableText) : nullptr;
    if (!lookup) {
        compiler.SetError(QStringLiteral("Table '") + tableText +
                          QStringLiteral("' not found in database"));
        return false;
    }
    // The one-entry cache may hold an answer of an earlier binding.
    lookup->SetLookupKey(QString());
    lookup->SetLookupText(QString());
    lookup->SetLookupColumn(nullptr);
    Bind(m_lookupTable, lookup);
    IMxDBColumn* column = lookup->FindColumnByCaption(columnText);
    if (!column) {
        compiler.SetError(QStringLiteral("Column '") + columnText + QStringLiteral("' not found in '") +
                          tableText + QLatin1Char('\''));
        return false;
    }
    Bind(m_firstColumn, column);
    return true;
}

void TTableFunction::CompileLibraryBody(TMathCompiler& compiler)
{
    if (compiler.HasError())
        return;
    switch (m_tableFunctionNo) {
    case tfNone: TMathFunction::CompileLibraryBody(compiler); return;
    case tfAutoNumber: return;
    case tfLookup: BindLookup(compiler); return;
    case tfLookupViaField:
        if (BindLookup(compiler))
            BindColumn(compiler, 2, m_column);
        return;
    case tfHoursBetween:
    case tfMinutesBetween:
    case tfLatitude:
    case tfLongitude:
    case tfUtmEasting:
    case tfUtmNorthing:
    case tfUtmZone:
        if (BindColumn(compiler, 0, m_firstColumn))
            BindColumn(compiler, 1, m_column);
        return;
    default:
        if (BindColumn(compiler, 0, m_column) && m_column.get()) {
            IMxDBTable* table = m_column.get()->GetTable();
            m_columnDataset = table ? table->GetDataset() : nullptr;
        }
        return;
    }
}

// --- values ------------------------------------------------------------------------------

bool TTableFunction::IsTextColumn(IMxDBColumn* column) const
{
    if (!column)
        return false;
    const TFieldDef* def = column->GetFieldDef();
    return def && def->DataType == ftString;
}

KIVBinaryDataSet* TTableFunction::ColumnDataset() const
{
    return m_column.get() ? m_columnDataset.data() : nullptr;
}

const void* TTableFunction::RecordReadKey() const
{
    if (m_tableFunctionNo != tfField || IsString())
        return nullptr;
    return m_column.object;
}

bool TTableFunction::ReadRecordNumber(RecordNumber& number)
{
    IMxDBColumn* column = Column();
    KIVBinaryDataSet* dataset = ColumnDataset();
    if (m_tableFunctionNo != tfField || !column || !dataset)
        return false;
    const int fieldNo = column->GetField();
    if (!fieldNo || fieldNo > dataset->FieldCount())
        return false;
    const TFieldDef& def = dataset->FieldDef(fieldNo);
    double conversion = 1.0;
    double (*round)(double) = nullptr;
    if (IsStoredNumberField(def) && !column->HasExpression()) {
        conversion = column->GetConversion();
        // A whole number of a 16- or 32-bit field is its own edit text.
        const bool whole = def.DataType == ftSmallint || def.DataType == ftInteger
                           || def.DataType == ftWord;
        if (!whole || conversion != 1.0)
            round = &EditTextNumber;
    } else if (!IsDateOrTimeFieldType(def.DataType)) {
        return false;
    }
    number = {conversion * dataset->GetAsFloat(fieldNo), round, dataset, fieldNo, conversion};
    m_notApplicable = false;
    return true;
}

double TTableFunction::FieldValue(IMxDBColumn& column) const
{
    // Once per record and call: the data set is held, not looked up.
    const int fieldNo = column.GetField();
    KIVBinaryDataSet* dataset = ColumnDataset();
    if (!fieldNo || !dataset || fieldNo > dataset->FieldCount())
        return kNaN;
    const TFieldDef& def = dataset->FieldDef(fieldNo);
    if (IsDateOrTimeFieldType(def.DataType))
        return dataset->GetAsFloat(fieldNo);
    // A stored number: what its edit text shows, without making the text.
    if (IsStoredNumberField(def) && !column.HasExpression())
        return EditTextNumber(column.GetConversion() * dataset->GetAsFloat(fieldNo));
    const QString text = column.GetEditText().trimmed();
    double value = 0;
    if (TryStrToFloatSep(text, value, TableLocaleSeparator()))
        return value;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return 1.0;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0.0;
    return kNaN;
}

void TTableFunction::ReadTwoNumbers(double& a, double& b) const
{
    IMxDBColumn* first = FirstColumn();
    IMxDBColumn* second = Column();
    if (first && second) {
        const bool times = m_tableFunctionNo == tfHoursBetween || m_tableFunctionNo == tfMinutesBetween;
        auto read = [times](IMxDBColumn* column) {
            const QString text = column->GetEditText().trimmed();
            double value = kNaN;
            if (TryStrToFloatSep(text, value, TableLocaleSeparator()))
                return value;
            if (times && TryStrToTime(text, value))
                return value;
            return kNaN;
        };
        a = read(first);
        b = read(second);
        return;
    }
    // A column and a number do not mix: both come from the argument texts.
    a = kNaN;
    b = kNaN;
    ReadTableArgumentNumber(ArgText(0), a);
    ReadTableArgumentNumber(ArgText(1), b);
}

double TTableFunction::Evaluate(ColumnMask mask)
{
    switch (m_tableFunctionNo) {
    case tfNone:
    case tfUnit:
    case tfNumberToDate:
    case tfNumberToTime:
        // The last three are used for their text.
        return TMathFunction::Evaluate(mask);
    default: break;
    }
    m_notApplicable = false;
    switch (m_tableFunctionNo) {
    case tfAutoNumber: {
        IMxDBTable* table = Table();
        KIVBinaryDataSet* dataset = table ? table->GetDataset() : nullptr;
        return dataset && dataset->Active() ? dataset->RecNo() : kNaN;
    }
    case tfField: {
        IMxDBColumn* column = Column();
        return column ? FieldValue(*column) : kNaN;
    }
    case tfUnitFac: {
        IMxDBColumn* column = Column();
        if (!column)
            return kNaN;
        if (const TUnit* unit = FindUnit(column->GetUnits(), ArgText(1)))
            return unit->Factor;
        return column->GetConversion();
    }
    case tfLookup:
    case tfLookupViaField: return IsString() ? kNaN : StrToFloatOrZero(AsString());
    case tfHoursBetween:
    case tfMinutesBetween: {
        double a = kNaN;
        double b = kNaN;
        ReadTwoNumbers(a, b);
        // Nets are set in the evening and lifted in the morning: with times
        // of day only (no date part), an end before the start is on the next
        // day.  With dates the span is the real one, whichever comes first.
        const bool timesOfDay = a >= 0 && a < 1 && b >= 0 && b < 1;
        const double days = timesOfDay && b < a ? b + 1 - a : std::fabs(a - b);
        return days * (m_tableFunctionNo == tfHoursBetween ? 24.0 : 1440.0);
    }
    case tfLatitude:
    case tfLongitude: {
        double easting = kNaN;
        double northing = kNaN;
        ReadTwoNumbers(easting, northing);
        const QString zoneText = ArgText(2);
        bool ok = false;
        const int zone = zoneText.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'") + zoneText +
                                QStringLiteral("' is not a valid UTM zone (a whole number)"));
        const bool northern = ArgText(3) == QLatin1String("N");
        return m_tableFunctionNo == tfLatitude ? UTMToLatitude(zone, northern, easting, northing)
                                               : UTMToLongitude(zone, northern, easting, northing);
    }
    case tfUtmEasting:
    case tfUtmNorthing:
    case tfUtmZone: {
        double latitude = kNaN;
        double longitude = kNaN;
        ReadTwoNumbers(latitude, longitude);
        if (m_tableFunctionNo == tfUtmEasting)
            return LatLonToUTMEasting(latitude, longitude);
        if (m_tableFunctionNo == tfUtmNorthing)
            return LatLonToUTMNorthing(latitude, longitude);
        return LatLonToUTMZone(latitude, longitude);
    }
    case tfSalinityConductivity:
    case tfCtdToPss: {
        // The argument texts; the column bound at compile time is not read.
        double values[3];
        for (int i = 0; i < 3; ++i) {
            if (!ReadTableArgumentNumber(ArgText(i), values[i]))
                return kNaN;
        }
        if (m_tableFunctionNo == tfCtdToPss)
            return PracticalSalinity(values[0], values[1], values[2]);
        return SalinityConductivity(StrToIntOrZero(ArgText(3)), values[0], values[1], values[2]);
    }
    default: return kNaN;
    }
}

bool TTableFunction::IsDefinedFor(ColumnMask mask) const
{
    if (m_tableFunctionNo != tfField && m_tableFunctionNo != tfUnitFac)
        return TMathFunction::IsDefinedFor(mask);
    IMxDBColumn* column = Column();
    if (!column)
        return false;
    // The mask widened to 64 bits with its sign; shifts count modulo 64.
    const auto wide = static_cast<std::int64_t>(mask);
    const int fieldNo = column->GetField() & 63;
    return ((wide >> fieldNo) & 1) != 0;
}

bool TTableFunction::IsString() const
{
    switch (m_tableFunctionNo) {
    case tfNone: return TMathFunction::IsString();
    case tfField: return IsTextColumn(Column());
    case tfUnit: return true;
    case tfLookup: return IsTextColumn(FirstColumn());
    case tfLookupViaField: return IsTextColumn(Column());
    default: return false;
    }
}

bool TTableFunction::CanBeString() const
{
    // Bindings are fixed once compiled; a dropped column only narrows.
    return m_tableFunctionNo == tfNone ? TMathFunction::CanBeString() : IsString();
}

bool TTableFunction::IsLogical() const
{
    return m_tableFunctionNo == tfNone && TMathFunction::IsLogical();
}

QString TTableFunction::AsString()
{
    switch (m_tableFunctionNo) {
    case tfField: {
        IMxDBColumn* column = Column();
        return column ? column->GetEditText() : QString();
    }
    case tfUnit: {
        IMxDBColumn* column = Column();
        return column ? column->GetUnitName() : QString();
    }
    case tfLookup: {
        IMxDBTable* lookup = LookupTable();
        IMxDBColumn* result = FirstColumn();
        QString text;
        if (lookup && result)
            lookup->LookupForeignKey(Table(), result, text);
        return text;
    }
    case tfLookupViaField: {
        IMxDBTable* lookup = LookupTable();
        IMxDBColumn* result = FirstColumn();
        IMxDBColumn* key = Column();
        QString text;
        if (lookup && result && key)
            lookup->LookupByField(QString(), result, key, text);
        return text;
    }
    case tfNumberToDate:
    case tfNumberToTime: {
        IMxDBColumn* column = Column();
        double value = 0;
        if (!column || !TryStrToFloatSep(column->GetEditText().trimmed(), value, TableLocaleSeparator()))
            return QString();
        return m_tableFunctionNo == tfNumberToDate ? ShortDateText(value) : LongTimeText(value);
    }
    case tfNone: return TMathFunction::AsString();
    default:
        // A dropped table or column gives no text either.
        return m_dropped ? QString() : TMathFunction::AsString();
    }
}
