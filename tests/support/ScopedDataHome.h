#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points the per-user data folder ($XDG_DATA_HOME, where the programs keep
// their INI files) at a fresh temporary folder for its lifetime.
class ScopedDataHome
{
public:
    ScopedDataHome()
        : m_hadSaved(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }
    ~ScopedDataHome()
    {
        if (m_hadSaved)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    bool isValid() const { return m_home.isValid(); }
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    bool m_hadSaved;
    QByteArray m_saved;
};
