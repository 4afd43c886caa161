// The explorer pane's media database on the real server: the hint below a
// hundred visible files, one login per pane, the trace file only for a
// trace level, the category tree behind the db:: locations and the logout
// when the pane goes.
#include "MediaDbFolderTest.h"
#include "explorer/pane/ExplorerConfigEasy.h"
#include "explorer/library/Scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kPaneExtension[] = "tvpane";

// The pane with its hint counted instead of shown.
class CountingPane : public CExplorerConfigEasy {
public:
    bool ShowFewDatabaseEntriesHint() override
    {
        ++hints;
        return true;
    }
    int hints = 0;
};

std::filesystem::path TraceFile()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::filesystem::path folder = state && *state ? std::filesystem::path(state)
                                                         : std::filesystem::path(std::getenv("HOME")) / ".local/state";
    return folder / "tev4" / "zqDataBase.log";
}

class PaneDatabase : public tev::test::MediaDbFolderTest {
protected:
    void SetUp() override
    {
        MediaDbFolderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MoveGeneratorsPastOtherSuites();
    }
    void TearDown() override
    {
        MediaDbFolderTest::TearDown();
        if (!IsSkipped())
            Isql(std::string("DELETE FROM T_Extension WHERE C_Extension='") + kPaneExtension + "';\n");
    }
    // Files of the folder the database shows to everyone, `count` more.
    void AddVisibleFiles(int count)
    {
        const std::string folder = Folder("pictures");
        for (int i = 0; i < count; ++i, ++m_written) {
            const std::string path = folder + "/p" + std::to_string(m_written) + "." + kPaneExtension;
            tev::test::WriteFileText(path, "x");
            ASSERT_EQ(tev::test::WriteMediaFile(path, [](zqdba::IZQDBWrite& w) { w.SetFilesize(1); }).result, 0);
        }
        Isql(std::string("UPDATE T_Files SET C_FileFlags=0 WHERE C_RefExtensionID=(SELECT C_ExtensionID FROM ") +
             "T_Extension WHERE C_Extension='" + kPaneExtension + "');\n");
    }
    int m_written = 0;
};

TEST_F(PaneDatabase, FewerThanAHundredVisibleFilesBringTheHintOnce)
{
    CountingPane counter;
    const int before = counter.CountDatabaseFiles();
    ASSERT_GE(before, 0);
    ASSERT_LT(before, 99) << "the suite's other rows are gone";
    AddVisibleFiles(99 - before);
    ASSERT_EQ(counter.CountDatabaseFiles(), 99);
    // The pane logs in itself.
    zqdba::Logout();
    {
        CountingPane pane;
        EXPECT_TRUE(pane.OpenDatabase());
        EXPECT_EQ(pane.hints, 1);
        EXPECT_TRUE(pane.IsDatabaseOpen());
        EXPECT_FALSE(pane.OpenDatabase()) << "once per pane";
        EXPECT_EQ(pane.hints, 1);
        // The tree's kinds root the db:: locations.
        std::unique_ptr<IScanner> root(pane.GetDatabaseScanner());
        ASSERT_TRUE(root);
        std::unique_ptr<IScannerResult> first(root->GetFirst());
        ASSERT_TRUE(first);
        EXPECT_EQ(std::string(first->GetName()), "Foto");
    }
    EXPECT_EQ(zqdba::Logout(), 6) << "the pane logged the thread out as it went";
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    AddVisibleFiles(1);
    zqdba::Logout();
    CountingPane full;
    EXPECT_TRUE(full.OpenDatabase());
    EXPECT_EQ(full.hints, 0) << "a hundred files are enough";
}

TEST_F(PaneDatabase, OnlyATraceLevelWritesTheTraceFile)
{
    zqdba::Logout();
    std::filesystem::remove(TraceFile());
    ExplorerViewState quiet;
    {
        CountingPane pane;
        pane.BindViewState(&quiet);
        ASSERT_TRUE(pane.OpenDatabase());
    }
    EXPECT_FALSE(std::filesystem::exists(TraceFile()));
    ExplorerViewState traced;
    traced.databaseLogLevel = 4;
    CountingPane pane;
    pane.BindViewState(&traced);
    ASSERT_TRUE(pane.OpenDatabase());
    EXPECT_TRUE(std::filesystem::exists(TraceFile())) << TraceFile();
    EXPECT_EQ(std::filesystem::status(TraceFile()).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none)
        << "the trace stays the user's";
}

} // namespace
