#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/text/TextSpooler.h"

namespace {

struct Token
{
    int col;
    int row;
    QString text;
    bool operator==(const Token& o) const { return col == o.col && row == o.row && text == o.text; }
};

void PrintTo(const Token& t, std::ostream* os)
{
    *os << "(" << t.col << "," << t.row << ") \"" << t.text.toStdString() << "\"";
}

class Recorder : public MxTextSpooler
{
public:
    using MxTextSpooler::MxTextSpooler;
    bool HandleToken() override
    {
        tokens.push_back({Col(), Row(), Text});
        return stopAfter < 0 || static_cast<int>(tokens.size()) < stopAfter;
    }
    std::vector<Token> tokens;
    int stopAfter = -1;
};

std::vector<Token> AllTokens(const QByteArray& delimiters, const QByteArray& text)
{
    Recorder r(delimiters, text);
    EXPECT_TRUE(r.Spool(-1, -1));
    return r.tokens;
}

}  // namespace

TEST(TextSpooler, TokenizesWholeText)
{
    const QString saebo = QString::fromUtf8("S\xc3\xa6" "b\xc3\xb8");
    struct Case
    {
        QByteArray delimiters;
        QByteArray text;
        std::vector<Token> expected;
    } cases[] = {
        {"\t", "a\t\tb\n", {{0, 0, "a"}, {1, 0, ""}, {2, 0, "b"}}},
        {",", "x,y", {{0, 0, "x"}, {1, 0, "y"}}},
        {",", "x,", {{0, 0, "x"}}},
        // Quotes are dropped and do not protect the delimiter.
        {",", "\"a,b\"", {{0, 0, "a"}, {1, 0, "b"}}},
        {",", "it's,\"q\"", {{0, 0, "its"}, {1, 0, "q"}}},
        // CR never reaches a token; an empty line is handed on, nothing
        // after the last line feed.
        {",", "a,b\r\n\r\nc\r\n", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, ""}, {0, 2, "c"}}},
        // Both delimiters of a set end tokens.
        {"\t,", "1,2\t3", {{0, 0, "1"}, {1, 0, "2"}, {2, 0, "3"}}},
        // NUL bytes are ordinary bytes.
        {",", QByteArray("a\0b,c", 5), {{0, 0, QString::fromLatin1("a\0b", 3)}, {1, 0, "c"}}},
        // UTF-8 and Latin-1 spellings of the same name.
        {",", "S\xc3\xa6" "b\xc3\xb8\n", {{0, 0, saebo}}},
        {",", "S\xe6" "b\xf8\n", {{0, 0, saebo}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllTokens(c.delimiters, c.text), c.expected) << c.text.toStdString();
}

TEST(TextSpooler, SingleCellsStopEarlyAndRestartBackwards)
{
    Recorder r(",", "x,y\nz,w\n");
    // A cell past the text hands nothing on and reaches the end.
    EXPECT_TRUE(r.Spool(1, 3));
    EXPECT_TRUE(r.tokens.empty());

    EXPECT_FALSE(r.Spool(1, 0));
    ASSERT_EQ(r.tokens.size(), 1u);
    EXPECT_EQ(r.tokens.back(), (Token{1, 0, "y"}));

    // A later cell continues, an earlier one reads again from the start.
    EXPECT_FALSE(r.Spool(0, 1));
    EXPECT_EQ(r.tokens.back(), (Token{0, 1, "z"}));
    EXPECT_FALSE(r.Spool(0, 0));
    EXPECT_EQ(r.tokens.back(), (Token{0, 0, "x"}));

    // A whole row stops at the next row.
    r.tokens.clear();
    EXPECT_FALSE(r.Spool(-1, 1));
    EXPECT_EQ(r.tokens, (std::vector<Token>{{0, 1, "z"}, {1, 1, "w"}}));

    // HandleToken answering false stops the walk.
    Recorder s(",", "1,2,3\n");
    s.stopAfter = 2;
    EXPECT_FALSE(s.Spool(-1, -1));
    EXPECT_EQ(s.tokens.size(), 2u);
}

TEST(TextSpooler, IsPastRules)
{
    Recorder r(",", "a,b,c\nd\n");
    EXPECT_FALSE(r.Spool(1, 0));  // reader now at column 2 of row 0
    EXPECT_TRUE(r.IsPast(0, 0));
    EXPECT_FALSE(r.IsPast(2, 0));
    EXPECT_FALSE(r.IsPast(-1, 0));
    EXPECT_FALSE(r.IsPast(5, -1));
    EXPECT_FALSE(r.Spool(2, 0));  // the line feed moved it to row 1
    EXPECT_TRUE(r.IsPast(-1, 0));
    EXPECT_FALSE(r.IsPast(0, 1));
    EXPECT_TRUE(MxTextSpooler::IsDroppedTextChar('\r'));
    EXPECT_FALSE(MxTextSpooler::IsDroppedTextChar('\n'));
}

TEST(TextSpooler, Sources)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("f1\tf2\n");
    f.close();

    Recorder fromFile("\t", false, path, QString());
    EXPECT_TRUE(fromFile.Spool(-1, -1));
    EXPECT_EQ(fromFile.tokens, (std::vector<Token>{{0, 0, "f1"}, {1, 0, "f2"}}));

    QGuiApplication::clipboard()->setText(QString::fromUtf8("c1\tS\xc3\xa6\n"));
    // The clipboard wins over the file.
    Recorder fromClipboard("\t", true, path, QString());
    EXPECT_TRUE(fromClipboard.Spool(-1, -1));
    EXPECT_EQ(fromClipboard.tokens,
              (std::vector<Token>{{0, 0, "c1"}, {1, 0, QString::fromUtf8("S\xc3\xa6")}}));

    // The resource wins over both.
    Recorder fromResource("\t", true, path, "Probe");
    EXPECT_TRUE(fromResource.Spool(-1, -1));
    EXPECT_FALSE(fromResource.tokens.empty());
    EXPECT_NE(fromResource.tokens.front().text, "c1");

    // No source at all: nothing handed on, end reached.
    Recorder none("\t", false, QString(), QString());
    EXPECT_TRUE(none.Spool(-1, -1));
    EXPECT_TRUE(none.tokens.empty());

    EXPECT_THROW(Recorder("\t", false, dir.filePath("missing.txt"), QString()), MxException);
    EXPECT_THROW(Recorder("\t", false, QString(), "NoSuchResource"), MxException);
}
