#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <QList>
#include <QString>

#include "core/base/Arrays.h"
#include "core/numerics/Curves.h"
#include "core/numerics/Statistics.h"

class AMxTrend;

// One text of the trend legend: the value and its relation, "=" or "<".
class MxTrendValue
{
public:
    MxTrendValue() = default;
    MxTrendValue(const QString& text, const QString& relation) : Text(text), Relation(relation) {}

    QString Text;
    QString Relation;
};

// One fitted curve of a chart series: its points, the trend settings it
// fits, a weight power, and the results of the fit.
class AMxTrendInstance
{
public:
    virtual ~AMxTrendInstance() = default;

    virtual FloatArray& GetYValues() = 0;
    virtual FloatArray& GetXValues() = 0;
    virtual FloatArray& GetNValues() = 0;
    virtual double GetParameter(int index) const = 0;
    virtual double GetSEb() const = 0;
    virtual double GetR2() const = 0;
    virtual double GetP() const = 0;
    virtual int GetPointCount() const = 0;
    virtual int GetOutlierCount() const = 0;
    virtual int GetWeightPower() const = 0;
    virtual std::int64_t GetIterations() const = 0;
    virtual double GetFinalSSQ() const = 0;
    virtual AMxTrend* GetTrend() const = 0;
    virtual const QList<MxTrendValue>& GetLegendValues() const = 0;
    // One line that says why the fit has no result, or that it did not
    // converge; empty for a normal result.
    virtual const QString& GetNote() const = 0;
    virtual double GetIntercept() const = 0;
    virtual double GetSlope() const = 0;
    virtual double GetMinX() const = 0;
    virtual double GetMaxX() const = 0;
    virtual void SetMinX(double value) = 0;
    virtual void SetMaxX(double value) = 0;
    virtual void CalculateFit() = 0;
    virtual void Clear() = 0;
    virtual void TrendLegendValues() = 0;
    virtual double Evaluate(double y) const = 0;
    virtual double EvaluateScaled(double x) const = 0;
    virtual double ConfidenceLimit(bool upper, double x) const = 0;
    virtual double OutlierLimit(bool upper, double value) const = 0;
    virtual bool IsOutlier(double x, double y) const = 0;
    virtual bool HasEnoughPoints() const = 0;
};

// The series fills the x, y and N arrays (index 1 .. n; N, the sample size
// behind a point, weighs it in iterative fits) and the x range, then calls
// CalculateFit.  Fits are analytic (least squares on linearised data, or a
// polynomial regression) or iterative (quasi-Newton minimisation of the
// weighted sum of squares).  Undefined results are NaN ("not available":
// no degrees of freedom, x without spread, y without spread, an exact fit's
// test), and every fit starts from cleared statistics; nothing raises.  A
// point whose logarithm a log-based fit needs but does not have (x <= 0 or
// y <= 0) makes that fit not available, with a note that says so.
//
// Through a fixed intercept D every trend with an intercept is the model
// that passes through it: the line a + b x, the polynomial and the
// logarithmic curve a + b ln x with a = D; the exponential a e^(b x) and
// the power curve a x^b with a = D, fitted analytically as their lines on
// ln y through ln D.
//
// The standard error shown ("SE b") is that of the coefficient the legend
// calls b (b1 for a polynomial): of the regression actually fitted for the
// analytic fits, from the fit's own Gauss-Newton covariance s^2 (J'WJ)^-1,
// s^2 = SSQ / (n - m), for the iterative ones, as R's summary(nls(...))
// gives it.
class MxTrendInstance : public AMxTrendInstance
{
public:
    MxTrendInstance(AMxTrend* trend, int weightPower);

    FloatArray& GetYValues() override { return m_yValues; }
    FloatArray& GetXValues() override { return m_xValues; }
    FloatArray& GetNValues() override { return m_nValues; }
    // Parameter index + 1 of the fitted function; NaN past the vector.
    double GetParameter(int index) const override;
    double GetSEb() const override { return m_seb; }
    double GetR2() const override { return m_r2; }
    double GetP() const override { return m_p; }
    int GetPointCount() const override { return m_xValues.GetCount(); }
    int GetOutlierCount() const override { return m_outlierCount; }
    int GetWeightPower() const override { return m_weightPower; }
    std::int64_t GetIterations() const override { return m_iterations; }
    double GetFinalSSQ() const override { return m_finalSSQ; }
    AMxTrend* GetTrend() const override { return m_trend; }
    const QList<MxTrendValue>& GetLegendValues() const override { return m_legendValues; }
    const QString& GetNote() const override { return m_note; }
    // False when an iterative fit stopped at the evaluation cap before its
    // steps fell below the accuracy: its note then says so.
    bool GetConverged() const { return m_converged; }
    // Intercept and slope of linear, logarithmic, power and exponential
    // trends: normally p1 and p2; an iterative fit through a fixed
    // intercept keeps only the slope in its vector, and the intercept is
    // the trend's.
    double GetIntercept() const override;
    double GetSlope() const override;
    double GetMinX() const override { return m_minX; }
    double GetMaxX() const override { return m_maxX; }
    void SetMinX(double value) override { m_minX = value; }
    void SetMaxX(double value) override { m_maxX = value; }

    // Clears every result (the statistics become NaN, the note empty),
    // then fits when there are enough points.
    void CalculateFit() override;
    // Empties the points, the parameters and the legend; the x range
    // becomes empty (1.7e308 .. -1.7e308).  The statistics stay.
    void Clear() override;
    void TrendLegendValues() override;
    // The x at which the unscaled curve takes the value y (linear,
    // logarithmic, power, exponential and logistic curves; 0 for the empty
    // type; NaN for the others).
    double Evaluate(double y) const override;
    // The curve at x, the normal curves multiplied by the sum of y and the
    // class width.
    double EvaluateScaled(double x) const override;
    // The 95 % confidence limit of the fitted curve at x, from the
    // regression actually fitted: logarithmic trends on ln x, power trends
    // on ln x and ln y, exponential least squares on ln y; a polynomial (or
    // a line through a fixed intercept) by the band of that model; an
    // iterative fit by its covariance (the delta method, on ln y when it
    // fits ln ratios).  A band on ln y is transformed back; t is the trend
    // table's for the fit's residual degrees of freedom.
    double ConfidenceLimit(bool upper, double x) const override;
    // The prediction at value (y of x, or x of y when outliers are judged
    // on x) times 1 +/- the outlier deviation in percent.
    double OutlierLimit(bool upper, double value) const override;
    // The point deviates from the prediction by more than the outlier
    // deviation; an undefined prediction makes every point an outlier.
    bool IsOutlier(double x, double y) const override;
    bool HasEnoughPoints() const override;

    // The width in x of the class each point counts (1 until set; a width
    // that is not positive leaves it).  The normal curves are densities per
    // unit of x: a frequency is the density times the class width, so they
    // are fitted to the frequencies divided by their sum times this width.
    void SetClassWidth(double width);
    double GetClassWidth() const { return m_classWidth; }
    // The iterative fit once more, from Start (the parameter vector) in
    // place of the function's own start: the results are cleared first,
    // as by CalculateFit.  Nothing happens without enough points.
    void FitFrom(const std::vector<double>& start);
    // No result: NaN parameters, R2, P and standard error, with Note.
    void SetNotAvailable(const QString& note) { NotAvailable(note); }
    // The weighted sum of squares the iterative fit minimises, for the
    // parameter vector P.
    double SumOfSquaresAt(const std::vector<double>& p) const { return SumOfSquares(p); }
    // The logistic's start from the least-squares line of
    // ln(y / (A - y)) on x over the points strictly between 0 and A:
    // p1 the slope, p2 minus the intercept (and A when it is free).  False
    // without two such points at different x.
    bool LogOddsStart(std::vector<double>& p) const;

    double GetResidualVariance() const { return m_residualVariance; }
    double GetSumX() const { return m_sumX; }
    double GetSumXX() const { return m_sumXX; }
    double GetSumY() const { return m_sumY; }
    double GetSumYY() const { return m_sumYY; }
    double GetSumXY() const { return m_sumXY; }
    const FloatArray& GetParameters() const { return m_parameters; }
    FloatArray& GetParameters() { return m_parameters; }

    // The moving average ending at point c (1-based): the mean of the
    // period's y values from max(1, c - period + 1) on.
    double MovingAverageAt(int c) const;
    // The outlier deviation in effect: the trend's, or its logarithm when
    // the series' x axis is log-transformed.
    double OutlierDeviation() const;
    // A fixed intercept in an iterative fit: the trends with an intercept
    // then keep it out of their parameter vector.
    bool UsesFixedIntercept() const;

private:
    using Vector = std::vector<double>;

    // The model behind the confidence band, on the scales it was fitted on:
    // a straight line (its mean x and spread), a polynomial, or the
    // covariance of an iterative fit.
    struct Band
    {
        enum class Kind { None, Line, Polynomial, Covariance };
        Kind kind = Kind::None;
        bool lnX = false;
        bool lnY = false;
        // Residual degrees of freedom and variance.
        int df = 0;
        double variance = std::numeric_limits<double>::quiet_NaN();
        double meanX = std::numeric_limits<double>::quiet_NaN();
        double sxx = std::numeric_limits<double>::quiet_NaN();
        PolynomialFit polynomial;
        // The coordinates the fit ended at, their scales and (J'WJ)^-1 of
        // the deviations' derivatives in the scaled coordinates, by rows.
        std::vector<double> internal;
        std::vector<double> scales;
        std::vector<double> inverse;
    };
    // The sums of squares of a fitted curve against the untransformed y.
    struct Components
    {
        double ssRes = 0;
        double ssReg = 0;
        double ssTot = 0;
        PairMoments moments;
    };
    // Where an iterative minimisation ended.
    struct IterativeRun
    {
        std::vector<double> p;
        std::int64_t evaluations = 0;
        bool converged = false;
    };

    int PointCount() const { return m_xValues.GetCount(); }
    // The index in the vector of the coefficient the legend calls b.
    size_t SlopeIndex() const;
    double X(int i) const;
    double Y(int i) const;
    double N(int i) const;
    Vector ParameterVector() const;
    void SetParameterVector(const Vector& p);

    // Trends with an intercept fitted iteratively through a fixed one keep
    // it out of their vector.
    bool DropsIntercept() const;
    double InterceptOf(const Vector& p) const;
    double SlopeOf(const Vector& p) const;
    double Asymptote(const Vector& p) const;
    // The unscaled curve at x for the parameter vector p.
    double Curve(const Vector& p, double x) const;
    double MovingAverageValue(double x) const;
    double Scale() const;
    // ln of the exponential or power curve at x, in the log domain.
    double LnOfCurve(double x) const;

    void ClearResults();
    // No result: NaN parameters and statistics, and the note why.
    void NotAvailable(const QString& note);
    // The note for the points whose logarithm the fit needs but that have
    // none; empty when every logarithm exists.
    QString UndefinedLogarithmNote(bool lnX, bool lnY) const;
    void FitAnalytic();
    void FitLeastSquares();
    void FitPolynomial();
    void FitPolynomialClosedForm();
    void InitialEstimates();
    // The skewed normal's start from the points' weighted moments: mean,
    // standard deviation and the curve's skewness g1 / sd^1.5 (its shape
    // is the Gram-Charlier bell with skewness g1).  Empty without spread.
    Vector MomentStart() const;
    // The deviation of point i from the curve of p: y - f, or ln(y / f)
    // when the trend fits ln ratios (0 for y <= 0; f <= 0 counts as 1e-6).
    double Deviation(const Vector& p, int i) const;
    // The deviations of every point for the internal coordinates q.
    Vector Deviations(const Vector& q) const;
    // N^w of point i.
    double Weight(int i) const;
    double SumOfSquares(const Vector& p) const;
    // The coordinates the minimisation works on and back: the exponential
    // and the logistic are fitted about the centre x (m_centre), where
    // their parameters are not tied to each other by x far from 0.
    Vector InternalOf(const Vector& p) const;
    Vector ParametersOf(const Vector& q) const;
    // The quasi-Newton minimisation from q (internal coordinates); its
    // Hessian starts as the identity or, with gaussNewtonStart, as the
    // Gauss-Newton product.
    IterativeRun Minimise(Vector q, bool gaussNewtonStart) const;
    // False for a skewed normal whose mean lies outside the x of the
    // points that hold a catch.
    bool MeanAmongTheCatches(const Vector& p) const;
    void FitIterative();
    void IterativeStatistics();
    // The covariance of the iterative fit's parameters: the standard error
    // of b and the band.
    void IterativeCovariance();
    // s^2 g' (J'WJ)^-1 g of the iterative fit, g the scaled derivatives of
    // value with respect to its internal coordinates.
    double CovarianceOf(const std::function<double(const Vector&)>& value) const;
    Components VarianceComponents();
    void CountOutliers();
    void ResetSums();
    void AddToSums(double x, double y);

    AMxTrend* m_trend;
    int m_weightPower;
    FloatArray m_parameters;
    FloatArray m_yValues;
    FloatArray m_xValues;
    FloatArray m_nValues;
    Band m_band;
    // The centre x of the internal coordinates; NaN: none.
    double m_centre = std::numeric_limits<double>::quiet_NaN();
    QString m_note;
    bool m_converged = true;
    double m_residualVariance = 0;
    double m_seb = 0;
    double m_r2 = 0;
    double m_p = 0;
    double m_sumX = 0;
    double m_sumXX = 0;
    double m_sumY = 0;
    double m_sumYY = 0;
    double m_sumXY = 0;
    double m_finalSSQ = 0;
    int m_outlierCount = 0;
    std::int64_t m_iterations = 0;
    QList<MxTrendValue> m_legendValues;
    double m_minX = 0;
    double m_maxX = 0;
    double m_classWidth = 1;
};
