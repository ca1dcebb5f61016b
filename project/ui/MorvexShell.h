#pragma once

#include "project/MorvexSession.h"

class TMorvexForm;

// The main window as the project session sees it.
class TMorvexShell : public IProjectShell
{
public:
    explicit TMorvexShell(TMorvexForm& form) : m_form(form) {}

    QObject* ProjectOwner() override;
    bool CloseProject() override;
    void AddRecentFile(const QString& path) override;
    void ProjectCreated() override;
    // The page "Copy or link database (.dbs)" in the property dialog.
    bool AskSaveAsOptions(bool& copy) override;
    void SetActiveWindowState(int state) override;
    void SetGridFont(const QFont& font) override;

private:
    TMorvexForm& m_form;
};

// Registers the pages of projects, databases and query connections, and
// the table view.
void InstallProjectPages();
// Gives the main window a project session over a TMorvexShell; answers the
// session, which the window owns.  The pages come with TMorvexServices.
TMorvexSession& InstallProjectSession(TMorvexForm& form);
