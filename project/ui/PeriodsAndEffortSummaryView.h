#pragma once

#include <QPointer>
#include <QWidget>

#include "core/nodes/View.h"
#include "core/nodes/VisibleNode.h"
#include "core/ui/LayoutGrid.h"

class KIVCheckListBox;
class MxPeriodsAndEffortSummary;
class QRadioButton;

// The window of the effort summary: the summary's grid, filling the
// window, its popup from the tree's action manager.  The grid is built
// again whenever the summary's periods change, keeping the selected cell
// while it still exists.  It cannot be printed.
class MxPeriodsAndEffortSummaryView : public TView
{
    Q_OBJECT
public:
    explicit MxPeriodsAndEffortSummaryView(MxPeriodsAndEffortSummary& summary);
    ~MxPeriodsAndEffortSummaryView() override;

    MxPeriodsAndEffortSummary* Summary() const;
    // The grid while the window is open; nullptr otherwise.
    KIVLayoutStringGrid* Grid() const { return m_grid.data(); }

    void SetWindow(QWidget* window) override;
    void Refresh() override { Rebuild(); }
    void Invalidate() override;
    void SetFont(const QFont& font) override;
    bool CanPrint() override { return false; }

    // 6050 (an irregular entry) and 6060 (a period) for the selected cell,
    // in front of the node's commands.
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

    // Fills the grid from the summary.
    void Rebuild();

private:
    void ShowSelection();

    QPointer<KIVLayoutStringGrid> m_grid;
};

// The summary's "Display" page: the group fields, the sums shown and the
// time interval.  Nothing is rebuilt until the next run.
class TfrmPeriodsAndEffortSummary : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmPeriodsAndEffortSummary(QWidget* parent, MxPeriodsAndEffortSummary& summary);

    void Apply() override;

    KIVCheckListBox* GroupsList() const { return m_groups; }
    KIVCheckListBox* VariablesList() const { return m_variables; }
    QRadioButton* IntervalButton(int index) const { return m_intervals[index]; }

private:
    MxPeriodsAndEffortSummary& m_summary;
    KIVCheckListBox* m_groups;
    KIVCheckListBox* m_variables;
    QRadioButton* m_intervals[4];
};

// The view of every summary, and its "Display" page.
void InstallEffortSummaryViews();
