#include "core/ui/QtMessageService.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "core/ui/FileDialogs.h"

QString DefaultCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Warning: return QStringLiteral("Warning");
    case MsgKind::Error: return QStringLiteral("Error");
    case MsgKind::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

MsgAnswer QtMessageService::ask(MsgKind kind, const QString& text, MsgButtons buttons,
                                const QString& caption)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption.isEmpty() ? DefaultCaption(kind) : caption);
    box.setText(text);
    switch (kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::YesCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel); break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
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
    return ShowFileDialog(prompt, true, QApplication::activeWindow());
}

std::optional<QString> QtMessageService::saveFile(const FilePrompt& prompt)
{
    return ShowFileDialog(prompt, false, QApplication::activeWindow());
}

int QtMessageService::execDialog(QObject& object)
{
    auto* dialog = qobject_cast<QDialog*>(&object);
    return dialog ? dialog->exec() : QDialog::Rejected;
}
