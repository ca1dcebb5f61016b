// The growable containers both analysis programs share, and the library
// members of the gear-selectivity program: its text array and integer
// matrix, the text-to-number conversion that says where it failed, the XML
// helpers for one object and its file filters.
#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/GrowContainers.h"
#include "core/files/Xml.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"

namespace {

TEST(GrowContainers, GrowOnEveryAccessAndRefuseIndexesAbove10Million)
{
    // Reading grows: element 5 of an empty array is 0 and leaves 6 elements.
    FloatGrowArray floats(0);
    EXPECT_EQ(floats.Get(5), 0.0);
    EXPECT_EQ(floats.Count(), 6);
    floats.Put(2, 7.5);
    EXPECT_EQ(floats.Count(), 6);  // growth never shrinks
    EXPECT_EQ(*floats.GetItemPointer(2), 7.5);
    floats.SetLength(0);
    EXPECT_EQ(floats.Count(), 0);

    // Lower bound 1: element i is stored at i - 1.
    IntGrowArray ints(1);
    ints.Put(3, 9);
    EXPECT_EQ(ints.Count(), 3);
    EXPECT_THROW(ints.Get(0), MxException);

    // 10,000,000 itself is allowed, 10,000,001 is not.
    BooleanGrowArray flags(0);
    flags.Put(10000000, true);
    EXPECT_EQ(flags.Count(), 10000001);
    EXPECT_TRUE(flags.Get(10000000));
    try {
        FloatGrowArray(0).Put(10000001, 1.0);
        FAIL() << "no overflow";
    } catch (const EOverflowError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Index overflow error!"));
    }
    StrGrowArray texts(0);
    EXPECT_EQ(texts.Get(1), QString());
    EXPECT_THROW(texts.Put(10000001, QStringLiteral("x")), EOverflowError);
}

TEST(GrowContainers, MatricesAreJagged)
{
    FloatGrowMatrix matrix(0);
    EXPECT_EQ(matrix.Get(3, 7), 0.0);
    EXPECT_EQ(matrix.RowCount(), 4);
    EXPECT_EQ(matrix.ColumnCount(3), 8);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(matrix.ColumnCount(row), 0) << row;

    matrix.Put(1, 2, 4.5);  // row 1 gets exactly 3 columns
    EXPECT_EQ(matrix.ColumnCount(1), 3);
    EXPECT_EQ(matrix.Get(1, 2), 4.5);
    EXPECT_EQ(matrix.Get(3, 2), 0.0);  // long enough already: row 3 keeps 8
    EXPECT_EQ(matrix.ColumnCount(3), 8);
    matrix.Resize(2, 1);  // never fewer rows; row 1 set to exactly 1 column
    EXPECT_EQ(matrix.RowCount(), 4);
    EXPECT_EQ(matrix.ColumnCount(1), 1);
    matrix.Clear();
    EXPECT_EQ(matrix.RowCount(), 0);

    IntGrowMatrix ints(0);
    EXPECT_THROW(ints.Put(0, 10000001, 1), EOverflowError);
    EXPECT_THROW(ints.Put(10000001, 0, 1), EOverflowError);
}

TEST(GrowContainers, TextArrayAndIntegerMatrixOfTheSelectivityProgram)
{
    // Lower bound 1: reading element 5 of an empty array grows it to five
    // empty texts.
    StrArray texts(1);
    EXPECT_EQ(texts.GetValue(5), QString());
    EXPECT_EQ(texts.Count(), 5);
    texts.SetValue(2, QStringLiteral("Mesh 22"));
    EXPECT_EQ(texts.GetValue(2), QStringLiteral("Mesh 22"));
    try {
        texts.GetValue(10000001);
        FAIL() << "no overflow";
    } catch (const EOverflowError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Index overflow error!"));
    }
    EXPECT_EQ(texts.Count(), 5);  // a refused index leaves the array as it was
    texts.SetCount(0);
    EXPECT_EQ(texts.Count(), 0);

    // Writing (3, 4) makes rows 1..3 of which only row 3 has 4 cells;
    // reading (1, 2) then gives row 1 two cells, both 0.
    IntMatrix matrix(1);
    matrix.SetValue(3, 4, 7);
    EXPECT_EQ(matrix.RowCount(), 3);
    EXPECT_EQ(matrix.ColumnCount(1), 0);
    EXPECT_EQ(matrix.ColumnCount(2), 0);
    EXPECT_EQ(matrix.ColumnCount(3), 4);
    EXPECT_EQ(matrix.GetValue(1, 2), 0);
    EXPECT_EQ(matrix.ColumnCount(1), 2);
    EXPECT_EQ(matrix.GetValue(3, 4), 7);
    matrix.SetSize(2, 5);  // rows stay 3, row 2 gets exactly 5 cells
    EXPECT_EQ(matrix.RowCount(), 3);
    EXPECT_EQ(matrix.ColumnCount(2), 5);
    EXPECT_THROW(matrix.SetValue(1, 10000001, 1), EOverflowError);
    matrix.SetSize(0, 0);
    EXPECT_EQ(matrix.RowCount(), 0);
}

TEST(TextToFloat, ReadsTheWholeTextWithADecimalPointOrSaysWhereItStopped)
{
    struct Case {
        const char* text;
        double value;
        int position;
    } cases[] = {
        {"12.5", 12.5, 0},
        {"  -0.25", -0.25, 0},
        {"+3", 3, 0},
        {"1.5e2", 150, 0},
        {"12,5", 0, 3},   // a decimal comma is not a number here
        {"12.5 ", 0, 5},  // trailing blank
        {"abc", 0, 1},
        {"", 0, 1},
        {"1e", 0, 3},     // the exponent stops short
        {"1e999", 0, 5},  // beyond a double
    };
    for (const Case& c : cases) {
        int position = -1;
        const double value = TextToFloat(QString::fromLatin1(c.text), position);
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

// An object that keeps one attribute.
class NamedValue : public IDataExchange
{
public:
    QString value = QStringLiteral("unchanged");
    int opened = 0;
    void Open(const XmlElement& node) override
    {
        value = node.attribute(QStringLiteral("v"));
        ++opened;
    }
    void Save(XmlElement& node) override { node.setAttribute(QStringLiteral("v"), value); }
};

TEST(XmlObjectHelpers, SaveAndLoadOneObjectAsChildOrRoot)
{
    XmlElement parent(QStringLiteral("Config"));
    parent.appendChild(QStringLiteral("First"));
    NamedValue saved;
    saved.value = QStringLiteral("7");
    SaveChildToXml(parent, saved, QStringLiteral("Chart"));
    ASSERT_EQ(parent.childCount(), 2);
    EXPECT_EQ(parent.child(1)->tag(), QStringLiteral("Chart"));  // appended at the end

    NamedValue loaded;
    LoadChildFromXml(parent, loaded, QStringLiteral("Chart"));
    EXPECT_EQ(loaded.value, QStringLiteral("7"));
    NamedValue absent;
    LoadChildFromXml(parent, absent, QStringLiteral("Diagram"));
    EXPECT_EQ(absent.opened, 0);

    XmlDocument document;
    SaveDocumentRoot(document, saved, QStringLiteral("TB_CHART"));
    const XmlDocument read = XmlDocument::parse(document.toByteArray());
    NamedValue fromRoot;
    LoadDocumentRoot(read, fromRoot, QStringLiteral("TB_CHART"));
    EXPECT_EQ(fromRoot.value, QStringLiteral("7"));
    NamedValue otherRoot;
    LoadDocumentRoot(read, otherRoot, QStringLiteral("Other"));
    EXPECT_EQ(otherRoot.opened, 0);
    EXPECT_EQ(otherRoot.value, QStringLiteral("unchanged"));
}

TEST(FileFilters, GearSelectivityAndConfigurationFiles)
{
    EXPECT_EQ(TbeFileFilter(), QStringLiteral("Gear selectivity file (*.tbe)|*.tbe"));
    EXPECT_EQ(ConfigurationFileFilter(), QStringLiteral("Configuration file (*.cfg)|*.cfg"));
}

}  // namespace
