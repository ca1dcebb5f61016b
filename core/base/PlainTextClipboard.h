#pragma once

#include <QString>

// The plain text of the clipboard: how the programs of the suite hand a
// table to one another (Morvex2 puts a sample table there for Pavrel) and
// how a report is copied for a spreadsheet.  Every plain-text read and
// write goes through here, so a test installs a replacement and sees what
// was put there without a display or a shared system clipboard.

class IPlainTextClipboard
{
public:
    virtual ~IPlainTextClipboard() = default;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& text) = 0;
};

// The plain text on the clipboard (empty when there is none or no
// clipboard).
QString GetClipboardText();
// Replaces the clipboard content by plain text; raises MxException when
// there is no clipboard.
void SetClipboardText(const QString& text);

// Installs a replacement of the system clipboard (tests); not owned.
// nullptr restores the system clipboard.
void SetPlainTextClipboard(IPlainTextClipboard* replacement);
