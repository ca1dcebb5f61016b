#include "selectivity/SelPlotApp.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/files/AtomicWrite.h"
#include "core/numerics/Round.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"
#include "selectivity/Minimizer.h"

namespace {

// Lines 3, 4, 7 and 10 and the gear labels are short fields: only their
// first 20 characters count.
constexpr int kShortLine = 20;
// The header lines before the first label line, and the lines each gear
// takes there (its label and its values).
constexpr int kHeaderLines = 10;
constexpr int kLinesPerGear = 2;
constexpr std::int32_t kLargestCount = std::numeric_limits<std::int32_t>::max();
// Lengths and gear sizes lie below this many length units: a class or a
// mesh beyond it is a slip of the file, and the fit would take it for data
// (a class of 2147483647 gave k1 7.2e7, reported as converged).
constexpr double kLargestLength = 100000;

// Reads the lines one after the other; past the end every line is empty.
class WorkFileReader
{
public:
    explicit WorkFileReader(QStringList lines) : m_lines(std::move(lines)) {}
    bool AtEnd() const { return m_next >= m_lines.size(); }
    QString Line() { return AtEnd() ? QString() : m_lines.at(m_next++); }
    QString ShortLine() { return Line().left(kShortLine); }
    int LineNumber() const { return static_cast<int>(m_next); }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
};

// One token of a catch row, read from position in line: ';', blank and
// TAB end a token that has a character and are skipped before its first;
// '"' and ':' are dropped wherever they stand; the end of the line ends the
// token, which may then be empty.  A token is read whole: cut to its first
// characters, "12345678901" would read as a tenth of itself.
QString ReadSelToken(const QString& line, qsizetype& position)
{
    QString token;
    while (position < line.size()) {
        const QChar ch = line.at(position++);
        if (ch == QLatin1Char(';') || ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            if (!token.isEmpty())
                break;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char(':'))
            continue;
        token.append(ch);
    }
    return token;
}

double WorkFileNumberOrZero(const QString& text)
{
    bool ok = false;
    const double value = WorkFileNumber(text, ok);
    return ok ? value : 0.0;
}

// What no catch data can be: the message names the file's line and the
// value, and nothing of the file is kept.
[[noreturn]] void RefuseLine(const QString& fileName, int line, const QString& what)
{
    throw MxException(QStringLiteral("Line %1 of \"%2\": %3 The file was not read.")
                          .arg(line)
                          .arg(fileName, what));
}

// A number of the file that cannot be below 0 (a value of a gear's value
// line, a number of fish): a missing, non-numeric or negative one is
// refused, where read as 0 it would change the gear without a word.
double NonNegativeValue(const QString& text, const QString& what, const QString& fileName, int line)
{
    const QString token = text.trimmed();
    if (token.isEmpty())
        RefuseLine(fileName, line, QStringLiteral("%1 is missing.").arg(what));
    bool ok = false;
    const double value = WorkFileNumber(token, ok);
    if (!ok)
        RefuseLine(fileName, line, QStringLiteral("%1 \"%2\" is no number.").arg(what, token));
    if (value < 0)
        RefuseLine(fileName, line, QStringLiteral("%1 \"%2\" is negative.").arg(what, token));
    return value;
}

// A number of fish (a catch, a class total or the total catch), rounded: a
// missing, non-numeric, negative or too large one is refused.
std::int32_t CountOfFish(const QString& token, const QString& what, const QString& fileName, int line)
{
    const double value = NonNegativeValue(token, what, fileName, line);
    const double rounded = Round(value);
    if (rounded > kLargestCount)
        RefuseLine(fileName, line,
                   QStringLiteral("%1 \"%2\" is larger than %3.").arg(what, token).arg(kLargestCount));
    // Rounded into the whole-number matrix, a part of a fish would change
    // the catch without a word.
    if (rounded != value)
        RefuseLine(fileName, line, QStringLiteral("%1 \"%2\" is not a whole number of fish.").arg(what, token));
    return static_cast<std::int32_t>(rounded);
}

struct WorkFileReading
{
    SelWorkFile file;
    bool isWorkFile = false;
    int skippedRows = 0;
};

// Reads a work file whole into a data set of its own; nothing else changes
// until it has been read to the end.
WorkFileReading ReadWorkFile(const QString& fileName)
{
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, input.errorString()));
    const QByteArray data = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw MxException(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, input.errorString()));
    const QStringList lines = WorkFileLines(data);
    WorkFileReader reader(lines);

    WorkFileReading reading;
    SelWorkFile& f = reading.file;
    f.HeaderText = reader.Line();
    f.LengthUnit = reader.Line();
    if (reader.ShortLine() != QLatin1String("SEL"))
        return reading;  // not a work file
    reading.isWorkFile = true;
    reader.ShortLine();  // line 4 is not used
    f.GearWord = reader.Line();
    f.GearValueCaption = reader.Line();

    bool ok = false;
    const QString gearCountText = reader.ShortLine().trimmed();
    f.GearCount = gearCountText.toInt(&ok);
    // Read as no gears, a count that is no count would pass for a file
    // without meshes.
    if (!ok || f.GearCount < 0)
        RefuseLine(fileName, reader.LineNumber(),
                   QStringLiteral("the number of gears \"%1\" is not a whole number of 0 or more.")
                       .arg(gearCountText));
    // Each gear has its label line and its values line before the catch
    // rows: a count the file has no lines for is no count of its gears (and
    // is not given room for).
    const std::int64_t needed = kHeaderLines + std::int64_t(kLinesPerGear) * f.GearCount;
    if (f.GearCount > 0 && needed > lines.size()) {
        RefuseLine(fileName, reader.LineNumber(),
                   QStringLiteral("the number of gears %1 needs %2 lines before the catch rows, but the file "
                                  "holds only %3 lines.")
                       .arg(gearCountText)
                       .arg(needed)
                       .arg(lines.size()));
    }

    // The class width is the integer the line starts with.
    const QString widthLine = reader.Line();
    const QString widthText = widthLine.trimmed().section(QRegularExpression(QStringLiteral("[ \t]")), 0, 0);
    f.ClassWidth = widthText.toInt(&ok);
    if (!ok)
        RefuseLine(fileName, reader.LineNumber(),
                   QStringLiteral("the line \"%1\" does not start with the length class width.").arg(widthLine));
    // Classes of no width, or running backwards, hold no fish.
    if (f.ClassWidth < 1)
        RefuseLine(fileName, reader.LineNumber(),
                   QStringLiteral("the length class width %1 is not a positive whole number.").arg(widthText));

    f.Species = reader.Line();
    const QString totalCatchText = reader.ShortLine().trimmed();
    f.TotalCatch = CountOfFish(totalCatchText, QStringLiteral("the total catch"), fileName, reader.LineNumber());

    for (int gear = 1; gear <= f.GearCount; ++gear) {
        const QString label = reader.ShortLine().trimmed();
        f.GearLabels.SetValue(gear, label);
        int position = 0;
        TextToFloat(label, position);
        f.ConversionError = position;
        const double size = WorkFileNumberOrZero(label);
        if (size < 0 || size >= kLargestLength)
            RefuseLine(fileName, reader.LineNumber(),
                       QStringLiteral("the gear size \"%1\" is not between 0 and %2.").arg(label).arg(kLargestLength));
        f.GearSizes.SetValue(gear, size);
    }

    // Five values per gear, TAB separated; when no TAB is left the rest of
    // the line serves every later value.
    static const char* const kGearValues[] = {"the total", "the mean length", "the length SD",
                                              "the intensity factor 1", "the intensity factor 2"};
    for (int gear = 1; gear <= f.GearCount; ++gear) {
        QString rest = reader.Line();
        double values[5];
        for (int k = 0; k < 5; ++k) {
            const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
            values[k] = NonNegativeValue(tab < 0 ? rest : rest.left(tab),
                                         QStringLiteral("%1 of gear %2").arg(QLatin1String(kGearValues[k])).arg(gear),
                                         fileName, reader.LineNumber());
            if (tab >= 0)
                rest = rest.mid(tab + 1);
        }
        f.GearTotals.SetValue(gear, values[0]);
        const bool empty = values[0] == 0;
        f.MeanLengths.SetValue(gear, empty ? std::nan("") : values[1]);
        f.LengthSDs.SetValue(gear, empty ? std::nan("") : values[2]);
        f.IntensityFactors1.SetValue(gear, values[3]);
        f.IntensityFactors2.SetValue(gear, values[4]);
    }

    QHash<std::int32_t, int> classLines;
    // Catch rows: class, N catches, the class total.  A row without a
    // class (a blank line, a text) is passed over: its catches would
    // otherwise land in the row before it.
    while (!reader.AtEnd()) {
        const QString line = reader.Line();
        const int lineNumber = reader.LineNumber();
        qsizetype position = 0;
        const QString classToken = ReadSelToken(line, position);
        bool isNumber = false;
        const double classValue = WorkFileNumber(classToken, isNumber);
        if (classToken.isEmpty() || !isNumber) {
            if (!line.trimmed().isEmpty())
                ++reading.skippedRows;
            continue;
        }
        const double lengthClass = Round(classValue);
        if (std::fabs(lengthClass) > kLargestCount)
            RefuseLine(fileName, lineNumber,
                       QStringLiteral("the length class \"%1\" is beyond %2.").arg(classToken).arg(kLargestCount));
        if (lengthClass < 0 || lengthClass >= kLargestLength || lengthClass != classValue)
            RefuseLine(fileName, lineNumber,
                       QStringLiteral("the length class \"%1\" is not a whole length between 0 and %2.")
                           .arg(classToken)
                           .arg(kLargestLength));
        // A class given twice would count its fish twice over, or the second
        // row's in place of the first's.
        const auto before = classLines.constFind(static_cast<std::int32_t>(lengthClass));
        if (before != classLines.constEnd())
            RefuseLine(fileName, lineNumber,
                       QStringLiteral("the length class %1 was given on line %2 already.")
                           .arg(classToken)
                           .arg(before.value()));
        classLines.insert(static_cast<std::int32_t>(lengthClass), lineNumber);
        const int row = f.LengthClasses.GetCount() + 1;
        f.LengthClasses.SetValue(row, static_cast<std::int32_t>(lengthClass));
        std::int64_t sum = 0;
        for (int gear = 1; gear <= f.GearCount; ++gear) {
            const std::int32_t value = CountOfFish(ReadSelToken(line, position),
                                                   QStringLiteral("the catch of gear %1").arg(gear), fileName,
                                                   lineNumber);
            f.Catches.SetValue(row, gear, value);
            sum += value;
        }
        const QString totalToken = ReadSelToken(line, position);
        if (totalToken.isEmpty() && sum > kLargestCount)
            RefuseLine(fileName, lineNumber,
                       QStringLiteral("the catches add up to %1, more than %2.").arg(sum).arg(kLargestCount));
        std::int32_t total = static_cast<std::int32_t>(sum);
        if (!totalToken.isEmpty()) {
            total = CountOfFish(totalToken, QStringLiteral("the class total"), fileName, lineNumber);
            // The total is the row's catches added up: any other number is
            // a catch column the header has no gear for, which a file
            // without totals would pass off as the total.
            if (total != sum)
                RefuseLine(fileName, lineNumber,
                           QStringLiteral("the class total \"%1\" is not %2, the sum of the catches of its %3 gears.")
                               .arg(totalToken)
                               .arg(sum)
                               .arg(f.GearCount));
        }
        f.ClassTotals.SetValue(row, total);
        // A value beyond the class total is a catch column the header has no
        // gear for.
        const QString extra = ReadSelToken(line, position);
        if (!extra.isEmpty())
            RefuseLine(fileName, lineNumber,
                       QStringLiteral("the row holds \"%1\" after the catches of its %2 gears and the class total.")
                           .arg(extra)
                           .arg(f.GearCount));
    }
    return reading;
}

}  // namespace

QStringList WorkFileLines(const QByteArray& data)
{
    // Morvex2 writes UTF-8; a file saved by an editor may carry a byte
    // order mark of its own, and an older file is single-byte Latin-1, whose
    // letters read as UTF-8 would become '?' without a word.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(data);
    if (decoder.hasError() && !marked)
        text = QString::fromLatin1(data);
    QStringList lines = WithLineFeeds(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

double WorkFileNumber(const QString& text, bool& ok)
{
    const QString trimmed = text.trimmed();
    int position = 0;
    double value = TextToFloat(trimmed, position);
    if (position != 0 && trimmed.count(QLatin1Char(',')) == 1 && !trimmed.contains(QLatin1Char('.'))) {
        QString withPoint = trimmed;
        withPoint.replace(QLatin1Char(','), QLatin1Char('.'));
        value = TextToFloat(withPoint, position);
    }
    ok = position == 0 && std::isfinite(value);
    return ok ? value : 0.0;
}

MxSelPlotApp::MxSelPlotApp()
{
    Clear();
}

void MxSelPlotApp::Clear()
{
    Catches.SetSize(0, 0);
    LengthClasses.Clear();
    ClassTotals.Clear();
    GearTotals.Clear();
    MeanLengths.Clear();
    LengthSDs.Clear();
    IntensityFactors1.Clear();
    IntensityFactors2.Clear();
    GearSizes.Clear();
}

void MxSelPlotApp::ClearResults()
{
    SelectedClassTotals.Clear();
    CombinedSelectivity.Clear();
    CombinedMaximum = 0;
    MaximumClass = kNoClass;
    RSquared = 0;
}

void MxSelPlotApp::ResetAll()
{
    static_cast<SelWorkFile&>(*this) = SelWorkFile();
    ClearResults();
    ClassCount = 0;
    RunStatus = kNoRun;
    m_runKeptInSight = false;
    m_refusal.clear();
    FirstGear = 1;
    LastGear = 1;
    CountUsedGears();
}

int MxSelPlotApp::LoadFromFile(const QString& fileName)
{
    // Read whole first: a file that cannot be read, or is refused, leaves
    // the data set and its run as they were.
    WorkFileReading reading = ReadWorkFile(fileName);
    ResetAll();
    LastFileWasWorkFile = reading.isWorkFile;
    if (!reading.isWorkFile) {
        // Not a work file: nothing of it (nor of the file before) is kept.
        return 0;
    }
    static_cast<SelWorkFile&>(*this) = std::move(reading.file);

    ClassCount = LengthClasses.GetCount();
    SelectedClassTotals.SetCount(ClassCount);
    CombinedSelectivity.SetCount(ClassCount);
    CutLevel = 0.1;

    // The default range runs from the first to the last gear that caught
    // anything; with no such gear it is every gear.
    int first = kNoClass;
    int last = 0;
    for (int gear = 1; gear <= GearCount; ++gear) {
        if (GearTotals.At(gear) > 0) {
            first = std::min(first, gear);
            last = std::max(last, gear);
        }
    }
    if (last == 0) {
        first = 1;
        last = std::max(GearCount, 1);
    }
    FirstGear = first;
    LastGear = last;
    CountUsedGears();
    return reading.skippedRows;
}

void MxSelPlotApp::CountUsedGears()
{
    UsedGearCount = LastGear >= FirstGear ? LastGear - FirstGear + 1 : 0;
}

void MxSelPlotApp::SetFirstGear(int index)
{
    FirstGear = index;
    CountUsedGears();
}

void MxSelPlotApp::SetLastGear(int index)
{
    LastGear = index;
    CountUsedGears();
}

void MxSelPlotApp::LoadEngine()
{
    const int classes = GetLengthClassCount();
    if (UsedGearCount <= 1 || classes == 0)
        return;
    if (!Engine.AllocateEstimation(UsedGearCount, classes))
        throw MxException(QStringLiteral("Out of memory"));
    for (int c = 1; c <= classes; ++c)
        Engine.SetLengthMidpoint(c, LengthClasses.At(c) + ClassWidth * 0.5);
    for (int gear = FirstGear; gear <= LastGear; ++gear) {
        const int j = EngineGear(gear);
        Engine.SetGearSize(j, GearSizes.At(gear));
        // A factor 1 of 0 counts as 1, in the first run as in every later
        // one (the combined curve stores that 1 too).
        const double factor1 = IntensityFactors1.At(gear) == 0 ? 1.0 : IntensityFactors1.At(gear);
        Engine.SetFishingIntensity(j, factor1 * IntensityFactors2.At(gear));
        for (int c = 1; c <= classes; ++c)
            Engine.SetCatch(j, c, Catches.GetValue(c, gear));
    }
    Engine.SetTolerance(1e-10);
}

void MxSelPlotApp::RunEstimation()
{
    RunStatus = kNoRun;
    m_runKeptInSight = false;
    m_refusal.clear();
    m_runFirstGear = FirstGear;
    m_runLastGear = LastGear;
    LoadEngine();
    if (UsedGearCount <= 1 || GetLengthClassCount() == 0) {
        // Nothing was run: no earlier run's results may pass for this one.
        ClearResults();
        return;
    }
    QString failure;
    const bool ran = Guarded([this, &failure] {
        try {
            Engine.RunSelectivityEstimation(RunStatus);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            throw;
        }
        ShowRunError(RunStatus);
    });
    QString reason;
    if (ran && RunStatus == kRunConverged) {
        RSquared = GetRSquared(Engine, GetLengthClassCount(), FirstGear, LastGear, FirstGear,
                               [this](int c, int gear) { return double(Catches.GetValue(c, gear)); });
        CalcCombinedCurve(FirstGear, LastGear);
        if (CombinedMaximum > 0 && std::isfinite(CombinedMaximum))
            return;
        // A converged fit whose combined curve is nowhere positive describes
        // no gear of the range.
        RunStatus = kRunOutOfRange;
        ShowRunError(RunStatus);
        reason = QStringLiteral("No length class has a positive selectivity.");
    } else if (ran && RunStatus == kRunOutOfRange) {
        reason = SelectivityEngine::FitRefusalText(Engine.RefusalOfEstimates());
    }
    // The box has said what went wrong; the estimates the run left are no
    // fit: no curve made of them may be shown or saved for Morvex2 to
    // correct catches by, and the pages say why instead.
    if (!ran)
        RunStatus = kNoRun;
    ClearResults();
    // What the range's gears caught is still what the pages of the range
    // show as observed.
    CalcSelectedClassTotals(FirstGear, LastGear);
    const QStringList message = (ran ? RunStatusMessage(RunStatus) : failure).split(QLatin1Char('\n'));
    m_refusal = {QStringLiteral("Not estimable: ") + message.first()};
    m_refusal << message.mid(1);
    if (!reason.isEmpty())
        m_refusal << reason;
}

void MxSelPlotApp::DiscardRun()
{
    RunStatus = kNoRun;
    m_runKeptInSight = false;
    m_refusal.clear();
    ClearResults();
}

bool MxSelPlotApp::KeepRunInSight()
{
    if (RunStatus == kNoRun)
        return false;
    FirstGear = m_runFirstGear;
    LastGear = m_runLastGear;
    CountUsedGears();
    m_runKeptInSight = true;
    return true;
}

void MxSelPlotApp::CalcSelectedClassTotals(int firstGear, int lastGear)
{
    const int classes = GetLengthClassCount();
    SelectedClassTotals.SetCount(0);
    SelectedClassTotals.SetCount(classes);
    if (UsedGearCount < 2)
        return;
    for (int gear = firstGear; gear <= lastGear; ++gear) {
        for (int c = 1; c <= classes; ++c)
            SelectedClassTotals.SetValue(c, SelectedClassTotals.At(c) + Catches.GetValue(c, gear));
    }
}

void MxSelPlotApp::CalcCombinedCurve(int firstGear, int lastGear)
{
    const int classes = GetLengthClassCount();
    CalcSelectedClassTotals(firstGear, lastGear);
    CombinedSelectivity.SetCount(0);
    CombinedSelectivity.SetCount(classes);
    if (UsedGearCount < 2)
        return;
    for (int gear = firstGear; gear <= lastGear; ++gear) {
        if (IntensityFactors1.GetValue(gear) == 0)
            IntensityFactors1.SetValue(gear, 1);
        const int j = EngineGear(gear);
        for (int c = 1; c <= classes; ++c)
            CombinedSelectivity.SetValue(c, CombinedSelectivity.At(c) + double(Engine.SelectivityAt(j, c)));
    }
    const Maximum maximum = FindMaximum(CombinedSelectivity, classes);
    CombinedMaximum = maximum.Value;
    MaximumClass = maximum.Index;
}

MxSelPlotApp::Maximum MxSelPlotApp::FindMaximum(const FloatArray& values, int count)
{
    Maximum maximum;
    for (int i = 1; i <= count && i <= values.GetCount(); ++i) {
        if (values.At(i) > maximum.Value) {
            maximum.Value = values.At(i);
            maximum.Index = i;
        }
    }
    return maximum;
}

double MxSelPlotApp::GetRelativeSelectivity(int lengthClass, bool includeDescendingLeg, bool applyCutLevel) const
{
    // Without a positive maximum there is nothing to scale by.
    if (CombinedMaximum <= 0)
        return 1;
    if (lengthClass > MaximumClass && !includeDescendingLeg)
        return 1;
    const double combined = lengthClass >= 1 && lengthClass <= CombinedSelectivity.GetCount()
                                ? CombinedSelectivity.At(lengthClass)
                                : 0.0;
    const double v = combined / CombinedMaximum;
    if (applyCutLevel && v <= CutLevel)
        return 1;
    return v;
}

QString MxSelPlotApp::ProposedProbabilityFileName() const
{
    QString species = Species;
    species.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("S_%1_%2_%3.sel").arg(species).arg(ClassWidth).arg(LengthUnit);
}

void MxSelPlotApp::WriteProbabilities(const QString& path) const
{
    const QString eol = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("Gear selectivity probabilities by length groups") + eol;
    text += Species + eol;
    text += HeaderText + eol;
    text += QString::number(ClassWidth) + QLatin1Char('\t') + LengthUnit + eol;
    text += QString::asprintf("%.5f", CutLevel) + eol;
    for (int c = 1; c <= GetLengthClassCount(); ++c) {
        text += QString::number(LengthClasses.At(c)) + QLatin1Char('\t');
        if (IncludeDescendingLeg || c <= MaximumClass)
            text += QString::asprintf("%6.5f", CombinedSelectivity.At(c) / CombinedMaximum);
        else
            text += QLatin1Char('1');
        text += eol;
    }
    if (const auto error = WriteFileAtomically(path, text.toUtf8()))
        throw MxException(QStringLiteral("Cannot write \"%1\". %2").arg(path, *error));
}

bool MxSelPlotApp::SaveProbabilities()
{
    if (RunStatus == kNoRun || m_runKeptInSight) {
        ShowError(QStringLiteral("No selectivity has been estimated. Nothing to save."));
        return false;
    }
    // Morvex2 corrects catches by what is saved: only a fit that reached
    // its maximum among the lengths caught may be.
    if (RunStatus != kRunConverged) {
        ShowError(QStringLiteral("The last estimate has no valid selectivity curve. Nothing to save."));
        return false;
    }
    if (!(CombinedMaximum > 0)) {
        ShowError(QStringLiteral("No length class has a positive selectivity. Nothing to save."));
        return false;
    }
    FilePrompt prompt;
    prompt.title = QStringLiteral("Save length probabilities as");
    prompt.filter = LengthProbabilityFileFilter();
    prompt.defaultExt = QStringLiteral("sel");
    prompt.name = ProposedProbabilityFileName();
    const std::optional<QString> path = MessageService::instance().saveFile(prompt);
    if (!path)
        return false;
    WriteProbabilities(*path);
    return true;
}

void MxSelPlotApp::ShowRunError(std::uint8_t status)
{
    if (status == kRunNotConverged || status == kRunOutOfRange)
        ShowWarning(RunStatusMessage(status));
}

QString MxSelPlotApp::RunStatusMessage(std::uint8_t status)
{
    if (status == kRunNotConverged)
        return QStringLiteral("# Iterations has exceeded %1.").arg(Minimizer::kIterationCap) +
               QStringLiteral("\nModel fit has not converged");
    if (status == kRunOutOfRange)
        return QStringLiteral("Parameter estimates out of range");
    return QString();
}

QString MxSelPlotApp::GetModelName(int modelIndex)
{
    if (modelIndex < 0 || modelIndex >= kSelectionModelCount)
        return QString();
    return QString::fromLatin1(kSelectionModels[std::size_t(modelIndex)].name);
}

QString MxSelPlotApp::GetParameterName(int modelIndex, int parameterIndex)
{
    if (modelIndex < 0 || modelIndex >= kSelectionModelCount)
        return QString();
    const SelectionModelInfo& model = kSelectionModels[std::size_t(modelIndex)];
    if (parameterIndex < 0 || parameterIndex >= model.parameterCount)
        return QString();
    return QString::fromLatin1(model.parameterNames[std::size_t(parameterIndex)]);
}

QString MxSelPlotApp::GetParameterText(int parameterIndex) const
{
    const auto& estimates = Engine.Estimates();
    if (parameterIndex < 0 || parameterIndex >= int(estimates.size()))
        return QString();
    if (parameterIndex >= 2 && Engine.ModelIndex() != kBimodalModel)
        return QString();
    return FixedFloatText(double(estimates[std::size_t(parameterIndex)]), 3, false);
}
