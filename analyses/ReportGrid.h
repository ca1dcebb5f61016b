#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "analyses/VariableLayout.h"
#include "charts/table/VarId.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/ListItemLayout.h"

// The report table of an analysis as blocks of a layout grid: one block per
// header and one per value, each with its place, span, text, alignment,
// font, borders and colours decided once when the table is built.  The
// report window only hands the blocks to its grid.  What the layout reads of
// the analysis comes through two small interfaces, so it is tested on a
// fake:
//
//     MxReportGrid grid = BuildReportGrid(source);   // after a recalculation
//     grid.Geometry.RowCount, grid.Geometry.ColCount  // the grid's size
//     for (const MxReportBlock& b : grid.Blocks) ...  // rows top to bottom,
//                                                     // each left to right
//
// Axes are numbered 0 rows, 1 columns, 2 pages.

// What the report table reads of one report variable.
class IMxGridVariable
{
public:
    virtual ~IMxGridVariable() = default;
    virtual MxVarId GetVarId() const = 0;
    // The node caption.
    virtual QString GetCaption() const = 0;
    virtual const KIVFont& GetFont() const = 0;
    // Decimals, zeros, colours, conditional format and its range.
    virtual const MxVariableLayout& GetLayout() const = 0;
    // The value kept with the variable: mark new colours a cell whose value
    // differs from it and keeps the cell's value in its place.
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
};

// The kind of the Data column a Table column variable shows.
enum class MxLinkedColumnKind { Number, Date, Time };

// What the report table reads of the analysis and its summary table.
class IMxReportGridSource
{
public:
    virtual ~IMxReportGridSource() = default;
    // The summary table's classes of an axis (GroupCount).
    virtual int GroupCount(int axis) const = 0;
    // The label of class index of an axis (the axis' GroupLabel of its key).
    virtual QString GroupLabel(int axis, int index) const = 0;
    // The axis' header: empty when not grouped, "Sample" by sample, else
    // its grouping caption.
    virtual QString AxisHeader(int axis) const = 0;
    virtual const KIVFont& AxisFont(int axis) const = 0;
    virtual bool IsRecordLevelAxis(int axis) const = 0;
    virtual int VariableCount(int axis) const = 0;
    virtual IMxGridVariable* Variable(int axis, int index) const = 0;
    // The summary table's cell of a variable on axis; -1 addresses a total,
    // and the variable's own axis is passed as -1.
    virtual double CellValue(int axis, int col, int row, int page, const MxVarId& varId) const = 0;
    virtual bool IsAvailable(int axis, int col, int row, int page,
                             const MxVarId& varId) const = 0;
    // A value in the variable's unit (ConvertToVariableUnit).
    virtual double ConvertToVariableUnit(const IMxGridVariable& variable, double value) const = 0;
    // What the Data column of a Table column variable holds.
    virtual MxLinkedColumnKind LinkedColumnKind(const MxVarId& varId) const = 0;
};

// The sizes of one build.
struct MxReportGeometry
{
    int NP = 1;   // page blocks, the last the total page
    int NC = 0;   // column classes with the total column; 0 without classes
    int NR = 1;   // row classes with the total row
    int VP = 0, VC = 0, VR = 0;  // variables of the pages, columns and rows axes
    int RPV = 1;  // grid rows per row class
    int CPP = 0;  // grid columns per page block
    int DR = 0;   // data rows
    int FC = 1, FR = 1;  // fixed columns and rows
    int RowCount = 1, ColCount = 1;

    bool MultiPV() const { return VP > 1; }
};

// From the class counts (without totals) and the variable counts.
MxReportGeometry ReportGeometry(int pageClasses, int columnClasses, int rowClasses,
                                int pagesVariables, int columnsVariables, int rowsVariables);

// One block of the grid as plain data.
struct MxReportBlock
{
    static constexpr TColor kHeaderColor = 15658734;  // light grey
    static constexpr int kHeaderBorders = LayoutBorder::Right | LayoutBorder::Bottom;

    int Col = 0, Row = 0, ColSpan = 1, RowSpan = 1;
    QString Text;
    int Alignment = 0;  // 0 left, 1 right, 2 centre
    KIVFont Font;
    bool HasFont = true;  // else the grid's font (empty blocks)
    int Borders = kHeaderBorders;
    TColor TextColor = clWindowText;
    TColor Color = kHeaderColor;

    // A value cell: its variable (none for a header; valid until the
    // variable goes, when the analysis clears the grid) and what it shows.
    IMxGridVariable* Variable = nullptr;
    double Value = 0;
    bool NotAvailable = false;
    bool RecordLevelTotal = false;
};

struct MxReportGrid
{
    MxReportGeometry Geometry;
    // In grid order: rows top to bottom, each left to right.
    std::vector<MxReportBlock> Blocks;
};

// Lays out the table and decides every block's text and colours in grid
// order (mark new compares each value with the one decided before it).
MxReportGrid BuildReportGrid(const IMxReportGridSource& source);

// The text, text colour and colour of a value block from its variable and
// Value/NotAvailable.  Mark new keeps the converted value in the variable.
void FormatValueBlock(const IMxReportGridSource& source, MxReportBlock& block);

// A block as the layout grid takes it; the value cell of the report table.
class MxVariableListItemLayout : public AMxListItemLayout
{
public:
    explicit MxVariableListItemLayout(MxReportBlock block);

    QString GetText() const override { return m_block.Text; }
    int GetAlignment() const override { return m_block.Alignment; }
    const KIVFont* GetFont() const override { return m_block.HasFont ? &m_block.Font : nullptr; }
    int GetBorders() const override { return m_block.Borders; }
    TColor GetTextColor() const override { return m_block.TextColor; }
    TColor GetColor() const override { return m_block.Color; }
    const MxReportBlock& Block() const { return m_block; }

private:
    MxReportBlock m_block;
};
