/*
 * Lets the user choose the columns and the page variable for a FiSAT export, and makes that dialog
 * available to the export code. The frame edits a TFisatInfo owned by the caller: the constructor
 * reads the last variable from it and Apply writes the choices back. ShowFisatOptions wraps the
 * frame in a property dialog, and InstallFisatOptionPage registers that function, which has to
 * happen before an export can ask for it.
 */
#include "analyses/ui/FisatFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/FisatExport.h"
#include "analyses/ReportVariable.h"
#include "core/ui/PropertyDialog.h"

TfrmfiSAT::TfrmfiSAT(QWidget* parent, MxCatchAnalysis& analysis, TFisatInfo& info,
                     MxAxisInfo& pagesAxis)
    : QWidget(parent), m_info(info)
{
    setObjectName(QStringLiteral("frmfiSAT"));
    SetFrameHelpContext(this, 8500);
    auto* layout = new QVBoxLayout(this);

    auto* format = new QGroupBox(QStringLiteral("File format:"), this);
    format->setObjectName(QStringLiteral("rgFormat"));
    format->setToolTip(QStringLiteral(
        "Only export to FiSAT 1 (DOS) format is supported as the FiSAT II file format is unknown - "
        "but you can import FiSAT 1 files into FiSAT II"));
    auto* formatLayout = new QVBoxLayout(format);
    m_formats = new QButtonGroup(this);
    m_dos = new QRadioButton(QStringLiteral("FiSAT (DOS)"), format);
    m_dos->setChecked(true);
    m_formats->addButton(m_dos, 0);
    formatLayout->addWidget(m_dos);
    layout->addWidget(format);

    auto* columns = new QGroupBox(QStringLiteral("Columns to export:"), this);
    columns->setObjectName(QStringLiteral("rgColumns"));
    columns->setToolTip(QStringLiteral("Choose whether to export all groups or only the Total column"));
    auto* columnsLayout = new QVBoxLayout(columns);
    m_columns = new QButtonGroup(this);
    m_groups = new QRadioButton(QStringLiteral("Groups"), columns);
    m_total = new QRadioButton(QStringLiteral("Total"), columns);
    m_groups->setChecked(true);
    m_columns->addButton(m_groups, 0);
    m_columns->addButton(m_total, 1);
    columnsLayout->addWidget(m_groups);
    columnsLayout->addWidget(m_total);
    layout->addWidget(columns);

    auto* variableLabel = new QLabel(QStringLiteral("&Page variable:"), this);
    m_variable = new QComboBox(this);
    m_variable->setObjectName(QStringLiteral("cbVariable"));
    m_variable->setToolTip(QStringLiteral("Choose the page variable to export"));
    variableLabel->setBuddy(m_variable);
    // Null variables are skipped, so a list position can differ from the axis index. With ids 4,
    // null and 7 the list has two entries and 7 sits at position 1, which is why each entry
    // carries its id.
    for (int i = 0; i < pagesAxis.GetVariableCount(); ++i) {
        if (const MxReportVariable* variable = pagesAxis.Variable(i))
            m_variable->addItem(variable->GetCaption(), variable->GetId());
    }
    // The entry of the last chosen variable; the first when none carries
    // its id (before the first export the id is 1).
    const int chosen = m_variable->findData(m_info.VariableId);
    // On an empty list, index 0 selects nothing and the current index stays -1.
    m_variable->setCurrentIndex(chosen >= 0 ? chosen : 0);
    layout->addWidget(variableLabel);
    layout->addWidget(m_variable);
    layout->addStretch(1);
}

// Writes into the caller's info, which has to outlive the frame because only a reference is kept.
void TfrmfiSAT::Apply()
{
    m_info.TotalOnly = m_total->isChecked();
    // With no entry selected, the earlier variable id stays as it was.
    if (m_variable->currentIndex() >= 0)
        m_info.VariableId = m_variable->currentData().toInt();
    // A constant, as the page offers a single format.
    m_info.Format = false;
}

bool ShowFisatOptions(MxCatchAnalysis& analysis, TFisatInfo& info, MxAxisInfo& pagesAxis)
{
    // The frame starts without a parent and no pointer to it is kept here, so its lifetime is left
    // to ShowProperties.
    return ShowProperties(&analysis, true, new TfrmfiSAT(nullptr, analysis, info, pagesAxis),
                          QStringLiteral("FiSAT export"), false, false);
}

void InstallFisatOptionPage()
{
    SetFisatOptionsDialog(ShowFisatOptions);
}
