#pragma once

#include <QDir>
#include <QString>

// The process's current folder changed for as long as the object lives: a
// program started from a launcher runs in the user's home folder, where
// files of any name may lie.  The previous folder comes back afterwards.
class ScopedCurrentFolder
{
public:
    explicit ScopedCurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        m_changed = QDir::setCurrent(folder);
    }
    ~ScopedCurrentFolder() { QDir::setCurrent(m_previous); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    bool Changed() const { return m_changed; }

private:
    QString m_previous;
    bool m_changed = false;
};
