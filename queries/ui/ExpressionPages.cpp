/*
 * Edits the expressions of a project, one entry at a time or as a whole list. The list page works
 * on its own copies of the entries and passes one of them, or a new one, to EditExpression, which
 * runs the entry page in a property dialog. The entry page writes straight into the entry it was
 * given, but only from Apply and after Check has let it pass. The project's list stays as it was
 * until the list page's own Apply replaces it.
 */
#include "queries/ui/ExpressionPages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/NodeWidgets.h"
#include "core/text/StrUtils.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "queries/ExpressionNodes.h"
#include "queries/TableExpression.h"

namespace {

constexpr int kEntryHelpContext = 6500;
constexpr int kLibraryHelpContext = 6600;

// Falls back to the default font when the project has no properties.
QFont GridFontOf(const AMxProject& project)
{
    AMxProjectProperties* properties = project.GetProperties();
    return properties ? QFont(properties->GetGridFont()) : QFont();
}

}  // namespace

// --- TfrmAddExpression -----------------------------------------------------------

TfrmAddExpression::TfrmAddExpression(QWidget* parent, TExpression& entry, AMxProject& project,
                                     IMxDBTable* table, bool* changed)
    : QWidget(parent), m_entry(entry), m_project(project), m_table(table), m_tableHandedIn(table != nullptr),
      m_changedOut(changed)
{
    setObjectName(QStringLiteral("frmAddExpression"));
    SetFrameHelpContext(this, kEntryHelpContext);
    setMinimumSize(502, 325);
    // The fallback to the Data table gives the Compile button something to compile against.
    // m_tableHandedIn was set from the argument and stays false in this case, so Check does not
    // insist on a body that compiles.
    if (!m_table) {
        AMxDBManager* database = project.GetDBManager();
        m_table = database ? database->FindTable(QStringLiteral("Data")) : nullptr;
    }
    const QFont font = GridFontOf(project);
    m_name = new QLineEdit(entry.Name(), this);
    m_name->setObjectName(QStringLiteral("ebHeader"));
    m_name->setToolTip(QStringLiteral(
        "Give the expression or function name for the library. For functions you can include optional "
        "parameter list like FuncName(Arg1, Arg2..ArgN)."));
    m_body = new KIVMemo(this);
    m_body->setObjectName(QStringLiteral("SyntaxMemo"));
    m_body->setToolTip(QStringLiteral("Write your expression (syntax or other expression)"));
    m_body->setPlainText(entry.Body());
    m_note = new KIVMemo(this);
    m_note->setObjectName(QStringLiteral("NoteMemo"));
    m_note->setToolTip(QStringLiteral("Annotate the expression"));
    m_note->setPlainText(entry.Note());
    m_compile = new QPushButton(QStringLiteral("&Compile"), this);
    m_compile->setObjectName(QStringLiteral("btnCompile"));
    m_compile->setToolTip(QStringLiteral("Check for syntax errors"));
    for (QWidget* edit : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_body),
                          static_cast<QWidget*>(m_note)}) {
        edit->setFont(font);
        SetEditReadOnly(edit, entry.ReadOnly());
    }
    // A read-only entry cannot be corrected here, so the button goes away; Check and Apply leave
    // such an entry alone as well.
    m_compile->setVisible(!entry.ReadOnly());
    m_compile->setEnabled(!entry.ReadOnly());

    auto* layout = new QVBoxLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("Expression Name (with or without parameters):"), this);
    nameLabel->setBuddy(m_name);
    layout->addWidget(nameLabel);
    layout->addWidget(m_name);
    auto* bodyRow = new QHBoxLayout;
    auto* bodyLabel = new QLabel(QStringLiteral("Expression body (syntax):"), this);
    bodyLabel->setBuddy(m_body);
    bodyRow->addWidget(bodyLabel, 1);
    bodyRow->addWidget(m_compile);
    layout->addLayout(bodyRow);
    layout->addWidget(m_body, 2);
    auto* noteLabel = new QLabel(QStringLiteral("Note:"), this);
    noteLabel->setBuddy(m_note);
    layout->addWidget(noteLabel);
    layout->addWidget(m_note, 1);

    connect(m_compile, &QPushButton::clicked, this, [this] { Guarded([this] { Compile(); }); });
}

// Compiles what is in the memo now, not what the entry holds. The tree serves only to get the
// error text and is dropped on return.
QString TfrmAddExpression::CompileError() const
{
    std::unique_ptr<TMathExpression> tree;
    const QString error =
        CompileExpression(&m_project.GetExpressions(), m_body->toPlainText(), tree, {}, m_table, true);
    if (error.isEmpty())
        return QString();
    return QStringLiteral("Syntax error in expression: ") + m_name->text() + QStringLiteral("\r\nError:\r\n") +
           error;
}

// Reports by message box and answer, whereas Check throws; trying out the body this way changes
// nothing in the entry.
bool TfrmAddExpression::Compile()
{
    const QString error = CompileError();
    if (!error.isEmpty())
        ShowError(error);
    return error.isEmpty();
}

void TfrmAddExpression::Check()
{
    // OK with a body that does not compile keeps the dialog open with the
    // typed text: it must not close as if the entry were taken.
    if (m_entry.ReadOnly() || m_name->text().isEmpty() || !m_tableHandedIn)
        return;
    const QString error = CompileError();
    if (!error.isEmpty()) {
        // The focus has to move before the throw, which leaves the function.
        m_body->setFocus();
        throw EControlError(error);
    }
}

// Runs Check before the first setter, so a body that is refused leaves the entry untouched. With
// an empty name nothing is taken and m_changed stays false, even though the dialog was confirmed.
void TfrmAddExpression::Apply()
{
    if (m_entry.ReadOnly() || m_name->text().isEmpty())
        return;
    Check();
    m_entry.SetName(m_name->text());
    m_entry.SetBody(m_body->toPlainText());
    m_entry.SetNote(m_note->toPlainText());
    m_changed = true;
    // The caller's flag is optional; m_changed serves those who still hold the page.
    if (m_changedOut)
        *m_changedOut = true;
}

bool EditExpression(QWidget* owner, TExpression& entry, AMxProject& project, IMxDBTable* table)
{
    // Kept outside the page, which no longer exists once the dialog has closed.
    bool changed = false;
    auto* page = new TfrmAddExpression(nullptr, entry, project, table, &changed);
    const bool ok = ShowProperties(owner, true, page, QStringLiteral("Expression"), false, false);
    // OK alone is not enough: with a blank name ok is true but changed is false, and the answer is
    // false. OK on a named, editable entry counts as changed even if its text is the same as
    // before.
    return ok && changed;
}

// --- TfrmExpressionLibrary ------------------------------------------------------

TfrmExpressionLibrary::TfrmExpressionLibrary(QWidget* parent, AMxProject& project)
    : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("frmExpressionLibrary"));
    SetFrameHelpContext(this, kLibraryHelpContext);
    // Each entry is copied into a new object, so edits and removals on this page do not reach the
    // project before Apply.
    for (const auto& entry : project.GetExpressions())
        m_entries.push_back(
            std::make_unique<TExpression>(entry->Name(), entry->Body(), entry->Note(), entry->ReadOnly()));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvLibrary"));
    m_list->setToolTip(QStringLiteral("List of available / user defined expressions."));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Body (syntax)"), QStringLiteral("Note")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 200);
    m_list->setColumnWidth(2, 200);
    FitListColumns(m_list);
    m_add = new QPushButton(QStringLiteral("A&dd..."), this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_edit = new QPushButton(QStringLiteral("&View..."), this);
    m_edit->setObjectName(QStringLiteral("btnEdit"));
    m_remove = new QPushButton(QStringLiteral("&Remove..."), this);
    m_remove->setObjectName(QStringLiteral("btnRemove"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);
    // Runs before the signals are connected, and sets the buttons itself through UpdateButtons.
    Redraw();
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(m_add, &QPushButton::clicked, this, [this] { Guarded([this] { Add(); }); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Guarded([this] { Edit(); }); });
    connect(m_remove, &QPushButton::clicked, this, [this] { Guarded([this] { Remove(); }); });
}

// Builds one row per entry in the order of m_entries. Selected, Edit and Remove use the row number
// as the index into m_entries, so the tree must not be sorted or filtered on its own. No row is
// current afterwards; callers that want a selection set it again.
void TfrmExpressionLibrary::Redraw()
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const auto& entry : m_entries) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, entry->Name());
        // Only the row shows the normalized text; the entry keeps its own.
        item->setText(1, NormalizeSpaces(entry->Body()));
        item->setText(2, NormalizeSpaces(entry->Note()));
    }
    UpdateButtons();
}

// The pointer belongs to m_entries and is valid until that entry is removed. Null means that no
// row is current.
TExpression* TfrmExpressionLibrary::Selected() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    const int row = item ? m_list->indexOfTopLevelItem(item) : -1;
    return row >= 0 && row < static_cast<int>(m_entries.size()) ? m_entries[static_cast<size_t>(row)].get()
                                                                  : nullptr;
}

// With no selection both buttons are off; a read-only entry can only be viewed; an editable one
// can be edited and removed.
void TfrmExpressionLibrary::UpdateButtons()
{
    TExpression* entry = Selected();
    const bool editable = entry && !entry->ReadOnly();
    m_edit->setEnabled(entry != nullptr);
    m_edit->setText(editable ? QStringLiteral("Edi&t...") : QStringLiteral("&View..."));
    m_remove->setEnabled(editable);
}

void TfrmExpressionLibrary::Add()
{
    auto entry = std::make_unique<TExpression>();
    // No table is passed, so OK accepts a body that does not compile, as it does in Edit.
    if (!EditExpression(this, *entry, m_project, nullptr))
        return;
    m_entries.push_back(std::move(entry));
    Redraw();
}

void TfrmExpressionLibrary::Edit()
{
    TExpression* entry = Selected();
    if (!entry)
        return;
    // The row is noted first, since Redraw deletes the items and with them the selection. For a
    // read-only entry EditExpression answers false and the list stays as it is.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (EditExpression(this, *entry, m_project, nullptr)) {
        Redraw();
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
}

// Checks for read-only again because the method is public and can be called without the button.
void TfrmExpressionLibrary::Remove()
{
    TExpression* entry = Selected();
    if (!entry || entry->ReadOnly())
        return;
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // Destroys the entry, so the pointer from Selected must not be used after this.
    m_entries.erase(m_entries.begin() + row);
    Redraw();
    // The last row becomes current, whichever one was removed: taking row 1 out of 4 leaves 3 rows
    // and selects row 2.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(m_list->topLevelItemCount() - 1));
}

// Copies the entries instead of moving them, so the page keeps its list and can apply again. The
// project's former entry objects are destroyed, so no pointer to them may be kept across this
// call.
void TfrmExpressionLibrary::Apply()
{
    TExpressionList& library = m_project.GetExpressions();
    library.clear();
    for (const auto& entry : m_entries)
        library.push_back(
            std::make_unique<TExpression>(entry->Name(), entry->Body(), entry->Note(), entry->ReadOnly()));
}

void InstallExpressionLibraryPage()
{
    // The cast is unchecked: this page key may only be used with a node that is an AMxProject.
    RegisterNodeFrame(PageKey::ExpressionLibrary, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmExpressionLibrary(parent, static_cast<AMxProject&>(node));
    });
}
