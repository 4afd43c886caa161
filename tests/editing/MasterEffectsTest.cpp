#include "EditingFixture.h"

#include "editing/MasterEffects.h"
#include "editing/NewProjects.h"

#include "model/DocumentServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

namespace editing {
namespace {

int g_effectRuns = 0;

class MasterEffectsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        g_effectRuns = 0;
        GetVideoServices().DoVideoFX24 = [](BITMAPINFOHEADER*, BYTE*, BITMAPINFOHEADER*, BYTE*, const RECT*,
                                            PlayListEntry*, SampleInfo*, int32_t, uint32_t, const CEffFlags*,
                                            uint32_t) {
            ++g_effectRuns;
            return S_OK;
        };
    }
    void TearDown() override
    {
        GetVideoServices().DoVideoFX24 = nullptr;
        EditingTest::TearDown();
    }
};

TEST_F(MasterEffectsTest, OnePictureServesEveryMovieAndOnlyMasterEffectsTouchTheFrames)
{
    ArrangementBuilder first(1), second(1);
    ProjektInfo* picture = MediaStandInProjekt((work + "/Z14EA941-A4B1.bmp").c_str(), MF_PICTURE, 1, first.vip);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(LoadMasterPicture(), picture);
    const int32_t changes = first.vip->pi_ChangeCount;
    PlayListEntry* master = AddMasterEffectObjectToProjekt(first.vip);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(first.vip->pi_ChangeCount, changes); // no save prompt for it
    EXPECT_EQ(GetFirstMasterTrackObject(first.vip), master);
    PlayListEntry* other = AddMasterEffectObjectToProjekt(second.vip);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ple_PI, picture);
    EXPECT_EQ(SampleBase->sb_ProjektCount, 1);

    BITMAPINFOHEADER header{};
    BYTE pixels[12] = {};
    master->ple_FXActive.Set(40); // not a master effect
    EXPECT_FALSE(ArrangementHasMasterEffects(first.vip));
    EXPECT_EQ(ApplyMasterEffects(first.vip, &header, pixels, 0), 0);
    EXPECT_EQ(g_effectRuns, 0);
    master->ple_FXActive.Set(12);
    EXPECT_TRUE(ArrangementHasMasterEffects(first.vip));
    EXPECT_EQ(ApplyMasterEffects(first.vip, &header, pixels, 0), S_OK);
    EXPECT_EQ(g_effectRuns, 1);

    first.vip->pi_VideoFlags = 0x180000;
    second.vip->pi_VideoFlags = 0x200001;
    CopyMasterEffects(second.vip, first.vip);
    EXPECT_EQ(second.vip->pi_VideoFlags, 0x180001u);
}

// A new movie on screen gets its master object, the place of its master
// effects, without asking to be saved for it.
TEST_F(MasterEffectsTest, ANewMovieGetsItsMasterObject)
{
    ArrangementBuilder movie(1);
    ProjektInfo* picture = MediaStandInProjekt((work + "/Z14EA941-A4B1.bmp").c_str(), MF_PICTURE, 1, movie.vip);
    ASSERT_NE(picture, nullptr);
    // Held as the program folder's file would be found again: the first
    // undo step gives back media nothing plays.
    SampleInfo* held = FirstEntry<SampleInfo>(&picture->pi_SampleInfoList);
    LockSample(held);
    movie.vip->pi_View = &movie;
    const int32_t changes = movie.vip->pi_ChangeCount;
    // The captions show the change mark the movie has when they are last drawn.
    static int32_t g_changesShown = -1;
    GetDocumentServices().UpdateProjektTitleWindows = [](ProjektInfo* p) { g_changesShown = p->pi_ChangeCount; };
    FinishNewProject(movie.vip, FNP_NO_MARKERS);
    EXPECT_EQ(g_changesShown, changes) << "the captions lose the mark the master object's insertion gave them";
    movie.vip->pi_View = nullptr;
    PlayListEntry* master = GetFirstMasterTrackObject(movie.vip);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->ple_PI, picture);
    EXPECT_EQ(movie.vip->pi_ChangeCount, changes);
    UnLockSample(held);
}

} // namespace
} // namespace editing
