#pragma once

#include "core/base/PlainTextClipboard.h"

// The plain-text clipboard of a test: installed while it lives, it keeps
// the text in memory and counts the writes, so a test sees both what was
// put there and that nothing was.
class TFakePlainTextClipboard : public IPlainTextClipboard
{
public:
    explicit TFakePlainTextClipboard(QString text = {}) : m_text(std::move(text))
    {
        SetPlainTextClipboard(this);
    }
    ~TFakePlainTextClipboard() override { SetPlainTextClipboard(nullptr); }
    TFakePlainTextClipboard(const TFakePlainTextClipboard&) = delete;
    TFakePlainTextClipboard& operator=(const TFakePlainTextClipboard&) = delete;

    QString GetText() const override { return m_text; }
    void SetText(const QString& text) override
    {
        m_text = text;
        ++m_writes;
    }
    int Writes() const { return m_writes; }

private:
    QString m_text;
    int m_writes = 0;
};
