/*
 * Declares the concrete chart axis, the named numbers for its direction, tick alignment and label
 * position, and helpers for tick steps and day numbers. Many getters return a stored setting
 * unchanged, but several mask it by the kind of axis, so a setting can be kept while it has no
 * effect. Minimum, maximum, decimals, intervals and label each come with a default flag that says
 * whether the stored value is the user's or an automatic one. The series in Series.cpp read these
 * settings to place, stack and transform their values, and the category series writes automatic
 * limits back.
 */
#pragma once

#include <QList>

#include "charts/base/ChartObjects.h"
#include "charts/base/IGraphLayout.h"
#include "charts/axes/Series.h"
#include "core/nodes/DynamicCollection.h"




class AMxChartSettings;
class MxGraphLayout;
class MxSeries;

// What the axis settings mean on the screen.
namespace AxisDirection {
// Series compare these numbers directly: two meta-series can share the split places of a category
// when their axes have the same direction.
enum : int { East = 0, North = 1, West = 2, South = 3 };
}
namespace TickAlign {
enum : int { Outside = 0, Inside = 1, Cross = 2 };
}
namespace AxisLabelPos {
enum : int { Min = 0, Center = 1, Max = 2 };
}

// The limits that mean "no data".
inline constexpr double kNoDataMin = 1.7e308;
// The pair is crossed, minimum far above maximum, so that a search can start from it: a minimum
// search begun at kNoDataMin takes the first value it meets, say 5, and a maximum search begun at
// kNoDataMax does the same. A range still crossed afterwards has met no value.
inline constexpr double kNoDataMax = -1.7e308;

// The automatic major interval of a range: a step of 1, 2 or 5 times a
// power of ten (doubled below 10).  Range 37 gives 8, 370 gives 40, 0 gives 1.
double NiceInterval(double range);

// The concrete chart axis: every setting of the axis, its automatic scale
// and intervals, its options and its XML.  The chart makes it through its
// CreateAxis factory; subclasses bound to data override the data queries.
//
//   auto* axis = CreateNode<MxChartAxis>({.Owner = chart, .Node = element, .XmlTag = "Axis1",
//                                         .CreationFlag = true, .AddToTree = false,
//                                         .HelpContext = MxChartAxis::kHelpContext}, chart, 1);
class MxChartAxis : public AMxChartAxis
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9010;

    MxChartAxis(IChart* chart, int axisIndex);
    // MxGraphLayout is only forward-declared in this header, so the destructor that deletes
    // m_layout has to be defined where the full type is known.
    ~MxChartAxis() override;

    // What the axis asks of its chart node (AMxChartSettings); none for a chart of
    // another kind.
    AMxChartSettings* GetChartSettings() const;

    // --- settings -------------------------------------------------------
    bool GetShowAxis() const { return m_showAxis; }
    // The stored flag counts only while the axis is not continuous: with m_scaleCategories true
    // and m_continuous true this gives false, and the category series then takes 0 as the base of
    // its categories instead of their summed widths.
    virtual bool GetScaleCategories() const { return !IsContinuous() && m_scaleCategories; }
    // The stored "Use to scale axis categories", also on a continuous axis.
    bool GetScaleCategoriesSetting() const { return m_scaleCategories; }
    // Masked in the same way as GetScaleCategories: on a continuous axis the answer is false, but
    // the setting survives and works again when the axis goes back to categories.
    virtual bool GetShowIntervalValues() const { return !IsContinuous() && m_showIntervalValues; }
    bool GetShowZeroIntervalValues() const { return !IsContinuous() && m_showZeroIntervalValues; }
    int GetIntervalValuesPos() const { return m_intervalValuesPos; }
    bool GetShowAxisLine() const { return m_showAxisLine; }
    bool GetZeroLine() const { return m_zeroLine; }
    bool GetMajorGrid() const { return m_majorGrid; }
    bool GetIntervalGrid() const { return m_intervalGrid; }
    bool GetShowLabel() const { return m_showLabel; }
    bool GetShowTickText() const { return m_showTickText; }
    bool GetMajorTicks() const { return m_majorTicks; }
    bool GetMinorTicks() const { return m_minorTicks; }
    bool GetLogTransform() const override { return m_logTransform; }
    bool GetLogScale() const { return m_logScale; }
    bool GetPow10Ticks() const { return m_pow10Ticks; }
    bool GetPercentage() const { return m_percentage; }
    bool GetRotateTickText() const { return m_rotateTickText; }
    double GetZoom() const override { return m_zoom; }
    int GetDirection() const override { return m_direction; }
    bool GetCrossAtMax() const { return m_crossAtMax; }
    bool GetDefaultMin() const { return m_defaultMin; }
    bool GetDefaultMax() const { return m_defaultMax; }
    // The unit of both limits depends on the axis: values when it is continuous, category indexes
    // when it is not. A minimum of 2 on a plain category axis therefore means the category with
    // index 2.
    double GetMin() const override { return m_min; }
    double GetMax() const override { return m_max; }
    // Recomputed from the range first while automatic.
    virtual int GetDecimals();
    bool GetDefaultDecimals() const { return m_defaultDecimals; }
    bool GetThousandSep() const { return m_thousandSep; }
    int GetMajorTickLength() const { return m_majorTickLength; }
    int GetMajorTickAlign() const { return m_majorTickAlign; }
    int GetMinorTickAlign() const { return m_minorTickAlign; }
    // An axis that is not continuous reports automatic intervals whatever the stored flag says.
    bool GetDefaultIntervals() const { return m_defaultIntervals || !IsContinuous(); }
    int GetMajorCount() const { return m_majorCount; }
    // Majors times minors; on an automatic date axis of up to 3 years the
    // number of weeks.
    int GetTickCount() const;
    int GetMinorPerMajor() const { return m_minorPerMajor; }
    // Empty while the default label is on, even if a text of the user's is stored; that text comes
    // back when the flag is cleared.
    virtual QString GetLabelText() const { return m_defaultLabel ? QString() : m_labelText; }
    bool GetDefaultLabel() const { return m_defaultLabel; }
    int GetLabelPos() const { return m_labelPos; }
    // False on this class, whose IsDateAxis is false; the stored flag takes effect in a subclass
    // that reports a date axis.
    bool GetTimeIntervals() const { return IsDateAxis() && m_timeIntervals; }
    bool GetContinuous() const { return m_continuous; }
    // A percentage of the category's width. The series add it to the gap width of the meta-series
    // before dividing by 100, so 10 here and 20 there leave 0.3 of the category free.
    int GetGap() const { return m_gap; }
    int GetAngle() const { return m_angle; }
    // When false, each meta-series gets the whole category in place 0 instead of a share beside
    // its neighbours.
    bool GetSplitSeries() const override { return m_splitSeries; }
    bool GetStackSeries() const { return m_stackSeries; }
    // Turns the stacking order round: normally a series stands on the next one in the axis' list,
    // reversed on the one before it.
    bool GetReverseStack() const { return m_reverseStack; }

    // The inline setters check no range, apart from SetZoom, and start no recalculation. After a
    // change that moves limits, stacks or category places, the series' totals and ranges have to
    // be calculated again before their values are read.
    void SetShowAxis(bool v) { m_showAxis = v; }
    void SetScaleCategories(bool v) { m_scaleCategories = v; }
    void SetShowIntervalValues(bool v) { m_showIntervalValues = v; }
    void SetShowZeroIntervalValues(bool v) { m_showZeroIntervalValues = v; }
    void SetIntervalValuesPos(int v) { m_intervalValuesPos = v; }
    void SetShowAxisLine(bool v) { m_showAxisLine = v; }
    void SetZeroLine(bool v) { m_zeroLine = v; }
    void SetMajorGrid(bool v) { m_majorGrid = v; }
    void SetIntervalGrid(bool v) { m_intervalGrid = v; }
    void SetShowLabel(bool v) { m_showLabel = v; }
    void SetShowTickText(bool v) { m_showTickText = v; }
    void SetMajorTicks(bool v) { m_majorTicks = v; }
    void SetMinorTicks(bool v) { m_minorTicks = v; }
    void SetLogTransform(bool v) { m_logTransform = v; }
    void SetLogScale(bool v) { m_logScale = v; }
    void SetPow10Ticks(bool v) { m_pow10Ticks = v; }
    void SetPercentage(bool v) { m_percentage = v; }
    void SetRotateTickText(bool v) { m_rotateTickText = v; }
    // A factor above 10 is stored as 1.
    void SetZoom(double factor) override { m_zoom = factor > 10 ? 1.0 : factor; }
    void SetDirection(int v) { m_direction = v; }
    void SetCrossAtMax(bool v) { m_crossAtMax = v; }
    void SetDefaultMin(bool v) { m_defaultMin = v; }
    void SetDefaultMax(bool v) { m_defaultMax = v; }
    // Storing a limit does not make it fixed. The default flag has to be cleared as well, because
    // the category series overwrites the minimum or maximum in CalcTotalsAndRange while the
    // matching flag is set.
    void SetMin(double v) { m_min = v; }
    void SetMax(double v) { m_max = v; }
    void SetDecimals(int v) { m_decimals = v; }
    void SetDefaultDecimals(bool v) { m_defaultDecimals = v; }
    void SetThousandSep(bool v) { m_thousandSep = v; }
    void SetMajorTickLength(int v) { m_majorTickLength = v; }
    void SetMajorTickAlign(int v) { m_majorTickAlign = v; }
    void SetMinorTickAlign(int v) { m_minorTickAlign = v; }
    void SetDefaultIntervals(bool v) { m_defaultIntervals = v; }
    void SetMajorCount(int v) { m_majorCount = v; }
    void SetMinorPerMajor(int v) { m_minorPerMajor = v; }
    void SetLabelText(const QString& v) { m_labelText = v; }
    void SetDefaultLabel(bool v) { m_defaultLabel = v; }
    void SetLabelPos(int v) { m_labelPos = v; }
    void SetTimeIntervals(bool v) { m_timeIntervals = v; }
    // Converts the X bounds of the regions of axes 0 and 2 between
    // category indexes and values.
    void SetContinuous(bool value);
    void SetSplitSeries(bool v) { m_splitSeries = v; }
    void SetStackSeries(bool v) { m_stackSeries = v; }
    void SetReverseStack(bool v) { m_reverseStack = v; }
    void SetGap(int v) { m_gap = v; }
    void SetAngle(int v) { m_angle = v; }

    // --- what kind of axis ----------------------------------------------
    bool IsCategoryAxis() const;
    // An axis without categories is continuous whatever m_continuous holds; the flag decides only
    // for a category axis.
    bool IsContinuous() const override { return !IsCategoryAxis() || m_continuous; }
    bool IsDateAxis() const override { return false; }
    virtual bool IsTimeOfDayAxis() const { return false; }
    virtual int GetTimeType() const { return 0; }
    virtual int GetTimeOfDayType() const { return 0; }
    bool HasFixedIntervals() const override;
    QString GetAxisName() const;
    bool IsScaleAxis() const override;
    // With 0 categories a series on this axis gets a last index of -1, which is an empty range. A
    // subclass with data gives the real number.
    int GetCategoryCount() const override { return 0; }
    virtual int GetIntervalStep() const;
    // Step and power together give the width of a category, which the category series reads as one
    // fixed-point number.
    virtual int GetIntervalPower() const { return 0; }
    int GetRangeCategoryCount() const override;
    int GetGroupedCategoryCount() const;
    virtual QString GetIntervalSeriesCaption() const { return QString(); }
    AMxSeries* GetCategorySeries() const override;
    MxSeries* GetCategoryMxSeries() const;
    bool IsZScaleAxis() const;
    virtual bool CanSwitchContinuous() const;
    bool HasCategoryLegend() const;
    bool HasObjectText() const;
    virtual bool CanLogScale() const;
    bool HasValidRange() const;
    QString GetCaption() const override { return GetAxisName(); }

    // --- scale ----------------------------------------------------------
    void AutoScale() override;
    void CalcIntervals();
    void DateIntervals();
    // A fixed limit to or from the chart's logarithm.
    void ConvertLimits(bool toLog);
    // A flag, not a depth: after two BeginCache calls the first EndCache already closes the
    // bracket.
    virtual void BeginCache() { m_cache = true; }
    virtual void EndCache() { m_cache = false; }
    bool IsCaching() const { return m_cache; }

    // --- options --------------------------------------------------------
    QString GetOptionCaption(int option) const override;
    MxChartOptionSet GetAvailableOptions() const override;
    void SetOption(int option, bool value) override;
    bool GetOption(int option) const override;
    IGraphLayout* GetLayout() const override;

    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    void PropertiesChanged() override;

protected:
    void Initialize(const XmlElement* node) override;
    void Teardown() override;

private:
    // The common defaults, then those of the axis index.
    void SetNewAxisDefaults();
    bool ApplyOption(int option, bool value, bool& warned);

    std::unique_ptr<MxGraphLayout> m_layout;
    bool m_cache = false;
    // Mutable so that const methods can fill it in.
    mutable AMxChartSettings* m_mxChart = nullptr;

    bool m_showAxis = true;
    bool m_scaleCategories = false;
    bool m_showIntervalValues = false;
    bool m_showZeroIntervalValues = false;
    int m_intervalValuesPos = 1;
    bool m_showAxisLine = true;
    bool m_zeroLine = false;
    bool m_majorGrid = false;
    bool m_intervalGrid = false;
    bool m_showTickText = true;
    bool m_showLabel = true;
    bool m_majorTicks = true;
    bool m_minorTicks = true;
    bool m_logTransform = false;
    bool m_logScale = false;
    bool m_pow10Ticks = false;
    bool m_percentage = false;
    bool m_rotateTickText = false;
    // A factor of 10 is kept while 10.5 becomes 1. Zero and negative factors are stored as given.
    double m_zoom = 1.0;
    int m_direction = 0;
    bool m_crossAtMax = false;
    // While these two flags are set, m_min and m_max hold calculated limits, not the user's.
    bool m_defaultMin = true;
    bool m_defaultMax = true;
    double m_min = 0;
    double m_max = 0;
    int m_decimals = 0;
    bool m_defaultDecimals = true;
    bool m_thousandSep = false;
    int m_majorTickLength = 10;
    int m_majorTickAlign = 0;
    int m_minorTickAlign = 0;
    bool m_defaultIntervals = true;
    int m_majorCount = 0;
    int m_minorPerMajor = 0;
    QString m_labelText;
    bool m_defaultLabel = true;
    int m_labelPos = AxisLabelPos::Max;
    bool m_timeIntervals = true;
    bool m_continuous = false;
    // Percent of a category, not a length on the screen.
    int m_gap = 0;
    int m_angle = -90;
    bool m_splitSeries = true;
    bool m_stackSeries = false;
    bool m_reverseStack = false;
};

// Day numbers (days from 1 January of year 1) and calendar dates.
double DayNumberOf(const QDate& date);
QDate DateOfDayNumber(double dayNumber);
