// The filter-graph modes on the program's filter layer: the renderer mode
// (5) as capture preview, its media type and positions; and the playback
// and capture base through a playback mode whose graph is the video source
// filter feeding the standard renderer, painted frames read back from the
// composed screen.
#include "monitor/DShowPlaybackVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoSourceFilter.h"
#include "tests/monitor/VideoModeFrames.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "import/ProgressCallback.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/user/Styles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Where the output window sits on the virtual screen. At() adds this offset, so the tests can give
// points in window coordinates.
constexpr int kLeft = 30, kTop = 20;

// A subtype that the mode is expected to have no format for; GetMediaType has to fail on it.
constexpr GUID kUnknownSubtype = {0x12345678, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};
// The first character goes into the lowest byte: "YUY2" becomes 0x32595559. The array length of 5
// admits just four characters and the terminator.
constexpr uint32_t FourCC(const char (&c)[5]) { return uint32_t(c[0]) | c[1] << 8 | c[2] << 16 | uint32_t(c[3]) << 24; }

// A playback mode whose graph is the source filter feeding the standard renderer.
class TestPlaybackMode final : public CZqDShowPlaybackCaptureVideoModeBase {
public:
    // While a base constructor runs, virtual calls do not reach this class's overrides. The reset
    // is therefore called here, where InitDescription below is already in force.
    TestPlaybackMode() { ResetDescription(); }
    VideoModeDescription InitDescription() override
    {
        // Starts from the base's description and changes only what makes this a playback mode.
        // Source and frame rectangle are both 160 x 120, the size of the frames painted first.
        VideoModeDescription d = CZqDShowPlaybackCaptureVideoModeBase::InitDescription();
        d.modeId = VIDEO_MODE_OVERLAY;
        d.graphKind = VIDEO_GRAPH_PLAYBACK;
        d.usage = VIDEO_USAGE_PLAYBACK;
        d.sourceRect = d.frameRect = RECT{0, 0, 160, 120};
        return d;
    }
    // Asks the pins themselves instead of keeping a flag, so a connection taken down from outside,
    // as the reconnect test does, is noticed.
    bool IsGraphConnected() override { return AreFiltersConnected(m_sourceFilter, m_renderer); }
    // This mode has no capture side, and both capture steps say so.
    HRESULT BuildCaptureGraph() override { return E_NOTIMPL; }
    HRESULT ConnectCaptureGraph() override { return E_NOTIMPL; }
    HRESULT BuildPlaybackGraph() override
    {
        // The source filter is added only once the renderer is in the graph, and the first error
        // is the one returned.
        HRESULT hr = AddFilterByCLSID(m_graph, CLSID_VideoRenderer, &m_renderer, "Video Renderer");
        if (SUCCEEDED(hr))
            hr = AddFilterByCLSID(m_graph, CLSID_JYVideoSourceFilter, &m_sourceFilter, "JYVideoSourceFilter");
        return hr;
    }
    HRESULT ConnectPlaybackGraph() override
    {
        // Connecting needs both filters, so a graph that was not built, or only in part, is
        // refused here.
        if (!m_sourceFilter || !m_renderer)
            return E_FAIL;
        IJYVideoSource2* source = nullptr;
        HRESULT hr = m_sourceFilter->QueryInterface(IID_IJYVideoSource2, reinterpret_cast<void**>(&source));
        if (FAILED(hr))
            return hr;
        AM_MEDIA_TYPE type;
        // From here errors travel in hr instead of returning early, so that the Release at the end
        // balances the QueryInterface on each path.
        hr = BuildMediaType(&type);
        if (SUCCEEDED(hr))
            hr = source->SetMediaType(&type);
        FreeMediaType(type);
        // The media type has to be set on the source before this point, because connecting is when
        // the two pins agree on a type. The layout follows only once the connection stands.
        if (SUCCEEDED(hr))
            hr = ConnectFilters(m_graph, m_sourceFilter, m_renderer, nullptr, true);
        if (SUCCEEDED(hr))
            hr = source->SetLayout(&m_description.pitch);
        source->Release();
        return hr;
    }
    IBaseFilter* Source() const { return m_sourceFilter; }
    // Writes straight into the description, past SetDescription, so a test can plant a subtype
    // that the mode does not know.
    void SetSubtype(const GUID& subtype) { m_description.subtype = subtype; }
};

// The count is a plain number that never deletes the object, so a callback can live on the stack.
// It starts at 1 for the test itself; a final value of 1 means that the references taken were
// given back.
class CountingCallback final : public IZqPlaybackVideoModeCallback {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT RequestRepaint(IZqVideoMode*) override
    {
        ++repaints;
        return S_OK;
    }
    HRESULT Detach() override { return S_OK; }
    int references = 1;
    int repaints = 0;
};

class DShowVideoModeTest : public ::testing::Test {
protected:
    // The filter classes must be registered before a mode builds its graph from their class ids.
    // The window spans 30 to 430 and 20 to 320, so it lies wholly within the 640 x 480 screen and
    // its pixels can be read back.
    void SetUp() override
    {
        RegisterFilterGraphClasses();
        RegisterVideoSourceFilterClass();
        SetVirtualScreenSize(640, 480);
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "output", WS_POPUP | WS_VISIBLE, kLeft, kTop, 400,
                                300, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        // Handles what the destruction leaves in the queue, so that it does not reach the next
        // test.
        PumpWindowMessages();
    }
    // The playback mode made and connected in the output window.
    TestPlaybackMode* OpenPlayback(double aspect = 4.0 / 3.0)
    {
        // The caller owns the returned mode and has to release it. Failures are reported with
        // EXPECT, because ASSERT cannot be used in a function returning a value; the mode is
        // returned even then.
        auto* mode = new TestPlaybackMode;
        VideoModeDescription d = mode->InitDescription();
        d.window = parent;
        // Twice the 160 x 120 frame in both directions, so window point (x, y) shows frame pixel
        // (x / 2, y / 2).
        d.windowRect = RECT{0, 0, 320, 240};
        d.aspectRatio = aspect;
        d.flags = VMD_FIXED_ASPECT;
        EXPECT_EQ(mode->Create(&d, nullptr, nullptr), S_OK);
        EXPECT_EQ(mode->Connect(1), S_OK);
        return mode;
    }
    // Composes the whole screen anew for each point, so it shows the state at the time of the
    // call.
    COLORREF At(int x, int y) { return ComposeScreen().ColorAt(kLeft + x, kTop + y); }
    HWND parent = nullptr;
};

// Compares channel by channel, because a colour that goes through YUV and back is rounded and
// seldom returns exactly. The channel values are promoted to int before the subtraction, so a
// negative difference is handled by abs.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST_F(DShowVideoModeTest, TheRendererModeGoesIntoACaptureGraphOnly)
{
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IZqVideoMode* mode = nullptr;
    ASSERT_EQ(CreateRendererVideoModeForGraph(graph, &mode), S_OK);
    IBaseFilter* first = nullptr;
    // The graph was empty before, so the filter at index 0 can only be the one that the mode put
    // in.
    ASSERT_EQ(graph->GetFilter(0, &first), S_OK);
    EXPECT_STREQ(first->GetFilterName(), "Video Renderer");
    first->Release();

    VideoModeInfo info;
    // The first query has no buffer and gives the number of subtypes; repeated with room for one
    // GUID, it fills that in.
    info.request = VMI_CAPABILITIES | VMI_SUBTYPES;
    ASSERT_EQ(mode->GetInfo(&info), S_OK);
    EXPECT_EQ(info.capabilities, VIDEO_MODE_CAP_CAPTURE);
    EXPECT_EQ(info.count, 1u);
    GUID subtype{};
    info.buffer = &subtype;
    ASSERT_EQ(mode->GetInfo(&info), S_OK);
    EXPECT_EQ(subtype, MEDIASUBTYPE_RGB24);
    // The rest of the request is the one that just worked, so the refusal comes from the structure
    // size alone.
    info.cbSize = 19;
    EXPECT_EQ(mode->GetInfo(&info), E_UNEXPECTED);
    mode->Release(); // takes its renderer out of the borrowed graph
    // S_FALSE means that there is no filter at this index. The graph itself is still alive, held
    // by the test's own reference.
    EXPECT_EQ(graph->GetFilter(0, &first), S_FALSE);
    graph->Release();

    // For playback the renderer mode refuses, so the owner falls back.
    VideoModeDescription playback;
    FillVideoModeDescription(&playback, parent, nullptr, VIDEO_MODE_RENDERER, nullptr, 0, VIDEO_USAGE_PLAYBACK);
    IZqVideoMode* refused = nullptr;
    EXPECT_EQ(CreateDShowVideoMode(&playback, nullptr, &refused, nullptr, 0), E_FAIL);
    // A refusal leaves no half-made mode behind; the pointer is still null and nothing has to be
    // released.
    EXPECT_EQ(refused, nullptr);
    playback.modeId = 7; // no such mode
    EXPECT_EQ(CreateDShowVideoMode(&playback, nullptr, &refused, nullptr, 0), E_FAIL);
}

TEST_F(DShowVideoModeTest, CleanupRunsOnTheMessageWindowOrDirectlyWithoutIt)
{
    auto* mode = new CZqDShowRendererVideoMode;
    VideoModeDescription d = mode->InitDescription();
    ASSERT_EQ(mode->Create(&d, nullptr, nullptr), S_OK);
    ASSERT_NE(mode->MessageWindow(), nullptr);
    ASSERT_NE(mode->Graph(), nullptr);
    // Without any flag there is nothing to clean up. The call is refused and the graph stays.
    EXPECT_EQ(mode->Cleanup(0), E_UNEXPECTED);
    EXPECT_NE(mode->Graph(), nullptr);
    // With the message window gone, the DSHOW_RELEASE that follows has no window to run on and
    // must do its work in the calling thread.
    EXPECT_EQ(mode->Destroy(DSHOW_DESTROY_MESSAGE_WINDOW), S_OK);
    EXPECT_EQ(mode->MessageWindow(), nullptr);
    EXPECT_EQ(mode->Destroy(DSHOW_RELEASE), S_OK); // directly
    EXPECT_EQ(mode->Graph(), nullptr);
    EXPECT_EQ(mode->Renderer(), nullptr);
    // The graph and the renderer are already gone here, so the final release also covers a mode
    // that was taken down beforehand.
    mode->Release();

    // The parking place is off every display.
    auto* other = new CZqDShowRendererVideoMode;
    RECT parking;
    other->GetParkingPosition(&parking);
    // The fixture's screen is 640 x 480, so a window put at 30000 shows nowhere on it.
    EXPECT_GE(parking.left, 30000);
    EXPECT_GE(parking.top, 30000);
    EXPECT_EQ(parking.right, 0);
    other->Release();
}

TEST_F(DShowVideoModeTest, TheMediaTypeFollowsTheDescription)
{
    auto* mode = new TestPlaybackMode;
    // avgTime is the duration of a frame in units of 100 ns, that is 10,000,000 divided by the
    // rate after rounding up: 25 gives 400000, 24 gives 416666 with the fraction cut off. A rate
    // of 0 stands for unknown and gives 0.
    struct Case {
        GUID subtype;
        double rate;
        int32_t bits;
        uint32_t compression;
        DWORD avgTime;
    } cases[] = {
        {MEDIASUBTYPE_YUY2, 25.0, 16, FourCC("YUY2"), 400000},
        {MEDIASUBTYPE_YVU9, 30000.0 / 1001.0, 9, FourCC("YVU9"), 333333}, // 29.97 counts as 30
        {MEDIASUBTYPE_RGB24, 0.0, 24, 0, 0},
        {MEDIASUBTYPE_UYVY, 23.2, 16, FourCC("UYVY"), 416666}, // rounded up to 24
    };
    for (const Case& c : cases) {
        VideoModeDescription d;
        // The mask names the fields that SetDescription is to take over. One mode serves all
        // cases, so each of them sets the same fields again.
        d.mask = VMD_SUBTYPE | VMD_FRAME_RECT | VMD_FRAME_RATE | VMD_ASPECT | VMD_FLAGS | VMD_PITCH;
        d.subtype = c.subtype;
        d.frameRect = RECT{0, 0, 720, 576};
        d.frameRate = c.rate;
        d.aspectRatio = 16.0 / 9.0;
        d.flags = VMD_FIXED_ASPECT;
        ASSERT_EQ(mode->SetDescription(&d), S_OK);
        AM_MEDIA_TYPE type;
        ASSERT_EQ(mode->GetMediaType(&type), S_OK);
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(type.subtype, c.subtype);
        EXPECT_EQ(info->bmiHeader.biBitCount, c.bits);
        EXPECT_EQ(info->bmiHeader.biCompression, c.compression);
        // Rows are padded to whole multiples of 4 bytes. With 9 bits, 720 pixels need 810 bytes:
        // (6480 + 31) / 8 is 813, and clearing the two low bits leaves 812. With 16 bits the row
        // is 1440 bytes and needs no padding.
        const DWORD rowBytes = ((720 * c.bits + 31) / 8) & ~3u;
        EXPECT_EQ(info->bmiHeader.biSizeImage, rowBytes * 576);
        EXPECT_EQ(type.lSampleSize, rowBytes * 576);
        EXPECT_EQ(info->AvgTimePerFrame, int64_t(c.avgTime));
        // The small amount taken off before rounding up keeps a whole rate whole: 25.0 stays 25,
        // while 29.97 becomes 30 and 23.2 becomes 24.
        const int rate = c.rate > 0 ? int(std::ceil(c.rate - 1e-6)) : 0;
        // Counts the pixels without the row padding, unlike the image size above: 25 * 16 * 576 *
        // 720 is 165,888,000.
        EXPECT_EQ(info->dwBitRate, DWORD(rate * c.bits * 576 * 720));
        EXPECT_EQ(info->dwPictAspectRatioX, 16u);
        EXPECT_EQ(info->dwPictAspectRatioY, 9u);
        // Frees the format block that info points into, so info must not be used after this.
        FreeMediaType(type);
    }
    mode->SetSubtype(kUnknownSubtype);
    AM_MEDIA_TYPE type;
    EXPECT_EQ(mode->GetMediaType(&type), E_FAIL);
    EXPECT_EQ(mode->GetMediaType(nullptr), E_POINTER);
    mode->Release();
}

TEST_F(DShowVideoModeTest, PaintedFramesGoThroughTheSourceFilterIntoTheRenderersWindow)
{
    TestPlaybackMode* mode = OpenPlayback();
    ASSERT_TRUE(mode->IsGraphConnected());
    // A graph that runs at once counts as running; without flag 1 nothing runs.
    EXPECT_EQ(mode->Run(0), E_FAIL);
    EXPECT_EQ(mode->Stop(), S_OK);
    EXPECT_EQ(mode->Run(1), S_OK);
    auto* renderer = static_cast<CVideoRenderer*>(mode->Renderer());
    // The video has to appear inside the output window, which is where the colours are read below.
    EXPECT_EQ(GetParent(renderer->VideoWindow()), parent);
    // RGB24 frames are converted to the mode's YUY2 on the way.
    IZQVideoFrame* frame = MakeRgbFrame(160, 120, 4.0 / 3.0, [](int x, int row) {
        // Red fills the upper half, green the lower left and blue the lower right, so a picture
        // that is upside down or mirrored fails the colour checks.
        return row < 60 ? RGB(200, 40, 40) : x < 80 ? RGB(40, 180, 60) : RGB(30, 60, 220);
    });
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    // Both counts are read right after PaintVideo without waiting: the frame has passed the source
    // and been drawn by the time the call returns.
    EXPECT_EQ(static_cast<CJYVideoSourceFilter*>(mode->Source())->FramesSent(), 1);
    EXPECT_EQ(renderer->SamplesDrawn(), 1);
    // 160 x 120 doubled into the 320 x 240 window.
    EXPECT_TRUE(Near(At(160, 60), RGB(200, 40, 40), 4)) << std::hex << At(160, 60);
    // Window point (80, 180) is frame pixel (40, 90), in the green part; (240, 180) is (120, 90),
    // in the blue one.
    EXPECT_TRUE(Near(At(80, 180), RGB(40, 180, 60), 4)) << std::hex << At(80, 180);
    EXPECT_TRUE(Near(At(240, 180), RGB(30, 60, 220), 4)) << std::hex << At(240, 180);
    SaveWindowScreenshot(parent, "dshow_playback_mode");

    // The graph's size event was drained by the message window.
    PumpWindowMessages();
    IMediaEventEx* events = nullptr;
    ASSERT_EQ(mode->Graph()->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)), S_OK);
    LONG code;
    LONG_PTR p1, p2;
    // With a timeout of 0 GetEvent does not wait, and E_ABORT says that the queue is empty. The
    // messages had to be pumped first for the message window to fetch the event.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    events->Release();
    frame->Release();
    mode->Release();
}

TEST_F(DShowVideoModeTest, AWideAspectIsFittedIntoTheWindowCentred)
{
    TestPlaybackMode* mode = OpenPlayback(16.0 / 9.0);
    VideoModeDescription d;
    // Only the window and its rectangle are taken from d, so the 16:9 aspect given at opening
    // remains in force.
    d.mask = VMD_WINDOW_RECT | VMD_WINDOW;
    d.window = parent;
    d.windowRect = RECT{0, 0, 400, 300};
    ASSERT_EQ(mode->SetDescription(&d), S_OK);
    IBasicVideo* video = nullptr;
    ASSERT_EQ(mode->Graph()->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)), S_OK);
    LONG left, top, width, height;
    video->GetDestinationPosition(&left, &top, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 225);
    EXPECT_EQ(left, 0);
    // At 16:9 a width of 400 gives a height of 225, and the 75 rows left over are split evenly.
    // The position is a whole number, so 37 and 38 are both accepted for 37.5.
    EXPECT_NEAR(top, 37.5, 0.5);
    video->Release();
    mode->Release();
}

TEST_F(DShowVideoModeTest, AFrameOfAnotherSizeReconnectsOnlyWhenAskedAndAFailedSendArmsAReconnect)
{
    TestPlaybackMode* mode = OpenPlayback();
    VideoFrameInfo bigger{};
    bigger.Set(MEDIASUBTYPE_RGB24, SIZE{320, 240}, 4.0 / 3.0, 0);
    // Without flag 1 a frame that does not fit is only reported and the description stays at 160
    // wide. With the flag the mode adapts itself and answers S_FALSE; S_OK means that the frame
    // already fitted.
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 0), E_FAIL);
    EXPECT_EQ(mode->Description().frameRect.right, 160);
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 1), S_FALSE);
    EXPECT_EQ(mode->Description().frameRect.right, 320);
    EXPECT_TRUE(mode->IsGraphConnected());
    // The re-cut takes the frame's aspect pair, which a square-pixel frame
    // leaves unknown: the next call takes its aspect, the one after fits.
    EXPECT_EQ(mode->Description().aspectRatio, -1.0);
    // The size fits by now, so this S_FALSE is for the aspect alone.
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 1), S_FALSE);
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 1), S_OK);

    // The source loses its connection: the send fails and arms the reconnect.
    DisconnectFilterPins(mode->Graph(), mode->Source());
    IZQVideoFrame* frame = MakeRgbFrame(320, 240, 4.0 / 3.0, [](int, int) { return RGB(250, 250, 250); });
    // The test relies only on the send failing, not on a particular error code.
    EXPECT_TRUE(FAILED(mode->PaintVideo(frame, 0)));
    EXPECT_TRUE(mode->IsReconnectRequested());
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 0), S_OK); // without flag 1 nothing happens
    // The format is the one the mode already has. The reconnect happens because the failed send
    // asked for it, and carrying it out clears the request.
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 1), S_FALSE);
    EXPECT_FALSE(mode->IsReconnectRequested());
    EXPECT_EQ(mode->SetFrameFormat(&bigger, 1), S_FALSE); // the aspect again
    EXPECT_EQ(mode->PaintVideo(frame, 0), S_OK);
    EXPECT_TRUE(Near(At(100, 100), RGB(250, 250, 250), 4));

    VideoFrameInfo wide{};
    // The size is the same and only the aspect differs, which is enough for a mismatch because the
    // mode was opened with a fixed aspect.
    wide.Set(MEDIASUBTYPE_RGB24, SIZE{320, 240}, 16.0 / 9.0, 0);
    EXPECT_EQ(mode->SetFrameFormat(&wide, 0), E_FAIL); // the fixed aspect differs
    EXPECT_EQ(mode->SetFrameFormat(&wide, 1), S_FALSE);
    EXPECT_NEAR(mode->Description().aspectRatio, 16.0 / 9.0, 1e-9);
    frame->Release();
    mode->Release();
}

TEST_F(DShowVideoModeTest, InvalidateAsksTheCallbackOnlyWhileStoppedAndWhenAsked)
{
    TestPlaybackMode* mode = OpenPlayback();
    CountingCallback callback;
    EXPECT_EQ(mode->SetCallback(0, 0, 0, 0, nullptr), E_POINTER);
    ASSERT_EQ(mode->SetCallback(0, 0, 0, 0, &callback), S_OK);
    // The steps run on one mode and repaints is a running total, so their order matters. Flag 0x20
    // uses up the single pending repaint in the second step; 0x8000 still gets one after that.
    const struct {
        uint32_t flags;
        bool playing;
        int repaints;
    } steps[] = {
        {0x1, false, 0},                                   // alone never
        {0x1 | 0x20, false, 1},                            // the pending repaint of a new mode
        {0x1 | 0x20, false, 1},                            // only once
        {0x1 | 0x8000, false, 2}, {0x1 | 0x8000, true, 2}, // nothing while playing
        {0x8000, false, 2},                                // without flag 1 nothing
    };
    for (const auto& step : steps) {
        mode->SetPlaybackStopped(step.playing ? FALSE : TRUE);
        EXPECT_EQ(mode->Invalidate(step.flags), S_OK);
        EXPECT_EQ(callback.repaints, step.repaints) << std::hex << step.flags;
    }
    // The source's request for the next frame reaches the callback too.
    IUnknown* listener = CreatePlaybackModeListener(mode);
    IZQUserInterfaceCallback* ui = nullptr;
    ASSERT_EQ(listener->QueryInterface(IID_IZQUserInterfaceCallback, reinterpret_cast<void**>(&ui)), S_OK);
    // A value of 1 asks for nothing and 0 asks for a repaint. The last step of the table left
    // playback stopped, so that request can go through.
    ui->SetMode(1, nullptr, 0);
    EXPECT_EQ(callback.repaints, 2);
    ui->SetMode(0, nullptr, 0);
    EXPECT_EQ(callback.repaints, 3);
    ui->Release();
    listener->Release();
    mode->Release();
    // The count is back at its starting value: the mode holds no reference to the callback after
    // its own end, so the callback may leave the stack.
    EXPECT_EQ(callback.references, 1);
}

TEST_F(DShowVideoModeTest, ProbingKeepsTheSubtypesThatConnectAndNeedsAFreshMode)
{
    const GUID candidates[] = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB8, MEDIASUBTYPE_UYVY, MEDIASUBTYPE_YV12};
    auto* fresh = new TestPlaybackMode;
    std::vector<GUID> working;
    ASSERT_EQ(fresh->ProbeSubtypes(candidates, std::size(candidates), &working), S_OK);
    // The size has to be certain before the elements are read, hence ASSERT. The results keep the
    // order of the candidates, with the refused one left out.
    ASSERT_EQ(working.size(), 3u); // the renderer takes no RGB8
    EXPECT_EQ(working[0], MEDIASUBTYPE_YUY2);
    EXPECT_EQ(working[1], MEDIASUBTYPE_UYVY);
    EXPECT_EQ(working[2], MEDIASUBTYPE_YV12);
    fresh->Release();

    TestPlaybackMode* made = OpenPlayback();
    // Emptied first, so that the check below shows that the refused probe added nothing.
    working.clear();
    // This mode is already created and connected, and probing is refused for it although the same
    // candidates worked on a fresh one.
    EXPECT_EQ(made->ProbeSubtypes(candidates, std::size(candidates), &working), E_FAIL);
    EXPECT_TRUE(working.empty());
    EXPECT_EQ(made->ProbeSubtypes(nullptr, 0, &working), E_POINTER);
    made->Release();
}

} // namespace
