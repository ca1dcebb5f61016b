#pragma once

#include <QStringList>

#include "core/MessageService.h"

class QWidget;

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

private:
    std::optional<QString> runFileDialog(const FilePrompt& prompt, bool open);
};

// The system's filter ("Desc (*.ext)|*.ext", pairs joined by '|', patterns
// of one pair by ';') as Qt name filters: "Desc (*.ext)"; "*.*" is "*".
QStringList QtNameFilters(const QString& filter);

// The caption of a box of this kind when the caller gives none.
QString DefaultCaption(MsgKind kind);
