// The output-device mode feeding two devices (the overlay primary and a
// mixing-renderer device, each in a window of its own) one PAL frame
// each, against mode 0 showing the same frame in one window of the same
// size, in the same run: the ratio of CPU time per frame, at most 2.2.
#include "bench/BenchRatios.h"
#include "monitor/DeviceVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/user/Compositor.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "video/VideoAllocator.h"

#include <algorithm>

namespace {
// The window is half the frame in both directions, so each paint also has to scale the picture
// down.
constexpr int kFrameWidth = 720, kFrameHeight = 576, kWindowWidth = 360, kWindowHeight = 288;

// Returns a frame with a reference that the caller must release. Its pixels are filled once, so
// the benchmark times only the showing.
IZQVideoFrame* StripedFrame()
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{kFrameWidth, kFrameHeight}, 4.0 / 3.0, 0);
    IZQVideoFrame* frame = nullptr;
    allocator->AllocVideoFrame(&frame, &info, 0, __FILE__, __LINE__);
    allocator->Release();
    // Rows are rounded up to four bytes. 720 pixels take 2160 bytes, already a multiple, which
    // makes 1244160 bytes in all.
    const size_t bytes = size_t((3 * kFrameWidth + 3) & ~3) * kFrameHeight;
    // The values run 0, 1, 2, 4, 5, 7 and so on, and wrap at 256.
    for (size_t i = 0; i < bytes; ++i)
        frame->GetBits()[i] = BYTE(i * 7 / 5);
    return frame;
}

HWND OutputWindow(int left)
{
    // A window class can be registered only once under a name, and this function is called several
    // times, so the static initialiser does it on the first call.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "DeviceModeBench";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowEx(0, "DeviceModeBench", "bench", WS_POPUP | WS_VISIBLE, left, 0, kWindowWidth, kWindowHeight,
                          nullptr, nullptr, nullptr, nullptr);
}

// Hands back two references, the mode through the parameter and its playback interface as the
// result. The caller releases both.
IZqPlaybackVideoMode* OpenMode(HWND window, int32_t modeId, IZqVideoMode** mode)
{
    const RECT rect{0, 0, kWindowWidth, kWindowHeight};
    CreateVideoModeForWindow(mode, window, &rect, modeId, nullptr, nullptr, 0);
    IZqPlaybackVideoMode* playback = nullptr;
    (*mode)->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback));
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{kFrameWidth, kFrameHeight}, 4.0 / 3.0, 0);
    // The call in the condition does the work: the format is offered up to three times, until it
    // is accepted with S_OK.
    for (int i = 0; i < 3 && playback->SetFrameFormat(&info, 1) != S_OK; ++i) {}
    return playback;
}

void DeviceModeTwoDevices(benchmark::State& state)
{
    StartBenchModel();
    // Room for two output windows side by side, 720 by 288.
    SetVirtualScreenSize(2 * kWindowWidth, kWindowHeight);
    // The single window lies on the same place as the first. It is destroyed before the devices
    // are measured, so that it cannot cover the first one.
    HWND first = OutputWindow(0), second = OutputWindow(kWindowWidth), single = OutputWindow(0);
    IZQVideoFrame* frame = StripedFrame();

    IZqVideoMode* vfw = nullptr;
    IZqPlaybackVideoMode* modeZero = OpenMode(single, VIDEO_MODE_VFW, &vfw);
    // The reference is one paint and one composition. The measured body below has two paints and
    // also just one composition.
    const double reference = BestSeconds([&] {
        modeZero->PaintVideo(frame, 0);
        ComposeScreen();
    });
    modeZero->Release();
    vfw->Release();
    DestroyWindow(single);

    IZqVideoMode* device = nullptr;
    IZqPlaybackVideoMode* devices = OpenMode(first, VIDEO_MODE_OVERLAY, &device);
    // DoDeviceAction is called on the concrete class, so the mode created for VIDEO_MODE_OVERLAY
    // has to be of this type.
    auto* output = dynamic_cast<CZqDShowDeviceVideoMode*>(device);
    DeviceActionRecord primary, other;
    // The primary device already exists with the mode, so its record is fetched. The second device
    // is described by hand and then added.
    output->DoDeviceAction(&primary, CZqDShowDeviceVideoMode::ACTION_GET_ACTIVE);
    other.window = second;
    other.windowRect = RECT{0, 0, kWindowWidth, kWindowHeight};
    other.frameRect = RECT{0, 0, kFrameWidth, kFrameHeight};
    other.aspectRatio = 4.0 / 3.0;
    output->DoDeviceAction(&other, CZqDShowDeviceVideoMode::ACTION_ADD);
    ReportAgainst(state, "x_mode_zero", reference, 2.2, [&] {
        for (DeviceActionRecord* target : {&primary, &other}) {
            // PaintVideo takes no device, so the one to receive the frame is activated before each
            // paint.
            output->DoDeviceAction(target, CZqDShowDeviceVideoMode::ACTION_ACTIVATE);
            devices->PaintVideo(frame, 0);
        }
        ComposeScreen();
    });
    // The playback interface and the mode are released before the windows they were showing in are
    // destroyed.
    devices->Release();
    device->Release();
    frame->Release();
    DestroyWindow(first);
    DestroyWindow(second);
}
BENCHMARK(DeviceModeTwoDevices)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
