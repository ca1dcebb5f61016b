/*
 * Turns a source of grouped values into a flat list of positioned blocks for a report table.
 * BuildReportGrid works out the geometry, lets TGridBuilder append the header and value blocks,
 * sorts them by row and column, and then formats those that carry a variable. The builder stores
 * only raw values and flags; FormatValueBlock makes the text and colours from them. For variables
 * that mark new values it also writes to the variable, so the result depends on the order in which
 * blocks are formatted.
 */
#include "analyses/ReportGrid.h"

#include <algorithm>
#include <cmath>

#include "core/text/DateTime.h"
#include "core/text/FloatText.h"

namespace {

// These numbers index m_classes and are also the axis numbers the source is asked with, so they
// must match the 0, 1 and 2 in BuildReportGrid.
constexpr int kRows = 0, kColumns = 1, kPages = 2;
constexpr TColor kRed = 255;

class TGridBuilder
{
public:
    // The builder keeps references only: source and grid must outlive it, and the grid's geometry
    // must be filled in before Headers or Values runs.
    TGridBuilder(const IMxReportGridSource& source, MxReportGrid& grid)
        : m_source(source), m_grid(grid), m_g(grid.Geometry)
    {
        for (int axis = 0; axis < 3; ++axis)
            m_classes[axis] = source.GroupCount(axis);
    }

    void Headers()
    {
        // The row just above the first value row: 0 with a single page, 1 when a row of page
        // captions stands on top.
        const int rowHeaderRow = m_g.FR - 1;
        if (m_g.NP > 1) {
            Empty(0, 0, 1, 1);
            if (m_g.MultiPV())
                Header(1, 0, m_source.AxisHeader(kPages), m_source.AxisFont(kColumns));
        }
        Header(0, rowHeaderRow, m_source.AxisHeader(kRows), m_source.AxisFont(kRows));
        if (m_g.MultiPV())
            Header(1, rowHeaderRow, QStringLiteral("Var"), m_source.AxisFont(kRows));
        for (int p = 0; p < m_g.NP; ++p) {
            // Each page takes CPP columns after the FC header columns: with FC 1 and CPP 4, page 2
            // starts at column 1 + 2 * 4 = 9.
            const int first = m_g.FC + p * m_g.CPP;
            if (m_g.NP > 1)
                Header(first, 0, ClassLabel(kPages, p, m_g.NP), m_source.AxisFont(kPages), 2,
                       m_g.CPP);
            for (int c = 0; c < m_g.NC; ++c)
                Header(first + c, rowHeaderRow, ClassLabel(kColumns, c, m_g.NC),
                       m_source.AxisFont(kColumns), 1);
            for (int i = 0; i < m_g.VC; ++i) {
                const IMxGridVariable* v = m_source.Variable(kColumns, i);
                Header(first + m_g.NC + i, rowHeaderRow, v->GetCaption(), v->GetFont(), 1);
            }
            // Where column variables and row variables cross there is no value to show, so one
            // blank block covers the whole corner.
            if (m_g.VC > 0 && m_g.VR > 0) {
                Empty(first + m_g.NC, m_g.FR + m_g.DR, m_g.VC, m_g.VR).Color = clWindow;
            }
        }
        for (int r = 0; r < m_g.NR; ++r) {
            // A row class takes RPV grid rows, one for each page variable: with FR 1 and RPV 2,
            // class 1 starts at row 3.
            const int row = m_g.FR + r * m_g.RPV;
            Header(0, row, ClassLabel(kRows, r, m_g.NR), m_source.AxisFont(kRows), 0, 1, m_g.RPV);
            if (m_g.MultiPV())
                for (int n = 0; n < m_g.VP; ++n)
                    Header(1, row + n, m_source.Variable(kPages, n)->GetCaption(),
                           m_source.AxisFont(kRows));
        }
        for (int j = 0; j < m_g.VR; ++j) {
            const IMxGridVariable* v = m_source.Variable(kRows, j);
            Header(0, m_g.FR + m_g.DR + j, v->GetCaption(), v->GetFont());
        }
    }

    void Values()
    {
        // Each page has three areas: page variables at the crossings of row and column classes,
        // column variables to their right, and row variables below. The last two pass -1 for the
        // axis along which they have no class.
        for (int p = 0; p < m_g.NP; ++p) {
            const int first = m_g.FC + p * m_g.CPP;
            for (int r = 0; r < m_g.NR; ++r)
                for (int n = 0; n < m_g.VP; ++n)
                    for (int c = 0; c < m_g.NC; ++c) {
                        int borders = 0;
                        if (InLastColumns(c))
                            borders |= LayoutBorder::Right;
                        // The line goes under the last variable of a class. With one variable only
                        // the last class and the total get it; with several, each class does, to
                        // keep its group of rows apart.
                        if (m_classes[kRows] > 0 && n == m_g.VP - 1 &&
                            (InLastRows(r) || m_g.VP > 1))
                            borders |= LayoutBorder::Bottom;
                        // r * VP equals r * RPV here, since this loop has no pass when VP is 0.
                        Value(kPages, n, first + c, m_g.FR + r * m_g.VP + n, c, r, p, borders, 1);
                    }
            for (int r = 0; r < m_g.NR; ++r)
                for (int i = 0; i < m_g.VC; ++i) {
                    int borders = i == m_g.VC - 1 ? LayoutBorder::Right : 0;
                    if (InLastRows(r))
                        borders |= LayoutBorder::Bottom;
                    // A column variable has one value for the whole row class, so its block spans
                    // all RPV rows.
                    Value(kColumns, i, first + m_g.NC + i, m_g.FR + r * m_g.RPV, -1, r, p, borders,
                          m_g.RPV);
                }
            for (int j = 0; j < m_g.VR; ++j)
                for (int c = 0; c < m_g.NC; ++c) {
                    int borders = j == m_g.VR - 1 ? LayoutBorder::Bottom : 0;
                    if (InLastColumns(c))
                        borders |= LayoutBorder::Right;
                    Value(kRows, j, first + c, m_g.FR + m_g.DR + j, c, -1, p, borders, 1);
                }
        }
    }

private:
    MxReportBlock& Block(int col, int row, const KIVFont& font, int alignment, int colSpan,
                         int rowSpan)
    {
        // Adding another block may move the earlier ones, so callers finish with the returned
        // reference before they ask for the next.
        MxReportBlock& b = m_grid.Blocks.emplace_back();
        b.Col = col;
        b.Row = row;
        b.ColSpan = colSpan;
        b.RowSpan = rowSpan;
        b.Font = font;
        b.Alignment = alignment;
        return b;
    }

    MxReportBlock& Header(int col, int row, const QString& text, const KIVFont& font,
                          int alignment = 0, int colSpan = 1, int rowSpan = 1)
    {
        MxReportBlock& b = Block(col, row, font, alignment, colSpan, rowSpan);
        b.Text = text;
        b.TextColor = font.Color();
        return b;
    }

    MxReportBlock& Empty(int col, int row, int colSpan, int rowSpan)
    {
        MxReportBlock& b = Header(col, row, QString(), KIVFont(), 0, colSpan, rowSpan);
        b.HasFont = false;
        return b;
    }

    // "Total" for the last class of an axis (count with the total).
    QString ClassLabel(int axis, int index, int count) const
    {
        // An axis without classes has a count of 1, so its only index, 0, is already "Total".
        return index == count - 1 ? QStringLiteral("Total") : m_source.GroupLabel(axis, index);
    }

    // The total column or the last column class, when there are classes.
    bool InLastColumns(int c) const { return m_classes[kColumns] > 0 && c >= m_g.NC - 2; }
    // The last two indices are the last class and the total: with 3 row classes NR is 4, and rows
    // 2 and 3 qualify.
    bool InLastRows(int r) const { return m_classes[kRows] > 0 && r >= m_g.NR - 2; }

    // Class index along an axis: the last (the total) is addressed as -1.
    int Address(int axis, int index, int count, bool& recordLevelTotal) const
    {
        if (index != count - 1)
            return index;
        // The flag is only ever raised, so one call for each axis on the same variable tells
        // whether any of them was a record-level total.
        recordLevelTotal = recordLevelTotal || m_source.IsRecordLevelAxis(axis);
        return -1;
    }

    void Value(int axis, int index, int col, int row, int c, int r, int p, int borders,
               int rowSpan)
    {
        IMxGridVariable* v = m_source.Variable(axis, index);
        MxReportBlock& b = Block(col, row, v->GetFont(), v->GetLayout().Alignment, 1, rowSpan);
        b.Borders = borders;
        // The block keeps the source's pointer, so the variable must live as long as the grid is
        // formatted or used.
        b.Variable = v;
        // A variable of an axis has no place along it: that index stays -1
        // and is no total of the axis.
        bool recordLevel = false;
        const int ac = c < 0 ? -1 : Address(kColumns, c, m_g.NC, recordLevel);
        const int ar = r < 0 ? -1 : Address(kRows, r, m_g.NR, recordLevel);
        const int ap = Address(kPages, p, m_g.NP, recordLevel);
        b.RecordLevelTotal = recordLevel;
        const MxVarId id = v->GetVarId();
        b.Value = m_source.CellValue(axis, ac, ar, ap, id);
        // A frequency is not shown for a total over a record-level axis, nor a species count of 0.
        // The value itself stays in the block; only the formatting turns to "-".
        b.NotAvailable = !m_source.IsAvailable(axis, ac, ar, ap, id) ||
                         (id.Kind == vkFrequency && recordLevel) ||
                         (id.Kind == vkSpeciesCount && b.Value == 0);
    }

    const IMxReportGridSource& m_source;
    MxReportGrid& m_grid;
    const MxReportGeometry& m_g;
    int m_classes[3];
};

bool IsZeroOrNaN(double v)
{
    return v == 0 || std::isnan(v);
}

QString DateText(double dayNumber, bool time)
{
    const DateTimeValue value = DayNumberToDate(dayNumber);
    if (time)
        return TimeOfValue(value).isValid() ? ShortTimeText(value) : QStringLiteral("-");
    return DateOfValue(value).isValid() ? ShortDateText(value) : QStringLiteral("-");
}

}  // namespace

// Class counts come in without the total and leave with it, except that no column classes means no
// total column either. With 2 page, 3 column and 4 row classes, one page variable and one row
// variable, NP is 3, NC 4, NR 5, DR 5 and FR 2, which makes RowCount 5 + 1 + 2 = 8.
MxReportGeometry ReportGeometry(int pageClasses, int columnClasses, int rowClasses,
                                int pagesVariables, int columnsVariables, int rowsVariables)
{
    MxReportGeometry g;
    g.NP = pageClasses + 1;
    g.NC = columnClasses == 0 ? 0 : columnClasses + 1;
    g.NR = rowClasses + 1;
    g.VP = pagesVariables;
    g.VC = columnsVariables;
    g.VR = rowsVariables;
    g.RPV = std::max(1, g.VP);
    g.CPP = g.NC + g.VC;
    g.DR = g.NR * g.RPV;
    g.FC = g.MultiPV() ? 2 : 1;
    g.FR = g.NP > 1 ? 2 : 1;
    g.RowCount = g.DR + g.VR + g.FR + (g.DR + g.VR == 0 ? 1 : 0);
    // Without column classes and column variables the pages have no width; one spare column then
    // stands beside the headers.
    g.ColCount = g.CPP * g.NP + g.FC + (g.CPP * g.NP == 0 ? 1 : 0);
    return g;
}

MxReportGrid BuildReportGrid(const IMxReportGridSource& source)
{
    MxReportGrid grid;
    grid.Geometry = ReportGeometry(source.GroupCount(2), source.GroupCount(1),
                                   source.GroupCount(0), source.VariableCount(2),
                                   source.VariableCount(1), source.VariableCount(0));
    TGridBuilder builder(source, grid);
    builder.Headers();
    builder.Values();
    // Grid order is the order a full paint meets the blocks: mark new
    // colours each value against the one met before it, once, here.
    std::stable_sort(grid.Blocks.begin(), grid.Blocks.end(),
                     [](const MxReportBlock& a, const MxReportBlock& b) {
                         return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
                     });
    for (MxReportBlock& block : grid.Blocks)
        if (block.Variable)
            FormatValueBlock(source, block);
    return grid;
}

// Zero and NaN are tested after the unit conversion but before any rounding, so 0.004 at 2
// decimals is not a zero.
void FormatValueBlock(const IMxReportGridSource& source, MxReportBlock& block)
{
    IMxGridVariable& v = *block.Variable;
    const MxVariableLayout& layout = v.GetLayout();
    const MxVarId id = v.GetVarId();
    const double value = source.ConvertToVariableUnit(v, block.Value);

    // The order of the cases matters: a hidden zero or NaN is left blank even when the block is
    // not available, and "-" goes before any date or number. Of the date statistics only mean,
    // minimum and maximum are days; others print as plain numbers.
    if (IsZeroOrNaN(value) && !layout.ShowZeros)
        block.Text.clear();
    else if (block.NotAvailable || std::isnan(value))
        block.Text = QStringLiteral("-");
    else if (id.Kind == vkTableColumn && source.LinkedColumnKind(id) != MxLinkedColumnKind::Number)
        block.Text = DateText(value, source.LinkedColumnKind(id) == MxLinkedColumnKind::Time);
    else if (id.Kind == vkDate &&
             (id.Statistic == msMean || id.Statistic == msMin || id.Statistic == msMax))
        block.Text = DateText(value, false);
    else
        block.Text = FixedFloatText(value, layout.Decimals, layout.ThousandSeparator);

    block.TextColor = IsZeroOrNaN(value) && layout.ZerosInRed ? kRed : v.GetFont().Color();

    block.Color = layout.Color;
    if (layout.ConditionalFormat && !layout.MarkNew) {
        // The range is compared in the variable's display unit, and a zero that is not shown gets
        // no colour even if the range contains it.
        if (layout.SelectRange.Contains(value) && (layout.ShowZeros || value != 0))
            block.Color = layout.ConditionalColor;
    } else if (layout.ConditionalFormat && layout.MarkNew) {
        // The variable remembers the value met last: after 5, a second 5 keeps the plain colour
        // and a 7 is marked. Formatting the same block twice in a row would therefore lose its
        // mark.
        if (value != v.GetValue())
            block.Color = layout.ConditionalColor;
        v.SetValue(value);
    }
}

// The base class is initialised before m_block, so the position is read from the block before it
// is moved from.
MxVariableListItemLayout::MxVariableListItemLayout(MxReportBlock block)
    : AMxListItemLayout(block.Col, block.Row, block.ColSpan, block.RowSpan),
      m_block(std::move(block))
{
}
