// Morvex2's main window and every dialog that is not a node's property
// dialog, as a user first sees them, over the survey: each input and its
// label can be reached and read.  The list of dialogs is here, in one
// place: a new dialog gets its line.

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include "analyses/ChartCollections.h"
#include "analyses/FisatExport.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "analyses/ui/AxisFrame.h"
#include "analyses/ui/FisatFrame.h"
#include "analyses/ui/VariableFrame.h"
#include "charts/series/SeriesId.h"
#include "charts/ui/SeriesDialog.h"
#include "core/store/Units.h"
#include "core/ui/Wizard.h"
#include "project/SortInfo.h"
#include "project/TableDialogs.h"
#include "project/ui/ColumnFrames.h"
#include "project/ui/DataSourceEntryOptionsFrame.h"
#include "project/ui/MorvexShell.h"
#include "queries/ExpressionLibrary.h"
#include "queries/ExportProperties.h"
#include "queries/QueryHandlers.h"
#include "queries/ui/ExpressionPages.h"
#include "tests/windows/HiddenInputs.h"
#include "tests/windows/MorvexSurvey.h"

namespace {

class MorvexDialogs : public MorvexSurvey
{
protected:
    MxDBTable& Data() const { return *Table(QStringLiteral("Data")); }
    MxCatchAnalysis* FirstAnalysis() const { return dynamic_cast<MxCatchAnalysis*>(Manager()->GetItem(0)); }
    // The first report variable of any analysis and axis.
    MxReportVariable* FirstVariable() const
    {
        for (int a = 0; a < Manager()->GetCount(); ++a) {
            auto* analysis = dynamic_cast<MxCatchAnalysis*>(Manager()->GetItem(a));
            for (int axis = 0; analysis && axis < 3; ++axis)
                if (analysis->Axis(axis) && analysis->Axis(axis)->GetVariableCount() > 0)
                    return analysis->Axis(axis)->Variable(0);
        }
        return nullptr;
    }
};

struct DialogCase
{
    const char* name;
    const char* picture;
    std::function<void()> open;
};

}  // namespace

// The main window with the Data table's window and an analysis window
// open, each maximised in the workspace.
TEST_F(MorvexDialogs, TheMainWindowShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    InsertAndRunEveryKind();
    form.resize(form.sizeHint());
    QStringList faults = CheckShownWindow(form, QStringLiteral("Morvex2"), QStringLiteral("morvex_main"));
    OpenWindow(&Data());
    for (QMdiSubWindow* window : form.MdiArea()->subWindowList()) {
        form.MdiArea()->setActiveSubWindow(window);
        window->showMaximized();
        for (const QString& fault : HiddenInputs(*window))
            faults << QStringLiteral("Window ") + window->windowTitle() + QStringLiteral(" / ") + fault;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MorvexDialogs, EveryDialogShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    InsertAndRunEveryKind();
    OpenWindow(&Data());
    QStringList faults;
    TTableDialogs& table = MxDBTable::Dialogs();
    TSortInfo sort(Data());
    TUnit unit(nullptr, QString(), 1.0);
    TUnits units;
    TExpression expression;
    QString expressionText;
    TChooseExternalFormatProperties format;
    TExportTableToAsciiProperties ascii;
    TFisatInfo fisat;
    MxUserInterval interval;
    QApplication::clipboard()->setText(QStringLiteral("Date\tStation\tLength\n01/06/2007\t1\t20\n"));
    const DialogCase cases[] = {
        {"Goto record", "goto", [&] { table.GotoRecord(Data()); }},
        {"Find records", "find", [&] { table.FindRecords(Data(), TFindOperation::None); }},
        {"Find and delete", "find_delete", [&] { table.FindRecords(Data(), TFindOperation::Delete); }},
        {"Find and replace", "find_replace", [&] { table.FindRecords(Data(), TFindOperation::Replace); }},
        {"Insert record", "insert_record", [&] { table.InsertRecord(Data()); }},
        {"Data entry", "data_entry", [&] { table.DataEntry(Data()); }},
        {"Entry options", "entry_options", [&] { ShowDataSourceEntryOptions(&form, Data()); }},
        {"Delete records", "delete_records", [&] { table.DeleteTableRecords(Data()); }},
        {"Sort", "sort", [&] { table.SortPage(Data(), sort, QStringLiteral("Sort Data")); }},
        {"Length weight check", "length_weight_check", [&] { table.LengthWeightCheck(Data(), false); }},
        {"Estimate weight", "estimate_weight", [&] { table.LengthWeightCheck(Data(), true); }},
        {"Expression builder", "expression_builder",
         [&] { table.ExpressionBuilder(&form, expressionText, Project()->Database(), &Data()); }},
        {"Expression", "expression", [&] { EditExpression(&form, expression, *Project(), &Data()); }},
        {"Setup column units", "units_setup", [&] { ShowUnitsSetup(&form, units); }},
        {"Unit", "unit", [&] { ShowUnitDialog(&form, unit); }},
        {"Choose Format", "choose_format", [&] { QueryHandlerDialogs().ChooseFormat(format); }},
        {"Text export properties", "text_export", [&] { QueryHandlerDialogs().TextExportProperties(ascii); }},
        {"Save As", "save_as",
         [&] {
             bool copy = true;
             TMorvexShell(form).AskSaveAsOptions(copy);
         }},
        {"Add table", "add_table", [&] { Project()->Database()->ExecuteCommand(CommandId::AddTable); }},
        {"About", "about", [&] { form.ExecuteCommand(CommandId::HelpAbout); }},
        {"FiSAT options", "fisat",
         [&] {
             MxCatchAnalysis* analysis = FirstAnalysis();
             ShowFisatOptions(*analysis, fisat, *analysis->Axis(2));
         }},
        {"User interval", "user_interval",
         [&] {
             TfrmAxis page(nullptr, *FirstAnalysis()->Axis(0));
             page.EditUserInterval(interval, 0);
         }},
        {"Conditional format", "conditional_format",
         [&] {
             MxReportVariable* variable = FirstVariable();
             ASSERT_NE(variable, nullptr);
             TfrmVariable page(nullptr, *variable);
             page.EditConditionalFormat();
         }},
        {"Series", "series",
         [&] {
             NewSeriesIdDialog(&form, FirstAnalysis(), TfrmSeriesDlg::Choices(), QStringLiteral("Add"));
         }},
    };
    for (const DialogCase& c : cases) {
        Messages().expectDialog(CheckDialog(faults, QString::fromLatin1(c.name), QString::fromLatin1(c.picture)));
        c.open();
        QApplication::processEvents();
        EXPECT_TRUE(Messages().dialogsRun().size() > 0) << c.name;
        Messages().clearAsked();
    }

    // The text import wizard, step by step.
    Messages().expectDialog([&](QDialog& dialog) {
        auto& wizard = static_cast<TfrmWizard&>(dialog);
        for (int step = 0; step < 4; ++step) {
            if (step > 0 && !wizard.GoToStep(step)) {
                faults << QStringLiteral("Import wizard: step %1 not reached").arg(step + 1);
                break;
            }
            faults << CheckShownWindow(wizard, QStringLiteral("Import wizard step %1").arg(step + 1),
                                       QStringLiteral("import_step%1").arg(step + 1));
        }
        wizard.hide();
        return int(QDialog::Rejected);
    });
    table.TextImport(Data(), TTextImportStart());

    // Import > Morvex 1 (DOS): its settings page over the survey's files.
    const QString dos = QDir(dir.path()).filePath(QStringLiteral("dos"));
    QDir().mkpath(dos);
    for (const QString& name : QDir(QStringLiteral(MORVEX_TEST_DATA_DIR "/dos1")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(MORVEX_TEST_DATA_DIR "/dos1/") + name, QDir(dos).filePath(name));
    MxDataAction& imports = *form.ActionManager().FindAction(CommandId::ImportList);
    imports.SetDynamicIndex(0);
    Messages().expectOpenFile(QDir(dos).filePath(QStringLiteral("DATAFILE.ABC")));
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Import project from Morvex 1 (DOS)"),
                                        QStringLiteral("import_dos")));
    bool handled = false;
    bool toChildren = true;
    Project()->Execute(imports, handled, toChildren);

    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
