#pragma once

#include <QListWidget>

class QSpinBox;

// A list of checkable items that takes the place of a template list placed
// on a form: it takes the template's parent, place in the layout, geometry,
// size policy, object name, tool tip and enabled state, and the template is
// deleted.  Form code then works on the replacement (connect to
// itemClicked and CheckToggled).
class KIVCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit KIVCheckListBox(QWidget* parent = nullptr);

    // Replaces the template; answers the new box (the template is gone).
    static KIVCheckListBox* ReplaceTemplate(QListWidget* templateBox);

    // Appends a checkable item.
    QListWidgetItem* AddCheckItem(const QString& text, bool checked, const QVariant& data = {});
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // Makes the box at least as wide as its widest item (with a scroll
    // bar beside it), so that no caption is cut at its edge; call it after
    // the items changed.
    void FitWidthToItems();

signals:
    // The check mark of an item changed.
    void CheckToggled(int row, bool checked);
};

// Empties a check-list box.
void ClearCheckListBox(QListWidget* box);
// The bounds of a spin edit.
void SetSpinMin(QSpinBox* spin, int value);
void SetSpinMax(QSpinBox* spin, int value);
