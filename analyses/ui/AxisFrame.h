#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "analyses/AxisPageRules.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/ActionTarget.h"
#include "core/nodes/VisibleNode.h"
#include "core/text/UserInterval.h"

class MxAxisInfo;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class TfrmAxis;

// The editor of one user interval in its "User interval" dialog: label,
// from and to.  Enter in the label or from edit moves on to the next edit.
class TfrmUserIntervalFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    // The interval is not owned.
    TfrmUserIntervalFrame(QWidget* parent, MxUserInterval& interval);
    void Apply() override;

    QLineEdit* LabelEdit() const { return m_label; }
    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MxUserInterval& m_interval;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
};

// The interval list's popup commands (Delete, Edit, Add) go to the page
// through this target.
class TAxisPageTarget : public TActionTargetBase
{
    Q_OBJECT
public:
    explicit TAxisPageTarget(TfrmAxis* page);
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;

private:
    TfrmAxis* m_page;
};

// The "Group and interval" page of a report axis: the grouping field, the
// date or time grouping, the intervals (fixed, user-defined) and the
// display options.  What it enables and checks is AxisPageControls.
// Opening it may change the axis: a grouping field outside the Data table
// becomes "NA", and empty intervals switch logarithmic intervals off.
class TfrmAxis : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8020;

    TfrmAxis(QWidget* parent, MxAxisInfo& axis);
    ~TfrmAxis() override;

    // Refuse a fixed step below 1, and a power of ten that is no integer,
    // before anything is written.
    void Check() override;
    void Apply() override;

    // The interval list's commands.
    TActionTarget* Target() const { return m_target; }
    bool CanEditRow() const;
    void DeleteRow();
    void EditRow();
    void AddRow();
    // Shows the interval in the "User interval" dialog; on OK row Row of
    // the list shows it (a new row when Row is the row count).
    bool EditUserInterval(MxUserInterval& interval, int row);
    void ShowPopup(const QPoint& globalPoint);
    QTreeWidget* IntervalList() const { return m_list; }
    const KIVFont& FontCopy() const { return m_font; }

private:
    struct Steps
    {
        MxIntervalKind Kind;
        int FixedInterval;
        int Power;
    };
    Steps CheckedSteps() const;
    void FieldChosen();
    void Refresh();
    void ChooseFont();
    void ShowRow(int row, const MxUserInterval& interval);
    bool DatesShown() const;

    MxAxisInfo& m_axis;
    TAxisPageTarget* m_target = nullptr;
    KIVFont m_font;
    std::vector<std::unique_ptr<MxUserInterval>> m_intervals;
    MxAxisFieldInfo m_field;
    bool m_loading = true;
    QComboBox* m_fieldGroup = nullptr;
    QLabel* m_dateLabel = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_timeFormat = nullptr;
    QCheckBox* m_excludeUnknown = nullptr;
    QCheckBox* m_condensed = nullptr;
    QGroupBox* m_interval = nullptr;
    QRadioButton* m_none = nullptr;
    QRadioButton* m_fixed = nullptr;
    QLineEdit* m_fixedInterval = nullptr;
    QLabel* m_resolution = nullptr;
    QLineEdit* m_step10 = nullptr;
    QCheckBox* m_emptyIntervals = nullptr;
    QCheckBox* m_logBins = nullptr;
    QGroupBox* m_logTransform = nullptr;
    QRadioButton* m_logE = nullptr;
    QRadioButton* m_log10 = nullptr;
    QGroupBox* m_listBy = nullptr;
    QRadioButton* m_lowerLimit = nullptr;
    QRadioButton* m_range = nullptr;
    QRadioButton* m_user = nullptr;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_makeRestGroup = nullptr;
    QCheckBox* m_showCode = nullptr;
};
