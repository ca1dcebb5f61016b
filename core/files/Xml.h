#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/files/XmlParser.h"

// A small ordered XML document model: an element has a tag, attributes in
// the order they were set, child elements in document order and text.
// Comments, processing instructions and the DTD are not kept.  Copying,
// freeing and writing a tree take no stack per level, so any depth is safe.
class XmlElement
{
public:
    explicit XmlElement(const QString& tag = QString());
    ~XmlElement();
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    XmlElement* parent() const { return m_parent; }

    // Attributes (names compared exactly, with case).
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name, const QString& def = QString()) const;
    // Replaces the value in place when the attribute exists, else appends it.
    void setAttribute(const QString& name, const QString& value);
    void setAttribute(const QString& name, const char* value);
    // setAttribute for each (name, value) in order, in time linear in the
    // number of attributes however many there are.
    void setAttributes(const QList<std::pair<QString, QString>>& attributes);
    void setIntAttribute(const QString& name, qint64 value);
    void setBoolAttribute(const QString& name, bool value);
    // The value with '.' and the given decimals (trailing zeros dropped).
    void setFloatAttribute(const QString& name, double value, int decimals);
    void removeAttribute(const QString& name);
    const QList<std::pair<QString, QString>>& attributes() const { return m_attributes; }

    // Children.
    XmlElement& appendChild(const QString& tag);
    XmlElement& appendChild(std::unique_ptr<XmlElement> child);
    const std::vector<std::unique_ptr<XmlElement>>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    XmlElement* child(int index) const { return m_children.at(static_cast<size_t>(index)).get(); }
    // The first child element of exactly this tag; nullptr when none.
    XmlElement* firstChild(const QString& tag) const;
    QList<XmlElement*> childrenNamed(const QString& tag) const;
    void removeChild(XmlElement* child);
    void clearChildren();

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    std::unique_ptr<XmlElement> clone() const;

private:
    QString m_tag;
    QList<std::pair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<XmlElement>> m_children;
    QString m_text;
    XmlElement* m_parent = nullptr;
};

class XmlDocument
{
public:
    XmlDocument() = default;
    explicit XmlDocument(const QString& rootTag);
    XmlDocument(XmlDocument&&) = default;
    XmlDocument& operator=(XmlDocument&&) = default;

    XmlElement* root() const { return m_root.get(); }
    void setRoot(std::unique_ptr<XmlElement> root) { m_root = std::move(root); }

    // Parses a document (entities declared in an internal DTD subset are
    // expanded; see ParseXmlTree).  Raises MxException with the parser's
    // message, line and column, also for elements nested deeper than
    // kXmlMaxDepth.
    static XmlDocument parse(const QByteArray& data);
    static XmlDocument parseFile(const QString& path);

    // UTF-8 with an XML declaration, indented by two blanks a level up to a
    // fixed depth (so the size stays proportional to the content however
    // deep the tree).  A character XML cannot hold (a control character
    // other than tab, line feed and carriage return, a surrogate without
    // its pair, U+FFFE, U+FFFF) is written as '?', so the text always
    // reads back.
    QByteArray toByteArray() const;
    // Writes through a temporary file in the target's folder that replaces
    // the target only when complete; raises MxException on failure and
    // leaves an existing file untouched; the message gives the system's
    // reason.
    void saveFile(const QString& path) const;

private:
    std::unique_ptr<XmlElement> m_root;
};

// The persistence contract of every persistent object.  The caller creates
// the element and chooses its tag; the object reads or fills it.
class IDataExchange
{
public:
    virtual ~IDataExchange() = default;
    virtual void Open(const XmlElement& node) = 0;
    virtual void Save(XmlElement& node) = 0;
};

// One persistent object as a named element: a child appended at the end
// of parent, or the document's root.  Loading looks for the first child
// (or a root) of that name and leaves the object as it is when there is
// none.
void SaveChildToXml(XmlElement& parent, IDataExchange& object, const QString& name);
void LoadChildFromXml(const XmlElement& parent, IDataExchange& object, const QString& name);
void SaveDocumentRoot(XmlDocument& document, IDataExchange& object, const QString& name);
void LoadDocumentRoot(const XmlDocument& document, IDataExchange& object, const QString& name);

// A list of text lines stored as "Item" children with a "Name" attribute.
class KIVStringList : public QStringList
{
public:
    using QStringList::QStringList;
    KIVStringList() = default;
    KIVStringList(const QStringList& other) : QStringList(other) {}

    void Open(const XmlElement& node);
    void Save(XmlElement& node) const;
};

// Attribute reading.  Absent attributes give the default (XmlReadAttrDef)
// or leave the value as it was (XmlReadAttr).
QString XmlReadAttrDef(const XmlElement& node, const QString& name, const QString& def);
qint64 XmlReadIntDef(const XmlElement& node, const QString& name, qint64 def);
// The integer cut to 32 bits, so colours stored unsigned read back signed.
int XmlReadInt32Def(const XmlElement& node, const QString& name, int def);
bool XmlReadBoolDef(const XmlElement& node, const QString& name, bool def);
// A real that is no number gives the default.  Reals are written with '.';
// a ',' as the decimal separator, as older files may hold, reads as well.
double XmlTextToFloat(const QString& text, double def);
double XmlReadFloatDef(const XmlElement& node, const QString& name, double def);

void XmlReadAttr(const XmlElement& node, const QString& name, QString& value);
void XmlReadAttr(const XmlElement& node, const QString& name, qint64& value);
void XmlReadAttr(const XmlElement& node, const QString& name, int& value);
void XmlReadAttr(const XmlElement& node, const QString& name, bool& value);
void XmlReadAttr(const XmlElement& node, const QString& name, double& value);

// Value conversions of attribute texts.  Raise EConvertError for text that
// is no integer or no boolean.
qint64 XmlTextToInt(const QString& text);
int XmlTextToInt32(const QString& text);
bool XmlTextToBool(const QString& text);
QString XmlBoolText(bool value);
QString XmlFloatText(double value, int decimals);

// Appends copies of source's attributes (in order), children and text to
// target: how an element read from a file is written back unchanged.
void XmlCopyContent(const XmlElement& source, XmlElement& target);

// Multi-line texts as a child element of "Item" entries.  Reading puts
// CR LF after every line; writing splits at CR LF, CR or LF.
QString XmlReadItemText(const XmlElement& node, const QString& childName);
void XmlWriteItemText(const QString& text, XmlElement& node, const QString& childName);
