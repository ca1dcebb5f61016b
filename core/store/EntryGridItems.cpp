/*
 * Builds the texts of drop-down entries and converts between edit masks and Qt input masks.
 * TranslateEditMask yields the Qt mask together with one flag per displayed position, telling
 * literals from typed characters. MaskedEditText later walks the editor's text by the same
 * positions, so it needs the result of the very mask the editor shows. The drop-list functions
 * hold no state and compare entries by their display text.
 */
#include "core/store/EntryGridItems.h"

#include "core/base/LocaleSettings.h"

QString MxDropListItem::GetDisplayText() const
{
    return Text.isEmpty() ? Code : Code + QStringLiteral(" - ") + Text;
}

QString MxDropListItem::GetValueText() const
{
    return Code.isEmpty() ? Text : Code;
}

// The codes set the length: a code without a matching text gets an empty one and so displays
// alone, and surplus texts are ignored.
QList<MxDropListItem> MakeDropListItems(const QStringList& codes, const QStringList& texts)
{
    QList<MxDropListItem> items;
    for (int i = 0; i < codes.size(); ++i)
        items.append({codes.at(i), i < texts.size() ? texts.at(i) : QString()});
    return items;
}

void RemoveDuplicateDropItems(QList<MxDropListItem>& items)
{
    // Going backwards keeps the first of equal entries and leaves the indices still to be visited
    // unshifted: A, B, A becomes A, B.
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

// The mask has up to three parts split at ';'. With '/' as the locale's date separator,
// "99/99/9999;1; " gives "00/00/0000; ", literals kept, and flags set at positions 2 and 5 of 10.
EntryEditMask TranslateEditMask(const QString& mask)
{
    EntryEditMask result;
    const QStringList parts = mask.split(QLatin1Char(';'));
    if (parts.size() > 1)
        result.saveLiterals = parts.at(1).trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        result.blank = parts.at(2).at(0);
    const QString source = parts.value(0);
    QString qt;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        switch (c.unicode()) {
        // The digits swap because Qt reads '0' as an optional digit and '9' as a required one.
        case '9': qt += QLatin1Char('0'); result.literals.append(false); break;
        case '0': qt += QLatin1Char('9'); result.literals.append(false); break;
        case 'L': qt += QLatin1Char('A'); result.literals.append(false); break;
        case 'l': qt += QLatin1Char('a'); result.literals.append(false); break;
        case 'A': qt += QLatin1Char('N'); result.literals.append(false); break;
        case 'a': qt += QLatin1Char('n'); result.literals.append(false); break;
        case 'C': qt += QLatin1Char('X'); result.literals.append(false); break;
        case 'c': qt += QLatin1Char('x'); result.literals.append(false); break;
        case '#': qt += QLatin1Char('#'); result.literals.append(false); break;
        case '!': break;  // blank placement has no counterpart
        case '>':
            // Case switches occupy no displayed position, so they add no flag; a pair becomes Qt's
            // '!', which ends case conversion.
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
            if (i + 1 < source.size()) {
                qt += QLatin1Char('\\');
                // An escaped character is taken as it is, without the locale's separators. Two
                // mask characters show as one, hence a single flag.
                qt += source.at(++i);
                result.literals.append(true);
            }
            break;
        default: {
            // A literal; '/' and ':' stand for the locale's date and time
            // separators, so that a typed date or time reads back with the
            // locale's one format.  Characters that Qt reads as mask
            // characters are escaped.
            QChar literal = c;
            if (c == QLatin1Char('/'))
                literal = LocaleSettings::current().dateSeparator;
            else if (c == QLatin1Char(':'))
                literal = LocaleSettings::current().timeSeparator;
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};").contains(literal))
                qt += QLatin1Char('\\');
            qt += literal;
            result.literals.append(true);
            break;
        }
        }
    }
    // An empty mask stays empty, which MaskedEditText takes as free text.
    if (!qt.isEmpty())
        qt += QLatin1Char(';') + result.blank;
    result.qtInputMask = qt;
    return result;
}

QString MaskedEditText(const QString& displayText, const EntryEditMask& mask)
{
    if (mask.qtInputMask.isEmpty())
        return displayText;
    QString typed;
    QString value;
    bool anyTyped = false;
    for (qsizetype i = 0; i < displayText.size(); ++i) {
        const QChar c = displayText.at(i);
        const bool literal = i < mask.literals.size() && mask.literals.at(i);
        if (literal) {
            if (mask.saveLiterals)
                value += c;
            continue;
        }
        if (c == mask.blank) {
            // A space holds the place of an unfilled position, so later characters keep theirs.
            value += QLatin1Char(' ');
        } else {
            value += c;
            anyTyped = true;
        }
    }
    // Literals alone don't count as input: an untouched "  /  /    " gives an empty string.
    return anyTyped ? value : QString();
}
