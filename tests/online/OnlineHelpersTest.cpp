// The online helpers: query encoding, the online video path from the link
// table, the download folders below the documents of a temporary home, and
// XPath texts compared with python's ElementTree.
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "core/SpecialFolders.h"
#include "core/WinApiErrException.h"
#include "online/OnlineHelpers.h"
#include "online/XmlQuery.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

TEST(OnlineHelpersTest, PercentEncodingKeepsPlainPrintableCharacters)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"a b", "a%20b"},
        {"\xe4", "%e4"},
        {"~", "%7e"},
        {"-_.!*'()", "-_.!*'()"},
        {"$&+,/:;=?@<>#%{|}\\^[]`", "%24%26%2b%2c%2f%3a%3b%3d%3f%40%3c%3e%23%25%7b%7c%7d%5c%5e%5b%5d%60"},
        {"\x01\x1f\x7f\"", "%01%1f%7f\""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
    EXPECT_EQ(PercentEncode(nullptr), "");
}

TEST(OnlineHelpersTest, ParametersJoinWithQuestionMarkThenAmpersand)
{
    EXPECT_EQ(AppendUrlParameter("https://s.test/p", "a b", "x y"), "https://s.test/p?a%20b=x%20y");
    EXPECT_EQ(AppendUrlParameter("https://s.test/p?q=1", "n", "&"), "https://s.test/p?q=1&n=%26");
    std::string address = "https://s.test/p";
    AppendUrlParameter(address, "n", std::string("v"));
    AppendUrlParameter(address, "m", std::string("w"));
    EXPECT_EQ(address, "https://s.test/p?n=v&m=w");
}

struct InstalledHelpersTest : InstalledProgramTest {
    void Configure(const std::string& web)
    {
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[Web]\nProgName=TestProg\n" + web);
    }
};

TEST_F(InstalledHelpersTest, TheVideoPathNamesMandantAndPartner)
{
    struct Case {
        const char* web;
        const char* path;
    };
    const Case cases[] = {
        {"", "/video/cinavo/std"},
        {"keb_mandant=m1\nkeb_partner=p2\n", "/video/cinavo/std*m1#p2"},
        {"keb_partner=p2\n", "/video/cinavo/std#p2"},
        {"keb_mandant=m1\n", "/video/cinavo/std*m1"},
    };
    for (const Case& c : cases) {
        Configure(c.web);
        EXPECT_EQ(GetOnlineVideoPath(), c.path) << c.web;
    }
}

TEST_F(InstalledHelpersTest, DownloadFoldersLieInTheDownloadRootOfTheDocuments)
{
    // Another test's download may have left its folder as the last one.
    SetLastDownloadDirectory("");
    const std::string music = GetMusicDownloadFolder();
    const std::string root = GetDownloadDirectory();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(fs::path(root).parent_path().filename(), "ORVEX Download");
    EXPECT_EQ(root.rfind(fs::path(m_dir.Path()).string(), 0), 0u) << root;
    struct Case {
        std::string folder;
        const char* name;
    };
    const Case cases[] = {
        {music, "Musica"},
        {GetPhotoVideoDownloadFolder(), "Foto & Video"},
        {GetBackupDownloadFolder(), "Backup"},
        {GetStoryDownloadFolder(), "iStory"},
        {GetTextDownloadFolder(), "Testi"},
        {GetAlbumDownloadFolder(), "ORVEX Album Online"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.folder, root + c.name + "/");
        EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
    }
    SetLastDownloadDirectory(Root("elsewhere").c_str());
    EXPECT_EQ(GetMusicDownloadFolder(), Root("elsewhere") + "/Musica/") << "the last download folder comes first";
    EXPECT_EQ(CreateFolderPair(nullptr, "x"), "");
    WriteFileText(Root("file"), "");
    EXPECT_EQ(CreateFolderPair(Root("file").c_str(), "x"), "") << "a file is no folder";
    EXPECT_EQ(EnsureFolder(nullptr), 0);
    SetLastDownloadDirectory("");
}

TEST(OnlineHelpersTest, TheUploadMp3FormatIsAWaveFormatHeader)
{
    const Mp3WaveFormat format = CreateMp3WaveFormat();
    const uint8_t expected[30] = {0x55, 0, 2, 0, 0x22, 0x56, 0, 0, 0x58, 0x1b, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(format.size, 30u);
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), format.bytes.begin()));
}

// "code line text" of the error the preparation threw; empty when none.
std::string PreparationError(xmldom::Document* document, const char* namespaces)
{
    try {
        PrepareXmlDocument(document, namespaces);
    } catch (CWinApiErrException* e) {
        const std::string thrown = std::to_string(e->GetCode()) + " " + std::to_string(e->GetLine()) + " " +
                                   e->GetText();
        e->Delete();
        return thrown;
    }
    return {};
}

struct XmlQueryTest : ::testing::Test {
    // The text ElementTree finds for the path (with namespaces "p=uri").
    std::string PythonText(const std::string& xml, const std::string& path, const std::string& namespaces)
    {
        WriteFileText(dir / "doc.xml", xml);
        return RunPythonScript("online/xpath_text.py", {dir / "doc.xml", path, namespaces}).output;
    }
    TempDir dir;
};

TEST_F(XmlQueryTest, TextsMatchThoseElementTreeFinds)
{
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<answer xmlns:a=\"urn:album\"><count>5</count>"
        "<a:item><a:name>  Rome 2006 </a:name></a:item><a:item><a:name>Paris</a:name></a:item>"
        "<plain>caf\xc3\xa9</plain></answer>";
    xmldom::Document document;
    ASSERT_TRUE(document.LoadXml(xml));
    PrepareXmlDocument(&document, "xmlns:a='urn:album'");
    struct Case {
        const char* xpath;
        const char* elementTreePath;
    };
    const Case cases[] = {
        {"/answer/count", "count"},
        {"//a:item/a:name", ".//a:item/a:name"},
        {"/answer/plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetXPathText(document, c.xpath, "none") + "\n", PythonText(xml, c.elementTreePath, "a=urn:album"))
            << c.xpath;
    EXPECT_EQ(GetXPathText(document, "/answer/missing", "none"), "none");
    EXPECT_EQ(GetXPathText(document, "//b:item", "none"), "none") << "an undeclared prefix selects nothing";
}

// A query below a node reads that node's children and attributes, the way
// a list of selected nodes is walked.
TEST_F(XmlQueryTest, AQueryBelowANodeStaysInsideIt)
{
    xmldom::Document document, other;
    ASSERT_TRUE(
        document.LoadXml("<r xmlns:a=\"urn:a\"><a:item id=\"1\"><a:name>Rome</a:name></a:item>"
                         "<a:item id=\"2\"/><name>outside</name></r>"));
    ASSERT_TRUE(other.LoadXml("<r><name>other</name></r>"));
    PrepareXmlDocument(&document, "xmlns:a='urn:a'");
    const std::vector<xmldom::Node> items = document.SelectNodes("//a:item");
    ASSERT_EQ(items.size(), 2u);
    const struct {
        size_t item;
        const char* xpath;
        const char* text;
    } cases[] = {
        {0, "@id", "1"},     {0, "a:name", "Rome"},     {1, "@id", "2"}, {1, "a:name", "none"},
        {1, "name", "none"}, {1, "/r/name", "outside"}, // an absolute path still starts at the document
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetXPathText(document, items[c.item], c.xpath, "none"), c.text) << c.item << " " << c.xpath;
    EXPECT_EQ(GetXPathText(other, items[0], "@id", "none"), "none") << "a node of another document selects nothing";
}

TEST_F(XmlQueryTest, PreparingRefusesNoDocumentAndBadDeclarations)
{
    EXPECT_EQ(PreparationError(nullptr, nullptr), std::to_string(DWORD(E_POINTER)) + " 179 MSXML error");
    xmldom::Document document;
    ASSERT_TRUE(document.LoadXml("<r xmlns=\"urn:d\"><n>1</n></r>"));
    EXPECT_EQ(PreparationError(&document, "a='urn:x'"), std::to_string(DWORD(E_INVALIDARG)) + " 191 MSXML error");
    EXPECT_EQ(PreparationError(&document, nullptr), "");
    EXPECT_EQ(GetXPathText(document, "/d:r/d:n", "none"), "none");
    PrepareXmlDocument(&document, "xmlns:d=\"urn:d\"");
    EXPECT_EQ(GetXPathText(document, "/d:r/d:n", "none"), "1");
}

} // namespace
