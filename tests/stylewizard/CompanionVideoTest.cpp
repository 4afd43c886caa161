// A picture insert whose ".zqv" (written by the program's own writer) is
// loaded and laid as the mask of the junction, with its ".cfx" beside it.
#include "LoaderFixture.h"
#include "WipeMaskVideo.h"
#include "tests/support/ArrangementBuilder.h"

#include "editing/TransitionPresets.h"
#include "model/Curves.h"
#include "model/TitleServices.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleWizardInstall.h"
#include "video/VideoObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class CompanionVideoTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        fs::create_directories(dir / "Slides/Wipes");
        std::snprintf(SaveSampleBase.SlideDirectory, MAX_PATH, "%s/", (dir / "Slides").c_str());
        InstallTransitionPresets();
        InstallStyleWizardServices();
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
TEST_F(CompanionVideoTest, APictureInsertLaysItsVideoAsTheMaskAndFitsTheCarriersCurves)
{
    ArrangementBuilder movie(2);
    movie.vip->pi_Periods = 1000;
    movie.vip->pi_FrameRate = 25.0;
    PlayListEntry* first = movie.Add(0, 0, 2000);
    PlayListEntry* second = movie.Add(0, 2000, 4000);
    ASSERT_TRUE(tev::test::WriteWipeMaskVideo(dir / "Slides/Wipes/Heart.zqv", 32, 24));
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

} // namespace
