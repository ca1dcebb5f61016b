/*
 * Edits how a report axis groups its records: field, date or time format, intervals and font. The
 * constructor loads the axis into the controls and into working copies of the font and the user
 * intervals. User changes that affect other controls lead to Refresh, which passes the switches to
 * AxisPageControls and shows the answer. The interval list is changed through a popup menu, whose
 * commands reach the page by TAxisPageTarget, and each row is edited in a small dialog frame.
 * Apply validates first, then writes everything to the axis and has the analysis recalculated.
 */
#include "analyses/ui/AxisFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/text/DateTime.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"
#include "core/ui/ModalDialogs.h"
#include "analyses/ui/AnalysisPageControls.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "queries/FieldRanges.h"

namespace {

QLineEdit* AxisEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

// --- TfrmUserIntervalFrame ---------------------------------------------------------

TfrmUserIntervalFrame::TfrmUserIntervalFrame(QWidget* parent, MxUserInterval& interval)
    : QWidget(parent), m_interval(interval)
{
    // The frame edits the interval it is given by reference, so that interval must outlive it.
    // Nothing is written to it before Apply.
    setObjectName(QStringLiteral("frmUserIntervalFrame"));
    auto* layout = new QGridLayout(this);
    m_label = AxisEdit(this, "ebLabel");
    m_from = AxisEdit(this, "ebFrom");
    m_to = AxisEdit(this, "ebTo");
    const QString captions[3] = {QStringLiteral("&Label:"), QStringLiteral("&From:"), QStringLiteral("&To:")};
    QLineEdit* edits[3] = {m_label, m_from, m_to};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setBuddy(edits[i]);
        layout->addWidget(label, i, 0);
        layout->addWidget(edits[i], i, 1);
    }
    layout->setRowStretch(3, 1);
    m_label->setText(interval.Label);
    m_from->setText(interval.From);
    m_to->setText(interval.To);
    // Only the first two edits are filtered. Enter in the last one is left to take its normal
    // course, such as pressing the default button of a dialog.
    m_label->installEventFilter(this);
    m_from->installEventFilter(this);
    // Focus given to the frame as a whole lands in the label edit.
    setFocusProxy(m_label);
    m_label->setFocus();
}

// Enter works as "next field": from the label to From, and from From to To. Returning true
// swallows the key, which would otherwise go on to the dialog and could close it after the first
// field.
bool TfrmUserIntervalFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == m_label ? m_from : m_to)->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The texts are taken over as typed, without a check or conversion. They stay in the form the list
// shows, and the axis page turns them into the stored form in its own Apply.
void TfrmUserIntervalFrame::Apply()
{
    m_interval.Label = m_label->text();
    m_interval.From = m_from->text();
    m_interval.To = m_to->text();
}

// --- TAxisPageTarget -----------------------------------------------------------------

TAxisPageTarget::TAxisPageTarget(TfrmAxis* page) : TActionTargetBase(page), m_page(page) {}

void TAxisPageTarget::GetActionIds(QList<int>& ids)
{
    ids << CommandId::Delete << CommandId::Edit << CommandId::Add;
}

// Delete and Edit depend on a selected row, while Add is open even when the list is empty.
void TAxisPageTarget::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    Q_UNUSED(ToChildren);
    Handled = true;
    switch (action.Id()) {
    case CommandId::Delete:
    case CommandId::Edit: action.SetEnabled(m_page->CanEditRow()); break;
    case CommandId::Add: action.SetEnabled(true); break;
    default: break;
    }
}

// The row methods test the selection again themselves, so a Delete or Edit that arrives without a
// selected row does nothing.
void TAxisPageTarget::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    Q_UNUSED(ToChildren);
    Handled = true;
    switch (action.Id()) {
    case CommandId::Delete: m_page->DeleteRow(); break;
    case CommandId::Edit: m_page->EditRow(); break;
    case CommandId::Add: m_page->AddRow(); break;
    default: break;
    }
}

// --- TfrmAxis ------------------------------------------------------------------------------

TfrmAxis::TfrmAxis(QWidget* parent, MxAxisInfo& axis) : QWidget(parent), m_axis(axis)
{
    setObjectName(QStringLiteral("frmAxis"));
    SetFrameHelpContext(this, kHelpContext);
    m_target = new TAxisPageTarget(this);
    const MxAxisGrouping& g = axis.Grouping();
    auto* layout = new QGridLayout(this);

    // --- field and formats ---------------------------------------------------
    m_fieldGroup = new QComboBox(this);
    m_fieldGroup->setObjectName(QStringLiteral("cbFieldGroup"));
    auto* fieldLabel = new QLabel(QStringLiteral("&Group by:"), this);
    fieldLabel->setBuddy(m_fieldGroup);
    m_dateFormat = new QComboBox(this);
    m_dateFormat->setObjectName(QStringLiteral("cbDateFormat"));
    m_timeFormat = new QComboBox(this);
    m_timeFormat->setObjectName(QStringLiteral("CbTimeFormat"));
    m_dateLabel = new QLabel(QStringLiteral("Date format"), this);
    m_dateLabel->setObjectName(QStringLiteral("lblDateFormat"));
    m_dateLabel->setBuddy(m_dateFormat);
    m_excludeUnknown = NamedControl<QCheckBox>(this, QStringLiteral("&Exclude unknown values"), "chkExcludeUnknown");
    m_excludeUnknown->setToolTip(QStringLiteral(
        "Excludes records with unknown values(field values = 'empty') as defined in data table/column/properties. "
        "Not enabled if the field is sample separator"));
    m_condensed = NamedControl<QCheckBox>(this, QStringLiteral("&Condensed"), "chkCondensed");
    layout->addWidget(fieldLabel, 0, 0);
    layout->addWidget(m_fieldGroup, 0, 1);
    layout->addWidget(m_condensed, 0, 2);
    layout->addWidget(m_dateLabel, 1, 0);
    layout->addWidget(m_dateFormat, 1, 1);
    // Both format combos sit in the same grid cell. Refresh shows one and hides the other, so they
    // must never be visible together.
    layout->addWidget(m_timeFormat, 1, 1);
    layout->addWidget(m_excludeUnknown, 2, 1, 1, 2);

    // --- intervals ---------------------------------------------------------------
    m_interval = NamedControl<QGroupBox>(this, QStringLiteral("Group &Interval:"), "gbInterval");
    auto* grid = new QGridLayout(m_interval);
    m_none = NamedControl<QRadioButton>(m_interval, QStringLiteral("&None"), "rbNone");
    m_fixed = NamedControl<QRadioButton>(m_interval, QStringLiteral("&Fixed:"), "rbFixed");
    m_fixedInterval = AxisEdit(m_interval, "ebFixedInterval");
    m_resolution = new QLabel(QStringLiteral(" divided by 10 ^ power of"), m_interval);
    m_resolution->setObjectName(QStringLiteral("Lblresolution"));
    m_step10 = AxisEdit(m_interval, "EbStep10");
    FilterIntegerKey(m_fixedInterval);
    FilterIntegerKey(m_step10);
    m_emptyIntervals = NamedControl<QCheckBox>(m_interval, QStringLiteral("&Show empty intervals in range"),
                                              "chkEmptyIntervals");
    m_logBins = NamedControl<QCheckBox>(m_interval, QStringLiteral("L&ogarithmic intervals"), "ChkLogbins");
    // Radio buttons exclude each other within one parent. The logarithm base and the "List by"
    // choice therefore get group boxes of their own; placed directly in m_interval they would
    // switch off None, Fixed or User defined.
    m_logTransform = NamedControl<QGroupBox>(m_interval, QString(), "rgLogTransform");
    auto* logLayout = new QHBoxLayout(m_logTransform);
    m_logE = NamedControl<QRadioButton>(m_logTransform, QStringLiteral("&Log e (ln)"), "rbLogE");
    m_log10 = NamedControl<QRadioButton>(m_logTransform, QStringLiteral("Base &10"), "rbLog10");
    logLayout->addWidget(m_logE);
    logLayout->addWidget(m_log10);
    m_listBy = NamedControl<QGroupBox>(m_interval, QStringLiteral("&List by:"), "rgListByInterval");
    auto* listByLayout = new QHBoxLayout(m_listBy);
    m_lowerLimit = NamedControl<QRadioButton>(m_listBy, QStringLiteral("&Lower interval limit"), "rbLowerLimit");
    m_range = NamedControl<QRadioButton>(m_listBy, QStringLiteral("I&nterval range"), "rbIntervalRange");
    listByLayout->addWidget(m_lowerLimit);
    listByLayout->addWidget(m_range);
    m_user = NamedControl<QRadioButton>(m_interval, QStringLiteral("&User defined:"), "rbUserdefined");
    m_list = new QTreeWidget(m_interval);
    m_list->setObjectName(QStringLiteral("lvUserdefined"));
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({QStringLiteral("Label"), QStringLiteral("From"), QStringLiteral("To")});
    m_list->setColumnWidth(0, 190);
    m_list->setColumnWidth(1, 93);
    m_list->setColumnWidth(2, 93);
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMinimumHeight(90);
    m_makeRestGroup = NamedControl<QCheckBox>(m_interval, QStringLiteral("&Make rest group"), "chkMakeRestgroup");
    auto* fixedRow = new QHBoxLayout;
    fixedRow->addWidget(m_fixedInterval);
    fixedRow->addWidget(m_resolution);
    fixedRow->addWidget(m_step10);
    grid->addWidget(m_none, 0, 0);
    grid->addWidget(m_fixed, 1, 0);
    grid->addLayout(fixedRow, 1, 1);
    grid->addWidget(m_emptyIntervals, 2, 1);
    grid->addWidget(m_logBins, 3, 1);
    grid->addWidget(m_logTransform, 4, 1);
    grid->addWidget(m_listBy, 5, 1);
    grid->addWidget(m_user, 6, 0);
    grid->addWidget(m_list, 7, 0, 1, 2);
    grid->addWidget(m_makeRestGroup, 8, 0, 1, 2);
    layout->addWidget(m_interval, 3, 0, 1, 3);

    // --- display ---------------------------------------------------------------------
    auto* display = NamedControl<QGroupBox>(this, QStringLiteral("Display:"), "gbDisplay");
    auto* displayLayout = new QHBoxLayout(display);
    m_showCode = NamedControl<QCheckBox>(display, QStringLiteral("&Show code"), "chkShowCode");
    auto* fontButton = NamedControl<QPushButton>(display, QStringLiteral("Font..."), "btnFont");
    // An auto-default button in a dialog reacts to Enter, so without this Enter in an edit could
    // open the font dialog.
    fontButton->setAutoDefault(false);
    displayLayout->addWidget(m_showCode);
    displayLayout->addStretch();
    displayLayout->addWidget(fontButton);
    layout->addWidget(display, 4, 0, 1, 3);
    layout->setRowStretch(5, 1);

    // --- the axis ------------------------------------------------------------------------
    m_font = axis.GetFont();
    // A working copy: the font dialog changes m_font, and the axis gets it back only in Apply.
    m_showCode->setChecked(g.ShowCode);
    m_condensed->setChecked(g.Condensed);
    m_excludeUnknown->setChecked(g.ExcludeUnknown);
    m_makeRestGroup->setChecked(g.MakeRestGroup);

    MxCatchAnalysis* analysis = axis.Analysis();
    IMxDBTable* table = analysis ? analysis->GetDataTable() : nullptr;
    TDataSourceTable* source = analysis ? analysis->GetDataSource() : nullptr;
    // The item data is -1 for no grouping, 0 for the sample and the column id for a table column.
    // Apply tells the three cases apart by these values.
    m_fieldGroup->addItem(QStringLiteral("NA"), -1);
    m_fieldGroup->addItem(QStringLiteral("Sample"), 0);
    if (table && source) {
        for (int i = 0; i < table->GetColumnCount(); ++i) {
            const int id = table->GetColumnIdAt(i);
            m_fieldGroup->addItem(source->SampleLabel(id, true), id);
        }
    }
    // Items stand in field order after "NA", so a field number is one less than its item position:
    // -1 gives item 0 (NA), 0 gives item 1 (Sample) and 3 gives item 4, the third column. Without
    // a table only two items exist, so a field number of 1 or more is out of range.
    const int item = g.GroupField + 1;
    if (item < 0 || item >= m_fieldGroup->count()) {
        // A field the Data table no longer has: the axis is no longer grouped.
        m_fieldGroup->setCurrentIndex(0);
        // This is written to the axis as the page opens and does not wait for Apply. The field
        // ranges are reset along with it.
        axis.SetGroupField(-1);
        if (AMxFieldRanges* ranges = analysis ? analysis->GetFieldRanges() : nullptr)
            ranges->Reset();
    } else {
        m_fieldGroup->setCurrentIndex(item);
    }

    const LocaleSettings& locale = LocaleSettings::current();
    // The parts are added in order from 0, so the item index equals the part number. Loading,
    // Refresh and Apply all use the index as the value, and a sorted or shortened list would break
    // them.
    for (int part = 0; part <= 8; ++part) {
        QString name = DatePartName(part);
        if (part == 0)
            name += QStringLiteral(" (") + PaddedShortDateFormat() + QStringLiteral(")");
        m_dateFormat->addItem(name, part);
    }
    for (int part = 0; part <= 5; ++part) {
        // The same holds here: index and part number agree. Parts 0 and 5 show the long time
        // format of the locale, part 4 the short one.
        QString name = TimePartName(part);
        if (part == 0 || part == 5)
            name += QStringLiteral(" (") + locale.longTimeFormat + QStringLiteral(")");
        else if (part == 4)
            name += QStringLiteral(" (") + locale.shortTimeFormat + QStringLiteral(")");
        m_timeFormat->addItem(name, part);
    }
    // m_field must be set before the date test for the user intervals below and before the first
    // Refresh, which both read it.
    m_field = AxisFieldInfo(axis, m_fieldGroup->currentData().toInt());
    m_dateFormat->setCurrentIndex(g.TimeInterval);
    m_timeFormat->setCurrentIndex(g.TimeType);

    switch (g.IntervalKind) {
    case MxIntervalKind::Fixed: m_fixed->setChecked(true); break;
    case MxIntervalKind::User: m_user->setChecked(true); break;
    default: m_none->setChecked(true); break;
    }
    m_fixedInterval->setText(QString::number(g.FixedInterval));
    m_step10->setText(QString::number(g.IntervalPower));

    // Taken from the field and the stored format rather than from DatesShown, because that asks
    // whether the date combo is enabled, and Refresh has not settled this yet.
    const bool dates = UserIntervalsAreDates(m_field.Date == MxAxisFieldInfo::DateField, g.TimeInterval);
    // The page works on copies with their limits turned into the shown text. Rows and m_intervals
    // grow together here, and the row index is the only link between them, so both must keep the
    // same order and length.
    for (const MxUserInterval& interval : g.UserIntervals) {
        auto copy = std::make_unique<MxUserInterval>();
        copy->Assign(interval);
        copy->From = UserIntervalShownText(copy->From, dates);
        copy->To = UserIntervalShownText(copy->To, dates);
        ShowRow(m_list->topLevelItemCount(), *copy);
        m_intervals.push_back(std::move(copy));
    }

    m_emptyIntervals->setChecked(g.ShowEmptyIntervals);
    // Logarithmic intervals cannot show empty ones: switched off at once.
    if (g.ShowEmptyIntervals)
        axis.SetLnBins(false);
    // Read after the switch-off above, so the box starts cleared when empty intervals are shown.
    m_logBins->setChecked(axis.GetLnBins());
    (axis.GetUseLog10() ? m_log10 : m_logE)->setChecked(true);
    (axis.GetNameByLowInt() ? m_lowerLimit : m_range)->setChecked(true);
    // Refresh returns at once while this flag is set, so it must be cleared before the first call.
    m_loading = false;
    Refresh();

    // The signals are connected last, so filling the controls does not run the handlers. The
    // combos use activated, which fires for a choice by the user and not for setCurrentIndex.
    connect(m_fieldGroup, &QComboBox::activated, this, [this] { Guarded([this] { FieldChosen(); }); });
    for (QComboBox* box : {m_dateFormat, m_timeFormat})
        connect(box, &QComboBox::activated, this, [this] { Refresh(); });
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_condensed, m_none, m_fixed, m_user, m_emptyIntervals, m_logBins})
        connect(button, &QAbstractButton::toggled, this, [this] { Refresh(); });
    connect(fontButton, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFont(); }); });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) {
                // A scroll area reports the point in viewport coordinates, so the viewport has to
                // map it. Mapping by the list itself would shift the menu by the header and frame.
                Guarded([this, point] { ShowPopup(m_list->viewport()->mapToGlobal(point)); });
            });
}

TfrmAxis::~TfrmAxis() = default;

// The field information is replaced before Refresh, which bases its rules on it. A date field also
// sets the power of ten to 0; for other fields the typed power stays.
void TfrmAxis::FieldChosen()
{
    m_field = AxisFieldInfo(m_axis, m_fieldGroup->currentData().toInt());
    if (m_field.Date == MxAxisFieldInfo::DateField)
        m_step10->setText(QStringLiteral("0"));
    Refresh();
}

// Collects the switches, has AxisPageControls decide and copies the result to the controls. The
// rules live in that function, so a new dependency between controls belongs there. The flag stops
// recursion: setChecked below emits toggled, which is connected to this method.
void TfrmAxis::Refresh()
{
    if (m_loading)
        return;
    m_loading = true;
    MxAxisPageSwitches s;
    s.Condensed = m_condensed->isChecked();
    s.ExcludeUnknown = m_excludeUnknown->isChecked();
    s.ShowCode = m_showCode->isChecked();
    s.Interval = m_fixed->isChecked()  ? MxIntervalKind::Fixed
                 : m_user->isChecked() ? MxIntervalKind::User
                                       : MxIntervalKind::None;
    s.EmptyIntervals = m_emptyIntervals->isChecked();
    s.LogBins = m_logBins->isChecked();
    s.DateFormat = m_dateFormat->currentIndex();
    s.TimeFormat = m_timeFormat->currentIndex();
    const MxAxisPageControls c = AxisPageControls(m_field, s);
    m_dateLabel->setEnabled(c.DateLabelEnabled);
    m_dateLabel->setText(c.DateLabelCaption);
    m_dateFormat->setEnabled(c.DateFormatEnabled);
    m_dateFormat->setVisible(!c.TimeFormatShown);
    m_timeFormat->setEnabled(c.TimeFormatShown);
    m_timeFormat->setVisible(c.TimeFormatShown);
    // The shortcut and label must lead to whichever combo is visible.
    m_dateLabel->setBuddy(c.TimeFormatShown ? m_timeFormat : m_dateFormat);
    m_condensed->setEnabled(c.CondensedEnabled);
    m_condensed->setChecked(c.Checked.Condensed);
    m_excludeUnknown->setEnabled(c.ExcludeUnknownEnabled);
    m_excludeUnknown->setChecked(c.Checked.ExcludeUnknown);
    m_showCode->setEnabled(c.ShowCodeEnabled);
    m_showCode->setChecked(c.Checked.ShowCode);
    m_interval->setEnabled(c.IntervalGroupEnabled);
    m_interval->setTitle(c.IntervalGroupCaption);
    m_fixed->setEnabled(c.FixedEnabled);
    // The rules can only push the choice back to None here, for example when Fixed is not possible
    // for the field. Checking None clears the other two buttons; a result of Fixed or User leaves
    // the buttons as they are.
    if (c.Checked.Interval == MxIntervalKind::None)
        m_none->setChecked(true);
    m_fixedInterval->setEnabled(c.FixedEditEnabled);
    m_step10->setEnabled(c.StepEnabled);
    m_resolution->setEnabled(c.StepEnabled);
    m_emptyIntervals->setEnabled(c.EmptyIntervalsEnabled);
    m_logBins->setEnabled(c.LogBinsEnabled);
    m_logBins->setChecked(c.Checked.LogBins);
    m_logTransform->setEnabled(c.LogTransformEnabled);
    m_listBy->setEnabled(c.ListByEnabled);
    m_list->setEnabled(c.UserListEnabled);
    m_makeRestGroup->setEnabled(c.UserListEnabled);
    m_loading = false;
}

// Relies on the enabled state that Refresh gave the date combo, so it is meaningful only after a
// Refresh for the current field.
bool TfrmAxis::DatesShown() const
{
    return UserIntervalsAreDates(m_dateFormat->isEnabled(), m_dateFormat->currentIndex());
}

// Updates the row if it exists and otherwise appends one: an item constructed with the tree as its
// parent adds itself at the end. Callers that add a row pass the current row count.
void TfrmAxis::ShowRow(int row, const MxUserInterval& interval)
{
    QTreeWidgetItem* item = row < m_list->topLevelItemCount() ? m_list->topLevelItem(row)
                                                              : new QTreeWidgetItem(m_list);
    item->setText(0, interval.Label);
    item->setText(1, interval.From);
    item->setText(2, interval.To);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

// A tree can have a current item that is not selected, so both are asked for. This keeps the
// commands from acting on a row the user does not see marked.
bool TfrmAxis::CanEditRow() const
{
    return m_list->currentItem() != nullptr && m_list->currentItem()->isSelected();
}

// The row is looked up before the item is taken out, since it has no index afterwards. Taking an
// item hands its ownership to the caller, hence the delete. The interval at the same index goes
// too, which keeps list and vector in step.
void TfrmAxis::DeleteRow()
{
    if (!CanEditRow())
        return;
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    delete m_list->takeTopLevelItem(row);
    m_intervals.erase(m_intervals.begin() + row);
}

// The working copy is edited in place, so the row's interval keeps its index and only its texts
// change.
void TfrmAxis::EditRow()
{
    if (!CanEditRow())
        return;
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    EditUserInterval(*m_intervals[static_cast<size_t>(row)], row);
}

// The row passed is one past the last. With three rows it is 3: ShowRow appends the item at index
// 3, and push_back then puts the interval at index 3 as well.
void TfrmAxis::AddRow()
{
    auto interval = std::make_unique<MxUserInterval>();
    // A new interval the dialog does not confirm is dropped.
    if (EditUserInterval(*interval, m_list->topLevelItemCount()))
        m_intervals.push_back(std::move(interval));
}

// Returns whether the dialog was confirmed. The row is redrawn only then, and a new row appears in
// the list only then, so a cancelled Add leaves no item without an interval.
bool TfrmAxis::EditUserInterval(MxUserInterval& interval, int row)
{
    auto* frame = new TfrmUserIntervalFrame(nullptr, interval);
    if (!ShowProperties(this, true, frame, QStringLiteral("User interval"), false, false))
        return false;
    ShowRow(row, interval);
    return true;
}

// The menu comes from the action manager of the node's owner. Where there is no owner or no
// manager, no menu opens.
void TfrmAxis::ShowPopup(const QPoint& globalPoint)
{
    IVisibleNodeOwner* owner = m_axis.GetNodeOwner();
    if (IActionManager* actions = owner ? owner->GetActionManager() : nullptr)
        actions->ShowPopup(globalPoint, m_target, false);
}

void TfrmAxis::ChooseFont()
{
    ChooseFontCopy(this, m_font);
}

// Reads the interval kind and steps without changing the axis, and throws when a value cannot be
// used. Check and Apply share it, so they refuse the same input.
TfrmAxis::Steps TfrmAxis::CheckedSteps() const
{
    const MxIntervalKind kind = m_fixed->isChecked()  ? MxIntervalKind::Fixed
                                : m_user->isChecked() ? MxIntervalKind::User
                                                      : MxIntervalKind::None;
    Steps steps{kind, StrToIntOrZero(m_fixedInterval->text()), m_axis.GetIntervalPower()};
    // The limit of 1 counts only for the Fixed kind: a step of 0 is refused there, but passes with
    // None or User defined and is stored. Focus moves to the edit before the throw, so the user
    // lands on the value to correct.
    if (kind == MxIntervalKind::Fixed && steps.FixedInterval < 1) {
        m_fixedInterval->setFocus();
        throw MxException(FixedStepMessage());
    }
    // The power of ten of the step counts while it can be edited; a text
    // that is no integer then is refused, never read as 0.
    bool typed = false;
    // With the edit disabled, a readable text such as " 2 " still gives power 2, while an
    // unreadable one keeps the power the axis already has, set as the starting value above.
    const int power = m_step10->text().trimmed().toInt(&typed);
    if (m_step10->isEnabled())
        steps.Power = EditInteger(m_step10);
    else if (typed)
        steps.Power = power;
    return steps;
}

// Only the exception matters here; the values are read again in Apply.
void TfrmAxis::Check()
{
    CheckedSteps();
}

void TfrmAxis::Apply()
{
    // Everything is read and checked before the axis changes.
    const auto [kind, fixedInterval, power] = CheckedSteps();
    const int groupValue = m_fieldGroup->currentData().toInt();
    // Asked before the setters run, so the whole conversion below rests on one answer.
    const bool dates = DatesShown();
    // The stored texts are made in fresh copies. m_intervals keeps the shown form, so the list
    // stays right and a second Apply does not convert twice.
    std::vector<MxUserInterval> intervals;
    for (const auto& interval : m_intervals) {
        MxUserInterval copy;
        copy.Assign(*interval);
        copy.From = UserIntervalStoredText(copy.From, dates);
        copy.To = UserIntervalStoredText(copy.To, dates);
        intervals.push_back(std::move(copy));
    }

    m_axis.GetFont() = m_font;
    m_axis.SetTimeInterval(m_dateFormat->currentIndex());
    m_axis.SetTimeType(m_timeFormat->currentIndex());
    m_axis.SetGroupField(groupValue);
    // Values above 0 are column ids, not field numbers. The id is stored as the group id, and the
    // group field set just before is then replaced by the column's field number, the form the
    // constructor expects when it picks the item. Without a table it becomes 0, the sample. The
    // values -1 and 0 need no translation.
    if (groupValue > 0) {
        m_axis.SetGroupId(groupValue);
        IMxDBTable* table = m_axis.Analysis() ? m_axis.Analysis()->GetDataTable() : nullptr;
        m_axis.SetGroupField(table ? table->FieldNoOfColumnId(m_axis.GetGroupId()) : 0);
    }
    m_axis.SetIntervalKind(kind);
    m_axis.SetFixedInterval(fixedInterval);
    m_axis.SetIntervalPower(power);
    m_axis.SetUserIntervals(intervals);
    m_axis.SetShowCode(m_showCode->isChecked());
    m_axis.SetCondensed(m_condensed->isChecked());
    m_axis.SetExcludeUnknown(m_excludeUnknown->isChecked());
    m_axis.SetMakeRestGroup(m_makeRestGroup->isChecked());
    m_axis.SetShowEmptyIntervals(m_emptyIntervals->isChecked());
    m_axis.SetLnBins(m_logBins->isChecked());
    m_axis.SetUseLog10(m_log10->isChecked());
    m_axis.SetNameByLowInt(m_lowerLimit->isChecked());
    // Done once, after the last setter, so the analysis recalculates from the complete new
    // grouping. An axis without an analysis just keeps its settings.
    if (MxCatchAnalysis* analysis = m_axis.Analysis())
        analysis->ClearAndRecalculate();
}
