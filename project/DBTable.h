#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>

#include "core/base/Arrays.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "project/TableDialogs.h"
#include "queries/QueryConnection.h"

class MxDBColumn;
class MxDBManager;
class MxTextImportWizardProvider;
class ITableView;
class MxTableWithQuerySpooler;
struct TColumnDefinition;
struct TSortInfo;

// One table of the database: a node under the database that binds one
// binary table file through its data set, owns the table's columns (column
// i is field i + 1; column 0 is always "Rec No"), keeps the settings of its
// view and data entry, and answers look-ups by key.  It is a query
// connection that accepts only queries on itself.
//
// Built in the factory-run creation (the virtual ResetDefaultValues,
// RefreshColumns and ResolveColumnLinks reach subclasses):
//   new:  the file is created from the schema when it does not exist;
//   read: the stored "File", else the same name in the project folder.  A
//         file found nowhere is reported once; the table keeps its columns
//         and its stored path, counts no records and refuses changes.
// Fields of the file that no column names become plain columns (reported
// once per table); only the program's leftover sort field is dropped.
class MxDBTable : public MxQueryConnection, public IMxDBTable, public IDatasetValidator
{
    Q_OBJECT
public:
    // Schema: the table's schema record (nullptr: none).  Pages: the query
    // connection's, then "File Information" and "Display".
    MxDBTable(const QString& fileName, std::optional<MxTableInfo> schema);
    ~MxDBTable() override;

    // Makes a table of the database.  XmlTag is "Data" for the Data table,
    // "Table" for every other one.  Raises what the reading raised.
    static MxDBTable* Make(MxDBManager* database, const XmlElement* node, const QString& caption,
                           const QString& xmlTag, const QString& fileName,
                           std::optional<MxTableInfo> schema);
    // The creation arguments of a table of the database (what Make passes).
    static TNodeParams NodeParams(MxDBManager* database, const XmlElement* node,
                                  const QString& caption, const QString& xmlTag);

    // --- IMxDBTable ------------------------------------------------------
    KIVBinaryDataSet* GetDataset() const override { return m_dataset; }
    AMxDBManager* GetDBManager() const override;
    QString GetFileName() const override { return m_fileName; }
    qint64 GetVisibleColumnsMask() const override { return m_visibleColumnsMask; }
    bool IsNotApplicable(int fieldNo) override;
    AMxDynamicCollection* GetColumns() override { return this; }
    IMxDBColumn* FindColumn(const QString& fieldName) const override;
    int PredefinedFieldNo(int code) override;
    IMxDBColumn* FindColumnByCaption(const QString& caption) const override;
    IMxDBColumn* GetColumnById(int id) const override;
    IMxDBColumn* GetColumnByFieldNo(int fieldNo) const override;
    IMxDBColumn* GetPredefinedColumn(int code) override;
    int GetColumnIdAt(int index) const override;
    int FieldNoOfColumnId(int id) const override;
    KIVStringList& GetSortHierarchy() override { return m_sortHierarchy; }
    IntArray& GetPredefinedFieldMap() override { return m_predefinedFieldMap; }
    int GetMarkMode() const override { return m_markMode; }
    int GetMarkFirst() const override { return m_markFirst; }
    int GetMarkLast() const override { return m_markLast; }
    qint64 GetSampleUnitMask() const override { return m_sampleUnitMask; }
    qint64 GetRecordLevelMask() const override { return m_recordLevelMask; }
    qint64 GetSampleLevelMask() const override { return m_sampleLevelMask; }
    bool HasKey() const override;
    QString GetLookupKey() const override { return m_lookupKey; }
    QString GetLookupText() const override { return m_lookupText; }
    IMxDBColumn* GetLookupColumn() const override;
    QString ForeignKeyText(IMxDBTable* table) override;
    QString KeyText(bool firstOnly) override;
    QString GetFieldFormatText(int fieldNo) override;
    bool ValidateFieldValue(int fieldNo, const QString& text, const QStringList& values,
                            QString& info, bool& accept) override;
    bool IsEmptyValue(int fieldNo, const QVariant& value) override;
    qint64 GetEntriesMask() const override { return m_entriesMask; }
    KIVStringList& GetPunchOrder() override { return m_punchOrder; }
    // A different name (exact comparison) rebinds the data set, creating
    // the file from the current field definitions when it does not exist.
    void SetFileName(const QString& name) override;
    void SetVisibleColumnsMask(qint64 mask) override;
    void SetMarkMode(int mode) override { m_markMode = mode; }
    void SetMarkFirst(int recNo) override { m_markFirst = recNo; }
    void SetMarkLast(int recNo) override { m_markLast = recNo; }
    void SetLookupKey(const QString& key) override;
    void SetLookupText(const QString& text) override;
    void SetLookupColumn(IMxDBColumn* column) override;
    void SetRecordCache(bool on) override { m_recordCache = on; }
    void SetEntriesMask(qint64 mask) override { m_entriesMask = mask; }
    void SetPunchOrder(const QStringList& list) override { m_punchOrder = list; }
    void RebuildColumnMasks() override;
    void ResolveColumnLinks() override;
    int Lookup(const QString& key, IMxDBColumn* resultColumn, QString& text) override;
    int LookupRecNo(const QString& key) override;
    int LookupByField(const QString& ignored, IMxDBColumn* resultColumn, IMxDBColumn* keyColumn,
                      QString& text) override;
    int LookupForeignKey(IMxDBTable* table, IMxDBColumn* resultColumn, QString& text) override;
    int LookupForeignRecNo(IMxDBTable* table) override;
    bool IsForeignKeyDefined(int fieldNo) override;
    void GetRelationText(int fieldNo, QString& text) override;
    IMxDBColumn* GetRelationColumn(int fieldNo) override;
    bool IsReferencing(IMxDBTable* table) const override;
    void IsValidFieldChar(int fieldNo, QChar& key) override;
    QString GetCaption() const override { return MxQueryConnection::GetCaption(); }
    int GetColumnCount() const override { return GetCount(); }
    bool IsFileMissing() const override { return m_fileMissing; }
    // Who holds the table's file when another program had it open for
    // writing as the table opened, so that the table was only read;
    // empty otherwise.
    const QString& HeldBy() const { return m_heldBy; }

    // --- virtual operations of a table -----------------------------------
    // The Data table overrides these and GetFieldFormatText,
    // ValidateFieldValue, IsEmptyValue, SetRecordCache, ResolveColumnLinks,
    // IsValidFieldChar and IsNotApplicable above; the interface calls them,
    // so its callers reach the Data table's rules too.
    // Numeric fields get the default "0", dates and times the short date of
    // 1 January of year 1.
    virtual void ResetDefaultValues();
    // The data-entry form, with MarkRedCode off meanwhile (nothing until
    // the form is installed).
    virtual void ShowDataEntry();
    // Masks, view, and the columns' field handlers.
    virtual void RefreshColumns();

    // --- commands ---------------------------------------------------------
    // In front of the ids, in this order: Find..., Import..., Sort, Delete
    // records, Goto, First, Previous, Next, Last, Append records, Insert
    // record, Insert column, Reset font, and Build keys from table while
    // another table refers to this one; the query connection's in front of
    // those.
    void GetActionIds(QList<int>& ids) override;
    // On every update first: a table with sample-unit columns whose column
    // count differs from the project's ChangedTableId stores its count and
    // resolves its columns' links again, queued, so that no box of that
    // opens inside a menu's update, and never while a project is read.
    // Then the table's commands (a command whose page is not installed
    // stays unhandled), then the query connection's.
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // Every command of the table is marked handled, so that one offered
    // twice (through the view and then its owner) runs once.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // The view that the installed factory makes; none without one.
    TView* CreateView() override;

    // The table view (installed by the ui library).
    using ViewFactory = std::function<TView*(MxDBTable& table)>;
    static void SetViewFactory(ViewFactory factory);
    // The pages and dialogs of the table's commands (TableDialogs.h).
    static TTableDialogs& Dialogs();

    // Sort: the sort page for a new request, then SortRecords on OK.
    void SortTable();
    // Sorts the request's range by its fields, records with equal keys in
    // their former order, in one rewrite of the table file; the current
    // record becomes 1, or the one before the range.  A failure leaves the
    // table file as it was, puts the layout and status back and passes on.
    void SortRecords(const TSortInfo& request);
    // Insert column: a new column through the add-column page; on OK every
    // query on the table gets its where entry and the column is shown and
    // fitted.  Cancel leaves nothing.
    void InsertColumn();
    // Text import of the import list's item: item 0 ("Text") runs the
    // wizard, appending after the last record; answers whether the command
    // goes on (any other item).  Importing is on only meanwhile.
    bool ImportText(int item);
    // Find and export: the records of a temporary selection query on this
    // table, which is freed afterwards.
    void ExportThroughTemporaryQuery();
    // The keys of this (Id) table built from the codes Source uses: each
    // distinct code not found becomes a record with the other fields at
    // their defaults.  MarkRedCode is off, the hourglass on, and both data
    // sets in direct mode meanwhile.
    void BuildPrimaryKeysFromTable(MxDBTable* source);
    // One code of Source's current record (the key columns' texts joined
    // with ","): an empty one is reported, a missing one added.  A code with
    // fewer parts than the key columns raises (a comma inside a text code
    // splits it).
    void AddKeyIfMissing(MxDBTable* source, const QString& key);
    // Reset font: every column takes the project's grid font.
    void ResetColumnFonts();
    // The view as the commands see it; nullptr without one.
    ITableView* TableView() const;

    // --- IDatasetValidator -----------------------------------------------
    bool IsRecordMarked() override { return false; }
    void DatasetOpened() override;

    // --- query connection -------------------------------------------------
    IMxQueryManager* GetQueryManager() const override;
    // Only queries on this very table.
    bool CanConnectQuery(IMxQuery* query) const override;

    // --- node --------------------------------------------------------------
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    int GetImageIndex() const override;
    QString GetIconResName() const override;
    IVisibleNodeComponent* GetTreeParent() const override;
    // Closes the data set and deletes the table file.
    void BeforeDelete() override;
    bool CanDelete() const override { return m_deletable; }
    void PropertiesChanged() override;
    bool CaptionMustBeUnique() const override { return true; }
    // No column has the caption (ignoring case).
    bool IsCaptionUnique(const QString& caption) const override;
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;

    MxDBManager* Database() const;
    MxDBColumn* ColumnAt(int index) const;
    // Whether the view shows field n: bit (n mod 32) of the low 32 bits of
    // the visible-columns mask (fields n and n + 32 share a bit).
    bool IsFieldVisible(int fieldNo) const;
    bool Deletable() const { return m_deletable; }
    // Raises the missing-file message when the table file was not found.
    void CheckRecordsWritable() const;
    // The missing-file message of this table.
    QString MissingFileText() const;
    // A column for the table (appended; Index moves it there).
    MxDBColumn* NewColumn(const TColumnDefinition& definition, int index = -1);
    // The table's text import settings (its "TextImport" element).
    MxTextImportWizardProvider& TextImport() const { return *m_textImport; }
    // Forgets the one-entry look-up cache.
    void ClearLookupCache();
    // The table's silent record spooler (the find commands use it).
    MxTableWithQuerySpooler* Spooler() const { return m_spooler; }

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;
    // SetRecordCache's flag: a walk reads the current record until it is
    // switched off.
    bool RecordCacheOn() const { return m_recordCache; }

private:
    void BuildPredefinedFieldMap();
    // A column for each field of the schema record (new tables and files of
    // the old format).
    void AddSchemaColumns();
    void CreateRecNoColumn(bool asNew);
    void AddOrphanFieldColumns();
    void RemoveColumnsWithoutField();
    IMxDBColumn* ColumnInterfaceAt(int index) const;
    // Raises "Field number n is out of range" outside 1..column count.
    MxDBColumn* CheckedColumn(int fieldNo) const;
    // The resolve of Update, run once from the event loop.
    void QueueResolveColumnLinks();
    void UpdateTableCommand(MxDataAction& action, bool& Handled);
    void ExecuteTableCommand(MxDataAction& action, bool& Handled);

    KIVBinaryDataSet* m_dataset = nullptr;
    QString m_initialFileName;
    std::optional<MxTableInfo> m_schema;
    QString m_fileName;
    bool m_deletable = true;
    qint64 m_visibleColumnsMask = 0;
    qint64 m_entriesMask = 0x3FFFE;
    KIVStringList m_sortHierarchy;
    KIVStringList m_punchOrder;
    std::unique_ptr<MxTextImportWizardProvider> m_textImport;
    // The "TextImport" element as read, applied again once every column
    // exists.
    std::unique_ptr<XmlElement> m_readTextImport;
    IntArray m_predefinedFieldMap{0};
    qint64 m_sampleUnitMask = 0;
    qint64 m_sampleLevelMask = 0;
    qint64 m_recordLevelMask = 0;
    int m_markMode = 0;
    int m_markFirst = -1;
    int m_markLast = -1;
    QString m_lookupKey;
    QString m_lookupText;
    QPointer<QObject> m_lookupColumn;
    IMxDBColumn* m_lookupColumnInterface = nullptr;
    bool m_lookupValid = false;  // the cache holds an entry
    bool m_recordCache = false;
    bool m_fileMissing = false;
    // The project file named a table file outside the project's folder.
    bool m_fileOutside = false;
    QString m_heldBy;
    std::optional<QString> m_storedRecNo;
    MxTableWithQuerySpooler* m_spooler = nullptr;
    bool m_resolveQueued = false;
};
