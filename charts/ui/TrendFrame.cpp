/*
 * Builds the trend page and carries a trend's settings from the model to the widgets and back. The
 * constructor builds the groups, then LoadTrend fills them and copies the filter regions into
 * m_regions, whose order matches the rows of the region list. While the page is open, ShowType
 * adapts captions, picture and direction list to the chosen type, and UpdateControls then works
 * out which controls are enabled. That enabled state counts on storing: ReadValues treats some
 * ticked but disabled boxes as off. Apply reads the whole page once and passes the result through
 * StoreTo to this trend and to the trends of linked series.
 */
#include "charts/ui/TrendFrame.h"

#include <algorithm>
#include <cmath>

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
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charts/axes/ChartAxis.h"
#include "charts/series/MetaSeries.h"
#include "charts/trends/SeriesRegion.h"
#include "charts/trends/Trend.h"
#include "charts/ui/SeriesRegionFrame.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/numerics/KivMath.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "resources/NamedResources.h"

namespace {

// RebuildTypes tries the type numbers 0 to 12 and keeps those the series allows.
constexpr int kTypeCount = 13;
constexpr int kPictureWidth = 121;
constexpr int kPictureHeight = 69;

// Fills the page's plain number edits with the locale's decimal separator.
QString RealText(double value)
{
    return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
}

// One bound as the region list shows it.
QString BoundText(double value, bool category, bool date)
{
    // Category bounds are stored as zero-based positions but listed from one: a stored 0 appears
    // as "1".
    if (category)
        return FloatToDecimalsStr(0, value + 1);
    // A day number that gives no valid date leaves the cell empty.
    if (date) {
        const QDate day = DateOfValue(DayNumberToDate(value));
        return day.isValid() ? ShortDateText(DayNumberToDate(value)) : QString();
    }
    return FloatToDecimalsStr(DisplayDecimals(value), value);
}

// Captions and hints are read as UTF-8 because some hold characters outside ASCII, such as the
// raised 2 of the r² box. The hint may be null, as for the intercept box, whose tooltip ShowType
// sets.
QCheckBox* CheckBox(QWidget* parent, const char* caption, const char* name, const char* hint = nullptr)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    if (hint)
        box->setToolTip(QString::fromUtf8(hint));
    return box;
}

// The last argument chooses the key filter: true for real numbers, false for integers. It should
// agree with the parser ReadValues uses on the edit, EditFloat or EditInteger.
QLineEdit* Edit(QWidget* parent, const char* name, const char* hint, bool real)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (hint)
        edit->setToolTip(QString::fromUtf8(hint));
    if (real)
        FilterFloatKey(edit);
    else
        FilterIntegerKey(edit);
    return edit;
}

// With a buddy set, the shortcut letter marked by & in the caption moves the focus to that
// control. Hint and buddy may both be null.
QLabel* Label(QWidget* parent, const char* caption, const char* hint, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    if (hint)
        label->setToolTip(QString::fromUtf8(hint));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

}  // namespace

// The names stand in the order of the type numbers, so a type inserted in the middle needs its
// name at the same place. Types above the moving average, and -1 for no selection, give an empty
// name, which ShowType turns into an empty picture.
QString TrendTypePictureName(int type)
{
    static const char* const names[] = {"LINEAR",    "LOGARITHMIC", "POWER",     "EXPONENTIAL",
                                        "POLYNOMIAL", "SPLINE",      "LOGISTIC",  "STDNORMAL",
                                        "SKEWEDNORMAL", "RUNNINGAVERAGE"};
    return type >= 0 && type <= kTrendMovingAverage ? QLatin1String(names[type]) : QString();
}

// The series comes from a dynamic_cast and is null when the trend's plane is no AMxMetaSeries, so
// the methods below test m_series before using it.
TfrmTrend::TfrmTrend(QWidget* parent, MxTrend& trend)
    : QWidget(parent), m_trend(trend), m_series(dynamic_cast<AMxMetaSeries*>(trend.GetMetaSeries()))
{
    setObjectName(QStringLiteral("frmTrend"));
    SetFrameHelpContext(this, kHelpContext);
    auto* layout = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    layout->addLayout(left, 0, 0);
    layout->addLayout(right, 0, 1);
    BuildTypeGroup(this);
    BuildIterativeGroup(this);
    BuildLegendGroup(this);
    BuildFilterGroup(this);
    BuildOutlierRow(this);
    // The groups are local to their build methods and are found again by object name. Renaming one
    // there without changing it here makes findChild return null.
    left->addWidget(findChild<QGroupBox*>(QStringLiteral("gbType")));
    left->addWidget(m_iterative);
    left->addStretch();
    right->addWidget(findChild<QGroupBox*>(QStringLiteral("gbLegend")));
    right->addStretch();
    layout->addWidget(findChild<QGroupBox*>(QStringLiteral("gbFilter")), 1, 0, 1, 2);
    layout->addWidget(findChild<QWidget*>(QStringLiteral("pnlOutliers")), 2, 0, 1, 2);
    layout->setRowStretch(1, 1);

    // Loading comes last because it reads and sets widgets from all of the groups built above.
    LoadTrend();
    // Until this point CheckInterceptOrder stays silent, so opening a trend with a stored
    // intercept and a high order shows no error message.
    m_loading = false;
}

TfrmTrend::~TfrmTrend() = default;

void TfrmTrend::BuildTypeGroup(QWidget* parent)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(QStringLiteral("gbType"));
    group->setToolTip(QStringLiteral(
        "Choose the trend type (function). Note that non-linear method has more types than the linear method"));
    auto* grid = new QGridLayout(group);

    m_method = new QComboBox(group);
    m_method->setObjectName(QStringLiteral("cbMethod"));
    m_method->addItems({QStringLiteral("Linear (analytic)"), QStringLiteral("Non-linear (iterative)")});
    m_method->setToolTip(QStringLiteral(
        "Choose fitting method of trend. Note that the non-linear option has 3 more trend types: Logistic, "
        "normal, and normal skewed"));
    grid->addWidget(Label(group, "Fitting &method:", nullptr, m_method), 0, 0);
    grid->addWidget(m_method, 0, 1, 1, 2);

    m_type = new QComboBox(group);
    m_type->setObjectName(QStringLiteral("cbType"));
    m_type->setToolTip(
        QStringLiteral("Choose a function type. Number of available functions depends on fitting method"));
    grid->addWidget(Label(group, "Function &type:", nullptr, m_type), 1, 0);
    grid->addWidget(m_type, 1, 1, 1, 2);

    // One spin box serves two settings: the polynomial order and the period of a moving average.
    // ShowType changes its label, and both are stored through SetPolynomialOrder.
    m_order = NewSpinBox(group);
    m_order->setObjectName(QStringLiteral("seOrder"));
    m_order->setRange(1, 1000);
    m_order->setToolTip(QStringLiteral("Set polynomial order"));
    m_orderLabel = Label(group, "Polynomial &order:", "Set polynomial order if polynomial function is used.",
                         m_order);
    m_orderLabel->setObjectName(QStringLiteral("lblOrder"));
    grid->addWidget(m_orderLabel, 2, 0);
    grid->addWidget(m_order, 2, 1);

    m_hasAsymptote = CheckBox(group, "Fixed &asymptote:", "chkAsymptote",
                           "Set the asymptote (max Y-value) for the logistic curve");
    m_asymptote = Edit(group, "ebAsymptote", "Set the asymptote (max Y-value) for the logistic curve", true);
    grid->addWidget(m_hasAsymptote, 3, 0);
    grid->addWidget(m_asymptote, 3, 1);

    // This box too has two meanings: a fixed intercept, or centring when the type is a moving
    // average. m_interceptShowsCentring records which of them the tick currently stands for.
    m_hasIntercept = CheckBox(group, "Fixed &intercept:", "chkIntercept");
    m_intercept = Edit(group, "ebIntercept", "Set the fixed intercept (Y-axis) for the regression", true);
    grid->addWidget(m_hasIntercept, 4, 0);
    grid->addWidget(m_intercept, 4, 1);

    m_hasSlope = CheckBox(group, "Test &slope <> from:", "chkSlope",
                       "Test against hypothetical slope other than zero of the linear regression");
    m_slope = Edit(group, "ebSlope", "Set value of hypothetical slope to test against", true);
    grid->addWidget(m_hasSlope, 5, 0);
    grid->addWidget(m_slope, 5, 1);

    m_picture = new QLabel(group);
    m_picture->setObjectName(QStringLiteral("imgType"));
    m_picture->setToolTip(QStringLiteral("Trend picture"));
    m_picture->setFixedSize(kPictureWidth, kPictureHeight);
    m_picture->setFrameShape(QFrame::StyledPanel);
    // The picture takes the third column beside the order, asymptote, intercept and slope rows,
    // grid rows 2 to 5.
    grid->addWidget(m_picture, 2, 2, 4, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);

    connect(m_method, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { MethodChanged(); }); });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { TypeChanged(); }); });
    // The order affects more than its own value: order 1 changes the SE caption in ShowType, and
    // passing from 2 to 3 can disable the intercept box in UpdateControls. The check that may show
    // an error runs last, once the page is up to date.
    connect(m_order, &QSpinBox::valueChanged, this, [this] {
        Guarded([this] {
            ShowType();
            UpdateControls();
            CheckInterceptOrder();
        });
    });
    for (QCheckBox* box : {m_hasAsymptote, m_hasIntercept, m_hasSlope}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            Guarded([this] {
                UpdateControls();
                CheckInterceptOrder();
            });
        });
    }
}

void TfrmTrend::BuildIterativeGroup(QWidget* parent)
{
    m_iterative = new QGroupBox(QStringLiteral("Iterative options:"), parent);
    m_iterative->setObjectName(QStringLiteral("gbIterative"));
    m_iterative->setToolTip(QStringLiteral("Customize the non-linear fiting method"));
    auto* grid = new QGridLayout(m_iterative);
    m_iterations = Edit(m_iterative, "ebIterations", "Max # iterations allowed", false);
    grid->addWidget(Label(m_iterative, "# iterations", "Max # iterations allowed", m_iterations), 0, 0);
    grid->addWidget(m_iterations, 0, 1, 1, 3);
    m_precision = Edit(m_iterative, "ebPrecision", "Step size change of coefficient values in iteration.", true);
    grid->addWidget(Label(m_iterative, "Precision:", "Step size change of parameter values in iteration.",
                          m_precision),
                    1, 0);
    grid->addWidget(m_precision, 1, 1, 1, 3);
    m_convergence = Edit(m_iterative, "ebConvergence",
                         "Lower accepted deviation limit in sum of squares (SSQ) for ending iteration.", true);
    grid->addWidget(Label(m_iterative, "Convergence:",
                          "Lower accepted deviation limit in sum of squares (SSQ) for ending iteration.",
                          m_convergence),
                    2, 0);
    grid->addWidget(m_convergence, 2, 1, 1, 3);
    const char* powerHint = "Raise SSQ with sample size to the power of ...";
    m_minPower = NewSpinBox(m_iterative);
    m_maxPower = NewSpinBox(m_iterative);
    m_minPower->setObjectName(QStringLiteral("seMinPower"));
    m_maxPower->setObjectName(QStringLiteral("seMaxPower"));
    // Both ends share the range 0 to 10, so whichever value KeepPowersOrdered copies to the other
    // box always fits there.
    for (QSpinBox* spin : {m_minPower, m_maxPower}) {
        spin->setRange(0, 10);
        spin->setToolTip(QString::fromUtf8(powerHint));
    }
    m_powerLabel = Label(m_iterative, "Power range:",
                         "Raise SSQ with sample size to the power of ... (gives weight to each x-value "
                         "according to the number of observations in each point)",
                         m_minPower);
    grid->addWidget(m_powerLabel, 3, 0);
    grid->addWidget(m_minPower, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), m_iterative), 3, 2);
    grid->addWidget(m_maxPower, 3, 3);
    m_lnSSQ = CheckBox(m_iterative, "Ln transformed sum of squares", "chkLnSSQ",
                    "Sum of squares (SSQ) calculated as:  ln(obs/pred)^2");
    m_showIterations = CheckBox(m_iterative, "Show iteration statistics in trend legend", "chkIterations",
                             "Display # iterations and final deviation (SSQ) in trend legend");
    grid->addWidget(m_lnSSQ, 4, 0, 1, 4);
    grid->addWidget(m_showIterations, 5, 0, 1, 4);
    // These handlers are live before LoadTrend runs, so they also act while the stored powers are
    // being set.
    connect(m_minPower, &QSpinBox::valueChanged, this, [this] { KeepPowersOrdered(true); });
    connect(m_maxPower, &QSpinBox::valueChanged, this, [this] { KeepPowersOrdered(false); });
}

void TfrmTrend::BuildLegendGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Trend &legend:"), parent);
    group->setObjectName(QStringLiteral("gbLegend"));
    group->setToolTip(QStringLiteral("Customize the trend legend"));
    auto* grid = new QGridLayout(group);
    m_showFunction = CheckBox(group, "Function t&ype", "chkFunctionType", "Gives the trend type in legend");
    m_showCaption = CheckBox(group, "Ca&ption", "chkCaption", "Gives the series name in legend");
    m_showCoefficients = CheckBox(group, "Coe&fficients", "chkCoefficients",
                               "Gives the estimated parameters for applied model.");
    m_showPValue = CheckBox(group, "p-val&ue", "chkPValue",
                         "Gives the propability that the trend = 0, F = regressionMS / residualMS");
    m_showSEb = CheckBox(group, "SE b", "chkSEb", "Gives the standard error of trend in legend");
    m_showN = CheckBox(group, "&N", "chkN", "Gives the number of observations in legend");
    m_showR2 = CheckBox(group, "&r \u00B2", "chkR2",
                     "Gives Gives the coefficient of determination = regressionSS / totalSS in legend");
    m_showOutlierCount = CheckBox(group, "N &outliers", "chkOutlierCount",
                               "Gives the number of outliers (points deviating more than [defined] % of "
                               "predicted value).");
    m_scientific = CheckBox(group, "Scientific &float format", "chkScientific",
                         "Gives the coefficients in Scientific or Engineering format.");
    const QList<QCheckBox*> checks{m_showFunction, m_showCaption, m_showCoefficients, m_showPValue,
                                   m_showSEb,      m_showN,       m_showR2,           m_showOutlierCount};
    // The boxes fill two columns row by row: index 5, the N box, lands in row 2, column 1. Eight
    // boxes take rows 0 to 3, so the next control starts at row 4; a ninth box would collide with
    // it.
    for (int i = 0; i < checks.size(); ++i)
        grid->addWidget(checks[i], i / 2, i % 2);
    grid->addWidget(m_scientific, 4, 0, 1, 2);
    m_defaultDecimals = CheckBox(group, "Default decimals  #:", "chkDefaultDecimals",
                              "Automatic number of decimals on trend values");
    m_decimals = NewSpinBox(group);
    m_decimals->setObjectName(QStringLiteral("seDecimals"));
    m_decimals->setToolTip(QStringLiteral("Define the number of decimals on trend values"));
    grid->addWidget(m_defaultDecimals, 5, 0);
    grid->addWidget(m_decimals, 5, 1, Qt::AlignLeft);

    auto* position = new QGroupBox(QStringLiteral("Position:"), group);
    position->setObjectName(QStringLiteral("gbPosition"));
    position->setToolTip(QStringLiteral("Customize the trend legend position on the chart"));
    auto* positionGrid = new QGridLayout(position);
    m_defaultPos = CheckBox(position, "&Default", "chkDefaultPos", "Default position is top right side of chart");
    m_freePos = CheckBox(position, "&Free", "chkFreePos", "Use free trend legend position");
    positionGrid->addWidget(m_defaultPos, 0, 0);
    positionGrid->addWidget(m_freePos, 0, 1);
    // Left/right and top/bottom each get a parent widget of their own. Qt makes radio buttons
    // exclusive among siblings, so with one shared parent choosing "Top" would clear "Left".
    auto* horizontal = new QWidget(position);
    auto* horizontalLayout = new QHBoxLayout(horizontal);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_left = new QRadioButton(QStringLiteral("&Left"), horizontal);
    m_right = new QRadioButton(QStringLiteral("&Right"), horizontal);
    m_left->setObjectName(QStringLiteral("rbLeft"));
    m_right->setObjectName(QStringLiteral("rbRight"));
    horizontal->setToolTip(QStringLiteral("Positions the trend legend on the left or right side in the plot"));
    horizontalLayout->addWidget(m_left);
    horizontalLayout->addWidget(m_right);
    auto* vertical = new QWidget(position);
    auto* verticalLayout = new QHBoxLayout(vertical);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_top = new QRadioButton(QStringLiteral("&Top"), vertical);
    m_bottom = new QRadioButton(QStringLiteral("&Bottom"), vertical);
    m_top->setObjectName(QStringLiteral("rbTop"));
    m_bottom->setObjectName(QStringLiteral("rbBottom"));
    vertical->setToolTip(
        QStringLiteral("Positions the trend legend on the top or the bottom part in the plot"));
    verticalLayout->addWidget(m_top);
    verticalLayout->addWidget(m_bottom);
    positionGrid->addWidget(horizontal, 1, 0, 1, 2);
    positionGrid->addWidget(vertical, 2, 0, 1, 2);
    const char* percentHint = "Define position of legend relative to left and top side of diagram ";
    m_leftPercent = Edit(position, "ebLeftPercent", percentHint, true);
    m_topPercent = Edit(position, "ebTopPercent", percentHint, true);
    positionGrid->addWidget(Label(position, "&Left (%):", percentHint, m_leftPercent), 3, 0);
    positionGrid->addWidget(m_leftPercent, 3, 1);
    positionGrid->addWidget(Label(position, "&Top (%):", percentHint, m_topPercent), 4, 0);
    positionGrid->addWidget(m_topPercent, 4, 1);
    grid->addWidget(position, 6, 0, 1, 2);

    // These three boxes only decide what else is enabled, so refreshing the controls is enough.
    for (QCheckBox* box : {m_defaultDecimals, m_defaultPos, m_freePos})
        connect(box, &QCheckBox::toggled, this, [this] { Guarded([this] { UpdateControls(); }); });
}

void TfrmTrend::BuildFilterGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Trend filter:"), parent);
    group->setObjectName(QStringLiteral("gbFilter"));
    group->setToolTip(QStringLiteral("Customize points to be included in trend regression"));
    auto* grid = new QGridLayout(group);
    m_excludeZeroY = CheckBox(group, "&Exclude zero Y-values", "chkExcludeZeroY", "Exclude points with zero y values ");
    m_minObservations = Edit(group, "ebMinObservations",
                             "Minimum sample size (number of observations) for aggregated points.", true);
    m_minObservationsLabel = Label(group, "Min # observations per point:",
                                   "Minimum accepted sample size (number of observations) for aggregated points.",
                                   m_minObservations);
    m_useFilter = CheckBox(group, "&Use trend filter", "chkUseFilter", "Apply the filter given in the following list ");
    m_defaultFilter = CheckBox(group, "&Default trend filter", "chkDefaultFilter",
                            "Use the default trend filter provided by Morvex");
    grid->addWidget(m_excludeZeroY, 0, 0);
    grid->addWidget(m_minObservationsLabel, 0, 1);
    grid->addWidget(m_minObservations, 0, 2);
    grid->addWidget(m_useFilter, 1, 0);
    grid->addWidget(m_defaultFilter, 1, 1);

    // Row i of this list stands for m_regions[i]. Editing and removing find the region by row
    // number, so sorting or reordering the rows alone would make them act on the wrong region.
    m_regionList = new QTreeWidget(group);
    m_regionList->setObjectName(QStringLiteral("lvRegions"));
    m_regionList->setToolTip(
        QStringLiteral("Set up the filter regions for points to be included or excluded from regression"));
    m_regionList->setHeaderLabels({QStringLiteral("Exclude"), QStringLiteral("X1"), QStringLiteral("X2"),
                                   QStringLiteral("Y1"), QStringLiteral("Y2")});
    m_regionList->setRootIsDecorated(false);
    m_regionList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_regionList->setMinimumHeight(70);
    grid->addWidget(m_regionList, 2, 0, 1, 3);
    auto* buttons = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("&Add..."), group);
    m_edit = new QPushButton(QStringLiteral("&Edit..."), group);
    m_remove = new QPushButton(QStringLiteral("&Remove"), group);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_edit->setObjectName(QStringLiteral("btnEdit"));
    m_remove->setObjectName(QStringLiteral("btnRemove"));
    m_add->setToolTip(QStringLiteral("Add a new filter region on the plot series"));
    m_edit->setToolTip(QStringLiteral("Edit an existing filter region"));
    m_remove->setToolTip(QStringLiteral("Remove selected filter region,"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    connect(m_useFilter, &QCheckBox::toggled, this, [this] { Guarded([this] { UpdateControls(); }); });
    connect(m_defaultFilter, &QCheckBox::toggled, this, [this] { Guarded([this] { UpdateControls(); }); });
    // The Edit and Remove buttons depend on a selected row, so they are refreshed on each change
    // of selection.
    connect(m_regionList, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guarded([this] { UpdateControls(); }); });
    connect(m_add, &QPushButton::clicked, this, [this] { Guarded([this] { AddRegion(); }); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Guarded([this] { EditRegion(); }); });
    connect(m_remove, &QPushButton::clicked, this, [this] { Guarded([this] { RemoveRegion(); }); });
}

void TfrmTrend::BuildOutlierRow(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlOutliers"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_showOutliers = CheckBox(panel, "% deviation for outliers:", "chkOutliers",
                           "Used to show 'outliers' (observations deviating from predicted value)");
    m_deviation = Edit(panel, "ebDeviation", "Maximum accepted deviation of observations in % of predicted values.",
                       true);
    m_forLabel = Label(panel, "for", "Deviation in % of predicted values.", nullptr);
    // The direction list is left empty here because its entries depend on the trend type; ShowType
    // fills it.
    m_direction = new QComboBox(panel);
    m_direction->setObjectName(QStringLiteral("cbDirection"));
    m_direction->setToolTip(QStringLiteral("Choose direction (axis) of predicted values"));
    m_drawSteps = Edit(panel, "ebDrawSteps", "# steps (resolution) for drawing the trend", false);
    row->addWidget(m_showOutliers);
    row->addWidget(m_deviation);
    row->addWidget(m_forLabel);
    row->addWidget(m_direction);
    row->addSpacing(16);
    row->addWidget(Label(panel, "Trend resolution (# draw steps)", "# steps (resolution) for drawing the trend",
                         m_drawSteps));
    row->addWidget(m_drawSteps);
    connect(m_showOutliers, &QCheckBox::toggled, this, [this] { Guarded([this] { UpdateControls(); }); });
}

void TfrmTrend::LoadTrend()
{
    // Method, type and order are blocked during the load, since their handlers would rebuild lists
    // and captions from a half-filled page. The check boxes are not blocked; their handlers may
    // run UpdateControls early, and the call at the end settles the result.
    const QSignalBlocker methodBlocker(m_method);
    const QSignalBlocker typeBlocker(m_type);
    const QSignalBlocker orderBlocker(m_order);
    m_method->setCurrentIndex(m_trend.GetAnalytic() ? 0 : 1);
    // The method has to be set first, because the types on offer depend on it, and the type list
    // has to exist before the trend's type can be looked up in it.
    RebuildTypes();
    // The lookup goes by the type number kept as item data, since skipped types make list
    // positions differ from type numbers. A type that is not offered falls back to the first
    // entry.
    const int typeIndex = m_type->findData(m_trend.GetFunctionType());
    m_type->setCurrentIndex(typeIndex >= 0 ? typeIndex : 0);
    m_order->setValue(m_trend.GetPolynomialOrder());
    m_hasAsymptote->setChecked(m_trend.GetHasFixedAsymptote());
    m_asymptote->setText(RealText(m_trend.GetFixedAsymptote()));
    m_intercept->setText(RealText(m_trend.GetFixedIntercept()));
    m_hasSlope->setChecked(m_trend.GetHasTestSlope());
    m_slope->setText(RealText(m_trend.GetTestSlope()));

    m_iterations->setText(QString::number(m_trend.GetMaxIterations()));
    m_precision->setText(RealText(m_trend.GetPrecision()));
    m_convergence->setText(RealText(m_trend.GetConvergence()));
    // The ordering handlers already work here. With 2 and 5 stored and both boxes at 0, setting
    // the minimum to 2 lifts the maximum to 2, and the next line then raises it to 5.
    m_minPower->setValue(m_trend.GetMinWeightPower());
    m_maxPower->setValue(m_trend.GetMaxWeightPower());
    m_lnSSQ->setChecked(m_trend.GetLnSSQ());
    m_showIterations->setChecked(m_trend.GetShowIterations());

    m_showFunction->setChecked(m_trend.GetShowFunctionType());
    m_showCaption->setChecked(m_trend.GetShowCaption());
    m_showCoefficients->setChecked(m_trend.GetShowCoefficients());
    m_showPValue->setChecked(m_trend.GetShowPValue());
    m_showSEb->setChecked(m_trend.GetShowSEb());
    m_showN->setChecked(m_trend.GetShowN());
    m_showR2->setChecked(m_trend.GetShowR2());
    m_showOutlierCount->setChecked(m_trend.GetShowOutlierCount());
    m_scientific->setChecked(m_trend.GetScientificFormat());
    m_defaultDecimals->setChecked(m_trend.GetDefaultDecimals());
    m_decimals->setValue(m_trend.GetDecimals());

    // The series' fixed-position option decides whether the legend is free;
    // the trend takes it with the page's other values (a Cancel leaves it).
    bool freePos = m_trend.GetFreeLegendPos();
    bool defaultPos = m_trend.GetDefaultLegendPos();
    // With a series present, its option overrides the trend's own flag. If the series has no fixed
    // position, "Free" is ticked and "Default" is cleared, even when the trend asks for the
    // default; otherwise "Free" is cleared and the trend's default flag stands.
    if (m_series) {
        freePos = !m_series->GetFixedTrendLegendPos();
        if (freePos)
            defaultPos = false;
    }
    m_defaultPos->setChecked(defaultPos);
    m_freePos->setChecked(freePos);
    (m_trend.GetLegendLeft() ? m_left : m_right)->setChecked(true);
    (m_trend.GetLegendTop() ? m_top : m_bottom)->setChecked(true);
    // The position is kept as fractions and shown in percent: 0.25 appears as 25. Without a series
    // both edits show zero.
    const QPointF position = m_series ? m_series->GetTrendLegendPos() : QPointF();
    m_leftPercent->setText(FloatToDecimalsStr(1, position.x() * 100));
    m_topPercent->setText(FloatToDecimalsStr(1, position.y() * 100));

    m_excludeZeroY->setChecked(m_trend.GetExcludeZeroY());
    m_minObservations->setText(RealText(m_trend.GetMinObservations()));
    m_useFilter->setChecked(m_trend.GetUseTrendFilter());
    m_defaultFilter->setChecked(m_trend.GetDefaultTrendFilter());
    // The box is hidden for a trend that has no default filter. Its tick may still be set, which
    // is why UpdateControls also asks HasDefaultTrendFilter before it locks the list.
    m_defaultFilter->setVisible(m_trend.HasDefaultTrendFilter());
    // The list holds QPointers, which become null when their region is destroyed; such entries are
    // skipped. The others are copied, so adding, editing and removing on the page leaves the
    // trend's regions alone until Apply.
    for (const QPointer<MxSeriesRegion>& region : m_trend.GetFilterRegions()) {
        if (!region)
            continue;
        m_regions.push_back(MxSeriesRegion::CreateCopy(*region, m_trend.GetMetaSeries()));
        AddRegionRow(*m_regions.back());
    }

    // Whether outliers are shown is a setting of the series, not of the trend, so the box stays
    // clear without a series.
    m_showOutliers->setChecked(m_series && m_series->GetShowOutliers());
    m_deviation->setText(RealText(m_trend.GetOutlierDeviation()));
    m_drawSteps->setText(QString::number(m_trend.GetDrawSteps()));

    // Set before ShowType runs, so that ShowType finds the meaning of the box unchanged and leaves
    // the tick loaded here in place.
    m_interceptShowsCentring = SelectedType() == kTrendMovingAverage;
    m_hasIntercept->setChecked(m_interceptShowsCentring ? m_trend.GetCenterMovingAverage()
                                                        : m_trend.GetHasFixedIntercept());
    ShowType();
    // Opening: "y" when outliers are judged on y and "x" is offered.
    if (m_direction->count() > 1)
        m_direction->setCurrentIndex(m_trend.GetOutlierDirection() ? 1 : 0);
    UpdateControls();
}

// Returns the type number kept as item data, not the list position, or -1 when nothing is
// selected.
int TfrmTrend::SelectedType() const
{
    return m_type->currentIndex() >= 0 ? m_type->currentData().toInt() : -1;
}

// The former list position is kept, not the former type: position 3 stays 3 if the new list is
// long enough, and becomes 0 if it is not. Without a series all 13 types are offered. The signals
// of the list are blocked, so the caller must refresh whatever depends on the type.
void TfrmTrend::RebuildTypes()
{
    const int previous = m_type->currentIndex();
    const bool analytic = m_method->currentIndex() == 0;
    const QSignalBlocker blocker(m_type);
    m_type->clear();
    for (int type = 0; type < kTypeCount; ++type) {
        if (!m_series || m_series->IsTrendTypeAllowed(analytic, type))
            m_type->addItem(TrendTypeName(type), type);
    }
    m_type->setCurrentIndex(previous >= 0 && previous < m_type->count() ? previous : 0);
}

void TfrmTrend::MethodChanged()
{
    RebuildTypes();
    // The analytic method sets both weight powers back to 0, and those zeros are what Apply would
    // then store. Returning to the iterative method does not restore the earlier values.
    if (m_method->currentIndex() == 0) {
        m_minPower->setValue(0);
        m_maxPower->setValue(0);
    }
    // Called directly because RebuildTypes changes the type without a signal.
    TypeChanged();
}

// ShowType goes first since it may give the intercept box another tick and refill the direction
// list. UpdateControls and the order check then work with the new state.
void TfrmTrend::TypeChanged()
{
    ShowType();
    UpdateControls();
    CheckInterceptOrder();
}

void TfrmTrend::ShowType()
{
    const int type = SelectedType();
    const bool centring = type == kTrendMovingAverage;
    if (centring) {
        m_orderLabel->setText(QStringLiteral("Period"));
        m_orderLabel->setToolTip(QStringLiteral("Set Period (# elements in moving average)"));
        m_hasIntercept->setText(QStringLiteral("Center period"));
        m_hasIntercept->setToolTip(QStringLiteral("Position the moving average in the center of elements included"));
    } else {
        m_orderLabel->setText(QStringLiteral("Polynomial order"));
        m_orderLabel->setToolTip(QStringLiteral("Set polynomial order"));
        m_hasIntercept->setText(QStringLiteral("Fixed &intercept:"));
        m_hasIntercept->setToolTip(QStringLiteral(
            "Set a fixed intercept (Y-axis) for the regression. If function is polynomial then use iterative "
            "fitting method"));
    }
    // The tick is replaced only when the type changes to or from a moving average. Going from
    // linear to exponential keeps what the user set; going to a moving average loads the trend's
    // stored centring instead. The blocker keeps the box's own handler from running in the middle
    // of this change.
    if (centring != m_interceptShowsCentring) {
        // The box shows the setting of the type: centring or the intercept.
        const QSignalBlocker blocker(m_hasIntercept);
        m_hasIntercept->setChecked(centring ? m_trend.GetCenterMovingAverage() : m_trend.GetHasFixedIntercept());
        m_interceptShowsCentring = centring;
    }

    // The pixmap stays null for a type without a picture name, which clears the picture of the
    // type shown before.
    QPixmap picture;
    const QString name = TrendTypePictureName(type);
    if (!name.isEmpty())
        picture.loadFromData(LoadNamedResource(name));
    m_picture->setPixmap(picture);

    // "x" only for the types whose inverse is known; the position kept
    // where it still exists.
    const int position = m_direction->currentIndex();
    const QSignalBlocker directionBlocker(m_direction);
    m_direction->clear();
    if (type >= kTrendLinear && type <= kTrendExponential)
        m_direction->addItem(QStringLiteral("x"));
    m_direction->addItem(QStringLiteral("y"));
    m_direction->setCurrentIndex(std::clamp(position, 0, m_direction->count() - 1));

    // A polynomial of order 1 is a straight line, so it gets the slope caption just as the linear
    // type does.
    const bool slope = type == kTrendLinear || type == kTrendLogarithmic
                       || (type == kTrendPolynomial && m_order->value() == 1);
    m_showSEb->setText(slope ? QStringLiteral("SE b") : QStringLiteral("SE trend"));
}

// Works out the enabled states from the current widgets without changing a tick or a value, so it
// can be called again at any time. Its rules also reach the stored data: ReadValues counts the
// intercept box and several legend boxes as off while they are disabled.
void TfrmTrend::UpdateControls()
{
    const int type = SelectedType();
    const bool analytic = m_method->currentIndex() == 0;
    m_method->setEnabled(!m_series || m_series->IsValid());
    const bool order = type == kTrendPolynomial || type == kTrendMovingAverage;
    m_orderLabel->setEnabled(order);
    m_order->setEnabled(order);
    m_hasAsymptote->setEnabled(type == kTrendLogistic);
    // The box has to be enabled or disabled before this line reads its state; the intercept and
    // slope pairs below follow the same order.
    m_asymptote->setEnabled(m_hasAsymptote->isEnabled() && m_hasAsymptote->isChecked());
    // For a polynomial the analytic method offers the box at orders 1 and 2 only, the iterative
    // one at any order. At order 3 with the analytic method a tick stays visible but is stored as
    // off.
    m_hasIntercept->setEnabled(type == kTrendLinear || type == kTrendExponential || type == kTrendMovingAverage
                               || (type == kTrendPolynomial && (!analytic || m_order->value() < 3)));
    // For a moving average the tick means centring, which takes no number.
    m_intercept->setEnabled(m_hasIntercept->isEnabled() && m_hasIntercept->isChecked()
                            && type != kTrendMovingAverage);
    m_hasSlope->setEnabled(type == kTrendLinear || type == kTrendExponential);
    m_slope->setEnabled(m_hasSlope->isEnabled() && m_hasSlope->isChecked());

    m_iterative->setEnabled(!analytic);
    // The weight powers are locked while the series shows its CI band. They also sit inside the
    // iterative group, so the analytic method disables them whatever is set here.
    const bool powers = !(m_series && m_series->GetShowCIBand());
    m_powerLabel->setEnabled(powers);
    m_minPower->setEnabled(powers);
    m_maxPower->setEnabled(powers);

    // For a spline or a moving average the statistics boxes are disabled and therefore stored as
    // off, though their ticks remain and count again when another type is chosen.
    const bool statistics = type != kTrendSpline && type != kTrendMovingAverage;
    for (QCheckBox* box : {m_showCoefficients, m_showSEb, m_showR2, m_showPValue, m_showOutlierCount})
        box->setEnabled(statistics);
    m_decimals->setEnabled(!m_defaultDecimals->isChecked());
    m_freePos->setEnabled(!m_defaultPos->isChecked());
    // The legend position has three modes. "Default" locks the other position controls, "Free"
    // opens the two percentages, and with neither ticked the left/right and top/bottom buttons
    // apply. When both are ticked, "Default" wins.
    const bool aligned = !m_defaultPos->isChecked() && !m_freePos->isChecked();
    for (QRadioButton* button : {m_left, m_right, m_top, m_bottom})
        button->setEnabled(aligned);
    const bool percent = m_freePos->isChecked() && !m_defaultPos->isChecked();
    m_leftPercent->setEnabled(percent);
    m_topPercent->setEnabled(percent);

    // Zero y values matter to every type: the logarithmic fits fail on them.
    m_excludeZeroY->setEnabled(true);
    // The minimum can be set when the series has sample sizes, and for the two normal types even
    // without them.
    const bool observations = (m_series && m_series->HasSampleSize()) || type == kTrendStandardNormal
                              || type == kTrendSkewedNormal;
    m_minObservationsLabel->setEnabled(observations);
    m_minObservations->setEnabled(observations);
    m_defaultFilter->setEnabled(m_useFilter->isChecked());
    // The user's own regions are open for editing only while the filter is on and the default
    // filter is not standing in for them.
    const bool list = m_useFilter->isChecked()
                      && !(m_trend.HasDefaultTrendFilter() && m_defaultFilter->isChecked());
    m_regionList->setEnabled(list);
    m_add->setEnabled(list);
    // Both tests are needed: the list can have a current item that is not selected, while
    // EditRegion and RemoveRegion act on the current item.
    const bool selected = list && m_regionList->currentItem() && !m_regionList->selectedItems().isEmpty();
    m_edit->setEnabled(selected);
    m_remove->setEnabled(selected);

    m_showOutliers->setEnabled(statistics);
    const bool outliers = m_showOutliers->isChecked();
    m_deviation->setEnabled(outliers);
    m_forLabel->setEnabled(outliers);
    m_direction->setEnabled(outliers);
}

// Shows a message and moves the focus to the order; it changes no value and does not stop Apply.
// Order 2 passes, order 3 brings the message.
void TfrmTrend::CheckInterceptOrder()
{
    if (m_loading)
        return;
    if (m_hasIntercept->isChecked() && SelectedType() == kTrendPolynomial && m_order->value() > 2) {
        ShowError(QStringLiteral("Fixed Intercept does not work if polynomial order > 2"));
        m_order->setFocus();
    }
}

// The end the user moved wins and the other follows: a minimum of 4 against a maximum of 2 sets
// the maximum to 4. That calls this method once more for the other box, which finds the two equal
// and stops.
void TfrmTrend::KeepPowersOrdered(bool lowestChanged)
{
    if (lowestChanged && m_maxPower->value() < m_minPower->value())
        m_maxPower->setValue(m_minPower->value());
    if (!lowestChanged && m_minPower->value() > m_maxPower->value())
        m_minPower->setValue(m_maxPower->value());
}

// --- filter regions ---------------------------------------------------------------

QStringList TfrmTrend::RegionRowTexts(const MxSeriesRegion& region) const
{
    const IMxMetaSeriesPlane* plane = region.GetMetaSeries();
    const IMxAxisScale* xAxis = SeriesXAxis(plane);
    const bool category = xAxis && !xAxis->IsContinuous();
    const bool xDate = IsDateScale(xAxis);
    const bool yDate = IsDateScale(SeriesYAxis(plane));
    // The five texts follow the order of the list's header labels. Only x bounds can be category
    // positions, so the y bounds always pass false.
    return {region.GetSelectInside() ? QStringLiteral("Inside") : QStringLiteral("Outside"),
            BoundText(region.GetXFrom(), category, xDate), BoundText(region.GetXTo(), category, xDate),
            BoundText(region.GetYFrom(), false, yDate), BoundText(region.GetYTo(), false, yDate)};
}

void TfrmTrend::AddRegionRow(const MxSeriesRegion& region)
{
    // Giving the list as parent appends the item and makes the list its owner. Appending keeps the
    // row numbers in step with m_regions as long as the region was pushed to the back there.
    new QTreeWidgetItem(m_regionList, RegionRowTexts(region));
}

void TfrmTrend::AddRegion()
{
    // The region is created in the trend's own plane because the editor takes the axes, and with
    // them the kind of bounds, from there. If the dialog is cancelled, the new region is destroyed
    // on return.
    auto region = MxSeriesRegion::Create(m_trend.GetMetaSeries());
    if (!EditSeriesRegion(this, *region, true))
        return;
    m_regions.push_back(std::move(region));
    // Uses the stored region, since the local pointer is empty after the move.
    AddRegionRow(*m_regions.back());
    UpdateControls();
}

void TfrmTrend::EditRegion()
{
    const int row = m_regionList->indexOfTopLevelItem(m_regionList->currentItem());
    // Without a current item the row is -1, so this test also covers an empty list.
    if (row < 0 || row >= static_cast<int>(m_regions.size()))
        return;
    MxSeriesRegion& region = *m_regions[static_cast<size_t>(row)];
    if (!EditSeriesRegion(this, region, true))
        return;
    // The region was edited in place, so only its row has to be refreshed. The row is kept rather
    // than replaced, which preserves the selection.
    const QStringList texts = RegionRowTexts(region);
    QTreeWidgetItem* item = m_regionList->topLevelItem(row);
    for (int column = 0; column < texts.size(); ++column)
        item->setText(column, texts.at(column));
}

void TfrmTrend::RemoveRegion()
{
    const int row = m_regionList->indexOfTopLevelItem(m_regionList->currentItem());
    if (row < 0 || row >= static_cast<int>(m_regions.size()))
        return;
    // Taking an item out of the list passes its ownership to the caller, hence the delete. The
    // region with the same index has to go as well, or the rows below would stand for the wrong
    // regions.
    delete m_regionList->takeTopLevelItem(row);
    m_regions.erase(m_regions.begin() + row);
    // The selection may have moved or vanished with the row, so the buttons are worked out again.
    UpdateControls();
}

// --- apply ------------------------------------------------------------------------

// Everything the page stores, read and checked before the first trend
// changes: a refusal leaves this trend and the linked ones as they were.
struct TfrmTrend::Values
{
    // The type number, not the position in the list; -1 when no type is selected.
    int Type = -1;
    bool Analytic = true;
    int Order = 1;
    bool HasAsymptote = false;
    double Asymptote = 0;
    bool HasSlope = false;
    double Slope = 0;
    // The intercept box: the centring of a moving average, else the
    // fixed intercept.
    bool InterceptTicked = false;
    double Intercept = 0;
    int DrawSteps = 0;
    int MaxIterations = 0;
    double Precision = 0;
    double Convergence = 0;
    int MinPower = 0;
    int MaxPower = 0;
    bool LnSSQ = false;
    bool ExcludeZeroY = false;
    bool DefaultFilter = false;
    bool UseFilter = false;
    // This flag and the four after it are off when their box is disabled, even if it is ticked.
    bool ShowCoefficients = false;
    bool ShowSEb = false;
    bool ShowR2 = false;
    bool ShowPValue = false;
    bool ShowOutlierCount = false;
    bool Scientific = false;
    bool ShowN = false;
    bool ShowFunction = false;
    bool ShowCaption = false;
    bool ShowIterations = false;
    bool DefaultDecimals = false;
    int Decimals = 0;
    bool DefaultPos = false;
    // Off whenever the default position is ticked, so the two flags are never both set.
    bool FreePos = false;
    // Fractions, not percentages: 25 in the edit becomes 0.25 here.
    QPointF LegendPos;
    bool LegendLeft = false;
    bool LegendTop = false;
    double MinObservations = 0;
    double Deviation = 0;
    // True when outliers are judged along y, false for x.
    bool DirectionY = false;
    bool ShowOutliers = false;
};

// Unlike the optional numbers of the series page, the number edits here are parsed whether or not
// their box is ticked, so each must hold a number; LoadTrend gives each of them one. The first
// refusal leaves by exception before Apply has stored anything.
TfrmTrend::Values TfrmTrend::ReadValues() const
{
    // For boxes that may be disabled while ticked. After a switch from linear to spline, a ticked
    // r² box is greyed and reads as false here.
    auto ticked = [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); };
    Values v;
    v.Type = SelectedType();
    v.Analytic = m_method->currentIndex() == 0;
    v.Order = m_order->value();
    v.HasAsymptote = m_hasAsymptote->isChecked();
    v.Asymptote = EditFloat(m_asymptote);
    v.HasSlope = m_hasSlope->isChecked();
    v.Slope = EditFloat(m_slope);
    v.InterceptTicked = ticked(m_hasIntercept);
    v.Intercept = EditFloat(m_intercept);
    // Refuses 0 and negative intercepts, and the negated comparison catches NaN too. An unticked
    // or disabled box skips the test, so the number in the edit may then be anything that parses.
    if (v.Type == kTrendExponential && v.InterceptTicked && !(v.Intercept > 0)) {
        m_intercept->setFocus();
        throw EControlError(QStringLiteral("Intercept must be bigger than zero"));
    }
    v.DrawSteps = EditInteger(m_drawSteps);
    v.MaxIterations = EditInteger(m_iterations);
    v.Precision = EditFloat(m_precision);
    v.Convergence = EditFloat(m_convergence);
    v.MinPower = m_minPower->value();
    v.MaxPower = m_maxPower->value();
    v.LnSSQ = m_lnSSQ->isChecked();
    v.ExcludeZeroY = m_excludeZeroY->isChecked();
    v.DefaultFilter = m_defaultFilter->isChecked();
    v.UseFilter = m_useFilter->isChecked();
    v.ShowCoefficients = ticked(m_showCoefficients);
    v.ShowSEb = ticked(m_showSEb);
    v.ShowR2 = ticked(m_showR2);
    v.ShowPValue = ticked(m_showPValue);
    v.ShowOutlierCount = ticked(m_showOutlierCount);
    v.Scientific = ticked(m_scientific);
    v.ShowN = m_showN->isChecked();
    v.ShowFunction = m_showFunction->isChecked();
    v.ShowCaption = m_showCaption->isChecked();
    v.ShowIterations = m_showIterations->isChecked();
    v.DefaultDecimals = m_defaultDecimals->isChecked();
    v.Decimals = m_decimals->value();
    v.DefaultPos = m_defaultPos->isChecked();
    v.FreePos = m_freePos->isChecked() && !m_defaultPos->isChecked();
    v.LegendPos = QPointF(EditFloat(m_leftPercent) / 100, EditFloat(m_topPercent) / 100);
    v.LegendLeft = m_left->isChecked();
    v.LegendTop = m_top->isChecked();
    v.MinObservations = EditFloat(m_minObservations);
    v.Deviation = EditFloat(m_deviation);
    // Compared by text because the position of "y" varies: it is 1 when "x" is offered as well and
    // 0 when it stands alone.
    v.DirectionY = m_direction->currentText() == QLatin1String("y");
    v.ShowOutliers = m_showOutliers->isChecked();
    return v;
}

// Goes through the same reading as Apply, so the number and intercept tests are the same in both;
// the result is dropped.
void TfrmTrend::Check()
{
    ReadValues();
}

void TfrmTrend::Apply()
{
    // The page is read once and the same values go to each trend, so no refusal can come between
    // one trend and the next.
    const Values values = ReadValues();
    StoreTo(values, m_trend, m_series);
    // The list of linked series belongs to MxMetaSeries. A null series or one of another class
    // fails the cast, and only this page's trend is stored.
    if (auto* series = dynamic_cast<MxMetaSeries*>(m_series)) {
        for (AMxMetaSeries* linked : series->LinkedSeries()) {
            // A linked series without a trend is passed over; none is created for it.
            if (MxTrend* trend = linked->GetTrend())
                StoreTo(values, *trend, linked);
        }
    }
}

// Writes to the trend and series passed in, not to m_trend and m_series, so the same steps serve
// the linked series. The series may be null, in which case the settings kept on the series are
// skipped.
void TfrmTrend::StoreTo(const Values& v, MxTrend& trend, AMxMetaSeries* series)
{
    trend.SetAnalytic(v.Analytic);
    trend.SetFunctionType(v.Type);
    trend.SetPolynomialOrder(v.Order);
    trend.SetHasFixedAsymptote(v.HasAsymptote);
    trend.SetFixedAsymptote(v.Asymptote);
    trend.SetHasTestSlope(v.HasSlope);
    trend.SetTestSlope(v.Slope);
    // Only the flag the box stands for is written. Storing a moving average leaves the trend's
    // fixed-intercept flag as it was, and storing another type leaves its centring alone.
    if (v.Type == kTrendMovingAverage)
        trend.SetCenterMovingAverage(v.InterceptTicked);
    else
        trend.SetHasFixedIntercept(v.InterceptTicked);
    trend.SetFixedIntercept(v.Intercept);
    trend.SetDrawSteps(v.DrawSteps);
    trend.SetMaxIterations(v.MaxIterations);
    trend.SetPrecision(v.Precision);
    trend.SetConvergence(v.Convergence);
    trend.SetMinWeightPower(v.MinPower);
    trend.SetMaxWeightPower(v.MaxPower);
    trend.SetLnSSQ(v.LnSSQ);
    trend.SetExcludeZeroY(v.ExcludeZeroY);
    trend.SetDefaultTrendFilter(v.DefaultFilter);
    trend.SetUseTrendFilter(v.UseFilter);
    trend.SetShowCoefficients(v.ShowCoefficients);
    trend.SetShowSEb(v.ShowSEb);
    trend.SetShowR2(v.ShowR2);
    trend.SetShowPValue(v.ShowPValue);
    trend.SetShowOutlierCount(v.ShowOutlierCount);
    trend.SetScientificFormat(v.Scientific);
    trend.SetShowN(v.ShowN);
    trend.SetShowFunctionType(v.ShowFunction);
    trend.SetShowCaption(v.ShowCaption);
    trend.SetShowIterations(v.ShowIterations);
    trend.SetDefaultDecimals(v.DefaultDecimals);
    trend.SetDecimals(v.Decimals);
    trend.SetDefaultLegendPos(v.DefaultPos);
    trend.SetFreeLegendPos(v.FreePos);
    // The series keeps the opposite flag, "fixed" instead of "free", and LoadTrend goes by that
    // one when a series is present. Both are written here so that they agree.
    if (series) {
        series->SetFixedTrendLegendPos(!v.FreePos);
        series->SetTrendLegendPos(v.LegendPos);
    }
    trend.SetLegendLeft(v.LegendLeft);
    trend.SetLegendTop(v.LegendTop);

    // The receiving series owns copies of the rows' regions, in its plane.
    trend.GetFilterRegions().clear();
    // New copies are made for each receiving series, so a trend and its linked ones share no
    // region object, and m_regions stays with the page for another Apply.
    for (const auto& region : m_regions) {
        if (series)
            trend.GetFilterRegions().append(series->AdoptRegion(MxSeriesRegion::CreateCopy(*region, series)));
    }
    trend.SetMinObservations(v.MinObservations);
    trend.SetOutlierDeviation(v.Deviation);
    trend.SetOutlierDirection(v.DirectionY);
    // Goes to the series because LoadTrend reads the setting from there.
    if (series)
        series->SetShowOutliers(v.ShowOutliers);
}
