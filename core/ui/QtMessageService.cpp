/*
 * Puts the program's questions on screen through Qt and turns the results back into the service's
 * own types. ask has MakeMessageBox build the box, runs it and maps the pressed button to a
 * MsgAnswer; the file prompts and dialogs are handed on in the same blocking way. The service
 * keeps no state, and message boxes and file dialogs look up the active window afresh at each call
 * to use as parent.
 */
#include "core/ui/QtMessageService.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QMessageBox>

#include "core/ui/FileDialogs.h"
#include "core/ui/WidgetHelpers.h"

QString DefaultCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Warning: return QStringLiteral("Warning");
    case MsgKind::Error: return QStringLiteral("Error");
    case MsgKind::Confirmation: return QStringLiteral("Confirm");
    }
    // Reached only by a value outside the enumerators; the caption is then empty.
    return {};
}

std::unique_ptr<QMessageBox> MakeMessageBox(MsgKind kind, const QString& text, MsgButtons buttons,
                                            const QString& caption, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption.isEmpty() ? DefaultCaption(kind) : caption);
    box->setText(text);
    switch (kind) {
    case MsgKind::Information: box->setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box->setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box->setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation: box->setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::YesCancel: box->setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel); break;
    }
    // The box sizes itself to its text whenever it is shown, with little
    // room for the title: a strut as wide as the title bar needs keeps a
    // short message from cutting its title.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // The layout adds its margins around the strut, so they are taken off first: a title
        // needing 300 with margins of 10 on each side gets a strut of 280. The title must already
        // be set here, as a later change would not widen it.
        const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
        // Goes into a new row below the existing ones and spans all columns, with no height of its
        // own. The layout takes ownership of it.
        grid->addItem(new QSpacerItem(TitleBarLeastWidth(box->windowTitle()) - margins, 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

MsgAnswer QtMessageService::ask(MsgKind kind, const QString& text, MsgButtons buttons,
                                const QString& caption)
{
    const std::unique_ptr<QMessageBox> owned =
        MakeMessageBox(kind, text, buttons, caption, QApplication::activeWindow());
    QMessageBox& box = *owned;
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // No button was pressed, which callers can tell apart from an explicit Cancel.
    if (!clicked)
        return MsgAnswer::Dismissed;
    switch (box.standardButton(clicked)) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return MsgAnswer::Dismissed;
    }
}

std::optional<QString> QtMessageService::openFile(const FilePrompt& prompt)
{
    // The flag is true for opening and false for saving.
    return ShowFileDialog(prompt, true, QApplication::activeWindow());
}

std::optional<QString> QtMessageService::saveFile(const FilePrompt& prompt)
{
    return ShowFileDialog(prompt, false, QApplication::activeWindow());
}

int QtMessageService::execDialog(QObject& object)
{
    auto* dialog = qobject_cast<QDialog*>(&object);
    // An object that is not a QDialog is never run and counts as rejected.
    return dialog ? dialog->exec() : QDialog::Rejected;
}
