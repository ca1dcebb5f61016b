#include "core/nodes/NodeWidgets.h"

#include <QHash>

#include "core/base/Error.h"

namespace {

QHash<QString, NodeFrameFactory>& NodeFrameFactories()
{
    static QHash<QString, NodeFrameFactory> factories;
    return factories;
}

NodePropertiesDialog& InstalledNodePropertiesDialog()
{
    static NodePropertiesDialog dialog;
    return dialog;
}

}  // namespace

void RegisterNodeFrame(const QString& name, NodeFrameFactory factory)
{
    if (factory)
        NodeFrameFactories().insert(name, std::move(factory));
    else
        NodeFrameFactories().remove(name);
}

bool IsNodeFrameRegistered(const QString& name)
{
    return NodeFrameFactories().contains(name);
}

QWidget* CreateNodeFrame(const QString& name, QWidget* parent, AVisibleNodeComponentImpl& node)
{
    const auto it = NodeFrameFactories().constFind(name);
    if (it == NodeFrameFactories().constEnd())
        throw MxException(QStringLiteral("The property page '%1' is not available.").arg(name));
    return (*it)(parent, node);
}

void SetNodePropertiesDialog(NodePropertiesDialog dialog)
{
    InstalledNodePropertiesDialog() = std::move(dialog);
}

bool ShowNodeProperties(AVisibleNodeComponentImpl& node, bool& anyApplied)
{
    anyApplied = false;
    const NodePropertiesDialog& dialog = InstalledNodePropertiesDialog();
    if (!dialog)
        throw MxException(QStringLiteral("The property dialog is not available."));
    return dialog(node, anyApplied);
}
