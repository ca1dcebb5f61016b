#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"
#include "project/LengthWeightCheck.h"
#include "project/ui/FindFrame.h"
#include "queries/DataSpooler.h"

class FindAndReplaceSpooler;
class IMxQuery;
class MxDataSourceTable;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The length-weight check of the Data table, and its estimate mode that
// fills in missing weights.  The find page with "Replace" sits on top and
// walks the records the query selects; the boxes below set the active
// query's where entries (which records, which field gets which value and
// rank), and the page follows the current record with its expected length
// and weight, the deviation and the species' coefficients.  While the
// replace walk runs, each visited record gets its own expected value.
class TfrmLengthWeightCheck : public QWidget, public IFrame, public IFindSink, public ITableSpoolerSink
{
    Q_OBJECT
public:
    // Walker: the replace walk of the find page (it outlives the page).
    TfrmLengthWeightCheck(QWidget* parent, MxDataSourceTable& data, bool estimate, FindAndReplaceSpooler& walker);
    ~TfrmLengthWeightCheck() override;

    void Apply() override {}
    // The display follows the find page's moves.
    void RecordChanged() override;
    void RecordSpooled(MxTableSpooler& spooler) override;

    // Every control change rebuilds the active query's where entries.
    void OnOverlapQueryChange();
    void chkUseExpectedClick();
    void chkDefaultRankClick();

    TfrmFind* FindPage() const { return m_find; }
    QRadioButton* LengthButton() const { return m_rbLength; }
    QRadioButton* WeightButton() const { return m_rbWeight; }
    QLineEdit* ValueEdit() const { return m_ebValue; }
    QCheckBox* UseExpectedBox() const { return m_chkUseExpected; }
    QComboBox* RankBox() const { return m_cbRank; }
    QCheckBox* DefaultRankBox() const { return m_chkDefaultRank; }
    QLabel* RecordLabel() const { return m_lblRecord; }
    QLabel* ExpectedLengthLabel() const { return m_lblExpLength; }
    QLabel* ExpectedWeightLabel() const { return m_lblExpWeight; }
    QLineEdit* ExpectedLengthEdit() const { return m_ebExpLength; }
    QLineEdit* ExpectedWeightEdit() const { return m_ebExpWeight; }
    QLineEdit* DeviationShown() const { return m_ebLengthDev; }
    // a, b, r² (index 0..2).
    QLineEdit* CoefficientEdit(int index) const { return m_coefficients[index]; }
    QCheckBox* LengthRestriction() const { return m_chkLengthRestr; }
    QCheckBox* WeightRestriction() const { return m_chkWeightRestr; }
    QCheckBox* NumberRestriction() const { return m_chkNumberRestr; }
    QCheckBox* RankRestriction() const { return m_chkRankRestr; }
    QCheckBox* SpeciesRestriction() const { return m_chkSpeciesRestr; }
    QCheckBox* DeviationBox() const { return m_chkLengthDeviation; }
    QLineEdit* DeviationEdit() const { return m_ebDeviation; }

private:
    TLengthWeightChoice Choice() const;
    IMxQuery* ActiveQuery() const;
    // The query chosen in the find page: the active query's limit shows.
    void QueryChosen();
    void ShowCoefficients();

    MxDataSourceTable& m_data;
    bool m_estimate;
    bool m_rebuilding = false;
    TfrmFind* m_find = nullptr;
    QRadioButton* m_rbLength = nullptr;
    QRadioButton* m_rbWeight = nullptr;
    QLineEdit* m_ebValue = nullptr;
    QCheckBox* m_chkUseExpected = nullptr;
    QComboBox* m_cbRank = nullptr;
    QCheckBox* m_chkDefaultRank = nullptr;
    QLabel* m_lblRecord = nullptr;
    QLabel* m_lblExpLength = nullptr;
    QLabel* m_lblExpWeight = nullptr;
    QLabel* m_lblLengthDev = nullptr;
    QLineEdit* m_ebExpLength = nullptr;
    QLineEdit* m_ebExpWeight = nullptr;
    QLineEdit* m_ebLengthDev = nullptr;
    QLineEdit* m_coefficients[3] = {};
    QCheckBox* m_chkLengthRestr = nullptr;
    QCheckBox* m_chkWeightRestr = nullptr;
    QCheckBox* m_chkNumberRestr = nullptr;
    QCheckBox* m_chkRankRestr = nullptr;
    QCheckBox* m_chkSpeciesRestr = nullptr;
    QCheckBox* m_chkLengthDeviation = nullptr;
    QLineEdit* m_ebDeviation = nullptr;
    QLabel* m_lblPercent = nullptr;
};

// The check (help 5600) or the estimate (help 5700) of the Data table in
// the property dialog with a single Close button.  What it changes for its
// run (the active query enabled, MarkRedCode off, the table's query, the
// query pages' flags) is put back however the page ends.
void ShowLengthWeightCheck(MxDBTable& table, bool estimate);
