#pragma once

// Keys typed into the edits of a window one by one, as a user types them,
// and what each edit then shows and says.  A number edit may take a key in
// another form (a '.' as the desktop's ',') or refuse it with a word
// beside it; it never drops one without a word, or "2.5" would be stored
// as 25.
//
//     ScopedLocaleSettings german{QStringLiteral("de_DE")};
//     const QList<TTypedEdit> typed = TypeIntoEveryEdit(dialog, QStringLiteral("2.5"));
//     EXPECT_EQ(SilentlyDropped(typed, QStringLiteral("2.5")), QStringList());

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

struct TTypedEdit
{
    QString name;   // the edit's object name, with its parents' where it has none
    int index = 0;  // its place among the window's line edits
    QString shown;  // its text after the keys
    QString said;   // what it said beside it of a refused key, else empty
    int room = 0;   // the most characters it holds
};

// The line edits of Window in the order they were made, those inside
// combo boxes and grids included.
QList<QLineEdit*> LineEditsOf(QWidget& window);

// Types Keys into every line edit of Window a user can type into (enabled,
// writable, without an input mask, not hidden itself), each emptied first
// and given its text back afterwards.
QList<TTypedEdit> TypeIntoEveryEdit(QWidget& window, const QString& keys);

// Types Keys into Edit (emptied first) and answers what it said of a
// refused key, empty when it said nothing.
QString TypeInto(QLineEdit& edit, const QString& keys);

// The edits that took fewer of the keys than were typed without a word:
// "<name>: <keys> shows <shown>".  An edit that holds fewer characters
// (a delimiter of one) is no fault.
QStringList SilentlyDropped(const QList<TTypedEdit>& typed, const QString& keys);
