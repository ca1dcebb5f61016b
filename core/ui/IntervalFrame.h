#pragma once

#include <QWidget>

#include "core/base/Interval.h"
#include "core/nodes/VisibleNode.h"

class QLabel;
class QLineEdit;

// A small page over a record-number interval: "&From:" and "&To:" above
// the edits ebFrom and ebTo.  An end that stands for the start (From -1)
// or the end (To -1) shows "Start" or "End" read-only.
class TfrmInterval : public QWidget, public IFrame
{
    Q_OBJECT
public:
    // The interval is not owned and must outlive the page.
    TfrmInterval(QWidget* parent, TInterval* interval);

    // Writes the edits that are not Start or End back; a text that is no
    // integer raises EConvertError naming it.
    void Apply() override;
    // Shows From again (unless it stands for the start).
    void Update();

    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }
    QLabel* FromLabel() const { return m_fromLabel; }
    QLabel* ToLabel() const { return m_toLabel; }

private:
    TInterval* m_interval;
    QLabel* m_fromLabel = nullptr;
    QLabel* m_toLabel = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
};
