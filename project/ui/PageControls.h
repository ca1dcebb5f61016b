#pragma once

// Small controls the table, column and project pages share.

#include "core/drawing/Colors.h"

class QLabel;
class QPushButton;
class QString;
class QWidget;

// A button that is not the dialog's default.
QPushButton* PageButton(const QString& text, const QString& name, QWidget* parent);
// A label whose mnemonic focuses Buddy.
QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent);
// A colour panel: a button that shows the colour and, clicked, lets the
// user choose another (ChoosePanelColor).
QPushButton* ColourPanel(const QString& name, TColor colour, QWidget* parent);
void SetPanelColour(QWidget* panel, TColor colour);
TColor PanelColour(const QWidget* panel);
