/*
 * Builds and runs the page that compares a record's length and weight with the values expected for
 * its species and sets up the replace walk that corrects them. A change of a box, button or edit
 * ends in OnOverlapQueryChange(), which first derives value and rank and then writes Choice() into
 * the active query. A move to another record enters through RecordChanged(), which refreshes the
 * display and ends in that same rebuild. During the walk RecordSpooled() exchanges the replacement
 * for the visited record's own. ShowLengthWeightCheck() creates scope, walker and page in that
 * order, because each relies on the ones before it.
 */
#include "project/ui/LengthWeightCheckFrame.h"

#include <cmath>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MissingValue.h"
#include "core/store/StdSchema.h"
#include "core/text/FloatText.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DataSourceTable.h"
#include "queries/Query.h"
#include "queries/RecordsSpooler.h"
#include "queries/ui/QueryConnectionFrame.h"

namespace {

constexpr int kCheckHelpContext = 5600;
constexpr int kEstimateHelpContext = 5700;
// The Species table's coefficient columns: a, b and r².
constexpr int kCoefficientIds[3] = {5, 6, 7};
// Used by ShowCoefficients() when the coefficient's column is missing or reports no decimals.
constexpr int kCoefficientDecimals = 3;
// Stands in the edits wherever there is no number to show: a value that is not finite, or a field
// that estimate mode does not use.
const QString kNotAvailable = QStringLiteral("NA");

// A read-only edit that takes no focus, so tabbing passes over the calculated values. The parent
// owns it.
QLineEdit* ShownValue(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    SetEditReadOnly(edit, true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// The state is set before the constructor connects any signal, so the initial check marks do not
// rebuild the query.
QCheckBox* Box(const QString& text, const QString& name, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// A value of a column of the current record with that column's decimals.
QString ColumnValueText(IMxDBColumn* column, double value)
{
    // Without a column there are no decimals to ask for, and one is used. A NaN from
    // RecordChanged() passes through here too, for an empty table.
    const int decimals = column ? column->GetDecimals() : 1;
    return FormatFloatWidthSep(LocaleSettings::current().decimalSeparator, 0, decimals, value);
}

}  // namespace

// The order matters: widgets first, then the estimate mode's settings, then the connections, and
// RecordChanged() last. Until the connections exist, setting a control has no effect on the active
// query. Data is kept by reference and must outlive the page.
TfrmLengthWeightCheck::TfrmLengthWeightCheck(QWidget* parent, MxDataSourceTable& data, bool estimate,
                                             FindAndReplaceSpooler& walker)
    : QWidget(parent), m_data(data), m_estimate(estimate)
{
    setObjectName(QStringLiteral("frmLengthWeightCheck"));
    auto* layout = new QVBoxLayout(this);
    // The last argument hands the page over as the find page's sink, the way its moves reach
    // RecordChanged().
    m_find = new TfrmFind(this, data, TFindOperation::Replace, walker, this);
    layout->addWidget(m_find);
    // From here on the walk reports its records to RecordSpooled().
    walker.SetRecordSink(this);

    auto* lower = new QGridLayout;
    layout->addLayout(lower);

    // New value: which field, what value, which rank.
    auto* newValue = new QGroupBox(QStringLiteral("&New value:"), this);
    newValue->setObjectName(QStringLiteral("gbNewValue"));
    auto* valueGrid = new QGridLayout(newValue);
    m_rbLength = new QRadioButton(QStringLiteral("&Length"), newValue);
    m_rbLength->setObjectName(QStringLiteral("rbLength"));
    m_rbWeight = new QRadioButton(QStringLiteral("&Weight"), newValue);
    m_rbWeight->setObjectName(QStringLiteral("rbWeight"));
    m_rbLength->setChecked(true);
    valueGrid->addWidget(m_rbLength, 0, 0);
    valueGrid->addWidget(m_rbWeight, 0, 1);
    auto* valueLabel = new QLabel(QStringLiteral("&Value:"), newValue);
    m_ebValue = new QLineEdit(QStringLiteral("0"), newValue);
    m_ebValue->setObjectName(QStringLiteral("ebValue"));
    valueLabel->setBuddy(m_ebValue);
    FilterFloatKey(m_ebValue);
    valueGrid->addWidget(valueLabel, 1, 0);
    valueGrid->addWidget(m_ebValue, 1, 1);
    // Starts checked, so the "0" in the value edit is replaced by the expected value, and the edit
    // is locked, as soon as the closing RecordChanged() runs.
    m_chkUseExpected = Box(QStringLiteral("&Use expected:"), QStringLiteral("chkUseExpected"), true, newValue);
    m_chkUseExpected->setLayoutDirection(Qt::RightToLeft);
    valueGrid->addWidget(m_chkUseExpected, 2, 0, 1, 2, Qt::AlignLeft);
    auto* rankLabel = new QLabel(QStringLiteral("&Rank:"), newValue);
    m_cbRank = new QComboBox(newValue);
    m_cbRank->setObjectName(QStringLiteral("cbRank"));
    m_cbRank->setEditable(true);
    rankLabel->setBuddy(m_cbRank);
    valueGrid->addWidget(rankLabel, 3, 0);
    valueGrid->addWidget(m_cbRank, 3, 1);
    m_chkDefaultRank = Box(QStringLiteral("&Default rank"), QStringLiteral("chkDefaultRank"), true, newValue);
    valueGrid->addWidget(m_chkDefaultRank, 4, 1);
    lower->addWidget(newValue, 0, 0, 2, 1);

    // The current record, its expected values and its species' coefficients.
    auto* record = new QGroupBox(QStringLiteral("Record:"), this);
    record->setObjectName(QStringLiteral("gbRecord"));
    auto* recordLayout = new QVBoxLayout(record);
    m_lblRecord = new QLabel(record);
    m_lblRecord->setObjectName(QStringLiteral("lblRecord"));
    recordLayout->addWidget(m_lblRecord);
    lower->addWidget(record, 0, 1, 1, 2);

    auto* calculation = new QGroupBox(QStringLiteral("Calculation:"), this);
    calculation->setObjectName(QStringLiteral("gbCalculation"));
    auto* calcGrid = new QGridLayout(calculation);
    m_lblExpLength = new QLabel(calculation);
    m_lblExpLength->setObjectName(QStringLiteral("lblExpLength"));
    m_ebExpLength = ShownValue(QStringLiteral("ebExpLength"), calculation);
    m_lblExpWeight = new QLabel(calculation);
    m_lblExpWeight->setObjectName(QStringLiteral("lblExpWeight"));
    m_ebExpWeight = ShownValue(QStringLiteral("ebExpWeight"), calculation);
    m_lblLengthDev = new QLabel(QStringLiteral("Length deviation:"), calculation);
    m_ebLengthDev = ShownValue(QStringLiteral("ebLengthDev"), calculation);
    // Room for the widest deviation text.
    for (QLineEdit* edit : {m_ebExpLength, m_ebExpWeight, m_ebLengthDev})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000.0 mm (100.0 %)")) + 12);
    m_lblExpLength->setBuddy(m_ebExpLength);
    m_lblExpWeight->setBuddy(m_ebExpWeight);
    calcGrid->addWidget(m_lblExpLength, 0, 0);
    calcGrid->addWidget(m_ebExpLength, 0, 1);
    calcGrid->addWidget(m_lblExpWeight, 1, 0);
    calcGrid->addWidget(m_ebExpWeight, 1, 1);
    calcGrid->addWidget(m_lblLengthDev, 2, 0);
    calcGrid->addWidget(m_ebLengthDev, 2, 1);
    lower->addWidget(calculation, 1, 1);

    auto* coefficients = new QGroupBox(QStringLiteral("&Coefficients:"), this);
    coefficients->setObjectName(QStringLiteral("gbCoefficients"));
    auto* coefficientGrid = new QGridLayout(coefficients);
    const QString coefficientNames[3] = {QStringLiteral("a:"), QStringLiteral("b:"), QStringLiteral("r²:")};
    const QString coefficientObjects[3] = {QStringLiteral("ebA"), QStringLiteral("ebB"), QStringLiteral("ebR2")};
    for (int i = 0; i < 3; ++i) {
        coefficientGrid->addWidget(new QLabel(coefficientNames[i], coefficients), i, 0);
        m_coefficients[i] = ShownValue(coefficientObjects[i], coefficients);
        m_coefficients[i]->setMaximumWidth(m_coefficients[i]->fontMetrics().horizontalAdvance(QStringLiteral("0000.0000")));
        coefficientGrid->addWidget(m_coefficients[i], i, 1);
    }
    lower->addWidget(coefficients, 1, 2);

    // Which records the walk selects besides the query's own entries.
    auto* restrictions = new QGroupBox(QStringLiteral("Additional restrictions:"), this);
    restrictions->setObjectName(QStringLiteral("gbRestrictions"));
    auto* restrictionGrid = new QGridLayout(restrictions);
    IMxDBColumn* species = data.GetPredefinedColumn(dfSpecies);
    // The species column's default counts as the unknown species. It goes into the caption only;
    // Choice() passes on just whether the box is checked.
    const QString unknownSpecies = species ? species->GetDefaultValue() : QStringLiteral("0");
    m_chkLengthRestr = Box(QStringLiteral("Length > 0"), QStringLiteral("chkLengthRestr"), true, restrictions);
    m_chkWeightRestr = Box(QStringLiteral("Weight = 0"), QStringLiteral("chkWeightRestr"), false, restrictions);
    m_chkNumberRestr = Box(QStringLiteral("Number = 1"), QStringLiteral("chkNumberRestr"), true, restrictions);
    m_chkRankRestr = Box(QStringLiteral("Rank = 0"), QStringLiteral("chkRankRestr"), true, restrictions);
    m_chkSpeciesRestr =
        Box(QStringLiteral("Species <> ") + unknownSpecies, QStringLiteral("chkSpeciesRestr"), true, restrictions);
    restrictionGrid->addWidget(m_chkLengthRestr, 0, 0);
    restrictionGrid->addWidget(m_chkWeightRestr, 0, 1);
    restrictionGrid->addWidget(m_chkNumberRestr, 0, 2);
    restrictionGrid->addWidget(m_chkRankRestr, 1, 0);
    restrictionGrid->addWidget(m_chkSpeciesRestr, 1, 1);
    auto* deviationRow = new QHBoxLayout;
    m_chkLengthDeviation = Box(QStringLiteral("Length deviation bigger than:"), QStringLiteral("chkLengthDeviation"),
                               true, restrictions);
    m_ebDeviation = new QLineEdit(QStringLiteral("20"), restrictions);
    m_ebDeviation->setObjectName(QStringLiteral("ebDeviation"));
    m_ebDeviation->setMaximumWidth(m_ebDeviation->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    FilterFloatKey(m_ebDeviation);
    m_lblPercent = new QLabel(QStringLiteral("%"), restrictions);
    deviationRow->addWidget(m_chkLengthDeviation);
    deviationRow->addWidget(m_ebDeviation);
    deviationRow->addWidget(m_lblPercent);
    deviationRow->addStretch();
    restrictionGrid->addLayout(deviationRow, 2, 0, 1, 3);
    lower->addWidget(restrictions, 2, 0, 1, 3);
    lower->setColumnStretch(1, 1);

    // The Rank table's codes, each once.
    QStringList ranks;
    // Without a related column the list stays empty, but the box is editable and a rank can still
    // be typed.
    if (IMxDBColumn* relation = data.GetRelationColumn(data.PredefinedFieldNo(dfRank)))
        relation->AddColumnValues(ranks);
    ranks.removeDuplicates();
    m_cbRank->addItems(ranks);
    // In an editable box this sets the text even if the list has no "0". The checked "Default
    // rank" box then replaces it during the first rebuild.
    m_cbRank->setCurrentText(QStringLiteral("0"));

    // Estimate mode fills in weights only: the weight button is chosen and the length button
    // locked, and "Use expected" stays checked and cannot be changed. "Weight = 0" is switched on
    // to select the records that lack a weight, while the number and deviation restrictions are
    // switched off.
    if (estimate) {
        m_chkWeightRestr->setChecked(true);
        m_rbWeight->setChecked(true);
        m_rbLength->setEnabled(false);
        m_chkUseExpected->setEnabled(false);
        m_lblExpLength->setEnabled(false);
        m_ebExpLength->setEnabled(false);
        m_lblLengthDev->setEnabled(false);
        m_ebLengthDev->setEnabled(false);
        m_chkNumberRestr->setChecked(false);
        m_chkLengthDeviation->setChecked(false);
        m_ebDeviation->setEnabled(false);
        m_ebDeviation->setText(kNotAvailable);
        m_chkLengthDeviation->hide();
        m_ebDeviation->hide();
        m_lblPercent->hide();
    }

    // toggled also reports changes made by code, which is why these connections come after the
    // settings above.
    for (QCheckBox* box : {m_chkLengthRestr, m_chkWeightRestr, m_chkNumberRestr, m_chkRankRestr, m_chkSpeciesRestr,
                           m_chkLengthDeviation, m_chkUseExpected, m_chkDefaultRank})
        connect(box, &QCheckBox::toggled, this, [this] { Guarded([&] { OnOverlapQueryChange(); }); });
    // One click toggles both buttons, one off and one on. Reacting only to the one switched on
    // gives a single rebuild.
    for (QRadioButton* button : {m_rbLength, m_rbWeight})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Guarded([&] { OnOverlapQueryChange(); });
        });
    // textEdited reports typing but not setText(), so the value written by chkUseExpectedClick()
    // and the limit written by QueryChosen() do not come back here.
    for (QLineEdit* edit : {m_ebValue, m_ebDeviation})
        connect(edit, &QLineEdit::textEdited, this, [this] { Guarded([&] { OnOverlapQueryChange(); }); });
    // This signal does fire for changes made by code, so chkDefaultRankClick() has to block it.
    connect(m_cbRank, &QComboBox::currentTextChanged, this, [this] { Guarded([&] { OnOverlapQueryChange(); }); });
    // Choosing a query connects it first (the find page's own handlers).
    connect(m_find->QueryPage()->QueryList(), &QComboBox::currentIndexChanged, this,
            [this] { Guarded([&] { QueryChosen(); }); });
    // Fills the display for the current record and, through its last step, writes the first set of
    // entries.
    RecordChanged();
}

TfrmLengthWeightCheck::~TfrmLengthWeightCheck() = default;

// Looked up at each use and not stored, because another query can be chosen while the page is
// open. Null without a manager or an active query; the callers then leave the query part out.
IMxQuery* TfrmLengthWeightCheck::ActiveQuery() const
{
    IMxQueryManager* manager = m_data.GetQueryManager();
    return manager ? manager->GetActiveQuery() : nullptr;
}

// Takes a snapshot of the controls. Value and rank are read as they stand, so the two click
// methods must have run before.
TLengthWeightChoice TfrmLengthWeightCheck::Choice() const
{
    TLengthWeightChoice choice;
    choice.LengthRestriction = m_chkLengthRestr->isChecked();
    choice.WeightRestriction = m_chkWeightRestr->isChecked();
    choice.NumberRestriction = m_chkNumberRestr->isChecked();
    choice.RankRestriction = m_chkRankRestr->isChecked();
    choice.SpeciesRestriction = m_chkSpeciesRestr->isChecked();
    choice.LengthChosen = m_rbLength->isChecked();
    choice.Value = TypedValueExpression(m_ebValue->text());
    choice.Rank = m_cbRank->currentText().trimmed();
    // Estimate mode never limits by deviation, so the "NA" standing in the deviation edit is
    // passed on with the limit switched off.
    choice.DeviationLimit = !m_estimate && m_chkLengthDeviation->isChecked();
    choice.Deviation = m_ebDeviation->text();
    return choice;
}

void TfrmLengthWeightCheck::OnOverlapQueryChange()
{
    // A control changed during a rebuild may signal back into this method; the flag ends that
    // second call at once.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    // Clears the flag on every way out, an exception included. If it stayed set, the page would
    // ignore all later changes.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_rebuilding};
    m_ebDeviation->setEnabled(!m_estimate && m_chkLengthDeviation->isChecked());
    // The value and the rank that the boxes imply come first, so that the
    // entries take them.
    chkUseExpectedClick();
    chkDefaultRankClick();
    // Without an active query just the controls are brought up to date.
    if (IMxQuery* query = ActiveQuery())
        ApplyLengthWeightChoice(*query, m_data, Choice());
}

// While checked, the edit is read-only and shows the estimate for the chosen field. Unchecking
// unlocks it and leaves the last estimate as the text to start typing from.
void TfrmLengthWeightCheck::chkUseExpectedClick()
{
    const bool useExpected = m_chkUseExpected->isChecked();
    SetEditReadOnly(m_ebValue, useExpected);
    if (!useExpected)
        return;
    const double expected = m_rbLength->isChecked() ? m_data.EstimateLength() : m_data.EstimateWeight();
    IMxDBColumn* column = m_data.GetPredefinedColumn(m_rbLength->isChecked() ? dfLength : dfWeight);
    // An infinite or NaN estimate shows as "NA". Whatever stands here is what Choice() reads next
    // as the value.
    m_ebValue->setText(std::isfinite(expected) ? ColumnValueText(column, expected) : kNotAvailable);
}

// While the box is checked, each rebuild sets the rank anew, so a rank typed meanwhile is
// overwritten. Unchecked, the rank is left alone.
void TfrmLengthWeightCheck::chkDefaultRankClick()
{
    if (!m_chkDefaultRank->isChecked())
        return;
    // Without the blocker the new text would signal another rebuild from within this one.
    const QSignalBlocker block(m_cbRank);
    m_cbRank->setCurrentText(DefaultRank(m_rbLength->isChecked()));
}

// Only a validation query carries a length deviation; any other choice keeps the text. The limit
// is shown without decimals, and since setText() is not typing, showing it does not rebuild the
// entries.
void TfrmLengthWeightCheck::QueryChosen()
{
    if (m_estimate)
        return;
    if (auto* validation = dynamic_cast<IValidationQuery*>(ActiveQuery()))
        m_ebDeviation->setText(
            FormatFloatWidthSep(LocaleSettings::current().decimalSeparator, 0, 0, validation->GetLengthDev()));
}

// Missing columns are tolerated: their unit name stays empty and the formatting falls back to its
// defaults.
void TfrmLengthWeightCheck::RecordChanged()
{
    KIVBinaryDataSet* dataset = m_data.GetDataset();
    IMxDBColumn* length = m_data.GetPredefinedColumn(dfLength);
    IMxDBColumn* weight = m_data.GetPredefinedColumn(dfWeight);
    const QString lengthUnit = length ? ValuesUnitName(*length) : QString();
    QString species;
    m_data.GetRelationText(m_data.PredefinedFieldNo(dfSpecies), species);
    m_lblRecord->setText(RecordCaption(dataset ? dataset->RecNo() : 0, species));
    m_lblExpLength->setText(ExpectedLabel(true, lengthUnit));
    m_lblExpWeight->setText(ExpectedLabel(false, weight ? ValuesUnitName(*weight) : QString()));
    const bool empty = !dataset || dataset->IsEmpty();
    // With no record there is nothing to estimate from, so NaN takes the place of the estimate.
    // The length below is treated alike.
    const double expectedWeight = empty ? kNaN : m_data.EstimateWeight();
    m_ebExpWeight->setText(ColumnValueText(weight, expectedWeight));
    if (m_estimate) {
        m_ebExpLength->setText(kNotAvailable);
        m_ebLengthDev->setText(kNotAvailable);
    } else {
        const double expectedLength = empty ? kNaN : m_data.EstimateLength();
        m_ebExpLength->setText(ColumnValueText(length, expectedLength));
        // The observed length is read back from the column's edit text, hence the locale's decimal
        // separator. kNaN is the fallback for text that is no number.
        const double observed =
            StrToFloatSep(length ? length->GetEditText() : QString(), LocaleSettings::current().decimalSeparator, kNaN);
        m_ebLengthDev->setText(DeviationText(observed, expectedLength, lengthUnit));
    }
    ShowCoefficients();
    // Last, because the replacement value depends on the record: with "Use expected" checked, the
    // value edit and the query's entries must follow the move.
    OnOverlapQueryChange();
}

// Reads a, b and r² from the Species row that the current record refers to. A missing table or
// column, a failed lookup or text that is no number leaves the value unset, and CoefficientText()
// is told so.
void TfrmLengthWeightCheck::ShowCoefficients()
{
    MxDBManager* db = m_data.Database();
    IMxDBTable* species = db ? db->FindTable(QStringLiteral("Species")) : nullptr;
    for (int i = 0; i < 3; ++i) {
        IMxDBColumn* column = species ? species->GetColumnById(kCoefficientIds[i]) : nullptr;
        QString text;
        std::optional<double> value;
        double number = 0;
        // -1 is the lookup's "not found". The tests run left to right, so species is not touched
        // without a column, and text is parsed only after a successful lookup.
        if (column && species->LookupForeignKey(&m_data, column, text) != -1 &&
            TryStrToFloatSep(text.trimmed(), number, LocaleSettings::current().decimalSeparator))
            value = number;
        m_coefficients[i]->setText(
            CoefficientText(value, column && column->GetDecimals() > 0 ? column->GetDecimals() : kCoefficientDecimals));
    }
}

// With a typed value the entries written by OnOverlapQueryChange() serve the whole walk. With "Use
// expected" each record needs its own number, so the replacement is set again for every record
// reported here.
void TfrmLengthWeightCheck::RecordSpooled(MxTableSpooler&)
{
    if (!m_chkUseExpected->isChecked())
        return;
    if (IMxQuery* query = ActiveQuery())
        SetRecordReplacement(*query, m_data, m_rbLength->isChecked(), m_cbRank->currentText().trimmed());
}

void ShowLengthWeightCheck(MxDBTable& table, bool estimate)
{
    // A table of another kind has no length-weight check; nothing opens and nothing is changed.
    auto* data = dynamic_cast<MxDataSourceTable*>(&table);
    if (!data)
        return;
    // Put back on every exit, after the page and its walk are gone.
    TLengthWeightCheckScope scope(*data, estimate);
    // Declared after the scope and so destroyed before it. The page works with this local walker,
    // so the dialog has to be finished with the page before this function returns.
    FindAndReplaceSpooler walker(nullptr, data);
    auto* page = new TfrmLengthWeightCheck(nullptr, *data, estimate, walker);
    SetFrameHelpContext(page, estimate ? kEstimateHelpContext : kCheckHelpContext);
    ShowProperties(data, false, page,
                   estimate ? QStringLiteral("Estimate weight") : QStringLiteral("Length weight check"), false, true);
}
