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
#include <QTabWidget>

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
#include "core/ui/WidgetHelpers.h"
#include "tests/support/TestPictures.h"
#include "tests/windows/HiddenInputs.h"
#include "tests/windows/MorvexSurvey.h"

namespace {

struct DialogCase
{
    const char* name;
    const char* picture;
    std::function<void()> open;
};

// The screens of the laptops and small notebooks surveys are run on.
const QSize kScreens[] = {{1366, 768}, {1024, 768}};

QString ScreenText(const QSize& screen)
{
    return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
}

class MorvexDialogs : public MorvexSurvey
{
protected:
    MxDBTable& Data() const { return *Table(QStringLiteral("Data")); }
    MxCatchAnalysis* FirstAnalysis() const { return dynamic_cast<MxCatchAnalysis*>(Manager()->GetItem(0)); }
    // The main window with the Data table's window and the analysis
    // windows open, each at the size a window opens from the tree, at one
    // between that and the workspace, and maximised.
    QStringList MainWindowFaults(const QString& suffix)
    {
        form.resize(form.sizeHint());
        QStringList faults = CheckShownWindow(form, QStringLiteral("Morvex2"), QStringLiteral("morvex_main") + suffix);
        OpenWindow(&Data());
        for (QMdiSubWindow* window : form.MdiArea()->subWindowList()) {
            form.MdiArea()->setActiveSubWindow(window);
            const QSize workspace = form.MdiArea()->viewport()->size();
            const QSize sizes[] = {{400, 250}, (QSize(400, 250) + workspace) / 2};
            for (const QSize& size : sizes) {
                window->showNormal();
                window->resize(size);
                const QString at = QStringLiteral("Window %1 at %2 x %3 / ")
                                       .arg(window->windowTitle())
                                       .arg(size.width())
                                       .arg(size.height());
                for (const QString& fault : HiddenInputs(*window))
                    faults << at + fault;
                // Each page of the window as it looks at this size, for a look by eye.
                QTabWidget* tabs = PicturesAreKept() ? window->findChild<QTabWidget*>() : nullptr;
                if (tabs) {
                    for (int i = 0; i < tabs->count(); ++i) {
                        tabs->setCurrentIndex(i);
                        QApplication::processEvents();
                        KeepPicture(window->grab(), QStringLiteral("mdi_%1_%2_%3x%4%5.png")
                                                        .arg(window->windowTitle().replace(u' ', u'_'))
                                                        .arg(i)
                                                        .arg(size.width())
                                                        .arg(size.height())
                                                        .arg(suffix));
                    }
                    tabs->setCurrentIndex(0);
                }
            }
            window->showMaximized();
            for (const QString& fault : HiddenInputs(*window))
                faults << QStringLiteral("Window ") + window->windowTitle() + QStringLiteral(" / ") + fault;
        }
        return faults;
    }

    // Every dialog that is not a node's property dialog, over the survey
    // with its Data window open.  Where names the screen or font in each
    // fault, Suffix the pictures kept; the entry grids' dialogs only with
    // EntryGrids.
    QStringList DialogFaults(const QString& where, const QString& suffix)
    {
        QStringList faults;
        TTableDialogs& table = MxDBTable::Dialogs();
        TSortInfo sort(Data());
        // Inches from millimetres: a factor longer than the edit is wide.
        TUnit unit(nullptr, QStringLiteral("in"), 0.0393700787401575);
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
            Messages().expectDialog(CheckDialog(faults, QString::fromLatin1(c.name) + where,
                                                QString::fromLatin1(c.picture) + suffix));
            c.open();
            QApplication::processEvents();
            EXPECT_TRUE(Messages().dialogsRun().size() > 0) << c.name;
            Messages().clearAsked();
        }

        faults << ImportWizardFaults(suffix);

        // Import > Morvex 1 (DOS): its settings page over the survey's files.
        const QString dos = QDir(dir.path()).filePath(QStringLiteral("dos"));
        QDir().mkpath(dos);
        for (const QString& name : QDir(QStringLiteral(MORVEX_TEST_DATA_DIR "/dos1")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(MORVEX_TEST_DATA_DIR "/dos1/") + name, QDir(dos).filePath(name));
        MxDataAction& imports = *form.ActionManager().FindAction(CommandId::ImportList);
        imports.SetDynamicIndex(0);
        Messages().expectOpenFile(QDir(dos).filePath(QStringLiteral("DATAFILE.ABC")));
        Messages().expectDialog(CheckDialog(faults, QStringLiteral("Import project from Morvex 1 (DOS)") + where,
                                            QStringLiteral("import_dos") + suffix));
        bool handled = false;
        bool toChildren = true;
        Project()->Execute(imports, handled, toChildren);

        return faults;
}

    // The text import wizard, step by step, opened in the middle of the
    // screen as a window manager puts it: each step shows all its inputs
    // and lies wholly on the screen.  With Replay each step is looked at
    // once more where the wizard stood before it (as it stayed when a
    // step grew), to show that the check sees a step that runs off.
    QStringList ImportWizardFaults(const QString& suffix, QStringList* replay = nullptr)
    {
        QStringList faults;
        Messages().expectDialog([&](QDialog& dialog) {
            auto& wizard = static_cast<TfrmWizard&>(dialog);
            const QRect screen = ScreenArea(&wizard);
            wizard.move(screen.center() - QPoint(wizard.width() / 2, wizard.height() / 2));
            for (int step = 0; step < 4; ++step) {
                const QPoint before = wizard.pos();
                if (step > 0 && !wizard.GoToStep(step)) {
                    faults << QStringLiteral("Import wizard: step %1 not reached").arg(step + 1);
                    break;
                }
                faults << CheckShownWindow(wizard, QStringLiteral("Import wizard step %1").arg(step + 1),
                                           QStringLiteral("import_step%1%2").arg(step + 1).arg(suffix));
                if (replay) {
                    const QPoint fitted = wizard.pos();
                    wizard.move(before);
                    if (const QString where = OffScreen(wizard); !where.isEmpty())
                        *replay << QStringLiteral("Import wizard step %1: ").arg(step + 1) + where;
                    wizard.move(fitted);
                }
            }
            wizard.hide();
            return int(QDialog::Rejected);
        });
        MxDBTable::Dialogs().TextImport(Data(), TTextImportStart());
        return faults;
    }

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

}  // namespace

TEST_F(MorvexDialogs, TheMainWindowShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    InsertAndRunEveryKind();
    const QStringList faults = MainWindowFaults(QString());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MorvexDialogs, EveryDialogShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    InsertAndRunEveryKind();
    OpenWindow(&Data());
    QStringList faults;
    for (const QSize& size : kScreens) {
        ScopedScreen screen(size);
        // The stand-in screen is the test's own hook; the dialogs' checks
        // look for hooks set after it.
        TProcessHookWatch screenHooks;
        const bool first = size == kScreens[0];
        faults << DialogFaults(first ? QString() : QStringLiteral(" on ") + ScreenText(size),
                               first ? QString() : QLatin1Char('_') + ScreenText(size));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A project font of another family and size, as a user sets it for the
// tables: the table windows and the dialogs that show records take it.
TEST_F(MorvexDialogs, WithAProjectFontEveryWindowShowsAllItsInputs)
{
    Properties()->SetGridFont(KIVFont(QFont(QStringLiteral("DejaVu Serif"), 14)));
    InsertAndRunEveryKind();
    QStringList faults = MainWindowFaults(QStringLiteral("_font"));
    faults << DialogFaults(QStringLiteral(" with DejaVu Serif 14"), QStringLiteral("_font"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A step larger than the one before grows from where the user left the
// wizard; on a laptop's or a small notebook's screen it stays wholly on it.
// Left where the first step stood, the third runs off the screen's foot,
// and the check says so.
TEST_F(MorvexDialogs, TheImportWizardStaysOnTheScreen)
{
    for (const QSize& size : kScreens) {
        SCOPED_TRACE(ScreenText(size).toStdString());
        ScopedScreen screen(size);
        QStringList replay;
        const QStringList faults = ImportWizardFaults(QLatin1Char('_') + ScreenText(size), &replay);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        const QString replayed = replay.join(QLatin1Char('\n'));
        EXPECT_TRUE(replayed.contains(QStringLiteral("Import wizard step 3: lies off the %1 x 768 screen")
                                          .arg(size.width())))
            << replayed.toStdString();
    }
}
