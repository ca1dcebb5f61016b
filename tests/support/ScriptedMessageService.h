#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/base/MessageService.h"

struct AskedQuestion
{
    MsgKind kind;
    QString text;
    MsgButtons buttons;
    QString caption;
};

// The message service of the tests.  Answers come from a queue; every
// question is recorded; a question or prompt without a queued answer fails
// the running test (unless the service is lenient, when boxes are answered
// Dismissed, or Ok for OK-only boxes, and prompts are cancelled).
//
// The test main installs a fresh strict one before every test and checks
// after it that every queued answer was used.
class QDialog;

class ScriptedMessageService : public MessageService
{
public:
    // The next modal dialog is handed to the function instead of being
    // shown; its answer is the dialog's result (QDialog::Accepted or
    // Rejected).  The function may fill the dialog's fields first.
    using DialogHandler = std::function<int(QDialog&)>;
    void expectDialog(DialogHandler handler) { m_dialogs.push_back(std::move(handler)); }
    // The next modal dialog ends with this result without being touched.
    void expectDialog(int result);
    // Object names (or else window titles) of the dialogs that were run.
    const QStringList& dialogsRun() const { return m_dialogsRun; }

    void expect(MsgAnswer answer) { m_answers.push_back(answer); }
    void expectOpenFile(std::optional<QString> path) { m_openPaths.push_back(std::move(path)); }
    void expectSaveFile(std::optional<QString> path) { m_savePaths.push_back(std::move(path)); }
    void setLenient(bool lenient) { m_lenient = lenient; }

    const QList<AskedQuestion>& asked() const { return m_asked; }
    // The texts of the recorded questions, in order.
    QStringList askedTexts() const;
    const QList<FilePrompt>& prompts() const { return m_prompts; }
    void clearAsked() { m_asked.clear(); m_prompts.clear(); m_dialogsRun.clear(); }
    int pending() const
    {
        return static_cast<int>(m_answers.size() + m_openPaths.size() + m_savePaths.size() +
                                m_dialogs.size());
    }

    MsgAnswer ask(MsgKind kind, const QString& text, MsgButtons buttons,
                  const QString& caption) override;
    std::optional<QString> openFile(const FilePrompt& prompt) override;
    std::optional<QString> saveFile(const FilePrompt& prompt) override;
    int execDialog(QObject& dialog) override;

    // The service installed for the running test.
    static ScriptedMessageService& current();

private:
    std::deque<MsgAnswer> m_answers;
    std::deque<std::optional<QString>> m_openPaths;
    std::deque<std::optional<QString>> m_savePaths;
    QList<AskedQuestion> m_asked;
    QList<FilePrompt> m_prompts;
    std::deque<DialogHandler> m_dialogs;
    QStringList m_dialogsRun;
    bool m_lenient = false;
};

// Shorthand for ScriptedMessageService::current().
ScriptedMessageService& Messages();
