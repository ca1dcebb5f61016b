/*
 * Edits the type, dimensions, series, legend, title and logarithm base of an analysis chart on one
 * page. The constructor builds the controls and fills them from the chart; after that the page
 * works on its own copies of the series ids, and the chart changes only in Apply. Choices cascade
 * downwards: the type fills the X list, X fills the Y list, and each of these steps ends in
 * ResetPage, which empties the series list. The rows of the list and the entries of m_items run in
 * parallel, so code that adds or removes one must do the same to the other.
 */
#include "analyses/ui/AnalysisChartFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analyses/Analysis.h"
#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ChartTypeSetup.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/table/GroupTable.h"
#include "charts/series/SeriesDialogRules.h"
#include "charts/series/SeriesId.h"
#include "charts/ui/PageControls.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "resources/NamedResources.h"

namespace {

// The same value as kNoDimension, so the result of an empty dimension box can go straight to the
// rule functions and the series dialog as "no dimension".
constexpr int kNoChoice = kNoDimension;

int ComboObject(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : kNoChoice;
}

// An object the box does not offer leaves the present choice alone, so a stored dimension that the
// chart type no longer allows falls back to the entry selected when the box was filled.
void SelectObject(QComboBox* combo, int object)
{
    const int index = combo->findData(object);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

QLineEdit* ChartLegendEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // This filters keys only; the text becomes a number in ReadLegendPosition, called by Check and
    // Apply.
    FilterFloatKey(edit);
    return edit;
}

QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

TfrmAnalysisChart::TfrmAnalysisChart(QWidget* parent, MxAnalysisChart& chart)
    : QWidget(parent), m_chart(chart), m_analysis(chart.GetCatchAnalysis())
{
    setObjectName(QStringLiteral("frmAnalysisChart"));
    SetFrameHelpContext(this, kHelpContext);
    resize(kWidth, kHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    // --- chart type with its picture ---------------------------------------
    auto* typeRow = new QHBoxLayout;
    typeRow->setContentsMargins(0, 0, 0, 0);
    auto* typeColumn = new QVBoxLayout;
    auto* typeLabel = new QLabel(QStringLiteral("Chart type:"), this);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbChartType"));
    // Each entry carries its type code as item data. ComboObject reads that code back and
    // SelectObject searches for it, so the order of the table does not matter to the rest of the
    // page.
    for (const MxAnalysisChartType& type : kAnalysisChartTypes)
        m_type->addItem(QString::fromLatin1(type.Name), type.Code);
    typeLabel->setBuddy(m_type);
    typeColumn->addWidget(typeLabel);
    typeColumn->addWidget(m_type);
    typeColumn->addStretch(1);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    m_preview->setFixedSize(121, 69);
    m_preview->setFrameShape(QFrame::StyledPanel);
    typeRow->addLayout(typeColumn, 1);
    typeRow->addWidget(m_preview);
    layout->addLayout(typeRow);

    // --- axes -------------------------------------------------------------
    auto* axes = new QGroupBox(QStringLiteral("A&xes:"), this);
    axes->setObjectName(QStringLiteral("gbAxes"));
    auto* axesLayout = new QGridLayout(axes);
    auto* xLabel = new QLabel(QStringLiteral("&X dimension on chart:"), axes);
    m_xDim = new QComboBox(axes);
    m_xDim->setObjectName(QStringLiteral("cbXDimension"));
    xLabel->setBuddy(m_xDim);
    m_yDimLabel = new QLabel(QStringLiteral("&Y dimension on chart:"), axes);
    m_yDim = new QComboBox(axes);
    m_yDim->setObjectName(QStringLiteral("cbYDimension"));
    m_yDimLabel->setBuddy(m_yDim);
    m_scatterLabel = new QLabel(QStringLiteral("&Scatter series:"), axes);
    m_scatterLabel->setObjectName(QStringLiteral("lblScatter"));
    m_scatter = new QLineEdit(axes);
    m_scatter->setObjectName(QStringLiteral("ebScatter"));
    // The text is only the legend name of m_scatterId; the series itself is changed through the
    // button beside it.
    m_scatter->setReadOnly(true);
    m_scatterLabel->setBuddy(m_scatter);
    m_scatterButton = NamedButton(axes, QStringLiteral("\u00B7\u00B7\u00B7"), "btnScatter");
    m_scatterButton->setFixedWidth(32);
    axesLayout->addWidget(xLabel, 0, 0);
    axesLayout->addWidget(m_xDim, 0, 1, 1, 2);
    axesLayout->addWidget(m_yDimLabel, 1, 0);
    axesLayout->addWidget(m_yDim, 1, 1, 1, 2);
    axesLayout->addWidget(m_scatterLabel, 2, 0);
    axesLayout->addWidget(m_scatter, 2, 1);
    axesLayout->addWidget(m_scatterButton, 2, 2);
    axesLayout->setColumnStretch(1, 1);
    axesLayout->setContentsMargins(6, 2, 6, 4);
    axesLayout->setVerticalSpacing(2);
    layout->addWidget(axes);

    // --- series -----------------------------------------------------------
    m_seriesGroup = new QGroupBox(QStringLiteral("&Series"), this);
    m_seriesGroup->setObjectName(QStringLiteral("gbSeries"));
    auto* seriesLayout = new QGridLayout(m_seriesGroup);
    m_series = new QTreeWidget(m_seriesGroup);
    m_series->setObjectName(QStringLiteral("lvSeries"));
    m_series->setHeaderHidden(true);
    // The tree serves as a flat list: all rows are top-level items, so that a row's index is also
    // its index in m_items.
    m_series->setRootIsDecorated(false);
    m_series->setColumnCount(1);
    auto* add = NamedButton(m_seriesGroup, QStringLiteral("&Add"), "btnAdd");
    auto* edit = NamedButton(m_seriesGroup, QStringLiteral("&Edit"), "btnEdit");
    auto* remove = NamedButton(m_seriesGroup, QStringLiteral("&Remove"), "btnRemove");
    auto* clear = NamedButton(m_seriesGroup, QStringLiteral("&Clear"), "btnClear");
    auto* plotAxisLabel = new QLabel(QStringLiteral("Plot axis:"), m_seriesGroup);
    m_plotAxis = new QComboBox(m_seriesGroup);
    m_plotAxis->setObjectName(QStringLiteral("cbPlotAxis"));
    plotAxisLabel->setBuddy(m_plotAxis);
    m_updateCaptions = NamedCheckBox(m_seriesGroup, QStringLiteral("U&pdate category captions automatically"),
                                     "chkUpdateCaptions");
    // Buttons two by two beside the list, the plot axis under them.
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(edit, 0, 1);
    buttons->addWidget(remove, 1, 0);
    buttons->addWidget(clear, 1, 1);
    buttons->addWidget(plotAxisLabel, 2, 0);
    buttons->addWidget(m_plotAxis, 2, 1);
    buttons->setRowStretch(3, 1);
    m_series->setMinimumHeight(60);
    seriesLayout->addWidget(m_series, 0, 0);
    seriesLayout->addLayout(buttons, 0, 1);
    seriesLayout->addWidget(m_updateCaptions, 1, 0, 1, 2);
    seriesLayout->setColumnStretch(0, 1);
    seriesLayout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(m_seriesGroup, 1);

    // --- legend, title and logarithm ----------------------------------------
    auto* bottom = new QHBoxLayout;
    auto* legend = new QGroupBox(QStringLiteral("&Series legend:"), this);
    legend->setObjectName(QStringLiteral("gbLegend"));
    auto* legendLayout = new QGridLayout(legend);
    m_defaultPos = NamedCheckBox(legend, QStringLiteral("&Default position"), "chkDefaultPos");
    m_legendLeft = ChartLegendEdit(legend, "ebLegendLeft");
    m_legendTop = ChartLegendEdit(legend, "ebLegendTop");
    auto* leftLabel = new QLabel(QStringLiteral("&Left (%):"), legend);
    leftLabel->setBuddy(m_legendLeft);
    auto* topLabel = new QLabel(QStringLiteral("&Top (%):"), legend);
    topLabel->setBuddy(m_legendTop);
    legendLayout->addWidget(m_defaultPos, 0, 0, 1, 2);
    legendLayout->addWidget(leftLabel, 1, 0);
    legendLayout->addWidget(m_legendLeft, 1, 1);
    legendLayout->addWidget(topLabel, 2, 0);
    legendLayout->addWidget(m_legendTop, 2, 1);
    bottom->addWidget(legend);

    auto* title = new QGroupBox(QStringLiteral("&Title:"), this);
    title->setObjectName(QStringLiteral("gbTitle"));
    auto* titleLayout = new QGridLayout(title);
    m_showTitle = NamedCheckBox(title, QStringLiteral("&Visible"), "chkShowTitle");
    m_useDefaultTitle = NamedCheckBox(title, QStringLiteral("&Use default"), "chkUseDefTitle");
    m_title = new QComboBox(title);
    m_title->setObjectName(QStringLiteral("cbTitle"));
    m_title->setEditable(true);
    titleLayout->addWidget(m_showTitle, 0, 0);
    titleLayout->addWidget(m_useDefaultTitle, 1, 0);
    titleLayout->addWidget(m_title, 2, 0);
    bottom->addWidget(title, 1);
    auto* logGroup = new QGroupBox(QStringLiteral("&If Log transformation use"), this);
    logGroup->setObjectName(QStringLiteral("rgLogBase"));
    auto* logLayout = new QVBoxLayout(logGroup);
    // Both radio buttons have logGroup as parent, which makes them exclusive without a button
    // group. Apply reads only the base 10 one.
    m_logE = new QRadioButton(QStringLiteral("&Log e (ln)"), logGroup);
    m_logE->setObjectName(QStringLiteral("rbLogE"));
    m_log10 = new QRadioButton(QStringLiteral("Base &10"), logGroup);
    m_log10->setObjectName(QStringLiteral("rbLog10"));
    logLayout->addWidget(m_logE);
    logLayout->addWidget(m_log10);
    logLayout->addStretch(1);
    bottom->addWidget(logGroup);
    layout->addLayout(bottom);

    // --- fill -------------------------------------------------------------
    SelectObject(m_type, m_chart.GetPlotType());
    TypeChosen();
    SelectObject(m_xDim, m_chart.GetAxis(ChartAxisIndex::X) ? m_chart.AnalysisAxis(ChartAxisIndex::X)->GetDimension() : 0);
    XChosen();
    const int type = ChosenPlotType();
    if (type == PlotType::CategoryMultipleY || type == PlotType::ScatterMultipleY) {
        SelectObject(m_yDim, m_chart.AnalysisAxis(ChartAxisIndex::Y)->GetDimension());
        YChosen();
    }

    // A negative axis means that this chart type has no scatter series.
    const int scatterAxis = ScatterSeriesAxis(type);
    if (scatterAxis >= 0) {
        if (const MxSeriesId* id = m_chart.AnalysisAxis(scatterAxis)->GetSeriesId()) {
            m_scatterId = MxSeriesId::CreateCopy(m_analysis, *id);
            m_scatter->setText(SeriesLegendName(m_scatterId.get(), true));
        }
    }

    for (int axis : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        for (AMxMetaSeries* meta : m_chart.GetAxis(axis)->GetSeriesList()) {
            auto* analysisMeta = dynamic_cast<IMxAnalysisMetaSeries*>(meta);
            // A meta-series without an analysis series id still gets a row, with a new id, so that
            // rows and meta-series stay matched. The meta pointer passed as source lets Apply
            // update this series in place instead of creating another.
            const MxSeriesId* id = analysisMeta ? analysisMeta->GetSeriesId() : nullptr;
            AppendItem(id ? MxSeriesId::CreateCopy(m_analysis, *id) : std::make_unique<MxSeriesId>(m_analysis),
                       meta->GetCaption(), axis, meta);
        }
    }

    m_defaultPos->setChecked(m_chart.GetDefaultSeriesLegendPos());
    // The chart stores the position as fractions and the page shows per cent: 0.25 appears as 25.
    const QPointF pos = m_chart.GetSeriesLegendPos();
    m_legendLeft->setText(FixedFloatText(pos.x() * 100, 1, false));
    m_legendTop->setText(FixedFloatText(pos.y() * 100, 1, false));
    m_log10->setChecked(m_chart.GetLog10());
    m_logE->setChecked(!m_chart.GetLog10());

    // The title box offers the chart's own title first and then the label of each group on axis 2.
    // The list is only a source of texts, since Apply stores whatever stands in the edit line.
    m_title->addItem(m_chart.GetTitle(), -1);
    if (m_analysis && m_analysis->GetGroupTable()) {
        const MxGroupTable& table = *m_analysis->GetGroupTable();
        for (int page = 0; page < table.GroupCount(2); ++page)
            m_title->addItem(m_analysis->Axis(2)->GroupLabel(table.Axis(2).Key(page)), page);
    }
    m_useDefaultTitle->setChecked(m_chart.GetUseDefaultTitle());
    const QString titleText = m_chart.GetUseDefaultTitle() ? m_chart.GetDefaultTitle() : m_chart.GetTitle();
    const int titleIndex = m_title->findText(titleText);
    if (titleIndex >= 0)
        m_title->setCurrentIndex(titleIndex);
    // Set after the index, because choosing an entry replaces the edit text. A title that matches
    // no entry is shown this way too.
    m_title->setEditText(titleText);
    m_showTitle->setChecked(m_chart.GetShowTitle());
    m_updateCaptions->setChecked(m_chart.GetUpdateCategoryNames());
    // The rows were appended before the caption box got its state, so their edit flags are brought
    // up to date here.
    UpdateEnabled();

    // Wraps a member function so that it runs inside Guarded, and drops the signal's argument
    // (index or checked state), which the handlers do not take. The connections come after the
    // fill, so the toggled signals of the check boxes and the list's current item changes do not
    // run handlers on a half-filled page.
    auto guarded = [this](void (TfrmAnalysisChart::*slot)()) { return [this, slot] { Guarded([this, slot] { (this->*slot)(); }); }; };
    connect(m_type, &QComboBox::activated, this, guarded(&TfrmAnalysisChart::TypeChosen));
    connect(m_xDim, &QComboBox::activated, this, guarded(&TfrmAnalysisChart::XChosen));
    connect(m_yDim, &QComboBox::activated, this, guarded(&TfrmAnalysisChart::YChosen));
    connect(m_plotAxis, &QComboBox::activated, this, guarded(&TfrmAnalysisChart::PlotAxisChosen));
    connect(add, &QPushButton::clicked, this, guarded(&TfrmAnalysisChart::AddSeries));
    connect(edit, &QPushButton::clicked, this, guarded(&TfrmAnalysisChart::EditSeries));
    connect(remove, &QPushButton::clicked, this, guarded(&TfrmAnalysisChart::RemoveSeries));
    connect(clear, &QPushButton::clicked, this, guarded(&TfrmAnalysisChart::ClearSeries));
    connect(m_scatterButton, &QPushButton::clicked, this, guarded(&TfrmAnalysisChart::EditScatterSeries));
    connect(m_series, &QTreeWidget::currentItemChanged, this, [this] { SeriesSelected(); });
    connect(m_defaultPos, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_updateCaptions, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_useDefaultTitle, &QCheckBox::clicked, this, [this] { UseDefaultTitleClicked(); });
}

TfrmAnalysisChart::~TfrmAnalysisChart() = default;

int TfrmAnalysisChart::ChosenPlotType() const
{
    return ComboObject(m_type);
}

int TfrmAnalysisChart::ChosenXDimension() const
{
    return ComboObject(m_xDim);
}

int TfrmAnalysisChart::ChosenYDimension() const
{
    return ComboObject(m_yDim);
}

int TfrmAnalysisChart::ChosenPlotAxis() const
{
    return ComboObject(m_plotAxis);
}

QString TfrmAnalysisChart::DimensionCaption(int dimension) const
{
    return m_analysis && m_analysis->Axis(dimension) ? m_analysis->Axis(dimension)->GetCaption() : QString();
}

// Without an analysis or a group table all three counts are 0.
std::array<int, 3> TfrmAnalysisChart::GroupCounts() const
{
    std::array<int, 3> counts{0, 0, 0};
    if (m_analysis && m_analysis->GetGroupTable())
        for (int dim = 0; dim < 3; ++dim)
            counts[static_cast<size_t>(dim)] = m_analysis->GetGroupTable()->GroupCount(dim);
    return counts;
}

void TfrmAnalysisChart::ShowPreview(int type)
{
    // A type that is not in the table leaves the pixmap null, which clears the former picture.
    QPixmap picture;
    for (const MxAnalysisChartType& t : kAnalysisChartTypes)
        if (t.Code == type)
            picture.loadFromData(LoadNamedResource(QString::fromLatin1(t.Preview)));
    m_preview->setPixmap(picture);
}

// Either keeps the page's dimensions and series and only rebuilds the plot axis list, or starts
// over from the X dimension. The new type is compared with the one stored in the chart, which
// stays the same until Apply.
void TfrmAnalysisChart::TypeChosen()
{
    const int type = ChosenPlotType();
    ShowPreview(type);
    if (ChartTypeChangeKeepsSeries(type, m_chart.GetPlotType())) {
        FillPlotAxes();
        return;
    }
    m_xDim->clear();
    for (int dim : AllowedXDimensions(type))
        m_xDim->addItem(DimensionCaption(dim), dim);
    // With no allowed dimension the index is -1 and ChosenXDimension returns kNoChoice.
    m_xDim->setCurrentIndex(m_xDim->count() > 0 ? 0 : -1);
    XChosen();
}

// Only the two multiple-Y types fill the Y list. For the others it stays empty and disabled, and
// ChosenYDimension then returns kNoChoice.
void TfrmAnalysisChart::XChosen()
{
    const int type = ChosenPlotType();
    m_yDim->clear();
    const QList<int> yDims = AllowedYDimensions(type, ChosenXDimension());
    const bool multipleY = type == PlotType::CategoryMultipleY || type == PlotType::ScatterMultipleY;
    if (multipleY)
        for (int dim : yDims)
            m_yDim->addItem(DimensionCaption(dim), dim);
    m_yDim->setCurrentIndex(m_yDim->count() > 0 ? 0 : -1);
    // Must come before ResetPage, since FillPlotAxes asks whether the Y box is enabled.
    m_yDim->setEnabled(multipleY);
    m_yDimLabel->setEnabled(multipleY);
    ResetPage();
    // Must come before UpdateEnabled, which counts the caption box as ticked only while it is
    // enabled.
    m_updateCaptions->setEnabled(CategoryCaptionsUpdatable(ChosenXDimension(), GroupCounts()));
    UpdateEnabled();
}

void TfrmAnalysisChart::YChosen()
{
    ResetPage();
}

void TfrmAnalysisChart::FillPlotAxes()
{
    const int yDim = ChosenYDimension();
    // Without a Y dimension, an analysis or that axis, the dimension counts as not ordered, and
    // the axis is never dereferenced.
    const bool ordered = yDim != kNoChoice && m_analysis && m_analysis->Axis(yDim) && m_analysis->Axis(yDim)->IsOrderedAxis();
    const MxPlotAxisChoice choice = ChartTypePlotAxes(ChosenPlotType(), m_yDim->isEnabled() && yDim != kNoChoice, ordered);
    m_plotAxis->clear();
    for (const MxPlotAxisItem& item : choice.Items)
        m_plotAxis->addItem(item.Text, item.Axis);
    m_plotAxis->setCurrentIndex(choice.Selected);
}

// Brings everything below the dimensions back to empty: plot axes, scatter series and series list.
// The ids in the list were defined for the former type and dimensions, and they go along with
// their rows. The chart's own meta-series are not touched here; Apply decides about them.
void TfrmAnalysisChart::ResetPage()
{
    FillPlotAxes();
    const MxScatterTexts texts = ChartTypeScatterTexts(ChosenPlotType());
    m_scatterId.reset();
    m_scatter->clear();
    m_scatter->setEnabled(texts.Enabled);
    m_scatterButton->setEnabled(texts.Enabled);
    m_scatterLabel->setText(texts.Label);
    m_seriesGroup->setTitle(texts.SeriesGroup);
    m_series->clear();
    m_items.clear();
}

void TfrmAnalysisChart::UpdateEnabled()
{
    m_legendLeft->setEnabled(!m_defaultPos->isChecked());
    m_legendTop->setEnabled(!m_defaultPos->isChecked());
    m_title->setEnabled(!m_useDefaultTitle->isChecked());
    // Captions made from the classes are not edited by hand.
    const bool captionsFixed = m_updateCaptions->isEnabled() && m_updateCaptions->isChecked();
    // The triggers belong to the list and the editable flag to each row, and Qt needs both before
    // a caption can be typed over. A caption box that is ticked but disabled does not lock the
    // captions.
    m_series->setEditTriggers(captionsFixed ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  | QAbstractItemView::SelectedClicked);
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | (captionsFixed ? Qt::NoItemFlags : Qt::ItemIsEditable);
    for (int i = 0; i < m_series->topLevelItemCount(); ++i)
        m_series->topLevelItem(i)->setFlags(flags);
}

void TfrmAnalysisChart::UseDefaultTitleClicked()
{
    // Ticking the box overwrites a typed title with the default; unticking leaves the default text
    // in place as a start for editing.
    if (m_useDefaultTitle->isChecked())
        m_title->setEditText(m_chart.GetDefaultTitle());
    UpdateEnabled();
}

void TfrmAnalysisChart::AppendItem(std::unique_ptr<MxSeriesId> id, const QString& caption, int axis,
                                   const AMxMetaSeries* source)
{
    // The entry goes in before the row, so there is never a row without an entry. The source is
    // the chart's meta-series the row stands for, or null for a series added on the page.
    m_items.push_back({std::move(id), axis, source});
    auto* item = new QTreeWidgetItem(m_series, QStringList{caption});
    // UpdateEnabled sets the flags of rows that exist when it runs, so a later row has to work out
    // the same state for itself.
    const bool captionsFixed = m_updateCaptions->isEnabled() && m_updateCaptions->isChecked();
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | (captionsFixed ? Qt::NoItemFlags : Qt::ItemIsEditable));
}

int TfrmAnalysisChart::SelectedItem() const
{
    QTreeWidgetItem* item = m_series->currentItem();
    return item ? m_series->indexOfTopLevelItem(item) : -1;
}

// Adding allows "all except total" because AddSeries can expand one answer into several rows;
// editing passes false because the result has to fit the one row being edited.
TfrmSeriesDlg::Choices TfrmAnalysisChart::DialogChoices(int plotAxis, bool allowAllExceptTotal) const
{
    // A series on axis 0 of a multiple-Y chart is defined as on a single-Y
    // chart.
    const MxSeriesDialogChoice adjusted = AdjustSeriesDialogChoice(ChosenPlotType(), ChosenYDimension(), plotAxis);
    return {.PlotType = adjusted.PlotType,
            .XDim = ChosenXDimension(),
            .YDim = adjusted.YDim,
            .PlotAxis = adjusted.PlotAxis,
            .AllowAllExceptTotal = allowAllExceptTotal};
}

void TfrmAnalysisChart::AddSeries()
{
    // An empty plot axis box means axis 0.
    const int plotAxis = ChosenPlotAxis() == kNoChoice ? 0 : ChosenPlotAxis();
    std::unique_ptr<MxSeriesId> id =
        NewSeriesIdDialog(this, m_analysis, DialogChoices(plotAxis, true), QStringLiteral("Add"));
    if (!id)
        return;
    // One answer of the dialog may stand for several series, and each of them becomes a row of its
    // own on the same plot axis.
    for (auto& item : ExpandAllClassesSeries(m_analysis, std::move(id), GroupCounts())) {
        // Taken in a statement of its own, because the next call moves the id away and the order
        // in which arguments are evaluated is not fixed.
        const QString caption = SeriesLegendName(item.get(), true);
        AppendItem(std::move(item), caption, plotAxis, nullptr);
    }
}

void TfrmAnalysisChart::EditSeries()
{
    const int index = SelectedItem();
    if (index < 0)
        return;
    SeriesItem& item = m_items[static_cast<size_t>(index)];
    if (!EditSeriesIdDialog(this, m_analysis, *item.Id, DialogChoices(item.Axis, false), QStringLiteral("Edit")))
        return;
    // The name made from the edited id replaces the caption, including one typed by hand.
    m_series->topLevelItem(index)->setText(0, SeriesLegendName(item.Id.get(), true));
}

void TfrmAnalysisChart::RemoveSeries()
{
    const int index = SelectedItem();
    if (index < 0)
        return;
    // Taking the current row makes the list report a new current item while the old numbering
    // still holds. SeriesSelected then looks that index up in m_items, so the entry may be erased
    // only afterwards; with three rows, removing row 1 can report row 2, which needs all three
    // entries.
    delete m_series->takeTopLevelItem(index);
    m_items.erase(m_items.begin() + index);
}

void TfrmAnalysisChart::ClearSeries()
{
    m_series->clear();
    m_items.clear();
}

void TfrmAnalysisChart::SeriesSelected()
{
    const int index = SelectedItem();
    // Shows the row's own axis in the plot axis box. Setting the index from code does not emit
    // activated, so PlotAxisChosen is not called in return.
    if (index >= 0)
        SelectObject(m_plotAxis, m_items[static_cast<size_t>(index)].Axis);
}

// On the double-Y types the choice moves the selected series to the other axis. With other types,
// or with no row selected, it only sets the axis for the next AddSeries.
void TfrmAnalysisChart::PlotAxisChosen()
{
    const int type = ChosenPlotType();
    const int index = SelectedItem();
    if (index >= 0 && (type == PlotType::CategoryDoubleY || type == PlotType::ScatterDoubleY))
        m_items[static_cast<size_t>(index)].Axis = ChosenPlotAxis();
}

void TfrmAnalysisChart::EditScatterSeries()
{
    const int scatterAxis = ScatterSeriesAxis(ChosenPlotType());
    if (scatterAxis < 0)
        return;
    // The dialog needs an id to edit, so a first scatter series starts as a new one. It is dropped
    // again on cancel; otherwise Apply would store a series the user never confirmed.
    const bool isNew = !m_scatterId;
    if (isNew)
        m_scatterId = std::make_unique<MxSeriesId>(m_analysis);
    // The scatter values are defined against their own axis as the chart
    // type has it, without the single-Y folding of the series list.
    const TfrmSeriesDlg::Choices choices{.PlotType = ChosenPlotType(),
                                         .XDim = ChosenXDimension(),
                                         .YDim = ChosenYDimension(),
                                         .PlotAxis = scatterAxis,
                                         .AllowAllExceptTotal = false};
    if (EditSeriesIdDialog(this, m_analysis, *m_scatterId, choices, QStringLiteral("Scatter")))
        m_scatter->setText(SeriesLegendName(m_scatterId.get(), true));
    else if (isNew)
        m_scatterId.reset();
}

void TfrmAnalysisChart::Check()
{
    // The position itself is dropped here; Apply reads the same two texts again.
    ReadLegendPosition(m_legendLeft->text(), m_legendTop->text());
}

// Writes the page to the chart: type and dimensions first, then the series, then legend and title.
// The series are matched with the chart's meta-series, so existing ones are updated, those without
// a row are freed and new rows get a meta-series created.
void TfrmAnalysisChart::Apply()
{
    // Read before the first setter, so that if the texts raise an error the chart is still
    // unchanged.
    const QPointF legendPos = ReadLegendPosition(m_legendLeft->text(), m_legendTop->text());

    const int type = ChosenPlotType();
    m_chart.SetPlotType(type);
    m_chart.AnalysisAxis(ChartAxisIndex::X)->SetDimension(ChosenXDimension());
    const int scatterAxis = ScatterSeriesAxis(type);
    // With no scatter series chosen the axis keeps the id it had.
    if (scatterAxis >= 0 && m_scatterId)
        m_chart.AnalysisAxis(scatterAxis)->SetSeriesId(MxSeriesId::CreateCopy(m_analysis, *m_scatterId));
    if (type == PlotType::CategoryMultipleY || type == PlotType::ScatterMultipleY)
        m_chart.AnalysisAxis(ChartAxisIndex::Y)->SetDimension(ChosenYDimension());

    // The list's captions may have been edited in place.
    QList<MxChartSeriesItem> planItems;
    // Added in row order, so an item number in the plan is an index both into m_items and into the
    // list's rows.
    for (size_t i = 0; i < m_items.size(); ++i)
        planItems.append({m_items[i].Source, m_items[i].Axis});
    // The plan's indexes refer to these two copies, so they stay right while the loop below frees
    // meta-series, whatever that does to the lists of the axes.
    const QList<AMxMetaSeries*> onY = m_chart.GetAxis(ChartAxisIndex::Y)->GetSeriesList();
    const QList<AMxMetaSeries*> onSecondY = m_chart.GetAxis(ChartAxisIndex::SecondY)->GetSeriesList();
    std::array<QList<const void*>, 2> existing;
    // The plan compares bare addresses, so these pointers and the items' Source must both be
    // converted from AMxMetaSeries. An IMxAnalysisMetaSeries pointer to the same object may hold a
    // different address.
    for (AMxMetaSeries* meta : onY)
        existing[0].append(meta);
    for (AMxMetaSeries* meta : onSecondY)
        existing[1].append(meta);
    const MxChartSeriesPlan plan = PlanChartSeriesApply(existing, planItems);
    auto captionOf = [this](int item) { return m_series->topLevelItem(item)->text(0); };
    for (const MxChartSeriesPlan::Step& step : plan.Existing) {
        AMxMetaSeries* meta = (step.Axis == ChartAxisIndex::Y ? onY : onSecondY)[step.Index];
        // An item number of 0 or more names the row whose id and caption this meta-series takes
        // over; a negative one means that no row claims it.
        if (step.Item >= 0) {
            // A meta-series of another kind has no series id to set and takes only the caption.
            if (auto* analysisMeta = dynamic_cast<IMxAnalysisMetaSeries*>(meta))
                analysisMeta->SetSeriesId(MxSeriesId::CreateCopy(m_analysis, *m_items[static_cast<size_t>(step.Item)].Id));
            meta->SetCaption(captionOf(step.Item));
        } else {
            meta->Free();
        }
    }
    // New series are numbered upwards from the plan's first number: with FirstNumber 3 and two new
    // items they get 3 and 4.
    int number = plan.FirstNumber;
    for (int item : plan.NewItems) {
        SeriesItem& entry = m_items[static_cast<size_t>(item)];
        // A second Apply of the page finds the item's meta-series.
        entry.Source = m_chart.CreateMetaSeries(m_chart.GetAxis(entry.Axis), nullptr, number++,
                                                MxSeriesId::CreateCopy(m_analysis, *entry.Id), captionOf(item));
    }

    m_chart.SetSeriesLegendPos(legendPos);
    m_chart.SetDefaultSeriesLegendPos(m_defaultPos->isChecked());
    m_chart.SetLog10(m_log10->isChecked());
    // The same test as for locking the captions: a tick left in a disabled box is stored as off.
    m_chart.SetUpdateCategoryNames(m_updateCaptions->isEnabled() && m_updateCaptions->isChecked());
    m_chart.SetShowTitle(m_showTitle->isChecked());
    // Takes the edit line rather than the selected entry, so a typed title counts as well.
    m_chart.SetTitle(m_title->currentText());
    m_chart.SetUseDefaultTitle(m_useDefaultTitle->isChecked());
}
