#pragma once

// The widgets that node code in model libraries needs without including
// QtWidgets: property pages by name and the property dialog.  The widget
// layer registers them (InstallNodeWidgets in core/ui/PropertyDialog.h
// registers the dialog and the "General" page; the main window calls it);
// other ui libraries register their own pages the same way, e.g.
//   RegisterNodeFrame("TableDisplay", [](QWidget* parent, AVisibleNodeComponentImpl& node) {
//       return new TfrmTableDisplay(parent, static_cast<MxDBTable&>(node));
//   });
// and the node's CreateFrame answers CreateNodeFrame("TableDisplay", parent, *this).

#include <functional>

#include <QString>

class AVisibleNodeComponentImpl;
class QWidget;

using NodeFrameFactory = std::function<QWidget*(QWidget* parent, AVisibleNodeComponentImpl& node)>;

// Registers (or replaces) the factory of a named page.
void RegisterNodeFrame(const QString& name, NodeFrameFactory factory);
bool IsNodeFrameRegistered(const QString& name);
// The named page for the node on Parent; raises MxException when no widget
// layer registered that page.
QWidget* CreateNodeFrame(const QString& name, QWidget* parent, AVisibleNodeComponentImpl& node);

// The property dialog of a node (its pages through IKIVFrameProvider).
// Answers true when it ended with OK; AnyApplied tells whether a page
// applied its edits (also during an OK that a later page refused).
using NodePropertiesDialog = std::function<bool(AVisibleNodeComponentImpl& node, bool& anyApplied)>;
void SetNodePropertiesDialog(NodePropertiesDialog dialog);
// Raises MxException when no dialog is installed.
bool ShowNodeProperties(AVisibleNodeComponentImpl& node, bool& anyApplied);
