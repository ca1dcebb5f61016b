#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// The framed help text at the foot of an analysis page ("lblHelp"), with
// the stretch below it.
QLabel* AddPageHelpPanel(QWidget* page, QVBoxLayout* layout, const QString& text);
