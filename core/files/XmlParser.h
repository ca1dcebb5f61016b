#pragma once

#include <memory>

#include <QByteArray>

class XmlElement;

// Elements may be nested this deep, the root being the first level: far
// deeper than any document the programs write, shallow enough that copying,
// freeing and writing a tree never strain memory or the stack.
constexpr int kXmlMaxDepth = 1000;

// Whether a document may hold the character (XML 1.0); a surrogate code
// unit on its own is none.
constexpr bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Reads an XML 1.0 document (UTF-8, UTF-16 or the encoding it declares)
// into an element tree, as XmlDocument::parse returns it.  Non-validating
// and without namespaces: entities and attribute defaults declared in the
// internal DTD subset are applied; comments, processing instructions and
// the DTD are dropped; a run of text that is only literal white space is
// dropped, CDATA sections and references are always kept.  Raises
// MxException "XML error in line L, column C: <reason>" for a document
// that is not well-formed, for one nested deeper than kXmlMaxDepth
// ("Elements nested too deeply") and for an entity expanding to more than
// 4096 characters.  Time and memory are linear in the size of the document
// (many attributes on one element, text in many pieces).
std::unique_ptr<XmlElement> ParseXmlTree(const QByteArray& data);
