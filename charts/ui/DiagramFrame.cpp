/*
 * Builds the page on which a diagram's titles, legend, margins and column count are edited, and
 * writes the edits back. The constructor creates the widgets, loads them from the diagram, and
 * only then connects the "use default" boxes. From there on the widgets hold the edits, and the
 * diagram stays as it was until Apply. Check and Apply both go through ReadNumbers, which throws
 * on a bad number, so Apply changes either nothing or goes on to all the fields. Margins and
 * legend positions are fractions in the diagram and percentages on the page.
 */
#include "charts/ui/DiagramFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/diagrams/DiagramNode.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/ui/KIVMemo.h"
#include "charts/ui/PageControls.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// Limits the spin box only; a larger count from the diagram is shown as 100.
constexpr int kMaxColumns = 100;

// The inverse of ReadPercent: a fraction of 0.125 gives 12.5, written with the current decimal
// separator. Both must use the same separator, or the page could not read back its own text.
QString PercentText(double fraction)
{
    return GeneralFloatText(fraction * 100, LocaleSettings::current().decimalSeparator);
}

// The fraction an edit shows in percent; false when its text is no number.
bool ReadPercent(const QLineEdit* edit, double& fraction)
{
    // Parsing goes into a local, so on failure the caller's fraction keeps its earlier value. Text
    // of 12.5 gives 0.125.
    double value = 0;
    if (!TryStrToFloatSep(edit->text().trimmed(), value, LocaleSettings::current().decimalSeparator))
        return false;
    fraction = value * 0.01;
    return true;
}

QLineEdit* PercentEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    FilterFloatKey(edit);
    return edit;
}

}  // namespace

// The page keeps a reference to the diagram, not a copy, so the diagram must outlive the page.
TfrmDiagram::TfrmDiagram(QWidget* parent, MxDiagram& diagram) : QWidget(parent), m_diagram(diagram)
{
    setObjectName(QStringLiteral("frmDiagram"));
    SetFrameHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* titleGroup = new QGroupBox(QStringLiteral("&Title:"), this);
    auto* titleLayout = new QGridLayout(titleGroup);
    m_showTitle = NamedCheckBox(titleGroup, QStringLiteral("&Visible"), "chkShowTitle");
    m_useDefTitle = NamedCheckBox(titleGroup, QStringLiteral("&Use default"), "chkUseDefTitle");
    m_title = new QComboBox(titleGroup);
    m_title->setObjectName(QStringLiteral("cbTitle"));
    m_title->setEditable(true);
    titleLayout->addWidget(m_showTitle, 0, 0);
    titleLayout->addWidget(m_useDefTitle, 0, 1);
    titleLayout->addWidget(m_title, 1, 0, 1, 3);
    titleLayout->setColumnStretch(2, 1);
    layout->addWidget(titleGroup);

    // Both subtitles share this code: index 0 or 1 picks the array slot, and the object names end
    // in 1 or 2.
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        auto* group = new QGroupBox(QStringLiteral("&Subtitle ") + n, this);
        auto* grid = new QGridLayout(group);
        m_visible[i] = NamedCheckBox(group, QStringLiteral("&Visible"), i == 0 ? "chkVisible1" : "chkVisible2");
        m_useDefault[i] = NamedCheckBox(group, QStringLiteral("&Use default"), i == 0 ? "chkUseDefault1" : "chkUseDefault2");
        m_subtitle[i] = new QLineEdit(group);
        m_subtitle[i]->setObjectName(QStringLiteral("ebSubtitle") + n);
        auto* positions = new QGroupBox(QStringLiteral("&Postion:"), group);
        positions->setObjectName(QStringLiteral("rgPosition") + n);
        auto* row = new QHBoxLayout(positions);
        m_position[i] = new QButtonGroup(positions);
        const QStringList sides{QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Left"),
                                QStringLiteral("Right")};
        for (int p = 0; p < sides.size(); ++p) {
            auto* button = new QRadioButton(sides.at(p), positions);
            // The button's id is the position value the diagram stores: 0 Up, 1 Down, 2 Left, 3
            // Right. Reordering the captions would change the meaning of stored positions.
            m_position[i]->addButton(button, p);
            row->addWidget(button);
        }
        grid->addWidget(m_visible[i], 0, 0);
        grid->addWidget(m_useDefault[i], 0, 1);
        grid->addWidget(m_subtitle[i], 1, 0, 1, 3);
        grid->addWidget(positions, 2, 0, 1, 3);
        grid->setColumnStretch(2, 1);
        layout->addWidget(group);
    }

    auto* lower = new QHBoxLayout;
    auto* marginGroup = new QGroupBox(QStringLiteral("&Margins (in %):"), this);
    auto* marginGrid = new QGridLayout(marginGroup);
    // Left, top, right, bottom: the captions, the loading loop and Apply rely on this same order.
    const char* marginNames[4] = {"ebLeftMargin", "ebTopMargin", "ebRightMargin", "ebBottomMargin"};
    const QStringList marginCaptions{QStringLiteral("&Left:"), QStringLiteral("&Top:"), QStringLiteral("&Right:"),
                                     QStringLiteral("&Bottom:")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = PercentEdit(marginGroup, marginNames[i]);
        auto* label = new QLabel(marginCaptions.at(i), marginGroup);
        // The buddy makes the caption's shortcut key move the focus to the edit.
        label->setBuddy(m_margins[i]);
        marginGrid->addWidget(label, i, 0);
        marginGrid->addWidget(m_margins[i], i, 1);
    }
    // The empty fifth row takes the spare height, which keeps the four margin rows together at the
    // top.
    marginGrid->setRowStretch(4, 1);
    lower->addWidget(marginGroup);

    auto* legendGroup = new QGroupBox(QStringLiteral("&Diagram legend:"), this);
    auto* legendGrid = new QGridLayout(legendGroup);
    m_showLegend = NamedCheckBox(legendGroup, QStringLiteral("&Visible"), "chkShowDiagramLegend");
    m_useDefLegend = NamedCheckBox(legendGroup, QStringLiteral("&Use default"), "chkUseDefDiagramLegend");
    m_legend = new KIVMemo(legendGroup);
    m_legend->setObjectName(QStringLiteral("meDiagramLegend"));
    m_legendLeft = PercentEdit(legendGroup, "ebDiagramLegendLeft");
    m_legendTop = PercentEdit(legendGroup, "ebDiagramLegendTop");
    auto* leftLabel = new QLabel(QStringLiteral("&Left (%):"), legendGroup);
    leftLabel->setBuddy(m_legendLeft);
    auto* topLabel = new QLabel(QStringLiteral("&Top (%):"), legendGroup);
    topLabel->setBuddy(m_legendTop);
    legendGrid->addWidget(m_showLegend, 0, 0);
    legendGrid->addWidget(m_useDefLegend, 0, 1, 1, 3);
    legendGrid->addWidget(m_legend, 1, 0, 1, 4);
    legendGrid->addWidget(leftLabel, 2, 0);
    legendGrid->addWidget(m_legendLeft, 2, 1);
    legendGrid->addWidget(topLabel, 2, 2);
    legendGrid->addWidget(m_legendTop, 2, 3);
    lower->addWidget(legendGroup, 1);
    layout->addLayout(lower);

    auto* columnsRow = new QHBoxLayout;
    m_useDefColumns = NamedCheckBox(this, QStringLiteral("Default diagram columns   #:"), "chkUseDefDiagramColumns");
    m_columns = NewSpinBox(this);
    m_columns->setObjectName(QStringLiteral("seNumDiagramColumns"));
    m_columns->setRange(1, kMaxColumns);
    columnsRow->addWidget(m_useDefColumns);
    columnsRow->addWidget(m_columns);
    columnsRow->addStretch();
    layout->addLayout(columnsRow);
    layout->addStretch();

    // The fields as the diagram holds them; a "Use default" box shows only
    // where there is a default.
    m_title->setEditText(diagram.GetTitle());
    m_showTitle->setChecked(diagram.GetShowTitle());
    m_useDefTitle->setVisible(!diagram.GetDefaultTitle().isEmpty());
    // Without a default text the box is hidden and also unchecked. Otherwise a stored flag would
    // lock the title with an empty text and no visible box to release it.
    m_useDefTitle->setChecked(!diagram.GetDefaultTitle().isEmpty() && diagram.GetUseDefaultTitle());
    const QString defaults[2] = {diagram.GetDefaultSubtitle1(), diagram.GetDefaultSubtitle2()};
    const QString texts[2] = {diagram.GetSubtitle1(), diagram.GetSubtitle2()};
    const bool shown[2] = {diagram.GetShowSubtitle1(), diagram.GetShowSubtitle2()};
    const bool useDefault[2] = {diagram.GetUseDefaultSubtitle1(), diagram.GetUseDefaultSubtitle2()};
    const int positions[2] = {diagram.GetSubtitle1Pos(), diagram.GetSubtitle2Pos()};
    for (int i = 0; i < 2; ++i) {
        m_subtitle[i]->setText(texts[i]);
        m_visible[i]->setChecked(shown[i]);
        m_useDefault[i]->setVisible(!defaults[i].isEmpty());
        m_useDefault[i]->setChecked(!defaults[i].isEmpty() && useDefault[i]);
        // An id outside 0 to 3 finds no button, and then no side is checked; Apply stores that
        // case as 0.
        if (QAbstractButton* button = m_position[i]->button(positions[i]))
            button->setChecked(true);
    }
    m_legend->setPlainText(diagram.GetLegendLines().join(QLatin1Char('\n')));
    m_showLegend->setChecked(diagram.GetShowLegend());
    m_useDefLegend->setVisible(!diagram.GetDefaultLegendLines().isEmpty());
    m_useDefLegend->setChecked(!diagram.GetDefaultLegendLines().isEmpty() && diagram.GetUseDefaultLegend());
    // setChecked does not emit clicked, so the handlers are called by hand to bring the fields in
    // line with their boxes. They must run after the texts and boxes are loaded, because a checked
    // box replaces the loaded text with the default.
    UseDefaultTitleClick();
    UseDefaultSubtitleClick(0);
    UseDefaultSubtitleClick(1);
    UseDefaultLegendClick();
    FillTitleSuggestions();
    const double margins[4] = {diagram.GetLeftMargin(), diagram.GetTopMargin(), diagram.GetRightMargin(),
                               diagram.GetBottomMargin()};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setText(PercentText(margins[i]));
    m_legendLeft->setText(PercentText(diagram.GetLegendPos().x()));
    m_legendTop->setText(PercentText(diagram.GetLegendPos().y()));
    m_useDefColumns->setChecked(diagram.GetUseDefaultColumns());
    // The spin box clamps to 1 through 100, so a stored 0 would show as 1. With the default box
    // checked, the next call replaces this value anyway.
    m_columns->setValue(diagram.GetColumns());
    UseDefaultColumnsClick();

    connect(m_useDefTitle, &QCheckBox::clicked, this, [this] { UseDefaultTitleClick(); });
    connect(m_useDefault[0], &QCheckBox::clicked, this, [this] { UseDefaultSubtitleClick(0); });
    connect(m_useDefault[1], &QCheckBox::clicked, this, [this] { UseDefaultSubtitleClick(1); });
    connect(m_useDefLegend, &QCheckBox::clicked, this, [this] { UseDefaultLegendClick(); });
    connect(m_useDefColumns, &QCheckBox::clicked, this, [this] { UseDefaultColumnsClick(); });
}

void TfrmDiagram::UseDefaultTitleClick()
{
    // Checking the box overwrites what was typed. Unchecking it only unlocks the field, so the
    // default text stays as a starting point for editing.
    const bool on = m_useDefTitle->isChecked();
    m_title->setEnabled(!on);
    if (on)
        m_title->setEditText(m_diagram.GetDefaultTitle());
}

void TfrmDiagram::UseDefaultSubtitleClick(int which)
{
    const bool on = m_useDefault[which]->isChecked();
    SetEditReadOnly(m_subtitle[which], on);
    m_subtitle[which]->setEnabled(!on);
    if (on)
        m_subtitle[which]->setText(which == 0 ? m_diagram.GetDefaultSubtitle1() : m_diagram.GetDefaultSubtitle2());
}

void TfrmDiagram::UseDefaultLegendClick()
{
    const bool on = m_useDefLegend->isChecked();
    m_legend->setEnabled(!on);
    if (on)
        m_legend->setPlainText(m_diagram.GetDefaultLegendLines().join(QLatin1Char('\n')));
}

void TfrmDiagram::UseDefaultColumnsClick()
{
    // The count the drawing uses, so the page never shows another one.
    const bool on = m_useDefColumns->isChecked();
    m_columns->setEnabled(!on);
    if (on)
        m_columns->setValue(MxDiagram::DefaultColumns(static_cast<int>(m_diagram.ResolvedMembers().size())));
}

void TfrmDiagram::FillTitleSuggestions()
{
    // Only the first member supplies suggestions; a diagram without members gets none.
    const auto members = m_diagram.ResolvedMembers();
    if (members.isEmpty())
        return;
    // Adding the first item to an empty combo box makes that item current and overwrites the edit
    // text. The text is therefore saved here and put back at the end.
    const QString text = m_title->currentText();
    IDiagramTarget* first = members.first().second;
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(first)) {
        // The part before the first colon: a caption "Catch: 1990" would suggest "Catch", and one
        // without a colon is taken whole.
        const QString head = node->GetCaption().section(QLatin1Char(':'), 0, 0);
        if (!head.isEmpty())
            m_title->addItem(head);
    }
    // A first member that is no IAnalysisMember gives a null pointer here, and the field ranges
    // are then skipped.
    auto* member = dynamic_cast<IAnalysisMember*>(first);
    IMxCatchAnalysis* analysis = member ? member->GetAnalysis() : nullptr;
    if (analysis && analysis->GetBuildRangeInfo())
        m_title->addItems(analysis->GetFieldRangeTexts());
    m_title->setEditText(text);
}

TfrmDiagram::Numbers TfrmDiagram::ReadNumbers() const
{
    // Every field is read and checked first: a bad margin or legend
    // position stops the apply before anything is written.  An emptied
    // margin is no margin.
    Numbers n;
    // The focus moves to the offending edit before the throw, so the user lands on the field the
    // message quotes. The lambda never returns normally, so the first bad field ends the reading.
    auto refuse = [](QLineEdit* edit) {
        edit->setFocus();
        throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(edit->text()));
    };
    // A blank margin skips the parsing and keeps the initial value from Numbers.
    for (int i = 0; i < 4; ++i)
        if (!m_margins[i]->text().trimmed().isEmpty() && !ReadPercent(m_margins[i], n.Margins[i]))
            refuse(m_margins[i]);
    // Unlike a margin, a legend position may not be left blank: empty text is refused as no
    // number. Each pair ties an edit to the member of n that receives its value.
    for (auto [edit, value] : {std::pair{m_legendLeft, &n.LegendX}, std::pair{m_legendTop, &n.LegendY}})
        if (!ReadPercent(edit, *value))
            refuse(edit);
    return n;
}

// Lets a caller validate the page without writing to the diagram. The numbers are dropped; a bad
// field shows itself by the EConvertError that ReadNumbers throws.
void TfrmDiagram::Check()
{
    ReadNumbers();
}

void TfrmDiagram::Apply()
{
    // This must stay ahead of the first setter: a throw here leaves the diagram untouched, while
    // one further down would leave it half changed.
    const Numbers n = ReadNumbers();
    const double* margins = n.Margins;
    const double legendX = n.LegendX;
    const double legendY = n.LegendY;

    MxDiagram& d = m_diagram;
    d.SetShowTitle(m_showTitle->isChecked());
    d.SetShowSubtitle1(m_visible[0]->isChecked());
    d.SetShowSubtitle2(m_visible[1]->isChecked());
    d.SetShowLegend(m_showLegend->isChecked());
    // While a "use default" box is checked its field holds the default, so that default is also
    // what gets passed as the text here.
    d.SetTitle(m_title->currentText());
    d.SetSubtitle1(m_subtitle[0]->text());
    d.SetSubtitle2(m_subtitle[1]->text());
    QStringList lines = m_legend->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty string gives one empty line, not none, so an emptied memo is turned into
    // an empty list explicitly. Text of "a", a line break and "b" gives two lines.
    if (m_legend->toPlainText().isEmpty())
        lines.clear();
    d.SetLegendLines(lines);
    d.SetUseDefaultTitle(m_useDefTitle->isChecked());
    d.SetUseDefaultSubtitle1(m_useDefault[0]->isChecked());
    d.SetUseDefaultSubtitle2(m_useDefault[1]->isChecked());
    d.SetUseDefaultLegend(m_useDefLegend->isChecked());
    // checkedId is -1 when no side is checked; max turns that into 0, which is Up.
    d.SetSubtitle1Pos(std::max(0, m_position[0]->checkedId()));
    d.SetSubtitle2Pos(std::max(0, m_position[1]->checkedId()));
    d.SetLeftMargin(margins[0]);
    d.SetTopMargin(margins[1]);
    d.SetRightMargin(margins[2]);
    d.SetBottomMargin(margins[3]);
    d.SetLegendPos(QPointF(legendX, legendY));
    d.SetUseDefaultColumns(m_useDefColumns->isChecked());
    // With the default on, SetColumns is not called, so the calculated count in the spin box is
    // not stored as the user's own.
    if (!d.GetUseDefaultColumns())
        d.SetColumns(m_columns->value());
}
