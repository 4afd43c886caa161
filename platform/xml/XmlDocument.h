// The XML document object model the program parses markup with, in place of
// the system's DOM parser: libxml2 underneath. Documents come from outside
// (skins, downloaded news items), so a document type declaration is refused
// outright: no entity is ever declared or expanded and nothing is read from a
// file or the network. Texts are UTF-8 in and out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlNode;

namespace xmldom {

// What the parser reports about the first fault of a document that is not
// well-formed.
struct ParseError {
    std::string reason;     // the parser's text, one line
    long errorCode = 0;     // the parser's error number, 0 when the last load succeeded
    long line = 0;          // 1-based
    long linePosition = 0;  // 1-based column
    std::string sourceText; // the faulty line of the input
};

// The most a document may hold; longer input is refused unread.
inline constexpr size_t kMaxDocumentBytes = 4u << 20;

struct DocumentData;

// A node of a loaded document, or an empty node. A node keeps its document's
// tree alive, also when the document object loads another text meanwhile.
class Node {
public:
    Node() = default;

    bool IsEmpty() const { return !m_document; }
    // Element names as written; "#text", "#cdata-section" and "#comment" for
    // the other kinds, the target for processing instructions (the XML
    // declaration is one, named "xml"). Empty for an empty node.
    std::string Name() const;
    // The string value: the text of text, CDATA, comment and instruction
    // nodes, the text content of an element. None for an empty node.
    std::optional<std::string> Value() const;
    // The value of the attribute of exactly that name; none when missing.
    std::optional<std::string> Attribute(std::string_view name) const;
    // Every attribute of an element, names and values, in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;
    bool HasChildNodes() const;
    Node FirstChild() const;
    Node NextSibling() const;

private:
    friend class Document;
    Node(std::shared_ptr<const DocumentData> document, _xmlNode* node, bool declaration)
        : m_document(std::move(document)), m_node(node), m_declaration(declaration)
    {
    }

    std::shared_ptr<const DocumentData> m_document;
    _xmlNode* m_node = nullptr;
    bool m_declaration = false; // the document's XML declaration, which has no node of its own
};

class Document {
public:
    // Parses text as a whole document, replacing the previous content. False
    // when it is not well-formed (or declares a document type, or is too
    // long); the content is then empty and GetParseError says why.
    bool LoadXml(std::string_view text);
    const ParseError& GetParseError() const { return m_error; }
    // The first node of the document: its XML declaration when it has one,
    // else the first comment, instruction or the root element.
    Node FirstChild() const;
    // The nodes an XPath expression selects, in document order; none for a
    // bad expression or no document. Prefixes are those declared with
    // SetSelectionNamespaces. A relative expression starts at the context
    // node, a node of this document (the document itself when empty); a
    // node of another document selects nothing.
    std::vector<Node> SelectNodes(const std::string& xpath, const Node& context = {}) const;
    // Namespace declarations for the prefixes of XPath expressions, in the
    // form "xmlns:a='urn:x' xmlns:b=\"urn:y\""; false (nothing kept) when
    // the text is not a list of such declarations.
    bool SetSelectionNamespaces(const std::string& declarations);

private:
    std::shared_ptr<const DocumentData> m_data;
    ParseError m_error;
    std::vector<std::pair<std::string, std::string>> m_namespaces; // prefix, URI
};

} // namespace xmldom
