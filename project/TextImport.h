#pragma once

// Delimited text as the source of the table import engine: one record per
// line (flat) or one record per data cell of a cross table, each token
// converted by the source's own number and date formats, never the
// system's.  The same reading fills the wizard's previews.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QStringList>

#include "core/text/DateTime.h"
#include "core/text/TextSpooler.h"
#include "project/TableImport.h"

struct TFieldDef;

class MxTextImportWizardProvider;

// A grid of texts that grows as cells are set (the previews' contents; the
// ui shows it).
class TTextGrid
{
public:
    void SetCell(int col, int row, const QString& text);
    QString Cell(int col, int row) const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColCount() const { return m_cols; }
    void Clear();

private:
    QList<QStringList> m_rows;
    int m_cols = 0;
};

// The text source of the settings opened for reading: the clipboard's text
// as UTF-8, or the file.  A file that cannot be opened raises with the
// system's reason.
std::unique_ptr<QIODevice> OpenTextImportSource(const MxTextImportWizardProvider& settings);
// The source's bytes, all of them (maxLines < 0) or the first maxLines
// lines and the start of the next; a read error raises with the system's
// reason.
QByteArray ReadTextImportSource(const MxTextImportWizardProvider& settings, int maxLines = -1);

// A cross table read whole: the column labels (row 0 from column 1), the
// row labels (column 0 from row 1), every cell, and the number of data
// cells (non-empty, and not "0" unless zeros are included).
class MxAggregatedSpooler : public MxTextSpooler
{
public:
    MxAggregatedSpooler(const QByteArray& delimiters, const QByteArray& text, bool includeZeros);
    bool HandleToken() override;

    const QStringList& ColumnLabels() const { return m_columnLabels; }
    const QStringList& RowLabels() const { return m_rowLabels; }
    int DataCells() const { return m_dataCells; }
    bool IncludeZeros() const { return m_includeZeros; }
    // The token at (col, row); empty outside the text.
    QString CellText(int col, int row) const;

private:
    bool m_includeZeros;
    QStringList m_columnLabels;
    QStringList m_rowLabels;
    QList<QStringList> m_cells;
    int m_dataCells = 0;
};

// The source preview: cell (c + 1, r + 1) holds the token at column c and
// row r, column 0 the line numbers and row 0 the column numbers; it reads
// the first 100 lines (and the first token of line 101).
class MxGridSpooler : public MxTextSpooler
{
public:
    MxGridSpooler(const QByteArray& delimiters, const QByteArray& text, TTextGrid& grid);
    bool HandleToken() override;

private:
    TTextGrid& m_grid;
};

// Fills the source preview of the settings from the source's first lines
// (nothing for a source that cannot be read).
void FillSourcePreview(const MxTextImportWizardProvider& settings, TTextGrid& grid);

// Text from the settings into their table.  A flat source is read a block
// at a time (the import holds a window of the file, not the file); a
// cross table is read whole.
class TextToTableImportHelper : public TableImportHelper
{
public:
    explicit TextToTableImportHelper(MxTextImportWizardProvider& settings);
    // With the source's bytes given.
    TextToTableImportHelper(MxTextImportWizardProvider& settings, const QByteArray& text);
    ~TextToTableImportHelper() override;

    bool AtSourceEnd() override;
    int GetSourceCount() override;
    void ImportRecord(TImportValues& values) override;
    // Only fields the field map includes, but every field of a record that
    // did not exist before.
    void SetFieldValue(int fieldIndex, const QVariant& value) override;
    virtual void WriteRecord(TImportValues& values);

    // A token as field FieldNo's value (see TableImport.h), converted once
    // by the source's formats; empty gives the invalid value (the column's
    // default).  A token that is no value of the field raises
    // EConvertError: a text longer than its field, a number that is no
    // whole number (in the field's unit) or out of range for an integer
    // field, a date the source's date format does not read.
    QVariant ConvertText(int fieldNo, QStringView text) const;
    // A default value typed for field FieldNo in the mapping step, read in
    // the form its cell shows: a date in the desktop's short date format
    // (the cell's edit mask), a number with the desktop's decimal
    // separator or the source's; raises EConvertError like ConvertText.
    QVariant ConvertDefault(int fieldNo, const QString& text) const;

protected:
    // The source line of the record read last (1 = the first line).
    int SourceLine() const { return m_sourceLine; }
    // Whether the records read go into the table (WriteRecord as it is
    // here): only then may a new record be read straight into the table's
    // record (ImportDirect).  The preview shows the values it reads.
    virtual bool WritesTheTable() const { return true; }
    // Refusals of a date that reads in another date order than the chosen.
    mutable int m_orderRefusals = 0;

    MxTextImportWizardProvider& m_provider;
    bool m_atEnd = false;

private:
    void Init(std::function<std::unique_ptr<QIODevice>()> open);
    // The same for the bytes of a token: UTF-8 when valid, else Latin-1.
    QVariant ConvertBytes(int fieldNo, QByteArrayView bytes) const;
    // Reads the next record's tokens into values; false at the end of the
    // source without a token (or a cross-table cell that writes nothing).
    // A refusal names the source line.
    bool ReadFlat(TImportValues& values);
    bool ReadCell(TImportValues& values);
    // The next line of a flat source and its number; false at the end or
    // for an empty line (counted).
    bool ReadFlatLine(int& line);

    // The direct lane: a new record of a flat source is read into the
    // record itself, a plain number, text, date or Boolean as its stored
    // bytes, without the values array (Append, Insert and Replace all into
    // the table; Overwrite also for the records it writes over).
    struct TDirectValue
    {
        // The field, read once per run.
        const TFieldDef* def = nullptr;
        double conversion = 1.0;
        bool written = false;  // not an internal calculation
        bool calculated = false;  // the column calculates it
        bool included = false;  // the field map imports it
        // What the record read last holds: the record it was read for,
        // and whether its stored bytes are in the record, else the value.
        unsigned round = 0;
        bool stored = false;
        QVariant value;
    };
    bool DirectLaneOpen();
    // Converts a token of field FieldNo; the stored bytes go to slot.
    void ConvertDirect(int fieldNo, QByteArrayView bytes, TDirectValue& into, std::uint8_t* slot);
    void ImportDirect();
    // The converted default values of the field map's entries (once).
    void ConvertEntryDefaults();
    // Refuses a date text, naming the date order it reads in when one does.
    [[noreturn]] void RaiseNoDate(QStringView text) const;

    static constexpr int kDateOrders = 3;  // MDY, DMY, YMD

    class LineReader;
    std::unique_ptr<QIODevice> m_firstDevice;
    std::function<std::unique_ptr<QIODevice>()> m_open;
    std::unique_ptr<LineReader> m_lines;
    std::unique_ptr<MxAggregatedSpooler> m_cross;
    // The cross table's text, for the lines a refusal shows whole.
    QByteArray m_crossText;
    // Field number per source column (index c for column c + 1), 0 none.
    std::vector<int> m_columnFields;
    std::vector<QVariant> m_entryDefaults;
    std::vector<QString> m_entryErrors;
    bool m_entryDefaultsDone = false;
    QString m_dateFormat;
    QString m_orderFormats[kDateOrders];
    // Field number per cross-table part (index 1 row label, 2 column
    // label, 3 data), 0 none.
    int m_crossFields[4] = {};
    int m_crossEmptyLines = 0;
    int m_sourceLine = 0;
    int m_lineCount = -1;
    int m_skipped = 0;
    int m_cellCol = 1;
    int m_cellRow = 1;
    // The direct lane's fields by field number, the record it reads, and
    // whether it is open (-1 not decided yet, 0 closed, 1 open).
    std::vector<TDirectValue> m_direct;
    // Where the tokens of fields the record does not take from them
    // (calculated or internal) are converted, to be refused or dropped.
    std::vector<std::uint8_t> m_directScratch;
    DateTextFormat m_dateTextFormat;
    char m_directDecimalSep = '.';
    unsigned m_directRound = 0;
    int m_directLane = -1;
};

// The preview of what will be stored: the records go to a grid instead of
// the table.  Column 0 is "Line", the source line of each record, then
// one column per field 2..n.
class TextToGridImportHelper : public TextToTableImportHelper
{
public:
    TextToGridImportHelper(MxTextImportWizardProvider& settings, int lineCount, TTextGrid& grid);
    TextToGridImportHelper(MxTextImportWizardProvider& settings, const QByteArray& text,
                           int lineCount, TTextGrid& grid);

    void RunImport(bool showSummary) override;
    bool AtSourceEnd() override;
    void WriteRecord(TImportValues& values) override;
    bool WritesTheTable() const override { return false; }
    // Why lines of the preview are left out: how many, the first refusal
    // and the first that names another date order; empty when none is.
    QString RefusalText() const;

private:
    void Headings();

    int m_refusals = 0;
    QString m_firstRefusal;
    QString m_firstOrderRefusal;

    int m_lineCountLimit;
    TTextGrid& m_grid;
};
