/*
 * Lets the user compose an expression in a memo, by typing or by picking from buttons and lists.
 * Control runs through three lists: a new group refills the categories, a new category refills the
 * elements, and a new element fills the syntax and help labels. Double clicks that insert and the
 * operator buttons all end in InsertText, which replaces the memo's text and moves its caret. The
 * project, reached through the database, supplies the font and the expression library. The
 * caller's text is assigned only after OK, from the info object that Apply has filled.
 */
#include "queries/ui/ExpressionBuilderFrame.h"

#include <algorithm>
#include <memory>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/drawing/KIVFont.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"
#include "queries/ui/ExpressionPages.h"
#include "queries/ui/QueryPropPage.h"

namespace {

constexpr int kBuilderHelpContext = 6500;
// kGroupRole and kEntryRole may share a number because they sit on items of different widgets: the
// group and table roles on tree nodes, the entry role on element rows.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kTableRole = Qt::UserRole + 1;
constexpr int kEntryRole = Qt::UserRole;

// The lists at the least width; they shift from there as the frame grows.
constexpr int kTreeWidth = 150;
constexpr int kCategoryWidth = 150;
constexpr int kListGap = 4;

const char* const kTreeHint = "Select expression group";
const char* const kCategoryHint = "Select expression group category";
const char* const kTableHint = "Select and double click to insert";

}  // namespace

// Connects the signals before it selects the first group, because that selection is what fills the
// other two lists. The info is held by reference and has to outlive the frame. Database and table
// are borrowed and may be null; a null database also means no project, hence no library and no
// table nodes.
TfrmExpressionBuilder::TfrmExpressionBuilder(QWidget* parent, TExpressionBuilderInfo& info,
                                             AMxDBManager* database, IMxDBTable* table)
    : QWidget(parent),
      m_info(info),
      m_database(database),
      m_table(table),
      m_project(database ? database->GetProject() : nullptr)
{
    setObjectName(QStringLiteral("frmExpressionBuilder"));
    SetFrameHelpContext(this, kBuilderHelpContext);
    setMinimumSize(kLeastWidth, kLeastHeight);

    auto* result = new QWidget(this);
    result->setObjectName(QStringLiteral("Resultpanel"));
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    m_memo = new KIVMemo(result);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setToolTip(QStringLiteral("Write or build your expression"));
    if (AMxProjectProperties* properties = m_project ? m_project->GetProperties() : nullptr)
        m_memo->setFont(QFont(properties->GetGridFont()));
    m_memo->setPlainText(info.Text());
    // The caret starts behind the existing text, so a pick made before the memo is touched is
    // inserted from there.
    m_memo->moveCursor(QTextCursor::End);
    resultLayout->addWidget(m_memo);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (const QString& caption : BuilderOperatorButtons()) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("btnOperator") + QString::number(m_operators.size()));
        // A click on an operator must not take the focus away from the memo.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(0);
        // A caption 8 pixels wide gets the floor of 24, since 8 + 12 is only 20; one of 30 pixels
        // gets 42.
        button->setFixedWidth(std::max(24, button->fontMetrics().horizontalAdvance(caption) + 12));
        buttons->addWidget(button);
        m_operators.append(button);
        connect(button, &QPushButton::clicked, this,
                [this, caption] { Guarded([this, caption] { InsertText(BuilderButtonText(caption)); }); });
    }
    buttons->addStretch(1);
    // Beside the syntax line: the operator row is full at the least width.
    m_addToLibrary = new QPushButton(QStringLiteral("A&dd to library..."), this);
    m_addToLibrary->setObjectName(QStringLiteral("btnAddToLibrary"));
    m_addToLibrary->setToolTip(QStringLiteral("Add the expression to project library."));
    m_addToLibrary->setEnabled(m_project != nullptr);

    m_lists = new QWidget(this);
    m_lists->setObjectName(QStringLiteral("ListsPanel"));
    // This panel has no layout of its own: PlaceLists positions its three children, and the filter
    // calls it whenever the panel is resized.
    m_lists->installEventFilter(this);
    m_groups = new QTreeWidget(m_lists);
    m_groups->setObjectName(QStringLiteral("tvExpressionGroup"));
    m_groups->setHeaderHidden(true);
    m_groups->setToolTip(QString::fromLatin1(kTreeHint));
    m_categories = new QListWidget(m_lists);
    m_categories->setObjectName(QStringLiteral("lbExpressionCategory"));
    m_categories->setToolTip(QString::fromLatin1(kCategoryHint));
    m_elements = new QListWidget(m_lists);
    m_elements->setObjectName(QStringLiteral("lbElements"));
    m_elements->setToolTip(QStringLiteral("Select expression (double click)"));

    m_syntax = new QLabel(this);
    m_syntax->setObjectName(QStringLiteral("lblSyntax"));
    QFont bold = m_syntax->font();
    bold.setBold(true);
    m_syntax->setFont(bold);
    // Library names and notes are typed by users; a label left to detect the format itself could
    // take a < in them for markup.
    m_syntax->setTextFormat(Qt::PlainText);
    m_help = new QLabel(this);
    m_help->setObjectName(QStringLiteral("lblHelp"));
    m_help->setTextFormat(Qt::PlainText);
    m_help->setWordWrap(true);
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines is reserved from the start, so a short help text does not push the
    // lists above it around.
    m_help->setMinimumHeight(m_help->fontMetrics().lineSpacing() * 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(result, 2);
    layout->addLayout(buttons);
    layout->addWidget(m_lists, 3);
    auto* syntaxRow = new QHBoxLayout;
    syntaxRow->addWidget(m_syntax, 1);
    syntaxRow->addWidget(m_addToLibrary);
    layout->addLayout(syntaxRow);
    layout->addWidget(m_help);

    const QStringList captions = BuilderGroupCaptions();
    // Matched with the captions by position: a caption added or moved there needs the same change
    // here.
    const TBuilderGroup groups[] = {TBuilderGroup::Operators, TBuilderGroup::Functions, TBuilderGroup::Tables};
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_groups, {captions.at(i)});
        item->setData(0, kGroupRole, static_cast<int>(groups[i]));
        if (groups[i] != TBuilderGroup::Tables || !m_database)
            continue;
        for (int t = 0; t < m_database->GetTableCount(); ++t) {
            IMxDBTable* each = m_database->GetTable(t);
            auto* child = new QTreeWidgetItem(item, {each->GetCaption()});
            child->setData(0, kGroupRole, static_cast<int>(TBuilderGroup::Table));
            // The pointer goes in as void* and GroupChanged casts it back to IMxDBTable*, so
            // exactly that type has to be stored. The node does not own the table, which must
            // outlive the frame.
            child->setData(0, kTableRole, QVariant::fromValue(static_cast<void*>(each)));
        }
        item->setExpanded(true);
    }

    connect(m_groups, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { GroupChanged(); }); });
    connect(m_groups, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Guarded([this, item] { GroupActivated(item); }); });
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { CategoryChanged(); }); });
    connect(m_categories, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Guarded([this, item] { CategoryActivated(item); }); });
    connect(m_elements, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { ElementChanged(); }); });
    // Clicking the row that is already current raises no currentRowChanged, so the click itself
    // refreshes the labels too.
    connect(m_elements, &QListWidget::itemClicked, this, [this] { Guarded([this] { ElementChanged(); }); });
    connect(m_elements, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Guarded([this, item] { ElementActivated(item); }); });
    connect(m_addToLibrary, &QPushButton::clicked, this, [this] { Guarded([this] { AddToLibrary(); }); });

    // Raises currentItemChanged, and through GroupChanged fills the categories and elements for
    // the first time.
    m_groups->setCurrentItem(m_groups->topLevelItem(0));
    PlaceLists();
}

// Null when there is no project; CategoryChanged passes that on to BuilderElements, and
// AddToLibrary gives up on it.
TExpressionList* TfrmExpressionBuilder::Library() const
{
    return m_project ? &m_project->GetExpressions() : nullptr;
}

// Compares the caption exactly as the constructor set it, not the text that the button inserts.
QPushButton* TfrmExpressionBuilder::OperatorButton(const QString& caption) const
{
    for (QPushButton* button : m_operators)
        if (button->text() == caption)
            return button;
    return nullptr;
}

// The search is recursive because tables are children of the top groups. When several nodes carry
// the caption, the first one found is taken.
QTreeWidgetItem* TfrmExpressionBuilder::GroupItem(const QString& caption) const
{
    const QList<QTreeWidgetItem*> found =
        m_groups->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// No item counts as the Tables heading rather than as a table, so callers that test for a table
// need no null check of their own.
TBuilderGroup TfrmExpressionBuilder::GroupOf(const QTreeWidgetItem* item) const
{
    return item ? static_cast<TBuilderGroup>(item->data(0, kGroupRole).toInt()) : TBuilderGroup::Tables;
}

// Refills the categories for the selected group. For a table node the captions of its columns are
// appended, which is why a double click in that list can insert a column name.
void TfrmExpressionBuilder::GroupChanged()
{
    QTreeWidgetItem* item = m_groups->currentItem();
    const TBuilderGroup group = GroupOf(item);
    const bool onTable = group == TBuilderGroup::Table;
    m_groups->setToolTip(QString::fromLatin1(onTable ? kTableHint : kTreeHint));
    m_categories->setToolTip(QString::fromLatin1(onTable ? kTableHint : kCategoryHint));
    QStringList categories = BuilderCategories(group);
    if (onTable) {
        auto* table = static_cast<IMxDBTable*>(item->data(0, kTableRole).value<void*>());
        if (AMxDynamicCollection* columns = table ? table->GetColumns() : nullptr) {
            for (int i = 0; i < columns->GetCount(); ++i)
                categories << columns->GetItem(i)->GetCaption();
        }
    }
    {
        // Without the block, clearing and refilling could run CategoryChanged on a half-filled
        // list.
        const QSignalBlocker block(m_categories);
        m_categories->clear();
        m_categories->addItems(categories);
    }
    m_categories->setCurrentRow(categories.isEmpty() ? -1 : 0);
    // Called directly because setCurrentRow raises no signal when the list is empty and the row
    // stays at -1; the old elements would then remain on show.
    CategoryChanged();
}

// Rebuilds the elements for the current group and category, and ties the rows that stand for
// library entries to their TExpression objects.
void TfrmExpressionBuilder::CategoryChanged()
{
    const TBuilderGroup group = GroupOf(m_groups->currentItem());
    QListWidgetItem* current = m_categories->currentItem();
    const QString category = current ? current->text() : QString();
    const QStringList elements = BuilderElements(group, category, Library());
    // Needed for its size, which tells where the library rows begin. With 40 elements under <All>
    // and 3 library entries, firstEntry is 37 and row 38 belongs to entry 1. Under Library both
    // lists are the same, so firstEntry is 0.
    const QStringList libraryNames = BuilderElements(TBuilderGroup::Functions, QStringLiteral("Library"), Library());
    // Library entries close the function lists: they carry their entries.
    const int firstEntry = group == TBuilderGroup::Functions &&
                                   (category == QLatin1String("<All>") || category == QLatin1String("Library"))
                               ? static_cast<int>(elements.size() - libraryNames.size())
                               : -1;
    // Holds back ElementChanged until the function ends, so the labels are cleared by hand below.
    const QSignalBlocker block(m_elements);
    m_elements->clear();
    for (int i = 0; i < elements.size(); ++i) {
        auto* item = new QListWidgetItem(elements.at(i), m_elements);
        if (firstEntry >= 0 && i >= firstEntry)
            item->setData(kEntryRole,
                          QVariant::fromValue(static_cast<void*>(Library()->at(static_cast<size_t>(i - firstEntry)).get())));
    }
    m_syntax->clear();
    m_help->clear();
}

// Library rows show the name and note of their entry; other rows carry no pointer and are looked
// up by their text.
void TfrmExpressionBuilder::ElementChanged()
{
    QListWidgetItem* item = m_elements->currentItem();
    if (!item) {
        m_syntax->clear();
        m_help->clear();
        return;
    }
    // An item without data under this role yields a null pointer here, which sends built-in
    // elements on to the lookup below.
    if (auto* entry = static_cast<TExpression*>(item->data(kEntryRole).value<void*>())) {
        m_syntax->setText(entry->Name());
        m_help->setText(entry->Note());
        return;
    }
    const TBuilderElementHelp help = BuilderElementHelp(item->text());
    m_syntax->setText(help.Syntax);
    m_help->setText(help.Help);
}

// Only table nodes insert something; a double click on a top group has no effect on the memo.
void TfrmExpressionBuilder::GroupActivated(QTreeWidgetItem* item)
{
    if (item && GroupOf(item) == TBuilderGroup::Table)
        InsertText(BuilderNameText(item->text(0)));
}

void TfrmExpressionBuilder::CategoryActivated(QListWidgetItem* item)
{
    if (item && GroupOf(m_groups->currentItem()) == TBuilderGroup::Table)
        InsertText(BuilderNameText(item->text()));
}

// What goes into the memo is the syntax line, not the row's text: for a library entry that is its
// name together with any parameters written in it.
void TfrmExpressionBuilder::ElementActivated(QListWidgetItem* item)
{
    if (!item)
        return;
    m_elements->setCurrentItem(item);
    // setCurrentItem raises no signal if the row was current already, so the label is brought up
    // to date here before its text is used.
    ElementChanged();
    InsertText(m_syntax->text());
}

// InsertBuilderText works on plain strings and decides both the new text and the new caret from
// the selection and the caret position. This method only carries its answer back into the memo.
void TfrmExpressionBuilder::InsertText(const QString& text)
{
    QTextCursor cursor = m_memo->textCursor();
    const TBuilderInsertion insertion = InsertBuilderText(m_memo->toPlainText(), cursor.selectionStart(),
                                                          cursor.selectionEnd(), cursor.position(), text);
    m_memo->setPlainText(insertion.Text);
    // Replacing the whole text loses the old caret, so a fresh cursor is taken and moved to the
    // place the insertion asks for.
    cursor = m_memo->textCursor();
    cursor.setPosition(insertion.Caret);
    m_memo->setTextCursor(cursor);
    m_memo->setFocus();
}

void TfrmExpressionBuilder::AddToLibrary()
{
    TExpressionList* library = Library();
    if (!library)
        return;
    auto entry = std::make_unique<TExpression>(QString(), m_memo->toPlainText());
    // False after Cancel, but also after OK with an empty name, so no nameless entry gets into the
    // library.
    if (!EditExpression(this, *entry, *m_project, m_table))
        return;
    library->push_back(std::move(entry));
    // Lists the new entry at once if a library category is open, and gives its row the entry
    // pointer.
    CategoryChanged();
}

bool TfrmExpressionBuilder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lists && event->type() == QEvent::Resize)
        PlaceLists();
    return QWidget::eventFilter(watched, event);
}

// The first two lists each grow by d and the third takes what is left. With d = 10 the groups are
// 160 wide, the categories run from 164 to 324 and the elements start at 328, which keeps a gap of
// 4 throughout.
void TfrmExpressionBuilder::PlaceLists()
{
    // The shift depends on the frame's width, not the panel's, and is cut off at zero so that the
    // lists never get narrower than their base width.
    const int d = std::max(0, BuilderListShift(width(), kLeastWidth));
    const int height = m_lists->height();
    m_groups->setGeometry(0, 0, kTreeWidth + d, height);
    const int categoryLeft = kTreeWidth + kListGap + d;
    m_categories->setGeometry(categoryLeft, 0, kCategoryWidth + d, height);
    const int elementLeft = kTreeWidth + kCategoryWidth + 2 * kListGap + 2 * d;
    m_elements->setGeometry(elementLeft, 0, std::max(0, m_lists->width() - elementLeft), height);
}

void TfrmExpressionBuilder::Apply()
{
    m_info.SetText(m_memo->toPlainText());
}

bool ShowExpressionBuilder(QWidget* owner, QString& text, AMxDBManager* database, IMxDBTable* table)
{
    // Lives here because the property dialog frees the page with itself; after the dialog only
    // this object may be read.
    TExpressionBuilderInfo info(text);
    auto* page = new TfrmExpressionBuilder(nullptr, info, database, table);
    if (!ShowProperties(owner, true, page, QStringLiteral("Expression builder"), false, false))
        return false;
    text = info.Text();
    return true;
}

void InstallExpressionBuilder()
{
    // Hands over the function itself, so each call builds a new frame over the text it is given.
    SetQueryExpressionBuilder(ShowExpressionBuilder);
}
