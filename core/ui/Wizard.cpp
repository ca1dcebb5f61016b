#include "core/ui/Wizard.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/nodes/VisibleNode.h"
#include "core/nodes/WizardProcess.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

TfrmWizard::TfrmWizard(IKIVFrameProvider& pages, IWizardProcess& process, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_process(process)
{
    setObjectName(QStringLiteral("TfrmWizard"));
    m_helpLabel = new QLabel(this);
    m_helpLabel->setWordWrap(true);
    m_panel = new QWidget(this);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);

    m_help = new QPushButton(tr("&Help"), this);
    m_cancel = new QPushButton(tr("&Cancel"), this);
    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_next = new QPushButton(QStringLiteral("&Next >"), this);
    m_import = new QPushButton(QStringLiteral("&Import"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_help, m_cancel, m_back, m_next, m_import}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_helpLabel);
    layout->addWidget(m_panel, 1);
    layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, [this] { Guarded([this] { Back(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { Guarded([this] { Next(); }); });
    connect(m_import, &QPushButton::clicked, this, [this] { Guarded([this] { Import(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { Guarded([this] { ShowHelp(); }); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { Guarded([this] { ShowHelp(); }); });

    Guarded([this] { GoToStep(0); });
}

TfrmWizard::~TfrmWizard() = default;

bool TfrmWizard::GoToStep(int step)
{
    if (m_pages.GetFrameCount() < 1)
        return false;
    // The page stores its edits; a refusal aborts with its message.
    if (auto* frame = dynamic_cast<IFrame*>(m_page.data()))
        if (!Guarded([&] { frame->Apply(); }))
            return false;
    // The process may refuse to let the current step be left.
    bool leave = true;
    if (m_step >= 0 && !Guarded([&] { leave = m_process.ValidateStep(m_step); }))
        leave = false;
    if (leave) {
        delete m_page.data();
        m_step = step;
        QWidget* page = nullptr;
        leave = Guarded([&] { page = m_pages.CreateFrame(m_panel, step); }) && page;
        m_page = page;
        if (page) {
            delete m_pageArea;
            m_pageArea = NewPageScrollArea(m_panel, page);
            m_panelLayout->addWidget(m_pageArea);
            // Shown now, not when the dialog shows again: its size counts.
            m_pageArea->show();
            AddWhatsThisHints(page);
            m_helpLabel->setText(page->toolTip());
            FitPage();
        }
    }
    UpdateButtons();
    return leave;
}

void TfrmWizard::FitPage()
{
    // The dialog's least size is the one that gives the panel the page's
    // least size, with the step's text wrapped at that width; it is never
    // narrower than 319 pixels.  A screen too small for it scrolls the page.
    // A step larger than the last grows from where the user left the
    // wizard: it moves up or left as far as its buttons need to stay on the
    // screen.
    SetPageAreaLeast(m_pageArea, PageLeastSize(m_pageArea->widget()), this);
    QSize least = layout()->totalMinimumSize();
    least.setWidth(std::max(319, least.width()));
    if (layout()->hasHeightForWidth())
        least.setHeight(std::max(least.height(), layout()->totalMinimumHeightForWidth(least.width())));
    SetPageAreaLeast(m_pageArea, QSize(0, 0), this);
    least = least.boundedTo(ScreenRoom(parentWidget() ? parentWidget() : this));
    setMinimumSize(least);
    resize(least);
    if (isVisible())
        KeepOnScreen(*this);
}

void TfrmWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    KeepOnScreen(*this);
}

void TfrmWizard::UpdateButtons()
{
    const int count = m_pages.GetFrameCount();
    int firstFinish = 0;
    if (!Guarded([&] { firstFinish = m_process.GetFirstFinishStep(); }))
        firstFinish = count;
    m_back->setEnabled(m_step > 0);
    m_next->setEnabled(m_step < count - 1);
    m_import->setEnabled(m_step >= firstFinish);
    m_next->setDefault(m_next->isEnabled());
    m_import->setDefault(!m_next->isEnabled());
    setWindowTitle(m_pages.GetFrameTitle() + QStringLiteral(" - Step ") + QString::number(m_step + 1) +
                   QStringLiteral(" of ") + QString::number(count));
}

void TfrmWizard::Back()
{
    if (m_step > 0)
        GoToStep(m_step - 1);
}

void TfrmWizard::Next()
{
    if (m_step < m_pages.GetFrameCount() - 1)
        GoToStep(m_step + 1);
}

void TfrmWizard::Import()
{
    // The current page is applied, checked and shown again first; an import
    // whose step is refused does not run.
    if (!GoToStep(m_step))
        return;
    m_import->setEnabled(false);
    m_cancel->setFocus();
    Guarded([&] { m_process.Execute(); });
}

void TfrmWizard::ShowHelp()
{
    ShowHelpContext(HelpFileName(), std::max(1000, FrameHelpContext(m_page.data())));
}

int RunWizard(IKIVFrameProvider& pages, IWizardProcess& process, QWidget* parent)
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    int result = QDialog::Rejected;
    {
        TfrmWizard wizard(pages, process, parent);
        result = ExecModal(wizard);
    }
    if (focused && focused->isEnabled() && focused->isVisible())
        focused->setFocus();
    return result;
}
