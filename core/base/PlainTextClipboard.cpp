/*
 * Reads and writes go to an installed replacement when there is one, else to the clipboard of the
 * running application; the replacement pointer sits in a process hook, so a ScopedProcessHooks can
 * put it back.
 */
#include "core/base/PlainTextClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/base/Error.h"
#include "core/base/ProcessHooks.h"

namespace {

IPlainTextClipboard*& plainTextReplacement()
{
    static ProcessHook<IPlainTextClipboard*> replacement;
    return *replacement;
}

QClipboard* systemClipboardForText()
{
    // QGuiApplication::clipboard needs a GUI application, so a console program, or a call before
    // the application object exists, gets nullptr here.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                       : nullptr;
}

}  // namespace

QString GetClipboardText()
{
    if (IPlainTextClipboard* replacement = plainTextReplacement())
        return replacement->GetText();
    QClipboard* board = systemClipboardForText();
    return board ? board->text() : QString();
}

void SetClipboardText(const QString& text)
{
    if (IPlainTextClipboard* replacement = plainTextReplacement()) {
        replacement->SetText(text);
        return;
    }
    QClipboard* board = systemClipboardForText();
    if (!board)
        throw MxException(QStringLiteral("There is no clipboard."));
    board->setText(text);
}

void SetPlainTextClipboard(IPlainTextClipboard* replacement)
{
    plainTextReplacement() = replacement;
}
