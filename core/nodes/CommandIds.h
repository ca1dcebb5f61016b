#pragma once

// The commands of the command set-ups, by name.
//
// A command reaches code as a number: the set-ups (resources/named/
// StdCommandSetup.xml, the commands the programs share, and
// MxMorvexSetup.xml, Morvex2's menus and bars) give each action an Id, and
// a target compares MxDataAction::Id() with it.  Code and tests never write
// that number; they name the command:
//
//     switch (action.Id()) {
//     case CommandId::FileNew: ...               // a target's commands
//     ids << CommandId::Properties;              // a popup's entries
//     form.ExecuteCommand(CommandId::FileClose); // a test's menu click
//
// Each row of MORVEX_COMMAND_IDS is (constant, Id, the action's Name in
// the set-ups).  The constant says what the command does: it is the
// set-up's Name where that says it, else taken from the caption or hint
// (the set-up's "ViewRefresh" runs the analysis: RunAnalysis).  The test
// CommandIds.MatchTheSetups holds every row against both set-ups (the Id
// must be the one of the action with that Name) and wants a row for every
// action they define, so a command new in a set-up gets its row here.
// Rows for commands no code handles yet are kept for the table, chart and
// analysis windows that will.

// clang-format off
#define MORVEX_COMMAND_IDS(X)                                                        \
    /* Object commands: every node and view may take them. */                       \
    X(Properties,                 100, "Properties")                                 \
    X(View,                       101, "View")                                       \
    X(Print,                      102, "Print")                                      \
    X(Sort,                       103, "Sort")                                       \
    X(Delete,                     104, "Delete")                                     \
    X(Edit,                       105, "Edit")                                       \
    X(Add,                        106, "Add")                                        \
    X(Export,                     107, "Export")                                     \
    X(Copy,                       108, "Copy")                                       \
    X(Paste,                      109, "Paste")                                      \
    X(Cut,                        110, "Cut")                                        \
    /* File menu. */                                                                 \
    X(FilePopup,                 1000, "FilePopup")                                  \
    X(FileNew,                   1010, "FileNew")                                    \
    X(FileOpen,                  1020, "FileOpen")                                   \
    X(FileSave,                  1030, "FileSave")                                   \
    X(FileSaveAs,                1040, "FileSaveAs")                                 \
    X(FileClose,                 1050, "FileClose")                                  \
    X(FilePrintSetup,            1060, "FilePrintSetup")                             \
    X(FileExit,                  1070, "FileExit")                                   \
    X(RecentFilePopup,           1080, "RecentFilePopup")                            \
    X(RecentFileList,            1090, "RecentFileList")                             \
    /* Edit menu: moving through the records of a table, and the record */          \
    /* operations over a query's records ("Select and..."). */                       \
    X(EditPopup,                 2000, "EditPopup")                                  \
    X(GotoRecord,                2009, "Goto")                                       \
    X(NextMatch,                 2010, "Next")                                       \
    X(PreviousMatch,             2020, "Previous")                                   \
    X(FirstMatch,                2030, "First")                                      \
    X(LastMatch,                 2040, "Last")                                       \
    X(FindPopup,                 2100, "EditFindPopup")                              \
    X(FindRecords,               2110, "RunSelect")                                  \
    X(FindAndDelete,             2120, "RunDelete")                                  \
    X(FindAndReplace,            2130, "RunUpdate")                                  \
    X(FindAndExport,             2140, "RunExport")                                  \
    X(CheckLengthWeight,         2150, "RunLeWeCheck")                               \
    X(EstimateWeight,            2160, "RunEstWeCheck")                              \
    /* View menu. */                                                                 \
    X(ViewPopup,                 3000, "ViewPopup")                                  \
    X(ViewDatabasePopup,         3050, "ViewDatabasePopup")                          \
    X(ViewTableList,             3060, "ViewTableList")                              \
    X(RunAnalysis,               3070, "ViewRefresh")                                \
    X(ViewColumnList,            3080, "ViewColumnList")                             \
    X(OptimizeColumnWidths,      3090, "ViewOptimizeColumnWidth")                    \
    X(ViewAnalysisPopup,         3100, "ViewAnalysisPopup")                          \
    X(ViewAnalysisList,          3110, "ViewAnalysisList")                           \
    /* Insert menu, and connecting a node to a query. */                             \
    X(InsertPopup,               4000, "InsertPopup")                                \
    X(InsertRecord,              4010, "InsertRecord")                               \
    X(NewQueryPopup,             4020, "NewQuery")                                   \
    X(QueryList,                 4030, "QueryList")                                  \
    X(NewAnalysisPopup,          4040, "NewAnalysis")                                \
    X(AnalysisList,              4050, "AnalysisList")                               \
    X(AddVariable,               4060, "InsertAddVariable")                          \
    X(ConnectQueryPopup,         4500, "ConnectQuery")                               \
    X(QueryConnectionList,       4510, "QueryConnectionList")                        \
    X(DisconnectQuery,           4520, "DisConnectQuery")                            \
    /* Project menu. */                                                              \
    X(ProjectPopup,              5000, "ProjectPopup")                               \
    X(ImportPopup,               5100, "ImportPopup")                                \
    X(ImportList,                5110, "ImportList")                                 \
    X(ProjectProperties,         5120, "ProjectProperties")                          \
    /* Data menu. */                                                                 \
    X(DataPopup,                 6000, "DataPopup")                                  \
    X(AppendRecords,             6010, "DataAppendRecords")                          \
    X(ConvertDataField,          6020, "DataConvertDatafield")                       \
    X(SampleSeparation,          6030, "DataSampleSeparation")                       \
    X(MarkRedundantData,         6040, "DataNaMarking")                              \
    X(InsertGear,                6050, "DataInsertGear")                             \
    X(GotoFirstRecordInPeriod,   6060, "DataGotoRecord")                             \
    /* Window menu. */                                                               \
    X(WindowPopup,               7000, "WindowPopup")                                \
    X(WindowCascade,             7010, "WindowCascade")                              \
    X(WindowTile,                7020, "WindowTile")                                 \
    X(WindowMinimizeAll,         7030, "WindowMinimizeAll")                          \
    X(WindowClose,               7040, "WindowClose")                                \
    X(WindowCloseAll,            7045, "WindowCloseAll")                             \
    X(WindowListPopup,           7050, "WindowListPopup")                            \
    X(WindowList,                7051, "WindowList")                                 \
    /* Help menu. */                                                                 \
    X(HelpPopup,                 8000, "HelpPopup")                                  \
    X(HelpAbout,                 8010, "HelpAbout")                                  \
    X(HelpTopics,                8020, "HelpTopics")                                 \
    /* Analyses: fonts, coefficients, plot properties and the exports to */         \
    /* the other programs. */                                                        \
    X(ResetFont,                 9020, "ResetFont")                                  \
    X(TransferCoefficients,      9030, "Transfercoefficients")                       \
    X(CopyCoefficients,          9035, "Copycoefficients")                           \
    X(PlotPropertiesList,        9040, "AnalysisPlotProps")                          \
    X(PavrelExportPopup,         9050, "AnalysisPavrelPopup")                        \
    X(PavrelExportList,          9060, "AnalysisPavrelList")                         \
    X(TrabexExportPopup,         9070, "AnalysisTrabexPopup")                        \
    X(TrabexExportList,          9080, "AnalysisTrabexList")                         \
    X(FisatExportPopup,          9090, "AnalysisFisatPopup")                         \
    X(FisatExportList,           9100, "AnalysisFisatList")                          \
    /* "Export to..." of grids. */                                                   \
    X(ExportPopup,              10000, "ExportPopup")                                \
    X(ExportList,               10001, "ExportList")                                 \
    /* Tools menu. */                                                                \
    X(ToolsPopup,               11000, "ToolsPopup")                                 \
    X(ToolsList,                11010, "ToolsList")                                  \
    /* Diagrams and charts. */                                                       \
    X(DiagramSavePicture,       13000, "DiagramSavePicture")                         \
    X(DiagramCopyPicture,       13010, "DiagramCopyPicture")                         \
    X(DiagramShowControlPane,   13020, "DiagramShowChartPane")                       \
    X(DiagramHideControlPane,   13025, "DiagramHideChartPane")                       \
    X(AddChart,                 13030, "DgrMgrAddChart")                             \
    X(AddDiagram,               13040, "DgrMgrAddDiagram")                           \
    X(DiagramAddLinkPopup,      13050, "DiagramPopupAddLink")                        \
    X(DiagramAddLinkList,       13060, "DiagramListAddLink")                         \
    X(DiagramRemoveLinkPopup,   13070, "DiagramPopupRemoveLink")                     \
    X(DiagramRemoveLinkList,    13080, "DiagramListRemoveLink")                      \
    X(DiagramKeep,              13090, "DiagramKeep")                                \
    X(ChartKeep,                13100, "ChartKeep")                                  \
    /* Tables and columns. */                                                        \
    X(TableInsertColumn,        14000, "TableInsertColumn")                          \
    X(TableKeyField,            14010, "TableKeyField")                              \
    X(BuildKeysFromTablePopup,  14020, "TableBuildPKeyFromTablePopup")               \
    X(BuildKeysFromTableList,   14030, "TableBuildPKeyFromTableList")                \
    X(AddTable,                 14040, "TableAdd")                                   \
    X(TableDeleteRecords,       14050, "TableDeleteRecords")                         \
    X(ColumnReplacePopup,       15000, "ColumnReplacePopup")                         \
    X(ColumnReplaceList,        15010, "ColumnReplaceList")

// The bars of Morvex2's set-up: (constant, Id, the bar's Name).  The menu
// bar's Id is the same number as Properties; bars and actions are looked
// up apart.
#define MORVEX_COMMAND_BAR_IDS(X)                                                    \
    X(MenuBar,                    100, "Menubar")                                    \
    X(StandardToolbar,            200, "StdToolbar")                                 \
    X(TableQueryToolbar,          210, "TableQueryToolbar")                          \
    X(AnalysisToolbar,            220, "AnalysisQueryToolbar")
// clang-format on

#define MORVEX_COMMAND_ENUMERATOR(constant, id, setupName) constant = id,
#define MORVEX_COMMAND_ENTRY(constant, id, setupName) {id, #constant, setupName},

namespace CommandId {
enum : int { MORVEX_COMMAND_IDS(MORVEX_COMMAND_ENUMERATOR) };
}

namespace CommandBarId {
enum : int { MORVEX_COMMAND_BAR_IDS(MORVEX_COMMAND_ENUMERATOR) };
}

// A row of the lists above, for the test that holds them against the
// set-ups.
struct CommandIdEntry
{
    int id;
    const char* constant;
    const char* setupName;
};

inline constexpr CommandIdEntry kCommandIds[] = {MORVEX_COMMAND_IDS(MORVEX_COMMAND_ENTRY)};
inline constexpr CommandIdEntry kCommandBarIds[] = {MORVEX_COMMAND_BAR_IDS(MORVEX_COMMAND_ENTRY)};

#undef MORVEX_COMMAND_ENUMERATOR
#undef MORVEX_COMMAND_ENTRY
