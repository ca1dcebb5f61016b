/*
 * Sets up a small project and reads its effort summary back as plain numbers and texts that a test
 * can compare in one step. The fixture's constructor opens the project first, then fetches the
 * Data table and the summary from it, and fills Gear before Data. AppendDates adds further rows,
 * while Period, Sums, Marks and Ranges only read the periods the summary holds at the time of the
 * call.
 */
#pragma once

// The fixture of the effort-summary tests: a new project with dates read
// as dd.MM.yyyy, the Gear table GN:10 and GN:20, and seven Data records in
// three days (default effort definitions: absolute effort 1 once per
// sample).
//
//   Rec  Date        Station  Gear  Mesh  Species  Number  Length  Weight
//   1    03.05.2021  1        GN    10    5        1       120     20
//   2    03.05.2021  1        GN    10    5        2       0       30
//   3    03.05.2021  2        GN    10    7        1       80      10
//   4    03.05.2021  1        GN    20    5        1       130     25
//   5    04.05.2021  1        GN    10    0        0       0       0
//   6    05.05.2021  1        GN    10    5        1       110     15
//   7    05.05.2021  1        GN    20    5        1       100     12

#include "core/base/LocaleSettings.h"
#include "project/LayoutTablePeriodsAndEffortProvider.h"
#include "project/PeriodsAndEffortSummary.h"
#include "tests/project/QueryTestSupport.h"

inline LocaleSettings DottedDateLocale()
{
    LocaleSettings settings;
    // Day first matters: 03.05.2021 to 05.05.2021 are then three consecutive days in May, where a
    // month-first reading would put them a month apart.
    settings.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    settings.dateSeparator = QLatin1Char('.');
    return settings;
}

inline const QStringList& EffortRecordFields()
{
    // The order of these captions is the order of the cells in each row appended below, so a
    // change here needs the same change in the constructor and in AppendDates. Being static, the
    // list outlives the call and can be returned by reference.
    static const QStringList fields = {"Date",    "Station", "Gear",   "Mesh",  "Species",
                                       "Number", "Length",  "Weight"};
    return fields;
}

class EffortSummaryFixture
{
public:
    // Without records the Data table stays as the new project made it, but both gear rows are
    // still there, ready for AppendDates.
    explicit EffortSummaryFixture(bool withRecords = true)
    {
        f.NewProject();
        data = f.Table("Data");
        summary = f.Db()->EffortSummary();
        AppendRecords(*f.Table("Gear"), {"Gear Id", "Mesh Id"}, {{"GN", "10"}, {"GN", "20"}});
        if (withRecords)
            AppendRecords(*data, EffortRecordFields(),
                          {{"03.05.2021", "1", "GN", "10", "5", "1", "120", "20"},
                           {"03.05.2021", "1", "GN", "10", "5", "2", "0", "30"},
                           {"03.05.2021", "2", "GN", "10", "7", "1", "80", "10"},
                           {"03.05.2021", "1", "GN", "20", "5", "1", "130", "25"},
                           {"04.05.2021", "1", "GN", "10", "0", "0", "0", "0"},
                           {"05.05.2021", "1", "GN", "10", "5", "1", "110", "15"},
                           {"05.05.2021", "1", "GN", "20", "5", "1", "100", "12"}});
    }

    // Records of one gear code on the given dates (Station 1, Species 5).
    void AppendDates(const QStringList& dates, const QString& gear = "GN", const QString& mesh = "10")
    {
        // Rows keep the order of the dates given; nothing is sorted, and a date named twice gives
        // two records.
        QList<QStringList> rows;
        for (const QString& date : dates)
            rows.append({date, "1", gear, mesh, "5", "1", "100", "10"});
        AppendRecords(*data, EffortRecordFields(), rows);
    }

    MxPeriodsAndEffortSummaryPeriod& Period(int index) const
    {
        return *summary->GetPeriods().at(static_cast<size_t>(index));
    }
    // Sum Sum of every gear code of every period: [[GN:10, GN:20], ...].
    std::vector<std::vector<double>> Sums(int sum) const
    {
        // A period without entries still adds an empty inner list, so the outer index always
        // matches the period's index.
        std::vector<std::vector<double>> sums;
        for (const auto& period : summary->GetPeriods()) {
            sums.emplace_back();
            for (const auto& entry : period->Entries)
                sums.back().push_back(entry.Sums[static_cast<size_t>(sum)]);
        }
        return sums;
    }
    std::vector<std::vector<int>> Marks() const
    {
        std::vector<std::vector<int>> marks;
        for (const auto& period : summary->GetPeriods()) {
            marks.emplace_back();
            for (const auto& entry : period->Entries)
                marks.back().push_back(entry.Mark);
        }
        return marks;
    }
    QStringList Ranges() const
    {
        // A period with FirstRecNo 1 and LastRecNo 4 gives "1 - 4".
        QStringList ranges;
        for (const auto& period : summary->GetPeriods())
            ranges << QString::number(period->FirstRecNo) + " - " + QString::number(period->LastRecNo);
        return ranges;
    }

    // Members are built in this order and destroyed in reverse, so the locale is pinned before the
    // project exists and until after it is gone.
    ScopedLocaleSettings pin{DottedDateLocale()};
    ProjectFixture f;
    ScopedWalkRecorder walks;
    MxDBTable* data = nullptr;
    MxPeriodsAndEffortSummary* summary = nullptr;
};
