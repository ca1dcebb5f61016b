#pragma once

class MxSelPlotApp;

// The owner of Trabex's charts and diagrams (the main window's diagram
// collection) as the charts, diagrams and series reach the data set and
// ask the window to show it anew.
class ISelPlotAppParent
{
public:
    virtual ~ISelPlotAppParent() = default;
    // The main window's data set; none when the window is gone.
    virtual MxSelPlotApp* GetSelPlotApp() const = 0;
    // The window shows the current phase again; KeepResults: without a new
    // run (the cut level and the descending leg changed).
    virtual void RefreshViews(bool keepResults) = 0;
    // The explore model is fitted to the gears as they now stand, before a
    // chart that shows its curves' mean, SD or skewness builds its series.
    virtual void UpdateExploreModel() = 0;
};
