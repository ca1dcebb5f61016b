#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One item of an entry grid's drop-down list.
struct MxDropListItem
{
    QString Code;
    QString Text;

    // Code + " - " + Text, or Code alone when Text is empty.
    QString GetDisplayText() const;
    // Code, or Text when Code is empty.
    QString GetValueText() const;
};

// Items paired by index (a missing text is empty).
QList<MxDropListItem> MakeDropListItems(const QStringList& codes, const QStringList& texts);
// Removes every item whose display text equals that of an earlier item
// (exact comparison); the first occurrence stays.
void RemoveDuplicateDropItems(QList<MxDropListItem>& items);

// Edit masks come in the form "99/99/9999;1; ": mask characters ('9' an
// optional digit, '0' a required digit, 'L'/'l' letters, 'A'/'a' letters or
// digits, 'C'/'c' any character, '>' '<' case, '\' a literal next, '!'
// where blanks go, which Qt has no counterpart for; '/' and ':' are the
// locale's date and time separators), then a
// flag whether the literal characters belong to the value, then the blank
// character.
struct EntryEditMask
{
    QString qtInputMask;     // for QLineEdit::setInputMask, blank included
    bool saveLiterals = true;
    QChar blank = QLatin1Char(' ');
    // One flag per displayed position: true for a literal character, false
    // where the user types.
    QList<bool> literals;
};
EntryEditMask TranslateEditMask(const QString& mask);

// The value of a masked edit from its displayed text (unset positions show
// the blank character): empty when nothing was typed; otherwise every typed
// position, unset ones as ' ', and the literals only when the mask saves
// them.  A half-typed date stays recognisably incomplete ("12/0 /    ")
// instead of losing its gaps.
QString MaskedEditText(const QString& displayText, const EntryEditMask& mask);
