#pragma once

#include <QWidget>

#include "core/drawing/KIVFont.h"
#include "core/nodes/VisibleNode.h"

class MxProject;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

// The project's "Table Layout" page: the grid font, query and sample
// colours, code tips, redundant codes and the rows of entry grids.
class TfrmDisplayFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmDisplayFrame(QWidget* parent, MxProject& project);

    void Apply() override;
    void ChooseFont();
    // Colour or shadow chosen.
    void SeparationChanged();

    QCheckBox* SeparateRowsBox() const { return m_separateRows; }
    QRadioButton* ColourButton() const { return m_colour; }
    QRadioButton* ShadowButton() const { return m_shadow; }
    QPushButton* SeparationColourPanel() const { return m_separationColour; }
    QSpinBox* ShadowEdit() const { return m_shadowPercent; }
    QSpinBox* GridRowsEdit() const { return m_gridRows; }
    KIVFont& WorkingFont() { return m_font; }

private:
    MxProject& m_project;
    KIVFont m_font;
    QPushButton* m_queryColour;
    QCheckBox* m_separateRows;
    QGroupBox* m_separation;
    QRadioButton* m_colour;
    QPushButton* m_separationColour;
    QRadioButton* m_shadow;
    QSpinBox* m_shadowPercent;
    QCheckBox* m_levelColumns;
    QCheckBox* m_codeTips;
    QCheckBox* m_markRedundant;
    QLineEdit* m_redundantCode;
    QSpinBox* m_gridRows;
};

// The project's "Definitions" page: survey method, maturity stages and
// the length and weight units of the Data table.
class TDefinitionsFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TDefinitionsFrame(QWidget* parent, MxProject& project);

    // A stage, or the interval while lengths go in intervals, that is no
    // integer is refused before any setting changes.
    void Check() override;
    void Apply() override;
    void LengthUnitChosen();
    void IntervalsClicked();

    QComboBox* SurveyBox() const { return m_survey; }
    QGroupBox* MaturityGroup() const { return m_maturity; }
    QLineEdit* StagesEdit() const { return m_stages; }
    QLineEdit* FirstStageEdit() const { return m_firstStage; }
    QLineEdit* MatureStageEdit() const { return m_matureStage; }
    QGroupBox* LengthGroup() const { return m_lengthGroup; }
    QComboBox* LengthUnitBox() const { return m_lengthUnit; }
    QCheckBox* IntervalsBox() const { return m_intervals; }
    QLineEdit* IntervalEdit() const { return m_interval; }
    QLabel* IntervalLabel() const { return m_intervalLabel; }
    QComboBox* MeasurementBox() const { return m_measurement; }
    QComboBox* WeightUnitBox() const { return m_weightUnit; }

private:
    struct Numbers
    {
        int Stages = 0;
        int MatureStage = 0;
        int FirstStage = 0;
        int Interval = 0;
    };
    Numbers ReadNumbers() const;

    MxProject& m_project;
    QComboBox* m_survey;
    QGroupBox* m_maturity;
    QLineEdit* m_stages;
    QLineEdit* m_firstStage;
    QLineEdit* m_matureStage;
    QGroupBox* m_lengthGroup;
    QComboBox* m_lengthUnit;
    QCheckBox* m_intervals;
    QLineEdit* m_interval;
    QLabel* m_intervalLabel;
    QComboBox* m_measurement;
    QComboBox* m_weightUnit;
};

// The project's "Summary" page: title, subject, comments, the period of
// the Data table and the tables' files and record counts.
class TfrmSummary : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmSummary(QWidget* parent, MxProject& project);

    void Apply() override;

    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* SubjectEdit() const { return m_subject; }
    QPlainTextEdit* CommentsEdit() const { return m_comments; }
    QLabel* PeriodLabel() const { return m_period; }
    QTreeWidget* TableList() const { return m_tables; }

private:
    MxProject& m_project;
    QLineEdit* m_title;
    QLineEdit* m_subject;
    QPlainTextEdit* m_comments;
    QLabel* m_period;
    QTreeWidget* m_tables;
};

// Registers the project's "Table Layout", "Definitions" and "Summary"
// pages.
void InstallProjectSettingsPages();
