#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTabWidget;

// The help context of a page (what Help opens; 0 for none).  Pages set it
// in their constructor.
void SetFrameHelpContext(QWidget* frame, int context);
int FrameHelpContext(const QWidget* frame);

// The property dialog: one tab per page of a frame provider, or one frame
// given by the caller.  OK checks every page that is an IFrame, then
// applies them in tab order; a page that raises shows its message in an
// error box and keeps the dialog open.  A refusal of a check stores
// nothing; one that only Apply can find (a file that will not open) leaves
// the pages applied before it with what they stored.
class TKIVPropFrame : public QDialog
{
    Q_OBJECT
public:
    // Frame nullptr: page mode, Owner must implement IKIVFrameProvider.
    // A given frame is taken over and freed with the dialog.
    TKIVPropFrame(QObject* owner, QWidget* frame, bool closeOnly, QWidget* parent = nullptr);

    QTabWidget* Pages() const { return m_pages; }
    QWidget* SingleFrame() const { return m_frame; }
    // The page frames in tab order (the single frame in frame mode).
    QList<QWidget*> Frames() const;
    QPushButton* HelpButton() const { return m_help; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* OkButton() const { return m_ok; }
    // A page applied its edits during some OK (also one that a later page
    // refused).
    bool AnyApplied() const { return m_anyApplied; }
    // The help context Help opens: max(1000, the frame's or active tab's).
    int HelpTopic() const;

    // The OK button: applies the pages and closes with OK when none refuses.
    void ApplyAndClose();
    // The Help button.
    void ShowHelp();
    // Sizes the dialog so that every page fits with the buttons visible,
    // as far as the screen holds it; each page lies in a scroll area that
    // scrolls what the screen cannot hold.  The dialog may be made smaller,
    // down to kMaxWidth × kMaxHeight for a large page, and larger up to the
    // screen.
    void AdjustSize();
    // A page that needs more room than it did (the query page back in range
    // mode): the dialog grows to show it as AdjustSize would, never
    // shrinks, and stays where it is as far as the screen allows.
    void FitGrownPages();

    static constexpr int kDesignWidth = 433;
    static constexpr int kDesignHeight = 600;
    static constexpr int kMinWidth = 433;
    static constexpr int kMinHeight = 297;
    // The largest least size: a larger page scrolls in a smaller dialog.
    static constexpr int kMaxWidth = 900;
    static constexpr int kMaxHeight = 625;

public slots:
    // Cancel; with CloseOnly it is the Close button as well.
    void reject() override;

private:
    // The dialog's least size and the size that shows every page whole
    // with the buttons, both within the screen.
    struct PageFit
    {
        QSize minimum;
        QSize shown;
    };
    PageFit FitOfPages();
    void AddPages(QObject* owner);
    void CentreOnParent();

    QPointer<QWidget> m_frame;
    QTabWidget* m_pages = nullptr;
    QWidget* m_panel = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_closeOnly = false;
    bool m_anyApplied = false;
};

// Shows the property dialog modally (through the modal-dialog hook) and
// answers whether it ended with OK.  DefaultOK makes OK the default button;
// FocusOK gives it the focus; CloseOnly leaves one "&Close" button that is
// also the cancel button.  A non-empty Caption replaces the dialog's.
// AnyApplied (optional) tells whether a page applied.  The focus goes back
// to the control that had it when that is still enabled, visible and
// focusable.
bool ShowProperties(QObject* owner, bool defaultOK, QWidget* frame, const QString& caption,
                    bool focusOK, bool closeOnly, bool* anyApplied = nullptr);

// Registers the node model's widgets: the property dialog of nodes and the
// "General" page (TfrmName).  The programs' services call it; so do tests
// that run node commands.
void InstallNodeWidgets();
