// The mixing-renderer mode (3): its query description and tables, the
// deinterlace modes it lists and names (each name asked of the renderer
// once), a renderer that offers none, and frames shown in the window.
#include "monitor/CaptureBuilderWrappers.h"
#include "monitor/OverlayVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/Vmr9VideoMode.h"
#include "tests/monitor/ModeWindowFixture.h"
#include "tests/monitor/VideoModeFrames.h"

#include "audio/TvCaptureServices.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/SimulatedCaptureSource.h"

#include <atomic>
#include <thread>

namespace {

// Runs the mode against a renderer class registered in the test's own process, so that each
// renderer made can be counted and its state read back. The lists of subtypes and deinterlace
// modes and the cached mode names belong to the process, not to one mode object: what one test
// fills, a later one in the same run finds. The tests therefore compare counts before and after,
// or skip when a list is filled. A mode goes through InitDescription, Create and Connect before it
// shows frames, while its lists can be asked for without these steps.
std::atomic<int> g_renderersMade{0};
// The hook set in the table test is a lambda without captures, so the loop hands it the country
// answer through this variable.
bool g_ntsc = false;

class Vmr9VideoModeTest : public ModeWindowFixture {
protected:
    void SetUp() override
    {
        ModeWindowFixture::SetUp();
        // Counts the renderers the mode makes.
        CoRegisterInProcessClass(CLSID_VideoMixingRenderer9, [](REFIID iid, void** object) -> HRESULT {
            // Counted before the interface is asked for, so a refused interface counts too. The
            // counter is not reset between tests; compare it with an earlier reading.
            ++g_renderersMade;
            // The new object carries its creator's reference and QueryInterface adds the caller's.
            // Releasing the first leaves the caller as sole owner, or destroys the object when the
            // interface was refused.
            auto* made = new CVideoMixingRenderer9;
            const HRESULT hr = made->QueryInterface(iid, object);
            made->Release();
            return hr;
        });
    }
    // Returns the mode even if Create or Connect failed, because EXPECT does not stop the test;
    // callers check IsGraphConnected themselves. The caller owns the reference and has to release
    // it.
    CZqDShowVMR9VideoMode* Open(const GUID& subtype)
    {
        auto* mode = new CZqDShowVMR9VideoMode;
        VideoModeDescription d = OutputDescription(mode->InitDescription(), window);
        d.subtype = subtype;
        EXPECT_EQ(mode->Create(&d, nullptr, nullptr), S_OK);
        EXPECT_EQ(mode->Connect(1), S_OK);
        return mode;
    }
    // Asks twice: first without a buffer to learn the count, then with a buffer of that size. A
    // failed first call gives an empty list, which callers cannot tell from a renderer that has
    // nothing to list.
    static std::vector<GUID> Listed(IZqVideoMode* mode, uint32_t request)
    {
        VideoModeInfo info;
        info.request = request;
        if (FAILED(mode->GetInfo(&info)))
            return {};
        std::vector<GUID> list(info.count);
        info.buffer = list.data();
        EXPECT_EQ(mode->GetInfo(&info), S_OK);
        return list;
    }
};

TEST(Vmr9VideoModeTables, TheQueryDescriptionTheSampleFormatsAndTheTechnologyNames)
{
    struct {
        bool ntsc;
        GUID subtype;
        DWORD height, fourCC, input, output;
    } descs[] = {
        {false, MEDIASUBTYPE_YUY2, 576, MEDIASUBTYPE_YUY2.Data1, 400000, 200000},
        {true, MEDIASUBTYPE_RGB24, 480, 0, 333333, 166666},
    };
    for (const auto& c : descs) {
        g_ntsc = c.ntsc;
        GetTvCaptureServices().IsNTSCCountry = [] { return g_ntsc; };
        VideoModeDescription d;
        d.subtype = c.subtype;
        VMR9VideoDesc desc{};
        ASSERT_EQ(FillVmr9VideoDesc(&d, &desc), S_OK);
        // Nine 32-bit fields, the two frequencies taking two each: 9 x 4 = 36 bytes.
        EXPECT_EQ(desc.dwSize, 36u);
        EXPECT_EQ(desc.dwSampleWidth, 720u);
        EXPECT_EQ(desc.dwSampleHeight, c.height);
        EXPECT_EQ(desc.SampleFormat, VMR9_SampleFieldInterleavedOddFirst);
        EXPECT_EQ(desc.dwFourCC, c.fourCC);
        // Frequencies are fractions over 10000000: 10000000 / 400000 gives 25 frames in and
        // 10000000 / 200000 gives 50 out. The NTSC row halves 333333 to 166666, rounded down.
        EXPECT_EQ(desc.InputSampleFreq.dwNumerator, 10000000u);
        EXPECT_EQ(desc.InputSampleFreq.dwDenominator, c.input);
        EXPECT_EQ(desc.OutputFrameFreq.dwDenominator, c.output);
    }
    // The hook is shared by the whole process; left in place, it would go on answering with this
    // test's flag in later tests.
    GetTvCaptureServices().IsNTSCCountry = nullptr;
    VMR9VideoDesc desc;
    EXPECT_EQ(FillVmr9VideoDesc(nullptr, &desc), E_POINTER);

    // The table shows how the bits combine. Without bit 1 the sample is progressive, even with bit
    // 4 set. With bit 1, bit 2 selects single fields instead of interleaved ones and bit 4 changes
    // odd to even: 7 = 1 + 2 + 4 is a single even field. Bit 128 changes nothing here, so 129
    // reads as 1.
    const std::pair<int32_t, VMR9_SampleFormat> formats[] = {
        {0, VMR9_SampleProgressiveFrame},
        {4, VMR9_SampleProgressiveFrame},
        {1, VMR9_SampleFieldInterleavedOddFirst},
        {5, VMR9_SampleFieldInterleavedEvenFirst},
        {3, VMR9_SampleFieldSingleOdd},
        {7, VMR9_SampleFieldSingleEven},
        {129, VMR9_SampleFieldInterleavedOddFirst},
    };
    for (const auto& [flags, format] : formats)
        EXPECT_EQ(GetVmr9SampleFormat(flags), format) << flags;

    // Zero has a text id of its own, 4808, while 8 and 0x100 have none and give 0. The ids do not
    // follow the bits evenly, so they cannot be computed from the bit number.
    const std::pair<DWORD, UINT> names[] = {{0, 4808},    {1, 4810},    {2, 4812},    {4, 4813}, {0x10, 4814},
                                            {0x20, 4815}, {0x40, 4816}, {0x80, 4817}, {8, 0},    {0x100, 0}};
    for (const auto& [technology, id] : names)
        EXPECT_EQ(GetDeinterlaceTechnologyStringId(technology), id) << technology;
}

TEST_F(Vmr9VideoModeTest, ListsTheRenderersModesAfterTheAutomaticOneAndNamesEachOnce)
{
    // Neither created nor connected: the mode has to answer these questions without a window or a
    // graph of its own.
    auto* mode = new CZqDShowVMR9VideoMode;
    VideoModeInfo info;
    info.request = VMI_CAPABILITIES;
    ASSERT_EQ(mode->GetInfo(&info), S_OK);
    EXPECT_EQ(info.capabilities, 0x4Fu);
    const std::vector<GUID> subtypes = Listed(mode, VMI_SUBTYPES);
    ASSERT_EQ(subtypes.size(), 2u);
    EXPECT_EQ(subtypes[0], MEDIASUBTYPE_YUY2);
    EXPECT_EQ(subtypes[1], MEDIASUBTYPE_YV12);

    const std::vector<GUID> modes = Listed(mode, VMI_DEINTERLACE_MODES);
    const std::vector<GUID> expected{DEINTERLACE_MODE_AUTOMATIC, DEINTERLACE_MODE_YADIF, DEINTERLACE_MODE_BWDIF,
                                     DEINTERLACE_MODE_W3FDIF};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(mode->Graph(), nullptr); // the graph of the question is gone again

    // The last row is the fallback: a listed mode the renderer cannot name still succeeds, with a
    // standard text.
    const struct {
        GUID mode;
        const char* name;
    } names[] = {
        {DEINTERLACE_MODE_YADIF, "PixelAdaptive"},
        {DEINTERLACE_MODE_BWDIF, "FieldAdaptive"},
        {DEINTERLACE_MODE_W3FDIF, "BOBVerticalStretch"},
        {DEINTERLACE_MODE_AUTOMATIC, "De-interlacing standard"}, // the renderer does not know it
    };
    for (const auto& c : names) {
        char name[64] = "";
        EXPECT_EQ(mode->GetDeinterlaceModeName(c.mode, name, sizeof name), S_OK);
        EXPECT_STREQ(name, c.name);
    }
    // Four, not three: the fallback name of the automatic mode is cached like the renderer's own
    // names.
    EXPECT_EQ(Vmr9CachedModeNames(), 4u);
    const int made = g_renderersMade;
    // Eight bytes hold seven characters and the closing zero, and a cut name still counts as
    // success.
    char name[8] = "";
    EXPECT_EQ(mode->GetDeinterlaceModeName(DEINTERLACE_MODE_YADIF, name, sizeof name), S_OK);
    EXPECT_STREQ(name, "PixelAd"); // from the cache, cut to the buffer
    EXPECT_EQ(g_renderersMade, made);
    // A mode the renderer does not know is its failure, and nothing is kept.
    EXPECT_EQ(mode->GetDeinterlaceModeName(MEDIASUBTYPE_YUY2, name, sizeof name), E_INVALIDARG);
    EXPECT_EQ(Vmr9CachedModeNames(), 4u);
    // The name is in the cache by now, yet a null buffer is still refused.
    EXPECT_EQ(mode->GetDeinterlaceModeName(DEINTERLACE_MODE_YADIF, nullptr, 8), E_POINTER);
    mode->Release();
}

TEST_F(Vmr9VideoModeTest, ARendererWithoutModesLeavesTheListEmptyAndSetsNone)
{
    // A null argument reads what has been gathered so far without filling the list. When the whole
    // suite runs in one process, the listing test above has filled it, and the empty state can no
    // longer be produced.
    if (!Vmr9DeinterlaceModes(nullptr).empty())
        GTEST_SKIP() << "the list of the run is filled already: run on its own";
    // Whole RGB frames have nothing to deinterlace.
    CZqDShowVMR9VideoMode* rgb = Open(MEDIASUBTYPE_RGB24);
    ASSERT_TRUE(rgb->IsGraphConnected());
    EXPECT_TRUE(Vmr9DeinterlaceModes(nullptr).empty());
    // The empty answer must not be kept as final, or the YUY2 mode below would find no modes
    // either.
    EXPECT_TRUE(Listed(rgb, VMI_DEINTERLACE_MODES).empty());
    IVMRDeinterlaceControl9* control = nullptr;
    ASSERT_EQ(rgb->Renderer()->QueryInterface(IID_IVMRDeinterlaceControl9, reinterpret_cast<void**>(&control)), S_OK);
    // Starts as a real mode, so that reading GUID_NULL back proves the renderer wrote it.
    GUID set = DEINTERLACE_MODE_YADIF;
    EXPECT_EQ(control->GetDeinterlaceMode(0, &set), S_OK);
    EXPECT_EQ(set, GUID_NULL);
    control->Release();
    rgb->Release();

    // A YUY2 mode fills the list the next time, and the automatic mode
    // becomes the renderer's first.
    CZqDShowVMR9VideoMode* yuy2 = new CZqDShowVMR9VideoMode;
    VideoModeDescription d = OutputDescription(yuy2->InitDescription(), window);
    d.deinterlaceMode = DEINTERLACE_MODE_AUTOMATIC;
    ASSERT_EQ(yuy2->Create(&d, nullptr, nullptr), S_OK);
    ASSERT_EQ(yuy2->Connect(1), S_OK);
    EXPECT_EQ(Vmr9DeinterlaceModes(nullptr).size(), 4u);
    ASSERT_EQ(yuy2->Renderer()->QueryInterface(IID_IVMRDeinterlaceControl9, reinterpret_cast<void**>(&control)), S_OK);
    EXPECT_EQ(control->GetDeinterlaceMode(0, &set), S_OK);
    // The renderer is given a concrete mode, the first one behind the automatic entry, while the
    // mode's own description goes on saying automatic, as the check after the first change shows.
    EXPECT_EQ(set, DEINTERLACE_MODE_YADIF);
    control->Release();

    // A supported mode with the flags of no deinterlacing is not taken;
    // the null mode is, with those flags.
    VideoModeDescription change;
    change.mask = VMD_DEINTERLACE_MODE | VMD_INTERLACE_FLAGS;
    change.deinterlaceMode = DEINTERLACE_MODE_BWDIF;
    change.interlaceFlags = VMD_NO_DEINTERLACING;
    // The call reports success although the deinterlace mode was not taken, so the result code
    // alone does not tell; the description has to be read back.
    EXPECT_EQ(yuy2->ApplyDescription(&change), S_OK);
    EXPECT_EQ(yuy2->Description().deinterlaceMode, DEINTERLACE_MODE_AUTOMATIC);
    change.interlaceFlags = 133;
    EXPECT_EQ(yuy2->ApplyDescription(&change), S_OK);
    EXPECT_EQ(yuy2->Description().deinterlaceMode, DEINTERLACE_MODE_BWDIF);
    EXPECT_EQ(yuy2->Description().interlaceFlags, 133);
    change.deinterlaceMode = GUID_NULL;
    EXPECT_EQ(yuy2->ApplyDescription(&change), S_OK);
    EXPECT_EQ(yuy2->Description().interlaceFlags, VMD_NO_DEINTERLACING);
    // ApplyDescription also writes into the caller's structure: the 133 set above has been
    // replaced. A description used again for another call may therefore differ from what was
    // filled in.
    EXPECT_EQ(change.interlaceFlags, VMD_NO_DEINTERLACING);
    yuy2->Release();
}

TEST_F(Vmr9VideoModeTest, PlaybackFramesAreShownInTheWindow)
{
    CZqDShowVMR9VideoMode* mode = Open(MEDIASUBTYPE_YUY2);
    ASSERT_TRUE(mode->IsGraphConnected());
    IUnknown* input = nullptr;
    EXPECT_EQ(mode->GetInputFilter(&input), E_FAIL); // no connector in playback
    IZQVideoFrame* frame = MakeRgbFrame(160, 120, 4.0 / 3.0,
                                        [](int x, int) { return x < 80 ? RGB(220, 200, 30) : RGB(20, 40, 200); });
    // Progressive here (flags of no deinterlacing): each frame is shown at once.
    VideoModeDescription d;
    d.mask = VMD_DEINTERLACE_MODE;
    d.deinterlaceMode = GUID_NULL;
    ASSERT_EQ(mode->SetDescription(&d), S_OK);
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    // The two points lie on either side of the colour seam at the middle of the frame. The colours
    // are compared with a tolerance because the RGB frame goes through a mode opened for YUY2.
    EXPECT_TRUE(Near(At(window, 60, 120), RGB(220, 200, 30))) << std::hex << At(window, 60, 120);
    EXPECT_TRUE(Near(At(window, 260, 120), RGB(20, 40, 200))) << std::hex << At(window, 260, 120);
    SaveWindowScreenshot(window, "vmr9_playback_mode");
    frame->Release();
    mode->Release();
}

TEST_F(Vmr9VideoModeTest, CapturePreviewIsDeinterlacedOnTheWayToTheWindow)
{
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    // The test keeps this first reference until the end; AddFilter gives the graph one of its own.
    auto* source = new CSimulatedCaptureSource;
    source->SetFormat(160, 120, 50);
    graph->AddFilter(source, "Simulated Capture");
    auto* mode = new CZqDShowVMR9VideoMode;
    // The graph is handed over before Create so that source and renderer end up in the same one;
    // filters of different graphs cannot be connected.
    VideoModeGraphInfo info{0, VMG_GRAPH, graph};
    mode->SetGraph(&info);
    VideoModeDescription d = OutputDescription(mode->InitDescription(), window);
    // The capture kind gives the mode a connector as its input filter, where the playback mode
    // above answered E_FAIL.
    d.graphKind = VIDEO_GRAPH_CAPTURE;
    d.usage = VIDEO_USAGE_CAPTURE;
    d.deinterlaceMode = DEINTERLACE_MODE_BWDIF;
    d.interlaceFlags = 133; // interlaced, top field first
    ASSERT_EQ(mode->Create(&d, nullptr, nullptr), S_OK);
    IUnknown* input = nullptr;
    ASSERT_EQ(mode->GetInputFilter(&input), S_OK);
    // GetInputFilter hands out a counted reference, hence the Release that follows. Both sides are
    // compared as IUnknown so that the pointers are of one type.
    EXPECT_EQ(input, static_cast<IUnknown*>(mode->Connector()));
    input->Release();

    IZqCaptureGraphBuilder* builder = nullptr;
    IZqCaptureGraphBuilder2* builder2 = nullptr;
    ASSERT_EQ(CreateCaptureGraphBuilder2(&builder, &builder2), S_OK);
    ASSERT_EQ(builder2->SetFiltergraph(graph), S_OK);
    ASSERT_EQ(builder2->RenderStreamToVideoMode(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, source, nullptr,
                                                static_cast<IZqVideoMode*>(mode)),
              S_OK);
    ASSERT_EQ(mode->Connect(1), S_OK);
    ASSERT_TRUE(mode->IsGraphConnected());
    // The cast holds because SetUp registered this very class for the renderer's CLSID.
    auto* vmr = static_cast<CVideoMixingRenderer9*>(mode->Renderer());
    // Samples arrive while the graph runs, not within a call of the test, so it waits until three
    // have been deinterlaced before reading the mode or the window.
    ASSERT_TRUE(WaitFor([&] { return vmr->SamplesDeinterlaced() >= 3; }));
    GUID running{};
    vmr->GetActualDeinterlaceMode(0, &running);
    EXPECT_EQ(running, DEINTERLACE_MODE_BWDIF);
    // Blue, the seventh bar, at the top right.
    EXPECT_TRUE(Near(At(window, 260, 40), RGB(0, 0, 191), 10)) << std::hex << At(window, 260, 40);
    SaveWindowScreenshot(window, "vmr9_capture_mode");
    // The stream is stopped before the references go, so that no sample is on its way while the
    // filters are taken down.
    mode->Stop();
    builder2->Release();
    builder->Release();
    mode->Release();
    source->Release();
    graph->Release();
}

TEST_F(Vmr9VideoModeTest, TwoThreadsAskingFirstFillTheListsOnce)
{
    // The player's worker and the interface thread may ask at the same time.
    std::vector<GUID> subtypes[2], modes[2];
    // Each thread writes to its own array element, so the results need no lock; what the threads
    // share is the lists behind the mode objects.
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
        workers[i] = std::thread([&, i] {
            auto* mode = new CZqDShowVMR9VideoMode;
            subtypes[i] = Listed(mode, VMI_SUBTYPES);
            modes[i] = Listed(mode, VMI_DEINTERLACE_MODES);
            mode->Release();
        });
    // Joining comes first: the results may be read only after both threads have finished writing.
    for (std::thread& worker : workers)
        worker.join();
    for (int i = 0; i < 2; ++i) {
        // A list filled by both threads would show doubled entries, for example four subtypes
        // instead of two.
        EXPECT_EQ(subtypes[i].size(), 2u);
        EXPECT_EQ(modes[i].size(), 4u);
    }
    EXPECT_EQ(Vmr9Subtypes().size(), 2u);
    EXPECT_EQ(Vmr9DeinterlaceModes(nullptr).size(), 4u);
}

} // namespace
