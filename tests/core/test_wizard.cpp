/*
 * Drives a three-page step wizard through button clicks and checks what it asks of its pages and
 * of the process behind it. One test class plays both roles, supplying the pages and the process,
 * and its lists record which pages were created, applied and validated. Leaving a step applies the
 * page first and then asks the process; a refusal by either keeps the step. The last test runs the
 * wizard through `RunWizard` with a scripted dialog function.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/HelpLauncher.h"
#include "core/nodes/VisibleNode.h"
#include "core/nodes/WizardProcess.h"
#include "core/ui/Wizard.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Declared ahead because the page keeps a reference to its provider, while the provider creates
// pages.
class WizardTestProvider;

// A step page that records its Apply and may refuse it.
class WizardTestPage : public QWidget, public IFrame
{
public:
    WizardTestPage(QWidget* parent, int index, WizardTestProvider& owner);
    void Apply() override;

    int index;
    WizardTestProvider& owner;
};

// Three pages "Import" with first finish step 2.
class WizardTestProvider : public IKIVFrameProvider, public IWizardProcess
{
public:
    int GetFrameCount() const override { return 3; }
    QString GetFrameCaption(int index) const override { return QStringLiteral("Page %1").arg(index); }
    QString GetFrameTitle() const override { return QStringLiteral("Import"); }
    QWidget* CreateFrame(QWidget* parent, int index) override
    {
        // Records each creation, so a test can tell a page that was built anew from one that was
        // merely kept.
        created.append(index);
        return new WizardTestPage(parent, index, *this);
    }

    void Execute() override { ++executed; }
    bool ValidateStep(int step) override
    {
        // Recorded before the decision, so a refused step shows up in the list too.
        validated.append(step);
        return step != refuseStep;
    }
    int GetFirstFinishStep() override { return 2; }

    QList<int> created;
    QList<int> applied;
    QList<int> validated;
    int executed = 0;
    // -1 matches no step, so by default nothing is refused; the same holds for `failApplyStep`.
    int refuseStep = -1;
    int failApplyStep = -1;
};

WizardTestPage::WizardTestPage(QWidget* parent, int index, WizardTestProvider& owner)
    : QWidget(parent), index(index), owner(owner)
{
    setToolTip(QStringLiteral("Hint of page %1").arg(index));
    // The least width grows with the index, from 200 for page 0 to 400 for page 2, so a wizard
    // that kept its first size would be noticed.
    setMinimumSize(200 + 100 * index, 150);
    auto* edit = new QLineEdit(this);
    edit->setToolTip(QStringLiteral("Edit hint"));
    // Only page 1 names a help context; the other pages leave the wizard to its default.
    if (index == 1)
        setProperty("kivHelpContext", 3500);
}

void WizardTestPage::Apply()
{
    // Noted before the throw, so a failed attempt counts as an attempt.
    owner.applied.append(index);
    if (owner.failApplyStep == index)
        throw MxException("Page not complete");
}

}  // namespace

TEST(StepWizard, ButtonsCaptionAndSizeFollowTheStep)
{
    WizardTestProvider provider;
    // The same object is passed twice, once as the source of pages and once as the process.
    TfrmWizard wizard(provider, provider);
    ASSERT_EQ(wizard.Step(), 0);
    EXPECT_EQ(wizard.windowTitle(), "Import - Step 1 of 3");
    EXPECT_FALSE(wizard.BackButton()->isEnabled());
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    EXPECT_TRUE(wizard.NextButton()->isDefault());
    EXPECT_FALSE(wizard.ImportButton()->isEnabled());
    EXPECT_EQ(wizard.HelpLabel()->text(), "Hint of page 0");
    // The page gave the field a tool tip; the wizard is expected to offer that text as "What's
    // this" help.
    EXPECT_EQ(wizard.Page()->findChild<QLineEdit*>()->whatsThis(), "Edit hint");
    EXPECT_GE(wizard.minimumWidth(), 319);
    EXPECT_EQ(provider.validated, QList<int>{});  // nothing to leave yet

    // Two clicks leave steps 0 and 1. Step 2 is reached but not left, so it appears in neither
    // list.
    wizard.NextButton()->click();
    wizard.NextButton()->click();
    ASSERT_EQ(wizard.Step(), 2);
    EXPECT_EQ(provider.applied, (QList<int>{0, 1}));
    EXPECT_EQ(provider.validated, (QList<int>{0, 1}));
    EXPECT_TRUE(wizard.windowTitle().endsWith(" - Step 3 of 3"));
    EXPECT_TRUE(wizard.BackButton()->isEnabled());
    EXPECT_FALSE(wizard.NextButton()->isEnabled());
    EXPECT_TRUE(wizard.ImportButton()->isEnabled());
    EXPECT_TRUE(wizard.ImportButton()->isDefault());
    // The page gets at least its least size.
    EXPECT_GE(wizard.Page()->width(), 400);
    EXPECT_EQ(wizard.minimumSize(), wizard.size());

    wizard.BackButton()->click();
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_TRUE(wizard.NextButton()->isDefault());
}

TEST(StepWizard, RefusedStepsStayAndImportKeepsTheDialogOpen)
{
    WizardTestProvider provider;
    TfrmWizard wizard(provider, provider);

    // The process refuses to leave step 0.
    provider.refuseStep = 0;
    wizard.NextButton()->click();
    EXPECT_EQ(wizard.Step(), 0);
    // The next page is not built until leaving is allowed, so page 0 remains the only one created.
    EXPECT_EQ(provider.created, QList<int>{0});

    // A page that refuses its edits: its message, the step stays, and the
    // process is not asked.
    provider.refuseStep = -1;
    provider.failApplyStep = 0;
    provider.validated.clear();
    // The page's exception ends in a message box inside the click, so the answer must be waiting
    // beforehand.
    Messages().expect(MsgAnswer::Ok);
    wizard.NextButton()->click();
    EXPECT_EQ(wizard.Step(), 0);
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Page not complete"});
    EXPECT_TRUE(provider.validated.isEmpty());

    provider.failApplyStep = -1;
    wizard.NextButton()->click();
    wizard.NextButton()->click();
    ASSERT_EQ(wizard.Step(), 2);

    // Import: the page is applied and checked again and shown anew, the
    // import runs, and the dialog stays open with Import disabled.
    wizard.show();
    bool finished = false;
    QObject::connect(&wizard, &QDialog::finished, [&] { finished = true; });
    // Clears the traces of the way here, so the lists below hold the work of the Import click
    // alone.
    provider.applied.clear();
    provider.validated.clear();
    provider.created.clear();
    wizard.ImportButton()->click();
    EXPECT_EQ(provider.executed, 1);
    EXPECT_EQ(provider.applied, QList<int>{2});
    EXPECT_EQ(provider.validated, QList<int>{2});
    EXPECT_EQ(provider.created, QList<int>{2});
    EXPECT_FALSE(wizard.ImportButton()->isEnabled());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(finished);

    // A refused step is not imported.
    provider.refuseStep = 2;
    // The import has disabled the button, and a disabled button ignores `click()`. It is enabled
    // by hand so that the refusal comes from the process.
    wizard.ImportButton()->setEnabled(true);
    wizard.ImportButton()->click();
    EXPECT_EQ(provider.executed, 1);
}

TEST(StepWizard, HelpOpensThePageContextAndRunWizardRestoresTheFocus)
{
    QList<int> contexts;
    SetHelpLauncher([&](const QString&, int context) { contexts.append(context); });

    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    // The field that must have the focus again at the end.
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    WizardTestProvider provider;
    // The function runs in place of the modal loop and its return value becomes the dialog's
    // result. It asks for help on page 0 and on page 1, giving 1000 and then 3500.
    Messages().expectDialog([&](QDialog& dialog) {
        auto& wizard = static_cast<TfrmWizard&>(dialog);
        wizard.HelpButton()->click();  // page 0 has no context: 1000
        wizard.NextButton()->click();
        wizard.ShowHelp();
        other->setFocus();  // the focus wanders off meanwhile
        wizard.show();
        QApplication::setActiveWindow(&wizard);
        wizard.HelpButton()->setFocus();
        return QDialog::Rejected;
    });
    EXPECT_EQ(RunWizard(provider, provider, &form), QDialog::Rejected);
    SetHelpLauncher(nullptr);
    EXPECT_EQ(contexts, (QList<int>{1000, 3500}));
    // Asks the form for its own focus field, which does not depend on the form being the active
    // window.
    EXPECT_EQ(form.focusWidget(), edit);
    EXPECT_EQ(Messages().dialogsRun(), QStringList{"TfrmWizard"});
}
