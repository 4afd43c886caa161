// Editing on the disc: a session whose restore left movies to edit, its
// movies closed with their files at its end together with the folder its
// restore made (and no folder of the user's that looks alike), the user's
// "Annulla" keeping it all, and a restore that left nothing to edit ending
// at once.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "disc/OnDiscEditing.h"

#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "model/Projekt.h"
#include "platform/mmio/FileSystem.h"
#include "tests/support/LoaderFixture.h"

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
    // A session as a restore that failed on a later title leaves it: movies
    // of the disc open, its folder kept in the record.
    void BeginSession()
    {
        EXPECT_EQ(CBBeginOnDiscEditing('E'), 1) << "no backup on this disc";
        ASSERT_NE(GetOnDiscEditingSession(), nullptr) << "its movies are there to edit";
        GetOnDiscEditingSession()->restoredFolder = restored.string();
    }
    // The user closed the session's movies.
    void UnmarkMovies()
    {
        first->vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;
        second->vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;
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
    BeginSession();
    UnmarkMovies();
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
    BeginSession();
    UnmarkMovies();
    answer = 2; // "Annulla", were it asked
    EXPECT_EQ(FinishOnDiscEditing(), 0);
    answer = 1;
    EXPECT_FALSE(fs::exists(restored));
    EXPECT_TRUE(IsVIPInList(first->vip)) << "no movie of the disc";
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
}

// A disc whose backup unpacks but whose disc project cannot be opened: the
// restore gives nothing to edit. No session stays behind to read as
// running, the folder the restore unpacked goes, and the user's own disc
// project keeps its change mark for the question about saving it. When the
// restore did open its disc project, the session and its folder stay for
// the end of the editing.
TEST_F(OnDiscEditingTest, ARestoreThatLeftNothingToEditEndsAtOnce)
{
    UnmarkMovies();
    static fs::path movies;
    movies = temp.Path() / "movies";
    fs::create_directories(movies);
    GetSettingsServices().GetWorkFolder = [](int, char* out, int size) {
        std::snprintf(out, static_cast<size_t>(size), "%s/", movies.c_str());
    };
    EXPECT_EQ(CBBeginOnDiscEditing('E'), 1) << "no backup on the disc";
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
    std::ofstream(disc / "Content.plv") << "[DISK]\nName=Trip.MFI\n[Track_1]\nOrigin=a.mpg\nFile=Mare\nPath=E:\\a\n";
    fs::create_directories(disc / "Backup");
    ASSERT_TRUE(loader::Run({"python3", "-c",
                             "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                             "z.writestr('Trip.MFI', 'not a disc project'); z.close()",
                             (disc / "Backup" / "Trip.ZIP").string()}));
    static ProjektInfo* own;
    own = first->vip;
    SetProjektChangeCount(own, 3);
    GetDiscServices().GetCurrentDiscProject = [] { return own; };

    EXPECT_EQ(CBBeginOnDiscEditing('E'), 1);
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
    EXPECT_TRUE(fs::is_empty(movies)) << "the unpacked backup is gone";
    EXPECT_EQ(FinishOnDiscEditing(), 0);
    EXPECT_EQ(GetProjektChangeCount(own), 3);
    EXPECT_TRUE(IsVIPInList(own));

    // The restore opens its disc project, but no title of the disc reaches
    // a movie.
    GetDiscServices().OpenDiscProject = [](const char* path, DWORD) {
        std::snprintf(own->pi_DirName, MODEL_NAME_LEN, "%s/", fs::path(path).parent_path().c_str());
        return own;
    };
    EXPECT_EQ(CBBeginOnDiscEditing('E'), 1);
    ASSERT_NE(GetOnDiscEditingSession(), nullptr);
    const std::string folder = GetOnDiscEditingSession()->restoredFolder;
    EXPECT_TRUE(fs::exists(fs::path(folder) / "Trip.MFI"));
    EXPECT_EQ(FinishOnDiscEditing(), 0);
    EXPECT_FALSE(fs::exists(folder)) << "ended with the session";

    GetDiscServices().OpenDiscProject = nullptr;
    GetDiscServices().GetCurrentDiscProject = nullptr;
    GetSettingsServices().GetWorkFolder = nullptr;
}

} // namespace
