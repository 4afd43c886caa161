// The video capture node of a machine that has one (a webcam, a TV card, the
// kernel's test driver): listed among the video inputs under its card name,
// its formats offered, and frames of the chosen format delivered while the
// graph runs. Skipped where the machine has no such node.
#include "platform/dshow/V4l2CaptureSource.h"

#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/DShow.h"
#include "platform/dshow/MediaTypes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct CaptureNode {
    std::string path;
    std::string card;
    bool tuner = false; // its current input is a TV tuner
};

// The first node that streams YUYV or BGR24 pictures, empty when none.
CaptureNode FirstCaptureNode()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/video4linux", ignored)) {
        const std::string path = "/dev/" + entry.path().filename().string();
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        v4l2_input input{};
        const bool tuner = RetryVideoIoctl(fd, VIDIOC_G_INPUT, &input.index) == 0 &&
                           RetryVideoIoctl(fd, VIDIOC_ENUMINPUT, &input) == 0 && input.type == V4L2_INPUT_TYPE_TUNER;
        const bool streams = RetryVideoIoctl(fd, VIDIOC_QUERYCAP, &caps) == 0 &&
                             (caps.device_caps & V4L2_CAP_VIDEO_CAPTURE) && (caps.device_caps & V4L2_CAP_STREAMING) &&
                             !CV4l2CaptureSource::ReadFormats(fd).empty();
        close(fd);
        if (streams)
            return {path, reinterpret_cast<const char*>(caps.card), tuner};
    }
    return {};
}

// A renderer that keeps the length and the first bytes of each frame; the
// node's worker delivers them.
class NodeFrameSink final : public CBaseFilter {
public:
    NodeFrameSink() : CBaseFilter("Frame Sink"), m_pin(*this) {}
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }

    // The lengths of the first `count` frames, fewer when they do not come in time.
    std::vector<LONG> WaitForFrames(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_lengths.size() >= count; });
        return m_lengths;
    }
    bool AnyFrameDrawn()
    {
        std::lock_guard lock(m_mutex);
        return m_drawn;
    }

private:
    class Pin final : public CBaseInputPin {
    public:
        explicit Pin(NodeFrameSink& sink) : CBaseInputPin(sink, "In"), m_sink(sink) {}
        using CBaseInputPin::Receive;
        HRESULT Receive(const BYTE*, LONG) override { return E_UNEXPECTED; }
        HRESULT Receive(IMediaSample* sample) override
        {
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            const LONG length = sample->GetActualDataLength();
            std::lock_guard lock(m_sink.m_mutex);
            m_sink.m_drawn = m_sink.m_drawn || std::any_of(data, data + length, [](BYTE b) { return b != 0; });
            m_sink.m_lengths.push_back(length);
            m_sink.m_arrived.notify_all();
            return S_OK;
        }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE&) override { return S_OK; }

    private:
        NodeFrameSink& m_sink;
    } m_pin;

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<LONG> m_lengths;
    bool m_drawn = false;
};

TEST(V4l2CaptureSource, TheMachinesNodeIsListedAndDeliversFramesOfTheChosenFormat)
{
    const CaptureNode node = FirstCaptureNode();
    if (node.path.empty())
        GTEST_SKIP() << "this machine has no video capture node";

    ASSERT_GE(RegisterVideo4LinuxDevices(), 1);
    const std::vector<CaptureDeviceEntry> inputs = CaptureDevicesOf(CLSID_VideoInputDeviceCategory);
    const auto listed = std::find_if(inputs.begin(), inputs.end(), [&](const CaptureDeviceEntry& entry) {
        return entry.clsid == CLSID_V4l2CaptureSource && entry.friendlyName == node.card;
    });
    ASSERT_NE(listed, inputs.end()) << node.card;
    IBaseFilter* source = nullptr;
    ASSERT_EQ(listed->makeFilter(IID_IBaseFilter, reinterpret_cast<void**>(&source)), S_OK);

    RegisterFilterGraphClasses();
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    auto* sink = new NodeFrameSink;
    graph->AddFilter(source, "source");
    graph->AddFilter(sink, "sink");
    IPin* output = nullptr;
    IPin* input = nullptr;
    source->GetPin(0, &output);
    sink->GetPin(0, &input);

    // Each format the pin offers is one the node names; the last one is
    // taken, so that a choice other than the driver's first is tried.
    IAMStreamConfig* config = nullptr;
    ASSERT_EQ(output->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    ASSERT_GT(count, 0);
    std::vector<BYTE> caps(static_cast<size_t>(size));
    // A TV input offers the TV picture, whatever range of sizes its driver
    // scales to, and no size no one captures.
    bool tvPicture = false;
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* offered = nullptr;
        ASSERT_EQ(config->GetStreamCaps(i, &offered, caps.data()), S_OK);
        const BITMAPINFOHEADER& header = VideoInfo2Of(*offered)->bmiHeader;
        tvPicture = tvPicture ||
                    (header.biWidth == 720 && (std::abs(header.biHeight) == 576 || std::abs(header.biHeight) == 480));
        EXPECT_TRUE(!node.tuner || (header.biWidth >= 320 && header.biWidth <= 1920))
            << header.biWidth << "x" << header.biHeight;
        DeleteMediaType(offered);
    }
    EXPECT_TRUE(tvPicture || !node.tuner);
    AM_MEDIA_TYPE* chosen = nullptr;
    ASSERT_EQ(config->GetStreamCaps(count - 1, &chosen, caps.data()), S_OK);
    const BITMAPINFOHEADER picture = VideoInfo2Of(*chosen)->bmiHeader;
    const LONG frameBytes = chosen->subtype == MEDIASUBTYPE_YUY2
                                ? 2 * picture.biWidth * std::abs(picture.biHeight)
                                : ((3 * picture.biWidth + 3) & ~3) * std::abs(picture.biHeight);
    EXPECT_EQ(config->SetFormat(chosen), S_OK);
    DeleteMediaType(chosen);
    config->Release();

    ASSERT_EQ(graph->ConnectDirect(output, input, nullptr), S_OK);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    ASSERT_EQ(control->Run(), S_OK);
    const std::vector<LONG> frames = sink->WaitForFrames(5);
    control->Stop();
    ASSERT_GE(frames.size(), 5u) << "frames came from " << node.path;
    for (LONG length : frames)
        EXPECT_EQ(length, frameBytes) << picture.biWidth << "x" << picture.biHeight;
    EXPECT_TRUE(sink->AnyFrameDrawn()) << "every frame was black";

    control->Release();
    input->Release();
    output->Release();
    source->Release();
    sink->Release();
    graph->Release();
}

} // namespace
