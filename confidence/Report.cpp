/*
 * Builds the report as a list of text lines in two passes over the slots: first the arithmetic and
 * Pennington statistics, then the two bootstraps. Cell fetches and formats one value. The order of
 * the kinds in each loop must match the caption line above it, since only the tabs tie a value to
 * its column. Slots count from 1, while the list index handed to Cell counts from 0.
 */
#include "confidence/Report.h"

#include <QStringList>

#include "confidence/Estimators.h"
#include "confidence/Functions.h"
#include "confidence/PavrelEngine.h"

namespace pavrel {

namespace {

const QString kTab = QStringLiteral("\t");

// The two counts print without decimals, other kinds with two. An invalid value still yields a
// cell, so the columns after it do not shift.
QString Cell(PavrelEngine& engine, int listIndex, int estimator, int kind, bool bootstrap)
{
    const StatisticCell cell = GetGroupStatistic(engine, listIndex, estimator, kind, bootstrap);
    if (!cell.Valid)
        return QStringLiteral("?");
    const bool whole = kind == KindN || kind == KindNAboveCut;
    return FormatNumber(0, whole ? 0 : 2, cell.Value);
}

}  // namespace

QString ComposeReport(PavrelEngine& engine)
{
    SampleStore& s = engine.Sample();
    GroupStatistics& st = engine.Statistics();
    const QString c = QString::number(engine.Settings().Confidence);
    QStringList lines;
    lines << s.Header << QStringLiteral("Summary statistics:");
    lines << QStringLiteral("From ") + s.XLabel1 + QStringLiteral("  ") + kTab
                 + QString::number(s.From1) + kTab + QStringLiteral("to ") + kTab
                 + QString::number(s.Through1);
    // The second variable's limits print without decimals, so a limit of 12.3 shows as 12 although
    // the selection uses 12.3.
    lines << QStringLiteral("From ") + s.XLabel2 + QStringLiteral("  ") + kTab
                 + FormatNumber(0, 0, s.From2) + kTab + QStringLiteral("to ") + kTab
                 + FormatNumber(0, 0, s.Through2);
    lines << QString();
    // The t limits are always 95 % limits, whatever the bootstrap level.
    lines << QStringLiteral("\t\tARITHMETIC\t\t\t95% CONFIDENCE\t\tPENNINGTON\t\t\t95% CONFIDENCE");
    lines << QStringLiteral("GROUP\t\tMEAN\tSD\tSE\tN\tLOWER\tUPPER\tM\tCUT\tMEAN\tSE\tLOWER\tUPPER");
    for (int slot = 1; slot <= s.GroupCount; ++slot) {
        const int i = slot - 1;
        QString line = s.GroupNames.Get(slot) + kTab + kTab;
        for (int kind : {KindMean, KindSD, KindSE, KindN, KindLower, KindUpper})
            line += Cell(engine, i, EstimatorArithmetic, kind, false) + kTab;
        for (int kind : {KindNAboveCut, KindCut, KindMean, KindSE, KindLower, KindUpper})
            line += Cell(engine, i, EstimatorPennington, kind, false) + kTab;
        lines << line << QString();
    }
    // Together with the blank line after the last group, these leave three blank lines between the
    // tables.
    lines << QString() << QString();
    lines << kTab + kTab + QStringLiteral("ARITHMETIC BOOTSTRAP: ") + c
                 + QStringLiteral("% CONFIDENCE") + kTab + QStringLiteral("PENNINGTON BOOTSTRAP: ")
                 + c + QStringLiteral("% CONFIDENCE");
    lines << QStringLiteral("GROUP\t\tMEAN\tSE\tLOWER\tUPPER\t\tMEAN\tSE\tLOWER\tUPPER");
    for (int slot = 1; slot <= s.GroupCount; ++slot) {
        const int i = slot - 1;
        QString line = s.GroupNames.Get(slot) + kTab + kTab;
        const int kinds[] = {KindMean, KindSE, KindLower, KindUpper};
        // The flag decides, not the stored numbers: ApplyRowLimits clears only the flag, so old
        // bootstrap results may still be in the arrays.
        if (st.AritBootDone.Get(slot)) {
            for (int kind : kinds)
                line += Cell(engine, i, EstimatorArithmetic, kind, true) + kTab;
        } else {
            // Four placeholders with their tabs take the same width as four cells, which keeps the
            // Pennington block under its captions.
            line += QStringLiteral("?\t?\t?\t?\t");
        }
        line += kTab;  // between the two blocks
        if (st.PennBootDone.Get(slot)) {
            QStringList cells;
            for (int kind : kinds)
                cells << Cell(engine, i, EstimatorPennington, kind, true);
            line += cells.join(kTab);
        } else {
            line += QStringLiteral("?\t?\t?\t?\t");
        }
        lines << line << QString();
    }
    // The join puts breaks only between lines, so the last one needs its own. As each group adds
    // an empty line, a report with groups ends in two CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace pavrel
