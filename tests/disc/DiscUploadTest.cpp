// The module's files handed to the online album: the entries go to the
// online services as they stand; no files, no album or a failed run answer 1.
#include "tests/support/TestSupport.h"

#include "disc/DiscUpload.h"

#include "shell/OnlineServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_handed;
HRESULT g_result = S_OK;

class DiscUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_handed.clear();
        g_result = S_OK;
        GetOnlineServices().UploadDiscFilesToAlbum = [](uint32_t count, const TUploadEntry* entries) {
            for (uint32_t at = 0; at < count; ++at)
                g_handed.push_back(std::string(entries[at].path) + (entries[at].project ? " of a movie" : ""));
            return g_result;
        };
    }
    void TearDown() override { GetOnlineServices().UploadDiscFilesToAlbum = nullptr; }
};

TEST_F(DiscUploadTest, TheEntriesGoToTheAlbumAndAFailedRunAnswersOne)
{
    int movie = 0;
    const TUploadEntry entries[] = {{&movie, 0, "/tmp/a.mp3"}, {nullptr, 0, "/tmp/b.wmv"}};
    EXPECT_EQ(CBUploadFiles(2, entries), 0);
    EXPECT_EQ(g_handed, (std::vector<std::string>{"/tmp/a.mp3 of a movie", "/tmp/b.wmv"}));
    g_result = E_FAIL;
    EXPECT_EQ(CBUploadFiles(1, entries), 1);
    g_result = 1; // not a failure
    EXPECT_EQ(CBUploadFiles(1, entries), 0);
}

TEST_F(DiscUploadTest, NoFilesOrNoAlbumAnswerOne)
{
    const TUploadEntry entry{nullptr, 0, "/etc/hostname"};
    EXPECT_EQ(CBUploadFiles(0, &entry), 1);
    EXPECT_EQ(CBUploadFiles(1, nullptr), 1);
    EXPECT_TRUE(g_handed.empty());
    GetOnlineServices().UploadDiscFilesToAlbum = nullptr;
    EXPECT_EQ(CBUploadFiles(1, &entry), 1);
}

} // namespace
