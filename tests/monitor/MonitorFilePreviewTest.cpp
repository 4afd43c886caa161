// A previewed file's picture in the video monitor: a video's frame at the
// preview position, read back from the screen, and the cases that draw
// nothing.
#include "monitor/MonitorFilePreview.h"

#include "core/List.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TitleServices.h"
#include "model/records/ModelRecords.h"
#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/support/MediaClips.h"
#include "tests/support/ClipReader.h"
#include "tests/monitor/MonitorWindow.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"
#include "video/VideoAllocator.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Drives ShowPreviewPictureInMonitor and DrawPreviewPicture with a hand-built project holding one
// sample, and checks the composed screen, the return values and the reference counts. The fixture
// opens a monitor and links the sample into the project; each test then sets the sample's media
// flags, which decide whether a video frame, a still, a title or nothing is drawn. Only the video
// test opens a reader, so elsewhere the project has none. The title test replaces a global service
// callback for its duration to record what the preview is handed.
constexpr int kPreviewFrame = 20, kPreviewRate = 48000;

class MonitorFilePreview : public ::testing::Test {
protected:
    // The screen size is set before the windows are made on it. Calls under test receive only the
    // project, so the sample has to hang in its list for the media flags to be found. pi_Periods
    // makes preview positions count at 48000 a second.
    void SetUp() override
    {
        SetVirtualScreenSize(800, 600);
        parent = MakeScreenWindow();
        monitor = OpenMonitorIn(parent, 320, 240);
        ASSERT_NE(monitor, nullptr);
        NewList(&project.pi_SampleInfoList, nullptr);
        AddTailNode(&project.pi_SampleInfoList, &sample, nullptr, 0);
        project.pi_Periods = kPreviewRate;
    }
    // The project's pointer is cleared before the reader is released, so it never refers to a
    // released object. The reader stays null in tests that open no clip. The monitor goes before
    // the parent window it sits in.
    void TearDown() override
    {
        project.pi_VideoReader = nullptr;
        if (reader)
            reader->Release();
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
    }
    // Stores the reader in the project without a further reference: the fixture keeps the one it
    // releases in TearDown.
    void OpenClip()
    {
        const std::string clip = MakeClip(temp.Path().string(), ContainerClips()[3]); // MPEG-2, 160 x 120
        ASSERT_FALSE(clip.empty());
        reader = OpenMpeg2Clip(clip);
        ASSERT_NE(reader, nullptr);
        project.pi_VideoReader = static_cast<IUnknown*>(reader);
    }
    tev::test::TempDir temp;
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
    ProjektInfo project{};
    SampleInfo sample{};
    IZQVideoImportPlugIn* reader = nullptr;
};

TEST_F(MonitorFilePreview, AVideosFrameAtThePreviewPositionFillsThePicture)
{
    sample.si_MediaFlags = MF_VIDEO;
    OpenClip();
    EXPECT_FALSE(monitor->IsFilePreviewShown());
    // At 25 frames a second one frame spans 48000 / 25 = 1920 samples, so frame 20 starts at
    // 38400. The extra 10 puts the position, 38410, just inside the frame and off its boundary.
    ASSERT_TRUE(ShowPreviewPictureInMonitor(&project, kPreviewFrame * kPreviewRate / 25 + 10, nullptr));
    EXPECT_TRUE(monitor->IsFilePreviewShown());
    const ScreenImage& screen = ComposeScreen();
    // Picture corners and centre: the whole picture shows the frame.
    for (const POINT p : {POINT{6 + 2, 3 + 2}, POINT{6 + 160, 3 + 120}, POINT{6 + 317, 3 + 237}}) {
        const COLORREF c = screen.ColorAt(p.x, p.y);
        EXPECT_NEAR(FrameNumberOfGrey(GetGValue(c)), kPreviewFrame, 1) << p.x << "," << p.y;
        EXPECT_NEAR(GetRValue(c), GetBValue(c), 6) << "grey";
    }
    SaveWindowScreenshot(monitor->GetSafeHwnd(), "monitor_file_preview");
    // Each picture drawn gives its frame back to the allocator.
    const int64_t inUse = GetVideoFrameBytesInUse();
    // Positions 40330, 42250 and 44170 bring frames 21 to 23. The byte count was taken with the
    // first picture already shown, so a frame left unreleased by a later picture would raise it.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(ShowPreviewPictureInMonitor(&project, (kPreviewFrame + i) * kPreviewRate / 25 + 10, nullptr));
    EXPECT_EQ(GetVideoFrameBytesInUse(), inUse);
    ResetVideoMonitor();
    EXPECT_FALSE(monitor->IsFilePreviewShown());
}

TEST_F(MonitorFilePreview, AStillPictureFillsThePictureAndIsNoFilePreview)
{
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x2080E0:s=64x48",
                                     "-frames:v", "1", temp / "still.png"})
                  .exitCode,
              0);
    sample.si_MediaFlags = MF_PICTURE;
    // The folder is stored with its trailing slash, apart from the file name.
    std::snprintf(project.pi_DirName, sizeof project.pi_DirName, "%s/", temp.Path().c_str());
    std::snprintf(project.pi_FileName, sizeof project.pi_FileName, "still.png");
    ASSERT_TRUE(ShowPreviewPictureInMonitor(&project, 0, nullptr));
    EXPECT_FALSE(monitor->IsFilePreviewShown());
    const COLORREF c = ComposeScreen().ColorAt(6 + 160, 3 + 120);
    EXPECT_NEAR(GetRValue(c), 0x20, 3);
    EXPECT_NEAR(GetGValue(c), 0x80, 3);
    EXPECT_NEAR(GetBValue(c), 0xE0, 3);
}

TEST_F(MonitorFilePreview, NothingIsDrawnWithoutAPictureToDraw)
{
    HDC dc = GetDC(parent);
    const RECT picture{0, 0, 64, 48};
    sample.si_MediaFlags = MF_VIDEO;
    EXPECT_FALSE(DrawPreviewPicture(&project, 0, nullptr, dc, picture)) << "no reader";
    EXPECT_FALSE(DrawPreviewPicture(nullptr, 0, nullptr, dc, picture));
    EXPECT_FALSE(DrawPreviewPicture(&project, 0, nullptr, nullptr, picture));
    EXPECT_FALSE(DrawPreviewPicture(&project, 0, nullptr, reinterpret_cast<HDC>(-1), picture));
    // Left and right are both 5: a picture area without width.
    EXPECT_FALSE(DrawPreviewPicture(&project, 0, nullptr, dc, RECT{5, 5, 5, 40}));
    sample.si_MediaFlags = MF_WAVEFILE | MF_STEREO;
    EXPECT_FALSE(DrawPreviewPicture(&project, 0, nullptr, dc, picture)) << "sound has no picture";
    EXPECT_FALSE(ShowPreviewPictureInMonitor(&project, 0, nullptr));
    EXPECT_FALSE(monitor->IsFilePreviewShown()) << "only a video marks the preview";
    ReleaseDC(parent, dc);
}

// A title project's object is taken: a moving title plays in the title
// preview, which frees it, for four seconds at least; a still one is drawn
// and freed at once.
TEST_F(MonitorFilePreview, ATitlesObjectPlaysInTheTitlePreviewOrIsDrawnAndFreed)
{
    // Static, so the callback below can reach them without capturing. They outlive a test run,
    // hence the clear.
    static std::vector<std::pair<PlayListEntry*, bool>> toggled;
    static int32_t length;
    toggled.clear();
    GetTitleServices().ToggleTitlePreview = [](PlayListEntry* object, bool owner) {
        toggled.emplace_back(object, owner);
        length = object->ple_EndZeit - object->ple_StartZeit;
        return UINT_PTR(7);
    };
    sample.si_MediaFlags = MF_TITLE;
    sample.si_Rate = 1000;
    HDC dc = GetDC(parent);
    const RECT picture{0, 0, 64, 48};
    EXPECT_TRUE(DrawPreviewPicture(&project, 0, nullptr, dc, picture)) << "no object: nothing to draw";
    const auto object = [&](int32_t motion) {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_PI = &project;
        o->ple_SI = &sample;
        o->ple_TitleMotion = motion;
        o->ple_EndZeit = 500;
        // Counts the object as a user of the sample; si_Users then shows whether the object has
        // been freed.
        LockSample(&sample);
        return o;
    };
    PlayListEntry* moving = object(PLE_ROLL_VERTICAL);
    EXPECT_TRUE(DrawPreviewPicture(&project, 0, moving, dc, picture));
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(toggled[0].first, moving);
    EXPECT_TRUE(toggled[0].second) << "the preview frees it";
    // The object ends at 500, half a second at rate 1000, and is lengthened to 4000, four seconds,
    // before the callback sees it.
    EXPECT_EQ(length, 4000);
    EXPECT_EQ(sample.si_Users, 1) << "held while it plays";
    // The replaced callback only records the object, so the test does the freeing that it was
    // handed.
    UnLockSample(&sample);
    FreePlayListEntry(moving);

    // Motion 0 makes a still title: the callback count stays at 1 and the object must not be used
    // after the call.
    EXPECT_TRUE(DrawPreviewPicture(&project, 0, object(0), dc, picture));
    EXPECT_EQ(toggled.size(), 1u);
    EXPECT_EQ(sample.si_Users, 0) << "a still title's object is let go";
    ReleaseDC(parent, dc);
    GetTitleServices().ToggleTitlePreview = nullptr;
}

} // namespace
