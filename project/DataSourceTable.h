#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtEndian>

#include "project/DBTable.h"
#include "queries/FieldSlotMemo.h"
#include "queries/TableFunction.h"

class TMathExpression;

// The table "Data" of every project: one record per catch observation.  It
// adds to a table what the analyses need to read sampling records:
//   - the effort definitions, four expressions over the record (0 absolute
//     effort, 1 relative effort, 2 duration, 3 catch fraction) with labels
//     and standard values (1..3) for standardisation, compiled on first use
//     and again after every change;
//   - the unknown-value marks of the standard columns, and the rules that
//     mark redundant or inapplicable cells ("NA");
//   - the length-weight relation: estimated weights and lengths, and the
//     check of typed lengths and weights;
//   - the commands that switch sample separation and NA marking, and run
//     the length-weight check.
// Standard fields are addressed by their codes (DataFieldCode) through
// PredefinedFieldNo; the rules that name a column by node id rely on the
// standard columns carrying their code as id, as in a table made from the
// schema.
//
// An effort expression that does not compile is shown in one error box;
// every effort value is then NaN, without compiling again, until an
// expression is set or the column links are resolved again.
class MxDataSourceTable final : public MxDBTable, public TDataSourceTable
{
    Q_OBJECT
public:
    // The values of a new Data table, which reading a file then overrides;
    // pages: the table's, then "Effort mode".
    MxDataSourceTable(const QString& fileName, std::optional<MxTableInfo> schema);
    ~MxDataSourceTable() override;

    static MxDataSourceTable* Make(MxDBManager* database, const XmlElement* node,
                                   const QString& caption, const QString& fileName,
                                   std::optional<MxTableInfo> schema);

    // --- TDataSourceTable ------------------------------------------------
    double EstimateWeight() override;
    double EstimateLength() override;
    double EffortFactor(int flags) override;
    double CatchFractionFactor(int flags) override;
    double GetRaisedValue(int code, int flags) override;
    // GetRaisedValue of the Number and of the Weight, read together, of a
    // record known to hold a catch (IsEmptyCatch false).  Inline: a walk
    // asks it for every record.
    struct RaisedNumberAndWeight
    {
        double number = 0;
        double weight = 0;
    };
    RaisedNumberAndWeight GetCatchNumberAndWeight(int flags)
    {
        // A walk finds the record's bytes once for both.
        if (m_walkDepth > 0 && (flags & rsCatchFraction) == 0) {
            const std::uint8_t* record = walkRecord();
            if (record && m_walkReads.number.type != 0 && m_walkReads.weight.type != 0)
                return {ShownWalkNumber(m_walkReads.number, record), ShownWalkNumber(m_walkReads.weight, record)};
        }
        return {GetRaisedValue(dfNumber, flags), GetRaisedValue(dfWeight, flags)};
    }
    // GetRaisedValue of a record known to hold a catch (IsEmptyCatch
    // false).  Inline: a walk asks it for every record.
    double GetCatchRaisedValue(int code, int flags)
    {
        // A walk reads Number and Weight straight from the record's bytes;
        // no catch fraction multiplies them (a factor of 1).
        if (m_walkDepth > 0 && (flags & rsCatchFraction) == 0 && (code == dfNumber || code == dfWeight)) {
            const std::uint8_t* record = walkRecord();
            const WalkStoredNumber& stored = code == dfNumber ? m_walkReads.number : m_walkReads.weight;
            if (record && stored.type != 0)
                return ShownWalkNumber(stored, record);
        }
        return RaisedValueOfColumn(code, flags);
    }
    bool IsEmptyCatch() override;
    bool IsMeshKnown() override;
    // While on, the empty-catch and mesh answers are kept per bytes of the
    // Species and Mesh fields, and Number and Weight read through columns
    // taken once.
    void SetWalkMemo(bool on) override;
    // While the walk memo is on: the field whose stored bytes alone decide
    // IsMeshKnown, so that a record holding the bytes of one asked before
    // has its answer; 0 when no field does.
    int MeshKnownByField() const { return m_walkDepth > 0 ? m_walkMeshKnown.FieldNo() : 0; }
    QString SampleLabel(int id, bool isId) override;
    QString GetEffortExpression(int index) override;
    QString GetEffortLabel(int index) override;
    double GetEffortValue(int index) override;
    // Whether effort definition Index gives the same value for every
    // record, its expression being a number: a walk may read it once.
    // False until the expressions compiled.
    bool EffortValueIsFixed(int index) const;
    double GetEffortNoValue(int index) override;
    double GetEffortStdValue(int index) override;
    bool IsEffortStandardisable(int index) override;
    bool GetSumAbsEffortPerSample() override { return m_sumAbsEffortPerSample; }
    QString GetRelativeEffortName() override { return GetEffortDisplayName(1); }
    QString GetDurationName() override { return GetEffortDisplayName(2); }
    QString GetAbsEffortUnit() override { return m_absEffortUnit; }
    QString EffortUnitText(bool withRelativeEffort, bool withDuration) override;
    double LengthFromWeight(int n, double a, double b, double weight) override;
    double WeightFromLength(int n, double a, double b, double length) override;
    // An empty text stores "1".
    void SetEffortExpression(int index, const QString& text) override;
    void SetEffortLabel(int index, const QString& text) override;
    void SetEffortStdValue(int index, double value) override;
    void SetAbsEffortUnit(const QString& unit) override { m_absEffortUnit = unit; }
    void SetSumAbsEffortPerSample(bool value) override { m_sumAbsEffortPerSample = value; }

    // The unit name of the column that effort expression Index reads (when
    // it is a table function of a column), else its label; empty while the
    // expressions do not compile.
    virtual QString GetEffortDisplayName(int index);

    // --- the table's operations ---------------------------------------
    // The inherited reset, then the Data table's sort hierarchy, units and
    // unknown-value marks.
    void ResetDefaultValues() override;
    // The inherited refresh, then the edit masks of date and time fields.
    void RefreshColumns() override;
    // The inherited resolving, then CompileEffortExpressions.
    void ResolveColumnLinks() override;
    // Compiles the effort expressions now (when the project's links can be
    // resolved; else on first use).  The first that fails is shown in the
    // error box and leaves no expression compiled.
    void CompileEffortExpressions();
    // The inherited check; then dates and times must be valid, and while
    // the entry options ask for it a typed Length or Weight must agree with
    // the species' length-weight relation.
    bool ValidateFieldValue(int fieldNo, const QString& text, const QStringList& values,
                            QString& info, bool& accept) override;
    // Which cells of the current record show the red code: an unknown mesh
    // makes every cell but Rec No and Mesh inapplicable, an empty catch its
    // record-level cells but Species, and a sample-level cell repeating its
    // sample's value is redundant.  The view asks it with each painted row
    // as the current record (the data set's CurrentIsTop and
    // CurrentChangedGroupField then answer for that row).
    bool IsNotApplicable(int fieldNo) override;
    // Sex takes F, M, X, J (upper-cased; 1..4 stand for them).
    void IsValidFieldChar(int fieldNo, QChar& key) override;
    QString GetFieldFormatText(int fieldNo) override;
    // A blank masked date or time is empty too.
    bool IsEmptyValue(int fieldNo, const QVariant& value) override;
    // Every switch drops the cached Number and empty-catch answer.
    void SetRecordCache(bool on) override;

    // --- node --------------------------------------------------------------
    // 6030 (sample separation) and 6040 (NA marking) in front of the
    // table's commands.
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // The table's part, then the effort definitions.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;


protected:
    void Create(const TNodeParams& params) override;

private:
    // Compiles all four; false (after the box) on the first failure.
    bool Compile();
    void DropCompiled();
    AMxProjectProperties* Properties() const;
    // The commands this class answers itself (6030, 6040 with a project;
    // 2150, 2160 once the length-weight check of the table dialogs,
    // MxDBTable::Dialogs, is installed).
    bool OwnsCommand(int id) const;
    // The column's edit text as a number; 0 when it is no number.
    double NumberOf(IMxDBColumn* column) const;
    // NumberOf the standard column Code.
    double StandardNumber(int code);
    // GetRaisedValue of a catch read through the column.
    double RaisedValueOfColumn(int code, int flags);
    // The effort value when it is one (not NaN, not the no-value), with 0
    // taken as 1; NaN otherwise.
    double RaisingValue(int index);
    // The coefficients a and b of the current record's species.
    bool SpeciesCoefficients(double& a, double& b);
    // The texts of Values (the record being entered) for a field, and for
    // the columns related to Table joined with ",".
    QString EnteredText(const QStringList& values, int fieldNo) const;
    QString EnteredForeignKey(const QStringList& values, IMxDBTable* table) const;
    // The length-weight check of a typed Length or Weight against the
    // species' coefficients; Info tells the deviation when it is too large.
    // A mark text and, when it is the very text a number shows, that number.
    struct NumberMark
    {
        QString text;
        QChar separator;
        bool known = false;
        bool byValue = false;
        double value = 0;
    };
    bool EditTextEquals(IMxDBColumn& column, const QString& text, NumberMark& mark);
    bool CheckLengthAndWeight(int fieldNo, const QString& text, const QStringList& values,
                              QString& info, int percentLimit);

    std::array<QString, 4> m_expressions;
    std::array<QString, 4> m_labels;
    std::array<double, 4> m_stdValues{};
    std::array<double, 4> m_noValues{};
    std::vector<std::unique_ptr<TMathExpression>> m_compiled;
    bool m_compileFailed = false;
    QString m_absEffortUnit;
    bool m_sumAbsEffortPerSample = false;
    bool m_numberCached = false;
    double m_cachedNumber = 0;
    NumberMark m_meshMark;
    // What SetWalkMemo keeps for the running walk (Depth > 0).
    struct WalkColumn
    {
        IMxDBColumn* column = nullptr;
        int fieldNo = 0;
        bool showsStoredNumber = false;
        double conversion = 1;
    };
    int m_walkDepth = 0;
    TFieldAnswerMemo m_walkEmptyCatch;
    TFieldAnswerMemo m_walkMeshKnown;
    WalkColumn m_walkNumber, m_walkWeight;
    // What the running walk reads of each record straight from its bytes
    // while the columns stay fixed (ScopedFixedColumns): where Number and
    // Weight lie and how they are stored.  Worked out again when the period
    // or the data set's fields change; outside a period nothing is read
    // this way.
    struct WalkStoredNumber
    {
        int type = 0;  // the field type; 0: read through the column
        size_t offset = 0;
        double conversion = 1;
    };
    struct WalkReads
    {
        TColumnsSeen columns;
        WalkStoredNumber number, weight;
    };
    WalkReads m_walkReads;
    // The current record's bytes while the walk reads hold; nullptr when
    // they cannot be read so.  Found once per record while the record
    // cache is on.
    const std::uint8_t* walkRecord()
    {
        return m_walkRecordKnown ? m_walkRecord : findWalkRecord();
    }
    const std::uint8_t* findWalkRecord();
    bool m_walkRecordKnown = false;
    const std::uint8_t* m_walkRecord = nullptr;
    void makeWalkReads(const KIVBinaryDataSet& dataset, std::uint64_t period);
    // The number the column's edit text shows, as ShownStoredNumber gives it
    // (0 for none), from the stored number read as GetAsFloat reads it.
    static double ShownWalkNumber(const WalkStoredNumber& stored, const std::uint8_t* record)
    {
        const std::uint8_t* bytes = record + stored.offset;
        double raw = 0;
        switch (stored.type) {
        case ftSmallint: raw = qFromLittleEndian<std::int16_t>(bytes); break;
        case ftInteger: raw = qFromLittleEndian<std::int32_t>(bytes); break;
        case ftWord: raw = qFromLittleEndian<std::uint16_t>(bytes); break;
        default: raw = qFromLittleEndian<double>(bytes); break;
        }
        const double value = EditTextNumber(stored.conversion * raw);
        return std::isnan(value) ? 0.0 : value;
    }
};
