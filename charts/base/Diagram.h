#pragma once

#include <memory>

#include <QPointF>

class IDiagramParent;
class IMxDiagramTargetView;
class MxDiagramTargetPlot;
class QObject;

// What a diagram can show: a chart or another diagram.  Charts and
// diagrams are nodes; a diagram refers to its members without owning them.
class IDiagramTarget
{
public:
    virtual ~IDiagramTarget() = default;
    // Kept by the user (saved with the project), not a temporary picture.
    virtual bool GetPersistent() const = 0;
    virtual void SetPersistent(bool value) = 0;
    // The owner that shows the target's picture; none.
    virtual IDiagramParent* GetDiagramParent() const = 0;
    // The plot that draws the target, made for one drawing (in a view or in
    // a diagram's cell) and freed after it; none for a target that draws
    // nothing.
    virtual std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject* owner);
};

// The owner of charts and diagrams (an analysis, the selectivity program)
// as it hands out the window that shows its picture.
class IDiagramParent
{
public:
    virtual ~IDiagramParent() = default;
    // None while no window shows the picture.
    virtual IMxDiagramTargetView* GetDiagramTargetView() const = 0;
};

// A diagram: an ordered list of linked charts and diagrams drawn in a grid,
// with margins and a legend.  Margins and positions are fractions of the
// diagram.
class IDiagram
{
public:
    virtual ~IDiagram() = default;
    virtual int GetLinkCount() const = 0;
    // The member of link Index; none when its id resolves to nothing.
    virtual IDiagramTarget* GetLink(int index) const = 0;
    // Drops every link to the target; Silent: without telling the tree or
    // redrawing.
    virtual void RemoveLink(IDiagramTarget* target, bool silent) = 0;
    virtual bool GetShowLegend() const = 0;
    virtual QPointF GetLegendPos() const = 0;
    virtual void SetLegendPos(const QPointF& pos) = 0;
    virtual double GetLeftMargin() const = 0;
    virtual double GetTopMargin() const = 0;
    virtual double GetRightMargin() const = 0;
    virtual double GetBottomMargin() const = 0;
    virtual void SetLeftMargin(double value) = 0;
    virtual void SetTopMargin(double value) = 0;
    virtual void SetRightMargin(double value) = 0;
    virtual void SetBottomMargin(double value) = 0;
};

// The picture window of a diagram target, reached from a chart or diagram
// through its parent; none when there is no such window.
IMxDiagramTargetView* DiagramTargetViewOf(const IDiagramTarget* target);

class QObject;
// Removes the links to a target that goes away from every diagram of the
// node tree Node belongs to (not only those of its own collection), so
// that a new node taking the freed id never shows up in an old diagram.
void RemoveFromAllDiagrams(IDiagramTarget* target, QObject* node);
