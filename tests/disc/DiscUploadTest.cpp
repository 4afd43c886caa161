// The module's files handed to the online album: only existing regular
// files, with their first word, up to the first entry without a path; no
// album component or no files answer 1.
#include "tests/support/TestSupport.h"

#include "disc/DiscUpload.h"

#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct UploadCalls {
    bool loaded = true;
    std::vector<std::pair<std::string, int>> files;
    std::vector<uint32_t> runs;
};
UploadCalls g_uploads;

class RecordingAlbumBridge : public IAlbumBridge {
public:
    bool IsComponentLoaded() override { return g_uploads.loaded; }
    bool IsAcceptedMediaFile(const char*, int*) override { return true; }
    void ShowUnsupportedMediaMessage() override {}
    void AddFile(const char* path, int first, int) override { g_uploads.files.emplace_back(path, first); }
    void Run(uint32_t flags) override { g_uploads.runs.push_back(flags); }
};

class DiscUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_uploads = UploadCalls{};
        GetOnlineServices().CreateAlbumBridge = [](int) -> std::unique_ptr<IAlbumBridge> {
            return std::make_unique<RecordingAlbumBridge>();
        };
    }
    void TearDown() override { GetOnlineServices().CreateAlbumBridge = nullptr; }
    tev::test::TempDir temp;
};

TEST_F(DiscUploadTest, OnlyExistingFilesGoUpToTheFirstEmptyPath)
{
    const std::string photo = (temp.Path() / "Mare.jpg").string(), folder = temp.Path().string();
    const std::string missing = (temp.Path() / "gone.jpg").string(), after = (temp.Path() / "after.jpg").string();
    std::ofstream(photo) << "x";
    std::ofstream(after) << "x";
    const TUploadEntry entries[] = {
        {7, 0, photo.c_str()}, {8, 0, folder.c_str()}, {9, 0, missing.c_str()}, {1, 0, ""}, {2, 0, after.c_str()}};
    ASSERT_EQ(CBUploadFiles(5, entries), 0);
    EXPECT_EQ(g_uploads.files, (std::vector<std::pair<std::string, int>>{{photo, 7}}));
    EXPECT_EQ(g_uploads.runs, (std::vector<uint32_t>{0x300000}));
}

TEST_F(DiscUploadTest, NoFilesOrNoAlbumAnswerOne)
{
    const TUploadEntry entry{0, 0, "/etc/hostname"};
    EXPECT_EQ(CBUploadFiles(0, &entry), 1);
    EXPECT_EQ(CBUploadFiles(1, nullptr), 1);
    g_uploads.loaded = false;
    EXPECT_EQ(CBUploadFiles(1, &entry), 1);
    GetOnlineServices().CreateAlbumBridge = nullptr;
    EXPECT_EQ(CBUploadFiles(1, &entry), 1);
    EXPECT_TRUE(g_uploads.runs.empty());
}

} // namespace
