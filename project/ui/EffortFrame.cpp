/*
 * Edits the four effort definitions of a data source table, with their standard values and units.
 * The constructor fills the widgets from the table; after that the edits hold the working state
 * until Apply writes it back. A definition "1" is stored as such but shown in words, so
 * ShowExpression translates on the way in and Normalise on the way out. CheckedStdValues validates
 * everything before Apply makes its first change. Arrays are indexed by effort number, and the
 * colour of a standard value follows its expression edit.
 */
#include "project/ui/EffortFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/drawing/Colors.h"
#include "core/nodes/NodeWidgets.h"
#include "core/text/FloatText.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBManager.h"
#include "project/DataSourceTable.h"
#include "queries/TableExpression.h"

namespace {

// kOne is the stored form of "no definition"; the next two are only its display forms. They are
// compared exactly, so a typed "none" is not translated and goes to the expression check as it is.
const QString kOne = QStringLiteral("1");
const QString kNone = QStringLiteral("None");
const QString kOnePerSample = QStringLiteral("One per sample");
constexpr int kStandardValueWidth = 64;

// The label of a definition: "NA" for none, the column's name for exactly
// Field('name'), "?" for anything else.
QString ExpressionLabel(const QString& expression)
{
    if (expression == kOne)
        return QStringLiteral("NA");
    // The pattern is anchored and allows no quote inside the name: Field('Hours') gives "Hours",
    // while Field('Hours')*2 gives "?". Case is ignored, so field('Hours') gives "Hours" too.
    // Being static, it is built once.
    static const QRegularExpression fieldForm(QStringLiteral("^field\\('([^']*)'\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = fieldForm.match(expression);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
}

void SetEditColour(QLineEdit* edit, TColor colour)
{
    // Only the Base role of the edit's own palette changes; the other roles stay as they were.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(colour));
    edit->setPalette(palette);
}

// A button as wide as its text: the expression edits take the room.
QPushButton* SmallButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a dialog a push button is an auto-default button unless told otherwise, and Enter in an
    // edit could then press it.
    button->setAutoDefault(false);
    QString shown = text;
    // The mnemonic mark is not drawn as a character, so it must not count in the width: "&None" is
    // measured as "None". The 16 pixels leave room for the button's frame.
    shown.remove(QLatin1Char('&'));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(shown) + 16);
    return button;
}

}  // namespace

TfrmEffortFrame::TfrmEffortFrame(QWidget* parent, MxDataSourceTable& table)
    : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmEffort"));
    SetFrameHelpContext(this, 4030);
    setToolTip(QStringLiteral("Effort properties"));
    auto* layout = new QVBoxLayout(this);

    // These arrays run in parallel by effort number. Slot 0 is empty where absolute effort has no
    // such widget: it gets no standard value, no "None" button and no entry in m_rowLabels.
    const char* expressionNames[] = {"ebAbs", "ebRel", "ebDur", "ebCatF"};
    const char* buildNames[] = {"btnAbsBuild", "btnRelBuild", "btnDurBuild", "btnCatFBuild"};
    const char* stdNames[] = {"", "ebStdRel", "ebStdDur", "ebStdCatF"};
    const char* noneNames[] = {"", "btnNoRelEff", "btnNoDur", "btnNoCatF"};
    const char* labelNames[] = {"", "lblRel", "lblDur", "lblCatF"};
    const QString labelHints[] = {
        QString(),
        QStringLiteral("Sample raising 1. If this is a table column then the unit is defined in the column properties."),
        QStringLiteral("Sample raising 2. If this is a table column then the unit is defined in the column properties."),
        QStringLiteral("Record raising by ... "),
    };
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(expressionNames[i]));
        // Room for a column's name.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("Field('Relative effort')")) + 12);
        m_expressions[static_cast<size_t>(i)] = edit;
        QPushButton* build = SmallButton(QStringLiteral("\u00B7\u00B7\u00B7"), QString::fromLatin1(buildNames[i]), this);
        // Read once, when the page is built: a builder installed later does not enable the buttons
        // of a page that is already open.
        build->setEnabled(static_cast<bool>(MxDBTable::Dialogs().ExpressionBuilder));
        m_buildButtons[static_cast<size_t>(i)] = build;
        // The index is captured by value because the loop variable is gone by the time of a click.
        connect(build, &QPushButton::clicked, this, [this, i] { Guarded([&] { BuildExpression(i); }); });
        // From here on only efforts 1 to 3 are served, so m_stdValues[0] and m_rowLabels[0] stay
        // null. Code using those arrays has to start at 1.
        if (i == 0)
            continue;
        auto* standard = new QLineEdit(this);
        standard->setObjectName(QString::fromLatin1(stdNames[i]));
        standard->setFixedWidth(kStandardValueWidth);
        FilterFloatKey(standard);
        m_stdValues[static_cast<size_t>(i)] = standard;
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        label->setToolTip(labelHints[i]);
        label->setBuddy(edit);
        m_rowLabels[static_cast<size_t>(i)] = label;
    }

    // Absolute effort.
    auto* absolute = new QGridLayout;
    auto* absLabel = new QLabel(QStringLiteral("Absolute effort:"), this);
    absLabel->setBuddy(m_expressions[0]);
    QPushButton* defaultButton = SmallButton(QStringLiteral("Defa&ult "), QStringLiteral("btnDefAbs"), this);
    m_sum = new QCheckBox(QStringLiteral("Sum"), this);
    m_sum->setObjectName(QStringLiteral("ChkSumAbsEffort"));
    absolute->addWidget(absLabel, 0, 0);
    absolute->addWidget(m_expressions[0], 0, 1);
    absolute->addWidget(defaultButton, 0, 2);
    absolute->addWidget(m_sum, 0, 3);
    absolute->addWidget(m_buildButtons[0], 0, 4);
    absolute->setColumnStretch(1, 1);
    layout->addLayout(absolute);
    connect(defaultButton, &QPushButton::clicked, this, [this] { Guarded([this] { SetDefaultAbsoluteEffort(); }); });

    // The raising rows: label, expression, "None", standard value, builder.
    auto addRows = [this, &noneNames](QGroupBox* group, std::initializer_list<int> indexes, bool withTitles) {
        // The indexes must lie in 1..3, since slot 0 has no label or standard value edit. With
        // titles the first row is taken: efforts 1 and 2 land in rows 1 and 2, while effort 3,
        // without titles, lands in row 0.
        auto* grid = new QGridLayout(group);
        int row = 0;
        if (withTitles) {
            grid->addWidget(new QLabel(QStringLiteral("Standard value"), group), row, 3);
            ++row;
        }
        for (int i : indexes) {
            const auto k = static_cast<size_t>(i);
            // These widgets were created with the page as parent; adding them to the group's grid
            // makes them children of the group box.
            grid->addWidget(m_rowLabels[k], row, 0);
            grid->addWidget(m_expressions[k], row, 1);
            QPushButton* none = SmallButton(QStringLiteral("&None"), QString::fromLatin1(noneNames[i]), group);
            grid->addWidget(none, row, 2);
            grid->addWidget(m_stdValues[k], row, 3);
            grid->addWidget(m_buildButtons[k], row, 4);
            connect(none, &QPushButton::clicked, this, [this, i] { Guarded([&] { SetNoEffort(i); }); });
            ++row;
        }
        grid->setColumnMinimumWidth(0, 110);
        grid->setColumnStretch(1, 1);
    };
    auto* sampleRaising = new QGroupBox(QStringLiteral("Sample raising:"), this);
    addRows(sampleRaising, {1, 2}, true);
    layout->addWidget(sampleRaising);
    auto* recordRaising = new QGroupBox(QStringLiteral("Record raising:"), this);
    addRows(recordRaising, {3}, false);
    layout->addWidget(recordRaising);

    // Units.
    auto* units = new QGridLayout;
    auto* unitLabel = new QLabel(QStringLiteral("Absolute effort unit:"), this);
    m_absEffortUnit = new QLineEdit(this);
    m_absEffortUnit->setObjectName(QStringLiteral("ebAbsEffortUnit"));
    unitLabel->setBuddy(m_absEffortUnit);
    units->addWidget(unitLabel, 0, 0);
    units->addWidget(m_absEffortUnit, 0, 1);
    auto* raisingLabel = new QLabel(QStringLiteral("Standard effort (sample raising) unit:"), this);
    m_raisingUnit = new QLineEdit(this);
    m_raisingUnit->setObjectName(QStringLiteral("ebStdRaisingUnit"));
    m_raisingUnit->setReadOnly(true);
    QPushButton* apply = SmallButton(QStringLiteral("Apply"), QStringLiteral("btnApply"), this);
    units->addWidget(raisingLabel, 1, 0, 1, 2);
    units->addWidget(m_raisingUnit, 2, 0, 1, 2);
    units->addWidget(apply, 2, 2);
    units->setColumnStretch(1, 1);
    layout->addLayout(units);
    connect(apply, &QPushButton::clicked, this, [this] { Guarded([this] { ApplyAndShowUnit(); }); });

    auto* help = new QLabel(QStringLiteral("Sample and record raising is done on 'Number' and 'Weight' data.\r\n"
                                           "They can be applied individually if activated (checked) in "
                                           "analysis properties."),
                            this);
    help->setObjectName(QStringLiteral("lblHelp"));
    help->setWordWrap(true);
    layout->addWidget(help);
    layout->addStretch();

    // What the table holds.
    m_sum->setChecked(table.GetSumAbsEffortPerSample());
    // Connected after the box got the stored flag and before the expressions are shown. If
    // absolute effort then shows as "One per sample", the change reaches UpdateSum, which clears
    // and disables the box.
    connect(m_expressions[0], &QLineEdit::textChanged, this, [this] { UpdateSum(); });
    for (int i = 0; i < 4; ++i)
        ShowExpression(i, table.GetEffortExpression(i));
    const QChar separator = LocaleSettings::current().decimalSeparator;
    // The standard values come after the expressions because ShowStandardValue copies the
    // background of the expression edit beside it.
    for (int i = 1; i < 4; ++i)
        ShowStandardValue(i, GeneralFloatText(table.GetEffortStdValue(i), separator));
    // The stored labels are shown as they are; they are derived anew from the expressions only in
    // Apply, or for one row in SetNoEffort.
    for (int i = 1; i < 4; ++i)
        m_labelTexts[static_cast<size_t>(i)] = table.GetEffortLabel(i);
    ShowRowLabels();
    m_absEffortUnit->setText(table.GetAbsEffortUnit());
    m_raisingUnit->setText(table.EffortUnitText(table.IsEffortStandardisable(1), table.IsEffortStandardisable(2)));
    UpdateSum();
    // The dialog is as large as its largest page's minimum: every row at
    // its full height.
    setMinimumSize(sizeHint());
}

void TfrmEffortFrame::ShowExpression(int index, const QString& value)
{
    // An empty value counts as "1". For effort 2, "1" shows "None" on grey, while Field('Hours')
    // shows itself on the window colour. For effort 0, "1" shows "One per sample" and keeps the
    // window colour, as it is a real definition there.
    QLineEdit* edit = m_expressions[static_cast<size_t>(index)];
    const QString text = value.isEmpty() ? kOne : value;
    TColor colour = clWindow;
    if (text != kOne) {
        edit->setText(text);
    } else if (index == 0) {
        edit->setText(kOnePerSample);
    } else {
        edit->setText(kNone);
        colour = clButton;
    }
    SetEditColour(edit, colour);
    // The standard value is set to its own text again just to take over the new colour. Index 0
    // has no such edit, so it must be left out.
    if (index > 0)
        ShowStandardValue(index, m_stdValues[static_cast<size_t>(index)]->text());
}

void TfrmEffortFrame::ShowStandardValue(int index, const QString& value)
{
    QLineEdit* edit = m_stdValues[static_cast<size_t>(index)];
    edit->setText(value);
    // In the colour of its expression: grey while there is none.
    QPalette palette = edit->palette();
    // The colour is read from the expression edit's palette rather than worked out again, so that
    // edit has to be coloured first.
    palette.setColor(QPalette::Base, m_expressions[static_cast<size_t>(index)]->palette().color(QPalette::Base));
    edit->setPalette(palette);
}

void TfrmEffortFrame::ShowRowLabels()
{
    m_rowLabels[1]->setText(QStringLiteral("1. ") + m_labelTexts[1]);
    m_rowLabels[2]->setText(QStringLiteral("2. ") + m_labelTexts[2]);
    m_rowLabels[3]->setText(m_labelTexts[3]);
}

void TfrmEffortFrame::Normalise(QLineEdit* edit)
{
    // The words are for display and are no expressions, so they must go before a text is compiled,
    // parsed or handed to the builder. Other texts stay untouched.
    if (edit->text() == kNone || edit->text() == kOnePerSample)
        edit->setText(kOne);
    UpdateSum();
}

void TfrmEffortFrame::UpdateSum()
{
    // The test is on the displayed words, so a text "1" leaves the box enabled. Disabling also
    // clears it, and it stays cleared when Normalise later turns the words into "1" and enables it
    // again.
    const bool enabled = m_expressions[0]->text() != kOnePerSample;
    m_sum->setEnabled(enabled);
    if (!enabled)
        m_sum->setChecked(false);
}

void TfrmEffortFrame::SetDefaultAbsoluteEffort()
{
    ShowExpression(0, kOne);
    UpdateSum();
}

void TfrmEffortFrame::SetNoEffort(int index)
{
    // Slot 0 has null pointers for the standard value and the label; SetDefaultAbsoluteEffort does
    // the matching job for absolute effort.
    if (index < 1 || index > 3)
        return;
    // ShowExpression reads this "1" back and repaints it grey. The label turns to "NA" at once,
    // but the table keeps its old definition until Apply.
    ShowStandardValue(index, kOne);
    ShowExpression(index, kOne);
    m_labelTexts[static_cast<size_t>(index)] = ExpressionLabel(kOne);
    ShowRowLabels();
}

void TfrmEffortFrame::BuildExpression(int index)
{
    QLineEdit* edit = m_expressions[static_cast<size_t>(index)];
    // The builder must get "1", not the display words.
    Normalise(edit);
    const auto& builder = MxDBTable::Dialogs().ExpressionBuilder;
    if (!builder)
        return;
    // A working copy: the builder may change it, and it reaches the edit only when the builder
    // returns true.
    QString text = edit->text();
    if (builder(this, text, m_table.Database(), &m_table))
        ShowExpression(index, text);
}

std::array<double, 4> TfrmEffortFrame::CheckedStdValues()
{
    // Every expression must compile before anything is stored.
    MxDBManager* database = m_table.Database();
    // A table without a database, or a database without a project, is checked with a null library.
    AMxProject* project = database ? database->GetProject() : nullptr;
    const TExpressionList* library = project ? &project->GetExpressions() : nullptr;
    for (QLineEdit* edit : m_expressions) {
        // An empty expression is not compiled; ShowExpression treats an empty value as "1".
        if (edit->text().isEmpty())
            continue;
        // Writes "1" into the edit itself, so after a check a row may read "1" until Apply shows
        // the stored expressions again.
        Normalise(edit);
        try {
            CheckExpression(library, edit->text(), {}, &m_table);
        } catch (const MxException& e) {
            // Focus goes to the failing edit before the error is raised again as EControlError
            // with the same message, so the user lands where the correction is needed. The loop
            // ends at the first failure.
            edit->setFocus();
            throw EControlError(e.message());
        }
    }
    // And every standard value must be a number: an emptied one would make
    // every standardised catch rate 0.
    const QChar separator = LocaleSettings::current().decimalSeparator;
    std::array<double, 4> values{};
    for (int i = 1; i < 4; ++i) {
        QLineEdit* edit = m_stdValues[static_cast<size_t>(i)];
        // The display words are accepted here as well and become "1". Blanks around a number are
        // ignored, and the decimal separator is the one the constructor used to format the values.
        Normalise(edit);
        if (!TryStrToFloatSep(edit->text().trimmed(), values[static_cast<size_t>(i)], separator)) {
            edit->setFocus();
            throw EControlError(QStringLiteral("Standard value '") + edit->text() +
                                QStringLiteral("' is not a number."));
        }
    }
    return values;
}

void TfrmEffortFrame::Check()
{
    // Called for its exceptions only; the parsed values are dropped.
    CheckedStdValues();
}

void TfrmEffortFrame::Apply()
{
    // Must stay first: it raises before any setter runs, so a wrong entry in the last row cannot
    // leave the earlier rows stored. It also turns the display words into "1", which the loop
    // below stores.
    const std::array<double, 4> values = CheckedStdValues();
    for (int i = 0; i < 4; ++i)
        m_table.SetEffortExpression(i, m_expressions[static_cast<size_t>(i)]->text());
    for (int i = 1; i < 4; ++i) {
        m_table.SetEffortStdValue(i, values[static_cast<size_t>(i)]);
        // The label is taken from the expression as the table now holds it, so the expressions
        // have to be stored first. With Field('Hours') stored for effort 2 the label becomes
        // "Hours" and the row reads "2. Hours".
        m_labelTexts[static_cast<size_t>(i)] = ExpressionLabel(m_table.GetEffortExpression(i));
        m_table.SetEffortLabel(i, m_labelTexts[static_cast<size_t>(i)]);
    }
    m_table.SetAbsEffortUnit(m_absEffortUnit->text());
    m_table.SetSumAbsEffortPerSample(m_sum->isChecked() && m_sum->isEnabled());
    ShowRowLabels();
    // Puts the display words and colours back after the check replaced them with "1".
    for (int i = 0; i < 4; ++i)
        ShowExpression(i, m_table.GetEffortExpression(i));
}

void TfrmEffortFrame::ApplyAndShowUnit()
{
    // The unit text is computed from what the table holds, so the page is stored first. If Apply
    // raises, the old unit stays on show.
    Apply();
    m_raisingUnit->setText(
        m_table.EffortUnitText(m_table.IsEffortStandardisable(1), m_table.IsEffortStandardisable(2)));
}

void InstallEffortPage()
{
    RegisterNodeFrame(PageKey::EffortMode, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmEffortFrame(parent, static_cast<MxDataSourceTable&>(node));
    });
}
