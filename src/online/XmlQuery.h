// Reading XML answers of the online services: a document set up the way
// every query relies on (no DTD, nothing fetched, blanks kept, the XPath
// prefixes of the caller), and the text of the node an XPath selects.
#pragma once

#include "platform/xml/XmlDocument.h"

#include <string>

// Gives the document the namespace declarations of its queries (null: none,
// unprefixed XPath only). A null document or declarations that cannot be
// read throw a CWinApiErrException ("MSXML error").
void PrepareXmlDocument(xmldom::Document* document, const char* namespaces);
// The string value of the first node the expression selects below the node
// (a node of the document; empty: the document), else the default.
std::string GetXPathText(const xmldom::Document& document, const xmldom::Node& node, const std::string& xpath,
                         const std::string& defaultText);
inline std::string GetXPathText(const xmldom::Document& document, const std::string& xpath,
                                const std::string& defaultText)
{
    return GetXPathText(document, xmldom::Node(), xpath, defaultText);
}
