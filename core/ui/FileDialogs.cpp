#include "core/ui/FileDialogs.h"

#include <QDir>
#include <QFileInfo>

#include "core/text/Vocabulary.h"

namespace {

void configure(QFileDialog& dialog, const FilePrompt& prompt)
{
    dialog.setWindowTitle(prompt.title);
    const QString filter = ToQtFileFilter(prompt.filter);
    if (!filter.isEmpty())
        dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(prompt.defaultExt);
    if (!prompt.folder.isEmpty())
        dialog.setDirectory(prompt.folder);
    if (!prompt.name.isEmpty()) {
        // A proposed name with a folder starts in that folder.
        const QFileInfo name(prompt.name);
        if (name.isAbsolute())
            dialog.setDirectory(name.absolutePath());
        dialog.selectFile(name.fileName());
    }
}

}  // namespace

KIVOpenDialog::KIVOpenDialog(const FilePrompt& prompt, QWidget* parent) : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    configure(*this, prompt);
}

KIVSaveDialog::KIVSaveDialog(const FilePrompt& prompt, QWidget* parent) : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    configure(*this, prompt);
}

std::optional<QString> ShowFileDialog(const FilePrompt& prompt, bool isOpen, QWidget* parent)
{
    std::unique_ptr<QFileDialog> dialog;
    if (isOpen)
        dialog = std::make_unique<KIVOpenDialog>(prompt, parent);
    else
        dialog = std::make_unique<KIVSaveDialog>(prompt, parent);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(dialog->selectedFiles().constFirst());
}
