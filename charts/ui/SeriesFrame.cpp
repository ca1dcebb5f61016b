/*
 * Builds a property page for one meta-series and moves its settings between the series and the
 * widgets. The constructor fills the widgets from the series and makes a private copy of its
 * selection region, which the region dialog then edits. Nothing reaches the series until Apply,
 * which first has ReadValues parse the numbers of the ticked boxes and then calls the setters.
 * FollowCheck ties the invert limit and the scale factor to their boxes, at opening and on each
 * toggle. Check runs the same parsing and stores nothing.
 */
#include "charts/ui/SeriesFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "charts/series/MetaSeries.h"
#include "charts/ui/SeriesRegionFrame.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// A group of the page: its box, with the note under its controls.
QGroupBox* NoteGroup(QWidget* parent, const QString& title, const QString& hint, const QString& note,
                     QBoxLayout*& controls)
{
    // The row handed back through controls sits inside the group's layout, so widgets later added
    // to it are reparented by Qt to the group, even when they were created with the page as
    // parent.
    auto* group = new QGroupBox(title, parent);
    group->setToolTip(hint);
    auto* layout = new QVBoxLayout(group);
    controls = new QHBoxLayout;
    layout->addLayout(controls);
    auto* text = new QLabel(note, group);
    text->setWordWrap(true);
    layout->addWidget(text);
    return group;
}

}  // namespace

TfrmSeries::TfrmSeries(QWidget* parent, AMxMetaSeries& series)
    : QWidget(parent),
      m_series(series),
      m_region(MxSeriesRegion::CreateCopy(*series.GetSelectionRegion(), &series))
{
    setObjectName(QStringLiteral("frmSeries"));
    setToolTip(QStringLiteral("Special series formats"));
    SetFrameHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);
    // Each NoteGroup call points this at the control row of the group it has just built, so a
    // group's widgets must be added before the next call.
    QBoxLayout* row = nullptr;

    layout->addWidget(NoteGroup(
        this, QStringLiteral("&Selection:"),
        QStringLiteral("Define a data region for special layout (colors, patterns etc) = 'Selected data' "
                       "element in graph layout "),
        QStringLiteral("Apply and define a region in the plot where the data values (either included or "
                       "excluded) will get a separate layout defined as 'Selected data' in the Series layout"),
        row));
    m_useRegion = new QCheckBox(QStringLiteral("&Apply selected data format"), this);
    m_useRegion->setObjectName(QStringLiteral("chkSelection"));
    m_useRegion->setToolTip(QStringLiteral("Check to apply conditional graph layout "));
    m_useRegion->setChecked(series.GetUseSelectionRegion());
    auto* rangeLabel = new QLabel(QStringLiteral("Select range"), this);
    rangeLabel->setToolTip(QStringLiteral(
        "Define a data region for special layout (colors, patterns etc) = 'Selected data' element in graph "
        "layout "));
    m_regionButton = new QPushButton(QStringLiteral("\u00B7\u00B7\u00B7"), this);
    m_regionButton->setObjectName(QStringLiteral("btnRegion"));
    m_regionButton->setToolTip(rangeLabel->toolTip());
    m_regionButton->setFixedWidth(32);
    row->addWidget(m_useRegion);
    row->addStretch();
    row->addWidget(rangeLabel);
    row->addWidget(m_regionButton);

    layout->addWidget(NoteGroup(this, QStringLiteral("&Invert colors"),
                                QStringLiteral("Invert colors below a constant factor"),
                                QStringLiteral("Apply and define a Y-value below which fill colors of bars "
                                               "and symbols will be inverted"),
                                row));
    m_applyInvert = new QCheckBox(QStringLiteral("&Apply invert colors"), this);
    m_applyInvert->setObjectName(QStringLiteral("chkInvert"));
    m_applyInvert->setToolTip(QStringLiteral("Check to apply color change below given limit"));
    m_invertLimit = new QLineEdit(this);
    m_invertLimit->setObjectName(QStringLiteral("ebInvertLimit"));
    m_invertLimit->setToolTip(QStringLiteral("Enter limit below which colors will be inverted"));
    FilterFloatKey(m_invertLimit);
    row->addWidget(m_applyInvert);
    row->addWidget(m_invertLimit, 1);

    layout->addWidget(NoteGroup(this, QStringLiteral("Scale by"),
                                QStringLiteral("Scale series values by a constant factor"),
                                QStringLiteral("Apply and define a constant scaling value to the series"), row));
    m_applyScale = new QCheckBox(QStringLiteral("&Apply scale factor"), this);
    m_applyScale->setObjectName(QStringLiteral("chkScale"));
    m_applyScale->setToolTip(QStringLiteral("Check to apply scaling"));
    m_scaleFactor = new QLineEdit(this);
    m_scaleFactor->setObjectName(QStringLiteral("ebScaleFactor"));
    m_scaleFactor->setToolTip(QStringLiteral("Enter factor to multiply series with"));
    FilterFloatKey(m_scaleFactor);
    row->addWidget(m_applyScale);
    row->addWidget(m_scaleFactor, 1);

    layout->addWidget(NoteGroup(this, QStringLiteral("Gap width"),
                                QStringLiteral("Define series specific gap width of bars"),
                                QStringLiteral("Define gap width of individual series in % - will be added to "
                                               "common gap width set on primary axis."),
                                row));
    const QString gapHint = QStringLiteral(
        "Use interval gap to make a distance between bars, error intervals, etc. on plot (= relative width "
        "of elements)");
    auto* gapLabel = new QLabel(QStringLiteral("Interval gap width (%):"), this);
    gapLabel->setToolTip(gapHint);
    m_gapWidth = NewSpinBox(this);
    m_gapWidth->setObjectName(QStringLiteral("seGapWidth"));
    m_gapWidth->setToolTip(gapHint);
    // The range comes before the value because a spin box clips a value to the range in force; a
    // stored 100 could be cut by a narrower one.
    m_gapWidth->setRange(0, 100);
    m_gapWidth->setValue(series.GetGapWidth());
    gapLabel->setBuddy(m_gapWidth);
    row->addWidget(gapLabel);
    row->addWidget(m_gapWidth);
    row->addStretch();
    layout->addStretch();

    // The boxes are set before their toggled signals are connected, and FollowCheck is then called
    // directly. Relying on the signal would miss an unticked box: setting false on a new check box
    // changes nothing and emits nothing.
    m_applyInvert->setChecked(series.GetApplyInvert());
    m_applyScale->setChecked(series.GetApplyScale());
    FollowCheck(m_applyInvert, m_invertLimit, series.GetInvertLimit());
    FollowCheck(m_applyScale, m_scaleFactor, series.GetScaleFactor());
    // The limit is fetched from the series at the time of the toggle. With 2.5 stored and 7 typed,
    // unticking blanks the edit and ticking again shows 2.5, not 7.
    connect(m_applyInvert, &QCheckBox::toggled, this,
            [this] { FollowCheck(m_applyInvert, m_invertLimit, m_series.GetInvertLimit()); });
    connect(m_applyScale, &QCheckBox::toggled, this,
            [this] { FollowCheck(m_applyScale, m_scaleFactor, m_series.GetScaleFactor()); });
    connect(m_regionButton, &QPushButton::clicked, this, [this] { Guarded([this] { EditRegion(); }); });
}

// The header only forward-declares MxSeriesRegion, and the unique_ptr needs the complete type to
// delete it, so the destructor is defined here.
TfrmSeries::~TfrmSeries() = default;

// An unticked box leaves its edit blank, which works only because ReadValues parses the edit of a
// ticked box alone.
void TfrmSeries::FollowCheck(QCheckBox* check, QLineEdit* edit, double stored)
{
    const bool on = check->isChecked();
    edit->setText(on ? GeneralFloatText(stored, LocaleSettings::current().decimalSeparator) : QString());
    edit->setEnabled(on);
}

// The dialog's result can be ignored: a confirmed edit has been written to the working copy, a
// cancelled one has not, and the series sees neither before Apply.
void TfrmSeries::EditRegion()
{
    EditSeriesRegion(this, *m_region, false);
}

TfrmSeries::Values TfrmSeries::ReadValues() const
{
    // Both numbers are read before the series changes: a refused one
    // leaves the series as it was.
    Values v;
    // An unticked box leaves its optional empty, so the blank edit is not parsed and Apply can
    // tell "no new number" from a typed zero.
    if (m_applyScale->isChecked())
        v.ScaleFactor = EditFloat(m_scaleFactor);
    if (m_applyInvert->isChecked())
        v.InvertLimit = EditFloat(m_invertLimit);
    return v;
}

// The values are dropped; the call matters for the refusal that parsing a bad number raises.
void TfrmSeries::Check()
{
    ReadValues();
}

void TfrmSeries::Apply()
{
    const Values v = ReadValues();
    m_series.SetUseSelectionRegion(m_useRegion->isChecked());
    // The working copy is assigned into the region object the series already holds, so that object
    // stays in place. This happens with the box unticked too, which keeps an edited range for
    // later use.
    m_series.GetSelectionRegion()->Assign(*m_region);
    m_series.SetGapWidth(m_gapWidth->value());
    m_series.SetApplyScale(m_applyScale->isChecked());
    // With the box unticked the series keeps its old factor. If 2.5 is stored and the box is
    // cleared, only the flag changes, and ticking it on a later visit brings 2.5 back.
    if (v.ScaleFactor)
        m_series.SetScaleFactor(*v.ScaleFactor);
    m_series.SetApplyInvert(m_applyInvert->isChecked());
    if (v.InvertLimit)
        m_series.SetInvertLimit(*v.InvertLimit);
}
