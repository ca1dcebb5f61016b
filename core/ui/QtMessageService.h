#pragma once

#include <memory>

#include <QString>

#include "core/base/MessageService.h"

// The message service of the programs: message boxes, file dialogs and
// modal dialogs on screen, over the active window.
class QtMessageService : public MessageService
{
public:
    MsgAnswer ask(MsgKind kind, const QString& text, MsgButtons buttons,
                  const QString& caption = QString()) override;
    std::optional<QString> openFile(const FilePrompt& prompt) override;
    std::optional<QString> saveFile(const FilePrompt& prompt) override;
    int execDialog(QObject& dialog) override;
};

// The caption of a box of this kind when the caller gives none.
QString DefaultCaption(MsgKind kind);

class QMessageBox;
class QWidget;

// The box QtMessageService shows for a question: its caption (the kind's
// default when empty), icon and buttons, wide enough for its title.
std::unique_ptr<QMessageBox> MakeMessageBox(MsgKind kind, const QString& text, MsgButtons buttons,
                                            const QString& caption, QWidget* parent = nullptr);
