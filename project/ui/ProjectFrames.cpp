/*
 * Builds three settings pages of a project: table layout, definitions and summary. Each
 * constructor copies the project's properties into controls, the user edits those, and Apply
 * writes them back; until then the stored settings stay as they were. The definitions page also
 * sets the units of the Length and Weight columns, and it reads its numbers before it stores
 * anything, so that a refused number leaves the settings whole. The pages keep a reference to the
 * project, which must outlive them and must have a properties object. InstallProjectSettingsPages
 * ties each page to its key.
 */
#include "project/ui/ProjectFrames.h"

#include <cmath>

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/drawing/Colors.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/StrUtils.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/ProjectProperties.h"
#include "project/ui/PageControls.h"

namespace {

// Returns nullptr when the project has no database, the database has no data table, the field is
// not found or the column is of another type. FillUnits and ApplyUnit both accept that null.
MxDBColumn* DataColumn(MxProject& project, const QString& field)
{
    MxDBManager* database = project.Database();
    MxDBTable* data = database ? database->DataTable() : nullptr;
    return data ? dynamic_cast<MxDBColumn*>(data->FindColumn(field)) : nullptr;
}

// The column's units, the one its values are in selected.
void FillUnits(QComboBox* box, MxDBColumn* column)
{
    // Without a column the box stays empty, its current index is -1, and ApplyUnit later changes
    // nothing.
    if (!column)
        return;
    const QString current = ValuesUnitName(*column);
    for (const auto& unit : column->GetUnits()) {
        box->addItem(unit->Name);
        // If no name matches, the box stays on its first entry, which Qt selects when an item is
        // added to an empty box.
        if (unit->Name == current)
            box->setCurrentIndex(box->count() - 1);
    }
}

void ApplyUnit(QComboBox* box, MxDBColumn* column)
{
    // The index is used directly on GetUnits, so it relies on FillUnits having added the units in
    // that same order and on the list not changing while the page is open. The range test also
    // catches the -1 of an empty box. The column's own list goes on owning the unit; SetUnit gets
    // a plain pointer.
    const int index = box->currentIndex();
    if (column && index >= 0 && index < static_cast<int>(column->GetUnits().size()))
        column->SetUnit(column->GetUnits()[static_cast<size_t>(index)].get());
}

QLineEdit* IntegerEdit(const QString& name, int value, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(name);
    // The key filter works while the user types; the text is still converted and checked in
    // ReadNumbers, since an edit can also be left empty.
    FilterIntegerKey(edit);
    return edit;
}

}  // namespace

// --- Table Layout --------------------------------------------------------------------

TfrmDisplayFrame::TfrmDisplayFrame(QWidget* parent, MxProject& project)
    : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("frmDisplay"));
    SetFrameHelpContext(this, 4050);
    AMxProjectProperties& settings = *project.GetProperties();
    // No control shows the font, so m_font holds the choice between ChooseFont and Apply.
    m_font = settings.GetGridFont();
    auto* layout = new QVBoxLayout(this);
    auto* font = new QPushButton(QStringLiteral("&Standard Project font..."), this);
    font->setObjectName(QStringLiteral("btnSelectGridFont"));
    font->setAutoDefault(false);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(font);
    fontRow->addStretch();
    layout->addLayout(fontRow);
    m_queryColour = ColourPanel(QStringLiteral("btnQueryMatchColor"), settings.GetECol(0), this);
    auto* queryRow = new QHBoxLayout;
    queryRow->addWidget(new QLabel(QStringLiteral("Query match color:"), this));
    queryRow->addWidget(m_queryColour);
    queryRow->addStretch();
    layout->addLayout(queryRow);

    m_separateRows = new QCheckBox(QStringLiteral("Color &separation of rows by primary samples:"), this);
    m_separateRows->setObjectName(QStringLiteral("chkColorSepOfSampleRows"));
    layout->addWidget(m_separateRows);
    // Both radio buttons have this group box as parent, which makes them exclusive, and disabling
    // the box disables the colour and shadow controls in one go.
    m_separation = new QGroupBox(this);
    auto* separation = new QGridLayout(m_separation);
    m_colour = new QRadioButton(QStringLiteral("Colo&r:"), m_separation);
    m_colour->setObjectName(QStringLiteral("rbColor"));
    m_separationColour = ColourPanel(QStringLiteral("btnColorOfSampleRows"), settings.GetSeparationColour(), m_separation);
    m_shadow = new QRadioButton(QStringLiteral("Shadow in %:"), m_separation);
    m_shadow->setObjectName(QStringLiteral("rbShadow"));
    m_shadowPercent = NewSpinBox(m_separation);
    m_shadowPercent->setObjectName(QStringLiteral("seShadow"));
    // The range is set before the value further down, because a spin box clamps a value to the
    // range it has at that moment.
    m_shadowPercent->setRange(0, 100);
    separation->addWidget(m_colour, 0, 0);
    separation->addWidget(m_separationColour, 0, 1);
    separation->addWidget(m_shadow, 1, 0);
    separation->addWidget(m_shadowPercent, 1, 1);
    separation->setColumnStretch(2, 1);
    layout->addWidget(m_separation);

    m_levelColumns = new QCheckBox(QStringLiteral("Color separation of column by sample level."), this);
    m_levelColumns->setObjectName(QStringLiteral("chkColorSepOfSampleLevelColumns"));
    m_codeTips = new QCheckBox(QStringLiteral("&Show tooltips with code descriptions"), this);
    m_codeTips->setObjectName(QStringLiteral("chkCodeTooltips"));
    m_markRedundant = new QCheckBox(QStringLiteral("&Mark redundant data as:"), this);
    m_markRedundant->setObjectName(QStringLiteral("chkMarkRedundantCode"));
    m_redundantCode = new QLineEdit(this);
    m_redundantCode->setObjectName(QStringLiteral("EbRedundantCode"));
    m_gridRows = NewSpinBox(this);
    m_gridRows->setObjectName(QStringLiteral("seGridRows"));
    m_gridRows->setRange(1, 100);
    layout->addWidget(m_levelColumns);
    layout->addWidget(m_codeTips);
    auto* redundantRow = new QHBoxLayout;
    redundantRow->addWidget(m_markRedundant);
    redundantRow->addWidget(m_redundantCode);
    redundantRow->addStretch();
    layout->addLayout(redundantRow);
    auto* rowsRow = new QHBoxLayout;
    rowsRow->addWidget(new QLabel(QStringLiteral("Set max # rows in grid frames"), this));
    rowsRow->addWidget(m_gridRows);
    rowsRow->addStretch();
    layout->addLayout(rowsRow);
    layout->addStretch();

    m_separateRows->setChecked(settings.GetColourSampleRows());
    (settings.GetUseShadow() ? m_shadow : m_colour)->setChecked(true);
    // The spin box takes whole numbers, so the stored percentage is rounded to the nearest: 12.4
    // shows as 12 and 12.5 as 13.
    m_shadowPercent->setValue(static_cast<int>(std::lround(settings.GetShadowPercent())));
    m_levelColumns->setChecked(settings.GetColourByLevel());
    m_codeTips->setChecked(settings.GetShowCodeTips());
    m_markRedundant->setChecked(settings.GetMarkRedCode());
    m_redundantCode->setText(settings.GetRedCode());
    m_gridRows->setValue(settings.GetMGRows());
    // The toggled signals are connected only after the values are loaded, so the enabled states
    // have to be set once by hand.
    SeparationChanged();

    // Guarded wraps the call because it runs from a Qt signal, and an exception must not pass
    // through Qt's event handling.
    connect(font, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFont(); }); });
    connect(m_separateRows, &QCheckBox::toggled, this, [this] { SeparationChanged(); });
    // One connection serves both radio buttons: they are exclusive, so choosing the shadow
    // switches the colour button off and that signals too.
    connect(m_colour, &QRadioButton::toggled, this, [this] { SeparationChanged(); });
}

void TfrmDisplayFrame::SeparationChanged()
{
    // The two levels work together. A control enabled below stays greyed while the group box is
    // disabled, and takes up its own state once the box is enabled again, so the order of these
    // lines does not matter.
    m_separation->setEnabled(m_separateRows->isChecked());
    m_separationColour->setEnabled(m_colour->isChecked());
    m_shadowPercent->setEnabled(m_shadow->isChecked());
}

void TfrmDisplayFrame::ChooseFont()
{
    QFontDialog dialog(m_font, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    // A QFont carries no colour, so the colour of the present font is handed on to the new one.
    // Cancelling leaves m_font as it was.
    if (ExecModal(dialog) == QDialog::Accepted)
        m_font = KIVFont(dialog.selectedFont(), m_font.Color());
}

void TfrmDisplayFrame::Apply()
{
    AMxProjectProperties& settings = *m_project.GetProperties();
    settings.SetGridFont(m_font);
    settings.SetECol(0, PanelColour(m_queryColour));
    settings.SetColourSampleRows(m_separateRows->isChecked());
    // The radio buttons decide just this flag. The colour and the percentage are both stored
    // below, also for the choice that is off, so the user finds the old value when switching back.
    settings.SetUseShadow(m_shadow->isChecked());
    settings.SetSeparationColour(PanelColour(m_separationColour));
    settings.SetShadowPercent(m_shadowPercent->value());
    settings.SetColourByLevel(m_levelColumns->isChecked());
    settings.SetShowCodeTips(m_codeTips->isChecked());
    settings.SetMarkRedCode(m_markRedundant->isChecked());
    settings.SetRedCode(m_redundantCode->text());
    settings.SetMGRows(m_gridRows->value());
}

// --- Definitions ---------------------------------------------------------------------

TDefinitionsFrame::TDefinitionsFrame(QWidget* parent, MxProject& project)
    : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("DefinitionsFrame"));
    SetFrameHelpContext(this, 4020);
    setToolTip(QStringLiteral("Project definitions."));
    AMxProjectProperties& settings = *project.GetProperties();
    auto* layout = new QVBoxLayout(this);

    m_survey = new QComboBox(this);
    m_survey->setObjectName(QStringLiteral("cbSurveyType"));
    m_survey->setEditable(true);
    m_survey->addItems({QStringLiteral("Gillnet fleet"), QStringLiteral("Trawl haul"), QStringLiteral("UVC Transect"),
                        QStringLiteral("Fishers catches")});
    // Set after the items, because adding the first item to an empty box makes it current and
    // would replace the text. A method outside the list is shown as typed.
    m_survey->setEditText(settings.GetSurvey());
    auto* surveyRow = new QFormLayout;
    surveyRow->addRow(QStringLiteral("&Survey method:"), m_survey);
    layout->addLayout(surveyRow);

    m_maturity = new QGroupBox(QStringLiteral("&Gonads and maturity:"), this);
    auto* maturity = new QFormLayout(m_maturity);
    m_stages = IntegerEdit(QStringLiteral("ebGonadalStages"), settings.GetGonadalStages(), m_maturity);
    m_firstStage = IntegerEdit(QStringLiteral("ebFirstGonadalStage"), settings.GetFirstGonadalStage(), m_maturity);
    m_matureStage = IntegerEdit(QStringLiteral("ebDefMaturityStage"), settings.GetDefaultMatureStage(), m_maturity);
    maturity->addRow(QStringLiteral("# Gonadal stages:"), m_stages);
    maturity->addRow(QStringLiteral("Lowest gonadal stage:"), m_firstStage);
    maturity->addRow(QStringLiteral("Lowest default mature stage:"), m_matureStage);
    // A disabled group still shows its stored numbers, and ReadNumbers still reads them.
    m_maturity->setEnabled(settings.GetHasGonadalStage());
    layout->addWidget(m_maturity);

    m_lengthGroup = new QGroupBox(QStringLiteral("&Length"), this);
    auto* length = new QGridLayout(m_lengthGroup);
    m_lengthUnit = new QComboBox(m_lengthGroup);
    m_lengthUnit->setObjectName(QStringLiteral("cbLength"));
    m_intervals = new QCheckBox(QStringLiteral("Length in"), m_lengthGroup);
    m_intervals->setObjectName(QStringLiteral("chkLengthInIntervals"));
    m_interval = IntegerEdit(QStringLiteral("ebLengthInterval"), settings.GetLengthInterval(), m_lengthGroup);
    m_intervalLabel = new QLabel(m_lengthGroup);
    m_intervalLabel->setObjectName(QStringLiteral("lblLengthInterval"));
    m_measurement = new QComboBox(m_lengthGroup);
    m_measurement->setObjectName(QStringLiteral("cbLengthMeasurement"));
    m_measurement->setEditable(true);
    m_measurement->addItems({QStringLiteral("Total lenght (TL)"), QStringLiteral("Fork length (FL)"),
                             QStringLiteral("Standard length (SL)"), QStringLiteral("Carapace length (CL)")});
    m_measurement->setEditText(settings.GetLengthMeasurement());
    auto* unitLabel = new QLabel(QStringLiteral("&Unit:"), m_lengthGroup);
    unitLabel->setBuddy(m_lengthUnit);
    auto* measurementLabel = new QLabel(QStringLiteral("&Measurement type:"), m_lengthGroup);
    measurementLabel->setBuddy(m_measurement);
    length->addWidget(unitLabel, 0, 0);
    length->addWidget(m_lengthUnit, 0, 1);
    length->addWidget(m_intervals, 0, 2);
    length->addWidget(m_interval, 0, 3);
    length->addWidget(m_intervalLabel, 0, 4);
    length->addWidget(measurementLabel, 1, 0);
    length->addWidget(m_measurement, 1, 1, 1, 4);
    length->setColumnStretch(1, 1);
    const bool hasLength = settings.GetHasLength();
    if (hasLength)
        FillUnits(m_lengthUnit, DataColumn(project, QStringLiteral("Length")));
    // Has to come before LengthUnitChosen is called below: a check box in a disabled group reports
    // itself as disabled, and IntervalsClicked relies on that to grey the interval edit.
    m_lengthGroup->setEnabled(hasLength);
    layout->addWidget(m_lengthGroup);

    auto* weightGroup = new QGroupBox(QStringLiteral("Weight"), this);
    auto* weight = new QFormLayout(weightGroup);
    m_weightUnit = new QComboBox(weightGroup);
    m_weightUnit->setObjectName(QStringLiteral("cbWeight"));
    // Unlike Length there is no flag to ask; a project without a Weight column gets an empty box.
    FillUnits(m_weightUnit, DataColumn(project, QStringLiteral("Weight")));
    weight->addRow(QStringLiteral("&Unit:"), m_weightUnit);
    layout->addWidget(weightGroup);

    auto* note = new QLabel(QStringLiteral(
        "NB: To change the displayed value for columns (fields) entered as codes  then open the properties on the "
        "key column of the corresponding Id-table and set the 'Id alias' field property.\r\nFor example: To change "
        "between latin or local name for Species codes then change the 'alias' of the Species Id in the Species "
        "table."), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();

    m_intervals->setChecked(settings.GetLengthInIntervals());
    // The signals are not connected yet, so this call sets the first state of the interval
    // controls and their label.
    LengthUnitChosen();
    connect(m_lengthUnit, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { LengthUnitChosen(); }); });
    connect(m_intervals, &QCheckBox::toggled, this, [this] { Guarded([this] { IntervalsClicked(); }); });
}

void TDefinitionsFrame::LengthUnitChosen()
{
    const QString unit = m_lengthUnit->currentText();
    // Length intervals are offered just for cm and mm. Another unit disables the check box but
    // keeps its tick, so going back to cm brings the interval edit back as it was.
    m_intervals->setEnabled(unit == QLatin1String("cm") || unit == QLatin1String("mm"));
    // The label follows the unit: "cm" gives "cm intervals".
    m_intervalLabel->setText(unit + QStringLiteral(" intervals"));
    IntervalsClicked();
}

void TDefinitionsFrame::IntervalsClicked()
{
    // Both tests are needed, because a check box disabled by the unit can still be ticked.
    // ReadNumbers later uses the edit's enabled state to decide how strictly to read it.
    const bool on = m_intervals->isChecked() && m_intervals->isEnabled();
    m_interval->setEnabled(on);
    m_intervalLabel->setEnabled(on);
}

TDefinitionsFrame::Numbers TDefinitionsFrame::ReadNumbers() const
{
    // Every number is read before a setting is stored: one that is no
    // integer is refused with its edit in focus and changes nothing.
    Numbers n;
    // EditInteger refuses a text that is no integer, so the order of these calls decides which
    // edit is named first when several are wrong.
    n.Stages = EditInteger(m_stages);
    n.MatureStage = EditInteger(m_matureStage);
    n.FirstStage = EditInteger(m_firstStage);
    // The interval counts only while lengths go in intervals; an edit
    // left with no integer then keeps the stored one.
    n.Interval = m_project.GetProperties()->GetLengthInterval();
    bool typed = false;
    // Suppose 5 is stored. With the edit disabled, "10" gives 10, while an empty text leaves typed
    // false and keeps 5. With the edit enabled, the same empty text goes to EditInteger and is
    // refused.
    const int interval = m_interval->text().trimmed().toInt(&typed);
    if (m_interval->isEnabled())
        n.Interval = EditInteger(m_interval);
    else if (typed)
        n.Interval = interval;
    return n;
}

void TDefinitionsFrame::Check()
{
    // Run for its refusal alone; the numbers are dropped and no setting is touched.
    ReadNumbers();
}

void TDefinitionsFrame::Apply()
{
    AMxProjectProperties& settings = *m_project.GetProperties();
    // Must stay ahead of the first setter. Were a number read between the setters, a refusal would
    // leave the earlier settings changed and the later ones not.
    const Numbers n = ReadNumbers();
    settings.SetGonadalStages(n.Stages);
    settings.SetDefaultMatureStage(n.MatureStage);
    settings.SetFirstGonadalStage(n.FirstStage);
    // The group is disabled when the project has no length, and then the column's unit is left
    // alone. Weight needs no such test, since ApplyUnit does nothing for a missing column or an
    // empty box.
    if (m_lengthGroup->isEnabled())
        ApplyUnit(m_lengthUnit, DataColumn(m_project, QStringLiteral("Length")));
    ApplyUnit(m_weightUnit, DataColumn(m_project, QStringLiteral("Weight")));
    // Stores the tick itself, even while the box is disabled for a unit other than cm or mm, so
    // the tick is still there when the page is next opened.
    settings.SetLengthInIntervals(m_intervals->isChecked());
    settings.SetLengthInterval(n.Interval);
    // True for "cm" alone; "mm", another unit or an empty box gives false.
    settings.SetLeUnit(m_lengthUnit->currentText() == QLatin1String("cm"));
    settings.SetLengthMeasurement(m_measurement->currentText());
    settings.SetSurvey(m_survey->currentText());
}

// --- Summary -----------------------------------------------------------------------------

TfrmSummary::TfrmSummary(QWidget* parent, MxProject& project) : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("frmSummary"));
    SetFrameHelpContext(this, 4010);
    setToolTip(QStringLiteral("Project summary properties"));
    AMxProjectProperties& settings = *project.GetProperties();
    auto* layout = new QFormLayout(this);
    m_title = new QLineEdit(settings.GetTitle(), this);
    m_title->setObjectName(QStringLiteral("ebTitle"));
    m_subject = new QLineEdit(settings.GetSubject(), this);
    m_subject->setObjectName(QStringLiteral("ebSubject"));
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("meComments"));
    // The comments are stored as a list of lines and edited as one text; Apply splits at the same
    // character, so "a" and "b" become "a\nb" and come back as two lines.
    m_comments->setPlainText(settings.GetComments().join(QLatin1Char('\n')));
    m_period = new QLabel(this);
    m_period->setObjectName(QStringLiteral("lblPeriod"));
    m_tables = new QTreeWidget(this);
    m_tables->setObjectName(QStringLiteral("lvTables"));
    m_tables->setRootIsDecorated(false);
    m_tables->setHeaderLabels({QStringLiteral("Table"), QStringLiteral("Filename"), QStringLiteral("# Records")});
    m_tables->setColumnWidth(0, 100);
    m_tables->setColumnWidth(1, 345);
    m_tables->setColumnWidth(2, 85);
    FitListColumns(m_tables);
    m_tables->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    layout->addRow(QStringLiteral("&Title:"), m_title);
    layout->addRow(QStringLiteral("&Subject:"), m_subject);
    layout->addRow(QStringLiteral("Co&mments:"), m_comments);
    layout->addRow(QStringLiteral("Data source period:"), m_period);
    layout->addRow(new QLabel(QStringLiteral("Number of table records:"), this));
    layout->addRow(m_tables);

    MxDBManager* database = project.Database();
    MxDBTable* data = database ? database->DataTable() : nullptr;
    KIVBinaryDataSet* dataset = data ? data->GetDataset() : nullptr;
    // When the data table is missing, closed or empty, the period label stays blank.
    if (dataset && dataset->Active() && dataset->RecordCount() > 0) {
        // Direct mode is switched on just for this reading. The earlier mode is remembered and put
        // back on both ways out: in the handler, which then passes the exception on, and after the
        // block.
        const bool wasDirect = dataset->DirectMode();
        dataset->SetDirectMode(true);
        try {
            dataset->DirectFirst();
            // The text is taken before the move to the last record, because GetFieldText reads the
            // record the dataset stands on. The two are the first and last by position; no search
            // is made for the earliest or latest.
            const QString first = dataset->GetFieldText(2);
            dataset->DirectLast();
            const QString last = dataset->GetFieldText(2);
            m_period->setText(QStringLiteral("First record: ") + first + QStringLiteral(", Last record: ") + last);
        } catch (...) {
            dataset->SetDirectMode(wasDirect);
            throw;
        }
        dataset->SetDirectMode(wasDirect);
    }
    // The test on database is part of the loop condition, so a project without one gets an empty
    // list.
    for (int t = 0; database && t < database->GetTableCount(); ++t) {
        MxDBTable* table = database->TableAt(t);
        KIVBinaryDataSet* ds = table->GetDataset();
        auto* item = new QTreeWidgetItem(m_tables);
        item->setText(0, table->GetCaption());
        item->setText(1, table->GetFileName());
        // A table that is not open gets a blank count, which keeps it apart from an open table
        // without records, shown as 0.
        item->setText(2, ds && ds->Active() ? QString::number(ds->RecordCount()) : QString());
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmSummary::Apply()
{
    AMxProjectProperties& settings = *m_project.GetProperties();
    settings.SetTitle(m_title->text());
    settings.SetSubject(m_subject->text());
    // An empty text splits into a list with one empty line, not into an empty list.
    settings.SetComments(m_comments->toPlainText().split(QLatin1Char('\n')));
}

void InstallProjectSettingsPages()
{
    // In each registration the node is cast to MxProject without a run-time check, so these page
    // keys must be used for project nodes alone.
    RegisterNodeFrame(PageKey::TableLayout, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmDisplayFrame(parent, static_cast<MxProject&>(node));
    });
    RegisterNodeFrame(PageKey::ProjectDefinitions, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TDefinitionsFrame(parent, static_cast<MxProject&>(node));
    });
    RegisterNodeFrame(PageKey::ProjectSummary, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmSummary(parent, static_cast<MxProject&>(node));
    });
}
