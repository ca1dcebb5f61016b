#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class ILeWeAnalysis;
class QCheckBox;
class QLineEdit;

// The "Length/Weight" page of the length-weight analysis: which records
// enter the regression, and the length deviation (percent) beyond which a
// point counts as a possible outlier.  A changed "Number = 1" or
// "Rank = 0" runs the analysis again when the dialog is confirmed.
class TfrmLengthWeight : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8400;

    TfrmLengthWeight(QWidget* parent, ILeWeAnalysis& analysis);

    // A deviation that is no number is refused before anything is stored.
    void Check() override;
    void Apply() override;

    QCheckBox* LengthBox() const { return m_length; }
    QCheckBox* WeightBox() const { return m_weight; }
    QCheckBox* NumberBox() const { return m_number; }
    QCheckBox* RankBox() const { return m_rank; }
    QLineEdit* DeviationEdit() const { return m_deviation; }

private:
    ILeWeAnalysis& m_analysis;
    QCheckBox* m_length = nullptr;
    QCheckBox* m_weight = nullptr;
    QCheckBox* m_number = nullptr;
    QCheckBox* m_rank = nullptr;
    QLineEdit* m_deviation = nullptr;
};
