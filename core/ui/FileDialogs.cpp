#include "core/ui/FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/files/FileDialog.h"
#include "core/text/Vocabulary.h"

namespace {

// The extension a name filter of the dialog ("Color bitmap (*.bmp)") names.
QString FilterExtension(const QString& nameFilter, const QString& otherwise)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : otherwise;
}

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
    // A name typed without extension takes the one of the filter shown.
    connect(this, &QFileDialog::filterSelected, this,
            [this, prompt](const QString& filter) { setDefaultSuffix(FilterExtension(filter, prompt.defaultExt)); });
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
    const QString path = QDir::cleanPath(dialog->selectedFiles().constFirst());
    if (isOpen)
        return path;
    // A name without an extension of the filters takes the chosen filter's.
    return WithFilterSuffix(path, prompt.filter, FilterExtension(dialog->selectedNameFilter(), prompt.defaultExt));
}
