// The two command set-ups as shipped, checked against the command vocabulary
// and bars written out by hand below (independently of the set-up files).
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include <QImage>

#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ImageList.h"
#include "tests/support/QtPrinting.h"

namespace {

// One expected command, compared field by field with the loaded action. The table rows fill it by
// position, so swapping two fields of the same type would still compile and mix up the rows. The
// rows ascend by id and no id repeats; the counting in the tests below leans on that.
struct Row
{
    // FindAction fetches the action by this number, and subs and the bars name other commands by
    // it.
    int id;
    const char* name;
    // An '&' marks the mnemonic letter, as Qt menus read it: "E&xit" answers to x. A caption in
    // braces, such as "{No tables}", stands in every dynamic row and in no other.
    const char* caption;
    // May be empty, as in ViewTableList. If longHint is empty too, the action is expected to have
    // no hint at all.
    const char* shortHint;
    const char* longHint;  // "" means: the same as the short hint
    // Key text in the form ShortcutFromText reads, "" for no key. Twenty rows have one, but "Ins"
    // stands in both 4010 and 6050, so there are 19 different texts.
    const char* shortcut;
    // Zero-based number of the picture in the image list, -1 for none. The highest in the table is
    // 82 (RunLeWeCheck), which is the last cell of an 83-cell strip.
    int image;
    // Belongs to the command and not to its place in a menu: 5100 is listed under both 2000 and
    // 5000 and has one value for both.
    bool group;
    // The rows with true have neither an image nor sub-actions of their own.
    bool dynamic;
    // Children in menu order, which need not ascend: 2000 lists 2030, 2020, 2010, 2040. They may
    // come from the other set-up: FilePopup is an 'M' row, yet its nine children are all 'S' rows.
    std::vector<int> subs;
    // The table holds 75 'M' rows and 33 'S' rows. A command moved from one set-up to the other
    // needs this letter changed, and the count of 75 in the test below with it.
    char setup;  // 'S' StdCommandSetup, 'M' MxMorvexSetup
};

// clang-format off
const std::vector<Row> kVocabulary = {
    {100, "Properties", "&Properties...", "Properties", "Properties", "Alt+Return", 10, true, false, {}, 'S'},
    {101, "View", "&View...", "View", "View", "", 33, false, false, {}, 'S'},
    {102, "Print", "&Print...", "Print", "Print", "Ctrl+P", 14, false, false, {}, 'S'},
    {103, "Sort", "&Sort...", "Sort", "Sort", "", 35, true, false, {}, 'S'},
    {104, "Delete", "&Delete...", "Delete", "Delete", "Del", 5, false, false, {}, 'S'},
    {105, "Edit", "&Edit", "Edit", "Edit", "F2", -1, false, false, {}, 'S'},
    {106, "Add", "&Add", "Add", "Add", "", -1, false, false, {}, 'S'},
    {107, "Export", "&Export", "Export", "", "", 39, false, false, {}, 'S'},
    {108, "Copy", "&Copy", "Copy to clipboard", "", "", 1, false, false, {}, 'S'},
    {109, "Paste", "&Paste", "Paste from clipboard", "", "", 2, false, false, {}, 'S'},
    {110, "Cut", "&Cut", "Cut", "", "", 0, false, false, {}, 'S'},
    {1000, "FilePopup", "&File", "File related commands", "", "", -1, false, false, {1010, 1020, 1030, 1040, 1050, 1060, 102, 1080, 1070}, 'M'},
    {1010, "FileNew", "&New Project...", "New", "Create a new project", "Ctrl+N", 6, true, false, {}, 'S'},
    {1020, "FileOpen", "&Open...", "Open", "Open a new project", "Ctrl+O", 7, false, false, {}, 'S'},
    {1030, "FileSave", "&Save", "Save", "Save Project", "Ctrl+S", 8, false, false, {}, 'S'},
    {1040, "FileSaveAs", "Save project &as...", "Save", "Save Project As", "", -1, false, false, {}, 'S'},
    {1050, "FileClose", "&Close", "Close", "Close Project", "", -1, false, false, {}, 'S'},
    {1060, "FilePrintSetup", "&Print Setup...", "Print Setup", "Print Setup", "", -1, true, false, {}, 'S'},
    {1070, "FileExit", "E&xit", "Exit", "Exit StdCommand", "Alt+F4", -1, true, false, {}, 'S'},
    {1080, "RecentFilePopup", "&Recent files", "", "", "", -1, true, false, {1090}, 'S'},
    {1090, "RecentFileList", "{Empty}", "Recent file", "", "", -1, true, true, {}, 'S'},
    {2000, "EditPopup", "&Edit", "Edit related commands", "", "", -1, false, false, {104, 2100, 2009, 2030, 2020, 2010, 2040, 5100, 100}, 'M'},
    {2009, "Goto", "&Goto...", "Goto record", "Goto record", "Ctrl+G", 36, false, false, {}, 'M'},
    {2010, "Next", "&Next", "Find next match", "", "F3", 46, false, false, {}, 'M'},
    {2020, "Previous", "&Previous", "Find previous match", "", "Shift+F3", 45, false, false, {}, 'M'},
    {2030, "First", "&First", "Find first match", "", "Shift+Home", 44, true, false, {}, 'M'},
    {2040, "Last", "&Last", "Find last match", "", "Shift+End", 47, false, false, {}, 'M'},
    {2100, "EditFindPopup", "&Select and...", "Find related commands", "", "", 11, true, false, {2110, 2120, 2130, 2140, 2150, 2160}, 'M'},
    {2110, "RunSelect", "&Find...", "Find records", "", "Ctrl+F", 12, false, false, {}, 'M'},
    {2120, "RunDelete", "&Delete...", "Find and delete", "", "", 5, false, false, {}, 'M'},
    {2130, "RunUpdate", "&Replace...", "Find and replace", "", "Ctrl+H", 13, false, false, {}, 'M'},
    {2140, "RunExport", "&Export...", "Find and export", "", "", 39, false, false, {}, 'M'},
    {2150, "RunLeWeCheck", "&Check length/weight", "Performs length weight check on each record", "", "", 82, true, false, {}, 'M'},
    {2160, "RunEstWeCheck", "&Estimate weight", "Calculates and inserts missing weights", "", "", 81, false, false, {}, 'M'},
    {3000, "ViewPopup", "&View", "View related commands", "", "", -1, false, false, {3050, 3100}, 'M'},
    {3050, "ViewDatabasePopup", "&Database", "Database Views", "", "", 20, false, false, {3060}, 'M'},
    {3060, "ViewTableList", "{No tables}", "", "", "", -1, true, true, {}, 'M'},
    {3070, "ViewRefresh", "&Run analysis...", "Run analysis", "Run the analysis", "F5", 30, false, false, {}, 'M'},
    {3080, "ViewColumnList", "{No columns}", "Visible columns = checked. Click to reverse", "", "", -1, false, true, {}, 'M'},
    {3090, "ViewOptimizeColumnWidth", "&Optimize columns...", "Optimize column widths", "", "", 80, true, false, {}, 'M'},
    {3100, "ViewAnalysisPopup", "&Analysis", "Analysis views", "", "", 27, false, false, {3110}, 'M'},
    {3110, "ViewAnalysisList", "{No analysis}", "", "", "", -1, true, true, {}, 'M'},
    {4000, "InsertPopup", "&Insert", "Insert related commands", "", "", -1, false, false, {4010, 14000, 14040, 4020, 4040, 4060, 13030, 13040}, 'M'},
    {4010, "InsertRecord", "Insert &Record...", "Insert Record", "Insert record", "Ins", 40, true, false, {}, 'M'},
    {4020, "NewQuery", "Insert &query...", "New Query", "Insert new query", "", 32, false, false, {4030}, 'M'},
    {4030, "QueryList", "{No queries}", "", "", "", -1, false, true, {}, 'M'},
    {4040, "NewAnalysis", "Insert &analysis...", "New Analysis", "Insert new analysis", "", 27, false, false, {4050}, 'M'},
    {4050, "AnalysisList", "{No analysis}", "", "", "", -1, false, true, {}, 'M'},
    {4060, "InsertAddVariable", "&Add variable...", "Add new variable", "Add new variable", "", 29, false, false, {}, 'M'},
    {4500, "ConnectQuery", "Connect &query", "Connects query", "Connects query", "", 32, false, false, {4510}, 'M'},
    {4510, "QueryConnectionList", "{No compatible queries found}", "", "", "", -1, false, true, {}, 'M'},
    {4520, "DisConnectQuery", "Disco&nnect query", "Disconnects query", "Disconnects query", "", 0, false, false, {}, 'M'},
    {5000, "ProjectPopup", "&Project", "Project related commands", "", "", -1, false, false, {5100, 3070, 5120}, 'M'},
    {5100, "ImportPopup", "&Import", "Import related commands", "", "", 42, true, false, {5110}, 'M'},
    {5110, "ImportList", "{No destinations}", "", "", "", -1, true, true, {}, 'M'},
    {5120, "ProjectProperties", "&Project properties...", "Project properties", "", "", 19, true, false, {}, 'M'},
    {6000, "DataPopup", "&Data", "Data related commands", "", "", -1, false, false, {6010, 103, 3090, 6030, 6040}, 'M'},
    {6010, "DataAppendRecords", "&Edit or append records...", "Edit or append records", "Edit or append records quickly", "", 41, false, false, {}, 'M'},
    {6020, "DataConvertDatafield", "&Convert data field...", "Convert data field", "Convert data field", "", -1, false, false, {}, 'M'},
    {6030, "DataSampleSeparation", "&Sample separation", "Separate samples by different colors", "", "", -1, false, false, {}, 'M'},
    {6040, "DataNaMarking", "&Mark redundant data", "Mark redundant data as NA", "", "", -1, false, false, {}, 'M'},
    {6050, "DataInsertGear", "&Insert gear into data", "Insert the missing gear into data after last record in period", "", "Ins", 40, false, false, {}, 'M'},
    {6060, "DataGotoRecord", "&Go to first record in period", "Go to first record in period", "", "", 36, false, false, {}, 'M'},
    {7000, "WindowPopup", "&Window", "Window related commands", "", "", -1, false, false, {7010, 7020, 7030, 7040, 7045, 7050}, 'M'},
    {7010, "WindowCascade", "&Cascade windows", "Cascade", "Cascade windows", "", 17, true, false, {}, 'S'},
    {7020, "WindowTile", "&Tile windows", "Tile", "Tile windows", "", 16, false, false, {}, 'S'},
    {7030, "WindowMinimizeAll", "&Minimize all windows", "Minimize", "Minimize windows", "", 15, false, false, {}, 'S'},
    {7040, "WindowClose", "&Close window", "Close window", "Close window", "Ctrl+F4", -1, false, false, {}, 'S'},
    {7045, "WindowCloseAll", "&Close all windows", "Close all open windows", "Close all windows", "", -1, false, false, {}, 'S'},
    {7050, "WindowListPopup", "Wi&ndows", "", "", "", -1, true, false, {7051}, 'M'},
    {7051, "WindowList", "{No Windows}", "", "", "", -1, true, true, {}, 'S'},
    {8000, "HelpPopup", "&Help", "Help related commands", "", "", 34, false, false, {8020, 8010}, 'M'},
    {8010, "HelpAbout", "&About...", "About", "About", "", 79, false, false, {}, 'S'},
    {8020, "HelpTopics", "&Help Topics", "Help topics", "", "F1", 77, false, false, {}, 'S'},
    {9020, "ResetFont", "&Reset fonts to standard...", "Reset font", "Reset font", "", 76, false, false, {}, 'M'},
    {9030, "Transfercoefficients", "&Transfer coefficients to species table", "Transfer coefficients to species table", "", "", 76, false, false, {}, 'M'},
    {9035, "Copycoefficients", "&Copy coefficients to clipboard", "Copy coefficients to clipboard", "", "", 1, false, false, {}, 'M'},
    {9040, "AnalysisPlotProps", "{No Properties}", "Plot properties", "", "", -1, true, true, {}, 'S'},
    {9050, "AnalysisPavrelPopup", "Morvex confidence intervals", "Export to morvex confidence intervals", "", "", 75, true, false, {9060}, 'M'},
    {9060, "AnalysisPavrelList", "{No pages}", "Pages", "", "", -1, false, true, {}, 'M'},
    {9070, "AnalysisTrabexPopup", "Estimate gear selectivity", "Export to morvex gear selectivity", "", "", 74, false, false, {9080}, 'M'},
    {9080, "AnalysisTrabexList", "{No pages}", "Pages", "", "", -1, false, true, {}, 'M'},
    {9090, "AnalysisFisatPopup", "Export to FiSAT", "Export to FiSAT", "", "", 78, false, false, {9100}, 'M'},
    {9100, "AnalysisFisatList", "{No pages}", "Pages", "", "", -1, false, true, {}, 'M'},
    {10000, "ExportPopup", "&Export to...", "Export", "Export", "", 39, false, false, {10001}, 'M'},
    {10001, "ExportList", "{No export targets}", "", "", "", -1, false, true, {}, 'M'},
    {11000, "ToolsPopup", "&Tools", "Tools related commands", "", "", -1, false, false, {11010}, 'M'},
    {11010, "ToolsList", "{No Tools}", "", "", "", -1, true, true, {}, 'M'},
    {13000, "DiagramSavePicture", "&Save picture as...", "Save picture to file", "", "", 8, false, false, {}, 'S'},
    {13010, "DiagramCopyPicture", "&Copy picture to clipboard", "Copy picture to clipboard", "", "", 1, false, false, {}, 'S'},
    {13020, "DiagramShowChartPane", "&Show control pane", "Show diagram control pane", "", "", -1, true, false, {}, 'S'},
    {13025, "DiagramHideChartPane", "&Hide control pane", "Hide diagram control pane", "", "", -1, true, false, {}, 'S'},
    {13030, "DgrMgrAddChart", "&Add chart", "Add a new chart", "", "", 51, false, false, {}, 'M'},
    {13040, "DgrMgrAddDiagram", "&Add diagram", "Add a new diagram", "", "", 56, false, false, {}, 'M'},
    {13050, "DiagramPopupAddLink", "&Link to...", "Add to diagram by linking to existing objects (diagrams and/or charts)", "", "", 4, false, false, {13060}, 'M'},
    {13060, "DiagramListAddLink", "{No objects}", "", "", "", -1, false, true, {}, 'M'},
    {13070, "DiagramPopupRemoveLink", "&Remove link...", "Remove objects from diagram", "", "", 3, false, false, {13080}, 'M'},
    {13080, "DiagramListRemoveLink", "{No objects to remove}", "", "", "", -1, false, true, {}, 'M'},
    {13090, "DiagramKeep", "&Keep diagram", "Make diagram persistent", "", "", -1, false, false, {}, 'M'},
    {13100, "ChartKeep", "&Keep chart", "Make chart persistent", "", "", -1, false, false, {}, 'M'},
    {14000, "TableInsertColumn", "&Add column...", "Append a new table column", "", "", 61, false, false, {}, 'M'},
    {14010, "TableKeyField", "&Primary key field", "Define as primary key field", "", "", 60, false, false, {}, 'M'},
    {14020, "TableBuildPKeyFromTablePopup", "&Build primary keys from table", "Build a list of primary keys from foreign keys in selected table", "", "", 43, false, false, {14030}, 'M'},
    {14030, "TableBuildPKeyFromTableList", "{No tables}", "", "", "", -1, true, true, {}, 'M'},
    {14040, "TableAdd", "&Add table...", "Add a new table to the database.", "", "", 21, false, false, {}, 'M'},
    {14050, "TableDeleteRecords", "&Delete records...", "Select and delete records in table.", "", "", 5, false, false, {}, 'M'},
    {15000, "ColumnReplacePopup", "&Replace from column", "Lists columns available to copy and paste from", "", "", 1, false, false, {15010}, 'M'},
    {15010, "ColumnReplaceList", "{No Columns}", "", "", "", -1, true, true, {}, 'M'},
};

// Expected bars as id, name and command ids. Both the order of the bars and the order inside each
// bar count, because they are compared index by index. The menu bar deliberately does not ascend:
// 11000 comes before 7000 and 8000. The ids in a bar are those of table rows, from either set-up.
const std::vector<TActionBar> kBars = {
    {100, "Menubar", {1000, 2000, 3000, 4000, 5000, 6000, 11000, 7000, 8000}},
    {200, "StdToolbar", {1010, 1020, 1030, 102, 104, 100, 7010, 7020, 7030}},
    {210, "TableQueryToolbar", {103, 2009, 2030, 2020, 2010, 2040, 4010, 6010, 14000, 3090}},
    {220, "AnalysisQueryToolbar", {4060, 13030, 13040, 3070}},
};
// clang-format on

QString S(const char* text)
{
    // Turns a table literal into a QString for comparison. "" gives an empty string, which
    // QString's == treats as equal to a null one, so the rows need not tell the two apart.
    return QString::fromUtf8(text);
}

// Loads both set-ups into one manager and compares it with the tables in both directions. Each row
// must find its action, and because there are 108 rows, 108 actions and no repeated id on either
// side, no action can be left over without a row.
TEST(CommandSetups, MatchTheVocabularyAndBars)
{
    // Declared before the manager, which is given its address, so that it is destroyed after the
    // manager.
    TImageList images = TImageList::FromNamedResource(QStringLiteral("StandardImages"));
    TActionManager manager(nullptr, &images, nullptr);
    // This set-up has to be loaded first: the check of row.setup below takes the first fromM
    // actions to be its own. With the two loads swapped, that check would fail for rows of both
    // kinds.
    manager.LoadSetup(QStringLiteral("MxMorvexSetup"));
    // Taken between the two loads, this is the boundary in the action list: positions 0 to 74
    // belong to MxMorvexSetup, 75 to 107 to StdCommandSetup.
    const size_t fromM = manager.Actions().size();
    manager.LoadSetup(QStringLiteral("StdCommandSetup"));

    // Guards the table itself, so that a row dropped from it by accident is noticed even if the
    // set-up lost the same command. Adding a command means changing the counts here and in
    // CommandIds.MatchTheSetups.
    ASSERT_EQ(kVocabulary.size(), 108u);
    EXPECT_EQ(fromM, 75u);
    ASSERT_EQ(manager.Actions().size(), 108u);
    // insert().second is false when the id is already in the set. Without this check a repeated id
    // could stay hidden, since FindAction gives back a single action per id.
    std::set<int> ids;
    for (const auto& action : manager.Actions())
        EXPECT_TRUE(ids.insert(action->Id()).second) << "duplicate id " << action->Id();

    for (const Row& row : kVocabulary) {
        // Adds the id of the row to each failure message in this pass of the loop; the comparisons
        // below would otherwise not say which command they concern.
        SCOPED_TRACE(row.id);
        MxDataAction* action = manager.FindAction(row.id);
        // An ASSERT, because the lines after it dereference the pointer. It ends the whole test,
        // so rows after a missing command are not checked in that run.
        ASSERT_NE(action, nullptr);
        // Index of the action in load order, found by comparing addresses and not ids. Subtracting
        // begin() from the iterator turns it into a number that can be held against fromM.
        const int position = static_cast<int>(
            std::find_if(manager.Actions().begin(), manager.Actions().end(),
                         [&](const auto& a) { return a.get() == action; }) -
            manager.Actions().begin());
        // Both sides are bools, so this catches a command in the wrong set-up either way. An 'M'
        // row at position 80 gives false against true, an 'S' row at position 10 true against
        // false.
        EXPECT_EQ(position < static_cast<int>(fromM), row.setup == 'M');
        EXPECT_EQ(action->Name(), S(row.name));
        EXPECT_EQ(action->Caption(), S(row.caption));
        EXPECT_EQ(action->ShortHint(), S(row.shortHint));
        // An empty longHint stands for the short hint: Export expects "Export" in both, while
        // FileNew expects "New" and "Create a new project".
        EXPECT_EQ(action->LongHint(), *row.longHint ? S(row.longHint) : S(row.shortHint));
        // Both sides may depend on the same text conversion, so this alone cannot show that a key
        // text was understood. The next line and KeyTextsMapToKeys cover that.
        EXPECT_EQ(action->ShortcutKey(), ShortcutFromText(S(row.shortcut)));
        // Catches a key text that converts to nothing: if "Del" gave an empty sequence, the
        // comparison above could still hold, but here true would meet false.
        EXPECT_EQ(action->ShortcutKey().isEmpty(), !*row.shortcut);
        EXPECT_EQ(action->ImageIndex(), row.image);
        EXPECT_EQ(action->BeginGroup(), row.group);
        EXPECT_EQ(action->Dynamic(), row.dynamic);
        // Compares contents and order, so a child moved within its popup fails as well as one
        // added or removed.
        EXPECT_EQ(action->SubActionIds(), QList<int>(row.subs.begin(), row.subs.end()));
        // Holds for dynamic rows too: straight after loading, a command such as WindowList has no
        // index yet.
        EXPECT_EQ(action->DynamicIndex(), -1);
        // Each child must exist somewhere in the manager. This works only with both set-ups
        // loaded, as popups refer across them.
        for (int sub : row.subs)
            EXPECT_NE(manager.FindAction(sub), nullptr) << "sub-action " << sub;
    }

    // The sizes have to agree before the loop, which uses one index for both lists.
    ASSERT_EQ(manager.Bars().size(), kBars.size());
    for (size_t i = 0; i < kBars.size(); ++i) {
        EXPECT_EQ(manager.Bars()[i].Id, kBars[i].Id);
        EXPECT_EQ(manager.Bars()[i].Name, kBars[i].Name);
        EXPECT_EQ(manager.Bars()[i].SubActionIds, kBars[i].SubActionIds);
    }
}

// Pins ShortcutFromText to Qt key codes, independently of the set-ups. The expected sequences are
// built from enum values and not parsed from text, so a misread text cannot agree with itself.
TEST(CommandSetups, KeyTextsMapToKeys)
{
    const std::map<QString, QKeySequence> keys = {
        {"Alt+Return", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {"Ctrl+P", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Del", QKeySequence(Qt::Key_Delete)},
        {"F2", QKeySequence(Qt::Key_F2)},
        {"Ctrl+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Ctrl+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Alt+F4", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {"Ctrl+G", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"F3", QKeySequence(Qt::Key_F3)},
        {"Shift+F3", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"Shift+Home", QKeySequence(Qt::SHIFT | Qt::Key_Home)},
        {"Shift+End", QKeySequence(Qt::SHIFT | Qt::Key_End)},
        {"Ctrl+F", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Ctrl+H", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"F5", QKeySequence(Qt::Key_F5)},
        {"Ins", QKeySequence(Qt::Key_Insert)},
        {"Ctrl+F4", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {"F1", QKeySequence(Qt::Key_F1)},
    };
    // A set, so that the "Ins" of two rows is looked up once.
    std::set<QString> used;
    for (const Row& row : kVocabulary) {
        if (*row.shortcut)
            used.insert(S(row.shortcut));
    }
    // Twenty rows with a key, less the second "Ins", make 19. The map above also has 19 entries,
    // so once each used text is found there, it holds no entry that the table does not use.
    EXPECT_EQ(used.size(), 19u);
    for (const QString& text : used) {
        // Has to stop the test before keys.at(), which throws for a text that is not in the map.
        ASSERT_TRUE(keys.count(text)) << text.toStdString();
        EXPECT_EQ(ShortcutFromText(text), keys.at(text)) << text.toStdString();
    }
    // A text that names no key and a null string both give an empty sequence, which is also what
    // commands without a key are expected to hold.
    EXPECT_TRUE(ShortcutFromText(QStringLiteral("Bogus")).isEmpty());
    EXPECT_TRUE(ShortcutFromText(QString()).isEmpty());
}

TEST(CommandSetups, OneActionHoldsEachKey)
{
    // Ins belongs to Insert record; the gear insertion only labels its
    // popup entry with it (a key held twice would fire neither).
    TActionManager manager(nullptr, nullptr, nullptr);
    // Loaded without an image list; the keys do not depend on one.
    manager.LoadSetup(QStringLiteral("MxMorvexSetup"));
    manager.LoadSetup(QStringLiteral("StdCommandSetup"));
    EXPECT_EQ(manager.FindAction(CommandId::InsertRecord)->shortcut(),
              QKeySequence(Qt::Key_Insert));
    EXPECT_TRUE(manager.FindAction(CommandId::InsertGear)->shortcut().isEmpty());
    // ShortcutKey() keeps the key from the set-up even where shortcut(), checked above, is empty.
    // The two have to stay separate for the popup entry to show Ins.
    EXPECT_EQ(manager.FindAction(CommandId::InsertGear)->ShortcutKey(),
              QKeySequence(Qt::Key_Insert));
    // Collects what shortcut() holds over all actions as text; a second action with the same key
    // makes insert().second false.
    std::set<QString> registered;
    for (const auto& action : manager.Actions()) {
        if (!action->shortcut().isEmpty()) {
            EXPECT_TRUE(registered.insert(action->shortcut().toString()).second);
        }
    }
    // Twenty actions have a key text and only the gear insertion goes without registration, which
    // leaves 19. That equals the number of different key texts, so each key has exactly one
    // holder.
    EXPECT_EQ(registered.size(), 19u);
}

// The named command ids against both set-ups: each row's Id is the one of
// the set-up action (or bar) whose Name the row gives, no Id is named
// twice, and every action of the set-ups has its row.
TEST(CommandIds, MatchTheSetups)
{
    // Names lead to ids across both set-ups. emplace does not overwrite, so a name used twice is
    // reported instead of hiding the first action.
    std::map<QString, int> idOfAction;
    // Each set-up gets a manager of its own here, which lets the bars be checked against
    // MxMorvexSetup alone further down.
    TActionManager morvex(nullptr, nullptr, nullptr);
    morvex.LoadSetup(QStringLiteral("MxMorvexSetup"));
    TActionManager shared(nullptr, nullptr, nullptr);
    shared.LoadSetup(QStringLiteral("StdCommandSetup"));
    for (const TActionManager* setup : {&morvex, &shared}) {
        for (const auto& action : setup->Actions())
            EXPECT_TRUE(idOfAction.emplace(action->Name(), action->Id()).second)
                << "two actions named " << action->Name().toStdString();
    }
    // 75 actions from the first manager and 33 from the second. Stopping here keeps a set-up that
    // failed to load from producing a failure for each constant.
    ASSERT_EQ(idOfAction.size(), 108u);

    // Ids seen in kCommandIds. It serves twice: a repeated id fails on insertion, and the loop
    // after it looks up each action's id to find those without a constant.
    std::set<int> named;
    for (const CommandIdEntry& row : kCommandIds) {
        SCOPED_TRACE(row.constant);
        const auto action = idOfAction.find(S(row.setupName));
        // Stops before action->second is read, since the end iterator must not be dereferenced.
        ASSERT_NE(action, idOfAction.end()) << "no action named " << row.setupName;
        EXPECT_EQ(row.id, action->second);
        EXPECT_TRUE(named.insert(row.id).second) << "Id named twice";
    }
    for (const auto& [name, id] : idOfAction)
        EXPECT_TRUE(named.count(id)) << name.toStdString() << " (" << id << ") has no constant";

    // Equal sizes are needed as well as the loop: the loop goes from constants to bars and would
    // not notice a bar without a constant.
    ASSERT_EQ(std::size(kCommandBarIds), morvex.Bars().size());
    for (const CommandIdEntry& row : kCommandBarIds) {
        SCOPED_TRACE(row.constant);
        const auto bar =
            std::find_if(morvex.Bars().begin(), morvex.Bars().end(),
                         [&](const TActionBar& b) { return b.Name == S(row.setupName); });
        ASSERT_NE(bar, morvex.Bars().end());
        EXPECT_EQ(row.id, bar->Id);
    }
}

// Checks the picture strip behind the image numbers: its size, that no cell is blank or a copy of
// another, and what happens just outside the range.
TEST(StandardImages, EightyThreeDistinctVisibleCells)
{
    QImage strip;
    // The format is passed explicitly, as the resource name has no suffix to tell it. Everything
    // below needs the pixels, hence the ASSERT.
    ASSERT_TRUE(strip.load(QStringLiteral(":/named/StandardImages"), "PNG"));
    EXPECT_EQ(strip.height(), 16);
    // 83 cells of 16 pixels side by side make 1328.
    EXPECT_EQ(strip.width(), 83 * 16);
    TImageList images(strip, 16);
    ASSERT_EQ(images.Count(), 83);
    for (int i = 0; i < images.Count(); ++i) {
        const QImage cell = images.Image(i);
        // Counts the pixels that are more than half opaque; the comparison yields 0 or 1, which is
        // added up. At least 9 are needed, so a few stray pixels do not pass for a picture.
        int opaque = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                opaque += qAlpha(cell.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 8) << "cell " << i << " is blank";
        // Compares with the earlier cells only, so each pair is looked at once: 83 * 82 / 2 = 3403
        // comparisons of pixel contents.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(cell, images.Image(j)) << "cells " << j << " and " << i;
    }
    // The valid numbers are 0 to 82. -1 is what commands without a picture carry, so it must give
    // a null icon and not a wrong cell; 83 is the first number past the end.
    EXPECT_TRUE(images.Icon(-1).isNull());
    EXPECT_TRUE(images.Icon(83).isNull());
}

}  // namespace
