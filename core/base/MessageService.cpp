/*
 * Sends each message to the installed service or, when there is none, to a silent one that shows
 * nothing and answers at once.
 */
#include "core/base/MessageService.h"

namespace {

// Not owned: install() only stores the pointer, so the service must stay alive until another, or
// null, is installed.
MessageService* g_service = nullptr;

MessageService& defaultService()
{
    static SilentMessageService service;
    return service;
}

}  // namespace

MessageService::~MessageService() = default;

int MessageService::execDialog(QObject&)
{
    // 0 is also the value of QDialog::Rejected.
    return 0;
}

MessageService& MessageService::instance()
{
    return g_service ? *g_service : defaultService();
}

void MessageService::install(MessageService* service)
{
    g_service = service;
}

MessageService* MessageService::installed()
{
    // Null while the silent default answers, which instance() does not reveal.
    return g_service;
}

void ShowInformation(const QString& text)
{
    MessageService::instance().ask(MsgKind::Information, text, MsgButtons::Ok);
}

void ShowWarning(const QString& text)
{
    MessageService::instance().ask(MsgKind::Warning, text, MsgButtons::Ok);
}

void ShowError(const QString& text)
{
    MessageService::instance().ask(MsgKind::Error, text, MsgButtons::Ok);
}

MsgAnswer AskQuestion(MsgKind kind, const QString& text, MsgButtons buttons)
{
    return MessageService::instance().ask(kind, text, buttons);
}

MsgAnswer SilentMessageService::ask(MsgKind, const QString&, MsgButtons buttons, const QString&)
{
    // Nobody sees the question, so none of its choices is taken for the user; only a plain Ok box
    // counts as acknowledged.
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Dismissed;
}
