// The program-wide accessors of the main frame: neutral before the frame
// exists, the current project from the arrangement list off the user
// thread, the rates of the current project, the build date.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"

#include "audio/TvCaptureServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Asks the program-wide functions for the frame, its windows, the current project and its rates,
// with and without a frame or project to answer from. Arrangements come from ArrangementBuilder,
// and a test that needs a frame puts a CMainFrame on the stack: constructing it is enough for
// GetMainFrame to return it, with no window created. The choice of the current project is tried
// without a frame, from a second thread and through the frame's own GetActiveProject.
struct MainFrameAccess : ModelFixture {};

TEST_F(MainFrameAccess, BeforeTheFrameNothingIsReachedButTheCurrentProjectComesFromTheList)
{
    // The hidden arrangement is built first, so getting the second one shows that the view decides
    // and not the order.
    ArrangementBuilder hidden(1, false);
    ArrangementBuilder shown(1);
    std::strcpy(shown.vip->pi_FileName, "shown.mvm");
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetMainFrameHwnd(), nullptr);
    EXPECT_EQ(GetMainFrameActiveView(), nullptr);
    EXPECT_EQ(GetMainFrameDescendantWindow(1), nullptr);
    // This call and the two after it have no result to compare; they must simply return while
    // there is no frame.
    PostToMainFrame(WM_USER, 0, 0);
    SetStatusText("nobody reads this");
    GiveFocusToMainFrame();
    EXPECT_EQ(GetCurrentProject(), shown.vip);
}

TEST_F(MainFrameAccess, OtherThreadsGetTheFirstArrangementWithAViewEvenWithAFrame)
{
    CMainFrame frame;
    EXPECT_EQ(GetMainFrame(), &frame);
    ArrangementBuilder clip(1);
    // The spelling differs from "VirtClip" only in its case and is passed over all the same, so
    // the answer is the second arrangement.
    std::strcpy(clip.vip->pi_FileName, "vIRTcLIP");
    ArrangementBuilder movie(1);
    ProjektInfo* seen = nullptr;
    // Joining at once makes the read of seen below happen after the thread's write.
    std::thread([&] { seen = GetCurrentProject(); }).join();
    EXPECT_EQ(seen, movie.vip);
}

TEST_F(MainFrameAccess, TheActiveProjectIsNeverAVirtualClipAndBelongsToTheActiveWindow)
{
    CMainFrame frame;
    EXPECT_EQ(frame.GetActiveProject(), nullptr);
    ArrangementBuilder clip(1);
    std::strcpy(clip.vip->pi_FileName, "VirtClip");
    EXPECT_EQ(frame.GetActiveProject(), nullptr);
    ArrangementBuilder movie(1);
    EXPECT_EQ(frame.GetActiveProject(), movie.vip);
}

TEST_F(MainFrameAccess, RatesComeFromTheCurrentProjectOrTheCountrysNorm)
{
    // No arrangement exists yet, so 25 and 48000 are the values used without a project.
    EXPECT_EQ(GetProjectFrameRate(), 25.0);
    EXPECT_EQ(GetProjectSampleRate(), 48000);
    GetTvCaptureServices().IsNTSCCountry = [] { return true; };
    // The NTSC rate is 30000 / 1001.
    EXPECT_DOUBLE_EQ(GetProjectFrameRate(), 29.970029970029973);
    GetTvCaptureServices().IsNTSCCountry = nullptr;
    ArrangementBuilder movie(1);
    movie.vip->pi_FrameRate = 50.0;
    movie.vip->pi_Periods = 44100;
    EXPECT_EQ(GetProjectFrameRate(), 50.0);
    EXPECT_EQ(GetProjectSampleRate(), 44100);
}

TEST(MainFrameDates, TheBuildDateIsTheTwentyEighthOfMay2009AtMidnight)
{
    tm date{};
    GetProgramBuildDate(&date);
    // The tm structure counts years from 1900 and months from 0, so 109 is 2009 and 4 is May.
    EXPECT_EQ(date.tm_year, 109);
    EXPECT_EQ(date.tm_mon, 4);
    EXPECT_EQ(date.tm_mday, 28);
    EXPECT_EQ(date.tm_hour, 0);
    EXPECT_EQ(date.tm_min, 0);
}

TEST(MainFrameScale, TheScaleFactorsAreOneAndAMissingTargetIsLeftAlone)
{
    float horizontal = 0, vertical = 0;
    GetScreenScaleFactors(&horizontal, &vertical);
    EXPECT_EQ(horizontal, 1.0f);
    EXPECT_EQ(vertical, 1.0f);
    // With one target null neither is written: the 7 survives although its own pointer is valid.
    horizontal = 7;
    GetScreenScaleFactors(&horizontal, nullptr);
    EXPECT_EQ(horizontal, 7.0f);
}

} // namespace
