// Making modes for capture graphs, the recorder's picture trim and the
// device-event listener handed to the modes that take one.
#include "monitor/DShowVideoMode.h"
#include "monitor/VideoModeCreation.h"

#include "import/ProgressCallback.h"
#include "listeners/TvRecorderServices.h"
#include "tests/support/TestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The first mode is made from the graph alone and shows the defaults; the second gets a rectangle,
// rate, aspect and subtype of its own and must keep them.
TEST(VideoModeCreationTest, ACaptureModeWithoutRateOrAspectGetsTheCountrysRateAndFourThirds)
{
    IGraphBuilder* graph = nullptr;
    // The filter graph class has to be registered before CoCreateInstance can find it.
    RegisterFilterGraphClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IZqVideoMode* mode = nullptr;
    ASSERT_EQ(CreateCaptureVideoMode(&mode, graph, VIDEO_MODE_RENDERER, VIDEO_MODE_MARK_CAPTURE), S_OK);
    VideoModeDescription d;
    // GetDescription is asked through the mask, so it must be full for the checks below to mean
    // anything. The same d is used again for the second mode.
    d.mask = VMD_FULL;
    ASSERT_EQ(mode->GetDescription(&d), S_OK);
    EXPECT_EQ(d.graphKind, VIDEO_GRAPH_CAPTURE);
    EXPECT_EQ(d.usage, VIDEO_USAGE_CAPTURE);
    EXPECT_DOUBLE_EQ(d.frameRate, 25.0);
    EXPECT_DOUBLE_EQ(d.aspectRatio, 4.0 / 3.0);
    EXPECT_EQ(d.frameRect.bottom, 576);
    EXPECT_EQ(d.subtype, MEDIASUBTYPE_YUY2);
    EXPECT_TRUE(d.flags & VMD_CAPTURE_MARK);
    EXPECT_TRUE(d.flags & VMD_FIXED_ASPECT);
    mode->Release();

    const RECT small{0, 0, 352, 288};
    // 30000 / 1001 is about 29.97, which lies within the accepted rates and so replaces the
    // country's 25.
    ASSERT_EQ(CreateCaptureVideoModeEx(&mode, graph, &small, 30000.0 / 1001.0, 16.0 / 9.0, &MEDIASUBTYPE_RGB24,
                                       VIDEO_MODE_RENDERER, nullptr, 0),
              S_OK);
    ASSERT_EQ(mode->GetDescription(&d), S_OK);
    EXPECT_NEAR(d.frameRate, 29.97, 0.01);
    EXPECT_DOUBLE_EQ(d.aspectRatio, 16.0 / 9.0);
    EXPECT_EQ(d.frameRect.right, 352);
    EXPECT_EQ(d.sourceRect.bottom, 288); // not trimmed outside recorder mode
    EXPECT_FALSE(d.flags & VMD_CAPTURE_MARK);
    mode->Release();
    graph->Release();
    EXPECT_EQ(CreateCaptureVideoMode(nullptr, nullptr, VIDEO_MODE_RENDERER, 0), E_POINTER);
}

// Aspects from 0.1 to 10 and rates from 0.001 to 1000 are taken as given;
// beyond them a capture mode has four thirds and the country's rate.
TEST(VideoModeCreationTest, TheAspectAndTheRateAreTakenUpToTheirLimits)
{
    IGraphBuilder* graph = nullptr;
    RegisterFilterGraphClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    // The first pair is what is asked for, the second what the description must show. The limits
    // themselves are still accepted; 0.0999 and 10.001 fall back to 4:3, and 0.0009 and 1000.01 to
    // 25.
    struct Case {
        double aspect, rate, shownAspect, shownRate;
    } const cases[] = {
        {0.1, 0.001, 0.1, 0.001},
        {10, 1000, 10, 1000},
        {0.0999, 0.0009, 4.0 / 3.0, 25},
        {10.001, 1000.01, 4.0 / 3.0, 25},
    };
    // Aspect and rate lie inside or outside their limits together in each row, so a row does not
    // show whether one falls back without the other.
    for (const Case& c : cases) {
        IZqVideoMode* mode = nullptr;
        ASSERT_EQ(
            CreateCaptureVideoModeEx(&mode, graph, nullptr, c.rate, c.aspect, nullptr, VIDEO_MODE_RENDERER, nullptr, 0),
            S_OK);
        VideoModeDescription d;
        d.mask = VMD_FULL;
        ASSERT_EQ(mode->GetDescription(&d), S_OK);
        EXPECT_DOUBLE_EQ(d.aspectRatio, c.shownAspect) << c.aspect;
        EXPECT_DOUBLE_EQ(d.frameRate, c.shownRate) << c.rate;
        mode->Release();
    }
    graph->Release();
}

TEST(VideoModeCreationTest, TheRecorderTrimsThePictureBySetting)
{
    // Static, because the option is a function without captures and can read only what outlives
    // the call.
    static int stretch = 0;
    GetTvRecorderServices().GetRecorderOption = [] { return stretch; };
    // The same number of lines goes at top and bottom: setting 2 takes 72 each, as 576 - 72 = 504,
    // and setting 1 takes 4 each, as 576 - 4 = 572. Setting 0 and the unknown 5 leave the picture
    // whole.
    const struct {
        int setting;
        LONG top, bottom;
    } cases[] = {{2, 72, 504}, {1, 4, 572}, {0, 0, 576}, {5, 0, 576}};
    for (const auto& c : cases) {
        stretch = c.setting;
        const RECT r = AdjustRectForRecorder(RECT{0, 0, 720, 576});
        EXPECT_EQ(r.top, c.top) << c.setting;
        EXPECT_EQ(r.bottom, c.bottom) << c.setting;
    }
    // The services are shared by the whole program, so the option is taken out again. Its absence
    // also stands for being outside recorder mode.
    GetTvRecorderServices().GetRecorderOption = nullptr;
    EXPECT_EQ(AdjustRectForRecorder(RECT{0, 0, 720, 576}).top, 0) << "outside recorder mode";
}

// A mode that takes a device-event listener, as the hardware mixer may.
class ListeningMode final : public IZqVideoMode {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // The registration is a member object and not a base of the mode, so its address is handed
        // out instead of this.
        if (iid == IID_IZqListenerRegistration && taking) {
            *object = static_cast<IZqListenerRegistration*>(&m_registration);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants, since the object lives on the test's stack and must not be deleted
    // through Release.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Create(const VideoModeDescription*, void*, IUnknown*) override { return S_OK; }
    HRESULT Destroy(uint32_t) override { return S_OK; }
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo*) override { return E_NOTIMPL; }
    HRESULT GetDescription(VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT SetDescription(const VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT GetDeinterlaceModeName(const GUID&, char*, uint32_t) override { return E_NOTIMPL; }

    // Switched off, the mode refuses the registration interface like one that takes no listener.
    bool taking = true;
    // Room for the 52 leading bytes and one pointer, thus 60 bytes where a pointer has 8.
    unsigned char record[52 + sizeof(void*)] = {};

private:
    struct Registration final : IZqListenerRegistration {
        explicit Registration(ListeningMode& mode) : owner(mode) {}
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT Reserved3() override { return E_NOTIMPL; }
        HRESULT Reserved4() override { return E_NOTIMPL; }
        HRESULT Register(const void* data) override
        {
            // Copies the whole record at once, so the caller must pass at least 52 bytes plus a
            // pointer. The copy lets the test look at it after the caller's record is gone.
            std::memcpy(owner.record, data, sizeof owner.record);
            return S_OK;
        }
        ListeningMode& owner;
    } m_registration{*this};
};

TEST(VideoModeCreationTest, TheListenerGoesAtOffset52OfAnOtherwiseEmptyRecord)
{
    ListeningMode mode;
    // RegisterVideoModeListener takes the address of a mode pointer, so a stack object needs this
    // variable in front of it.
    IZqVideoMode* holder = &mode;
    ASSERT_EQ(RegisterVideoModeListener(&holder), S_OK);
    for (int i = 0; i < 52; ++i)
        ASSERT_EQ(mode.record[i], 0) << i;
    IZQUserInterfaceCallback* listener = nullptr;
    // Copied byte by byte, because offset 52 is not a multiple of 8 and a direct read could be
    // misaligned.
    std::memcpy(&listener, mode.record + 52, sizeof listener);
    ASSERT_NE(listener, nullptr);
    void* same = nullptr;
    EXPECT_EQ(listener->QueryInterface(IID_IZQUserInterfaceCallback, &same), S_OK);
    EXPECT_EQ(same, listener);
    EXPECT_EQ(listener->SetMode(1, nullptr, 0), 1); // no hardware mixer runs: nothing switches
    EXPECT_EQ(listener->OpenProgress("", 0, 0), E_NOTIMPL);

    mode.taking = false;
    // The mode is still there but no longer offers the interface; this gives the same E_FAIL as an
    // empty holder or none.
    EXPECT_EQ(RegisterVideoModeListener(&holder), E_FAIL);
    IZqVideoMode* none = nullptr;
    EXPECT_EQ(RegisterVideoModeListener(&none), E_FAIL);
    EXPECT_EQ(RegisterVideoModeListener(nullptr), E_FAIL);
}

} // namespace

namespace {
// The frames of a mode are cut to that mode's own needs, not to those of
// whichever mode runs: the mixers take sizes of multiples of 4, the
// compatibility mode any size.
TEST(VideoModeCreationTest, APlaybackDescriptionTakesTheFrameSizeTheDescribedModeNeeds)
{
    ProjektInfo movie{};
    movie.pi_Kind = PROJEKT_KIND_VIP;
    // Neither number is a multiple of 4: 722 goes down to 720 and 578 to 576 for the mixers, while
    // the compatibility mode keeps both.
    movie.pi_Res[0] = 722;
    movie.pi_Res[1] = 578;
    movie.pi_AspectRatio = 4.0 / 3.0;
    const struct {
        int32_t modeId;
        LONG width, height;
    } cases[] = {{VIDEO_MODE_OVERLAY, 720, 576}, {VIDEO_MODE_VMR9, 720, 576}, {VIDEO_MODE_VFW, 722, 578}};
    for (const auto& c : cases) {
        VideoModeDescription d;
        // Neither a window nor a rectangle is passed, so the size has to come from the movie.
        ASSERT_EQ(FillVideoModeDescription(&d, nullptr, nullptr, c.modeId, &movie, 0, VIDEO_USAGE_PLAYBACK), S_OK);
        EXPECT_EQ(d.frameRect.right, c.width) << GetVideoModeName(c.modeId);
        EXPECT_EQ(d.frameRect.bottom, c.height) << GetVideoModeName(c.modeId);
        EXPECT_EQ(d.sourceRect.right, c.width) << GetVideoModeName(c.modeId);
    }
}
} // namespace
