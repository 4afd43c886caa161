// The DV transmitter on the manual clock with the simulated deck taking
// one frame per frame time: the default clip while nothing is queued, a
// queued DV AVI file's frames once each and in order, the tape recording
// exactly the material; the silence of 525/60 frames, the tape commands,
// the start delay's range, and a default clip that cannot be opened.
#include "tvcapture/DVTransmitter.h"

#include "CaptureDevices.h"
#include "TestSupport.h"

#include "platform/dshow/DvDeck.h"
#include "platform/dshow/DvInterfaces.h"
#include "export/DvExport.h"

#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh deck and a transmitter opened on it; the clips are made once for the
// suite. The producer and consumer calls occupy a thread each, while the test thread moves the
// clock, queues material and reads the status. What went over the line is judged after Stop from
// the deck's file, frame by frame.
class DVTransmitterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_clips = std::make_unique<tev::test::TempDir>();
        const auto make = [](std::vector<std::string> args) {
            std::vector<std::string> command{"ffmpeg", "-loglevel", "error", "-y"};
            command.insert(command.end(), args.begin(), args.end());
            const auto r = tev::test::RunCommand(command);
            EXPECT_EQ(r.exitCode, 0) << r.output;
        };
        // Picture and sound both change all the time, so that a misplaced one can be recognized.
        // The phase 200t + 800t² gives a tone that rises from 200 Hz by 1600 Hz a second, so a
        // block read from the wrong place does not match by chance, as it could with a steady
        // tone.
        const std::string picture = "testsrc=size=720x576:rate=25",
                          sound = "aevalsrc=0.5*sin(2*PI*(200+800*t)*t):s=48000";
        for (const auto& [name, frames] : {std::pair{"material.avi", kMaterialFrames}, {"long.avi", kLongFrames}})
            make({"-f",      "lavfi", "-i",        picture,     "-f",
                  "lavfi",   "-i",    sound,       "-frames:v", std::to_string(frames),
                  "-ac",     "2",     "-c:v",      "dvvideo",   "-pix_fmt",
                  "yuv420p", "-c:a",  "pcm_s16le", "-shortest", *s_clips / name});
        // Two frames of plain blue with silence, easily told from the test pattern of the
        // material.
        make({"-f", "lavfi", "-i", "color=blue:size=720x576:rate=25", "-f", "lavfi", "-i",
              "anullsrc=sample_rate=48000:channel_layout=stereo", "-frames:v", "2", "-c:v", "dvvideo", "-pix_fmt",
              "yuv420p", "-c:a", "pcm_s16le", "-shortest", *s_clips / "default.avi"});
        // Raw DV copies without sound serve LineSources as the reference. The video is copied and
        // not encoded again, so its frames stay those of the AVI files. long.avi gets no copy, as
        // no test looks up its frames by number.
        for (const char* name : {"material", "default"})
            make({"-i", *s_clips / (std::string(name) + ".avi"), "-an", "-c:v", "copy", "-f", "dv",
                  *s_clips / (std::string(name) + ".dv")});
    }
    static void TearDownTestSuite() { s_clips.reset(); }

    void SetUp() override
    {
        m_deck = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{"", "ORVEX DV Camcorder", m_line});
        ASSERT_EQ(m_transmitter->Init(DV_TRANSMIT_PAL), S_OK);
        int count = 0;
        ASSERT_TRUE(SUCCEEDED(m_transmitter->EnumerateDevices(&count)));
        ASSERT_EQ(count, 1);
        CaptureDeviceOpenInfo open;
        CCaptureControllerBase::InitDeviceOpenInfo(&open);
        open.flags = OPEN_BY_INDEX;
        open.index = 0;
        // S_FALSE is a success code too, so a check with SUCCEEDED would not tell it from S_OK;
        // the test pins the exact value.
        ASSERT_EQ(m_transmitter->OpenDevice(&open), S_FALSE);
    }
    void TearDown() override
    {
        (void)m_transmitter->Stop();
        // Stop comes first because it lets the two calls return; joining before it could wait
        // forever. A test may have started no threads or joined them itself, hence the check, and
        // a thread still joinable when destroyed would end the program.
        for (std::thread* thread : {&m_producer, &m_consumer})
            if (thread->joinable())
                thread->join();
        // Only after the joins, since both threads call into the transmitter.
        m_transmitter->Release();
        m_deck.reset();
    }
    void StartThreads(const std::string& defaultClip)
    {
        // Kept in a member because the producer thread reads the path after this method has
        // returned, when a temporary passed by the caller is gone.
        m_defaultClip = defaultClip;
        m_producer = std::thread([this] {
            // The value handed over is the pointer itself, so the call gets the address of `path`
            // and the size of a pointer, not the length of the text.
            const char* path = m_defaultClip.c_str();
            (void)m_transmitter->SetStatus(&path, sizeof path, DV_TX_RUN_PRODUCER);
        });
        m_consumer = std::thread([this] { (void)m_transmitter->SetStatus(nullptr, 0, DV_TX_RUN_CONSUMER); });
    }
    // Moves the clock a frame time at a time until the condition holds.
    bool AdvanceUntil(const std::function<bool()>& condition)
    {
        for (int step = 0; step < 200000; ++step) {
            if (condition())
                return true;
            m_devices.AdvanceMs(40);
            // Lets the producer and consumer run between steps; they work in real time while the
            // clock is simulated.
            std::this_thread::yield();
        }
        // The last advance may have fulfilled the condition, so it is tested once more after the
        // loop.
        return condition();
    }
    // One word for each frame on the line, in order: "D" for the default frame, or the frame's
    // number in the material, such as "7". Call it after Stop, when the deck's file no longer
    // grows.
    std::vector<std::string> LineSources()
    {
        const auto r = tev::test::RunPythonScript("tvcapture/dv_frame_sources.py",
                                                  {m_line, *s_clips / "default.dv", *s_clips / "material.dv"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> words;
        std::istringstream in(r.output);
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    }
    template <class T>
    T Get(int32_t id)
    {
        // T must have exactly the size of the status value, such as BYTE for DV_TX_PLAYING and
        // int64_t for the frame counts. Another size makes GetStatus fail, and the zero set here
        // is returned along with the failed expectation.
        T value{};
        uint64_t size = sizeof value;
        EXPECT_EQ(m_transmitter->GetStatus(&value, &size, id), S_OK);
        return value;
    }

    // Twenty frames are 800 ms; the piece times in the arrangement test are chosen around that
    // length.
    static constexpr int kMaterialFrames = 20;
    static constexpr int kLongFrames = 60;
    static inline std::unique_ptr<tev::test::TempDir> s_clips;
    CaptureDevices m_devices;
    tev::test::TempDir m_dir;
    // Built from m_dir, which therefore has to be declared before it.
    std::string m_line = m_dir / "line.dv";
    std::unique_ptr<CSimulatedDvDeck> m_deck;
    // Freed by the Release in TearDown and not by a delete.
    CZQTransmiter* m_transmitter = new CZQTransmiter();
    std::string m_defaultClip;
    std::thread m_producer, m_consumer;
};

TEST_F(DVTransmitterTest, TheQueuedFileIsRecordedBetweenDefaultFrames)
{
    StartThreads(*s_clips / "default.avi");
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->FramesReceived() >= 10; }));
    EXPECT_TRUE(Get<BYTE>(DV_TX_PLAYING));
    const BYTE record = 1;
    // Set before the file is queued, so that the tape is already due to record when the first
    // material frame comes up.
    ASSERT_EQ(m_transmitter->SetStatus(&record, 1, DV_TX_RECORD_ON_TAPE), S_OK);
    const std::string material = *s_clips / "material.avi";
    const char* path = material.c_str();
    ASSERT_EQ(m_transmitter->SetStatus(&path, sizeof path, DV_TX_OPEN_FILE), S_OK);
    EXPECT_EQ(Get<int64_t>(DV_TX_TOTAL_FRAMES), kMaterialFrames);
    // Two changes mean the tape has started and stopped again, so all of the material has gone by.
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->ModeChanges().size() == 2; }));
    const int stopped = m_deck->ModeChanges()[1].frame;
    // Five more frames leave some filler after the stop for the checks below.
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->FramesReceived() >= stopped + 5; }));
    EXPECT_EQ(Get<int64_t>(DV_TX_FRAMES_SENT), kMaterialFrames) << "filler frames are not counted";
    ASSERT_EQ(m_transmitter->Stop(), S_OK);
    EXPECT_FALSE(Get<BYTE>(DV_TX_PLAYING));

    const std::vector<std::string> sources = LineSources();
    ASSERT_EQ(int(sources.size()), m_deck->FramesReceived());
    // How many default frames come first depends on thread timing, so it is counted, and the
    // expectations are written relative to it.
    size_t first = 0;
    while (first < sources.size() && sources[first] == "D")
        ++first;
    // The file was queued only after the deck had ten frames, so at least ten default frames must
    // lead.
    ASSERT_GE(first, 10u);
    // Demanding 0 to 19 in unbroken order rules out lost, repeated and swapped frames as well as
    // filler in between.
    for (int i = 0; i < kMaterialFrames; ++i)
        ASSERT_EQ(sources.at(first + size_t(i)), std::to_string(i)) << "line frame " << first + size_t(i);
    for (size_t i = first + kMaterialFrames; i < sources.size(); ++i)
        EXPECT_EQ(sources[i], "D") << "line frame " << i;
    // With 12 leading default frames, for example, recording starts at frame 12 and stops at 32,
    // the first frame after the material.
    EXPECT_EQ(m_deck->ModeChanges(), (std::vector<DvDeckModeChange>{{int(first), ED_MODE_RECORD},
                                                                    {int(first) + kMaterialFrames, ED_MODE_STOP}}));
}

// The export's pieces in order, each a stretch of a file with its own sound.
class PieceList : public VideoExportList {
public:
    // Offers its pieces as kind 0; for other kinds the count is zero and GetEntry fails, as it
    // does for an index past the end.
    explicit PieceList(std::vector<SourceVideoStream> pieces) : m_pieces(std::move(pieces)) {}
    HRESULT GetCount(uint32_t kind, uint32_t* count) override
    {
        *count = kind == 0 ? uint32_t(m_pieces.size()) : 0;
        return S_OK;
    }
    HRESULT GetEntry(uint32_t kind, uint32_t index, SourceVideoStream* entry) override
    {
        if (kind != 0 || index >= m_pieces.size())
            return E_FAIL;
        *entry = m_pieces[index];
        return S_OK;
    }

private:
    std::vector<SourceVideoStream> m_pieces;
};

// Start and end are in milliseconds: 0 to 400 at 25 frames a second is ten frames, 0 to 9.
SourceVideoStream Piece(const std::string& path, double start, double end)
{
    // Zeroes the fields not set below. snprintf cuts a path that is too long for the array but
    // always terminates it.
    SourceVideoStream piece{};
    std::snprintf(piece.svs_Path, sizeof piece.svs_Path, "%s", path.c_str());
    piece.svs_Start = start;
    piece.svs_End = end;
    piece.svs_Kind = SOURCE_STREAM_KIND;
    return piece;
}

// A piece of an arrangement that cannot be read is passed over: the next
// piece follows at once and the tape records the list in one go.
TEST_F(DVTransmitterTest, AnUnreadablePieceIsPassedOverWithoutStoppingTheTape)
{
    StartThreads(*s_clips / "default.avi");
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->FramesReceived() >= 5; }));
    const BYTE record = 1;
    ASSERT_EQ(m_transmitter->SetStatus(&record, 1, DV_TX_RECORD_ON_TAPE), S_OK);
    const std::string material = *s_clips / "material.avi";
    // The last piece claims more than the file holds: it ends where the
    // frames do.
    tev::test::TraceCapture trace("dv-unreadable.log");
    // The outer pieces give frames 0 to 9 and 10 to 19. The last asks for 600 ms, or 15 frames,
    // but the file ends at 800 ms, after ten. Together they make up the material once, so a gap
    // left by the missing piece would show up as a wrong word.
    PieceList pieces({Piece(material, 0, 400), Piece(m_dir / "gone.avi", 0, 400), Piece(material, 400, 1000)});
    VideoExportList* list = &pieces;
    ASSERT_EQ(m_transmitter->SetStatus(&list, sizeof list, DV_TX_OPEN_ARRANGEMENT), S_OK);
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->ModeChanges().size() == 2; }));
    const int stopped = m_deck->ModeChanges()[1].frame;
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->FramesReceived() >= stopped + 3; }));
    ASSERT_EQ(m_transmitter->Stop(), S_OK);
    // The missing piece adds nothing to the count: 10 + 0 + 10.
    EXPECT_EQ(Get<int64_t>(DV_TX_FRAMES_SENT), kMaterialFrames);

    const std::vector<std::string> sources = LineSources();
    size_t first = 0;
    while (first < sources.size() && sources[first] == "D")
        ++first;
    // Fatal, because the loop below indexes without a range check.
    ASSERT_GE(sources.size(), first + kMaterialFrames);
    for (int i = 0; i < kMaterialFrames; ++i)
        EXPECT_EQ(sources[first + size_t(i)], std::to_string(i)) << "line frame " << first + size_t(i);
    // Exactly two changes: a stop and a new start around the missing piece would add two more.
    EXPECT_EQ(m_deck->ModeChanges(), (std::vector<DvDeckModeChange>{{int(first), ED_MODE_RECORD},
                                                                    {int(first) + kMaterialFrames, ED_MODE_STOP}}));
    EXPECT_TRUE(trace.Contains("ReadNextSamples | NO VIDEO DATA READ!"));
}

TEST_F(DVTransmitterTest, ClearingTheListStopsTheTapeAndSendsTheDefaultFrameAgain)
{
    StartThreads(*s_clips / "default.avi");
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->FramesReceived() >= 3; }));
    // Longer than the FIFO holds, so that the clear always leaves frames unread
    // however far ahead of the consumer the producer ran.
    const std::string material = *s_clips / "long.avi";
    const char* path = material.c_str();
    ASSERT_EQ(m_transmitter->SetStatus(&path, sizeof path, DV_TX_OPEN_FILE), S_OK);
    // Waits until some of the file has gone out, so that the clear comes in the middle of it.
    ASSERT_TRUE(AdvanceUntil([&] { return Get<int64_t>(DV_TX_FRAMES_SENT) >= 3; }));
    ASSERT_EQ(m_transmitter->Command(DV_CMD_RECORD), S_OK);
    ASSERT_EQ(m_transmitter->Command(DV_CMD_CLEAR_LIST), S_OK);
    // Checked without moving the clock: the deck must already be stopped when the command returns.
    EXPECT_EQ(m_deck->Mode(), ED_MODE_STOP);
    EXPECT_EQ(Get<int64_t>(DV_TX_TOTAL_FRAMES), 0);
    // Counted from the clear, 25 more frames give the FIFO a second of line time to drain before
    // the last frames are judged.
    const int cleared = m_deck->FramesReceived();
    ASSERT_TRUE(AdvanceUntil([&] { return m_deck->FramesReceived() >= cleared + 25; }));
    ASSERT_EQ(m_transmitter->Stop(), S_OK);
    // At least 28 frames have been received by now, so taking 3 from the size below cannot wrap
    // around.
    const std::vector<std::string> sources = LineSources();
    // What was queued before the clear still drains from the FIFO; then default frames only.
    for (size_t i = sources.size() - 3; i < sources.size(); ++i)
        EXPECT_EQ(sources[i], "D");
    // Fewer than the 60 frames of the file shows that the clear really cut it short.
    EXPECT_LT(Get<int64_t>(DV_TX_FRAMES_SENT), kLongFrames);
    // A command number that is not known is refused.
    EXPECT_EQ(m_transmitter->Command(41), E_FAIL);
}

TEST_F(DVTransmitterTest, AMissingDefaultClipEndsBothThreads)
{
    StartThreads(m_dir / "missing.avi");
    // Joined without a Stop and without moving the clock: the producer's failure to open the clip
    // must end the consumer as well. If either kept running, the test would hang here.
    m_producer.join();
    m_consumer.join();
    EXPECT_FALSE(Get<BYTE>(DV_TX_PLAYING));
    // Stopping is allowed when nothing runs any more; TearDown does it once again.
    EXPECT_EQ(m_transmitter->Stop(), S_OK);
}

TEST_F(DVTransmitterTest, StatusValuesCheckTheirSizes)
{
    uint64_t size = 0;
    const std::pair<int32_t, uint64_t> sizes[] = {{DV_TX_FRAMES_SENT, 8},
                                                  {DV_TX_TOTAL_FRAMES, 8},
                                                  {DV_TX_PLAYING, 1},
                                                  {DV_TX_MODE, 4},
                                                  {DV_TX_DEVICE_RECORD, 1040}};
    for (const auto& [id, bytes] : sizes) {
        // Without a buffer the call only reports the size the value needs.
        EXPECT_EQ(m_transmitter->GetStatus(nullptr, &size, id), S_OK) << id;
        EXPECT_EQ(size, bytes) << id;
        uint8_t buffer[1040] = {};
        // One byte too many is refused although the buffer is given as large enough, so sizes must
        // match exactly.
        uint64_t wrong = bytes + 1;
        EXPECT_EQ(m_transmitter->GetStatus(buffer, &wrong, id), E_FAIL) << id;
    }
    EXPECT_EQ(m_transmitter->GetStatus(nullptr, &size, 16), E_FAIL);
    EXPECT_EQ(Get<uint32_t>(DV_TX_MODE), DV_TRANSMIT_PAL);
    // A value of the wrong size changes nothing.
    const uint64_t pointer = sizeof(void*);
    // Each size differs from what its value takes, except for DV_TX_MODE: 4 is the size GetStatus
    // reports for it, yet setting it fails as well.
    const std::pair<int32_t, uint64_t> wrongSizes[] = {{DV_TX_START_DELAY, 2},
                                                       {DV_TX_RECORD_ON_TAPE, 4},
                                                       {DV_TX_OPEN_FILE, pointer / 2},
                                                       {DV_TX_OPEN_ARRANGEMENT, 4},
                                                       {DV_TX_RUN_PRODUCER, 1},
                                                       {DV_TX_RUN_CONSUMER, 4},
                                                       {DV_TX_MODE, 4}};
    const std::string material = *s_clips / "material.avi";
    const char* path = material.c_str();
    // Every id gets the address of the same path, whatever type it expects, so the refusal has to
    // come before the value is used.
    for (const auto& [id, bytes] : wrongSizes)
        EXPECT_EQ(m_transmitter->SetStatus(&path, bytes, uint32_t(id)), E_FAIL) << id;
    EXPECT_EQ(Get<int64_t>(DV_TX_TOTAL_FRAMES), 0) << "no file was queued";
}

// The filler the producer queues while nothing is: the default frame with
// silence, whose length at 525/60 alternates and at 625/50 stays the clip's.
TEST_F(DVTransmitterTest, TheFillerCarriesSilenceOfTheFrameLength)
{
    // 40 ms at 48 kHz are 1920 sample frames of 4 bytes, 7680 in all. 33.3667 ms are about 1601.6,
    // which is no whole number, so the lengths switch between 1601 (6404 bytes) and 1602 (6408
    // bytes).
    const std::pair<double, std::vector<size_t>> rates[] = {{40.0, {7680, 7680, 7680, 7680}},
                                                            {33.3667, {6404, 6408, 6404, 6408}}};
    for (const auto& [duration, lengths] : rates) {
        HRESULT made = E_FAIL;
        CDVPlayOut* controller = new CDVPlayOut("CDVPlayOut", nullptr, &made);
        CDVLivePlayer player;
        // Rate, controller and Arm come before the thread is started, so the producer finds them
        // all in place.
        player.SetFrameRate(duration, 48000);
        player.SetController(controller);
        player.Arm();
        const std::string clip = *s_clips / "default.avi";
        std::thread producer([&] { (void)player.RunProducer(clip.c_str()); });
        std::vector<size_t> seen;
        for (size_t i = 0; i < lengths.size(); ++i) {
            DVSampleBuffer* buffer = player.GetFilled();
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->kind, DV_FRAME_FILLER);
            // Only the first audioLength bytes count as sound, so the check stops there and not at
            // the end of the storage.
            EXPECT_TRUE(std::all_of(buffer->audio.begin(), buffer->audio.begin() + ptrdiff_t(buffer->audioLength),
                                    [](BYTE b) { return b == 0; }));
            seen.push_back(buffer->audioLength);
            // Hands the buffer back for refilling; its length was noted before, since it must not
            // be touched afterwards.
            player.ReleaseBuffer(buffer);
        }
        EXPECT_EQ(seen, lengths) << duration;
        // The producer keeps queuing filler until it is told to stop, so this has to precede the
        // join.
        player.StopPlayout();
        producer.join();
        EXPECT_FALSE(player.IsPlaying());
        // The player was given this pointer, so it is released only after the producer has
        // finished.
        controller->Release();
    }
}

// The reader's sound by sample frame, forward and back, against ffmpeg's own decode.
TEST_F(DVTransmitterTest, TheReaderGivesTheSoundAtEachPlaceAsked)
{
    // Headerless 16-bit stereo, so sample frame n starts at byte n * 4 of the reference.
    const std::string raw = m_dir / "material.raw";
    ASSERT_EQ(tev::test::RunCommand(
                  {"ffmpeg", "-loglevel", "error", "-i", *s_clips / "material.avi", "-f", "s16le", "-ac", "2", raw})
                  .exitCode,
              0);
    std::ifstream in(raw, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<BYTE> decoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open((*s_clips / "material.avi").c_str()));
    ASSERT_TRUE(reader.HasSound());
    // The places are the starts of video frames 5, 0, 7 and 1, so the reader has to jump back,
    // forward and back again.
    for (const int64_t at : {int64_t(9600), int64_t(0), int64_t(13440), int64_t(1920)}) {
        std::vector<BYTE> block;
        // The place is in sample frames but the length in bytes: 1920 * 4 is the sound of one
        // video frame.
        ASSERT_TRUE(reader.ReadSound(at, 1920 * 4, block)) << at;
        // Keeps the comparison below inside the reference; the farthest block ends at 13440 * 4 +
        // 7680 = 61440 bytes.
        ASSERT_LE(size_t(at * 4 + 1920 * 4), decoded.size());
        EXPECT_TRUE(std::equal(block.begin(), block.end(), decoded.begin() + ptrdiff_t(at * 4))) << at;
    }
}

TEST(DVLivePlayer, TheStartDelayStaysWithinTenSeconds)
{
    CDVLivePlayer player;
    // Delays are in milliseconds, and both ends of the range are accepted: 0 and 10000 pass, -1
    // and 10001 do not.
    for (const auto& [delay, taken] : {std::pair{10001, false}, {10000, true}, {0, true}, {-1, false}})
        EXPECT_EQ(player.SetStartDelay(delay), taken) << delay;
}

TEST(DVLivePlayer, TheSilenceOf525LinesAlternatesAroundTheFrameLength)
{
    // Passed by reference and carried from call to call; with a fresh zero each time the lengths
    // could not alternate.
    double remainder = 0;
    std::vector<size_t> lengths;
    for (int i = 0; i < 4; ++i)
        lengths.push_back(DvSilenceBytes(33.3667, remainder));
    EXPECT_EQ(lengths, (std::vector<size_t>{6404, 6408, 6404, 6408}));
}

} // namespace
