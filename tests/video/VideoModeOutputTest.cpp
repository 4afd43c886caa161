// Drawing an arrangement through a video mode: the output context taken from
// the active mode, the calls an output device with regions sees, a device
// that draws the crop frame itself, a mode that scales frames itself, and the
// device context taking over when the mode cannot paint.
#include "VideoTestReader.h"

#include "platform/user/Compositor.h"
#include "platform/user/Window.h"
#include "video/ObjectGeometry.h"
#include "video/VfxPluginInterfaces.h"
#include "video/VideoListEntry.h"
#include "video/VideoModeInterfaces.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A video mode that records every call the drawing makes. Which further
// interfaces it offers, and how the device and the painting answer, are
// set by the test.
class RecordingVideoMode final : public IZqVideoMode,
                                 public IZqPlaybackVideoMode,
                                 public IZqVideoModeOutputDevice,
                                 public IZQVFXDevice,
                                 public IZqHardwareMixer {
public:
    // An arbitrary number for most purposes: a test either uses it as a marker to find again in
    // the output context or sets VIDEO_MODE_OUTPUT_DEVICE to select the path with regions and
    // device calls.
    int32_t modeId = 0;
    HWND window = nullptr;
    // The same size as the arrangement built in SetUp, so by default fitting the picture to the
    // window changes nothing. Tests about fitting set a larger rectangle.
    RECT windowRect{0, 0, 64, 36};
    // A flag that is off makes QueryInterface refuse that interface, so a test picks the open
    // drawing paths here, before it draws. By default only the format interface is offered.
    bool offersFormat = true, offersRegions = false, offersDevice = false, offersMixer = false;
    bool deviceAnswers = true, paints = true;
    uint32_t capabilities = 0;
    std::vector<std::string> calls;
    // Gets one entry per PaintVideo call, also for those answered with E_FAIL, and is not emptied
    // between two draws of the same test.
    std::vector<SIZE> paintedSizes;
    std::vector<int32_t> margins; // what the crop-frame record carried

    // Every interface is a separate base with its own pointer, so each branch casts to the exact
    // one before it is stored as void*. IUnknown is answered with the IZqVideoMode base each time,
    // because COM expects one identity pointer per object.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IZqVideoMode)
            *out = static_cast<IZqVideoMode*>(this);
        else if (iid == IID_IZqPlaybackVideoMode && offersFormat)
            *out = static_cast<IZqPlaybackVideoMode*>(this);
        else if (iid == IID_IZqVideoModeOutputDevice && offersRegions)
            *out = static_cast<IZqVideoModeOutputDevice*>(this);
        else if (iid == IID_IZQVFXDevice && offersDevice)
            *out = static_cast<IZQVFXDevice*>(this);
        else if (iid == IID_IZqHardwareMixer && offersMixer)
            *out = static_cast<IZqHardwareMixer*>(this);
        // Reached for an unknown id and equally for a known one whose flag is off; the caller
        // cannot tell the two apart.
        if (!*out)
            return E_NOINTERFACE;
        ++references;
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    // Only counts and never deletes: the mode is a plain member of the fixture and lives as long
    // as the fixture does.
    ULONG Release() override { return --references; }
    // This first reference stands for the fixture itself. TearDown expects the count to be back at
    // 1, so each AddRef and each successful QueryInterface needs its Release.
    int references = 1;

    // the mode
    HRESULT Create(const VideoModeDescription*, void*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Destroy(uint32_t) override { return S_OK; }
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo* info) override
    {
        // The tests steer the scaling decision through this one field; the rest of the record
        // stays as the caller passed it.
        info->capabilities = capabilities;
        return S_OK;
    }
    HRESULT GetDescription(VideoModeDescription* d) override
    {
        // The caller has to set cbSize first. After that only the fields whose bits are in mask
        // are written, and the others keep their content.
        if (d->cbSize != sizeof(VideoModeDescription))
            return E_UNEXPECTED;
        if (d->mask & VMD_WINDOW)
            d->window = window;
        if (d->mask & VMD_WINDOW_RECT)
            d->windowRect = windowRect;
        if (d->mask & VMD_MODE_ID)
            d->modeId = modeId;
        return S_OK;
    }
    HRESULT SetDescription(const VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT GetDeinterlaceModeName(const GUID&, char*, uint32_t) override { return E_NOTIMPL; }
    // the format interface
    HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t) override
    {
        // Recorded before the answer is chosen, so a test can still see that the mode was asked to
        // paint when paints is false.
        calls.push_back("paint");
        paintedSizes.push_back(frame->GetFrameSize());
        return paints ? S_OK : E_FAIL;
    }
    HRESULT GetFrameFormat(VideoFrameInfo*) override { return E_NOTIMPL; }
    HRESULT SetFrameFormat(const VideoFrameInfo* info, uint32_t flags) override
    {
        // A 64 x 36 frame set with flags 1 is recorded as "format 64x36 1".
        calls.push_back("format " + std::to_string(info->width) + "x" + std::to_string(info->height) + " " +
                        std::to_string(flags));
        return S_OK;
    }
    HRESULT SetPlaybackStopped(BOOL) override { return S_OK; }
    // the regions
    HRESULT DoDeviceAction(DeviceActionRecord* record, uint32_t action) override
    {
        // The left edge is enough to tell side by side regions apart: action 4 on a region that
        // starts at x = 32 gives "action 4 at 32".
        calls.push_back("action " + std::to_string(action) + " at " + std::to_string(record->windowRect.left));
        return S_OK;
    }
    HRESULT Unused4() override { return E_NOTIMPL; }
    // the device
    HRESULT Begin(GUID target, uint32_t, GUID, uint32_t, uint32_t) override
    {
        // Any other target is logged as "begin?", which makes a comparison with an expected list
        // fail instead of hiding the difference.
        calls.push_back(target == VFX_TARGET_SINGLE ? "begin" : "begin?");
        return S_OK;
    }
    HRESULT End(GUID, uint32_t) override
    {
        calls.push_back("end");
        return S_OK;
    }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT SetValue(GUID, GUID, GUID, uint32_t, uint32_t, int64_t) override { return E_NOTIMPL; }
    HRESULT Parameter(GUID target, GUID, GUID, uint32_t mode, uint32_t, void* record) override
    {
        // This has to be decided before the record is touched: a query is answered without reading
        // it, while any other call is taken to carry a GpuParameterRecord with 32-bit integers.
        if (target == VIDEO_MODE_DEVICE_QUERY && mode == 10) {
            calls.push_back("query");
            return deviceAnswers ? S_OK : E_FAIL;
        }
        const auto* r = static_cast<const GpuParameterRecord*>(record);
        calls.push_back("parameter " + std::to_string(r->kind) + "/" + std::to_string(r->subKind));
        const auto* values = static_cast<const int32_t*>(r->data);
        // dataSize is in bytes, so a record of 16 bytes yields four values. The assignment
        // replaces earlier values, so margins shows the last record only.
        margins.assign(values, values + r->dataSize / 4);
        return S_OK;
    }
    HRESULT SubmitFrame(GUID, uint32_t, GUID, IZQVideoFrame* frame) override
    {
        calls.push_back(frame ? "submit" : "submit none");
        return S_OK;
    }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT SetAllocator(GUID, IZQVideoAllocator*, uint32_t) override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT FetchResult(GUID, uint32_t, IZQVideoFrame**) override { return E_NOTIMPL; }
    // the hardware mixer
    HRESULT Present(uint32_t, int32_t a, int32_t b, uint32_t) override
    {
        calls.push_back("present " + std::to_string(a) + " " + std::to_string(b));
        return S_OK;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    // Reports ready at once and leaves no entry in calls, so asking for readiness does not disturb
    // the expected call lists.
    HRESULT GetReady(uint32_t, uint32_t* ready) override
    {
        *ready = 1;
        return S_OK;
    }
};

// A 64 x 36 arrangement of one red clip, shown by the active video mode.
class VideoModeOutputTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The lambda below captures nothing, so it reaches the mode of the running fixture through
        // this static pointer, which must be set before anything is drawn.
        s_mode = &mode;
        GetMonitorServices().GetActiveVideoMode = [] {
            // The reference goes to the caller together with the pointer. Whoever takes the mode
            // from this hook has to release it, or the count in TearDown is off.
            s_mode->AddRef();
            return static_cast<IZqVideoMode*>(s_mode);
        };
        b = std::make_unique<ArrangementBuilder>(1);
        b->vip->pi_Res[0] = 64;
        b->vip->pi_Res[1] = 36;
        b->vip->pi_AspectRatio = 16.0 / 9;
        clip = b->Add(0, 0, 5000, MF_VIDEO);
        clip->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        // The reader finds its pattern by the object's address and delivers no frame for an object
        // without an entry. In 0x00BBGGRR order this value is pure red, the RGB(255, 0, 0) looked
        // for on the screen.
        reader[clip].color = 0x0000FF;
    }
    void TearDown() override
    {
        // The hooks are global and outlast the fixture, so they are all cleared, including some
        // that no test here sets. A hook left behind would reach into a mode that has been
        // destroyed.
        GetDiscServices().IsDiscMakerVisible = nullptr;
        GetDiscServices().GetDiscMakerPreview = nullptr;
        GetMonitorServices().GetPlayerWindow = nullptr;
        GetTitleServices().GetStylePreviewWindow = nullptr;
        GetMonitorServices().GetVideoMonitorWindow = nullptr;
        GetTvRecorderServices().IsRecorderMode = nullptr;
        GetViewServices().GetPlayCursorPos = nullptr;
        GetAudioEngineServices().IsPlaying = nullptr;
        GetMonitorServices().GetVideoOutputCaps = nullptr;
        GetMonitorServices().GetDisplayArea = nullptr;
        GetMonitorServices().GetActiveVideoMode = nullptr;
        GetMonitorServices().GetVideoModeName = nullptr;
        // Takes back the frame cache limit that one of the tests raises, as this setting is global
        // too.
        GetVideoOutputSettings() = {};
        GetVideoEngineSettings().antiCroppingShowFrame = 0;
        b.reset();
        EXPECT_EQ(mode.references, 1); // every context gave its reference back
        ModelFixture::TearDown();
    }

    RecordingVideoMode mode;
    VideoTestReader reader;
    std::unique_ptr<ArrangementBuilder> b;
    PlayListEntry* clip = nullptr;
    // Keeps its value after a test, but the hook that reads it is gone by then and the next SetUp
    // points it at the new fixture's mode.
    static inline RecordingVideoMode* s_mode = nullptr;
};

TEST_F(VideoModeOutputTest, TheContextComesFromTheActiveModeUnlessTheDiscMakersPreviewHasNone)
{
    mode.modeId = 3;
    // The origin is off zero on purpose: right is 325 while the width is 320, so a context that
    // stored the size instead of the edges would fail the check.
    mode.windowRect = RECT{5, 6, 325, 186};
    VideoOutputDevice* context = CreateVideoOutputDevicePtr(b->vip);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->kind, VOD_KIND_MONITOR);
    EXPECT_EQ(context->videoMode, &mode);
    EXPECT_EQ(context->outputType, 3);
    EXPECT_EQ(context->rect.right, 325);
    // Has to happen before the test ends, as the context holds a reference to the mode.
    ReleaseVideoOutputDevice(context);
    // Without an owner the disc maker's preview takes the picture.
    GetMonitorServices().GetActiveVideoMode = nullptr;
    GetDiscServices().IsDiscMakerVisible = [] { return true; };
    // The preview reports success with a null device context. The context is still expected, of
    // the preview's kind and without a mode.
    GetDiscServices().GetDiscMakerPreview = [](HDC* dc, RECT* rect) {
        *dc = nullptr;
        *rect = RECT{0, 0, 100, 50};
        return true;
    };
    context = CreateVideoOutputDevicePtr(b->vip);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->kind, VOD_KIND_DISC_PREVIEW);
    EXPECT_EQ(context->videoMode, nullptr);
    ReleaseVideoOutputDevice(context);
}

TEST_F(VideoModeOutputTest, AnOutputDeviceGetsEachRegionAsItIsAndPresentsIt)
{
    mode.modeId = VIDEO_MODE_OUTPUT_DEVICE;
    mode.offersRegions = mode.offersDevice = mode.offersMixer = true;
    GetVideoOutputSettings().maxFrameCaches = 8; // the cache is active but does not take the project
    ASSERT_EQ(DrawVideoAtPosition(b->vip, 100, 0), S_OK);
    // Preparing asks the device, which answers, so the frame is announced
    // for the whole output; each region is then activated, submitted,
    // painted and presented.
    const std::vector<std::string> once{"action 3 at 0", "action 4 at 0", "query", "begin",
                                        "submit",        "end",           "paint", "present -1 -1"};
    // The first three calls are the preparation and the eight in once belong to the single region,
    // so "action 4 at 0" occurs twice: once for announcing and once for drawing.
    std::vector<std::string> expected{"query", "action 4 at 0", "format 64x36 1"};
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(mode.calls, expected);
    // Two regions: each is activated and painted.
    mode.calls.clear();
    VideoOutputDevice* context = CreateVideoOutputDevicePtr(b->vip);
    ASSERT_NE(context, nullptr);
    // The left and right halves of the 64 x 36 output. They differ in their left edge, which is
    // what the recorded actions show.
    context->regions = {RECT{0, 0, 32, 36}, RECT{32, 0, 64, 36}};
    ASSERT_EQ(DrawArrangementFrameOnDevice(context, b->vip, 100, 0, nullptr), S_OK);
    ReleaseVideoOutputDevice(context);
    int paints = 0, secondRegion = 0;
    for (const std::string& c : mode.calls) {
        // The comparison adds 1 for a match and 0 otherwise.
        paints += c == "paint";
        secondRegion += c == "action 4 at 32";
    }
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(secondRegion, 2); // announced and drawn
}

TEST_F(VideoModeOutputTest, ADeviceThatGivesNoAnswerDrawsTheCropFrameItselfFromTheMargins)
{
    mode.modeId = VIDEO_MODE_OUTPUT_DEVICE;
    mode.offersDevice = true;
    mode.deviceAnswers = false;
    // Twice the size of the arrangement, so the painted width tells the cases apart: 64 means
    // unfitted, 128 would mean fitted to the window.
    mode.windowRect = RECT{0, 0, 128, 72};
    GetVideoEngineSettings().antiCroppingShowFrame = 1;
    // Gives 10, 11, 12 and 13. Four different values also show that the margins arrive in their
    // order.
    for (int i = 0; i < 4; ++i)
        b->vip->pi_SafeAreaMargins[i] = 10 + i;
    ASSERT_EQ(DrawVideoAtPosition(b->vip, 100, 0), S_OK);
    const std::vector<std::string> prepare{"query", "begin", "parameter 5/19", "submit none", "end"};
    // Guards the next line, where begin() + 5 would run past the end of a shorter list. Calls
    // after these five are not compared.
    ASSERT_GE(mode.calls.size(), prepare.size());
    EXPECT_EQ(std::vector<std::string>(mode.calls.begin(), mode.calls.begin() + 5), prepare);
    EXPECT_EQ(mode.margins, (std::vector<int32_t>{10, 11, 12, 13}));
    // The frame goes out unfitted (the engine's size, not the window's).
    ASSERT_EQ(mode.paintedSizes.size(), 1u);
    EXPECT_EQ(mode.paintedSizes[0].cx, 64);
}

TEST_F(VideoModeOutputTest, AModeThatScalesItselfGetsTheFrameUnfittedAndAFailedPaintFallsToTheWindow)
{
    SetVirtualScreenSize(320, 240);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TevVideoModeOutputTest";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "TevVideoModeOutputTest", "video", WS_POPUP | WS_VISIBLE, 20, 10, 128, 72, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    mode.window = window;
    mode.windowRect = RECT{0, 0, 128, 72};
    mode.capabilities = VIDEO_MODE_CAP_SCALES;
    ASSERT_EQ(DrawVideoAtPosition(b->vip, 100, 0), S_OK);
    ASSERT_EQ(mode.paintedSizes.size(), 1u);
    EXPECT_EQ(mode.paintedSizes[0].cx, 64);
    // The point is (100, 40) inside the window, which stands at (20, 10). It lies outside 64 x 36,
    // so only a picture fitted to 128 x 72 can turn it red. The recording mode draws nothing, so
    // red here would come from the window's own path.
    EXPECT_NE(ComposeScreen().ColorAt(20 + 100, 10 + 40), RGB(255, 0, 0)); // the mode painted, not the window
    // A mode that fits nothing and fails to paint: the window's device
    // context gets the fitted picture.
    mode.capabilities = 0;
    mode.paints = false;
    ASSERT_EQ(DrawVideoAtPosition(b->vip, 100, 0), S_OK);
    // Two entries, because the list still holds the first draw and the failed paint is recorded as
    // well.
    ASSERT_EQ(mode.paintedSizes.size(), 2u);
    EXPECT_EQ(mode.paintedSizes[1].cx, 128);
    EXPECT_EQ(ComposeScreen().ColorAt(20 + 100, 10 + 40), RGB(255, 0, 0));
    DestroyWindow(window);
}

TEST_F(VideoModeOutputTest, TheDisplaySizeFollowsTheModesCapabilities)
{
    // The area is square, so the width limits a 4:3 picture: 402 / (4 / 3) = 301.5, expected as
    // 302. In multiples of 4 this becomes 400 x 300.
    GetMonitorServices().GetDisplayArea = [](VideoOutputDevice*, bool, RECT* area) {
        *area = RECT{0, 0, 402, 402};
        return true;
    };
    b->vip->pi_Res[0] = 720;
    b->vip->pi_Res[1] = 576;
    b->vip->pi_AspectRatio = 4.0 / 3;
    // Used as the divisor when the mode scales: 720 / 2 = 360 and 576 / 2 = 288, whatever the
    // display area is.
    GetVideoGeometrySettings().realtimePrecision = 2;
    const struct {
        uint32_t capabilities;
        SIZE size;
    } cases[] = {
        {0, {402, 302}},                     // fitted into the display area
        {0x40, {400, 300}},                  // and in multiples of 4
        {VIDEO_MODE_CAP_SCALES, {360, 288}}, // the mode scales: the preview divisor
        {VIDEO_MODE_CAP_SCALES | 0x40, {360, 288}},
    };
    for (const auto& c : cases) {
        mode.capabilities = c.capabilities;
        const SIZE size = GetObjectDisplaySize(b->vip);
        // The capabilities are added to the message so that a failure names its case.
        EXPECT_EQ(size.cx, c.size.cx) << c.capabilities;
        EXPECT_EQ(size.cy, c.size.cy) << c.capabilities;
    }
    // A global setting that the TearDown above does not reset, so the test puts it back itself.
    GetVideoGeometrySettings().realtimePrecision = 0;
}

} // namespace
