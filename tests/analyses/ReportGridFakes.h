/*
 * Lets a test hand a report grid its labels, headers, fonts, variables and cell values through
 * public fields, with no analysis behind them. The arrays have one slot per axis, 0 to 2, and
 * counts are read from the lists at each call, so a change shows at the next read. Cell values and
 * availability come from functions the test can replace.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "analyses/ReportGrid.h"
#include "tests/analyses/VarIdSupport.h"

// A report variable and a results table as the report grid reads them.
class FakeGridVariable : public IMxGridVariable
{
public:
    FakeGridVariable(MxVarId id, QString caption) : id(id), caption(std::move(caption))
    {
        layout.Alignment = 1;
    }
    MxVarId GetVarId() const override { return id; }
    QString GetCaption() const override { return caption; }
    const KIVFont& GetFont() const override { return font; }
    const MxVariableLayout& GetLayout() const override { return layout; }
    double GetValue() const override { return value; }
    void SetValue(double v) override { value = v; }

    MxVarId id;
    QString caption;
    KIVFont font;
    MxVariableLayout layout;
    double value = 0;
};

class FakeReportSource : public IMxReportGridSource
{
public:
    using CellFn = std::function<double(int axis, int col, int row, int page, const MxVarId&)>;

    int GroupCount(int axis) const override { return static_cast<int>(labels[axis].size()); }
    QString GroupLabel(int axis, int index) const override { return labels[axis].at(index); }
    QString AxisHeader(int axis) const override { return headers[axis]; }
    const KIVFont& AxisFont(int axis) const override { return fonts[axis]; }
    bool IsRecordLevelAxis(int axis) const override { return recordLevel[axis]; }
    int VariableCount(int axis) const override { return static_cast<int>(variables[axis].size()); }
    // The source keeps ownership; the pointer is only lent to the caller.
    IMxGridVariable* Variable(int axis, int index) const override
    {
        return variables[axis].at(index).get();
    }
    double CellValue(int axis, int col, int row, int page, const MxVarId& id) const override
    {
        return cell(axis, col, row, page, id);
    }
    // The test's function names the cells that are missing, hence the negation; with no function
    // set, every cell is available.
    bool IsAvailable(int axis, int col, int row, int page, const MxVarId& id) const override
    {
        return !unavailable || !unavailable(axis, col, row, page, id);
    }
    // Unit 1 is thousands (kg of g).
    double ConvertToVariableUnit(const IMxGridVariable& v, double value) const override
    {
        // A value of 2500 becomes 2.5 for a variable of unit 1 and stays 2500 for any other unit.
        return v.GetVarId().Unit == 1 ? value / 1000 : value;
    }
    MxLinkedColumnKind LinkedColumnKind(const MxVarId&) const override { return linkedKind; }

    // The reference stays valid as more variables are added, because the list holds pointers and
    // not the variables themselves.
    FakeGridVariable& Add(int axis, MxVarId id, const QString& caption)
    {
        variables[axis].push_back(std::make_unique<FakeGridVariable>(id, caption));
        return *variables[axis].back();
    }

    std::vector<QString> labels[3];
    QString headers[3];
    KIVFont fonts[3];
    bool recordLevel[3] = {false, false, false};
    std::vector<std::unique_ptr<FakeGridVariable>> variables[3];
    // Preset to answer 0 so that CellValue works before a test sets it; calling an empty
    // std::function would throw.
    CellFn cell = [](int, int, int, int, const MxVarId&) { return 0.0; };
    std::function<bool(int, int, int, int, const MxVarId&)> unavailable;
    MxLinkedColumnKind linkedKind = MxLinkedColumnKind::Number;
};
