#pragma once

class IMxCatchAnalysis;
class QComboBox;

// Report axes named by bits: bit N for axis N (0 rows, 1 columns, 2 pages).
namespace ReportAxisSet {
enum : unsigned {
    Rows = 1u << 0,
    Columns = 1u << 1,
    Pages = 1u << 2,
    All = Rows | Columns | Pages,
};
}

// Refills Box with the caption of each report axis of the set, in axis
// order, the axis index as the item's data.
void FillAxisCombo(QComboBox* box, unsigned axisSet, const IMxCatchAnalysis* analysis);
