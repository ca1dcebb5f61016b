#pragma once

#include <QDialog>
#include <QPointer>

class IKIVFrameProvider;
class IWizardProcess;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The modal dialog that walks the user through the steps of an import: one
// page at a time from the provider's pages, with Back, Next, Import, Cancel
// and Help.  The process checks each step as it is left and runs the
// import; the dialog stays open after it.
class TfrmWizard : public QDialog
{
    Q_OBJECT

public:
    TfrmWizard(IKIVFrameProvider& pages, IWizardProcess& process, QWidget* parent = nullptr);
    ~TfrmWizard() override;

    // Applies the current page (a raise aborts with its message and changes
    // nothing), asks the process whether the current step may be left, and
    // if so shows step N (a new page, also when N is the current step).
    // Buttons and caption are then updated, whether the step changed or not.
    // Answers whether step N is now shown.
    bool GoToStep(int step);

    int Step() const { return m_step; }
    QWidget* Page() const { return m_page; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* ImportButton() const { return m_import; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }
    QLabel* HelpLabel() const { return m_helpLabel; }

    // The buttons' actions.
    void Back();
    void Next();
    void Import();
    void ShowHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateButtons();
    void FitPage();

    IKIVFrameProvider& m_pages;
    IWizardProcess& m_process;
    int m_step = -1;
    QPointer<QWidget> m_page;
    // The page's scroll area, which the next step's page replaces.
    QPointer<QScrollArea> m_pageArea;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_panelLayout = nullptr;
    QLabel* m_helpLabel = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_import = nullptr;
};

// Shows a new wizard over the provider modally and gives the focus back to
// the control that had it, when that still exists, is enabled and visible.
// Answers the dialog's result code.
int RunWizard(IKIVFrameProvider& pages, IWizardProcess& process, QWidget* parent = nullptr);
