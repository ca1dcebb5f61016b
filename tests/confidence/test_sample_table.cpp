// Reading a sample table, the row limits and the work-array loader.
#include <cmath>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "confidence/Estimators.h"
#include "confidence/Frequencies.h"
#include "confidence/GlobVar.h"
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

QString Load(GlobVar& store, const QString& text)
{
    QString loaded;
    LoadSampleTable(store, loaded, true, text);
    return loaded;
}

double Stat(GlobVar& store, int slot, int kind, int estimator = EstimatorArithmetic)
{
    bool valid = false;
    return GetGroupStatistic(store, slot - 1, estimator, kind, valid, false);
}

}  // namespace

TEST(PavrelSampleTable, ReadsTheClipboardTable)
{
    GlobVar store;
    TraceRecorder trace(store);
    int rebuilt = 0;
    store.RebuildGroupList = [&] { ++rebuilt; };
    const QString loaded = Load(store, Fixture());

    EXPECT_EQ(loaded, QStringLiteral("\r\nSpecies\tKg/hour\r\nStation\tDepth\tCod\tHaddock\r\n"
                                     "1\t50\t0\t2.5\r\n2\t75\t1.2\t\r\n3\t120\t4\t3"));
    EXPECT_EQ(store.Header, QString());
    EXPECT_EQ(store.GroupLabel, QStringLiteral("Species"));
    EXPECT_EQ(store.GroupUnit, QStringLiteral("Kg/hour"));
    EXPECT_EQ(store.PendingYLabelCode, QStringLiteral("X"));
    EXPECT_EQ(store.XLabel1, QStringLiteral("Station"));
    EXPECT_EQ(store.XLabel2, QStringLiteral("Depth"));
    EXPECT_EQ(store.RowCount, 3);
    EXPECT_EQ(store.GroupCount, 2);  // Haddock has 2 values: no "Total"
    EXPECT_FALSE(store.ConstantN);
    EXPECT_EQ(store.GroupNames.Get(1), QStringLiteral("Cod"));
    EXPECT_EQ(store.GroupNames.Get(2), QStringLiteral("Haddock"));
    EXPECT_EQ(store.From1, 1);
    EXPECT_EQ(store.Through1, 3);
    EXPECT_EQ(store.From2, 50.0f);
    EXPECT_EQ(store.Through2, 120.0f);
    EXPECT_EQ(store.Inside2Max, 120.0f);
    EXPECT_EQ(GetRowOfValue(store, 2, 1), 2);  // Haddock's second value is unit 3's
    EXPECT_EQ(rebuilt, 1);

    // R: x <- c(0, 1.2, 4); mean(x), sd(x), sd(x)/sqrt(3); limits with the
    // table's t(2) = 4.3f.
    EXPECT_EQ(store.N.Get(1), 3);
    EXPECT_NEAR(Stat(store, 1, KindMean), 1.733333, 1e-6);
    EXPECT_NEAR(Stat(store, 1, KindSD), 2.052641, 1e-6);
    EXPECT_NEAR(Stat(store, 1, KindSE), 1.185093, 1e-6);
    EXPECT_NEAR(Stat(store, 1, KindLower), -3.362565, 1e-6);
    EXPECT_NEAR(Stat(store, 1, KindUpper), 6.829232, 1e-6);
    // Haddock: mean 2.75, SE 0.25, t(1) = 12.71f.
    EXPECT_EQ(store.N.Get(2), 2);
    EXPECT_NEAR(Stat(store, 2, KindMean), 2.75, 1e-12);
    EXPECT_NEAR(Stat(store, 2, KindSE), 0.25, 1e-12);
    EXPECT_NEAR(Stat(store, 2, KindLower), -0.4275, 1e-6);
    EXPECT_NEAR(Stat(store, 2, KindUpper), 5.9275, 1e-6);

    EXPECT_TRUE(trace.contains(QStringLiteral("COLUMN 1 = Station")));
    EXPECT_TRUE(trace.contains(QStringLiteral("COLUMN 2 = Depth")));
    EXPECT_TRUE(trace.contains(QStringLiteral("LABEL 2: Haddock          N = 2")));
    EXPECT_TRUE(trace.contains(QStringLiteral("Constant N = False # Var = 2")));

    // Filling the empty cell completes the table: a "Total" of the per-unit
    // sums 0 + 2.5, 1.2 + 5 and 4 + 3 (hand-worked).
    Load(store, Fixture(QStringLiteral("50"), QStringLiteral("1.2"), QStringLiteral("2.5"),
                        QStringLiteral("5")));
    EXPECT_TRUE(store.ConstantN);
    ASSERT_EQ(store.GroupCount, 3);
    EXPECT_EQ(store.GroupNames.Get(3), QStringLiteral("Total"));
    EXPECT_EQ(store.N.Get(3), 3);
    EXPECT_NEAR(store.Mean.Get(3), (2.5 + 6.2 + 7) / 3, 1e-12);
    EXPECT_EQ(store.GroupMin.Get(3), 2.5);
    EXPECT_EQ(store.GroupMax.Get(3), 7.0);
    EXPECT_EQ(GetRowOfValue(store, 3, 2), 2);
}

TEST(PavrelSampleTable, CommaDecimalsOfATabSeparatedTable)
{
    // Morvex2 writes numbers with the locale's separator: "50,5" is one
    // cell in a TAB-separated table, whatever the locale of the reader.
    GlobVar expected;
    Load(expected, Fixture(QStringLiteral("50.5"), QStringLiteral("1.2"), QStringLiteral("2.5")));
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin(QString::fromLatin1(locale));
        GlobVar store;
        Load(store, Fixture(QStringLiteral("50,5"), QStringLiteral("1,2"), QStringLiteral("2,5")));
        ASSERT_EQ(store.RowCount, expected.RowCount);
        ASSERT_EQ(store.GroupCount, expected.GroupCount);
        EXPECT_EQ(store.From2, 50.5f);
        for (int slot = 0; slot <= expected.GroupCount; ++slot) {
            ASSERT_EQ(store.NRead.Get(slot), expected.NRead.Get(slot)) << slot;
            for (int v = 0; v < expected.NRead.Get(slot); ++v)
                EXPECT_EQ(store.Values.Get(v, slot), expected.Values.Get(v, slot)) << slot;
            EXPECT_EQ(store.Mean.Get(slot), expected.Mean.Get(slot));
            EXPECT_EQ(store.PennSE.Get(slot), expected.PennSE.Get(slot));
        }
    }

    // Without any TAB the text is split at commas too, as before.
    GlobVar store;
    Load(store, QStringLiteral("H\nSpecies,Kg\nStation,Depth,A\n1,5,2,5\n2,6\n"));
    EXPECT_EQ(store.GroupCount, 1);
    EXPECT_EQ(store.N.Get(1), 1);
    EXPECT_EQ(store.Mean.Get(1), 2.0);
}

TEST(PavrelSampleTable, CellsCaptionsAndTotal)
{
    GlobVar store;
    // Stations are rounded half to even after the limits compare the
    // unrounded values; an unparsable first cell drops the row; "n/a" is a
    // missing value; quotes and CR vanish; " Total " is no group and its
    // column plays no part in the appended total; B's first value is in the
    // second unit and is still its smallest.
    const QString loaded =
        Load(store, QStringLiteral("H\r\nL\r\nStation\tDepth\tA\tB\t Total \r\n"
                                   "2.5\t10\t1\t\"n/a\"\t1\r\n"
                                   "x\t20\t50\t50\t100\r\n"
                                   "3.5\t30\t'3'\t7\t10\r\n"
                                   "4\t40\t4\t9\t13\r\n"));
    EXPECT_FALSE(loaded.contains(QLatin1Char('"')));
    EXPECT_FALSE(loaded.contains(QLatin1Char('\'')));
    ASSERT_EQ(store.RowCount, 3);
    EXPECT_EQ(store.RowVar1.Get(0), 2);
    EXPECT_EQ(store.RowVar1.Get(1), 4);
    EXPECT_EQ(store.From1, 2);
    EXPECT_EQ(store.Through1, 4);
    EXPECT_EQ(store.GroupCount, 2);  // B misses a value: no total
    EXPECT_EQ(store.N.Get(1), 3);
    EXPECT_EQ(store.Mean.Get(1), (1 + 3 + 4) / 3.0);
    EXPECT_EQ(store.N.Get(2), 2);
    EXPECT_EQ(store.GroupMin.Get(2), 7.0);
    EXPECT_EQ(store.GroupMax.Get(2), 9.0);
    EXPECT_EQ(store.GroupUnit, QString());

    Load(store, QStringLiteral("H\r\nL\tU\r\nStation\tDepth\tA\tB\t Total \r\n"
                               "1\t10\t1\t2\t99\r\n2\t20\t3\t4\t99\r\n"));
    ASSERT_EQ(store.GroupCount, 3);
    EXPECT_EQ(store.GroupNames.Get(3), QStringLiteral("Total"));
    EXPECT_EQ(store.Values.Get(0, 3), 3.0);
    EXPECT_EQ(store.Values.Get(1, 3), 7.0);
}

TEST(PavrelSampleTable, DepthIsKeptBySampleUnit)
{
    // Unit 2 has no depth.  Stored packed, unit 2 would take unit 3's depth
    // 120 and unit 3 none, so the limits 100..120 would keep Cod 2.
    GlobVar store;
    Load(store, QStringLiteral("H\r\nSpecies\tKg\r\nStation\tDepth\tCod\r\n"
                               "1\t50\t1\r\n2\t\t2\r\n3\t120\t3\r\n"));
    ASSERT_EQ(store.GroupCount, 2);
    EXPECT_EQ(store.N.Get(0), 2);  // slot 0 keeps the depths read

    store.Cut.Put(1, 0.5);
    store.AritBootDone.Put(1, true);
    ApplyRowLimits(store, 1, 3, 100, 120);
    EXPECT_EQ(store.N.Get(1), 1);
    EXPECT_EQ(store.Mean.Get(1), 3.0);
    EXPECT_EQ(store.Cut.Get(1), 1e-10);
    EXPECT_FALSE(store.AritBootDone.Get(1));
    EXPECT_EQ(store.Inside1Min, 3);
    EXPECT_EQ(store.Inside2Min, 120.0f);

    // Limits as read (or wider) keep the unit without a depth.
    ApplyRowLimits(store, store.From1, store.Through1, store.ReadFrom2, store.ReadThrough2);
    EXPECT_EQ(store.N.Get(1), 3);
    EXPECT_EQ(store.Mean.Get(1), 2.0);
    ApplyRowLimits(store, 0, 10, 0, 1000);
    EXPECT_EQ(store.N.Get(1), 3);
    ApplyRowLimits(store, 2, 10, 0, 1000);  // a station limit still applies
    EXPECT_EQ(store.N.Get(1), 2);

    // Classing Cod by depth leaves out the value without a depth.
    ApplyRowLimits(store, 1, 3, 0, 1000);
    store.SelectedGroup = 1;
    PhysicalDistribution(store, 4, 1);
    ASSERT_EQ(store.Work1.Count(), 2);
    EXPECT_EQ(store.Work1.Get(0), 50.0);
    EXPECT_EQ(store.Work2.Get(0), 1.0);
    EXPECT_EQ(store.Work2.Get(1), 3.0);

    // The loader of the views: values, first and second row variables.
    FloatGrowArray work(0);
    LoadTempArray(store, 1, work, false);
    EXPECT_EQ(work.Count(), 3);
    LoadTempArray(store, 1, work, true);
    EXPECT_EQ(work.Get(2), 3.0);
    LoadTempArray(store, 0, work, false);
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
        GlobVar store;
        Load(store, test::SampleTableText({{1, 2}}));
        try {
            Load(store, table(c.groups, c.missing));
            EXPECT_EQ(c.counted, 0);
            EXPECT_EQ(store.GroupCount, c.missing ? c.groups : c.groups + 1);
        } catch (const MxException& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("The table has too many groups (%1); at most 253 groups, "
                                     "the Total included, can be read.")
                          .arg(c.counted));
            EXPECT_EQ(store.GroupCount, 0);
            EXPECT_EQ(store.RowCount, 0);
            EXPECT_EQ(store.NRead.Count(), 0);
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

    GlobVar store;
    TraceRecorder trace(store);
    store.FileName = path;
    QString loaded;
    LoadSampleTable(store, loaded, false);
    EXPECT_EQ(store.Header, QStringLiteral("Survey"));
    EXPECT_EQ(store.RowCount, 0);
    EXPECT_EQ(store.GroupCount, 0);
    EXPECT_TRUE(trace.contains(QStringLiteral("NO OBSERVATIONS DETECTED IN ") + path));

    Load(store, test::SampleTableText({{1, 2}}));
    int rebuilt = 0;
    store.RebuildGroupList = [&] { ++rebuilt; };
    store.FileName = dir.filePath(QStringLiteral("missing.txt"));
    try {
        LoadSampleTable(store, loaded, false);
        FAIL() << "a missing file was read";
    } catch (const MxException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open ") + store.FileName));
    }
    EXPECT_EQ(store.GroupCount, 0);
    EXPECT_EQ(store.RowCount, 0);
    EXPECT_EQ(loaded, QString());
    EXPECT_EQ(rebuilt, 1);  // the list shows the empty store
}
