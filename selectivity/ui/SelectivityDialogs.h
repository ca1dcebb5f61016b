#pragma once

#include <QDialog>
#include <QWidget>

#include "core/nodes/VisibleNode.h"

class AMxTrend;
class MxSelPlotApp;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QWidget;

namespace trabex {

// "Parameter estimations": the iterations, the model, its parameters and
// the goodness-of-fit statistics of the last run; of a bi-modal run the
// starts its search climbed and the iterations of the climb that won.
class TfrmParamEst : public QDialog
{
public:
    TfrmParamEst(QWidget* owner, const MxSelPlotApp& data);

    QString IterationText() const;
    // Empty where the row is hidden (every model but the bi-modal).
    QString StartsText() const;
    QString ModelText() const;
    // Row 0..4 of "&Parameters", 0..2 of "&Statistics": name and value.
    QString ParameterName(int row) const;
    QString ParameterValue(int row) const;
    bool ParameterSignShown(int row) const;
    QString StatisticName(int row) const;
    QString StatisticValue(int row) const;

private:
    void FormCreate(const MxSelPlotApp& data);

    QLabel* m_iterations = nullptr;
    QLabel* m_startsLabel = nullptr;
    QLabel* m_starts = nullptr;
    QLabel* m_model = nullptr;
    QLabel* m_parameterNames[5] = {};
    QLabel* m_parameterSigns[5] = {};
    QLabel* m_parameterValues[5] = {};
    QWidget* m_bimodalSigns = nullptr;
    QLabel* m_statisticNames[3] = {};
    QLabel* m_statisticValues[3] = {};
};

// "Set Cut level": the lower cut level of the selection probabilities; the
// diagram reads the edit field when the dialog ends with OK.
class TFrmCutLevel : public QDialog
{
public:
    enum Result { Ok = 1, Cancel = 2 };
    TFrmCutLevel(QWidget* owner, double cutLevel);

    QLineEdit* CutEdit() const { return m_edit; }
    QScrollBar* CutScrollBar() const { return m_bar; }

private:
    void CutScrollBarChange(int position);

    QLineEdit* m_edit = nullptr;
    QScrollBar* m_bar = nullptr;
};

// The program's options page: the explore model's curve and square sum,
// and the residuals of the estimation.
class TfrmOptions : public QWidget, public IFrame
{
public:
    TfrmOptions(QWidget* owner, AMxTrend& exploreTrend, MxSelPlotApp& data);
    void Apply() override;

    QButtonGroup* FittedCurve() const { return m_fittedCurve; }
    QButtonGroup* SquareSum() const { return m_squareSum; }
    QButtonGroup* ResidualMode() const { return m_residualMode; }

private:
    AMxTrend& m_trend;
    MxSelPlotApp& m_data;
    QButtonGroup* m_fittedCurve = nullptr;
    QButtonGroup* m_squareSum = nullptr;
    QButtonGroup* m_residualMode = nullptr;
};

// "Morvex Gear selectivity": what the program does.
class TfrmAbout : public QDialog
{
public:
    explicit TfrmAbout(QWidget* owner);
    QString Text() const;

private:
    QPlainTextEdit* m_memo = nullptr;
};

// Lets the selection-curve diagram ask for the cut level with
// TFrmCutLevel (through the message service); Trabex's services install it
// at start.
void InstallCutLevelDialog();

}  // namespace trabex
