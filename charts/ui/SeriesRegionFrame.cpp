/*
 * Builds the editor for one series region and converts its bounds between stored doubles and what
 * the user sees: category labels, dates or numbers. The constructor picks the x controls from the
 * series' x axis, and from then on a null or set m_xFromList tells ReadBounds which kind the page
 * has. MakeBoundEdit records the stored value and the text shown for it, and BoundValue compares
 * against that text to decide whether to parse. Apply reads the bounds first and writes the region
 * afterwards. EditSeriesRegion wraps the page in a dialog for other pages.
 */
#include "charts/ui/SeriesRegionFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "charts/axes/ChartAxis.h"
#include "charts/base/ChartInterfaces.h"
#include "charts/trends/SeriesRegion.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"
#include "core/store/EntryGridItems.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// Category lists show this many rows when they drop down.
constexpr int kListRows = 30;

// The list position a category bound stands for; -1 when it is none.
int CategoryIndex(double bound, int count)
{
    // The negated test also turns away NaN, for which both comparisons are false. Huge and
    // infinite bounds stop here as well, before rounding and the cast to int.
    if (!(bound > -1e9 && bound < 1e9))
        return -1;
    const auto index = Round(bound);
    // With 5 categories the positions run from 0 to 4, so a bound of 4 gives 4, while 5 or -1
    // gives -1.
    return index >= 0 && index <= count - 1 ? static_cast<int>(index) : -1;
}

}  // namespace

QString RegionBoundText(double value)
{
    return FormatFloatSep(LocaleSettings::current().decimalSeparator, -1, 1, value);
}

TfrmSeriesRegion::TfrmSeriesRegion(QWidget* parent, bool fromTrendPage, AMxSeriesRegion& region)
    : QWidget(parent), m_region(region)
{
    setObjectName(QStringLiteral("frmSeriesRegion"));
    SetFrameHelpContext(this, fromTrendPage ? kTrendPageHelp : kSeriesPageHelp);
    auto* layout = new QVBoxLayout(this);

    auto* side = new QGroupBox(QStringLiteral("&Select inside/outside region:"), this);
    side->setObjectName(QStringLiteral("rgSelectInside"));
    side->setToolTip(QStringLiteral("Choose to include (inside) or exclude (outside) the selected region"));
    auto* sideLayout = new QVBoxLayout(side);
    // The two buttons share one parent, which makes Qt treat them as exclusive; Apply therefore
    // needs to look at m_inside only.
    m_inside = new QRadioButton(QStringLiteral("&Select inside defined range [--]"), side);
    m_outside = new QRadioButton(QStringLiteral("&Select outside defined range  --> <--"), side);
    m_inside->setObjectName(QStringLiteral("rbInside"));
    m_outside->setObjectName(QStringLiteral("rbOutside"));
    sideLayout->addWidget(m_inside);
    sideLayout->addWidget(m_outside);
    (region.GetSelectInside() ? m_inside : m_outside)->setChecked(true);
    layout->addWidget(side);

    const IMxMetaSeriesPlane* plane = region.GetMetaSeries();
    const IMxAxisScale* xAxis = SeriesXAxis(plane);
    const IMxAxisScale* yAxis = SeriesYAxis(plane);

    auto* xGroup = new QGroupBox(QStringLiteral("X Range:"), this);
    xGroup->setObjectName(QStringLiteral("gbXRange"));
    xGroup->setToolTip(QStringLiteral("Define horizontal range (x-values)"));
    auto* xLayout = new QHBoxLayout(xGroup);
    // A series without an x axis takes the other branch and gets plain edits.
    if (xAxis && !xAxis->IsContinuous()) {
        m_xFromList = new QComboBox(xGroup);
        m_xToList = new QComboBox(xGroup);
        m_xFromList->setObjectName(QStringLiteral("cbXFrom"));
        m_xToList->setObjectName(QStringLiteral("cbXTo"));
        const IMxCategorySeries* categories = xAxis->GetCategorySeries();
        // If the axis has no category series, or it is no AMxSeries, the count is 0. The lists are
        // then empty and disabled, which ReadBounds takes as "no x bounds".
        auto* series = dynamic_cast<const AMxSeries*>(categories);
        const int count = series ? series->GetCount() : 0;
        for (QComboBox* list : {m_xFromList, m_xToList}) {
            list->setMaxVisibleItems(kListRows);
            for (int i = 0; i < count; ++i)
                list->addItem(series->GetCategoryLabel(i));
            list->setEnabled(count > 0);
            xLayout->addWidget(list, 1);
        }
        // A bound that matches no category falls back to the end of its own side. With 5
        // categories, stored bounds of 7 and 9 select positions 0 and 4, the whole range.
        if (count > 0) {
            const int from = CategoryIndex(region.GetXFrom(), count);
            const int to = CategoryIndex(region.GetXTo(), count);
            m_xFromList->setCurrentIndex(from >= 0 ? from : 0);
            m_xToList->setCurrentIndex(to >= 0 ? to : count - 1);
        }
        // Connected after the lists are filled and set, so KeepOrdered does not run while the page
        // is being built.
        connect(m_xFromList, &QComboBox::currentIndexChanged, this, [this] { KeepOrdered(true); });
        connect(m_xToList, &QComboBox::currentIndexChanged, this, [this] { KeepOrdered(false); });
    } else {
        const bool date = IsDateScale(xAxis);
        m_xFrom = MakeBoundEdit(xGroup, QStringLiteral("ebXFrom"), region.GetXFrom(), date);
        m_xTo = MakeBoundEdit(xGroup, QStringLiteral("ebXTo"), region.GetXTo(), date);
        xLayout->addWidget(m_xFrom.edit, 1);
        xLayout->addWidget(new QLabel(QStringLiteral("-"), xGroup));
        xLayout->addWidget(m_xTo.edit, 1);
    }
    layout->addWidget(xGroup);

    auto* yGroup = new QGroupBox(QStringLiteral("Y Range:"), this);
    yGroup->setObjectName(QStringLiteral("gbYRange"));
    yGroup->setToolTip(QStringLiteral("Define vertical range (y-values)"));
    auto* yLayout = new QHBoxLayout(yGroup);
    const bool yDate = IsDateScale(yAxis);
    m_yFrom = MakeBoundEdit(yGroup, QStringLiteral("ebYFrom"), region.GetYFrom(), yDate);
    m_yTo = MakeBoundEdit(yGroup, QStringLiteral("ebYTo"), region.GetYTo(), yDate);
    yLayout->addWidget(m_yFrom.edit, 1);
    yLayout->addWidget(new QLabel(QStringLiteral("-"), yGroup));
    yLayout->addWidget(m_yTo.edit, 1);
    layout->addWidget(yGroup);
    layout->addStretch();
}

TfrmSeriesRegion::BoundEdit TfrmSeriesRegion::MakeBoundEdit(QWidget* parent, const QString& name,
                                                            double value, bool date)
{
    BoundEdit bound;
    bound.edit = new QLineEdit(parent);
    bound.edit->setObjectName(name);
    bound.stored = value;
    bound.date = date;
    if (date) {
        // The mask is in place before the text, so the date is laid out in it. A value that gives
        // no valid date is shown as empty text.
        bound.edit->setInputMask(TranslateEditMask(DateEditMask() + QStringLiteral(";1; ")).qtInputMask);
        const QDate shown = DateOfValue(DayNumberToDate(value));
        bound.edit->setText(shown.isValid() ? ShortDateText(DayNumberToDate(value)) : QString());
    } else {
        FilterDecimalMark(bound.edit);
        bound.edit->setText(RegionBoundText(value));
    }
    // Read back from the edit rather than kept from the string passed in, since an input mask can
    // add its separators to the text. BoundValue needs the exact text of an untouched edit.
    bound.shown = bound.edit->text();
    return bound;
}

// A stored 12.345 appears as 12.3; left alone it comes back as 12.345, while a typed 12.4 is
// parsed. The same test lets an untouched blank date keep its stored value instead of failing as a
// date.
double TfrmSeriesRegion::BoundValue(const BoundEdit& bound)
{
    // A bound shown rounded to one decimal keeps its stored value until
    // the user changes it.
    if (bound.edit->text() == bound.shown)
        return bound.stored;
    if (bound.date) {
        try {
            return DateToDayNumber(StrToDate(bound.edit->text()));
        } catch (const MxException&) {
            // The focus moves to the refused date before the exception goes on to the caller, so
            // the user lands on the field to correct.
            bound.edit->setFocus();
            throw;
        }
    }
    return EditFloat(bound.edit);
}

// The list the user changed wins and the other follows: choosing position 4 as the start with the
// end at 2 moves the end to 4. Signals are blocked so that this move does not call the method
// again.
void TfrmSeriesRegion::KeepOrdered(bool fromChanged)
{
    const QSignalBlocker fromBlocker(m_xFromList);
    const QSignalBlocker toBlocker(m_xToList);
    if (fromChanged && m_xToList->currentIndex() < m_xFromList->currentIndex())
        m_xToList->setCurrentIndex(m_xFromList->currentIndex());
    if (!fromChanged && m_xFromList->currentIndex() > m_xToList->currentIndex())
        m_xFromList->setCurrentIndex(m_xToList->currentIndex());
}

TfrmSeriesRegion::Bounds TfrmSeriesRegion::ReadBounds() const
{
    Bounds b;
    if (m_xFromList) {
        if (m_xFromList->isEnabled()) {
            // The bounds of a category axis are zero-based list positions stored as doubles, the
            // form CategoryIndex reads back.
            b.XFrom = m_xFromList->currentIndex();
            b.XTo = m_xToList->currentIndex();
        }
    } else {
        b.XFrom = BoundValue(m_xFrom);
        b.XTo = BoundValue(m_xTo);
    }
    b.YFrom = BoundValue(m_yFrom);
    b.YTo = BoundValue(m_yTo);
    return b;
}

// Run for the refusal only; the bounds it reads are dropped.
void TfrmSeriesRegion::Check()
{
    ReadBounds();
}

void TfrmSeriesRegion::Apply()
{
    // Every bound is read before the region changes.
    const Bounds b = ReadBounds();
    m_region.SetSelectInside(m_inside->isChecked());
    // The x bounds are either both present or both absent. When the lists were disabled, the
    // region keeps the x range it had.
    if (b.XFrom && b.XTo) {
        m_region.SetXFrom(*b.XFrom);
        m_region.SetXTo(*b.XTo);
    }
    m_region.SetYFrom(b.YFrom);
    m_region.SetYTo(b.YTo);
}

bool EditSeriesRegion(QWidget* owner, AMxSeriesRegion& region, bool fromTrendPage)
{
    // The page works directly on the region passed in, so a caller that wants to be able to cancel
    // later must pass its own copy.
    auto* frame = new TfrmSeriesRegion(nullptr, fromTrendPage, region);
    return ShowProperties(owner, true, frame, QStringLiteral("Select region"), false, false);
}
