#pragma once

// The keys of the property pages of nodes.  A node lists its pages once, in
// its constructor, as {caption, key}; the ui library that draws a page
// registers its widget under the key.  Adding a page to a node takes:
//   - its key here (an entry of PageKey and its name in kPageKeyNames);
//   - one entry in the node's list, e.g. in MxDBColumn's constructor
//       AddPages({{QStringLiteral("Column"), PageKey::Column}});
//   - one registration in the node's ui library, e.g.
//       RegisterNodeFrame(PageKey::Column, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
//           return new TfrmColumn(parent, static_cast<MxDBColumn&>(node));
//       });
// A test (tests/project/test_page_registration.cpp) checks that the
// program registers a page for every key.

#include <array>
#include <initializer_list>

#include <QString>

enum class PageKey : int {
    General,
    QueryConnection,
    Database,
    TableFileInfo,
    TableDisplay,
    Column,
    QuerySelect,
    Validation,
    GraphLayout,
    TableLayout,
    ExpressionLibrary,
    ProjectDefinitions,
    ProjectSummary,
    EffortMode,
    ChartObjectLayout,
    Trend,
    Series,
    EffortSummaryDisplay,
    Diagram,
    ChartAxis,
    Selectivity,
    GrowthParameters,
    CatchAnalysis,
    AnalysisAxis,
    ReportVariable,
    AnalysisChartType,
    AnalysisChartAxis,
    MaturityOgive,
    LengthWeight,
};

// The names of the keys, in the order of PageKey (error messages name a
// page by them).
inline constexpr std::array kPageKeyNames{
    "General",       "QueryConnection", "Database",          "TableFileInfo",
    "TableDisplay",  "Column",          "QuerySelect",       "Validation",
    "GraphLayout",   "TableLayout",     "ExpressionLibrary", "ProjectDefinitions",
    "ProjectSummary", "EffortMode",      "ChartObjectLayout", "Trend",
    "Series",        "EffortSummaryDisplay", "Diagram", "ChartAxis",
    "Selectivity",   "GrowthParameters", "CatchAnalysis", "AnalysisAxis",
    "ReportVariable", "AnalysisChartType", "AnalysisChartAxis", "MaturityOgive",
    "LengthWeight",
};
static_assert(kPageKeyNames.size() == static_cast<std::size_t>(PageKey::LengthWeight) + 1,
              "every page key has a name");

inline constexpr int PageKeyCount = static_cast<int>(kPageKeyNames.size());

inline QString PageKeyName(PageKey key)
{
    return QString::fromLatin1(kPageKeyNames.at(static_cast<std::size_t>(key)));
}

