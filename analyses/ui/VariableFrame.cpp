/*
 * Implements the page that defines one report variable and the dialog that sets its conditional
 * format and value range. The page fills its lists from the variable's axis; a user's choice runs
 * Refresh, which lets the rule functions decide what is offered, enabled and checked, and then
 * updates the default label. CurrentVarId turns the controls into a key at any moment. Both
 * widgets work on copies and write to their targets in Apply. The flag m_loading keeps changes
 * made by the code itself from starting another refresh.
 */
#include "analyses/ui/VariableFrame.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/store/EntryGridItems.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/ModalDialogs.h"
#include "analyses/ui/AnalysisPageControls.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/ui/PageControls.h"

namespace {

// Stands for an open limit. RangeLimitText shows a lower limit at or below its negative, or an
// upper limit at or above it, as an empty edit; RangeLimitValue turns an empty date edit back into
// it.
constexpr double kOpenDateEnd = 2147483647.0;

// A colour panel that shows a colour and lets the user choose another.
QPushButton* VariableColourPanel(QWidget* parent, const char* name, TColor colour, TColor* target)
{
    QPushButton* panel = PageButton(QString(), QLatin1String(name), parent);
    panel->setFixedSize(40, 22);
    SetPanelColour(panel, colour);
    // Without a target the panel only shows its colour. With one, a confirmed choice is written
    // through the pointer, so the target must live as long as the panel can be clicked; both
    // callers pass a member of the page that owns the panel.
    if (target) {
        QObject::connect(panel, &QPushButton::clicked, panel, [panel, target] {
            Guarded([panel, target] {
                if (ChoosePanelColor(panel))
                    *target = PanelColour(panel);
            });
        });
    }
    return panel;
}

// Rebuilds the mask on each call, so it follows a change of the locale's date separator. The
// reference is to one shared static object, whose content the next call replaces.
const EntryEditMask& DateLimitMask()
{
    static EntryEditMask mask;
    // The edit mask with the locale's date separator in place of the '/'
    // that stands for it.
    mask = TranslateEditMask(DateFormatPattern(LocaleSettings::current().dateSeparator, QLatin1Char('9')) +
                             QStringLiteral(";1; "));
    return mask;
}

QString EditText(const QLineEdit* edit, bool dateKind)
{
    // A date edit carries an input mask, so its shown text has to be taken apart with the same
    // mask that was set on it. Other edits hold plain text. Both results are trimmed, because
    // RangeLimitValue takes only a truly empty string as an open limit.
    if (!dateKind)
        return edit->text().trimmed();
    return MaskedEditText(edit->displayText(), DateLimitMask()).trimmed();
}

}  // namespace

// --- the range dialog ------------------------------------------------------------

QString RangeLimitText(double value, bool lower, bool dateKind)
{
    // Only the matching side counts as open: a lower limit of 2147483647 is not shown as empty,
    // but an upper limit of that value is.
    if ((lower && value <= -kOpenDateEnd) || (!lower && value >= kOpenDateEnd))
        return QString();
    if (dateKind) {
        const DateTimeValue date = DayNumberToDate(value);
        // A day number that gives no valid date is shown as empty rather than as a broken date
        // text.
        return DateOfValue(date).isValid() ? ShortDateText(date) : QString();
    }
    // "0.#####": up to five decimals, none when they are zeros.
    QString text = QString::number(value, 'f', 5);
    // Five decimals always leave a point in the text, so the loop stops there and cannot eat zeros
    // of the whole part: 100 becomes "100.00000", then "100.", then "100", while 2.5 becomes
    // "2.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value rounds to a signed zero: -0.000001 gives "-0.00000", which is cut to
    // "-0" and shown as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // The separator is replaced last, because the trimming above looks for a point.
    return text.replace(QLatin1Char('.'), LocaleSettings::current().decimalSeparator);
}

// The reverse of RangeLimitText for text the user typed. Empty text means no limit on that side,
// and text that is no number throws EConvertError, which ReadLimit catches to set the focus.
double RangeLimitValue(const QString& text, bool lower, bool dateKind)
{
    if (text.isEmpty()) {
        // Dates have their own open ends, while numbers take the default limits of the range
        // class.
        if (dateKind)
            return lower ? -kOpenDateEnd : kOpenDateEnd;
        return lower ? MxVariableRange::kDefaultMin : MxVariableRange::kDefaultMax;
    }
    if (dateKind)
        return DateToDayNumber(StrToDate(text));
    double value = 0;
    // The text is read with the locale's decimal separator, the one RangeLimitText wrote.
    if (!TryStrToFloatSep(text, value, LocaleSettings::current().decimalSeparator))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

TfrmVariablerange::TfrmVariablerange(QWidget* parent, const MxReportVariable& variable,
                                     TConditionalFormat& format, MxVariableRange& range)
    : QWidget(parent), m_format(format), m_range(range)
{
    setObjectName(QStringLiteral("frmVariablerange"));
    SetFrameHelpContext(this, kHelpContext);
    // The kind of the variable decides for the whole dialog whether the limits are dates or
    // numbers; masks, texts and reading all follow this flag.
    m_dateKind = variable.VarId().Kind == vkDate;
    // The colour panel writes to this member and not to the format, so a chosen colour reaches the
    // format only through Apply.
    m_colour = format.Colour;
    auto* layout = new QGridLayout(this);
    m_apply = NamedControl<QCheckBox>(this, QStringLiteral("&Apply conditional formatting:"), "chkApplyConditions");
    m_markNew = NamedControl<QCheckBox>(this, QStringLiteral("&Mark when value change"), "ChkNewValue");
    m_colourPanel = VariableColourPanel(this, "btnSelectColor", m_colour, &m_colour);
    m_condition = NamedControl<QGroupBox>(this, QString(), "gbCondition");
    auto* condition = new QGridLayout(m_condition);
    auto* rgExclude = NamedControl<QGroupBox>(m_condition, QString(), "rgExclude");
    auto* excludeLayout = new QVBoxLayout(rgExclude);
    m_inside = NamedControl<QRadioButton>(rgExclude, QStringLiteral("&Select inside defined range [--]"), "rbInside");
    m_outside = NamedControl<QRadioButton>(
        rgExclude, QStringLiteral("&Select outside defined range  --> <--"), "rbOutside");
    excludeLayout->addWidget(m_inside);
    excludeLayout->addWidget(m_outside);
    m_from = new QLineEdit(m_condition);
    m_from->setObjectName(QStringLiteral("meXFrom"));
    m_to = new QLineEdit(m_condition);
    m_to->setObjectName(QStringLiteral("meXTo"));
    condition->addWidget(rgExclude, 0, 0, 1, 4);
    // The buddy label sends its shortcut key to the edit beside it.
    condition->addWidget(BuddyLabel(QStringLiteral("&From:"), m_from, m_condition), 1, 0);
    condition->addWidget(m_from, 1, 1);
    condition->addWidget(BuddyLabel(QStringLiteral("&To:"), m_to, m_condition), 1, 2);
    condition->addWidget(m_to, 1, 3);
    layout->addWidget(m_apply, 0, 0);
    layout->addWidget(m_colourPanel, 0, 1);
    layout->addWidget(m_markNew, 1, 0, 1, 2);
    layout->addWidget(m_condition, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    m_apply->setChecked(format.Apply);
    m_markNew->setChecked(format.MarkNew);
    (range.GetSelectInside() ? m_inside : m_outside)->setChecked(true);
    if (m_dateKind) {
        // The mask is set before the text, so that the limit is laid out in it. Number edits get a
        // key filter instead.
        m_from->setInputMask(DateLimitMask().qtInputMask);
        m_to->setInputMask(DateLimitMask().qtInputMask);
    } else {
        FilterDecimalMark(m_from);
        FilterDecimalMark(m_to);
    }
    // Filling the edits here, ahead of the connections below, keeps both changed flags false until
    // something alters the text.
    m_from->setText(RangeLimitText(range.GetMinValue(), true, m_dateKind));
    m_to->setText(RangeLimitText(range.GetMaxValue(), false, m_dateKind));
    // From here on a change of an edit is the user's.
    connect(m_from, &QLineEdit::textChanged, this, [this] { m_fromChanged = true; });
    connect(m_to, &QLineEdit::textChanged, this, [this] { m_toChanged = true; });
    connect(m_apply, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // The first call sets the state by hand, since the box was checked before its signal was
    // connected.
    UpdateEnabled();
}

// Everything except the apply box itself depends on that box. The controls are only disabled and
// keep their contents, so switching it off and on again loses nothing.
void TfrmVariablerange::UpdateEnabled()
{
    const bool on = m_apply->isChecked();
    m_condition->setEnabled(on);
    m_colourPanel->setEnabled(on);
    m_markNew->setEnabled(on);
}

// Returns the stored limit or the one typed in its place. A stored minimum of 1.234567 is shown as
// "1.23457"; left alone it comes back as 1.234567, but once the text has changed the value is read
// from the edit.
double TfrmVariablerange::ReadLimit(QLineEdit* edit, bool changed, double stored, bool lower) const
{
    // A limit the user left as it was shown keeps its exact value (the
    // edit shows it rounded, or empty beyond the integer range).
    if (!changed)
        return stored;
    try {
        return RangeLimitValue(EditText(edit, m_dateKind), lower, m_dateKind);
    } catch (const EConvertError&) {
        // The focus shows the user which limit is wrong; the error goes on to the caller, so that
        // nothing is stored.
        edit->setFocus();
        throw;
    }
}

// Reads both limits only for the error they may throw. The values are dropped, and Apply reads
// them again.
void TfrmVariablerange::Check()
{
    ReadLimit(m_from, m_fromChanged, m_range.GetMinValue(), true);
    ReadLimit(m_to, m_toChanged, m_range.GetMaxValue(), false);
}

void TfrmVariablerange::Apply()
{
    // Both limits are read before the first store, so a bad one leaves the format and the range
    // untouched.
    const double low = ReadLimit(m_from, m_fromChanged, m_range.GetMinValue(), true);
    const double high = ReadLimit(m_to, m_toChanged, m_range.GetMaxValue(), false);
    m_format.Apply = m_apply->isChecked();
    m_format.MarkNew = m_markNew->isChecked();
    m_format.Colour = m_colour;
    m_range.SetSelectInside(m_inside->isChecked());
    m_range.SetMinValue(low);
    m_range.SetMaxValue(high);
}

// --- the variable page ---------------------------------------------------------------

TfrmVariable::TfrmVariable(QWidget* parent, MxReportVariable& variable)
    : QWidget(parent),
      m_variable(variable),
      m_range(MxVariableRange::CreateCopy(variable.GetSelectRange(), &variable)),
      m_conditional{variable.GetConditionalFormat(), variable.GetMarkNew(), variable.GetConditionalColor()}
{
    // By now m_range and m_conditional hold copies of the variable's range and conditional format.
    // The format dialog edits these copies, and the variable gets them back in Apply.
    setObjectName(QStringLiteral("frmVariable"));
    SetFrameHelpContext(this, kHelpContext);
    const MxVarId key = variable.VarId();
    auto* layout = new QGridLayout(this);

    // --- the kind ----------------------------------------------------------------------
    auto* gbVariable = NamedControl<QGroupBox>(this, QStringLiteral("Define variable:"), "gbVariable");
    auto* variableLayout = new QGridLayout(gbVariable);
    m_category = new QComboBox(gbVariable);
    m_category->setObjectName(QStringLiteral("cbCategory"));
    // The position in this list is passed to IsKindOffered as the category, so entries must not be
    // reordered or inserted here alone.
    m_category->addItems({QStringLiteral("All"), QStringLiteral("Basic"), QStringLiteral("Effort"),
                          QStringLiteral("Date"), QStringLiteral("Derived"), QStringLiteral("External")});
    m_kinds = new QListWidget(gbVariable);
    m_kinds->setObjectName(QStringLiteral("lbVariable"));
    m_kinds->setMinimumHeight(150);
    m_help = new QLabel(gbVariable);
    m_help->setObjectName(QStringLiteral("lblVariableHelp"));
    m_help->setWordWrap(true);
    m_help->setMinimumHeight(44);
    m_help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_unit = new QComboBox(gbVariable);
    m_unit->setObjectName(QStringLiteral("cbUnit"));
    m_unitLabel = BuddyLabel(QStringLiteral("&Unit:"), m_unit, gbVariable);
    m_unitLabel->setObjectName(QStringLiteral("lblUnit"));
    m_link = new QLineEdit(gbVariable);
    m_link->setObjectName(QStringLiteral("ebLink"));
    m_linkButton = PageButton(QStringLiteral("\u00B7\u00B7\u00B7"), QStringLiteral("btnLink"), gbVariable);
    m_linkButton->setFixedWidth(32);
    variableLayout->addWidget(m_category, 0, 0, 1, 3);
    variableLayout->addWidget(m_kinds, 1, 0, 1, 3);
    variableLayout->addWidget(m_help, 2, 0, 1, 3);
    variableLayout->addWidget(m_unitLabel, 3, 0);
    // The unit box and the link edit share this grid cell. FillUnits sets the visibility of each
    // whenever the kind or the statistic changes.
    variableLayout->addWidget(m_unit, 3, 1, 1, 2);
    variableLayout->addWidget(m_link, 3, 1);
    variableLayout->addWidget(m_linkButton, 3, 2);

    m_restriction = NamedControl<QGroupBox>(gbVariable, QStringLiteral("Restriction:"), "gbRestriction");
    auto* restriction = new QGridLayout(m_restriction);
    m_excludeZero = NamedControl<QCheckBox>(m_restriction, QStringLiteral("E&xclude unknown/zero values"),
                                               "chkExcludeZeroValues");
    m_excludeZero->setToolTip(QStringLiteral("Exclude unknown field values (as defined in column properties) or "
                                             "field values <> 0 (if not defined)"));
    m_rank = NamedControl<QCheckBox>(m_restriction, QStringLiteral("&Rank"), "chkRank");
    m_rankTest = new QComboBox(m_restriction);
    m_rankTest->setObjectName(QStringLiteral("cbRankTest"));
    // The position of an entry is stored in the key as its RankTest, so the order is part of the
    // saved meaning.
    m_rankTest->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<>")});
    m_rankLevel = NewSpinBox(m_restriction);
    m_rankLevel->setObjectName(QStringLiteral("ebRankLevel"));
    // The spin box forces any value into this range, including the one set from the key further
    // down.
    m_rankLevel->setRange(-30000, 30000);
    m_numberIsOne = NamedControl<QCheckBox>(m_restriction, QStringLiteral("N&umber = 1"), "chkNumberIsOne");
    m_gonadal = NamedControl<QCheckBox>(m_restriction, QStringLiteral("Within &gonadal range"), "chkGonadal");
    m_mature = NamedControl<QCheckBox>(m_restriction, QStringLiteral("&Within mature range"), "chkMature");
    restriction->addWidget(m_excludeZero, 0, 0, 1, 3);
    restriction->addWidget(m_rank, 1, 0);
    restriction->addWidget(m_rankTest, 1, 1);
    restriction->addWidget(m_rankLevel, 1, 2);
    restriction->addWidget(m_numberIsOne, 2, 0, 1, 3);
    restriction->addWidget(m_gonadal, 3, 0, 1, 3);
    restriction->addWidget(m_mature, 4, 0, 1, 3);
    variableLayout->addWidget(m_restriction, 4, 0, 1, 3);
    layout->addWidget(gbVariable, 0, 0, 3, 1);

    // --- the statistic -----------------------------------------------------------------
    m_statistics = NamedControl<QGroupBox>(this, QStringLiteral("Statistics"), "gbStatistics");
    auto* statistics = new QGridLayout(m_statistics);
    // The radio buttons sit in two parents, the group box and the mean panel. Qt makes radio
    // buttons exclusive only within one parent, so this group is what lets just one statistic be
    // checked.
    m_statisticGroup = new QButtonGroup(this);
    m_statisticGroup->setExclusive(true);
    m_staNone = NamedControl<QRadioButton>(m_statistics, QStringLiteral("&Sum"), "rbStaNone");
    m_percent = NamedControl<QRadioButton>(m_statistics, QStringLiteral("&Percent based on:"), "rbPercent");
    m_percentBase = new QComboBox(m_statistics);
    m_percentBase->setObjectName(QStringLiteral("cbPercentageBase"));
    m_cumulative = NamedControl<QCheckBox>(m_statistics, QStringLiteral("&Cumulative"), "chkCumulative");
    // The statistic code is the button's id: checkedId() gives the code directly, and button()
    // finds the radio for a code.
    m_statisticGroup->addButton(m_staNone, msSum);
    m_statisticGroup->addButton(m_percent, msPercent);
    statistics->addWidget(m_staNone, 0, 0);
    statistics->addWidget(m_cumulative, 0, 1);
    statistics->addWidget(m_percent, 1, 0);
    statistics->addWidget(m_percentBase, 1, 1);
    m_meanPanel = new QWidget(m_statistics);
    m_meanPanel->setObjectName(QStringLiteral("MeanPanel"));
    auto* mean = new QGridLayout(m_meanPanel);
    mean->setContentsMargins(0, 0, 0, 0);
    // Each entry ties a radio to its statistic code. A new entry needs a code that no other button
    // of the group uses.
    const struct { const char* caption; const char* name; int code; } meanRadios[] = {
        {"&Mean", "rbMean", msMean},
        {"M&in", "rbMin", msMin},
        {"Ma&x", "rbMax", msMax},
        {"Standard &deviation", "rbStandardDeviation", msStdDev},
        {"Standard &error", "rbStandardError", msStdError},
        {"C&oefficient of variation", "rbCoefficientVariation", msVariationCoef},
        {"&95% CI low", "rb95CILow", msLower95},
        {"9&5% CI high", "rb95CIHigh", msUpper95},
    };
    int row = 0;
    for (const auto& r : meanRadios) {
        auto* radio = NamedControl<QRadioButton>(m_meanPanel, QLatin1String(r.caption), r.name);
        m_statisticGroup->addButton(radio, r.code);
        // Two radios per grid row: index 5, the coefficient of variation, goes to row 2, column 1.
        // The eight radios fill rows 0 to 3, which is why the controls below start at row 4.
        mean->addWidget(radio, row / 2, row % 2);
        ++row;
    }
    m_calcBy = new QComboBox(m_meanPanel);
    m_calcBy->setObjectName(QStringLiteral("cbCalcBy"));
    m_calcByLabel = BuddyLabel(QStringLiteral("Calculate &by:"), m_calcBy, m_meanPanel);
    m_sumTotals = NamedControl<QCheckBox>(m_meanPanel, QStringLiteral("&Sum calculated values"), "ChkSumTotals");
    mean->addWidget(m_calcByLabel, 4, 0);
    mean->addWidget(m_calcBy, 4, 1);
    mean->addWidget(m_sumTotals, 5, 0, 1, 2);
    statistics->addWidget(m_meanPanel, 2, 0, 1, 2);
    layout->addWidget(m_statistics, 0, 1);

    // --- label and layout ------------------------------------------------------------
    auto* labelRow = new QHBoxLayout;
    m_label = new QLineEdit(this);
    m_label->setObjectName(QStringLiteral("ebVarLabel"));
    m_useDefault = NamedControl<QCheckBox>(this, QStringLiteral("Use def&ault"), "chkUseDefault");
    labelRow->addWidget(BuddyLabel(QStringLiteral("&Label:"), m_label, this));
    labelRow->addWidget(m_label, 1);
    labelRow->addWidget(m_useDefault);
    layout->addLayout(labelRow, 3, 0, 1, 2);

    auto* gbReport = NamedControl<QGroupBox>(this, QStringLiteral("&Report layout:"), "gbReportLayout");
    auto* report = new QGridLayout(gbReport);
    auto* rgAlignment = NamedControl<QGroupBox>(gbReport, QStringLiteral("Alignment:"), "rgAlignment");
    auto* alignmentLayout = new QHBoxLayout(rgAlignment);
    m_alignment = new QButtonGroup(this);
    // The index of a caption becomes the button id and is stored as the alignment value, so the
    // order must match the values GetAlignment returns.
    const QStringList alignments{QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")};
    for (int i = 0; i < alignments.size(); ++i) {
        auto* radio = new QRadioButton(alignments.at(i), rgAlignment);
        m_alignment->addButton(radio, i);
        alignmentLayout->addWidget(radio);
    }
    m_decimals = NewSpinBox(gbReport);
    m_decimals->setObjectName(QStringLiteral("ebDecimals"));
    m_decimals->setRange(0, 100);
    m_showZeros = NamedControl<QCheckBox>(gbReport, QStringLiteral("Show &zeros"), "chkShowZeros");
    m_zeroInRed = NamedControl<QCheckBox>(gbReport, QStringLiteral("Zeros in r&ed"), "chkZeroInRed");
    m_thousandSep = NamedControl<QCheckBox>(gbReport, QStringLiteral("&Thousand separator"), "chkThousandSep");
    // The panel changes this copy; the variable's own colour is set in Apply.
    m_cellColour = variable.GetColor();
    m_cellColourPanel = VariableColourPanel(gbReport, "btnBgColor", m_cellColour, &m_cellColour);
    auto* cellFont = PageButton(QStringLiteral("&Font..."), QStringLiteral("btnCellFont"), gbReport);
    m_condColour = PageButton(QStringLiteral("Conditional &format..."), QStringLiteral("btnCondColor"), gbReport);
    report->addWidget(rgAlignment, 0, 0, 1, 4);
    report->addWidget(BuddyLabel(QStringLiteral("&Decimals:"), m_decimals, gbReport), 1, 0);
    report->addWidget(m_decimals, 1, 1);
    report->addWidget(m_showZeros, 1, 2);
    report->addWidget(m_zeroInRed, 1, 3);
    report->addWidget(m_thousandSep, 2, 0, 1, 2);
    report->addWidget(new QLabel(QStringLiteral("Colour:"), gbReport), 2, 2);
    report->addWidget(m_cellColourPanel, 2, 3);
    report->addWidget(cellFont, 3, 0, 1, 2);
    report->addWidget(m_condColour, 3, 2, 1, 2);
    layout->addWidget(gbReport, 1, 1);
    m_plot = NamedControl<QCheckBox>(this, QStringLiteral("Make &'Ad-Hoc' chart"), "chkPlot");
    layout->addWidget(m_plot, 2, 1);
    layout->setRowStretch(2, 1);

    // --- the variable ----------------------------------------------------------------
    m_loading = true;
    // A statistic that has no radio leaves the group with nothing checked, and checkedId() then
    // gives -1.
    if (QAbstractButton* radio = m_statisticGroup->button(key.Statistic))
        radio->setChecked(true);
    // Each restriction is one bit of the key, so the boxes are independent of each other here.
    m_rank->setChecked(key.Restrictions & vrRankTest);
    m_numberIsOne->setChecked(key.Restrictions & vrSingleIndividual);
    m_mature->setChecked(key.Restrictions & vrMature);
    m_gonadal->setChecked(key.Restrictions & vrStaged);
    m_cumulative->setChecked(key.Cumulative);
    if (QAbstractButton* radio = m_alignment->button(variable.GetAlignment()))
        radio->setChecked(true);
    m_decimals->setValue(variable.GetDecimals());
    m_showZeros->setChecked(variable.GetShowZeros());
    m_zeroInRed->setChecked(variable.GetZerosInRed());
    // Set by hand because the connection that links the two boxes is made later and reacts only to
    // a change.
    m_zeroInRed->setEnabled(variable.GetShowZeros());
    m_plot->setChecked(variable.GetAdHocChart());
    m_thousandSep->setChecked(variable.GetThousandSeparator());
    ShowConditionalColour();
    m_font = variable.GetFont();
    m_gonadalAvailable = true;
    // FillKinds returns at once while the flag is set, so it has to be cleared for this call. The
    // call also runs Refresh, which fills the dependent boxes.
    m_loading = false;
    FillKinds();
    m_loading = true;
    // The values from here on are set after FillKinds, because its Refresh fills the lists they
    // select from and may itself set the sum box by the rules.
    m_excludeZero->setChecked(key.ExcludeKind != vkNone);
    m_sumTotals->setChecked(key.SumTotals);
    m_rankTest->setCurrentIndex(key.RankTest);
    m_rankLevel->setValue(key.RankLevel);
    // For an external variable the stored label holds the link to the data; Apply writes it back
    // in the same way.
    if (key.Kind == vkExternal)
        m_link->setText(variable.GetLabel());
    // Entries are found by their stored value, not by position, since the list depends on kind and
    // statistic. With no match, the choice made by FillCalcBy stays.
    for (int i = 0; i < m_calcBy->count(); ++i) {
        if (m_calcBy->itemData(i).toInt() == key.CalcBy)
            m_calcBy->setCurrentIndex(i);
    }
    m_label->setText(variable.GetCaption());
    m_useDefault->setChecked(variable.GetUseDefaultLabel());
    m_label->setReadOnly(m_useDefault->isChecked());
    // A disabled unit box keeps the entry that FillUnits selected.
    if (m_unit->isEnabled()) {
        for (int i = 0; i < m_unit->count(); ++i) {
            if (m_unit->itemData(i).toInt() == key.Unit)
                m_unit->setCurrentIndex(i);
        }
    }
    m_loading = false;
    // Runs once the key is fully shown, so a default label is built from the final state of the
    // controls. A label of the user's own is left alone.
    ShowDefaultLabel();
    m_rankTest->setEnabled(m_rank->isChecked());
    m_rankLevel->setEnabled(m_rank->isChecked());

    // --- reactions -------------------------------------------------------------------
    // The reactions ask the analysis (captions, sample variables): under
    // Guarded, so that no failure leaves the event loop.
    const auto refresh = [this] { Guarded([this] { Refresh(); }); };
    // This signal also comes when the code changes the list, which is why Refresh and FillKinds
    // test m_loading. The activated and idClicked signals below come only from the user.
    connect(m_kinds, &QListWidget::currentRowChanged, this, refresh);
    connect(m_category, &QComboBox::activated, this, [this] { Guarded([this] { FillKinds(); }); });
    connect(m_statisticGroup, &QButtonGroup::idClicked, this, refresh);
    connect(m_calcBy, &QComboBox::activated, this, refresh);
    // A unit changes the key and its caption but not what the other boxes offer, so the label
    // alone is renewed.
    connect(m_unit, &QComboBox::activated, this, [this] { Guarded([this] { ShowDefaultLabel(); }); });
    connect(m_cumulative, &QCheckBox::toggled, this, refresh);
    connect(m_useDefault, &QCheckBox::toggled, this, [this](bool on) {
        // When the default is switched off, the last text stays in the edit as a starting point,
        // because ShowDefaultLabel then returns at once.
        m_label->setReadOnly(on);
        Guarded([this] { ShowDefaultLabel(); });
    });
    connect(m_showZeros, &QCheckBox::toggled, m_zeroInRed, &QWidget::setEnabled);
    connect(m_rank, &QCheckBox::toggled, this, [this](bool on) {
        m_rankTest->setEnabled(on);
        m_rankLevel->setEnabled(on);
    });
    // Together with the next connection this keeps one rule: the mature range implies the gonadal
    // range. Checking the first checks the second, and clearing the second clears the first. The
    // pair cannot loop, since toggled comes only on a real change.
    connect(m_mature, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_gonadal->setChecked(true);
    });
    connect(m_gonadal, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_mature->setChecked(false);
    });
    connect(m_linkButton, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseLink(); }); });
    connect(cellFont, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseCellFont(); }); });
    connect(m_condColour, &QPushButton::clicked, this, [this] { Guarded([this] { EditConditionalFormat(); }); });
}

int TfrmVariable::SelectedKind() const
{
    const QListWidgetItem* item = m_kinds->currentItem();
    // An empty list has no current item and gives vkNone, so callers need no test of their own.
    return item ? item->data(Qt::UserRole).toInt() : vkNone;
}

int TfrmVariable::CheckedStatistic() const
{
    return m_statisticGroup->checkedId();
}

// Rebuilds the list of kinds for the chosen category, tries to keep the current kind selected, and
// ends with a Refresh, because the selection may have moved.
void TfrmVariable::FillKinds()
{
    if (m_loading)
        return;
    // Clearing and selecting emit currentRowChanged; the flag stops each of these from running
    // Refresh on a half-filled list.
    m_loading = true;
    const MxAxisInfo& axis = *m_variable.Axis();
    // On the first fill nothing is selected yet, so the kind comes from the variable. It must be
    // read before the list is cleared.
    const int current = m_kinds->currentItem() ? SelectedKind() : m_variable.VarId().Kind;
    m_kinds->clear();
    for (int kind = vkBasicSamples; kind <= vkTableColumn; ++kind) {
        if (IsKindOffered(kind, m_category->currentIndex(), axis)) {
            auto* item = new QListWidgetItem(KindName(kind, axis), m_kinds);
            // The kind is kept with the item, because rows are only those offered and do not equal
            // kind codes.
            item->setData(Qt::UserRole, kind);
        } else if (kind == vkGonadalStage) {
            m_gonadalAvailable = false;
        }
    }
    // Row 0 is the fallback when the earlier kind is not offered in this category. An empty list
    // gets -1, which means no selection.
    int row = 0;
    for (int i = 0; i < m_kinds->count(); ++i) {
        if (m_kinds->item(i)->data(Qt::UserRole).toInt() == current)
            row = i;
    }
    m_kinds->setCurrentRow(m_kinds->count() > 0 ? row : -1);
    if (QListWidgetItem* item = m_kinds->currentItem())
        m_kinds->scrollToItem(item);
    // The flag must be cleared first, or Refresh would return without doing anything.
    m_loading = false;
    Refresh();
}

void TfrmVariable::FillCalcBy()
{
    // The value is saved before the list is cleared, so CalcByChoices can take the earlier choice
    // into account; -1 stands for no choice yet.
    const int previous = m_calcBy->currentIndex() >= 0 ? m_calcBy->currentData().toInt() : -1;
    const MxChoiceList list = CalcByChoices(SelectedKind(), CheckedStatistic(), previous, *m_variable.Axis());
    m_calcBy->clear();
    for (const MxPageChoice& item : list.Items)
        m_calcBy->addItem(item.Caption, item.Value);
    m_calcBy->setCurrentIndex(list.Selected);
    m_calcBy->setEnabled(list.Enabled);
}

void TfrmVariable::FillPercentageBase()
{
    // Like FillCalcBy, but the first fill starts from the percentage base stored in the variable's
    // key.
    const int current = m_percentBase->currentIndex() >= 0 ? m_percentBase->currentData().toInt()
                                                           : m_variable.VarId().PercentBase;
    const MxChoiceList list = PercentBaseChoices(CheckedStatistic(), current, m_variable.Axis()->GetAxisIndex());
    m_percentBase->clear();
    for (const MxPageChoice& item : list.Items)
        m_percentBase->addItem(item.Caption, item.Value);
    m_percentBase->setCurrentIndex(list.Selected);
    m_percentBase->setEnabled(list.Enabled);
}

void TfrmVariable::FillUnits()
{
    // Unlike the other two lists, this one passes the position of the current entry and not its
    // value.
    const MxUnitChoices u = UnitChoices(SelectedKind(), CheckedStatistic(), m_unit->currentIndex(),
                                        *m_variable.Axis());
    m_unitLabel->setText(u.LabelCaption);
    // The label's shortcut key must lead to the control that is visible, either the link edit or
    // the unit box.
    m_unitLabel->setBuddy(u.LinkShown ? static_cast<QWidget*>(m_link) : m_unit);
    m_link->setVisible(u.LinkShown);
    m_linkButton->setVisible(u.LinkShown);
    m_unit->clear();
    for (const MxPageChoice& item : u.List.Items)
        m_unit->addItem(item.Caption, item.Value);
    m_unit->setCurrentIndex(u.List.Selected);
    m_unit->setEnabled(u.List.Enabled);
    m_unit->setVisible(u.Shown);
    m_unitLabel->setVisible(u.Shown || u.LinkShown);
}

// Brings the page in line with the chosen kind and statistic. The rules run twice: first to settle
// the statistic, which decides the lists, then with facts known only once those lists are filled.
// The controls are set from the second result.
void TfrmVariable::Refresh()
{
    if (m_loading)
        return;
    m_loading = true;
    const MxAxisInfo& axis = *m_variable.Axis();
    const int kind = SelectedKind();
    m_help->setText(KindHelp(kind, axis));
    MxVariableRefreshInput in;
    in.Kind = kind;
    in.AxisIndex = axis.GetAxisIndex();
    in.Checked = CheckedStatistic();
    in.Cumulative = m_cumulative->isChecked();
    in.SumTotals = m_sumTotals->isChecked();
    in.GonadalAvailable = m_gonadalAvailable;
    // The statistic the rules settle on decides the bases the boxes offer.
    in.Checked = VariableRefresh(in).Checked;
    // The settled statistic has to be checked before the lists are filled, because FillCalcBy and
    // FillPercentageBase read it back from the radio group.
    if (QAbstractButton* radio = m_statisticGroup->button(in.Checked))
        radio->setChecked(true);
    FillCalcBy();
    FillPercentageBase();
    in.CalcByEnabled = m_calcBy->isEnabled();
    MxCatchAnalysis* analysis = axis.Analysis();
    // CurrentVarId reads the boxes just filled, so this cannot move further up. An axis without an
    // analysis gives false.
    in.SampleVariable = analysis && analysis->IsSampleVariable(CurrentVarId());
    const MxVariableRefresh r = VariableRefresh(in);

    m_statistics->setEnabled(r.StatisticsEnabled);
    for (QAbstractButton* radio : m_statisticGroup->buttons()) {
        // The sum and percent radios have their own rules below; the others, all in the mean
        // panel, are switched together.
        if (radio != m_staNone && radio != m_percent)
            radio->setEnabled(r.MeanEnabled);
    }
    m_calcByLabel->setEnabled(r.MeanEnabled);
    m_staNone->setText(r.NoneCaption);
    m_staNone->setEnabled(r.NoneEnabled);
    m_percent->setEnabled(r.PercentEnabled);
    m_cumulative->setEnabled(r.CumulativeEnabled);
    m_cumulative->setChecked(r.Cumulative);
    m_sumTotals->setEnabled(r.SumTotalsEnabled);
    m_sumTotals->setChecked(r.SumTotals);
    m_gonadal->setEnabled(r.GonadalEnabled);
    m_mature->setEnabled(r.GonadalEnabled);
    m_excludeZero->setText(r.ExcludeCaption);
    m_restriction->setEnabled(r.RestrictionsEnabled);
    // Disabling alone would not be enough: CurrentVarId reads whether a box is checked and not
    // whether it is enabled, so old restrictions would stay in the key.
    if (!r.RestrictionsEnabled) {
        for (QCheckBox* box : {m_rank, m_numberIsOne, m_gonadal, m_mature})
            box->setChecked(false);
    }
    FillUnits();
    // ShowDefaultLabel also returns early while the flag is set, so it is cleared before the call.
    m_loading = false;
    ShowDefaultLabel();
}

// Gathers the state of the controls into plain values and lets BuildVarId make the key. It changes
// nothing, so Refresh and the label can call it as often as they need.
MxVarId TfrmVariable::CurrentVarId() const
{
    MxVariablePageValues v;
    v.Kind = SelectedKind();
    // The label text and the stored statistic go in beside the checked radio, whose id is -1 when
    // none is checked.
    v.Statistic = SelectedStatistic(m_label->text(), CheckedStatistic(), m_variable.VarId().Statistic);
    // A box without a selection has no data to read, so each list has its own fallback: 0 here, -1
    // for the unit and 1 for the percentage base.
    v.CalcBy = m_calcBy->currentIndex() >= 0 ? m_calcBy->currentData().toInt() : 0;
    v.Unit = m_unit->count() > 0 && m_unit->currentIndex() >= 0 ? m_unit->currentData().toInt() : -1;
    v.PercentBase = m_percentBase->count() > 0 && m_percentBase->currentIndex() >= 0
                        ? m_percentBase->currentData().toInt()
                        : 1;
    v.SumTotals = m_sumTotals->isChecked();
    v.Cumulative = m_cumulative->isChecked();
    v.ExcludeZero = m_excludeZero->isChecked();
    v.RankLevel = m_rankLevel->value();
    v.RankTest = m_rankTest->currentIndex();
    v.Rank = m_rank->isChecked();
    v.NumberIsOne = m_numberIsOne->isChecked();
    v.Mature = m_mature->isChecked();
    v.Gonadal = m_gonadal->isChecked();
    return BuildVarId(v);
}

// Writes the default label if the user asked for it. Because it builds the key from the controls,
// it must run after the change it is to reflect.
void TfrmVariable::ShowDefaultLabel()
{
    if (m_loading || !m_useDefault->isChecked())
        return;
    // An external variable is named after its link, the others by the caption the axis gives for
    // the current key.
    if (SelectedKind() == vkExternal)
        m_label->setText(ExternalDataLabel(m_link->text()));
    else
        m_label->setText(m_variable.Axis()->VariableCaption(CurrentVarId()));
}

void TfrmVariable::ShowConditionalColour()
{
    // The button shows the chosen colour only while the conditional format is applied, and
    // otherwise looks like a plain button.
    SetPanelColour(m_condColour, m_conditional.Apply ? m_conditional.Colour : clButton);
}

void TfrmVariable::EditConditionalFormat()
{
    // The dialog gets the page's copies by reference, so its Apply changes the page and not yet
    // the variable.
    auto* frame = new TfrmVariablerange(nullptr, m_variable, m_conditional, m_range);
    ShowProperties(this, true, frame, QStringLiteral("Conditional format"), false, false);
    ShowConditionalColour();
}

void TfrmVariable::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Only the page itself, not a label or box whose click passes up.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        Guarded([this] { EditConditionalFormat(); });
}

void TfrmVariable::ChooseLink()
{
    FilePrompt prompt;
    prompt.title = QStringLiteral("Connect to external dataset");
    prompt.defaultExt = QStringLiteral("txt");
    prompt.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    prompt.name = m_link->text();
    // Without a path the link and the label stay as they are. With one, the label is renewed by
    // hand, because no signal of the link edit is connected.
    if (const std::optional<QString> path = MessageService::instance().openFile(prompt)) {
        m_link->setText(*path);
        ShowDefaultLabel();
    }
}

void TfrmVariable::ChooseCellFont()
{
    // The choice goes into the page's own font, which Apply assigns to the variable.
    ChooseFontCopy(this, m_font);
}

// Stores the whole page in the variable and then has the analysis recalculated, which must come
// last so that it sees every new value.
void TfrmVariable::Apply()
{
    const bool external = SelectedKind() == vkExternal;
    // The link first: the key and the default label read it.
    if (external)
        m_variable.SetLabel(m_link->text());
    const MxVarId key = CurrentVarId();
    m_variable.SetVarId(key);
    m_variable.SetCaption(m_label->text());
    // With no alignment radio checked the id is -1, and the variable keeps the alignment it has.
    m_variable.SetAlignment(m_alignment->checkedId() >= 0 ? m_alignment->checkedId() : m_variable.GetAlignment());
    m_variable.SetDecimals(m_decimals->value());
    m_variable.SetShowZeros(m_showZeros->isChecked());
    m_variable.SetZerosInRed(m_zeroInRed->isChecked());
    m_variable.SetAdHocChart(m_plot->isChecked());
    m_variable.SetThousandSeparator(m_thousandSep->isChecked());
    m_variable.SetColor(m_cellColour);
    m_variable.GetFont() = m_font;
    m_variable.SetUseDefaultLabel(m_useDefault->isChecked());
    // The three values of the conditional format come from the page's copy, which the format
    // dialog may have changed.
    m_variable.SetConditionalFormat(m_conditional.Apply);
    m_variable.SetMarkNew(m_conditional.MarkNew);
    m_variable.SetConditionalColor(m_conditional.Colour);
    m_variable.GetSelectRange().Assign(m_range);
    // The table is built anew with everything the page stored: its
    // conditional colours follow the new range at once.
    if (MxCatchAnalysis* analysis = m_variable.Axis()->Analysis())
        analysis->RecalculateAnalysis();
}
