#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class IMxCatchAnalysis;
class MxSeriesId;
class QCheckBox;
class QComboBox;
class QLabel;

// The page of the series dialog: which report variable a series of an
// analysis chart shows and which class (or total) of the other table
// dimensions it takes.  It edits a series id; the variable list holds a
// candidate id per variable, freed with the page.
class TfrmSeriesDlg : public QWidget, public IFrame
{
    Q_OBJECT
public:
    struct Choices
    {
        int PlotType = 0;
        int XDim = 0;
        int YDim = 255;
        int PlotAxis = 0;
        bool AllowAllExceptTotal = false;
    };

    TfrmSeriesDlg(QWidget* parent, IMxCatchAnalysis* analysis, MxSeriesId& id, const Choices& choices);
    ~TfrmSeriesDlg() override;

    // Raises "There is no variable to choose for this series." without
    // variables; the dialog then stays open.
    void Apply() override;

    static constexpr int kHelpContext = 9020;

private:
    // Fills and shows the class lists of the chosen variable's index axes.
    void VariableChosen();
    const MxSeriesId* ChosenCandidate() const;

    IMxCatchAnalysis* m_analysis;
    MxSeriesId& m_id;
    Choices m_choices;
    std::vector<std::unique_ptr<MxSeriesId>> m_candidates;
    QComboBox* m_variable = nullptr;
    QComboBox* m_index[2] = {nullptr, nullptr};
    QLabel* m_indexLabel[2] = {nullptr, nullptr};
    int m_indexAxis[2] = {-1, -1};
    QCheckBox* m_includeVarName = nullptr;
};

// Asks for a new series id (Caption prefix "Add"); null when cancelled.
std::unique_ptr<MxSeriesId> NewSeriesIdDialog(QWidget* owner, IMxCatchAnalysis* analysis,
                                              const TfrmSeriesDlg::Choices& choices, const QString& captionPrefix);
// Edits an id in place (Caption prefix "Edit"); whether it was confirmed.
bool EditSeriesIdDialog(QWidget* owner, IMxCatchAnalysis* analysis, MxSeriesId& id,
                        const TfrmSeriesDlg::Choices& choices, const QString& captionPrefix);
