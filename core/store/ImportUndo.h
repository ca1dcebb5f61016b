#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TFileLock;

// An import's undo files beside a table: what lets the next open put the
// table back as it was when the program that imported into it did not
// live to finish.

// The path beside a table with its extension replaced by ext (".imp",
// ".len"); never the table's own path.
QString SiblingPath(const QString& tablePath, const QString& ext);

// What a program that imports into a table notes in the table's holder
// file (TFileLock::Note) while the import runs, so that the next open can
// say that an import was interrupted.
inline constexpr char kImportActivity[] = "import";

// What RecoverLeftovers found beside a table.
struct LeftoverFiles
{
    QStringList removed;      // scratch files of rewrites that never completed
    QString rolledBackFrom;   // an import's copy or length mark that undid it
    // Files at the names of an import's copy or length mark that belong to
    // no import into this table (another table's, or not one at all): left
    // as they are, for the user to look at.
    QStringList strays;
    // What was undone, for the user to be told once: an import (put back by
    // its copy or mark, or stopped before its new table took the table's
    // name, or before its copy or mark was complete), or another change of
    // the table (a sort, a pack, a change of its columns) stopped before
    // its new table took the table's name.  The holder before this one
    // noted which (kImportActivity).
    enum class Undone { Nothing, Import, Change };
    Undone undone = Undone::Nothing;
};
// Puts a table right after an interrupted rewrite: its scratch file
// (ScratchPath), never renamed over the table, is removed, the table being
// whole; an import's copy (".imp") means the import had begun to change the
// table, so the table is written again from the copy; an import's length
// mark (".len") means it had begun to append, so the table is cut back to
// the length it names.  A copy or mark is acted on only when it is this
// table's: it carries the tag of this one table file as it was when the
// import began (UndoTag), it names a length that a table of that header
// has and that the table still holds, and it is as long as that makes it
// (a mark's digest of the records before that length is the table's, a
// copy holds the table's header); any other file at those names is a
// stray, left as it is.  Only the program that holds the table does this
// (hold, on the table's path): while another program holds it, what lies
// beside the table is that program's work in progress.  Nothing without a
// hold.  Raises MxException when a leftover cannot be removed or put back.
LeftoverFiles RecoverLeftovers(const TFileLock& hold);

// What lets the next open undo an import that the program did not live to
// finish (see RecoverLeftovers), so that a table is never left with half an
// import the user cannot tell from a whole one.  An import that only
// appends leaves a length mark (".len": the table's length before it); one
// that writes over records leaves a whole copy (".imp").  Each begins with
// the tag of the table it belongs to (UndoTag), so that no other file at
// its name is ever taken for it.  Either is written complete beside the
// table (through a scratch file renamed into place) and is on the disk
// before the table changes.  Commit flushes the table to the disk, so that
// the records it counts are there, and only then drops the mark or copy,
// its removal on the disk too; an import that ends in this program without
// Commit (an error it reports) keeps what it wrote and drops them too.
class TImportUndo
{
public:
    enum class Kind { LengthMark, Copy };

    // Raises MxException with the system's reason, leaving nothing behind.
    TImportUndo(const QString& tablePath, Kind kind);
    ~TImportUndo();
    TImportUndo(const TImportUndo&) = delete;
    TImportUndo& operator=(const TImportUndo&) = delete;

    void Commit();
    static QString MarkPath(const QString& tablePath, Kind kind);
    // What a copy or mark of the table at tablePath begins with: a magic,
    // the table file's name, its header and field descriptors, and what
    // tells this one file from every other of that name and those fields:
    // the moment the file system made it, where it keeps one, else the
    // file's number there (both stay while the table is written in place).
    // A mark's digest of the records before the length follows, then the
    // length of the table before the import (and, in a copy, the table's
    // bytes).  Empty when the table's header cannot be read: then no copy
    // or mark is its own.
    static QByteArray UndoTag(const QString& tablePath);

private:
    void Drop() noexcept;

    QString m_table;
    QString m_mark;
};
