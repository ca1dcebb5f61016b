/*
 * Fits weight against length for the records of a query and offers the resulting a, b, r² and N
 * for copying or for storing in the Species table. RunAnalysis walks the data with MxLeWeSpooler,
 * takes over its points and field ranges, updates both charts, and then reads the coefficients
 * from the trend of the weight chart, so that order matters. The coefficients live in one shared
 * object that the commands and the Species walk read; its Available flag decides whether they are
 * offered. Charts and diagrams come either from the stored XML or from createMissingCharts, which
 * also links them.
 */
#include "analyses/LeWeRelAnalysis.h"

#include <algorithm>
#include <cmath>

#include "analyses/AnalysisManager.h"
#include "analyses/DataRecord.h"
#include "analyses/LengthWeightCharts.h"
#include "analyses/XmlAttributes.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/trends/TrendInstance.h"
#include "queries/ExpressionNodes.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/base/PlainTextClipboard.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/PageKeys.h"
#include "core/nodes/View.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "core/base/MissingValue.h"
#include "core/text/FloatText.h"
#include "queries/FieldRanges.h"
#include "queries/RecordWrites.h"
#include "charts/table/VarId.h"

namespace {

constexpr int kSpeciesTableIndex = 1;
// The species code of a Species record.
constexpr int kSpeciesCodeField = 2;
// The Species columns (by node id) that take a, b, r² and N.
constexpr int kCoefficientColumns[] = {5, 6, 7, 8};

// These names are the stored form of the four restrictions. A renamed attribute is no longer found
// in files saved before, and Open then reads the restriction as true.
const QString kNumberIsOneAttr = QStringLiteral("cn1");
const QString kRankIsZeroAttr = QStringLiteral("cr0");
const QString kLengthAboveZeroAttr = QStringLiteral("cl0");
const QString kWeightAboveZeroAttr = QStringLiteral("cw0");

// A whole number as the record's Number and Rank are read: anything else
// counts 0.
int WholeNumberOrZero(bool known, double value)
{
    // 3.0 gives 3, while 2.5 gives 0. NaN fails the comparison with its own floor, and infinity
    // fails the limit, so the cast below stays within the range of an int.
    if (!known || value != std::floor(value) || std::fabs(value) > 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

// The Species table has no empty real: an r² that does not exist (all
// weights alike) is not written as a number, so nothing is transferred.
bool CanTransferCoefficients()
{
    // Copying asks for Available alone, so a fit with a and b but no r² can be copied, with "not
    // available" as its r², yet not transferred.
    const MxLengthWeightCoefficients& c = LengthWeightCoefficients();
    return c.Available && std::isfinite(c.R2);
}

QString CoefficientText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("not available");
    return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
}


}  // namespace

MxLengthWeightCoefficients& LengthWeightCoefficients()
{
    // There is one set for the whole program, made on first use. Every analysis of this kind
    // writes to it, so it holds the result of the last run, whichever analysis that was.
    static MxLengthWeightCoefficients coefficients;
    return coefficients;
}

void ResetLengthWeightCoefficients() { LengthWeightCoefficients() = MxLengthWeightCoefficients(); }

// --- the walk ----------------------------------------------------------------

MxLeWeSpooler::MxLeWeSpooler(MxLeWeRelAnalysis& analysis, bool silent)
    : MxDataSpoolerBase(&analysis, silent), m_analysis(analysis)
{
}

MxLeWeSpooler::~MxLeWeSpooler() = default;

// Prepares one walk: empties the points, copies the restrictions and looks up field numbers and
// unit factors once, so that SpoolRecord does not repeat this for each record. A restriction
// changed later takes effect with the next walk.
void MxLeWeSpooler::BeginSpool(bool keepPosition)
{
    MxDataSpoolerBase::BeginSpool(keepPosition);
    m_points = MxLengthWeightPoints();
    // Room for every record, so that the arrays do not grow step by step.
    if (KIVBinaryDataSet* dataset = Dataset()) {
        // A negative count is raised to 0 first; cast to size_t, -1 would ask for an enormous
        // reserve.
        const auto records = static_cast<std::size_t>(std::max<qint64>(0, dataset->RecordCount()));
        m_points.Lengths.reserve(records);
        m_points.Weights.reserve(records);
        m_points.Numbers.reserve(records);
    }
    m_numberIsOne = m_analysis.GetNumberIsOne();
    m_rankIsZero = m_analysis.GetRankIsZero();
    m_lengthAboveZero = m_analysis.GetLengthAboveZero();
    m_weightAboveZero = m_analysis.GetWeightAboveZero();
    IMxDBTable* table = Table();
    m_source = m_analysis.GetDataSource();
    m_record = std::make_unique<TDataRecordAccess>(table);
    m_numberField = m_record->StandardFieldNo(dfNumber);
    m_rankField = m_record->StandardFieldNo(dfRank);
    m_lengthField = m_record->StandardFieldNo(dfLength);
    m_weightField = m_record->StandardFieldNo(dfWeight);
    // SpoolRecord multiplies by these two factors, so the points are in centimetres and grams
    // whatever unit the table shows.
    m_lengthToCm = ShownNumberScale(table, dfLength, &CmFactor);
    m_weightToGram = ShownNumberScale(table, dfWeight, &GramFactor);
}

// Adds at most one point per record. Each early exit returns the answer of the base walk, so a
// record that is left out does not end the walk.
bool MxLeWeSpooler::SpoolRecord()
{
    const bool running = MxDataSpoolerBase::SpoolRecord();
    // A record that the base step did not count as its latest hit adds no point.
    if (LastHit() != static_cast<int>(Position()))
        return running;
    if (m_source && m_source->IsEmptyCatch())
        return running;
    // A blank or unreadable text counts 0, as everywhere in the record
    // walks: a blank Number fails "Number = 1", a blank Rank is 0.
    double number = 0;
    double rankValue = 0;
    // A field number of 0 or less means that the table has no such field; the value is then
    // unknown and counts 0.
    const bool hasNumber = m_numberField > 0 && m_record->TryNumber(m_numberField, number);
    const bool hasRank = m_rankField > 0 && m_record->TryNumber(m_rankField, rankValue);
    const int n = WholeNumberOrZero(hasNumber, number);
    const int rank = WholeNumberOrZero(hasRank, rankValue);
    double length = 0;
    double weight = 0;
    // Without a length or a weight there is no point, whatever the
    // restrictions say.
    if (m_lengthField <= 0 || !m_record->TryNumber(m_lengthField, length))
        return running;
    if (m_weightField <= 0 || !m_record->TryNumber(m_weightField, weight))
        return running;
    // The weight is shared among the fish of the record: 250 with a Number of 5 becomes 50. A
    // Number of 0 or below divides by 1, which leaves the weight as it is and avoids a division by
    // zero.
    const int divisor = std::max(1, n);
    if (m_numberIsOne && n != 1)
        return running;
    if (m_rankIsZero && rank != 0)
        return running;
    if (m_lengthAboveZero && length <= 0)
        return running;
    weight /= divisor;
    if (m_weightAboveZero && weight <= 0)
        return running;
    // The ranges grow after the restrictions have passed, so they cover exactly the records that
    // became points. SpeciesOfData relies on this: a species whose records were all left out does
    // not count as a second one.
    if (Ranges())
        Ranges()->AddRecord(static_cast<std::int32_t>(AllColumnsMask));
    // The three arrays are parallel: index i is the same record in each, so they must grow
    // together. The number stored is n itself, not the divisor, and can therefore be 0.
    m_points.Lengths.push_back(length * m_lengthToCm);
    m_points.Weights.push_back(weight * m_weightToGram);
    m_points.Numbers.push_back(n);
    return running;
}

MxLeWeRelAnalysisSpooler::MxLeWeRelAnalysisSpooler(IMxDBTable* species) : MxTableSpooler(nullptr, species, true) {}

// Looks for the row whose species code equals the shared Species text and writes the coefficients
// there. Rows that do not match pass on the base walk's answer, so the search continues.
bool MxLeWeRelAnalysisSpooler::SpoolRecord()
{
    const bool running = MxTableSpooler::SpoolRecord();
    IMxDBTable* table = Table();
    KIVBinaryDataSet* dataset = Dataset();
    const MxLengthWeightCoefficients& c = LengthWeightCoefficients();
    if (!table || !dataset || FieldEditText(*table, kSpeciesCodeField) != c.Species)
        return running;
    // The order must match kCoefficientColumns: a goes to column 5, b to 6, r² to 7 and N to 8. A
    // column or field the table lacks is skipped, and the others are still written.
    const QString texts[] = {CoefficientText(c.A), CoefficientText(c.B), CoefficientText(c.R2),
                             QString::number(c.N)};
    for (int i = 0; i < 4; ++i) {
        const int id = kCoefficientColumns[i];
        if (!table->GetColumnById(id))
            continue;
        const int field = dataset->FindField(SpeciesFieldName(id));
        if (field > 0)
            dataset->SetEditText(field, texts[i]);
    }
    WriteBackRecord(*dataset);
    m_written = true;
    // The first row of the species takes them; the walk ends there.
    return false;
}

// --- the analysis ------------------------------------------------------------

MxLeWeRelAnalysis::MxLeWeRelAnalysis(IMxAnalysisManager* manager) : MxCatchAnalysis(manager)
{
    SetPages({{QStringLiteral("General"), PageKey::General},
              {QStringLiteral("Query"), PageKey::QueryConnection},
              {QStringLiteral("Length/Weight"), PageKey::LengthWeight}});
}

MxLeWeRelAnalysis::~MxLeWeRelAnalysis() = default;

int MxLeWeRelAnalysis::GetFrameCount() const { return MxQueryConnection::GetFrameCount(); }

void MxLeWeRelAnalysis::Create(const TNodeParams& params)
{
    // Coefficients of another analysis are not offered here.
    MxLengthWeightCoefficients& shared = LengthWeightCoefficients();
    // The old numbers may stay in A, B, R2 and N, since the commands look at Available before
    // using them.
    shared.Available = false;
    shared.Species.clear();
    MxCatchAnalysis::Create(params);
    // This follows the base Create, so that charts and diagrams read from a stored node are
    // already there and just the gaps are filled. The pages come last because they need the
    // diagrams' views.
    createMissingCharts();
    addDiagramPages();
}

void MxLeWeRelAnalysis::Initialize(const XmlElement* node)
{
    // A new analysis starts with all four restrictions on. A stored one gets them from Open, which
    // falls back to the same values.
    if (!node) {
        m_numberIsOne = true;
        m_rankIsZero = true;
        m_lengthAboveZero = true;
        m_weightAboveZero = true;
    }
    MxCatchAnalysis::Initialize(node);
}

void MxLeWeRelAnalysis::Teardown()
{
    // The pointers are dropped before the base class tears down, so a method called meanwhile
    // finds no chart and takes its null branch.
    m_weightChart = nullptr;
    m_conditionChart = nullptr;
    m_weightDiagram = nullptr;
    m_conditionDiagram = nullptr;
    MxCatchAnalysis::Teardown();
}

// Brings the analysis to two charts and two diagrams, each diagram linked to its chart. What was
// read from the file is kept if the weight diagram was among it; otherwise the parts that were
// read are freed first and everything is made again.
void MxLeWeRelAnalysis::createMissingCharts()
{
    if (!m_weightDiagramRead) {
        // Without its weight diagram a stored analysis is set up anew.
        for (AVisibleNodeComponentImpl* read : std::initializer_list<AVisibleNodeComponentImpl*>{
                 m_weightChart.data(), m_conditionChart.data(), m_conditionDiagram.data()}) {
            if (read)
                read->Free();
        }
        m_weightChart = nullptr;
        m_conditionChart = nullptr;
        m_conditionDiagram = nullptr;
    }
    if (!m_weightChart)
        m_weightChart = MxLengthWeightChart::Make(this, nullptr);
    if (!m_weightDiagram)
        m_weightDiagram = MxLengthWeightDiagram::Make(this);
    if (!m_conditionChart)
        m_conditionChart = MxLengthConditionChart::Make(this, nullptr);
    if (!m_conditionDiagram)
        m_conditionDiagram = MxLengthConditionDiagram::Make(this);
    m_weightDiagram->AddLink(m_weightChart.data(), true);
    m_conditionDiagram->AddLink(m_conditionChart.data(), true);
    // With "Number = 1" on, each point is one fish and a sample size would say nothing.
    // SetNumberIsOne keeps this setting in step afterwards.
    if (AMxMetaSeries* meta = m_weightChart->MainSeries())
        meta->SetHasSampleSize(!m_numberIsOne);
}

void MxLeWeRelAnalysis::addDiagramPages()
{
    auto* paged = dynamic_cast<IPagedView*>(GetView());
    if (!paged)
        return;
    for (MxDiagram* diagram :
         std::initializer_list<MxDiagram*>{m_weightDiagram.data(), m_conditionDiagram.data()}) {
        // A diagram whose view is already a page is not added a second time.
        if (diagram && diagram->GetView() && paged->IndexOfView(diagram->GetView()) < 0)
            paged->AddView(diagram->GetView());
    }
    if (TView* view = GetView())
        view->SetFocus();
}

AVisibleNodeComponentImpl* MxLeWeRelAnalysis::CreateChild(const XmlElement& element)
{
    return CreateChartFromXml(nullptr, element);
}

// Each tag is accepted once: a second element with the same tag, like an unknown tag, gives null.
// The charts receive their element to read from, the diagrams do not.
AVisibleNodeComponentImpl* MxLeWeRelAnalysis::CreateChartFromXml(MxDiagramTargetManager*, const XmlElement& element)
{
    const QString tag = element.tag();
    if (tag == QLatin1String("LeWe") && !m_weightChart) {
        m_weightChart = MxLengthWeightChart::Make(this, &element);
        return m_weightChart.data();
    }
    if (tag == QLatin1String("LeCon") && !m_conditionChart) {
        m_conditionChart = MxLengthConditionChart::Make(this, &element);
        return m_conditionChart.data();
    }
    // The diagrams keep nothing of their own: they are made anew.
    if (tag == QLatin1String("LeWeDgr") && !m_weightDiagram) {
        m_weightDiagram = MxLengthWeightDiagram::Make(this);
        // createMissingCharts reads this flag to tell a complete stored analysis from one that has
        // to be set up anew.
        m_weightDiagramRead = true;
        return m_weightDiagram.data();
    }
    if (tag == QLatin1String("LeConDgr") && !m_conditionDiagram) {
        m_conditionDiagram = MxLengthConditionDiagram::Make(this);
        return m_conditionDiagram.data();
    }
    return nullptr;
}

double MxLeWeRelAnalysis::GetOutlierDeviation() const
{
    AMxMetaSeries* meta = m_weightChart ? m_weightChart->MainSeries() : nullptr;
    if (!meta || !meta->GetTrend())
        return kDefaultOutlierDeviation;
    return meta->GetTrend()->GetOutlierDeviation();
}

// The deviation is kept by the trend of the weight chart and not by the analysis, so without a
// chart or trend the value is dropped and the getter goes on answering the default.
void MxLeWeRelAnalysis::SetOutlierDeviation(double value)
{
    const bool changed = value != GetOutlierDeviation();
    AMxMetaSeries* meta = m_weightChart ? m_weightChart->MainSeries() : nullptr;
    if (!changed || !meta || !meta->GetTrend())
        return;
    meta->GetTrend()->SetOutlierDeviation(value);
    m_weightChart->PropertiesChanged();
}

void MxLeWeRelAnalysis::SetNumberIsOne(bool value)
{
    // The value is stored before the chart is looked for, so it holds without one. The points
    // themselves change with the next run, when the spooler copies the restriction.
    m_numberIsOne = value;
    AMxMetaSeries* meta = m_weightChart ? m_weightChart->MainSeries() : nullptr;
    if (!meta)
        return;
    meta->SetHasSampleSize(!value);
    m_weightChart->PropertiesChanged();
}

void MxLeWeRelAnalysis::RefreshView()
{
    if (TView* view = GetView())
        view->Refresh();
}

void MxLeWeRelAnalysis::PropertiesChanged()
{
    SetStatusText(QString());
    RefreshView();
}

void MxLeWeRelAnalysis::RunAnalysis()
{
    AMxProjectProperties* properties = GetProjectProperties();
    if (!properties || !properties->GetHasLength()) {
        ShowError(QStringLiteral("Length data not available"));
        return;
    }
    if (m_weightChart) {
        // The walk fills its own stores: a walk that fails leaves the
        // points, the field ranges, the charts and the coefficients of the
        // last run together.
        MxLeWeSpooler spooler(*this, false);
        spooler.Spool(true);
        // The points must be in place before the charts update and before SpeciesOfData asks for
        // their count.
        m_points = std::move(spooler.Points());
        AMxFieldRanges* ranges = GetFieldRanges();
        AMxFieldRanges* walked = spooler.Ranges();
        if (ranges && walked) {
            // The limits are copied entry by entry into the analysis's own ranges object, because
            // the walked one belongs to the spooler, which ends with this block. The smaller of
            // the two counts keeps the index valid in both.
            ranges->Reset();
            ranges->SetQuery(GetQuery());
            const int count = std::min(ranges->GetEntryCount(), walked->GetEntryCount());
            for (int i = 0; i < count; ++i) {
                ranges->GetEntry(i)->SetMin(walked->GetEntry(i)->GetMin());
                ranges->GetEntry(i)->SetMax(walked->GetEntry(i)->GetMax());
            }
        }
    }
    if (m_weightChart)
        m_weightChart->UpdateSeries();
    if (m_conditionChart)
        m_conditionChart->UpdateSeries();
    const QString species = SpeciesOfData();
    MxLengthWeightCoefficients& shared = LengthWeightCoefficients();
    // Data of no single species offers nothing, even though the charts still show the points.
    shared.Available = !species.isEmpty();
    if (shared.Available) {
        shared.Species = species;
        ReadLengthWeightCoefficients();
        // One fish, or none with a weight, fits no a and b: there is
        // nothing to transfer or copy.
        shared.Available = std::isfinite(shared.A) && std::isfinite(shared.B);
    }
    SetStatusText(QString());
    RefreshView();
}

// Answers the species code if all points share one, else an empty text. The range tells this
// without another walk: "COD" as both smallest and largest value means one species, while "COD"
// and "HER" mean at least two.
QString MxLeWeRelAnalysis::SpeciesOfData() const
{
    AMxFieldRanges* ranges = GetFieldRanges();
    IMxDBTable* data = GetDataTable();
    if (m_points.Count() == 0 || !ranges || !data)
        return QString();
    // Field numbers count from 1 and range entries from 0, so field 3 is entry 2.
    AMxFieldRangeEntry* entry = ranges->GetEntry(data->PredefinedFieldNo(dfSpecies) - 1);
    if (!entry || entry->GetMin().isEmpty() || entry->GetMin() != entry->GetMax())
        return QString();
    return entry->GetMin();
}

// Takes the coefficients from the first trend of the first series of the weight chart, so
// UpdateSeries must have run for the current points. Without a series or trend, A and B stay NaN,
// and RunAnalysis then clears Available.
void MxLeWeRelAnalysis::ReadLengthWeightCoefficients()
{
    // A run without a fit keeps nothing of the last one.
    MxLengthWeightCoefficients& shared = LengthWeightCoefficients();
    shared.A = shared.B = shared.R2 = kNaN;
    shared.N = 0;
    AMxMetaSeries* meta = m_weightChart ? m_weightChart->MainSeries() : nullptr;
    if (!meta || meta->GetSeriesList().isEmpty())
        return;
    auto* series = dynamic_cast<MxSeries*>(meta->GetSeriesList().first());
    if (!series || series->GetTrendInstances().empty())
        return;
    MxTrendInstance& fit = *series->GetTrendInstances().front();
    shared.A = fit.GetIntercept();
    shared.B = fit.GetSlope();
    shared.R2 = fit.GetR2();
    shared.N = fit.GetXValues().GetCount();
}

// Puts a title line and four lines of label, tab and value on the clipboard, which a spreadsheet
// pastes as two columns. Decimals use the separator of the current locale.
void MxLeWeRelAnalysis::CopyLengthWeightCoefficients()
{
    const MxLengthWeightCoefficients& c = LengthWeightCoefficients();
    const QString title = m_weightDiagram ? m_weightDiagram->GetTitle() : QString();
    const QString crlf = QStringLiteral("\r\n");
    const QChar tab = QLatin1Char('\t');
    SetClipboardText(QStringLiteral("Length-weight relationship of ") + title + crlf + QStringLiteral("a =") + tab +
                     CoefficientText(c.A) + crlf + QStringLiteral("b =") + tab + CoefficientText(c.B) + crlf +
                     QStringLiteral("r2 =") + tab + CoefficientText(c.R2) + crlf + QStringLiteral("N =") + tab +
                     QString::number(c.N) + crlf);
}

// Walks the Species table silently; SpoolRecord writes the matching row and stops there. Without a
// project, database or Species table nothing happens. The resync follows the walk, once the row
// has been written.
void MxLeWeRelAnalysis::TransferLengthWeightCoefficients()
{
    AMxProject* project = GetProject();
    AMxDBManager* database = project ? project->GetDBManager() : nullptr;
    IMxDBTable* species = database ? database->GetTable(kSpeciesTableIndex) : nullptr;
    if (!species)
        return;
    MxLeWeRelAnalysisSpooler spooler(species);
    spooler.Spool(true);
    if (KIVBinaryDataSet* dataset = species->GetDataset())
        dataset->Resync();
}

void MxLeWeRelAnalysis::GetActionIds(QList<int>& ids)
{
    MxCatchAnalysis::GetActionIds(ids);
    ids << CommandId::TransferCoefficients << CommandId::CopyCoefficients;
}

void MxLeWeRelAnalysis::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && (action.Id() == CommandId::TransferCoefficients || action.Id() == CommandId::CopyCoefficients)) {
        // The transfer needs a finite r² as well, so it can be disabled while copying is enabled.
        action.SetEnabled(action.Id() == CommandId::TransferCoefficients ? CanTransferCoefficients()
                                                                         : LengthWeightCoefficients().Available);
        Handled = true;
        return;
    }
    MxCatchAnalysis::Update(action, Handled, ToChildren);
}

void MxLeWeRelAnalysis::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == CommandId::TransferCoefficients) {
        Handled = true;
        // The condition is tested again here, so a command that arrives without a fresh Update
        // writes nothing. It counts as handled either way and does not reach the base class.
        if (CanTransferCoefficients()) {
            TransferLengthWeightCoefficients();
            action.SetEnabled(true);
        }
        return;
    }
    if (!Handled && action.Id() == CommandId::CopyCoefficients) {
        Handled = true;
        if (LengthWeightCoefficients().Available)
            CopyLengthWeightCoefficients();
        return;
    }
    MxCatchAnalysis::Execute(action, Handled, ToChildren);
}

void MxLeWeRelAnalysis::Open(const XmlElement& node)
{
    // An attribute that is missing from the file reads as true, the same default a new analysis
    // gets.
    m_numberIsOne = XmlReadBoolDef(node, kNumberIsOneAttr, true);
    m_rankIsZero = XmlReadBoolDef(node, kRankIsZeroAttr, true);
    m_lengthAboveZero = XmlReadBoolDef(node, kLengthAboveZeroAttr, true);
    m_weightAboveZero = XmlReadBoolDef(node, kWeightAboveZeroAttr, true);
    MxCatchAnalysis::Open(node);
}

void MxLeWeRelAnalysis::Save(XmlElement& node)
{
    node.setBoolAttribute(kNumberIsOneAttr, m_numberIsOne);
    node.setBoolAttribute(kRankIsZeroAttr, m_rankIsZero);
    node.setBoolAttribute(kLengthAboveZeroAttr, m_lengthAboveZero);
    node.setBoolAttribute(kWeightAboveZeroAttr, m_weightAboveZero);
    MxCatchAnalysis::Save(node);
}

// Ties kKind to this class in the analysis manager. The manager becomes the owner of each analysis
// made, and the element is passed on as the node to read from.
void InstallLengthWeightAnalysis()
{
    MxAnalysisManager::RegisterKindMaker(
        MxLeWeRelAnalysis::kKind, [](MxAnalysisManager& manager, const XmlElement* element) -> MxCatchAnalysis* {
            return CreateNode<MxLeWeRelAnalysis>({.Owner = &manager, .Node = element}, &manager);
        });
}
