#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class MxDBManager;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The "Database" page: the error log file of imports.
class TfrmDatabase : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmDatabase(QWidget* parent, MxDBManager& database);

    // Stores the edit's text as the log file (no check).
    void Apply() override;
    // The "···" button: a file prompt on the current text.
    void BrowseLogFile();

    QLineEdit* LogFileEdit() const { return m_logFile; }

private:
    MxDBManager& m_database;
    QLineEdit* m_logFile;
    QPushButton* m_browse;
};

// The "Add table" page: a user table, Data (only "Rec No") or Id ("Rec No",
// "<caption> Id" and "Name").
class TfrmAddTable : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmAddTable(QWidget* parent, MxDBManager& database);

    // Adds the table; a refused caption raises and the dialog stays open.
    void Apply() override;

    QLineEdit* CaptionEdit() const { return m_caption; }
    QRadioButton* DataTableButton() const { return m_dataTable; }
    QRadioButton* IdTableButton() const { return m_idTable; }
    QLabel* FileNameLabel() const { return m_fileName; }

private:
    void ShowFileName();

    MxDBManager& m_database;
    QLineEdit* m_caption;
    QRadioButton* m_dataTable;
    QRadioButton* m_idTable;
    QLabel* m_fileName;
};

// Registers the database's pages and the "Add table" dialog.
void InstallDatabasePages();
