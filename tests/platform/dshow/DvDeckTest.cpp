/*
 * Plays a simulated DV tape deck against a clock the tests move by hand, and checks what comes out
 * of it. The deck is reached as a capture device: BindDeck looks up its moniker by display name
 * and binds the filter, from which the transport, timecode and device interfaces are queried. One
 * test runs frames through a filter graph into FrameSink and compares them with the tape file.
 * Another drives the transport without a graph, and the last feeds hand-made frame buffers to the
 * pack readers. The tape is made once for the DvDeckTest cases and shared by them.
 */
#include "platform/dshow/DvDeck.h"

#include "CaptureDevices.h"
#include "DvDeck.h"

#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/MediaTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Keeps the DV frames it is given.
class FrameSink final : public CBaseFilter {
public:
    FrameSink() : CBaseFilter("Frame Sink"), m_pin(*this) {}
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    std::vector<std::vector<BYTE>> frames;

private:
    class Pin final : public CBaseInputPin {
    public:
        explicit Pin(FrameSink& sink) : CBaseInputPin(sink, "In"), m_sink(sink) {}
        using CBaseInputPin::Receive;
        HRESULT Receive(const BYTE* data, LONG size) override
        {
            // The bytes are copied here, so the stored frames stay valid after the caller reuses
            // its buffer.
            m_sink.frames.emplace_back(data, data + size);
            return S_OK;
        }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            // S_FALSE refuses a type. Only interleaved DV with the dvsd subtype gets through, so
            // what Receive stores can be compared with the tape's raw frames.
            return type.majortype == MEDIATYPE_Interleaved && type.subtype == MEDIASUBTYPE_dvsd ? S_OK : S_FALSE;
        }

    private:
        FrameSink& m_sink;
    } m_pin;
};

// The caller must release the reference it gets. By COM's rule the pointer is null when the object
// lacks the interface, which is what the tests assert on.
template <class T>
T* QueryDeck(IUnknown* object, REFIID iid)
{
    T* result = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

class DvDeckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_tape = std::make_unique<tev::test::DvTape>(); }
    static void TearDownTestSuite() { s_tape.reset(); }

    // The deck's filter, one reference.
    static IBaseFilter* BindDeck(const CSimulatedDvDeck& deck)
    {
        // The moniker is needed only for binding and is released at once; the filter's reference
        // passes to the caller. With no moniker under that name the result is null.
        IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, deck.DisplayName());
        IBaseFilter* filter = nullptr;
        if (moniker) {
            moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
            moniker->Release();
        }
        return filter;
    }

    static inline std::unique_ptr<tev::test::DvTape> s_tape;
    // As a fixture member it exists before a test body creates its decks and outlives them.
    // AdvanceMs on it is what moves time.
    CaptureDevices m_devices;
};

TEST_F(DvDeckTest, PlayHandsTheTapesFramesToTheRunningGraphOneAFrameTime)
{
    ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
    CSimulatedDvDeck deck(DvDeckSetup{s_tape->Path()});
    IBaseFilter* filter = BindDeck(deck);
    ASSERT_NE(filter, nullptr);
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    auto* sink = new FrameSink;
    graph->AddFilter(filter, "deck");
    graph->AddFilter(sink, "sink");
    IPin* output = nullptr;
    IPin* input = nullptr;
    filter->GetPin(0, &output);
    sink->GetPin(0, &input);
    ASSERT_EQ(graph->Connect(output, input), S_OK);
    auto* control = QueryDeck<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    auto* transport = QueryDeck<IAMExtTransport>(filter, IID_IAMExtTransport);
    ASSERT_NE(transport, nullptr);
    ASSERT_EQ(transport->put_Mode(ED_MODE_PLAY), S_OK);
    // One simulated second at 40 ms a frame gives the 25 frames expected below.
    m_devices.AdvanceMs(1000);

    std::ifstream tape(s_tape->Path(), std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(tape), {}};
    ASSERT_EQ(sink->frames.size(), 25u);
    // A frame takes 144000 bytes on the tape, so frame 2 must equal bytes 288000 to 431999.
    for (size_t i = 0; i < sink->frames.size(); ++i)
        EXPECT_TRUE(sink->frames[i] == std::vector<BYTE>(bytes.begin() + i * 144000, bytes.begin() + (i + 1) * 144000))
            << "frame " << i;
    auto* dropped = QueryDeck<IAMDroppedFrames>(output, IID_IAMDroppedFrames);
    // Starts at -1 so that a call which writes nothing fails the zero check.
    long lost = -1;
    ASSERT_NE(dropped, nullptr);
    dropped->GetNumDropped(&lost);
    EXPECT_EQ(lost, 0);

    // Winding shows nothing; the fast play shows the frames it passes.
    sink->frames.clear();
    transport->put_Mode(ED_MODE_FF);
    m_devices.AdvanceMs(200);
    EXPECT_TRUE(sink->frames.empty());
    transport->put_Mode(ED_MODE_PLAY_FASTEST_FWD);
    // 200 ms is five frame times, and the sink still gets one picture per 40 ms.
    m_devices.AdvanceMs(200);
    EXPECT_EQ(sink->frames.size(), 5u);

    control->Stop();
    for (IUnknown* held : std::initializer_list<IUnknown*>{dropped, transport, control, output, input, graph, filter})
        held->Release();
    sink->Release();
}

TEST_F(DvDeckTest, TheTransportAnswersForItsTapeAndLocatesOnlyOnIt)
{
    ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
    CSimulatedDvDeck deck(DvDeckSetup{s_tape->Path()});
    CSimulatedDvDeck empty(DvDeckSetup{""});
    IBaseFilter* filter = BindDeck(deck);
    IBaseFilter* emptyFilter = BindDeck(empty);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(emptyFilter, nullptr);
    auto* transport = QueryDeck<IAMExtTransport>(filter, IID_IAMExtTransport);
    auto* emptyTransport = QueryDeck<IAMExtTransport>(emptyFilter, IID_IAMExtTransport);
    ASSERT_NE(transport, nullptr);
    ASSERT_NE(emptyTransport, nullptr);
    long value = 0;
    EXPECT_EQ(transport->GetStatus(ED_MEDIA_TYPE, &value), S_OK);
    EXPECT_EQ(value, ED_MEDIA_DVC);
    EXPECT_EQ(emptyTransport->GetStatus(ED_MEDIA_TYPE, &value), S_OK);
    EXPECT_EQ(value, ED_MEDIA_NOT_PRESENT);
    EXPECT_EQ(transport->GetStatus(4608, &value), E_NOTIMPL);
    EXPECT_EQ(emptyTransport->put_Mode(ED_MODE_PLAY), E_FAIL) << "no tape to play";
    EXPECT_EQ(transport->put_Mode(12345), E_INVALIDARG);

    // The commands run in the listed order on one deck, and `frame` is the position expected
    // afterwards. The refused ones must therefore leave it at 100, where the first one put it.
    struct Case {
        BYTE command[8];
        BYTE reply;
        int frame;
    };
    // The target is a track number shifted left by one, low byte first: 1200 << 1 is 0x0960, sent
    // as 0x60, 0x09. With 12 tracks to a frame, track 1200 is frame 100, and track 3000 would be
    // frame 250.
    const Case cases[] = {
        {{0x00, 0x20, 0x52, 0x20, BYTE(1200 << 1), BYTE((1200 << 1) >> 8), 0, 0xFF}, 0x09, 100},
        {{0x00, 0x20, 0x51, 0x20, 0x10, 0, 0, 0xFF}, 0x0A, 100},                                 // not LOCATE
        {{0x00, 0x20, 0x52, 0x20, 0x11, 0, 0, 0xFF}, 0x0A, 100},                                 // bit 0 set
        {{0x00, 0x20, 0x52, 0x20, BYTE(3000 << 1), BYTE((3000 << 1) >> 8), 0, 0xFF}, 0x0A, 100}, // past the end
        {{0x00, 0x20, 0x52, 0x20, 0, 0, 0, 0xFF}, 0x09, 0},
    };
    for (const Case& c : cases) {
        // The reply overwrites the command in the same buffer, so each case works on a copy and
        // sets the length anew.
        BYTE frame[8];
        std::memcpy(frame, c.command, sizeof frame);
        long length = 8;
        transport->GetTransportBasicParameters(ED_RAW_EXT_DEV_CMD, &length, frame);
        EXPECT_EQ(frame[0], c.reply);
        EXPECT_EQ(deck.Frame(), c.frame);
    }
    auto* reader = QueryDeck<IAMTimecodeReader>(filter, IID_IAMTimecodeReader);
    ASSERT_NE(reader, nullptr);
    // Track 2100 is frame 175, and at 25 frames a second that is exactly 7 s.
    BYTE locate[8] = {0x00, 0x20, 0x52, 0x20, BYTE(2100 << 1), BYTE((2100 << 1) >> 8), 0, 0xFF};
    long length = 8;
    transport->GetTransportBasicParameters(ED_RAW_EXT_DEV_CMD, &length, locate);
    TIMECODE_SAMPLE sample{};
    // With this flag dwFrames carries the absolute track number. With the timecode flag below, the
    // same field holds BCD digits, two each for hours, minutes, seconds and frames.
    sample.dwFlags = ED_DEVCAP_ATN_READ;
    ASSERT_EQ(reader->GetTimecode(&sample), S_OK);
    EXPECT_EQ(sample.timecode.dwFrames, 2100u);
    sample.dwFlags = ED_DEVCAP_TIMECODE_READ;
    ASSERT_EQ(reader->GetTimecode(&sample), S_OK);
    EXPECT_EQ(sample.timecode.dwFrames, 0x00000700u) << "7 s in BCD, from the frame's own pack";
    reader->Release();

    // A step moves one frame each way and pauses there.
    const int at = deck.Frame();
    // From frame 175 one 40 ms step goes to 176, and the reverse step returns to 175.
    transport->put_Mode(ED_MODE_STEP);
    m_devices.AdvanceMs(40);
    EXPECT_EQ(deck.Frame(), at + 1);
    EXPECT_EQ(deck.Mode(), ED_MODE_FREEZE);
    transport->put_Mode(ED_MODE_STEP_REV);
    m_devices.AdvanceMs(40);
    EXPECT_EQ(deck.Frame(), at);
    // The device type is its one capability.
    auto* device = QueryDeck<IAMExtDevice>(filter, IID_IAMExtDevice);
    ASSERT_NE(device, nullptr);
    long type = 0;
    EXPECT_EQ(device->GetCapability(ED_DEVCAP_DEVICE_TYPE, &type, nullptr), S_OK);
    EXPECT_EQ(type, ED_DEVTYPE_VCR);
    EXPECT_EQ(device->GetCapability(ED_DEVCAP_TIMECODE_READ, &type, nullptr), E_NOTIMPL);
    device->Release();
    for (IUnknown* held : std::initializer_list<IUnknown*>{transport, emptyTransport, filter, emptyFilter})
        held->Release();
}

TEST(DvFramePacksTest, PacksThatAreNotBcdAreNotRead)
{
    // Filled with 0xFF, the frame carries no packs but those written below.
    std::vector<BYTE> frame(144000, 0xFF);
    // The time code pack of the first subcode block, and the recording date and time of the first VAUX block.
    const size_t code = 80 + 6, date = 3 * 80 + 3, time = date + 5;
    // After the leading byte come frames, seconds, minutes and hours in BCD, so this reads as
    // 1:56:34:12.
    const BYTE good[5] = {0x13, 0x12, 0x34, 0x56, 0x01};
    std::memcpy(&frame[code], good, 5);
    const BYTE day[5] = {0x62, 0xFF, 0x01, 0x05, 0x24}, clock[5] = {0x63, 0xFF, 0x30, 0x15, 0x10};
    std::memcpy(&frame[date], day, 5);
    std::memcpy(&frame[time], clock, 5);
    const auto read = DvFrameTimecode(frame.data(), frame.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((std::vector<int>{read->hours, read->minutes, read->seconds, read->frames}),
              (std::vector<int>{1, 56, 34, 12}));
    EXPECT_TRUE(DvFrameRecordingSecond(frame.data(), frame.size()).has_value());
    // Taken as tens plus units, 0x1A would be 20 and 0x3A would be 40, both possible seconds, so a
    // range check alone would let them through.
    for (const BYTE bad : {BYTE(0x1A), BYTE(0x3A)}) { // a low nibble past 9, and both
        frame[code + 2] = bad;
        EXPECT_FALSE(DvFrameTimecode(frame.data(), frame.size()).has_value()) << int(bad);
    }
    // The date pack is still whole; one bad byte in the clock pack is enough to give no result.
    frame[time + 2] = 0x3A;
    EXPECT_FALSE(DvFrameRecordingSecond(frame.data(), frame.size()).has_value());
    // A frame may carry its time code only in the second subcode block, as the last of its packs.
    std::memset(&frame[code], 0xFF, 5);
    // Block 2 starts at 160 and its first pack at 166. Packs lie 8 bytes apart, so the sixth is at
    // 206.
    std::memcpy(&frame[2 * 80 + 6 + 5 * 8], good, 5);
    const auto second = DvFrameTimecode(frame.data(), frame.size());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->minutes, 56);
}

} // namespace
