/*
 * Lets the user pick a report variable and, for the other table axes, a class or total, and writes
 * the choice into a series id owned by the caller. The constructor builds one candidate id per
 * variable, in step with the entries of the variable list, so a list position finds its candidate.
 * Each change of variable rebuilds up to two class lists, and Apply reads the candidate and those
 * lists back into the id. The two functions at the end run the page in a property dialog, for an
 * existing id or a new one.
 */
#include "charts/ui/SeriesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "charts/table/AnalysisServices.h"
#include "charts/table/GroupTable.h"
#include "charts/series/SeriesDialogRules.h"
#include "charts/series/SeriesId.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/ui/PropertyDialog.h"

// The page holds the id by reference and the analysis by pointer, so both must outlive it; the
// choices are copied. The id is only read here and stays unchanged until Apply.
TfrmSeriesDlg::TfrmSeriesDlg(QWidget* parent, IMxCatchAnalysis* analysis, MxSeriesId& id, const Choices& choices)
    : QWidget(parent), m_analysis(analysis), m_id(id), m_choices(choices)
{
    setObjectName(QStringLiteral("frmSeriesDlg"));
    SetFrameHelpContext(this, kHelpContext);
    auto* layout = new QGridLayout(this);
    m_variable = new QComboBox(this);
    m_variable->setObjectName(QStringLiteral("cbVar"));
    auto* variableLabel = new QLabel(QStringLiteral("Variable:"), this);
    variableLabel->setBuddy(m_variable);
    layout->addWidget(variableLabel, 0, 0);
    layout->addWidget(m_variable, 0, 1);
    for (int i = 0; i < 2; ++i) {
        m_index[i] = new QComboBox(this);
        m_index[i]->setObjectName(QStringLiteral("cbIndex%1").arg(i + 1));
        m_indexLabel[i] = new QLabel(this);
        m_indexLabel[i]->setObjectName(QStringLiteral("lblIndex%1").arg(i + 1));
        layout->addWidget(m_indexLabel[i], i + 1, 0);
        layout->addWidget(m_index[i], i + 1, 1);
    }
    m_includeVarName = new QCheckBox(QStringLiteral("Include &variable name in series legend"), this);
    m_includeVarName->setObjectName(QStringLiteral("chkIncludeVarName"));
    layout->addWidget(m_includeVarName, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);

    m_includeVarName->setChecked(id.GetIncludeVarName());
    // One candidate per variable of the variable axes, no axis and node id
    // twice.
    int selected = 0;
    for (int axis : SeriesVariableAxes(choices.PlotType, choices.XDim, choices.YDim, choices.PlotAxis)) {
        // Without an analysis no candidate is made, the list stays empty and Apply raises its
        // error.
        IMxAxisInfo* info = analysis ? analysis->GetAxis(axis) : nullptr;
        for (int v = 0; info && v < info->GetVariableCount(); ++v) {
            IMxReportVariable* variable = info->GetVariable(v);
            const int nodeId = variable->GetNodeId();
            const bool listed = std::any_of(m_candidates.begin(), m_candidates.end(), [&](const auto& c) {
                return c->GetVarAxis() == axis && c->GetVarNodeId() == nodeId;
            });
            if (listed)
                continue;
            // Taken before the candidate is appended, so the size is its future position: with two
            // candidates listed, the third gets 2. If the id's variable is not found, the first
            // entry stays selected.
            if (axis == id.GetVarAxis() && nodeId == id.GetVarNodeId())
                selected = static_cast<int>(m_candidates.size());
            m_candidates.push_back(MxSeriesId::Create(
                analysis, {.VarAxis = axis, .VarNodeId = nodeId, .Column = -1, .Row = -1, .Page = -1}));
            m_variable->addItem(info->GetCaption() + QStringLiteral(" : ") + variable->GetCaption());
        }
    }
    if (!m_candidates.empty())
        m_variable->setCurrentIndex(selected);
    // Must come before the loop below, which needs the filled class lists and their axes.
    VariableChosen();
    for (int i = 0; i < 2; ++i) {
        if (m_indexAxis[i] < 0)
            continue;
        // Looked up by stored group number, not by position; a group that is no longer listed
        // falls back to the first entry, "Total".
        const int at = m_index[i]->findData(id.GetGroupIndex(m_indexAxis[i]));
        m_index[i]->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Connected last, because filling the list already changes its current index and would run the
    // handler on half-built candidates.
    connect(m_variable, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { VariableChosen(); }); });
}

TfrmSeriesDlg::~TfrmSeriesDlg() = default;

const MxSeriesId* TfrmSeriesDlg::ChosenCandidate() const
{
    const int index = m_variable->currentIndex();
    return index >= 0 && index < static_cast<int>(m_candidates.size()) ? m_candidates[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

void TfrmSeriesDlg::VariableChosen()
{
    // An axis of -1 matches none of the axes 0 to 2 in Apply, so a hidden list adds nothing to the
    // id.
    for (int i = 0; i < 2; ++i) {
        m_index[i]->clear();
        m_index[i]->hide();
        m_indexLabel[i]->hide();
        m_indexAxis[i] = -1;
    }
    const MxSeriesId* chosen = ChosenCandidate();
    bool anyClasses = false;
    if (chosen) {
        const QList<int> axes = SeriesIndexAxes(m_choices.PlotType, m_choices.XDim, m_choices.YDim,
                                                m_choices.PlotAxis, chosen->GetVarAxis());
        const MxGroupTable* table = m_analysis ? m_analysis->GetGroupTable() : nullptr;
        for (int i = 0; i < 2 && i < axes.size(); ++i) {
            const int axis = axes.at(i);
            // Needs no null check on the analysis: a chosen candidate exists only if the analysis
            // supplied its variable.
            IMxAxisInfo* info = m_analysis->GetAxis(axis);
            const int classes = table ? table->GroupCount(axis) : 0;
            m_indexAxis[i] = axis;
            m_index[i]->addItem(QStringLiteral("Total"), SeriesGroup::Total);
            if (m_choices.AllowAllExceptTotal && classes > 0)
                m_index[i]->addItem(QStringLiteral("All except total"), SeriesGroup::AllExceptTotal);
            // The entry's data is the class number. With "All except total" offered and two
            // classes, class 1 stands at position 3, so readers must use the data.
            for (int c = 0; c < classes; ++c) {
                const QString key = table->Axis(axis).Key(c);
                m_index[i]->addItem(info ? info->GroupLabel(key) : key, c);
            }
            m_index[i]->setCurrentIndex(0);
            m_index[i]->show();
            m_indexLabel[i]->setText(info ? info->GetCaption() : QString());
            m_indexLabel[i]->show();
            anyClasses = anyClasses || classes > 0;
        }
    }
    m_includeVarName->setEnabled(anyClasses);
}

void TfrmSeriesDlg::Apply()
{
    // Checked before the first write, so a failed Apply leaves the id as it was.
    const MxSeriesId* chosen = ChosenCandidate();
    if (!chosen)
        throw MxException(QStringLiteral("There is no variable to choose for this series."));
    m_id.SetVarAxis(chosen->GetVarAxis());
    m_id.SetVarNodeId(chosen->GetVarNodeId());
    // Every axis is written, so no group of an earlier choice survives. With the variable on axis
    // 2 and one list, for axis 0, set to class 3, the groups become 3, Total, Total.
    for (int axis = 0; axis < 3; ++axis) {
        int group = chosen->GetVarAxis() == 2 ? SeriesGroup::Total : SeriesGroup::NotChosen;
        for (int i = 0; i < 2; ++i)
            if (m_indexAxis[i] == axis)
                group = m_index[i]->currentData().toInt();
        m_id.SetGroupIndex(axis, group);
    }
    // A disabled box, meaning no listed axis has classes, stores true whatever its tick shows.
    m_id.SetIncludeVarName(m_includeVarName->isEnabled() ? m_includeVarName->isChecked() : true);
}

bool EditSeriesIdDialog(QWidget* owner, IMxCatchAnalysis* analysis, MxSeriesId& id,
                        const TfrmSeriesDlg::Choices& choices, const QString& captionPrefix)
{
    auto* page = new TfrmSeriesDlg(nullptr, analysis, id, choices);
    return ShowProperties(owner, true, page, captionPrefix + QStringLiteral(" series"), false, false);
}

std::unique_ptr<MxSeriesId> NewSeriesIdDialog(QWidget* owner, IMxCatchAnalysis* analysis,
                                              const TfrmSeriesDlg::Choices& choices, const QString& captionPrefix)
{
    // Starts from an id made without XML; on cancel the local pointer frees it.
    std::unique_ptr<MxSeriesId> id = MxSeriesId::CreateFromXml(analysis, nullptr);
    if (!EditSeriesIdDialog(owner, analysis, *id, choices, captionPrefix))
        return nullptr;
    return id;
}
