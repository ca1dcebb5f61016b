#pragma once

#include <memory>

#include <QObject>

#include "core/files/Xml.h"

class IMxMetaSeriesPlane;

// A rectangle in the x/y plane of a chart series that selects the points
// inside it or those outside it.  Trend filter regions leave their
// selected points out of the fit; the selection region of a meta-series
// keeps only its selected points.  A QObject so that lists which merely
// refer to regions hold them weakly (QPointer).
class AMxSeriesRegion : public QObject, public IDataExchange
{
public:
    virtual bool GetSelectInside() const = 0;
    virtual double GetXFrom() const = 0;
    virtual double GetXTo() const = 0;
    virtual double GetYFrom() const = 0;
    virtual double GetYTo() const = 0;
    virtual IMxMetaSeriesPlane* GetMetaSeries() const = 0;
    virtual void SetSelectInside(bool value) = 0;
    virtual void SetXFrom(double value) = 0;
    virtual void SetXTo(double value) = 0;
    virtual void SetYFrom(double value) = 0;
    virtual void SetYTo(double value) = 0;
    virtual bool Selects(double x, double y) const = 0;
    virtual void Assign(const AMxSeriesRegion& source) = 0;
};

class MxSeriesRegion : public AMxSeriesRegion
{
public:
    // A region in the plane of metaSeries (which may be none) that selects
    // inside and spans the current ranges of the series' x and y axes; then
    // read from node when one is given.  The caller owns the result (a
    // meta-series adopts the regions of its trend).
    static std::unique_ptr<MxSeriesRegion> Create(IMxMetaSeriesPlane* metaSeries,
                                                  const XmlElement* node = nullptr);
    // A region in the plane of metaSeries with the settings of source.
    static std::unique_ptr<MxSeriesRegion> CreateCopy(const AMxSeriesRegion& source,
                                                      IMxMetaSeriesPlane* metaSeries);

    explicit MxSeriesRegion(IMxMetaSeriesPlane* metaSeries) : m_metaSeries(metaSeries) {}

    bool GetSelectInside() const override { return m_selectInside; }
    double GetXFrom() const override { return m_xFrom; }
    double GetXTo() const override { return m_xTo; }
    double GetYFrom() const override { return m_yFrom; }
    double GetYTo() const override { return m_yTo; }
    IMxMetaSeriesPlane* GetMetaSeries() const override { return m_metaSeries; }
    void SetSelectInside(bool value) override { m_selectInside = value; }
    void SetXFrom(double value) override { m_xFrom = value; }
    void SetXTo(double value) override { m_xTo = value; }
    void SetYFrom(double value) override { m_yFrom = value; }
    void SetYTo(double value) override { m_yTo = value; }

    // Bounds are inclusive.  On a category x axis the x bounds are category
    // positions: they stand for the x interval of the category at
    // round(XFrom - axis minimum) and round(XTo - axis minimum).  A NaN
    // coordinate is never inside, so it is selected only by an outside
    // region.
    bool Selects(double x, double y) const override;
    // Copies the selection side and the four bounds, not the plane.
    void Assign(const AMxSeriesRegion& source) override;

    // Attributes exi, mixv, maxv, miyv, mayv; the element's tag is the
    // owner's choice.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

private:
    // The x interval [lo, hi] the x bounds stand for.
    void XInterval(double& lo, double& hi) const;

    IMxMetaSeriesPlane* m_metaSeries;
    bool m_selectInside = true;
    double m_xFrom = 0;
    double m_xTo = 0;
    double m_yFrom = 0;
    double m_yTo = 0;
};
