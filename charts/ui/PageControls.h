#pragma once

#include <QCheckBox>
#include <QSpinBox>
#include <QString>

#include "core/ui/WidgetHelpers.h"

// Controls of the chart pages made with the object name that tests and
// the help find them by.

inline QCheckBox* NamedCheckBox(QWidget* parent, const QString& caption, const char* name)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

inline QSpinBox* NamedSpinBox(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* spin = NewSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}
