/*
 * Loads a whole source into memory and walks it byte by byte, cutting cells at delimiters and line
 * feeds. The constructors fill the buffer; Spool then moves one reader (byte offset, column, row)
 * forward, decodes the cells that match the request and passes them through Text to HandleToken.
 * The reader keeps its place between calls, so cells asked for in reading order cost one pass.
 */
#include "core/text/TextSpooler.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QStringDecoder>

#include "core/base/Error.h"

QString DecodeTokenBytes(QByteArrayView bytes)
{
    // Most tokens are plain ASCII, which both readings agree on.
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError must be asked after this
    // line. A lone byte E9 is broken UTF-8 and ends up as Latin-1 "é".
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

MxTextSpooler::MxTextSpooler(const QByteArray& delimiters, bool fromClipboard,
                             const QString& fileName, const QString& resourceName)
    : Delimiters(delimiters)
{
    if (!resourceName.isEmpty()) {
        openFile(QStringLiteral(":/named/") + resourceName);
    } else if (fromClipboard) {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            m_bytes = app->clipboard()->text().toUtf8();
        m_hasSource = true;
    } else if (!fileName.isEmpty()) {
        openFile(fileName);
    }
}

MxTextSpooler::MxTextSpooler(const QByteArray& delimiters, const QByteArray& text)
    : Delimiters(delimiters), m_bytes(text), m_hasSource(true)
{
}

MxTextSpooler::~MxTextSpooler() = default;

void MxTextSpooler::openFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") +
                          file.errorString());
    m_bytes = file.readAll();
    // readAll cannot report a failure itself; a broken read shows only in error().
    if (file.error() != QFileDevice::NoError)
        throw MxException(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                          file.errorString());
    m_hasSource = true;
}

bool MxTextSpooler::HandleToken()
{
    return true;
}

bool MxTextSpooler::IsDroppedTextChar(char ch)
{
    return ch == '\r' || ch == '"' || ch == '\'';
}

bool MxTextSpooler::IsPast(int col, int row) const
{
    // A request for any row never restarts the reader, so a second Spool(-1, -1) after the end
    // hands on nothing.
    if (row < 0)
        return false;
    if (col < 0)
        return m_row > row;
    return m_row > row || (m_row == row && m_col > col);
}

bool MxTextSpooler::atTarget(int col, int row) const
{
    return (col == -1 || col == m_col) && (row == -1 || row == m_row);
}

void MxTextSpooler::restart()
{
    m_pos = 0;
    m_col = 0;
    m_row = 0;
}

bool MxTextSpooler::Spool(int col, int row)
{
    m_token.clear();
    Text.clear();
    if (IsPast(col, row))
        restart();
    if (!m_hasSource)
        return true;
    bool delimiter[256] = {};
    // The unsigned index keeps bytes from 0x80 up inside the table where char is signed.
    for (const char d : std::as_const(Delimiters))
        delimiter[static_cast<unsigned char>(d)] = true;
    const char* bytes = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    while (m_pos < size) {
        const char ch = bytes[m_pos++];
        const bool lineEnd = ch == '\n';
        if (lineEnd || delimiter[static_cast<unsigned char>(ch)]) {
            if (atTarget(col, row)) {
                Text = DecodeTokenBytes(m_token);
                if (!HandleToken())
                    return false;
            }
            if (lineEnd) {
                ++m_row;
                m_col = 0;
            } else {
                ++m_col;
            }
            // With "a;b;c" split at ';', Spool(1, 0) hands on b, moves to column 2 and stops here;
            // Spool(2, 0) then continues with c.
            if (IsPast(col, row))
                return false;
            m_token.clear();
            Text.clear();
        } else if (!IsDroppedTextChar(ch)) {
            m_token.append(ch);
        }
    }
    // The last cell may lack a line feed; when empty it is not handed on.
    if (!m_token.isEmpty() && atTarget(col, row)) {
        Text = DecodeTokenBytes(m_token);
        HandleToken();
    }
    return true;
}
