#pragma once

// The import of a survey of the DOS version into the open project: the
// settings of its Constant and InfoFile, its DataFile appended to the Data
// table and its four lists merged into Species, Gear, Station and Setting
// Type.  Record placement, logging and merges are the table import
// engine's.
//
//     Morvex1ProjectImportHelper helper(dataFilePath, project);
//     ... a page edits helper.DataSettings() and helper.SupportSettings() ...
//     helper.RunImport(false);

#include <memory>

#include <QFile>

#include "project/TableImport.h"

class MxProject;

// The file of a kind in the DataFile's folder: base name + "." + the
// DataFile's extension, matched without regard to case when the exact name
// is not there.  Two names that differ only in case raise the file-open
// error naming both.
QString Morvex1FilePath(const QString& dataFilePath, const QString& baseName);

// One file of the set into one table.
class Morvex1TableImportHelper : public TableImportHelper
{
public:
    Morvex1TableImportHelper(const QString& fileName, int kind, bool individualData, TTableImport& settings,
                             MxDBTable& table);
    bool AtSourceEnd() override;
    int GetSourceCount() override;
    void ImportRecord(TImportValues& values) override;

private:
    QFile m_file;
    int m_kind;
    bool m_individualData;
};

class Morvex1ProjectImportHelper : public FileImportHelper
{
public:
    Morvex1ProjectImportHelper(const QString& dataFilePath, MxProject& project);
    void RunImport(bool showSummary) override;
    TTableImport& DataSettings() { return m_data; }
    TTableImport& SupportSettings() { return m_support; }
    // The records that failed in the last run, over all tables.
    int Errors() const { return m_errors; }

private:
    // Tables 0..4 must be the standard ones with their fields in place.
    void CheckTables() const;

    MxProject& m_project;
    TTableImport m_data;
    TTableImport m_support;
    int m_errors = 0;
};

// The command of the project's Import list: the DataFile prompt, the
// settings page (installed by the ui), then the import.
using Morvex1SettingsPage = std::function<bool(Morvex1ProjectImportHelper& helper)>;
void ImportMorvex1Project(MxProject& project, const Morvex1SettingsPage& page);
