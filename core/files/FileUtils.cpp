/*
 * Path building, containment checks, error wording and the guarded file copy used by code that
 * handles files. Some path helpers work on the text alone, while the checks on containment and
 * write protection ask the file system and so answer only for the moment of the call. Reasons for
 * a failure end in SystemErrorReason unless Qt has a better text, and they depend on errno being
 * read before another call changes it. The copy builds on TFileReplacement and turns its
 * EFileError into an MxException that names the file and the step.
 */
#include "core/files/FileUtils.h"

#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileReplacement.h"

QString MakeFilePath(const QString& folder, const QString& name, const QString& ext)
{
    QString path = folder;
    // The root folder "/" is one character long and gets no second slash; an empty folder leaves a
    // relative path.
    if (path.size() > 1 && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name.isEmpty() ? QStringLiteral("_") : name;
    if (ext.size() > 1 && !ext.startsWith(QLatin1Char('.')))
        path += QLatin1Char('.');
    return path + ext;
}

QString CutAtFirstDot(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

QString FileBaseName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole text.
    // "/data/a.tar.gz" gives "a.tar", and ".bds" gives an empty name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString WriteProtectionReason(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), W_OK) != 0)
        return SystemErrorReason(errno);
    struct stat status = {};
    // access lets the superuser through whatever the mode says, so the mode is looked at as well:
    // 0444 has none of the three write bits and is refused, 0464 has the group's and passes.
    if (::stat(native.constData(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return SystemErrorReason(EACCES);
    return QString();
}

QString ResolveNamedPath(const QString& name, const QString& namingFile)
{
    if (name.isEmpty() || namingFile.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    // Not cleaned: "link/.." must lead where the system takes it, as
    // IsInsideFolder judges it.
    return QDir(QFileInfo(namingFile).absolutePath()).filePath(name);
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    // A folder that does not exist has no canonical path, and then nothing counts as inside it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty())
        return false;
    // A relative path is taken from the folder itself, not from the working directory; an absolute
    // one stays as it is.
    const QFileInfo info(QDir(root).absoluteFilePath(path));
    QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty()) {
        // Not there yet (or a dangling link): its folder decides, and a
        // dangling link leads wherever it points.
        if (info.isSymLink())
            return false;
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        // The last name is appended as plain text below, so "." or ".." there would pass the
        // prefix test unresolved. Only the last part may be absent: "new/a.bds" is refused while
        // the folder "new" does not exist.
        if (parent.isEmpty() || info.fileName() == QLatin1String("..") || info.fileName() == QLatin1String("."))
            return false;
        resolved = parent + QLatin1Char('/') + info.fileName();
    }
    // The closing slash keeps "/data2/x" from counting as inside "/data". The folder itself is not
    // inside either, since "/data" does not begin with "/data/".
    return resolved.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QString OneLineText(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return line;
}

QString SystemErrorReason(int errnum)
{
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString FileErrorReason(const QFileDevice& file, int errnum)
{
    // Qt records a write cut short (the disk filled up part way) without a
    // text of its own; its errorString() then reads "Unknown error".
    if (file.error() != QFileDevice::NoError) {
        const QString text = file.errorString();
        // The comparison goes through tr because errorString is translated too.
        if (!text.isEmpty() && text != QIODevice::tr("Unknown error"))
            return text;
    }
    // An errno of 0 would be worded as a success, so a general input/output error stands in for
    // it.
    return SystemErrorReason(errnum != 0 ? errnum : EIO);
}

namespace {

bool sameFile(const QString& a, const QString& b)
{
    // Links are resolved on both sides. A missing file has an empty canonical path, and without
    // the test two missing files would count as the same one.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

bool CopyFileWithPrompt(const QString& source, const QString& dest, bool ask)
{
    // Comes before the question, so the user is not asked about replacing a file with itself.
    if (sameFile(source, dest))
        return true;
    if (ask && QFileInfo::exists(dest)) {
        const QString question = QStringLiteral("The file ") + dest
                                 + QStringLiteral(" allready exists. Do you want to replace it?");
        if (AskQuestion(MsgKind::Warning, question, MsgButtons::OkCancel) != MsgAnswer::Ok)
            return false;
    }

    const QFileInfo sourceInfo(source);
    if (sourceInfo.isDir())
        throw MxException(QStringLiteral("Cannot copy ") + source + QStringLiteral(": it is a folder"));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open the file ") + source + QStringLiteral(": ")
                          + FileErrorReason(in));
    // Built beside dest and put in its place only when complete.
    std::optional<TFileReplacement> out;
    // Built in a try block of its own, so that a failure here reads "Cannot create" and a later
    // one "Cannot write". The optional lets the object outlive this block; whenever an exception
    // leaves the function before the commit, its destructor removes the scratch file.
    try {
        out.emplace(dest);
    } catch (const EFileError& e) {
        throw MxException(QStringLiteral("Cannot create the file ") + dest + QStringLiteral(": ") + e.reason());
    }
    try {
        // A megabyte per write, as the table store writes its bulk blocks: a
        // table of some million records is copied in a few hundred writes.
        constexpr qint64 chunk = 1 << 20;
        while (!in.atEnd()) {
            const QByteArray bytes = in.read(chunk);
            // An empty read alone is no failure; only the recorded error tells one from the end of
            // the file.
            if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
                throw MxException(QStringLiteral("Cannot read the file ") + source + QStringLiteral(": ")
                                  + FileErrorReason(in));
            WriteAll(out->file(), bytes);
        }
        out->Commit();
    } catch (const EFileError& e) {
        throw MxException(QStringLiteral("Cannot write the file ") + dest + QStringLiteral(": ") + e.reason());
    }
    return true;
}
