/*
 * Builds the code and text entries of drop-down lists, and translates edit masks of up to three
 * semicolon-separated fields into Qt input masks. Entries count as duplicates when GetDisplayText
 * gives the same string for both.
 */
#include "core/EntryGridItems.h"

QString MxDropListItem::GetDisplayText() const
{
    // Code "A" with text "Blue" shows as "A - Blue"; without a text the code stands alone, with no
    // dash.
    return Text.isEmpty() ? Code : Code + QStringLiteral(" - ") + Text;
}

QString MxDropListItem::GetValueText() const
{
    return Code.isEmpty() ? Text : Code;
}

QList<MxDropListItem> MakeDropListItems(const QStringList& codes, const QStringList& texts)
{
    QList<MxDropListItem> items;
    // The codes decide the length: a missing text becomes empty, and surplus texts are ignored.
    for (int i = 0; i < codes.size(); ++i)
        items.append({codes.at(i), i < texts.size() ? texts.at(i) : QString()});
    return items;
}

void RemoveDuplicateDropItems(QList<MxDropListItem>& items)
{
    // Going backwards keeps the first of several equal entries, and a removal shifts only entries
    // already examined.
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        const QString text = items.at(i).GetDisplayText();
        for (qsizetype j = 0; j < i; ++j) {
            if (items.at(j).GetDisplayText() == text) {
                items.removeAt(i);
                break;
            }
        }
    }
}

EntryEditMask TranslateEditMask(const QString& mask)
{
    EntryEditMask result;
    const QStringList parts = mask.split(QLatin1Char(';'));
    // Fields two and three are optional; when absent, the defaults of EntryEditMask stay in force.
    if (parts.size() > 1)
        result.saveLiterals = parts.at(1).trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        result.blank = parts.at(2).at(0);
    const QString source = parts.value(0);
    QString qt;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        switch (c.unicode()) {
        // The two digits swap because in a Qt mask 9 demands a digit while 0 merely permits one.
        case '9': qt += QLatin1Char('0'); break;
        case '0': qt += QLatin1Char('9'); break;
        case 'L': qt += QLatin1Char('A'); break;
        case 'l': qt += QLatin1Char('a'); break;
        case 'A': qt += QLatin1Char('N'); break;
        case 'a': qt += QLatin1Char('n'); break;
        case 'C': qt += QLatin1Char('X'); break;
        case 'c': qt += QLatin1Char('x'); break;
        case '#': qt += QLatin1Char('#'); break;
        case '!': break;  // blank placement has no counterpart
        case '>':
            // Either order of the two brackets ends case conversion, which Qt writes as a single
            // "!"; the extra increment consumes the second bracket.
            if (i + 1 < source.size() && source.at(i + 1) == QLatin1Char('<')) {
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += QLatin1Char('>');
            }
            break;
        case '<':
            if (i + 1 < source.size() && source.at(i + 1) == QLatin1Char('>')) {
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += QLatin1Char('<');
            }
            break;
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < source.size()) {
                qt += QLatin1Char('\\');
                qt += source.at(++i);
            }
            break;
        default:
            // A literal; characters that Qt reads as mask characters are
            // escaped.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(c))
                qt += QLatin1Char('\\');
            qt += c;
            break;
        }
    }
    // Qt expects the blank character after a semicolon. "99/99;1;_" becomes "00/00;_", while an
    // empty mask stays empty.
    if (!qt.isEmpty())
        qt += QLatin1Char(';') + result.blank;
    result.qtInputMask = qt;
    return result;
}
