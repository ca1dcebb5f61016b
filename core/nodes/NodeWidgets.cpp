/*
 * Holds one frame factory per page key and one property dialog in function-local statics, so
 * callers reach widgets through std::function alone. Registering overwrites the slot. Creating a
 * frame or showing the dialog reads it and raises MxException when it is empty.
 */
#include "core/nodes/NodeWidgets.h"

#include <array>

#include "core/base/Error.h"
#include "core/base/ProcessHooks.h"
#include "core/nodes/VisibleNode.h"

namespace {

NodeFrameFactory& FactoryOf(PageKey key)
{
    static ProcessHook<std::array<NodeFrameFactory, PageKeyCount>> factories;
    // The key is the array index; at() raises std::out_of_range for one at or beyond PageKeyCount.
    return factories->at(static_cast<std::size_t>(key));
}

NodePropertiesDialog& InstalledNodePropertiesDialog()
{
    static ProcessHook<NodePropertiesDialog> dialog;
    return *dialog;
}

}  // namespace

void RegisterNodeFrame(PageKey key, NodeFrameFactory factory)
{
    FactoryOf(key) = std::move(factory);
}

bool IsNodeFrameRegistered(PageKey key)
{
    return static_cast<bool>(FactoryOf(key));
}

QWidget* CreateRegisteredFrame(PageKey key, QWidget* parent, AVisibleNodeComponentImpl& node)
{
    if (const NodeFrameFactory& factory = FactoryOf(key))
        return factory(parent, node);
    throw MxException(
        QStringLiteral("No widget is registered for the property page '%1'.").arg(PageKeyName(key)));
}

void SetNodePropertiesDialog(NodePropertiesDialog dialog)
{
    InstalledNodePropertiesDialog() = std::move(dialog);
}

bool ShowNodeProperties(AVisibleNodeComponentImpl& node, bool& anyApplied)
{
    // Cleared first, so the caller reads false even when the missing dialog raises below.
    anyApplied = false;
    const NodePropertiesDialog& dialog = InstalledNodePropertiesDialog();
    if (!dialog)
        throw MxException(QStringLiteral("The property dialog is not available."));
    // Follows the check, so BeforeProperties does not run when no dialog is installed.
    node.BeforeProperties();
    return dialog(node, anyApplied);
}
