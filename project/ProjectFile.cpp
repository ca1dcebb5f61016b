/*
 * Reads a project file into an XML document, builds such a document from a live project, and puts
 * it on disk. Reading checks the root tag, then EVer, then LVer, and records both versions in
 * ProjectFormat for the code that later builds the project. Saving takes two steps:
 * ProjectDocument collects the whole content in memory, and WriteProjectFile then replaces the
 * file.
 */
#include "project/ProjectFile.h"

#include <QFile>
#include <QFileInfo>

#include "core/files/FileLayer.h"
#include "core/files/FileReplacement.h"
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
// Has to stay above ProjectFormat::Lver, or the program would refuse its own files: 20080328
// opens, 20080329 does not.
constexpr int kFirstLaterVersion = 20080329;

}  // namespace

// An empty result means the user has already been told why; a missing or different root tag raises
// MxException instead.
std::optional<XmlDocument> ReadProjectFile(const QString& path)
{
    XmlDocument document = XmlDocument::parseFile(path);
    const XmlElement* root = document.root();
    if (!root || root->tag() != kRootTag)
        throw MxException(QStringLiteral("'") + path + QStringLiteral("' is not a Morvex2 project file."));
    // A file without EVer is taken as "MX2" and passes the next test.
    const QString ever = XmlReadAttrDef(*root, QStringLiteral("EVer"), ProjectFormat::Ever);
    // LVer is not read yet, so a file refused for its EVer leaves the LVer of the file before it.
    ProjectFormat::SetLoaded(ever, ProjectFormat::LoadedLVer());
    if (ever != ProjectFormat::Ever) {
        ShowInformation(QStringLiteral("This ") + ever + QStringLiteral("-file has been created by a ") +
                        ProjectFormat::Ever + QStringLiteral(" version of Morvex II.\r\n") + kCannotLoad);
        return std::nullopt;
    }
    // Read as 64 bits, so a number too large for int still compares as a later version.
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
    // The current format date is written whatever the file had before, so an old project, once
    // saved, no longer counts as old when it is loaded again.
    root.setIntAttribute(QStringLiteral("LVer"), ProjectFormat::Lver);
    XmlElement& element = root.appendChild(QStringLiteral("Project"));
    element.setIntAttribute(QStringLiteral("WST"), windowState);
    element.setAttribute(QStringLiteral("AMC"), activeCaption);
    project.Save(element);
    return document;
}

void WriteProjectFile(const XmlDocument& document, const QString& path)
{
    // Putting the new file in its place would replace a write-protected
    // file (and its mode) as freely as any other.
    if (QFileInfo::exists(path)) {
        // Thrown outside the try block below, so the "could not be saved" text is not put in front
        // twice.
        if (const QString reason = WriteProtectionReason(path); !reason.isEmpty())
            throw MxException(QStringLiteral("The project could not be saved to ") + path +
                              QStringLiteral(": ") + reason);
    }
    try {
        ReplaceFile(path, [&](QFile& out) { WriteAll(out, document.toByteArray()); });
    } catch (const std::exception& e) {
        throw MxException(QStringLiteral("The project could not be saved to ") + path +
                          QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}
