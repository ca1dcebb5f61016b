/*
 * Holds XML as a tree of elements and moves data between that tree, files and persistent objects.
 * Loading runs from bytes through ParseXmlTree to a root element, which is handed to an object's
 * Open; saving lets an object's Save fill an element, then writes the tree as text and replaces
 * the file. Each element owns its children and points back to its parent without owning it. The
 * conversion functions turn attribute texts into numbers and booleans, and the XmlReadAttr family
 * applies them with a fallback for absent attributes.
 */
#include "core/files/Xml.h"

#include <algorithm>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include "core/base/Error.h"
#include "core/files/AtomicWrite.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

// --- XmlElement -------------------------------------------------------------

XmlElement::XmlElement(const QString& tag) : m_tag(tag) {}

XmlElement::~XmlElement()
{
    // The subtree is taken apart level by level here, so that no element
    // is freed while it still has children: freeing takes no stack per
    // level.
    std::vector<std::unique_ptr<XmlElement>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<XmlElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->m_children)
            pending.push_back(std::move(child));
        // Only emptied pointers are left. The element is freed at the end of this pass, and its
        // own destructor then finds nothing to take apart, so destructors nest just one deep.
        element->m_children.clear();
    }
}

bool XmlElement::hasAttribute(const QString& name) const
{
    for (const auto& a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

QString XmlElement::attribute(const QString& name, const QString& def) const
{
    for (const auto& a : m_attributes)
        if (a.first == name)
            return a.second;
    return def;
}

void XmlElement::setAttribute(const QString& name, const QString& value)
{
    for (auto& a : m_attributes) {
        if (a.first == name) {
            a.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

void XmlElement::setAttribute(const QString& name, const char* value)
{
    // The bytes are taken as UTF-8, whatever the locale.
    setAttribute(name, QString::fromUtf8(value));
}

void XmlElement::setAttributes(const QList<std::pair<QString, QString>>& attributes)
{
    // A few are found faster by looking than by hashing.
    constexpr qsizetype kLookUpLimit = 16;
    // Ten attributes plus six take this path; ten plus seven build the index below.
    if (m_attributes.size() + attributes.size() <= kLookUpLimit) {
        for (const auto& [name, value] : attributes)
            setAttribute(name, value);
        return;
    }
    // Maps each name to its position in m_attributes. Names there are unique, because every way of
    // adding one looks for it first.
    QHash<QString, qsizetype> at;
    at.reserve(m_attributes.size() + attributes.size());
    for (qsizetype i = 0; i < m_attributes.size(); ++i)
        at.insert(m_attributes[i].first, i);
    m_attributes.reserve(m_attributes.size() + attributes.size());
    for (const auto& [name, value] : attributes) {
        const auto it = at.constFind(name);
        if (it != at.cend()) {
            m_attributes[*it].second = value;
        } else {
            // The size before the append is the new entry's position. Recording it lets a later
            // duplicate in the same list replace this value, as repeated setAttribute calls would.
            at.insert(name, m_attributes.size());
            m_attributes.append({name, value});
        }
    }
}

void XmlElement::setIntAttribute(const QString& name, qint64 value)
{
    setAttribute(name, QString::number(value));
}

void XmlElement::setBoolAttribute(const QString& name, bool value)
{
    setAttribute(name, XmlBoolText(value));
}

void XmlElement::setFloatAttribute(const QString& name, double value, int decimals)
{
    setAttribute(name, XmlFloatText(value, decimals));
}

void XmlElement::removeAttribute(const QString& name)
{
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes[i].first == name) {
            m_attributes.removeAt(i);
            // Names are unique, so one removal is enough; an absent name changes nothing.
            return;
        }
    }
}

XmlElement& XmlElement::appendChild(const QString& tag)
{
    return appendChild(std::make_unique<XmlElement>(tag));
}

// Takes ownership of child, which must not be null. The reference returned stays valid while
// further children are added, since the vector moves only the pointers and not the elements.
XmlElement& XmlElement::appendChild(std::unique_ptr<XmlElement> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return *m_children.back();
}

XmlElement* XmlElement::firstChild(const QString& tag) const
{
    for (const auto& c : m_children)
        if (c->m_tag == tag)
            return c.get();
    return nullptr;
}

// The pointers are borrowed: they die with the child or with this element.
QList<XmlElement*> XmlElement::childrenNamed(const QString& tag) const
{
    QList<XmlElement*> result;
    for (const auto& c : m_children)
        if (c->m_tag == tag)
            result.append(c.get());
    return result;
}

// Frees the child with its whole subtree, so pointers into it are dead afterwards. Only direct
// children are looked at; any other pointer is ignored.
void XmlElement::removeChild(XmlElement* child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->get() == child) {
            m_children.erase(it);
            return;
        }
    }
}

void XmlElement::clearChildren()
{
    m_children.clear();
}

// The copy's root has no parent, whatever the source's parent is; the elements below it get theirs
// from appendChild.
std::unique_ptr<XmlElement> XmlElement::clone() const
{
    auto copyOne = [](const XmlElement& source) {
        auto copy = std::make_unique<XmlElement>(source.m_tag);
        copy->m_attributes = source.m_attributes;
        copy->m_text = source.m_text;
        return copy;
    };
    // Element by element from a list of those whose children are still to
    // copy: copying takes no stack per level.
    std::unique_ptr<XmlElement> root = copyOne(*this);
    std::vector<std::pair<const XmlElement*, XmlElement*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        // Copied out before pop_back, and by value, because the pushes below may move the vector's
        // storage.
        const auto [source, target] = pending.back();
        pending.pop_back();
        target->m_children.reserve(source->m_children.size());
        // Elements are taken from the end of the list, but all children of one element are
        // appended here in a single pass, so document order is kept.
        for (const auto& child : source->m_children)
            pending.push_back({child.get(), &target->appendChild(copyOne(*child))});
    }
    return root;
}

// --- XmlDocument ------------------------------------------------------------

XmlDocument::XmlDocument(const QString& rootTag) : m_root(std::make_unique<XmlElement>(rootTag)) {}

XmlDocument XmlDocument::parse(const QByteArray& data)
{
    XmlDocument doc;
    doc.m_root = ParseXmlTree(data);
    return doc;
}

XmlDocument XmlDocument::parseFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    // The whole file is in memory before parsing starts.
    return parse(f.readAll());
}

namespace {

// Indentation stops growing at this depth: past it each level costs the
// same few bytes, so a deep tree is written in a size proportional to its
// content.  The programs' own documents are far shallower.
constexpr int kXmlIndentLevels = 32;

// Appends value with the markup characters escaped and each character XML
// cannot hold written as '?'.  Carriage returns, and in attribute values
// also tabs and line feeds, are written as references: a reader keeps
// those but turns the literal characters into line feeds or blanks.
void appendXmlEscaped(QString& out, QStringView value, bool attribute)
{
    // Unchanged characters are copied in runs. For "a<b" the loop appends "a" and "&lt;" at index
    // 1 and sets plain to 2; the last line then appends "b".
    const qsizetype n = value.size();
    qsizetype plain = 0;  // start of the run not yet appended
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        const char16_t* replacement = nullptr;
        switch (c) {
        case u'&': replacement = u"&amp;"; break;
        case u'<': replacement = u"&lt;"; break;
        case u'>': replacement = u"&gt;"; break;
        case u'"': replacement = u"&quot;"; break;
        case u'\r': replacement = u"&#13;"; break;
        case u'\t': replacement = attribute ? u"&#9;" : nullptr; break;
        case u'\n': replacement = attribute ? u"&#10;" : nullptr; break;
        default:
            // A complete surrogate pair is stepped over as one character and stays in the run. A
            // surrogate on its own goes to the IsXmlChar test.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(value[i + 1].unicode()))
                ++i;
            else if (!IsXmlChar(c))
                replacement = u"?";
        }
        if (replacement) {
            out += value.mid(plain, i - plain);
            out += QStringView(replacement);
            plain = i + 1;
        }
    }
    // Also covers a value with nothing to replace, which is appended here in one piece.
    out += value.mid(plain);
}

// The element and its subtree as the stream writer of Qt lays them out
// with auto-formatting: each start tag on a line of its own unless it
// follows the parent's text, an end tag on a line of its own after child
// elements, an element with neither text nor children as "<tag/>".
void appendXmlElement(QString& out, const XmlElement& top)
{
    // 64 blanks, the widest indentation, of which newLine takes a part.
    static const QString blanks(2 * kXmlIndentLevels, u' ');
    struct Open
    {
        const XmlElement* element;
        size_t next;  // the child to write next
    };
    // The elements whose end tag is still to be written, outermost first. Its size is the current
    // depth, and it stands in for recursion.
    std::vector<Open> open;
    auto newLine = [&] {
        out += u'\n';
        // Two open elements give 4 blanks; forty give 64, the same as thirty-two.
        out += QStringView(blanks).left(2 * std::min<qsizetype>(qsizetype(open.size()), kXmlIndentLevels));
    };
    auto writeStart = [&](const XmlElement& e, bool afterText) {
        if (!afterText)
            newLine();
        // Tag and attribute names are written as they are, so they must already be valid XML
        // names; only values and text are escaped.
        out += u'<';
        out += e.tag();
        for (const auto& [name, value] : e.attributes()) {
            out += u' ';
            out += name;
            out += u"=\"";
            appendXmlEscaped(out, value, true);
            out += u'"';
        }
        // Such an element is complete here and is not pushed, so the loop below never writes an
        // end tag for it.
        if (e.children().empty() && e.text().isEmpty()) {
            out += u"/>";
            return;
        }
        out += u'>';
        appendXmlEscaped(out, e.text(), false);
        open.push_back({&e, 0});
    };

    writeStart(top, false);
    while (!open.empty()) {
        // Refers to the element itself, not to the stack entry, because writeStart may push and
        // move the stack's storage.
        const XmlElement& e = *open.back().element;
        // Advanced before the child is written, for the same reason: the entry must not be touched
        // once writeStart has pushed.
        const size_t next = open.back().next++;
        if (next < e.children().size()) {
            // Only the first child can directly follow the text, since an element's text is
            // written whole before its children.
            writeStart(*e.children()[next], next == 0 && !e.text().isEmpty());
            continue;
        }
        // Popped before newLine, so that the end tag is indented like its start tag. With text
        // alone no line is started, giving "<a>x</a>".
        open.pop_back();
        if (!e.children().empty())
            newLine();
        out += u"</";
        out += e.tag();
        out += u'>';
    }
}

}  // namespace

QByteArray XmlDocument::toByteArray() const
{
    // No line feed is needed here: the root's start tag begins with one. A document without a root
    // gives just this declaration and the final line feed.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    if (m_root)
        appendXmlElement(out, *m_root);
    out += u'\n';
    return out.toUtf8();
}

void XmlDocument::saveFile(const QString& path) const
{
    if (const std::optional<QString> reason = WriteFileAtomically(path, toByteArray()))
        throw MxException(QStringLiteral("Cannot write file \"%1\": %2").arg(path, *reason));
}

// --- KIVStringList ----------------------------------------------------------

void KIVStringList::Open(const XmlElement& node)
{
    // Replaces the former lines. An "Item" without "Name" is skipped, while one with an empty
    // "Name" gives an empty line.
    clear();
    for (const auto& c : node.children())
        if (c->tag() == QLatin1String("Item") && c->hasAttribute(QStringLiteral("Name")))
            append(c->attribute(QStringLiteral("Name")));
}

void KIVStringList::Save(XmlElement& node) const
{
    // Appends without clearing, so saving twice into one element doubles the entries.
    for (const QString& line : *this)
        node.appendChild(QStringLiteral("Item")).setAttribute(QStringLiteral("Name"), line);
}

// --- value conversions ------------------------------------------------------

qint64 XmlTextToInt(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    qint64 v = 0;
    // Admits an optional sign and ASCII digits only; an empty text fails here and raises.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (decimal.match(t).hasMatch()) {
        v = t.toLongLong(&ok);
        if (!ok) {
            // Unsigned 64-bit texts wrap as the platform's conversion does.
            const quint64 u = t.toULongLong(&ok);
            v = static_cast<qint64>(u);
        }
    }
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int XmlTextToInt32(const QString& text)
{
    // Keeps the low 32 bits without a range check: "4278190335" (0xFF0000FF) becomes -16776961,
    // and "4294967296" becomes 0.
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(XmlTextToInt(text))));
}

bool XmlTextToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Neither word matched, so a number decides: "0" is false, and any other value, such as "-1",
    // is true.
    double v = 0;
    if (TryStrToFloatSep(t, v, QLatin1Char('.')))
        return v != 0.0;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

QString XmlBoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString XmlFloatText(double value, int decimals)
{
    // The separator is fixed, not taken from the locale, so that files read the same on every
    // desktop.
    return FormatFloatSep(QLatin1Char('.'), -1, decimals, value);
}

// --- attribute reading ------------------------------------------------------

QString XmlReadAttrDef(const XmlElement& node, const QString& name, const QString& def)
{
    // An attribute that is present but empty gives the empty text, not def.
    return node.hasAttribute(name) ? node.attribute(name) : def;
}

// def stands in only for an absent attribute. One that is present but empty or malformed raises
// EConvertError, unlike in XmlReadFloatDef.
qint64 XmlReadIntDef(const XmlElement& node, const QString& name, qint64 def)
{
    return node.hasAttribute(name) ? XmlTextToInt(node.attribute(name)) : def;
}

int XmlReadInt32Def(const XmlElement& node, const QString& name, int def)
{
    return node.hasAttribute(name) ? XmlTextToInt32(node.attribute(name)) : def;
}

bool XmlReadBoolDef(const XmlElement& node, const QString& name, bool def)
{
    return node.hasAttribute(name) ? XmlTextToBool(node.attribute(name)) : def;
}

double XmlTextToFloat(const QString& text, double def)
{
    // Earlier versions formatted reals through the process locale, so a
    // project saved on a comma-decimal desktop holds "1,0000000000000000":
    // a real attribute has no digit groups, so its ',' can only be the
    // decimal separator.
    const QString t = text.trimmed();
    double value = 0;
    // The '.' form is tried first because XmlFloatText writes it; "2,5" is left to the second try
    // and gives 2.5.
    if (TryStrToFloatSep(t, value, QLatin1Char('.')) || TryStrToFloatSep(t, value, QLatin1Char(',')))
        return value;
    return def;
}

double XmlReadFloatDef(const XmlElement& node, const QString& name, double def)
{
    return node.hasAttribute(name) ? XmlTextToFloat(node.attribute(name), def) : def;
}

void XmlReadAttr(const XmlElement& node, const QString& name, QString& value)
{
    if (node.hasAttribute(name))
        value = node.attribute(name);
}

void XmlReadAttr(const XmlElement& node, const QString& name, qint64& value)
{
    // The present value serves as the default, so an absent attribute leaves it alone. A malformed
    // one throws before the assignment, which leaves it alone too.
    value = XmlReadIntDef(node, name, value);
}

void XmlReadAttr(const XmlElement& node, const QString& name, int& value)
{
    value = XmlReadInt32Def(node, name, value);
}

void XmlReadAttr(const XmlElement& node, const QString& name, bool& value)
{
    value = XmlReadBoolDef(node, name, value);
}

void XmlReadAttr(const XmlElement& node, const QString& name, double& value)
{
    // A malformed real keeps the present value without raising, since that value is also the
    // fallback for text that is no number.
    value = XmlReadFloatDef(node, name, value);
}

// --- multi-line texts -------------------------------------------------------

QString XmlReadItemText(const XmlElement& node, const QString& childName)
{
    const XmlElement* child = node.firstChild(childName);
    // A missing child and a child without items both give an empty text.
    if (!child)
        return QString();
    KIVStringList lines;
    lines.Open(*child);
    QString text;
    // Every line gets a break, the last one included, so "a\nb" written by XmlWriteItemText comes
    // back as "a\r\nb\r\n".
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void XmlWriteItemText(const QString& text, XmlElement& node, const QString& childName)
{
    XmlElement& child = node.appendChild(childName);
    // The empty child element stays in place. Splitting an empty text would give one empty line
    // and so one "Item" too many.
    if (text.isEmpty())
        return;
    const QString t = WithLineFeeds(text);
    // "a\r\nb\r\n" becomes "a\nb\n" and splits into "a", "b" and an empty piece, which is removed
    // below; two items are saved.
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start a new one.
    if (t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    KIVStringList(lines).Save(child);
}

void XmlCopyContent(const XmlElement& source, XmlElement& target)
{
    // Attributes target already has are overwritten in place and its children are kept ahead of
    // the copies. source and target must be different elements, because the loop below appends to
    // target while it walks source.
    target.setAttributes(source.attributes());
    for (const auto& child : source.children())
        target.appendChild(child->clone());
    // A source without text leaves target's own text standing.
    if (!source.text().isEmpty())
        target.setText(source.text());
}

void SaveChildToXml(XmlElement& parent, IDataExchange& object, const QString& name)
{
    // The element is already attached to parent while the object fills it. An existing child of
    // that name is not replaced, and LoadChildFromXml would still find that earlier one.
    object.Save(parent.appendChild(name));
}

void LoadChildFromXml(const XmlElement& parent, IDataExchange& object, const QString& name)
{
    if (const XmlElement* child = parent.firstChild(name))
        object.Open(*child);
}

void SaveDocumentRoot(XmlDocument& document, IDataExchange& object, const QString& name)
{
    // Filled apart from the document and installed only when Save has returned, so an exception
    // leaves the former root in place.
    auto root = std::make_unique<XmlElement>(name);
    object.Save(*root);
    document.setRoot(std::move(root));
}

void LoadDocumentRoot(const XmlDocument& document, IDataExchange& object, const QString& name)
{
    // A default-constructed document has no root, hence the null test before the tag is compared.
    if (const XmlElement* root = document.root(); root && root->tag() == name)
        object.Open(*root);
}
