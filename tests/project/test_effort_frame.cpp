// The Data table's "Effort mode" page, opened through the property dialog
// as the user opens it.

#include <functional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/drawing/Colors.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "project/DataSourceTable.h"
#include "project/ui/EffortFrame.h"
#include "project/ui/MorvexShell.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

MxDataSourceTable& EffortTable(ProjectFixture& f)
{
    return dynamic_cast<MxDataSourceTable&>(*f.Table("Data"));
}

// Opens the Data table's property dialog and hands its "Effort mode" page
// to Script, which ends the dialog (it stays Rejected unless OK closes it).
void WithEffortPage(MxDataSourceTable& data, const std::function<void(TKIVPropFrame&, TfrmEffortFrame&)>& script)
{
    InstallNodeWidgets();
    InstallProjectPages();
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        QTabWidget* pages = dialog.Pages();
        EXPECT_EQ(pages->tabText(0), "Effort mode");  // the last page is the first tab
        auto* page = dialog.findChild<TfrmEffortFrame*>();
        EXPECT_NE(page, nullptr);
        if (page)
            script(dialog, *page);
        return dialog.result();
    });
    bool applied = false;
    ShowNodeProperties(data, applied);
}

QStringList PageTexts(const TfrmEffortFrame& page)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << page.ExpressionEdit(i)->text();
    for (int i = 1; i < 4; ++i)
        texts << page.StandardValueEdit(i)->text();
    return texts;
}

QStringList PageRowLabels(const TfrmEffortFrame& page)
{
    return {page.RowLabel(1)->text(), page.RowLabel(2)->text(), page.RowLabel(3)->text()};
}

QStringList EffortDefinitions(MxDataSourceTable& data)
{
    QStringList definitions;
    for (int i = 0; i < 4; ++i)
        definitions << data.GetEffortExpression(i) + " | " + data.GetEffortLabel(i) + " | " +
                           QString::number(data.GetEffortStdValue(i));
    return definitions;
}

QColor EditColour(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base);
}

void ClickButton(TfrmEffortFrame& page, const char* name)
{
    page.findChild<QPushButton*>(name)->click();
}

// The message with which the page refuses to apply (empty when it
// applied).
QString ApplyRefusal(TfrmEffortFrame& page)
{
    try {
        page.Apply();
    } catch (const EControlError& e) {
        return e.message();
    }
    ADD_FAILURE() << "applied";
    return QString();
}

// Types the characters into the edit as key presses.
void TypeKeys(QLineEdit* edit, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

}  // namespace

TEST(EffortPage, ANewTableShowsItsDefinitions)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    WithEffortPage(EffortTable(f), [](TKIVPropFrame&, TfrmEffortFrame& page) {
        EXPECT_EQ(FrameHelpContext(&page), 4030);
        EXPECT_EQ(page.toolTip(), "Effort properties");
        EXPECT_EQ(PageTexts(page), QStringList({"One per sample", "Field('Relative effort')", "Field('Duration')",
                                            "None", "100", "1", "1"}));
        EXPECT_EQ(PageRowLabels(page), QStringList({"1. Relative effort", "2. Duration", "Catch fraction"}));
        EXPECT_EQ(page.RowLabel(3)->toolTip(), "Record raising by ... ");
        EXPECT_EQ(page.AbsEffortUnitEdit()->text(), "set");
        EXPECT_EQ(page.RaisingUnitEdit()->text(), "100 m  1 Duration set");
        EXPECT_TRUE(page.RaisingUnitEdit()->isReadOnly());
        EXPECT_FALSE(page.SumBox()->isEnabled());
        EXPECT_FALSE(page.SumBox()->isChecked());
        // "None" on the button colour, with its standard value; the others
        // on the window colour.
        EXPECT_EQ(EditColour(page.ExpressionEdit(3)), ToQColor(clButton));
        EXPECT_EQ(EditColour(page.StandardValueEdit(3)), ToQColor(clButton));
        EXPECT_EQ(EditColour(page.ExpressionEdit(0)), ToQColor(clWindow));
        EXPECT_EQ(EditColour(page.StandardValueEdit(1)), ToQColor(clWindow));
        EXPECT_EQ(page.findChild<QPushButton*>("btnDefAbs")->text(), "Defa&ult ");
        EXPECT_EQ(page.findChild<QPushButton*>("btnNoDur")->text(), "&None");
        // The expression builder comes with the pages.
        EXPECT_TRUE(page.BuildButton(1)->isEnabled());
    });
}

TEST(EffortPage, DefaultAndNoneGiveTheAllDefaults)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = EffortTable(f);
    WithEffortPage(data, [](TKIVPropFrame& dialog, TfrmEffortFrame& page) {
        page.ExpressionEdit(0)->setText("Field('Number')");
        EXPECT_TRUE(page.SumBox()->isEnabled());
        page.SumBox()->setChecked(true);
        for (const char* button : {"btnDefAbs", "btnNoRelEff", "btnNoDur", "btnNoCatF"})
            ClickButton(page, button);
        EXPECT_EQ(PageTexts(page), QStringList({"One per sample", "None", "None", "None", "1", "1", "1"}));
        EXPECT_EQ(PageRowLabels(page), QStringList({"1. NA", "2. NA", "NA"}));
        EXPECT_FALSE(page.SumBox()->isEnabled());
        EXPECT_FALSE(page.SumBox()->isChecked());
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_EQ(EffortDefinitions(data), QStringList({"1 |  | 1", "1 | NA | 1", "1 | NA | 1", "1 | NA | 1"}));
    EXPECT_FALSE(data.GetSumAbsEffortPerSample());
    EXPECT_EQ(data.EffortUnitText(data.IsEffortStandardisable(1), data.IsEffortStandardisable(2)), "set");
}

TEST(EffortPage, ApplyNamesTheDefinitionsAndShowsTheUnit)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = EffortTable(f);
    WithEffortPage(data, [&](TKIVPropFrame&, TfrmEffortFrame& page) {
        page.StandardValueEdit(1)->setText("50");
        page.StandardValueEdit(2)->setText("0.5");
        ClickButton(page, "btnApply");
        EXPECT_TRUE(Messages().asked().isEmpty());
        EXPECT_EQ(page.RaisingUnitEdit()->text(), "50 m  0.5 Duration set");

        page.ExpressionEdit(0)->setText("Field('Number')");
        page.SumBox()->setChecked(true);
        page.ExpressionEdit(1)->setText("field('Relative effort')");
        page.ExpressionEdit(2)->setText("1");
        page.ExpressionEdit(3)->setText("Lookup('Gear', 'Gear size')");
        page.AbsEffortUnitEdit()->setText("net");
        ClickButton(page, "btnApply");
        EXPECT_TRUE(Messages().asked().isEmpty());
        // Field('name') in any case names the row; "1" is none; anything
        // else is "?".
        EXPECT_EQ(PageRowLabels(page), QStringList({"1. Relative effort", "2. NA", "?"}));
        EXPECT_EQ(page.ExpressionEdit(2)->text(), "None");
        EXPECT_EQ(EditColour(page.StandardValueEdit(2)), ToQColor(clButton));
        // A duration that is none still has its standard value 0.5, so it
        // is standardisable and named by its label.
        EXPECT_EQ(page.RaisingUnitEdit()->text(), "50 m  0.5 NA net");
    });
    EXPECT_EQ(EffortDefinitions(data),
              QStringList({"Field('Number') |  | 1", "field('Relative effort') | Relative effort | 50",
                           "1 | NA | 0.5", "Lookup('Gear', 'Gear size') | ? | 1"}));
    EXPECT_TRUE(data.GetSumAbsEffortPerSample());
    EXPECT_EQ(data.GetAbsEffortUnit(), "net");
}

TEST(EffortPage, ApplyRefusesBeforeStoringAnything)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = EffortTable(f);
    const QStringList before = EffortDefinitions(data);
    WithEffortPage(data, [&](TKIVPropFrame& dialog, TfrmEffortFrame& page) {
        // An expression that does not compile: its message, its edit
        // focused, nothing stored.
        page.ExpressionEdit(1)->setText("Field('Number')");
        page.ExpressionEdit(2)->setText("Field('Nope')");
        EXPECT_EQ(ApplyRefusal(page), "Column 'Nope' not found");
        EXPECT_EQ(page.focusWidget(), page.ExpressionEdit(2));
        EXPECT_EQ(EffortDefinitions(data), before);

        // An emptied standard value would make every standardised catch
        // rate 0: refused the same way.
        page.ExpressionEdit(2)->setText("Field('Duration')");
        page.StandardValueEdit(2)->setText("");
        EXPECT_EQ(ApplyRefusal(page), "Standard value '' is not a number.");
        EXPECT_EQ(page.focusWidget(), page.StandardValueEdit(2));
        EXPECT_EQ(EffortDefinitions(data), before);

        // OK shows the refusal and the dialog stays open.
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList({"Standard value '' is not a number."}));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    });
    EXPECT_EQ(EffortDefinitions(data), before);
}

// A standard value typed key by key takes digits, '-' and a decimal mark,
// '.' and ',' alike as the desktop's separator, and Apply stores the value
// typed (a German desktop once stored "100.5" as 1005); other keys are
// refused.
TEST(EffortPage, StandardValuesTakeOnlyNumbers)
{
    ProjectFixture f;
    f.NewProject();
    struct Case
    {
        const char* locale;
        const char* typed;
        const char* shown;
        double stored;
    };
    for (const Case& c : {Case{"C", "-1a2,5x", "-12.5", -12.5}, Case{"en_US", "100.5", "100.5", 100.5},
                          Case{"de_DE", "100.5", "100,5", 100.5}, Case{"de_DE", "2,54", "2,54", 2.54}}) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.typed);
        ScopedLocaleSettings pin{QString::fromLatin1(c.locale)};
        WithEffortPage(EffortTable(f), [&](TKIVPropFrame& dialog, TfrmEffortFrame& page) {
            page.ExpressionEdit(1)->setText("Field('Relative effort')");
            QLineEdit* edit = page.StandardValueEdit(1);
            edit->clear();
            TypeKeys(edit, c.typed);
            EXPECT_EQ(edit->text(), c.shown);
            dialog.OkButton()->click();
        });
        EXPECT_EQ(EffortTable(f).GetEffortStdValue(1), c.stored);
    }
}

TEST(EffortPage, TheBuilderButtonsOpenTheExpressionBuilder)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = EffortTable(f);
    QStringList asked;
    const auto fake = [&](QWidget*, QString& text, AMxDBManager* database, IMxDBTable* table) {
        asked << text;
        EXPECT_EQ(database, f.Db());
        EXPECT_EQ(table, &data);
        if (text != "1")
            return false;
        text = QStringLiteral("Field('Gear size')");
        return true;
    };
    const auto saved = MxDBTable::Dialogs().ExpressionBuilder;
    // Set once the pages (and with them the real builder) are installed.
    WithEffortPage(data, [&](TKIVPropFrame&, TfrmEffortFrame& page) {
        MxDBTable::Dialogs().ExpressionBuilder = fake;
        ASSERT_TRUE(page.BuildButton(3)->isEnabled());
        page.BuildButton(3)->click();  // "None" goes to the builder as "1"
        EXPECT_EQ(page.ExpressionEdit(3)->text(), "Field('Gear size')");
        EXPECT_EQ(EditColour(page.StandardValueEdit(3)), ToQColor(clWindow));
        page.BuildButton(1)->click();  // cancelled
        EXPECT_EQ(page.ExpressionEdit(1)->text(), "Field('Relative effort')");
    });
    MxDBTable::Dialogs().ExpressionBuilder = saved;
    EXPECT_EQ(asked, QStringList({"1", "Field('Relative effort')"}));
}
