#pragma once

#include <QWidget>

#include "analyses/VariablePageRules.h"
#include "analyses/VariableRange.h"
#include "core/drawing/Colors.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/VisibleNode.h"

class MxReportVariable;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The "Conditional format" dialog of a report variable: the switch, the
// mark-new switch and the colour (stored on the variable at once), and the
// value range of the page's working copy.
// The conditional format switches of a variable while its page edits
// them: stored with the page's other values, or not at all.
struct TConditionalFormat
{
    bool Apply = false;
    bool MarkNew = false;
    TColor Colour = 0;
};

class TfrmVariablerange : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8015;

    // Edits the page's working copies of the switches and the range.
    TfrmVariablerange(QWidget* parent, const MxReportVariable& variable, TConditionalFormat& format,
                      MxVariableRange& range);
    // A changed limit that is no number (no date for the Date kind) is
    // refused with its edit in focus; an emptied one is the open end.
    void Check() override;
    void Apply() override;

    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }

private:
    void UpdateEnabled();
    double ReadLimit(QLineEdit* edit, bool changed, double stored, bool lower) const;

    TConditionalFormat& m_format;
    MxVariableRange& m_range;
    bool m_dateKind = false;
    TColor m_colour;
    bool m_fromChanged = false;
    bool m_toChanged = false;
    QCheckBox* m_apply = nullptr;
    QCheckBox* m_markNew = nullptr;
    QPushButton* m_colourPanel = nullptr;
    QGroupBox* m_condition = nullptr;
    QRadioButton* m_inside = nullptr;
    QRadioButton* m_outside = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
};

// The limit as the range dialog shows it: a date for the Date kind, else
// "0.#####"; the open ends (at or beyond ±2147483647) empty.
QString RangeLimitText(double value, bool lower, bool dateKind);
// The limit of an edit's text: a date as its day number for the Date
// kind, else the number; an empty text is the open end (±2147483647 for
// dates, else ±1.7e308).  A text that is no date or number raises
// EConvertError.
double RangeLimitValue(const QString& text, bool lower, bool dateKind);

// The "Definition and layout" page of a report variable: the kind, its
// statistic and bases, unit, restrictions, label and report layout.  The
// rules are those of VariablePageRules.h.
class TfrmVariable : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8010;

    TfrmVariable(QWidget* parent, MxReportVariable& variable);

    void Apply() override;
    // The key the controls make.
    MxVarId CurrentVarId() const;
    // The "Conditional format" dialog over the copies of the range and
    // the switches.
    void EditConditionalFormat();
    const MxVariableRange& RangeCopy() const { return m_range; }
    const TConditionalFormat& ConditionalFormatCopy() const { return m_conditional; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FillKinds();
    void FillCalcBy();
    void FillPercentageBase();
    void FillUnits();
    void Refresh();
    void ShowDefaultLabel();
    int SelectedKind() const;
    int CheckedStatistic() const;
    void ChooseLink();
    void ChooseCellFont();
    void ShowConditionalColour();

    MxReportVariable& m_variable;
    KIVFont m_font;
    MxVariableRange m_range;
    TConditionalFormat m_conditional;
    bool m_loading = false;
    bool m_gonadalAvailable = true;
    TColor m_cellColour;
    QComboBox* m_category = nullptr;
    QListWidget* m_kinds = nullptr;
    QLabel* m_help = nullptr;
    QLabel* m_unitLabel = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_link = nullptr;
    QPushButton* m_linkButton = nullptr;
    QGroupBox* m_restriction = nullptr;
    QCheckBox* m_excludeZero = nullptr;
    QCheckBox* m_rank = nullptr;
    QComboBox* m_rankTest = nullptr;
    QSpinBox* m_rankLevel = nullptr;
    QCheckBox* m_numberIsOne = nullptr;
    QCheckBox* m_gonadal = nullptr;
    QCheckBox* m_mature = nullptr;
    QGroupBox* m_statistics = nullptr;
    QButtonGroup* m_statisticGroup = nullptr;
    QRadioButton* m_staNone = nullptr;
    QRadioButton* m_percent = nullptr;
    QComboBox* m_percentBase = nullptr;
    QCheckBox* m_cumulative = nullptr;
    QWidget* m_meanPanel = nullptr;
    QLabel* m_calcByLabel = nullptr;
    QComboBox* m_calcBy = nullptr;
    QCheckBox* m_sumTotals = nullptr;
    QLineEdit* m_label = nullptr;
    QCheckBox* m_useDefault = nullptr;
    QButtonGroup* m_alignment = nullptr;
    QSpinBox* m_decimals = nullptr;
    QCheckBox* m_showZeros = nullptr;
    QCheckBox* m_zeroInRed = nullptr;
    QCheckBox* m_thousandSep = nullptr;
    QPushButton* m_cellColourPanel = nullptr;
    QPushButton* m_condColour = nullptr;
    QCheckBox* m_plot = nullptr;
};
