// The filter-graph layer: a test source connected to the standard video
// renderer in a graph, its state and events, the renderer's window in an
// owner window (pixels from the composed screen), and its colour formats
// against ffmpeg's own conversion.
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/ColourConverter.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/MixingRenderer9.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/SoundRenderer.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/dshow/Vmr9Connector.h"
#include "platform/win32/Errors.h"

#include "platform/com/ClassRegistry.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The returned type owns an allocated format block. Whoever ends up with it must free it: a
// TestSource does so in its pin's destructor, other callers use FreeMediaType.
AM_MEDIA_TYPE VideoType(const GUID& subtype, int width, int height, int bits)
{
    AM_MEDIA_TYPE type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = FORMAT_VideoInfo2;
    AllocFormatBlock(type, sizeof(VIDEOINFOHEADER2));
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
    // Source and target rectangles both cover the whole picture, so no cropping or scaling is
    // asked for.
    info->rcSource = info->rcTarget = RECT{0, 0, width, height};
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    // A positive height means bottom-up rows for RGB formats, so RGB24 samples store the last
    // picture row first. YUV rows run top-down whatever the sign.
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = WORD(bits);
    return type;
}

// A source of one output pin that offers one type.
class TestSource final : public CBaseFilter {
public:
    // Takes over the format block of `offered`; the caller must not free it.
    explicit TestSource(AM_MEDIA_TYPE offered) : CBaseFilter("Test Source"), m_pin(*this, offered) {}
    ~TestSource() override = default;
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    // Returns Deliver's result, from which the tests see whether the receiving filter took the
    // sample.
    HRESULT Send(const std::vector<BYTE>& sample) { return m_pin.Deliver(sample.data(), LONG(sample.size())); }

private:
    class Pin final : public CBasePin {
    public:
        Pin(CBaseFilter& owner, AM_MEDIA_TYPE offered) : CBasePin(owner, PINDIR_OUTPUT, "Output"), m_offered(offered) {}
        ~Pin() override { FreeMediaType(m_offered); }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            // Only the subtype is compared; size, bit depth and the rest of the format are not
            // looked at here.
            return type.subtype == m_offered.subtype ? S_OK : S_FALSE;
        }
        HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
        {
            // Index 0 is the whole list. The caller gets a deep copy with a format block of its
            // own to free, while m_offered stays with the pin.
            return index == 0 ? CopyMediaType(type, &m_offered) : S_FALSE;
        }

    private:
        AM_MEDIA_TYPE m_offered;
    } m_pin;
};

// The caller owns the returned reference and must release it; null means the object lacks the
// interface.
template <class T>
T* Query(IUnknown* object, REFIID iid)
{
    T* result = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

// Each test gets a fresh graph and a visible owner window on a small virtual screen. Renderer
// windows are put inside that owner, so their pixels can be read back with At.
class FilterGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes must be registered before CoCreateInstance below can find the graph, or
        // AddFilterByCLSID a renderer.
        RegisterFilterGraphClasses();
        SetVirtualScreenSize(400, 300);
        // A popup without caption or border: its client area starts at its own top left corner,
        // screen point (20, 10), which is the offset At adds. At 320 x 240 it ends at (340, 250),
        // inside the 400 x 300 screen.
        owner = CreateWindowEx(0, tev::test::PlainWindowClass(), "owner", WS_POPUP | WS_VISIBLE, 20, 10, 320, 240,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
    }
    void TearDown() override
    {
        // The graph goes first, while the owner of any renderer window still exists.
        SafeRelease(graph);
        DestroyWindow(owner);
        MSG msg;
        // The queue belongs to the thread and not to one window, so messages left by one test
        // would be met by the next. They are drained here.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // Coordinates are relative to the owner: At(0, 0) is screen point (20, 10). The screen is
    // composed again on each call, so a read after a repaint sees the new pixels.
    COLORREF At(int x, int y) { return ComposeScreen().ColorAt(20 + x, 10 + y); }

    // A 100 x 8 picture shown `shown` columns wide and 4 rows high.
    void ShowShrunk(int shown)
    {
        SCOPED_TRACE(shown);
        constexpr int kWidth = 100, kHeight = 8;
        auto* source = new TestSource(VideoType(MEDIASUBTYPE_RGB24, kWidth, kHeight, 24));
        graph->AddFilter(source, "source");
        IBaseFilter* renderer = nullptr;
        ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoRenderer, &renderer, "Video Renderer"), S_OK);
        ASSERT_EQ(ConnectFilters(graph, source, renderer, nullptr, true), S_OK);
        IVideoWindow* window = Query<IVideoWindow>(graph, IID_IVideoWindow);
        window->put_Owner(owner);
        LONG style = 0;
        window->get_WindowStyle(&style);
        // With caption, sizing border and popup style gone and the child style set, the position
        // is relative to the owner and the client area fills the window, so picture pixel (0, 0)
        // lands at At(10, 10).
        window->put_WindowStyle((style & ~LONG(WS_CAPTION | WS_THICKFRAME | WS_POPUP)) | LONG(WS_CHILD));
        window->SetWindowPosition(10, 10, shown, 4);
        window->put_Visible(OATRUE);

        // Column x of picture row y: blue x + 20y, green 2x, red 255 - x;
        // the rows bottom-up.
        const int rowBytes = (3 * kWidth + 3) & ~3;
        std::vector<BYTE> sample(size_t(rowBytes) * kHeight);
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                // Picture row 0 goes to the last stored row, at offset 7 * 300 = 2100.
                BYTE* p = &sample[size_t(kHeight - 1 - row) * rowBytes + 3 * x];
                // The values all fit a byte: blue reaches 99 + 140 = 239, green 198, and red does
                // not fall below 156. Red alone tells the columns apart, so a pixel taken one
                // column off is noticed.
                p[0] = BYTE(x + 20 * row), p[1] = BYTE(2 * x), p[2] = BYTE(255 - x);
            }
        IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
        ASSERT_EQ(control->Run(), S_OK);
        ASSERT_EQ(source->Send(sample), S_OK);
        // The first pass reads what Send drew, the second what the window paints by itself after
        // being invalidated.
        for (const bool repainted : {false, true}) {
            if (repainted) { // from the shrunk picture alone: the full one is stale
                // put_Owner and the child style made the renderer's window a child of the owner,
                // so it is found from there.
                HWND shownWindow = GetWindow(owner, GW_CHILD);
                InvalidateRect(shownWindow, nullptr, TRUE);
                UpdateWindow(shownWindow);
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < shown; ++x) {
                    // Integer division picks the source pixel. With 30 shown, x = 7 falls on
                    // column 23 and y = 1 on row 2, so RGB(232, 46, 63) is expected. From shown
                    // column 0 to 15 is 50 source columns or 150 bytes at width 30, but 25 columns
                    // or 75 bytes at width 60. Both widths leave a rest after whole groups of
                    // sixteen.
                    const int column = x * kWidth / shown, row = y * kHeight / 4;
                    EXPECT_EQ(At(10 + x, 10 + y), RGB(255 - column, 2 * column, column + 20 * row))
                        << x << "," << y << (repainted ? " repainted" : "");
                }
        }
        control->Stop();
        control->Release();
        // The caller runs this once per width on the same graph. The window is hidden and both
        // filters are taken out, so the next width starts with an empty graph and no old window
        // over its pixels.
        window->put_Visible(OAFALSE);
        window->Release();
        graph->RemoveFilter(source);
        graph->RemoveFilter(renderer);
        renderer->Release();
        source->Release();
    }

    HWND owner = nullptr;
    IGraphBuilder* graph = nullptr;
};

TEST_F(FilterGraphTest, ASourceConnectsToTheRendererWithItsTypeAndTheEventReachesTheNotifyWindow)
{
    auto* source = new TestSource(VideoType(MEDIASUBTYPE_RGB24, 64, 48, 24));
    ASSERT_EQ(graph->AddFilter(source, "source"), S_OK);
    IBaseFilter* renderer = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoRenderer, &renderer, "Video Renderer"), S_OK);
    EXPECT_STREQ(renderer->GetFilterName(), "Video Renderer");

    IMediaEventEx* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    ASSERT_NE(events, nullptr);
    // Events are announced by posting message 1026 to the owner with 77 as lParam; the event
    // itself is then fetched with GetEvent.
    events->SetNotifyWindow(owner, 1026, 77);
    EXPECT_FALSE(AreFiltersConnected(source, renderer));
    // Connecting is what raises the size event read below; the graph has not run yet.
    ASSERT_EQ(ConnectFilters(graph, source, renderer, nullptr, true), S_OK);
    EXPECT_TRUE(AreFiltersConnected(source, renderer));
    // A second connection finds no free pin.
    EXPECT_TRUE(FAILED(ConnectFilters(graph, source, renderer, nullptr, true)));

    MSG posted{};
    // Filtered to 1026 alone, so other messages waiting for the owner do not get in the way.
    ASSERT_TRUE(PeekMessage(&posted, owner, 1026, 1026, PM_REMOVE));
    EXPECT_EQ(posted.lParam, 77);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 10), S_OK);
    EXPECT_EQ(code, EC_VIDEO_SIZE_CHANGED);
    // Width in the low word, height in the high one: 64 + 48 * 65536 = 3145792.
    EXPECT_EQ(p1, 64 | 48 << 16);
    // With the one event taken the queue is empty, and the wait of 10 ms ends in E_ABORT.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 10), E_ABORT);

    IBasicVideo* video = Query<IBasicVideo>(graph, IID_IBasicVideo);
    ASSERT_NE(video, nullptr);
    LONG w = 0, h = 0;
    // The size comes from the connected type; no sample has been sent.
    EXPECT_EQ(video->GetVideoSize(&w, &h), S_OK);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    video->Release();

    // The pins are parted first and the filter leaves the graph afterwards. Removing it a second
    // time must report that it is not there.
    EXPECT_EQ(DisconnectFilterPins(graph, renderer), S_OK);
    EXPECT_FALSE(AreFiltersConnected(source, renderer));
    EXPECT_EQ(RemoveFilterFromGraph(graph, renderer), S_OK);
    EXPECT_EQ(graph->RemoveFilter(renderer), VFW_E_NOT_IN_GRAPH);
    events->Release();
    // The graph has let the renderer go, but the reference from AddFilterByCLSID is the test's own
    // and still has to be released.
    renderer->Release();
    source->Release();
}

TEST_F(FilterGraphTest, ATypeTheRendererDoesNotTakeIsRefused)
{
    // 8-bit RGB is the only type the source offers, so once the renderer refuses it there is no
    // other to try.
    auto* source = new TestSource(VideoType(MEDIASUBTYPE_RGB8, 64, 48, 8));
    graph->AddFilter(source, "source");
    IBaseFilter* renderer = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoRenderer, &renderer, "Video Renderer"), S_OK);
    EXPECT_EQ(ConnectFilters(graph, source, renderer, nullptr, true), VFW_E_NO_ACCEPTABLE_TYPES);
    EXPECT_FALSE(AreFiltersConnected(source, renderer));
    renderer->Release();
    source->Release();
}

AM_MEDIA_TYPE SoundType(WORD bits, bool withFormat = true)
{
    AM_MEDIA_TYPE type;
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_PCM;
    // Without a format block the type still says PCM but gives no rate, channel count or sample
    // width.
    if (!withFormat)
        return type;
    type.formattype = FORMAT_WaveFormatEx;
    AllocFormatBlock(type, sizeof(WAVEFORMATEX));
    // Bytes per stereo frame: 4 for 16 bits, 6 for 24. At 48000 frames a second, 16-bit sound is
    // 192000 bytes a second.
    const WORD blockAlign = WORD(2 * bits / 8);
    *reinterpret_cast<WAVEFORMATEX*>(type.pbFormat) = WAVEFORMATEX{WAVE_FORMAT_PCM, 2,    48000, 48000u * blockAlign,
                                                                   blockAlign,      bits, 0};
    return type;
}

// The sound renderer takes the PCM a device plays, and plays what it
// receives on the sound output: while the graph runs, up to half a second
// ahead of the device, the rest dropped.
TEST_F(FilterGraphTest, TheSoundRendererPlaysWhatItReceivesOnTheOutput)
{
    RegisterSoundRendererClass();
    // Two refusals: 24-bit samples, and 16-bit PCM whose type has no format block. Each source
    // takes over the block made for its offer.
    const struct {
        AM_MEDIA_TYPE type;
        HRESULT connected;
    } offers[] = {{SoundType(24), VFW_E_NO_ACCEPTABLE_TYPES}, {SoundType(16, false), VFW_E_NO_ACCEPTABLE_TYPES}};
    for (const auto& offer : offers) {
        auto* source = new TestSource(offer.type);
        graph->AddFilter(source, "refused");
        IBaseFilter* renderer = nullptr;
        ASSERT_EQ(AddFilterByCLSID(graph, CLSID_DSoundRender, &renderer, "DSoundRender"), S_OK);
        EXPECT_EQ(ConnectFilters(graph, source, renderer, nullptr, true), offer.connected);
        // Both filters leave the graph before the next offer, so no refused filter stays behind to
        // take part in a later connection.
        graph->RemoveFilter(renderer);
        graph->RemoveFilter(source);
        renderer->Release();
        source->Release();
    }

    CVirtualAudioDevice device;
    // The device is a local while the graph lives on until TearDown, so the test takes it back
    // with nullptr before it returns.
    UseVirtualAudioDevice(&device);
    auto* source = new TestSource(SoundType(16));
    graph->AddFilter(source, "source");
    IBaseFilter* renderer = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_DSoundRender, &renderer, "DSoundRender"), S_OK);
    ASSERT_EQ(ConnectFilters(graph, source, renderer, nullptr, true), S_OK);
    EXPECT_FALSE(device.IsOpen()) << "opens with the graph";
    IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(device.IsOpen());
    // One second of 16-bit stereo, 4 bytes a frame.
    std::vector<BYTE> sound(4 * 48000);
    // The values run from 1 to 251 and are never 0, so sound cannot be mistaken for silence. The
    // period of 251 is not a multiple of 4, so a shift by a few whole frames shows as well.
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = BYTE(i % 251 + 1);
    EXPECT_EQ(source->Send(std::vector<BYTE>(sound.begin(), sound.begin() + 4 * 100)), S_OK);
    // 100 frames are queued and 150 asked for: the device still runs its full 150, the last 50 of
    // them silent.
    EXPECT_EQ(device.Step(150), 150u);
    std::vector<BYTE> expected(sound.begin(), sound.begin() + 4 * 100);
    expected.resize(4 * 150, 0); // silence once the sound ran out
    EXPECT_EQ(device.Played(), expected);

    // Forgets the first 150 frames, so the next comparison starts with the new sound.
    device.ClearPlayed();
    EXPECT_EQ(source->Send(sound), S_OK) << "a second at once";
    device.Step(48000);
    // Half a second is 24000 frames or 96000 bytes. Send still returns S_OK for the full second,
    // so the surplus goes without an error and the second half of the step plays silence.
    expected.assign(sound.begin(), sound.begin() + 4 * 24000);
    expected.resize(4 * 48000, 0);
    EXPECT_EQ(device.Played(), expected) << "half a second kept";

    // Stopping the graph must close the device, which is checked while the virtual device is still
    // the one in use.
    control->Stop();
    control->Release();
    EXPECT_FALSE(device.IsOpen());
    UseVirtualAudioDevice(nullptr);
    renderer->Release();
    source->Release();
}

TEST_F(FilterGraphTest, TheRunningRendererDrawsSamplesIntoItsWindowInTheOwner)
{
    auto* source = new TestSource(VideoType(MEDIASUBTYPE_RGB24, 40, 30, 24));
    graph->AddFilter(source, "source");
    IBaseFilter* renderer = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoRenderer, &renderer, "Video Renderer"), S_OK);
    ASSERT_EQ(ConnectFilters(graph, source, renderer, nullptr, true), S_OK);

    IVideoWindow* window = Query<IVideoWindow>(graph, IID_IVideoWindow);
    ASSERT_NE(window, nullptr);
    window->put_Owner(owner);
    LONG style = 0;
    window->get_WindowStyle(&style);
    window->put_WindowStyle((style & ~LONG(WS_CAPTION | WS_THICKFRAME | WS_POPUP)) | LONG(WS_CHILD));
    // The window is four times the picture's size each way. The destination set below squeezes the
    // picture to 160 x 90 from y = 15, which leaves bands of 15 rows above and below.
    window->SetWindowPosition(10, 10, 160, 120);
    window->put_Visible(OATRUE);
    IBasicVideo* video = Query<IBasicVideo>(graph, IID_IBasicVideo);
    video->SetDestinationPosition(0, 15, 160, 90); // letterboxed

    // Bottom-up RGB24 rows: the left half red, the right half blue.
    std::vector<BYTE> sample(size_t(120) * 30);
    // The rows are all alike, so their order does not matter here. A row is 3 * 40 = 120 bytes,
    // already a multiple of 4.
    for (int row = 0; row < 30; ++row)
        for (int x = 0; x < 40; ++x) {
            BYTE* p = &sample[size_t(row) * 120 + 3 * x];
            p[0] = x < 20 ? 0 : 255, p[1] = 0, p[2] = x < 20 ? 255 : 0;
        }
    EXPECT_EQ(source->Send(sample), VFW_E_WRONG_STATE); // stopped
    IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    FILTER_STATE state = State_Stopped;
    EXPECT_EQ(control->GetState(100, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    ASSERT_EQ(source->Send(sample), S_OK);
    // Only the sample sent while running counts; the one refused before Run does not. The cast
    // relies on CLSID_VideoRenderer creating a CVideoRenderer.
    EXPECT_EQ(static_cast<CVideoRenderer*>(renderer)->SamplesDrawn(), 1);
    EXPECT_EQ(GetParent(static_cast<CVideoRenderer*>(renderer)->VideoWindow()), owner);
    // Window column 40 shows picture column 10, in the red half, and 120 shows column 30, in the
    // blue one. Row 60 is the middle of both window and picture.
    EXPECT_EQ(At(10 + 40, 10 + 60), RGB(255, 0, 0));
    EXPECT_EQ(At(10 + 120, 10 + 60), RGB(0, 0, 255));
    EXPECT_EQ(At(10 + 80, 10 + 5), RGB(0, 0, 0)); // the band above the picture
    // A short sample is refused.
    sample.resize(100);
    // A full picture takes 120 * 30 = 3600 bytes, so drawing from these 100 would read past the
    // end.
    EXPECT_EQ(source->Send(sample), E_INVALIDARG);
    control->Stop();
    control->GetState(100, &state);
    EXPECT_EQ(state, State_Stopped);
    control->Release();
    video->Release();
    window->Release();
    renderer->Release();
    source->Release();
}

// A picture larger than its window shows its nearest pixels: each shown
// column is the source column it falls on, whole groups of sixteen and the
// rest, the last one too.
TEST_F(FilterGraphTest, AShrunkPictureShowsTheNearestPixelOfEachColumn)
{
    // Sixteen shown columns lie within 128 bytes of the row at 60, farther apart at 30.
    for (const int shown : {30, 60})
        ShowShrunk(shown);
}
// A file that cannot be opened yields an empty vector and no error, so sizes are checked before
// bytes are compared.
std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

TEST(VideoSampleConversionTest, YuvSamplesMatchFfmpegsOwnRgb)
{
    // GTEST_SKIP returns from the test, so without the program the commands below are not reached.
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    tev::test::TempDir dir;
    constexpr int w = 160, h = 120;
    // Each subtype is paired with ffmpeg's name for the same layout, except YV12, whose chroma
    // planes are swapped below.
    const struct {
        GUID subtype;
        const char* pixelFormat;
    } formats[] = {{MEDIASUBTYPE_YUY2, "yuyv422"}, {MEDIASUBTYPE_UYVY, "uyvy422"}, {MEDIASUBTYPE_YV12, "yuv420p"}};
    for (const auto& format : formats) {
        // The RGB file has one name for all formats; -y lets each round overwrite it.
        const std::string yuv = dir / (std::string(format.pixelFormat) + ".raw"), rgb = dir / "rgb.raw";
        // One picture in the YUV format, and ffmpeg's RGB of that very picture.
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=160x120:rate=1", "-frames:v", "1", "-pix_fmt",
                                         format.pixelFormat, "-f", "rawvideo", yuv})
                      .exitCode,
                  0);
        // The neighbor flag makes ffmpeg repeat chroma samples instead of blending them, so a
        // pixel is converted from the chroma of its own group. The bgr24 output matches RGB24,
        // which stores blue first.
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                         format.pixelFormat, "-s", "160x120", "-i", yuv, "-sws_flags",
                                         "neighbor+accurate_rnd", "-pix_fmt", "bgr24", "-f", "rawvideo", rgb})
                      .exitCode,
                  0);
        std::vector<BYTE> sample = ReadAll(yuv);
        // Y takes 160 * 120 = 19200 bytes and the chroma planes 4800 each, at 19200 and 24000.
        // Swapping the two in place turns U, V into V, U.
        if (format.subtype == MEDIASUBTYPE_YV12) // ffmpeg's planes are Y, U, V; YV12 has V before U
            std::swap_ranges(sample.begin() + w * h, sample.begin() + w * h + w * h / 4,
                             sample.begin() + w * h + w * h / 4);
        const std::vector<BYTE> expected = ReadAll(rgb);
        ASSERT_EQ(expected.size(), size_t(w) * h * 3);
        std::vector<BYTE> ours(expected.size());
        // Output rows lie w * 3 = 480 bytes apart without padding, as in ffmpeg's file, so both
        // buffers can be compared by index.
        ASSERT_TRUE(ConvertVideoSampleToRgb24(format.subtype, sample.data(), LONG(sample.size()), w, h, false,
                                              ours.data(), w * 3));
        // The mean shows an error spread over the picture, such as a wrong colour matrix, and the
        // largest difference a single bad pixel. Both limits leave room for rounding.
        double total = 0;
        int largest = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const int d = std::abs(int(ours[i]) - int(expected[i]));
            total += d;
            largest = std::max(largest, d);
        }
        EXPECT_LE(total / double(ours.size()), 1.0) << format.pixelFormat;
        EXPECT_LE(largest, 3) << format.pixelFormat;
        // Ten bytes are far short of a picture, which takes 38400 in the packed formats and 28800
        // in YV12, so the conversion must report failure.
        EXPECT_FALSE(ConvertVideoSampleToRgb24(format.subtype, sample.data(), 10, w, h, false, ours.data(), w * 3));
    }
}

// Intelligent connect puts a colour converter between pins whose colours
// do not meet (to YUY2 first, else to RGB24); the pictures it passes are
// converted, the right way up.
TEST_F(FilterGraphTest, IntelligentConnectConvertsColoursTheInputDoesNotTake)
{
    // Both directions are tried: the source offers one format while the connector's input is set
    // to the other.
    const struct {
        GUID offered, taken;
    } cases[] = {{MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2}, {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB24}};
    for (const auto& c : cases) {
        const bool rgb = c.offered == MEDIASUBTYPE_RGB24;
        SCOPED_TRACE(rgb ? "RGB24 into YUY2" : "YUY2 into RGB24");
        auto* source = new TestSource(VideoType(c.offered, 40, 30, rgb ? 24 : 16));
        graph->AddFilter(source, "source");
        auto* connector = new CVmr9Connector;
        graph->AddFilter(connector, "connector");
        AM_MEDIA_TYPE taken = VideoType(c.taken, 40, 30, 24);
        connector->SetMediaType(&taken);
        // The test made this block, so it frees it once the connector has been set up; nothing
        // below reads the local `taken` again.
        FreeMediaType(taken);
        IBaseFilter* renderer = nullptr;
        ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoRenderer, &renderer, "Video Renderer"), S_OK);
        IPin* output = nullptr;
        source->GetPin(0, &output);
        // The direct connection has to fail. Otherwise the success of Connect below would not show
        // that something was put in between.
        EXPECT_TRUE(FAILED(graph->ConnectDirect(output, &connector->InputPin(), nullptr)));
        ASSERT_EQ(graph->Connect(output, &connector->InputPin()), S_OK);
        output->Release();
        IPin* feeding = nullptr;
        // Looking back from the connector's input finds the filter that really feeds it, one the
        // test did not add itself.
        ASSERT_EQ(connector->InputPin().ConnectedTo(&feeding), S_OK);
        PIN_INFO info{};
        feeding->QueryPinInfo(&info);
        EXPECT_STREQ(info.pFilter->GetFilterName(), "Colour Converter");
        // QueryPinInfo hands out a counted reference to the filter in pFilter, which must be
        // released.
        info.pFilter->Release();
        feeding->Release();
        ASSERT_EQ(ConnectFilters(graph, connector, renderer, nullptr, true), S_OK);
        IVideoWindow* window = Query<IVideoWindow>(graph, IID_IVideoWindow);
        window->put_Owner(owner);
        LONG style = 0;
        window->get_WindowStyle(&style);
        window->put_WindowStyle((style & ~LONG(WS_CAPTION | WS_THICKFRAME | WS_POPUP)) | LONG(WS_CHILD));
        window->SetWindowPosition(10, 10, 160, 120);
        window->put_Visible(OATRUE);

        // The upper half red, the lower half blue: RGB24 rows bottom up, YUY2 top down.
        std::vector<BYTE> picture(size_t(40) * 30 * 3);
        for (int row = 0; row < 30; ++row)
            for (int x = 0; x < 40; ++x) {
                // The picture is held top-down with red first; the sample made from it gets the
                // layout the source offers.
                BYTE* p = &picture[(size_t(row) * 40 + x) * 3];
                p[0] = row < 15 ? 255 : 0, p[1] = 0, p[2] = row < 15 ? 0 : 255;
            }
        // RGB24 takes 120 bytes a row; YUY2 has two bytes a pixel and so takes 80.
        std::vector<BYTE> sample(rgb ? size_t(120) * 30 : size_t(80) * 30);
        if (rgb)
            for (int row = 0; row < 30; ++row)
                for (int x = 0; x < 40; ++x) {
                    const BYTE* p = &picture[(size_t(row) * 40 + x) * 3];
                    // Picture row 0 is stored last, at 29 * 120 = 3480, and red and blue trade
                    // places because RGB24 stores blue first.
                    BYTE* t = &sample[size_t(29 - row) * 120 + 3 * x];
                    t[0] = p[2], t[1] = p[1], t[2] = p[0];
                }
        else
            PackedRgbToYuy2(picture.data(), 120, false, 40, 30, sample.data());
        IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
        ASSERT_EQ(control->Run(), S_OK);
        ASSERT_EQ(source->Send(sample), S_OK);
        // Window row 20 shows picture row 5, in the red half, and row 100 shows row 25, in the
        // blue one. An upside-down picture would swap the two.
        const COLORREF top = At(10 + 80, 10 + 20), bottom = At(10 + 80, 10 + 100);
        // Limits and not exact values, because a trip through YUY2 need not give back pure red and
        // blue.
        EXPECT_GT(GetRValue(top), 200);
        EXPECT_LT(GetBValue(top), 60);
        EXPECT_GT(GetBValue(bottom), 200);
        EXPECT_LT(GetRValue(bottom), 60);
        control->Stop();
        control->Release();
        // Hidden before the next case puts its own window in the same place.
        window->put_Visible(OAFALSE);
        window->Release();
        renderer->Release();
        connector->Release();
        source->Release();
        // The graph added the converter itself and the test holds no pointer to it, so the graph
        // is emptied by position. Removing filter 0 moves the next one there, and the loop ends
        // when GetFilter finds none. The reference GetFilter gave is released after each round.
        for (IBaseFilter* filter = nullptr; graph->GetFilter(0, &filter) == S_OK; filter->Release())
            graph->RemoveFilter(filter);
    }
}

TEST_F(FilterGraphTest, RenderTakesAFreeInputOfTheGraphElseANewRenderer)
{
    auto* source = new TestSource(VideoType(MEDIASUBTYPE_RGB24, 64, 48, 24));
    graph->AddFilter(source, "source");
    IPin* output = nullptr;
    ASSERT_EQ(GetUnconnectedOutputPin(source, &output), S_OK);
    ASSERT_EQ(graph->Render(output), S_OK); // nothing takes it: a renderer comes
    IBaseFilter* added = nullptr;
    // The source went in first as filter 0, so the renderer that Render added is filter 1.
    ASSERT_EQ(graph->GetFilter(1, &added), S_OK);
    CLSID clsid{};
    EXPECT_EQ(added->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_VideoRenderer);
    EXPECT_TRUE(AreFiltersConnected(source, added));
    // TestSource has no class ID to give, and GetClassID must say so instead of reporting success.
    EXPECT_EQ(source->GetClassID(&clsid), E_NOTIMPL);
    // Frees the source's pin so that Render can be tried on it again, with the first renderer
    // still in the graph.
    graph->Disconnect(output);

    // The mixer in the graph takes it before any new renderer.
    IBaseFilter* mixer = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_OverlayMixer, &mixer, "Overlay Mixer"), S_OK);
    IBaseFilter* vmr = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoMixingRenderer9, &vmr, "Video Mixing Renderer9"), S_OK);
    ASSERT_EQ(graph->Render(output), S_OK);
    EXPECT_TRUE(AreFiltersConnected(source, added)); // the free renderer came first in the graph
    output->Release();

    // The mixer's idle output follows the size of what comes in.
    ASSERT_EQ(ConnectFilters(graph, mixer, vmr, nullptr, true), S_OK);
    LONG width = 0, height = 0;
    auto* video = Query<IBasicVideo>(vmr, IID_IBasicVideo);
    EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
    // The mixer has no input yet, so its output to the second renderer has only a default size,
    // 720 wide.
    EXPECT_EQ(width, 720);
    // The source's one pin is still tied to the first renderer and has to be freed before the
    // mixer can have it.
    DisconnectFilterPins(graph, source);
    ASSERT_EQ(ConnectFilters(graph, source, mixer, nullptr, true), S_OK);
    // The test did not reconnect mixer and renderer, yet the renderer must now report the size of
    // the mixer's new input.
    EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    video->Release();
    for (IBaseFilter* filter : {added, mixer, vmr})
        filter->Release();
    source->Release();
}

TEST_F(FilterGraphTest, AModuleFilterComesOnlyFromItsModule)
{
    const CLSID clsid = CLSID_OverlayMixer;
    // The class is tied to this module name. It is asked for below as MIXER.AX, so names must
    // match without regard to case.
    RegisterFilterModule("mixer.ax", clsid);
    IBaseFilter* filter = nullptr;
    EXPECT_EQ(AddFilterFromModule(graph, "missing.ax", clsid, &filter, "x"), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    // Other tests create CLSID_VideoRenderer from the general registry, but this module does not
    // hold it. The lookup must fail and not fall back to that registry.
    EXPECT_EQ(AddFilterFromModule(graph, "MIXER.AX", CLSID_VideoRenderer, &filter, "x"), CLASS_E_CLASSNOTAVAILABLE);
    // Neither failure may leave anything in the pointer.
    EXPECT_EQ(filter, nullptr);
    ASSERT_EQ(AddFilterFromModule(graph, "MIXER.AX", clsid, &filter, "from module"), S_OK);
    EXPECT_STREQ(filter->GetFilterName(), "from module");
    filter->Release();
}

// The mixing renderer's yadif against ffmpeg's on the same interlaced clip.
TEST_F(FilterGraphTest, TheMixingRendererDeinterlacesAsFfmpegsYadif)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    tev::test::TempDir dir;
    constexpr int w = 160, h = 120, frames = 8;
    const std::string clip = dir / "interlaced.yuv", reference = dir / "yadif.yuv";
    // Pictures at 50 a second are woven in pairs, one giving the top field's lines and the next
    // the bottom field's. A frame so holds two moments in time, and moving parts show combing.
    ASSERT_EQ(
        tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=160x120:rate=50", "-vf", "tinterlace=mode=interleave_top", "-frames:v",
                               std::to_string(frames), "-pix_fmt", "yuyv422", "-f", "rawvideo", clip})
            .exitCode,
        0);
    // mode=0 gives one frame out per frame in, parity=tff takes the top field as the earlier one,
    // and deint=0 treats all frames as interlaced. Output frame n therefore belongs to input frame
    // n.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuyv422",
                                     "-s", "160x120", "-i", clip, "-vf", "yadif=mode=0:parity=tff:deint=0", "-pix_fmt",
                                     "yuyv422", "-f", "rawvideo", reference})
                  .exitCode,
              0);
    const std::vector<BYTE> input = ReadAll(clip), expected = ReadAll(reference);
    // YUY2 takes 2 bytes a pixel: 38400 a frame, 307200 for the eight frames.
    const size_t frameBytes = size_t(2) * w * h;
    ASSERT_EQ(input.size(), frameBytes * frames);
    ASSERT_EQ(expected.size(), frameBytes * frames);

    AM_MEDIA_TYPE type = VideoType(MEDIASUBTYPE_YUY2, w, h, 16);
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
    // Tells the renderer that a sample holds two fields with the top one first, as the clip was
    // woven. The block is changed before the source takes it over.
    info->dwInterlaceFlags = AMINTERLACE_IsInterlaced | AMINTERLACE_Field1First;
    auto* source = new TestSource(type);
    graph->AddFilter(source, "source");
    IBaseFilter* vmr = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, CLSID_VideoMixingRenderer9, &vmr, "Video Mixing Renderer9"), S_OK);
    auto* control = Query<IVMRDeinterlaceControl9>(vmr, IID_IVMRDeinterlaceControl9);
    ASSERT_NE(control, nullptr);
    VMR9VideoDesc desc{sizeof desc, w, h, VMR9_SampleFieldInterleavedEvenFirst, MEDIASUBTYPE_YUY2.Data1, {}, {}};
    DWORD count = 0;
    // Asked twice: without an array to learn the count, then with an array of that size to be
    // filled.
    ASSERT_EQ(control->GetNumberOfDeinterlaceModes(&desc, &count, nullptr), S_OK);
    ASSERT_EQ(count, 3u);
    GUID modes[3]{};
    ASSERT_EQ(control->GetNumberOfDeinterlaceModes(&desc, &count, modes), S_OK);
    EXPECT_EQ(modes[0], DEINTERLACE_MODE_YADIF);
    desc.SampleFormat = VMR9_SampleProgressiveFrame; // nothing to do for whole frames
    EXPECT_EQ(control->GetNumberOfDeinterlaceModes(&desc, &count, nullptr), S_OK);
    EXPECT_EQ(count, 0u);
    // 0xFFFFFFFF sets the mode for all streams at once; stream 0 is asked further down to confirm
    // it.
    ASSERT_EQ(control->SetDeinterlaceMode(0xFFFFFFFF, &DEINTERLACE_MODE_YADIF), S_OK);
    ASSERT_EQ(ConnectFilters(graph, source, vmr, nullptr, true), S_OK);
    auto* media = Query<IMediaControl>(graph, IID_IMediaControl);
    media->Run();

    auto* mixing = static_cast<CVideoMixingRenderer9*>(vmr);
    // Starts above any ratio the loop can produce, so the first compared picture replaces it.
    double worst = 1e9;
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(source->Send(std::vector<BYTE>(input.begin() + i * frameBytes, input.begin() + (i + 1) * frameBytes)),
                  S_OK);
        // Sending frame i completes picture i - 1, so the first send completes nothing and the
        // count runs one behind.
        EXPECT_EQ(mixing->SamplesDeinterlaced(), i); // each picture needs the next frame
        if (i == 0)
            continue;
        // This is picture i - 1, hence the reference frame i - 1 below. The last of the eight
        // frames is not completed in this loop, so seven pictures are compared.
        const std::vector<BYTE>& ours = mixing->LastDeinterlaced();
        ASSERT_EQ(ours.size(), frameBytes);
        double squared = 0;
        for (size_t b = 0; b < frameBytes; ++b) {
            const double d = double(ours[b]) - expected[(i - 1) * frameBytes + b];
            squared += d * d;
        }
        const double mse = squared / double(frameBytes);
        // Peak signal-to-noise ratio in dB, keeping the lowest of the clip. An exact match has no
        // error to divide by and counts as 99. The limit of 40 dB below allows a mean squared
        // error of about 6.5, a typical difference of some 2.5 levels per byte.
        worst = std::min(worst, mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse));
    }
    EXPECT_GE(worst, 40.0);
    GUID actual{};
    EXPECT_EQ(control->GetActualDeinterlaceMode(0, &actual), S_OK);
    EXPECT_EQ(actual, DEINTERLACE_MODE_YADIF);
    // Progressive samples and the null mode are drawn as they come.
    EXPECT_EQ(control->SetDeinterlaceMode(0, &GUID_NULL), S_OK);
    // A GUID that names no deinterlace mode is refused, and the null mode set just before stays in
    // force.
    EXPECT_EQ(control->SetDeinterlaceMode(0, &MEDIASUBTYPE_YUY2), E_INVALIDARG);
    ASSERT_EQ(source->Send(std::vector<BYTE>(input.begin(), input.begin() + frameBytes)), S_OK);
    // Still 7, the count the loop ended with, although the connected type is marked interlaced:
    // the null mode decides.
    EXPECT_EQ(mixing->SamplesDeinterlaced(), frames - 1);
    media->Stop();
    media->Release();
    control->Release();
    vmr->Release();
    source->Release();
}

} // namespace
