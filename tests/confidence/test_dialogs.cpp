// Pavrel's dialogs and the keyboard checking of their fields.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "confidence/InputFields.h"
#include "confidence/ui/PavrelDialogs.h"
#include "core/base/LocaleSettings.h"
#include "tests/confidence/PavrelWindowSupport.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

using namespace pavrel;
using namespace pavrel::test;

TEST(PavrelInputFields, NavigateFields)
{
    const struct
    {
        FieldKey key;
        int field;
        bool ok;
        int to;
        bool finished, beep;
    } cases[] = {
        {FieldKey::Enter, 0, true, 1, false, false},
        {FieldKey::Enter, 3, true, 4, true, false},   // past the last: the pass ends
        {FieldKey::Escape, 1, true, 4, true, false},
        {FieldKey::Up, 0, true, 0, false, true},      // nothing above the first
        {FieldKey::Up, 2, true, 1, false, false},
        {FieldKey::Down, 3, true, 3, false, true},    // nothing below the last
        {FieldKey::Enter, 1, false, 1, false, false}, // after a failed check nothing moves
        {FieldKey::Other, 1, true, 1, false, false},
    };
    for (const auto& c : cases) {
        const FieldMove m = NavigateFields(c.key, c.field, 4, c.ok);
        EXPECT_EQ(m.Field, c.to) << static_cast<int>(c.key) << " " << c.field;
        EXPECT_EQ(m.Finished, c.finished) << static_cast<int>(c.key) << " " << c.field;
        EXPECT_EQ(m.Beep, c.beep) << static_cast<int>(c.key) << " " << c.field;
    }
    int value = 7;
    EXPECT_FALSE(ReadIntField("123456", 5, value).Ok);
    EXPECT_FALSE(ReadIntField("1x", 5, value).Ok);
    EXPECT_EQ(value, 7);
    float real = 0;
    EXPECT_EQ(ReadRealField("12.345", 7, 2, real).Echo, "12.35");
}

class PavrelDialogs : public PavrelWindowTest
{
};

TEST_F(PavrelDialogs, LimitsConfirmedUnchangedKeepEveryUnit)
{
    const QString depths = QString(SurveyTableText()).replace("1\t50\t", "1\t12.3\t")
                               .replace("8\t130\t", "8\t80.7\t");
    TMainForm& f = Start({QStringLiteral("-useclipboard")}, depths);
    EXPECT_EQ(f.LimForm().windowTitle(), "Set Station and Depth Limits");
    Messages().expectDialog(QDialog::Accepted);
    f.LimitsAction->trigger();
    EXPECT_EQ(engine.Statistics().N.Get(1), 10);
    EXPECT_EQ(f.Groups()->topLevelItem(0)->text(1), "2.01");

    // A depth limit of 12.345 is shown as "12.35" and kept when the text
    // is not changed.
    ApplyRowLimits(engine, 1, 10, 12.345f, engine.Sample().Through2);
    EXPECT_EQ(engine.Statistics().N.Get(1), 9);
    Messages().expectDialog([&](QDialog&) {
        EXPECT_EQ(f.LimForm().Field(2)->text(), "12.35");
        return QDialog::Accepted;
    });
    f.LimitsAction->trigger();
    EXPECT_EQ(engine.Sample().From2, 12.345f);
    EXPECT_EQ(engine.Statistics().N.Get(1), 9);

    // An empty first field: the conversion error, the limits stay.
    Messages().expectDialog([&](QDialog&) {
        f.LimForm().Field(0)->clear();
        return QDialog::Accepted;
    });
    Messages().expect(MsgAnswer::Ok);
    f.LimitsAction->trigger();
    EXPECT_EQ(Messages().askedTexts().last(), "'' is not a valid integer value");
    EXPECT_EQ(engine.Sample().From1, 1);
}

// A depth limit typed key by key with either decimal mark is the limit
// stored, on a German desktop too (the echo "12.50" of "12,5" was read
// with the desktop's ',' and refused).
TEST_F(PavrelDialogs, TypedRealLimitsAreStoredUnderEveryLocale)
{
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        for (const char* typed : {"12.5", "12,5"}) {
            SCOPED_TRACE(testing::Message() << locale << " " << typed);
            ScopedLocaleSettings pin{QString::fromLatin1(locale)};
            TMainForm& f = Start();
            Messages().expectDialog([&](QDialog&) {
                QLineEdit* from = f.LimForm().Field(2);
                from->setFocus();
                from->selectAll();
                QTest::keyClicks(from, QLatin1String(typed));
                QTest::keyClick(from, Qt::Key_Return);
                EXPECT_EQ(from->text(), "12.50");
                return QDialog::Accepted;
            });
            f.LimitsAction->trigger();
            EXPECT_EQ(engine.Sample().From2, 12.5f);
        }
    }
}

TEST_F(PavrelDialogs, FieldKeysCheckBeforeTheDialogActs)
{
    TMainForm& f = Start();
    TBootstrapForm& b = f.BootstrapForm();
    b.FormShow();
    b.show();
    b.ConfirmButton()->setEnabled(false);
    QLineEdit* runs = b.Field(1);
    for (const char* refused : {"2500", "0", "-1"}) {
        runs->setText(QLatin1String(refused));
        QTest::keyClick(runs, Qt::Key_Return);
    }
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(engine.Settings().BootRuns, 2000);
    EXPECT_TRUE(b.isVisible());  // Enter did not press Run
    b.Field(0)->setText("97");
    QTest::keyClick(b.Field(0), Qt::Key_Return);
    EXPECT_EQ(engine.Settings().Confidence, 97);
    runs->setText("2000");
    QTest::keyClick(runs, Qt::Key_Return);
    EXPECT_TRUE(b.ConfirmButton()->isEnabled());

    b.hide();

    // Run: the progress label ends at the last run and the dialog is gone.
    Messages().expectDialog(QDialog::Accepted);
    f.BootstrapActionAction->trigger();
    EXPECT_EQ(b.GroupLabel()->text(), "  2000");
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(f.Groups()->topLevelItem(0)->text(9), "AB");
}

TEST_F(PavrelDialogs, UnitsAndLogTransform)
{
    TMainForm& f = Start();
    TYUnitForm& u = f.YUnitForm();
    // Cancel after choosing "Number" brings back the accepted code's item.
    Messages().expectDialog([&](QDialog&) {
        u.Units()->setCurrentIndex(2);  // Number
        return QDialog::Rejected;
    });
    f.UnitsAction->trigger();
    EXPECT_EQ(u.Units()->currentText(), "Kg/hour");
    EXPECT_EQ(engine.Settings().PendingYLabelCode, "K");

    Messages().expectDialog([&](QDialog&) {
        u.Units()->setCurrentIndex(4);  // User defined
        EXPECT_TRUE(u.YLabelEdit()->isEnabled());
        u.YLabelEdit()->setText("kg/nm");
        u.Edit(0)->setText("Haul");
        return QDialog::Accepted;
    });
    f.UnitsAction->trigger();
    EXPECT_EQ(f.Groups()->headerItem()->text(0), "Species (kg/nm)");
    EXPECT_EQ(f.DepthByStationsAction->text(), "Depth distribution of &Haul...");
    EXPECT_EQ(f.StatusPanel(1)->text(), "Haul: 1 - 10");
    EXPECT_EQ(f.LimForm().windowTitle(), "Set Haul and Depth Limits");
    EXPECT_EQ(engine.Settings().YLabelCode, "X");

    // The delta option is chosen at every opening.
    TLogForm& log = f.LogForm();
    log.Option(0)->setChecked(true);
    log.FormShow();
    EXPECT_TRUE(log.DeltaChosen());
    EXPECT_EQ(log.Option(0)->text(), "Include &Zero values   ( i.e. X = ln( X+1) )");
}
