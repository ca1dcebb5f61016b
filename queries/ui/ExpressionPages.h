#pragma once

#include <QWidget>

#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/VisibleNode.h"
#include "queries/ExpressionLibrary.h"

class KIVMemo;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The page that edits one library entry: its name (with or without
// parameters), body and note.  A read-only entry is only shown.  Opened
// with a table (from the builder), OK takes the entry only when its body
// compiles against that table; otherwise the syntax error is shown and the
// dialog stays open with what the user typed.
class TfrmAddExpression : public QWidget, public IFrame
{
    Q_OBJECT
public:
    // Changed (optional) is set when Apply takes the controls: the
    // property dialog frees the page with itself.
    TfrmAddExpression(QWidget* parent, TExpression& entry, AMxProject& project, IMxDBTable* table,
                      bool* changed = nullptr);

    // Raises the syntax error of a body that does not compile (opened with
    // a table only).
    void Check() override;
    // Takes the controls into an editable entry with a name; sets Changed.
    void Apply() override;
    // Compiles the body; an error shows "Syntax error in expression: " +
    // name + "\r\nError:\r\n" + the error.  Answers whether it compiled.
    bool Compile();
    bool Changed() const { return m_changed; }

    QLineEdit* NameEdit() const { return m_name; }
    KIVMemo* BodyMemo() const { return m_body; }
    KIVMemo* NoteMemo() const { return m_note; }
    QPushButton* CompileButton() const { return m_compile; }

private:
    // The text of the syntax error box; empty when the body compiles.
    QString CompileError() const;

    TExpression& m_entry;
    AMxProject& m_project;
    IMxDBTable* m_table;
    bool m_tableHandedIn;
    bool m_changed = false;
    bool* m_changedOut;
    QLineEdit* m_name;
    KIVMemo* m_body;
    KIVMemo* m_note;
    QPushButton* m_compile;
};

// Shows the entry in the property dialog captioned "Expression"; true when
// the user confirmed and the entry changed.
bool EditExpression(QWidget* owner, TExpression& entry, AMxProject& project, IMxDBTable* table);

// The project's "Expressions" page: a copy of the library to add, edit and
// remove entries in; Apply replaces the project's list with it.
class TfrmExpressionLibrary : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmExpressionLibrary(QWidget* parent, AMxProject& project);

    void Apply() override;
    void Add();
    void Edit();
    void Remove();

    const TExpressionList& Entries() const { return m_entries; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* RemoveButton() const { return m_remove; }

private:
    void Redraw();
    void UpdateButtons();
    TExpression* Selected() const;

    AMxProject& m_project;
    TExpressionList m_entries;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_remove;
};

// Registers the project's page "ExpressionLibrary".
void InstallExpressionLibraryPage();
