#pragma once

// The widgets that node code in model libraries needs without including
// QtWidgets: property pages by key and the property dialog.  The widget
// layer registers them (InstallNodeWidgets in core/ui/PropertyDialog.h
// registers the dialog, the "General" page and the line shown for pages to
// come; the main window calls it); other ui libraries register their own
// pages the same way, e.g.
//   RegisterNodeFrame(PageKey::TableDisplay, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
//       return new TfrmTableDisplay(parent, static_cast<MxDBTable&>(node));
//   });
// A node lists its pages by key (AVisibleNodeComponentImpl::AddPages) and
// the base class creates them through CreateRegisteredFrame.

#include <functional>

#include "core/nodes/PageKeys.h"

class AVisibleNodeComponentImpl;
class QWidget;

using NodeFrameFactory = std::function<QWidget*(QWidget* parent, AVisibleNodeComponentImpl& node)>;

// Registers (or, with an empty factory, removes) the factory of a page.
void RegisterNodeFrame(PageKey key, NodeFrameFactory factory);
bool IsNodeFrameRegistered(PageKey key);
// The page of that key for the node on Parent: the registered one, else for
// a page to come the stand-in.  Raises MxException naming the key when
// neither is there, so that a page nobody registered cannot pass unseen as
// an empty tab.
QWidget* CreateRegisteredFrame(PageKey key, QWidget* parent, AVisibleNodeComponentImpl& node);

// The property dialog of a node (its pages through IKIVFrameProvider).
// Answers true when it ended with OK; AnyApplied tells whether a page
// applied its edits (also during an OK that a later page refused).
using NodePropertiesDialog = std::function<bool(AVisibleNodeComponentImpl& node, bool& anyApplied)>;
void SetNodePropertiesDialog(NodePropertiesDialog dialog);
// Raises MxException when no dialog is installed.
bool ShowNodeProperties(AVisibleNodeComponentImpl& node, bool& anyApplied);
