/*
 * Fills the preset table of a length-frequency analysis and draws two charts from it. ApplyPreset
 * puts length classes on the rows (axis 0), the group of the derived kind on the columns (axis 1)
 * and the number of individuals on the pages (axis 2). The chart makers later find these variables
 * again by kind, measure and base, so a preset entry and its lookup have to change together. After
 * a walk the numbers are corrected with the loaded probabilities before the base class goes on.
 * Open and Save carry the probability file's name and the growth parameters along with the general
 * content.
 */
#include "analyses/LengthByGroupAnalysis.h"

#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/CatchCurveChart.h"
#include "analyses/ChartCollections.h"
#include "analyses/ReportVariable.h"
#include "analyses/SelectivityCorrection.h"
#include "charts/series/MetaSeries.h"
#include "charts/series/SeriesId.h"
#include "core/files/FileUtils.h"
#include "core/files/Xml.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/PageKeys.h"
#include "core/store/StdSchema.h"
#include "project/DataSourceTable.h"

namespace {

const QString kSelectivityFileAttr = QStringLiteral("lpf");
const QString kGrowthTag = QStringLiteral("VBGF");

// The first meta-series of a chart axis; none.
AMxMetaSeries* LengthChartFirstMetaSeries(MxChartAxis* axis)
{
    if (!axis || axis->GetSeriesList().isEmpty())
        return nullptr;
    return axis->GetSeriesList().first();
}

}  // namespace

MxLengthByGroupAnalysis::MxLengthByGroupAnalysis(IMxAnalysisManager* manager) : MxMacroAnalysis(manager)
{
    // The growth and selectivity pages go between the query and the
    // analysis settings.
    SetPages({{QStringLiteral("General"), PageKey::General},
              {QStringLiteral("Query"), PageKey::QueryConnection},
              {QStringLiteral("von Bertalanffy"), PageKey::GrowthParameters},
              {QStringLiteral("Selectivity"), PageKey::Selectivity},
              {QStringLiteral("Analysis"), PageKey::CatchAnalysis}});
}

MxLengthByGroupAnalysis::~MxLengthByGroupAnalysis() = default;

// --- preset ---------------------------------------------------------------------

void MxLengthByGroupAnalysis::ApplyPreset()
{
    // In the preset this is the first variable of axis 2. CreateLfqFigure takes the variable at
    // position 0 there, and CreateCatchCurve looks it up as summed individuals, so another
    // variable put ahead of it would change what the figure shows.
    if (MxReportVariable* number = AddPresetVariable(2, QStringLiteral("Number"), vkIndividuals, msSum, cbNone)) {
        number->SetDecimals(0);
        number->SetShowZeros(false);
    }

    // The group field and the column id both come from the derived kind and must name the same
    // Data field.
    MxAxisInfo* columns = Axis(1);
    columns->SetGroupField(GetGroupFieldNo());
    columns->SetGroupId(GetGroupColumnId());
    AddPresetVariable(1, QStringLiteral("%"), vkIndividuals, msPercent, cbNone);
    // The same percentage as the variable before it; only the Cumulative flag sets the two apart.
    MxVarId cumulative = PresetVariable(vkIndividuals, msPercent, cbNone);
    cumulative.Cumulative = true;
    columns->AddVariable(cumulative, QStringLiteral("CUM%"), false);
    MxReportVariable* meanWeight =
        AddPresetVariable(1, QStringLiteral("Mean-W"), vkWeight, msMean, cbIndividuals, vrRankTest);
    MxReportVariable* cv = AddPresetVariable(1, QStringLiteral("CV"), vkWeight, msVariationCoef, cbIndividuals, vrRankTest);
    // The catch curve searches axis 1 for this variable with exactly these arguments, vrRankTest
    // included. With other arguments here its second Y axis would stay without a series.
    AddPresetVariable(1, QStringLiteral("Rel biomass"), vkRelativeBiomass, msSum, cbNone, vrRankTest);
    if (meanWeight)
        meanWeight->SetShowZeros(false);
    if (cv) {
        cv->SetDecimals(1);
        cv->SetShowZeros(false);
    }

    SetLengthClassRows();
    AddPresetVariable(0, QStringLiteral("%"), vkIndividuals, msPercent, cbNone);
    // Without a data source the effort variable is still added, with an empty caption.
    TDataSourceTable* source = GetDataSource();
    AddPresetVariable(0, source ? source->GetAbsEffortUnit() : QString(), vkAbsoluteEffort, msSum, cbNone);
    AddPresetVariable(0, QStringLiteral("CPUE"), vkIndividuals, msMean, cbEffort);
    AddPresetVariable(0, QStringLiteral("Mean-L"), vkLength, msMean, cbIndividuals);
    AddPresetVariable(0, QStringLiteral("SD"), vkLength, msStdDev, cbIndividuals);
    if (MxReportVariable* rowWeight = AddPresetVariable(0, QStringLiteral("Mean-W"), vkWeight, msMean, cbIndividuals))
        rowWeight->SetDecimals(0);
    AddPresetVariable(0, QStringLiteral("SD"), vkWeight, msStdDev, cbIndividuals);

    SetSortLoc(MxRowSort::ByKey);
    SetSortAsc(true);
}

void MxLengthByMonthAnalysis::ApplyPreset()
{
    // Columns and pages both group by the date, the columns by month and the pages by year. A fish
    // of March 2001 is thus counted in the March column of the 2001 page.
    Axis(1)->SetTimeInterval(tiMonth);
    MxLengthByGroupAnalysis::ApplyPreset();
    Axis(2)->SetTimeInterval(tiYear);
    SetGrouping(2, dfDate);
}

void MxLengthByGroupAnalysis::CollectRequiredVariables(int axisIndex, MxVarIdList& list)
{
    MxMacroAnalysis::CollectRequiredVariables(axisIndex, list);
    // The additions below serve the rows alone; columns and pages need no more than the base class
    // collects.
    if (axisIndex != 0)
        return;
    // The reciprocal sum of the conversion factors and the mean date of the
    // observations: what the length-frequency export reads of each class.
    AddVariableWithDependencies(0, PresetVariable(vkConversionFactor, msSumOfReciprocals, cbIndividuals), list);
    AddVariableWithDependencies(0, PresetVariable(vkDate, msMean, cbRecords), list);
}

void MxLengthByGroupAnalysis::AfterSpool()
{
    // Has to come before the base class's step: percentages and other derived values would
    // otherwise rest on uncorrected numbers. With no file loaded the map is empty, and
    // SelectivityProbability answers 1 for every class.
    CorrectForSelectivity(*this, m_probabilities);
    MxMacroAnalysis::AfterSpool();
}

int MxLengthByMeshAnalysis::GetGroupFieldNo() const { return DataFieldNo(dfMesh); }
int MxLengthByMeshAnalysis::GetGroupColumnId() const { return DataColumnId(dfMesh); }
int MxLengthByMonthAnalysis::GetGroupFieldNo() const { return DataFieldNo(dfDate); }
int MxLengthByMonthAnalysis::GetGroupColumnId() const { return DataColumnId(dfDate); }

// --- default charts --------------------------------------------------------------

int MxLengthByGroupAnalysis::GetDefaultChartCount() const { return DefaultChartCountWith(OwnChartCount); }

QString MxLengthByGroupAnalysis::GetDefaultChartName(int index, int offset) const
{
    // The names stand in the order of the OwnChart values, LFQ at 0 and the catch curve at 1.
    return DefaultChartNameWith({QStringLiteral("LFQ"), QStringLiteral("Catch curve")}, index, offset);
}

IDiagramTarget* MxLengthByGroupAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    // Any own index other than LfqChart yields a catch curve. A further own chart needs its enum
    // value before OwnChartCount, a name in GetDefaultChartName and a branch here.
    return CreateDefaultChartWith(OwnChartCount, index, offset, page, [this, page](int own) -> IDiagramTarget* {
        if (own == LfqChart)
            return CreateLfqFigure(page);
        return CreateCatchCurve(page);
    });
}

MxAnalysisChart* MxLengthByGroupAnalysis::CreateLfqFigure(int page)
{
    MxAxisInfo* rows = Axis(0);
    MxAxisInfo* pages = Axis(2);
    // The figure plots the first page variable, so a table whose pages have none gets no figure.
    // The test also guards the access to Variable(0) below.
    if (pages->GetVariableCount() == 0)
        return nullptr;
    const int numbers = pages->Variable(0)->GetNodeId();
    auto* chart = dynamic_cast<MxAnalysisChart*>(NewOwnChart(page, QStringLiteral("LFQ Figure")));
    if (!chart)
        return nullptr;
    chart->SetPlotType(PlotType::CategoryMultipleY);

    // One histogram per mesh or month along X, the effort of each beside
    // the axis.
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    // The effort is optional: when it has been taken off the rows, the figure is still made, only
    // without the interval values.
    if (MxReportVariable* effort = FindPresetVariable(0, vkAbsoluteEffort, msSum, cbNone)) {
        x->SetIndexSeriesId(MxSeriesId::Create(this, {.VarAxis = 0,
                                                      .VarNodeId = effort->GetNodeId(),
                                                      .Column = SeriesGroup::NotChosen,
                                                      .Row = SeriesGroup::NotChosen,
                                                      .Page = page}));
        x->SetShowIntervalValues(true);
        x->SetIntervalValuesPos(1);
    }
    x->SetDirection(AxisDirection::East);
    // Dimensions count like the table's axes: 1 is the columns, here meshes or months, and 0 the
    // rows, which the Y axis below uses for the length classes.
    x->SetDimension(1);
    // True for the month kind, whose columns are dates and get a continuous axis; meshes stay
    // separate categories.
    if (GetGroupFieldNo() == DataFieldNo(dfDate)) {
        x->SetContinuous(true);
        x->SetMinorTickAlign(TickAlign::Inside);
        x->SetLabelPos(AxisLabelPos::Max);
    }
    x->SetDefaultDecimals(false);
    x->SetDecimals(0);

    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    y->SetDirection(AxisDirection::North);
    y->SetDimension(0);
    // Mean length is a position on the Y axis only while the rows are length classes. If they are
    // regrouped by another field, the series is left out.
    if (rows->GetGroupField() == DataFieldNo(dfLength)) {
        if (MxReportVariable* meanLength = FindPresetVariable(0, vkLength, msMean, cbIndividuals))
            y->AddSeries(0, meanLength->GetNodeId(), page, QStringLiteral("Mean Length"), 1);
    }

    MxAnalysisChartAxis* frequencies = chart->AnalysisAxis(ChartAxisIndex::SecondY);
    // The second argument is the table axis that owns the variable, 2 for the pages, and must fit
    // the node id passed after it.
    frequencies->Setup(1, 2, numbers, AxisDirection::West, page, QStringLiteral("N"), 0);
    frequencies->SetZeroLine(true);
    return chart;
}

MxAnalysisChart* MxLengthByGroupAnalysis::CreateCatchCurve(int page)
{
    IMxAnalysisChartCollections* collections = ChartCollections();
    if (!collections)
        return nullptr;
    // The chart class is supplied as a maker function. The null element means a new chart rather
    // than one read from XML, and the cast turns a failed creation into null, which is tested
    // next.
    auto* chart = dynamic_cast<MxAnalysisChart*>(collections->CreateRunChartOfClass(
        QStringLiteral("Catch curve"), GetPageCaption(page),
        [](QObject* charts, const QString& caption, const QString& title) -> IDiagramTarget* {
            return MxCatchCurveChart::Create(charts, nullptr, caption, false, title);
        }));
    if (!chart)
        return nullptr;
    // Either variable may be missing from an edited table. Its Y axis is then left without a
    // series, and the chart is still returned.
    const MxReportVariable* numbers = FindPresetVariable(2, vkIndividuals, msSum, cbNone);
    const MxReportVariable* biomass = FindPresetVariable(1, vkRelativeBiomass, msSum, cbNone, vrRankTest);
    chart->SetPlotType(PlotType::CategoryDoubleY);

    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    x->SetDirection(AxisDirection::East);
    x->SetDimension(0);
    x->SetContinuous(true);

    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    if (numbers) {
        y->Setup(0, 2, numbers->GetNodeId(), AxisDirection::North, page, QStringLiteral("Number"), 0);
        // The numbers are drawn as bars, so that the joined points of the relative biomass remain
        // readable over them.
        if (AMxMetaSeries* series = LengthChartFirstMetaSeries(y)) {
            series->SetBarPlot(true);
            series->SetScatterPlot(false);
        }
    }

    MxAnalysisChartAxis* y2 = chart->AnalysisAxis(ChartAxisIndex::SecondY);
    // The second Y axis crosses at the maximum of X and has its labels there, which keeps the two
    // scales on opposite sides.
    y2->SetLabelPos(AxisLabelPos::Max);
    y2->SetCrossAtMax(true);
    if (biomass) {
        // Owned by axis 1, where the lookup above found it, while the numbers belong to axis 2.
        y2->Setup(0, 1, biomass->GetNodeId(), AxisDirection::North, page, QStringLiteral("Rel biomass"), 1);
        if (AMxMetaSeries* series = LengthChartFirstMetaSeries(y2)) {
            series->SetBarPlot(false);
            series->SetScatterPlot(true);
            series->SetLinePlot(true);
            series->SetInterpolateLines(true);
        }
    }
    return chart;
}

AVisibleNodeComponentImpl* MxLengthByGroupAnalysis::CreateChartFromXml(MxDiagramTargetManager* owner,
                                                                       const XmlElement& element)
{
    // Only the catch curve has a class and tag of its own here; the LFQ figure is a plain analysis
    // chart and is read by the base class.
    if (element.tag() == QLatin1String(MxCatchCurveChart::kXmlTag))
        return MxCatchCurveChart::Create(owner, &element, QStringLiteral("Catch curve"));
    return MxMacroAnalysis::CreateChartFromXml(owner, element);
}

// --- XML --------------------------------------------------------------------------

void MxLengthByGroupAnalysis::Open(const XmlElement& node)
{
    MxMacroAnalysis::Open(node);
    // A relative name lies beside the project file, whatever folder the
    // program was started in.
    const AMxProject* project = GetProject();
    m_probabilities.ReadSelectivityFile(ResolveNamedPath(node.attribute(kSelectivityFileAttr),
                                                         project ? project->GetProjectFileName() : QString()));
    // Without the child element the growth parameters keep the values they already have.
    if (const XmlElement* growth = node.firstChild(kGrowthTag))
        ReadGrowthParameters(m_growth, *growth);
}

void MxLengthByGroupAnalysis::Save(XmlElement& node)
{
    MxMacroAnalysis::Save(node);
    // Writes the name as Open resolved it or as it was set later. ReadSelectivityFile keeps the
    // name even when the file does not exist, so saving does not lose the connection to a file
    // that is absent for a while.
    node.setAttribute(kSelectivityFileAttr, m_probabilities.FileName());
    // The old child is removed first, since saving again into the same node would otherwise leave
    // two, and Open reads only the first.
    if (XmlElement* old = node.firstChild(kGrowthTag))
        node.removeChild(old);
    WriteGrowthParameters(m_growth, node.appendChild(kGrowthTag));
}

// --- kinds ------------------------------------------------------------------------

void RegisterLengthByGroupKinds()
{
    // The numbers must equal what GetAnalysisKind of each class returns.
    RegisterAnalysisKind<MxLengthByMeshAnalysis>(5);
    RegisterAnalysisKind<MxLengthByMonthAnalysis>(6);
}
