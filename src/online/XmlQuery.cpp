#include "online/XmlQuery.h"

#include "core/WinApiErrException.h"
#include "platform/win32/Errors.h"

void PrepareXmlDocument(xmldom::Document* document, const char* namespaces)
{
    if (!document)
        ThrowWinApiError(static_cast<DWORD>(E_POINTER), "MSXML error", "MMDB", 179);
    // The parser refuses document types and never reads the network, and
    // keeps white space: what the service's answers are parsed with.
    if (namespaces && !document->SetSelectionNamespaces(namespaces))
        ThrowWinApiError(static_cast<DWORD>(E_INVALIDARG), "MSXML error", "MMDB", 191);
}

std::string GetXPathText(const xmldom::Document& document, const xmldom::Node& node, const std::string& xpath,
                         const std::string& defaultText)
{
    const std::vector<xmldom::Node> nodes = document.SelectNodes(xpath, node);
    if (nodes.empty())
        return defaultText;
    return nodes.front().Value().value_or(defaultText);
}
