// The capture-to-exporter proxy on a recording exporter: audio cut into
// pieces of one frame each, buffers aligned and gathered, frames paired with
// their pieces, dropped or repeated for sync, the pool running dry, and an
// exporter that never comes back from a write.
#include "tvcapture/ExportCaptureProxy.h"

#include "platform/win32/Time.h"
#include "tests/support/NullExportModule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <cmath>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

// A row is 16 * 3 = 48 bytes, already a multiple of four, so the DIB needs no row padding.
constexpr LONG kWidth = 16, kHeight = 8;

// An export module that keeps what it is handed: each video frame's
// position and the number painted into it, each audio piece's position and
// samples (mono 16-bit, each sample its own index).
class RecordingExporter final : public NullExportModule<IZQStatus> {
public:
    struct Piece {
        // In samples, not frames or seconds: frame 1 at 25 fps and 48000 Hz starts at 1920.
        int64_t position;
        std::vector<int16_t> samples;
    };

    RecordingExporter(double frameRate, DWORD sampleRate) : m_frameRate(frameRate), m_rate(sampleRate) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IZQStatus)
            return NullExportModule::QueryInterface(iid, object);
        *object = static_cast<IZQStatus*>(this);
        // The caller gets a reference of its own and has to release it, as COM requires.
        AddRef();
        return S_OK;
    }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef*) override
    {
        // The proxy's cutting follows from these numbers: 48000 samples a second at 25 frames make
        // pieces of 1920. The tests hand InitWriter a zeroed wave format, so the sizes cannot come
        // from there.
        info->vsi_Rect = {0, 0, kWidth, kHeight};
        info->vsi_FrameRate = m_frameRate;
        info->vsi_nChannels = 1;
        info->vsi_wBitsPerSample = 16;
        info->vsi_nSamplesPerSec = m_rate;
        return S_OK;
    }
    HRESULT CloseWriter() override
    {
        ++closed;
        return S_OK;
    }
    HRESULT WriteVideoFrame(uint32_t, int64_t time, const BITMAPINFOHEADER* frame, uint32_t*, uint32_t) override
    {
        std::unique_lock lock(m_lock);
        // Set and announced before the possible hang, so that WaitUntilInsideWrite can return
        // while the write is held.
        m_inside = true;
        m_changed.notify_all();
        // Waiting gives up the lock, so SetStuck, Video and audio writes still get through while a
        // video write hangs.
        m_changed.wait(lock, [&] { return !m_stuck; });
        m_inside = false;
        int32_t painted = 0;
        // A 24-bit DIB has no colour table, so the pixels follow the header directly. The read
        // comes after the wait: a held write still needs its frame buffer when it is let go.
        std::memcpy(&painted, frame + 1, sizeof painted);
        m_video.push_back({time, painted});
        return S_OK;
    }
    HRESULT WriteAudioBuffer(uint32_t, int64_t start, const void* samples, uint32_t count, uint32_t*, uint32_t) override
    {
        const auto* values = static_cast<const int16_t*>(samples);
        std::lock_guard lock(m_lock);
        // Copies the samples, since the buffer belongs to the caller again after the return.
        m_audio.push_back({start, std::vector<int16_t>(values, values + count)});
        return S_OK;
    }
    // A distinctive value, by which a test can tell that a call through the proxy arrived here.
    HRESULT GetStatus(void*, uint64_t*, int32_t) override { return 7; }
    HRESULT SetStatus(const void*, uint64_t, uint32_t) override { return S_OK; }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }

    // Writes of video hang while stuck.
    void SetStuck(bool stuck)
    {
        std::lock_guard lock(m_lock);
        m_stuck = stuck;
        // Wakes a held write, which then sees the changed flag and goes on.
        m_changed.notify_all();
    }
    void WaitUntilInsideWrite()
    {
        std::unique_lock lock(m_lock);
        // Has no time-out and is meant for a stuck exporter: otherwise the write may begin and end
        // between two looks at the flag.
        m_changed.wait(lock, [&] { return m_inside; });
    }
    std::vector<std::pair<int64_t, int32_t>> Video()
    {
        std::lock_guard lock(m_lock);
        // A copy of pairs of position and painted number, so tests can read it while the worker
        // goes on writing.
        return m_video;
    }
    std::vector<Piece> Audio()
    {
        std::lock_guard lock(m_lock);
        return m_audio;
    }
    ULONG References()
    {
        // Release returns the remaining count, so this pair reads it without changing it. The
        // test's own reference is included.
        AddRef();
        return Release();
    }
    int closed = 0;

private:
    double m_frameRate;
    DWORD m_rate;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stuck = false, m_inside = false;
    std::vector<std::pair<int64_t, int32_t>> m_video;
    std::vector<Piece> m_audio;
};

// A packed 24-bit DIB with its number painted into the first pixels.
std::vector<uint8_t> NumberedFrame(int32_t number)
{
    // Header and pixels in one block, the packed layout that the proxy is handed.
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(kWidth * 3 * kHeight));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = kWidth;
    header->biHeight = kHeight;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = DWORD(kWidth * 3 * kHeight);
    // Painting the number into the picture lets a test tell which frame was written at a position,
    // and so spot repeats.
    std::memcpy(dib.data() + sizeof(BITMAPINFOHEADER), &number, sizeof number);
    return dib;
}

// Samples [first, first + count), each its own index (modulo 16 bits).
std::vector<int16_t> IndexSamples(int64_t first, int64_t count)
{
    // Values wrap every 65536 samples: sample 32768 becomes -32768. Expected samples are built by
    // the same function, so they wrap alike.
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        samples[size_t(i)] = int16_t(first + i);
    return samples;
}

// Owns one reference each to proxy and exporter. Start puts new objects into both pointers without
// releasing old ones, so a test that starts more than once must release them and set them to null
// in between.
class ExportCaptureProxyTest : public ::testing::Test {
protected:
    // Time stands still for the proxy unless a test moves it, so arrival times are exact and do
    // not depend on the machine's speed.
    void SetUp() override { UseManualPerformanceCounter(0); }
    void TearDown() override
    {
        // A test that has released an object itself leaves null here, which prevents a second
        // release.
        if (proxy)
            proxy->Release();
        if (exporter)
            exporter->Release();
        UseRealPerformanceCounter();
    }
    void Start(double frameRate, DWORD sampleRate, uint32_t flags = 0, bool withVideoHeader = true)
    {
        // Counter and m_now go back to zero together, because ArriveAt advances by the difference
        // between its target and m_now.
        UseManualPerformanceCounter(0);
        m_now = 0;
        exporter = new RecordingExporter(frameRate, sampleRate);
        proxy = static_cast<CExportCaptureProxy*>(CreateExportCaptureProxy());
        // The exporter has to be in place before InitWriter, as it cannot be changed during a
        // capture.
        ASSERT_EQ(proxy->SetExporter(static_cast<IZQVideoExport*>(exporter), 0), 0);
        const auto frame = NumberedFrame(0);
        WAVEFORMATEX wave{};
        ASSERT_EQ(proxy->InitWriter("capture",
                                    withVideoHeader ? reinterpret_cast<const BITMAPINFOHEADER*>(frame.data()) : nullptr,
                                    0, &wave, flags),
                  0);
    }
    HRESULT Video(int64_t number, int32_t painted = -1)
    {
        // The frame is painted with its own number unless another is given. It is freed when this
        // method returns, so the proxy cannot rely on the caller's memory for its later write.
        const auto dib = NumberedFrame(painted < 0 ? int32_t(number) : painted);
        return proxy->WriteVideoFrame(5, number, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), nullptr, 0);
    }
    HRESULT Audio(int64_t first, int64_t count)
    {
        // The sample values start at the same index as the position, so a piece cut anywhere shows
        // where it came from.
        const auto samples = IndexSamples(first, count);
        return proxy->WriteAudioBuffer(4, first, samples.data(), uint32_t(count), nullptr, 0);
    }
    // The performance counter on to that time of the capture (it never goes back).
    void ArriveAt(double seconds)
    {
        const auto ns = int64_t(std::llround(seconds * 1e9));
        // A time already passed leaves the counter alone, so audio and video arrivals can be asked
        // for in any order.
        if (ns > m_now)
            AdvancePerformanceCounter(ns - m_now);
        m_now = std::max(m_now, ns);
    }
    // Frames and audio buffers as a device delivers them: each when its
    // last sample or its frame is complete, the audio at a speed of its own
    // against the video clock (both begin at 0). Audio covers every frame
    // at the end.
    void Stream(int frames, int64_t bufferSamples, double frameRate, double audioSpeed = 1.0)
    {
        // A faster device fills a buffer sooner: 1920 samples at speed 1.0016 take 39.936 ms
        // instead of 40.
        const double bufferSeconds = double(bufferSamples) / 48000 / audioSpeed;
        int64_t buffers = 0;
        const auto sendAudioUntil = [&](double seconds) {
            // The first buffer keeps its nominal end, so that both streams begin at 0 and only the
            // later buffers drift ahead.
            const double firstEnd = double(bufferSamples) / 48000;
            // The small tolerance lets a buffer due at the same moment as a frame go first in
            // spite of floating-point rounding.
            for (; firstEnd + buffers * bufferSeconds <= seconds + 1e-9; ++buffers) {
                ArriveAt(firstEnd + buffers * bufferSeconds);
                ASSERT_EQ(Audio(buffers * bufferSamples, bufferSamples), 0);
            }
        };
        for (int frame = 0; frame < frames; ++frame) {
            // A frame is delivered when it is complete: frame 0 at 25 fps arrives at 40 ms, not at
            // 0.
            const double due = (frame + 1) / frameRate;
            sendAudioUntil(due);
            ArriveAt(due);
            ASSERT_EQ(Video(frame), 0);
            // The pool holds 50 frames: the worker must keep up.
            ASSERT_TRUE(tev::test::WaitUntil(
                [&] { return int64_t(exporter->Video().size()) + 20 >= proxy->GetCounters().videoIn; }));
        }
        // Sends whole buffers until one frame more than the video is covered. For 45 frames at 25
        // fps that is 46 * 1920 = 88320 samples, reached with 19 buffers of 4800.
        while (buffers * bufferSamples < int64_t(48000 / frameRate * (frames + 1)))
            sendAudioUntil(m_now / 1e9 + bufferSeconds);
    }
    // Ends the capture: what is queued is written first.
    void Finish() { EXPECT_EQ(proxy->CloseWriter(), S_OK); }
    std::vector<int64_t> VideoPositions()
    {
        std::vector<int64_t> positions;
        for (const auto& [position, painted] : exporter->Video())
            positions.push_back(position);
        return positions;
    }

    RecordingExporter* exporter = nullptr;
    CExportCaptureProxy* proxy = nullptr;

private:
    // Nanoseconds since Start, the same time that the manual counter was advanced to.
    int64_t m_now = 0;
};

// Each written piece holds exactly the samples of its frame.
void ExpectWholePieces(const std::vector<RecordingExporter::Piece>& pieces, double samplesPerFrame, int64_t firstFrame)
{
    // An empty list passes, so callers check separately that pieces were written.
    for (size_t i = 0; i < pieces.size(); ++i) {
        const int64_t frame = firstFrame + int64_t(i);
        // Each boundary is cut from the full product and not summed from rounded sizes, so the
        // error stays below one sample. At 30000/1001 fps a frame is 1601.6 samples and the
        // boundaries are 0, 1601, 3203, 4804, 6406, 8008: pieces of 1601 and 1602 that meet
        // exactly after five frames.
        const auto start = int64_t(samplesPerFrame * double(frame));
        const auto end = int64_t(samplesPerFrame * double(frame + 1));
        ASSERT_EQ(pieces[i].position, start) << "piece " << i;
        ASSERT_EQ(pieces[i].samples, IndexSamples(start, end - start)) << "piece " << i;
    }
}

TEST_F(ExportCaptureProxyTest, AudioIsCutIntoPiecesOfOneFrameThatNeverDrift)
{
    struct Case {
        double frameRate;
        int64_t bufferSamples; // the capture's buffer size
        std::vector<size_t> sizes;
    };
    // A buffer of 4800 holds two and a half frames at 25 fps, so the half left over must be joined
    // with the next buffer; at 1000 no buffer fills a frame by itself.
    const Case cases[] = {
        {25.0, 4800, {1920}},
        {30000.0 / 1001, 4800, {1601, 1602}},
        {25.0, 1000, {1920}}, // gathered: 1000 + 920, then 80 + ...
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameRate);
        Start(c.frameRate, 48000);
        const double samplesPerFrame = 48000 / c.frameRate;
        constexpr int kFrames = 45;
        Stream(kFrames, c.bufferSamples, c.frameRate);
        Finish();
        const auto pieces = exporter->Audio();
        // Stream delivers more sound than 45 frames need; the surplus has no frame to go with and
        // is not written.
        ASSERT_EQ(pieces.size(), size_t(kFrames));
        ExpectWholePieces(pieces, samplesPerFrame, 0);
        for (const auto& piece : pieces)
            EXPECT_NE(std::find(c.sizes.begin(), c.sizes.end(), piece.samples.size()), c.sizes.end());
        std::vector<int64_t> expected(kFrames);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(VideoPositions(), expected);
        proxy->Release();
        exporter->Release();
        // Null keeps TearDown from releasing the last case's objects again.
        proxy = nullptr, exporter = nullptr;
    }
}

TEST_F(ExportCaptureProxyTest, ABufferStartingInsideAFrameMovesToTheNextFrameStart)
{
    // The last sample of a frame already counts to the next one.
    for (const auto& [start, firstFrame] : {std::pair<int64_t, int64_t>{1000, 1}, {1919, 2}}) {
        // Sample 1000 lies in frame 0, so the first whole frame is 1, at 1920. Sample 1919 already
        // counts to frame 1, whose start at 1920 is then skipped, and writing begins with frame 2
        // at 3840.
        SCOPED_TRACE(start);
        Start(25.0, 48000);
        // Complete video at 40 ms, complete audio at 160 ms: both began at 0.
        ArriveAt(0.04);
        ASSERT_EQ(Video(0), 0);
        ArriveAt(0.16);
        // From 1000 the buffer reaches 8680 and covers frames 1 to 3; from 1919 it reaches 9599,
        // one sample short of the end of frame 4.
        ASSERT_EQ(Audio(start, 4 * 1920), 0);
        for (int frame = 1; frame < 4; ++frame)
            ASSERT_EQ(Video(frame), 0);
        Finish();
        const auto pieces = exporter->Audio();
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.front().position, firstFrame * 1920);
        ExpectWholePieces(pieces, 1920, firstFrame);
        EXPECT_EQ(exporter->Video().front().first, firstFrame) << "the frames before have no sound";
        proxy->Release();
        exporter->Release();
        proxy = nullptr, exporter = nullptr;
    }
}

TEST_F(ExportCaptureProxyTest, PiecesWithoutTheirFrameAreDroppedAndTheMatchingPairIsWritten)
{
    Start(25.0, 48000);
    // Each as it is complete: audio and video began together.
    for (int frame = 10; frame <= 12; ++frame) {
        // Frame 10 is complete at 0.44 s, frame 12 at 0.52 s, which is also when its video comes
        // in below.
        ArriveAt(0.04 * (frame + 1));
        ASSERT_EQ(Audio(frame * 1920, 1920), 0);
    }
    ASSERT_EQ(Video(12), 0);
    ArriveAt(0.04 * 14);
    ASSERT_EQ(Video(13), 0);
    ASSERT_EQ(Audio(13 * 1920, 1920), 0);
    Finish();
    // The pieces for 10 and 11 came before any video and have no partner, so both outputs begin at
    // 12.
    EXPECT_EQ(VideoPositions(), (std::vector<int64_t>{12, 13}));
    ExpectWholePieces(exporter->Audio(), 1920, 12);
}

TEST_F(ExportCaptureProxyTest, AudioRunningTwoAndAHalfFramesAheadAfterAMinuteRepeatsAFrameTwice)
{
    Start(25.0, 48000);
    // After 60 seconds the sound is 60 * 0.0016 = 0.096 s ahead, about 2.4 frames of 40 ms, which
    // two repeats make up for.
    Stream(1510, 1920, 25.0, 1.0016);
    const auto counters = proxy->GetCounters();
    Finish();
    EXPECT_EQ(counters.doubled, 2);
    const auto video = exporter->Video();
    int repeatedNumber = -1, writes = 0;
    for (size_t i = 1; i < video.size(); ++i) {
        EXPECT_EQ(video[i].first, video[i - 1].first + 1) << "positions stay consecutive";
        // The same painted number at the next position is a repeat; two of them in a row mean
        // three writes of one frame.
        if (video[i].second == video[i - 1].second) {
            repeatedNumber = video[i].second;
            ++writes;
        }
    }
    EXPECT_EQ(writes, 2) << "one frame written three times";
    EXPECT_GE(repeatedNumber, 25 * 60) << "only after a minute of frames";
    double rate = 0;
    EXPECT_EQ(proxy->GetAverageSampleRate(&rate, 0), S_OK);
    // The measured rate shows the device's real speed, 48076.8 Hz, not the nominal 48000.
    EXPECT_NEAR(rate, 48000 * 1.0016, 0.5);
}

TEST_F(ExportCaptureProxyTest, MoreThanTwentyFramesOfSoundAheadRepeatAFrameAtOnce)
{
    Start(25.0, 48000);
    ASSERT_EQ(Audio(0, 1920), 0);
    ASSERT_EQ(Video(0), 0);
    // With the piece before it, 23 frames of sound stand against two of video, past the limit of
    // twenty. No minute of frames is needed for this correction.
    ASSERT_EQ(Audio(1920, 22 * 1920), 0);
    ASSERT_EQ(Video(1), 0);
    Finish();
    EXPECT_EQ(proxy->GetCounters().doubled, 1);
    const auto video = exporter->Video();
    // Stops here if a frame is missing, before the third one is indexed.
    ASSERT_EQ(video.size(), 3u);
    EXPECT_EQ(video[2], (std::pair<int64_t, int32_t>{2, 1})) << "frame 1 again as frame 2";
}

TEST_F(ExportCaptureProxyTest, AnEmptyPoolDropsTheFrameOrPieceThatFindsNoBuffer)
{
    Start(25.0, 48000);
    // Set before the first write, so that the buffers of all 50 accepted frames stay in use.
    exporter->SetStuck(true); // nothing goes back to the pool
    for (int frame = 0; frame <= 50; ++frame) {
        ASSERT_EQ(Audio(frame * 1920, 1920), 0);
        EXPECT_EQ(Video(frame), 0) << "a frame without a free buffer is no failure";
    }
    // The frame that found no buffer is counted as received too.
    EXPECT_EQ(proxy->GetCounters().videoIn, 51);
    exporter->SetStuck(false);
    Finish();
    EXPECT_EQ(exporter->Video().size(), 50u) << "frame 50 found no buffer";
    EXPECT_EQ(exporter->Video().back().first, 49);

    proxy->Release();
    exporter->Release();
    exporter = new RecordingExporter(25.0, 48000);
    proxy = static_cast<CExportCaptureProxy*>(CreateExportCaptureProxy());
    proxy->SetExporter(static_cast<IZQVideoExport*>(exporter), 0);
    // Has to come before InitWriter; with two audio buffers the pool runs dry inside a single
    // call.
    ASSERT_EQ(proxy->SetBufferCounts(50, 2), S_OK);
    const auto frame = NumberedFrame(0);
    WAVEFORMATEX wave{};
    ASSERT_EQ(proxy->InitWriter("capture", reinterpret_cast<const BITMAPINFOHEADER*>(frame.data()), 0, &wave, 0), 0);
    EXPECT_EQ(proxy->SetBufferCounts(50, 100), E_FAIL) << "only while idle";
    // No video arrives, so neither queued piece can be paired and give its buffer back. Unlike
    // video, audio reports the loss through its result.
    EXPECT_EQ(Audio(0, 3 * 1920), 1) << "the third piece found no buffer";
}

TEST_F(ExportCaptureProxyTest, WithoutSyncEachQueuedKindIsWrittenAlone)
{
    Start(25.0, 48000, PROXY_SEPARATE_START_OFFSET, false);
    for (int frame = 0; frame < 3; ++frame) {
        ArriveAt(0.04 * (frame + 1));
        ASSERT_EQ(Audio(frame * 1920, 1920), 0);
    }
    // Checked while the capture still runs, so the pieces did not have to wait for CloseWriter.
    ASSERT_TRUE(tev::test::WaitUntil([&] { return exporter->Audio().size() == 3; })) << "no video needed";
    // The counter stands at 0.12 s, so a frame completed now began at 0.08 s, two frames after the
    // sound. The check below asks for at least 1 and leaves room for rounding.
    ASSERT_EQ(Video(0), 0);
    ASSERT_EQ(Video(1), 0);
    Finish();
    ExpectWholePieces(exporter->Audio(), 1920, 0);
    const auto video = exporter->Video();
    ASSERT_EQ(video.size(), 2u) << "no sound needed";
    EXPECT_GE(video[0].first, 1) << "the video began two frames after the sound";
    EXPECT_EQ(video[1].first, video[0].first + 1);
}

TEST_F(ExportCaptureProxyTest, AFrameAfterAGapKeepsTheStartOffset)
{
    for (const uint32_t flags : {0u, PROXY_SEPARATE_START_OFFSET}) {
        SCOPED_TRACE(flags);
        Start(25.0, 48000, flags);
        // The video began 100 ms after the sound; frame 3 is lost.
        for (int piece = 0, frame = 0; piece < 10; ++piece) {
            ArriveAt(0.04 * (piece + 1));
            ASSERT_EQ(Audio(piece * 1920, 1920), 0);
            // Sends the frames due before the next piece. Frame 0 is complete at 0.14 s, so it
            // goes between the pieces arriving at 0.12 and 0.16 s.
            for (; frame < 7 && 0.14 + 0.04 * frame < 0.04 * (piece + 2); ++frame) {
                ArriveAt(0.14 + 0.04 * frame);
                // The lost frame still takes up its number and its time, as it would on a real
                // device.
                if (frame != 3) {
                    ASSERT_EQ(Video(frame), 0);
                }
            }
        }
        Finish();
        // Position minus painted number. If frame 4 were written right behind frame 2, its shift
        // would be one less than theirs.
        std::vector<int64_t> shifts;
        for (const auto& [position, painted] : exporter->Video())
            shifts.push_back(position - painted);
        const std::vector<int64_t> same(shifts.size(), shifts.front());
        EXPECT_EQ(shifts, same) << "one shift before and after the gap";
        // Only frames 0 to 2 lie before the gap, so a fourth one proves that something after it
        // was compared.
        EXPECT_GE(shifts.size(), 4u);
        proxy->Release();
        exporter->Release();
        proxy = nullptr, exporter = nullptr;
    }
}

TEST_F(ExportCaptureProxyTest, OnlyVideoWritesEveryFrameInOrder)
{
    exporter = new RecordingExporter(25.0, 48000);
    proxy = static_cast<CExportCaptureProxy*>(CreateExportCaptureProxy());
    proxy->SetExporter(static_cast<IZQVideoExport*>(exporter), 0);
    const auto frame = NumberedFrame(0);
    // Built by hand because Start always passes a wave format; null here means a capture without
    // sound.
    ASSERT_EQ(proxy->InitWriter("capture", reinterpret_cast<const BITMAPINFOHEADER*>(frame.data()), 0, nullptr, 0), 0);
    // Sound offered to such a capture is ignored and reported as success.
    EXPECT_EQ(Audio(0, 1920), 0) << "no sound to take";
    for (int number = 0; number < 30; ++number)
        ASSERT_EQ(Video(number), 0);
    Finish();
    EXPECT_EQ(exporter->Video().size(), 30u);
    EXPECT_TRUE(exporter->Audio().empty());
}

TEST_F(ExportCaptureProxyTest, TheExporterCannotChangeWhileCapturing)
{
    Start(25.0, 48000);
    // Held by the test alone at first and released at its end, whether or not the proxy has taken
    // it.
    auto* other = new RecordingExporter(25.0, 48000);
    EXPECT_EQ(proxy->SetExporter(static_cast<IZQVideoExport*>(other), 0), E_FAIL);
    ASSERT_EQ(Audio(0, 1920), 0);
    ASSERT_EQ(Video(0), 0);
    Finish();
    EXPECT_TRUE(other->Video().empty());
    // The close is passed on to the exporter exactly once.
    EXPECT_EQ(exporter->closed, 1);
    EXPECT_EQ(proxy->SetExporter(static_cast<IZQVideoExport*>(other), 0), 0) << "idle again";
    other->Release();
}

TEST_F(ExportCaptureProxyTest, CompanionInterfacesAreOfferedAsTheExporterHasThem)
{
    Start(25.0, 48000);
    void* face = nullptr;
    ASSERT_EQ(proxy->QueryInterface(IID_IZQStatus, &face), S_OK);
    EXPECT_EQ(static_cast<IZQStatus*>(face)->GetStatus(nullptr, nullptr, 0), 7) << "forwarded";
    // A successful QueryInterface adds a reference, which must be given back or the object would
    // outlive the test.
    static_cast<IZQStatus*>(face)->Release();
    // The exporter does not offer this interface, and the proxy does not claim it either.
    EXPECT_EQ(proxy->QueryInterface(IID_IZQExportSettings, &face), E_NOINTERFACE);
    EXPECT_EQ(proxy->QueryInterface(IID_IZQCaptureVideoExportProxy, &face), S_OK);
    static_cast<IUnknown*>(face)->Release();
    EXPECT_EQ(proxy->QueryInterface(IID_IZQVideoExport, nullptr), E_POINTER);
}

TEST_F(ExportCaptureProxyTest, AStuckExporterMakesTheEndFailAndKeepsItsBuffersUntilItReturns)
{
    Start(25.0, 48000);
    exporter->SetStuck(true);
    for (int frame = 0; frame < 15; ++frame) {
        ASSERT_EQ(Audio(frame * 1920, 1920), 0);
        ASSERT_EQ(Video(frame), 0);
    }
    // Makes sure the worker really is inside a write; otherwise CloseWriter might come before
    // there is anything to be stuck in.
    exporter->WaitUntilInsideWrite();
    // The close gives up with an error of its own instead of waiting for the write without end.
    EXPECT_EQ(proxy->CloseWriter(), ECP_E_WORKER_STUCK);
    EXPECT_EQ(exporter->closed, 0) << "never closed under a running write";
    EXPECT_EQ(proxy->StateResult(), E_PENDING) << "the proxy is idle again";
    // Released while the worker is still inside the write, so whatever the worker needs must
    // outlive the test's hold on the proxy.
    proxy->Release();
    proxy = nullptr;
    // The reference that Start created; any count above it belongs to the proxy's side.
    const ULONG ours = 1;
    exporter->SetStuck(false);
    // The let-go write reads its frame first and the worker ends after that, at its own pace, so
    // the count is polled.
    EXPECT_TRUE(tev::test::WaitUntil([&] { return exporter->References() == ours; }))
        << "the worker ended on its own and let the exporter go";
}

} // namespace
