// Editing on the disc: a session begun on a drive without a backup, its
// movies closed with their files at its end together with the folder its
// restore made (and no folder of the user's that looks alike), and the
// user's "Annulla" keeping it all.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "disc/OnDiscEditing.h"

#include "audio/RequesterServices.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

class OnDiscEditingTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        disc = temp.Path() / "disc";
        fs::create_directories(disc);
        SetDriveRoot('E', disc.c_str(), DRIVE_CDROM);
        restored = temp.Path() / "Backup03";
        fs::create_directories(restored);
        for (auto* m : {&first, &second}) {
            *m = std::make_unique<ArrangementBuilder>(1);
            (*m)->vip->pi_Flags2 |= PI_FLAG2_ON_DISC;
            std::snprintf((*m)->vip->pi_DirName, MODEL_NAME_LEN, "%s", restored.c_str());
        }
        std::snprintf(first->vip->pi_FileName, MODEL_NAME_LEN, "Mare.MVM");
        std::snprintf(second->vip->pi_FileName, MODEL_NAME_LEN, "Monti.MVM");
        for (const char* name : {"Mare.MVM", "Monti.MVM", "Trip.MFI"})
            std::ofstream(restored / name) << "x";
        GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return answer; };
    }
    void TearDown() override
    {
        (void)CBEndOnDiscEditing();
        GetRequesterServices().AskTwoButtons = nullptr;
        for (auto* m : {&first, &second})
            if (*m && !IsVIPInList((*m)->vip))
                (*m)->vip = nullptr;
        first.reset();
        second.reset();
        SetDriveRoot('E', nullptr);
        ModelFixture::TearDown();
    }
    // A session as a restore leaves it: its folder kept in the record.
    void BeginSession()
    {
        EXPECT_EQ(CBBeginOnDiscEditing('E'), 1) << "no backup on this disc";
        ASSERT_NE(GetOnDiscEditingSession(), nullptr) << "a failed restore still leaves the session";
        GetOnDiscEditingSession()->restoredFolder = restored.string();
    }

    fs::path disc, restored;
    std::unique_ptr<ArrangementBuilder> first, second;
    static inline int answer = 1;
};

TEST_F(OnDiscEditingTest, TheEndClosesTheMoviesAndDeletesOnlyTheRestoredFolder)
{
    // A folder of the user's that looks like a restore's.
    const fs::path own = temp.Path() / "Backup01";
    fs::create_directories(own);
    std::ofstream(own / "mine.txt") << "keep";
    BeginSession();
    EXPECT_TRUE(AnyOnDiscEditingProject());
    ASSERT_EQ(CBEndOnDiscEditing(), 0);
    EXPECT_FALSE(IsVIPInList(first->vip));
    EXPECT_FALSE(IsVIPInList(second->vip));
    EXPECT_FALSE(fs::exists(restored)) << "the restore's folder goes with its files";
    EXPECT_TRUE(fs::exists(own / "mine.txt"));
    EXPECT_TRUE(ShowedBoxContaining("La sessione di elaborazione On-Disc è terminata!"));
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
}

TEST_F(OnDiscEditingTest, AnnullaKeepsTheSessionAndOkEndsIt)
{
    BeginSession();
    answer = 2; // "Annulla"
    EXPECT_EQ(FinishOnDiscEditing(), 1);
    EXPECT_TRUE(IsVIPInList(first->vip));
    EXPECT_TRUE(fs::exists(restored / "Mare.MVM"));
    EXPECT_NE(GetOnDiscEditingSession(), nullptr);
    answer = 1; // "OK"
    EXPECT_EQ(FinishOnDiscEditing(), 0);
    EXPECT_FALSE(AnyOnDiscEditingProject());
    EXPECT_FALSE(fs::exists(restored));
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
}

TEST_F(OnDiscEditingTest, WithoutRestoredMoviesTheEndOnlyDropsTheSession)
{
    first->vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;
    second->vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;
    BeginSession();
    ASSERT_EQ(CBEndOnDiscEditing(), 0);
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
    EXPECT_FALSE(ShowedBoxContaining("terminata"));
    EXPECT_TRUE(IsVIPInList(first->vip));
    EXPECT_TRUE(fs::exists(restored / "Mare.MVM"));
    EXPECT_EQ(FinishOnDiscEditing(), 0) << "nothing to ask about";
}

// The user closed the restored movies: closing the disc project still
// takes the session's folder away, and asks nothing.
TEST_F(OnDiscEditingTest, ASessionWithoutItsMoviesLeavesNoFolderWhenItIsFinished)
{
    first->vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;
    second->vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;
    BeginSession();
    answer = 2; // "Annulla", were it asked
    EXPECT_EQ(FinishOnDiscEditing(), 0);
    answer = 1;
    EXPECT_FALSE(fs::exists(restored));
    EXPECT_TRUE(IsVIPInList(first->vip)) << "no movie of the disc";
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
}

} // namespace
