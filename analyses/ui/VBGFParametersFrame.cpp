/*
 * Builds the page that edits a set of growth parameters held by the caller, and reads it back. The
 * constructor fills the edits from the parameters and wires two check boxes, whose state
 * UpdateEnabled turns into enabled or disabled edits. Check and Apply both go through
 * CheckedParameters, which reads every edit into a copy; only Apply assigns that copy to the
 * caller's object.
 */
#include "analyses/ui/VBGFParametersFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "analyses/VBGFPar.h"
#include "analyses/ui/PageHelpPanel.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// The value as its shortest decimal text in the locale's form.
QString GrowthValueText(double value)
{
    // CheckedParameters reads the text back with this same decimal separator, so the two must stay
    // in step.
    return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
}

}  // namespace

TrfmVBGFParameters::TrfmVBGFParameters(QWidget* parent, const QString& unitName, MxVBGFPar& parameters)
    : QWidget(parent), m_parameters(parameters)
{
    setObjectName(QStringLiteral("rfmVBGFParameters"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one label, edit and optional unit on the current grid row and moves on to the next. It
    // captures row by reference, so the order of the calls is the order on the page.
    auto addRow = [&](const QString& label, const char* name, double value, const QString& unit) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto* edit = new QLineEdit(GrowthValueText(value), this);
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(edit, row, 1);
        // A null string means no unit label, as for C and WP; an empty but non-null string would
        // still add one.
        if (!unit.isNull())
            grid->addWidget(new QLabel(unit, this), row, 2);
        ++row;
        return edit;
    };
    m_loo = addRow(QStringLiteral("Lenght infinity (Loo)"), "edLoo", parameters.Loo, unitName);
    m_k = addRow(QStringLiteral("Curvature parameter (K)"), "edK", parameters.K, QStringLiteral("per year "));
    m_seasonal = new QCheckBox(QStringLiteral("Seasonal growth"), this);
    m_seasonal->setObjectName(QStringLiteral("cbSeasonal"));
    m_seasonal->setToolTip(QStringLiteral("Seasonal growth should not be used for length converted catch curve"));
    // The check box takes a whole row across all three columns and advances the same counter as
    // addRow.
    grid->addWidget(m_seasonal, row++, 0, 1, 3);
    m_c = addRow(QStringLiteral("Amplitude (C)"), "edC", parameters.C, QString());
    m_wp = addRow(QStringLiteral("Winter point  (WP)"), "edWP", parameters.WP, QString());
    m_fixStart = new QCheckBox(QStringLiteral("Fix starting point of growth curve (or use t-zero)"), this);
    m_fixStart->setObjectName(QStringLiteral("cbFixStart"));
    grid->addWidget(m_fixStart, row++, 0, 1, 3);
    m_ss = addRow(QStringLiteral("Starting sample (SS)"), "edSS", parameters.SS, QStringLiteral("Number"));
    m_sl = addRow(QStringLiteral("Starting length  (SL)"), "edSL", parameters.SL, unitName);
    m_t0 = addRow(QStringLiteral("t-anchor or t-zero"), "edT0", parameters.t0, QStringLiteral("Year"));
    layout->addLayout(grid);

    AddPageHelpPanel(this, layout, QStringLiteral(
        "Enter estimates of von Bertalanffy groth parameters from FiSAT or elsewhere, in order to "
        "superimpose growth curves on the length frequencies or convert plots from length to age"));

    // The starting sample is a whole number.
    FilterIntegerKey(m_ss);
    for (QLineEdit* edit : {m_loo, m_k, m_c, m_wp, m_sl, m_t0})
        FilterFloatKey(edit);

    m_seasonal->setChecked(parameters.Seasonal);
    // The box is the inverse of UseT0: checked means the curve starts from SS and SL.
    // CheckedParameters inverts it back.
    m_fixStart->setChecked(!parameters.UseT0);
    connect(m_seasonal, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_fixStart, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // Needed even though the boxes are connected: they were set before the connections, and
    // toggled is not emitted for an unchanged state.
    UpdateEnabled();
}

void TrfmVBGFParameters::UpdateEnabled()
{
    const bool seasonal = m_seasonal->isChecked();
    m_c->setEnabled(seasonal);
    m_wp->setEnabled(seasonal);
    const bool fixed = m_fixStart->isChecked();
    m_ss->setEnabled(fixed);
    m_sl->setEnabled(fixed);
    m_t0->setEnabled(!fixed);
}

MxVBGFPar TrfmVBGFParameters::CheckedParameters() const
{
    // A parameter in use must be a number: one that is not is refused
    // with its edit in focus before anything is stored.  A disabled one
    // that is no number keeps its stored value.
    auto read = [](QLineEdit* edit, double stored) {
        // The enabled state set by UpdateEnabled decides which parameters count as in use, so it
        // must match the boxes before this runs.
        if (edit->isEnabled())
            return EditFloat(edit);
        double value = 0;
        // With C stored as 0.5 and seasonal growth off, the text "abc" gives 0.5, while "0.7" with
        // a point as separator gives 0.7.
        return TryStrToFloatSep(edit->text().trimmed(), value, LocaleSettings::current().decimalSeparator) ? value
                                                                                                           : stored;
    };
    // Starting from a copy keeps any member the page does not show.
    MxVBGFPar p = m_parameters;
    p.Loo = read(m_loo, m_parameters.Loo);
    p.K = read(m_k, m_parameters.K);
    p.C = read(m_c, m_parameters.C);
    p.WP = read(m_wp, m_parameters.WP);
    p.SS = read(m_ss, m_parameters.SS);
    p.SL = read(m_sl, m_parameters.SL);
    p.t0 = read(m_t0, m_parameters.t0);
    p.Seasonal = m_seasonal->isChecked();
    p.UseT0 = !m_fixStart->isChecked();
    return p;
}

void TrfmVBGFParameters::Check()
{
    // The result is dropped on purpose: only the refusal of a bad edit matters here.
    CheckedParameters();
}

void TrfmVBGFParameters::Apply()
{
    // The assignment happens after every edit has been read, so a refused one leaves the caller's
    // parameters as they were.
    m_parameters = CheckedParameters();
}
