/*
 * Edits the settings of a validation query: which checks run, the length deviation limit, the code
 * fields to check and whether the result is inverted. The constructor loads the query into the
 * widgets, and Apply writes them back after reading the limit. Field choices travel as a bit mask,
 * with each list row carrying its field number. The event filter records the modifier keys, which
 * decide whether toggling one of two paired fields also toggles the other.
 */
#include "queries/ui/ValidationFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/NodeWidgets.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "queries/Query.h"

namespace {

constexpr int kValidationHelpContext = 6100;
// Gear and Mesh of the standard Data table.
constexpr int kGearFieldNo = 5;
constexpr int kMeshFieldNo = 6;

}  // namespace

TfrmValidation::TfrmValidation(QWidget* parent, MxValidationQuery& query)
    : QWidget(parent), m_query(query)
{
    setObjectName(QStringLiteral("frmValidation"));
    SetFrameHelpContext(this, kValidationHelpContext);
    setMinimumSize(263, 211);

    m_negate = new QCheckBox(QStringLiteral("Invert validation "), this);
    m_negate->setObjectName(QStringLiteral("chkNegateValidation"));
    m_negate->setToolTip(QStringLiteral("Returns all valid records"));
    m_checkLength = new QCheckBox(QStringLiteral("&Max length deviation limit in %:"), this);
    m_checkLength->setObjectName(QStringLiteral("chkCheckLengthDev"));
    m_checkLength->setToolTip(QStringLiteral("Check if length vs. weight check in data file"));
    m_limit = new QLineEdit(this);
    m_limit->setObjectName(QStringLiteral("ebLengthDevLimit"));
    m_limit->setMaximumWidth(80);
    FilterFloatKey(m_limit);
    m_checkCodes = new QCheckBox(QStringLiteral("&Check invalid codes by:"), this);
    m_checkCodes->setObjectName(QStringLiteral("chkInvalidCodes"));
    m_checkCodes->setToolTip(
        QStringLiteral("Check if validation of codes against primary keys in Id-tables"));
    m_fields = new KIVCheckListBox(this);
    m_fields->setObjectName(QStringLiteral("chkFields"));
    m_fields->setToolTip(QStringLiteral(
        "Check fields with foreign codes (keys) to be validated - If support tables are large (many "
        "codes) then one field at the time is fastest. "));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_negate, 0, 0, 1, 2);
    layout->addWidget(m_checkLength, 1, 0);
    layout->addWidget(m_limit, 1, 1);
    layout->addWidget(m_checkCodes, 2, 0, 1, 2);
    layout->addWidget(m_fields, 3, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(3, 1);

    const std::int32_t codeFields = query.GetCodeFields();
    // Despite the name, this value is used as a bit mask of the fields on offer, not as a count.
    const auto candidates = static_cast<std::uint32_t>(query.GetCodeFieldCount());
    IMxDBTable* table = query.GetTable();
    // Bit n stands for field n, so fields 5 and 6 together give 32 + 64 = 96. Field 31 is the last
    // that fits in 32 bits, and bit 0 is not used. Without a table the list stays empty.
    for (int fieldNo = 1; fieldNo <= 31 && table; ++fieldNo) {
        const std::uint32_t bit = std::uint32_t(1) << fieldNo;
        if ((candidates & bit) == 0)
            continue;
        // The field number goes in with the row; RowOfField and Apply read it back from the item's
        // user data, since row positions depend on which fields are offered.
        m_fields->AddCheckItem(NodeCaptionOf(table->GetColumnByFieldNo(fieldNo)),
                               (static_cast<std::uint32_t>(codeFields) & bit) != 0, fieldNo);
    }
    AMxProjectProperties* properties = ProjectPropertiesOf(table);
    // The length check can be switched only in a project whose properties report lengths.
    m_checkLength->setEnabled(properties && properties->GetHasLength());
    const ValidationChecks checks = query.GetValType();
    m_checkLength->setChecked(checks.testFlag(ValidationCheck::Length));
    m_checkCodes->setChecked(checks.testFlag(ValidationCheck::Codes));
    m_limit->setText(GeneralFloatText(query.GetLengthDev(), LocaleSettings::current().decimalSeparator));
    m_negate->setChecked(query.GetNev());

    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // both need the filter.
    m_fields->viewport()->installEventFilter(this);
    m_fields->installEventFilter(this);
    connect(m_checkLength, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_checkCodes, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // Connected after the rows are filled, so that loading stored choices cannot set off the
    // pairing in FieldToggled.
    connect(m_fields, &KIVCheckListBox::CheckToggled, this,
            [this](int row, bool checked) { Guarded([&] { FieldToggled(row, checked); }); });
    // The states were set before the connections existed, so the first update has to be made by
    // hand.
    UpdateEnabled();
}

// Only takes note of the modifiers, because CheckToggled does not report them; the event always
// goes on to the base class. The last value stays until the next mouse button or key press event.
bool TfrmValidation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_modifiers = static_cast<QMouseEvent*>(event)->modifiers();
        break;
    case QEvent::KeyPress:
        m_modifiers = static_cast<QKeyEvent*>(event)->modifiers();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The limit's enabled state is more than looks: CheckedLengthDev reads it to decide whether a bad
// number is refused.
void TfrmValidation::UpdateEnabled()
{
    m_limit->setEnabled(m_checkLength->isChecked());
    m_fields->setEnabled(m_checkCodes->isChecked());
}

// Answers -1 when the field is not in the list.
int TfrmValidation::RowOfField(int fieldNo) const
{
    for (int row = 0; row < m_fields->count(); ++row) {
        if (m_fields->item(row)->data(Qt::UserRole).toInt() == fieldNo)
            return row;
    }
    return -1;
}

// Gear and Mesh follow each other: checking one checks the other, and unchecking works the same
// way. Holding Ctrl changes just the one clicked. Nothing is paired unless both fields are listed
// and the toggled row is one of them.
void TfrmValidation::FieldToggled(int row, bool checked)
{
    if (m_pairing || m_modifiers.testFlag(Qt::ControlModifier))
        return;
    const int gearRow = RowOfField(kGearFieldNo);
    const int meshRow = RowOfField(kMeshFieldNo);
    if (gearRow < 0 || meshRow < 0 || (row != gearRow && row != meshRow))
        return;
    const int other = row == gearRow ? meshRow : gearRow;
    if (m_fields->IsChecked(other) == checked)
        return;
    // Keeps the change of the other row, should it be reported back through CheckToggled, from
    // starting the pairing again.
    m_pairing = true;
    m_fields->SetChecked(other, checked);
    m_pairing = false;
}

double TfrmValidation::CheckedLengthDev() const
{
    // The deviation counts only while lengths are checked; a text that is
    // no number then is refused, otherwise it keeps the stored deviation.
    if (m_limit->isEnabled())
        return EditFloat(m_limit);
    // With the limit disabled, a readable number is still taken over, while a text such as "abc"
    // yields the query's stored deviation.
    double value = 0;
    if (TryStrToFloatSep(m_limit->text().trimmed(), value, LocaleSettings::current().decimalSeparator))
        return value;
    return m_query.GetLengthDev();
}

void TfrmValidation::Check()
{
    // Called only for the refusal it may raise; the value is dropped.
    CheckedLengthDev();
}

void TfrmValidation::Apply()
{
    // Read before any setter runs, so that a refused number leaves the query unchanged.
    const double lengthDev = CheckedLengthDev();
    ValidationChecks checks;
    checks.setFlag(ValidationCheck::Length, m_checkLength->isChecked());
    checks.setFlag(ValidationCheck::Codes, m_checkCodes->isChecked());
    m_query.SetValType(checks);
    // The mask is rebuilt from the checked rows alone, so a stored bit whose field is not listed
    // is dropped.
    std::uint32_t codeFields = 0;
    for (int row = 0; row < m_fields->count(); ++row) {
        if (m_fields->IsChecked(row))
            codeFields |= std::uint32_t(1) << m_fields->item(row)->data(Qt::UserRole).toInt();
    }
    // The setter is called only when the mask differs from the stored one.
    if (static_cast<std::int32_t>(codeFields) != m_query.GetCodeFields())
        m_query.SetCodeFields(static_cast<std::int32_t>(codeFields));
    m_query.SetLengthDev(lengthDev);
    m_query.SetNev(m_negate->isChecked());
}

void InstallValidationPage()
{
    // The static_cast is not checked at run time, so this page key must be used only for nodes
    // that are an MxValidationQuery.
    RegisterNodeFrame(PageKey::Validation, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmValidation(parent, static_cast<MxValidationQuery&>(node));
    });
}
