/*
 * Gives a database node its two widgets: one edits the error log file name, the other asks for the
 * caption and kind of a new table. Both keep a reference to the MxDBManager they are opened for,
 * take their starting texts from it, and hand the user's input back in Apply. InstallDatabasePages
 * makes them reachable by registering a factory for the node page and a hook that opens the "Add
 * table" dialog.
 */
#include "project/ui/DatabaseFrames.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/MessageService.h"
#include "core/nodes/NodeWidgets.h"
#include "core/text/Vocabulary.h"
#include "project/DBManager.h"
#include "core/ui/PropertyDialog.h"

TfrmDatabase::TfrmDatabase(QWidget* parent, MxDBManager& database)
    : QWidget(parent), m_database(database)
{
    setObjectName(QStringLiteral("frmDatabase"));
    SetFrameHelpContext(this, 5000);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Error log file:"), this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    m_logFile = new QLineEdit(database.GetLogFileName(), this);
    m_logFile->setObjectName(QStringLiteral("ebLogFile"));
    label->setBuddy(m_logFile);
    m_browse = new QPushButton(QStringLiteral("\u00B7\u00B7\u00B7"), this);
    m_browse->setObjectName(QStringLiteral("btnLogFile"));
    row->addWidget(m_logFile, 1);
    row->addWidget(m_browse);
    layout->addLayout(row);
    layout->addStretch();
    connect(m_browse, &QPushButton::clicked, this, [this] { BrowseLogFile(); });
}

void TfrmDatabase::BrowseLogFile()
{
    // The prompt starts from the text now in the edit, applied or not. A relative name is resolved
    // against the working directory by absolutePath.
    const QFileInfo current(m_logFile->text());
    FilePrompt prompt{QStringLiteral("Select database log file"), TextFileFilter(), QStringLiteral("txt"),
                      current.absolutePath(), current.fileName()};
    // A cancelled prompt gives an empty optional and leaves the edit alone. A chosen name goes to
    // the edit only; Apply passes it to the database.
    if (std::optional<QString> chosen = MessageService::instance().saveFile(prompt))
        m_logFile->setText(*chosen);
}

void TfrmDatabase::Apply()
{
    m_database.SetLogFileName(m_logFile->text());
}

TfrmAddTable::TfrmAddTable(QWidget* parent, MxDBManager& database)
    : QWidget(parent), m_database(database)
{
    setObjectName(QStringLiteral("frmAddTable"));
    SetFrameHelpContext(this, 5014);
    auto* layout = new QVBoxLayout(this);
    auto* captionLabel = new QLabel(QStringLiteral("Ca&ption:"), this);
    m_caption = new QLineEdit(database.MakeUniqueCaption(QStringLiteral("Table")), this);
    m_caption->setObjectName(QStringLiteral("ebCaption"));
    m_caption->setToolTip(QStringLiteral("Give caption (name) of the table"));
    captionLabel->setBuddy(m_caption);
    layout->addWidget(captionLabel);
    layout->addWidget(m_caption);

    auto* type = new QGroupBox(QStringLiteral("T&ype:"), this);
    type->setObjectName(QStringLiteral("rgType"));
    type->setToolTip(QStringLiteral(
        "Choose the table type. Data tables have only 'Rec No' as default field. Id-tables are "
        "meant for lookup relationships and have 'Rec No', 'Id', and 'Name' as default."));
    auto* typeLayout = new QVBoxLayout(type);
    m_dataTable = new QRadioButton(QStringLiteral("Data table"), type);
    m_idTable = new QRadioButton(QStringLiteral("Id table"), type);
    // Radio buttons with the same parent exclude each other, so one is always checked after this
    // and Apply need only read m_idTable: checked means an Id table, unchecked a Data table.
    m_idTable->setChecked(true);
    typeLayout->addWidget(m_dataTable);
    typeLayout->addWidget(m_idTable);
    layout->addWidget(type);

    auto* note = new QLabel(
        QStringLiteral("NB. New Data tables are not yet accessible for analyses. See Help/Database/Tables"),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* fileLabel = new QLabel(QStringLiteral("&Filename in project:"), this);
    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("lblFileName"));
    m_fileName->setToolTip(QStringLiteral("The table file will be added to the other project files on this path"));
    m_fileName->setWordWrap(true);
    // The file name is a plain label that takes no input, so the shortcut leads to the caption,
    // the edit it is derived from.
    fileLabel->setBuddy(m_caption);
    layout->addWidget(fileLabel);
    layout->addWidget(m_fileName);
    layout->addStretch();
    connect(m_caption, &QLineEdit::textChanged, this, [this] { ShowFileName(); });
    // The caption got its text before the signal was connected, so the first file name has to be
    // shown by hand.
    ShowFileName();
}

void TfrmAddTable::ShowFileName()
{
    m_fileName->setText(m_database.TableFileName(m_caption->text()));
}

void TfrmAddTable::Apply()
{
    m_database.AddTable(m_caption->text(), m_idTable->isChecked());
}

void InstallDatabasePages()
{
    RegisterNodeFrame(PageKey::Database, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        // The cast is unchecked: PageKey::Database must be used by MxDBManager nodes only. The
        // same kind of key and type pairing holds for other node pages.
        return new TfrmDatabase(parent, static_cast<MxDBManager&>(node));
    });
    MxDBManager::SetAddTableDialog([](MxDBManager& database) {
        ShowProperties(&database, true, new TfrmAddTable(nullptr, database), QStringLiteral("Add table"),
                       true, false);
    });
}
