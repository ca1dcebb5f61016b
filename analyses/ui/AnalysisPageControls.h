#pragma once

// Controls the analysis pages share: a control made with the object name
// that tests and the help find it by, and the font dialog over a page's
// working copy of a font.

#include <QString>
#include <QWidget>

class KIVFont;

template <class T>
T* NamedControl(QWidget* parent, const QString& caption, const char* name, const QString& hint = QString())
{
    auto* control = new T(caption, parent);
    control->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        control->setToolTip(hint);
    return control;
}

// The font dialog on the copy; the copy changes only when it is confirmed.
void ChooseFontCopy(QWidget* parent, KIVFont& font);
