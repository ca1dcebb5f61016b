#pragma once

#include <QString>

class TActionTarget;

// The open project as the main window sees it.  The window routes the
// project commands here and asks it whether a project is open; the project
// itself (reading, writing, creating, freeing) lives behind it.
class IProjectSession
{
public:
    virtual ~IProjectSession() = default;

    virtual bool IsOpen() const = 0;
    // The open project differs from what its last Save wrote (always so
    // before the first Save): Close and Exit ask whether to save it.
    virtual bool HasUnsavedChanges() const = 0;
    // The open project's file path (empty without a project).
    virtual QString FileName() const = 0;
    // The open project as a command target (the main window's only child).
    virtual TActionTarget* Target() = 0;

    // The bodies of the commands FileNew, FileOpen, FileSave and
    // FileSaveAs.  SaveProject answers whether the project was written.
    virtual void NewProject() = 0;
    virtual void OpenProject() = 0;
    virtual bool SaveProject() = 0;
    virtual void SaveProjectAs() = 0;
    // Opens a project file (the command line and the recent-file list).
    virtual void LoadProjectFile(const QString& path) = 0;
    // Frees the open project; may raise.
    virtual void ReleaseProject() = 0;
    // Closes the data set of every table of the project (after a failed
    // release, before the program ends).
    virtual void CloseDataSets() noexcept = 0;
};

// No project support: nothing is ever open and the project commands do
// nothing.
class TNoProjectSession : public IProjectSession
{
public:
    bool IsOpen() const override { return false; }
    bool HasUnsavedChanges() const override { return false; }
    QString FileName() const override { return {}; }
    TActionTarget* Target() override { return nullptr; }
    void NewProject() override {}
    void OpenProject() override {}
    bool SaveProject() override { return false; }
    void SaveProjectAs() override {}
    void LoadProjectFile(const QString&) override {}
    void ReleaseProject() override {}
    void CloseDataSets() noexcept override {}
};
