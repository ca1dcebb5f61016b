#pragma once

#include <optional>

#include <QString>

#include "charts/table/VarId.h"
#include "core/files/Xml.h"

class IMxCatchAnalysis;
class QObject;

// The class choices of a report axis in a series id.
namespace SeriesGroup {
enum : int {
    Total = -1,           // the axis' total
    AllExceptTotal = -2,  // every class but the total (a dialog choice)
    NotChosen = -10,      // the axis has no choice
};
}

// Where an analysis chart's series lies in the summary table: the report
// axis that holds the variable, the variable's node id, and the class (or
// total) of each report axis.  Its meta-series owns it; the series dialog
// holds candidates while it is open.
//
//   auto id = MxSeriesId::Create(analysis, {.VarAxis = 0, .VarNodeId = 7, .Column = 1});
//   id->Save(element);   // "Reg", "RegVarId", "InclVN", "Axis0".."Axis2"
class MxSeriesId
{
public:
    // The address by name; the rows class goes to Group[0], the columns
    // class to Group[1], the pages class to Group[2].
    struct Address
    {
        int VarAxis = 0;
        int VarNodeId = 0;
        int Column = SeriesGroup::Total;
        int Row = SeriesGroup::Total;
        int Page = SeriesGroup::Total;
    };

    static std::unique_ptr<MxSeriesId> Create(IMxCatchAnalysis* analysis, const Address& address);
    static std::unique_ptr<MxSeriesId> CreateCopy(IMxCatchAnalysis* analysis, const MxSeriesId& source);
    // From an element, or every group the total without one.
    static std::unique_ptr<MxSeriesId> CreateFromXml(IMxCatchAnalysis* analysis, const XmlElement* node);

    explicit MxSeriesId(IMxCatchAnalysis* analysis);
    virtual ~MxSeriesId();

    virtual int GetVarAxis() const { return m_varAxis; }
    // The class of report axis 0..2; NotChosen for another axis.
    virtual int GetGroupIndex(int axis) const;
    virtual int GetVarNodeId() const { return m_varNodeId; }
    // The key of the report variable, looked up on first use and kept; the
    // empty key when the variable is gone.
    virtual MxVarId GetVarDef() const;
    virtual QObject* GetMetaSeries() const { return m_metaSeries; }
    // The variable is a mean.
    virtual bool IsMean() const;
    virtual IMxCatchAnalysis* GetAnalysis() const { return m_analysis; }
    virtual bool GetIncludeVarName() const { return m_includeVarName; }
    virtual void SetVarAxis(int axis);
    virtual void SetGroupIndex(int axis, int index);
    virtual void SetVarNodeId(int id);
    virtual void SetMetaSeries(QObject* metaSeries) { m_metaSeries = metaSeries; }
    virtual void SetIncludeVarName(bool value) { m_includeVarName = value; }

    // "Reg", "RegVarId", "InclVN" (absent: true), "Axis0".."Axis2"; other
    // absent attributes read 0.
    void Open(const XmlElement& node);
    void Save(XmlElement& node) const;

private:
    IMxCatchAnalysis* m_analysis;
    int m_varAxis = 0;
    int m_groups[3] = {SeriesGroup::Total, SeriesGroup::Total, SeriesGroup::Total};
    int m_varNodeId = 0;
    bool m_includeVarName = true;
    QObject* m_metaSeries = nullptr;
    mutable std::optional<MxVarId> m_varDef;
};

// The legend name of a series: the variable's caption (when the id says
// so) and, with WithGroups, the labels of the chosen classes: a column or
// row class ends the walk, a page class is appended; the totals of axes
// that have classes make "Total" or "Total: " + name ("Overall" filling an
// empty name under page totals); a class beyond the table gives "NA".
QString SeriesLegendName(const MxSeriesId* id, bool withGroups);
// The chart axis whose series give the X values of scatter charts: 1 for
// plot types 3 and 4, 0 for 5, else -1.
int ScatterSeriesAxis(int plotType);
// Double-Y plot types folded onto single-Y: 1 gives 0, 4 gives 3.
int BasePlotType(int plotType);
