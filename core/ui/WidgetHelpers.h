#pragma once

#include <QChar>

class QLineEdit;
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
// and the digits (FilterFloatKey also the locale's decimal separator) and
// turn any other character into the null character.
void FilterIntegerKey(QChar& key);
void FilterFloatKey(QChar& key);
// The widget forms install an event filter on the edit that drops every
// other printable key; navigation and control keys pass.
void FilterIntegerKey(QWidget* edit);
void FilterFloatKey(QWidget* edit);

// The number an edit holds, read with the locale's decimal separator.  A
// text that is no number raises the conversion error with the edit in
// focus, so that a page refuses its Apply before it stores anything.
double EditFloat(QLineEdit* edit);
int EditInteger(QLineEdit* edit);

// A view's control whose window goes: hidden, taken off the window and
// deleted after the event that closes it.
void ReleaseWindowControl(QWidget* control);
