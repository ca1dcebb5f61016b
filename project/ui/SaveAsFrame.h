#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class QRadioButton;

// What Save As does with the table files.
struct TSaveAsOptions
{
    bool Copy = true;
};

// The page of Save As: copy the table files with the project, or link the
// new project file to the existing ones.
class TfrmSaveAs : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmSaveAs(QWidget* parent, TSaveAsOptions& options);

    // Stores whether Copy is chosen.
    void Apply() override;

    QRadioButton* CopyButton() const { return m_copy; }
    QRadioButton* LinkButton() const { return m_link; }

private:
    TSaveAsOptions& m_options;
    QRadioButton* m_copy;
    QRadioButton* m_link;
};
