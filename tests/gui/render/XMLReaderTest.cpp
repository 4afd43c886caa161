// The XML reader: walking names, values and attributes, the parse error
// report, well-formedness decisions against python's parser, and hostile
// documents refused without any outside access.
#include "gui/render/DefaultException.h"
#include "gui/render/XMLReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "TestSupport.h"

using namespace common::general::io;

namespace {

// The names of node's children in order.
std::vector<std::string> ChildNames(const XMLReader& reader, const XMLNodePtr& node)
{
    // An empty element yields an empty vector, because the loop body never runs. A null node
    // stands for the document itself, so its top-level nodes are listed.
    std::vector<std::string> names;
    auto child = std::make_shared<XMLNode>();
    // The same object is passed as the current node and as the result, so GetNextSibling has to
    // read its position before overwriting it.
    for (bool more = reader.GetFirstChild(node, child); more; more = reader.GetNextSibling(child, child))
        names.push_back(child->GetName());
    return names;
}

// Returns the message of the DefaultException that loading throws, or an empty string when the
// load succeeds. A search in the result therefore fails when nothing was thrown, and an exception
// of another type escapes and fails the test.
std::string LoadError(const std::string& markup)
{
    XMLReader reader;
    try {
        reader.LoadFromString(markup);
    } catch (const DefaultException& e) {
        return e.GetMessage();
    }
    return {};
}

TEST(XMLReader, WalksNodesAndReadsValuesAndAttributes)
{
    XMLReader reader;
    // Holds one child of each kind: text, element, comment, CDATA section and processing
    // instruction. &#65; is the decimal reference for 'A', so the text " t&#65;x " reads as " tAx
    // ".
    reader.LoadFromString("<a Size=\"12\"> t&#65;x <b/><!--note--><![CDATA[raw]]><?pi data?></a>");
    auto root = std::make_shared<XMLNode>();
    ASSERT_TRUE(reader.GetFirstChild(nullptr, root));
    EXPECT_EQ(root->GetName(), "a");
    EXPECT_TRUE(root->HasChildNodes());
    EXPECT_EQ(root->GetAttribute("Size"), "12");
    EXPECT_EQ(root->GetAttribute("size"), "") << "names are matched exactly";
    EXPECT_EQ(ChildNames(reader, root), (std::vector<std::string>{"#text", "b", "#comment", "#cdata-section", "pi"}));
    auto text = std::make_shared<XMLNode>();
    ASSERT_TRUE(reader.GetFirstChild(root, text));
    EXPECT_EQ(text->GetValue(), " tAx ") << "white space kept, references resolved";
    EXPECT_FALSE(text->HasChildNodes());
    XMLNodePtr next; // made by the reader
    ASSERT_TRUE(reader.GetNextSibling(text, next));
    EXPECT_EQ(next->GetName(), "b");
    // next still points to b from the call before; only the return value tells that no sibling was
    // found.
    EXPECT_FALSE(reader.GetNextSibling(root, next)) << "the root has no sibling";
    EXPECT_FALSE(reader.GetNextSibling(std::make_shared<XMLNode>(), next)) << "an empty node";
    EXPECT_EQ(XMLNode().GetName(), "");
}

TEST(XMLReader, WhiteSpaceBetweenElementsStaysAndASecondLoadReplacesTheFirst)
{
    XMLReader reader;
    reader.LoadFromString("<first><x/></first>");
    // Loaded into the same reader without a reset. The line break and two spaces before y, and the
    // line break after it, each become a text node, which makes three children of one element.
    reader.LoadFromString("<second>\n  <y/>\n</second>");
    auto root = std::make_shared<XMLNode>();
    ASSERT_TRUE(reader.GetFirstChild(nullptr, root));
    EXPECT_EQ(root->GetName(), "second");
    EXPECT_EQ(ChildNames(reader, root), (std::vector<std::string>{"#text", "y", "#text"}));
}

TEST(XMLReader, DeclarationAndCommentComeBeforeTheRoot)
{
    XMLReader reader;
    reader.LoadFromString("<?xml version=\"1.0\"?><!--c--><r/>");
    // The declaration is listed as a node named "xml", so code that wants the root element can't
    // simply take the document's first child.
    EXPECT_EQ(ChildNames(reader, nullptr), (std::vector<std::string>{"xml", "#comment", "r"}));
}

TEST(XMLReader, MalformedTextThrowsWithReasonCodeLineColumnAndSource)
{
    const std::string message = LoadError("<a>\n<b>text</a>");
    const std::string head =
        "XMLReader::XMLReader () failed to load the given document.\n"
        "Please, verify that the document is well-formed!\n";
    ASSERT_EQ(message.substr(0, head.size()), head);
    EXPECT_NE(message.find("\n\tCode = 0x"), std::string::npos) << message;
    EXPECT_NE(message.find("\n\tSource = Line : 2; Char : "), std::string::npos) << message;
    EXPECT_NE(message.find("\nText: \n<b>text</a>"), std::string::npos) << message;
}

// Decisions on documents without a document type, against python's parser.
TEST(XMLReader, WellFormednessAgreesWithPython)
{
    // The script's answers are matched to this list by position. \xC3\xA4 is one character in
    // valid UTF-8, while \xFF can't occur in UTF-8 at all.
    const std::vector<std::string> documents = {"<a/>",
                                                "<a>x</a>",
                                                "<a><b></a></b>",
                                                "<a>",
                                                "",
                                                "text",
                                                "<a></a><b/>",
                                                "<a x='1' x='2'/>",
                                                "<a x=1/>",
                                                "<a>&unknown;</a>",
                                                "<a>&amp;&lt;&#x41;</a>",
                                                "<a>&#0;</a>",
                                                "<?xml version=\"1.0\"?><a/>",
                                                " <?xml version=\"1.0\"?><a/>",
                                                "<a><!-- -- --></a>",
                                                "<a><![CDATA[<x>]]></a>",
                                                "<1a/>",
                                                "<a:b xmlns:a='u'/>",
                                                "<a>\xC3\xA4</a>",
                                                "<a>\xFF</a>",
                                                "<a b='<'/>",
                                                "<!--c--><a/><!--d-->",
                                                "<a/>trailing"};
    const std::string input = tev::test::BinaryDir() + "/gui_render_documents.bin";
    {
        // The inner block closes the stream, and so flushes it, before python opens the file.
        std::ofstream out(input, std::ios::binary);
        // A zero byte separates the documents, which lets the empty one keep its place; 23
        // documents need 22 separators. The one-character std::string is needed because a "\0"
        // literal would be streamed as an empty string.
        for (size_t i = 0; i < documents.size(); ++i)
            out << documents[i] << (i + 1 < documents.size() ? std::string(1, '\0') : "");
    }
    const std::string command = "python3 " + tev::test::SourceDir() + "/tests/gui/render/well_formed.py < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // Room for 15 characters and the terminator. A longer line would be returned in pieces and
    // shift the answers after it.
    char line[16];
    for (const std::string& doc : documents) {
        // No line means the script stopped early, and without its answer the remaining comparisons
        // would be meaningless.
        ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
        xmldom::Document document;
        // Only the first character of the answer counts, '1' for well-formed. Each text gets a new
        // Document, so no result depends on the one before.
        EXPECT_EQ(document.LoadXml(doc), line[0] == '1') << doc;
    }
    // pclose gives the exit status, so a script that failed after its last answer is noticed too.
    EXPECT_EQ(pclose(pipe), 0);
}

TEST(XMLReader, DocumentTypesAreRefusedSoNoEntityIsDeclaredOrFetched)
{
    const std::string documents[] = {
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]><a/>",
        "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;&l;&l;&l;&l;\">]><a>&l2;</a>",
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", "<!DOCTYPE a><a/>"};
    for (const std::string& doc : documents) {
        const std::string message = LoadError(doc);
        // Checking the reason, and not just that loading failed, keeps a document refused for some
        // other error from passing. The last one declares no entity, so the declaration alone must
        // be enough.
        EXPECT_NE(message.find("A document type declaration is not allowed."), std::string::npos) << doc;
    }
    // The two tags add 7 bytes to a text that already fills the limit, so the document is 7 bytes
    // over it.
    EXPECT_NE(LoadError("<a>" + std::string(xmldom::kMaxDocumentBytes, 'x') + "</a>").find("too long"),
              std::string::npos);
}

} // namespace
