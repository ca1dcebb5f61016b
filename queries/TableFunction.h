#pragma once

#include <cmath>
#include <cstdint>

#include <QPointer>

#include "core/nodes/SourceComponent.h"
#include "queries/ExpressionNodes.h"

class IMxDBColumn;
class IMxDBTable;
class KIVBinaryDataSet;

// The table functions, numbered from 1 (0: a built-in or library call).
enum TableFunctionNo : int {
    tfNone = 0,
    tfAutoNumber,
    tfField,
    tfUnit,
    tfUnitFac,
    tfLookup,
    tfLookupViaField,
    tfNumberToDate,
    tfNumberToTime,
    tfHoursBetween,
    tfMinutesBetween,
    tfLatitude,
    tfLongitude,
    tfUtmEasting,
    tfUtmNorthing,
    tfUtmZone,
    tfSalinityConductivity,
    tfCtdToPss,
};
inline constexpr int TableFunctionCount = 17;

// "AutoNumber", "Field", ... "CTD_to_PSS" for 1 to 17; empty otherwise.
QString TableFunctionName(int functionNo);

// A function call of an expression compiled over a table: one of the 17
// functions that read the table's current record, or else any call a
// TMathFunction knows.
//
// The tables and columns a call names are bound once, when the tree is
// compiled (captions compared without case; a renamed column stays
// bound).  The node listens to them: a table or column that is destroyed
// is dropped, after which the call gives NaN and an empty text.  Every
// reference is weak, and every reference to a destroyed source is dropped.
class TTableFunction : public TMathFunction, public ISourceListener
{
public:
    TTableFunction(IMxDBTable* table, const QString& text, const QString& name,
                   const QString& argumentText);
    ~TTableFunction() override;

    int TableFunction() const { return m_tableFunctionNo; }
    IMxDBTable* Table() const;
    IMxDBTable* LookupTable() const;
    IMxDBColumn* FirstColumn() const;
    IMxDBColumn* Column() const;

    bool FindFunction(TMathCompiler& compiler, const QString& name) override;
    int GetParamCount() const override;
    // The bindings of the table functions; a library body otherwise.
    void CompileLibraryBody(TMathCompiler& compiler) override;

    double Evaluate(ColumnMask mask) override;
    bool IsDefinedFor(ColumnMask mask) const override;
    bool IsString() const override;
    bool IsLogical() const override;
    QString AsString() override;
    // A Field of a number column reads the same value wherever it stands.
    const void* RecordReadKey() const override;
    // A Field of a stored number or date column without an expression: the
    // stored number times the conversion, rounded as its edit text shows it.
    bool ReadRecordNumber(RecordNumber& number) override;

    void SourceDestroyed(ISource* source) override;

protected:
    bool CanBeString() const override;

private:
    // A table or column held weakly.
    template <class T>
    struct Bound
    {
        QPointer<QObject> object;
        T* item = nullptr;
        ISource* source = nullptr;  // only compared once the source dies
        T* get() const { return object ? item : nullptr; }
    };

    template <class T>
    void Bind(Bound<T>& bound, T* item);
    template <class T>
    static void Drop(Bound<T>& bound, ISource* source);

    // Column binding of argument Index (0-based); false after an error.
    bool BindColumn(TMathCompiler& compiler, int index, Bound<IMxDBColumn>& bound);
    bool BindLookup(TMathCompiler& compiler);
    QString ArgText(int index) const;
    // The two numbers of functions 9 to 15.
    void ReadTwoNumbers(double& a, double& b) const;
    double FieldValue(IMxDBColumn& column) const;
    // The data set of the bound column's table (held with the column: a
    // table keeps its data set for life).
    KIVBinaryDataSet* ColumnDataset() const;
    bool IsTextColumn(IMxDBColumn* column) const;

    int m_tableFunctionNo = tfNone;
    bool m_dropped = false;
    Bound<IMxDBTable> m_table;
    Bound<IMxDBTable> m_lookupTable;
    Bound<IMxDBColumn> m_firstColumn;
    Bound<IMxDBColumn> m_column;
    QPointer<KIVBinaryDataSet> m_columnDataset;
};

// The number that a numeric column's edit text shows for a stored value: the
// value times the column's conversion as written with 15 significant
// digits and read back, computed without text where that is exact.
double EditTextNumberOfAnyNumber(double converted);
inline double EditTextNumber(double converted)
{
    // A whole number or one with one decimal below 10^12 is its own text
    // (see EditTextNumberOfAnyNumber): most numbers a survey holds.
    const double a = std::fabs(converted);
    if (a < 1e12) {
        // A whole number needs no division.
        if (static_cast<double>(static_cast<std::int64_t>(a)) == a)
            return a == 0.0 ? 0.0 : converted;
        const double tenths = static_cast<double>(static_cast<std::int64_t>(a * 10 + 0.5));
        if (tenths / 10 == a)
            return converted;
    }
    return EditTextNumberOfAnyNumber(converted);
}
