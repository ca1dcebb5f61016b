/*
 * Builds the page that edits one chart axis and hands the state of its controls over as one
 * record. The constructor creates the controls, loads them from the axis and connects the signals
 * last, so that loading sets off no handler. After that UpdateEnabled keeps dependent controls in
 * step with the check boxes. The handlers here change controls only: the axis is reached through
 * Check and Apply, which take a fresh snapshot from Values and pass it to CheckAxisPage and
 * ApplyAxisPage. The axis is held by reference and must outlive the page.
 */
#include "charts/ui/ChartAxisFrame.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "charts/axes/ChartAxis.h"
#include "charts/axes/Series.h"
#include "core/base/Guard.h"
#include "core/drawing/Drawing.h"
#include "core/numerics/Round.h"
#include "core/text/DateTime.h"
#include "charts/ui/PageControls.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// Rows a category list shows at once before it scrolls.
constexpr int kCategoryLines = 25;

// Radio buttons in a group box, laid out in Columns columns, with the
// codes as their ids.
QButtonGroup* Radios(QGroupBox* box, const QStringList& captions, const QList<int>& codes, int columns)
{
    // The layout and the group are children of the box and are deleted with it, so callers need to
    // keep nothing but the group's pointer.
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(box);
    // Captions and codes run in parallel, so there must be at least as many codes as captions. In
    // 3 columns the button with index 4 lands in row 1, column 1.
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), box);
        // A code must not be -1: QButtonGroup takes that as a request to give the button an id of
        // its own choice.
        group->addButton(button, codes.at(i));
        grid->addWidget(button, i / columns, i % columns);
    }
    return group;
}

// A code without a button leaves the group as it was. In a group just built nothing is checked
// then and checkedId() stays -1, a case Values has to allow for.
void Select(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

}  // namespace

TfrmChartAxis::TfrmChartAxis(QWidget* parent, MxChartAxis& axis) : QWidget(parent), m_axis(axis)
{
    setObjectName(QStringLiteral("frmChartAxis"));
    SetFrameHelpContext(this, kHelpContext);
    setMinimumSize(kWidth, kHeight);
    auto* layout = new QGridLayout(this);
    // The form's size is the least; the controls in the platform's font
    // may need more.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // --- scale ----------------------------------------------------------------
    auto* scale = new QGroupBox(QStringLiteral("Vaule/category scale:"), this);
    auto* scaleGrid = new QGridLayout(scale);
    m_defaultMin = NamedCheckBox(scale, QStringLiteral("&Default min value"), "chkDefaultMin");
    m_defaultMax = NamedCheckBox(scale, QStringLiteral("&Default max value"), "chkDefaultMax");
    m_minEdit = new QLineEdit(scale);
    m_minEdit->setObjectName(QStringLiteral("meMin"));
    m_maxEdit = new QLineEdit(scale);
    m_maxEdit->setObjectName(QStringLiteral("meMax"));
    m_minList = new QComboBox(scale);
    m_minList->setObjectName(QStringLiteral("cbMin"));
    m_maxList = new QComboBox(scale);
    m_maxList->setObjectName(QStringLiteral("cbMax"));
    for (QComboBox* list : {m_minList, m_maxList})
        list->setMaxVisibleItems(kCategoryLines);
    scaleGrid->addWidget(m_defaultMin, 0, 0, 1, 2);
    scaleGrid->addWidget(m_defaultMax, 0, 2, 1, 2);
    scaleGrid->addWidget(new QLabel(QStringLiteral("Axis min:"), scale), 1, 0);
    // The edit and the list share one grid cell. Just one of them is made visible further down,
    // depending on whether the axis is continuous; the same goes for the maximum.
    scaleGrid->addWidget(m_minEdit, 1, 1);
    scaleGrid->addWidget(m_minList, 1, 1);
    scaleGrid->addWidget(new QLabel(QStringLiteral("Axis max:"), scale), 1, 2);
    scaleGrid->addWidget(m_maxEdit, 1, 3);
    scaleGrid->addWidget(m_maxList, 1, 3);
    m_defaultIntervals = NamedCheckBox(scale, QStringLiteral("&Default # major and # minor intervals"), "chkDefaultIntervals");
    m_majorLabel = new QLabel(QStringLiteral("# major intervals:"), scale);
    m_major = NamedSpinBox(scale, "seMajor", 0, 100, axis.GetMajorCount());
    m_minorLabel = new QLabel(QStringLiteral("# minor per major:"), scale);
    m_minor = NamedSpinBox(scale, "seMinor", 0, 100, axis.GetMinorPerMajor());
    scaleGrid->addWidget(m_defaultIntervals, 2, 0, 1, 4);
    scaleGrid->addWidget(m_majorLabel, 3, 0);
    scaleGrid->addWidget(m_major, 3, 1);
    scaleGrid->addWidget(m_minorLabel, 3, 2);
    scaleGrid->addWidget(m_minor, 3, 3);
    layout->addWidget(scale, 0, 0, 1, 2);

    // --- numbers ------------------------------------------------------------
    auto* numbers = new QGridLayout;
    m_defaultDecimals = NamedCheckBox(this, QStringLiteral("Default decimals     #:"), "chkDefaultDecimals");
    // Starts at 0; the decimals of the axis are loaded below, with the other values.
    m_decimals = NamedSpinBox(this, "seDecimals", 0, 20, 0);
    m_thousandSep = NamedCheckBox(this, QStringLiteral("Use 1000 separa&tor"), "chkThousandSep");
    m_gapLabel = new QLabel(QStringLiteral("Interval gap width (%):"), this);
    m_gap = NamedSpinBox(this, "seGap", 0, 100, axis.GetGap());
    m_angleLabel = new QLabel(QStringLiteral("&Tick label angle"), this);
    m_angle = NamedSpinBox(this, "seAngle", -360, 360, axis.GetAngle());
    // The buddy lets the label's mnemonic move the focus to the spin box, as a label can't take
    // the focus for itself.
    m_angleLabel->setBuddy(m_angle);
    numbers->addWidget(m_defaultDecimals, 0, 0);
    numbers->addWidget(m_decimals, 0, 1);
    numbers->addWidget(m_thousandSep, 0, 2);
    numbers->addWidget(m_gapLabel, 1, 0);
    numbers->addWidget(m_gap, 1, 1);
    numbers->addWidget(m_angleLabel, 2, 0);
    numbers->addWidget(m_angle, 2, 1);
    layout->addLayout(numbers, 1, 0, 1, 2);

    // --- ticks and label --------------------------------------------------------
    m_ticks = new QGroupBox(QStringLiteral("Ticks:"), this);
    m_ticks->setObjectName(QStringLiteral("gbTicks"));
    auto* ticks = new QVBoxLayout(m_ticks);
    auto* lengthRow = new QHBoxLayout;
    m_tickLength = NamedSpinBox(m_ticks, "seTickLength", 0, 50, axis.GetMajorTickLength());
    lengthRow->addWidget(new QLabel(QStringLiteral("Major tick length:"), m_ticks));
    lengthRow->addWidget(m_tickLength);
    ticks->addLayout(lengthRow);
    const QStringList alignments{QStringLiteral("&Outside"), QStringLiteral("&Inside"), QStringLiteral("&Cross")};
    auto* majorBox = new QGroupBox(QStringLiteral("Major alignment:"), m_ticks);
    // The ids are the alignment codes of the axis itself, so Select and Values pass them on
    // without a translation. The order of the captions must therefore follow the codes.
    m_majorAlign = Radios(majorBox, alignments, {0, 1, 2}, 3);
    auto* minorBox = new QGroupBox(QStringLiteral("Minor alignment:"), m_ticks);
    m_minorAlign = Radios(minorBox, alignments, {0, 1, 2}, 3);
    ticks->addWidget(majorBox);
    ticks->addWidget(minorBox);
    layout->addWidget(m_ticks, 2, 0);

    m_labelGroup = new QGroupBox(QStringLiteral("&Axis label:"), this);
    m_labelGroup->setObjectName(QStringLiteral("gbLabel"));
    auto* labelLayout = new QVBoxLayout(m_labelGroup);
    m_defaultLabel = NamedCheckBox(m_labelGroup, QStringLiteral("&Default label"), "chkDefaultLabel");
    m_label = new QLineEdit(m_labelGroup);
    m_label->setObjectName(QStringLiteral("ebLabel"));
    auto* labelPosBox = new QGroupBox(QStringLiteral("&Position:"), m_labelGroup);
    m_labelPos = Radios(labelPosBox, {QStringLiteral("&Max"), QStringLiteral("&Center"), QStringLiteral("&Min")},
                        {AxisLabelPos::Max, AxisLabelPos::Center, AxisLabelPos::Min}, 3);
    labelLayout->addWidget(m_defaultLabel);
    labelLayout->addWidget(m_label);
    labelLayout->addWidget(labelPosBox);
    layout->addWidget(m_labelGroup, 2, 1);

    // --- additional category series ---------------------------------------------
    m_intervals = new QGroupBox(QStringLiteral("&Additional category series"), this);
    m_intervals->setObjectName(QStringLiteral("gbIntervals"));
    auto* intervals = new QGridLayout(m_intervals);
    m_intervalSeries = new QLineEdit(m_intervals);
    m_intervalSeries->setObjectName(QStringLiteral("ebIntervalSeries"));
    // The user can't type a series here; the name changes through the button, whose handler a
    // derived page supplies, with IntervalSeriesEdit() to reach this edit.
    m_intervalSeries->setReadOnly(true);
    m_intervalSeries->setText(axis.GetIntervalSeriesCaption());
    auto* more = new QPushButton(QStringLiteral("\u00B7\u00B7\u00B7"), m_intervals);
    more->setObjectName(QStringLiteral("btnIntervalSeries"));
    more->setFixedWidth(32);
    m_scaleCategories = NamedCheckBox(m_intervals, QStringLiteral("&Use to scale axis categories"), "chkScaleCategories");
    m_showValues = NamedCheckBox(m_intervals, QStringLiteral("&Show values:"), "chkShowValues");
    m_showZeroes = NamedCheckBox(m_intervals, QStringLiteral("&Show zeroes"), "chkShowZeroes");
    auto* positions = new QGroupBox(m_intervals);
    m_valuesPos = Radios(positions,
                         {QStringLiteral("&Inside axis"), QStringLiteral("&Outside axis"), QStringLiteral("&High")},
                         {0, 1, 2}, 3);
    intervals->addWidget(m_intervalSeries, 0, 0, 1, 2);
    intervals->addWidget(more, 0, 2);
    intervals->addWidget(m_scaleCategories, 1, 0, 1, 3);
    intervals->addWidget(m_showValues, 2, 0);
    intervals->addWidget(m_showZeroes, 2, 1);
    intervals->addWidget(positions, 3, 0, 1, 3);
    layout->addWidget(m_intervals, 3, 0);

    // --- direction and crossing -----------------------------------------------------
    auto* right = new QVBoxLayout;
    m_directionGroup = new QGroupBox(QStringLiteral("&Axis direction:"), this);
    m_directionGroup->setObjectName(QStringLiteral("rgDirection"));
    QStringList directionCaptions;
    // The choices depend on the axis. Captions and ids are both taken from this one list, so they
    // can't get out of step.
    const QList<int> directions = AxisDirectionChoices(axis);
    for (int code : directions)
        directionCaptions << QStringLiteral("&") + CompassName(code);
    m_direction = Radios(m_directionGroup, directionCaptions, directions, 2);
    m_crossGroup = new QGroupBox(QStringLiteral("&Y-axis crosses X-axis at:"), this);
    m_crossGroup->setObjectName(QStringLiteral("rgCross"));
    m_cross = Radios(m_crossGroup, {QStringLiteral("&Min"), QStringLiteral("&Max")}, {0, 1}, 2);
    right->addWidget(m_directionGroup);
    right->addWidget(m_crossGroup);
    right->addStretch();
    layout->addLayout(right, 3, 1);
    // An empty row at the bottom takes up spare height, so the groups above don't stretch when the
    // page grows.
    layout->setRowStretch(4, 1);

    // --- the axis' values -------------------------------------------------------------
    const bool zAxis = axis.IsZScaleAxis();
    // A continuous axis takes its limits as text, any other axis as a choice from its categories.
    // Together with zAxis this decides below what is shown and what can be changed.
    const bool continuous = axis.IsContinuous();
    m_gap->setEnabled(AxisGapEnabled(axis));
    m_gapLabel->setEnabled(m_gap->isEnabled());
    // Hidden groups are still filled below and still read by Values; hiding them just keeps the
    // user from changing them.
    m_labelGroup->setVisible(!zAxis);
    m_ticks->setVisible(!zAxis);
    m_intervals->setVisible(!zAxis);
    m_angle->setEnabled(!zAxis);
    m_angleLabel->setEnabled(!zAxis);
    m_defaultMin->setChecked(axis.GetDefaultMin());
    m_defaultMax->setChecked(axis.GetDefaultMax());
    m_minList->setVisible(!continuous);
    m_maxList->setVisible(!continuous);
    m_minEdit->setVisible(continuous);
    m_maxEdit->setVisible(continuous);
    // The mask or the key filter is set before the text, so the limits enter an edit that is
    // already prepared for dates or numbers.
    if (continuous) {
        if (axis.IsDateAxis())
            for (QLineEdit* edit : {m_minEdit, m_maxEdit})
                edit->setInputMask(DateEditMask());
        else
            for (QLineEdit* edit : {m_minEdit, m_maxEdit})
                FilterFloatKey(edit);
        m_minEdit->setText(AxisLimitText(axis, axis.GetMin()));
        m_maxEdit->setText(AxisLimitText(axis, axis.GetMax()));
    } else {
        AMxSeries* categories = axis.GetCategorySeries();
        const int count = axis.GetCategoryCount();
        QStringList lines;
        // Without a category series, or with a count of 0, both lists stay empty and UpdateEnabled
        // keeps them disabled.
        if (categories && count > 0)
            categories->GetLegendText(lines);
        m_minList->addItems(lines);
        m_maxList->addItems(lines);
        const bool any = !lines.isEmpty();
        if (any) {
            const double min = axis.GetMin();
            const double max = axis.GetMax();
            // An index outside the list falls back to the first entry for the minimum and to the
            // last one for the maximum; a maximum of 0 counts as outside too. With 12 lines a
            // maximum of 4 selects entry 4, while 0 or 12 selects entry 11.
            m_minList->setCurrentIndex(min >= 0 && min < lines.size() ? static_cast<int>(Round(min)) : 0);
            m_maxList->setCurrentIndex(max > 0 && max < lines.size() ? static_cast<int>(Round(max))
                                                                      : static_cast<int>(lines.size()) - 1);
        }
        // UpdateEnabled reads this property, so it must be set before the call below. On a
        // continuous axis it is never set and reads as false.
        m_minList->setProperty("hasCategories", any);
    }
    // UpdateEnabled also looks at whether this box is enabled, so on a logarithmic axis neither
    // the box nor the number of decimals can be changed.
    m_defaultDecimals->setEnabled(!axis.GetLogScale());
    m_defaultDecimals->setChecked(axis.GetDefaultDecimals());
    m_decimals->setValue(axis.GetDecimals());
    m_thousandSep->setChecked(axis.GetThousandSep());
    m_thousandSep->setEnabled(AxisThousandSepEnabled(axis));
    // A disabled group box disables its children too, whatever UpdateEnabled sets on them one by
    // one.
    m_intervals->setEnabled(!continuous);
    m_scaleCategories->setChecked(axis.GetScaleCategories());
    m_showValues->setChecked(axis.GetShowIntervalValues());
    m_showZeroes->setChecked(axis.GetShowZeroIntervalValues());
    Select(m_valuesPos, axis.GetIntervalValuesPos());
    // Where the box is disabled its check mark still counts: UpdateEnabled enables the two spin
    // boxes by the mark alone.
    m_defaultIntervals->setEnabled(continuous && !zAxis);
    m_defaultIntervals->setChecked(axis.GetDefaultIntervals());
    Select(m_majorAlign, axis.GetMajorTickAlign());
    Select(m_minorAlign, axis.GetMinorTickAlign());
    m_defaultLabel->setChecked(axis.GetDefaultLabel());
    m_label->setText(axis.GetLabelText());
    Select(m_labelPos, axis.GetLabelPos());
    m_crossGroup->setVisible(axis.IsScaleAxis());
    Select(m_cross, axis.GetCrossAtMax() ? 1 : 0);
    // If the axis has a direction that is not among the offered choices, no button is checked and
    // Values reports -1.
    Select(m_direction, axis.GetDirection());
    // The toggled signals are connected after this point, so the check marks loaded above have had
    // no effect on the other controls yet.
    UpdateEnabled();

    for (QCheckBox* box : {m_defaultMin, m_defaultMax, m_defaultIntervals, m_defaultDecimals, m_defaultLabel, m_showValues})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // The two handlers keep the minimum at or before the maximum by moving the other list along:
    // with limits 2 and 5, choosing 7 as minimum sets the maximum to 7. The activated signal comes
    // from user choices only, so the handlers don't set each other off.
    connect(m_minList, &QComboBox::activated, this, [this](int index) {
        if (m_maxList->currentIndex() < index)
            m_maxList->setCurrentIndex(index);
    });
    connect(m_maxList, &QComboBox::activated, this, [this](int index) {
        if (m_minList->currentIndex() > index)
            m_minList->setCurrentIndex(index);
    });
    // The call is virtual, so on a derived page the button runs that page's override.
    connect(more, &QPushButton::clicked, this, [this] { Guarded([this] { EditIntervalSeries(); }); });
}

// Works out the dependent states afresh from the check boxes, so it may be called at any time. A
// checked "default" box locks the value beside it but doesn't clear it, and unchecking brings the
// old entry back into use.
void TfrmChartAxis::UpdateEnabled()
{
    const bool categories = m_minList->property("hasCategories").toBool();
    m_minEdit->setEnabled(!m_defaultMin->isChecked());
    m_maxEdit->setEnabled(!m_defaultMax->isChecked());
    m_minList->setEnabled(categories && !m_defaultMin->isChecked());
    m_maxList->setEnabled(categories && !m_defaultMax->isChecked());
    // Values passes this state on as intervalSpinsEnabled, so it affects more than the look of the
    // page.
    const bool spins = !m_defaultIntervals->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_major, m_minor, m_majorLabel, m_minorLabel})
        control->setEnabled(spins);
    m_decimals->setEnabled(m_defaultDecimals->isEnabled() && !m_defaultDecimals->isChecked());
    m_label->setEnabled(!m_defaultLabel->isChecked());
    const bool values = m_showValues->isChecked();
    m_showZeroes->setEnabled(values);
    // The buttons are switched one by one because the page keeps their group, not the box around
    // them.
    for (QAbstractButton* button : m_valuesPos->buttons())
        button->setEnabled(values);
}

// Copies the controls without judging them. Limits are given both as list index and as text,
// whichever of the two the page shows, so the receiver has to pick by the kind of axis.
MxAxisPageValues TfrmChartAxis::Values() const
{
    MxAxisPageValues v;
    v.gap = m_gap->value();
    v.angle = m_angle->value();
    v.defaultMin = m_defaultMin->isChecked();
    v.defaultMax = m_defaultMax->isChecked();
    // An empty list gives -1, as on a continuous axis, where the lists are never filled.
    v.minIndex = m_minList->currentIndex();
    v.maxIndex = m_maxList->currentIndex();
    v.minText = m_minEdit->text();
    v.maxText = m_maxEdit->text();
    v.defaultDecimals = m_defaultDecimals->isChecked();
    v.decimals = m_decimals->value();
    v.thousandSep = m_thousandSep->isChecked();
    // isEnabled() is also false while a parent widget is disabled, so disabling the scale group or
    // the whole page would change what is reported here.
    v.intervalSpinsEnabled = m_major->isEnabled();
    v.majorCount = m_major->value();
    v.minorPerMajor = m_minor->value();
    v.defaultIntervalsEnabled = m_defaultIntervals->isEnabled();
    v.defaultIntervals = m_defaultIntervals->isChecked();
    v.scaleCategories = m_scaleCategories->isChecked();
    v.showIntervalValues = m_showValues->isChecked();
    v.showZeroIntervalValues = m_showZeroes->isChecked();
    // Ids 0 and 1 pass as they are; anything else becomes 2, including the -1 of a group with
    // nothing checked.
    v.intervalValuesPos = m_valuesPos->checkedId() == 0 ? 0 : m_valuesPos->checkedId() == 1 ? 1 : 2;
    v.majorTickLength = m_tickLength->value();
    // With no button checked the id is -1, which turns into 0, the "Outside" code.
    v.majorTickAlign = std::max(0, m_majorAlign->checkedId());
    v.minorTickAlign = std::max(0, m_minorAlign->checkedId());
    v.defaultLabel = m_defaultLabel->isChecked();
    v.labelText = m_label->text();
    v.labelPos = m_labelPos->checkedId() == AxisLabelPos::Min   ? AxisLabelPos::Min
                 : m_labelPos->checkedId() == AxisLabelPos::Max ? AxisLabelPos::Max
                                                                : AxisLabelPos::Center;
    v.crossIndex = m_cross->checkedId() == 1 ? 1 : 0;
    // There is no fallback here, unlike in the groups above: -1 goes on to the receiver when
    // nothing is checked.
    v.direction = m_direction->checkedId();
    return v;
}

void TfrmChartAxis::Check()
{
    CheckAxisPage(Values(), m_axis);
}

// Reads the controls again instead of reusing what Check saw, so edits made between the two calls
// are included.
void TfrmChartAxis::Apply()
{
    ApplyAxisPage(Values(), m_axis);
}
