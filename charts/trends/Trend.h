#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "charts/trends/SeriesRegion.h"
#include "core/files/Xml.h"
#include "core/text/StrUtils.h"

class IMxMetaSeriesPlane;
class MxTrendInstance;

// Function types of a trend.
enum MxTrendType : int {
    kTrendLinear = 0,
    kTrendLogarithmic = 1,
    kTrendPower = 2,
    kTrendExponential = 3,
    kTrendPolynomial = 4,
    kTrendSpline = 5,
    kTrendLogistic = 6,
    kTrendStandardNormal = 7,
    kTrendSkewedNormal = 8,
    kTrendMovingAverage = 9,
    kTrendEmpty = 10,
    kTrendSteinhartHart1 = 11,
    kTrendSteinhartHart2 = 12,
};

// The name of a function type; empty for a number without a type.
QString TrendTypeName(int type);
// Types 6, 7, 8, 11 and 12 have no analytic fit.
bool IsIterativeOnlyTrendType(int type);

// The regions a trend leaves out of its fit.  The meta-series owns them;
// the list only refers to them, and a region freed elsewhere drops out.
using MxRegionList = QList<QPointer<MxSeriesRegion>>;

// The settings of the curve fitted through a chart series, how its legend
// is shown, and the filter regions that leave points out of the fit.
class AMxTrend
{
public:
    virtual ~AMxTrend() = default;

    virtual IMxMetaSeriesPlane* GetMetaSeries() const = 0;
    virtual bool GetAnalytic() const = 0;
    virtual int GetFunctionType() const = 0;
    virtual int GetPolynomialOrder() const = 0;
    virtual double GetFixedAsymptote() const = 0;
    virtual bool GetHasFixedAsymptote() const = 0;
    virtual double GetTestSlope() const = 0;
    virtual bool GetHasTestSlope() const = 0;
    virtual double GetFixedIntercept() const = 0;
    virtual bool GetHasFixedIntercept() const = 0;
    virtual bool GetCenterMovingAverage() const = 0;
    virtual bool GetExcludeZeroY() const = 0;
    virtual int GetDrawSteps() const = 0;
    virtual int GetMaxIterations() const = 0;
    virtual double GetPrecision() const = 0;
    virtual double GetConvergence() const = 0;
    virtual bool GetLnSSQ() const = 0;
    virtual int GetMinWeightPower() const = 0;
    virtual int GetMaxWeightPower() const = 0;
    virtual bool GetShowCoefficients() const = 0;
    virtual bool GetShowSEb() const = 0;
    virtual bool GetShowR2() const = 0;
    virtual bool GetShowN() const = 0;
    virtual bool GetShowOutlierCount() const = 0;
    virtual bool GetShowFunctionType() const = 0;
    virtual bool GetShowCaption() const = 0;
    virtual bool GetShowPValue() const = 0;
    virtual bool GetShowIterations() const = 0;
    virtual bool GetDefaultDecimals() const = 0;
    virtual bool GetScientificFormat() const = 0;
    virtual int GetDecimals() const = 0;
    virtual bool GetDefaultLegendPos() const = 0;
    virtual bool GetFreeLegendPos() const = 0;
    virtual bool GetLegendLeft() const = 0;
    virtual bool GetLegendTop() const = 0;
    virtual double GetMinObservations() const = 0;
    virtual bool GetUseTrendFilter() const = 0;
    virtual bool GetDefaultTrendFilter() const = 0;
    virtual bool HasDefaultTrendFilter() const = 0;
    virtual bool GetOutlierDirection() const = 0;
    virtual bool GetExtrapolate() const = 0;
    virtual double GetOutlierDeviation() const = 0;

    virtual int GetParameterCount() const = 0;
    virtual QStringList& GetLegendCaptions() = 0;
    virtual MxRegionList& GetFilterRegions() = 0;

    virtual void SetAnalytic(bool value) = 0;
    virtual void SetFunctionType(int value) = 0;
    virtual void SetPolynomialOrder(int value) = 0;
    virtual void SetFixedAsymptote(double value) = 0;
    virtual void SetHasFixedAsymptote(bool value) = 0;
    virtual void SetFixedIntercept(double value) = 0;
    virtual void SetHasFixedIntercept(bool value) = 0;
    virtual void SetTestSlope(double value) = 0;
    virtual void SetHasTestSlope(bool value) = 0;
    virtual void SetCenterMovingAverage(bool value) = 0;
    virtual void SetExcludeZeroY(bool value) = 0;
    virtual void SetDrawSteps(int value) = 0;
    virtual void SetMaxIterations(int value) = 0;
    virtual void SetPrecision(double value) = 0;
    virtual void SetConvergence(double value) = 0;
    virtual void SetLnSSQ(bool value) = 0;
    virtual void SetMinWeightPower(int value) = 0;
    virtual void SetMaxWeightPower(int value) = 0;
    virtual void SetShowCoefficients(bool value) = 0;
    virtual void SetShowSEb(bool value) = 0;
    virtual void SetShowR2(bool value) = 0;
    virtual void SetShowN(bool value) = 0;
    virtual void SetShowOutlierCount(bool value) = 0;
    virtual void SetShowFunctionType(bool value) = 0;
    virtual void SetShowCaption(bool value) = 0;
    virtual void SetShowPValue(bool value) = 0;
    virtual void SetShowIterations(bool value) = 0;
    virtual void SetScientificFormat(bool value) = 0;
    virtual void SetDefaultDecimals(bool value) = 0;
    virtual void SetDecimals(int value) = 0;
    virtual void SetDefaultLegendPos(bool value) = 0;
    virtual void SetFreeLegendPos(bool value) = 0;
    virtual void SetLegendLeft(bool value) = 0;
    virtual void SetLegendTop(bool value) = 0;
    virtual void SetMinObservations(double value) = 0;
    virtual void SetUseTrendFilter(bool value) = 0;
    virtual void SetDefaultTrendFilter(bool value) = 0;
    virtual void SetOutlierDirection(bool value) = 0;
    virtual void SetExtrapolate(bool value) = 0;
    virtual void SetOutlierDeviation(double value) = 0;

    virtual bool IsExcludedPoint(double x, double y) const = 0;
    virtual void UpdateDefaultFilter() = 0;
    virtual void UpdateLegendCaptions() = 0;
};

class MxTrend : public AMxTrend, public IDataExchange
{
public:
    // A trend of the given class owned by metaSeries (which may be none):
    // read from node when one is given, else with the settings of a new
    // trend.  Use it for every subclass, so that the settings that depend
    // on virtual operations see the complete object.
    template <class T = MxTrend>
    static std::unique_ptr<T> Create(IMxMetaSeriesPlane* metaSeries,
                                     const XmlElement* node = nullptr)
    {
        auto trend = std::make_unique<T>(metaSeries);
        static_cast<MxTrend*>(trend.get())->Initialize(node);
        return trend;
    }

    // Plain construction; Create completes the object.
    explicit MxTrend(IMxMetaSeriesPlane* metaSeries) : m_metaSeries(metaSeries) {}
    ~MxTrend() override;

    IMxMetaSeriesPlane* GetMetaSeries() const override { return m_metaSeries; }
    bool GetAnalytic() const override { return m_analytic; }
    int GetFunctionType() const override { return m_functionType; }
    int GetPolynomialOrder() const override { return m_polynomialOrder; }
    double GetFixedAsymptote() const override { return m_fixedAsymptote; }
    bool GetHasFixedAsymptote() const override { return m_hasFixedAsymptote; }
    double GetTestSlope() const override { return m_testSlope; }
    bool GetHasTestSlope() const override { return m_hasTestSlope; }
    double GetFixedIntercept() const override { return m_fixedIntercept; }
    bool GetHasFixedIntercept() const override { return m_hasFixedIntercept; }
    bool GetCenterMovingAverage() const override { return m_centerMovingAverage; }
    bool GetExcludeZeroY() const override { return m_excludeZeroY; }
    int GetDrawSteps() const override { return m_drawSteps; }
    int GetMaxIterations() const override { return m_maxIterations; }
    double GetPrecision() const override { return m_precision; }
    double GetConvergence() const override { return m_convergence; }
    bool GetLnSSQ() const override { return m_lnSSQ; }
    int GetMinWeightPower() const override { return m_minWeightPower; }
    int GetMaxWeightPower() const override { return m_maxWeightPower; }
    bool GetShowCoefficients() const override { return m_showCoefficients; }
    bool GetShowSEb() const override { return m_showSEb; }
    bool GetShowR2() const override { return m_showR2; }
    bool GetShowN() const override { return m_showN; }
    bool GetShowOutlierCount() const override { return m_showOutlierCount; }
    bool GetShowFunctionType() const override { return m_showFunctionType; }
    bool GetShowCaption() const override { return m_showCaption; }
    bool GetShowPValue() const override { return m_showPValue; }
    bool GetShowIterations() const override { return m_showIterations; }
    bool GetDefaultDecimals() const override { return m_defaultDecimals; }
    bool GetScientificFormat() const override { return m_scientificFormat; }
    int GetDecimals() const override { return m_decimals; }
    bool GetDefaultLegendPos() const override { return m_defaultLegendPos; }
    bool GetFreeLegendPos() const override { return m_freeLegendPos; }
    bool GetLegendLeft() const override { return m_legendLeft; }
    bool GetLegendTop() const override { return m_legendTop; }
    double GetMinObservations() const override { return m_minObservations; }
    bool GetUseTrendFilter() const override { return m_useTrendFilter; }
    bool GetDefaultTrendFilter() const override { return m_defaultTrendFilter; }
    bool HasDefaultTrendFilter() const override { return false; }
    bool GetOutlierDirection() const override { return m_outlierDirection; }
    bool GetExtrapolate() const override { return m_extrapolate; }
    double GetOutlierDeviation() const override { return m_outlierDeviation; }

    // Logistic 3 (2 with a fixed asymptote), polynomial order + 1, spline
    // and moving average 0, types without a name 0, the others 2 to 4.
    int GetParameterCount() const override;
    QStringList& GetLegendCaptions() override { return m_legendCaptions; }
    MxRegionList& GetFilterRegions() override { return m_filterRegions; }

    void SetAnalytic(bool value) override { m_analytic = value; }
    // Types without an analytic fit also switch the method to iterative.
    void SetFunctionType(int value) override;
    void SetPolynomialOrder(int value) override { m_polynomialOrder = value; }
    void SetFixedAsymptote(double value) override { m_fixedAsymptote = value; }
    void SetHasFixedAsymptote(bool value) override { m_hasFixedAsymptote = value; }
    void SetFixedIntercept(double value) override { m_fixedIntercept = value; }
    void SetHasFixedIntercept(bool value) override { m_hasFixedIntercept = value; }
    void SetTestSlope(double value) override { m_testSlope = value; }
    void SetHasTestSlope(bool value) override { m_hasTestSlope = value; }
    void SetCenterMovingAverage(bool value) override { m_centerMovingAverage = value; }
    void SetExcludeZeroY(bool value) override { m_excludeZeroY = value; }
    void SetDrawSteps(int value) override { m_drawSteps = value; }
    void SetMaxIterations(int value) override { m_maxIterations = value; }
    void SetPrecision(double value) override { m_precision = value; }
    void SetConvergence(double value) override { m_convergence = value; }
    void SetLnSSQ(bool value) override { m_lnSSQ = value; }
    void SetMinWeightPower(int value) override { m_minWeightPower = value; }
    void SetMaxWeightPower(int value) override { m_maxWeightPower = value; }
    void SetShowCoefficients(bool value) override { m_showCoefficients = value; }
    void SetShowSEb(bool value) override { m_showSEb = value; }
    void SetShowR2(bool value) override { m_showR2 = value; }
    void SetShowN(bool value) override { m_showN = value; }
    void SetShowOutlierCount(bool value) override { m_showOutlierCount = value; }
    void SetShowFunctionType(bool value) override { m_showFunctionType = value; }
    void SetShowCaption(bool value) override { m_showCaption = value; }
    void SetShowPValue(bool value) override { m_showPValue = value; }
    void SetShowIterations(bool value) override { m_showIterations = value; }
    void SetScientificFormat(bool value) override { m_scientificFormat = value; }
    void SetDefaultDecimals(bool value) override { m_defaultDecimals = value; }
    void SetDecimals(int value) override { m_decimals = std::clamp(value, 0, kMaxShownDecimals); }
    void SetDefaultLegendPos(bool value) override { m_defaultLegendPos = value; }
    void SetFreeLegendPos(bool value) override { m_freeLegendPos = value; }
    void SetLegendLeft(bool value) override { m_legendLeft = value; }
    void SetLegendTop(bool value) override { m_legendTop = value; }
    void SetMinObservations(double value) override { m_minObservations = value; }
    void SetUseTrendFilter(bool value) override { m_useTrendFilter = value; }
    void SetDefaultTrendFilter(bool value) override { m_defaultTrendFilter = value; }
    void SetOutlierDirection(bool value) override { m_outlierDirection = value; }
    void SetExtrapolate(bool value) override { m_extrapolate = value; }
    void SetOutlierDeviation(double value) override { m_outlierDeviation = value; }

    // True when the filter regions are applied and one of them selects the
    // point, else when y is 0 and zero y values are excluded.
    bool IsExcludedPoint(double x, double y) const override;
    // With the default filter in use, empties the filter list (the regions
    // stay with their owner); subclasses refill it.
    void UpdateDefaultFilter() override;
    void UpdateLegendCaptions() override;
    // Called by the series after each instance's CalculateFit: a trend
    // that judges its fits (and may fit again) does it here.  Nothing in
    // the base.
    virtual void AfterCalculateFit(MxTrendInstance& instance) { (void)instance; }

    // The element "trend": the settings as attributes, then one "trefi"
    // child per filter region.  Open appends the regions it reads to the
    // list; they are owned by the meta-series (by the trend itself when it
    // has none).
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    // The construction steps on the complete object.
    virtual void Initialize(const XmlElement* node);

private:
    void SetNewTrendValues();

    IMxMetaSeriesPlane* m_metaSeries;
    QStringList m_legendCaptions;
    MxRegionList m_filterRegions;
    // Regions read without a meta-series to own them.
    std::vector<std::unique_ptr<MxSeriesRegion>> m_ownRegions;

    bool m_analytic = false;
    int m_functionType = 0;
    int m_polynomialOrder = 0;
    double m_fixedAsymptote = 0;
    bool m_hasFixedAsymptote = false;
    bool m_hasTestSlope = false;
    double m_testSlope = 0;
    double m_fixedIntercept = 0;
    bool m_hasFixedIntercept = false;
    bool m_centerMovingAverage = false;
    bool m_excludeZeroY = false;
    int m_drawSteps = 0;
    int m_maxIterations = 0;
    double m_precision = 0;
    double m_convergence = 0;
    bool m_lnSSQ = false;
    int m_minWeightPower = 0;
    int m_maxWeightPower = 0;
    bool m_showCoefficients = false;
    bool m_showSEb = false;
    bool m_showR2 = false;
    bool m_showN = false;
    bool m_showOutlierCount = false;
    bool m_scientificFormat = false;
    bool m_showFunctionType = false;
    bool m_showCaption = false;
    bool m_showPValue = false;
    bool m_showIterations = false;
    bool m_defaultDecimals = false;
    int m_decimals = 0;
    bool m_defaultLegendPos = false;
    bool m_freeLegendPos = false;
    bool m_legendLeft = false;
    bool m_legendTop = false;
    double m_minObservations = 0;
    bool m_useTrendFilter = false;
    bool m_defaultTrendFilter = false;
    bool m_outlierDirection = false;
    bool m_extrapolate = false;
    double m_outlierDeviation = 0;
};

// The trend of analysis charts: the default filter applies.  Analyses
// derive their trends from it and refill UpdateDefaultFilter.
class MxDefaultTrend : public MxTrend
{
public:
    using MxTrend::MxTrend;
    bool HasDefaultTrendFilter() const override { return true; }
};

// The settings of a new trend.
namespace TrendDefaults {
inline constexpr int kPolynomialOrder = 2;
inline constexpr int kDrawSteps = 100;
inline constexpr int kMaxIterations = 20000;
inline constexpr double kPrecision = 5e-6;
inline constexpr double kConvergence = 0.005;
inline constexpr int kDecimals = 3;
inline constexpr double kOutlierDeviation = 20;
}  // namespace TrendDefaults
