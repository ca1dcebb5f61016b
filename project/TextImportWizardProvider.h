#pragma once

#include <functional>

#include <QList>
#include <QStringList>
#include <QString>

#include "core/nodes/VisibleNode.h"
#include "core/text/FieldMapEntry.h"
#include "core/nodes/WizardProcess.h"
#include "project/TableImport.h"

class MxDBTable;
class XmlElement;

enum class TTextSourceFormat : int { Flat = 0, Aggregated = 1 };

// The text import settings of one table, kept with the table as its
// "TextImport" element, and the four steps of the import wizard over them.
// Entry i of the field map belongs to field i + 2.
//
//     provider.SetTable(&table);       // the field map follows the columns
//     provider.Open(element);          // a saved import's choices
//     RunWizard(provider, provider);   // the steps (ui), then Execute
class MxTextImportWizardProvider : public IKIVFrameProvider, public IWizardProcess
{
public:
    MxTextImportWizardProvider();

    MxDBTable* GetTable() const { return m_table; }
    QString GetFileName() const { return m_fileName; }
    bool GetUseClipboard() const { return m_useClipboard; }
    TTextSourceFormat GetSourceFormat() const { return m_sourceFormat; }
    QChar GetDelimiter() const { return m_delimiter; }
    QChar GetDateSep() const { return m_dateSep; }
    QChar GetDecimalSep() const { return m_decimalSep; }
    bool GetHasHeaderRow() const { return m_hasHeaderRow; }
    int GetDateFormat() const { return m_dateFormat; }
    QList<FieldMapEntry>& GetFieldMap() { return m_fieldMap; }
    const QList<FieldMapEntry>& GetFieldMap() const { return m_fieldMap; }
    bool GetIncludeZeros() const { return m_includeZeros; }
    TTableImport& GetTableImport() { return m_tableImport; }
    void SetFileName(const QString& name) { m_fileName = name; }
    void SetUseClipboard(bool value) { m_useClipboard = value; }
    void SetSourceFormat(TTextSourceFormat format) { m_sourceFormat = format; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    void SetDateSep(QChar c) { m_dateSep = c; }
    void SetDecimalSep(QChar c) { m_decimalSep = c; }
    void SetHasHeaderRow(bool value) { m_hasHeaderRow = value; }
    void SetDateFormat(int order) { m_dateFormat = order; }
    void SetIncludeZeros(bool value) { m_includeZeros = value; }
    // The field number (entry index + 2) of the first entry with that map
    // code; -1 when none.
    int FieldMapIndexOf(int mapCode) const;
    // The first time: the table and one entry per field 2..n.  Later the
    // list follows the table's fields, growing or shrinking at its end.
    void SetTable(MxDBTable* table);

    // The table's "TextImport" element (attributes and one "FieldMap<i>"
    // child per entry).  Open does nothing before SetTable.  A default
    // typed in the desktop's form is kept in one form whatever the desktop
    // (ValueTextForFile) and read back in the reader's.
    void Save(XmlElement& node) const;
    void Open(const XmlElement& node);

    // --- IKIVFrameProvider: the four steps (the ui installs the frames) -----
    int GetFrameCount() const override { return 4; }
    QString GetFrameCaption(int) const override { return QString(); }
    QString GetFrameTitle() const override;
    QWidget* CreateFrame(QWidget* parent, int index) override;
    using FrameFactory =
        std::function<QWidget*(MxTextImportWizardProvider& provider, QWidget* parent, int index)>;
    static void SetFrameFactory(FrameFactory factory);

    // --- IWizardProcess ------------------------------------------------------
    void Execute() override;
    bool ValidateStep(int step) override;
    int GetFirstFinishStep() override { return 2; }

    // Every entry's map code 0 (the source format changed).
    void ClearMapCodes();
    // The edits of the mapping step.  A typed source column (flat: its
    // number, 0 when none; cross table: "NA", "Row", "Column" or "Data")
    // clears the entry's default when not 0 and takes the code from the
    // first other entry that had it; a typed default that is not empty
    // clears the entry's source column.
    void SetEntryMapText(int entry, const QString& text);
    void SetEntryDefault(int entry, const QString& text);
    // The source column as the mapping grid shows it (flat: empty for 0;
    // cross table: the name for an included entry).
    QString EntryMapText(int entry) const;
    static const QStringList& AggregatedCodeNames();

private:
    // The field type of an entry's field; 0 while the table's data set is
    // not open.
    int EntryFieldType(int entry) const;

    MxDBTable* m_table = nullptr;
    QString m_fileName;
    bool m_useClipboard = true;
    TTextSourceFormat m_sourceFormat = TTextSourceFormat::Flat;
    QChar m_delimiter = QLatin1Char('\t');
    QChar m_dateSep = QLatin1Char('/');
    QChar m_decimalSep = QLatin1Char('.');
    bool m_hasHeaderRow = false;
    int m_dateFormat = 1;
    bool m_includeZeros = false;
    QList<FieldMapEntry> m_fieldMap;
    TTableImport m_tableImport;
};
