/*
 * Finds a target's window through its parent, and unlinks a target from the other diagrams of a
 * node tree.
 */
#include "charts/base/Diagram.h"

IMxDiagramTargetView* DiagramTargetViewOf(const IDiagramTarget* target)
{
    IDiagramParent* parent = target ? target->GetDiagramParent() : nullptr;
    return parent ? parent->GetDiagramTargetView() : nullptr;
}

#include <QObject>

void RemoveFromAllDiagrams(IDiagramTarget* target, QObject* node)
{
    if (!target || !node)
        return;
    QObject* root = node;
    while (root->parent())
        root = root->parent();
    QList<QObject*> nodes = root->findChildren<QObject*>();
    // findChildren leaves out the object it is called on, so the root is added by hand.
    nodes.prepend(root);
    for (QObject* object : nodes) {
        auto* diagram = dynamic_cast<IDiagram*>(object);
        if (!diagram || object == node)
            continue;
        for (int i = 0; i < diagram->GetLinkCount(); ++i) {
            if (diagram->GetLink(i) == target) {
                // One call drops every link to the target, so the scan stops here instead of going
                // on with shifted indexes.
                diagram->RemoveLink(target, true);
                break;
            }
        }
    }
}
