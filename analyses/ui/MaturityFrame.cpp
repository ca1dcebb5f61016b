/*
 * Edits the two percentage limits and the exclusion switch of an ogive's trend filter. The
 * constructor loads them from the trend, the check box decides whether the second limit is typed
 * or copied from the first, and Apply writes all three back. The page is built through a factory
 * registered for its page key, which finds the trend behind the selected series.
 */
#include "analyses/ui/MaturityFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "analyses/MaturityTrend.h"
#include "analyses/ui/PageHelpPanel.h"
#include "charts/series/MetaSeries.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/NodeWidgets.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

QString MaturityLimitText(double value)
{
    return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
}

}  // namespace

TfrmMaturity::TfrmMaturity(QWidget* parent, IMxMaturityTrend& trend) : QWidget(parent), m_trend(trend)
{
    setObjectName(QStringLiteral("frmMaturity"));
    SetFrameHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Trend filter"), this);
    auto* grid = new QGridLayout(group);
    m_useExclusion = new QCheckBox(QStringLiteral("Lower limit (%) for exclusion:"), group);
    m_useExclusion->setObjectName(QStringLiteral("cbUseExclusion"));
    m_exclusion = new QLineEdit(MaturityLimitText(trend.GetLowerExclusionMature()), group);
    m_exclusion->setObjectName(QStringLiteral("edExclusion"));
    m_outliers = new QLineEdit(MaturityLimitText(trend.GetLowerAscentMature()), group);
    m_outliers->setObjectName(QStringLiteral("edOutliers"));
    grid->addWidget(m_useExclusion, 0, 0);
    grid->addWidget(m_exclusion, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lower limit (%) for 'outliers':"), group), 1, 0);
    grid->addWidget(m_outliers, 1, 1);
    layout->addWidget(group);

    AddPageHelpPanel(this, layout, QStringLiteral(
        "Shortcut to configure the default trend filter used in 'Trend'.\r\n\r\n"
        "Set the lower exclusion limit (y-direction) above which to exclude points if subsequent lengths "
        "have a lower % mature value.Check off if you want to configure the trend filter in the "
        "x-direction, else this point will get the default value of lower limit. See Help"));

    FilterFloatKey(m_exclusion);
    FilterFloatKey(m_outliers);
    // Set before the signal is connected, so loading the state does not call the handler; the
    // UpdateEnabled call at the end of the constructor does that work instead.
    m_useExclusion->setChecked(trend.GetUseExclusion());
    connect(m_useExclusion, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // While the box is checked, each change of the exclusion text is copied at once: typing 50
    // puts 5 and then 50 into the outliers field. With the box unchecked the two texts are
    // independent.
    connect(m_exclusion, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_useExclusion->isChecked())
            m_outliers->setText(text);
    });
    UpdateEnabled();
}

void TfrmMaturity::UpdateEnabled()
{
    // Disabling only blocks typing; Check and Apply still read the field's text.
    m_outliers->setEnabled(!m_useExclusion->isChecked());
}

void TfrmMaturity::Check()
{
    EditFloat(m_exclusion);
    EditFloat(m_outliers);
}

void TfrmMaturity::Apply()
{
    // Both first: a bad text raises before anything is stored.
    const double exclusion = EditFloat(m_exclusion);
    const double outliers = EditFloat(m_outliers);
    m_trend.SetLowerExclusionMature(exclusion);
    // The limit labelled 'outliers' on the page is the trend's lower ascent limit, loaded in the
    // constructor through the matching getter.
    m_trend.SetLowerAscentMature(outliers);
    m_trend.SetUseExclusion(m_useExclusion->isChecked());
}

void InstallMaturityPages()
{
    RegisterNodeFrame(PageKey::MaturityOgive, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        auto* meta = qobject_cast<AMxMetaSeries*>(&node);
        // A node that is no meta series, or whose trend is of another kind, ends up as null here
        // and raises below, because the page holds a reference and needs a real trend that
        // outlives it.
        auto* trend = meta ? dynamic_cast<IMxMaturityTrend*>(meta->GetTrend()) : nullptr;
        if (!trend)
            throw MxException(QStringLiteral("This series has no maturity ogive."));
        return new TfrmMaturity(parent, *trend);
    });
}
