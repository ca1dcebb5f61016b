/*
 * Shows Qt's wait cursor for the object's lifetime.
 */
#include "core/base/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

BusyCursor::~BusyCursor()
{
    // Qt stacks override cursors, so each push needs exactly one matching pop.
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}
