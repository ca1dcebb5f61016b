/*
 * Turns selector numbers into fixed English names, and builds the texts of file filters, date
 * formats and effort figures. The name functions share one lookup, which masks the selector and
 * falls back to a given text when the table has no such entry. File filters are made as
 * description and pattern halves joined by '|'; ToQtFileFilter rewrites such a string into the
 * form Qt's file dialogs take.
 */
#include "core/text/Vocabulary.h"

#include <iterator>

#include <QStringList>

#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"

namespace {

// Keeps the low seven bits, so the result runs from 0 to 127 and needs no check for negative
// values: 0x82 gives 2, and -1 gives 127, which lies past the end of each table here.
int code(int selector)
{
    return selector & 0x7F;
}

template <std::size_t N>
QString nameAt(const char* const (&names)[N], int selector, const QString& otherwise = QString())
{
    const int i = code(selector);
    return i < static_cast<int>(N) ? QString::fromLatin1(names[i]) : otherwise;
}

}  // namespace

QString MakeFileFilter(const QString& description, const QString& ext)
{
    return description + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
}

QString ProjectFileFilter()
{
    return MakeFileFilter(QStringLiteral("Morvex 2 project"), QStringLiteral("mx2"));
}

QString TableFileFilter()
{
    return MakeFileFilter(QStringLiteral("Morvex 2 table"), QStringLiteral("bds"));
}

QString TextFileFilter()
{
    return MakeFileFilter(QStringLiteral("Text document"), QStringLiteral("txt"));
}

QString LengthProbabilityFileFilter()
{
    return MakeFileFilter(QStringLiteral("Length probability file"), QStringLiteral("sel"));
}

QString BitmapFileFilter()
{
    return MakeFileFilter(QStringLiteral("Color bitmap"), QStringLiteral("bmp"));
}

QString PictureFileFilter()
{
    return BitmapFileFilter() + QLatin1Char('|') + MakeFileFilter(QStringLiteral("PNG picture"), QStringLiteral("png"));
}

QString FiSATFileFilter()
{
    return MakeFileFilter(QStringLiteral("FiSAT length frequency file"), QStringLiteral("lfq"));
}

QString TbeFileFilter()
{
    return MakeFileFilter(QStringLiteral("Gear selectivity file"), QStringLiteral("tbe"));
}

QString ConfigurationFileFilter()
{
    return MakeFileFilter(QStringLiteral("Configuration file"), QStringLiteral("cfg"));
}

// Walks the halves in pairs: "Color bitmap (*.bmp)|*.bmp|PNG picture (*.png)|*.png" becomes "Color
// bitmap (*.bmp);;PNG picture (*.png)".
QString ToQtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A '|' at the very end leaves an empty half, which must not become a filter.
        if (description.isEmpty())
            continue;
        // Taken literally, "*.*" asks for a dot in the name; "*" also admits names without an
        // extension.
        description.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // A description without its pattern in brackets gets it from the
        // pattern half, so Qt still filters.
        if (!description.contains(QLatin1Char('(')) && i + 1 < parts.size()) {
            QString pattern = parts[i + 1].trimmed();
            pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
            // Qt separates the patterns in brackets by blanks, so "Images|*.bmp;*.png" becomes
            // "Images (*.bmp *.png)".
            pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
            description += QStringLiteral(" (") + pattern + QLatin1Char(')');
        }
        filters.append(description);
    }
    return filters.join(QStringLiteral(";;"));
}

QString ExportDestinationName(int destination)
{
    static const char* const names[] = {"Clipboard", "Text", "Morvex"};
    return nameAt(names, destination);
}

// Only code 0 has a name; for other codes the caller gets current back unchanged.
QString ImportSourceName(int source, const QString& current)
{
    static const char* const names[] = {"Text"};
    return nameAt(names, source, current);
}

QString DateOrderName(int order)
{
    static const char* const names[] = {"MDY", "DMY", "YMD", "MYD", "DYM", "YDM"};
    return nameAt(names, order);
}

// Spells out the letters of the order's name: order 1 is "DMY" and gives "dd.MM.YYYY" with '.'. An
// order without a name gives an empty format.
QString DateOrderFormat(int order, QChar sep)
{
    const QString name = DateOrderName(order);
    QStringList parts;
    for (QChar c : name) {
        if (c == QLatin1Char('M'))
            parts << QStringLiteral("MM");
        else if (c == QLatin1Char('D'))
            parts << QStringLiteral("dd");
        else
            parts << QStringLiteral("YYYY");
    }
    return parts.join(sep);
}

QString DatePartName(int part, const QString& current)
{
    static const char* const names[] = {"Date", "Day of year", "Day of month", "Day of week", "Week",
                                        "Month", "Year", "Week and year", "Month and year"};
    return nameAt(names, part, current);
}

QString TimePartName(int part)
{
    static const char* const names[] = {"Time", "Hours", "Minutes", "Seconds", "Minutes of day",
                                        "Seconds of day"};
    return nameAt(names, part);
}

QString GraphElementName(int element)
{
    // The position in the table is the element's code, so a name inserted in the middle would
    // rename all elements after it.
    static const char* const names[] = {
        "Title", "Sub title", "Diagram legend", "Axis label", "Tick label", "Object text",
        "Chart title", "Series legend", "Trend legend", "Mean legend", "Category legend",
        "Z scale legend", "Plot area", "Bar", "Bar interpolated", "Std error box", "Marker",
        "Selected data", "Data excluded from trend", "Marker outlier", "Region excluded from trend",
        "Confidence band", "Chart area", "Diagram area", "Major grid", "Interval grid", "Axis",
        "Major tick", "Minor tick", "Trend line", "Marker line", "Confidence limits",
        "Standard dev limits", "Sum of curves"};
    // A forgotten comma would join two literals into one and shift the later names; the count
    // stops that at compile time.
    static_assert(std::size(names) == 34);
    return nameAt(names, element);
}

// Appends to what text already holds. With both parts used, numbers that read 2 and 5 and units
// "h" and "km", it adds "2 h  5 km " and then closing: two blanks between the parts, one before
// closing. With neither used, only closing is added.
void ComposeEffortText(QString& text, double value1, const QString& unit1, bool use1,
                       double value2, const QString& unit2, bool use2, const QString& closing)
{
    const QChar separator = LocaleSettings::current().decimalSeparator;
    const QChar blank = QLatin1Char(' ');
    if (use1)
        text += GeneralFloatText(value1, separator) + blank + unit1 + blank;
    if (use2) {
        if (use1)
            text += blank;
        text += GeneralFloatText(value2, separator) + blank + unit2 + blank;
    }
    text += closing;
}
