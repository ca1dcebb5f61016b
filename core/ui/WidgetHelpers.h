#pragma once

#include <functional>

#include <QChar>
#include <QRect>
#include <QSize>

class QLineEdit;
class QScrollArea;
class QSpinBox;
class QString;
class QTreeView;
class QWidget;

// Read-only edits take the button colour, editable ones the window colour
// (line edits, text edits and spin boxes; also sets their read-only state).
void SetEditReadOnly(QWidget* edit, bool readOnly);

// A colour dialog starting at the panel's background colour; on OK the
// panel takes the chosen colour.  Answers whether it was confirmed.
bool ChoosePanelColor(QWidget* panel);

// Registers every control's tool tip as its What's This text, for the
// control and all contained controls.
void AddWhatsThisHints(QWidget* control);

// Key filters of numeric edits.  The character forms keep backspace, '-'
// and the digits, FilterFloatKey also the locale's decimal separator, which
// a typed '.' or ',' becomes (DecimalKey); any other character becomes the
// null character.
void FilterIntegerKey(QChar& key);
void FilterFloatKey(QChar& key);
// The widget forms install an event filter on the edit: a key it takes in
// another form reaches the edit in that form, and every other printable
// key is refused with a word beside the edit (RefusedNumberKeyText);
// navigation and control keys pass.
void FilterIntegerKey(QWidget* edit);
void FilterFloatKey(QWidget* edit);
// A spin box of a page: its keys are those of a whole number, a refused
// one ('.', a letter) named beside it (FilterIntegerKey).
QSpinBox* NewSpinBox(QWidget* parent);
// For an edit that reads a number among other texts (a limit that may be
// left open, a value refused on Apply): a typed '.' or ',' becomes the
// locale's decimal separator, and every other key passes as it is.
void FilterDecimalMark(QWidget* edit);

// Says at a cell of a grid or form that the character typed into it was
// refused, next to the cell, so that a refused key is never dropped in
// silence (a number typed on would read as another number).
QString RefusedKeyText(QChar key);
// What a number edit says of a key it refuses.
QString RefusedNumberKeyText(QChar key, bool whole);
void ShowRefusedKey(QWidget* widget, const QRect& cell, QChar key);

// The number an edit holds, read with the locale's decimal separator.  A
// text that is no number raises the conversion error with the edit in
// focus, so that a page refuses its Apply before it stores anything.
double EditFloat(QLineEdit* edit);
int EditInteger(QLineEdit* edit);

// A view's control whose window goes: hidden, taken off the window and
// deleted after the event that closes it.
void ReleaseWindowControl(QWidget* control);

// The least width of a window whose title bar shows Title whole beside a
// window manager's icon and buttons (the title in the application's font,
// bold, as most window managers draw it).
int TitleBarLeastWidth(const QString& title);
// Widens the window, before it is shown, to that width when it is
// narrower: a window first takes the size its layout gives it.
void FitTitle(QWidget& window);

// The room the screen of Window (else the primary screen) leaves a
// window's inside: its available area less the window's frame and title
// bar.
QSize ScreenRoom(const QWidget* window);
// The part of the screen of Window (else the primary screen) that windows
// may take, its panels left out.  A stand-in screen replaces the system's
// (tests put a laptop's screen there); an empty function puts the system's
// back.
QRect ScreenArea(const QWidget* window);
using ScreenAreaFn = std::function<QRect(const QWidget*)>;
void SetScreenAreaHook(ScreenAreaFn area);
// Moves a top-level window, its frame and title bar included, as little as
// needed to lie wholly in its screen area: a window that grows downwards
// keeps its buttons on the screen.  One larger than the area keeps its top
// left corner on it.
void KeepOnScreen(QWidget& window);
// Puts a top-level window in the middle of its screen area, wholly on it.
void CentreOnScreen(QWidget& window);

// A page (a frame of the property dialog, a step of a wizard) in a scroll
// area that fills the place given to it: the page scrolls only where the
// window cannot give it its least size, on a small screen.  The control the
// page gave the focus keeps it; its edits show their values from the start.
QScrollArea* NewPageScrollArea(QWidget* parent, QWidget* page);
// What a page needs to show itself whole: the larger of the least size it
// was given and the one its layout needs.
QSize PageLeastSize(QWidget* page);
// Makes the scroll area at least Size (0 × 0: no least size of its own) for
// a computation of Window's size; the layouts between them, hidden tabs
// included, hear of it.
void SetPageAreaLeast(QScrollArea* area, const QSize& size, QWidget* window);

// Makes a list at least as wide as its columns are together (and a scroll
// bar beside them), so that none lies beyond its edge; call it after the
// columns took their widths.
void FitListColumns(QTreeView* list);
