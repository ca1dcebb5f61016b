#pragma once

#include <QString>
#include <QWidget>

namespace pavrel {

class PavrelEngine;

// The hidden holder of the text Pavrel writes: the loaded table under a new
// name, or the report of every group.
class TEditForm : public QWidget
{
public:
    TEditForm(PavrelEngine& engine, QWidget* owner);

    // Asks for a file and writes to it: the report (results) or the given
    // text, which then is the loaded table under its new name.  Answers
    // the file written, empty when nothing was written.  A failed write
    // raises with the file and the system's reason; the old file stays.
    QString SaveEditorText(const QString& text, bool results);
    void Print_Statistics();
    const QString& Text() const { return m_text; }

private:
    PavrelEngine& m_engine;
    QString m_text;
};

}  // namespace pavrel
