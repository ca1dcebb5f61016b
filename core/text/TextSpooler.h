#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

// Reads delimited text one byte at a time and hands each token, with its
// column and row (both from 0), to HandleToken.  A delimiter ends a token
// within its row, a line feed ends the row.  Carriage returns, '"' and '\''
// are dropped from every token; quotes do not protect delimiters.
//
// Tokens are split on bytes; each finished token is decoded as UTF-8 when it
// is valid UTF-8, else as Latin-1, so both current text files and old
// single-byte files read right.
class MxTextSpooler
{
public:
    // The source is the named resource when resourceName is not empty, else
    // the clipboard's text when fromClipboard, else the file fileName when
    // it is not empty; without any of them the spooler reads nothing.
    // A missing file or resource raises MxException with the platform's
    // error text.  The source is read whole when the spooler is made, so
    // that a walk scans bytes in memory.
    MxTextSpooler(const QByteArray& delimiters, bool fromClipboard, const QString& fileName,
                  const QString& resourceName);
    // Reads the given bytes (text that the caller already holds).
    MxTextSpooler(const QByteArray& delimiters, const QByteArray& text);
    virtual ~MxTextSpooler();
    MxTextSpooler(const MxTextSpooler&) = delete;
    MxTextSpooler& operator=(const MxTextSpooler&) = delete;

    // Called for each token at the requested cell; false stops the walk.
    virtual bool HandleToken();
    // Reads tokens from the current position and hands on those at (col,
    // row); -1 means any column or any row.  A cell before the reader's
    // position restarts from the beginning.  True when the end of the text
    // was reached, false when the walk stopped earlier.
    virtual bool Spool(int col, int row);

    // True when the reader is already beyond the cell (col, row); always
    // false for row < 0.
    bool IsPast(int col, int row) const;
    static bool IsDroppedTextChar(char ch);

    int Col() const { return m_col; }
    int Row() const { return m_row; }

protected:
    QByteArray Delimiters;
    // The token handed on.
    QString Text;

private:
    bool atTarget(int col, int row) const;
    void restart();
    void openFile(const QString& path);

    QByteArray m_bytes;
    qsizetype m_pos = 0;
    bool m_hasSource = false;
    QByteArray m_token;
    int m_col = 0;
    int m_row = 0;
};

// The text of a token: UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString DecodeTokenBytes(QByteArrayView bytes);
