#pragma once

// What the expression builder offers and how it inserts: the categories of
// its groups, the elements of a category, the syntax and help shown for an
// element, and where a clicked text goes in the expression being built.
// The builder window (queries/ui/ExpressionBuilderFrame.h) only shows these.

#include <QString>
#include <QStringList>

#include "queries/ExpressionLibrary.h"

// The text being built, handed into the builder and, on OK, out of it.
class TExpressionBuilderInfo
{
public:
    TExpressionBuilderInfo() = default;
    explicit TExpressionBuilderInfo(const QString& text) : m_text(text) {}

    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }

private:
    QString m_text;
};

// The top nodes of the builder's tree; a table node stands under "Tables".
enum class TBuilderGroup { Operators, Functions, Tables, Table };

// The captions of the tree's top nodes, in order.
QStringList BuilderGroupCaptions();

// The categories of a group; a table's categories are its column captions,
// which the window lists itself, and "Tables" has none.
QStringList BuilderCategories(TBuilderGroup group);

// The elements of a category of "Operators" or "Functions" (trimmed, in
// order); the library's entries are listed by their function names.
// Unknown categories and the other groups have none.
QStringList BuilderElements(TBuilderGroup group, const QString& category, const TExpressionList* library);

// The syntax line (the element followed by what a call of it needs) and
// the help text of an element that is not a library entry.  The element is
// compared exactly, letter case included; an unknown one has no addition
// and no help.
struct TBuilderElementHelp
{
    QString Syntax;
    QString Help;
};
TBuilderElementHelp BuilderElementHelp(const QString& element);

// The captions of the operator buttons, in order.
QStringList BuilderOperatorButtons();
// What an operator button inserts: its caption, "In" with an empty set.
QString BuilderButtonText(const QString& caption);
// A table or column name as the language reads it: in apostrophes.
QString BuilderNameText(const QString& caption);

// The expression after inserting Text.  When the expression is not empty
// and the caret (with no selection) stands at its very end, a blank and the
// text are appended; otherwise the text replaces the selection
// [SelectionStart, SelectionEnd) (empty at the caret).  Caret is where the
// caret goes: after the inserted text.
struct TBuilderInsertion
{
    QString Text;
    int Caret = 0;
};
TBuilderInsertion InsertBuilderText(const QString& expression, int selectionStart, int selectionEnd,
                                    int caret, const QString& text);

// The builder's lists shift as it grows: the tree widens by the shift, the
// category list moves right by it and widens by it, the element list moves
// right by twice it.
int BuilderListShift(int width, int leastWidth);
