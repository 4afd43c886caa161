/*
 * Parses text into a libxml2 tree and hands out Node values for walking it or picking parts by
 * XPath. Document and its nodes share ownership of the tree, so loading another text only drops
 * the document's own share. libxml2 makes no node for the XML declaration; a flag records it, and
 * the walk presents it as a first node with a null tree pointer. LoadXml must have succeeded
 * before any node can be had.
 */
#include "platform/xml/XmlDocument.h"

#include <cctype>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace xmldom {

// Owns the tree: the last Document or Node to let go frees it, and xmlFreeDoc accepts null.
struct DocumentData {
    xmlDocPtr doc = nullptr;
    bool declaration = false;
    ~DocumentData() { xmlFreeDoc(doc); }
};

namespace {

const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Takes a string the library allocated.
std::string TakeString(xmlChar* text)
{
    std::string s = text ? Chars(text) : "";
    xmlFree(text);
    return s;
}

// Gives the name with its prefix, such as "a:b", not the namespace URI, so two prefixes bound to
// one URI give different names.
std::string QualifiedName(const xmlChar* name, const xmlNs* ns)
{
    std::string s;
    if (ns && ns->prefix)
        s = std::string(Chars(ns->prefix)) + ":";
    return s + (name ? Chars(name) : "");
}

bool StartsWithDeclaration(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The blank after "<?xml" is required, since "<?xml-stylesheet" begins the same way. The size
    // test keeps text[5] in range.
    if (text.size() < 6 || text.substr(0, 5) != "<?xml")
        return false;
    const char next = text[5];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// Counts from 1. A line past the end gives an empty string, and 0 gives the first line, as the
// loop does not run.
std::string LineOf(std::string_view text, long line)
{
    for (long n = 1; n < line; ++n) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return {};
        text.remove_prefix(end + 1);
    }
    std::string_view row = text.substr(0, text.find('\n'));
    if (!row.empty() && row.back() == '\r')
        row.remove_suffix(1);
    return std::string(row);
}

std::string OneLine(const char* message)
{
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// A document type declaration is where entities, outside files and default
// attributes come from: refuse it before its internal subset is read.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* error = static_cast<ParseError*>(parser->_private);
    error->reason = "A document type declaration is not allowed.";
    // A nonzero code tells LoadXml that the refusal is already described, so it keeps this text
    // instead of fetching the parser's own last error.
    error->errorCode = XML_ERR_USER_STOP;
    error->line = parser->input ? parser->input->line : 0;
    error->linePosition = parser->input ? parser->input->col : 0;
    xmlStopParser(parser);
}

} // namespace

bool Document::LoadXml(std::string_view text)
{
    // Dropped before anything can fail, so each false return leaves the document empty. The
    // selection namespaces stay as they were.
    m_data.reset();
    m_error = {};
    // The limit of 4 MiB also keeps the size within int for the parser call below.
    if (text.size() > kMaxDocumentBytes) {
        m_error = {"The document is too long.", XML_ERR_NO_MEMORY, 1, 1, {}};
        return false;
    }
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) {
        m_error = {"The parser could not be made.", XML_ERR_NO_MEMORY, 0, 0, {}};
        return false;
    }
    // The document type handler reaches m_error through this pointer, so it has to be set before
    // reading starts.
    parser->_private = &m_error;
    parser->sax->internalSubset = RefuseDocumentType;
    // No outside access, no entity substitution, no DTD loading; depth and
    // node sizes keep the library's limits (no XML_PARSE_HUGE).
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", options);
    if (m_error.errorCode == 0 && !doc) {
        const xmlError* e = xmlCtxtGetLastError(parser);
        m_error.reason = e ? OneLine(e->message) : "The document is not well-formed.";
        // The fallback code is nonzero because the test below tells failure from success by the
        // code alone.
        m_error.errorCode = e && e->code ? e->code : XML_ERR_DOCUMENT_EMPTY;
        m_error.line = e ? e->line : 0;
        m_error.linePosition = e ? e->int2 : 0;
    }
    // The last error belongs to the parser context, so its message is copied above before the
    // context is freed. The tree is separate and outlives it.
    xmlFreeParserCtxt(parser);
    if (m_error.errorCode != 0) {
        xmlFreeDoc(doc);
        m_error.sourceText = LineOf(text, m_error.line);
        return false;
    }
    auto data = std::make_shared<DocumentData>();
    data->doc = doc;
    data->declaration = StartsWithDeclaration(text);
    m_data = std::move(data);
    return true;
}

std::vector<Node> Document::SelectNodes(const std::string& xpath, const Node& start) const
{
    std::vector<Node> nodes;
    // An empty start stands for the whole document. A node kept from an earlier load holds another
    // tree and selects nothing, and so does the declaration, which has no tree node.
    if (!m_data || (!start.IsEmpty() && (start.m_document != m_data || !start.m_node)))
        return nodes;
    xmlXPathContextPtr context = xmlXPathNewContext(m_data->doc);
    if (!context)
        return nodes;
    // A relative expression starts at the node, or at the document itself.
    context->node = start.IsEmpty() ? reinterpret_cast<xmlNodePtr>(m_data->doc) : start.m_node;
    for (const auto& [prefix, uri] : m_namespaces)
        xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                           reinterpret_cast<const xmlChar*>(uri.c_str()));
    if (xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context)) {
        // An expression that yields a number, string or boolean, such as count(//a), gives an
        // empty list.
        if (result->type == XPATH_NODESET && result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                nodes.push_back(Node(m_data, result->nodesetval->nodeTab[i], false));
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
    return nodes;
}

Node Document::FirstChild() const
{
    if (!m_data)
        return {};
    if (m_data->declaration)
        return Node(m_data, nullptr, true);
    return m_data->doc->children ? Node(m_data, m_data->doc->children, false) : Node();
}

std::string Node::Name() const
{
    if (m_declaration)
        return "xml";
    if (!m_node)
        return {};
    switch (m_node->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_ELEMENT_NODE: return QualifiedName(m_node->name, m_node->ns);
    // Instructions give their target here. An attribute picked by SelectNodes gives its local name
    // without the prefix, unlike the names Attribute compares.
    default: return m_node->name ? Chars(m_node->name) : "";
    }
}

std::optional<std::string> Node::Value() const
{
    // Rebuilt from the version the tree keeps, for example version="1.0"; an encoding or
    // standalone part does not appear.
    if (m_declaration) {
        const xmlDoc* doc = m_document->doc;
        return std::string("version=\"") + (doc->version ? Chars(doc->version) : "1.0") + "\"";
    }
    if (!m_node)
        return std::nullopt;
    return TakeString(xmlNodeGetContent(m_node));
}

std::optional<std::string> Node::Attribute(std::string_view name) const
{
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    // The comparison includes the prefix. An attribute that is present but empty gives an empty
    // string, which callers can tell from the none of a missing one.
    for (xmlAttrPtr a = m_node->properties; a; a = a->next)
        if (QualifiedName(a->name, a->ns) == name)
            return TakeString(xmlNodeListGetString(m_node->doc, a->children, 1));
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Node::Attributes() const
{
    std::vector<std::pair<std::string, std::string>> all;
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return all;
    for (xmlAttrPtr a = m_node->properties; a; a = a->next)
        all.emplace_back(QualifiedName(a->name, a->ns), TakeString(xmlNodeListGetString(m_node->doc, a->children, 1)));
    return all;
}

bool Node::HasChildNodes() const { return m_node && m_node->type == XML_ELEMENT_NODE && m_node->children; }

Node Node::FirstChild() const
{
    if (!HasChildNodes())
        return {};
    return Node(m_document, m_node->children, false);
}

Node Node::NextSibling() const
{
    // The declaration is not linked into the tree, so its sibling is the first top-level node.
    // Document::FirstChild starts with the declaration, and this step joins the two.
    if (m_declaration) {
        xmlNodePtr first = m_document->doc->children;
        return first ? Node(m_document, first, false) : Node();
    }
    if (!m_node || !m_node->next)
        return {};
    return Node(m_document, m_node->next, false);
}

// Collects into a local list that replaces m_namespaces only at the end, so a false return leaves
// the earlier declarations in force. Blank or empty text succeeds and clears them.
bool Document::SetSelectionNamespaces(const std::string& declarations)
{
    std::vector<std::pair<std::string, std::string>> found;
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < declarations.size() && std::isspace(static_cast<unsigned char>(declarations[at])))
            ++at;
    };
    for (skipBlanks(); at < declarations.size(); skipBlanks()) {
        if (declarations.compare(at, 6, "xmlns:") != 0)
            return false;
        const size_t equals = declarations.find('=', at + 6);
        if (equals == std::string::npos || equals == at + 6 || equals + 1 >= declarations.size())
            return false;
        const char quote = declarations[equals + 1];
        const size_t close = declarations.find(quote, equals + 2);
        if ((quote != '\'' && quote != '"') || close == std::string::npos)
            return false;
        // For "xmlns:a='urn:x'" at 0, equals is 7 and close is 14: the prefix is the 1 character
        // from 6, the URI the 5 from 9, and the scan goes on at 15.
        found.emplace_back(declarations.substr(at + 6, equals - at - 6),
                           declarations.substr(equals + 2, close - equals - 2));
        at = close + 1;
    }
    m_namespaces = std::move(found);
    return true;
}

} // namespace xmldom
