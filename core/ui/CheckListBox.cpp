/*
 * Provides a checkable list that swaps itself in for a placeholder list on a form, and small
 * helpers that accept a null widget. Items are added silently through AddCheckItem; later changes
 * are reported by CheckToggled.
 */
#include "core/ui/CheckListBox.h"

#include <QLayout>
#include <QScrollBar>
#include <QSpinBox>

KIVCheckListBox::KIVCheckListBox(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        emit CheckToggled(row(item), item->checkState() == Qt::Checked);
    });
}

KIVCheckListBox* KIVCheckListBox::ReplaceTemplate(QListWidget* templateBox)
{
    if (!templateBox)
        return nullptr;
    QWidget* parent = templateBox->parentWidget();
    auto* box = new KIVCheckListBox(parent);
    box->setObjectName(templateBox->objectName());
    box->setToolTip(templateBox->toolTip());
    box->setWhatsThis(templateBox->whatsThis());
    box->setEnabled(templateBox->isEnabled());
    box->setSizePolicy(templateBox->sizePolicy());
    box->setMinimumSize(templateBox->minimumSize());
    box->setMaximumSize(templateBox->maximumSize());
    box->setGeometry(templateBox->geometry());
    // replaceWidget hands back the layout item of the replaced widget, which the caller must
    // delete; it is null if no nested layout held the template.
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(templateBox, box, Qt::FindChildrenRecursively);
    // isHidden, not isVisible: on a form not yet shown nothing is visible, though the template was
    // not hidden.
    if (!templateBox->isHidden())
        box->show();
    delete templateBox;
    return box;
}

QListWidgetItem* KIVCheckListBox::AddCheckItem(const QString& text, bool checked,
                                               const QVariant& data)
{
    // Setting the flags, mark and data would otherwise emit CheckToggled for an item still being
    // set up.
    const QSignalBlocker blocker(this);
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, data);
    return item;
}

bool KIVCheckListBox::IsChecked(int row) const
{
    const QListWidgetItem* entry = item(row);
    // A row outside the list has no item and counts as unchecked.
    return entry && entry->checkState() == Qt::Checked;
}

void KIVCheckListBox::SetChecked(int row, bool checked)
{
    // Signals are not blocked, so a changed mark is reported like a click.
    if (QListWidgetItem* entry = item(row))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void KIVCheckListBox::FitWidthToItems()
{
    setMinimumWidth(count() == 0 ? 0
                                 : sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

void ClearCheckListBox(QListWidget* box)
{
    if (box)
        box->clear();
}

void SetSpinMin(QSpinBox* spin, int value)
{
    if (spin)
        spin->setMinimum(value);
}

void SetSpinMax(QSpinBox* spin, int value)
{
    if (spin)
        spin->setMaximum(value);
}
