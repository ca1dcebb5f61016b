/*
 * Sends the selected records of a query to the clipboard, a delimited text file or a table file.
 * RunTableExport picks the destination, builds one handler for it and starts its run. The text
 * handler opens its output in BeginPass, the table handler in its constructor, and both add
 * records in ProcessRecord. File output grows beside the target through TFileReplacement, and
 * Finish puts it in place after a complete pass. A file export can reach Finish twice, from EndRun
 * and from RunTableExport, so a second call must have no effect.
 */
#include "queries/TableExport.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFile>

#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/files/BlockWriter.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileReplacement.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryDataSet.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/Vocabulary.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "queries/RecordWrites.h"

// RunTableExport casts its destination from the format properties, so a value outside the
// enumeration is possible: it falls past the switch and gives a null string.
QString ExportDestinationName(ExportDestination destination)
{
    switch (destination) {
    case ExportDestination::Clipboard: return QStringLiteral("Clipboard");
    case ExportDestination::Text: return QStringLiteral("Text");
    case ExportDestination::Morvex: return QStringLiteral("Morvex");
    }
    return QString();
}

// An index outside 0 to 2 gives the null character, for which QChar::isNull() is true.
QChar ExportSeparatorOfIndex(int index)
{
    switch (index) {
    case 0: return QChar(9);
    case 1: return QChar(32);
    case 2: return QChar(',');
    default: return QChar(0);
    }
}

QList<int> IncludedExportFields(IMxQuery& query, int fieldCount)
{
    QList<int> fields;
    for (int fieldNo = 1; fieldNo <= fieldCount; ++fieldNo) {
        AMxWhereEntry* entry = query.GetWhereEntry(fieldNo - 1);
        // A missing entry counts as not included. With three fields and entries 0 and 2 included
        // the result is 1, 3, so the output columns keep the order of the fields.
        if (entry && entry->GetIncl())
            fields.append(fieldNo);
    }
    return fields;
}

// The separator is ignored for the last field. With a comma, a quoted Cod that is not last adds
// "Cod", and an unquoted 12.5 that is last adds 12.5 and the line end.
void AppendExportValue(QString& out, const QString& text, bool quoted, bool lastField, QChar separator)
{
    if (quoted)
        out += QLatin1Char('"');
    out += text;
    if (quoted)
        out += QLatin1Char('"');
    if (lastField)
        out += QLatin1String("\r\n");
    else
        out += separator;
}

QString ExportValueText(const QString& text, bool quoted, bool lastField, QChar separator)
{
    QString value;
    AppendExportValue(value, text, quoted, lastField, separator);
    return value;
}

// --- ExportHandler -------------------------------------------------------------------

ExportHandler::ExportHandler(MxQueryManager* manager, IMxQuery* query, const QString& fileName)
    : QueryHandler(manager, query), m_fileName(fileName)
{
}

// --- ExportToAsciiHandler ------------------------------------------------------------

namespace {

// Pending bytes beyond this go to the file.
constexpr qsizetype kTextFlushSize = 1 << 16;

// The column's caption wins; a field without a column is labelled with its name in the data set.
QString FieldLabel(IMxDBTable& table, int fieldNo)
{
    if (IMxDBColumn* column = table.GetColumnByFieldNo(fieldNo))
        return column->GetCaption();
    return table.GetDataset()->FieldDef(fieldNo).Name;
}

}  // namespace

ExportToAsciiHandler::ExportToAsciiHandler(MxQueryManager* manager, IMxQuery* query,
                                           const QString& fileName, bool toClipboard)
    : ExportHandler(manager, query, fileName),
      m_toClipboard(toClipboard),
      m_properties(new TExportTableToAsciiProperties(this))
{
    // The hook may be unset; the properties then keep the values they were constructed with.
    if (const auto& dialog = QueryHandlerDialogs().TextExportProperties)
        dialog(*m_properties);
}

// Defined here because the header only declares TFileReplacement, and unique_ptr needs the
// complete type to delete it.
ExportToAsciiHandler::~ExportToAsciiHandler() = default;

void ExportToAsciiHandler::Write(const QString& text)
{
    // Clipboard text stays in memory whole until Finish. File text is converted to UTF-8 and
    // collected until it reaches 65536 bytes: 65530 pending bytes and a line of 20 make 65550,
    // which go out in one write.
    if (m_toClipboard) {
        m_clipboardText += text;
        return;
    }
    m_pending += text.toUtf8();
    if (m_pending.size() >= kTextFlushSize)
        Flush();
}

void ExportToAsciiHandler::Flush()
{
    // A clipboard export has no m_file, so EndPass can call this for both destinations.
    if (!m_file || m_pending.isEmpty())
        return;
    try {
        WriteAll(m_file->file(), m_pending);
    } catch (const EFileError& e) {
        throw MxException(FileName() + QStringLiteral(": ") + e.reason());
    }
    // Reached only when the write succeeded; a failed one leaves through the exception above.
    m_pending.clear();
}

void ExportToAsciiHandler::BeginPass()
{
    IMxDBTable& table = *Table();
    // The field list is fixed here for the whole pass, so the header line and the records have the
    // same columns in the same order.
    m_fields = IncludedExportFields(*Query(), Dataset()->FieldCount());
    m_clipboardText.clear();
    m_pending.clear();
    if (!m_toClipboard) {
        try {
            m_file = std::make_unique<TFileReplacement>(FileName());
        } catch (const EFileError& e) {
            throw MxException(FileName() + QStringLiteral(": ") + e.reason());
        }
    }
    if (!m_properties->IncludeHeaders)
        return;
    // Labels are quoted whatever the type of their field. With no included field nothing is
    // written, not even a line end.
    for (int i = 0; i < m_fields.size(); ++i)
        Write(ExportValueText(FieldLabel(table, m_fields.at(i)), true, i == m_fields.size() - 1,
                              m_properties->Separator));
}

void ExportToAsciiHandler::ProcessRecord()
{
    // Only a record that met the query is written, but the base method runs for every record.
    if (LastHit()) {
        IMxDBTable& table = *Table();
        KIVBinaryDataSet& dataset = *Dataset();
        m_line.clear();
        for (int i = 0; i < m_fields.size(); ++i) {
            const int fieldNo = m_fields.at(i);
            // The quotes depend on the field's type, not on its text: 12 from a string field is
            // written as "12", from an integer field as 12.
            AppendExportValue(m_line, FieldEditText(table, fieldNo),
                              dataset.FieldDef(fieldNo).DataType == ftString, i == m_fields.size() - 1,
                              m_properties->Separator);
        }
        Write(m_line);
    }
    ExportHandler::ProcessRecord();
}

void ExportToAsciiHandler::EndPass()
{
    // Flushing comes before the base method, which marks the pass complete. If the last write
    // fails, the mark is not set and Finish leaves the target alone.
    Flush();
    ExportHandler::EndPass();
}

void ExportToAsciiHandler::EndRun()
{
    if (!m_toClipboard)
        Finish();
}

void ExportToAsciiHandler::Finish()
{
    if (!Complete())
        return;
    if (m_toClipboard) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_clipboardText);
        return;
    }
    try {
        if (m_file)
            m_file->Commit();
    } catch (const EFileError& e) {
        throw MxException(FileName() + QStringLiteral(": ") + e.reason());
    }
    // The empty pointer tells a second Finish that the file is already in place.
    m_file.reset();
}

// --- ExportToMorvexHandler -----------------------------------------------------------

namespace {

// Order counts: the same two fields swapped make a different table. Names are compared with case.
bool SameStoredDefinitions(const QList<TFieldDef>& a, const QList<TFieldDef>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).Name != b.at(i).Name || a.at(i).DataType != b.at(i).DataType ||
            a.at(i).Size != b.at(i).Size || a.at(i).InternalCalc != b.at(i).InternalCalc)
            return false;
    }
    return true;
}

QString SamePath(const QString& a, const QString& b)
{
    // The canonical path resolves links and ".." parts, so two spellings of one file match. It is
    // empty for a file that does not exist; without the test for that, two missing files would
    // count as the same.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath() ? canonicalA
                                                                                      : QString();
}

}  // namespace

ExportToMorvexHandler::ExportToMorvexHandler(MxQueryManager* manager, IMxQuery* query,
                                             const QString& fileName)
    : ExportHandler(manager, query, fileName)
{
    IMxDBTable* source = Table();
    if (!source || !Dataset() || !Dataset()->Active())
        throw MxException(QStringLiteral("The table of the query is not open. Nothing was exported."));
    // The source's stored definitions: its own "Rec No" leads, as in every
    // table file.
    QList<TFieldDef> definitions;
    for (const TFieldDef& def : Dataset()->FieldDefs())
        if (!def.Synthetic)
            definitions.append(def);
    // Decided once: it selects the checks below and later whether the old table is copied or a new
    // header is written.
    const bool exists = QFileInfo::exists(fileName);
    if (exists) {
        AMxDBManager* database = manager ? manager->GetDBManager() : nullptr;
        // Without a manager or database the condition ends the loop at once, and no project table
        // is compared.
        for (int i = 0; database && i < database->GetTableCount(); ++i) {
            IMxDBTable* table = database->GetTable(i);
            if (table && !SamePath(table->GetFileName(), fileName).isEmpty())
                throw MxException(QStringLiteral("The table file ") + fileName +
                                  QStringLiteral(" belongs to table ") + table->GetCaption() +
                                  QStringLiteral(" of this project. Nothing was exported."));
        }
        // A table file another program writes (a table of its project) is
        // not written under it: it stays held until the export is in
        // place.
        if (!m_targetHold.Acquire(fileName))
            throw MxException(QStringLiteral("The table file ") + fileName +
                              QStringLiteral(" is open for writing by ") + m_targetHold.Holder() +
                              QStringLiteral(". Nothing was exported."));
        // Opened read-only, just to learn its fields. The definitions are copied into a list of
        // their own before the table is closed.
        TBinaryDataSet existing(nullptr, false);
        existing.FileName = fileName;
        existing.ReadOnly = true;
        existing.Open();
        const QList<TFieldDef> found = existing.FieldDefs();
        existing.Close();
        // A string field of size 20 in the source and 30 in the file is enough to refuse the
        // export.
        if (!SameStoredDefinitions(found, definitions))
            throw MxException(QStringLiteral("The table file ") + fileName +
                              QStringLiteral(" has other fields than table ") + source->GetCaption() +
                              QStringLiteral(". Nothing was exported."));
    }
    // The new table is built beside the target under its scratch name and
    // put in the target's place only when complete: a failed or killed
    // export leaves the old file, or none.
    m_replacement = std::make_unique<TFileReplacement>(fileName);
    m_replacement->Hold(m_targetHold);
    try {
        QFile& out = m_replacement->file();
        // An existing table is copied byte for byte, so new records follow its old ones; a new one
        // starts as header and field descriptors without records.
        if (exists) {
            QFile original(fileName);
            if (!original.open(QIODevice::ReadOnly))
                RaiseFileError(original);
            TBlockWriter writer(out);
            CopyRange(original, 0, original.size(), writer);
            writer.flush();
        } else {
            WriteAll(out, TableLayout::ForDefinitions(definitions).encodeHeaderAndDescriptors());
        }
        // The result is checked here because QFile::close() returns none. The file is closed
        // before the data set opens it again by its path.
        if (!out.flush())
            RaiseFileError(out);
        out.close();
        m_target = new TBinaryDataSet(this, false);
        m_target->FileName = m_replacement->scratchPath();
        m_target->Open();
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the cleanup has to
        // be called here.
        Discard();
        throw;
    }
}

ExportToMorvexHandler::~ExportToMorvexHandler()
{
    Discard();
}

void ExportToMorvexHandler::Discard()
{
    // The data set has the scratch file open, so it is closed before the replacement lets go of
    // that file. After a successful Finish this closes it a second time.
    if (m_target)
        m_target->Close();
    m_replacement.reset();
}

void ExportToMorvexHandler::ProcessRecord()
{
    if (LastHit()) {
        IMxDBTable& table = *Table();
        const int count = Dataset()->FieldCount();
        QStringList texts;
        // Every field is taken, whatever the query's included flags say, because a record must
        // fill the table's full set of fields. The text of field 1 is at index 0.
        for (int fieldNo = 1; fieldNo <= count; ++fieldNo)
            texts.append(FieldEditText(table, fieldNo));
        AppendRecordTexts(*m_target, texts);
    }
    ExportHandler::ProcessRecord();
}

void ExportToMorvexHandler::Finish()
{
    // An empty m_replacement means the table is already in place.
    if (!Complete() || !m_replacement)
        return;
    // The table must be closed before Commit, so that nothing has the scratch file open when it
    // takes the target's place.
    m_target->Close();
    try {
        m_replacement->Commit();
    } catch (const EFileError& e) {
        throw MxException(FileName() + QStringLiteral(": ") + e.reason());
    }
    m_replacement.reset();
    // The hold ends last, once the new file is in place.
    m_targetHold.Release();
}

// --- the export command --------------------------------------------------------------

void RunTableExport(MxQueryManager& manager, IMxQuery& query, bool direct)
{
    const TQueryHandlerDialogs& dialogs = QueryHandlerDialogs();
    TChooseExternalFormatProperties& format = manager.ExportFormat();
    // An unset hook ends the command just as a cancelled choice does.
    if (!dialogs.ChooseFormat || !dialogs.ChooseFormat(format))
        return;
    const auto destination = static_cast<ExportDestination>(format.Destination);
    std::unique_ptr<ExportHandler> handler;
    if (destination == ExportDestination::Clipboard) {
        handler = std::make_unique<ExportToAsciiHandler>(&manager, &query, QString(), true);
    } else {
        // A destination that is neither Clipboard nor Text is exported as a table file.
        const bool text = destination == ExportDestination::Text;
        FilePrompt prompt;
        prompt.title = QStringLiteral("Export to ") + ExportDestinationName(destination);
        prompt.filter = text ? TextFileFilter() : TableFileFilter();
        prompt.defaultExt = text ? QStringLiteral("txt") : QStringLiteral("bds");
        const std::optional<QString> path = MessageService::instance().saveFile(prompt);
        if (!path || path->isEmpty())
            return;
        if (text)
            handler = std::make_unique<ExportToAsciiHandler>(&manager, &query, *path, false);
        else
            handler = std::make_unique<ExportToMorvexHandler>(&manager, &query, *path);
    }
    // Only the table file takes the texts without the red code's mark.
    std::optional<ScopedMarkRedCodeOff> markRedCode;
    // The optional lets the setting outlive this if: it lasts through Run and Finish and ends
    // before the handler is destroyed.
    if (destination == ExportDestination::Morvex)
        markRedCode.emplace(ProjectPropertiesOf(query.GetTable()));
    handler->Run(direct);
    // This call fills the clipboard. After a pass that did not complete it does nothing.
    handler->Finish();
}
