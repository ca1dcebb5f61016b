#pragma once

// The application's font at a point size, as a desktop sets it (its family
// kept), while the object lives; the font it had comes back afterwards.
// Charts and windows made meanwhile take their fonts from it.
//
//   for (int points : {9, 14}) {
//       ScopedApplicationFont font(points);
//       ...
//   }

#include <QApplication>
#include <QFont>

class ScopedApplicationFont
{
public:
    explicit ScopedApplicationFont(int pointSize) : m_before(QApplication::font())
    {
        QFont font = m_before;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    ~ScopedApplicationFont() { QApplication::setFont(m_before); }
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont m_before;
};
