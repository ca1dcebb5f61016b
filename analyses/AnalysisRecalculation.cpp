#include "analyses/Analysis.h"

#include "analyses/AxisInfo.h"
#include "charts/GroupTable.h"
#include "core/base/BusyCursor.h"

// What follows a walk: the summary table derives its statistics and sorts
// its rows.  The summary lines and the default charts grow here.

void MxCatchAnalysis::RecalculateAnalysis()
{
    if (IsBlockedByRun() || !m_table)
        return;
    BusyCursor busy;
    SetStatusText(QStringLiteral("Calculating variables..."));
    m_table->SortGroups();
    if (TView* view = GetView())
        view->Refresh();
}

void MxCatchAnalysis::CreateRunCharts() {}

void MxCatchAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    Q_UNUSED(index);
    Q_UNUSED(offset);
    Q_UNUSED(page);
}

int MxCatchAnalysis::GetDefaultChartCount() const { return 0; }

QString MxCatchAnalysis::GetDefaultChartName(int index, int offset) const
{
    Q_UNUSED(index);
    Q_UNUSED(offset);
    return QString();
}

QString MxCatchAnalysis::GetPageCaption(int page) const
{
    if (page == -1 || !m_table)
        return QStringLiteral("Total");
    if (page < 0 || page >= m_table->NumberOfGroups(2))
        return QString();
    return Axis(2)->GroupLabel(m_table->Axis(2).Key(page));
}

QString MxCatchAnalysis::GetSpeciesText() const { return QString(); }
