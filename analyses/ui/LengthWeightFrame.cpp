/*
 * Shows the restrictions and the outlier deviation of a length-weight regression and writes the
 * editable ones back. The constructor loads the controls from the analysis, Check only tests the
 * deviation text, and Apply stores the values and may start a new run. The length and weight boxes
 * are display only: they are disabled and Apply does not read them.
 */
#include "analyses/ui/LengthWeightFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "analyses/LeWeRelAnalysis.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

TfrmLengthWeight::TfrmLengthWeight(QWidget* parent, ILeWeAnalysis& analysis) : QWidget(parent), m_analysis(analysis)
{
    setObjectName(QStringLiteral("frmLengthWeight"));
    SetFrameHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);
    const QString hint = QStringLiteral("Check for restrictions to the data included in regression");
    // Each call appends its box to the layout, so the order of the calls is the order on the page.
    auto addBox = [&](const QString& caption, const char* name, bool checked, bool enabled) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(hint);
        box->setChecked(checked);
        box->setEnabled(enabled);
        layout->addWidget(box);
        return box;
    };
    // Both always apply: they are shown so that the user sees them.
    m_length = addBox(QStringLiteral("Length > 0"), "cbLength", analysis.GetLengthAboveZero(), false);
    m_weight = addBox(QStringLiteral("Weight > 0"), "cbWeight", analysis.GetWeightAboveZero(), false);
    m_number = addBox(QStringLiteral("Number = 1"), "cbNumber", analysis.GetNumberIsOne(), true);
    m_rank = addBox(QStringLiteral("Rank = 0"), "cbRank", analysis.GetRankIsZero(), true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Length deviation bigger than:"), this));
    m_deviation = new QLineEdit(FloatToEditText(0, analysis.GetOutlierDeviation()), this);
    m_deviation->setObjectName(QStringLiteral("edDeviation"));
    FilterFloatKey(m_deviation);
    row->addWidget(m_deviation);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

void TfrmLengthWeight::Check()
{
    // The value is dropped; the call is made for the error it raises on a text that is no number.
    EditFloat(m_deviation);
}

void TfrmLengthWeight::Apply()
{
    // The deviation is read first: one that is no number changes nothing.
    const double deviation = EditFloat(m_deviation);
    // Compared before the setters run, since afterwards the getters would return the new values
    // and no change would show. A new deviation alone does not count as a reason to run again.
    const bool rerun = m_number->isChecked() != m_analysis.GetNumberIsOne() ||
                       m_rank->isChecked() != m_analysis.GetRankIsZero();
    m_analysis.SetNumberIsOne(m_number->isChecked());
    m_analysis.SetRankIsZero(m_rank->isChecked());
    m_analysis.SetOutlierDeviation(deviation);
    // Runs after all three values are stored, so that the new run works with them.
    if (rerun)
        m_analysis.RunAnalysis();
}
