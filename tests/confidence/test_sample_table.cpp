// Reading a sample table, the row limits and the work-array loader.
#include <cmath>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "confidence/Estimators.h"
#include "confidence/Frequencies.h"
#include "confidence/PavrelEngine.h"
#include "confidence/SampleTable.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "tests/confidence/PavrelTestSupport.h"

using namespace pavrel;
using pavrel::test::TraceRecorder;

namespace {

// The table as Morvex2 puts it on the clipboard, with an empty first row.
QString Fixture(const QString& depth = QStringLiteral("50"),
                const QString& cod = QStringLiteral("1.2"),
                const QString& haddock = QStringLiteral("2.5"),
                const QString& missing = QString())
{
    return QStringLiteral("\r\nSpecies\tKg/hour\r\nStation\tDepth\tCod\tHaddock\r\n"
                          "1\t%1\t0\t%3\r\n2\t75\t%2\t%4\r\n3\t120\t4\t3\r\n")
        .arg(depth, cod, haddock, missing);
}

QString Load(PavrelEngine& engine, const QString& text)
{
    QString loaded;
    LoadSampleTable(engine, loaded, true, text);
    return loaded;
}

double Stat(PavrelEngine& engine, int slot, int kind, int estimator = EstimatorArithmetic)
{
    return GetGroupStatistic(engine, slot - 1, estimator, kind, false).Value;
}

}  // namespace

TEST(PavrelSampleTable, ReadsTheClipboardTable)
{
    PavrelEngine engine;
    TraceRecorder trace(engine);
    test::RecordingView view;
    engine.SetView(&view);
    const QString loaded = Load(engine, Fixture());

    EXPECT_EQ(loaded, QStringLiteral("\r\nSpecies\tKg/hour\r\nStation\tDepth\tCod\tHaddock\r\n"
                                     "1\t50\t0\t2.5\r\n2\t75\t1.2\t\r\n3\t120\t4\t3"));
    EXPECT_EQ(engine.Sample().Header, QString());
    EXPECT_EQ(engine.Sample().GroupLabel, QStringLiteral("Species"));
    EXPECT_EQ(engine.Sample().GroupUnit, QStringLiteral("Kg/hour"));
    EXPECT_EQ(engine.Settings().PendingYLabelCode, QStringLiteral("X"));
    EXPECT_EQ(engine.Sample().XLabel1, QStringLiteral("Station"));
    EXPECT_EQ(engine.Sample().XLabel2, QStringLiteral("Depth"));
    EXPECT_EQ(engine.Sample().RowCount, 3);
    EXPECT_EQ(engine.Sample().GroupCount, 2);  // Haddock has 2 values: no "Total"
    EXPECT_FALSE(engine.Sample().ConstantN);
    EXPECT_EQ(engine.Sample().GroupNames.Get(1), QStringLiteral("Cod"));
    EXPECT_EQ(engine.Sample().GroupNames.Get(2), QStringLiteral("Haddock"));
    EXPECT_EQ(engine.Sample().From1, 1);
    EXPECT_EQ(engine.Sample().Through1, 3);
    EXPECT_EQ(engine.Sample().From2, 50.0f);
    EXPECT_EQ(engine.Sample().Through2, 120.0f);
    EXPECT_EQ(engine.Sample().Inside2Max, 120.0f);
    EXPECT_EQ(GetRowOfValue(engine.Sample(), 2, 1), 2);  // Haddock's second value is unit 3's
    EXPECT_EQ(view.rebuilt, 1);

    // R: x <- c(0, 1.2, 4); mean(x), sd(x), sd(x)/sqrt(3); limits with the
    // table's t(2) = 4.3f.
    EXPECT_EQ(engine.Statistics().N.Get(1), 3);
    EXPECT_NEAR(Stat(engine, 1, KindMean), 1.733333, 1e-6);
    EXPECT_NEAR(Stat(engine, 1, KindSD), 2.052641, 1e-6);
    EXPECT_NEAR(Stat(engine, 1, KindSE), 1.185093, 1e-6);
    EXPECT_NEAR(Stat(engine, 1, KindLower), -3.362565, 1e-6);
    EXPECT_NEAR(Stat(engine, 1, KindUpper), 6.829232, 1e-6);
    // Haddock: mean 2.75, SE 0.25, t(1) = 12.71f.
    EXPECT_EQ(engine.Statistics().N.Get(2), 2);
    EXPECT_NEAR(Stat(engine, 2, KindMean), 2.75, 1e-12);
    EXPECT_NEAR(Stat(engine, 2, KindSE), 0.25, 1e-12);
    EXPECT_NEAR(Stat(engine, 2, KindLower), -0.4275, 1e-6);
    EXPECT_NEAR(Stat(engine, 2, KindUpper), 5.9275, 1e-6);

    EXPECT_TRUE(trace.contains(QStringLiteral("COLUMN 1 = Station")));
    EXPECT_TRUE(trace.contains(QStringLiteral("COLUMN 2 = Depth")));
    EXPECT_TRUE(trace.contains(QStringLiteral("LABEL 2: Haddock          N = 2")));
    EXPECT_TRUE(trace.contains(QStringLiteral("Constant N = False # Var = 2")));

    // Filling the empty cell completes the table: a "Total" of the per-unit
    // sums 0 + 2.5, 1.2 + 5 and 4 + 3 (hand-worked).
    Load(engine, Fixture(QStringLiteral("50"), QStringLiteral("1.2"), QStringLiteral("2.5"),
                        QStringLiteral("5")));
    EXPECT_TRUE(engine.Sample().ConstantN);
    ASSERT_EQ(engine.Sample().GroupCount, 3);
    EXPECT_EQ(engine.Sample().GroupNames.Get(3), QStringLiteral("Total"));
    EXPECT_EQ(engine.Statistics().N.Get(3), 3);
    EXPECT_NEAR(engine.Statistics().Mean.Get(3), (2.5 + 6.2 + 7) / 3, 1e-12);
    EXPECT_EQ(engine.Sample().GroupMin.Get(3), 2.5);
    EXPECT_EQ(engine.Sample().GroupMax.Get(3), 7.0);
    EXPECT_EQ(GetRowOfValue(engine.Sample(), 3, 2), 2);
}

TEST(PavrelSampleTable, CommaDecimalsOfATabSeparatedTable)
{
    // Morvex2 writes numbers with the locale's separator: "50,5" is one
    // cell in a TAB-separated table, whatever the locale of the reader.
    PavrelEngine expected;
    Load(expected, Fixture(QStringLiteral("50.5"), QStringLiteral("1.2"), QStringLiteral("2.5")));
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin(QString::fromLatin1(locale));
        PavrelEngine engine;
        Load(engine,
             Fixture(QStringLiteral("50,5"), QStringLiteral("1,2"), QStringLiteral("2,5")));
        ASSERT_EQ(engine.Sample().RowCount, expected.Sample().RowCount);
        ASSERT_EQ(engine.Sample().GroupCount, expected.Sample().GroupCount);
        EXPECT_EQ(engine.Sample().From2, 50.5f);
        for (int slot = 0; slot <= expected.Sample().GroupCount; ++slot) {
            ASSERT_EQ(engine.Sample().NRead.Get(slot), expected.Sample().NRead.Get(slot)) << slot;
            for (int v = 0; v < expected.Sample().NRead.Get(slot); ++v)
                EXPECT_EQ(engine.Sample().Values.Get(v, slot),
                          expected.Sample().Values.Get(v, slot))
                    << slot;
            EXPECT_EQ(engine.Statistics().Mean.Get(slot), expected.Statistics().Mean.Get(slot));
            EXPECT_EQ(engine.Statistics().PennSE.Get(slot),
                      expected.Statistics().PennSE.Get(slot));
        }
    }

    // Without any TAB the text is split at commas too, as before.
    PavrelEngine engine;
    Load(engine, QStringLiteral("H\nSpecies,Kg\nStation,Depth,A\n1,5,2,5\n2,6\n"));
    EXPECT_EQ(engine.Sample().GroupCount, 1);
    EXPECT_EQ(engine.Statistics().N.Get(1), 1);
    EXPECT_EQ(engine.Statistics().Mean.Get(1), 2.0);
}

TEST(PavrelSampleTable, CellsCaptionsAndTotal)
{
    PavrelEngine engine;
    // Stations are rounded half to even after the limits compare the
    // unrounded values; an unparsable first cell drops the row; "n/a" is a
    // missing value; quotes and CR vanish; " Total " is no group and its
    // column plays no part in the appended total; B's first value is in the
    // second unit and is still its smallest.
    const QString loaded =
        Load(engine, QStringLiteral("H\r\nL\r\nStation\tDepth\tA\tB\t Total \r\n"
                                   "2.5\t10\t1\t\"n/a\"\t1\r\n"
                                   "x\t20\t50\t50\t100\r\n"
                                   "3.5\t30\t'3'\t7\t10\r\n"
                                   "4\t40\t4\t9\t13\r\n"));
    EXPECT_FALSE(loaded.contains(QLatin1Char('"')));
    EXPECT_FALSE(loaded.contains(QLatin1Char('\'')));
    ASSERT_EQ(engine.Sample().RowCount, 3);
    EXPECT_EQ(engine.Sample().RowVar1.Get(0), 2);
    EXPECT_EQ(engine.Sample().RowVar1.Get(1), 4);
    EXPECT_EQ(engine.Sample().From1, 2);
    EXPECT_EQ(engine.Sample().Through1, 4);
    EXPECT_EQ(engine.Sample().GroupCount, 2);  // B misses a value: no total
    EXPECT_EQ(engine.Statistics().N.Get(1), 3);
    EXPECT_EQ(engine.Statistics().Mean.Get(1), (1 + 3 + 4) / 3.0);
    EXPECT_EQ(engine.Statistics().N.Get(2), 2);
    EXPECT_EQ(engine.Sample().GroupMin.Get(2), 7.0);
    EXPECT_EQ(engine.Sample().GroupMax.Get(2), 9.0);
    EXPECT_EQ(engine.Sample().GroupUnit, QString());

    Load(engine, QStringLiteral("H\r\nL\tU\r\nStation\tDepth\tA\tB\t Total \r\n"
                               "1\t10\t1\t2\t99\r\n2\t20\t3\t4\t99\r\n"));
    ASSERT_EQ(engine.Sample().GroupCount, 3);
    EXPECT_EQ(engine.Sample().GroupNames.Get(3), QStringLiteral("Total"));
    EXPECT_EQ(engine.Sample().Values.Get(0, 3), 3.0);
    EXPECT_EQ(engine.Sample().Values.Get(1, 3), 7.0);
}

TEST(PavrelSampleTable, DepthIsKeptBySampleUnit)
{
    // Unit 2 has no depth.  Stored packed, unit 2 would take unit 3's depth
    // 120 and unit 3 none, so the limits 100..120 would keep Cod 2.
    PavrelEngine engine;
    Load(engine, QStringLiteral("H\r\nSpecies\tKg\r\nStation\tDepth\tCod\r\n"
                               "1\t50\t1\r\n2\t\t2\r\n3\t120\t3\r\n"));
    ASSERT_EQ(engine.Sample().GroupCount, 2);
    EXPECT_EQ(engine.Statistics().N.Get(0), 2);  // slot 0 keeps the depths read

    engine.Statistics().Cut.Put(1, 0.5);
    engine.Statistics().AritBootDone.Put(1, true);
    ApplyRowLimits(engine, 1, 3, 100, 120);
    EXPECT_EQ(engine.Statistics().N.Get(1), 1);
    EXPECT_EQ(engine.Statistics().Mean.Get(1), 3.0);
    EXPECT_EQ(engine.Statistics().Cut.Get(1), 1e-10);
    EXPECT_FALSE(engine.Statistics().AritBootDone.Get(1));
    EXPECT_EQ(engine.Sample().Inside1Min, 3);
    EXPECT_EQ(engine.Sample().Inside2Min, 120.0f);

    // Limits as read (or wider) keep the unit without a depth.
    const SampleStore& sample = engine.Sample();
    ApplyRowLimits(engine, sample.From1, sample.Through1, sample.ReadFrom2, sample.ReadThrough2);
    EXPECT_EQ(engine.Statistics().N.Get(1), 3);
    EXPECT_EQ(engine.Statistics().Mean.Get(1), 2.0);
    ApplyRowLimits(engine, 0, 10, 0, 1000);
    EXPECT_EQ(engine.Statistics().N.Get(1), 3);
    ApplyRowLimits(engine, 2, 10, 0, 1000);  // a station limit still applies
    EXPECT_EQ(engine.Statistics().N.Get(1), 2);

    // Classing Cod by depth leaves out the value without a depth.
    ApplyRowLimits(engine, 1, 3, 0, 1000);
    engine.Settings().SelectedGroup = 1;
    PhysicalDistribution(engine, 4, 1);
    ASSERT_EQ(engine.Work().Work1.Count(), 2);
    EXPECT_EQ(engine.Work().Work1.Get(0), 50.0);
    EXPECT_EQ(engine.Work().Work2.Get(0), 1.0);
    EXPECT_EQ(engine.Work().Work2.Get(1), 3.0);

    // The loader of the views: values, first and second row variables.
    FloatGrowArray work(0);
    LoadTempArray(engine, 1, work, false);
    EXPECT_EQ(work.Count(), 3);
    LoadTempArray(engine, 1, work, true);
    EXPECT_EQ(work.Get(2), 3.0);
    LoadTempArray(engine, 0, work, false);
    EXPECT_TRUE(std::isnan(work.Get(1)));
}

TEST(PavrelSampleTable, TooManyGroupsAreRefused)
{
    auto table = [](int groups, bool missing) {
        QString text = QStringLiteral("H\r\nL\r\nStation\tDepth");
        for (int g = 1; g <= groups; ++g)
            text += QStringLiteral("\tG%1").arg(g);
        for (int unit = 1; unit <= 2; ++unit) {
            text += QStringLiteral("\r\n%1\t10").arg(unit);
            for (int g = 1; g <= groups; ++g)
                text += (missing && unit == 2 && g == 1) ? QStringLiteral("\t")
                                                          : QStringLiteral("\t1");
        }
        return text;
    };
    struct Case
    {
        int groups;
        bool missing;
        int counted;  // 0: loads
    };
    // At most 253 groups, the appended "Total" included.
    const Case cases[] = {{254, true, 254}, {253, false, 254}, {253, true, 0}, {252, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        PavrelEngine engine;
        Load(engine, test::SampleTableText({{1, 2}}));
        try {
            Load(engine, table(c.groups, c.missing));
            EXPECT_EQ(c.counted, 0);
            EXPECT_EQ(engine.Sample().GroupCount, c.missing ? c.groups : c.groups + 1);
        } catch (const MxException& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("The table has too many groups (%1); at most 253 groups, "
                                     "the Total included, can be read.")
                          .arg(c.counted));
            EXPECT_EQ(engine.Sample().GroupCount, 0);
            EXPECT_EQ(engine.Sample().RowCount, 0);
            EXPECT_EQ(engine.Sample().NRead.Count(), 0);
        }
    }
}

TEST(PavrelSampleTable, FilesWithoutObservationsOrUnreadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("headers.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Survey\r\nSpecies\tKg/hour\r\nStation\tDepth\tCod\r\n");
    file.close();

    PavrelEngine engine;
    TraceRecorder trace(engine);
    engine.Sample().FileName = path;
    QString loaded;
    LoadSampleTable(engine, loaded, false);
    EXPECT_EQ(engine.Sample().Header, QStringLiteral("Survey"));
    EXPECT_EQ(engine.Sample().RowCount, 0);
    EXPECT_EQ(engine.Sample().GroupCount, 0);
    EXPECT_TRUE(trace.contains(QStringLiteral("NO OBSERVATIONS DETECTED IN ") + path));

    Load(engine, test::SampleTableText({{1, 2}}));
    test::RecordingView view;
    engine.SetView(&view);
    engine.Sample().FileName = dir.filePath(QStringLiteral("missing.txt"));
    try {
        LoadSampleTable(engine, loaded, false);
        FAIL() << "a missing file was read";
    } catch (const MxException& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Cannot open ") + engine.Sample().FileName));
    }
    EXPECT_EQ(engine.Sample().GroupCount, 0);
    EXPECT_EQ(engine.Sample().RowCount, 0);
    EXPECT_EQ(loaded, QString());
    EXPECT_EQ(view.rebuilt, 1);  // the list shows the empty sample store
}
