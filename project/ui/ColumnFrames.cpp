/*
 * Edits table columns in dialog pages: one for an existing column, one that adds a column to the
 * table's file, and two for units. The pages load their widgets in the constructor and write to
 * their target in Apply, where bad input is refused by throwing before anything is changed. The
 * unit list edits a copy of the column page's units, themselves a copy of the column's, so a
 * change reaches the column only when both pages are applied. InstallColumnPages hooks the pages
 * into the node and table code and has to run before they can be shown through those hooks.
 */
#include "project/ui/ColumnFrames.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/base/StatusDisplay.h"
#include "core/drawing/Colors.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/FloatText.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/ColumnRules.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/TableDialogs.h"
#include "project/ui/PageControls.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "queries/TableExpression.h"

namespace {

// These two texts are item 0 of their combo boxes and carry no column pointer, so Apply reads null
// for them and stores an empty name.
const QString kNoAlias = QStringLiteral("<No alias>");
const QString kNoRelation = QStringLiteral("<No relation>");

QLineEdit* ReadOnlyEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    SetEditReadOnly(edit, true);
    return edit;
}

// Null when the table has no database or the database no project; the expression is then checked
// without a library. The pointer refers into the project and is not owned by the caller.
const TExpressionList* LibraryOf(MxDBTable& table)
{
    MxDBManager* database = table.Database();
    AMxProject* project = database ? database->GetProject() : nullptr;
    return project ? &project->GetExpressions() : nullptr;
}

// The expression compiles over the table with the project's library, or
// the page refuses with the compiler's message.
void CheckColumnExpression(MxDBTable& table, QLineEdit* edit)
{
    // An empty text means that there is no expression, which is valid.
    if (edit->text().isEmpty())
        return;
    try {
        CheckExpression(LibraryOf(table), edit->text(), {}, &table);
    } catch (const MxException& e) {
        // The focus moves to the edit before the throw, so the user lands on the text that was
        // refused. The compiler's message is kept, but the type becomes EControlError like the
        // pages' other refusals.
        edit->setFocus();
        throw EControlError(e.message());
    }
}

// The builder on an expression edit (when a builder is installed).
void BuildInto(QWidget* owner, QLineEdit* edit, MxDBTable& table)
{
    const auto& builder = MxDBTable::Dialogs().ExpressionBuilder;
    if (!builder)
        return;
    // The builder gets a separate string, and the edit changes only when it reports success, so
    // giving up in the builder leaves the typed text alone.
    QString text = edit->text();
    if (builder(owner, text, table.Database(), &table))
        edit->setText(text);
}

// Writes with the same decimal separator that CheckedConversion and TfrmAddUnit::Apply read with.
// If the two sides differed, a factor shown as 0,5 could not be read back.
QString FactorText(double factor)
{
    return GeneralFloatText(factor, LocaleSettings::current().decimalSeparator);
}

// The types a new column can have: the item's text and the store's type.
struct TNewColumnType
{
    const char* Text;
    int Type;
};
// The combo box of the add page is filled in this order and its index is used to look up the type
// here, so the order is part of the logic. The clamp to 0..7 in TfrmAddColumn::Apply has to follow
// the number of rows.
constexpr TNewColumnType kNewColumnTypes[] = {
    {"Calculated", ftCalculated}, {"Integer", ftInteger}, {"Smallint", ftSmallint},
    {"Float (real)", ftFloat},    {"Text (string)", ftString}, {"Boolean", ftBoolean},
    {"Date", ftDate},             {"Time", ftTime},
};
// Positions in the table above: Calculated is row 0, Integer row 1 and Text row 4. A row inserted
// before one of them shifts its number.
constexpr int kCalculatedItem = 0;
constexpr int kIntegerItem = 1;
constexpr int kTextItem = 4;

}  // namespace

// --- Column page ---------------------------------------------------------------------

TfrmColumn::TfrmColumn(QWidget* parent, MxDBColumn& column)
    : QWidget(parent), m_column(column), m_units(TUnits::CreateCopy(column.GetUnits()))
{
    // Builds the widgets first, then fills them from the column, and connects the handlers last.
    // Units and font are held as copies in m_units and m_font, so what the user does to them stays
    // on the page until Apply.
    setObjectName(QStringLiteral("frmColumn"));
    SetFrameHelpContext(this, 5010);
    setMinimumSize(443, 257);
    auto* layout = new QGridLayout(this);

    // These four boxes only show what identifies the column; Apply does not write them back.
    m_name = ReadOnlyEdit(QStringLiteral("ebName"), this);
    m_type = ReadOnlyEdit(QStringLiteral("ebType"), this);
    m_size = ReadOnlyEdit(QStringLiteral("ebSize"), this);
    m_fieldId = ReadOnlyEdit(QStringLiteral("ebFieldId"), this);
    auto* ids = new QFormLayout;
    ids->addRow(QStringLiteral("Reference name:"), m_name);
    ids->addRow(QStringLiteral("Type:"), m_type);
    ids->addRow(QStringLiteral("Size (in bytes):"), m_size);
    ids->addRow(QStringLiteral("Field Id:"), m_fieldId);
    layout->addLayout(ids, 0, 0);

    m_level = new QGroupBox(QStringLiteral("Sample level:"), this);
    m_level->setObjectName(QStringLiteral("gbValueLevel"));
    auto* levels = new QVBoxLayout(m_level);
    m_primary = new QRadioButton(QStringLiteral("Primary (physical)"), m_level);
    m_primary->setObjectName(QStringLiteral("rbPrimaryValueLevel"));
    m_separator = new QCheckBox(QStringLiteral("&Sample separator"), m_level);
    m_separator->setObjectName(QStringLiteral("chkDefinePSU"));
    m_secondary = new QRadioButton(QStringLiteral("Secondary (biological)"), m_level);
    m_secondary->setObjectName(QStringLiteral("rbSecondaryValueLevel"));
    levels->addWidget(m_primary);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addSpacing(16);
    separatorRow->addWidget(m_separator);
    levels->addLayout(separatorRow);
    levels->addWidget(m_secondary);
    layout->addWidget(m_level, 0, 1);

    auto* looks = new QGridLayout;
    m_decimalsLabel = new QLabel(QStringLiteral("# decimals:"), this);
    m_decimals = NewSpinBox(this);
    m_decimals->setObjectName(QStringLiteral("seDecimals"));
    m_decimals->setRange(0, 100);
    m_decimalsLabel->setBuddy(m_decimals);
    auto* font = PageButton(QStringLiteral("Font"), QStringLiteral("btnFont"), this);
    m_colourLabel = new QLabel(QStringLiteral("Color:"), this);
    m_colour = ::ColourPanel(QStringLiteral("btnColor"), column.GetBackgroundColor(), this);
    looks->addWidget(m_decimalsLabel, 0, 0);
    looks->addWidget(m_decimals, 0, 1);
    looks->addWidget(font, 0, 2);
    looks->addWidget(m_colourLabel, 0, 3);
    looks->addWidget(m_colour, 0, 4);
    looks->setColumnStretch(5, 1);
    layout->addLayout(looks, 1, 0, 1, 2);

    auto* links = new QGridLayout;
    m_key = new QCheckBox(QStringLiteral("= Id key"), this);
    m_key->setObjectName(QStringLiteral("chkId"));
    m_aliasLabel = new QLabel(QStringLiteral("Id alias (label):"), this);
    m_alias = new QComboBox(this);
    m_alias->setObjectName(QStringLiteral("cbAlias"));
    m_aliasLabel->setBuddy(m_alias);
    m_relationLabel = new QLabel(QStringLiteral("Id relationship with table: "), this);
    m_relationLabel->setObjectName(QStringLiteral("lblIDRelationship"));
    m_relation = new QComboBox(this);
    m_relation->setObjectName(QStringLiteral("cbRelation"));
    m_relationLabel->setBuddy(m_relation);
    auto* expressionLabel = new QLabel(QStringLiteral("Calculated expression:"), this);
    m_expression = new QLineEdit(this);
    m_expression->setObjectName(QStringLiteral("ebExpression"));
    expressionLabel->setBuddy(m_expression);
    m_builder = PageButton(QStringLiteral("\u00B7\u00B7\u00B7"), QStringLiteral("btnExpressionBuilder"), this);
    m_builder->setFixedWidth(28);
    auto* unitLabel = new QLabel(QStringLiteral("Unit:"), this);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cbUnit"));
    m_unit->setEditable(true);
    unitLabel->setBuddy(m_unit);
    auto* unitSetup = PageButton(QStringLiteral("\u00B7\u00B7\u00B7"), QStringLiteral("btnUnitSetup"), this);
    unitSetup->setFixedWidth(28);
    m_conversionLabel = new QLabel(QStringLiteral("Co&nversion:"), this);
    m_conversion = new QLineEdit(this);
    m_conversion->setObjectName(QStringLiteral("ebConversion"));
    m_conversionLabel->setBuddy(m_conversion);
    FilterFloatKey(m_conversion);
    auto* defaultLabel = new QLabel(QStringLiteral("Default empty / unknown:"), this);
    m_default = new QLineEdit(this);
    m_default->setObjectName(QStringLiteral("ebDefaultVal"));
    defaultLabel->setBuddy(m_default);
    links->addWidget(m_key, 0, 0, 1, 2);
    links->addWidget(m_aliasLabel, 1, 0);
    links->addWidget(m_alias, 1, 1, 1, 2);
    links->addWidget(m_relationLabel, 2, 0);
    links->addWidget(m_relation, 2, 1, 1, 2);
    links->addWidget(expressionLabel, 3, 0);
    links->addWidget(m_expression, 3, 1);
    links->addWidget(m_builder, 3, 2);
    links->addWidget(unitLabel, 4, 0);
    links->addWidget(m_unit, 4, 1);
    links->addWidget(unitSetup, 4, 2);
    links->addWidget(m_conversionLabel, 5, 0);
    links->addWidget(m_conversion, 5, 1, 1, 2);
    links->addWidget(defaultLabel, 6, 0);
    links->addWidget(m_default, 6, 1, 1, 2);
    links->setColumnStretch(1, 1);
    layout->addLayout(links, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    // What the column holds.
    m_name->setText(column.GetFieldName());
    MxDBTable* table = column.Table();
    const TFieldDef* def = column.GetFieldDef();
    const bool calculated = column.IsCalculated();
    const bool firstColumn = table && table->GetColumnCount() > 0 && table->ColumnAt(0) == &column;
    // A column without a field definition skips this block: its relation and alias lists stay
    // empty, and expression and builder are disabled in the other branch.
    if (def) {
        m_level->setEnabled(column.GetLevelChangeable());
        m_type->setText(column.FieldTypeName(def->DataType));
        // An Integer column can have a conversion but no decimals, while a Float or calculated
        // column can have both. For a Text or Date column both are disabled.
        const bool numeric = def->DataType == ftSmallint || def->DataType == ftInteger ||
                             def->DataType == ftFloat || def->DataType == ftCalculated || def->DataType == ftWord;
        m_conversionLabel->setEnabled(numeric);
        m_conversion->setEnabled(numeric);
        const bool decimals = def->DataType == ftFloat || def->DataType == ftCalculated;
        m_decimalsLabel->setEnabled(decimals);
        m_decimals->setEnabled(decimals);
        if (decimals)
            m_decimals->setValue(column.GetDecimals());
        // IsCalculated decides here, whatever type name the field definition gave above.
        if (calculated)
            m_type->setText(QStringLiteral("Calculated"));

        // This must stay item 0: KeyClicked returns to index 0 to drop a relation, and it remains
        // the current item when no candidate matches the stored relation.
        m_relation->addItem(kNoRelation);
        IMxDBColumn* related = column.GetRelationColumn();
        for (const TRelationCandidate& candidate : RelationCandidates(column)) {
            m_relation->addItem(candidate.Text, QVariant::fromValue(static_cast<void*>(candidate.Column)));
            if (static_cast<IMxDBColumn*>(candidate.Column) == related)
                m_relation->setCurrentIndex(m_relation->count() - 1);
        }
        m_alias->addItem(kNoAlias);
        // An empty alias name gives null, which matches no column in the loop, so the no-alias
        // item stays current.
        IMxDBColumn* alias = column.GetAlias().isEmpty() ? nullptr : column.GetAliasColumn();
        for (int c = 0; table && c < table->GetColumnCount(); ++c) {
            MxDBColumn* other = table->ColumnAt(c);
            // A column cannot be its own alias.
            if (other == &column)
                continue;
            // The pointer travels through void*, which forgets its type. Apply has to cast it back
            // to MxDBColumn*, exactly the type stored here; a cast to a base class could yield a
            // wrong address.
            m_alias->addItem(other->GetCaption(), QVariant::fromValue(static_cast<void*>(other)));
            if (static_cast<IMxDBColumn*>(other) == alias)
                m_alias->setCurrentIndex(m_alias->count() - 1);
        }

        m_key->setChecked(column.GetIsKey());
        // The key box is open only while the table's sample unit mask is 0; a calculated column
        // closes it again below.
        m_key->setEnabled(table && table->GetSampleUnitMask() == 0);
        m_relationLabel->setEnabled(!firstColumn);
        // A calculated column takes its values from the expression, so it can be neither key nor
        // relation nor have an alias, and its shown size is 0. For other columns the expression is
        // what gets closed.
        if (calculated) {
            m_expression->setEnabled(!firstColumn);
            m_key->setEnabled(false);
            m_relationLabel->setEnabled(false);
            m_aliasLabel->setEnabled(false);
            m_alias->setEnabled(false);
            m_size->setText(QStringLiteral("0"));
        } else {
            m_expression->setEnabled(false);
            m_size->setText(QString::number(FieldShownSize(*def)));
        }
        // Depends on the state set just above, so it has to come after both branches. Without an
        // installed builder the button stays disabled even where an expression may be typed.
        m_builder->setEnabled(m_expression->isEnabled() && static_cast<bool>(MxDBTable::Dialogs().ExpressionBuilder));
        m_relation->setEnabled(m_relationLabel->isEnabled());
    } else {
        m_size->setText(QStringLiteral("0"));
        m_expression->setEnabled(false);
        m_builder->setEnabled(false);
    }
    m_fieldId->setText(QString::number(column.GetId()));
    (column.GetSampleLevel() == 1 ? m_secondary : m_primary)->setChecked(true);
    m_separator->setChecked(column.GetSampleSeparator());
    m_expression->setText(column.GetExpression());
    // The list is filled before the column's own unit name goes into the edit part. That name need
    // not be in the list, as the box is editable.
    FillUnits();
    m_unit->setEditText(column.GetUnitName());
    m_conversion->setText(FactorText(column.GetConversion()));
    AMxProjectProperties* properties = table ? ProjectPropertiesOf(table) : nullptr;
    // While the project colours by level, the panel is disabled, and Apply then leaves the
    // column's own colour as it was.
    const bool colourByLevel = properties && properties->GetColourByLevel();
    m_colour->setEnabled(!colourByLevel);
    m_colourLabel->setEnabled(!colourByLevel);
    m_font = column.GetFont();
    m_default->setText(column.GetDefaultValue());
    // Whole number columns get the integer filter and Float columns the float filter; a default
    // for another type, such as text or a date, is typed without one.
    if (def && (def->DataType == ftSmallint || def->DataType == ftInteger))
        FilterIntegerKey(m_default);
    else if (def && def->DataType == ftFloat)
        FilterFloatKey(m_default);
    // Brings relation, alias and level in line with the loaded key state. With the key box
    // disabled, as for a calculated column, the states set above must stand.
    if (m_key->isEnabled())
        KeyClicked();

    // Every row at its full height.
    setMinimumSize(sizeHint().expandedTo(QSize(443, 257)));

    // clicked and activated come from the user and not from setChecked or setCurrentIndex, so the
    // handlers can change other widgets without calling each other in a circle.
    connect(m_key, &QCheckBox::clicked, this, [this] { Guarded([this] { KeyClicked(); }); });
    connect(m_primary, &QRadioButton::clicked, this, [this] { Guarded([this] { LevelClicked(); }); });
    connect(m_secondary, &QRadioButton::clicked, this, [this] { Guarded([this] { LevelClicked(); }); });
    connect(m_unit, &QComboBox::activated, this, [this](int index) { Guarded([&] { UnitChosen(index); }); });
    connect(unitSetup, &QPushButton::clicked, this, [this] { Guarded([this] { SetupUnits(); }); });
    connect(font, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFont(); }); });
    connect(m_builder, &QPushButton::clicked, this, [this] { Guarded([this] { BuildExpression(); }); });
}

// Looks past this page's own column, because its key state may already differ from the stored one.
// Without a table the answer is false.
bool TfrmColumn::OtherColumnIsKey() const
{
    MxDBTable* table = m_column.Table();
    for (int c = 0; table && c < table->GetColumnCount(); ++c) {
        MxDBColumn* other = table->ColumnAt(c);
        if (other != &m_column && other->GetIsKey())
            return true;
    }
    return false;
}

// Keeps key and relation apart. Ticking the key drops the relation, clears the separator and opens
// the alias; unticking drops the alias and opens the relation. Since the closed choice is also
// reset, Apply cannot store a leftover from before the click. The sample level is open only for a
// column that is not the key and whose level may change.
void TfrmColumn::KeyClicked()
{
    if (!m_key->isEnabled())
        return;
    const bool key = m_key->isChecked();
    m_relationLabel->setEnabled(!key);
    m_relation->setEnabled(!key);
    if (key) {
        m_relation->setCurrentIndex(0);
        m_separator->setChecked(false);
    } else {
        m_alias->setCurrentIndex(0);
    }
    m_aliasLabel->setEnabled(key);
    m_alias->setEnabled(key);
    m_level->setEnabled(!key && m_column.GetLevelChangeable());
}

// A separator belongs to the primary level: choosing secondary clears and closes it. Back at
// primary it opens again, unless another column of the table is the key, but its tick is not
// restored.
void TfrmColumn::LevelClicked()
{
    if (m_secondary->isChecked()) {
        m_separator->setEnabled(false);
        m_separator->setChecked(false);
    } else {
        m_separator->setEnabled(!OtherColumnIsKey());
    }
}

// Clearing an editable combo box also empties its text, and the first added item becomes current,
// so the text is saved before and put back afterwards. Items follow the order of m_units, which
// UnitChosen relies on.
void TfrmColumn::FillUnits()
{
    const QString text = m_unit->currentText();
    m_unit->clear();
    for (const auto& unit : m_units)
        m_unit->addItem(unit->Name);
    m_unit->setEditText(text);
}

// Copies the chosen unit's factor into the conversion box. The upper bound matters because an
// editable combo box appends typed text as a new item on Enter: with three units such an item has
// index 3, and the conversion is left alone.
void TfrmColumn::UnitChosen(int index)
{
    if (index >= 0 && index < static_cast<int>(m_units.size()))
        m_conversion->setText(FactorText(m_units[static_cast<size_t>(index)]->Factor));
}

// The dialog changes m_units, not the column. The list is refilled whether or not it was accepted,
// which is harmless when nothing changed.
void TfrmColumn::SetupUnits()
{
    ShowUnitsSetup(this, m_units);
    FillUnits();
}

void TfrmColumn::ChooseFont()
{
    QFontDialog dialog(m_font, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    // A QFont has no colour, so the new font takes over the colour of the one it replaces.
    if (ExecModal(dialog) == QDialog::Accepted)
        m_font = KIVFont(dialog.selectedFont(), m_font.Color());
}

void TfrmColumn::BuildExpression()
{
    if (MxDBTable* table = m_column.Table())
        BuildInto(this, m_expression, *table);
}

// Checks the expression first and then the factor, and throws EControlError on the first failure.
// Check and Apply share it, so both accept the same input.
double TfrmColumn::CheckedConversion() const
{
    if (MxDBTable* table = m_column.Table())
        CheckColumnExpression(*table, m_expression);
    const QChar separator = LocaleSettings::current().decimalSeparator;
    // The user cannot correct a disabled box, so its text is read without ReadConversionFactor,
    // whose refusal would block the page.
    if (!m_conversion->isEnabled())
        return StrToFloatSep(m_conversion->text(), separator, 0);
    try {
        return ReadConversionFactor(m_conversion->text(), separator);
    } catch (const EControlError&) {
        m_conversion->setFocus();
        throw;
    }
}

void TfrmColumn::Check()
{
    // Only the exceptions matter here; the factor itself is dropped.
    CheckedConversion();
}

void TfrmColumn::Apply()
{
    MxDBTable* table = m_column.Table();
    // Runs before the first setter, so a refused page leaves the column unchanged.
    const double conversion = CheckedConversion();
    m_column.SetExpression(m_expression->text());
    // Matches the loading in the constructor, where level 1 checks secondary and any other value
    // checks primary.
    m_column.SetSampleLevel(m_primary->isChecked() ? 2 : 1);
    auto* relation = static_cast<MxDBColumn*>(m_relation->currentData().value<void*>());
    // A relation is stored with the qualified name, while an alias, which is a column of this same
    // table, needs only its field name.
    m_column.SetRelation(relation ? relation->GetQualifiedName() : QString());
    auto* alias = static_cast<MxDBColumn*>(m_alias->currentData().value<void*>());
    m_column.SetAlias(alias ? alias->GetFieldName() : QString());
    // The project's flag becomes true for an alias field named exactly "Latin name" and false for
    // another alias. Without an alias it is not touched.
    if (alias) {
        if (AMxProjectProperties* properties = ProjectPropertiesOf(table))
            properties->SetSpecOrLatin(alias->GetFieldName() == QLatin1String("Latin name"));
    }
    m_column.SetIsKey(m_key->isChecked());
    m_column.SetSampleSeparator(m_separator->isChecked());
    m_column.SetUnitName(m_unit->currentText());
    m_column.SetConversion(conversion);
    // For a type without decimals the box was never loaded from the column, so writing it would
    // replace the stored number with the box's initial value.
    if (m_decimals->isEnabled())
        m_column.SetDecimals(m_decimals->value());
    if (m_colour->isEnabled())
        m_column.SetBackgroundColor(PanelColour(m_colour));
    m_column.GetFont().Assign(m_font);
    m_column.GetUnits().Assign(m_units);
    m_column.SetDefaultValue(m_default->text());
}

// --- Add column ----------------------------------------------------------------------

TfrmAddColumn::TfrmAddColumn(QWidget* parent, MxDBTable& table, MxDBColumn& column)
    : QWidget(parent), m_table(table), m_column(column)
{
    // The column object is already the last one of the table when this page opens; what it still
    // lacks is a field in the file, which Apply adds. That is why its id can be shown at once.
    setObjectName(QStringLiteral("frmAddColumn"));
    SetFrameHelpContext(this, 5012);
    setMinimumSize(251, 125);
    auto* layout = new QGridLayout(this);
    auto* fieldId = ReadOnlyEdit(QStringLiteral("ebFieldId"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ebFieldName"));
    m_name->setMaxLength(27);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbType"));
    for (const TNewColumnType& type : kNewColumnTypes)
        m_type->addItem(QString::fromLatin1(type.Text));
    m_sizeLabel = new QLabel(QStringLiteral("# c&haracters"), this);
    m_size = NewSpinBox(this);
    m_size->setObjectName(QStringLiteral("seSize"));
    m_size->setRange(0, 100);
    m_sizeLabel->setBuddy(m_size);
    m_expressionLabel = new QLabel(QStringLiteral("Calc&ulated from expression:"), this);
    m_expression = new QLineEdit(this);
    m_expression->setObjectName(QStringLiteral("ebExpression"));
    m_expressionLabel->setBuddy(m_expression);
    m_builder = PageButton(QStringLiteral("\u00B7\u00B7\u00B7"), QStringLiteral("btnExpressionBuilder"), this);
    m_builder->setFixedWidth(28);
    auto* idLabel = new QLabel(QStringLiteral("Field i&d:"), this);
    idLabel->setBuddy(fieldId);
    auto* nameLabel = new QLabel(QStringLiteral("&Field name:"), this);
    nameLabel->setBuddy(m_name);
    auto* typeLabel = new QLabel(QStringLiteral("Ty&pe:"), this);
    typeLabel->setBuddy(m_type);
    layout->addWidget(idLabel, 0, 0);
    layout->addWidget(fieldId, 0, 1);
    layout->addWidget(nameLabel, 1, 0);
    layout->addWidget(m_name, 1, 1, 1, 2);
    layout->addWidget(typeLabel, 2, 0);
    layout->addWidget(m_type, 2, 1);
    layout->addWidget(m_sizeLabel, 2, 2);
    layout->addWidget(m_size, 2, 3);
    layout->addWidget(m_expressionLabel, 3, 0, 1, 4);
    layout->addWidget(m_expression, 4, 0, 1, 3);
    layout->addWidget(m_builder, 4, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(5, 1);

    setMinimumSize(sizeHint().expandedTo(QSize(251, 125)));
    fieldId->setText(QString::number(column.GetId()));
    m_name->setText(column.GetFieldName());
    m_type->setCurrentIndex(kIntegerItem);
    // Called by hand because setCurrentIndex does not emit activated; otherwise size and
    // expression would not fit the preset Integer type.
    TypeChosen();
    connect(m_type, &QComboBox::activated, this, [this] { Guarded([this] { TypeChosen(); }); });
    connect(m_builder, &QPushButton::clicked, this, [this] { Guarded([this] { BuildInto(this, m_expression, m_table); }); });
}

// Each choice resets the size, to 10 for Text and to 0 for the others, even if the user had typed
// another number. Leaving Calculated also empties the expression, so that Apply does not check or
// store text from a disabled box.
void TfrmAddColumn::TypeChosen()
{
    const int item = m_type->currentIndex();
    const bool text = item == kTextItem;
    m_size->setValue(text ? 10 : 0);
    m_size->setEnabled(text);
    m_sizeLabel->setEnabled(text);
    const bool calculated = item == kCalculatedItem;
    m_expression->setEnabled(calculated);
    m_expressionLabel->setEnabled(calculated);
    m_builder->setEnabled(calculated && static_cast<bool>(MxDBTable::Dialogs().ExpressionBuilder));
    m_expression->setToolTip(calculated ? QStringLiteral("Example: Field('Weight') / Field('Number')") : QString());
    if (!calculated)
        m_expression->clear();
}

// All checks come before the data set is touched, since adding a field changes the table's file.
void TfrmAddColumn::Apply()
{
    CheckColumnExpression(m_table, m_expression);
    const QString name = m_name->text();
    try {
        CheckNewFieldName(name);
    } catch (const EControlError&) {
        m_name->setFocus();
        throw;
    }
    // The last column is the new one itself.
    for (int c = 0; c + 1 < m_table.GetColumnCount(); ++c) {
        const QString existing = m_table.ColumnAt(c)->GetFieldName();
        // Names differing only in case count as equal: with a field "Weight" in the table,
        // "weight" is refused, and the message shows the existing spelling.
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            m_name->setFocus();
            throw EControlError(QStringLiteral("Field '") + existing + QStringLiteral("' allready exists in table!"));
        }
    }
    // An index of -1, meaning no selection, becomes 0, so the table is never read outside its
    // rows.
    const TNewColumnType& type = kNewColumnTypes[std::clamp(m_type->currentIndex(), 0, 7)];
    int size = m_size->value();
    // The size box allows 0, but a text field is given room for at least one character.
    if (m_type->currentIndex() == kTextItem && size == 0)
        size = 1;
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    if (!dataset)
        throw EControlError(QStringLiteral("The table has no open file."));
    IStatusDisplay* status = StatusDisplayOf(&m_table);
    // Clears the status text when Apply is left, also when AddColumn throws. The status display
    // may be null, which is why both uses test it.
    struct StatusScope
    {
        IStatusDisplay* status;
        ~StatusScope()
        {
            if (status)
                status->SetStatusText(QString());
        }
    } statusScope{status};
    BusyCursor hourglass;
    if (status)
        status->SetStatusText(QStringLiteral(".. adding column .."));
    // The store adds the field first: the column takes its name and
    // expression only once the file has it.
    dataset->AddColumn(dataset->FieldCount(), name, type.Type, size, false, type.Type == ftCalculated);
    m_column.SetFieldName(name);
    m_column.SetExpression(m_expression->text());
}

// --- Units -----------------------------------------------------------------------------

TfrmSetupUnits::TfrmSetupUnits(QWidget* parent, TUnits& units)
    : QWidget(parent), m_units(units), m_rows(TUnits::CreateCopy(units))
{
    // List row i always shows m_rows[i]. The methods below add to and remove from both together,
    // because the row number is the only link between them.
    setObjectName(QStringLiteral("frmSetupUnits"));
    SetFrameHelpContext(this, 5011);
    auto* layout = new QHBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvUnits"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Conversion")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 75);
    FitListColumns(m_list);
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = PageButton(QStringLiteral("&New..."), QStringLiteral("btnNew"), this);
    auto* edit = PageButton(QStringLiteral("&Edit..."), QStringLiteral("btnEdit"), this);
    auto* remove = PageButton(QStringLiteral("&Delete..."), QStringLiteral("btnDelete"), this);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        // The item adds itself at the end of its parent list, and the list owns it. It must exist
        // before ShowRow, which looks it up by number.
        new QTreeWidgetItem(m_list);
        ShowRow(row);
    }
    connect(add, &QPushButton::clicked, this, [this] { Guarded([this] { NewUnit(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { Guarded([this] { EditUnit(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { Guarded([this] { DeleteUnit(); }); });
}

void TfrmSetupUnits::ShowRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const TUnit& unit = *m_rows[static_cast<size_t>(row)];
    item->setText(0, unit.Name);
    item->setText(1, FactorText(unit.Factor));
}

void TfrmSetupUnits::NewUnit()
{
    // A new unit starts without a name and with factor 1, where displayed and stored values are
    // equal. It joins m_rows only after the dialog was accepted; otherwise the unique_ptr deletes
    // it on return.
    auto unit = std::make_unique<TUnit>(nullptr, QString(), 1.0);
    if (!ShowUnitDialog(this, *unit))
        return;
    m_rows.push_back(std::move(unit));
    m_list->setCurrentItem(new QTreeWidgetItem(m_list));
    ShowRow(static_cast<int>(m_rows.size()) - 1);
}

void TfrmSetupUnits::EditUnit()
{
    // Without a current item the index is -1 and nothing is edited.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0)
        return;
    // The dialog edits the unit in m_rows directly, so only the shown texts need refreshing.
    if (ShowUnitDialog(this, *m_rows[static_cast<size_t>(row)]))
        ShowRow(row);
}

void TfrmSetupUnits::DeleteUnit()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0)
        return;
    // takeTopLevelItem hands the item over to the caller, who has to delete it. The same row then
    // leaves m_rows, or the later rows would show one unit and edit another.
    delete m_list->takeTopLevelItem(row);
    m_rows.erase(m_rows.begin() + row);
}

void TfrmSetupUnits::Apply()
{
    // Writes to the units handed in at construction. Until then new, changed and deleted rows live
    // only in m_rows, so closing the page without Apply drops them.
    m_units.Assign(m_rows);
}

TfrmAddUnit::TfrmAddUnit(QWidget* parent, TUnit& unit) : QWidget(parent), m_unit(unit)
{
    setObjectName(QStringLiteral("frmAddUnit"));
    SetFrameHelpContext(this, 5011);
    auto* layout = new QFormLayout(this);
    m_name = new QLineEdit(unit.Name, this);
    m_name->setObjectName(QStringLiteral("ebUnitName"));
    m_conversion = new QLineEdit(FactorText(unit.Factor), this);
    m_conversion->setObjectName(QStringLiteral("ebConversion"));
    // By the formula in the tip, a factor of 1000 shows a stored 2 as 2000, and an input of 500 is
    // stored as 0.5.
    m_conversion->setToolTip(QStringLiteral(
        "Displayed value = Stored value * Conversion;  Stored value =  Input value / Conversion "));
    FilterFloatKey(m_conversion);
    layout->addRow(QStringLiteral("&Unit name:"), m_name);
    layout->addRow(QStringLiteral("&Conversion from stored value:"), m_conversion);
    m_name->setFocus();
}

// The factor is read before either member is written, so a refused text leaves both the name and
// the factor of the unit as they were.
void TfrmAddUnit::Apply()
{
    double factor = 0;
    try {
        factor = ReadConversionFactor(m_conversion->text(), LocaleSettings::current().decimalSeparator);
    } catch (const EControlError&) {
        m_conversion->setFocus();
        throw;
    }
    m_unit.Name = m_name->text();
    m_unit.Factor = factor;
}

// --- Dialogs -------------------------------------------------------------------------

bool ShowAddColumn(MxDBTable& table, MxDBColumn& column, const QString& caption)
{
    return ShowProperties(&table, true, new TfrmAddColumn(nullptr, table, column), caption, false, false);
}

void ShowUnitsSetup(QWidget* page, TUnits& units)
{
    // The result is not needed: the caller's units change only through the page's Apply.
    ShowProperties(page, true, new TfrmSetupUnits(nullptr, units), QStringLiteral("Setup column units"), false,
                   false);
}

bool ShowUnitDialog(QWidget* owner, TUnit& unit)
{
    return ShowProperties(owner, true, new TfrmAddUnit(nullptr, unit), QStringLiteral("Unit"), false, false);
}

// Until this has run, the add-column hook is not set from here and column nodes have no page
// registered by this code.
void InstallColumnPages()
{
    RegisterNodeFrame(PageKey::Column, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        // The cast is unchecked, so only nodes that are MxDBColumn objects may use this page key.
        return new TfrmColumn(parent, static_cast<MxDBColumn&>(node));
    });
    MxDBTable::Dialogs().AddColumnPage = [](MxDBTable& table, MxDBColumn& column, const QString& caption) {
        return ShowAddColumn(table, column, caption);
    };
}
