// Alpha videos (".zqv", written by the program's own writer) of the
// transitions folder laid as the masks of junctions: by a picture insert
// with its ".cfx" beside it, and by a style's transition steps.
#include "LoaderFixture.h"
#include "WipeMaskVideo.h"
#include "tests/support/ArrangementBuilder.h"

#include "core/File.h"
#include "editing/TransitionPresets.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectLoader.h"
#include "model/Curves.h"
#include "model/TitleServices.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleAdditions.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRun.h"
#include "video/TransitionInfo.h"
#include "stylewizard/StyleWizardInstall.h"
#include "video/VideoObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class MaskTransitionsTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        fs::create_directories(dir / "Slides/Wipes");
        std::snprintf(SaveSampleBase.SlideDirectory, MAX_PATH, "%s/", (dir / "Slides").c_str());
        InstallTransitionPresets();
        InstallStyleWizardServices();
        ASSERT_TRUE(tev::test::WriteWipeMaskVideo(dir / "Slides/Wipes/Heart.zqv", 32, 24));
    }
    void TearDown() override
    {
        RemoveStyleWizardServices();
        RemoveTransitionPresets();
        SaveSampleBase.SlideDirectory[0] = 0;
        LoaderTest::TearDown();
    }
};

// The curves the effect made for the transition, on the object after it,
// are stretched to the length the mask was laid with.
TEST_F(MaskTransitionsTest, APictureInsertLaysItsVideoAsTheMaskAndFitsTheCarriersCurves)
{
    ArrangementBuilder movie(2);
    movie.vip->pi_Periods = 1000;
    movie.vip->pi_FrameRate = 25.0;
    PlayListEntry* first = movie.Add(0, 0, 2000);
    PlayListEntry* second = movie.Add(0, 2000, 4000);
    const std::string cfx = dir / "Slides/Wipes/Heart.cfx";
    std::ofstream(cfx) << "x";
    RubberCurve* curve = GetRubberCurve(second, 20, true);
    curve->rb_Flags |= RBF_REL_STYLE_LENGTH;
    AppendCurvePoint(curve, 0, 50, 0, 0.5);

    ASSERT_TRUE(InsertPictureInsertEffect(first, cfx.c_str()));
    PlayListEntry* mask = GetFollowingTransition(first);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(IsAlphaTransitionSource(mask));
    EXPECT_EQ(second->ple_StartZeit, 1000) << "the default length, one second";
    EXPECT_EQ(GetCompanionTransitionLength(second), 1000);
    EXPECT_EQ(FirstEntry<RubberPoint>(&curve->rb_Points)->rp_Position, 500) << "half of the transition";
}

// The ".cfx" beside the video holds a picture with curves made for the
// object after the transition: the picture gives them to that object,
// stretched to the transition, and leaves the movie.
TEST_F(MaskTransitionsTest, TheCompanionEffectsPictureGivesItsCurvesToTheObjectAfterTheTransition)
{
    const std::string png = dir / "media/still.png";
    ASSERT_TRUE(loader::Run(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=white:size=32x24", "-frames:v", "1", png}));
    ProjektInfo* still = nullptr;
    ASSERT_EQ(LoadProjectEx(&still, png.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, LO_UNATTENDED, -1, 120.0f, nullptr),
              S_OK);
    ASSERT_EQ(FirstEntry<SampleInfo>(&still->pi_SampleInfoList)->si_MediaFlags & MF_PICTURE, MF_PICTURE);
    ArrangementBuilder effect(2);
    effect.vip->pi_Periods = 1000;
    PlayListEntry* picture = CreatePlayListEntry(__FILE__, __LINE__);
    picture->ple_PI = still;
    picture->ple_SI = FirstEntry<SampleInfo>(&still->pi_SampleInfoList);
    LockSample(picture->ple_SI);
    picture->ple_StartZeit = 0;
    picture->ple_EndZeit = picture->ple_TempEndZeit = picture->ple_EndSample = 1000;
    InsertObjectSorted(picture, effect.Track(1), true);
    picture->ple_FXActive = CEffFlags::FromWords(1, 2, 3, 4);
    AppendCurvePoint(GetRubberCurve(picture, 20, true), 250, 77, 0, 0.25);
    picture->ple_Flags |= PLE_SELECTED;
    picture->ple_Flags3 |= PLE3_CURRENT;
    const std::string cfx = dir / "Slides/Wipes/Heart.cfx";
    HMMIO file = OpenFile(cfx.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(SaveSelectedObjectsAsFile(effect.vip, cfx.c_str(), file, CK_SCFX, 0, nullptr));
    CloseFile(file);

    ArrangementBuilder movie(2);
    movie.vip->pi_Periods = 1000;
    movie.vip->pi_FrameRate = 25.0;
    PlayListEntry* first = movie.Add(0, 0, 2000);
    PlayListEntry* second = movie.Add(0, 2000, 4000);
    RubberCurve* curve = GetRubberCurve(second, 20, true);
    ASSERT_TRUE(InsertPictureInsertEffect(first, cfx.c_str()));

    ASSERT_NE(GetFollowingTransition(first), nullptr);
    EXPECT_EQ(movie.Track(0)->si_PlayListEntryCount, 3);
    EXPECT_EQ(movie.Track(1)->si_PlayListEntryCount, 0) << "the picture left the movie";
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(second->ple_FXActive.words[w], static_cast<uint32_t>(w + 1));
    ASSERT_EQ(curve->rb_PointCount, 1);
    const RubberPoint* point = FirstEntry<RubberPoint>(&curve->rb_Points);
    EXPECT_EQ(point->rp_Value, 77);
    EXPECT_EQ(point->rp_Position, 250) << "a quarter of the one-second transition";
}

// The junctions of the first track: each transition's type and length.
std::string Junctions(ProjektInfo* project)
{
    std::string all;
    for (PlayListEntry* o = GetFirstTrackObject(GetProjektTrackAt(project, 0)); o && GetNextTrackObject(o);
         o = GetNextTrackObject(o)) {
        CTransitionInfo t;
        (void)t.ReadFromObject(o);
        all += std::to_string(t.type) + ':' + std::to_string(t.type ? t.GetLength(project) : 0) + ' ';
    }
    return all;
}

// The style's transition for the whole movie, and a transition entry drawn
// per object, each naming the video found in a sub-folder.
TEST_F(MaskTransitionsTest, AStylesTransitionVideoStandsInEveryJunctionOfTheRun)
{
    for (const bool wholeMovie : {true, false}) {
        SCOPED_TRACE(wholeMovie ? "style.ini" : "entry");
        ArrangementBuilder movie(5);
        StyleRunState run;
        run.vsw_Project = movie.vip;
        movie.vip->pi_Periods = run.vsw_SampleRate = 1000;
        movie.vip->pi_FrameRate = 25.0;
        for (int i = 0; i < 3; ++i)
            movie.Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE)->ple_StyleFlags = STYLE_MARK_STYLED;
        run.vsw_LastEnd = run.vsw_RangeEnd = 12000;
        VideoStyleListEntry style{};
        const fs::path folder = dir / (wholeMovie ? "Whole" : "Drawn");
        fs::create_directories(folder);
        std::snprintf(style.vsle_Folder, sizeof style.vsle_Folder, "%s/", folder.c_str());
        std::ofstream(folder / "style.ini") << (wholeMovie ? "[Transition]\nfile=heart.zqv\n" : "");
        if (!wholeMovie) {
            auto e = std::make_unique<VideoStyleEffectEntry>();
            e->vsee_Type = STYLE_TRANSITION;
            e->vsee_Frequency = -1;
            e->vsee_Flags = VSEE_ACTIVE;
            e->vsee_MinLength = 500;
            e->vsee_MaxLength = e->vsee_MinPos = e->vsee_MaxPos = -1;
            e->vsee_Availability = 1;
            e->vsee_Weight = 1.0;
            std::snprintf(e->vsee_Files[0], sizeof e->vsee_Files[0], "Heart.zqv");
            e->vsee_FileCount = 1;
            style.vsle_Effects.push_back(std::move(e));
        }
        InsertTransitions(run, &style);
        EXPECT_EQ(Junctions(movie.vip), wholeMovie ? "6:1000 6:1000 " : "6:500 6:500 ");
        int masks = 0;
        for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(movie.vip, 0)))
            masks += IsAlphaTransitionSource(o);
        EXPECT_EQ(masks, 2) << "one mask in each junction, none left over";
    }
}

} // namespace
