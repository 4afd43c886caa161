#include "gui/render/XMLReader.h"

#include "core/TextFormat.h"
#include "gui/render/DefaultException.h"

#include <cstdio>
#include <new>

namespace common::general::io {

std::string XMLNode::GetName() const { return m_node.Name(); }

std::string XMLNode::GetValue() const { return m_node.Value().value_or(std::string()); }

std::string XMLNode::GetAttribute(const std::string& name) const
{
    return m_node.Attribute(name).value_or(std::string());
}

bool XMLNode::HasChildNodes() const { return m_node.HasChildNodes(); }

XMLReader::XMLReader()
{
    try {
        m_document = std::make_unique<xmldom::Document>();
    } catch (const std::bad_alloc&) {
        throw DefaultException("XMLReader::XMLReader () Could not instantiate the XML-Parser.\n");
    }
}

void XMLReader::LoadFromString(const std::string& markup)
{
    if (!m_document)
        return;
    if (!m_document->LoadXml(AnsiToUtf8(markup)))
        throw DefaultException(
            "XMLReader::XMLReader () failed to load the given document.\n"
            "Please, verify that the document is well-formed!\n" +
            FormatParseError());
}

std::string XMLReader::FormatParseError() const
{
    if (!m_document)
        return {};
    const xmldom::ParseError& e = m_document->GetParseError();
    const char* format = "%s\n\tCode = 0x%x\n\tSource = Line : %ld; Char : %ld\nText: \n%s";
    const unsigned code = static_cast<unsigned>(e.errorCode);
    const int length = std::snprintf(nullptr, 0, format, e.reason.c_str(), code, e.line, e.linePosition,
                                     e.sourceText.c_str());
    std::string report(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(report.data(), report.size(), format, e.reason.c_str(), code, e.line, e.linePosition,
                  e.sourceText.c_str());
    report.pop_back();
    return report;
}

bool XMLReader::GetFirstChild(const XMLNodePtr& parent, const XMLNodePtr& child) const
{
    if (!m_document || !child)
        return false;
    xmldom::Node first = parent && !parent->m_node.IsEmpty() ? parent->m_node.FirstChild() : m_document->FirstChild();
    if (first.IsEmpty())
        return false;
    child->m_node = first;
    return true;
}

bool XMLReader::GetNextSibling(const XMLNodePtr& node, XMLNodePtr& next) const
{
    if (!m_document || !node || node->m_node.IsEmpty())
        return false;
    xmldom::Node sibling = node->m_node.NextSibling();
    if (sibling.IsEmpty())
        return false;
    if (!next)
        next = std::make_shared<XMLNode>();
    next->m_node = sibling;
    return true;
}

} // namespace common::general::io
