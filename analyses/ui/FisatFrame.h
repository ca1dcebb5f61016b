#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class QButtonGroup;
class QComboBox;
class QRadioButton;
class MxAxisInfo;
class MxCatchAnalysis;
struct TFisatInfo;

// The option page of the FiSAT export ("FiSAT export"): the file format
// (only FiSAT (DOS)), the columns to export (the groups or the total) and
// the pages-axis variable.  OK stores the choice into the export's options.
class TfrmfiSAT : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmfiSAT(QWidget* parent, MxCatchAnalysis& analysis, TFisatInfo& info, MxAxisInfo& pagesAxis);

    // TotalOnly, VariableId (the node id the chosen entry carries) and
    // Format (false).
    void Apply() override;

    QRadioButton* DosFormatButton() const { return m_dos; }
    QRadioButton* GroupsButton() const { return m_groups; }
    QRadioButton* TotalButton() const { return m_total; }
    QComboBox* VariableBox() const { return m_variable; }

private:
    TFisatInfo& m_info;
    QButtonGroup* m_formats;
    QButtonGroup* m_columns;
    QRadioButton* m_dos;
    QRadioButton* m_groups;
    QRadioButton* m_total;
    QComboBox* m_variable;
};

// Shows the option page in the property dialog; true on OK.
bool ShowFisatOptions(MxCatchAnalysis& analysis, TFisatInfo& info, MxAxisInfo& pagesAxis);

// Puts the option page behind the FiSAT export command.
void InstallFisatOptionPage();
