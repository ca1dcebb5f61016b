/*
 * Reads a text file of retention probabilities by length and answers which one applies to a length
 * class. ReadSelectivityFile goes through the lines in a fixed order and stops at the first that
 * does not fit, keeping what was read up to there. SelectivityProbability then searches the pairs,
 * with 1, meaning no correction, as the answer wherever none is usable. The remaining functions
 * describe the loaded file and form the file name that would suit an analysis.
 */
#include "analyses/LengthProb.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/SelectivityCorrection.h"
#include "core/store/StdSchema.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

// The number at the start of Text (after blanks) and what follows it.
// False when the text does not begin with a number.
bool SelFileLeadingNumber(const QString& text, double& value, QString& rest)
{
    int start = 0;
    while (start < text.size() && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    int end = start;
    while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\t'))
        ++end;
    // The whole token up to the next blank or tab must be a number, with a point as decimal sign
    // whatever the locale. From "20.5 0.37" the value is 20.5 and the rest " 0.37", its separator
    // included.
    if (!TryStrToFloatSep(text.mid(start, end - start), value, QLatin1Char('.')))
        return false;
    rest = text.mid(end);
    return true;
}

// The width of line 4: the leading integer, then one separator character,
// then the unit.
bool SelFileWidthAndUnit(const QString& line, int& width, QString& unit)
{
    int pos = 0;
    while (pos < line.size() && line[pos] == QLatin1Char(' '))
        ++pos;
    const int start = pos;
    if (pos < line.size() && (line[pos] == QLatin1Char('-') || line[pos] == QLatin1Char('+')))
        ++pos;
    const int digitsStart = pos;
    // isDigit also accepts the digits of other scripts; the second test limits the run to ASCII.
    while (pos < line.size() && line[pos].isDigit() && line[pos].unicode() < 128)
        ++pos;
    if (pos == digitsStart)
        return false;
    // Digits alone do not guarantee success: a number too large for int fails here.
    bool ok = false;
    width = line.mid(start, pos - start).toInt(&ok);
    if (!ok)
        return false;
    // Skips exactly one separator, so "2 cm" gives width 2 and unit "cm". A line that ends after
    // the digits gives an empty unit.
    unit = line.mid(pos + 1);
    return true;
}

}  // namespace

void LengthProbMap::Clear()
{
    m_pairs.clear();
    m_cutLevel = 0;
}

void MxLengthProb::ReadSelectivityFile(const QString& path)
{
    // Everything is reset before the file is touched, so a failed read leaves nothing of the
    // previous file. A class width of -1 means that none was read.
    m_probabilities.Clear();
    m_classWidth = -1;
    m_lengthUnit.clear();
    m_species.clear();
    m_description.clear();
    m_fileName = path;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The gear-selectivity program writes single-byte texts and CR LF.
    const QString text = QString::fromLatin1(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.size() < 2)
        return;
    // The first line of the file is skipped; the species stands on the second.
    m_species = lines[1].trimmed();
    if (lines.size() < 3)
        return;
    m_description = lines[2];
    if (lines.size() < 4)
        return;
    int width = -1;
    QString unit;
    if (!SelFileWidthAndUnit(lines[3], width, unit))
        return;
    m_classWidth = width;
    m_lengthUnit = unit;
    if (lines.size() < 5)
        return;
    double cut = 0;
    QString rest;
    // The cut level must stand alone on its line. If it does not, the heading values stay but no
    // pairs are loaded.
    if (!SelFileLeadingNumber(lines[4], cut, rest) || !rest.trimmed().isEmpty())
        return;
    m_probabilities.SetCutLevel(cut);
    // Pairs are taken until the first line that is not two numbers. The empty string that split
    // leaves after a final line break ends the loop in the same way.
    for (int i = 5; i < lines.size(); ++i) {
        double length = 0;
        double probability = 0;
        QString tail;
        if (!SelFileLeadingNumber(lines[i], length, tail) || tail.isEmpty())
            return;
        // One separator character, then the probability.
        QString second;
        if (!SelFileLeadingNumber(tail.mid(1), probability, second) || !second.trimmed().isEmpty())
            return;
        m_probabilities.Add(length, probability);
    }
}

QString MxLengthProb::ContentText() const
{
    if (m_fileName.isEmpty())
        return QString();
    return m_description + QStringLiteral(", ") + QString::number(m_classWidth) + QStringLiteral(", ") +
           m_lengthUnit;
}

double SelectivityProbability(const LengthProbMap& map, const QString& classText)
{
    const double x = StrToFloatOrZero(classText);
    for (const LengthProbPair& pair : map.Pairs()) {
        // The comparison is exact, so the file must list the very value that the class text stands
        // for; a length in between is not interpolated. The first pair with that length decides.
        if (pair.Length == x) {
            // With a cut level of 0.3, a probability of 0.5 is returned, while 0.2 gives 1 and
            // leaves the class uncorrected. The test for zero matters when the cut level is 0,
            // because the numbers are divided by the result.
            if (pair.Probability >= map.CutLevel() && pair.Probability != 0)
                return pair.Probability;
            return 1;
        }
    }
    return 1;
}

QString ExpectedSelectivityFileName(const MxCatchAnalysis& analysis)
{
    const QString species = RunSpeciesRangeText(analysis);
    // Without a species text no single name can be formed, so a pattern for any .sel file is
    // returned.
    if (species.isEmpty())
        return QStringLiteral("*.sel");
    const QString unit = AnalysisLengthUnitName(analysis);
    const int interval = analysis.Axis(0) ? analysis.Axis(0)->GetFixedInterval() : 0;
    // Species text 143, interval 2 and unit cm give "S_143_2_cm.sel".
    return QStringLiteral("S_") + species + QLatin1Char('_') + QString::number(interval) + QLatin1Char('_') +
           unit + QStringLiteral(".sel");
}

QString AnalysisLengthUnitName(const MxCatchAnalysis& analysis)
{
    // Empty when there is no Data table or it has no length column.
    if (IMxDBTable* data = analysis.GetDataTable()) {
        if (IMxDBColumn* length = data->GetColumnByFieldNo(analysis.PredefinedFieldNo(dfLength)))
            return length->GetUnitName();
    }
    return QString();
}
