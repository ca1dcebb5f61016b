/*
 * Builds the Save As page from two radio buttons and writes the choice back to the caller's
 * TSaveAsOptions, which is held by reference and must outlive the page.
 */
#include "project/ui/SaveAsFrame.h"

#include <QRadioButton>
#include <QVBoxLayout>

TfrmSaveAs::TfrmSaveAs(QWidget* parent, TSaveAsOptions& options)
    : QWidget(parent), m_options(options)
{
    setObjectName(QStringLiteral("frmSaveAs"));
    auto* layout = new QVBoxLayout(this);
    m_copy = new QRadioButton(QStringLiteral("Copy also database files (.dbs)  (recommended)"), this);
    m_copy->setObjectName(QStringLiteral("rbCopy"));
    m_copy->setToolTip(QStringLiteral(
        "Use this option if you want to make a copy of the database files with the saved project. "
        "Recommended if you are editing the database files. "));
    m_link = new QRadioButton(QStringLiteral("Link to existing database files (.dbs) (be careful!)"), this);
    m_link->setObjectName(QStringLiteral("rbLink"));
    m_link->setToolTip(QStringLiteral(
        "Use this option if you only want to save the new project file (.mx2) with link to existing "
        "database files (.dbs). Not recommended if you are still editing the database files."));
    m_copy->setChecked(options.Copy);
    // Radio buttons with the same parent exclude each other, so exactly one of the two is checked
    // from here on. That is why Apply can read m_copy alone and ignore m_link.
    m_link->setChecked(!options.Copy);
    layout->addWidget(m_copy);
    layout->addWidget(m_link);
    layout->addStretch();
}

void TfrmSaveAs::Apply()
{
    m_options.Copy = m_copy->isChecked();
}
