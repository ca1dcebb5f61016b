#pragma once

#include <QStringList>

#include "charts/table/AnalysisServices.h"
#include "charts/table/GroupTable.h"
#include "core/text/TextSpooler.h"

// Reads the tab-separated file of an "External dataset" variable (kind 35)
// into the variable's cells of a summary table.  The file is named by the
// label of the report variable, and its layout follows the axis that shows
// the variable:
//
//   rows axis     line 1 ignored; then a column key and its value(s)
//   columns axis  line 1 ignored; then a row key and its value(s)
//   pages axis    line 1: a blank, then one column key per field; then a
//                 row key and one value per column key
//
// Keys of an axis that groups by date are converted to its group keys (a
// month name to the month number on a monthly axis, else a date to its day
// number); a key the table does not have yet adds the group.  Every value
// is written to page 0 and summed into the totals.
class MxDatasetSpooler : public MxTextSpooler
{
public:
    // Opens the file (raises the tokenizer's error for a missing one).
    // Without AddDateSums the cells are set but the date sums are left as
    // an earlier load of the same fill made them.
    MxDatasetSpooler(MxGroupTable& table, IMxReportVariable& variable, bool addDateSums = true);

    bool HandleToken() override;

    const QStringList& ColumnKeys() const { return m_columnKeys; }
    const QStringList& RowKeys() const { return m_rowKeys; }

private:
    // The key as the table keeps it, for the analysis axis it belongs to.
    QString ConvertKey(const QString& key, int analysisAxis) const;
    // The group of a key on a table axis, added when new; -1 for an empty
    // key (the total).
    int GroupOf(int tableAxis, const QString& key);
    void StoreKey(QStringList& keys, int index, const QString& key);
    QString KeyAt(const QStringList& keys, int index) const;
    void AddDateSums(int col, int row, const QString& columnKey, const QString& rowKey);
    bool GroupsByDate(int analysisAxis) const;
    bool IsAccepted(int analysisAxis, int group) const;

    MxGroupTable& m_table;
    IMxReportVariable& m_variable;
    IMxCatchAnalysis* m_analysis = nullptr;
    MxVarId m_varId;
    int m_axis = 0;
    bool m_addDateSums;
    QStringList m_columnKeys;
    QStringList m_rowKeys;
};

// The external data set of one report variable: what its IMxVarLink hands
// to the summary table.  Each load reads the whole file again (the table
// recalculates more than once per fill); the date sums, which no
// recalculation clears, are added by the first load of each fill only.
class MxExternalDataSet : public IMxExternalDataSet
{
public:
    explicit MxExternalDataSet(IMxReportVariable& variable) : m_variable(variable) {}

    // Shows " Loading external data...", reads the file and then shows
    // " Calculating variables..." on the analysis' status line.  Errors
    // (a missing file, "Invalid format") pass to the caller.
    void LoadExternalData(MxGroupTable& table) override;

private:
    IMxReportVariable& m_variable;
    quint64 m_dateSumsFill = 0;  // the fill the date sums were added to
};
