// The start-up's check of the recording and disc-image folders: a folder
// without room on its drive is offered the first fixed drive with room, and
// the answer decides which folder is made and kept.
#include "mainframe/StorageFolders.h"

#include "RequesterFixture.h"

#include "platform/mmio/FileSystem.h"
#include "listeners/DiscServices.h"
#include "model/ExplorerServices.h"
#include "shell/WorkFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tev::test;

// Runs the start-up check of the storage folders with temporary folders mapped as fixed drives and
// queued button presses in place of the user. CheckStorageFolders gets the number of bytes a drive
// must have free; the tests then compare the questions it asked, the path settings it left and the
// folders it made. SetUp measures the real free space, so the limits can be chosen relative to it.
// Drives are added by each test, because their number decides whether a proposal is made.
struct StorageFolders : RequesterWithMainWindow {
    void SetUp() override
    {
        RequesterWithMainWindow::SetUp();
        // Takes C out of the drive map, leaving the tests to add D and E themselves.
        SetDriveRoot('C', nullptr);
        drives[0] = (home.Path() / "d").string();
        drives[1] = (home.Path() / "e").string();
        for (const std::string& d : drives)
            std::filesystem::create_directories(d);
        // Both drive folders lie in the same temporary folder, so one measurement serves for the
        // two.
        ULARGE_INTEGER free{};
        ASSERT_TRUE(::GetDiskFreeSpaceEx(drives[0].c_str(), &free, nullptr, nullptr));
        freeBytes = free.QuadPart;
        record = (home.Path() / "registrazioni").string();
        images = (home.Path() / "immagini").string();
        // The two folders are only named here and not created, so the first check finds them
        // missing.
        SetPathSetting(kWorkFolderCapture, nullptr, record.c_str(), 0);
        SetPathSetting(kWorkFolderTemp, nullptr, images.c_str(), 0);
    }
    // The drive map and the remembered work folders are shared state, so they are put back before
    // the base class clears up.
    void TearDown() override
    {
        SetDriveMap("");
        ForgetWorkFolders();
        RequesterWithMainWindow::TearDown();
    }
    // Maps D and then E. The array has two entries, so count must not exceed 2.
    void AddDrives(int count)
    {
        for (int i = 0; i < count; ++i)
            SetDriveRoot(static_cast<char>('D' + i), drives[i].c_str(), DRIVE_FIXED);
    }
    std::string Setting(int kind)
    {
        std::string path;
        GetPathSettingStr(kind, nullptr, &path, 0);
        return path;
    }

    std::string drives[2], record, images;
    uint64_t freeBytes = 0;
};

TEST_F(StorageFolders, AFolderWithoutRoomIsOfferedTheFirstRoomyDriveAndTheAnswerDecides)
{
    AddDrives(2);
    // Recording: apply the proposal; disc images: keep the old folder.
    script.Queue({Press(3), Press(1)});
    // Half of the free space leaves a wide margin, so both drives count as roomy even if the disk
    // fills a little meanwhile. The questions arise because the configured folders do not exist
    // yet.
    CheckStorageFolders(freeBytes / 2);
    ASSERT_EQ(script.seen.size(), 2u);
    const std::string& asked = script.seen[0].message;
    // Position 0 means that the message begins with this text.
    EXPECT_EQ(asked.find("Percorso standard per registrazioni audio e video:"), 0u) << asked;
    EXPECT_NE(asked.find(record), std::string::npos) << asked;
    EXPECT_NE(asked.find(drives[0] + "/My Record/"), std::string::npos) << asked;
    EXPECT_NE(script.seen[1].message.find(drives[0] + "/Vu Dezor Eduzu/"), std::string::npos);
    EXPECT_EQ(Setting(kWorkFolderCapture), drives[0] + "/My Record/");
    EXPECT_TRUE(std::filesystem::is_directory(drives[0] + "/My Record/"));
    // Keeping the old folder leaves the setting as it was, and the folder, missing until now, is
    // created.
    EXPECT_EQ(Setting(kWorkFolderTemp), images);
    EXPECT_TRUE(std::filesystem::is_directory(images));

    // Now both folders exist with room: nothing is asked.
    CheckStorageFolders(freeBytes / 2);
    EXPECT_EQ(script.seen.size(), 2u);
}

// A standard folder taken brings its own: TV recordings below the
// recordings, disc images below the projects, which the disc maker learns.
TEST_F(StorageFolders, ATakenStandardFolderBringsTheFoldersBelowIt)
{
    // Static because the hooks' lambdas capture nothing. The lists would survive a repeated run of
    // the test, hence the clearing.
    static std::vector<std::string> discMakerFolders;
    static std::vector<std::pair<std::string, int>> buttons;
    discMakerFolders.clear();
    buttons.clear();
    const auto keptButtons = GetExplorerServices().SetExplorerButtonFolder;
    GetExplorerServices().SetExplorerButtonFolder = [](const char* folder, int kind) {
        buttons.emplace_back(folder, kind);
        return 1;
    };
    const auto kept = GetDiscServices().SetDiscMakerTempDir;
    GetDiscServices().SetDiscMakerTempDir = [](const char* folder) {
        discMakerFolders.emplace_back(folder);
        return true;
    };
    AddDrives(2);
    script.Queue({Press(3), Press(3)});
    CheckStorageFolders(freeBytes / 2);
    // The hooks are restored before the first ASSERT, which would leave the function on failure
    // and let the lambdas stay in the global tables.
    GetDiscServices().SetDiscMakerTempDir = kept;
    GetExplorerServices().SetExplorerButtonFolder = keptButtons;
    ASSERT_EQ(script.seen.size(), 2u);
    const std::string& asked = script.seen[1].message;
    EXPECT_EQ(asked.find("Percorso standard per immagini disco:"), 0u) << asked;
    EXPECT_NE(asked.find(images), std::string::npos) << "the disc images' folder is the one checked";
    const std::string records = drives[0] + "/My Record/", projects = drives[0] + "/Vu Dezor Eduzu/";
    // Two answers change four settings. The second question names the disc images' folder, yet the
    // folder accepted becomes that of the projects, and the images move to "Disc Images/" below
    // it.
    const std::pair<int, std::string> settings[] = {{kWorkFolderCapture, records},
                                                    {kWorkFolderTvRecords, records + "MyTV/"},
                                                    {kWorkFolderProjects, projects},
                                                    {kWorkFolderTemp, projects + "Disc Images/"}};
    for (const auto& [kind, folder] : settings) {
        EXPECT_EQ(Setting(kind), folder) << kind;
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    // The disc maker is told once, and of the images' folder only.
    EXPECT_EQ(discMakerFolders, std::vector<std::string>{projects + "Disc Images/"});
    // The media explorer's buttons of the recordings, the TV recordings and the projects.
    EXPECT_EQ(buttons, (std::vector<std::pair<std::string, int>>{
                           {drives[0] + "/My Record/", 1}, {records + "MyTV/", 13}, {projects, 2}}));
}

TEST_F(StorageFolders, NoProposalWithOneFixedDriveOrWithoutARoomyOne)
{
    AddDrives(1);
    // One fixed drive is not enough for a proposal, and twice the free space is more than it could
    // offer anyway.
    CheckStorageFolders(freeBytes * 2);
    AddDrives(2);
    // Room exactly at the limit does not make a drive roomy.
    ULARGE_INTEGER free{};
    ASSERT_TRUE(::GetDiskFreeSpaceEx(drives[0].c_str(), &free, nullptr, nullptr));
    // The limit is 2^40 bytes, 1 TiB, above the space just measured, so neither drive reaches it
    // even if some space is freed in between.
    CheckStorageFolders(free.QuadPart + (uint64_t{1} << 40));
    EXPECT_TRUE(script.seen.empty());
    // Without a proposal the configured folder is still created and its setting stays unchanged.
    EXPECT_TRUE(std::filesystem::is_directory(record));
    EXPECT_EQ(Setting(kWorkFolderCapture), record);
}

} // namespace
