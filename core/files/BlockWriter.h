#pragma once

#include <memory>

#include <QByteArray>

class QFile;
class QFileDevice;

// The size of the memory blocks through which bulk writes go: one system
// call carries some ten thousand records, and memory stays flat whatever the
// size of the table.
constexpr qint64 kBulkBlock = 1 << 20;

// Writes a new file (a rebuild's or a sort's scratch copy, a copy of a
// table) through one memory block: one write of the file layer per
// kBulkBlock bytes and one at flush().  Each block written is handed to the
// system for writing back at once, so the flush to the disk that completes
// the file has little left to do.  A failed write raises EFileError with
// the system's reason.  A writer destroyed without flush() drops what it
// holds: its file is being given up anyway.  A file that is to be removed
// soon (a rebuild's copy of the old table) is written without starting its
// write-back.
class TBlockWriter
{
public:
    explicit TBlockWriter(QFileDevice& out, bool startWriteBack = true);
    TBlockWriter(const TBlockWriter&) = delete;
    TBlockWriter& operator=(const TBlockWriter&) = delete;

    void append(const void* data, qint64 size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    // size zero bytes.
    void appendZeros(qint64 size);
    // Writes what the block holds.
    void flush();
    // Copies up to size bytes of in from offset on behind what was written,
    // inside the kernel; answers how many it copied (0 where the system
    // refuses the copy between these files).  A failed copy raises
    // EFileError with the system's reason.
    qint64 copyInKernel(QFile& in, qint64 offset, qint64 size);

private:
    void writeOut(const char* data, qint64 size);

    QFileDevice& m_out;
    bool m_startWriteBack;
    std::unique_ptr<char[]> m_block;
    qint64 m_used = 0;
};

// Copies size bytes of in from offset on to out, a block at a time.
void CopyRange(QFile& in, qint64 offset, qint64 size, TBlockWriter& out);
