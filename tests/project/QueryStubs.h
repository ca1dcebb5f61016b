/*
 * Answers each interface call with a fixed neutral value and keeps no state, so a getter returns
 * the same after its setter was called. A fake derives from one of the two classes and overrides
 * just the answers its test depends on, as FakeQuery does with the table and FieldDataSource with
 * the effort.
 */
#pragma once

// Do-nothing implementations of the query and Data-table interfaces, for
// fakes that only need a few of their operations.

#include "core/nodes/ModelInterfaces.h"

// A query on no table that selects nothing.
class TQueryStub : public IMxQuery
{
public:
    // Null for each index, in keeping with the entry count of 0.
    AMxWhereEntry* GetWhereEntry(int) const override { return nullptr; }
    bool TestRecord(bool, std::int32_t, bool) override { return false; }
    IMxDBTable* GetTable() const override { return nullptr; }
    IMxQueryManager* GetQueryManager() const override { return nullptr; }
    QString GetQueryText() const override { return QString(); }
    bool GetTextMode() const override { return false; }
    // Stays -1 whatever SetRecordFrom was given.
    int GetRecordFrom() const override { return -1; }
    int GetRecordTo() const override { return -1; }
    QString BuildQueryText() override { return QString(); }
    bool GetNegate() const override { return false; }
    void SetTable(IMxDBTable*) override {}
    void AssignEntries(IMxQuery*) override {}
    void SetNegate(bool) override {}
    void SetQueryText(const QString&) override {}
    void SetTextMode(bool) override {}
    void SetRecordFrom(int) override {}
    void SetRecordTo(int) override {}
    void Compile() override {}
    // Adds nothing: the count remains 0, and -1 is no index a caller could use.
    int AddWhereEntry() override { return -1; }
    void RemoveWhereEntry(int) override {}
    int GetWhereEntryCount() const override { return 0; }
    // Compile does nothing, so even a malformed text reports no error.
    bool HasCompileError() const override { return false; }
};

// Data-table rules: every mesh known, no empty catch, no effort, no
// standardisation.
class TDataSourceStub : public TDataSourceTable
{
public:
    double EstimateWeight() override { return 0.0; }
    double EstimateLength() override { return 0.0; }
    // Factors are 1.0 and not 0.0 so that multiplying by them keeps a value: 12.5 * 1.0 is still
    // 12.5.
    double EffortFactor(int) override { return 1.0; }
    double CatchFractionFactor(int) override { return 1.0; }
    double GetRaisedValue(int, int) override { return 0.0; }
    bool IsEmptyCatch() override { return false; }
    bool IsMeshKnown() override { return true; }
    QString SampleLabel(int, bool) override { return QString(); }
    // A constant that agrees with the factor of 1.0, where an empty text would be no expression at
    // all.
    QString GetEffortExpression(int) override { return QStringLiteral("1"); }
    QString GetEffortLabel(int) override { return QString(); }
    // FieldDataSource replaces this with a number read from the record, or NaN.
    double GetEffortValue(int) override { return 0.0; }
    double GetEffortNoValue(int) override { return 0.0; }
    // Being 1.0, it can also serve as a divisor without changing the value or dividing by zero.
    double GetEffortStdValue(int) override { return 1.0; }
    bool IsEffortStandardisable(int) override { return false; }
    bool GetSumAbsEffortPerSample() override { return false; }
    QString GetRelativeEffortName() override { return QString(); }
    QString GetDurationName() override { return QString(); }
    QString GetAbsEffortUnit() override { return QString(); }
    QString EffortUnitText(bool, bool) override { return QString(); }
    // Both conversions give 0.0 for whatever they are passed, so they do not invert each other.
    double LengthFromWeight(int, double, double, double) override { return 0.0; }
    double WeightFromLength(int, double, double, double) override { return 0.0; }
    void SetEffortExpression(int, const QString&) override {}
    void SetEffortLabel(int, const QString&) override {}
    void SetEffortStdValue(int, double) override {}
    void SetAbsEffortUnit(const QString&) override {}
    void SetSumAbsEffortPerSample(bool) override {}
};
