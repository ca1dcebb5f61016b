#include "core/files/BlockWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileDevice>

#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileLayerFaults.h"

TBlockWriter::TBlockWriter(QFileDevice& out, bool startWriteBack)
    : m_out(out), m_startWriteBack(startWriteBack), m_block(new char[kBulkBlock])
{
}

qint64 TBlockWriter::copyInKernel(QFile& in, qint64 offset, qint64 size)
{
    // An injected fault is a failure of the plain writes and reads: the
    // plain route meets it where the test put it.
    if (in.handle() < 0 || m_out.handle() < 0 || ScopedReadFault::Active() || ScopedWriteFault::Active())
        return 0;
    flush();
    if (!m_out.flush())
        RaiseFileError(m_out);
    qint64 inAt = offset;
    qint64 outAt = m_out.pos();
    qint64 done = 0;
    while (done < size) {
        const qint64 want = std::min(size - done, kBulkBlock);
        const qint64 n = CopyInKernel(in, inAt, m_out, outAt, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            return 0;  // refused here: the plain route copies it all
        if (n < 0)
            RaiseFileError(m_out);
        if (n == 0)
            break;  // the source is shorter: the plain route tells
        done += n;
        if (m_startWriteBack && n >= kBulkBlock / 2)
            StartWriteBack(m_out, outAt - n, n);
    }
    // The file's own position follows what the kernel wrote.
    if (!m_out.seek(outAt))
        RaiseFileError(m_out);
    return done;
}

void CopyRange(QFile& in, qint64 offset, qint64 size, TBlockWriter& out)
{
    if (size <= 0)
        return;
    // Inside the kernel where it copies between these files; what it does
    // not copy goes a block at a time through memory.
    const qint64 copied = out.copyInKernel(in, offset, size);
    offset += copied;
    size -= copied;
    // Either way in stands after the range, where the plain copy leaves it.
    if (!in.seek(offset))
        RaiseFileError(in);
    QByteArray chunk;
    while (size > 0) {
        const qint64 n = std::min(size, kBulkBlock);
        chunk.resize(static_cast<qsizetype>(n));
        ReadExactly(in, chunk.data(), n);
        out.append(chunk);
        size -= n;
    }
}

void TBlockWriter::writeOut(const char* data, qint64 size)
{
    WriteAll(m_out, data, size);
    // The flush to the disk that completes the file then waits for little
    // more than the last block.
    if (m_startWriteBack && size >= kBulkBlock / 2)
        StartWriteBack(m_out, m_out.pos() - size, size);
}

void TBlockWriter::append(const void* data, qint64 size)
{
    const char* bytes = static_cast<const char*>(data);
    if (m_used + size > kBulkBlock)
        flush();
    if (size >= kBulkBlock) {
        writeOut(bytes, size);
        return;
    }
    std::memcpy(m_block.get() + m_used, bytes, static_cast<size_t>(size));
    m_used += size;
}

void TBlockWriter::appendZeros(qint64 size)
{
    while (size > 0) {
        if (m_used == kBulkBlock)
            flush();
        const qint64 n = std::min(size, kBulkBlock - m_used);
        std::memset(m_block.get() + m_used, 0, static_cast<size_t>(n));
        m_used += n;
        size -= n;
    }
}

void TBlockWriter::flush()
{
    if (m_used == 0)
        return;
    const qint64 n = m_used;
    m_used = 0;
    writeOut(m_block.get(), n);
}
