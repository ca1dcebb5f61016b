#include "project/ProjectFile.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/files/FileUtils.h"
#include "core/store/BinaryTableFile.h"
#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "project/Project.h"

namespace {

const QString kRootTag = QStringLiteral("Morvex");
const QString kCannotLoad =
    QStringLiteral("The file cannot be loaded.\r\nPlease obtain the right version of Morvex - see "
                   "'About' for URL.");
constexpr int kFirstLaterVersion = 20080329;

}  // namespace

std::optional<XmlDocument> ReadProjectFile(const QString& path)
{
    XmlDocument document = XmlDocument::parseFile(path);
    const XmlElement* root = document.root();
    if (!root || root->tag() != kRootTag)
        throw MxException(QStringLiteral("'") + path + QStringLiteral("' is not a Morvex2 project file."));
    const QString ever = XmlReadAttrDef(*root, QStringLiteral("EVer"), ProjectFormat::Ever);
    ProjectFormat::SetLoaded(ever, ProjectFormat::LoadedLVer());
    if (ever != ProjectFormat::Ever) {
        ShowInformation(QStringLiteral("This ") + ever + QStringLiteral("-file has been created by a ") +
                        ProjectFormat::Ever + QStringLiteral(" version of Morvex II.\r\n") + kCannotLoad);
        return std::nullopt;
    }
    const qint64 lver = XmlReadIntDef(*root, QStringLiteral("LVer"), -1);
    ProjectFormat::SetLoaded(ever, static_cast<int>(lver));
    if (lver >= kFirstLaterVersion) {
        const QString date = ShortDateText(DateFromYYYYMMDD(static_cast<double>(lver)));
        ShowInformation(QStringLiteral("This mx2-file has been created by a later version of Morvex II (") +
                        date + QStringLiteral(").\r\n") + kCannotLoad);
        return std::nullopt;
    }
    return document;
}

XmlDocument ProjectDocument(MxProject& project, int windowState, const QString& activeCaption)
{
    XmlDocument document(kRootTag);
    XmlElement& root = *document.root();
    root.setAttribute(QStringLiteral("EVer"), ProjectFormat::Ever);
    root.setIntAttribute(QStringLiteral("LVer"), ProjectFormat::Lver);
    XmlElement& element = root.appendChild(QStringLiteral("Project"));
    element.setIntAttribute(QStringLiteral("WST"), windowState);
    element.setAttribute(QStringLiteral("AMC"), activeCaption);
    project.Save(element);
    return document;
}

void WriteProjectFile(const XmlDocument& document, const QString& path)
{
    // The rename below would replace a write-protected file (and its mode)
    // as freely as any other.
    if (QFileInfo::exists(path)) {
        if (const QString reason = WriteProtectionReason(path); !reason.isEmpty())
            throw MxException(QStringLiteral("The project could not be saved to ") + path +
                              QStringLiteral(": ") + reason);
    }
    const QString temp = path + QStringLiteral(".bak");
    const QByteArray bytes = document.toByteArray();
    QFile file(temp);
    // A leftover of an interrupted save, or a link somebody put at this
    // name, is removed and never written through.
    ::unlink(QFile::encodeName(temp).constData());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw MxException(QStringLiteral("The project could not be saved: ") + temp +
                          QStringLiteral(" cannot be written (") + FileErrorReason(file) +
                          QStringLiteral(")."));
    try {
        WriteAll(file, bytes);
        if (!file.flush())
            RaiseFileError(file);
        FileLayerStep();
        // fsync and rename set errno only; Qt knows nothing of them.
        if (::fsync(file.handle()) != 0)
            throw MxException(temp + QStringLiteral(": ") + SystemErrorReason(errno));
        file.close();
        FileLayerStep();
        // rename replaces the target in one step; the old file is never
        // deleted first.
        const QByteArray from = QFile::encodeName(temp);
        const QByteArray to = QFile::encodeName(path);
        if (std::rename(from.constData(), to.constData()) != 0)
            throw MxException(SystemErrorReason(errno));
        FileLayerStep();
    } catch (const std::exception& e) {
        file.close();
        QFile::remove(temp);
        throw MxException(QStringLiteral("The project could not be saved to ") + path +
                          QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}
