// The sample table Morvex2 puts on the clipboard, read back by the
// confidence-limits program: the golden texts the analysis tests write
// (tests/data/exports), read as the clipboard text.

#include <cmath>

#include <QFile>

#include <gtest/gtest.h>

#include "confidence/PavrelEngine.h"
#include "confidence/SampleTable.h"
#include "core/base/LocaleSettings.h"

using namespace pavrel;

namespace {

QString MorvexSampleTable(const char* name)
{
    QFile file(QStringLiteral(MORVEX_TEST_DATA_DIR "/exports/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST(MorvexSampleTable, TheExampleReadsBackInBothLocales)
{
    // Samples 1 and 3 (sample 2 had no observation), weights their running
    // numbers; 0123 has 2.5 and 0.8 (mean 1.65), 0456 only 1.25.  The
    // comma table reads the same: commas are decimal points in a TAB table.
    const struct
    {
        const char* locale;
        const char* golden;
    } cases[] = {{"en_US", "confidence_table.txt"}, {"de_DE", "confidence_table_comma.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        ScopedLocaleSettings pin(QString::fromLatin1(c.locale));
        const QString text = MorvexSampleTable(c.golden);
        ASSERT_FALSE(text.isEmpty());
        PavrelEngine engine;
        QString loaded;
        LoadSampleTable(engine, loaded, true, text);
        SampleStore& sample = engine.Sample();
        EXPECT_EQ(sample.Header, QString());
        EXPECT_EQ(sample.GroupLabel, QStringLiteral("Species"));
        EXPECT_EQ(sample.GroupUnit, QStringLiteral("CPUE"));
        EXPECT_EQ(sample.XLabel1, QStringLiteral("Sample"));
        EXPECT_EQ(sample.XLabel2, QStringLiteral("Obs"));
        ASSERT_EQ(sample.GroupCount, 2);  // 0456 misses a value: no "Total"
        EXPECT_EQ(sample.GroupNames.Get(1), QStringLiteral("0123"));
        EXPECT_EQ(sample.GroupNames.Get(2), QStringLiteral("0456"));
        ASSERT_EQ(sample.RowCount, 2);
        EXPECT_EQ(sample.RowVar1.Get(0), 1);
        EXPECT_EQ(sample.RowVar1.Get(1), 3);
        ASSERT_EQ(sample.NRead.Get(0), 2);
        EXPECT_EQ(sample.Values.Get(0, 0), 1.0);
        EXPECT_EQ(sample.Values.Get(1, 0), 2.0);
        ASSERT_EQ(sample.NRead.Get(1), 2);
        EXPECT_NEAR(sample.Values.Get(0, 1), 2.5, 1e-12);
        EXPECT_NEAR(sample.Values.Get(1, 1), 0.8, 1e-12);
        EXPECT_NEAR(engine.Statistics().Mean.Get(1), 1.65, 1e-12);
        ASSERT_EQ(sample.NRead.Get(2), 1);
        EXPECT_NEAR(sample.Values.Get(0, 2), 1.25, 1e-12);
    }
}

TEST(MorvexSampleTable, AnEmptyWeightLeavesTheUnitWithoutASecondRowVariable)
{
    // As the analysis writes a columns variable whose mean over sample 2 is
    // no number (tests/analyses/test_confidence_limit_table.cpp).
    PavrelEngine engine;
    QString loaded;
    LoadSampleTable(engine, loaded, true,
                    QStringLiteral("\r\nMesh\tNo\r\nSample\tMean depth\t50 mm\t60 mm\r\n"
                                   "1\t0.12345678901\t1234567.25\t\r\n2\t\t\t2\r\n"
                                   "3\t12\t0.1234567891\t\r\n"));
    SampleStore& sample = engine.Sample();
    ASSERT_EQ(sample.RowCount, 3);
    EXPECT_EQ(sample.RowVar1.Get(1), 2);
    EXPECT_TRUE(std::isnan(sample.RowVar2.Get(1)));
    EXPECT_NEAR(sample.RowVar2.Get(2), 12, 1e-12);
    ASSERT_EQ(sample.NRead.Get(2), 1);
    EXPECT_EQ(sample.Values.Get(0, 2), 2.0);
    EXPECT_EQ(sample.ValueRow.Get(0, 2), 1);
}
