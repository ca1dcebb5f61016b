#pragma once

#include <optional>

#include <QFileDialog>

#include "core/base/MessageService.h"

// The Qt file dialogs behind the message service's file prompts: title,
// filter (turned into Qt's name filters), default suffix, start folder and
// proposed name from the prompt.  The save dialog never asks about an
// existing file itself: ExecuteFileDialog asks its own question, once.
// File-must-exist (open) and path-must-exist are the dialog's file modes.
class KIVOpenDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit KIVOpenDialog(const FilePrompt& prompt, QWidget* parent = nullptr);
};

class KIVSaveDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit KIVSaveDialog(const FilePrompt& prompt, QWidget* parent = nullptr);
};

// Shows a KIVOpenDialog (isOpen) or KIVSaveDialog for the prompt; the
// chosen path, or nothing when cancelled.  This is what a window-based
// message service answers openFile and saveFile with.
std::optional<QString> ShowFileDialog(const FilePrompt& prompt, bool isOpen, QWidget* parent = nullptr);
