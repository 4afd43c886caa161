// The link table: the redirect answer's grammar, its fetch from a redirect
// script on 127.0.0.1 (read back with python's configparser), what an
// answer may never write, lookups that fetch once a run, and opening links
// through a stand-in for the desktop's opener.
#include "ConfigTestFixture.h"
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "core/InstallationFiles.h"
#include "online/WebLinks.h"
#include "platform/net/HttpGet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// "section.key=value;" for every parsed entry.
std::string ParsedEntries(const std::string& text)
{
    CIniFormatParser parser;
    parser.Parse(text);
    std::string entries;
    // Each section's keys sit behind a pointer, hence the dereference. A section without keys adds
    // nothing to the string, so the expected texts cannot show that such a section was parsed.
    for (const auto& [section, keys] : parser.Sections())
        for (const auto& [key, value] : *keys)
            entries += section + "." + key + "=" + value + ";";
    return entries;
}

TEST(IniFormatParserTest, ReadsTheAnswerGrammar)
{
    struct Case {
        const char* text;
        const char* entries;
    };
    // A line splits at its first "=", so "k=v=w" gives key "k" and value "v=w". Blanks and the
    // carriage return at the line's end go, while blanks at its start and around the "=" stay part
    // of key or value. Lines without "=" or without a key are dropped, as are keys under the empty
    // header "[]", and of two equal keys the later wins.
    const Case cases[] = {
        {"[A]\na=1\n[B]\nb=2\n[A]\nc=3\n", "A.c=3;B.b=2;"}, // a later block replaces the earlier
        {"[A]\na=1\n[A]\n", "A.a=1;"},                      // an empty block replaces nothing
        {"[A]\nk=v=w \r\n", "A.k=v=w;"},
        {"k=v\n[A]\nx=1", ""}, // before the first header; no final line feed
        {"[A]\n;note=x\n", "A.;note=x;"},
        {"[]\nk=v\n[A]\n  lead = 1\nnovalue\n=v\nk=1\nk=2\n", "A.  lead = 1;A.k=2;"},
        {"[A]\n[B\nb=1\n", "A.b=1;"}, // "[B" holds no "=": no key
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsedEntries(c.text), c.entries) << c.text;
}

TEST(IniFormatParserTest, AnAnswerWritesOnlyLinksOfTheLinkSections)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool written;
    };
    // Section, key and value must each pass. Section and key names match in any case, and a
    // leading blank does not hide a scheme. "9:00 - 18:00" passes because a scheme cannot start
    // with a digit.
    const Case cases[] = {
        {"WEB", "SyncURL", "https://sync.test/x", true},
        {"web", "keb_mandant", "m1", true},
        {"brinlo_ex", "Page", "http://127.0.0.1/x", true},
        {"Services", "Count", "3", true},
        {"Install", "PhotoEditorPath", "/bin/sh", false},
        {"Other", "Key", "v", false},
        {"WEB", "TutorialVideo_1", "intro.avi", false},
        {"WEB", "commercial_2", "ad.avi", false},
        {"Web", "CreationLogo", "logo.png", false},
        {"WEB", "HelpURL", "file:///etc/passwd", false},
        {"WEB", "NewsURL", " javascript:alert(1)", false},
        {"WEB", "Home", "https://a b.test", false},
        {"WEB", "Script", "view-source:https://a.test", false},
        {"WEB", "Hours", "9:00 - 18:00", true},
        {"WEB", "Note", "see: the manual", false}, // a word and a colon read as a scheme
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIniFormatParser::IsWritableEntry(c.section, c.key, c.value), c.written)
            << c.section << "." << c.key << "=" << c.value;
}

TEST(IniFormatParserTest, PlainHttpGoesOnlyToThisMachine)
{
    EXPECT_TRUE(IsPermittedRedirectAddress("http://127.0.0.1:8080/r.php"));
    EXPECT_TRUE(IsPermittedRedirectAddress("https://service.example.test/r.php"));
    EXPECT_FALSE(IsPermittedRedirectAddress("http://service.example.test/r.php"));
    // The host starts with the loopback address but is another machine, so a comparison of the
    // prefix alone would wrongly let it through.
    EXPECT_FALSE(IsPermittedRedirectAddress("http://127.0.0.1.example.test/r.php"));
    EXPECT_FALSE(IsPermittedRedirectAddress("ftp://127.0.0.1/r.php"));
}

TEST(WebLinkComposeTest, AQueryJoinsWithQuestionMarkOrAmpersand)
{
    // The first character of the query is only a separator and is replaced: "&" if the link
    // already has a "?", otherwise "?". An empty query still adds the "?", a null one leaves the
    // link as it is.
    EXPECT_EQ(ComposeWebLink("x?b=2", "?a=1"), "x?b=2&a=1");
    EXPECT_EQ(ComposeWebLink("x", "?a=1"), "x?a=1");
    EXPECT_EQ(ComposeWebLink("x", "&a=1"), "x?a=1");
    EXPECT_EQ(ComposeWebLink("x", ""), "x?");
    EXPECT_EQ(ComposeWebLink("x", nullptr), "x");
}

// Gives each test its own redirect server and a stored link table. Tests that want a fetch call
// UseService first, since the server's address reaches the lookups only through Install.cfg.
struct RedirectTableTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // The mark that the table was fetched belongs to the process, not to the fixture. Left
        // over from an earlier test, it would keep this one from fetching.
        ForgetRedirectTableFetch();
        ASSERT_GT(server.Port(), 0);
        table = GetInstallationIniPath(LINK_TABLE_BOTH);
        // SyncURL shows whether an answer replaced a stored link; PhotoEditorPath lies in a
        // section no answer may write and has to survive every fetch.
        WriteFileText(table, "[WEB]\nSyncURL=https://stored.example.test\n[Install]\nPhotoEditorPath=/usr/bin/true\n");
    }
    void TearDown() override
    {
        ForgetRedirectTableFetch();
        InstalledProgramTest::TearDown();
    }
    // The answer's name becomes the first part of the path, as in "/ok/redirects/redirect.php",
    // and so picks the server's reply. The keb_mandant value "local" differs from the "m1" of the
    // "ok" answer, which tells the two sources apart.
    void UseService(const std::string& answer)
    {
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                      "ServiceBaseURL=" +
                          server.Url("/" + answer) + "\nkeb_mandant=local\n");
    }
    std::string TableAsRead() { return RunPythonScript("shell/dump_ini.py", {table}).output; }
    // Asking for the count does not raise it. A body that is not a number reads as 0.
    long Posts() { return std::atol(HttpGet(server.Url("/count"), 64, 10).body.c_str()); }

    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/redirect_server.py"}};
    std::string table;
};

TEST_F(RedirectTableTest, AnAnswerOfTheScriptRefreshesTheTable)
{
    UseService("ok");
    EXPECT_EQ(GetRedirectScriptUrl(), server.Url("/ok/redirects/redirect.php"));
    EXPECT_EQ(QueryRedirectValue("WEB", "SyncURL", "https://default.test", REDIRECT_REFRESHED),
              "https://sync.example.test/s?x=1");
    EXPECT_TRUE(IsRedirectTableFetched());
    // The ini functions take "web" for "WEB".
    EXPECT_EQ(TableAsRead(),
              "WEB.SyncURL=https://sync.example.test/s?x=1\nWEB.keb_mandant=m1\n"
              "WEB.keb_partner=without line end\nInstall.PhotoEditorPath=/usr/bin/true\n");
    // Sections compare without case: "web" is "WEB".
    EXPECT_EQ(QueryRedirectValue("web", "keb_mandant", "", REDIRECT_LOCAL), "local") << "install.cfg alone";
    // The same key now comes from the fetched table, which goes before install.cfg. The table is
    // already marked as fetched, so this lookup sends no second post.
    EXPECT_EQ(QueryRedirectValue("web", "keb_mandant", "", REDIRECT_USER), "m1");
    EXPECT_EQ(Posts(), 1);
}

TEST_F(RedirectTableTest, FailedOrRefusedAnswersChangeNothing)
{
    for (const char* answer : {"moved", "missing", "big", "malformed"}) {
        const std::string before = ReadFileText(table);
        UseService(answer);
        EXPECT_EQ(QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_REFRESHED), "https://stored.example.test")
            << answer;
        EXPECT_EQ(ReadFileText(table), before) << answer;
        // The "malformed" answer is left out here, so this test leaves open whether it counts as
        // fetched.
        if (std::string(answer) != "malformed") {
            EXPECT_FALSE(IsRedirectTableFetched()) << answer << ": the next lookup tries again";
        }
        ForgetRedirectTableFetch();
    }
    UseService("hostile");
    // The fetch is called directly and succeeds although parts of the answer are refused: entries
    // are judged one by one, so the permitted ones are still written and SyncURL keeps its stored
    // value.
    EXPECT_TRUE(FetchIniOverHttp(GetRedirectScriptUrl().c_str(), table.c_str()));
    EXPECT_EQ(TableAsRead(),
              "WEB.SyncURL=https://stored.example.test\nWEB.Services=ok\n"
              "Install.PhotoEditorPath=/usr/bin/true\nServices.UploadURL=https://upload.example.test\n");
}

TEST_F(RedirectTableTest, LocalLookupsNeverFetchAndARunFetchesOnce)
{
    UseService("missing");
    // The table does hold a SyncURL, but a local lookup reads install.cfg alone, which has none,
    // and so returns the empty default.
    EXPECT_EQ(QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_LOCAL), "");
    EXPECT_EQ(Posts(), 0);
    (void)QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_REFRESHED);
    (void)QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_USER);
    EXPECT_EQ(Posts(), 2) << "a failed fetch is tried again";

    UseService("ok");
    // Two lookups race for the first fetch and a third follows once both are done. Together they
    // may post once, which takes the server's count from 2 to 3.
    std::thread other([] { (void)QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_REFRESHED); });
    (void)QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_REFRESHED);
    other.join();
    (void)QueryRedirectValue("WEB", "SyncURL", "", REDIRECT_REFRESHED);
    EXPECT_EQ(Posts(), 3);
}

TEST_F(RedirectTableTest, WithoutAServiceNothingIsFetched)
{
    // Without UseService there is no service address in install.cfg, so the script's URL is empty
    // and even a refreshing lookup falls back to the caller's default.
    EXPECT_EQ(GetRedirectScriptUrl(), "");
    EXPECT_EQ(QueryRedirectValue("WEB", "Missing", "https://default.test", REDIRECT_REFRESHED), "https://default.test");
    EXPECT_EQ(Posts(), 0);
}

struct WebLinkOpenTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        ForgetRedirectTableFetch();
        fs::create_directories(Root("bin"));
        // Each argument is appended on a line of its own, so several openers can share the file.
        WriteFileText(Root("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + Root("opened.txt") + "'\n");
        fs::permissions(Root("bin/xdg-open"), fs::perms::owner_all);
        // The copy is needed because setenv may invalidate the pointer getenv returned; TearDown
        // restores PATH from it.
        oldPath = std::getenv("PATH");
        setenv("PATH", (Root("bin") + ":" + oldPath).c_str(), 1);
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\nShop=https://shop.test/?a=1\n");
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        InstalledProgramTest::TearDown();
    }
    // The opened targets in sorted order, once `lines` of them came: each
    // opener runs on its own, so they may write in any order.
    std::string Opened(size_t lines)
    {
        // The file does not exist until the first opener has run. Counting line feeds leaves out a
        // line that is still being written.
        WaitUntil([&] {
            const std::string text = fs::exists(Root("opened.txt")) ? ReadFileText(Root("opened.txt")) : "";
            return size_t(std::count(text.begin(), text.end(), '\n')) >= lines;
        });
        std::istringstream text(ReadFileText(Root("opened.txt")));
        std::vector<std::string> opened;
        for (std::string line; std::getline(text, line);)
            opened.push_back(line);
        std::sort(opened.begin(), opened.end());
        std::string sorted;
        for (const std::string& line : opened)
            sorted += line + "\n";
        return sorted;
    }
    std::string oldPath;
};

TEST_F(WebLinkOpenTest, LinksOpenAsWebAddressesAndProgramFilesOnly)
{
    OpenWebLinkWithQuery("Shop", "https://default.test/", "&item=5");
    OpenWebLink("Missing", "https://default.test/page");
    // The last target is a plain file like the manual below, but it lies outside the program's
    // folder.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https://a b.test", "/etc/passwd"})
        EXPECT_FALSE(ShellOpenMaximized(refused)) << refused;
    WriteFileText(Root("prog/manual.htm"), "<html></html>");
    EXPECT_TRUE(ShellOpenMaximized(Root("prog/manual.htm").c_str()));
    // The stored Shop link already has a query, so "&item=5" keeps its "&"; "Missing" is stored
    // nowhere and opens its default. A refused target that had been opened would show up as an
    // extra line.
    EXPECT_EQ(Opened(3), Root("prog/manual.htm") + "\nhttps://default.test/page\nhttps://shop.test/?a=1&item=5\n");
}

} // namespace
