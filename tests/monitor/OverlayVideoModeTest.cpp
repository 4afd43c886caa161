// The overlay mode (4) on the program's filter layer: its answers, the
// playback graph (source, mixer, renderer) painting frames into the
// window, and capture preview from the simulated capture device through
// the connector, or straight into the mixer with the overlay subtype.
#include "monitor/CaptureBuilderWrappers.h"
#include "monitor/OverlayVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "tests/monitor/ModeWindowFixture.h"
#include "tests/monitor/VideoModeFrames.h"

#include "core/Logger.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/Vmr9Connector.h"
#include "platform/dshow/VideoRenderer.h"

#include <fstream>
#include <sstream>

namespace {

// Runs the overlay mode on real filter graphs and reads the result back from the window's pixels.
// For playback the fixture creates and connects a mode at once, and the tests paint frames into
// it. For capture it puts a simulated device and the mode into one graph and renders the preview,
// but leaves the final connection to the test, so the state before it can be checked. Modes,
// graphs, sources and frames are reference counted, and each test releases what it was given. The
// last test follows the same steps through the log.
class OverlayVideoModeTest : public ModeWindowFixture {
protected:
    // Hands back a connected mode with a reference that the caller must release.
    CZqDShowOverlayVideoMode* OpenPlayback()
    {
        auto* mode = new CZqDShowOverlayVideoMode;
        const VideoModeDescription d = OutputDescription(mode->InitDescription(), window);
        EXPECT_EQ(mode->Create(&d, nullptr, nullptr), S_OK);
        EXPECT_EQ(mode->Connect(1), S_OK);
        return mode;
    }
    // A capture mode in a new graph with the simulated device, its preview
    // rendered into the mode through the wrapped builder.
    CZqDShowOverlayVideoMode* OpenCapture(const GUID& subtype, IGraphBuilder** graph, CSimulatedCaptureSource** source)
    {
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(graph)),
                  S_OK);
        *source = new CSimulatedCaptureSource;
        (*source)->SetFormat(160, 120, 50);
        (*graph)->AddFilter(*source, "Simulated Capture");
        auto* mode = new CZqDShowOverlayVideoMode;
        VideoModeGraphInfo info{0, VMG_GRAPH, *graph};
        // The mode must get the graph before it is created, because filters can be connected only
        // within one graph and the device is already in this one.
        mode->SetGraph(&info);
        VideoModeDescription d = OutputDescription(mode->InitDescription(), window);
        d.graphKind = VIDEO_GRAPH_CAPTURE;
        d.usage = VIDEO_USAGE_CAPTURE;
        // The subtype decides the path: YUY2 brings in the connector, while the overlay subtype
        // leads straight to the mixer.
        d.subtype = subtype;
        EXPECT_EQ(mode->Create(&d, nullptr, nullptr), S_OK);
        IZqCaptureGraphBuilder* builder = nullptr;
        EXPECT_EQ(CreateCaptureGraphBuilder2(&builder, nullptr), S_OK);
        EXPECT_EQ(builder->SetFiltergraph(*graph), S_OK);
        EXPECT_EQ(
            builder->RenderStreamToVideoMode(&PIN_CATEGORY_PREVIEW, *source, nullptr, static_cast<IZqVideoMode*>(mode)),
            S_OK);
        // The builder only makes the connections; they belong to the graph and stay when it is
        // gone.
        builder->Release();
        return mode;
    }
};

TEST_F(OverlayVideoModeTest, AnswersItsCapabilitiesSubtypesAndItsOneDeinterlaceMode)
{
    // The mode is not created or connected here: these answers need neither a window nor a graph.
    auto* mode = new CZqDShowOverlayVideoMode;
    VideoModeInfo info;
    info.request = VMI_CAPABILITIES | VMI_SUBTYPES;
    ASSERT_EQ(mode->GetInfo(&info), S_OK);
    EXPECT_EQ(info.capabilities, 0x6Fu);
    ASSERT_EQ(info.count, 2u); // the mixer takes both candidates
    GUID subtypes[2]{};
    info.buffer = subtypes;
    // The struct is used again, so the count of 2 from the first call now tells how many entries
    // the buffer holds.
    info.request = VMI_SUBTYPES;
    ASSERT_EQ(mode->GetInfo(&info), S_OK);
    EXPECT_EQ(subtypes[0], MEDIASUBTYPE_RGB24);
    EXPECT_EQ(subtypes[1], MEDIASUBTYPE_YUY2);

    // Deinterlace modes: a count of 2 copies nothing and leaves the result.
    const struct {
        uint32_t request;
        HRESULT result;
    } wrongCounts[] = {{VMI_DEINTERLACE_MODES, E_FAIL}, {VMI_DEINTERLACE_MODES | VMI_CAPABILITIES, S_OK}};
    for (const auto& c : wrongCounts) {
        GUID modes[2]{};
        VideoModeInfo asked;
        asked.request = c.request;
        asked.buffer = modes;
        asked.count = 2;
        // Asked alone, the request fails. Together with the capabilities it succeeds, as that part
        // could be answered, so a caller cannot tell from the result that no modes were copied.
        EXPECT_EQ(mode->GetInfo(&asked), c.result);
        EXPECT_EQ(modes[0], GUID_NULL);
    }
    GUID standard{};
    VideoModeInfo one;
    one.request = VMI_DEINTERLACE_MODES;
    ASSERT_EQ(mode->GetInfo(&one), S_OK);
    EXPECT_EQ(one.count, 1u);
    // The count of 1 from the call before is the one size that is accepted for the copy.
    one.buffer = &standard;
    ASSERT_EQ(mode->GetInfo(&one), S_OK);
    EXPECT_EQ(standard, DEINTERLACE_MODE_STANDARD);
    // A struct of the wrong size is refused as a whole, before any request in it counts.
    one.cbSize = 19;
    EXPECT_EQ(mode->GetInfo(&one), E_UNEXPECTED);
    EXPECT_EQ(mode->GetInfo(nullptr), E_POINTER);

    char name[64] = "x";
    EXPECT_EQ(mode->GetDeinterlaceModeName(DEINTERLACE_MODE_STANDARD, name, sizeof name), S_OK);
    EXPECT_STREQ(name, "De-interlacing standard");
    // The size includes the terminator: 1 leaves room for an empty string only, and 11 for ten
    // characters. A shortened name still counts as success.
    EXPECT_EQ(mode->GetDeinterlaceModeName(DEINTERLACE_MODE_STANDARD, name, 1), S_OK);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(mode->GetDeinterlaceModeName(DEINTERLACE_MODE_STANDARD, name, 11), S_OK);
    EXPECT_STREQ(name, "De-interla");
    EXPECT_EQ(mode->GetDeinterlaceModeName(MEDIASUBTYPE_YUY2, name, sizeof name), E_FAIL);
    EXPECT_EQ(mode->GetDeinterlaceModeName(DEINTERLACE_MODE_STANDARD, nullptr, 8), E_POINTER);
    mode->Release();
}

TEST_F(OverlayVideoModeTest, PlaybackFramesGoThroughTheMixerIntoTheWindow)
{
    CZqDShowOverlayVideoMode* mode = OpenPlayback();
    ASSERT_TRUE(mode->IsGraphConnected());
    // The source, the mixer and the renderer the graph added for the mixer's output.
    ASSERT_NE(mode->Renderer(), nullptr);
    CLSID clsid{};
    ASSERT_EQ(mode->Renderer()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_VideoRenderer);
    EXPECT_TRUE(AreFiltersConnected(mode->Source(), mode->OverlayMixer()));
    EXPECT_EQ(mode->Connector(), nullptr);
    IUnknown* input = nullptr;
    EXPECT_EQ(mode->GetInputFilter(&input), E_FAIL); // no connector in playback

    // The three fields are a red upper half and a green and a blue lower quarter, so a picture
    // that is upside down or mirrored puts a wrong colour at a test point. The frame is doubled in
    // the window: point (80, 180) shows frame pixel (40, 90), which is green.
    IZQVideoFrame* frame = MakeRgbFrame(160, 120, 4.0 / 3.0, [](int x, int row) {
        return row < 60 ? RGB(200, 40, 40) : x < 80 ? RGB(40, 180, 60) : RGB(30, 60, 220);
    });
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    // The counters belong to the concrete filters, not to their interfaces, hence the casts; one
    // painted frame must pass each filter exactly once.
    auto* mixer = static_cast<COverlayMixer*>(mode->OverlayMixer());
    EXPECT_EQ(mixer->SamplesPassed(), 1);
    EXPECT_EQ(static_cast<CVideoRenderer*>(mode->Renderer())->SamplesDrawn(), 1);
    EXPECT_TRUE(Near(At(window, 160, 60), RGB(200, 40, 40))) << std::hex << At(window, 160, 60);
    EXPECT_TRUE(Near(At(window, 80, 180), RGB(40, 180, 60))) << std::hex << At(window, 80, 180);
    EXPECT_TRUE(Near(At(window, 240, 180), RGB(30, 60, 220))) << std::hex << At(window, 240, 180);
    SaveWindowScreenshot(window, "overlay_playback_mode");

    // Everything leaves the graph on the last release.
    IGraphBuilder* graph = mode->Graph();
    // This extra reference keeps the graph alive after the mode is gone, so that it can be asked
    // what is left in it.
    graph->AddRef();
    frame->Release();
    mode->Release();
    IBaseFilter* left = nullptr;
    // S_FALSE for index 0 means that the graph has no filter at all.
    EXPECT_EQ(graph->GetFilter(0, &left), S_FALSE);
    graph->Release();
}

TEST_F(OverlayVideoModeTest, TheSourcesFrameRequestsReachThePlaybackCallback)
{
    struct Callback final : IZqPlaybackVideoModeCallback {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        // The callback is a local object, so the counts are fixed numbers and no release deletes
        // it. It is declared before the mode is opened and is still there when the mode is
        // released.
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT RequestRepaint(IZqVideoMode*) override
        {
            ++repaints;
            return S_OK;
        }
        HRESULT Detach() override { return S_OK; }
        int repaints = 0;
    } callback;
    CZqDShowOverlayVideoMode* mode = OpenPlayback();
    ASSERT_EQ(mode->SetCallback(0, 0, 0, 0, &callback), S_OK);
    // The source asks for a frame each time the graph starts to run.
    EXPECT_EQ(mode->Stop(), S_OK);
    EXPECT_EQ(mode->Run(1), S_OK);
    // Requests made while the mode was being opened came before the callback was set, so just the
    // one from this restart is counted.
    EXPECT_EQ(callback.repaints, 1);
    mode->Release();
}

TEST_F(OverlayVideoModeTest, CapturePreviewComesThroughTheConnectorAndTheFrameCounterRises)
{
    IGraphBuilder* graph = nullptr;
    CSimulatedCaptureSource* source = nullptr;
    CZqDShowOverlayVideoMode* mode = OpenCapture(MEDIASUBTYPE_YUY2, &graph, &source);
    ASSERT_NE(mode->Connector(), nullptr);
    IUnknown* input = nullptr;
    ASSERT_EQ(mode->GetInputFilter(&input), S_OK);
    EXPECT_EQ(input, static_cast<IUnknown*>(mode->Connector()));
    // The filter is handed out with a reference of its own, which has to be given back.
    input->Release();
    EXPECT_TRUE(AreFiltersConnected(source, mode->Connector()));
    // The builder has joined the device to the connector, but the way on to the window is made
    // only by Connect.
    EXPECT_FALSE(mode->IsGraphConnected());
    ASSERT_EQ(mode->Connect(1), S_OK);
    ASSERT_TRUE(mode->IsGraphConnected());
    // The addresses are compared, not the values: the connector works on the layout inside the
    // mode's description and sees later changes to it.
    EXPECT_EQ(static_cast<CVmr9Connector*>(mode->Connector())->Layout(), &mode->Description().pitch);

    // The device runs with the graph: the counter the window shows rises.
    auto shownNumber = [&] {
        // The number is read from the window's pixels, so it rises only if frames arrive on the
        // screen. The pixel buffer is a temporary that lives until the call has returned.
        return CSimulatedCaptureSource::ReadFrameNumber(WindowRgb24(window, 320, 240).data(), 320, 240, 320 * 3);
    };
    ASSERT_TRUE(WaitFor([&] { return source->FramesDelivered() >= 3; }));
    const uint32_t first = shownNumber();
    // The count starts from whatever number is shown now, since frames keep arriving between the
    // two reads.
    ASSERT_TRUE(WaitFor([&] { return shownNumber() >= first + 3; })) << first << " " << shownNumber();
    // The colour bars above the counter: yellow in the second eighth.
    EXPECT_TRUE(Near(At(window, 60, 40), RGB(191, 191, 0), 8)) << std::hex << At(window, 60, 40);
    SaveWindowScreenshot(window, "overlay_capture_mode");
    mode->Stop();
    EXPECT_TRUE(source->FramesDelivered() > 0);

    mode->Release();
    source->Release();
    graph->Release();
}

TEST_F(OverlayVideoModeTest, TheOverlaySubtypeJoinsOnlyMixerAndRenderer)
{
    IGraphBuilder* graph = nullptr;
    CSimulatedCaptureSource* source = nullptr;
    CZqDShowOverlayVideoMode* mode = OpenCapture(MEDIASUBTYPE_Overlay, &graph, &source);
    EXPECT_EQ(mode->Connector(), nullptr);
    IUnknown* input = nullptr;
    ASSERT_EQ(mode->GetInputFilter(&input), S_OK);
    EXPECT_EQ(input, static_cast<IUnknown*>(mode->OverlayMixer()));
    input->Release();
    EXPECT_TRUE(AreFiltersConnected(source, mode->OverlayMixer())); // the stream went straight in
    // The 0 connects the mixer and the renderer without starting the graph, which is why the
    // device is refused with a wrong state below.
    ASSERT_EQ(mode->Connect(0), S_OK);
    EXPECT_TRUE(AreFiltersConnected(mode->OverlayMixer(), mode->Renderer()));
    ASSERT_EQ(source->DeliverFrame(), VFW_E_WRONG_STATE); // stopped: nothing drawn yet
    mode->Release();
    source->Release();
    graph->Release();
}

TEST_F(OverlayVideoModeTest, AForeignDeinterlaceModeChangesNothingAndAnAspectChangeReconnects)
{
    CZqDShowOverlayVideoMode* mode = OpenPlayback();
    // This is a copy, so it still holds the old values after the calls below.
    const VideoModeDescription before = mode->Description();
    VideoModeDescription d;
    // The mask names the fields that count; the others in the struct are ignored.
    d.mask = VMD_DEINTERLACE_MODE;
    d.deinterlaceMode = MEDIASUBTYPE_YUY2;
    EXPECT_EQ(mode->ApplyDescription(&d), S_OK);
    // An unknown mode is passed over without an error, so the description has to be compared to
    // see that nothing was taken.
    EXPECT_EQ(mode->Description().deinterlaceMode, before.deinterlaceMode);
    EXPECT_EQ(mode->Description().interlaceFlags, before.interlaceFlags);

    // The null mode is taken with the flags of no deinterlacing, which the caller's description gets too.
    d.deinterlaceMode = DEINTERLACE_MODE_STANDARD;
    // The standard mode is set first so that the step to the null mode is a real change. The 133
    // passed with that step must not survive, in the mode or in the caller's struct.
    ASSERT_EQ(mode->SetDescription(&d), S_OK);
    d.mask = VMD_DEINTERLACE_MODE | VMD_INTERLACE_FLAGS;
    d.deinterlaceMode = GUID_NULL;
    d.interlaceFlags = 133;
    ASSERT_EQ(mode->ApplyDescription(&d), S_OK);
    EXPECT_EQ(mode->Description().deinterlaceMode, GUID_NULL);
    EXPECT_EQ(mode->Description().interlaceFlags, VMD_NO_DEINTERLACING);
    EXPECT_EQ(d.interlaceFlags, VMD_NO_DEINTERLACING);

    // A new frame size reconnects the graph in the new format.
    VideoModeDescription size;
    size.mask = VMD_FRAME_RECT | VMD_SOURCE_RECT;
    size.frameRect = size.sourceRect = RECT{0, 0, 80, 60};
    ASSERT_EQ(mode->SetDescription(&size), S_OK);
    ASSERT_TRUE(mode->IsGraphConnected());
    LONG width = 0, height = 0;
    IBasicVideo* video = nullptr;
    ASSERT_EQ(mode->Graph()->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)), S_OK);
    // The size is asked of the graph's video interface, not of the description, so it proves that
    // the filters were connected again and not just that the numbers were stored.
    EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    video->Release();
    IZQVideoFrame* frame = MakeRgbFrame(80, 60, 4.0 / 3.0, [](int, int) { return RGB(220, 220, 40); });
    EXPECT_EQ(mode->PaintVideo(frame, 0), S_OK);
    EXPECT_TRUE(Near(At(window, 160, 120), RGB(220, 220, 40))) << std::hex << At(window, 160, 120);
    frame->Release();
    mode->Release();
}

TEST_F(OverlayVideoModeTest, EachGraphStepWritesItsSuccessOrFailureLine)
{
    tev::test::TempDir dir;
    const std::string path = dir / "modes.log";
    CLogger& logger = GetGlobalLogger();
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    // The logger is shared by the whole process, so its level is kept here and put back at the
    // end.
    const int threshold = logger.GetLevel();
    logger.SetLevel(1); // the channel's level
    CZqDShowOverlayVideoMode* good = OpenPlayback();
    auto* bad = new CZqDShowOverlayVideoMode;
    VideoModeDescription d = OutputDescription(bad->InitDescription(), window);
    d.subtype = GUID{0x12345678, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}; // no media type for it
    ASSERT_EQ(bad->Create(&d, nullptr, nullptr), S_OK);
    // Creating the mode accepts the unknown subtype; the failure comes only when the graph is
    // connected, and that step writes the line looked for below.
    EXPECT_EQ(bad->Connect(1), E_FAIL);
    std::string text;
    // The file is opened afresh on each try until E_FAIL's code stands in it. The good mode was
    // connected earlier, so its success lines are expected in the same text.
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
        return text.find("errorcode: 0x80004005") != std::string::npos;
    }));
    EXPECT_NE(text.find("ZqVideoMode: success at file: "), std::string::npos);
    EXPECT_NE(text.find("MixerVideoModeBase.cpp, line: "), std::string::npos);
    EXPECT_NE(text.find("successcode: 0x0"), std::string::npos);
    EXPECT_NE(text.find("ZqVideoMode: Failed at file: "), std::string::npos);
    logger.SetLevel(threshold);
    logger.SetLogFile("");
    bad->Release();
    good->Release();
}

} // namespace
