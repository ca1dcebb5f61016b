/*
 * Builds the two option pages of a table export and registers the functions that show them. Each
 * page keeps a reference to the caller's properties and writes to them only in Apply, so the
 * properties must outlive the page. InstallRecordHandlerDialogs puts the dialogs and the export
 * itself behind callbacks, through which the query code reaches them.
 */
#include "queries/ui/ExportFrames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui/PropertyDialog.h"
#include "queries/QueryManager.h"
#include "queries/TableExport.h"

namespace {

constexpr int kExportHelpContext = 5020;

}  // namespace

TfrmChooseExternalFormatFrame::TfrmChooseExternalFormatFrame(QWidget* parent,
                                                             TChooseExternalFormatProperties& properties)
    : QWidget(parent), m_properties(properties), m_formats(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmChooseExternalFormat"));
    SetFrameHelpContext(this, kExportHelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("&Export format:"), this);
    group->setToolTip(QStringLiteral("Choose export format"));
    auto* items = new QVBoxLayout(group);
    const QStringList names = {QStringLiteral("&Clipboard"), QStringLiteral("&Text"),
                               QStringLiteral("&Morvex")};
    // The position in the list is both the button's id and the stored Destination: 0 is Clipboard,
    // 1 Text, 2 Morvex. Reordering the names would change the meaning of the codes.
    for (int code = 0; code < names.size(); ++code) {
        auto* button = new QRadioButton(names.at(code), group);
        m_formats->addButton(button, code);
        items->addWidget(button);
    }
    // A Destination outside 0 to 2 has no button, and the page then opens with nothing chosen.
    if (QAbstractButton* chosen = m_formats->button(properties.Destination))
        chosen->setChecked(true);
    layout->addWidget(group);
    layout->addStretch();
}

void TfrmChooseExternalFormatFrame::Apply()
{
    // The group reports -1 while no button is checked; Destination then keeps its former value.
    if (m_formats->checkedId() >= 0)
        m_properties.Destination = m_formats->checkedId();
}

TfrmExportTableToAscii::TfrmExportTableToAscii(QWidget* parent, TExportTableToAsciiProperties& properties)
    : QWidget(parent), m_properties(properties)
{
    setObjectName(QStringLiteral("frmExportTableToAscii"));
    SetFrameHelpContext(this, kExportHelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_separator = new QComboBox(this);
    // The order must match ExportSeparatorOfIndex, which Apply calls with the chosen index: Space,
    // for example, passes 1.
    m_separator->addItems({QStringLiteral("Tab"), QStringLiteral("Space"), QStringLiteral(",")});
    // The page starts with Tab and no headers whatever the properties hold, and Apply overwrites
    // both values.
    m_separator->setCurrentIndex(0);
    auto* label = new QLabel(QStringLiteral("&Separator:"), this);
    // The buddy lets the label's shortcut, Alt+S, move the focus to the combo box.
    label->setBuddy(m_separator);
    form->addRow(label, m_separator);
    layout->addLayout(form);
    m_headers = new QCheckBox(QStringLiteral("&Include headers"), this);
    m_headers->setToolTip(QStringLiteral("Check to include header row"));
    m_headers->setChecked(false);
    layout->addWidget(m_headers);
    layout->addStretch();
}

void TfrmExportTableToAscii::Apply()
{
    m_properties.Separator = ExportSeparatorOfIndex(m_separator->currentIndex());
    m_properties.IncludeHeaders = m_headers->isChecked();
}

// Fills the shared dialog table and the manager's export callback. The lambdas capture nothing, so
// they depend on no object's lifetime, and a repeated call just sets the same functions again.
void InstallRecordHandlerDialogs()
{
    TQueryHandlerDialogs& dialogs = QueryHandlerDialogs();
    dialogs.QueryPage = [](IMxQuery& query, const QString& caption) {
        // The query interface is cast across to QObject at run time; a query that is no QObject
        // would arrive as nullptr.
        return ShowProperties(dynamic_cast<QObject*>(&query), false, nullptr, caption, true, false);
    };
    dialogs.ChooseFormat = [](TChooseExternalFormatProperties& properties) {
        return ShowProperties(nullptr, true, new TfrmChooseExternalFormatFrame(nullptr, properties),
                              QStringLiteral("Choose Format"), true, false);
    };
    dialogs.TextExportProperties = [](TExportTableToAsciiProperties& properties) {
        return ShowProperties(nullptr, true, new TfrmExportTableToAscii(nullptr, properties),
                              QStringLiteral("Text export properties"), true, false);
    };
    MxQueryManager::SetRecordsExport(
        [](MxQueryManager& manager, IMxQuery& query, bool direct) { RunTableExport(manager, query, direct); });
}
