/*
 * Serves message boxes, open prompts, save prompts and modal dialogs from a queue of their own
 * each, so order counts within a kind but not between kinds. A request is recorded first and then
 * takes the front entry of its queue. When there is none, the strict service fails the test, and
 * the caller gets a declining answer (Ok for an OK-only box) so that the tested code can go on.
 */
#include "tests/support/ScriptedMessageService.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

const char* kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information: return "information";
    case MsgKind::Warning: return "warning";
    case MsgKind::Error: return "error";
    case MsgKind::Confirmation: return "confirmation";
    }
    return "?";
}

}  // namespace

QStringList ScriptedMessageService::askedTexts() const
{
    QStringList texts;
    for (const auto& q : m_asked)
        texts << q.text;
    return texts;
}

MsgAnswer ScriptedMessageService::ask(MsgKind kind, const QString& text, MsgButtons buttons,
                                      const QString& caption)
{
    m_asked.append({kind, text, buttons, caption});
    if (m_answers.empty()) {
        // ADD_FAILURE marks the test as failed without leaving the function, so an answer is still
        // returned below.
        if (!m_lenient)
            ADD_FAILURE() << "Unexpected " << kindName(kind) << " box: " << text.toStdString();
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Dismissed;
    }
    const MsgAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedMessageService::openFile(const FilePrompt& prompt)
{
    m_prompts.append(prompt);
    if (m_openPaths.empty()) {
        if (!m_lenient)
            ADD_FAILURE() << "Unexpected open-file prompt: " << prompt.title.toStdString();
        return std::nullopt;
    }
    // The entry may itself be nullopt: a scripted cancel, which uses up its place in the queue and
    // fails nothing.
    auto path = m_openPaths.front();
    m_openPaths.pop_front();
    return path;
}

std::optional<QString> ScriptedMessageService::saveFile(const FilePrompt& prompt)
{
    m_prompts.append(prompt);
    if (m_savePaths.empty()) {
        if (!m_lenient)
            ADD_FAILURE() << "Unexpected save-file prompt: " << prompt.title.toStdString();
        return std::nullopt;
    }
    auto path = m_savePaths.front();
    m_savePaths.pop_front();
    return path;
}

void ScriptedMessageService::expectDialog(int result)
{
    expectDialog([result](QDialog&) { return result; });
}

int ScriptedMessageService::execDialog(QObject& object)
{
    auto* dialog = qobject_cast<QDialog*>(&object);
    const QString name = !object.objectName().isEmpty() ? object.objectName()
                         : dialog                       ? dialog->windowTitle()
                                                        : QString();
    m_dialogsRun.append(name);
    // An object that is not a QDialog is rejected even when a handler waits; the handler stays
    // queued and still counts in pending().
    if (m_dialogs.empty() || !dialog) {
        if (!m_lenient)
            ADD_FAILURE() << "Unexpected modal dialog: " << name.toStdString();
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a handler that leads to another modal dialog gets the
    // next entry and not itself.
    DialogHandler handler = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    const int result = handler(*dialog);
    // Makes the dialog's own result() agree with the value returned.
    dialog->setResult(result);
    return result;
}

ScriptedMessageService& ScriptedMessageService::current()
{
    // With no service installed, or one of another type, the static fallback is installed. It
    // keeps its queues and records from one call to the next.
    auto* service = dynamic_cast<ScriptedMessageService*>(MessageService::installed());
    if (!service) {
        static ScriptedMessageService fallback;
        MessageService::install(&fallback);
        return fallback;
    }
    return *service;
}

ScriptedMessageService& Messages()
{
    return ScriptedMessageService::current();
}
