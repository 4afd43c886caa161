// The playout controller sending to the simulated deck: frames of a DV
// tape with a tone go through the push sources and the DV multiplexer,
// and what the deck receives is read back by ffprobe and measured.
#include "tvcapture/DVPlayOut.h"

#include "CaptureDevices.h"
#include "DvDeck.h"
#include "StreamProbe.h"
#include "TestSupport.h"

#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/MediaTypes.h"
#include "tvcapture/DvFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <vector>

namespace {

// At 48 kHz a 1000 Hz period is 48 samples, so each 1920-sample block holds exactly 40 periods.
// SendFrame makes the tone and the first test measures it from this one constant.
constexpr int kPlayoutToneHz = 1000;
constexpr int kSamplesPerFrame = 1920; // 48 kHz at 25 frames a second

// The format block stays empty: only the type, the subtype and the fixed size of one PAL frame
// describe the video.
AM_MEDIA_TYPE PlayoutVideoType()
{
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_dvsd;
    type.lSampleSize = kDvFrameBytesPal;
    return type;
}

// The returned type points into the caller's `format` and owns nothing: `format` has to outlive
// it, and pbFormat must not be freed.
AM_MEDIA_TYPE PlayoutSoundType(WAVEFORMATEX& format)
{
    // Two channels of 16 bits make 4 bytes a sample frame, and 48000 of these make 192000 bytes a
    // second.
    format = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_PCM;
    type.lSampleSize = 4;
    type.formattype = FORMAT_WaveFormatEx;
    type.cbFormat = sizeof format;
    type.pbFormat = reinterpret_cast<BYTE*>(&format);
    return type;
}

// Each test gets its own simulated deck, opened controller and one-buffer allocator, while the
// source tape is shared. A test builds the graph, runs it, sends frames through OnTheDecksClock
// and then looks at the deck or at the line file.
class DVPlayOutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_tape = std::make_unique<tev::test::DvTape>(); }
    static void TearDownTestSuite() { s_tape.reset(); }

    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // its pointers before using them.
        ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
        // The deck has to exist before the devices are enumerated, since the count below is
        // expected to be exactly one.
        m_deck = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{"", "ORVEX DV Camcorder", m_line});
        HRESULT made = E_FAIL;
        m_playout = new CDVPlayOut("CDVPlayOut", nullptr, &made);
        ASSERT_EQ(made, S_OK);
        int count = 0;
        ASSERT_TRUE(SUCCEEDED(m_playout->EnumerateDevices(&count, ENUM_SELECT | ENUM_1394)));
        ASSERT_EQ(count, 1);
        CaptureDeviceOpenInfo open;
        CCaptureControllerBase::InitDeviceOpenInfo(&open);
        open.flags = OPEN_BY_INDEX;
        open.index = 0;
        ASSERT_EQ(m_playout->OpenDevice(&open), S_OK);
        m_allocator = new CMemAllocator;
        // One buffer of one frame: GetBuffer in SendFrame waits until the previous sample has been
        // released by everyone, so frames cannot pile up in the allocator. The properties must be
        // set before Commit, and GetBuffer needs the commit.
        ALLOCATOR_PROPERTIES wanted{1, kDvFrameBytesPal, 1, 0}, actual{};
        ASSERT_EQ(m_allocator->SetProperties(&wanted, &actual), S_OK);
        ASSERT_EQ(m_allocator->Commit(), S_OK);
    }
    void TearDown() override
    {
        if (m_allocator) {
            m_allocator->Decommit();
            m_allocator->Release();
        }
        if (m_playout)
            m_playout->Release();
        // The deck goes last, after the controller that opened it has been released.
        m_deck.reset();
    }
    HRESULT Build(bool withSound)
    {
        // The sound buffer takes a whole block of 1920 * 4 = 7680 bytes with 100 bytes to spare.
        ALLOCATOR_PROPERTIES video{1, kDvFrameBytesPal, 1, 0}, audio{1, kSamplesPerFrame * 4 + 100, 1, 0};
        AM_MEDIA_TYPE videoType = PlayoutVideoType();
        WAVEFORMATEX format;
        AM_MEDIA_TYPE soundType = PlayoutSoundType(format);
        // Leaving out the sound means passing null for both its properties and its type. `format`
        // is a local of this method, so the sound type stays valid throughout the call.
        return m_playout->BuildPlayoutGraph(&m_progress, &video, &videoType, withSound ? &audio : nullptr,
                                            withSound ? &soundType : nullptr);
    }
    // Frame `index` of the tape as the next video sample, its tone block after it.
    void SendFrame(int index, bool withSound)
    {
        std::ifstream tape(s_tape->Path(), std::ios::binary);
        // Frames of raw DV all have the same size, so the frame's place in the file is a plain
        // multiplication.
        tape.seekg(std::streamoff(index) * kDvFrameBytesPal);
        IMediaSample* sample = nullptr;
        ASSERT_EQ(m_allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        tape.read(reinterpret_cast<char*>(data), kDvFrameBytesPal);
        sample->SetActualDataLength(kDvFrameBytesPal);
        // Times are in units of 100 ns, so 400000 is one frame of 40 ms; frame 3 runs from 1200000
        // to 1600000.
        REFERENCE_TIME start = index * 400000LL, stop = start + 400000;
        sample->SetTime(&start, &stop);
        EXPECT_EQ(m_playout->SendVideoSample(0, sample), S_OK);
        // Gives up this method's reference. Without it the single buffer would never come free and
        // the next GetBuffer would wait forever.
        sample->Release();
        if (!withSound)
            return;
        std::vector<int16_t> block(2 * kSamplesPerFrame);
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            // Time counts from the start of the tape and not of the block, so the sine runs on
            // across blocks: frame 1 starts at sample 1920, or 0.04 s.
            const double t = double(index * kSamplesPerFrame + i) / 48000;
            block[2 * i] = block[2 * i + 1] = int16_t(std::lround(8000 * std::sin(2 * M_PI * kPlayoutToneHz * t)));
        }
        // The length is in sample frames: 1920 here stands for 3840 values or 7680 bytes.
        EXPECT_EQ(m_playout->SendAudioBlock(reinterpret_cast<const BYTE*>(block.data()), kSamplesPerFrame), S_OK);
    }

    // The deck takes a frame per frame time: the frames go from a thread of
    // their own while the clock moves on.
    void OnTheDecksClock(const std::function<void()>& send)
    {
        // Sending can wait for the deck, and the deck waits for the clock, so doing both on one
        // thread would lock up.
        std::future<void> sent = std::async(std::launch::async, send);
        // Each round gives the sender up to 1 ms of real time and then moves the simulated clock
        // one frame time of 40 ms.
        for (int step = 0; step < 100000 && sent.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;
             ++step)
            m_devices.AdvanceMs(40);
        // Tells a finished sender from a loop that ran out of steps.
        ASSERT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }

    struct Progress final : IDvPlayoutProgress {
        void ShowText(const char* text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    };

    static inline std::unique_ptr<tev::test::DvTape> s_tape;
    CaptureDevices m_devices;
    tev::test::TempDir m_dir;
    // Initialized from m_dir, so it has to stay declared after it.
    std::string m_line = m_dir / "line.dv";
    std::unique_ptr<CSimulatedDvDeck> m_deck;
    // Reference counted, hence raw pointers that TearDown releases; null until SetUp has got that
    // far.
    CDVPlayOut* m_playout = nullptr;
    CMemAllocator* m_allocator = nullptr;
    Progress m_progress;
};

TEST_F(DVPlayOutTest, TheDeckReceivesDvFramesWithTheirSound)
{
    ASSERT_EQ(Build(true), S_OK);
    EXPECT_EQ(m_progress.texts, (std::vector<std::string>{"searching mux pin", "connecting to dv device", "Ready."}));
    ASSERT_EQ(m_playout->RunGraph(), S_OK);
    // Fifty frames at 25 a second are 2 seconds of line, which the 0.2 and 1.8 given to the tone
    // script fall within.
    constexpr int kFrames = 50;
    OnTheDecksClock([&] {
        for (int i = 0; i < kFrames; ++i)
            SendFrame(i, true);
    });
    EXPECT_EQ(m_deck->FramesReceived(), kFrames);
    (void)m_playout->StopGraph();

    const auto video = tev::test::ProbeStream(m_line, "v:0");
    EXPECT_EQ(video.at("codec_name"), "dvvideo");
    EXPECT_EQ(video.at("width"), "720");
    EXPECT_EQ(video.at("height"), "576");
    // nb_read_frames is ffprobe's count of frames it actually read from the stream, so a frame
    // lost on the way to the file shows here.
    EXPECT_EQ(video.at("nb_read_frames"), std::to_string(kFrames));
    const auto sound = tev::test::ProbeStream(m_line, "a:0");
    EXPECT_EQ(sound.at("sample_rate"), "48000");
    EXPECT_EQ(sound.at("channels"), "2");
    const std::string wave = m_dir / "line.wav";
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-i", m_line, wave}).exitCode, 0);
    const auto tone = tev::test::RunPythonScript("support/tone_frequency.py", {wave, "0.2", "1.8"});
    ASSERT_EQ(tone.exitCode, 0) << tone.output;
    // Starts at zero so that output which is not a number fails the comparison below.
    double frequency = 0;
    std::istringstream(tone.output) >> frequency;
    EXPECT_NEAR(frequency, kPlayoutToneHz, 1.0);
}

TEST_F(DVPlayOutTest, WithoutSoundTheMultiplexerPassesTheVideoAlone)
{
    ASSERT_EQ(Build(false), S_OK);
    ASSERT_EQ(m_playout->RunGraph(), S_OK);
    OnTheDecksClock([&] {
        for (int i = 0; i < 10; ++i)
            SendFrame(i, false);
    });
    EXPECT_EQ(m_deck->FramesReceived(), 10);
    // Only stream 0 has a source.
    IMediaSample* sample = nullptr;
    ASSERT_EQ(m_allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    // The picture is left unfilled: the call is expected to fail on the stream number, whatever
    // the sample holds.
    sample->SetActualDataLength(kDvFrameBytesPal);
    EXPECT_EQ(m_playout->SendVideoSample(1, sample), E_FAIL);
    sample->Release();
    // Four bytes are one sample frame of 16-bit stereo.
    const BYTE silence[4] = {};
    EXPECT_EQ(m_playout->SendAudioBlock(silence, 1), VFW_E_NOT_CONNECTED) << "the wave source has no peer";
    // Still ten: neither refused call reached the deck.
    EXPECT_EQ(m_deck->FramesReceived(), 10);
    (void)m_playout->StopGraph();
    EXPECT_EQ(tev::test::ProbeStream(m_line, "v:0").at("nb_read_frames"), "10");
}

TEST_F(DVPlayOutTest, TheTapeRecordsFromTheNextFrameAndKeepsRecordingAfterClose)
{
    ASSERT_EQ(Build(true), S_OK);
    ASSERT_EQ(m_playout->RunGraph(), S_OK);
    OnTheDecksClock([&] {
        for (int i = 0; i < 3; ++i)
            SendFrame(i, true);
        // Called on the sending thread between frames 2 and 3, so its place among the frames is
        // fixed.
        EXPECT_EQ(m_playout->StartTapeRecording(5000), S_OK);
        for (int i = 3; i < 6; ++i)
            SendFrame(i, true);
    });
    // Frames 0, 1 and 2 come before the change, so it is noted at frame 3, the first one sent
    // after the command.
    EXPECT_EQ(m_deck->ModeChanges(), (std::vector<DvDeckModeChange>{{3, ED_MODE_RECORD}}));
    // The graph is released before the device is closed; neither step may send the deck a stop.
    EXPECT_EQ(m_playout->ReleasePlayoutGraph(), S_OK);
    EXPECT_EQ(m_playout->CloseDevice(), S_OK);
    EXPECT_EQ(m_deck->Mode(), ED_MODE_RECORD);
    // With the graph released the answer is E_FAIL, unlike the VFW_E_NOT_CONNECTED of a graph
    // built without sound.
    EXPECT_EQ(m_playout->SendAudioBlock(reinterpret_cast<const BYTE*>("\0\0\0\0"), 1), E_FAIL);
}

} // namespace
