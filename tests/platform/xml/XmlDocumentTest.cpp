// XPath below a node: the node's children and attributes, absolute paths
// from the document, and no selection from a node the document does not hold.
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the order of the nodes, so comparisons check order as well as content. A node without a
// value shows as "?" and cannot pass for an empty text.
std::vector<std::string> Values(const std::vector<xmldom::Node>& nodes)
{
    std::vector<std::string> values;
    for (const xmldom::Node& node : nodes)
        values.push_back(node.Value().value_or("?"));
    return values;
}

TEST(XmlDocument, AnExpressionStartsAtItsContextNode)
{
    xmldom::Document document, other;
    // The element "name" occurs in each item and directly under the root with different texts, so
    // the text found tells which context the expression started from.
    ASSERT_TRUE(
        document.LoadXml("<?xml version=\"1.0\"?><r><item id=\"1\"><name>a</name></item>"
                         "<item id=\"2\"><name>b</name></item><name>top</name></r>"));
    ASSERT_TRUE(other.LoadXml("<r><name>other</name></r>"));
    const std::vector<xmldom::Node> items = document.SelectNodes("//item");
    // The checks below index items, so a wrong count must end the test here.
    ASSERT_EQ(items.size(), 2u);
    using Texts = std::vector<std::string>;
    // Only the second item's own child matches, neither its sibling's "a" nor the root's "top".
    EXPECT_EQ(Values(document.SelectNodes("name", items[1])), Texts{"b"});
    EXPECT_EQ(Values(document.SelectNodes("@id", items[0])), Texts{"1"});
    EXPECT_EQ(Values(document.SelectNodes("/r/name", items[0])), Texts{"top"}) << "absolute: from the document";
    EXPECT_EQ(Values(document.SelectNodes("r/name")), Texts{"top"}) << "no node: the document is the context";
    EXPECT_TRUE(other.SelectNodes("name", items[0]).empty()) << "a node of another document";
    EXPECT_TRUE(document.SelectNodes("name", document.FirstChild()).empty()) << "the XML declaration has no children";
    EXPECT_TRUE(xmldom::Document().SelectNodes("name", items[0]).empty()) << "an empty document";
}

} // namespace
