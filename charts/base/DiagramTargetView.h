#pragma once

#include <QString>

class IVisibleNodeComponent;

// The window that shows a chart or diagram as one picture, with the
// control pane at its right.  The pane and the meta-series reach it
// through this interface; the view itself is a widget of the ui layer.
class IMxDiagramTargetView
{
public:
    virtual ~IMxDiagramTargetView() = default;
    // The factor of every drawn object (fonts, symbols, lines); 1 = 100 %.
    virtual double GetObjectScale() const = 0;
    virtual void SetObjectScale(double factor) = 0;
    // The size factor of a fixed-size picture.
    virtual double GetZoom() const = 0;
    virtual void SetZoom(double factor) = 0;
    // The picture has a fixed paper size (the zoom check); setting it drops
    // the cached picture.
    virtual bool GetFixedSize() const = 0;
    virtual void SetFixedSize(bool value) = 0;
    virtual void HideControlPane() = 0;
    // Redraws the picture.
    virtual void Refresh() = 0;
    // The pane's tree anew from the target, and its option list; nothing
    // while there is no pane.
    virtual void RefreshPaneTree() {}
    virtual void UpdatePaneOptions() {}
    // Saves the picture as a bitmap file; nothing without a picture.
    virtual void SavePicture(const QString& fileName) { (void)fileName; }
    // Notices of the target's tree, passed on to the pane's tree.
    virtual void NodeChanged(IVisibleNodeComponent* node) { (void)node; }
    virtual void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
    {
        (void)node;
        (void)parent;
    }
    virtual void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select)
    {
        (void)node;
        (void)parent;
        (void)select;
    }
    // Set while the view rebuilds or extends the pane's tree: the pane then
    // ignores the tree's selection changes.
    virtual bool IsRebuildingPane() const = 0;
};
