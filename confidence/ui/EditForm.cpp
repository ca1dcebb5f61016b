/*
 * Keeps the text of the last report or saved table and writes it to a file the user picks.
 */
#include "confidence/ui/EditForm.h"

#include <QFileInfo>

#include "confidence/PavrelEngine.h"
#include "confidence/Report.h"
#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/files/AtomicWrite.h"

namespace pavrel {

TEditForm::TEditForm(PavrelEngine& engine, QWidget* owner)
    : QWidget(owner, Qt::Window), m_engine(engine)
{
    hide();
}

void TEditForm::Print_Statistics()
{
    m_text = ComposeReport(m_engine);
}

// Returns the path written, or an empty string when the user cancels or declines to replace a
// file; a failed write raises instead.
QString TEditForm::SaveEditorText(const QString& text, bool results)
{
    FilePrompt prompt;
    prompt.filter = QStringLiteral(
        "Text Files (*.txt)|*.txt|Out Files (*.out)|*.out|Tim Files (*.tim)|*.tim|All Files (*.*)|*.*");
    prompt.defaultExt = QStringLiteral("txt");
    const std::optional<QString> path = MessageService::instance().saveFile(prompt);
    if (!path)
        return QString();
    if (QFileInfo::exists(*path)
        && AskQuestion(MsgKind::Confirmation,
                       QStringLiteral("The file allready exists. Do you want to replace it?"),
                       MsgButtons::YesNo)
               != MsgAnswer::Yes)
        return QString();
    if (results) {
        // The report is composed anew, so text is ignored in this case.
        Print_Statistics();
    } else {
        // The table's lines end in CR LF, with one more at the end.
        m_text = text;
        // Reducing CR LF to LF first keeps the next step from turning it into CR CR LF, so mixed
        // line ends come out uniform.
        m_text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        m_text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        if (!m_text.endsWith(QLatin1String("\r\n")))
            m_text += QLatin1String("\r\n");
    }
    if (const std::optional<QString> reason = WriteFileAtomically(*path, m_text.toUtf8()))
        throw MxException(*path + QStringLiteral(": ") + *reason);
    return *path;
}

}  // namespace pavrel
