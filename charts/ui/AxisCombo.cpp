/*
 * Offers the chosen axes in a combo box; where no axis info is found, the entry still carries its
 * index, under an empty caption.
 */
#include "charts/ui/AxisCombo.h"

#include <QComboBox>

#include "charts/table/AnalysisServices.h"

void FillAxisCombo(QComboBox* box, unsigned axisSet, const IMxCatchAnalysis* analysis)
{
    if (!box)
        return;
    box->clear();
    for (int axis = 0; axis < 3; ++axis) {
        if (!(axisSet & (1u << axis)))
            continue;
        const IMxAxisInfo* info = analysis ? analysis->GetAxis(axis) : nullptr;
        box->addItem(info ? info->GetCaption() : QString(), axis);
    }
}
