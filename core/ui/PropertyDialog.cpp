/*
 * Builds and runs a modal dialog around property pages, taken either from a provider object or
 * from one ready-made frame. The constructor wraps each frame in a named scroll area, measures
 * them all and sizes the dialog from the result. A null m_pages marks single-frame mode, and the
 * other methods branch on it. OK gathers the frames, checks them, applies them and closes only if
 * nothing raised. ShowProperties wraps that life cycle for callers, and InstallNodeWidgets hooks
 * it up to the node model.
 */
#include "core/ui/PropertyDialog.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/nodes/NamedIcons.h"
#include "core/nodes/NodeWidgets.h"
#include "core/nodes/VisibleNode.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NameFrame.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// A dynamic property, so a plain QWidget such as a tab's sheet can carry a help context too.
const char* const kFrameHelpContextProperty = "kivHelpContext";

// The main window the dialog is centred on: the active window, else the
// first visible main window.
QWidget* PropertyDialogParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

// FitOfPages knows the page areas by this name and so leaves alone scroll areas that a page has
// inside itself.
const char* const kPageScrollName = "sbPage";

QScrollArea* ScrollingFrame(QWidget* parent, QWidget* frame)
{
    QScrollArea* area = NewPageScrollArea(parent, frame);
    area->setObjectName(QLatin1String(kPageScrollName));
    return area;
}

}  // namespace

void SetFrameHelpContext(QWidget* frame, int context)
{
    if (frame)
        frame->setProperty(kFrameHelpContextProperty, context);
}

int FrameHelpContext(const QWidget* frame)
{
    // A frame that never had the property set yields an invalid variant, which toInt turns into 0.
    return frame ? frame->property(kFrameHelpContextProperty).toInt() : 0;
}

TKIVPropFrame::TKIVPropFrame(QObject* owner, QWidget* frame, bool closeOnly, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_closeOnly(closeOnly)
{
    setObjectName(QStringLiteral("KIVPropFrame"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kMinWidth, kMinHeight);

    auto* layout = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlFrame"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_help->setObjectName(QStringLiteral("btnHelp"));
    m_help->setShortcut(QKeySequence(Qt::Key_F1));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // Push buttons in a dialog are auto-default unless told otherwise; switching that off keeps
    // Enter from pressing Help or Cancel just because it has the focus.
    for (QPushButton* button : {m_help, m_cancel, m_ok}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    m_ok->setAutoDefault(true);  // Enter on the focused OK presses it
    layout->addLayout(buttons);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    // Calls the base class directly: this class's own reject would apply the pages in close-only
    // mode.
    connect(m_cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { ApplyAndClose(); });

    if (closeOnly) {
        for (QPushButton* button : {m_help, m_cancel}) {
            button->hide();
            button->setFocusPolicy(Qt::NoFocus);
        }
        m_ok->setText(QStringLiteral("&Close"));
    }

    if (frame) {
        panelLayout->addWidget(ScrollingFrame(m_panel, frame));
        // Shown only after the scroll area has become its parent; a parentless widget shown
        // earlier would open as a window of its own.
        frame->show();
        AddWhatsThisHints(frame);
    } else {
        AddPages(owner);
    }
    // Comes after the frames are in place, because it measures them.
    AdjustSize();
    if (m_pages && m_pages->count() > 0)
        m_pages->setCurrentIndex(0);
}

void TKIVPropFrame::AddPages(QObject* owner)
{
    auto* provider = dynamic_cast<IKIVFrameProvider*>(owner);
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(owner)) {
        const QIcon icon = LoadNamedIcon(node->GetIconResName());
        if (!icon.isNull())
            setWindowIcon(icon);
    }
    // Created even when the owner provides no frames: the other methods take a null m_pages for
    // single-frame mode.
    m_pages = new QTabWidget(m_panel);
    m_pages->setObjectName(QStringLiteral("pcPages"));
    m_panel->layout()->addWidget(m_pages);
    if (!provider)
        return;
    // Runs backwards, so the provider's last frame becomes the first tab: with three frames,
    // indexes 2, 1, 0 become tabs 0, 1, 2.
    for (int i = provider->GetFrameCount() - 1; i >= 0; --i) {
        auto* sheet = new QWidget;
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        m_pages->addTab(sheet, provider->GetFrameCaption(i));
        // A null frame leaves an empty tab without a scroll area, which Frames and FitOfPages pass
        // over.
        if (QWidget* frame = provider->CreateFrame(sheet, i)) {
            sheetLayout->addWidget(ScrollingFrame(sheet, frame));
            // HelpTopic asks the current tab widget, which is the sheet and not the frame, so the
            // context is copied up.
            SetFrameHelpContext(sheet, FrameHelpContext(frame));
            sheet->setWhatsThis(frame->toolTip());
            AddWhatsThisHints(frame);
        }
    }
    const QString title = provider->GetFrameTitle();
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("Properties for ") + title);
}

QList<QWidget*> TKIVPropFrame::Frames() const
{
    QList<QWidget*> frames;
    if (!m_pages) {
        if (m_frame)
            frames.append(m_frame.data());
        return frames;
    }
    for (int i = 0; i < m_pages->count(); ++i) {
        // Looks at direct children only, so that a scroll area within the page's own controls is
        // not taken for the page's.
        if (auto* area = m_pages->widget(i)->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
            area && area->widget())
            frames.append(area->widget());
    }
    return frames;
}

// Measures by trial: gives each page area the least size its page needs, reads the total from the
// layouts, then sets the areas back to zero. The reset must come before the minimum is worked out,
// since that reads the layout again.
TKIVPropFrame::PageFit TKIVPropFrame::FitOfPages()
{
    // The size that shows the largest page whole with the buttons below it:
    // what the layouts give with every page's scroll area as large as its
    // page needs.
    QList<QScrollArea*> areas;
    for (QScrollArea* area : findChildren<QScrollArea*>()) {
        if (area->widget() && area->objectName() == QLatin1String(kPageScrollName))
            areas << area;
    }
    // A page needs its least size; a single frame shows as it sizes itself.
    for (QScrollArea* area : areas) {
        QWidget* frame = area->widget();
        const QSize need = m_pages ? PageLeastSize(frame) : PageLeastSize(frame).expandedTo(frame->sizeHint());
        SetPageAreaLeast(area, need, this);
    }
    // A single frame makes the dialog as small as it and the buttons are;
    // pages keep the least size the dialog was laid out for
    // (kMinWidth x kMinHeight).
    const QSize least = m_pages ? QSize(kMinWidth, kMinHeight) : QSize(0, 0);
    const QSize whole = layout()->totalMinimumSize().expandedTo(least);
    for (QScrollArea* area : areas)
        SetPageAreaLeast(area, QSize(0, 0), this);
    // It opens at that size where the screen holds it, and scrolls the page
    // where not; it may be made smaller down to the largest least size it
    // was laid out for (kMaxWidth x kMaxHeight), and as large as the screen.
    const QSize room = ScreenRoom(parentWidget() ? parentWidget() : this);
    PageFit fit;
    // For example, a whole size of 1000 x 700 on a 1280 x 720 screen area has room for 1272 x 682.
    // If the layout itself needs less, the minimum becomes 900 x 625 and the shown size 1000 x
    // 682. As 682 is less than 700 the page scrolls, and the width grows by the scroll bar's
    // extent.
    fit.minimum = whole.boundedTo(QSize(kMaxWidth, kMaxHeight)).boundedTo(room).expandedTo(
        layout()->totalMinimumSize().expandedTo(least).boundedTo(room));
    fit.shown = whole.boundedTo(room).expandedTo(fit.minimum);
    // A page that scrolls up and down keeps its width beside the scroll bar.
    if (fit.shown.height() < whole.height())
        fit.shown.setWidth(
            std::min(room.width(), fit.shown.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    return fit;
}

void TKIVPropFrame::AdjustSize()
{
    const PageFit fit = FitOfPages();
    // Set before the resize, which cannot go below the current minimum: the constructor's 433 x
    // 297 would otherwise hold a small single frame's dialog too large.
    setMinimumSize(fit.minimum);
    if (size() != fit.shown) {
        resize(fit.shown);
        CentreOnParent();
    }
}

void TKIVPropFrame::FitGrownPages()
{
    const PageFit fit = FitOfPages();
    setMinimumSize(fit.minimum);
    // Each dimension grows by itself: a dialog of 500 x 400 whose pages now want 450 x 600 becomes
    // 500 x 600.
    const QSize grown = size().expandedTo(fit.shown);
    if (grown != size()) {
        resize(grown);
        KeepOnScreen(*this);
    }
}

void TKIVPropFrame::CentreOnParent()
{
    QWidget* over = parentWidget();
    if (!over)
        return;
    const QRect area = over->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
    // Over a parent near the screen's edge the centred position may lie partly outside, so it is
    // corrected last.
    KeepOnScreen(*this);
}

void TKIVPropFrame::ApplyAndClose()
{
    QList<IFrame*> pages;
    for (QWidget* frame : Frames()) {
        // Frames that do not implement IFrame are shown but take no part in OK.
        if (auto* page = dynamic_cast<IFrame*>(frame))
            pages.append(page);
    }
    const bool applied = Guarded([&] {
        // Every page is checked before the first stores anything.
        for (IFrame* page : pages)
            page->Check();
        for (IFrame* page : pages) {
            page->Apply();
            // Set after each page rather than after the loop: when the second page raises, the
            // first has already stored its edits and the caller must still learn of it.
            m_anyApplied = true;
        }
    });
    if (applied)
        accept();
}

int TKIVPropFrame::HelpTopic() const
{
    int context = 0;
    if (m_pages) {
        context = FrameHelpContext(m_pages->currentWidget());
    } else {
        context = FrameHelpContext(m_frame.data());
    }
    // A missing context (0) and any below 1000 open topic 1000; 1250 stays 1250.
    return std::max(1000, context);
}

void TKIVPropFrame::ShowHelp()
{
    Guarded([this] { ShowHelpContext(HelpFileName(), HelpTopic()); });
}

// Escape and the title bar's close button arrive here as well. In close-only mode they apply the
// pages, so a page that refuses keeps the dialog open.
void TKIVPropFrame::reject()
{
    if (m_closeOnly)
        ApplyAndClose();
    else
        QDialog::reject();
}

bool ShowProperties(QObject* owner, bool defaultOK, QWidget* frame, const QString& caption,
                    bool focusOK, bool closeOnly, bool* anyApplied)
{
    // Guarded by QPointer because the control may be destroyed while the dialog runs.
    QPointer<QWidget> focus = QApplication::focusWidget();
    TKIVPropFrame dialog(owner, frame, closeOnly, PropertyDialogParent());
    QPushButton* ok = dialog.OkButton();
    ok->setDefault(defaultOK);
    // Tests isHidden rather than isVisible: the dialog is not on screen yet, so isVisible would
    // still be false.
    if (focusOK && ok->isEnabled() && !ok->isHidden())
        ok->setFocus();
    // Must follow the constructor, which sets a title of its own.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    const int result = ExecModal(dialog);
    if (anyApplied)
        *anyApplied = dialog.AnyApplied();
    if (focus && focus->isEnabled() && focus->isVisible() && focus->focusPolicy() != Qt::NoFocus)
        focus->setFocus();
    return result == QDialog::Accepted;
}

void InstallNodeWidgets()
{
    RegisterNodeFrame(PageKey::General, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmName(parent, &node);
    });
    SetNodePropertiesDialog([](AVisibleNodeComponentImpl& node, bool& anyApplied) {
        // Page mode with the full button row; OK gets the focus but is not made the default button
        // explicitly.
        return ShowProperties(&node, false, nullptr, QString(), true, false, &anyApplied);
    });
}
