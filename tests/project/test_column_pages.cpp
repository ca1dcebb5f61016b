// The "Column" page, the add-column page and the units dialogs, opened as
// the user opens them.

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/ColumnFrames.h"
#include "project/ui/MorvexShell.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// The field must name a column of that table that is an MxDBColumn. The reference is to the
// table's own column, not a copy, so a test can hold it across a dialog and read from it what the
// dialog wrote.
MxDBColumn& ColumnOf(ProjectFixture& f, const QString& table, const QString& field)
{
    auto* column = dynamic_cast<MxDBColumn*>(f.Table(table)->FindColumn(field));
    EXPECT_NE(column, nullptr) << field.toStdString();
    return *column;
}

// Opens the column's property dialog and hands its "Column" page to
// Script, which ends the dialog.
void WithColumnPage(MxDBColumn& column, const std::function<void(TKIVPropFrame&, TfrmColumn&)>& script)
{
    // Both installs run on every call, and one test calls this helper several times, so they have
    // to tolerate being repeated.
    InstallNodeWidgets();
    InstallProjectPages();
    // The handler is registered before ShowNodeProperties below, because the dialog opens inside
    // that call and the script runs while it is open.
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<TfrmColumn*>();
        EXPECT_NE(page, nullptr);
        if (page)
            script(dialog, *page);
        // QDialog's result is Accepted once an OK click was taken. A script that presses nothing
        // leaves it at 0, which is Rejected, so the dialog closes as if cancelled.
        return dialog.result();
    });
    // ShowNodeProperties needs this flag, but it is not checked here; the tests judge the outcome
    // by the column itself.
    bool applied = false;
    ShowNodeProperties(column, applied);
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Presses OK on a page that must refuse: the error box shows Message and
// the dialog stays open.
void ExpectRefused(TKIVPropFrame& dialog, const QString& message)
{
    // Earlier boxes are dropped first so that the comparison below sees this refusal alone. The
    // answer must be queued before the click, since the box comes up during it. The message stays
    // in the list afterwards.
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    dialog.OkButton()->click();
    EXPECT_EQ(Messages().askedTexts(), QStringList{message});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace

TEST(ColumnPage, RelationAndAliasListsAndSpecOrLatin)
{
    ProjectFixture f;
    f.NewProject();
    // The properties are the project's own object, so the one pointer shows the new SpecOrLatin
    // after each dialog.
    AMxProjectProperties* properties = f.Project()->GetProperties();

    // A key may relate to the key columns of other tables of its field
    // type; 16- and 32-bit integers count as one type.
    WithColumnPage(ColumnOf(f, "Data", "Species"), [](TKIVPropFrame&, TfrmColumn& page) {
        // The whole list is compared, so a missing key, an extra one or a different order fails.
        // "<No relation>" comes first, at index 0.
        EXPECT_EQ(Items(page.RelationBox()),
                  QStringList({"<No relation>", "Species.Species Id", "Gear.Gear Id"}));
        EXPECT_EQ(page.RelationBox()->currentText(), "Species.Species Id");
        EXPECT_EQ(page.SizeEdit()->text(), "8");  // text 7, one more for its end
    });
    WithColumnPage(ColumnOf(f, "Data", "Station"), [](TKIVPropFrame&, TfrmColumn& page) {
        EXPECT_EQ(Items(page.RelationBox()),
                  QStringList({"<No relation>", "Gear.Mesh Id", "Station.Station Id", "Setting Type.Setting Type Id",
                               "Stratum.Stratum Id", "Rank.Rank Id"}));
    });

    // The alias of a key: "Latin name" turns SpecOrLatin on, any other
    // field name off.
    MxDBColumn& speciesId = ColumnOf(f, "Species", "Species Id");
    // Both passes work on the same project: the second opens with "Local name" already stored by
    // the first. SpecOrLatin is therefore seen going from false to true through the dialog.
    for (const auto& [alias, specOrLatin] : {std::pair{QString("Local name"), false}, {QString("Latin name"), true}}) {
        WithColumnPage(speciesId, [&](TKIVPropFrame& dialog, TfrmColumn& page) {
            EXPECT_TRUE(page.KeyBox()->isChecked());
            EXPECT_TRUE(page.AliasBox()->isEnabled());
            EXPECT_FALSE(page.RelationBox()->isEnabled());
            // The first four entries are compared; what follows them in the list is left open.
            EXPECT_EQ(Items(page.AliasBox()).mid(0, 4), QStringList({"<No alias>", "Rec No", "Latin name", "Local name"}));
            page.AliasBox()->setCurrentText(alias);
            dialog.OkButton()->click();
        });
        // Read after the dialog has closed, because the alias and SpecOrLatin are expected as
        // results of OK.
        EXPECT_EQ(speciesId.GetAlias(), alias);
        EXPECT_EQ(properties->GetSpecOrLatin(), specOrLatin);
    }

    // Unchecking the key resets the alias and offers the relation.
    WithColumnPage(speciesId, [](TKIVPropFrame&, TfrmColumn& page) {
        // The box starts checked, as the passes above confirmed, so one click unchecks it. In Qt
        // click() also emits clicked(), which setChecked() would not. Index 0 of the alias box is
        // "<No alias>".
        page.KeyBox()->click();
        EXPECT_EQ(page.AliasBox()->currentIndex(), 0);
        EXPECT_FALSE(page.AliasBox()->isEnabled());
        EXPECT_TRUE(page.RelationBox()->isEnabled());
    });
}

TEST(ColumnPage, ApplyRefusesBadInputAndWritesNothing)
{
    ProjectFixture f;
    f.NewProject();
    MxDBColumn& length = ColumnOf(f, "Data", "Length");
    // Values from before the dialogs: the conversion must survive the refusals, the colour even an
    // accepted OK.
    const double conversion = length.GetConversion();
    const TColor colour = length.GetBackgroundColor();

    WithColumnPage(length, [&](TKIVPropFrame& dialog, TfrmColumn& page) {
        EXPECT_TRUE(page.ConversionEdit()->isEnabled());
        // The empty text and "abc" are no numbers, while "0" is a number that is excluded. The
        // dialog stays open between the passes, so one dialog serves all three.
        for (const QString text : {"", "0", "abc"}) {
            page.ConversionEdit()->setText(text);
            // A valid change beside the bad one. If the page wrote its fields as it checked them,
            // this "7" could reach the column before the conversion was refused; the check after
            // the loop would show it.
            page.DefaultValueEdit()->setText("7");
            ExpectRefused(dialog, "The conversion must be a number other than 0.");
        }
        EXPECT_EQ(length.GetConversion(), conversion);
        EXPECT_NE(length.GetDefaultValue(), "7");
        // ExpectRefused clears the list before its click, not after it, so the last refusal is
        // still recorded here.
        Messages().clearAsked();
    });

    // A calculated column's expression must compile.
    ScopedLocaleSettings comma{[] {
        // Both separators are swapped together, so that the dot and the comma never stand for the
        // same thing. With these settings "0,1" is read as 0.1. They hold until the end of the
        // test.
        LocaleSettings s;
        s.decimalSeparator = QLatin1Char(',');
        s.thousandSeparator = QLatin1Char('.');
        return s;
    }()};
    // Set before the page opens, because the page is expected to come up with its colour panel
    // already disabled.
    f.Project()->GetProperties()->SetColourByLevel(true);
    WithColumnPage(length, [&](TKIVPropFrame& dialog, TfrmColumn& page) {
        EXPECT_FALSE(page.ColourPanel()->isEnabled());
        page.ConversionEdit()->setText("0,1");
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_DOUBLE_EQ(length.GetConversion(), 0.1);
    EXPECT_EQ(length.GetBackgroundColor(), colour);
}

TEST(ColumnPage, CalculatedExpressionIsChecked)
{
    ProjectFixture f;
    f.NewProject();
    InstallNodeWidgets();
    InstallProjectPages();
    MxDBTable& data = *f.Table("Data");
    // Taken before the command so that exactly one added column can be told.
    const int columns = data.GetColumnCount();
    // A calculated column through the add-column page.
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add column to Data");
        auto* page = dialog.findChild<TfrmAddColumn*>();
        // Index 0 is the calculated type, as the "Calculated" shown for this column further down
        // confirms. TypeChosen is called directly because Qt does not emit activated() for an
        // index set from code.
        page->TypeBox()->setCurrentIndex(0);
        page->TypeChosen();
        page->FieldNameEdit()->setText("Twice");
        page->ExpressionEdit()->setText("Field('Length') * 2");
        static_cast<TKIVPropFrame&>(dialog).OkButton()->click();
        return dialog.result();
    });
    // The command returns after the dialog handler has ended, so the new column can be looked up
    // right away.
    data.ExecuteCommand(CommandId::TableInsertColumn);
    // ASSERT rather than EXPECT: the rest of the test works on the new column and means nothing
    // without it.
    ASSERT_EQ(data.GetColumnCount(), columns + 1);
    MxDBColumn& twice = ColumnOf(f, "Data", "Twice");
    EXPECT_EQ(twice.GetExpression(), "Field('Length') * 2");

    WithColumnPage(twice, [&](TKIVPropFrame& dialog, TfrmColumn& page) {
        EXPECT_EQ(page.TypeEdit()->text(), "Calculated");
        EXPECT_EQ(page.SizeEdit()->text(), "0");
        EXPECT_TRUE(page.ExpressionEdit()->isEnabled());
        EXPECT_FALSE(page.KeyBox()->isEnabled());
        // The syntax is fine but the column does not exist, so it is the lookup of the name that
        // refuses the expression. The default value "x" is the valid change that must not be
        // written either.
        page.ExpressionEdit()->setText("Field('Nope')");
        page.DefaultValueEdit()->setText("x");
        ExpectRefused(dialog, "Column 'Nope' not found");
    });
    EXPECT_EQ(twice.GetExpression(), "Field('Length') * 2");
    EXPECT_EQ(twice.GetDefaultValue(), "");
}

TEST(ColumnPage, UnitsAreEditedOnACopy)
{
    ProjectFixture f;
    f.NewProject();
    MxDBColumn& length = ColumnOf(f, "Data", "Length");
    // This count is also the index of the unit added later: with three units at the start, "dm"
    // comes fourth, at index 3.
    const size_t units = length.GetUnits().size();
    // Fixed settings keep the typed and the shown "0.01" independent of the machine's locale.
    ScopedLocaleSettings pin{LocaleSettings{}};

    WithColumnPage(length, [&](TKIVPropFrame& dialog, TfrmColumn& page) {
        // Setup units, New: a factor 0 is refused, 0.01 taken.
        Messages().expectDialog([&](QDialog& setup) {
            EXPECT_EQ(setup.windowTitle(), "Setup column units");
            auto* frame = setup.findChild<TfrmSetupUnits*>();
            // Third dialog deep: the column page is open, the setup dialog is open on it, and
            // NewUnit below opens this one. Every handler is registered just before the call that
            // opens its dialog.
            Messages().expectDialog([&](QDialog& unit) {
                EXPECT_EQ(unit.windowTitle(), "Unit");
                auto* add = unit.findChild<TfrmAddUnit*>();
                EXPECT_EQ(add->ConversionEdit()->text(), "1");
                add->NameEdit()->setText("dm");
                add->ConversionEdit()->setText("0");
                // The refusal leaves the Unit dialog open, so the factor can be corrected and OK
                // pressed again in the same dialog.
                ExpectRefused(static_cast<TKIVPropFrame&>(unit), "The conversion must be a number other than 0.");
                add->ConversionEdit()->setText("0.01");
                static_cast<TKIVPropFrame&>(unit).OkButton()->click();
                return unit.result();
            });
            frame->NewUnit();
            EXPECT_EQ(frame->UnitList()->topLevelItemCount(), static_cast<int>(units) + 1);
            static_cast<TKIVPropFrame&>(setup).OkButton()->click();
            return setup.result();
        });
        // Returns once the setup dialog is accepted. The new unit is then in the page's list but
        // not in the column, which takes it with the page's own OK.
        page.SetupUnits();
        // Not the column's yet.
        EXPECT_EQ(length.GetUnits().size(), units);
        ASSERT_EQ(page.UnitBox()->count(), static_cast<int>(units) + 1);
        EXPECT_EQ(page.UnitBox()->itemText(static_cast<int>(units)), "dm");
        // UnitChosen is called directly and must put the unit's factor in the conversion edit. The
        // box is then set to the same index, so that OK finds "dm" chosen and its factor shown.
        page.UnitChosen(static_cast<int>(units));
        EXPECT_EQ(page.ConversionEdit()->text(), "0.01");
        page.UnitBox()->setCurrentIndex(static_cast<int>(units));
        dialog.OkButton()->click();
    });
    // ASSERT guards the back() calls below. The edited list has become the column's, with the new
    // unit last.
    ASSERT_EQ(length.GetUnits().size(), units + 1);
    EXPECT_EQ(length.GetUnits().back()->Name, "dm");
    EXPECT_DOUBLE_EQ(length.GetUnits().back()->Factor, 0.01);
    EXPECT_EQ(length.GetUnitName(), "dm");
    EXPECT_DOUBLE_EQ(length.GetConversion(), 0.01);
}

TEST(AddColumnPage, NamesAndTypes)
{
    ProjectFixture f;
    f.NewProject();
    InstallNodeWidgets();
    InstallProjectPages();
    MxDBTable& data = *f.Table("Data");
    const int columns = data.GetColumnCount();
    // Stored fields are counted besides the columns and checked after each refused name, so a
    // field added to the dataset before the refusal would show.
    const int fields = data.GetDataset()->FieldCount();

    // Refused names leave the table as it was.
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<TfrmAddColumn*>();
        EXPECT_EQ(page->TypeBox()->currentText(), "Integer");
        EXPECT_FALSE(page->SizeEdit()->isEnabled());
        EXPECT_FALSE(page->ExpressionEdit()->isEnabled());
        // "length" differs from the existing "Length" in case alone, so names are compared without
        // case, and the message gives the existing spelling. The last name is Cyrillic.
        const struct
        {
            QString name;
            QString message;
        } refused[] = {
            {"length", "Field 'Length' allready exists in table!"},
            {"", "The field name must not be empty."},
            {"O'x", "The field name must not hold ' or \"."},
            {QString::fromUtf8("\u0420\u044B\u0431\u0430"), "The field name holds characters the table file cannot store."},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.message.toStdString());
            page->FieldNameEdit()->setText(c.name);
            ExpectRefused(dialog, c.message);
            EXPECT_EQ(data.GetDataset()->FieldCount(), fields);
        }
        // No name was accepted, so the dialog is still open and is ended here as a cancel.
        dialog.reject();
        return dialog.result();
    });
    data.ExecuteCommand(CommandId::TableInsertColumn);
    EXPECT_EQ(data.GetColumnCount(), columns);

    // A text of size 0 gets one character; 10 is offered.
    Messages().expectDialog([](QDialog& dialog) {
        auto* page = dialog.findChild<TfrmAddColumn*>();
        // Index 4 is the text type, as the ftString of the stored field confirms. The size 10
        // appears after TypeChosen has run.
        page->TypeBox()->setCurrentIndex(4);
        page->TypeChosen();
        EXPECT_EQ(page->SizeEdit()->value(), 10);
        EXPECT_TRUE(page->SizeEdit()->isEnabled());
        // A QSpinBox clamps a value to its range, so the 0 may become 1 in the box or later in the
        // page. The test checks the stored size alone.
        page->SizeEdit()->setValue(0);
        page->FieldNameEdit()->setText("Note");
        static_cast<TKIVPropFrame&>(dialog).OkButton()->click();
        return dialog.result();
    });
    data.ExecuteCommand(CommandId::TableInsertColumn);
    ASSERT_EQ(data.GetColumnCount(), columns + 1);
    const TFieldDef* def = ColumnOf(f, "Data", "Note").GetFieldDef();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->DataType, ftString);
    EXPECT_EQ(def->Size, 1);
}

// The Unit dialog opens with its name edit focused: what the user types
// first becomes the unit's name, not lost on a button.
TEST(ColumnPages, TheUnitDialogTakesTheNameAsTyped)
{
    TUnit unit(nullptr, QString(), 1.0);
    Messages().expectDialog([&](QDialog& dialog) {
        // Qt gives keyboard focus to a widget of the active window, so the dialog is shown,
        // activated and its events are processed before the focus is asked for.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        // Without a focus widget the keys go to the dialog itself, so the test goes on and fails
        // by its checks.
        QTest::keyClicks(focus ? focus : &dialog, "dm");
        static_cast<TKIVPropFrame&>(dialog).OkButton()->click();
        return dialog.result();
    });
    // The unit is edited in place, and the return value tells that OK was taken.
    EXPECT_TRUE(ShowUnitDialog(nullptr, unit));
    EXPECT_EQ(unit.Name, "dm");
}

// A unit's factor typed key by key, with either decimal mark, is the
// factor stored under every locale (on a German desktop "2.54" was 254,
// and every length shown in that unit 100 times too large).
TEST(ColumnPages, TheUnitDialogTakesTheFactorAsTyped)
{
    // Three locales times two decimal marks give six runs, each expecting 2.54.
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        for (const char* typed : {"2.54", "2,54"}) {
            SCOPED_TRACE(testing::Message() << locale << " " << typed);
            ScopedLocaleSettings pin{QString::fromLatin1(locale)};
            // A new unit with factor 1.0 for each run, so a 2.54 stored by the run before cannot
            // make this one pass.
            TUnit unit(nullptr, QStringLiteral("in"), 1.0);
            Messages().expectDialog([&](QDialog& dialog) {
                QLineEdit* factor = dialog.findChild<TfrmAddUnit*>()->ConversionEdit();
                // The edit opens with the present factor, here 1. Left in place, it could combine
                // with the typed keys into a number such as 12.54.
                factor->clear();
                // Real key presses pass through the edit's key handling and any validator, which
                // setText() would bypass.
                QTest::keyClicks(factor, QLatin1String(typed));
                static_cast<TKIVPropFrame&>(dialog).OkButton()->click();
                return dialog.result();
            });
            EXPECT_TRUE(ShowUnitDialog(nullptr, unit));
            EXPECT_DOUBLE_EQ(unit.Factor, 2.54);
        }
    }
}
