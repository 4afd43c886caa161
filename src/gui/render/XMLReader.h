// The markup engine's XML reader: loads a markup text and walks its node
// tree by first children and next siblings, reading names, values and
// attributes. Texts are the program's (UTF-8, or Windows-1252 when they are
// not valid UTF-8); every failure is thrown as DefaultException.
#pragma once

#include "platform/xml/XmlDocument.h"

#include <memory>
#include <string>

namespace common::general::io {

class XMLNode {
public:
    XMLNode() = default;
    virtual ~XMLNode() = default;

    std::string GetName() const;
    // Empty for an empty node; a text node's text with character references resolved.
    std::string GetValue() const;
    // Empty when missing; names are matched exactly.
    std::string GetAttribute(const std::string& name) const;
    bool HasChildNodes() const;

private:
    friend class XMLReader;
    xmldom::Node m_node;
};

using XMLNodePtr = std::shared_ptr<XMLNode>;

class XMLReader {
public:
    XMLReader();
    virtual ~XMLReader() = default;
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    // Throws DefaultException when the text is not well-formed; the previous
    // content is gone either way.
    void LoadFromString(const std::string& markup);
    // With a null or empty parent: the document's first node. The child
    // object must exist; false (child unchanged) without a child.
    bool GetFirstChild(const XMLNodePtr& parent, const XMLNodePtr& child) const;
    // Steps `node`'s sibling into `next`, which may be the same object (made
    // when null). False for a null or empty node or without a sibling.
    bool GetNextSibling(const XMLNodePtr& node, XMLNodePtr& next) const;

    // The parser's fault of the last load: reason, code, line, column and
    // the faulty line.
    std::string FormatParseError() const;

private:
    std::unique_ptr<xmldom::Document> m_document;
};

} // namespace common::general::io
