/*
 * Checks arrays that grow when an index is touched, edits on byte vectors, the debug log channel
 * and the clipboard helpers. The array and byte tests build their own data and check refused calls
 * by exception and by unchanged content. The clipboard tests share one system clipboard, so each
 * puts its own content there before it reads. The log test gathers messages in a global list
 * through a temporary Qt message handler.
 */
#include <cstring>
#include <limits>
#include <stdexcept>

#include <QBuffer>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "core/base/Arrays.h"
#include "core/base/ClipboardStreams.h"
#include "core/base/DebugOutput.h"
#include "core/base/Error.h"
#include "tests/support/FakePlainTextClipboard.h"

TEST(GrowableArrays, GrowOnAccessUpToTheLimit)
{
    FloatArray a(1);
    // Even a read grows the array: with lower bound 1, touching index 5 creates elements 1 to 5,
    // all zero.
    EXPECT_EQ(a.GetValue(5), 0.0);
    EXPECT_EQ(a.GetCount(), 5);
    a.SetValue(ContainerBase::kMaxIndex, 1.5);
    EXPECT_EQ(a.GetCount(), 10000000);
    EXPECT_EQ(a.GetValue(10000000), 1.5);
    try {
        a.SetValue(10000001, 2.0);
        ADD_FAILURE() << "no overflow";
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "Index overflow error!");
    }
    EXPECT_THROW(a.GetValue(std::numeric_limits<int>::max()), EOverflowError);
    // The refused accesses have not changed the count.
    EXPECT_EQ(a.GetCount(), 10000000);

    // Below the lower bound is a programming error, never a huge index.
    EXPECT_THROW(a.GetValue(0), std::out_of_range);
    EXPECT_THROW(a.SetValue(std::numeric_limits<int>::min(), 1), std::out_of_range);

    // The lower bound may be negative: storing at -2 makes one element, and reading 0 extends the
    // range to -2, -1, 0, so three. At never grows, hence the exception for index 1.
    FloatArray negative(-2);
    negative.SetValue(-2, 7);
    EXPECT_EQ(negative.GetCount(), 1);
    EXPECT_EQ(negative.GetValue(0), 0.0);
    EXPECT_EQ(negative.GetCount(), 3);
    EXPECT_EQ(negative.At(-2), 7);
    EXPECT_THROW(negative.At(1), std::out_of_range);

    IntArray ints(0);
    EXPECT_TRUE(ints.Growable());
    ints.SetValue(2, -4);
    EXPECT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(ints.GetValue(0), 0);
    EXPECT_THROW(ints.EnsureIndex(10000001), EOverflowError);
    EXPECT_THROW(ints.GetValue(-1), std::out_of_range);
}

TEST(GrowableArrays, LargestValueAndStorage)
{
    FloatArray a(1);
    EXPECT_EQ(a.MaxValue(), -1.7e308);
    a.SetValue(1, 3);
    a.SetValue(2, -2);
    EXPECT_EQ(a.MaxValue(), 3);
    a.SetCount(10);
    EXPECT_EQ(a.GetValue(10), 0.0);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    // Clear gives the memory back too, not just the elements.
    EXPECT_EQ(a.Values().capacity(), 0u);
    // The maximum outlives the elements it came from, so it cannot be used to tell whether the
    // array is empty.
    EXPECT_EQ(a.MaxValue(), 3);
    a.SetCount(4);
    EXPECT_EQ(a.Values(), std::vector<double>(4, 0.0));
    a.SetCount(0);
    EXPECT_EQ(a.Values().capacity(), 0u);

    IntArray ints(1);
    ints.SetCount(3);
    ints.SetCount(0);
    EXPECT_EQ(ints.Values().capacity(), 0u);
}

TEST(ByteBlocks, DeleteAndInsertFromOffsetZero)
{
    const auto bytes = [](const char* s) { return std::vector<std::uint8_t>(s, s + std::strlen(s)); };
    std::vector<std::uint8_t> block = bytes("ABCDEF");
    DeleteBytes(block, 2, 2);
    EXPECT_EQ(block, bytes("ABEF"));
    const std::vector<std::uint8_t> xy = bytes("xy");
    InsertBytes(block, xy.data(), 2, 2);
    EXPECT_EQ(block, bytes("ABxyEF"));
    // An offset equal to the size, here 6, is valid and appends.
    InsertBytes(block, xy.data(), 2, 6);
    EXPECT_EQ(block, bytes("ABxyEFxy"));

    // The block has 8 bytes: 7 + 2 reaches past the end, and 9 is already outside even with
    // nothing to delete.
    EXPECT_THROW(DeleteBytes(block, 7, 2), std::out_of_range);
    EXPECT_THROW(DeleteBytes(block, 9, 0), std::out_of_range);
    EXPECT_THROW(InsertBytes(block, xy.data(), 2, 9), std::out_of_range);
    EXPECT_EQ(block, bytes("ABxyEFxy"));
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_messages << QString::fromLatin1(context.category) + QLatin1Char(':') + text;
}

}  // namespace

TEST(DebugOutputChannel, OffByDefault)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    DebugOutput(QStringLiteral("hidden"));
    // The last part of the rule is the message type: it turns on debug messages of the category
    // morvex.debug.
    QLoggingCategory::setFilterRules(QStringLiteral("morvex.debug.debug=true"));
    DebugOutput(QStringLiteral("shown"));
    // Filter rules and handler are process-wide, so both are reset before the check.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_messages, QStringList({QStringLiteral("morvex.debug:shown")}));
}

TEST(ClipboardStreams, PlainTextReplacesPrivateBytes)
{
    PutStreamOnClipboard(QStringLiteral("MxAnlItem"), QByteArray("x"));
    EXPECT_EQ(GetClipboardText(), QString());
    SetClipboardText(QStringLiteral("Survey\tä\r\n"));
    EXPECT_EQ(GetClipboardText(), QStringLiteral("Survey\tä\r\n"));
    EXPECT_FALSE(ClipboardHasFormat(QStringLiteral("MxAnlItem")));
}

TEST(PlainTextClipboard, AReplacementTakesTheTextUntilItIsRemoved)
{
    SetClipboardText(QStringLiteral("on the system clipboard"));
    {
        TFakePlainTextClipboard fake(QStringLiteral("before"));
        EXPECT_EQ(GetClipboardText(), QStringLiteral("before"));
        SetClipboardText(QStringLiteral("\r\nSpecies\tCPUE\r\n"));
        EXPECT_EQ(fake.GetText(), QStringLiteral("\r\nSpecies\tCPUE\r\n"));
        // The text given to the constructor does not count as a write.
        EXPECT_EQ(fake.Writes(), 1);
    }
    // Leaving the block removed the fake; the text written meanwhile never reached the system
    // clipboard.
    EXPECT_EQ(GetClipboardText(), QStringLiteral("on the system clipboard"));
}

TEST(ClipboardStreams, BytesComeBackWholeUnderTheirName)
{
    QByteArray data(1024, '\0');
    // The values wrap modulo 256 (i = 37 gives 259, stored as 3), so zero bytes occur throughout
    // and a copy that stopped at one would show.
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    // The copy must hold all 1024 bytes although the source stands at 500, and must leave that
    // position as it was.
    source.seek(500);
    PutStreamOnClipboard(QStringLiteral("MxAnlItem"), source);
    EXPECT_EQ(source.pos(), 500);

    EXPECT_TRUE(ClipboardHasFormat(QStringLiteral("MxAnlItem")));
    EXPECT_FALSE(ClipboardHasFormat(QStringLiteral("MxChartItem")));
    // Format names are case-sensitive.
    EXPECT_FALSE(ClipboardHasFormat(QStringLiteral("mxanlitem")));
    const unsigned int id = FindClipboardFormat(QStringLiteral("MxAnlItem"));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(FindClipboardFormat(QStringLiteral("MxAnlItem")), id);
    EXPECT_EQ(FindClipboardFormat(QStringLiteral("MxChartItem")), 0u);

    QBuffer pasted;
    ASSERT_TRUE(GetStreamFromClipboard(QStringLiteral("MxAnlItem"), pasted));
    EXPECT_EQ(pasted.pos(), 0);
    EXPECT_EQ(pasted.data(), data);

    QByteArray untouched("keep");
    // A missing format is reported by the result alone; the target keeps its bytes.
    EXPECT_FALSE(GetStreamFromClipboard(QStringLiteral("MxChartItem"), untouched));
    EXPECT_EQ(untouched, QByteArray("keep"));

    // A new copy replaces the former content.
    PutStreamOnClipboard(QStringLiteral("Name with blanks/ä"), QByteArray("x"));
    EXPECT_FALSE(ClipboardHasFormat(QStringLiteral("MxAnlItem")));
    QByteArray back;
    ASSERT_TRUE(GetStreamFromClipboard(QStringLiteral("Name with blanks/ä"), back));
    EXPECT_EQ(back, QByteArray("x"));
}
