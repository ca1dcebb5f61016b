// The length-probability file a length analysis is connected to, and the
// growth parameters it carries: reading, look-up and the XML of "VBGF".

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "analyses/LengthProb.h"
#include "analyses/VBGFPar.h"
#include "core/base/LocaleSettings.h"
#include "core/files/Xml.h"

namespace {

// The directory macro has to expand to a string literal: it is joined with the rest of the path at
// compile time.
const QString kSelFixture = QStringLiteral(MORVEX_TEST_DATA_DIR "/analyses/S_12_12_1_cm.sel");

// The file is opened without text mode, so line ends reach the disk exactly as the test spells
// them. Truncation lets one name serve several cases, and the QFile closes on return, so the
// content is complete before a reader opens the path.
QString WriteSelFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

}  // namespace

TEST(LengthProbFile, ReadsTheHeaderAndThePairsOfAFileTheSelectivityProgramWrote)
{
    ScopedLocaleSettings locale(QStringLiteral("en_US"));
    MxLengthProb file;
    file.ReadSelectivityFile(kSelFixture);
    EXPECT_EQ(file.FileName(), kSelFixture);
    EXPECT_EQ(file.Species(), "12_12");
    EXPECT_EQ(file.Description(), "Lake survey 2004, gillnets");
    EXPECT_EQ(file.ClassWidth(), 1);
    EXPECT_EQ(file.LengthUnit(), "cm");
    EXPECT_EQ(file.ContentText(), "Lake survey 2004, gillnets, 1, cm");
    EXPECT_DOUBLE_EQ(file.Probabilities().CutLevel(), 0.1);
    ASSERT_EQ(file.Probabilities().Count(), 3);

    // Class 12 lies below the cut level (0.05 < 0.1) and is not corrected;
    // classes the file does not list neither.
    const struct
    {
        const char* classText;
        double divisor;
    } cases[] = {{"12", 1}, {"14", 0.6}, {"16", 1}, {"18", 1}, {"", 1}, {"abc", 1}};
    // 14 is listed with 0.6, which is above the cut level of 0.1, so 0.6 itself comes back. An
    // empty or non-numeric label matches no class and gives the neutral divisor 1.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SelectivityProbability(file.Probabilities(), QString::fromLatin1(c.classText)),
                         c.divisor)
            << c.classText;
}

TEST(LengthProbFile, AClassLabelIsReadInTheLocaleButTheFileAlwaysWithAPoint)
{
    QTemporaryDir dir;
    // The layout is a title, the species, the description (blank here), width and unit split by a
    // tab, and the cut level; the pairs start on the sixth line.
    const QString path = WriteSelFile(dir, QStringLiteral("half.sel"),
                                      "Gear selectivity probabilities by length groups\r\n12_12\r\n\r\n"
                                      "1\tcm\r\n0.10000\r\n12.5\t0.50000\r\n");
    MxLengthProb file;
    {
        ScopedLocaleSettings locale(QStringLiteral("en_US"));
        file.ReadSelectivityFile(path);
        EXPECT_DOUBLE_EQ(SelectivityProbability(file.Probabilities(), QStringLiteral("12.5")), 0.5);
    }
    {
        ScopedLocaleSettings locale(QStringLiteral("de_DE"));
        // The file is read again under the German locale, because the reading itself must not
        // depend on it: the point in 12.5 still yields one pair.
        file.ReadSelectivityFile(path);
        ASSERT_EQ(file.Probabilities().Count(), 1);
        // "12.5" is no number with a decimal comma: class 0, no pair.
        EXPECT_DOUBLE_EQ(SelectivityProbability(file.Probabilities(), QStringLiteral("12.5")), 1);
        EXPECT_DOUBLE_EQ(SelectivityProbability(file.Probabilities(), QStringLiteral("12,5")), 0.5);
    }
}

TEST(LengthProbFile, DamagedFilesKeepThePairsBeforeTheDamage)
{
    ScopedLocaleSettings locale(QStringLiteral("en_US"));
    QTemporaryDir dir;
    const QByteArray head = "Gear selectivity probabilities by length groups\r\n12_12\r\nx\r\n1\tcm\r\n0.10000\r\n";
    // Reading stops at the first bad pair, even when good ones follow. In the first case 12 and 14
    // are kept and the well-formed 16 after "abc" is lost, giving 2; a nan on the first pair gives
    // 0 although 14 is valid.
    const struct
    {
        const char* name;
        QByteArray body;
        int pairs;
    } cases[] = {
        {"garbage line 8", head + "12\t0.05000\r\n14\t0.60000\r\nabc\r\n16\t1\r\n", 2},
        {"truncated pair", head + "12\t0.05000\r\n14\t", 1},
        {"nan probability", head + "12\tnan\r\n14\t0.6\r\n", 0},
        {"inf length", head + "inf\t0.5\r\n", 0},
        {"LF line ends", QByteArray(head).replace("\r\n", "\n") + "12\t0.05000\n14\t0.60000\n", 2},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps pairs of the previous one out of the count.
        MxLengthProb file;
        const QString path = WriteSelFile(dir, QStringLiteral("f.sel"), c.body);
        file.ReadSelectivityFile(path);
        EXPECT_EQ(file.Probabilities().Count(), c.pairs) << c.name;
        // Damage among the pairs leaves the header values intact.
        EXPECT_EQ(file.ClassWidth(), 1) << c.name;
    }

    // A file cut in its header keeps what it read, the rest as cleared.
    MxLengthProb file;
    // The object is filled from the complete fixture first; otherwise the cleared values below
    // could not be told from those of a new object. A cleared class width is -1, not 0.
    file.ReadSelectivityFile(kSelFixture);
    file.ReadSelectivityFile(WriteSelFile(dir, QStringLiteral("short.sel"), "Gear\r\n45_45\r\n"));
    EXPECT_EQ(file.Species(), "45_45");
    EXPECT_EQ(file.ClassWidth(), -1);
    EXPECT_EQ(file.LengthUnit(), "");
    EXPECT_EQ(file.Probabilities().Count(), 0);
    EXPECT_DOUBLE_EQ(file.Probabilities().CutLevel(), 0);
}

TEST(LengthProbFile, AMissingFileKeepsItsPathAndClearsTheRest)
{
    MxLengthProb file;
    // Loaded first, so that the failed read has something to clear.
    file.ReadSelectivityFile(kSelFixture);
    const QString missing = QStringLiteral("/nonexistent/S_12_12_1_cm.sel");
    file.ReadSelectivityFile(missing);
    EXPECT_EQ(file.FileName(), missing);
    EXPECT_EQ(file.Species(), "");
    EXPECT_EQ(file.ClassWidth(), -1);
    EXPECT_EQ(file.Probabilities().Count(), 0);

    // Disconnected: no path, no content line.
    file.ReadSelectivityFile(QString());
    EXPECT_EQ(file.FileName(), "");
    // With no path the text is wholly empty, not a row of separators around cleared fields.
    EXPECT_EQ(file.ContentText(), "");
}

TEST(GrowthParameters, WritesFourDecimalsWithAPointAndReadsThemBackInAnyLocale)
{
    MxVBGFPar written;
    // Fields left unset here must still be written, as 0.0000 or False.
    written.Loo = 50;
    written.K = 0.35;
    written.t0 = -0.25;
    written.UseT0 = true;
    XmlElement element(QStringLiteral("VBGF"));
    WriteGrowthParameters(written, element);
    QStringList attributes;
    for (const auto& [name, value] : element.attributes())
        attributes << name + QLatin1Char('=') + value;
    // The joined string also pins the order of the attributes.
    EXPECT_EQ(attributes.join(QLatin1Char(' ')),
              "Loo=50.0000 K=0.3500 SS=0.0000 SL=0.0000 C=0.0000 WP=0.0000 t0=-0.2500 Seas=False Uset0=True");

    // One element, written once, is read under both locales. The values fit in four decimals, so
    // rounding loses nothing.
    for (const char* name : {"en_US", "de_DE"}) {
        ScopedLocaleSettings locale{QString::fromLatin1(name)};
        MxVBGFPar read;
        ReadGrowthParameters(read, element);
        EXPECT_DOUBLE_EQ(read.GetLinf(), 50) << name;
        EXPECT_DOUBLE_EQ(read.GetK(), 0.35) << name;
        EXPECT_DOUBLE_EQ(read.GetT0(), -0.25) << name;
        EXPECT_TRUE(read.GetUseT0()) << name;
        EXPECT_FALSE(read.GetSeasonal()) << name;
    }
}

TEST(GrowthParameters, AbsentOrUnreadableAttributesGiveZeroAndFalse)
{
    XmlElement element(QStringLiteral("VBGF"));
    element.setAttribute(QStringLiteral("Loo"), QStringLiteral("abc"));
    // A number with trailing characters counts as unreadable and gives 0, not its leading 0.35.
    element.setAttribute(QStringLiteral("K"), QStringLiteral("0.35x"));
    element.setAttribute(QStringLiteral("C"), QStringLiteral("0,35"));  // an older file's decimal comma
    element.setAttribute(QStringLiteral("Seas"), QStringLiteral("maybe"));
    MxVBGFPar read;
    // Preset to non-default values to show that an absent attribute overwrites the field instead
    // of leaving it alone.
    read.t0 = 3;
    read.UseT0 = true;
    ReadGrowthParameters(read, element);
    EXPECT_EQ(read.Loo, 0);
    EXPECT_EQ(read.K, 0);
    EXPECT_EQ(read.C, 0.35);
    EXPECT_EQ(read.t0, 0);
    EXPECT_FALSE(read.Seasonal);
    EXPECT_FALSE(read.UseT0);
}
