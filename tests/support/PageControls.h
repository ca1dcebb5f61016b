#pragma once

// Finding a page's controls by object name, and what a combo box lists.

#include <QComboBox>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

template <class T>
T* Control(const QObject& parent, const char* name)
{
    T* control = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

inline QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
