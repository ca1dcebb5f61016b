/*
 * Reaches a target's view through its diagram parent; null without either.
 */
#include "charts/Diagram.h"

IMxDiagramTargetView* DiagramTargetViewOf(const IDiagramTarget* target)
{
    IDiagramParent* parent = target ? target->GetDiagramParent() : nullptr;
    return parent ? parent->GetDiagramTargetView() : nullptr;
}
