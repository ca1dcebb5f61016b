/*
 * Runs the import in stages, each depending on the one before. ImportMorvex1Project gets a
 * DataFile path and builds a project helper, whose default ranges and modes a page may edit.
 * RunImport then verifies the tables, reads both settings files, applies them, and drives one
 * table helper for each kind from 0 to 4. That one number picks the file name, record size, record
 * reader and destination table alike, so these orders must stay in step. The sibling files are
 * located from the DataFile's path.
 */
#include "project/Morvex1Import.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/files/FileUtils.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Morvex1Files.h"
#include "project/Project.h"

namespace {

[[noreturn]] void RaiseOpenError(const QString& path, const QString& reason)
{
    throw MxException(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

void OpenForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        RaiseOpenError(file.fileName(), FileErrorReason(file));
}

}  // namespace

// With a DataFile path ending in "DataFile.abc", the base name "SpecList" gives "SpecList.abc".
// Only the part after the last dot counts as the extension.
QString Morvex1FilePath(const QString& dataFilePath, const QString& baseName)
{
    const QFileInfo data(dataFilePath);
    const QDir folder = data.dir();
    const QString name = baseName + QLatin1Char('.') + data.suffix();
    // An exact match wins at once, even when another spelling lies beside it; the ambiguity error
    // below is only for names that all differ from the wanted one.
    if (folder.exists(name))
        return folder.filePath(name);
    // The DOS names come in any case on a system that tells case apart.
    QStringList matches;
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches << entry;
    if (matches.size() == 1)
        return folder.filePath(matches.first());
    if (matches.size() > 1)
        RaiseOpenError(folder.filePath(name),
                       QStringLiteral("The names %1 differ only in case.").arg(matches.join(QStringLiteral(", "))));
    // With no match the expected name is still returned, so that the caller's failed open can name
    // the file it looked for.
    return folder.filePath(name);
}

// --- Morvex1TableImportHelper -----------------------------------------------------------------

Morvex1TableImportHelper::Morvex1TableImportHelper(const QString& fileName, int kind, bool individualData,
                                                   TTableImport& settings, MxDBTable& table)
    : TableImportHelper(fileName, settings, table), m_file(fileName), m_kind(kind),
      m_individualData(individualData)
{
    OpenForReading(m_file);
    // A range that starts later skips whole records, as text skips lines.
    const int from = settings.SourceRange.From;
    // Starting at record 11 of a DataFile seeks to 10 * 49 = 490. The product is taken in 64 bits,
    // and a start past the last record is held to the file size, where AtSourceEnd is true
    // straight away.
    if (from > 1)
        m_file.seek(std::min<qint64>(m_file.size(), qint64(from - 1) * Morvex1RecordSize(kind)));
}

bool Morvex1TableImportHelper::AtSourceEnd()
{
    // A single byte left over counts as the end, not as another record. A record cut short leaves
    // the stream at its end, so this test also stops the run after one.
    return m_file.pos() >= m_file.size() - 1 || TableImportHelper::AtSourceEnd();
}

int Morvex1TableImportHelper::GetSourceCount()
{
    if (!m_settings.SourceRange.ToIsEnd())
        return std::max(0, TableImportHelper::GetSourceCount());
    const int size = Morvex1RecordSize(m_kind);
    const int from = std::max(1, m_settings.SourceRange.From);
    // The division drops an incomplete last record: 4900 bytes of 49-byte records make 100, and a
    // start at record 11 leaves 90. From can be 0 or -1, hence the floor of 1 above. The size test
    // avoids dividing by zero for an unknown kind.
    return size > 0 ? std::max<int>(0, static_cast<int>(m_file.size() / size) - (from - 1)) : 0;
}

void Morvex1TableImportHelper::ImportRecord(TImportValues& values)
{
    // The record readers fill the values from index 1 on, so slot 0 has to be set here.
    values[0] = -1;
    ReadMorvex1Record(m_kind, values, m_file, m_individualData);
    PlaceRecord(values);
}

// --- Morvex1ProjectImportHelper ------------------------------------------------------------------

Morvex1ProjectImportHelper::Morvex1ProjectImportHelper(const QString& dataFilePath, MxProject& project)
    : FileImportHelper(dataFilePath), m_project(project)
{
    MxDBManager* db = project.Database();
    MxDBTable* data = db && db->GetTableCount() > 0 ? db->TableAt(stData) : nullptr;
    const int count = data && data->GetDataset()->Active() ? static_cast<int>(data->GetDataset()->RecordCount()) : 0;
    m_data.Mode = TTableImport::Insert;
    // Inserting at the current record count appends after the existing rows. A missing or inactive
    // Data table gives 0 here, as the constructor does not insist on the tables; CheckTables does
    // so at the run.
    m_data.AtRecord = count;
    m_data.InitialAtRecord = count;
    m_data.SourceRange.Name = QStringLiteral("record");
    m_data.SourceRange.To = -1;
    QFile info(Morvex1FilePath(dataFilePath, QStringLiteral("InfoFile")));
    // A missing or faulty InfoFile is passed over here and leaves To at -1, so the settings can
    // still be shown. RunImport reads the file again and reports the fault.
    if (info.open(QIODevice::ReadOnly)) {
        try {
            m_data.SourceRange.To = ReadInfoRecordCount(info);
        } catch (const MxException&) {
        }
    }
    // From follows To: 120 records give 1 to 120, none gives 0 to 0, and an unknown count gives -1
    // to -1.
    m_data.SourceRange.From = std::min(1, m_data.SourceRange.To);
    m_data.SourceCaption = QStringLiteral("Mx1: ") + QFileInfo(dataFilePath).fileName().toLower();
    m_data.DestinationCaption = QStringLiteral("Mx2: Data table");
    m_support.Mode = TTableImport::MergePreserveKeys;
    m_support.SourceRange.Name = QStringLiteral("record");
    m_support.SourceCaption = QStringLiteral("Mx1: Support tables");
    m_support.DestinationCaption = QStringLiteral("Mx2: Support tables");
}

// Values are placed by position, so a moved or renamed column would take another field's data.
// Names are compared without regard to case.
void Morvex1ProjectImportHelper::CheckTables() const
{
    MxDBManager* db = m_project.Database();
    for (int t = 0; t < 5; ++t) {
        MxDBTable* table = db && t < db->GetTableCount() ? db->TableAt(t) : nullptr;
        const QString caption = StdTableCaption(t);
        if (!table || table->GetCaption().compare(caption, Qt::CaseInsensitive) != 0)
            throw MxException(QStringLiteral("The project has no %1 table in its place: a Morvex 1 (DOS) "
                                             "project cannot be imported.").arg(caption));
        const QList<MxFieldDefInfo>& fields = StdTableInfo(t).Fields;
        for (int i = 0; i < fields.size(); ++i) {
            // Fields start at number 2: entry 0 of the standard list is field 2, which receives
            // value 1 of a record.
            IMxDBColumn* column = table->GetColumnByFieldNo(i + 2);
            if (!column || column->GetFieldName().compare(fields.at(i).Name, Qt::CaseInsensitive) != 0)
                throw MxException(QStringLiteral("The %1 table has no field %2 in its place: a Morvex 1 "
                                                 "(DOS) project cannot be imported.")
                                      .arg(caption, fields.at(i).Name));
        }
    }
}

void Morvex1ProjectImportHelper::RunImport(bool showSummary)
{
    CheckTables();
    // Both settings files are read before anything changes.
    QFile info(Morvex1FilePath(m_fileName, QStringLiteral("InfoFile")));
    OpenForReading(info);
    QFile constant(Morvex1FilePath(m_fileName, QStringLiteral("Constant")));
    OpenForReading(constant);
    bool individual = false;
    TInfoFileHeader header;
    TConstantRecord settings;
    // A fault of either names its file: nothing has changed yet.
    QFile* reading = &info;
    try {
        header = ReadInfoFileHeader(info, individual);
        // Moved on before the second read, so that the message names the file being read when the
        // fault came.
        reading = &constant;
        settings = ReadConstantRecord(constant);
    } catch (const ERecordImportError& e) {
        throw MxException(QStringLiteral("Cannot read file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(reading->fileName()), e.message()));
    }
    // The first change to the project; the checks and reads above must stay ahead of it.
    m_project.GetProperties()->SetSubject(header.Title);
    ApplyConstantSettings(m_project, settings);

    MxDBManager* db = m_project.Database();
    m_errors = 0;
    auto report = [&] {
        // The tables give no summary of their own: a run with refused
        // records says so once.
        if (m_errors > 0)
            ShowInformation(NotImportedSummaryText(m_errors).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
    try {
        // The database pointer needs no test here, since CheckTables throws when there is none.
        for (int k = 0; k < std::min(db->GetTableCount(), 5); ++k) {
            const QString path = k == 0 ? m_fileName : Morvex1FilePath(m_fileName, Morvex1ListFileName(k));
            Morvex1TableImportHelper helper(path, k, individual, k == 0 ? m_data : m_support, *db->TableAt(k));
            helper.RunImport(showSummary);
            // Added only once a table has finished, so a table that throws adds nothing to the
            // total.
            m_errors += helper.ErrorCount();
        }
    } catch (...) {
        // Refused records of the tables already finished are reported even when a later table ends
        // the run.
        report();
        throw;
    }
    report();
    // Comes after the record loop, because ApplyConstantSettings set the Length unit the records
    // were imported under. If the column offers no "cm", its unit stays as it is.
    if (MxDBTable* data = db->TableAt(stData)) {
        if (IMxDBColumn* length = data->GetPredefinedColumn(dfLength)) {
            if (TUnit* cm = FindUnit(length->GetUnits(), QStringLiteral("cm")))
                length->SetUnit(cm);
        }
    }
}

void ImportMorvex1Project(MxProject& project, const Morvex1SettingsPage& page)
{
    FilePrompt prompt;
    prompt.title = QStringLiteral("Select Morvex I (DOS) Datafile extension name");
    prompt.name = QStringLiteral("DataFile.*");
    // The bracket pairs let the pattern match the name in any mix of case where file names are
    // case-sensitive.
    prompt.filter = QStringLiteral("Mx1 datafile (DataFile.*)|[Dd][Aa][Tt][Aa][Ff][Ii][Ll][Ee].*");
    const std::optional<QString> path = MessageService::instance().openFile(prompt);
    if (!path || !QFileInfo(*path).isFile())
        return;
    Morvex1ProjectImportHelper helper(*path, project);
    // Without a page the defaults are used. A page that returns false ends the command before
    // anything in the project has changed.
    if (page && !page(helper))
        return;
    helper.RunImport(false);
}
