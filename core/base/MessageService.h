#pragma once

#include <optional>

#include <QString>

class QObject;

// Every message box, question and file prompt of the system goes through
// the installed MessageService, so tests can script the answers.
enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
// The button pressed, or Dismissed when the box was closed without one.
enum class MsgAnswer { Ok, Cancel, Yes, No, Dismissed };

// A file prompt.  Filter uses the system's "Description (*.ext)|*.ext"
// form, several pairs joined by '|'.
struct FilePrompt
{
    QString title;
    QString filter;
    QString defaultExt;  // without the dot
    QString folder;      // start folder
    QString name;        // proposed file name
};

class MessageService
{
public:
    virtual ~MessageService();

    virtual MsgAnswer ask(MsgKind kind, const QString& text, MsgButtons buttons,
                          const QString& caption = QString()) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FilePrompt& prompt) = 0;
    virtual std::optional<QString> saveFile(const FilePrompt& prompt) = 0;
    // Runs a modal dialog (a QDialog; every modal dialog of the system goes
    // through here, see ExecModal in core/ui) and answers its result code:
    // 1 accepted, 0 rejected.  The base answers 0 without showing anything.
    virtual int execDialog(QObject& dialog);

    static MessageService& instance();
    // Installs a service (not owned); nullptr restores the default one.
    static void install(MessageService* service);
    static MessageService* installed();
};

// Short forms for the common boxes.
void ShowInformation(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
MsgAnswer AskQuestion(MsgKind kind, const QString& text, MsgButtons buttons);

// A MessageService that answers without showing anything: OK boxes are
// acknowledged, questions are Dismissed and file prompts cancelled.  It is
// the default until the program installs its window-based service.
class SilentMessageService : public MessageService
{
public:
    MsgAnswer ask(MsgKind, const QString&, MsgButtons buttons, const QString&) override;
    std::optional<QString> openFile(const FilePrompt&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FilePrompt&) override { return std::nullopt; }
};
