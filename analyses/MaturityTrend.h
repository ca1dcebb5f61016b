#pragma once

// The logistic trend of the maturity ogive: percentages of mature fish
// against length with the asymptote fixed at 100 %.  Its default filter
// keeps early outliers and zero points out of the fit, and it checks
// every fit it is given: a logistic that does not rise, or that stopped
// short of a curve the log-odds line already reaches, is fitted once more
// from that line's start and otherwise reported as not available, so that
// no wrong length at maturity is ever shown.

#include <array>
#include <vector>

#include <QPointer>

#include "charts/trends/Trend.h"

class MxTrendInstance;

class IMxMaturityTrend
{
public:
    virtual ~IMxMaturityTrend() = default;
    virtual double GetLowerAscentMature() const = 0;
    virtual double GetLowerExclusionMature() const = 0;
    virtual bool GetUseExclusion() const = 0;
    virtual void SetLowerAscentMature(double value) = 0;
    virtual void SetLowerExclusionMature(double value) = 0;
    virtual void SetUseExclusion(bool value) = 0;
};

// Why a logistic fit of the ogive counts as failed; none set: it holds.
struct MxOgiveFitCheck
{
    // A parameter is not a finite number.
    bool NotFinite = false;
    // p1 <= 0: a curve that does not rise with length is no ogive.
    bool NotRising = false;
    // The sum of squares lies above that of the log-odds start: the
    // minimiser stopped before the minimum.
    bool StoppedShort = false;

    bool Failed() const { return NotFinite || NotRising || StoppedShort; }
};

// The check of the fitted logistic of Instance, its parameters as they
// stand.
MxOgiveFitCheck CheckOgiveFit(const MxTrendInstance& instance);

// The edge of the default filter for the plotted percentages Y along the
// categories: one before the first category (from 1 to count - 2) at or
// above LowerAscent that the next category exceeds; 0 when there is none
// or fewer than 3 categories.
int OgiveFilterEdge(const std::vector<double>& y, double lowerAscent);

class MxMaturityTrend : public MxDefaultTrend, public IMxMaturityTrend
{
public:
    static constexpr double kNewLowerLimit = 25;

    using MxDefaultTrend::MxDefaultTrend;

    double GetLowerAscentMature() const override { return m_lowerAscentMature; }
    double GetLowerExclusionMature() const override { return m_lowerExclusionMature; }
    bool GetUseExclusion() const override { return m_useExclusion; }
    void SetLowerAscentMature(double value) override { m_lowerAscentMature = value; }
    void SetLowerExclusionMature(double value) override { m_lowerExclusionMature = value; }
    void SetUseExclusion(bool value) override { m_useExclusion = value; }

    // Region 1 drops the points left of the edge at or above the
    // exclusion limit, region 2 the zeros after the edge.
    void UpdateDefaultFilter() override;
    // A failed logistic is fitted once more from the log-odds start; when
    // that fails too, or there is no such start, the instance has no
    // result.
    void AfterCalculateFit(MxTrendInstance& instance) override;

    // "lam", "lem" and "dlem" before the trend's own attributes.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void Initialize(const XmlElement* node) override;
    // The second fit, from Start.
    virtual void RefitFrom(MxTrendInstance& instance, const std::vector<double>& start);

private:
    double m_lowerAscentMature = kNewLowerLimit;
    double m_lowerExclusionMature = kNewLowerLimit;
    bool m_useExclusion = true;
    // The regions of the default filter, owned by the meta-series.
    std::array<QPointer<MxSeriesRegion>, 2> m_defaultRegions;
};
