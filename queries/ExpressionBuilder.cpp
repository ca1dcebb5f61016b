/*
 * Supplies the texts an expression builder offers and the edits it makes to the expression. A
 * group leads to its categories, a category to its elements, and an element to its syntax and help
 * text; each step takes a string that the step before returned and compares it literally. Captions
 * of buttons and names are turned into the text to insert, which is then merged into the
 * expression together with a new caret position. The functions work on their arguments alone,
 * apart from a help table that is built once and then only read.
 */
#include "queries/ExpressionBuilder.h"

#include <algorithm>

#include <QHash>

#include "queries/ExpressionNodes.h"
#include "queries/TableFunction.h"

namespace {

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Both bounds are included, so the categories depend on the operator codes of one kind lying next
// to each other. The texts are trimmed because the help table is searched by exact text and its
// keys carry no surrounding blanks.
QStringList OperatorTexts(int first, int last)
{
    QStringList texts;
    for (int code = first; code <= last; ++code)
        texts << OperatorText(code).trimmed();
    return texts;
}

// Function numbers run from 1 up to and including the count, unlike the operator codes, which
// start at 0.
QStringList BuiltInNames()
{
    QStringList names;
    for (int no = 1; no <= BuiltInFunctionCount; ++no)
        names << BuiltInFunctionName(no);
    return names;
}

QStringList TableFunctionNames()
{
    QStringList names;
    for (int no = 1; no <= TableFunctionCount; ++no)
        names << TableFunctionName(no);
    return names;
}

// A null library gives an empty list, so callers can pass on whatever they hold without testing
// it.
QStringList LibraryNames(const TExpressionList* library)
{
    QStringList names;
    if (library) {
        for (const auto& entry : *library)
            names << entry->FunctionName();
    }
    return names;
}

// The notes are tails of sentences: each begins with its own blank or comma, so it can be appended
// directly to a word such as "Day" or "hours".
const char* const kDateNote = " of a date. NB! date values must be in quotation marks. e.g: '01/06/92'";
const char* const kTimeNote =
    ", including fractions, between the two time fields. NB time values must be either in float values or in "
    "quotation marks. e.g: '15:55:43'";
const char* const kUtmNote =
    " from UTM coordinates, Zone number, and hemisphere (N or S). UTM Datum = WGS 84. If UTM coordinates in "
    "columns then use column names.";
const char* const kLatLongNote =
    " from decimal latitude and longitude coordinates (if columns then use column names)";
const char* const kSalinityHelp =
    "Returns the value of the pratical-salinity-scale 1978 (PSS-78) for given values of conductivity "
    "(mmho/cm), temperature (deg C IPTS-68) and pressure (decibars)";

// Element -> (the syntax's addition, help).
QHash<QString, std::pair<QString, QString>> BuildHelpTable()
{
    QHash<QString, std::pair<QString, QString>> table;
    auto add = [&](const QString& element, const QString& addition, const QString& help) {
        table.insert(element, {addition, help});
    };
    add("^", {}, Latin("Power operator. Raises Base(X) to any power(Y), e.g. X^Y."));
    add("div", {}, Latin("Integer division, e.g. Y div X"));
    add("mod", {}, Latin("Returns the remainder after an integer division, e.g. Y mod X"));
    add("xor", {},
        Latin("Exclusive disjunction operation on two logical values. Produces a value of TRUE only where "
              "exactly one of the operands is true"));
    add("or", {}, Latin("Disjunction operation. Produces a value of TRUE whenever one of the operands is true"));
    add("and", {},
        Latin("Conjunction operation. Produces a value of TRUE if both of its operands are true, otherwise a "
              "value of FALSE"));
    add("Not", {}, Latin("Returns the negation"));
    add("in", Latin(" [ ]"),
        Latin("Membership operator. Used on a set of members, e.g. [A, D..F]. Returns True or False"));
    add("..", {}, Latin("Range operator. Used with 'in' operator on a set of members, e.g. in [D..F]."));
    // These entries have a syntax but no help, so looking up "Exp" gives "Exp(number)" with an
    // empty help text.
    for (const char* name : {"Exp", "Ln", "Log10", "Abs", "Round"})
        add(Latin(name), Latin("(number)"), {});
    add("IsNan", Latin("(number)"),
        Latin("Returns TRUE or FALSE if used in logical expressions depending on the value is a number or not"));
    add("Number_to_Date", Latin("('Number')"),
        Latin("Returns the ") + Latin(" Date") + Latin(" format of of a number of type Tdate"));
    add("Number_to_Time", Latin("('Number')"),
        Latin("Returns the ") + Latin(" Time") + Latin(" format of of a number of type Tdate"));
    add("Day", Latin("('date')"), Latin("Returns the ") + Latin("Day") + Latin(kDateNote));
    add("Week", Latin("('date')"), Latin("Returns the ") + Latin("Week") + Latin("(1..53)") + Latin(kDateNote));
    add("Month", Latin("('date')"), Latin("Returns the ") + Latin("Month") + Latin("(1..12)") + Latin(kDateNote));
    add("Year", Latin("('date')"), Latin("Returns the ") + Latin("Year") + Latin(kDateNote));
    add("If", Latin("(logical_test, Value_if_true, Value_if_false)"),
        Latin("Check the logical test and returns first value if TRUE, and the second if FALSE. NB! you can nest "
              "several IF functions."));
    add("Lookup", Latin("('table', 'column')"),
        Latin("Returns the value of the 'column' in Id-'table' where primary ID key matches foreign keys in the "
              "table you are adding the expression to"));
    add("Lookup_via_field", Latin("('table', 'column_1', 'column_2')"),
        Latin("Returns the value of 'column_1' in Id-'table' where primary ID key matches the foreign keys in "
              "'column_2' in the table you are adding the expression to"));
    add("Hours_between", Latin("('Start time', 'End time')"), Latin("Returns the # of ") + Latin("hours") + Latin(kTimeNote));
    add("Minutes_between", Latin("('Start time', 'End time')"),
        Latin("Returns the # of ") + Latin("minutes") + Latin(kTimeNote));
    // The name serves as key and as part of the sentence, so one loop body yields "Returns the
    // decimal Latitude from UTM coordinates..." and the same for Longitude.
    for (const char* name : {"Latitude", "Longitude"})
        add(Latin(name), Latin("('Easting', 'Northing', Zone, 'N/S')"),
            Latin("Returns the decimal ") + Latin(name) + Latin(kUtmNote));
    for (const char* name : {"UTM_Easting", "UTM_Northing"})
        add(Latin(name), Latin("('Latitude', 'Longitude')"),
            Latin("Returns the ") + Latin(name) + Latin(" coordinate") + Latin(kLatLongNote));
    add("UTMZone", Latin("('Latitude', 'Longitude')"), Latin("Returns the ") + Latin("UTMZone") + Latin(kLatLongNote));
    add("Field", Latin("('column')"),
        Latin("Returns the current field value of 'column' in the table you are adding the expression to"));
    add("Unit", Latin("('column')"), Latin("Returns the unit of 'column' in the table you are adding the expression to"));
    add("UnitFac", Latin("('column', 'unit')"),
        Latin("Returns the conversion factor given by 'column' and 'unit' in the table you are adding the "
              "expression to"));
    add("CTD_to_PSS", Latin("('conductivity', 'temperature', 'pressure')"), Latin(kSalinityHelp));
    add("Salinity_Conductivity", Latin("('Salinity (M = 0) or conductivity (M = 1)', 'temperature', 'pressure', 'M')"),
        Latin("If M = 0 ") + Latin(kSalinityHelp) + Latin("\telse if M = 1 returns the conductivity from salinity"));
    return table;
}

}  // namespace

QStringList BuilderGroupCaptions()
{
    return {Latin("Operators"), Latin("Functions"), Latin("Tables")};
}

// BuilderElements compares these captions literally, so a caption changed here must be changed
// there too, or its category lists nothing. A group other than Operators and Functions has no
// categories.
QStringList BuilderCategories(TBuilderGroup group)
{
    switch (group) {
    case TBuilderGroup::Operators:
        return {Latin("<All>"), Latin("Arithmetic"), Latin("Comparison"), Latin("Logical"), Latin("Set")};
    case TBuilderGroup::Functions:
        return {Latin("<All>"), Latin("Math"), Latin("Logical"), Latin("Date/Time"), Latin("Database"),
                Latin("Library")};
    default: return {};
    }
}

// The group has to be tested before the category, since "Logical" occurs in both groups: under
// Operators it gives the logical operators and Not, under Functions it gives If. An unknown
// category gives an empty list, and the library is read only for the "<All>" and "Library"
// functions.
QStringList BuilderElements(TBuilderGroup group, const QString& category, const TExpressionList* library)
{
    if (group == TBuilderGroup::Operators) {
        // Operator codes start at 0, hence the last one is the count less 1. Not is added by hand
        // here and under "Logical" because it does not come from these code ranges.
        if (category == QLatin1String("<All>"))
            return OperatorTexts(0, OperatorCount - 1) << Latin("Not");
        if (category == QLatin1String("Arithmetic"))
            return OperatorTexts(opAdd, opMod);
        if (category == QLatin1String("Comparison"))
            return OperatorTexts(opNotEqual, opIn);
        if (category == QLatin1String("Logical"))
            return OperatorTexts(opAnd, opXor) << Latin("Not");
        // Equal bounds yield exactly one element, the range operator.
        if (category == QLatin1String("Set"))
            return OperatorTexts(opRange, opRange);
        return {};
    }
    if (group != TBuilderGroup::Functions)
        return {};
    if (category == QLatin1String("<All>"))
        return BuiltInNames() + TableFunctionNames() + LibraryNames(library);
    // This list and the next two are written out by hand, whereas "<All>" follows the function
    // count. A new built-in function therefore shows up under "<All>" by itself but must be added
    // here to appear in a category.
    if (category == QLatin1String("Math"))
        return {Latin("Exp"), Latin("Ln"), Latin("Log10"), Latin("Abs"), Latin("Round"), Latin("IsNan")};
    if (category == QLatin1String("Logical"))
        return {Latin("If")};
    if (category == QLatin1String("Date/Time"))
        return {Latin("Day"), Latin("Week"), Latin("Month"), Latin("Year")};
    if (category == QLatin1String("Database"))
        return TableFunctionNames();
    if (category == QLatin1String("Library"))
        return LibraryNames(library);
    return {};
}

TBuilderElementHelp BuilderElementHelp(const QString& element)
{
    // Built at the first call and kept for all later ones.
    static const QHash<QString, std::pair<QString, QString>> table = BuildHelpTable();
    const auto it = table.constFind(element);
    // An element without an entry comes back unchanged as its own syntax, with empty help.
    if (it == table.constEnd())
        return {element, QString()};
    return {element + it->first, it->second};
}

QStringList BuilderOperatorButtons()
{
    return {Latin("+"),   Latin("-"),  Latin("/"),   Latin("*"),  Latin("="), Latin(">"), Latin("<"), Latin("<>"),
            Latin("And"), Latin("Or"), Latin("Not"), Latin("In"), Latin("("), Latin("'"), Latin(")")};
}

// Only the exact caption "In" is extended, giving "In [ ]" with room for the set's members; the
// other captions are inserted as they are.
QString BuilderButtonText(const QString& caption)
{
    return caption == QLatin1String("In") ? caption + Latin(" [ ]") : caption;
}

QString BuilderNameText(const QString& caption)
{
    return QLatin1Char('\'') + caption + QLatin1Char('\'');
}

// Returns the new expression and the caret position just behind the inserted text. The caret
// argument matters only for recognising an append at the end.
TBuilderInsertion InsertBuilderText(const QString& expression, int selectionStart, int selectionEnd, int caret,
                                    const QString& text)
{
    const int size = static_cast<int>(expression.size());
    // Appending to a non-empty expression puts a blank in between: "A" with the caret at 1 and the
    // text "+" becomes "A +" with the caret at 3. An empty expression gets no leading blank.
    if (!expression.isEmpty() && selectionStart == selectionEnd && caret == size) {
        const QString result = expression + QLatin1Char(' ') + text;
        return {result, static_cast<int>(result.size())};
    }
    // The selection may have been made backwards or reach past the text, so its ends are ordered
    // and clamped first. With "A + B", a selection from 5 to 4 and the text "C", positions 4 to 5
    // are replaced, giving "A + C" and the caret at 5. An empty selection inserts without adding
    // blanks.
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    QString result = expression;
    result.replace(start, end - start, text);
    return {result, start + static_cast<int>(text.size())};
}

// A third of the width beyond the least one, rounded toward zero: 700 against 400 gives 100, and
// so does 701. A width below the least gives a negative shift or 0.
int BuilderListShift(int width, int leastWidth)
{
    return (width - leastWidth) / 3;
}
