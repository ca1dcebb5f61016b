#pragma once

#include <QWidget>

#include "analyses/LengthProb.h"
#include "core/nodes/VisibleNode.h"

class ISelProbFile;
class QLineEdit;
class QPushButton;

// The "Selectivity" page of a length analysis: which length-probability
// file is connected, and its content line.  "···" picks a file (asking when
// its name is not the one the analysis' last run expects), "Disconnect"
// clears it; the analysis takes the shown path when the dialog is
// confirmed.
class TfrmGearByLengthMisc : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmGearByLengthMisc(QWidget* parent, MxCatchAnalysis& analysis, ISelProbFile& file);

    // SetSelectivityFile with the shown path.
    void Apply() override;
    // "···": the open-file prompt from the expected name.
    void ChooseFile();
    // "Disconnect".
    void Disconnect();

    QLineEdit* PathEdit() const { return m_path; }
    QLineEdit* ContentEdit() const { return m_content; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* DisconnectButton() const { return m_disconnect; }

private:
    // Reads Path into the page's own copy and shows it.
    void Connect(const QString& path);

    MxCatchAnalysis& m_analysis;
    ISelProbFile& m_file;
    MxLengthProb m_shown;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_content = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_disconnect = nullptr;
};
