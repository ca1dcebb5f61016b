#include "project/TextImport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

#include "core/base/LocaleSettings.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryFieldValues.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/Vocabulary.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/TextImportWizardProvider.h"

// --- TTextGrid ------------------------------------------------------------------------

void TTextGrid::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    while (m_rows.size() <= row)
        m_rows.append(QStringList());
    QStringList& cells = m_rows[row];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
    m_cols = std::max(m_cols, col + 1);
}

QString TTextGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_rows.at(row).size())
        return QString();
    return m_rows.at(row).at(col);
}

void TTextGrid::Clear()
{
    m_rows.clear();
    m_cols = 0;
}

// --- the source ---------------------------------------------------------------------------

std::unique_ptr<QIODevice> OpenTextImportSource(const MxTextImportWizardProvider& settings)
{
    if (settings.GetUseClipboard()) {
        auto buffer = std::make_unique<QBuffer>();
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            buffer->setData(app->clipboard()->text().toUtf8());
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    auto file = std::make_unique<QFile>(settings.GetFileName());
    if (!file->open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(settings.GetFileName()),
                                   FileErrorReason(*file)));
    return file;
}

namespace {

// What the import reads at a time.
constexpr qint64 kSourceBlock = 1 << 20;

[[noreturn]] void RaiseReadError(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFile*>(&device);
    throw MxException(QStringLiteral("Cannot read file \"%1\". %2")
                          .arg(file ? QDir::toNativeSeparators(file->fileName()) : QString(),
                               file ? FileErrorReason(*file) : device.errorString()));
}

// The next block of the source; empty at its end.
QByteArray ReadBlock(QIODevice& device)
{
    QByteArray block = device.read(kSourceBlock);
    if (block.isEmpty() && !device.atEnd())
        RaiseReadError(device);
    if (const auto* file = qobject_cast<const QFile*>(&device); file && file->error() != QFileDevice::NoError)
        RaiseReadError(device);
    return block;
}

}  // namespace

QByteArray ReadTextImportSource(const MxTextImportWizardProvider& settings, int maxLines)
{
    const std::unique_ptr<QIODevice> device = OpenTextImportSource(settings);
    QByteArray bytes;
    qsizetype lines = 0;
    for (QByteArray block = ReadBlock(*device); !block.isEmpty(); block = ReadBlock(*device)) {
        bytes += block;
        lines += block.count('\n');
        if (maxLines >= 0 && lines > maxLines)
            break;
    }
    return bytes;
}

namespace {

QByteArray DelimiterBytes(QChar delimiter)
{
    // The tokenizer splits bytes: a delimiter beyond Latin-1 cannot split.
    if (delimiter.isNull() || delimiter.unicode() > 0xFF)
        return QByteArray();
    return QByteArray(1, static_cast<char>(delimiter.unicode()));
}

}  // namespace

// --- MxAggregatedSpooler ----------------------------------------------------------------------

MxAggregatedSpooler::MxAggregatedSpooler(const QByteArray& delimiters, const QByteArray& text,
                                         bool includeZeros)
    : MxTextSpooler(delimiters, text), m_includeZeros(includeZeros)
{
}

bool MxAggregatedSpooler::HandleToken()
{
    const int col = Col();
    const int row = Row();
    while (m_cells.size() <= row)
        m_cells.append(QStringList());
    QStringList& cells = m_cells[row];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = Text;
    if (row == 0 && col >= 1)
        m_columnLabels << Text;
    else if (col == 0 && row >= 1)
        m_rowLabels << Text;
    else if (row >= 1 && col >= 1 && !Text.isEmpty() && (Text != QStringLiteral("0") || m_includeZeros))
        ++m_dataCells;
    return true;
}

QString MxAggregatedSpooler::CellText(int col, int row) const
{
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cells.at(row).size())
        return QString();
    return m_cells.at(row).at(col);
}

// --- MxGridSpooler ------------------------------------------------------------------------------

MxGridSpooler::MxGridSpooler(const QByteArray& delimiters, const QByteArray& text, TTextGrid& grid)
    : MxTextSpooler(delimiters, text), m_grid(grid)
{
}

bool MxGridSpooler::HandleToken()
{
    const int c = Col();
    const int r = Row();
    // A NUL shows as the import's refusal names it; a cell would end at it.
    m_grid.SetCell(c + 1, r + 1, QString(Text).replace(QChar(0), QLatin1String("\\0")));
    m_grid.SetCell(0, r + 1, QString::number(r + 1));
    m_grid.SetCell(c + 1, 0, QString::number(c + 1));
    return r < 100;
}

void FillSourcePreview(const MxTextImportWizardProvider& settings, TTextGrid& grid)
{
    grid.Clear();
    QByteArray text;
    try {
        text = ReadTextImportSource(settings, 101);
    } catch (const MxException&) {
        return;
    }
    MxGridSpooler spooler(DelimiterBytes(settings.GetDelimiter()), text, grid);
    spooler.Spool(-1, -1);
}

// --- TextToTableImportHelper -------------------------------------------------------------

// The lines of a flat source, read a block at a time.  Tokens follow the
// rules of MxTextSpooler, which reads the source preview: the delimiter
// ends a token and a line feed the line; carriage returns and quotes are
// dropped; at the end of the source a last token counts when it is not
// empty.
class TextToTableImportHelper::LineReader
{
public:
    LineReader(std::unique_ptr<QIODevice> device, const QByteArray& delimiters)
        : m_device(std::move(device))
    {
        for (int ch = 0; ch < 256; ++ch)
            m_class[ch] = MxTextSpooler::IsDroppedTextChar(static_cast<char>(ch)) ? kDropped : kPlain;
        for (const char d : delimiters)
            m_class[static_cast<unsigned char>(d)] = kDelimiter;
        m_class[static_cast<unsigned char>('\n')] = kLineEnd;
        m_class[0] = kNul;
    }

    // The tokens of the next line; false when the source has no more.
    bool ReadLine()
    {
        m_line.clear();
        m_ends.clear();
        m_hasNul = false;
        m_lineStart = m_pos;
        m_carried.clear();
        for (;;) {
            if (m_pos >= m_block.size() && !Fill()) {
                const size_t tokenStart = m_ends.empty() ? 0 : m_ends.back();
                if (m_line.size() > tokenStart)
                    m_ends.push_back(m_line.size());
                return !m_ends.empty();
            }
            const char* bytes = m_block.constData();
            const qsizetype size = m_block.size();
            while (m_pos < size) {
                // The plain characters up to the next one that counts go in
                // as one piece.
                qsizetype run = m_pos;
                while (run < size && m_class[static_cast<unsigned char>(bytes[run])] == kPlain)
                    ++run;
                m_line.append(bytes + m_pos, static_cast<size_t>(run - m_pos));
                m_pos = run;
                if (run == size)
                    break;
                // A delimiter ends a run most often, a line end once a line.
                const std::uint8_t kind = m_class[static_cast<unsigned char>(bytes[m_pos++])];
                if (kind == kDelimiter) {
                    m_ends.push_back(m_line.size());
                } else if (kind == kLineEnd) {
                    m_ends.push_back(m_line.size());
                    return true;
                } else if (kind == kNul) {
                    m_hasNul = true;
                    m_line.push_back('\0');
                }
            }
        }
    }

    // Whether the line read last holds a NUL byte.
    bool HasNul() const { return m_hasNul; }
    // The line read last as it stands in the source, with its line end.
    QByteArray RawLine() const { return m_carried + m_block.mid(m_lineStart, m_pos - m_lineStart); }

    // Whether the line read last holds nothing but blanks between its
    // delimiters.
    bool IsBlank() const { return m_line.find_first_not_of(" \t") == std::string::npos; }

    // Whether nothing follows the line read last.
    bool AtEnd() { return m_pos >= m_block.size() && !Fill(); }
    int TokenCount() const { return static_cast<int>(m_ends.size()); }
    QByteArrayView Token(int i) const
    {
        const size_t first = i == 0 ? 0 : m_ends[static_cast<size_t>(i) - 1];
        return QByteArrayView(m_line.data() + first, static_cast<qsizetype>(m_ends[static_cast<size_t>(i)] - first));
    }

private:
    bool Fill()
    {
        if (!m_device)
            return false;
        // A line that goes on in the next block keeps its start for RawLine.
        m_carried += m_block.mid(m_lineStart);
        m_lineStart = 0;
        m_block = ReadBlock(*m_device);
        m_pos = 0;
        if (m_block.isEmpty())
            m_device.reset();
        return !m_block.isEmpty();
    }

    std::unique_ptr<QIODevice> m_device;
    // What each byte is to a line: a plain character, a delimiter, the line
    // feed, a character that is dropped, or a NUL (kept, and marking the
    // line).
    enum : std::uint8_t { kPlain, kDelimiter, kLineEnd, kDropped, kNul };
    std::uint8_t m_class[256] = {};
    QByteArray m_block;
    qsizetype m_pos = 0;
    // Where the line read last begins in the block, and its bytes in the
    // blocks before.
    qsizetype m_lineStart = 0;
    QByteArray m_carried;
    bool m_hasNul = false;
    // The line's bytes without the dropped ones, and where each token ends.
    std::string m_line;
    std::vector<size_t> m_ends;
};

TextToTableImportHelper::TextToTableImportHelper(MxTextImportWizardProvider& settings)
    : TableImportHelper(settings.GetUseClipboard() ? QString() : settings.GetFileName(),
                        settings.GetTableImport(), *settings.GetTable()),
      m_provider(settings)
{
    // Opened now, so that a missing file stops the import before it starts;
    // it serves the first reader.
    m_firstDevice = OpenTextImportSource(settings);
    Init([this]() -> std::unique_ptr<QIODevice> {
        if (m_firstDevice)
            return std::move(m_firstDevice);
        return OpenTextImportSource(m_provider);
    });
}

TextToTableImportHelper::TextToTableImportHelper(MxTextImportWizardProvider& settings,
                                                 const QByteArray& text)
    : TableImportHelper(settings.GetUseClipboard() ? QString() : settings.GetFileName(),
                        settings.GetTableImport(), *settings.GetTable()),
      m_provider(settings)
{
    Init([text]() -> std::unique_ptr<QIODevice> {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(text);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    });
}

TextToTableImportHelper::~TextToTableImportHelper() = default;

void TextToTableImportHelper::Init(std::function<std::unique_ptr<QIODevice>()> open)
{
    // The log names the file the settings hold, also for clipboard text.
    m_fileName = m_provider.GetFileName();
    m_open = std::move(open);
    const QChar sep = m_provider.GetDateSep();
    m_dateFormat = DateOrderFormat(m_provider.GetDateFormat(), sep);
    m_dateTextFormat = DateTextFormatOf(m_dateFormat, sep);
    for (int order = 0; order < kDateOrders; ++order)
        m_orderFormats[order] = DateOrderFormat(order, sep);
    // Which field each source column (or cross-table part) feeds, looked up
    // once: a field left out of the import is never read, even when it
    // still names a source column.
    const QList<FieldMapEntry>& map = m_provider.GetFieldMap();
    const auto includedFieldOf = [&map](int code) {
        for (qsizetype i = 0; i < map.size(); ++i) {
            if (map.at(i).MapCode == code)
                return map.at(i).Included ? static_cast<int>(i) + 2 : 0;
        }
        return 0;
    };
    const QByteArray delimiters = DelimiterBytes(m_provider.GetDelimiter());
    if (m_provider.GetSourceFormat() == TTextSourceFormat::Aggregated) {
        QByteArray text;
        const std::unique_ptr<QIODevice> device = m_open();
        for (QByteArray block = ReadBlock(*device); !block.isEmpty(); block = ReadBlock(*device))
            text += block;
        m_crossText = text;
        m_cross = std::make_unique<MxAggregatedSpooler>(delimiters, text, m_provider.GetIncludeZeros());
        m_cross->Spool(-1, -1);
        for (int code = 1; code <= 3; ++code)
            m_crossFields[code] = includedFieldOf(code);
        // Empty lines between the rows give no cell; the closing box counts
        // them as a flat source's.
        for (int row = 1; row <= m_cross->RowLabels().size(); ++row) {
            bool blank = true;
            for (int col = 0; blank && col <= m_cross->ColumnLabels().size(); ++col)
                blank = m_cross->CellText(col, row).trimmed().isEmpty();
            m_crossEmptyLines += blank ? 1 : 0;
        }
        m_atEnd = m_cross->ColumnLabels().isEmpty() || m_cross->RowLabels().isEmpty();
        return;
    }
    for (const FieldMapEntry& entry : map) {
        if (entry.MapCode >= 1 && entry.MapCode <= 65535 && entry.MapCode > static_cast<int>(m_columnFields.size()))
            m_columnFields.resize(static_cast<size_t>(entry.MapCode), 0);
    }
    for (size_t c = 0; c < m_columnFields.size(); ++c)
        m_columnFields[c] = includedFieldOf(static_cast<int>(c) + 1);
    m_lines = std::make_unique<LineReader>(m_open(), delimiters);
    m_skipped = std::max(0, m_settings.SourceRange.From - 1);
    for (int i = 0; i < m_skipped; ++i) {
        if (!m_lines->ReadLine()) {
            m_atEnd = true;
            break;
        }
    }
    if (!m_atEnd && m_lines->AtEnd())
        m_atEnd = true;
}

bool TextToTableImportHelper::AtSourceEnd()
{
    return m_atEnd;
}

int TextToTableImportHelper::GetSourceCount()
{
    if (m_cross)
        return m_cross->DataCells();
    if (m_lineCount < 0) {
        // Counted in a pass of its own: the reader holds one block only.
        qint64 lines = 0;
        char last = '\n';
        const std::unique_ptr<QIODevice> device = m_open();
        for (QByteArray block = ReadBlock(*device); !block.isEmpty(); block = ReadBlock(*device)) {
            lines += block.count('\n');
            last = block.back();
        }
        if (last != '\n')
            ++lines;
        m_lineCount = static_cast<int>(std::min<qint64>(lines, std::numeric_limits<int>::max()));
    }
    return std::max(0, m_lineCount - m_skipped);
}

QVariant TextToTableImportHelper::ConvertText(int fieldNo, QStringView text) const
{
    if (text.isEmpty())
        return QVariant();
    const TFieldDef& def = Dataset().FieldDef(fieldNo);
    switch (def.DataType) {
    case ftString:
        if (SingleByteLength(text) > std::max(0, def.Size))
            throw EConvertError(TextTooLongText(text, def));
        return text.toString();
    case ftFloat:
    case ftCurrency: {
        double value = 0;
        if (!TryStrToFloatSep(text.trimmed(), value, m_provider.GetDecimalSep()))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return value;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord: {
        double value = 0;
        if (!TryStrToFloatSep(text.trimmed(), value, m_provider.GetDecimalSep()))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        // Stored in the field's unit as a whole number: a fraction would be
        // rounded away, so it is refused like any other non-integer.
        const double conversion = StoreOf(fieldNo).Conversion;
        const double stored = conversion == 0.0 ? 0.0 : value / conversion;
        if (!std::isfinite(stored) ||
            std::fabs(stored - std::round(stored)) > 1e-9 * std::max(1.0, std::fabs(stored)))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        // Out of the field's range: the store's own refusal.
        std::uint8_t slot[8] = {};
        SetSlotFloat(def, slot, stored);
        return value;
    }
    case ftDate:
    case ftDateTime: {
        DateTimeValue date = 0;
        if (!TryStrToDateFormat(text, date, m_dateFormat, m_provider.GetDateSep()))
            RaiseNoDate(text);
        return DateOfValue(date);
    }
    case ftTime: {
        DateTimeValue time = 0;
        if (!TryStrToTime(text.trimmed(), time))
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
        return TimeOfValue(time);
    }
    case ftBoolean:
        if (text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    default: return text.toString();
    }
}

QVariant TextToTableImportHelper::ConvertBytes(int fieldNo, QByteArrayView bytes) const
{
    if (bytes.isEmpty())
        return QVariant();
    // Numbers, dates and times are short ASCII: read without building a
    // string on the heap.
    constexpr qsizetype kShort = 64;
    if (bytes.size() <= kShort && Dataset().FieldDef(fieldNo).DataType != ftString) {
        char16_t wide[kShort];
        bool ascii = true;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            ascii = ascii && c < 0x80;
            wide[i] = c;
        }
        if (ascii)
            return ConvertText(fieldNo, QStringView(wide, bytes.size()));
    }
    return ConvertText(fieldNo, DecodeTokenBytes(bytes));
}

void TextToTableImportHelper::RaiseNoDate(QStringView text) const
{
    // A month-first file read day-first stores every date whose day is 12
    // or less with day and month swapped: the others, refused, tell the
    // user which order the file is in before anything is stored.
    static const char* const kOrderNames[kDateOrders] = {"MDY", "DMY", "YMD"};
    const int chosen = m_provider.GetDateFormat();
    for (int order = 0; order < kDateOrders; ++order) {
        DateTimeValue date = 0;
        if (order == chosen || chosen < 0 || chosen >= kDateOrders ||
            !TryStrToDateFormat(text, date, m_orderFormats[order], m_provider.GetDateSep()))
            continue;
        ++m_orderRefusals;
        throw EConvertError(QStringLiteral("'%1' is no date in the order %2; it reads in the order %3")
                                .arg(text, QLatin1String(kOrderNames[chosen]), QLatin1String(kOrderNames[order])));
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

QVariant TextToTableImportHelper::ConvertDefault(int fieldNo, const QString& text) const
{
    // The source's date order would read the "06/01/2008" of a month-first
    // desktop, typed as 1 June, as 6 January in a day-first file.
    const LocaleSettings& locale = LocaleSettings::current();
    switch (Dataset().FieldDef(fieldNo).DataType) {
    case ftDate:
    case ftDateTime: {
        if (text.trimmed().isEmpty())
            return QVariant();
        DateTimeValue date = 0;
        if (!TryStrToDate(text.trimmed(), date))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        return DateOfValue(date);
    }
    case ftFloat:
    case ftCurrency:
    case ftSmallint:
    case ftInteger:
    case ftWord: {
        // The cell takes the desktop's decimal separator; a default kept
        // from an earlier import may hold the source's.
        QString number = text;
        number.replace(locale.decimalSeparator, m_provider.GetDecimalSep());
        return ConvertText(fieldNo, number);
    }
    default: return ConvertText(fieldNo, text);
    }
}

void TextToTableImportHelper::ConvertEntryDefaults()
{
    if (m_entryDefaultsDone)
        return;
    m_entryDefaultsDone = true;
    const QList<FieldMapEntry>& map = m_provider.GetFieldMap();
    m_entryDefaults.assign(map.size(), QVariant());
    m_entryErrors.assign(map.size(), QString());
    for (qsizetype entry = 0; entry < map.size(); ++entry) {
        const int fieldNo = static_cast<int>(entry) + 2;
        if (!map.at(entry).Included || fieldNo > Dataset().FieldCount())
            continue;
        try {
            m_entryDefaults[static_cast<size_t>(entry)] = ConvertDefault(fieldNo, map.at(entry).DefaultValue);
        } catch (const EConvertError& e) {
            m_entryErrors[static_cast<size_t>(entry)] = QString::fromUtf8(e.what());
        }
    }
}

namespace {

// A refusal of the source line (1 = the first).
[[noreturn]] void RaiseAtLine(int line, const EConvertError& e)
{
    throw EConvertError(QStringLiteral("Line %1: %2").arg(line).arg(QString::fromUtf8(e.what())));
}

// A source line holding a NUL byte: no value of it is taken, as a text
// would be stored up to the NUL and end there; the line is shown whole,
// the NUL as "\0".
[[noreturn]] void RaiseNulLine(int line, QByteArray raw)
{
    while (raw.endsWith('\n') || raw.endsWith('\r'))
        raw.chop(1);
    QString shown = DecodeTokenBytes(raw);
    shown.replace(QChar(0), QLatin1String("\\0"));
    throw EConvertError(
        QStringLiteral("Line %1: the line holds a NUL character (shown as \\0): %2").arg(line).arg(shown));
}

}  // namespace

bool TextToTableImportHelper::ReadFlatLine(int& line)
{
    line = m_skipped + m_recordCount;
    if (!m_lines->ReadLine()) {
        m_atEnd = true;
        return false;
    }
    if (m_lines->AtEnd())
        m_atEnd = true;
    m_sourceLine = line;
    if (m_lines->HasNul())
        RaiseNulLine(line, m_lines->RawLine());
    if (m_lines->IsBlank()) {
        SkipEmptyLine();
        return false;
    }
    return true;
}

bool TextToTableImportHelper::ReadFlat(TImportValues& values)
{
    int line = 0;
    if (!ReadFlatLine(line))
        return false;
    try {
        const int tokens = std::min(m_lines->TokenCount(), static_cast<int>(m_columnFields.size()));
        for (int c = 0; c < tokens; ++c) {
            const int field = m_columnFields[static_cast<size_t>(c)];
            if (field > 0 && field - 1 < values.size())
                values[field - 1] = ConvertBytes(field, m_lines->Token(c));
        }
    } catch (const EConvertError& e) {
        RaiseAtLine(line, e);
    }
    return true;
}

bool TextToTableImportHelper::ReadCell(TImportValues& values)
{
    const int col = m_cellCol;
    const int row = m_cellRow;
    // Down the column, then to the first row of the next one.
    if (++m_cellRow > m_cross->RowLabels().size()) {
        m_cellRow = 1;
        if (++m_cellCol > m_cross->ColumnLabels().size()) {
            m_atEnd = true;
            for (int i = 0; i < m_crossEmptyLines; ++i)
                SkipEmptyLine();
        }
    }
    m_sourceLine = row + 1;
    const QString cell = m_cross->CellText(col, row);
    if (cell.isEmpty() || (cell == QStringLiteral("0") && !m_cross->IncludeZeros()))
        return false;
    const QString texts[] = {QString(), m_cross->CellText(0, row), m_cross->CellText(col, 0), cell};
    // The line of each token: the column label's is the first.
    const int lines[] = {0, row + 1, 1, row + 1};
    for (int code = 1; code <= 3; ++code) {
        if (texts[code].contains(QChar(0)))
            RaiseNulLine(lines[code], m_crossText.split('\n').value(lines[code] - 1));
    }
    for (int code = 1; code <= 3; ++code) {
        const int field = m_crossFields[code];
        if (field > 0 && field - 1 < values.size()) {
            try {
                values[field - 1] = ConvertText(field, texts[code]);
            } catch (const EConvertError& e) {
                RaiseAtLine(lines[code], e);
            }
        }
    }
    return true;
}

bool TextToTableImportHelper::DirectLaneOpen()
{
    if (m_directLane < 0) {
        const int mode = m_settings.Mode;
        bool open = On(FastRoute::ImportDirectReading) && WritesTheTable() && !m_cross &&
                    m_provider.GetDecimalSep().unicode() < 0x80 &&
                    (mode == TTableImport::ReplaceAll || mode == TTableImport::Insert ||
                     mode == TTableImport::Append ||
                     (mode == TTableImport::Overwrite && On(FastRoute::ImportOverwriteRewrite)));
        // A default that is no value of its field refuses every record: the
        // plain route says so.
        const QList<FieldMapEntry>& map = m_provider.GetFieldMap();
        for (size_t entry = 0; open && entry < m_entryErrors.size(); ++entry)
            open = !map.at(static_cast<qsizetype>(entry)).Included || m_entryErrors[entry].isEmpty();
        const int fields = Dataset().FieldCount();
        for (int f = 2; open && f <= fields; ++f) {
            try {
                if (!Dataset().FieldDef(f).InternalCalc && !StoreOf(f).Calculated)
                    DefaultOf(f);
            } catch (const EConvertError&) {
                open = false;
            }
        }
        m_directLane = open ? 1 : 0;
        m_direct.assign(static_cast<size_t>(fields) + 1, TDirectValue{});
        size_t scratch = 8;
        for (int f = 2; f <= fields; ++f)
            scratch = std::max(scratch, static_cast<size_t>(std::max({Dataset().FieldDef(f).DataSize,
                                                                       Dataset().FieldDef(f).Size + 1, 0})));
        m_directScratch.assign(scratch, 0);
        m_directDecimalSep = static_cast<char>(m_provider.GetDecimalSep().unicode());
        for (int f = 2; f <= fields; ++f) {
            TDirectValue& field = m_direct[static_cast<size_t>(f)];
            field.def = &Dataset().FieldDef(f);
            field.conversion = StoreOf(f).Conversion;
            field.written = !field.def->InternalCalc;
            field.calculated = StoreOf(f).Calculated;
            const size_t entry = static_cast<size_t>(f) - 2;
            field.included = entry < m_entryDefaults.size() && map.at(static_cast<qsizetype>(entry)).Included;
        }
    }
    return m_directLane == 1;
}

namespace {

// A token of at most 15 digits with an optional sign and decimal
// separator ("12", "-3", "10.5"): its digits as a whole number, how many
// follow the separator (-1 without one), and the value the full reading
// gives, worked out as the whole number over a power of ten, both exact,
// in one correctly rounded division.
struct ShortDecimal
{
    std::int64_t whole = 0;
    int decimals = -1;
    bool negative = false;
    double value = 0;
};

// False for any other token: the full reading takes it.
bool ReadShortDecimal(QByteArrayView bytes, char separator, ShortDecimal& number)
{
    static constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    number = ShortDecimal{};
    number.negative = n > 0 && bytes[0] == '-';
    if (number.negative || (n > 0 && bytes[0] == '+'))
        ++i;
    int digits = 0;
    for (; i < n; ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            number.whole = number.whole * 10 + (c - '0');
            number.decimals += number.decimals >= 0 ? 1 : 0;
        } else if (c == separator && number.decimals < 0) {
            number.decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    // A division by 1 changes no bit: whole numbers skip it.
    const auto whole = static_cast<double>(number.whole);
    const double value = number.decimals > 0 ? whole / kPowersOfTen[number.decimals] : whole;
    number.value = number.negative ? -value : value;
    return true;
}

// Stores a short decimal as SetSlotFloat would, for a field whose column
// shows the field's own unit: a double as it is, a whole number of an
// integer field when in its range.  False where SetSlotFloat's own way is
// needed (another width, a fraction, out of range).
bool StoreShortDecimal(const TFieldDef& def, const ShortDecimal& number, std::uint8_t* slot)
{
    switch (def.DataType) {
    case ftFloat:
    case ftCurrency:
        if (def.DataSize != static_cast<int>(sizeof(double)))
            return false;
        qToLittleEndian<double>(number.value, slot);
        return true;
    case ftSmallint:
    case ftInteger:
    case ftWord: {
        if (number.decimals > 0)
            return false;
        const std::int64_t v = number.negative ? -number.whole : number.whole;
        if (def.DataType == ftSmallint && v >= -32768 && v <= 32767 && def.DataSize == 2)
            qToLittleEndian<std::int16_t>(static_cast<std::int16_t>(v), slot);
        else if (def.DataType == ftWord && v >= 0 && v <= 65535 && def.DataSize == 2)
            qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(v), slot);
        else if (def.DataType == ftInteger && v >= std::numeric_limits<std::int32_t>::min() &&
                 v <= std::numeric_limits<std::int32_t>::max() && def.DataSize == 4)
            qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(v), slot);
        else
            return false;
        return true;
    }
    default: return false;
    }
}

// Whether bytes are word in any letter case (word in lower case ASCII).
bool IsAsciiWord(QByteArrayView bytes, QByteArrayView word)
{
    if (bytes.size() != word.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if ((bytes[i] | 0x20) != word[i])
            return false;
    }
    return true;
}

}  // namespace

void TextToTableImportHelper::ConvertDirect(int fieldNo, QByteArrayView bytes, TDirectValue& into,
                                            std::uint8_t* slot)
{
    into.round = m_directRound;
    into.stored = true;
    const TFieldDef& def = *into.def;
    const int type = def.DataType;
    // What ConvertText and SetFieldValue together store, for the plain
    // tokens: a number with nothing the trimming would cut, a text of
    // ASCII characters that fits, a date of ASCII characters, "True" or
    // "False" in any letter case.  Anything else takes the plain route.
    if (bytes.isEmpty()) {
    } else if (type == ftString) {
        bool ascii = bytes.size() <= std::max(0, def.Size);
        for (qsizetype i = 0; ascii && i < bytes.size(); ++i)
            ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
        if (ascii) {
            std::memset(slot, 0, static_cast<size_t>(def.DataSize));
            std::memcpy(slot, bytes.data(), static_cast<size_t>(bytes.size()));
            return;
        }
    } else if (ShortDecimal shortNumber; IsNumericFieldType(type) &&
                                         static_cast<unsigned char>(bytes.front()) > ' ' &&
                                         static_cast<unsigned char>(bytes.back()) > ' ' &&
                                         ReadShortDecimal(bytes, m_directDecimalSep, shortNumber) &&
                                         into.conversion == 1.0 && StoreShortDecimal(def, shortNumber, slot)) {
        return;
    } else if (double number = 0;
               IsNumericFieldType(type) && static_cast<unsigned char>(bytes.front()) > ' ' &&
               static_cast<unsigned char>(bytes.back()) > ' ' &&
               TryStrToFloatSep(bytes, number, m_provider.GetDecimalSep())) {
        const double conversion = into.conversion;
        const double stored = conversion == 0.0 ? 0.0 : conversion == 1.0 ? number : number / conversion;
        const bool whole = type == ftFloat || type == ftCurrency ||
                           (std::isfinite(stored) &&
                            std::fabs(stored - std::round(stored)) <= 1e-9 * std::max(1.0, std::fabs(stored)));
        if (whole) {
            std::memset(slot, 0, static_cast<size_t>(def.DataSize));
            // Out of an integer field's range: the store's own refusal.
            SetSlotFloat(def, slot, stored);
            return;
        }
    } else if (DateTimeValue date = 0; type == ftDate && TryBytesToDateFormat(bytes, date, m_dateTextFormat)) {
        qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(date) + kStoredDateOf1899_12_30, slot);
        return;
    } else if (type == ftBoolean && (IsAsciiWord(bytes, "true") || IsAsciiWord(bytes, "false"))) {
        SetSlotFloat(def, slot, bytes.size() == 4 ? 1.0 : 0.0);
        return;
    }
    into.stored = false;
    into.value = ConvertBytes(fieldNo, bytes);
}

void TextToTableImportHelper::ImportDirect()
{
    int line = 0;
    if (!ReadFlatLine(line))
        return;
    if (++m_directRound == 0) {
        for (TDirectValue& value : m_direct)
            value.round = 0;
        m_directRound = 1;
    }
    const int fields = static_cast<int>(m_direct.size()) - 1;
    // Each token's stored bytes go straight into the record; a refused line
    // leaves bytes there that the next record writes over, as it writes
    // every field it does not calculate.
    BeginRecord();
    std::uint8_t* record = RecordBytes();
    // A record the table holds keeps the fields the source does not import.
    const bool existing = !WritingNewRecord();
    try {
        const int tokens = std::min(m_lines->TokenCount(), static_cast<int>(m_columnFields.size()));
        for (int c = 0; c < tokens; ++c) {
            const int field = m_columnFields[static_cast<size_t>(c)];
            if (field <= 0 || field > fields)
                continue;
            TDirectValue& value = m_direct[static_cast<size_t>(field)];
            std::uint8_t* slot = value.written && !value.calculated ? record + value.def->Offset
                                                                    : m_directScratch.data();
            ConvertDirect(field, m_lines->Token(c), value, slot);
        }
    } catch (const EConvertError& e) {
        DropRecord();
        RaiseAtLine(line, e);
    }
    for (int f = 2; f <= fields; ++f) {
        const TDirectValue& field = m_direct[static_cast<size_t>(f)];
        if (!field.written)
            continue;
        if (field.round != m_directRound) {
            // No token: the entry's default when the field is imported,
            // else the column's.
            if (existing && !field.included)
                continue;
            TableImportHelper::SetFieldValue(f - 1, field.included ? m_entryDefaults[static_cast<size_t>(f) - 2]
                                                                   : QVariant());
        } else if (!field.stored) {
            TableImportHelper::SetFieldValue(f - 1, field.value);
        }
    }
    EndRecord();
}

void TextToTableImportHelper::ImportRecord(TImportValues& values)
{
    if (m_atEnd)
        return;
    // The starting values: an included field its default, any other the
    // column's default, or in Overwrite the text of the record written over.
    ConvertEntryDefaults();
    // A new record of a flat source is converted straight into the record,
    // and so is one Overwrite writes over in its one pass.
    if (DirectLaneOpen() && (!CursorOnExistingRecord() || On(FastRoute::ImportOverwriteRewrite))) {
        CountRoute(FastRoute::ImportDirectReading);
        ImportDirect();
        return;
    }
    const QStringList existing = m_settings.Mode == TTableImport::Overwrite ? ExistingRecordTexts()
                                                                            : QStringList();
    values[0] = -1;
    // A default that is no value of its field refuses every record; each is
    // refused once its line is read, so that the next record reads the next
    // line (refused before, the import read the first line without end).
    QString refusal;
    for (int i = 1; i < values.size(); ++i) {
        const size_t entry = static_cast<size_t>(i) - 1;
        if (entry < m_entryDefaults.size() && m_provider.GetFieldMap().at(static_cast<qsizetype>(entry)).Included) {
            if (refusal.isEmpty())
                refusal = m_entryErrors[entry];
            values[i] = m_entryDefaults[entry];
        } else if (!existing.isEmpty()) {
            values[i] = existing.value(i);
        } else {
            values[i] = QVariant();
        }
    }
    const bool read = m_cross ? ReadCell(values) : ReadFlat(values);
    if (read && !refusal.isEmpty())
        RaiseAtLine(SourceLine(), EConvertError(refusal));
    if (!read)
        return;
    try {
        WriteRecord(values);
    } catch (const EConvertError& e) {
        // A column's default that is no value of its field.
        RaiseAtLine(SourceLine(), e);
    }
}

void TextToTableImportHelper::SetFieldValue(int fieldIndex, const QVariant& value)
{
    const int entry = fieldIndex - 1;
    const QList<FieldMapEntry>& map = m_provider.GetFieldMap();
    const bool included = entry >= 0 && entry < map.size() && map.at(entry).Included;
    if (included || WritingNewRecord())
        TableImportHelper::SetFieldValue(fieldIndex, value);
}

void TextToTableImportHelper::WriteRecord(TImportValues& values)
{
    PlaceRecord(values);
}

// --- TextToGridImportHelper ------------------------------------------------------------------

TextToGridImportHelper::TextToGridImportHelper(MxTextImportWizardProvider& settings, int lineCount,
                                               TTextGrid& grid)
    : TextToTableImportHelper(settings), m_lineCountLimit(lineCount), m_grid(grid)
{
    Headings();
}

TextToGridImportHelper::TextToGridImportHelper(MxTextImportWizardProvider& settings,
                                               const QByteArray& text, int lineCount, TTextGrid& grid)
    : TextToTableImportHelper(settings, text), m_lineCountLimit(lineCount), m_grid(grid)
{
    Headings();
}

void TextToGridImportHelper::Headings()
{
    m_grid.Clear();
    m_grid.SetCell(0, 0, QStringLiteral("Line"));
    for (int f = 2; f <= m_table.GetColumnCount(); ++f) {
        IMxDBColumn* column = m_table.GetColumnByFieldNo(f);
        m_grid.SetCell(f - 1, 0, column ? NodeCaptionOf(column) : QString());
    }
}

void TextToGridImportHelper::RunImport(bool)
{
    const qint64 start = m_settings.Mode == TTableImport::Overwrite ? m_settings.AtRecord
                                                                    : Dataset().RecordCount();
    BeginWalk(start);
    try {
        m_recordCount = 0;
        // A record that does not convert is left out of the preview; the
        // page says why.
        while (!AtSourceEnd()) {
            const int orderRefusals = m_orderRefusals;
            const std::optional<QString> refusal = ImportNextRecord();
            if (!refusal)
                continue;
            if (m_refusals++ == 0)
                m_firstRefusal = *refusal;
            if (m_orderRefusals != orderRefusals && m_firstOrderRefusal.isEmpty())
                m_firstOrderRefusal = *refusal;
        }
    } catch (...) {
        EndWalk();
        throw;
    }
    EndWalk();
}

bool TextToGridImportHelper::AtSourceEnd()
{
    return TextToTableImportHelper::AtSourceEnd() || m_recordCount >= m_lineCountLimit;
}

QString TextToGridImportHelper::RefusalText() const
{
    if (m_refusals == 0)
        return QString();
    QString text = QStringLiteral("%1 of %2 records read are refused and will not be imported: %3")
                       .arg(m_refusals)
                       .arg(m_recordCount)
                       .arg(m_firstRefusal);
    if (!m_firstOrderRefusal.isEmpty() && m_firstOrderRefusal != m_firstRefusal)
        text += QLatin1Char('\n') + m_firstOrderRefusal;
    return text;
}

void TextToGridImportHelper::WriteRecord(TImportValues& values)
{
    // Every text first: a record refused shows no row.
    QStringList texts;
    for (int i = 1; i < values.size(); ++i)
        texts << ValueText(i + 1, values.at(i));
    const int row = m_grid.RowCount();
    m_grid.SetCell(0, row, QString::number(SourceLine()));
    for (int i = 1; i < values.size(); ++i)
        m_grid.SetCell(i, row, texts.at(i - 1));
}
