/*
 * Turns the bytes of an XML document into a tree of XmlElement in two steps. The bytes are first
 * decoded to text with line feeds as the only line ends and with characters outside XML refused;
 * the parser then reads that text once from front to back and depends on both guarantees. Nesting
 * is kept in two vectors instead of recursion: one stacks the texts being read (the document, with
 * entity texts on top), the other the elements still open. Declarations in the DTD fill tables
 * that later references and start tags consult, so the prolog has to be read before the root
 * element. Errors leave as MxException, placed by the position reached in the document.
 */
#include "core/files/XmlParser.h"

#include <algorithm>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>

#include "core/base/Error.h"
#include "core/files/Xml.h"

namespace {

// The most characters one entity reference may bring in, its nested
// references included: a document cannot blow up by entities that expand
// each other.
constexpr qsizetype kXmlEntityExpansionLimit = 4096;

// Narrower than QChar::isSpace: a no-break space, for example, is text and not white space here.
// U+0000 is no match, so loops testing peek() stop at the end of the text.
bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Takes whole code points, so a surrogate pair must be joined before the call, as readName does. A
// lone surrogate lies in the gap between 0xD7FF and 0xF900 and is refused.
bool isXmlNameStartChar(char32_t c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Adds the characters allowed after the first one: "a-1" is a name, "-a" and "1a" are not.
bool isXmlNameChar(char32_t c)
{
    return isXmlNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The character of a predefined entity; U+0000 for any other name.
QChar predefinedXmlEntity(QStringView name)
{
    if (name == u"lt")
        return u'<';
    if (name == u"gt")
        return u'>';
    if (name == u"amp")
        return u'&';
    if (name == u"apos")
        return u'\'';
    if (name == u"quot")
        return u'"';
    return QChar();
}

// The message with the line and column (both from 1) of text[pos].
QString xmlErrorText(QStringView text, qsizetype pos, const QString& message)
{
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    const QStringView before = text.left(pos);
    const qsizetype line = before.count(u'\n') + 1;
    const qsizetype column = pos - before.lastIndexOf(u'\n');
    // The message goes in last, so a '%1' inside it, perhaps from a name in the document, is not
    // taken for a placeholder.
    return QStringLiteral("XML error in line %1, column %2: %3").arg(line).arg(column).arg(message);
}

// The offset of the first byte that is no well-formed UTF-8; -1 when all is.
qsizetype firstInvalidUtf8(const QByteArray& data)
{
    // Read as unsigned bytes: with a signed char, bytes from 0x80 up would be negative and pass
    // the test for ASCII below.
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes; anything below it is an overlong
        // form.
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, smallest = 0x10000;
        } else {
            return i;
        }
        // A sequence cut off by the end of the data is reported at its lead byte, and the loop
        // below never reads past the data.
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80)
                return i;
            c = (c << 6) | (b[i + k] & 0x3F);
        }
        // Overlong forms, values past Unicode and encoded surrogates have well-formed bit
        // patterns, so they show only in the finished value. C0 80 gives 0, below 0x80; ED A0 80
        // gives 0xD800, a surrogate.
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

// The encoding named in an XML declaration at the start of bytes that are
// ASCII-compatible; empty when none is named.
QByteArray declaredXmlEncoding(const QByteArray& data)
{
    // A declaration that does not fit gives an empty result rather than an error: the text is then
    // decoded as UTF-8, and parseXmlDeclaration checks the syntax later with a proper error
    // position.
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    qsizetype at = data.indexOf("encoding", 5);
    // "encoding" found after the first "?>" belongs to the document's content, not to its
    // declaration.
    if (end < 0 || at < 0 || at > end)
        return {};
    at += 8;
    auto skipBlanks = [&] {
        while (at < end && isXmlSpace(QLatin1Char(data[at])))
            ++at;
    };
    skipBlanks();
    if (at >= end || data[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= end || (data[at] != '"' && data[at] != '\''))
        return {};
    // The closing quote must be the same character as the opening one and lie before "?>".
    const qsizetype close = data.indexOf(data[at], at + 1);
    return close < 0 || close > end ? QByteArray() : data.mid(at + 1, close - at - 1);
}

// The document as text: decoded (a byte order mark or the declared
// encoding decides, UTF-8 otherwise), line ends made line feeds, and
// checked to hold nothing but XML characters.
QString decodeXmlDocument(const QByteArray& data)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    bool utf8 = true;
    // Without a byte order mark, UTF-16 is recognised by "<?" written in two-byte units. The
    // explicit length of 4 is needed because the literal contains zero bytes, where a plain C
    // string would end.
    if (data.startsWith("\xFE\xFF") || data.startsWith(QByteArray("\0<\0?", 4))) {
        decoder = QStringDecoder(QStringConverter::Utf16BE);
        utf8 = false;
    } else if (data.startsWith("\xFF\xFE") || data.startsWith(QByteArray("<\0?\0", 4))) {
        decoder = QStringDecoder(QStringConverter::Utf16LE);
        utf8 = false;
    } else if (!data.startsWith("\xEF\xBB\xBF")) {
        const QByteArray declared = declaredXmlEncoding(data);
        if (!declared.isEmpty() && declared.compare("UTF-8", Qt::CaseInsensitive) != 0 &&
            declared.compare("UTF8", Qt::CaseInsensitive) != 0) {
            decoder = QStringDecoder(declared.constData());
            utf8 = false;
            // Must be tested before decode: a name QStringDecoder does not know leaves it invalid.
            // There is no text yet to locate the error in, hence the empty text and position 0.
            if (!decoder.isValid())
                throw MxException(xmlErrorText(
                    {}, 0, QStringLiteral("Encoding %1 is unsupported").arg(QString::fromLatin1(declared))));
        }
    }
    QString raw = decoder.decode(data);
    if (decoder.hasError()) {
        // Where it went wrong is known exactly for UTF-8 only.
        const qsizetype bad = utf8 ? firstInvalidUtf8(data) : -1;
        const QString before = bad > 0 ? QString::fromUtf8(data.left(bad)) : QString();
        throw MxException(xmlErrorText(before, before.size(),
                                       QStringLiteral("Encountered incorrectly encoded content.")));
    }
    // A byte order mark still in the text would stand before "<?xml" and the root, and parse would
    // find neither where it expects them.
    if (raw.startsWith(QChar(0xFEFF)))
        raw.remove(0, 1);

    QString text;
    text.reserve(raw.size());
    const QChar* p = raw.constData();
    const qsizetype n = raw.size();
    qsizetype plain = 0;  // start of the run not yet copied
    // Characters that need no change are only stepped over; they are copied in one piece when a
    // carriage return or the end of the text is reached. For "a\r\nb" the loop copies "a", adds a
    // line feed, skips the original one and sets plain to 3, leaving "b" for the last append.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        // IsXmlChar is asked from 0xE000 up, where it turns away 0xFFFE and 0xFFFF. Surrogates are
        // left to the next test, which accepts them only as a pair.
        if (c == u'\t' || c == u'\n' || (c >= 0xE000 && IsXmlChar(c)))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            ++i;
            continue;
        }
        // Copied before the error test, so that text ends right at the bad character and its size
        // is the position to report.
        text.append(p + plain, i - plain);
        if (c != u'\r')
            throw MxException(xmlErrorText(text, text.size(), QStringLiteral("Invalid XML character.")));
        text += u'\n';
        // A carriage return with its line feed counts as one line end; alone it becomes a line
        // feed as well.
        if (i + 1 < n && p[i + 1] == u'\n')
            ++i;
        plain = i + 1;
    }
    text.append(p + plain, n - plain);
    return text;
}

// Serves one document: parse moves the tree out, and the tables and stacks are not reset. The
// first source is the document and is never popped; the sources above it are entity texts, each
// resumed where it stopped once the one above is used up.
class XmlParser
{
public:
    explicit XmlParser(QString text) { m_sources.push_back({std::move(text), 0, QString(), 0}); }

    std::unique_ptr<XmlElement> parse();

private:
    // The text being read: the document, or the replacement text of an
    // entity referenced from it (innermost last).
    struct Source
    {
        QString text;
        qsizetype pos = 0;
        // Also the key in m_expanding, which popEntity removes; a parameter entity has '%' in
        // front.
        QString entity;          // empty for the document
        // parseContent compares this with the elements open at the entity's end, so an entity
        // cannot leave an element open.
        size_t openElements = 0; // elements open when the entity began
    };
    struct Entity
    {
        // Stays empty for an external entity, whose content is not read.
        QString text;
        bool external = false;
        // Set only together with external, for a declaration with NDATA; parseContentReference
        // refuses such an entity instead of passing over it.
        bool unparsed = false;
    };
    struct OpenElement
    {
        // Not owned: the element belongs to m_root or to its parent, which keeps it alive while it
        // is open.
        XmlElement* element;
        // The number of sources at that moment, not an index. The end tag must be read at the same
        // number, so a tag pair cannot begin in the document and end in an entity.
        size_t sources;  // the source the start tag was read from
        // Gathered from all text directly inside the element: "<a>x<b/>y</a>" gives a the text
        // "xy". It reaches the element at the end tag.
        QString text;
    };
    struct AttributeDefaults
    {
        // Kept in the order of declaration, which is the order in which parseStartTag adds them;
        // names serves the quick test for repeats.
        QList<std::pair<QString, QString>> values;
        QSet<QString> names;
    };

    // The position is taken from the document even while an entity is being read: its pos then
    // stands just after the reference that led there, a place the reader of the message can find.
    [[noreturn]] void fail(const QString& message) const
    {
        const Source& document = m_sources.front();
        throw MxException(xmlErrorText(document.text, document.pos, message));
    }
    // The message for running out of text, else the one given.
    [[noreturn]] void failHere(const QString& message) const
    {
        // Callers that search for a closing mark in vain set pos to the end first and pass an
        // empty message, since one of the two messages below is then used.
        if (!atEnd())
            fail(message);
        if (m_sources.size() > 1)
            fail(QStringLiteral("Unexpected end of entity '%1'.").arg(m_sources.back().entity));
        fail(QStringLiteral("Premature end of document."));
    }

    // The reference dies when pushEntity or popEntity changes m_sources, as the vector may move
    // its elements; fetch it again after either call.
    Source& source() { return m_sources.back(); }
    const Source& source() const { return m_sources.back(); }
    bool atEnd() const { return source().pos >= source().text.size(); }
    // The character ahead; U+0000 (never in a document) past the end.
    QChar peek(qsizetype ahead = 0) const
    {
        // Looks only into the innermost source, so markup and names cannot run on from an entity
        // into the text that refers to it.
        const Source& s = source();
        return s.pos + ahead < s.text.size() ? s.text[s.pos + ahead] : QChar();
    }
    bool lookingAt(QLatin1StringView s) const
    {
        return QStringView(source().text).mid(source().pos).startsWith(s);
    }
    // Consumes the text only when it matches, so callers can try one alternative after another
    // from the same position.
    bool skip(QLatin1StringView s)
    {
        if (!lookingAt(s))
            return false;
        source().pos += s.size();
        return true;
    }
    void expect(QLatin1StringView s)
    {
        if (!skip(s))
            failHere(QStringLiteral("Expected '%1'.").arg(s));
    }
    bool skipSpace()
    {
        const qsizetype start = source().pos;
        while (isXmlSpace(peek()))
            ++source().pos;
        return source().pos != start;
    }
    void requireSpace()
    {
        if (!skipSpace())
            failHere(QStringLiteral("Expected white space."));
    }
    void skipEquals()
    {
        skipSpace();
        expect(QLatin1StringView("="));
        skipSpace();
    }

    // A name of elements and attributes may have one ':' inside (a
    // qualified name); names of entities and processing instructions none.
    QString readName(bool qualified = true);
    QString readLiteral();
    void appendCharReference(QString& out);
    void pushEntity(const QString& name, const QString& text);
    void popEntity();

    void parseXmlDeclaration();
    void parseMisc(bool doctypeAllowed);
    void parseComment();
    void parseProcessingInstruction();
    void parseDoctype();
    void parseExternalId();
    void parseInternalSubset();
    void parseEntityDeclaration();
    void parseAttributeList();
    void skipDeclaration();
    QString readEntityValue();
    QString readAttributeValue();
    void parseContent();
    void parseStartTag();
    void parseEndTag();
    void parseContentReference();
    void flushText();

    // Not empty at any time, which source() relies on: each call of popEntity is preceded by a
    // check that an entity lies on top.
    std::vector<Source> m_sources;
    QHash<QString, Entity> m_entities;
    QHash<QString, Entity> m_parameterEntities;
    QHash<QString, AttributeDefaults> m_defaults;
    // Entities being expanded, to refuse one that refers to itself.
    QSet<QString> m_expanding;
    // Characters brought in by the current reference from the document.
    qsizetype m_expanded = 0;
    // An external DTD may declare entities: references to unknown ones
    // are then passed over, not refused.
    bool m_unknownEntitiesAllowed = false;

    // Set by the first start tag and filled while parsing; when an error is thrown, the partial
    // tree is freed with the parser.
    std::unique_ptr<XmlElement> m_root;
    std::vector<OpenElement> m_open;
    // Text since the last markup, kept when more than literal white space.
    QString m_pending;
    bool m_pendingKept = false;
};

QString XmlParser::readName(bool qualified)
{
    const Source& s = source();
    const qsizetype begin = s.pos;
    qsizetype i = begin;
    while (i < s.text.size()) {
        char32_t c = s.text[i].unicode();
        int units = 1;
        // decodeXmlDocument lets surrogates through only in pairs, so the unit after a high one is
        // its low half.
        if (QChar::isHighSurrogate(c) && i + 1 < s.text.size()) {
            c = QChar::surrogateToUcs4(s.text[i], s.text[i + 1]);
            units = 2;
        }
        if (!(i == begin ? isXmlNameStartChar(c) : isXmlNameChar(c)))
            break;
        i += units;
    }
    const QStringView name = QStringView(s.text).mid(begin, i - begin);
    const qsizetype colon = name.indexOf(u':');
    // With qualified set, "a:b" passes, while ":b", "a:" and "a:b:c" do not. pos has not moved
    // yet, so an error in the document points at the start of the name.
    if (name.isEmpty() ||
        (colon >= 0 && (!qualified || colon == 0 || colon == name.size() - 1 || name.indexOf(u':', colon + 1) >= 0)))
        failHere(QStringLiteral("Invalid XML name."));
    source().pos = i;
    return name.toString();
}

// A quoted text taken as written.
QString XmlParser::readLiteral()
{
    const QChar quote = peek();
    if (quote != u'"' && quote != u'\'')
        failHere(QStringLiteral("Expected a quoted text."));
    const Source& s = source();
    const qsizetype close = s.text.indexOf(quote, s.pos + 1);
    // Moving to the end makes failHere report the premature end instead of its empty message.
    if (close < 0) {
        source().pos = s.text.size();
        failHere(QString());
    }
    const QString literal = s.text.mid(s.pos + 1, close - s.pos - 1);
    source().pos = close + 1;
    return literal;
}

// "&#" decimal ";" or "&#x" hex ";", at "&#".
void XmlParser::appendCharReference(QString& out)
{
    source().pos += 2;
    const bool hex = skip(QLatin1StringView("x"));
    char32_t value = 0;
    int digits = 0;
    for (;; ++digits, ++source().pos) {
        const QChar c = peek();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            break;
        // Capped at 0x110000, one past the last code point: the next step then stays far below 32
        // bits, so a long row of digits cannot wrap round to a valid character. "&#x41;" gives 4,
        // then 4 * 16 + 1 = 65, an 'A'.
        value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
    }
    // The value is tested as well as the syntax: a reference to U+0000 or a surrogate would bring
    // in what decodeXmlDocument keeps out, and peek relies on U+0000 never occurring in a text.
    if (digits == 0 || !skip(QLatin1StringView(";")) || !IsXmlChar(value))
        failHere(QStringLiteral("Invalid character reference."));
    out += QString::fromUcs4(&value, 1);
}

// Makes the entity's text the one read next; the caller has already stepped past the reference,
// where reading resumes after popEntity.
void XmlParser::pushEntity(const QString& name, const QString& text)
{
    // Catches indirect loops too: while a and then b are being read, a reference to a finds its
    // name still in the set.
    if (m_expanding.contains(name))
        fail(QStringLiteral("Self-referencing entity detected."));
    // A reference made directly from the document starts a new count; one made inside an entity
    // adds to it. With a = "&b;&b;" (6 characters) and b of 10, one reference to a counts 6 + 10 +
    // 10 = 26.
    if (m_sources.size() == 1)
        m_expanded = 0;
    m_expanded += text.size();
    if (m_expanded > kXmlEntityExpansionLimit)
        fail(QStringLiteral("Entity expands to more characters than the entity expansion limit."));
    m_expanding.insert(name);
    m_sources.push_back({text, 0, name, m_open.size()});
}

// Needs an entity on top. Dropping the name allows the same entity to be used again, side by side
// instead of inside itself.
void XmlParser::popEntity()
{
    m_expanding.remove(source().entity);
    m_sources.pop_back();
}

std::unique_ptr<XmlElement> XmlParser::parse()
{
    // The white space matters: "<?xml-stylesheet" starts with the same five characters but is a
    // processing instruction.
    if (lookingAt(QLatin1StringView("<?xml")) && isXmlSpace(peek(5)))
        parseXmlDeclaration();
    parseMisc(true);
    if (peek() != u'<')
        failHere(QStringLiteral("Start tag expected."));
    parseContent();
    // The root's end tag has to be read at the same source level as its start tag, so the document
    // is the only source left here.
    parseMisc(false);
    if (!atEnd())
        fail(QStringLiteral("Extra content at end of document."));
    return std::move(m_root);
}

void XmlParser::parseXmlDeclaration()
{
    source().pos += 5;
    skipSpace();
    expect(QLatin1StringView("version"));
    skipEquals();
    if (readLiteral() != QLatin1StringView("1.0"))
        fail(QStringLiteral("Unsupported XML version."));
    // Each optional part must be set off by white space; when encoding is absent, the same blank
    // serves standalone.
    bool space = skipSpace();
    if (space && skip(QLatin1StringView("encoding"))) {
        skipEquals();
        const QString name = readLiteral();
        static const auto isEncodingChar = [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                   c == u'.' || c == u'_' || c == u'-';
        };
        // Only the form of the name is checked, as the text has been decoded already. The tests
        // for isLetter and isEncodingChar together demand an ASCII letter first.
        if (name.isEmpty() || !name[0].isLetter() || !std::all_of(name.begin(), name.end(), isEncodingChar))
            fail(QStringLiteral("%1 is an invalid encoding name.").arg(name));
        space = skipSpace();
    }
    if (space && skip(QLatin1StringView("standalone"))) {
        skipEquals();
        const QString value = readLiteral();
        if (value != QLatin1StringView("yes") && value != QLatin1StringView("no"))
            fail(QStringLiteral("Standalone accepts only yes or no."));
        skipSpace();
    }
    expect(QLatin1StringView("?>"));
}

void XmlParser::parseMisc(bool doctypeAllowed)
{
    for (;;) {
        skipSpace();
        if (lookingAt(QLatin1StringView("<!--"))) {
            parseComment();
        } else if (lookingAt(QLatin1StringView("<?"))) {
            parseProcessingInstruction();
        } else if (doctypeAllowed && lookingAt(QLatin1StringView("<!DOCTYPE"))) {
            parseDoctype();
            // A second DOCTYPE ends the loop and is then refused as an invalid start tag.
            doctypeAllowed = false;
        } else {
            return;
        }
    }
}

void XmlParser::parseComment()
{
    Source& s = source();
    // The search starts after "<!--", so its own dashes do not count and "<!-->" is no finished
    // comment. The first "--" found must be followed by ">", which refuses "--" inside a comment.
    const qsizetype dashes = s.text.indexOf(QLatin1StringView("--"), s.pos + 4);
    if (dashes < 0) {
        s.pos = s.text.size();
        failHere(QString());
    }
    s.pos = dashes + 2;
    expect(QLatin1StringView(">"));
}

void XmlParser::parseProcessingInstruction()
{
    source().pos += 2;
    const QString target = readName(false);
    // Compared without regard to case, so "<?XML ...?>" is refused too.
    if (target.compare(QLatin1StringView("xml"), Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("XML declaration not at start of document."));
    if (skip(QLatin1StringView("?>")))
        return;
    requireSpace();
    Source& s = source();
    const qsizetype end = s.text.indexOf(QLatin1StringView("?>"), s.pos);
    if (end < 0) {
        s.pos = s.text.size();
        failHere(QString());
    }
    s.pos = end + 2;
}

void XmlParser::parseDoctype()
{
    source().pos += 9;
    requireSpace();
    readName();
    if (skipSpace() && (lookingAt(QLatin1StringView("SYSTEM")) || lookingAt(QLatin1StringView("PUBLIC")))) {
        parseExternalId();
        // Set before the internal subset is read, since references there may already name entities
        // from the external part.
        m_unknownEntitiesAllowed = true;
        skipSpace();
    }
    if (skip(QLatin1StringView("["))) {
        parseInternalSubset();
        skipSpace();
    }
    expect(QLatin1StringView(">"));
}

void XmlParser::parseExternalId()
{
    if (skip(QLatin1StringView("PUBLIC"))) {
        requireSpace();
        readLiteral();
    } else {
        expect(QLatin1StringView("SYSTEM"));
    }
    requireSpace();
    readLiteral();
}

void XmlParser::parseInternalSubset()
{
    for (;;) {
        // Entities are popped only here, between declarations. A declaration therefore has to end
        // in the text it began in; one cut off by the end of its entity fails with "Unexpected end
        // of entity".
        if (atEnd() && m_sources.size() > 1) {
            popEntity();
            continue;
        }
        if (skipSpace())
            continue;
        // The bracket counts only in the document itself, so a parameter entity cannot close the
        // subset.
        if (m_sources.size() == 1 && skip(QLatin1StringView("]")))
            return;
        if (peek() == u'%') {
            ++source().pos;
            const QString name = readName(false);
            expect(QLatin1StringView(";"));
            const auto it = m_parameterEntities.constFind(name);
            if (it == m_parameterEntities.cend()) {
                if (!m_unknownEntitiesAllowed)
                    fail(QStringLiteral("Entity '%1' not declared.").arg(name));
            } else {
                // Declarations brought in by parameter entities may be
                // out of reach (external ones are not read).
                m_unknownEntitiesAllowed = true;
                if (!it->external)
                    pushEntity(QLatin1Char('%') + name, it->text);
            }
        } else if (lookingAt(QLatin1StringView("<!ENTITY"))) {
            parseEntityDeclaration();
        } else if (lookingAt(QLatin1StringView("<!ATTLIST"))) {
            parseAttributeList();
        } else if (lookingAt(QLatin1StringView("<!ELEMENT")) || lookingAt(QLatin1StringView("<!NOTATION"))) {
            skipDeclaration();
        } else if (lookingAt(QLatin1StringView("<!--"))) {
            parseComment();
        } else if (lookingAt(QLatin1StringView("<?"))) {
            parseProcessingInstruction();
        } else {
            failHere(QStringLiteral("Invalid markup in the document type declaration."));
        }
    }
}

void XmlParser::parseEntityDeclaration()
{
    source().pos += 8;
    requireSpace();
    const bool parameter = skip(QLatin1StringView("%"));
    if (parameter)
        requireSpace();
    // Read without a colon, like the names in references, so declaration and use accept the same
    // names.
    const QString name = readName(false);
    requireSpace();
    Entity entity;
    if (peek() == u'"' || peek() == u'\'') {
        entity.text = readEntityValue();
    } else {
        parseExternalId();
        entity.external = true;
        // NDATA is tried only for general entities; after a parameter entity's identifier just ">"
        // may follow.
        if (skipSpace() && !parameter && skip(QLatin1StringView("NDATA"))) {
            requireSpace();
            readName();
            entity.unparsed = true;
        }
    }
    skipSpace();
    expect(QLatin1StringView(">"));
    QHash<QString, Entity>& table = parameter ? m_parameterEntities : m_entities;
    if (!table.contains(name))  // the first declaration counts
        table.insert(name, entity);
}

// The replacement text: character references resolved, entity references
// kept to be expanded where the entity is used.
QString XmlParser::readEntityValue()
{
    const QChar quote = peek();
    ++source().pos;
    QString value;
    for (;;) {
        // The value must end in the source it began in; the loop opens no other, as references are
        // only copied.
        if (atEnd())
            failHere(QString());
        const QChar c = peek();
        if (c == quote) {
            ++source().pos;
            return value;
        }
        if (c == u'%')
            fail(QStringLiteral("Parameter entity references are not allowed inside declarations."));
        // Resolved now, so the result is read as markup where the entity is used: the value
        // "&#60;b/>" is stored as "<b/>", and a reference in content then yields an element b.
        if (c == u'&' && peek(1) == u'#') {
            appendCharReference(value);
        } else if (c == u'&') {
            ++source().pos;
            // Only the form of the reference is checked; the name is looked up at the point of
            // use, so it may be declared further down.
            value += QLatin1Char('&') + readName(false) + QLatin1Char(';');
            expect(QLatin1StringView(";"));
        } else {
            value += c;
            ++source().pos;
        }
    }
}

void XmlParser::parseAttributeList()
{
    source().pos += 9;
    requireSpace();
    const QString element = readName();
    for (;;) {
        const bool space = skipSpace();
        if (skip(QLatin1StringView(">")))
            return;
        if (!space)
            failHere(QStringLiteral("Expected white space."));
        const QString name = readName();
        requireSpace();
        // The type: a type name, NOTATION with a list, or a list of values.
        if (peek() != u'(') {
            static const QSet<QString> types = {
                QStringLiteral("CDATA"),  QStringLiteral("ID"),       QStringLiteral("IDREF"),
                QStringLiteral("IDREFS"), QStringLiteral("ENTITY"),   QStringLiteral("ENTITIES"),
                QStringLiteral("NMTOKEN"), QStringLiteral("NMTOKENS"), QStringLiteral("NOTATION")};
            const QString type = readName();
            if (!types.contains(type))
                fail(QStringLiteral("Invalid attribute type '%1'.").arg(type));
            if (type == QLatin1StringView("NOTATION"))
                requireSpace();
        }
        if (peek() == u'(') {
            // The list of values or notations is skipped up to its bracket, as attribute values
            // are not checked against it.
            const qsizetype close = source().text.indexOf(u')', source().pos);
            if (close < 0) {
                source().pos = source().text.size();
                failHere(QString());
            }
            source().pos = close + 1;
        }
        requireSpace();
        // No default to record. parseStartTag does not check that a required attribute is present.
        if (skip(QLatin1StringView("#REQUIRED")) || skip(QLatin1StringView("#IMPLIED")))
            continue;
        if (skip(QLatin1StringView("#FIXED")))
            requireSpace();
        // References in the default are resolved here, not at the start tag, so the entities it
        // uses must be declared earlier in the subset.
        const QString value = readAttributeValue();
        AttributeDefaults& defaults = m_defaults[element];
        // The first declaration counts; an empty default adds nothing.
        if (!defaults.names.contains(name) && !value.isEmpty()) {
            defaults.names.insert(name);
            defaults.values.append({name, value});
        }
    }
}

// An element type or notation declaration: nothing in it is kept.
void XmlParser::skipDeclaration()
{
    for (;;) {
        if (atEnd())
            failHere(QString());
        const QChar c = peek();
        // Quoted texts are skipped whole, as a '>' inside one does not end the declaration.
        if (c == u'"' || c == u'\'') {
            readLiteral();
        } else {
            ++source().pos;
            if (c == u'>')
                return;
        }
    }
}

// A quoted attribute value with references resolved and each literal
// white-space character made a blank.
QString XmlParser::readAttributeValue()
{
    const QChar quote = peek();
    if (quote != u'"' && quote != u'\'')
        failHere(QStringLiteral("Expected a quoted value."));
    ++source().pos;
    // The level at which the value began. Entities are pushed above it and popped again before the
    // closing quote can be accepted, so the number of sources is the same before and after a call.
    const size_t base = m_sources.size();
    QString value;
    for (;;) {
        if (atEnd()) {
            if (m_sources.size() == base)
                failHere(QString());
            popEntity();
            continue;
        }
        const QChar c = peek();
        // A quote character from an entity's text is part of the value and does not end it.
        if (c == quote && m_sources.size() == base) {
            ++source().pos;
            return value;
        }
        // Applies to entity texts as well, so '<' gets into a value only by a character reference
        // or by "&lt;".
        if (c == u'<')
            fail(QStringLiteral("Unexpected '<'."));
        if (c != u'&') {
            // A run of plain characters at once.
            const QString& text = source().text;
            qsizetype end = source().pos + 1;
            while (end < text.size() && text[end] != quote && text[end] != u'<' && text[end] != u'&' &&
                   !isXmlSpace(text[end]))
                ++end;
            // White space is handled one character at a time, each giving its own blank. The run
            // above always takes at least one character, so the loop moves on even when it starts
            // at a quote from an entity.
            if (isXmlSpace(c)) {
                value += u' ';
                end = source().pos + 1;
            } else {
                value += QStringView(text).mid(source().pos, end - source().pos);
            }
            source().pos = end;
            continue;
        }
        if (peek(1) == u'#') {
            // Appended as it is: "&#10;" keeps a line feed in the value, where a literal one
            // becomes a blank.
            appendCharReference(value);
            continue;
        }
        const qsizetype start = source().pos;
        ++source().pos;
        const QString name = readName(false);
        expect(QLatin1StringView(";"));
        // Asked before the table of declarations, so a declaration of "lt" or "amp" in the DTD has
        // no effect on references.
        if (const QChar c = predefinedXmlEntity(name); !c.isNull()) {
            value += c;
            continue;
        }
        const auto it = m_entities.constFind(name);
        if (it == m_entities.cend()) {
            if (!m_unknownEntitiesAllowed)
                fail(QStringLiteral("Entity '%1' not declared.").arg(name));
            value += QStringView(source().text).mid(start, source().pos - start);  // kept as written
        } else if (it->external) {
            fail(QStringLiteral("Reference to external entity '%1' in attribute value.").arg(name));
        } else {
            // The text is read by this same loop, so references nested in it are resolved and its
            // white space becomes blanks too.
            pushEntity(name, it->text);
        }
    }
}

// Needs an open element. White space between tags, as in an indented document, leaves
// m_pendingKept unset and is thrown away; a single other character keeps the whole run, blanks
// included.
void XmlParser::flushText()
{
    if (m_pendingKept)
        m_open.back().text += m_pending;
    m_pending.clear();
    m_pendingKept = false;
}

// From the root's start tag to its end tag.
void XmlParser::parseContent()
{
    parseStartTag();
    // An empty root such as "<a/>" is never put on m_open, so the loop does not run at all.
    while (!m_open.empty()) {
        if (atEnd()) {
            if (m_sources.size() == 1)
                failHere(QString());
            // Fewer open elements cannot occur, as parseEndTag refuses to close one from another
            // level; more means the entity left a start tag without its end.
            if (m_open.size() != source().openElements)
                fail(QStringLiteral("Invalid entity value."));
            // The pending text is not flushed, so a run goes on across the entity's borders:
            // "a&e;b" with e = "x" is the single run "axb".
            popEntity();
            continue;
        }
        const QChar c = peek();
        if (c == u'<') {
            flushText();
            if (lookingAt(QLatin1StringView("</"))) {
                parseEndTag();
            } else if (lookingAt(QLatin1StringView("<!--"))) {
                parseComment();
            } else if (skip(QLatin1StringView("<![CDATA["))) {
                Source& s = source();
                const qsizetype end = s.text.indexOf(QLatin1StringView("]]>"), s.pos);
                if (end < 0) {
                    s.pos = s.text.size();
                    failHere(QString());
                }
                // Goes straight to the element's text, past m_pending, so a section holding only
                // blanks is kept.
                m_open.back().text += QStringView(s.text).mid(s.pos, end - s.pos);
                s.pos = end + 3;
            } else if (lookingAt(QLatin1StringView("<?"))) {
                parseProcessingInstruction();
            } else {
                parseStartTag();
            }
        } else if (c == u'&') {
            parseContentReference();
        } else {
            // A run of character data up to the next markup or reference.
            Source& s = source();
            const QChar* p = s.text.constData();
            const qsizetype n = s.text.size();
            qsizetype i = s.pos;
            for (; i < n && p[i] != u'<' && p[i] != u'&'; ++i) {
                if (p[i] == u']' && QStringView(s.text).mid(i).startsWith(u"]]>")) {
                    s.pos = i;
                    fail(QStringLiteral("Sequence ']]>' not allowed in content."));
                }
                // Once set, the flag spares the test for the rest of the run.
                if (!m_pendingKept && !isXmlSpace(p[i]))
                    m_pendingKept = true;
            }
            m_pending += QStringView(s.text).mid(s.pos, i - s.pos);
            s.pos = i;
        }
    }
}

void XmlParser::parseStartTag()
{
    // With 1000 elements open this would be level 1001. Empty elements are counted too, although
    // they are never pushed.
    if (m_open.size() >= static_cast<size_t>(kXmlMaxDepth))
        fail(QStringLiteral("Elements nested too deeply"));
    ++source().pos;
    const QString tag = readName();
    QList<std::pair<QString, QString>> attributes;
    bool empty = false;
    for (;;) {
        const bool space = skipSpace();
        if (skip(QLatin1StringView("/>"))) {
            empty = true;
            break;
        }
        if (skip(QLatin1StringView(">")))
            break;
        if (!space)
            failHere(QStringLiteral("Expected '>' or '/'."));
        QString name = readName();
        skipEquals();
        attributes.append({std::move(name), readAttributeValue()});
    }

    auto element = std::make_unique<XmlElement>(tag);
    element->setAttributes(attributes);
    // A count that differs from the list means that a name was repeated; the set is built only
    // then, to find which one to report.
    if (element->attributes().size() != attributes.size()) {
        QSet<QString> seen;
        for (const auto& [name, value] : attributes)
            if (seen.contains(name))
                fail(QStringLiteral("Attribute '%1' redefined.").arg(name));
            else
                seen.insert(name);
    }
    if (const auto d = m_defaults.constFind(tag); d != m_defaults.cend()) {
        QList<std::pair<QString, QString>> missing;
        // Only attributes the tag did not write get their default; a written value wins.
        for (const auto& [name, value] : d->values)
            if (!element->hasAttribute(name))
                missing.append({name, value});
        element->setAttributes(missing);
    }

    // Taken before the unique_ptr is moved away, as m_open still needs the element to add children
    // and text.
    XmlElement* raw = element.get();
    if (m_open.empty())
        m_root = std::move(element);
    else
        m_open.back().element->appendChild(std::move(element));
    if (!empty)
        m_open.push_back({raw, m_sources.size(), QString()});
}

void XmlParser::parseEndTag()
{
    source().pos += 2;
    const QString tag = readName();
    skipSpace();
    expect(QLatin1StringView(">"));
    // The pop must come last, as open refers into m_open.
    OpenElement& open = m_open.back();
    // The number of sources is compared as well as the name, so an entity's text cannot close an
    // element that was opened outside it.
    if (tag != open.element->tag() || open.sources != m_sources.size())
        fail(QStringLiteral("Opening and ending tag mismatch."));
    if (!open.text.isEmpty())
        open.element->setText(std::move(open.text));
    m_open.pop_back();
}

void XmlParser::parseContentReference()
{
    if (peek(1) == u'#') {
        appendCharReference(m_pending);
        // White space written as a reference is meant as text: "&#32;" alone between two tags is
        // kept.
        m_pendingKept = true;
        return;
    }
    ++source().pos;
    const QString name = readName(false);
    expect(QLatin1StringView(";"));
    if (const QChar c = predefinedXmlEntity(name); !c.isNull()) {
        // The character joins the text directly and is not read again, so "&lt;" never starts a
        // tag.
        m_pending += c;
        m_pendingKept = true;
        return;
    }
    const auto it = m_entities.constFind(name);
    if (it == m_entities.cend() && !m_unknownEntitiesAllowed)
        fail(QStringLiteral("Entity '%1' not declared.").arg(name));
    if (it != m_entities.cend() && it->unparsed)
        fail(QStringLiteral("Reference to unparsed entity '%1'.").arg(name));
    if (it == m_entities.cend())
        flushText();  // declared out of reach: passed over, ending the run of text
    else if (!it->external)  // an external one is not read: passed over
        pushEntity(name, it->text);
}

}  // namespace

// Decoding runs to its end before parsing begins, so a bad character anywhere in the document is
// reported ahead of any syntax error. An exception leaves no tree behind; on success the caller
// owns the root.
std::unique_ptr<XmlElement> ParseXmlTree(const QByteArray& data)
{
    return XmlParser(decodeXmlDocument(data)).parse();
}
