/*
 * Implements the dialogs for limits, units, the ln transformation and the bootstrap, and the about
 * box. The main window fills a dialog from the engine with FormShow or ShowLimitsDialog, runs it
 * modally and, once accepted, calls its apply or run method or reads its choice. The limits and
 * bootstrap dialogs share TFieldDialog, whose event filter checks a field before the keyboard can
 * move on. The units dialog keeps its choice in PendingYLabelCode until it is applied, so a cancel
 * can restore the former code.
 */
#include "confidence/ui/PavrelDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "confidence/Beep.h"
#include "confidence/Bootstrap.h"
#include "confidence/Functions.h"
#include "confidence/InputFields.h"
#include "confidence/PavrelEngine.h"
#include "confidence/SampleTable.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/text/StrUtils.h"

namespace pavrel {

namespace {

FieldKey KeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return FieldKey::Enter;
    case Qt::Key_Escape: return FieldKey::Escape;
    case Qt::Key_Up: return FieldKey::Up;
    case Qt::Key_Down: return FieldKey::Down;
    // Letters, digits, Tab, Left and Right end up here, and eventFilter leaves them to the line
    // edit.
    default: return FieldKey::Other;
    }
}

// Returns the confirm button so that a field dialog can pass it to SetConfirmButton; the cancel
// button needs no further handling. The dialog owns both.
QPushButton* AddButtons(QDialog* dialog, QBoxLayout* layout, const QString& confirm)
{
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(confirm, dialog);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return ok;
}

}  // namespace

// The order of the calls is the order of the fields: it gives the index that CheckField receives
// and the one NavigateFields counts with.
void TFieldDialog::AddField(QLineEdit* edit)
{
    edit->installEventFilter(this);
    m_fields << edit;
}

// Takes Enter, Escape, Up and Down from the fields. The current field must pass CheckField first;
// if it fails, a beep sounds and the focus stays. Returning true stops the key here, so QDialog
// does not see Enter as its default button or Escape as a cancel.
bool TFieldDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The cast pointer is merely compared with the stored ones and not followed, so a watched
    // object of another type gives -1 and goes to the base class.
    const int index = m_fields.indexOf(static_cast<QLineEdit*>(watched));
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const FieldKey key = KeyOf(static_cast<QKeyEvent*>(event)->key());
    if (key == FieldKey::Other)
        return false;
    const bool ok = CheckField(index);
    if (!ok) {
        Beep();
        return true;
    }
    const FieldMove move = NavigateFields(key, index, static_cast<int>(m_fields.size()), ok);
    if (move.Beep)
        Beep();
    // After the last step the focus goes to the confirm button, so the next Enter presses it.
    // Otherwise it goes to the field NavigateFields names.
    if (move.Finished) {
        m_confirm->setEnabled(true);
        m_confirm->setFocus();
    } else {
        m_fields[move.Field]->setFocus();
    }
    return true;
}

// --- limits ---------------------------------------------------------------

TLimForm::TLimForm(PavrelEngine& engine, QWidget* owner) : TFieldDialog(owner), m_engine(engine)
{
    setObjectName(QStringLiteral("LimForm"));
    setWindowTitle(QStringLiteral("Set Station and Depth Limits"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Fields 0 and 1 are the whole-number limits of the first variable, 2 and 3 the real limits of
    // the second. CheckField and ApplyLimits rely on this order.
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        auto* edit = new QLineEdit(this);
        form->addRow(m_labels[i], edit);
        AddField(edit);
    }
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("NB! Changing limits will reset all"), this));
    layout->addWidget(new QLabel(QStringLiteral("previous calculations and cut-levels"), this));
    SetConfirmButton(AddButtons(this, layout, QStringLiteral("OK")));
    UpdateTexts();
}

// Before a table has given labels, both are empty and the present texts stay. With the labels
// Station and Depth the title becomes "Set Station and Depth Limits" and the first field "From
// Station".
void TLimForm::UpdateTexts()
{
    const SampleStore& s = m_engine.Sample();
    if (s.XLabel1.isEmpty() && s.XLabel2.isEmpty())
        return;
    setWindowTitle(QStringLiteral("Set ") + s.XLabel1 + QStringLiteral(" and ") + s.XLabel2
                   + QStringLiteral(" Limits"));
    m_labels[0]->setText(QStringLiteral("From ") + s.XLabel1);
    m_labels[1]->setText(QStringLiteral("Through ") + s.XLabel1);
    m_labels[2]->setText(QStringLiteral("From ") + s.XLabel2);
    m_labels[3]->setText(QStringLiteral("Through ") + s.XLabel2);
}

// Must run before the dialog is shown. Besides filling the fields, it remembers in m_shown the
// exact texts of the two real limits, which ApplyLimits compares to find out whether the user
// changed them.
void TLimForm::ShowLimitsDialog()
{
    const SampleStore& s = m_engine.Sample();
    UpdateTexts();
    m_fields[0]->setText(QString::number(s.From1));
    m_fields[1]->setText(QString::number(s.Through1));
    m_shown[0] = FormatNumber(0, 2, s.From2);
    m_shown[1] = FormatNumber(0, 2, s.Through2);
    m_fields[2]->setText(m_shown[0]);
    m_fields[3]->setText(m_shown[1]);
    m_fields[0]->setFocus();
}

// An accepted field is rewritten with the text the reader gives back, while a refused one stays as
// typed for correction. The value itself is dropped here, because ApplyLimits reads the texts
// again.
bool TLimForm::CheckField(int index)
{
    QLineEdit* edit = m_fields[index];
    FieldRead read;
    if (index < 2) {
        int value = 0;
        read = ReadIntField(edit->text(), 5, value);
    } else {
        float value = 0;
        read = ReadRealField(edit->text(), 7, 2, value);
    }
    if (read.Ok)
        edit->setText(read.Echo);
    return read.Ok;
}

// Reads the fields before anything is changed, so a real that cannot be read raises while the old
// limits still stand.
void TLimForm::ApplyLimits()
{
    const SampleStore& s = m_engine.Sample();
    const int from1 = StrToInt(m_fields[0]->text());
    const int through1 = StrToInt(m_fields[1]->text());
    // A real field still showing its limit keeps the limit itself: the two
    // decimals shown would move a limit such as 12.345 and drop units.
    float reals[2] = {s.From2, s.Through2};
    // Field 2 pairs with m_shown[0] and field 3 with m_shown[1]. A limit of 200 is shown as 200.00
    // and, left alone, skipped; typing 150 differs from that text, so it is parsed and replaces
    // the limit.
    for (int i = 0; i < 2; ++i) {
        const QString text = m_fields[2 + i]->text();
        if (text == m_shown[i])
            continue;
        // Read as the field's own check reads it: Pavrel shows its reals
        // with '.' and takes either mark, whatever the desktop's.
        double value = 0;
        if (!ParseUserNumber(text, value))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        reals[i] = static_cast<float>(value);
    }
    hide();
    ApplyRowLimits(m_engine, from1, through1, reals[0], reals[1]);
}

// --- units ------------------------------------------------------------------

namespace {

// The codes stand in the order of the entries in the units list, as the list's index picks the
// code. Index 4, X, is the user-defined unit, and the tests for 4 and for "X" in this dialog mean
// the same choice.
const char* const kUnitCodes[] = {"K", "S", "N", "U", "X"};

// An unknown code falls back to index 0, the code K.
int UnitIndex(const QString& code)
{
    for (int i = 0; i < 5; ++i)
        if (code == QLatin1String(kUnitCodes[i]))
            return i;
    return 0;
}

}  // namespace

TYUnitForm::TYUnitForm(PavrelEngine& engine, QWidget* owner) : QDialog(owner), m_engine(engine)
{
    setObjectName(QStringLiteral("YUnitForm"));
    setWindowTitle(QStringLiteral("Define Units"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_units = new QComboBox(this);
    m_units->addItems({QStringLiteral("Kg/hour"), QStringLiteral("SA/nm^2"), QStringLiteral("Number"),
                       QStringLiteral("CPUE"), QStringLiteral("User defined")});
    form->addRow(QStringLiteral("Choose Y-axis label :"), m_units);
    m_yLabel = new QLineEdit(this);
    form->addRow(QStringLiteral("Y-axis label :"), m_yLabel);
    // Connected after the entries are added, because filling an empty combo box changes its index
    // and would already write the pending code. An index of -1, no entry, counts as 0. Choosing
    // the user-defined unit opens the label field and loads the stored unit into it.
    connect(m_units, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_engine.Settings().PendingYLabelCode = QLatin1String(kUnitCodes[std::max(index, 0)]);
        m_yLabel->setEnabled(index == 4);
        if (index == 4)
            m_yLabel->setText(m_engine.Sample().GroupUnit);
    });
    form->addRow(new QLabel(QStringLiteral("Independent variables:"), this));
    // The four captions belong to XLabel1, XLabel2, GroupLabel and Header, in that order, which
    // FormShow and ApplyUnits repeat.
    const char* captions[] = {"1. column:", "2. column:", "Group label :", "General Header :"};
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        form->addRow(QLatin1String(captions[i]), m_edits[i]);
    }
    layout->addLayout(form);
    AddButtons(this, layout, QStringLiteral("OK"));
}

// Fills the dialog from the store and must run before it is shown, as ApplyUnits writes every one
// of these fields back, changed or not.
void TYUnitForm::FormShow()
{
    const SampleStore& s = m_engine.Sample();
    const QString pending = m_engine.Settings().PendingYLabelCode;
    // The handler would otherwise run while the dialog is being filled, and write the pending code
    // and the label field from here.
    m_units->blockSignals(true);
    m_units->setCurrentIndex(UnitIndex(pending));
    m_units->blockSignals(false);
    m_yLabel->setEnabled(pending == QLatin1String("X"));
    m_yLabel->setText(s.GroupUnit);
    m_edits[0]->setText(s.XLabel1);
    m_edits[1]->setText(s.XLabel2);
    m_edits[2]->setText(s.GroupLabel);
    m_edits[3]->setText(s.Header);
}

// Makes the pending code the applied one and stores the texts. The unit label is stored whichever
// unit is chosen. Windows that show these labels are not refreshed here; ShowUnits does that after
// the call.
void TYUnitForm::ApplyUnits()
{
    SampleStore& s = m_engine.Sample();
    PavrelSettings& settings = m_engine.Settings();
    settings.YLabelCode = settings.PendingYLabelCode;
    s.GroupUnit = m_yLabel->text();
    s.XLabel1 = m_edits[0]->text();
    s.XLabel2 = m_edits[1]->text();
    s.GroupLabel = m_edits[2]->text();
    s.Header = m_edits[3]->text();
    hide();
}

// Puts the pending code, the list and the label field's state back to the applied unit, with
// signals blocked so the handler does not write to them. The text fields may keep what was typed,
// since FormShow refills them at the next opening.
void TYUnitForm::CancelUnits()
{
    PavrelSettings& settings = m_engine.Settings();
    settings.PendingYLabelCode = settings.YLabelCode;
    m_units->blockSignals(true);
    m_units->setCurrentIndex(UnitIndex(settings.YLabelCode));
    m_units->blockSignals(false);
    m_yLabel->setEnabled(settings.YLabelCode == QLatin1String("X"));
    hide();
}

// --- log transform ------------------------------------------------------------

TLogForm::TLogForm(PavrelEngine& engine, QWidget* owner) : QDialog(owner), m_engine(engine)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Ln transformation"));
    auto* layout = new QVBoxLayout(this);
    m_group = new QLabel(this);
    layout->addWidget(m_group);
    auto* box = new QGroupBox(QStringLiteral(" Options "), this);
    auto* boxLayout = new QVBoxLayout(box);
    // The two options treat zeros differently: ln(0 + 1) is 0, so zeros can stay in the sample,
    // whereas ln(0) has no value, so the delta option takes just the values above zero.
    m_options[0] = new QRadioButton(
        QStringLiteral("Include &Zero values   ( i.e. X = ln( X+1) )"), box);
    m_options[1] = new QRadioButton(
        QStringLiteral("&Delta distribution  ( i.e. X = ln( X ), if X > 0 )  and Pennington's estimator"),
        box);
    boxLayout->addWidget(m_options[0]);
    boxLayout->addWidget(m_options[1]);
    layout->addWidget(box);
    AddButtons(this, layout, QStringLiteral("&Run"));
}

// Names the selected group and sets the delta option at each opening, so an earlier choice of the
// other option is not kept.
void TLogForm::FormShow()
{
    m_group->setText(m_engine.Sample().GroupNames.Get(m_engine.Settings().SelectedGroup));
    m_options[1]->setChecked(true);
}

// Meant to be read after the dialog is accepted; RunAnalysis stores the answer as LogDelta and
// passes it to LogFrequencies.
bool TLogForm::DeltaChosen() const
{
    return m_options[1]->isChecked();
}

// --- bootstrap ------------------------------------------------------------------

TBootstrapForm::TBootstrapForm(PavrelEngine& engine, QWidget* owner)
    : TFieldDialog(owner), m_engine(engine)
{
    setObjectName(QStringLiteral("BootstrapForm"));
    setWindowTitle(QStringLiteral("Bootstrap"));
    auto* layout = new QVBoxLayout(this);
    m_group = new QLabel(this);
    layout->addWidget(m_group);
    auto* box = new QGroupBox(QStringLiteral(" Options "), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_estimators[0] = new QRadioButton(QStringLiteral("&Arithmetic mean"), box);
    m_estimators[1] = new QRadioButton(QStringLiteral("&Pennington's estimator"), box);
    // Set once, when the dialog is made. FormShow does not touch it, so the estimator chosen last
    // is offered again at the next opening.
    m_estimators[0]->setChecked(true);
    boxLayout->addWidget(m_estimators[0]);
    boxLayout->addWidget(m_estimators[1]);
    layout->addWidget(box);
    auto* form = new QFormLayout;
    auto* confidence = new QLineEdit(this);
    confidence->setToolTip(QStringLiteral("Choose: 99,98,95,90,80 or 50%"));
    auto* runs = new QLineEdit(this);
    runs->setToolTip(QStringLiteral("Max = 2000"));
    form->addRow(QStringLiteral("Give % level of confidence:"), confidence);
    form->addRow(QStringLiteral("Give number of bootstrap runs:"), runs);
    layout->addLayout(form);
    // Confidence must be added first and runs second, as FormShow and CheckField know them as
    // fields 0 and 1.
    AddField(confidence);
    AddField(runs);
    SetConfirmButton(AddButtons(this, layout, QStringLiteral("&Run")));
}

// Shows the confidence and runs now in the settings; RunAnalysis puts BootRuns at 2000 just
// before. The group name also replaces a progress text left by an earlier run.
void TBootstrapForm::FormShow()
{
    const PavrelSettings& settings = m_engine.Settings();
    m_group->setText(m_engine.Sample().GroupNames.Get(settings.SelectedGroup));
    m_fields[0]->setText(QString::number(settings.Confidence));
    m_fields[1]->setText(QString::number(settings.BootRuns));
    m_fields[0]->setFocus();
}

// Stores an accepted value in the engine's settings at once, because Run passes on nothing but the
// slot and the estimator. A refused value leaves the setting alone: 0 runs fails the lower bound,
// eventFilter beeps and the former number stays in force.
bool TBootstrapForm::CheckField(int index)
{
    PavrelSettings& settings = m_engine.Settings();
    QLineEdit* edit = m_fields[index];
    // Confidences outside 1..99 and runs outside 1..2000 are refused like
    // texts that are too long.
    if (index == 0) {
        int value = settings.Confidence;
        const FieldRead read = ReadIntField(edit->text(), 2, value);
        if (!read.Ok || value < 1 || value > 99)
            return false;
        settings.Confidence = value;
        edit->setText(QString::number(value));
        return true;
    }
    int value = settings.BootRuns;
    const FieldRead read = ReadIntField(edit->text(), 4, value);
    if (!read.Ok || value < 1 || value > 2000)
        return false;
    settings.BootRuns = value;
    edit->setText(QString::number(value));
    return true;
}

// Called after the dialog is accepted. The estimator choice is stored in the settings as well as
// passed to BootstrapGroup, whose progress texts take the place of the group name.
void TBootstrapForm::Run(int slot)
{
    const bool pennington = m_estimators[1]->isChecked();
    m_engine.Settings().BootPennington = pennington;
    BootstrapGroup(m_engine, slot, true, pennington, [this](const QString& text) {
        // A new text alone would wait for the event loop before it is drawn; repaint draws it at
        // once.
        m_group->setText(text);
        m_group->repaint();
    });
}

// --- about ------------------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Morvex confidence intervals"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The entries are joined with line breaks, so an empty string makes an empty line. Long
    // entries are wrapped by the label, and the text can be marked with the mouse for copying.
    m_text->setText(QStringList{
        QString(),
        QStringLiteral("Post-processing of summary tables with sample-aggregated data"),
        QString(),
        QStringLiteral("This programme loads a text-file with 3 header lines followed by 2 variable "
                       "columns and N succeeding group columns."),
        QStringLiteral("First line is a general header. 2'nd line is the group label followed by the "
                       "unit of the data. 3'rd line is the column headers."),
        QStringLiteral("Each row is a sample unit. The group columns contains data (typically catch "
                       "per unit effort)."),
        QStringLiteral("The 2 first columns represent variables which can be used to make a From-To "
                       "query at the rows"),
        QString(),
        QStringLiteral("Pavrel of the Morvex2 suite, version 2.0"),
    }.join(QLatin1Char('\n')));
    layout->addWidget(m_text);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

QString TfrmAbout::Text() const
{
    return m_text->text();
}

}  // namespace pavrel
