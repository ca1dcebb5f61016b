#include "project/TextImport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "core/base/LocaleSettings.h"
#include "core/files/FileUtils.h"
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

QByteArray ReadTextImportSource(const MxTextImportWizardProvider& settings)
{
    if (settings.GetUseClipboard()) {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return app->clipboard()->text().toUtf8();
        return QByteArray();
    }
    QFile file(settings.GetFileName());
    if (!file.open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(settings.GetFileName()),
                                   FileErrorReason(file)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw MxException(QStringLiteral("Cannot read file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(settings.GetFileName()),
                                   FileErrorReason(file)));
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

// Lines of the text: a last line without a line feed counts too.
int CountLines(const QByteArray& text)
{
    if (text.isEmpty())
        return 0;
    int lines = static_cast<int>(text.count('\n'));
    if (!text.endsWith('\n'))
        ++lines;
    return lines;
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
    m_grid.SetCell(c + 1, r + 1, Text);
    m_grid.SetCell(0, r + 1, QString::number(r + 1));
    m_grid.SetCell(c + 1, 0, QString::number(c + 1));
    return r < 100;
}

void FillSourcePreview(const MxTextImportWizardProvider& settings, TTextGrid& grid)
{
    grid.Clear();
    QByteArray text;
    try {
        text = ReadTextImportSource(settings);
    } catch (const MxException&) {
        return;
    }
    MxGridSpooler spooler(DelimiterBytes(settings.GetDelimiter()), text, grid);
    spooler.Spool(-1, -1);
}

// --- TextToTableImportHelper -------------------------------------------------------------

// The tokens of one line at a time.
class TextToTableImportHelper::LineSpooler : public MxTextSpooler
{
public:
    using MxTextSpooler::MxTextSpooler;
    bool HandleToken() override
    {
        Tokens.append({Col(), Text});
        return true;
    }
    QList<std::pair<int, QString>> Tokens;
};

TextToTableImportHelper::TextToTableImportHelper(MxTextImportWizardProvider& settings)
    : TableImportHelper(settings.GetUseClipboard() ? QString() : settings.GetFileName(),
                        settings.GetTableImport(), *settings.GetTable()),
      m_provider(settings)
{
    Init(ReadTextImportSource(settings));
}

TextToTableImportHelper::TextToTableImportHelper(MxTextImportWizardProvider& settings,
                                                 const QByteArray& text)
    : TableImportHelper(settings.GetUseClipboard() ? QString() : settings.GetFileName(),
                        settings.GetTableImport(), *settings.GetTable()),
      m_provider(settings)
{
    Init(text);
}

TextToTableImportHelper::~TextToTableImportHelper() = default;

void TextToTableImportHelper::Init(const QByteArray& text)
{
    // The log names the file the settings hold, also for clipboard text.
    m_fileName = m_provider.GetFileName();
    const QByteArray delimiters = DelimiterBytes(m_provider.GetDelimiter());
    if (m_provider.GetSourceFormat() == TTextSourceFormat::Aggregated) {
        m_cross = std::make_unique<MxAggregatedSpooler>(delimiters, text, m_provider.GetIncludeZeros());
        m_cross->Spool(-1, -1);
        m_atEnd = m_cross->ColumnLabels().isEmpty() || m_cross->RowLabels().isEmpty();
        return;
    }
    m_lines = std::make_unique<LineSpooler>(delimiters, text);
    m_lineCount = CountLines(text);
    m_skipped = std::max(0, m_settings.SourceRange.From - 1);
    m_row = m_skipped;
}

bool TextToTableImportHelper::AtSourceEnd()
{
    return m_atEnd;
}

int TextToTableImportHelper::GetSourceCount()
{
    if (m_cross)
        return m_cross->DataCells();
    return std::max(0, m_lineCount - m_skipped);
}

QString TextToTableImportHelper::ConvertText(int fieldNo, const QString& text) const
{
    if (text.isEmpty())
        return text;
    const int type = Dataset().FieldDef(fieldNo).DataType;
    if (type == ftFloat || type == ftCurrency) {
        double value = 0;
        if (!TryStrToFloatSep(text.trimmed(), value, m_provider.GetDecimalSep()))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
    }
    if (type == ftDate || type == ftDateTime) {
        DateTimeValue date = 0;
        const QChar sep = m_provider.GetDateSep();
        if (!TryStrToDateFormat(text, date, DateOrderFormat(m_provider.GetDateFormat(), sep), sep))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        return ShortDateText(date);
    }
    return text;
}

bool TextToTableImportHelper::ReadFlat(TImportValues& values)
{
    m_lines->Tokens.clear();
    const bool end = m_lines->Spool(-1, m_row);
    ++m_row;
    if (end)
        m_atEnd = true;
    if (m_lines->Tokens.isEmpty())
        return false;
    for (const auto& [col, token] : m_lines->Tokens) {
        const int field = m_provider.FieldMapIndexOf(col + 1);
        if (field > 0 && field - 1 < values.size())
            values[field - 1] = ConvertText(field, token);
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
        if (++m_cellCol > m_cross->ColumnLabels().size())
            m_atEnd = true;
    }
    const QString cell = m_cross->CellText(col, row);
    if (cell.isEmpty() || (cell == QStringLiteral("0") && !m_cross->IncludeZeros()))
        return false;
    const QString texts[] = {QString(), m_cross->CellText(0, row), m_cross->CellText(col, 0), cell};
    for (int code = 1; code <= 3; ++code) {
        const int field = m_provider.FieldMapIndexOf(code);
        if (field > 0 && field - 1 < values.size())
            values[field - 1] = ConvertText(field, texts[code]);
    }
    return true;
}

void TextToTableImportHelper::ImportRecord(TImportValues& values)
{
    if (m_atEnd)
        return;
    // The starting values: an included field its default, any other the
    // column's default, or in Overwrite the text of the record written over.
    const QList<FieldMapEntry>& map = m_provider.GetFieldMap();
    const QStringList existing = m_settings.Mode == TTableImport::Overwrite ? ExistingRecordTexts()
                                                                            : QStringList();
    values[0] = -1;
    for (int i = 1; i < values.size(); ++i) {
        const int entry = i - 1;
        const int fieldNo = i + 1;
        if (entry < map.size() && map.at(entry).Included) {
            values[i] = ConvertText(fieldNo, map.at(entry).DefaultValue);
        } else if (!existing.isEmpty()) {
            values[i] = existing.value(i);
        } else {
            IMxDBColumn* column = m_table.GetColumnByFieldNo(fieldNo);
            values[i] = column ? column->GetDefaultValue() : QString();
        }
    }
    const bool read = m_cross ? ReadCell(values) : ReadFlat(values);
    if (read)
        WriteRecord(values);
}

void TextToTableImportHelper::SetFieldText(int fieldIndex, const QString& text)
{
    const int entry = fieldIndex - 1;
    const QList<FieldMapEntry>& map = m_provider.GetFieldMap();
    const bool included = entry >= 0 && entry < map.size() && map.at(entry).Included;
    if (included || WritingNewRecord())
        TableImportHelper::SetFieldText(fieldIndex, text);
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
        // A record that does not convert is left out of the preview.
        while (!AtSourceEnd())
            ImportNextRecord();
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

void TextToGridImportHelper::WriteRecord(TImportValues& values)
{
    const int row = m_grid.RowCount();
    m_grid.SetCell(0, row, QString::number(row));
    for (int i = 1; i < values.size(); ++i)
        m_grid.SetCell(i, row, ValueText(values.at(i)));
    if (m_settings.Mode == TTableImport::Overwrite && CursorOnExistingRecord())
        StepCursor();
}
