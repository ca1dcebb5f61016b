#pragma once

#include <functional>

#include <QFile>
#include <QString>

class TFileLock;

// The one way a file is written whole (tables, project files, settings,
// pictures, exports, copies): the new contents go to the scratch file
// beside target (ScratchPath), which is flushed to the disk and renamed
// over target only when complete; the folder's names are then flushed too.
// Each of these is a step of the file layer (FileLayer.h), taken in this
// order: the writes, the flush of the file's buffer, the flush of the file
// to the disk, the rename, the flush of the folder.  A crash at any step
// leaves target old or new, and once Commit returns a crash leaves it new.
// A replacement destroyed before Commit removes its scratch file and
// leaves target untouched.
//
//     TFileReplacement out(target);      // the scratch file, open and empty
//     WriteAll(out.file(), bytes);       // or a writer that reopens
//                                        // out.scratchPath() itself
//     out.Commit();                      // on the disk, then in place
class TFileReplacement
{
public:
    // Raises EFileError with the system's reason.
    explicit TFileReplacement(const QString& target);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    QFile& file() { return m_file; }
    const QString& scratchPath() const { return m_scratch; }
    const QString& target() const { return m_target; }
    // Puts the scratch file on the disk and closes it (once): what another
    // writer wrote under its name too.  Raises EFileError with the
    // system's reason.
    void Finish();
    // Finish, then the rename over target and the flush of the folder.
    // Raises EFileError with the system's reason, target untouched.
    void Commit();
    // Commit without the flush of the folder's names: for a writer that
    // puts several files of one folder in place and then commits a last
    // one there, whose flush of the folder covers them all.
    void Rename();
    // Target is held (a table this program writes): the new file is held
    // as well from now on and keeps the hold once it takes target's name,
    // so that no other program takes the table in between.
    void Hold(TFileLock& hold);

private:
    QString m_target;
    QString m_scratch;
    QFile m_file;
    bool m_finished = false;
    bool m_committed = false;
    TFileLock* m_hold = nullptr;
};

// A TFileReplacement of target, its scratch file written by fill, the new
// file keeping hold where one is given.  On any failure the scratch file is
// removed, target is untouched and the error is raised.
void ReplaceFile(const QString& target, const std::function<void(QFile&)>& fill, TFileLock* hold = nullptr);
