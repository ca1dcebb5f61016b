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
// A key that nodes list before any ui library draws its page stays on
// kPagesToCome until its page lands: until then the page shows one line
// saying so.  A test (tests/project/test_page_registration.cpp) checks
// that every other key is registered and that none on the list is.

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

// The pages that nodes already list but that no ui library draws yet.
// Each page that lands leaves this list; it is empty once the last one has.
inline constexpr std::initializer_list<PageKey> kPagesToCome{
};

inline QString PageKeyName(PageKey key)
{
    return QString::fromLatin1(kPageKeyNames.at(static_cast<std::size_t>(key)));
}

constexpr bool IsPageToCome(PageKey key)
{
    for (PageKey toCome : kPagesToCome) {
        if (toCome == key)
            return true;
    }
    return false;
}
