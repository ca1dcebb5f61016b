#pragma once

#include <QWidget>

#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/VisibleNode.h"
#include "queries/ExpressionBuilder.h"

class KIVMemo;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The expression builder: the expression in a memo, operator buttons, and
// three lists (groups with the database's tables, categories, elements)
// whose double-clicked entries go into the memo.  A library entry made from
// the memo joins the project's library at once.  On OK the memo's text
// goes out through the info.
class TfrmExpressionBuilder : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kLeastWidth = 482;
    static constexpr int kLeastHeight = 360;

    TfrmExpressionBuilder(QWidget* parent, TExpressionBuilderInfo& info, AMxDBManager* database,
                          IMxDBTable* table);

    void Apply() override;

    // Puts Text into the memo by the builder's insertion rule and gives
    // the memo the focus.
    void InsertText(const QString& text);
    // "A&dd to library...": the memo's text as the body of a new entry,
    // compiled against the builder's table by the entry page.
    void AddToLibrary();

    KIVMemo* Memo() const { return m_memo; }
    QTreeWidget* Groups() const { return m_groups; }
    QListWidget* Categories() const { return m_categories; }
    QListWidget* Elements() const { return m_elements; }
    QLabel* SyntaxLabel() const { return m_syntax; }
    QLabel* HelpLabel() const { return m_help; }
    QPushButton* AddToLibraryButton() const { return m_addToLibrary; }
    // The operator button with that caption; nullptr when none.
    QPushButton* OperatorButton(const QString& caption) const;
    // The tree node of a top group by caption, or of a table by caption.
    QTreeWidgetItem* GroupItem(const QString& caption) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBuilderGroup GroupOf(const QTreeWidgetItem* item) const;
    void GroupChanged();
    void CategoryChanged();
    void ElementChanged();
    void GroupActivated(QTreeWidgetItem* item);
    void CategoryActivated(QListWidgetItem* item);
    void ElementActivated(QListWidgetItem* item);
    void PlaceLists();
    TExpressionList* Library() const;

    TExpressionBuilderInfo& m_info;
    AMxDBManager* m_database;
    IMxDBTable* m_table;
    AMxProject* m_project;
    KIVMemo* m_memo;
    QList<QPushButton*> m_operators;
    QPushButton* m_addToLibrary;
    QWidget* m_lists;
    QTreeWidget* m_groups;
    QListWidget* m_categories;
    QListWidget* m_elements;
    QLabel* m_syntax;
    QLabel* m_help;
};

// Shows the builder over Text in the property dialog captioned
// "Expression builder"; on OK Text becomes the built text and the answer
// is true.
bool ShowExpressionBuilder(QWidget* owner, QString& text, AMxDBManager* database, IMxDBTable* table);

// Installs the builder where pages open it: the query page's builder
// button.  (The table pages reach it through their own dialog hook, which
// the project's ui installs.)
void InstallExpressionBuilder();
