/*
 * Checks the XML document model: its typed value helpers, parsing, writing and file saving. For
 * parsing, a second tree is built with Qt's stream reader, and both trees are turned into one-line
 * pictures that must be equal, over a table of special cases and over random documents. Further
 * tests push size and depth: nesting at the limit, trees of 100000 levels, 60000 attributes and
 * text in many pieces. Written documents are parsed again, so the comparison is made on what a
 * reader gets back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"
#include "core/files/FileUtils.h"
#include "core/files/Xml.h"

namespace {

// The returned element belongs to `doc` and is valid only until the document is assigned again or
// destroyed.
XmlElement& parseInto(XmlDocument& doc, const char* text)
{
    doc = XmlDocument::parse(QByteArray(text));
    return *doc.root();
}

}  // namespace

TEST(XmlItemText, RoundTrips)
{
    // Any of the three line ends splits the text, and reading ends each line with "\r\n", the last
    // one too: "a\nb" comes back as "a\r\nb\r\n". An empty line in the middle is an item of its
    // own, which makes three for "a\r\n\r\nb".
    const struct { const char* written; const char* readBack; int items; } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n", 2},
        {"a\nb", "a\r\nb\r\n", 2},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n", 3},
        {"a\rb\r", "a\r\nb\r\n", 2},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        XmlElement node(QStringLiteral("Node"));
        XmlWriteItemText(QString::fromLatin1(c.written), node, QStringLiteral("Cms"));
        // The element is written even for the empty text, then without items.
        ASSERT_NE(node.firstChild(QStringLiteral("Cms")), nullptr);
        EXPECT_EQ(node.firstChild(QStringLiteral("Cms"))->childCount(), c.items) << c.written;
        // Through text, so the serialised form is what is read.
        XmlDocument doc;
        // A copy goes into the document, because `setRoot` takes ownership while `node` is a local
        // object.
        doc.setRoot(node.clone());
        XmlDocument back = XmlDocument::parse(doc.toByteArray());
        EXPECT_EQ(XmlReadItemText(*back.root(), QStringLiteral("Cms")).toStdString(), c.readBack);
    }
}

TEST(XmlItemText, SkipsItemsWithoutNameAndOtherElements)
{
    XmlDocument doc;
    XmlElement& root = parseInto(doc,
        "<N><Cms><Item Name='x'/><Item/><Other Name='y'/><!-- c --><Item Name=''/></Cms></N>");
    // A missing name and an empty one are different: the second `Item` is skipped, while the last
    // one counts as an empty line and adds the second line end.
    EXPECT_EQ(XmlReadItemText(root, QStringLiteral("Cms")), QStringLiteral("x\r\n\r\n"));
    EXPECT_EQ(XmlReadItemText(root, QStringLiteral("Missing")), QString());
    KIVStringList list{QStringLiteral("old")};
    // Opening replaces the list, so "old" does not survive.
    list.Open(*root.firstChild(QStringLiteral("Cms")));
    EXPECT_EQ(list, QStringList({QStringLiteral("x"), QString()}));
}

TEST(XmlValues, Booleans)
{
    const struct { const char* text; bool value; } cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"1", true}, {"-1", true},
        {"False", false}, {"false", false}, {"0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlTextToBool(QString::fromLatin1(c.text)), c.value) << c.text;
    // A word that is neither form of truth is an error and does not silently become false.
    EXPECT_THROW(XmlTextToBool(QStringLiteral("maybe")), EConvertError);
    EXPECT_EQ(XmlBoolText(true), QStringLiteral("True"));
    EXPECT_EQ(XmlBoolText(false), QStringLiteral("False"));
}

TEST(XmlValues, RealsIgnoreTheLocale)
{
    // German settings use a decimal comma, so code that followed the locale would misread the
    // point in '10.5000'.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    ASSERT_EQ(LocaleSettings::current().decimalSeparator, QLatin1Char(','));
    XmlDocument doc;
    XmlElement& root = parseInto(doc, "<N v='10.5000' bad='abc'/>");
    EXPECT_DOUBLE_EQ(XmlReadFloatDef(root, QStringLiteral("v"), 0), 10.5);
    // An unreadable real gives the default, whereas the integer readers throw on such a value.
    EXPECT_DOUBLE_EQ(XmlReadFloatDef(root, QStringLiteral("bad"), 3.5), 3.5);
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), 0, 4, 10.5), QStringLiteral("10.5000"));
    // The number of decimals is an upper bound here, so 2.25 stays "2.25"; `FormatFloatSep` above
    // fills up to four places.
    root.setFloatAttribute(QStringLiteral("w"), 2.25, 4);
    EXPECT_EQ(root.attribute(QStringLiteral("w")), QStringLiteral("2.25"));
}

TEST(XmlValues, Integers)
{
    XmlDocument doc;
    XmlElement& root = parseInto(doc, "<N bad='abc' colour='4278190085' neg='-7'/>");
    // The default stands in for an absent attribute only; one that is present but no number is an
    // error.
    EXPECT_THROW(XmlReadIntDef(root, QStringLiteral("bad"), 0), EConvertError);
    // The value does not fit a signed 32-bit integer and is wrapped: 4278190085 - 4294967296 =
    // -16777211. The 64-bit reader below returns it unchanged.
    EXPECT_EQ(XmlReadInt32Def(root, QStringLiteral("colour"), 0), -16777211);
    EXPECT_EQ(XmlReadIntDef(root, QStringLiteral("colour"), 0), 4278190085LL);
    EXPECT_EQ(XmlReadIntDef(root, QStringLiteral("neg"), 0), -7);
    // An absent attribute leaves the variable as it was, so callers can preset their default.
    int preset = 42;
    XmlReadAttr(root, QStringLiteral("absent"), preset);
    EXPECT_EQ(preset, 42);
    QString text = QStringLiteral("keep");
    XmlReadAttr(root, QStringLiteral("Neg"), text);  // names are case-sensitive
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_EQ(XmlReadAttrDef(root, QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(XmlDocument, AttributesKeepTheirOrder)
{
    XmlDocument doc(QStringLiteral("Root"));
    // The names are in no sorted order, so a container that sorted or hashed them would be
    // noticed.
    const char* names[] = {"Zeta", "Alpha", "Mid", "B", "A", "Y", "C", "X", "Id"};
    int i = 0;
    for (const char* n : names)
        doc.root()->setIntAttribute(QString::fromLatin1(n), i++);
    const QByteArray text = doc.toByteArray();
    EXPECT_TRUE(text.contains(
        "<Root Zeta=\"0\" Alpha=\"1\" Mid=\"2\" B=\"3\" A=\"4\" Y=\"5\" C=\"6\" X=\"7\" Id=\"8\"/>"))
        << text.toStdString();
    XmlDocument back = XmlDocument::parse(text);
    ASSERT_EQ(back.root()->attributes().size(), 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(back.root()->attributes()[k].first, QString::fromLatin1(names[k]));
}

TEST(XmlDocument, ExpandsInternalEntitiesAndReportsErrors)
{
    // Two kinds of reference are resolved in attribute values: an entity declared in the document
    // itself, giving "100", and the character reference `&#38;`, which is an ampersand.
    XmlDocument doc = XmlDocument::parse(QByteArray(
        "<?xml version='1.0'?>\n"
        "<!DOCTYPE ActionSetup [ <!ENTITY ID_PROPERTIES \"100\"> ]>\n"
        "<ActionSetup><Action Id='&ID_PROPERTIES;' Caption='&#38;Properties'/></ActionSetup>"));
    const XmlElement* action = doc.root()->firstChild(QStringLiteral("Action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->attribute(QStringLiteral("Id")), QStringLiteral("100"));
    EXPECT_EQ(action->attribute(QStringLiteral("Caption")), QStringLiteral("&Properties"));
    EXPECT_THROW(XmlDocument::parse(QByteArray("<a><b></a>")), MxException);
    EXPECT_THROW(XmlDocument::parse(QByteArray("")), MxException);
}

// --- reading ------------------------------------------------------------------

namespace {

// The tree as Qt's stream reader gives it, read the way the document model
// always read it; nullptr for a document Qt refuses.
std::unique_ptr<XmlElement> qtReaderTree(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    // Without namespace processing a prefix is just part of the name, and an undeclared prefix is
    // no error.
    reader.setNamespaceProcessing(false);
    std::unique_ptr<XmlElement> root;
    // Plain pointers into the tree; the elements themselves belong to their parents or to `root`.
    std::vector<XmlElement*> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<XmlElement>(reader.qualifiedName().toString());
            for (const auto& a : reader.attributes())
                element->setAttribute(a.qualifiedName().toString(), a.value().toString());
            // Taken before the element is moved into the tree, after which `element` is empty.
            XmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->appendChild(std::move(element));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // A run of blanks alone is dropped, other runs are joined to the element's text. For
            // "text<b/>more" the parent ends up with "textmore".
            if (!open.empty() && !reader.isWhitespace())
                open.back()->setText(open.back()->text() + reader.text().toString());
            break;
        default:
            break;
        }
    }
    // An error can turn up after part of the tree is built, so the partial tree is thrown away and
    // the whole document counts as refused.
    return reader.hasError() ? nullptr : std::move(root);
}

// A one-line picture of a tree: tags, attributes in order, text, children.
QString xmlTreePicture(const XmlElement& e)
{
    QString out = QLatin1Char('<') + e.tag();
    for (const auto& [name, value] : e.attributes())
        out += QStringLiteral(" %1=[%2]").arg(name, value);
    out += QStringLiteral(">[") + e.text() + QLatin1Char(']');
    for (const auto& child : e.children())
        out += xmlTreePicture(*child);
    return out + QStringLiteral("</>");
}

// Reduces a refusal to a fixed word, so the comparison covers whether a document is accepted, not
// how the error is worded. An exception of another type is not caught and fails the test.
QString xmlParsePicture(const QByteArray& data)
{
    try {
        return xmlTreePicture(*XmlDocument::parse(data).root());
    } catch (const MxException&) {
        return QStringLiteral("refused");
    }
}

QString qtParsePicture(const QByteArray& data)
{
    const std::unique_ptr<XmlElement> root = qtReaderTree(data);
    return root ? xmlTreePicture(*root) : QStringLiteral("refused");
}

}  // namespace

TEST(XmlDocument, ReadsDocumentsAsQtsStreamReaderDoes)
{
    // The expected results are not listed, since Qt supplies them for each entry. The UTF-16
    // entries contain zero bytes, so they pass their length explicitly; a plain string would end
    // at the first zero. In "\0001" the escape takes three octal digits, which gives a zero byte
    // followed by the character '1'.
    const QByteArray cases[] = {
        // prolog, encodings, line ends
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<!-- c --><?pi x?>\n<a/>\n<!-- e -->",
        "\xEF\xBB\xBF<a x='caf\xC3\xA9'/>",
        "<?xml version='1.0' encoding='ISO-8859-1'?><a x='caf\xE9'>\xE9t\xE9</a>",
        "<?xml version='1.0' encoding='windows-1252'?><a x='\x80'/>",
        QByteArray("\xFF\xFE<\0a\0 \0x\0=\0'\0\xE9\0'\0/\0>\0", 22),
        QByteArray("\0<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0'\0001\0.\0000\0'\0?\0>\0<\0a\0/\0>", 50),
        "<a>x\r\ny\rz</a>",
        "<?xml version='1.1'?><a/>",
        " <?xml version='1.0'?><a/>",
        "<a/><?xml version='1.0'?>",
        "<a>\x01</a>",
        "<a>\n x\xFF</a>",
        "<a>\xEF\xBF\xBF</a>",
        "",
        "<!-- only -->",
        // elements, attributes, text
        "<a:b c:d='1' xmlns:a='u'><c/><d e=\"'\" f='\"'>t</d></a:b>",
        "<a x = '1' y=\"2\" ></a >",
        "<a x=' a\tb\nc&#10;d &#9;e &#13;'/>",
        "<a x='1' x='2'/>",
        "<a x='1'y='2'/>",
        "<a x='<'/>",
        "<a x=1/>",
        "<1a/>",
        "<a><b></a>",
        "<a></b>",
        "<a/><b/>",
        "<a/>x",
        "<a>text<b/>more<c>in c</c>tail</a>",
        "<a>  <b/>  \n  <c/> </a>",
        "<a> <![CDATA[ ]]> <![CDATA[<&>]]>x</a>",
        "<a>x]]>y</a>",
        "<a>a & b</a>",
        "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;</a>",
        "<a>&#1;</a>",
        "<a>&#xD800;</a>",
        "<a>&zz;</a>",
        "<a>x<!-- c -->  <!-- d -->y<?p data?>z</a>",
        "<a><!-- a - b --></a>",
        "<a><!-- a -- b --></a>",
        "<a><!-- a ---></a>",
        "<a>&#13;</a>",
        "<a>\xF0\x9F\x98\x80 \xE2\x82\xAC</a>",
        // document type declarations
        "<!DOCTYPE a [<!ENTITY e 'one'><!ENTITY e 'two'>]><a x='&e;'>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e '<b>in</b> t'>]><a>x&e;y</a>",
        "<!DOCTYPE a [<!ENTITY e 'p\tq'>]><a x='&e;'/>",
        "<!DOCTYPE a [<!ENTITY e 'x&lt;y'>]><a x='&e;'/>",
        "<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e '<b>'>]><a>&e;</b></a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM 'x.txt'>]><a>1&e;2</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM 'x.txt'>]><a x='&e;'/>",
        "<!DOCTYPE a [<!NOTATION n SYSTEM 'n'><!ENTITY e SYSTEM 'x' NDATA n>]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM 'a.dtd'><a x='&zz;'>&zz;</a>",
        "<!DOCTYPE a PUBLIC '-//x//y' 'a.dtd' [<!ELEMENT a (#PCDATA|b)*>]><a/>",
        "<!DOCTYPE a [<!ENTITY % p '<!ENTITY e \"pe-text\">'> %p;]><a>&e;</a>",
        "<!DOCTYPE a [%p;]><a/>",
        "<!DOCTYPE a [<!ATTLIST a x CDATA 'def' y CDATA #FIXED 'f' z CDATA #IMPLIED>"
        "<!ATTLIST a x CDATA 'second' t (u|v) 'u'>]><a w='1' y='given'/>",
        "<!DOCTYPE a [<!ENTITY e 'E'><!ATTLIST a x CDATA 'v&e;'>]><a/>",
        "<!DOCTYPE a [<!ENTITY e '" + QByteArray(5000, 'x') + "'>]><a>&e;</a>",
        "<!DOCTYPE a [<!-- c --><?pi?>]><a/>",
        "<!DOCTYPE a [<!BOGUS>]><a/>",
    };
    for (const QByteArray& data : cases)
        EXPECT_EQ(xmlParsePicture(data), qtParsePicture(data)) << data.toStdString();
}

TEST(XmlDocument, ReadsRandomDocumentsAsQtsStreamReaderDoes)
{
    // Documents stitched from pieces, many of them broken, from a fixed seed.
    const char* pieces[] = {
        "<a>", "</a>", "<b x='1'>", "</b>", "<c/>", "<d y=\"&amp;\" z='2'/>", "text", " ", "\n",
        "&lt;", "&#65;", "&e;", "&u;", "<![CDATA[x]]>", "<!-- c -->", "<?p q?>", "]]>", "&", "<",
        ">", "'", "\"", "<b x='1' x='2'>", "\xC3\xA9", "\t", "\r\n",
    };
    // With a fixed seed a failing document can be produced again by running the test once more.
    std::mt19937 random(20240519);
    // The upper bound is included in the range, hence one less than the number of pieces.
    std::uniform_int_distribution<int> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        // The declared entity contains an element, so `&e;` in the body adds structure as well as
        // text, while `&u;` is not declared at all.
        QByteArray data = "<!DOCTYPE r [<!ENTITY e 'E<c/>E'>]><r>";
        for (int n = length(random); n > 0; --n)
            data += pieces[piece(random)];
        data += "</r>";
        const QString expected = qtParsePicture(data);
        // The comparison counts as 1 when Qt accepted the document and as 0 when it refused it.
        accepted += expected != QLatin1String("refused");
        ASSERT_EQ(xmlParsePicture(data), expected) << data.toStdString();
    }
    // If nearly all documents were refused, the two readers would agree without comparing any
    // trees.
    EXPECT_GT(accepted, 300);  // the check saw many well-formed documents
}

namespace {

QByteArray nestedXml(int depth)
{
    return QByteArray("<e>").repeated(depth) + QByteArray("</e>").repeated(depth);
}

// Follows the first child in a loop rather than by recursion, as it also measures a chain of
// 100000 levels.
int chainDepth(const XmlElement& root)
{
    int depth = 1;
    for (const XmlElement* e = &root; e->childCount() > 0; e = e->child(0))
        ++depth;
    return depth;
}

}  // namespace

TEST(XmlDocument, RefusesNestingDeeperThanTheLimit)
{
    // The limit itself is still accepted; the next check goes one level beyond.
    EXPECT_EQ(chainDepth(*XmlDocument::parse(nestedXml(kXmlMaxDepth)).root()), kXmlMaxDepth);
    // One level more, and a megabyte of start tags, are refused where the
    // level too many begins.
    const QByteArray tooDeep[] = {nestedXml(kXmlMaxDepth + 1), QByteArray("<e>").repeated(350000)};
    for (const QByteArray& data : tooDeep) {
        try {
            XmlDocument::parse(data);
            ADD_FAILURE() << "taken";
        } catch (const MxException& e) {
            // Each `<e>` takes three characters, so the first tag over the limit starts at three
            // times the limit plus one. With a limit of 2, that would be column 7.
            EXPECT_EQ(e.message(), QStringLiteral("XML error in line 1, column %1: Elements nested too deeply")
                                       .arg(3 * kXmlMaxDepth + 1));
        }
    }
}

TEST(XmlDocument, DeepTreesAreCopiedWrittenAndFreedWithoutRecursion)
{
    // Far deeper than a reader takes: copying, writing and freeing a tree
    // built in memory must not take stack per level.
    auto chain = [](int depth) {
        XmlDocument doc(QStringLiteral("e"));
        XmlElement* e = doc.root();
        for (int i = 1; i < depth; ++i)
            e = &e->appendChild(QStringLiteral("e"));
        e->setText(QStringLiteral("leaf"));
        return doc;
    };
    XmlDocument deep = chain(100000);
    std::unique_ptr<XmlElement> copy = deep.root()->clone();
    EXPECT_EQ(chainDepth(*copy), 100000);
    const QByteArray text = deep.toByteArray();
    EXPECT_TRUE(text.contains("<e>leaf</e>"));
    // Assigning an empty document frees the deep tree at this point, and the reset below frees the
    // copy. Both happen inside the test, not at some later end of scope.
    deep = XmlDocument();
    copy.reset();

    // Each level costs the same bytes however deep it lies: the indentation
    // stops growing.
    const qsizetype sizes[] = {chain(1000).toByteArray().size(), chain(2000).toByteArray().size(),
                               chain(3000).toByteArray().size()};
    EXPECT_EQ(sizes[2] - sizes[1], sizes[1] - sizes[0]);
    // Allows fewer than 200 bytes for a level, start tag, end tag, indentation and line ends
    // together.
    EXPECT_LT(sizes[1] - sizes[0], 1000 * 200);
}

TEST(XmlDocument, ManyAttributesKeepTheirOrderAndRepeatsAreRefused)
{
    // Large enough to make slow lookups felt: comparing each new name with all earlier ones would
    // take about 1.8 billion comparisons.
    constexpr int count = 60000;
    QByteArray data = "<a";
    for (int i = 0; i < count; ++i)
        data += " n" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
    const XmlDocument doc = XmlDocument::parse(data + "/>");
    const auto& attributes = doc.root()->attributes();
    ASSERT_EQ(attributes.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(attributes[i], std::make_pair("n" + QString::number(i), QString::number(i)));
    // The repeated name lies far back among the attributes, so the duplicate check must reach
    // beyond the latest ones.
    try {
        XmlDocument::parse(data + " n777='again'/>");
        ADD_FAILURE() << "taken";
    } catch (const MxException& e) {
        EXPECT_TRUE(e.message().endsWith("Attribute 'n777' redefined.")) << e.message().toStdString();
    }

    // Copied onto an element: one it has changes in place, the rest follow.
    XmlElement target(QStringLiteral("t"));
    target.setAttribute(QStringLiteral("n5"), QStringLiteral("old"));
    target.setAttribute(QStringLiteral("own"), QStringLiteral("x"));
    // "n5" keeps its first place but takes the new value, "own" stays second, and the others
    // follow from "n0". One of the names was there already, so the total is one more than the
    // source has.
    XmlCopyContent(*doc.root(), target);
    ASSERT_EQ(target.attributes().size(), count + 1);
    EXPECT_EQ(target.attributes()[0], std::make_pair(QStringLiteral("n5"), QStringLiteral("5")));
    EXPECT_EQ(target.attributes()[1].first, QStringLiteral("own"));
    EXPECT_EQ(target.attributes()[2].first, QStringLiteral("n0"));
    EXPECT_EQ(target.attributes().last().first, QStringLiteral("n59999"));
}

TEST(XmlDocument, TextInManyPiecesIsJoined)
{
    // Pieces between comments; the runs of blanks alone are dropped.
    constexpr int count = 60000;
    // The comments cut the text into separate runs. In each repetition "ab" is kept and the two
    // blanks stand alone between comments, so they are dropped.
    const QByteArray data = "<a>" + QByteArray("ab<!---->  <!---->").repeated(count) + "</a>";
    EXPECT_EQ(XmlDocument::parse(data).root()->text(), QStringLiteral("ab").repeated(count));
}

TEST(XmlDocument, EveryWrittenTextReadsBack)
{
    // Random texts from code units of every kind: markup characters, white
    // space, control characters, surrogates paired and alone, the two
    // non-characters.  Whatever XML cannot hold reads back as '?', one for
    // each code unit.
    const char16_t pool[] = {u'a', u'Z', u' ', u'&', u'<', u'>', u'"', u'\'', u';', u'#', u'\t', u'\n',
                             u'\r', 0x01, 0x0B, 0x1F, 0x7F, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xDBFF,
                             0xDC00, 0xFFFD, 0xFFFE, 0xFFFF};
    // Predicts what a value looks like after writing and reading. A proper surrogate pair passes
    // as two units, so 0xD83D 0xDE00 stays whole, while 0xD83D on its own becomes one '?'.
    auto holdable = [](const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                // The increment steps over the low half, which would otherwise be judged again as
                // a lone surrogate.
                out += text.mid(i++, 2);
            } else {
                const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
                out += control || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF ? QChar(u'?') : QChar(c);
            }
        }
        return out;
    };
    // Blanks, tabs and line feeds alone are no text to the reader; a
    // carriage return is written as a reference, which it keeps.
    auto blank = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; });
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 2000; ++round) {
        QString value;
        for (int n = length(random); n > 0; --n)
            value += QChar(pool[pick(random)]);
        XmlDocument doc(QStringLiteral("Root"));
        // The same value is stored in three places, as attribute, as element text and as item
        // lines, since each has its own rules for white space.
        doc.root()->setAttribute(QStringLiteral("v"), value);
        doc.root()->appendChild(QStringLiteral("T")).setText(value);
        XmlWriteItemText(value, *doc.root(), QStringLiteral("Items"));

        XmlDocument back;
        ASSERT_NO_THROW(back = XmlDocument::parse(doc.toByteArray())) << round;
        const XmlElement& root = *back.root();
        EXPECT_EQ(root.attribute(QStringLiteral("v")), holdable(value)) << round;
        EXPECT_EQ(root.firstChild(QStringLiteral("T"))->text(), blank(value) ? QString() : holdable(value))
            << round;
        // Splitting into items has already unified the line ends, so the expectation comes from
        // the tree in memory and not from `value`.
        EXPECT_EQ(XmlReadItemText(root, QStringLiteral("Items")),
                  holdable(XmlReadItemText(*doc.root(), QStringLiteral("Items"))))
            << round;
    }
}

TEST(XmlDocument, SaveFileGivesTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file with the name that the path below uses as a folder. The system reports this as
    // ENOTDIR, whatever rights the user has.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Under a file, where no folder can be: refused for root as well.
    const QString path = dir.filePath(QStringLiteral("plain/doc.xml"));
    try {
        XmlDocument(QStringLiteral("R")).saveFile(path);
        ADD_FAILURE() << "saved";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(), "Cannot write file \"" + path + "\": " + SystemErrorReason(ENOTDIR));
    }
    // The same call with a usable path, to show that only the location made the first one fail.
    XmlDocument(QStringLiteral("R")).saveFile(dir.filePath(QStringLiteral("doc.xml")));
    EXPECT_EQ(XmlDocument::parseFile(dir.filePath(QStringLiteral("doc.xml"))).root()->tag(), QStringLiteral("R"));
    // The exact listing also shows that neither the failed save nor the successful one leaves an
    // extra file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"doc.xml", "plain"}));
}
