// The monitor services' project video format: the preview precision rule
// for high-definition pictures and what a format change stores.
#include "monitor/VideoMonitorServices.h"

#include "ModelFixture.h"
#include "OneObjectArrangement.h"

#include "listeners/PictureServices.h"
#include "model/Projekt.h"

#include "model/records/ModelRecords.h"
#include "video/ObjectGeometry.h"
#include "monitor/Graphics.h"
#include "tests/monitor/MonitorWindow.h"

#include <gtest/gtest.h>

namespace {

// Only the low part of the precision takes part in the rule. 0x101 at 720 lines has 1 there, which
// becomes 2 while 0x100 is kept; 0x204 at 576 lines goes from 4 to 1 and keeps 0x200.
TEST(VideoMonitorServicesTest, ThePreviewPrecisionFollowsThePictureHeight)
{
    const struct {
        int32_t precision, height, expected;
    } cases[] = {
        {1, 720, 2},                                                 // full resolution gives way to half from 720 lines
        {1, 719, 1},         {2, 719, 1},                            // the partial ones go back to full below
        {4, 576, 1},         {8, 480, 1}, {2, 1080, 2}, {3, 576, 3}, // other values stay
        {0x101, 720, 0x102},                                         // the other bits stay
        {0x204, 576, 0x201},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustPreviewPrecision(c.precision, c.height), c.expected) << c.precision << " at " << c.height;
}

// Starts each test from a 720 x 576, 4:3, 25 frames project. The realtime precision is a global
// setting that the tests overwrite, so it is saved first and put back afterwards.
class ProjectFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetVideoGeometrySettings().realtimePrecision;
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_Res[0] = 720;
        project.pi_Res[1] = 576;
        project.pi_AspectRatio = 4.0 / 3.0;
        project.pi_FrameRate = 25.0;
    }
    void TearDown() override { GetVideoGeometrySettings().realtimePrecision = saved; }
    ProjektInfo project{};
    int32_t saved = 0;
};

TEST_F(ProjectFormatTest, AHighDefinitionFormatStoresHalfPrecisionAndAStandardOneFull)
{
    GetVideoGeometrySettings().realtimePrecision = 1;
    // The last argument, 2, turns the precision rule on: 720 lines move the 1 set above to 2.
    ApplyProjectVideoFormat(&project, SIZE{1280, 720}, 16.0 / 9.0, 0, 2);
    EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 2);
    EXPECT_EQ(project.pi_Res[0], 1280);
    EXPECT_DOUBLE_EQ(project.pi_AspectRatio, 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(project.pi_FrameRate, 25.0); // 0 is no frame rate

    GetVideoGeometrySettings().realtimePrecision = 4;
    // Zero for the aspect and the frame rate passes no new value. The precision starts at 4 so
    // that the return to full, 1, can be seen.
    ApplyProjectVideoFormat(&project, SIZE{720, 576}, 0, 0, 2);
    EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 1);
    // Without flag 2 the precision is not touched.
    GetVideoGeometrySettings().realtimePrecision = 1;
    // With the rule on, 1080 lines would turn precision 1 into 2, so an unchanged 1 shows that the
    // flag decides.
    ApplyProjectVideoFormat(&project, SIZE{1920, 1080}, 0, 0, 0);
    EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 1);
    EXPECT_EQ(project.pi_Res[1], 1080);
}

TEST_F(ProjectFormatTest, OnlyValuesInTheirRangesAreStored)
{
    // The result tells whether anything was stored, so values equal to the project's own give
    // false.
    EXPECT_FALSE(SetProjectVideoFormat(&project, SIZE{720, 576}, 4.0 / 3.0, 25.0, 1, 0)); // nothing new
    // Width 0, aspect 20 and rate 2000 are each out of range; the checks below see that the old
    // size and aspect survive.
    EXPECT_FALSE(SetProjectVideoFormat(&project, SIZE{0, 576}, 20.0, 2000.0, 1, 0));
    EXPECT_EQ(project.pi_Res[0], 720);
    EXPECT_DOUBLE_EQ(project.pi_AspectRatio, 4.0 / 3.0);
    EXPECT_TRUE(SetProjectVideoFormat(&project, SIZE{720, 576}, 4.0 / 3.0, 29.97, 1, 0));
    EXPECT_DOUBLE_EQ(project.pi_FrameRate, 29.97);
    // A wave project takes no video format, even with valid values. It starts zeroed, so a width
    // still at 0 proves that nothing was written.
    ProjektInfo wave{};
    wave.pi_Kind = PROJEKT_KIND_WAVE;
    EXPECT_FALSE(SetProjectVideoFormat(&wave, SIZE{720, 576}, 1.5, 25.0, 1, 0));
    EXPECT_EQ(wave.pi_Res[0], 0);
}

// A file's project for the monitor: the one open for it, else a new wave
// project made at the preview's precision; either becomes the monitor's.
class MonitorFileProjectTest : public ModelFixture {
protected:
    // Makes a ten-sample wave project in memory and gives it the source file name by which an open
    // project is found. Being static, it can also be called from the creation hook below, which
    // captures nothing. Returns null when the project cannot be made.
    static ProjektInfo* Wave(const char* source)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY;
        params.nsp_Length = 10;
        params.npp_Name = "clip.hdp";
        ProjektInfo* wave = CreateProjekt(&params, 0);
        if (wave) {
            std::snprintf(wave->pi_SourceFileName, sizeof wave->pi_SourceFileName, "%s", source);
            std::snprintf(wave->pi_OriginalFileNameForHDP, sizeof wave->pi_OriginalFileNameForHDP, "%s", source);
        }
        return wave;
    }
    void TearDown() override
    {
        // The monitor must let go of its project before the base fixture takes the model down, or
        // it would be left pointing into it.
        ClearVideoMonitorProject();
        GetPictureServices().CreateWaveProjektForFile = nullptr;
        GetVideoGeometrySettings().realtimePrecision = saved;
        ModelFixture::TearDown();
    }
    // Read when the fixture is constructed, which is before the test body changes the precision.
    int32_t saved = GetVideoGeometrySettings().realtimePrecision;
    // Static because the hook has no captures to write through. It therefore keeps its contents
    // between tests and is cleared at the start of the one that uses it.
    static inline std::vector<int> made;
};

TEST_F(MonitorFileProjectTest, TheOpenProjectOfTheFileOrANewOneBecomesTheMonitorsProject)
{
    made.clear();
    GetVideoGeometrySettings().realtimePrecision = 2;
    GetPictureServices().CreateWaveProjektForFile = [](const char* path, ProjektInfo*, double, const GUID&,
                                                       int videoArg, char*) -> ProjektInfo* {
        made.push_back(videoArg);
        // Any other path gives null, which stands for a file that no project can be made from.
        return std::string(path) == "/media/new.avi" ? Wave(path) : nullptr;
    };
    ProjektInfo* open = Wave("/media/clip.avi");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(OpenVideoMonitorProjectForFile("/media/clip.avi", nullptr, -1.0, GUID{}), open);
    EXPECT_TRUE(made.empty()) << "an open project is not made again";
    EXPECT_EQ(GetVideoMonitorProject(), open);

    ProjektInfo* fresh = OpenVideoMonitorProjectForFile("/media/new.avi", nullptr, -1.0, GUID{});
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, open);
    // One entry means that the hook ran once. Its argument is the precision 2 set above together
    // with the bit 0x1000.
    EXPECT_EQ(made, std::vector<int>{0x1002});
    EXPECT_EQ(GetVideoMonitorProject(), fresh);

    // A file that gives no project leaves the monitor's as it was.
    EXPECT_EQ(OpenVideoMonitorProjectForFile("/media/broken.avi", nullptr, -1.0, GUID{}), nullptr);
    EXPECT_EQ(GetVideoMonitorProject(), fresh);
}

// At 48000 periods a millisecond is 48 samples, so the step is 49. From 950 it lands on 999, the
// last of 1000 samples; from 951 it would reach 1000, so the position stays. Without a project the
// position comes back unchanged.
TEST(VideoMonitorServicesTest, APreviewNudgeGoesOneSamplePastAMillisecondUnlessThatReachesTheEnd)
{
    ProjektInfo project{};
    project.pi_Periods = 48000;
    project.pi_Size = 1000;
    const struct {
        int32_t position, expected;
    } cases[] = {{0, 49}, {950, 999}, {951, 951}, {999, 999}};
    for (const auto& c : cases)
        EXPECT_EQ(NudgePreviewPosition(&project, c.position), c.expected) << c.position;
    EXPECT_EQ(NudgePreviewPosition(nullptr, 7), 7);
}

TEST(VideoMonitorServicesTest, TheVideoModesHaveTheirDisplayNames)
{
    EXPECT_EQ(LookupResourceName(0), "Modalità di compatibilità (VideoForWindows)");
    EXPECT_EQ(LookupResourceName(6), "Accelerazione hardware");
    EXPECT_EQ(LookupResourceName(3), "Modalità alternativa (Video Mixing Renderer9)");
    EXPECT_EQ(LookupResourceName(4), "Modalità standard (Overlay Mixer)");
    for (const int32_t other : {5, 1, -1, 99})
        EXPECT_EQ(LookupResourceName(other), "unknown") << other;
}

TEST(VideoMonitorServicesTest, WithoutMonitorTheWindowServicesDoNothing)
{
    // The rest only means something while no monitor exists, so a test that opens one has to
    // destroy it again.
    ASSERT_EQ(GetVideoMonitor(), nullptr);
    EXPECT_EQ(EnableVideoMonitorToolTips(true), 0);
    EXPECT_EQ(SetVideoMonitorWindowRect(RECT{0, 0, 100, 100}), 0);
    const RECT r = GetVideoMonitorWindowRect();
    EXPECT_TRUE(r.left == 0 && r.right == 0);
    RECT pane{1, 2, 3, 4};
    EXPECT_FALSE(GetVideoMonitorPaneRect(&pane));
    // These two return nothing to check; it is enough that they come back without a monitor.
    ShowVideoMonitorPane(true);
    ActivateMonitorDeviceRegion();
}

TEST(VideoMonitorServicesTest, TheMonitorMovesOnTopToTheRectangleGiven)
{
    SetVirtualScreenSize(800, 600);
    HWND parent = MakeScreenWindow();
    CTheNewTrakoGraphics* monitor = OpenMonitorIn(parent, 320, 240);
    ASSERT_NE(monitor, nullptr);
    EXPECT_NE(SetVideoMonitorWindowRect(RECT{30, 40, 430, 340}), 0);
    const RECT r = GetVideoMonitorWindowRect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 400);
    // The rectangle is 430 - 30 = 400 wide, and the window's frame takes 11 of that from the
    // picture.
    EXPECT_EQ(GetVideoMonitorWidth(), 400 - 11);
    EXPECT_EQ(EnableVideoMonitorToolTips(true), 1);
    // The monitor goes before the window it sits in, and the messages this causes are pumped out
    // before the next test.
    DestroyVideoMonitor();
    DestroyWindow(parent);
    PumpWindowMessages();
}

} // namespace

namespace {
// A movie's source reader that notes the colour formats it is asked for.
class ColourFormatReader final : public IZQColorFormatSupport {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown || iid == IID_IZQColorFormatSupport ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed and nothing is ever deleted, because the reader is a local variable of
    // the test and must outlive every reference to it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD) override
    {
        asked.push_back(subtype);
        return S_OK;
    }
    std::vector<GUID> asked;
};

class MovieReadersTest : public ModelFixture {};

TEST_F(MovieReadersTest, ANewPreviewPrecisionHasTheMoviesReadersMakeTheirPicturesAgain)
{
    OneObjectArrangement movie(std::vector<int16_t>(200, 0), 48000);
    ProjektInfo source{};
    ColourFormatReader reader;
    source.pi_VideoReader = static_cast<IUnknown*>(&reader);
    movie.object.ple_PI = &source;
    // The movie has to be on the model's project list, as an open project is, for its objects'
    // readers to be reached through the model.
    AddTailNode(&SampleBase->sb_PLProjektList, &movie.project, &SampleBase->sb_PLProjektCount, 0);
    const int32_t saved = GetVideoGeometrySettings().realtimePrecision;
    const struct {
        int32_t precision;
        SIZE size;
        uint32_t flags;
        size_t asked;
        int32_t after;
    } cases[] = {
        {1, {1280, 720}, 2, 1, 2},  // high definition: half precision, pictures made anew
        {2, {1920, 1080}, 2, 0, 2}, // the precision stays: nothing to make again
        {1, {1280, 720}, 0, 0, 1},  // without the precision rule
        {4, {720, 480}, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precision << " to " << c.size.cx << "x" << c.size.cy);
        // Each case starts from the same small size, so the format is always a new one and only
        // precision and flags decide whether the reader is asked.
        movie.project.pi_Res[0] = 352, movie.project.pi_Res[1] = 288;
        GetVideoGeometrySettings().realtimePrecision = c.precision;
        reader.asked.clear();
        ApplyProjectVideoFormat(&movie.project, c.size, 0, 0, c.flags);
        EXPECT_EQ(movie.project.pi_Res[1], c.size.cy);
        EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, c.after);
        // Stops the test on a wrong count, so the element read below is known to exist.
        ASSERT_EQ(reader.asked.size(), c.asked);
        if (c.asked) {
            EXPECT_TRUE(reader.asked[0] == MEDIASUBTYPE_RGB24);
        }
    }
    GetVideoGeometrySettings().realtimePrecision = saved;
    // The project and its source are local variables, so the list must drop the node before they
    // go out of scope.
    RemoveNode(&movie.project, &SampleBase->sb_PLProjektCount, 0);
}
} // namespace
