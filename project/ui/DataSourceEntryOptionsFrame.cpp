/*
 * Shows the data-entry settings of one table in a modal dialog and writes them back on OK.
 * ShowDataSourceEntryOptions looks up the options object, and the constructor builds the widgets,
 * connects the buttons and then loads the current values into them. Up, Down and Reset change only
 * the list widget, so Cancel has nothing to undo. btnOKClick does the storing and closes the
 * dialog only when every step went through. The species, validation and weight-unit parts are
 * loaded and stored only when IsDataTable holds.
 */
#include "project/ui/DataSourceEntryOptionsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "core/text/StrUtils.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/DataEntryRules.h"
#include "project/DataSourceEntryOptions.h"
#include "queries/Query.h"

namespace {

constexpr int kOptionsHelpContext = 2050;
// These two names are written as the relation column's alias on OK and the Latin one is compared
// when the dialog opens, so the same spelling must serve both directions.
const QString kLatinName = QStringLiteral("Latin name");
const QString kLocalName = QStringLiteral("Local name");

// Buttons in a QDialog are auto-default unless told otherwise; turning this off keeps Enter, for
// instance in the limit field, from pressing one of them.
QPushButton* DialogButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The relation column of the Data table's Species field (its alias names
// the species).
IMxDBColumn* SpeciesRelation(MxDBTable& table)
{
    // Null when the table has no Species column, and possibly null when the column has no
    // relation; both callers test the result.
    IMxDBColumn* species = table.GetPredefinedColumn(dfSpecies);
    return species ? species->GetRelationColumn() : nullptr;
}

}  // namespace

TfrmDataSourceEntryOptions::TfrmDataSourceEntryOptions(QWidget* owner, DataSourceEntryOptions& options,
                                                       MxDBTable& table)
    : QDialog(owner), m_options(options), m_table(table)
{
    setObjectName(QStringLiteral("frmDataSourceEntryOptions"));
    setWindowTitle(QStringLiteral("Data Entry Options"));
    SetFrameHelpContext(this, kOptionsHelpContext);
    setMinimumSize(280, 470);
    auto* layout = new QVBoxLayout(this);

    auto* view = new QGroupBox(QStringLiteral("&View columns:"), this);
    auto* viewLayout = new QHBoxLayout(view);
    m_format = new QCheckBox(QStringLiteral("&Format"), view);
    m_format->setObjectName(QStringLiteral("chkFormat"));
    m_infoValidation = new QCheckBox(QStringLiteral("&Info/Validation"), view);
    m_infoValidation->setObjectName(QStringLiteral("chkInfoValidation"));
    viewLayout->addWidget(m_format);
    viewLayout->addWidget(m_infoValidation);
    layout->addWidget(view);

    m_speciesIn = new QGroupBox(QStringLiteral("&Species in:"), this);
    m_speciesIn->setObjectName(QStringLiteral("rgSpeciesIn"));
    auto* speciesLayout = new QHBoxLayout(m_speciesIn);
    m_latin = new QRadioButton(QStringLiteral("&Latin"), m_speciesIn);
    m_local = new QRadioButton(QStringLiteral("Lo&cal"), m_speciesIn);
    speciesLayout->addWidget(m_latin);
    speciesLayout->addWidget(m_local);
    layout->addWidget(m_speciesIn);

    m_validation = new QGroupBox(QStringLiteral("&Validation:"), this);
    auto* validationLayout = new QGridLayout(m_validation);
    m_lengthWeight = new QCheckBox(QStringLiteral("&Length/Weight Control"), m_validation);
    m_lengthWeight->setObjectName(QStringLiteral("chkLengthWeightControl"));
    auto* limitLabel = new QLabel(QStringLiteral("&Max deviation in %:"), m_validation);
    m_limit = new QLineEdit(m_validation);
    m_limit->setObjectName(QStringLiteral("ebLimitObsExp"));
    // The buddy makes the label's shortcut key move the focus to the edit field.
    limitLabel->setBuddy(m_limit);
    validationLayout->addWidget(m_lengthWeight, 0, 0, 1, 2);
    validationLayout->addWidget(limitLabel, 1, 0);
    validationLayout->addWidget(m_limit, 1, 1);
    layout->addWidget(m_validation);

    auto* unitRow = new QHBoxLayout;
    auto* unitLabel = new QLabel(QStringLiteral("&Weight unit:"), this);
    m_weightUnit = new QComboBox(this);
    m_weightUnit->setObjectName(QStringLiteral("cbWeightUnit"));
    unitLabel->setBuddy(m_weightUnit);
    unitRow->addWidget(unitLabel);
    unitRow->addWidget(m_weightUnit, 1);
    layout->addLayout(unitRow);

    auto* punchLabel = new QLabel(QStringLiteral("&Punch fields (check active) ..."), this);
    layout->addWidget(punchLabel);
    auto* punchRow = new QHBoxLayout;
    m_punch = new KIVCheckListBox(this);
    m_punch->setObjectName(QStringLiteral("chkEditableEntries"));
    punchLabel->setBuddy(m_punch);
    punchRow->addWidget(m_punch, 1);
    auto* moveColumn = new QVBoxLayout;
    m_up = DialogButton(QStringLiteral("&Up"), QStringLiteral("btnUp"), this);
    m_down = DialogButton(QStringLiteral("&Down"), QStringLiteral("btnDown"), this);
    m_reset = DialogButton(QStringLiteral("&Reset"), QStringLiteral("btnDefault"), this);
    moveColumn->addWidget(m_up);
    moveColumn->addWidget(m_down);
    moveColumn->addWidget(m_reset);
    moveColumn->addStretch();
    punchRow->addLayout(moveColumn);
    layout->addLayout(punchRow, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = DialogButton(QStringLiteral("&OK"), QStringLiteral("btnOK"), this);
    m_cancel = DialogButton(QStringLiteral("&Cancel"), QStringLiteral("btnCancel"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // btnOKClick can throw on a limit that is no integer, and Qt does not support exceptions
    // leaving a slot, so the handlers run inside Guarded.
    connect(m_ok, &QPushButton::clicked, this, [this] { Guarded([&] { btnOKClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_up, &QPushButton::clicked, this, [this] { Guarded([&] { btnUpClick(); }); });
    connect(m_down, &QPushButton::clicked, this, [this] { Guarded([&] { btnDownClick(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { Guarded([&] { btnDefaultClick(); }); });
    connect(m_lengthWeight, &QCheckBox::clicked, this, [this] { chkLengthWeightControlClick(); });

    // Loads the table's present punch list; passing true, as Reset does, loads the default one.
    FillList(false);
    m_format->setChecked(options.GetFormat());
    m_infoValidation->setChecked(options.GetInfoValidation());
    if (IsDataTable()) {
        // Local is the fallback: a missing relation column or an alias other than the Latin name
        // selects it.
        IMxDBColumn* relation = SpeciesRelation(table);
        (relation && relation->GetAlias() == kLatinName ? m_latin : m_local)->setChecked(true);
        m_lengthWeight->setChecked(options.GetLengthWeightControl());
        // The combo box takes the units in the order of GetUnits, and btnOKClick uses the combo
        // index to look the unit up again, so the two orders must stay the same.
        if (IMxDBColumn* weight = table.GetPredefinedColumn(dfWeight)) {
            for (const auto& unit : weight->GetUnits())
                m_weightUnit->addItem(unit->Name);
            // findText gives -1 when the column's unit is not in the list. The box then has no
            // selection and is disabled below, which also makes OK leave the unit alone.
            m_weightUnit->setCurrentIndex(m_weightUnit->findText(weight->GetUnitName()));
        }
        m_weightUnit->setEnabled(m_weightUnit->currentIndex() >= 0);
        m_limit->setText(QString::number(options.GetObservedExpectedPercentLimit()));
        // setChecked does not emit clicked, so the limit field's enabled state has to be matched
        // to the box by hand here.
        chkLengthWeightControlClick();
    } else {
        m_speciesIn->setEnabled(false);
        m_validation->setEnabled(false);
        m_weightUnit->setEnabled(false);
    }
}

bool TfrmDataSourceEntryOptions::IsDataTable() const
{
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    return ::IsDataTable(&m_table);
}

void TfrmDataSourceEntryOptions::FillList(bool fromColumns)
{
    ClearCheckListBox(m_punch);
    const QList<TPunchItem> items = fromColumns ? DefaultPunchListItems(m_table) : PunchListItems(m_table);
    for (const TPunchItem& item : items)
        m_punch->AddCheckItem(item.Caption, item.Checked);
    // Selecting the first row gives Up and Down a row to work on; an empty list keeps no current
    // row.
    if (m_punch->count() > 0)
        m_punch->setCurrentRow(0);
}

void TfrmDataSourceEntryOptions::chkLengthWeightControlClick()
{
    m_limit->setEnabled(m_lengthWeight->isChecked());
}

void TfrmDataSourceEntryOptions::btnUpClick()
{
    const int row = m_punch->currentRow();
    // Covers both the first row (0) and no selection (-1).
    if (row <= 0)
        return;
    // takeItem hands the item over to the caller and insertItem gives it back to the list, so no
    // return may come between them.
    QListWidgetItem* item = m_punch->takeItem(row);
    m_punch->insertItem(row - 1, item);
    m_punch->setCurrentRow(row - 1);
}

void TfrmDataSourceEntryOptions::btnDownClick()
{
    const int row = m_punch->currentRow();
    // Stops on no selection and on the last row: with 4 entries, row 3 is not less than 3.
    if (row < 0 || row >= m_punch->count() - 1)
        return;
    QListWidgetItem* item = m_punch->takeItem(row);
    // Once the item is taken out, the rows below it have moved up by one, so row + 1 lands just
    // behind the old neighbour: A B C with row 0 becomes B C, then B A C.
    m_punch->insertItem(row + 1, item);
    m_punch->setCurrentRow(row + 1);
}

void TfrmDataSourceEntryOptions::btnDefaultClick()
{
    // Refills the widget alone; the table keeps its punch list until OK.
    FillList(true);
}

void TfrmDataSourceEntryOptions::btnOKClick()
{
    // The row order of the list carries the punch order, so the items are collected from top to
    // bottom.
    QList<TPunchItem> items;
    for (int row = 0; row < m_punch->count(); ++row)
        items.append({m_punch->item(row)->text(), m_punch->IsChecked(row)});
    ApplyPunchList(m_table, items);
    m_options.SetFormat(m_format->isChecked());
    m_options.SetInfoValidation(m_infoValidation->isChecked());
    if (IsDataTable()) {
        const bool latin = m_latin->isChecked();
        // Enabled means the constructor found the column's current unit in the list.
        if (m_weightUnit->isEnabled()) {
            IMxDBColumn* weight = m_table.GetPredefinedColumn(dfWeight);
            const int index = m_weightUnit->currentIndex();
            // The range check guards the lookup should the column's units no longer match the
            // combo box. The pointer passed on is borrowed from the column's list.
            if (weight && index >= 0 && index < static_cast<int>(weight->GetUnits().size()))
                m_options.SetWeightUnit(weight->GetUnits().at(static_cast<size_t>(index)).get());
        }
        if (IMxDBColumn* relation = SpeciesRelation(m_table))
            relation->SetAlias(latin ? kLatinName : kLocalName);
        if (AMxProjectProperties* properties = ProjectPropertiesOf(&m_table))
            properties->SetSpecOrLatin(latin);
        // With Info/Validation off, this option keeps its earlier value even if the Latin/Local
        // choice changed.
        if (m_infoValidation->isChecked())
            m_options.SetDisplaySpeciesWithLatin(latin);
        // The check box is stored in either state but the limit only when it is checked, so text
        // left in the disabled field is not parsed. Surrounding blanks are dropped: " 15 " is
        // stored as 15.
        m_options.SetLengthWeightControl(m_lengthWeight->isChecked());
        // Last: a limit that is no integer leaves the rest stored.
        if (m_lengthWeight->isChecked())
            m_options.SetObservedExpectedPercentLimit(StrToInt(m_limit->text().trimmed()));
    }
    // Not reached when the limit conversion throws, which leaves the dialog open for a correction.
    accept();
}

// False means either that the table has no entry options, in which case no dialog appears, or that
// the user cancelled.
bool ShowDataSourceEntryOptions(QWidget* owner, MxDBTable& table)
{
    DataSourceEntryOptions* options = EntryOptionsOf(&table);
    if (!options)
        return false;
    TfrmDataSourceEntryOptions dialog(owner, *options, table);
    // Centres the dialog over the owner's window. rect() starts at 0,0, so its centre is half the
    // dialog's size: window centre (500, 400) minus (140, 235) puts the top left corner at (360,
    // 165).
    if (owner && owner->window())
        dialog.move(owner->window()->geometry().center() - dialog.rect().center());
    return ExecModal(dialog) == QDialog::Accepted;
}
