/*
 * Holds the estimation results dialog, the cut-level dialog, the options page and the about box,
 * all laid out in code. The results dialog copies its texts from the data while it is constructed.
 * The options page keeps references to the trend and the data, which must outlive it, and changes
 * them only in Apply. The cut-level dialog returns plain text through a callback, which
 * InstallCutLevelDialog must register before CatchProbDiagram can use it.
 */
#include "selectivity/ui/SelectivityDialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "charts/trends/Trend.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "core/base/MessageService.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBDiagram.h"

namespace trabex {

namespace {

constexpr int kAboutHelpContext = 11000;
// The function type behind the first "Fitted curve" button. Button number plus 7 is the type:
// button 0 gives 7, the normal, and button 1 gives 8, the skewed normal. The order of the buttons
// must therefore follow the types.
constexpr int kExploreNormal = 7;

// A group of exclusive radio buttons, numbered from 0, in a titled box.
QButtonGroup* AddRadioGroup(QWidget* owner, QLayout* layout, const QString& title,
                            const QStringList& items)
{
    auto* box = new QGroupBox(title, owner);
    auto* boxLayout = new QVBoxLayout(box);
    // A child of the box, so it lives and dies with the buttons it groups.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        boxLayout->addWidget(radio);
        // The id is given explicitly because Qt would otherwise number the buttons with negative
        // ids; checkedId then answers the position in the list.
        group->addButton(radio, i);
    }
    layout->addWidget(box);
    return group;
}

void CheckItem(QButtonGroup* group, int index)
{
    // An index without a button leaves the whole group unchecked, and checkedId then answers -1,
    // which Apply allows for.
    if (QAbstractButton* button = group->button(index))
        button->setChecked(true);
}

}  // namespace

TfrmParamEst::TfrmParamEst(QWidget* owner, const MxSelPlotApp& data) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmParamEst"));
    setWindowTitle(QStringLiteral("Parameter estimations"));
    setMinimumSize(218, 263);
    auto* layout = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("# iterations:"), this), 0, 0);
    m_iterations = new QLabel(this);
    head->addWidget(m_iterations, 0, 1);
    // The bi-modal search climbs from many starts: how many it climbed
    // stands beside the iterations of the climb that won.
    m_startsLabel = new QLabel(QStringLiteral("# starts climbed:"), this);
    head->addWidget(m_startsLabel, 1, 0);
    m_starts = new QLabel(this);
    head->addWidget(m_starts, 1, 1);
    auto* modelLabel = new QLabel(QStringLiteral("&Model:"), this);
    head->addWidget(modelLabel, 2, 0);
    m_model = new QLabel(this);
    modelLabel->setBuddy(m_model);
    head->addWidget(m_model, 2, 1);
    layout->addLayout(head);

    auto* parameters = new QGroupBox(QStringLiteral("&Parameters"), this);
    auto* grid = new QGridLayout(parameters);
    // The "=" signs of rows 3 to 5 sit on one panel: only the bi-modal
    // model has those parameters.
    m_bimodalSigns = new QWidget(parameters);
    auto* bimodalLayout = new QVBoxLayout(m_bimodalSigns);
    bimodalLayout->setContentsMargins(0, 0, 0, 0);
    // Rows 0 and 1 put their signs straight into the grid; rows 2 to 4 put theirs on the panel,
    // while their names and values still go into the grid.
    for (int row = 0; row < 5; ++row) {
        m_parameterNames[row] = new QLabel(parameters);
        m_parameterValues[row] = new QLabel(parameters);
        grid->addWidget(m_parameterNames[row], row, 0);
        grid->addWidget(m_parameterValues[row], row, 2);
        if (row < 2) {
            m_parameterSigns[row] = new QLabel(QStringLiteral("="), parameters);
            grid->addWidget(m_parameterSigns[row], row, 1);
        } else {
            m_parameterSigns[row] = new QLabel(QStringLiteral("="), m_bimodalSigns);
            bimodalLayout->addWidget(m_parameterSigns[row]);
        }
    }
    // Starts at row 2 of the sign column and spans three rows, so hiding this one widget takes
    // away the signs of rows 2, 3 and 4 together.
    grid->addWidget(m_bimodalSigns, 2, 1, 3, 1);
    layout->addWidget(parameters);

    auto* statistics = new QGroupBox(QStringLiteral("&Statistics"), this);
    auto* statisticsGrid = new QGridLayout(statistics);
    for (int row = 0; row < 3; ++row) {
        m_statisticNames[row] = new QLabel(statistics);
        m_statisticValues[row] = new QLabel(statistics);
        statisticsGrid->addWidget(m_statisticNames[row], row, 0);
        statisticsGrid->addWidget(new QLabel(QStringLiteral("="), statistics), row, 1);
        statisticsGrid->addWidget(m_statisticValues[row], row, 2);
    }
    layout->addWidget(statistics);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);

    // Comes last because it writes into the labels made above.
    FormCreate(data);
}

void TfrmParamEst::FormCreate(const MxSelPlotApp& data)
{
    // Visibility is settled before the try block, so the right rows are shown or hidden even when
    // filling the texts fails.
    const int model = data.Engine.ModelIndex();
    m_bimodalSigns->setVisible(model == kBimodalModel);
    m_startsLabel->setVisible(model == kBimodalModel);
    m_starts->setVisible(model == kBimodalModel);
    // What cannot be filled stays empty: the dialog shows the rest.
    try {
        m_iterations->setText(QString::number(data.Engine.IterationCount()));
        if (model == kBimodalModel)
            m_starts->setText(QString::number(data.Engine.StartsClimbed()));
        m_model->setText(MxSelPlotApp::GetModelName(model));
        // A throw ends all filling from that point. If the value of row 3 cannot be read, rows 0
        // to 2 and the name of row 3 stay filled, while row 4 and the statistics stay empty.
        for (int row = 0; row < 5; ++row) {
            m_parameterNames[row]->setText(MxSelPlotApp::GetParameterName(model, row));
            m_parameterValues[row]->setText(data.GetParameterText(row));
        }
        for (int row = 0; row < 3; ++row) {
            m_statisticNames[row]->setText(MxSelPlotApp::GetStatisticName(row));
            m_statisticValues[row]->setText(data.GetStatisticText(row));
        }
    } catch (const std::exception&) {
    }
}

QString TfrmParamEst::IterationText() const { return m_iterations->text(); }
// Asks isHidden and not isVisible, because isVisible is false for every child until the dialog
// itself is on screen. The text is empty for every model but the bi-modal one.
QString TfrmParamEst::StartsText() const { return m_starts->isHidden() ? QString() : m_starts->text(); }
QString TfrmParamEst::ModelText() const { return m_model->text(); }
// The row is not checked: parameters run from 0 to 4, and the statistics below from 0 to 2.
QString TfrmParamEst::ParameterName(int row) const { return m_parameterNames[row]->text(); }
QString TfrmParamEst::ParameterValue(int row) const { return m_parameterValues[row]->text(); }
// Hiding the panel does not mark the signs on it as hidden, so rows 2 to 4 must ask the panel as
// well.
bool TfrmParamEst::ParameterSignShown(int row) const { return !m_parameterSigns[row]->isHidden() && (row < 2 || !m_bimodalSigns->isHidden()); }
QString TfrmParamEst::StatisticName(int row) const { return m_statisticNames[row]->text(); }
QString TfrmParamEst::StatisticValue(int row) const { return m_statisticValues[row]->text(); }

TFrmCutLevel::TFrmCutLevel(QWidget* owner, double cutLevel) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmCutLevel"));
    setWindowTitle(QStringLiteral("Set Cut level"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Give lower cut-level:"), this);
    layout->addWidget(label);
    m_edit = new QLineEdit(this);
    label->setBuddy(m_edit);
    FilterFloatKey(m_edit);
    layout->addWidget(m_edit);
    m_bar = new QScrollBar(Qt::Horizontal, this);
    // The bar counts whole hundredths of the cut level, 0 to 100 for 0 to 1, so a single step of 5
    // moves the level by 0.05.
    m_bar->setRange(0, 100);
    m_bar->setSingleStep(5);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Closes with the class's own result codes, which the caller compares with what ExecModal
    // returns.
    connect(ok, &QPushButton::clicked, this, [this] { done(Ok); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancel); });
    // Connected before the bar gets its starting value, as the edit's text is set nowhere but in
    // this handler.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int position) { CutScrollBarChange(position); });
    // A level of 0.253 becomes 25.3, is rounded to position 25 and shows as 0.25. The bar holds
    // positions beyond its range at 0 or 100.
    m_bar->setValue(static_cast<int>(Round(cutLevel * 100)));
}

// Works one way only: moving the bar overwrites whatever was typed, while typing leaves the bar
// where it is. The edit's text is what the caller reads, so a typed level may be finer than the
// bar's hundredths.
void TFrmCutLevel::CutScrollBarChange(int position)
{
    m_edit->setText(FloatToDecimalsStr(2, position * 0.01));
}

TfrmOptions::TfrmOptions(QWidget* owner, AMxTrend& exploreTrend, MxSelPlotApp& data)
    : QWidget(owner), m_trend(exploreTrend), m_data(data)
{
    setObjectName(QStringLiteral("frmOptions"));
    auto* layout = new QVBoxLayout(this);
    auto* explore = new QGroupBox(QStringLiteral("&Explore Means and SD:"), this);
    auto* exploreLayout = new QVBoxLayout(explore);
    m_fittedCurve = AddRadioGroup(explore, exploreLayout, QStringLiteral("&Fitted curve:"),
                                  {QStringLiteral("&Normal"), QStringLiteral("&Skewed normal")});
    m_squareSum = AddRadioGroup(explore, exploreLayout, QStringLiteral("&Square sum function:"),
                                {QStringLiteral("(Obs - Pred) \u00B2"), QStringLiteral("(ln(Obs/Pred)) \u00B2")});
    layout->addWidget(explore);
    m_residualMode = AddRadioGroup(this, layout, QStringLiteral("&Estimation (residual mode):"),
                                   {QStringLiteral("&Deviance"), QStringLiteral("&Pearson")});
    layout->addStretch();

    // Type 7 checks the first button and type 8 the second; with any other type neither is
    // checked.
    CheckItem(m_fittedCurve, m_trend.GetFunctionType() - kExploreNormal);
    CheckItem(m_squareSum, m_trend.GetLnSSQ() ? 1 : 0);
    // The mode is stored as the button's number: 0 for deviance, 1 for Pearson.
    CheckItem(m_residualMode, m_data.ResidualMode);
    // The least size the options were laid out for, or what the three
    // groups need when that is more: the dialog would otherwise squeeze
    // "Fitted curve" and "Square sum function" out of sight.
    constexpr QSize kOptionsLeastSize(204, 191);
    // Taken after the groups are in the layout, since minimumSizeHint measures what the layout
    // holds. expandedTo picks the larger value for width and height separately.
    setMinimumSize(kOptionsLeastSize.expandedTo(minimumSizeHint()));
}

void TfrmOptions::Apply()
{
    // Nothing checked answers -1, and the trend then keeps the function type it had, rather than
    // being given type 6.
    if (m_fittedCurve->checkedId() >= 0)
        m_trend.SetFunctionType(m_fittedCurve->checkedId() + kExploreNormal);
    // Only the logarithmic button, number 1, switches this on; an unchecked group would switch it
    // off.
    m_trend.SetLnSSQ(m_squareSum->checkedId() == 1);
    // The test for -1 comes before the narrowing cast, which would otherwise store it as 255.
    if (m_residualMode->checkedId() >= 0)
        m_data.ResidualMode = static_cast<std::uint8_t>(m_residualMode->checkedId());
}

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Morvex Gear selectivity"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    SetFrameHelpContext(m_memo, kAboutHelpContext);
    // Each entry of the list becomes a paragraph of its own, and an empty string makes a blank
    // line. Long entries are not broken here but wrapped by the text option below.
    m_memo->setPlainText(QStringList{
        QStringLiteral(" "),
        QStringLiteral("Non-linear maximum likelihood estimation of gear selectivity probabilities "
                       "from 5 basic functions."),
        QString(),
        QStringLiteral("This programme loads a text-file created by Morvex I (workfile.txt) or "
                       "Morvex II (*.tbe) "),
        QStringLiteral("with length frequencies in rows and gear (mesh, trap or hook) sizes in columns."),
        QStringLiteral("Trabex is the gear-selectivity program of the Morvex2 suite."),
        QString(),
        QStringLiteral("Trabex of the Morvex2 suite, version 2.0"),
    }.join(QLatin1Char('\n')));
    // Every line centred, wrapped at the memo's width.
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    // Set as the document's default, so it holds for every paragraph without formatting them one
    // by one. With wrapping on, the horizontal scroll bar is not needed and is switched off next.
    m_memo->document()->setDefaultTextOption(centred);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_memo);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignCenter);
    resize(560, 280);
}

QString TfrmAbout::Text() const
{
    return m_memo->toPlainText();
}

// Hands the diagram class a function to call, so the chart code can ask for a level without
// knowing this dialog. Cancelling gives nullopt, which the caller can tell apart from an edit left
// empty; on OK the text goes back as typed, not turned into a number here.
void InstallCutLevelDialog()
{
    CatchProbDiagram::SetCutLevelDialog([](double cutLevel) -> std::optional<QString> {
        // Lives on the stack for one question; the text is copied out before the dialog is
        // destroyed.
        TFrmCutLevel dialog(nullptr, cutLevel);
        if (ExecModal(dialog) != TFrmCutLevel::Ok)
            return std::nullopt;
        return dialog.CutEdit()->text();
    });
}

}  // namespace trabex
