// The capture side of the filter-graph layer on the manual graph clock: the
// simulated converter's samples (times, frame numbers, drops) through the
// tees, its sound with a clock that runs fast and starts late, the stream
// formats and the crossbar and tuner it answers, the allocator's lending,
// and the device list with its monikers, identity records and unplugging.
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/ScreenCaptureSource.h"
#include "platform/dshow/SimulatedAudioSource.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/SimulatedEncoderCard.h"
#include "platform/dshow/DevicePropertyPages.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/dshow/SoundInputSource.h"
#include "platform/media/AudioInput.h"
#include "platform/dshow/Tees.h"
#include "platform/dshow/V4l2CaptureSource.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/PropertyPageControls.h"
#include "tests/support/TestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Compositor.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/TabControl.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A deep copy of one delivered sample, so a test can look at it after the buffer has gone back to
// its allocator. The start and stop mean something only when timed is true; otherwise they must
// not be read as times.
struct ReceivedSample {
    bool timed;
    REFERENCE_TIME start, stop;
    bool discontinuity;
    std::vector<BYTE> data;
};

// A renderer that keeps every sample it is given.
class KeepingSink final : public CBaseFilter {
public:
    // The pin gets a reference to a sink that is still being constructed. Its constructor only
    // passes the reference on and stores it; samples are pushed through it once the graph runs.
    KeepingSink() : CBaseFilter("Keeping Sink"), m_pin(*this) {}
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    std::vector<ReceivedSample> samples;
    // The type agreed on at connection, so call this only after a successful Connect. The
    // reference points into the pin and its format block changes with the connection.
    const AM_MEDIA_TYPE& Type() const { return m_pin.ConnectionType(); }

private:
    class Pin final : public CBaseInputPin {
    public:
        explicit Pin(KeepingSink& sink) : CBaseInputPin(sink, "In"), m_sink(sink) {}
        using CBaseInputPin::Receive;
        // Data handed over as bare bytes would carry no times and no discontinuity mark, so this
        // overload refuses it and a delivery by that path shows up as a failure instead of a
        // half-filled record.
        HRESULT Receive(const BYTE*, LONG) override { return E_UNEXPECTED; }
        HRESULT Receive(IMediaSample* sample) override
        {
            ReceivedSample kept{};
            // Just S_OK counts as timed. A sample that has a start but no stop answers with
            // another success code and is recorded as untimed, as is one with no times.
            kept.timed = sample->GetTime(&kept.start, &kept.stop) == S_OK;
            kept.discontinuity = sample->IsDiscontinuity() == S_OK;
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            // The actual length is copied, not the buffer's capacity. The copy is needed because
            // the allocator lends the same memory again once the sample is released.
            kept.data.assign(data, data + sample->GetActualDataLength());
            m_sink.samples.push_back(std::move(kept));
            return S_OK;
        }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            // Video must be RGB24, because NumberOf and the pixel checks read three bytes a pixel.
            // Sound of any form is taken. A source that still offers another video subtype is
            // declined, which is why AddSource sets RGB24 before a test connects it.
            return type.subtype == MEDIASUBTYPE_RGB24 || type.majortype == MEDIATYPE_Audio ? S_OK : S_FALSE;
        }

    private:
        KeepingSink& m_sink;
    } m_pin;
};

// Asks an object for an interface and gives null when it has none, which several tests use as the
// answer they expect. A non-null result carries a reference that the caller has to release.
template <class T>
T* QueryLayer(IUnknown* object, REFIID iid)
{
    T* result = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

// The pin comes back with a reference of its own, so each caller releases it, apart from what the
// filter holds.
IPin* PinOf(IBaseFilter* filter, int index)
{
    IPin* pin = nullptr;
    filter->GetPin(index, &pin);
    return pin;
}

// The frame number of a bottom-up RGB24 sample.
uint32_t NumberOf(const ReceivedSample& sample, int width, int height)
{
    // Rows of a bitmap are padded to a multiple of four bytes. At 320 pixels that is 960 with no
    // padding; at 322 it would be 968 for 966 bytes of pixels.
    const int rowBytes = (3 * width + 3) & ~3;
    std::vector<BYTE> topDown(size_t(3) * width * height);
    // The sample's first row is the bottom of the picture, so row 0 of the copy comes from row
    // height - 1 of the sample. The padding is left behind, and the reader below is given a stride
    // of exactly 3 * width.
    for (int row = 0; row < height; ++row)
        std::memcpy(&topDown[size_t(row) * width * 3], &sample.data[size_t(height - 1 - row) * rowBytes],
                    size_t(3) * width);
    return CSimulatedCaptureSource::ReadFrameNumber(topDown.data(), width, height, width * 3);
}

// Gives the first moniker of a category with a reference for the caller, or null when the category
// has no device.
IMoniker* FirstDevice(REFGUID category)
{
    ICreateDevEnum* devices = nullptr;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                     reinterpret_cast<void**>(&devices));
    IEnumMoniker* monikers = nullptr;
    IMoniker* first = nullptr;
    // An empty category answers S_FALSE, which is a success code, and gives no enumerator. Testing
    // for S_OK exactly keeps the null enumerator from being used.
    if (devices && devices->CreateClassEnumerator(category, &monikers, 0) == S_OK) {
        monikers->Next(1, &first, nullptr);
        monikers->Release();
    }
    SafeRelease(devices);
    return first;
}

// The few fields of a pin's format that the tests compare, taken by value so that the media type
// can be freed at once.
struct PinFormatSeen {
    GUID subtype;
    LONG width, height;
    REFERENCE_TIME interval;
};

// GetFormat hands out an allocated media type, so it is read and deleted here. If the call fails
// the result stays all zero, which no expected format matches.
PinFormatSeen FormatOf(IAMStreamConfig* config)
{
    AM_MEDIA_TYPE* type = nullptr;
    PinFormatSeen seen{};
    if (SUCCEEDED(config->GetFormat(&type)) && type) {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(*type);
        // The height in a bitmap header is negative for a top-down picture; the absolute value
        // makes both orientations compare alike.
        seen = {type->subtype, info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight), info->AvgTimePerFrame};
        DeleteMediaType(type);
    }
    return seen;
}

// Each test gets a new graph and its own set of manual clocks. Filters live as long as the graph
// holds them, so the raw pointers that the helpers return stay valid until TearDown releases the
// graph.
class CaptureLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        control = QueryLayer<IMediaControl>(graph, IID_IMediaControl);
    }
    void TearDown() override
    {
        // Many tests end with the graph still running. It is stopped first so that no filter is
        // streaming when the last references go.
        control->Stop();
        SafeRelease(control);
        SafeRelease(graph);
    }
    // A source made RGB24 at 320x240, 25 frames a second, in the graph.
    CSimulatedCaptureSource* AddSource(SimulatedAnalogSetup setup = {})
    {
        auto* source = new CSimulatedCaptureSource(std::move(setup));
        graph->AddFilter(source, "source");
        AM_MEDIA_TYPE* format = nullptr;
        IPin* pin = PinOf(source, 0);
        IAMStreamConfig* config = QueryLayer<IAMStreamConfig>(pin, IID_IAMStreamConfig);
        pin->Release();
        // The current format is read, changed in its subtype alone and set back, so the size and
        // rate remain the source's defaults.
        config->GetFormat(&format);
        format->subtype = MEDIASUBTYPE_RGB24;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value and so cannot be
        // used in a function that returns a pointer.
        EXPECT_EQ(config->SetFormat(format), S_OK);
        DeleteMediaType(format);
        config->Release();
        source->Release(); // the graph keeps it
        return source;
    }
    // The graph takes over the sink, so a test may use the returned pointer while the filter stays
    // in the graph but must not release it.
    KeepingSink* AddSink(const char* name)
    {
        auto* sink = new KeepingSink;
        graph->AddFilter(sink, name);
        sink->Release();
        return sink;
    }
    // Joins two pins by their index on the filter. The result is returned unjudged, since one test
    // expects the connection to fail, and both pin references are released either way.
    HRESULT Connect(IBaseFilter* from, int fromPin, IBaseFilter* to, int toPin)
    {
        IPin* output = PinOf(from, fromPin);
        IPin* input = PinOf(to, toPin);
        const HRESULT hr = graph->Connect(output, input);
        output->Release();
        input->Release();
        return hr;
    }

    // A member of the fixture, so it exists before SetUp creates the graph and is destroyed after
    // TearDown has released it.
    CaptureDevices devices; // the manual clocks
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
};

TEST_F(CaptureLayerTest, FramesComeAsTheClockPassesTheirTimesThroughTheSmartTee)
{
    CSimulatedCaptureSource* source = AddSource();
    auto* tee = new CSmartTee;
    graph->AddFilter(tee, "tee");
    tee->Release();
    KeepingSink* capture = AddSink("capture");
    KeepingSink* preview = AddSink("preview");
    // Pin 0 of the source is its capture output and pin 0 of the tee its input. Of the tee's
    // outputs, 1 keeps the times and 2 is the preview without them.
    ASSERT_EQ(Connect(source, 0, tee, 0), S_OK);
    ASSERT_EQ(Connect(tee, 1, capture, 0), S_OK);
    ASSERT_EQ(Connect(tee, 2, preview, 0), S_OK);

    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(capture->samples.empty()); // nothing until the clock moves
    devices.AdvanceMs(999);
    // A frame is due every 40 ms, starting at 0. By 999 ms frames 0 to 24 have come, the last at
    // 960 ms; frame 25 is due at 1000 ms exactly and arrives with the next millisecond.
    ASSERT_EQ(capture->samples.size(), 25u);
    devices.AdvanceMs(1);
    ASSERT_EQ(capture->samples.size(), 26u);
    for (size_t i = 0; i < capture->samples.size(); ++i) {
        const ReceivedSample& s = capture->samples[i];
        ASSERT_TRUE(s.timed);
        // Times are in units of 100 ns, so 400,000 is one frame of 40 ms. Each stop equals the
        // next start, which leaves no gap between frames.
        EXPECT_EQ(s.start, REFERENCE_TIME(i) * 400'000);
        EXPECT_EQ(s.stop, REFERENCE_TIME(i + 1) * 400'000);
        EXPECT_EQ(NumberOf(s, 320, 240), i);
        // The preview has the same pictures, without times.
        EXPECT_FALSE(preview->samples[i].timed);
        EXPECT_EQ(preview->samples[i].data, s.data);
    }
    // The tee counts what came in, not what it handed out: 26 samples, although its two outputs
    // delivered 52 between them.
    EXPECT_EQ(tee->SamplesPassed(), 26);
    // Stopped, the clock drives nothing more.
    control->Stop();
    // A source still running would bring 25 more frames in this second.
    devices.AdvanceMs(1000);
    EXPECT_EQ(capture->samples.size(), 26u);
}

TEST_F(CaptureLayerTest, ADroppedFrameKeepsItsNumberAndTheNextOneIsADiscontinuity)
{
    SimulatedAnalogSetup setup;
    // One frame in four is lost, the last of each group: numbers 3, 7, 11 and so on.
    setup.dropEvery = 4;
    CSimulatedCaptureSource* source = AddSource(setup);
    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(source, 0, sink, 0), S_OK);
    control->Run();
    devices.AdvanceMs(400); // frames 0-10 are due; 3 and 7 are lost
    std::vector<uint32_t> numbers;
    std::vector<bool> breaks;
    for (const ReceivedSample& s : sink->samples) {
        numbers.push_back(NumberOf(s, 320, 240));
        breaks.push_back(s.discontinuity);
    }
    // The counter in the picture goes on over a lost frame, so the gaps can be seen in the numbers
    // themselves: nine samples out of eleven frames.
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
    // The mark belongs to the frame after the gap: sample 3 is frame 4 and sample 6 is frame 8.
    // The very first sample is not marked.
    EXPECT_EQ(breaks, (std::vector<bool>{false, false, false, true, false, false, true, false, false}));
    // The time follows the frame number, not the count of delivered samples. The fourth sample
    // starts at 160 ms, where the lost frame 3 would have started at 120 ms.
    EXPECT_EQ(sink->samples[3].start, 4 * 400'000);
}

TEST_F(CaptureLayerTest, TheInfiniteTeeGrowsAnOutputForEachConnectionAndFeedsThemAll)
{
    CSimulatedCaptureSource* source = AddSource();
    auto* tee = new CInfTee;
    graph->AddFilter(tee, "tee");
    tee->Release();
    // The input and one free output. Each time the free output is connected a new one appears, so
    // the count is the connected outputs plus two.
    ASSERT_EQ(tee->PinCount(), 2);
    // No output before the input has a type.
    KeepingSink* first = AddSink("first");
    EXPECT_TRUE(FAILED(Connect(tee, 1, first, 0)));
    // Output 1 of the source is its preview pin, which is why the samples checked at the end carry
    // no times.
    ASSERT_EQ(Connect(source, 1, tee, 0), S_OK);
    ASSERT_EQ(Connect(tee, 1, first, 0), S_OK);
    ASSERT_EQ(tee->PinCount(), 3);
    KeepingSink* second = AddSink("second");
    ASSERT_EQ(Connect(tee, 2, second, 0), S_OK);
    EXPECT_EQ(tee->PinCount(), 4);
    control->Run();
    // The frames at 0, 40 and 80 ms, the last due exactly at the time reached: three for each
    // branch.
    devices.AdvanceMs(80);
    EXPECT_EQ(first->samples.size(), 3u);
    EXPECT_EQ(second->samples.size(), 3u);
    // The preview pin's samples carry no times.
    EXPECT_FALSE(first->samples[0].timed);
}

TEST_F(CaptureLayerTest, TheSoundRunsOnTheDevicesOwnClockWithNominalTimes)
{
    SimulatedAudioSetup setup;
    auto* source = new CSimulatedAudioSource(setup);
    graph->AddFilter(source, "sound");
    source->Release();
    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(source, 0, sink, 0), S_OK);
    control->Run();
    // The device begins 200 ms after the graph runs, so one millisecond earlier nothing has come.
    devices.AdvanceMs(199);
    EXPECT_TRUE(sink->samples.empty()); // it starts late
    devices.AdvanceMs(10'000 - 199);
    // After the late start 9.8 s of the real rate: 470,870 frames, 245 whole blocks of 1920.
    ASSERT_EQ(sink->samples.size(), 245u);
    const ReceivedSample& last = sink->samples.back();
    // Times are counted in frames at the nominal 48,000 a second, from zero, whatever the real
    // rate and the late start. The block with index 244 starts at frame 468,480, which is 9.76 s
    // or 97,600,000 units.
    EXPECT_EQ(last.start, REFERENCE_TIME(244) * 1920 * 10'000'000 / 48'000);
    // The tone and the click at the start of each nominal second, on both channels.
    const auto* pcm = reinterpret_cast<const int16_t*>(sink->samples[25].data.data()); // frame 48000 on
    EXPECT_EQ(pcm[0], 32000);
    EXPECT_EQ(pcm[1], 32000);
    const auto* tone = reinterpret_cast<const int16_t*>(sink->samples[1].data.data());
    // Block 1 starts at frame 1920, and 1000 Hz has a period of 48 frames, so 40 whole periods
    // have passed. Frame 7 after that is at 52.5 degrees, and 12000 times its sine is about 9520.
    const double expected = 12000 * std::sin(2 * M_PI * 1000 * (1920 + 7) / 48000.0);
    // The channels alternate, so frame 7 of the left one is value 14. The tolerance of 1 leaves
    // room for rounding to a whole number.
    EXPECT_NEAR(tone[2 * 7], expected, 1);
}

TEST_F(CaptureLayerTest, TheStreamFormatsFollowTheCapabilityTableOrAnyWhenThereIsNone)
{
    // The same steps run for both kinds of device. The source is not put into a graph here, so the
    // test holds the one reference it has to release in each round.
    for (const bool withTable : {true, false}) {
        SCOPED_TRACE(withTable);
        SimulatedAnalogSetup setup;
        if (!withTable)
            setup.capabilities.clear();
        auto* source = new CSimulatedCaptureSource(setup);
        IPin* pin = PinOf(source, 0);
        IAMStreamConfig* config = QueryLayer<IAMStreamConfig>(pin, IID_IAMStreamConfig);
        // The count starts at -1 so that a 0 for the device without a table is known to have been
        // written by the call.
        int count = -1, size = 0;
        ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
        // The size of a VIDEO_STREAM_CONFIG_CAPS, the room a caller must give GetStreamCaps for
        // one record.
        EXPECT_EQ(size, 128);
        AM_MEDIA_TYPE* type = nullptr;
        if (withTable) {
            ASSERT_EQ(count, 8);
            VIDEO_STREAM_CONFIG_CAPS caps{};
            ASSERT_EQ(config->GetStreamCaps(1, &type, reinterpret_cast<BYTE*>(&caps)), S_OK);
            EXPECT_EQ(caps.MaxOutputSize.cx, 640);
            // 333,667 units of 100 ns a frame is 29.970 frames a second.
            EXPECT_EQ(caps.MinFrameInterval, 333'667);
            EXPECT_EQ(VideoInfo2Of(*type)->AvgTimePerFrame, 333'667);
            EXPECT_EQ(config->SetFormat(type), S_OK);
            DeleteMediaType(type);
            // Eight records have the indices 0 to 7, so 8 is the first one past the end. The
            // answer S_FALSE is a success code; a caller that tests with SUCCEEDED would not
            // notice the end of the table.
            EXPECT_EQ(config->GetStreamCaps(8, &type, reinterpret_cast<BYTE*>(&caps)), S_FALSE);
        } else {
            EXPECT_EQ(count, 0);
        }
        // 400x300 is not in the table.
        ASSERT_EQ(config->GetFormat(&type), S_OK);
        auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
        info->bmiHeader.biWidth = 400, info->bmiHeader.biHeight = 300;
        // One line for both cases: with a table the size must be refused, without one it must be
        // accepted. The comparison turns the result into a bool that has to equal !withTable.
        EXPECT_EQ(config->SetFormat(type) == S_OK, !withTable);
        DeleteMediaType(type);
        config->Release();
        pin->Release();
        source->Release();
    }
}

TEST_F(CaptureLayerTest, TheCrossbarInputAndTheTunedStationShowInThePicture)
{
    CSimulatedCaptureSource* source = AddSource();
    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(source, 0, sink, 0), S_OK);
    IAMCrossbar* crossbar = QueryLayer<IAMCrossbar>(source, IID_IAMCrossbar);
    IKsPropertySet* tuner = QueryLayer<IKsPropertySet>(source, IID_IKsPropertySet);
    ASSERT_TRUE(crossbar && tuner);
    LONG related = -1, physical = 0;
    // TRUE asks about an input pin. Input 2 is S-Video; further down input 1 is the composite one,
    // and input 3 is sound.
    crossbar->get_CrossbarPinInfo(TRUE, 2, &related, &physical);
    EXPECT_EQ(physical, PhysConn_Video_SVideo);
    // Output 0 is the video decoder, so a sound input cannot be led to it. The refused route must
    // leave the tuner's picture selected for the checks that follow.
    EXPECT_EQ(crossbar->Route(0, 3), E_INVALIDARG); // audio onto the video decoder

    // Asks the tuner anew at each call, so every check sees the state after the latest tuning. If
    // the call wrote nothing, the zeroed record would show no signal.
    auto status = [&] {
        KSPROPERTY_TUNER_STATUS_S s{};
        DWORD returned = 0;
        tuner->Get(PROPSETID_TUNER, KSPROPERTY_TUNER_STATUS, nullptr, 0, &s, sizeof s, &returned);
        return s;
    };
    // The frequency is in Hz, and the result of the Set call is returned for the caller to judge.
    auto tune = [&](ULONG frequency) {
        KSPROPERTY_TUNER_FREQUENCY_S f{};
        f.Frequency = frequency;
        return tuner->Set(PROPSETID_TUNER, KSPROPERTY_TUNER_FREQUENCY, nullptr, 0, &f, sizeof f);
    };
    control->Run();
    // The newest sample turned top-down. A row of 320 pixels is 960 bytes and needs no padding, so
    // whole rows can be copied.
    auto lastPicture = [&] {
        std::vector<BYTE> topDown(size_t(320) * 240 * 3);
        const ReceivedSample& s = sink->samples.back();
        for (int row = 0; row < 240; ++row)
            std::memcpy(&topDown[size_t(row) * 960], &s.data[size_t(239 - row) * 960], 960);
        return topDown;
    };
    // The first station, a quarter of a tuning step off: the picture and its offset.
    ASSERT_EQ(tune(175'250'000 + 125'000), S_OK);
    devices.AdvanceMs(40);
    EXPECT_EQ(status().SignalStrength, 1u);
    // The field is unsigned; the cast reads it as a signed offset, as it may lie on either side of
    // the station.
    EXPECT_EQ(int32_t(status().PLLOffset), 2);
    std::vector<BYTE> picture = lastPicture(); // blue, green, red
    // Pixel 60 of the top row. Red at 191 with blue at 0 fits yellow, where a white bar would have
    // blue as well.
    EXPECT_EQ(picture[3 * 60 + 2], 191);       // the yellow bar
    EXPECT_EQ(picture[3 * 60], 0);
    // Between stations: no picture, the blocks still there.
    tune(190'000'000);
    devices.AdvanceMs(40);
    EXPECT_EQ(status().SignalStrength, 0u);
    picture = lastPicture();
    EXPECT_EQ(picture[3 * 60 + 2], 0);
    // Frames 0 and 1 came with the first 40 ms and frame 2 with the second. The counter goes on
    // while there is no signal, so a lost station cannot be mistaken for lost frames.
    EXPECT_EQ(CSimulatedCaptureSource::ReadFrameNumber(picture.data(), 320, 240, 960), 2u);
    // The composite input: its own order of bars and its number in the picture.
    ASSERT_EQ(crossbar->Route(0, 1), S_OK);
    devices.AdvanceMs(40);
    picture = lastPicture();
    EXPECT_EQ(CSimulatedCaptureSource::ReadInputId(picture.data(), 320, 240, 960), 1);
    EXPECT_EQ(picture[3 * 300 + 2], 191); // white on the right
    crossbar->Release();
    tuner->Release();
}

// The simulated picture, frame 5 of input 1 at 320 x 240: colour bars to two
// thirds down, a mark moving 8 pixels a frame, the input's blocks, then the
// counter's, each band of equal rows and each unlike the one above it.
TEST(SimulatedPicture, IsFourBandsOfEqualRows)
{
    constexpr int width = 320, height = 240;
    std::vector<BYTE> rgb;
    // Draws frame 5 of input 1 straight into a buffer, with no filter or graph. The rows run from
    // the top down, unlike those of a delivered sample.
    CSimulatedCaptureSource::DrawFrame(5, width, height, rgb, 1);
    ASSERT_EQ(rgb.size(), size_t(3) * width * height);
    const auto row = [&](int y) {
        return std::vector<BYTE>(rgb.begin() + 3 * width * y, rgb.begin() + 3 * width * (y + 1));
    };
    const auto red = [&](int x, int y) { return rgb[3 * (size_t(y) * width + x)]; };
    // Bounds for 240 rows: the bars end at 160, two thirds down, the mark takes 20 rows, the
    // input's blocks 20 and the counter's the last 40. The end of a band is not part of it.
    for (const auto& [first, end] : {std::pair{0, 160}, {160, 180}, {180, 200}, {200, 240}}) {
        for (int y = first + 1; y < end; ++y) {
            // Every row is compared with the first of its band, so a band that is one row too long
            // or short fails at its edge. The assertion is fatal to keep one wrong band from
            // reporting each of its rows.
            ASSERT_EQ(row(y), row(first)) << "row " << y << " of the band from " << first;
        }
        // The first band has no row above it to differ from.
        if (first > 0) {
            EXPECT_NE(row(first), row(first - 1)) << "the band from " << first;
        }
    }
    EXPECT_EQ(red(300, 159), 191) << "input 1's bars end in white";
    // Frame 5 at 8 pixels a frame puts the mark at 40. Pixel 300 of the same row, checked next, is
    // outside it and black.
    EXPECT_EQ(red(40, 160), 235) << "the mark 40 pixels in";
    EXPECT_EQ(red(300, 160), 0);
    EXPECT_EQ(CSimulatedCaptureSource::ReadInputId(rgb.data(), width, height, 3 * width), 1);
    EXPECT_EQ(CSimulatedCaptureSource::ReadFrameNumber(rgb.data(), width, height, 3 * width), 5u);
}

TEST_F(CaptureLayerTest, TheScreenCaptureSourceShowsTheComposedScreen)
{
    // The size is set before the source is made and connected, since the format it offers follows
    // the screen.
    SetVirtualScreenSize(64, 48);
    SetDesktopColor(RGB(10, 20, 30));
    auto* screen = new CScreenCaptureSource;
    graph->AddFilter(screen, "screen");
    screen->Release();
    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(screen, 0, sink, 0), S_OK);
    control->Run();
    devices.AdvanceMs(40);
    // Frames 0 and 1, due at 0 and at 40 ms; the second starts at 400,000 units.
    ASSERT_EQ(sink->samples.size(), 2u);
    const ReceivedSample& last = sink->samples.back();
    EXPECT_EQ(last.start, 400'000);
    // A row of 64 pixels is 192 bytes, already a multiple of four, so the sample has no padding.
    ASSERT_EQ(last.data.size(), size_t(64 * 3) * 48);
    EXPECT_EQ(last.data[0], 30); // blue, green, red
    EXPECT_EQ(last.data[1], 20);
    EXPECT_EQ(last.data[2], 10);
}

TEST_F(CaptureLayerTest, GivenAnAreaTheScreenSourceShowsItScaledToTheDestinationUntilTheRecordingStops)
{
    SetVirtualScreenSize(64, 48);
    SetDesktopColor(RGB(10, 20, 30));
    // A window class can be registered under one name once in a process. The static keeps the
    // result, so running the test again in the same process does not register it a second time.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.hbrBackground = CreateSolidBrush(RGB(200, 0, 0));
        wc.lpszClassName = "RedScreenArea";
        return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    // A red window of 16 by 12 that covers exactly the area recorded below, from (16, 12) to (32,
    // 24). The rest of the screen keeps the desktop colour, so a wrong area would show up as a
    // wrong colour.
    HWND red = CreateWindowEx(WS_EX_TOPMOST, "RedScreenArea", "", WS_POPUP | WS_VISIBLE, 16, 12, 16, 12, nullptr,
                              nullptr, nullptr, nullptr);
    // Paints the window now, as this test runs no message loop that would do it before the
    // capture.
    UpdateWindow(red);
    auto* screen = new CScreenCaptureSource;
    graph->AddFilter(screen, "screen");
    screen->Release();
    IPin* output = PinOf(screen, 0);
    // The configuration interface is found on the output pin, not on the filter.
    auto* config = QueryLayer<IScreenCaptureConfig>(output, IID_IScreenCaptureConfig);
    ASSERT_NE(config, nullptr);
    // The first rectangle is the part of the screen, the second the picture it becomes: 16 by 12
    // scaled to 32 by 24, twice as large each way.
    ScreenCaptureArea area{{16, 12, 32, 24}, {0, 0, 32, 24}, 1, 0, 0};
    EXPECT_EQ(config->SetScreenCaptureParam(nullptr, sizeof area, SCREEN_CAPTURE_PARAM_AREA), E_POINTER);
    // The size of the record has to match: four bytes too few are refused before the good call
    // that follows.
    EXPECT_EQ(config->SetScreenCaptureParam(&area, sizeof area - 4, SCREEN_CAPTURE_PARAM_AREA), E_INVALIDARG);
    ASSERT_EQ(config->SetScreenCaptureParam(&area, sizeof area, SCREEN_CAPTURE_PARAM_AREA), S_OK);

    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(screen, 0, sink, 0), S_OK);
    control->Run();
    devices.AdvanceMs(40);
    control->Stop();
    ASSERT_FALSE(sink->samples.empty());
    const std::vector<BYTE>& scaled = sink->samples.back().data;
    ASSERT_EQ(scaled.size(), size_t(32 * 3) * 24) << "the destination's size";
    // Three pixels of the 96-byte rows: the first, the last, and one near the middle, at row 12
    // and pixel 16, which is byte 1200. The third byte of a pixel is its red.
    for (size_t at : {size_t(0), scaled.size() - 3, size_t(32 * 3 * 12 + 48)})
        EXPECT_EQ(scaled[at + 2], 200) << "red everywhere: the area twice as large, at " << at;

    // The record that ends the recording gives the whole screen back.
    area.stopping = 1;
    ASSERT_EQ(config->SetScreenCaptureParam(&area, sizeof area, SCREEN_CAPTURE_PARAM_AREA), S_OK);
    // Disconnecting frees one end at a time, so both pins are done in turn. The new connection is
    // needed because the whole screen has another size, which the old media type does not
    // describe.
    graph->Disconnect(output);
    IPin* input = PinOf(sink, 0);
    graph->Disconnect(input);
    input->Release();
    // The small pictures of the first run are dropped, so the last sample below must come from the
    // second.
    sink->samples.clear();
    ASSERT_EQ(Connect(screen, 0, sink, 0), S_OK);
    control->Run();
    devices.AdvanceMs(40);
    ASSERT_FALSE(sink->samples.empty());
    const std::vector<BYTE>& whole = sink->samples.back().data;
    ASSERT_EQ(whole.size(), size_t(64 * 3) * 48);
    // The bottom-left pixel lies outside the red window. Its red of 10 is the desktop's, where the
    // scaled area would have given 200.
    EXPECT_EQ(whole[2], 10) << "the desktop at the bottom-left corner";
    config->Release();
    output->Release();
    DestroyWindow(red);
}

TEST(MemAllocatorTest, ItLendsItsSamplesOnceAndADecommitWakesAWaitingCaller)
{
    auto* allocator = new CMemAllocator;
    IMediaSample* sample = nullptr;
    // Before Commit there is nothing to wait for, so the call fails at once even without the
    // no-wait flag.
    EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    // One buffer of 64 bytes, alignment 1 and no prefix. With a single buffer, one loan is enough
    // to make the next caller wait.
    const ALLOCATOR_PROPERTIES wanted{1, 64, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    ASSERT_EQ(allocator->SetProperties(&wanted, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    // The length may go up to the buffer's 64 bytes; 65 is refused and the sample stays usable.
    EXPECT_EQ(sample->SetActualDataLength(65), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(10), S_OK);
    const REFERENCE_TIME start = 5, stop = 9;
    sample->SetTime(&start, &stop);
    IMediaSample* second = nullptr;
    // The only buffer is on loan. With the flag the call gives up at once, where without it this
    // thread would wait for a sample that it holds itself.
    EXPECT_EQ(allocator->GetBuffer(&second, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    // The buffers exist while the allocator is committed, so their number and size cannot change
    // then.
    EXPECT_EQ(allocator->SetProperties(&wanted, &actual), VFW_E_ALREADY_COMMITTED);
    // The last reference hands it back, its length and times forgotten on the next loan.
    sample->Release();
    // Asking without waiting shows that the release made the buffer free at once.
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    REFERENCE_TIME a = 0, b = 0;
    EXPECT_EQ(sample->GetTime(&a, &b), VFW_E_SAMPLE_TIME_NOT_SET);
    // The new loan starts with the full 64 bytes as its length, not the 10 set by the borrower
    // before.
    EXPECT_EQ(sample->GetActualDataLength(), 64);
    HRESULT waited = S_OK;
    // The sample is still on loan here, so the call has to wait. Whether the thread gets there
    // before or after the Decommit, the answer is the same, so the two need no further
    // coordination.
    std::thread waiter([&] { waited = allocator->GetBuffer(&second, nullptr, nullptr, 0); });
    allocator->Decommit();
    // The join comes before the result is read, as the other thread writes it. If the Decommit did
    // not wake the waiting caller, the test would hang here.
    waiter.join();
    EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
    // The sample comes back after the Decommit, while the test still holds the allocator.
    sample->Release();
    allocator->Release();
}

TEST_F(CaptureLayerTest, TheDeviceListShowsTheConverterUntilItIsUnplugged)
{
    // Two converters with different product numbers. The first one listed is the one unplugged
    // later, and the second shows that its records are not touched.
    CSimulatedAnalogDevice& device = devices.AddConverter();
    CSimulatedAnalogDevice& second = devices.AddConverter({}, {}, "Second", "VID_1B80&PID_E34B");
    IMoniker* video = FirstDevice(CLSID_VideoInputDeviceCategory);
    IMoniker* audio = FirstDevice(CLSID_AudioInputDeviceCategory);
    IMoniker* tuner = FirstDevice(AM_KSCATEGORY_TVTUNER);
    ASSERT_TRUE(video && audio && tuner);
    LPOLESTR name = nullptr;
    ASSERT_EQ(video->GetDisplayName(nullptr, nullptr, &name), S_OK);
    EXPECT_EQ(Utf16ToUtf8(name), device.VideoDisplayName());
    // The hardware identity appears in lower case in the display name, although AddConverter is
    // given it in upper case.
    EXPECT_NE(Utf16ToUtf8(name).find("vid_1b80&pid_e349"), std::string::npos);
    CoTaskMemFree(name);
    EXPECT_EQ(video->IsEqual(video), S_OK);
    EXPECT_EQ(video->IsEqual(audio), S_FALSE);
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(video->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(bag->Read(u"FriendlyName", &value, nullptr), S_OK);
    EXPECT_EQ(Utf16ToUtf8(value.bstrVal), CaptureDevices::kConverterName);
    // Frees the string the read allocated and leaves the variant empty for the next one.
    VariantClear(&value);
    EXPECT_EQ(bag->Read(u"Nothing", &value, nullptr), E_FAIL);
    bag->Release();
    // Identity records of the capture interface.
    const std::string interfaceKey = DeviceClassKeyPath(AM_KSCATEGORY_CAPTURE) + "\\##?#usb#vid_1b80&pid_e349&mi_00#" +
                                     "7&2a1f5c3&0&0001#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    EXPECT_EQ(ReadDeviceClassValue(interfaceKey, "DeviceInstance"), device.DeviceInstance());
    EXPECT_EQ(ReadDeviceClassValue(interfaceKey + "\\#global\\Device Parameters", "friendlyname"),
              CaptureDevices::kConverterName);

    // Bound into a running graph, then unplugged: its filters tell the graph, and it is gone.
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(video->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    graph->AddFilter(filter, "device");
    control->Run();
    device.Unplug();
    IMediaEventEx* events = QueryLayer<IMediaEventEx>(graph, IID_IMediaEventEx);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A timeout of 0 does not wait: the event must already be in the queue when Unplug returns.
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_DEVICE_LOST);
    // The first parameter names the lost filter by its IUnknown, so an application with several
    // devices can tell which one went. The second is 0 for a loss and 1 for a device that has come
    // back.
    EXPECT_EQ(reinterpret_cast<IUnknown*>(p1), static_cast<IUnknown*>(filter));
    EXPECT_EQ(p2, 0);
    // Releases what the event holds in its parameters, so it comes after the pointer has been
    // compared.
    events->FreeEventParams(code, p1, p2);
    events->Release();
    EXPECT_FALSE(ReadDeviceClassValue(interfaceKey, "DeviceInstance"));
    // The other converter is still there, with its records.
    IMoniker* left = FirstDevice(CLSID_VideoInputDeviceCategory);
    ASSERT_NE(left, nullptr);
    LPOLESTR leftName = nullptr;
    left->GetDisplayName(nullptr, nullptr, &leftName);
    EXPECT_EQ(Utf16ToUtf8(leftName), second.VideoDisplayName());
    CoTaskMemFree(leftName);
    left->Release();
    const std::string secondKey = DeviceClassKeyPath(AM_KSCATEGORY_CAPTURE) + "\\##?#usb#vid_1b80&pid_e34b&mi_00#" +
                                  "7&2a1f5c3&0&0002#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    EXPECT_EQ(ReadDeviceClassValue(secondKey, "DeviceInstance"), second.DeviceInstance());
    filter->Release();
    video->Release();
    audio->Release();
    tuner->Release();
}

// The system's sound input listed among the audio inputs: its filter opens
// the input only while it runs and hands on what it captured in blocks of
// 40 ms, stamped by the frames before them.
TEST_F(CaptureLayerTest, ASoundInputIsListedAndDeliversWhatItCapturesWhileRunning)
{
    CVirtualAudioInput input;
    // The filter will find its input through this setting, which holds a pointer to a local
    // object. The last line of the test takes it back before the object goes out of scope.
    UseVirtualAudioInput(&input);
    // One second of sound at 48,000 frames of four bytes, 16 bits for each of two channels.
    std::vector<uint8_t> frames(48000 * 4);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = uint8_t(i * 7 + i / 251);
    input.SetSource(frames, false);
    const std::vector<std::string> names = devices.AddSoundInputs();
    ASSERT_EQ(names.size(), 1u);
    IMoniker* moniker = CaptureDevices::Moniker(CLSID_AudioInputDeviceCategory, names[0]);
    ASSERT_NE(moniker, nullptr);
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    moniker->Release();
    EXPECT_FALSE(input.IsOpen()) << "listing and binding leave the input alone";
    graph->AddFilter(filter, "sound");
    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(filter, 0, sink, 0), S_OK);
    const auto* format = reinterpret_cast<const WAVEFORMATEX*>(sink->Type().pbFormat);
    EXPECT_EQ(format->nSamplesPerSec, 48000u);
    EXPECT_EQ(format->nChannels, 2u);
    control->Run();
    ASSERT_TRUE(input.IsRunning());
    // A block is 1920 frames, so these 1000 are kept back by the filter until more arrive.
    EXPECT_EQ(input.Step(1000), 1000u);
    EXPECT_TRUE(sink->samples.empty()) << "less than a block";
    EXPECT_EQ(input.Step(4000), 4000u);
    // The 5000 frames captured so far make two whole blocks, 3840 frames; the remaining 1160 are
    // not delivered.
    ASSERT_EQ(sink->samples.size(), 2u);
    std::vector<uint8_t> received;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sink->samples[i].start, REFERENCE_TIME(i) * 400'000);
        EXPECT_EQ(sink->samples[i].stop, REFERENCE_TIME(i + 1) * 400'000);
        received.insert(received.end(), sink->samples[i].data.begin(), sink->samples[i].data.end());
    }
    // Compares as many bytes as were received, so the size check after it is needed too: an empty
    // result would be equal as well.
    EXPECT_TRUE(std::equal(received.begin(), received.end(), frames.begin())) << "the bytes in order";
    EXPECT_EQ(received.size(), 2u * 1920 * 4);
    control->Stop();
    EXPECT_FALSE(input.IsOpen());
    // With the input closed no frame is taken, so the source's data does not move on.
    EXPECT_EQ(input.Step(1920), 0u);

    // A busy input records nothing and tells the graph the device is lost.
    input.SetRefuseOpen(true);
    // The failure to open is looked for in the graph's events, not in the result of Run, so that
    // result is left alone here.
    control->Run();
    IMediaEventEx* events = QueryLayer<IMediaEventEx>(graph, IID_IMediaEventEx);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_DEVICE_LOST);
    EXPECT_EQ(reinterpret_cast<IUnknown*>(p1), static_cast<IUnknown*>(filter));
    events->FreeEventParams(code, p1, p2);
    events->Release();
    control->Stop();
    filter->Release();
    UseVirtualAudioInput(nullptr);
}

// The capture pin of a device with formats names their page (the preview
// pin and a device without a table name none). The page lists the table's
// colour formats, the sizes of the chosen one and its rates, and shows the
// pin's format; OK sets the chosen one, Cancel leaves the pin as it was. A
// connected pin of the stopped device takes a new format once it is free.
TEST_F(CaptureLayerTest, TheCapturePinsFormatPageSetsAFormatOfItsTable)
{
    // The identifiers of the page's three lists and of the frame's Apply button, which the steps
    // use to reach the controls.
    constexpr int kColours = 80, kSizes = 81, kRates = 82, kApply = 0x3021;
    // Kept out of the graph for the first half. The reference from new is the test's own until the
    // last line, beside the one the graph takes later.
    auto* source = new CSimulatedCaptureSource;
    IPin* pin = PinOf(source, 0);
    IAMStreamConfig* config = QueryLayer<IAMStreamConfig>(pin, IID_IAMStreamConfig);
    ISpecifyPropertyPages* named = QueryLayer<ISpecifyPropertyPages>(pin, IID_ISpecifyPropertyPages);
    ASSERT_NE(named, nullptr);
    CAUUID pages{};
    ASSERT_EQ(named->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], CLSID_CaptureFormatPropertyPage);
    // The array of page identifiers belongs to the caller and is freed with the task allocator.
    CoTaskMemFree(pages.pElems);
    named->Release();
    IPin* preview = PinOf(source, 1);
    EXPECT_EQ(QueryLayer<ISpecifyPropertyPages>(preview, IID_ISpecifyPropertyPages), nullptr);
    preview->Release();
    SimulatedAnalogSetup tableless;
    tableless.capabilities.clear();
    auto* plain = new CSimulatedCaptureSource(tableless);
    IPin* plainPin = PinOf(plain, 0);
    EXPECT_EQ(QueryLayer<ISpecifyPropertyPages>(plainPin, IID_ISpecifyPropertyPages), nullptr);
    plainPin->Release();
    plain->Release();

    // Filled by the steps while the frame is open and checked after it has closed.
    std::vector<std::string> colours, sizes, rates, smallRates;
    std::string shownSize, shownRate;
    bool applyBefore = true, applyAfter = false, droppedByClick = false, colourChanges = false;
    // Runs inside the open frame: it notes what the page shows, opens a list with the mouse, then
    // chooses a size and leaves with OK.
    const auto firstLook = [&](HWND frame) {
        colours = tev::test::ComboLines(tev::test::PageControl(frame, kColours));
        sizes = tev::test::ComboLines(tev::test::PageControl(frame, kSizes));
        rates = tev::test::ComboLines(tev::test::PageControl(frame, kRates));
        shownSize = tev::test::ChosenLine(tev::test::PageControl(frame, kSizes));
        applyBefore = IsWindowEnabled(GetDlgItem(frame, kApply)) != FALSE;
        // The page's lists take the mouse: a click opens one.
        HWND sizeList = tev::test::PageControl(frame, kSizes);
        RECT box{};
        GetWindowRect(sizeList, &box);
        // Six pixels in from the right edge, where a drop-down list has its button, and half way
        // down.
        InjectMouseButton(MouseButton::Left, true, box.right - 6, (box.top + box.bottom) / 2);
        InjectMouseButton(MouseButton::Left, false, box.right - 6, (box.top + box.bottom) / 2);
        MSG msg;
        // The injected click waits in the message queue. It has to be dispatched here, since the
        // list is asked for its state right after.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        droppedByClick = SendMessage(sizeList, CB_GETDROPPEDSTATE, 0, 0) != 0;
        // Closes the list again so that the choice below starts from the ordinary state of the
        // page.
        SendMessage(sizeList, CB_SHOWDROPDOWN, FALSE, 0);
        tev::test::ChoosePageLine(frame, kSizes, "352 x 288");
        applyAfter = IsWindowEnabled(GetDlgItem(frame, kApply)) != FALSE;
        SendMessage(frame, WM_COMMAND, IDOK, 0);
    };
    // The second opening: it looks at what OK has set, tries other choices and leaves with Cancel.
    const auto secondLook = [&](HWND frame) {
        shownSize = tev::test::ChosenLine(tev::test::PageControl(frame, kSizes));
        shownRate = tev::test::ChosenLine(tev::test::PageControl(frame, kRates));
        // Another colour keeps the size; the small size offers its range of rates.
        tev::test::ChoosePageLine(frame, kColours, "RGB24");
        colourChanges = IsWindowEnabled(GetDlgItem(frame, kApply)) != FALSE;
        EXPECT_EQ(tev::test::ChosenLine(tev::test::PageControl(frame, kSizes)), "352 x 288");
        tev::test::ChoosePageLine(frame, kSizes, "320 x 240");
        smallRates = tev::test::ComboLines(tev::test::PageControl(frame, kRates));
        SendMessage(frame, WM_COMMAND, IDCANCEL, 0);
    };
    // One step for each opening of a frame with this title, in order. The call that opens the
    // frame returns after the step has closed it, so the checks below it see the step's results.
    tev::test::DialogSteps steps("Converter", {firstLook, secondLook});
    IUnknown* object = pin;
    ASSERT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"Converter", 1, &object, 1, &CLSID_CaptureFormatPropertyPage, 0,
                                     0, nullptr),
              S_OK);
    EXPECT_EQ(colours, (std::vector<std::string>{"YUY2", "RGB24"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"720 x 576", "640 x 480", "352 x 288", "320 x 240"}));
    EXPECT_EQ(shownSize, "320 x 240") << "the pin's format before any was set";
    // 29.970 is the interval 333,667 and 25.000 the interval 400,000, written with three decimals.
    EXPECT_EQ(rates, (std::vector<std::string>{"29.970", "25.000"}));
    EXPECT_FALSE(applyBefore);
    EXPECT_TRUE(applyAfter);
    EXPECT_TRUE(droppedByClick) << "the page lies above the tab strip";
    PinFormatSeen set = FormatOf(config);
    EXPECT_EQ(set.subtype, MEDIASUBTYPE_YUY2);
    EXPECT_EQ(set.width, 352);
    EXPECT_EQ(set.height, 288);
    // The rate was not touched in the first look, so the pin keeps 25 frames a second with its new
    // size.
    EXPECT_EQ(set.interval, 400'000);

    ASSERT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"Converter", 1, &object, 1, &CLSID_CaptureFormatPropertyPage, 0,
                                     0, nullptr),
              S_OK);
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(shownSize, "352 x 288");
    EXPECT_EQ(shownRate, "25.000");
    EXPECT_EQ(smallRates, (std::vector<std::string>{"29.970", "25.000"}));
    EXPECT_TRUE(colourChanges) << "another colour alone is a change to apply";
    set = FormatOf(config);
    // RGB24 and 320 x 240 were chosen in the second look and dropped by Cancel, so the pin still
    // has the format from the first.
    EXPECT_EQ(set.subtype, MEDIASUBTYPE_YUY2) << "cancelled: nothing changed";
    EXPECT_EQ(set.width, 352);

    // Connected, the pin keeps its format until it is free; running, it takes none.
    graph->AddFilter(source, "source");
    // The pin is now set to YUY2, which KeepingSink declines, so a null renderer takes its place.
    auto* sink = new CNullRenderer;
    graph->AddFilter(sink, "sink");
    sink->Release();
    ASSERT_EQ(Connect(source, 0, sink, 0), S_OK);
    AM_MEDIA_TYPE* large = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    ASSERT_EQ(config->GetStreamCaps(0, &large, reinterpret_cast<BYTE*>(&caps)), S_OK);
    // Accepted although the pin is connected, but it becomes the format for the next connection.
    // From here GetFormat and ConnectionMediaType differ: 720 pixels wide against 352.
    EXPECT_EQ(config->SetFormat(large), S_OK);
    EXPECT_EQ(FormatOf(config).width, 720) << "the format the pin takes next";
    AM_MEDIA_TYPE connected{};
    // Fills a structure of the caller's with a copy; its format block is freed with FreeMediaType,
    // while GetFormat's allocated type needs DeleteMediaType.
    ASSERT_EQ(pin->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(VideoInfo2Of(connected)->bmiHeader.biWidth, 352) << "the connection keeps its format";
    FreeMediaType(connected);
    ASSERT_EQ(control->Run(), S_OK);
    // A running pin refuses even a format of its own table, so an application has to stop the
    // graph first.
    EXPECT_EQ(config->SetFormat(large), VFW_E_NOT_STOPPED);
    control->Stop();
    IPin* input = PinOf(sink, 0);
    graph->Disconnect(input);
    graph->Disconnect(pin);
    // The new connection takes the format set while the old one was in place.
    ASSERT_EQ(Connect(source, 0, sink, 0), S_OK);
    EXPECT_EQ(FormatOf(config).width, 720) << "taken once the pin was free";
    AM_MEDIA_TYPE reconnected{};
    ASSERT_EQ(pin->ConnectionMediaType(&reconnected), S_OK);
    EXPECT_EQ(VideoInfo2Of(reconnected)->bmiHeader.biWidth, 720);
    FreeMediaType(reconnected);
    graph->Disconnect(input);
    graph->Disconnect(pin);
    input->Release();
    DeleteMediaType(large);
    config->Release();
    pin->Release();
    source->Release();
}

// The encoder card's pages over the card itself: each shows the card's
// value, a changed row is written on OK and only then; an object without
// the encoder set gets none of them.
TEST_F(CaptureLayerTest, TheEncoderPagesShowAndSetTheCardsEncoder)
{
    // Each page numbers its rows from 60, so the same identifier means another setting on each
    // tab: the size, the rate, or the length of a group of pictures.
    constexpr int kFirstRow = 60;
    auto* card = new CSimulatedEncoderCard;
    IUnknown* object = static_cast<IBaseFilter*>(card);
    // The order is the order of the tabs: 0 for the picture size, 1 for the rate and 2 for the
    // group of pictures.
    const CLSID pages[] = {CLSID_EncoderFormatPage2, CLSID_EncoderPage4, CLSID_EncoderPage3};
    std::string size, rate, length, distance;
    // Goes through the three tabs, notes the values shown, changes the size on the first and the
    // second row on the last, then presses OK once for both changes.
    const auto look = [&](HWND frame) {
        size = tev::test::ChosenLine(tev::test::PageControl(frame, kFirstRow));
        tev::test::ChoosePageLine(frame, kFirstRow, "352 pixels wide");
        HWND tabs = GetDlgItem(frame, 0x3020);
        for (int tab : {1, 2}) {
            SendMessage(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
            // Selecting a tab by message does not send the notification that a click would, so it
            // is sent by hand to make the frame change its page.
            NMHDR change{tabs, UINT_PTR(0x3020), TCN_SELCHANGE};
            SendMessage(frame, WM_NOTIFY, WPARAM(0x3020), reinterpret_cast<LPARAM>(&change));
            char text[16] = {};
            GetWindowText(tev::test::PageControl(frame, kFirstRow), text, sizeof text);
            (tab == 1 ? rate : length) = text;
        }
        // The loop ends on tab 2, so this is the second row of the page for the group of pictures.
        HWND second = tev::test::PageControl(frame, kFirstRow + 1);
        char text[16] = {};
        GetWindowText(second, text, sizeof text);
        distance = text;
        SetWindowText(second, "2");
        // Tells the page that the edit's text has changed, as the control would when a user types.
        // A page writes a row on OK only if it knows it was changed.
        SendMessage(GetParent(second), WM_COMMAND, MAKEWPARAM(kFirstRow + 1, EN_CHANGE),
                    reinterpret_cast<LPARAM>(second));
        SendMessage(frame, WM_COMMAND, IDOK, 0);
    };
    std::vector<std::string> afterApply;
    const auto cancel = [&](HWND frame) {
        tev::test::ChoosePageLine(frame, kFirstRow, "480 pixels wide");
        SendMessage(frame, WM_COMMAND, 0x3021, 0); // Apply: the page shows the card's values again
        afterApply = tev::test::ComboLines(tev::test::PageControl(frame, kFirstRow));
        tev::test::ChoosePageLine(frame, kFirstRow, "720 pixels wide");
        SendMessage(frame, WM_COMMAND, IDCANCEL, 0);
    };
    tev::test::DialogSteps steps("Card", {look, cancel});
    ASSERT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"Card", 1, &object, 3, pages, 0, 0, nullptr), S_OK);
    EXPECT_EQ(size, "720 pixels wide");
    // 2222 * 2700 is 5,999,400 bit/s, shown in whole kilobits as 5999.
    EXPECT_EQ(rate, "5999") << "2222 steps of 2700 bit/s";
    EXPECT_EQ(length, "15");
    EXPECT_EQ(distance, "3");
    EncoderSettings set = card->Settings();
    EXPECT_EQ(set.resolutionCode, 2);
    EXPECT_EQ(set.gop[0], 15) << "an unchanged row is left alone";
    EXPECT_EQ(set.gop[1], 2);
    // The rate was shown but not changed, so its exact value stays. Writing 5999 kbit/s back would
    // make 2221.85 steps and could lose one.
    EXPECT_EQ(set.bitRateUnits, 2222);
    // A page count of 1 takes just the first entry of the array, the picture size.
    ASSERT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"Card", 1, &object, 1, pages, 0, 0, nullptr), S_OK);
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(afterApply, (std::vector<std::string>{"720 pixels wide", "480 pixels wide", "352 pixels wide"}));
    // Code 1 is 480 pixels, written by Apply. The 720 chosen after it went with Cancel, which does
    // not undo what was applied.
    EXPECT_EQ(card->Settings().resolutionCode, 1) << "applied, then cancelled";

    auto* converter = new CSimulatedCaptureSource;
    IUnknown* other = static_cast<IBaseFilter*>(converter);
    // All three pages are refused for this object, so the frame has nothing to show and fails
    // without opening.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"x", 1, &other, 3, pages, 0, 0, nullptr), E_FAIL)
        << "no encoder set: no page";
    converter->Release();
    card->Release();
}

// A device that names one record per rate, as a webcam driver does: the
// page lists each size once with exactly the rates its records name (none
// in between), and the device then streams the chosen size at the chosen rate.
TEST_F(CaptureLayerTest, TheFormatPageOffersTheRatesOfADeviceThatNamesOneRecordPerRate)
{
    constexpr int kColours = 80, kSizes = 81, kRates = 82;
    // Frame times in units of 100 ns, rounded: 10,000,000 / 30 is 333,333 and 10,000,000 / 15 is
    // 666,667.
    const REFERENCE_TIME fps30 = 333'333, fps15 = 666'667, fps10 = 1'000'000;
    SimulatedAnalogSetup webcam;
    // The shortest and longest interval of each record are equal, so a record stands for one rate
    // and not a range. YUY2 comes in one size at one rate, which lets the test see that the lists
    // follow the chosen colour.
    webcam.capabilities = {{MEDIASUBTYPE_YUY2, 640, 480, fps30, fps30},  {MEDIASUBTYPE_RGB24, 640, 480, fps30, fps30},
                           {MEDIASUBTYPE_RGB24, 640, 480, fps15, fps15}, {MEDIASUBTYPE_RGB24, 320, 240, fps30, fps30},
                           {MEDIASUBTYPE_RGB24, 320, 240, fps15, fps15}, {MEDIASUBTYPE_RGB24, 320, 240, fps10, fps10}};
    auto* source = new CSimulatedCaptureSource(webcam);
    graph->AddFilter(source, "webcam");
    source->Release();
    IPin* pin = PinOf(source, 0);
    IAMStreamConfig* config = QueryLayer<IAMStreamConfig>(pin, IID_IAMStreamConfig);

    std::vector<std::string> sizes, largeRates, smallRates;
    tev::test::DialogSteps steps("Webcam", {[&](HWND frame) {
                                     // The order matters: the sizes depend on the colour and the
                                     // rates on the size, so each list is read after the choice
                                     // before it. The small size exists for RGB24 alone.
                                     tev::test::ChoosePageLine(frame, kColours, "RGB24");
                                     tev::test::ChoosePageLine(frame, kSizes, "640 x 480");
                                     sizes = tev::test::ComboLines(tev::test::PageControl(frame, kSizes));
                                     largeRates = tev::test::ComboLines(tev::test::PageControl(frame, kRates));
                                     tev::test::ChoosePageLine(frame, kSizes, "320 x 240");
                                     smallRates = tev::test::ComboLines(tev::test::PageControl(frame, kRates));
                                     tev::test::ChoosePageLine(frame, kRates, "10.000");
                                     SendMessage(frame, WM_COMMAND, IDOK, 0);
                                 }});
    IUnknown* object = pin;
    ASSERT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"Webcam", 1, &object, 1, &CLSID_CaptureFormatPropertyPage, 0, 0,
                                     nullptr),
              S_OK);
    EXPECT_EQ(steps.opened, 1);
    // RGB24 has two records of the large size and three of the small one, yet each size is listed
    // once.
    EXPECT_EQ(sizes, (std::vector<std::string>{"640 x 480", "320 x 240"}));
    // The 10 frames a second of the small size must not appear for the large one, which has no
    // such record.
    EXPECT_EQ(largeRates, (std::vector<std::string>{"30.000", "15.000"}));
    EXPECT_EQ(smallRates, (std::vector<std::string>{"30.000", "15.000", "10.000"}));
    const PinFormatSeen set = FormatOf(config);
    EXPECT_EQ(set.subtype, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(set.width, 320);
    EXPECT_EQ(set.height, 240);
    EXPECT_EQ(set.interval, fps10);
    config->Release();
    pin->Release();

    KeepingSink* sink = AddSink("sink");
    ASSERT_EQ(Connect(source, 0, sink, 0), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // At 100 ms a frame, frames 0 to 9 are due by 999 ms, the last at 900 ms.
    devices.AdvanceMs(999);
    ASSERT_EQ(sink->samples.size(), 10u) << "ten frames a second";
    for (size_t i = 0; i < sink->samples.size(); ++i) {
        EXPECT_EQ(sink->samples[i].start, REFERENCE_TIME(i) * fps10);
        ASSERT_EQ(sink->samples[i].data.size(), size_t(320 * 240 * 3));
        EXPECT_EQ(NumberOf(sink->samples[i], 320, 240), i);
    }
}

// A video4linux node names the format page only when it offers formats:
// one that cannot be opened (or is no capture node) offers none and names
// no page. (The page over a real node's formats is the one tested above.)
TEST_F(CaptureLayerTest, AVideoNodeWithoutFormatsNamesNoFormatPage)
{
    const tev::test::TempDir dir;
    const std::string plainFile = (dir.Path() / "video0").string();
    // An empty ordinary file: it exists and can be opened, but it does not answer as a capture
    // device. The other path fails one step earlier, as there is nothing to open.
    std::FILE* made = std::fopen(plainFile.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    for (const std::string& node : {std::string("/dev/nonexistent-video"), plainFile}) {
        auto* source = new CV4l2CaptureSource(node);
        IPin* pin = PinOf(source, 0);
        // The filter still has its output pin when the node is of no use, so a caller finds no
        // formats rather than no pin.
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(QueryLayer<ISpecifyPropertyPages>(pin, IID_ISpecifyPropertyPages), nullptr) << node;
        IAMStreamConfig* config = QueryLayer<IAMStreamConfig>(pin, IID_IAMStreamConfig);
        // The format interface is there and counts zero formats; what is missing is the page, so
        // the pin's answer depends on the count.
        ASSERT_NE(config, nullptr);
        int count = -1, size = 0;
        EXPECT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
        EXPECT_EQ(count, 0) << node;
        config->Release();
        pin->Release();
        source->Release();
    }
}

// The frame shows only pages it can make for the objects: an unknown class
// and a page whose interface the object lacks are left out, and without any
// page nothing opens.
TEST_F(CaptureLayerTest, APropertyFrameWithoutAPageItCanShowOpensNothing)
{
    SimulatedAnalogSetup plain;
    // Takes away the crossbar and the stations, so the filter has neither interface that the first
    // two known pages need. The formats stay, but they are offered by the pin and not by the
    // filter asked here.
    plain.crossbar = false;
    plain.channels.clear();
    auto* source = new CSimulatedCaptureSource(plain);
    IUnknown* object = static_cast<IBaseFilter*>(source);
    // An identifier made up for the test, under which no page class is registered.
    const CLSID unknown = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    const CLSID pages[] = {unknown, CLSID_CrossbarPropertyPage, CLSID_TvTunerPropertyPage,
                           CLSID_CaptureFormatPropertyPage};
    // No objects, and in the next call no pages, are errors in the arguments and answered as such.
    // A full list of which no page can be shown gives E_FAIL instead.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"x", 0, &object, 4, pages, 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"x", 1, &object, 0, pages, 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"x", 1, &object, 4, pages, 0, 0, nullptr), E_FAIL)
        << "no crossbar, no tuner and no stream formats (the filter is no pin) for the pages";
    // Here the object is asked for its own list of pages, and the missing interface is the answer.
    // In the calls above the caller named the pages.
    EXPECT_EQ(ShowObjectPropertyPages(object, nullptr, 10, 10, "x"), E_NOINTERFACE) << "it names no pages";
    source->Release();
}

} // namespace
