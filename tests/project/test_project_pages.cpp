/*
 * Drives the project's property pages from code and checks what reaches the database, the query
 * connection and the settings. Some pages are built directly and stored with Apply; others are
 * worked inside their real dialog by a script that fills widgets and clicks OK. Answers to message
 * boxes and file prompts are queued before the call that raises them, because that call does not
 * return until they are answered. Refused input is tested along with accepted input, and must
 * leave the stored values as they were.
 */
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/ProjectFrames.h"
#include "project/ui/DatabaseFrames.h"
#include "project/ui/MorvexShell.h"
#include "queries/ui/QueryConnectionFrame.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryFakes.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// The manager belongs to the shell's owner. The test takes an action from it and passes that
// action to the database's Update and Execute itself, without a menu.
TActionManager& project_manager(ProjectFixture& f)
{
    return f.shell->owner.manager;
}

}  // namespace

TEST(ProjectPages, AddTableAndDatabasePages)
{
    ProjectFixture f;
    f.NewProject();
    InstallProjectPages();
    MxDBManager& db = *f.Db();

    TfrmAddTable page(nullptr, db);
    // A new page proposes a free caption and an Id table; the dialog further down relies on that
    // second default.
    EXPECT_EQ(page.CaptionEdit()->text(), "Table 1");
    EXPECT_TRUE(page.IdTableButton()->isChecked());
    page.CaptionEdit()->setText("Setting Type");
    // The file name follows the caption as it is edited: project name, dash and caption, in the
    // project's folder.
    EXPECT_EQ(page.FileNameLabel()->text(), f.path("Lake - Setting Type.bds"));
    // The exception is caught by hand instead of with EXPECT_THROW, since its message is compared
    // too. ADD_FAILURE covers the case that nothing is thrown.
    try {
        page.Apply();
        ADD_FAILURE() << "a duplicate was taken";
    } catch (const MxException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Table 'Setting Type' already exists in the database.");
    }
    page.CaptionEdit()->setText("Fish");
    page.DataTableButton()->setChecked(true);
    page.Apply();
    ASSERT_NE(db.FindTable("Fish"), nullptr);
    // A new Data table starts with a single column.
    EXPECT_EQ(db.FindTable("Fish")->GetColumnCount(), 1);

    // An Id table's key field "<caption> Id" takes three of the 27
    // characters of a field name: a longer caption is refused by the page,
    // before any table or file exists.  A Data table has no such field.
    const struct
    {
        // Added tells whether Apply is expected to succeed. As an Id table the first caption would
        // need 25 + 3 = 28 characters for its key field and is refused; the second needs 24 + 3 =
        // 27 and just fits. The third repeats the first text as a Data table, where the limit of
        // 24 does not apply.
        QString caption;
        bool idTable;
        bool added;
    } lengths[] = {
        {"Sampling stations by lake", true, false},  // 25
        {"Sampling stations bylake", true, true},    // 24
        {"Sampling stations by lake", false, true},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.caption.toStdString());
        // The count is taken anew for each case, so the checks do not depend on how many tables a
        // new project has.
        const int tables = db.GetTableCount();
        page.CaptionEdit()->setText(c.caption);
        (c.idTable ? page.IdTableButton() : page.DataTableButton())->setChecked(true);
        if (c.added) {
            page.Apply();
            EXPECT_EQ(db.GetTableCount(), tables + 1);
            // The table is freed again so that later checks, such as the nine entries of the table
            // list, are not affected by these trial tables.
            static_cast<MxDBTable*>(db.FindTable(c.caption))->Free();
            continue;
        }
        try {
            page.Apply();
            ADD_FAILURE() << "a caption too long was taken";
        } catch (const MxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      "The caption '" + c.caption +
                          "' is too long: the caption of an Id table may have at most 24 characters.");
        }
        EXPECT_EQ(db.GetTableCount(), tables);
        EXPECT_FALSE(QFileInfo::exists(page.FileNameLabel()->text()));
    }

    // Add table shows the page in the "Add table" dialog; a refused
    // caption keeps the dialog open.
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add table");
        auto* caption = dialog.findChild<QLineEdit*>("ebCaption");
        auto* ok = dialog.findChild<QPushButton*>("btnOK");
        // "fish" differs from the existing "Fish" in case alone, so this also shows that the
        // duplicate check ignores case.
        caption->setText("fish");
        ok->click();
        // A dialog's result is Rejected until it is accepted, so this shows that the first OK was
        // refused. The second click, with "Nets", ends the dialog.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        caption->setText("Nets");
        ok->click();
        return dialog.result();
    });
    // The answer for the message about "fish" has to be queued before the command, which runs the
    // dialog and the message box within the call.
    Messages().expect(MsgAnswer::Ok);
    db.ExecuteCommand(CommandId::AddTable);
    EXPECT_EQ(Messages().askedTexts(), QStringList({"Table 'fish' already exists in the database."}));
    ASSERT_NE(db.FindTable("Nets"), nullptr);
    // The script left the table kind alone, so the page's default made an Id table, with the key
    // field named after the caption.
    EXPECT_EQ(static_cast<MxDBTable*>(db.FindTable("Nets"))->ColumnAt(1)->GetCaption(), "Nets Id");

    // The table list of the View menu views the chosen table as View.
    MxDataAction& list = *project_manager(f).FindAction(CommandId::ViewTableList);
    bool handled = false;
    bool toChildren = true;
    // Old entries are cleared so that the nine counted below all come from this Update.
    list.DynamicItems().clear();
    db.Update(list, handled, toChildren);
    ASSERT_EQ(list.DynamicItems().size(), 9u);
    EXPECT_EQ(list.DynamicItems()[4].Caption, "Setting Type");
    EXPECT_EQ(list.DynamicItems()[4].ImageIndex, 21);
    // The dynamic index tells Execute which entry was chosen. Handled is reset after Update, so a
    // true value below can be credited to Execute.
    list.SetDynamicIndex(4);
    handled = false;
    db.Execute(list, handled, toChildren);
    EXPECT_TRUE(handled);
    // The action object stays with the manager, so its id has to be the same after Execute as
    // before.
    EXPECT_EQ(list.Id(), CommandId::ViewTableList);
    QList<int> ids;
    db.GetActionIds(ids);
    // QList's value() returns 0 for an empty list, so a missing id fails the comparison instead of
    // stopping the program.
    EXPECT_EQ(ids.value(0), CommandId::AddTable);

    TfrmDatabase database(nullptr, db);
    EXPECT_EQ(database.LogFileEdit()->text(), f.path("Log.txt"));
    // The path is queued first because BrowseLogFile asks for a file name inside the call. Apply
    // then hands the page's choice to the database.
    Messages().expectSaveFile(f.path("errors.txt"));
    database.BrowseLogFile();
    EXPECT_EQ(Messages().prompts().last().title, "Select database log file");
    database.Apply();
    EXPECT_EQ(db.GetLogFileName(), f.path("errors.txt"));
    EXPECT_EQ(db.GetFrameCaption(1), "Database");
}

TEST(ProjectPages, QueryConnectionPage)
{
    ProjectFixture project;
    project.NewProject();
    ConnectionFixture f;
    // The source is a real table and a FakeDataTable in one object. The using line inherits the
    // table's constructors, so it can be created without a project.
    class DataSourceTable : public MxDBTable, public FakeDataTable
    {
    public:
        using MxDBTable::MxDBTable;
    };
    DataSourceTable source(QString(), std::nullopt);
    FakeQuery* first = f.Add("First", &source);
    f.Add("Elsewhere", project.Table("Species"));
    FakeQuery* second = f.Add("Second", &source);
    // Null entries are taken out of the fixture's query list before the pages read it.
    f.queries.queries.removeAll(nullptr);

    {
        // Not live: choosing connects only on OK.
        TfrmQueryConnection page(nullptr, false, *f.connection);
        QComboBox* list = page.QueryList();
        // Three entries are the "No query connected" line, First and Second. The query named
        // Elsewhere is left out, as it was added on the Species table.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(0), "No query connected");
        EXPECT_EQ(list->itemText(2), "Second");
        // The properties button needs a chosen query: it is off at entry 0 and comes on with entry
        // 2.
        EXPECT_FALSE(page.PropButton()->isEnabled());
        list->setCurrentIndex(2);
        EXPECT_TRUE(page.PropButton()->isEnabled());
        EXPECT_EQ(f.connection->GetQuery(), nullptr);
        page.Apply();
        EXPECT_EQ(f.connection->GetQuery(), second);
    }
    {
        // Live: at once; the list opens on the connected query.
        TfrmQueryConnection page(nullptr, true, *f.connection);
        // Entry 2 is Second, which the previous block connected, so the order of these two blocks
        // matters. Choosing entry 0 disconnects again.
        EXPECT_EQ(page.QueryList()->currentIndex(), 2);
        page.QueryList()->setCurrentIndex(1);
        EXPECT_EQ(f.connection->GetQuery(), first);
        page.QueryList()->setCurrentIndex(0);
        EXPECT_EQ(f.connection->GetQuery(), nullptr);
    }
    {
        // The manager's page flags and default table while a table's page
        // lives.
        IMxQueryManager* manager = project.Db()->GetQueryManager();
        MxDBTable* species = project.Table("Species");
        {
            // The inner block ends the page's life before the flags and the default table are
            // checked once more. While it lives they are 2 and Species; afterwards they are 0 and
            // Data. The list holds just its "No query connected" line here.
            TfrmQueryConnection page(nullptr, false, *species);
            EXPECT_EQ(manager->GetPageFlags(), 2);
            EXPECT_EQ(manager->GetDefaultTable(), species);
            EXPECT_EQ(page.QueryList()->count(), 1);
        }
        EXPECT_EQ(manager->GetPageFlags(), 0);
        EXPECT_EQ(manager->GetDefaultTable(), project.Table("Data"));
    }
    // Both queries refer to source, which is declared after f and so is destroyed before it. They
    // are freed here while source still exists, and taken out of both fixture lists first so that
    // no freed pointer stays behind. Elsewhere can remain with the fixture, because its table
    // belongs to project, which outlives f.
    f.queries.queries.removeAll(first);
    f.queries.queries.removeAll(second);
    f.owned.removeAll(first);
    f.owned.removeAll(second);
    first->Free();
    second->Free();
}

namespace {

// Opens the project's property dialog and hands it to Script, which ends
// it.
void WithProjectDialog(MxProject& project, const std::function<void(TKIVPropFrame&)>& script)
{
    // Installation and script come first, because ShowNodeProperties runs the dialog and calls the
    // script before it returns. That is also why capturing script by reference works. The script
    // has to close the dialog itself, by an accepted OK or by reject, since its result is returned
    // as it stands. Callers judge the outcome by the settings, so applied is not passed on.
    InstallNodeWidgets();
    InstallProjectPages();
    Messages().expectDialog([&](QDialog& d) {
        script(static_cast<TKIVPropFrame&>(d));
        return d.result();
    });
    bool applied = false;
    ShowNodeProperties(project, applied);
}

}  // namespace

TEST(ProjectPages, DefinitionsPage)
{
    ProjectFixture f;
    f.NewProject();
    AMxProjectProperties& settings = *f.Project()->GetProperties();
    auto* length = dynamic_cast<MxDBColumn*>(f.Table("Data")->FindColumn("Length"));
    // These values are remembered before the dialog opens, to be compared after the refused OK.
    const QString lengthUnit = length->GetUnitName();
    const int matureStage = settings.GetDefaultMatureStage();
    const int stages = settings.GetGonadalStages();
    const QString title = settings.GetTitle();
    WithProjectDialog(*f.Project(), [&](TKIVPropFrame& dialog) {
        auto* page = dialog.findChild<TDefinitionsFrame*>();
        ASSERT_NE(page, nullptr);
        // "Length in" for cm and mm only.
        QComboBox* units = page->LengthUnitBox();
        units->setCurrentText("mm");
        EXPECT_TRUE(page->IntervalsBox()->isEnabled());
        EXPECT_EQ(page->IntervalLabel()->text(), "mm intervals");
        units->setCurrentText("in");
        // On a box that is not editable, setCurrentText does nothing when the text is not in the
        // list. If "in" is not offered, the box stays at "mm" and this check is left out.
        if (units->currentText() == "in") {
            EXPECT_FALSE(page->IntervalsBox()->isEnabled());
        }
        // Back at "mm", the unit is one more pending choice that the refused OK must not store;
        // the unit name is compared after the dialog.
        units->setCurrentText("mm");
        // A stage that is no integer refuses OK before any page stores:
        // neither the stage typed before it nor the Summary page's title
        // (applied before this page) is kept.
        page->StagesEdit()->setText("7");
        page->MatureStageEdit()->setText("");
        dialog.findChild<TfrmSummary*>()->TitleEdit()->setText("Typed title");
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{"'' is not a valid integer value"});
        // The refused OK leaves the dialog open, so the script ends it here.
        dialog.reject();
    });
    EXPECT_EQ(settings.GetGonadalStages(), stages);
    EXPECT_EQ(settings.GetDefaultMatureStage(), matureStage);
    EXPECT_EQ(settings.GetTitle(), title);
    EXPECT_EQ(length->GetUnitName(), lengthUnit);

    // Lengths in intervals need an interval that is an integer; without
    // intervals a text that is none keeps the stored interval.
    const int interval = settings.GetLengthInterval();
    WithProjectDialog(*f.Project(), [&](TKIVPropFrame& dialog) {
        auto* page = dialog.findChild<TDefinitionsFrame*>();
        page->LengthUnitBox()->setCurrentText("cm");
        page->IntervalsBox()->setChecked(true);
        page->IntervalEdit()->setText("-");
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        // Looking at the last text picks out this refusal, whatever was asked earlier in the test.
        EXPECT_EQ(Messages().askedTexts().last(), "'-' is not a valid integer value");
        // The text "-" stays in the field. With the box checked it was refused; with the box
        // cleared the same text is ignored, OK goes through and the stored interval remains.
        page->IntervalsBox()->setChecked(false);
        dialog.OkButton()->click();
    });
    EXPECT_FALSE(settings.GetLengthInIntervals());
    EXPECT_EQ(settings.GetLengthInterval(), interval);
    EXPECT_EQ(length->GetUnitName(), "cm");

    // Without its Length column the group is disabled and the unit stays.
    const QString chosenUnit = length->GetUnitName();
    // The setting is changed before the dialog opens, since the page is filled from it. The unit
    // box is then empty, and OK must not write that empty choice over the "cm" stored above.
    settings.SetHasLength(false);
    WithProjectDialog(*f.Project(), [&](TKIVPropFrame& dialog) {
        auto* page = dialog.findChild<TDefinitionsFrame*>();
        EXPECT_FALSE(page->LengthGroup()->isEnabled());
        EXPECT_EQ(page->LengthUnitBox()->count(), 0);
        dialog.OkButton()->click();
    });
    EXPECT_EQ(length->GetUnitName(), chosenUnit);
}

TEST(ProjectPages, TableLayoutAndSummaryPages)
{
    LocaleSettings pinned;
    // The records are entered as text and the period label is compared as text, so the date format
    // is fixed to the one both use.
    pinned.shortDateFormat = "dd.MM.yyyy";
    pinned.dateSeparator = QLatin1Char('.');
    ScopedLocaleSettings pin{pinned};
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    // The period runs from the earliest to the latest of these three dates; 04.05.2021 lies
    // between them and must not show.
    AppendRecords(data, {"Date", "Species"}, {{"03.05.2021", "5"}, {"04.05.2021", "5"}, {"05.05.2021", "7"}});
    AMxProjectProperties& settings = *f.Project()->GetProperties();
    // The font is taken from the signal rather than from the settings, so the size check at the
    // end also shows that the signal was sent.
    QFont received;
    QObject::connect(&settings, &AMxProjectProperties::gridFontChanged, [&](const QFont& font) { received = font; });

    WithProjectDialog(*f.Project(), [&](TKIVPropFrame& dialog) {
        QTabWidget* pages = dialog.Pages();
        ASSERT_EQ(pages->count(), 5);
        EXPECT_EQ(pages->tabText(pages->currentIndex()), "Summary");
        auto* summary = dialog.findChild<TfrmSummary*>();
        EXPECT_EQ(summary->PeriodLabel()->text(), "First record: 03.05.2021, Last record: 05.05.2021");
        EXPECT_EQ(summary->TableList()->topLevelItemCount(), f.Db()->GetTableCount());
        EXPECT_EQ(summary->TableList()->topLevelItem(0)->text(0), f.Db()->TableAt(0)->GetCaption());
        summary->TitleEdit()->setText("Lake survey");

        auto* layout = dialog.findChild<TfrmDisplayFrame*>();
        layout->SeparateRowsBox()->setChecked(true);
        // Colour and shadow are alternatives: choosing one enables its input and disables the
        // other's. Shadow is chosen last, so it is the one expected in the settings, with 35
        // percent.
        layout->ColourButton()->setChecked(true);
        EXPECT_TRUE(layout->SeparationColourPanel()->isEnabled());
        EXPECT_FALSE(layout->ShadowEdit()->isEnabled());
        layout->ShadowButton()->setChecked(true);
        EXPECT_FALSE(layout->SeparationColourPanel()->isEnabled());
        EXPECT_TRUE(layout->ShadowEdit()->isEnabled());
        layout->ShadowEdit()->setValue(35);
        // The page's font is changed in place, without a font dialog. It arrives through
        // gridFontChanged once OK has been clicked.
        layout->WorkingFont().setPointSize(14);
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    // The title typed on the Summary page is also the project's caption.
    EXPECT_EQ(f.Project()->GetCaption(), "Lake survey");
    EXPECT_TRUE(settings.GetUseShadow());
    EXPECT_EQ(settings.GetShadowPercent(), 35.0);
    EXPECT_EQ(received.pointSize(), 14);
}
