// The expression builder's rules: where an inserted text goes, what each
// category lists and the syntax and help of an element.

#include <gtest/gtest.h>

#include "queries/ExpressionBuilder.h"

// Runs the builder's free functions against tables of worked cases and streams a row's own text
// after the expectation, so that a failure names its row. The memo is passed as plain text with
// its selection and caret as numbers, and the new text and caret come back together in one value,
// so no widget is needed. Each test builds its own data and shares no state with the others.
TEST(ExpressionBuilder, InsertionAppendsAtTheEndElseReplacesTheSelection)
{
    const struct
    {
        const char* memo;
        // Offsets count characters from 0, a line break being one, and end is exclusive: 4 to 5 in
        // "1 + 2" covers just the "2". The caret may stand at either end of a selection, as the
        // rows 4, 5, 5 and 0, 1, 0 show.
        int start, end, caret;
        const char* text;
        const char* expected;
        // The caret lands behind the inserted text: 15 characters, a blank and ">" give 17, and
        // the nine characters of 'Species' put in at 0 give 9.
        int expectedCaret;
    } cases[] = {
        // At the very end: a blank, then the text.
        {"Field('Length')", 15, 15, 15, ">", "Field('Length') >", 17},
        // Empty memo: just the text.
        {"", 0, 0, 0, "In [ ]", "In [ ]", 6},
        // The caret inside: inserted there, no blank.
        {"a  b", 2, 2, 2, "+", "a + b", 3},
        // A selection is replaced, also one that reaches the end.
        {"1 + 2", 4, 5, 5, "3", "1 + 3", 5},
        {"1 + 2", 0, 1, 0, "'Species'", "'Species' + 2", 9},
        // The end of the last line, not of the first.
        {"a\nb", 1, 1, 1, "c", "ac\nb", 2},
        {"a\nb", 3, 3, 3, "c", "a\nb c", 5},
    };
    for (const auto& c : cases) {
        const TBuilderInsertion insertion =
            InsertBuilderText(QString::fromLatin1(c.memo), c.start, c.end, c.caret, QString::fromLatin1(c.text));
        EXPECT_EQ(insertion.Text, QString::fromLatin1(c.expected)) << c.memo << " + " << c.text;
        EXPECT_EQ(insertion.Caret, c.expectedCaret) << c.memo << " + " << c.text;
    }
    // "in" accepts only a set on its right, so its button brings the brackets along.
    EXPECT_EQ(BuilderButtonText("In"), "In [ ]");
    EXPECT_EQ(BuilderButtonText("Not"), "Not");
    EXPECT_EQ(BuilderNameText("Species"), "'Species'");
}

TEST(ExpressionBuilder, CategoriesListTheirElements)
{
    TExpressionList library;
    // The declared name carries a parameter list, but the Library row expects plain "Fulton": the
    // list is cut off for display.
    library.push_back(std::make_unique<TExpression>("Fulton(L, W)", "100 * W / L ^ 3"));
    library.push_back(std::make_unique<TExpression>("Two", "1 + 1"));
    const struct
    {
        TBuilderGroup group;
        const char* category;
        // QStringList equality includes the order, so a row fixes the sequence shown and not just
        // the members.
        QStringList elements;
    } cases[] = {
        {TBuilderGroup::Operators, "<All>",
         {"<>", ">=", "<=", "=", ">", "<", "in", "and", "or", "xor", "..", "+", "-", "*", "/", "^", "div", "mod",
          "Not"}},
        {TBuilderGroup::Operators, "Arithmetic", {"+", "-", "*", "/", "^", "div", "mod"}},
        {TBuilderGroup::Operators, "Comparison", {"<>", ">=", "<=", "=", ">", "<", "in"}},
        {TBuilderGroup::Operators, "Logical", {"and", "or", "xor", "Not"}},
        {TBuilderGroup::Operators, "Set", {".."}},
        {TBuilderGroup::Functions, "Math", {"Exp", "Ln", "Log10", "Abs", "Round", "IsNan"}},
        {TBuilderGroup::Functions, "Logical", {"If"}},
        {TBuilderGroup::Functions, "Date/Time", {"Day", "Week", "Month", "Year"}},
        {TBuilderGroup::Functions, "Library", {"Fulton", "Two"}},
        {TBuilderGroup::Tables, "<All>", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuilderElements(c.group, c.category, &library), c.elements) << c.category;

    const QStringList database = BuilderElements(TBuilderGroup::Functions, "Database", &library);
    // ASSERT rather than EXPECT, because first() and last() must not be called on an empty list.
    ASSERT_EQ(database.size(), 17);
    EXPECT_EQ(database.first(), "AutoNumber");
    EXPECT_EQ(database.last(), "CTD_to_PSS");
    // Built-ins 1 to 11, the 17 table functions, the library's names.
    const QStringList all = BuilderElements(TBuilderGroup::Functions, "<All>", &library);
    ASSERT_EQ(all.size(), 11 + 17 + 2);
    EXPECT_EQ(all.at(0), "Exp");
    // "If" comes last of the built-ins, although its category stands before Date/Time. "<All>" is
    // therefore not the categories joined in their order, which would put "If" at 6.
    EXPECT_EQ(all.at(10), "If");
    EXPECT_EQ(all.mid(11, 17), database);
    EXPECT_EQ(all.mid(28), QStringList({"Fulton", "Two"}));

    EXPECT_EQ(BuilderCategories(TBuilderGroup::Functions),
              QStringList({"<All>", "Math", "Logical", "Date/Time", "Database", "Library"}));
    EXPECT_TRUE(BuilderCategories(TBuilderGroup::Tables).isEmpty());
}

// An element that isn't found is no error: its own text comes back as the syntax, with empty help.
// Empty help alone doesn't mean unknown, since "Exp" has a syntax and no help.
TEST(ExpressionBuilder, SyntaxAndHelpAreLookedUpExactly)
{
    const struct
    {
        const char* element;
        const char* syntax;
        const char* help;
    } cases[] = {
        {"in", "in [ ]", "Membership operator. Used on a set of members, e.g. [A, D..F]. Returns True or False"},
        // Case matters: "IN" is no element of the table.
        {"IN", "IN", ""},
        {"Exp", "Exp(number)", ""},
        {"Number_to_Date", "Number_to_Date('Number')", "Returns the  Date format of of a number of type Tdate"},
        {"Week", "Week('date')",
         "Returns the Week(1..53) of a date. NB! date values must be in quotation marks. e.g: '01/06/92'"},
        {"Day", "Day('date')",
         "Returns the Day of a date. NB! date values must be in quotation marks. e.g: '01/06/92'"},
        {"Minutes_between", "Minutes_between('Start time', 'End time')",
         "Returns the # of minutes, including fractions, between the two time fields. NB time values must be "
         "either in float values or in quotation marks. e.g: '15:55:43'"},
        {"UTM_Northing", "UTM_Northing('Latitude', 'Longitude')",
         "Returns the UTM_Northing coordinate from decimal latitude and longitude coordinates (if columns then "
         "use column names)"},
        {"UTMZone", "UTMZone('Latitude', 'Longitude')",
         "Returns the UTMZone from decimal latitude and longitude coordinates (if columns then use column names)"},
        {"Salinity_Conductivity",
         "Salinity_Conductivity('Salinity (M = 0) or conductivity (M = 1)', 'temperature', 'pressure', 'M')",
         "If M = 0 Returns the value of the pratical-salinity-scale 1978 (PSS-78) for given values of "
         "conductivity (mmho/cm), temperature (deg C IPTS-68) and pressure (decibars)\telse if M = 1 returns the "
         "conductivity from salinity"},
        {"AutoNumber", "AutoNumber", ""},
    };
    for (const auto& c : cases) {
        const TBuilderElementHelp help = BuilderElementHelp(QString::fromLatin1(c.element));
        EXPECT_EQ(help.Syntax, QString::fromLatin1(c.syntax)) << c.element;
        // Compared character for character, blanks and the tab included, so a change of wording in
        // the help table must be made in the rows above too.
        EXPECT_EQ(help.Help, QString::fromLatin1(c.help)) << c.element;
    }
}
