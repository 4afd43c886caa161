/*
 * Puts a queue and a worker thread between the capture threads and an exporter, so that a slow
 * write does not hold up capturing. Writers copy each frame into a pooled buffer and queue a link
 * to it; the worker pairs video and audio of the same frame number, hands them to the exporter and
 * returns the links to the free lists. All state of one capture sits in a shared object that the
 * worker co-owns, so a stuck worker can outlive the proxy. InitWriter must succeed before frames
 * are accepted, and CloseWriter drains the queues before the exporter's file is closed.
 */
#include "tvcapture/ExportCaptureProxy.h"

#include "core/InfoException.h"
#include "core/LogChannels.h"
#include "platform/win32/Sync.h"
#include "tvcapture/CaptureTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// The channel is a function-local static, so it is built on first use and does not depend on the
// order in which other statics are initialised.
CLoggerRegistryItem& ProxyChannel()
{
    static CLoggerRegistryItem channel("Capture: ExporterProxy", 1);
    return channel;
}

constexpr const char* kPrefix = "ECP:";
// Free and queued links both carry kLinkQueued. kLinkTaken marks a link held outside the lists,
// and Export tests for it to see which half of a pair was filled.
constexpr int32_t kLinkNone = 0, kLinkQueued = 1, kLinkTaken = 2;
constexpr int kQueueRingSize = 15;
// The first frames do not wake the worker.
constexpr int64_t kQuietFrames = 11;
constexpr int32_t kDriftThresholdFrames = 20;

// One buffer of a list: where it is, which pool buffer, which video frame.
struct ProxyLink {
    int32_t state = kLinkNone;
    int32_t index = -1;
    // The key by which video and audio are paired: the output position for video, the frame in
    // which the piece starts for audio, and -1 while the buffer is free.
    int64_t frame = -1;
};

// A pool buffer. Its lock is held while a writer fills it and while the exporter reads it. Video
// data is a BITMAPINFOHEADER followed directly by the image; audio data is bare samples.
struct ProxyBuffer {
    std::mutex lock;
    uint32_t context = 0;
    int32_t samples = 0;
    // Counted in frames for video and in samples for audio.
    int64_t position = 0;
    uint32_t flags = 0;
    std::unique_ptr<uint8_t[]> data;
    // In bytes. It stays 0 for a side without a format, whose buffers have no memory.
    int32_t capacity = 0;
};

// Recent queue depths; every second call made to a ring is recorded (the
// call counters are shared by every proxy).
struct QueueDepthRing {
    int32_t depths[kQueueRingSize] = {};
    int position = 0;
};
std::atomic<uint32_t> s_videoRingCalls{0}, s_audioRingCalls{0};

// Carries the caller's line in the exception, so call it with __LINE__ where the failure is found.
[[noreturn]] void ThrowProxyFailure(HRESULT code, int line) { ThrowInfoException(code, "ExportCaptureProxy", line); }

} // namespace

// Everything that belongs to one capture. The proxy and the worker each hold a share, and
// InitWriter makes a new one each time, so counters, queues and timer start fresh.
struct CExportCaptureProxy::Capture {
    Capture();
    ~Capture();

    void Trace(int below, const char* format, ...) const TEV_PRINTF_FORMAT(3, 4);
    void Fail(const char* operation, const CInfoException& failure) const;

    // Frame arithmetic of the audio side.
    int64_t FrameOf(int64_t position) const;
    // Truncation spreads a fractional frame length over whole samples. With 1837.5 samples per
    // frame, frames 0, 1 and 2 start at 0, 1837 and 3675, so SamplesInFrame gives 1837 and then
    // 1838. Piece sizes must therefore come from here and not from a rounded constant.
    int64_t FirstSampleOf(int64_t frame) const { return int64_t(samplesPerFrame * double(frame)); }
    int64_t SamplesInFrame(int64_t frame) const { return FirstSampleOf(frame + 1) - FirstSampleOf(frame); }

    void AllocateBuffers(int32_t videoCount, int32_t videoSize, int32_t audioCount, int32_t audioSize);
    void FreeBuffers();

    HRESULT WriteVideo(uint32_t context, int64_t frame, const BITMAPINFOHEADER* dib, uint32_t flags);
    HRESULT PushVideoFrame(uint32_t context, int64_t position, const BITMAPINFOHEADER* dib, uint32_t flags);
    HRESULT WriteAudio(uint32_t context, int64_t position, const uint8_t* data, int64_t count, uint32_t flags);
    HRESULT AudioPush(uint32_t context, int64_t position, const uint8_t* data, int64_t count, uint32_t flags);
    HRESULT AudioGather(uint32_t context, int64_t position, const uint8_t* data, int64_t count, uint32_t flags);
    HRESULT AudioGatherAppend(int64_t target, const uint8_t* data, int64_t count);
    void HandOverReport(uint32_t* report);

    HRESULT Export();
    bool GetNextPair(ProxyLink* video, ProxyLink* audio);
    void RecordDepth(QueueDepthRing& ring, std::atomic<uint32_t>& calls, size_t depth);
    // The event resets itself, so a signal given while the worker is exporting is kept for its
    // next wait, and several signals merge into one. Export makes up for that by running until no
    // pair is left.
    void WakeWorker() { SetEvent(workEvent); }

    HRESULT StartWorker(const std::shared_ptr<Capture>& self);
    // False when the worker did not end within the bound (it then runs on
    // detached, owning this capture until it ends).
    bool StopWorker();
    static void WorkerProcedure(std::shared_ptr<Capture> self);

    // stopRequested closes the door to writers but lets the worker empty the queues; exitRequested
    // makes it leave before the next pair.
    std::atomic<bool> stopRequested{false}, exitRequested{false};
    // exitEvent and workEvent go to the worker; drainedEvent and endedEvent come back from it to
    // StopWorker.
    HANDLE exitEvent, workEvent, drainedEvent, endedEvent;
    std::thread worker;
    // E_PENDING while no capture runs, 0 while one does, otherwise the failure that ended it.
    // E_PENDING is itself negative, so the writers' test for < 0 also refuses frames before the
    // start and after the end.
    std::atomic<HRESULT> stateResult{E_PENDING};
    // traceOffset is the highest detail step that is still logged, or -1 when the channel is off.
    int32_t traceLevel = 0, traceOffset = -1;

    IZQVideoExport* exporter = nullptr; // one reference while the capture runs

    // Links address these by index, so the vectors must not change while a link is in use. They
    // hold pointers because a buffer contains a mutex and cannot be moved.
    std::vector<std::unique_ptr<ProxyBuffer>> videoBuffers, audioBuffers;
    // The audio piece still short of a whole frame. Its buffer is in neither the free list nor the
    // queue. WriteAudio reads this without audioLock, so audio calls must not overlap.
    ProxyLink gather;
    int64_t gathered = 0;
    // Where both are needed they are taken together with scoped_lock, which avoids a deadlock over
    // their order.
    std::mutex videoLock, audioLock;
    std::deque<ProxyLink> videoQueue, audioQueue, freeVideo, freeAudio;

    FormatInfo caps{};
    bool hasVideo = false, hasAudio = false;
    double samplesPerFrame = 0;
    int32_t bytesPerSample = 0;

    std::mutex reportLock;
    // The sum of what the exporter has reported since a writer last collected it.
    int64_t reportValue = 0;

    // The "in" counters hold the highest end position offered, including what was later dropped;
    // the "out" counters hold what the exporter took. lastReceivedAudio starts at -1 so that
    // sample 0 follows on without a gap.
    std::atomic<int64_t> videoIn{0}, videoOut{0}, lastPushedVideo{0}, doubled{0}, videoSkipped{0}, lastWrittenVideo{0},
        audioIn{0}, audioOut{0}, lastReceivedAudio{-1}, audioSkipped{0}, lastWrittenAudioEnd{0};

    std::mutex timerLock; // video and audio may come on different threads
    CCaptureTimer timer;

    std::mutex ringLock;
    QueueDepthRing videoRing, audioRing;
    // Kept equal to the sum of all slots of both rings, so the average needs no loop.
    int64_t ringSum = 0;
    bool startOffsetMode = false;
    // Set when InitWriter got only one of the two formats. It switches off dropping and doubling
    // and lets GetNextPair release one kind without the other.
    bool unsynchronised = false;
};

CExportCaptureProxy::Capture::Capture()
    : exitEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)), workEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      drainedEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)), endedEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

// When a worker was left behind, its own share is the last one and this runs on the worker's
// thread. Joining there would mean waiting for itself.
CExportCaptureProxy::Capture::~Capture()
{
    if (worker.joinable())
        worker.detach(); // only the worker itself can drop the last share while running
    FreeBuffers();
    if (exporter)
        exporter->Release();
    for (HANDLE event : {exitEvent, workEvent, drainedEvent, endedEvent})
        CloseHandle(event);
}

// A higher `below` means more detail. With a channel level of 5 and a global level of 3,
// traceOffset is 2, so steps 0, 1 and 2 are logged. Text beyond 1023 characters is cut off.
void CExportCaptureProxy::Capture::Trace(int below, const char* format, ...) const
{
    if (traceOffset < below)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogPrintf(traceLevel - below, "%s", text);
}

void CExportCaptureProxy::Capture::Fail(const char* operation, const CInfoException& failure) const
{
    failure.Trace(traceLevel, operation);
}

int64_t CExportCaptureProxy::Capture::FrameOf(int64_t position) const
{
    if (position < 0)
        ThrowProxyFailure(E_FAIL, __LINE__);
    // The +1 makes up for the truncated frame starts. With 1837.5 samples per frame, frame 1
    // starts at sample 1837: 1837 / 1837.5 would give 0, while 1838 / 1837.5 gives 1.
    return int64_t(double(position + 1) / samplesPerFrame);
}

// The lists go together with the buffers, under both locks, so that no link is left pointing at a
// buffer that is gone. No buffer may be locked at this point, so the worker must have ended or not
// yet started.
void CExportCaptureProxy::Capture::FreeBuffers()
{
    std::scoped_lock lock(videoLock, audioLock);
    videoQueue.clear();
    audioQueue.clear();
    freeVideo.clear();
    freeAudio.clear();
    videoBuffers.clear();
    audioBuffers.clear();
    gather = {};
    gathered = 0;
}

void CExportCaptureProxy::Capture::AllocateBuffers(int32_t videoCount, int32_t videoSize, int32_t audioCount,
                                                   int32_t audioSize)
{
    // Takes both list locks itself. They are not recursive, so this function may lock them only
    // further down.
    FreeBuffers();
    const auto fill = [](std::vector<std::unique_ptr<ProxyBuffer>>& pool, int32_t count, int32_t size) {
        for (int32_t i = 0; i < count; ++i) {
            auto buffer = std::make_unique<ProxyBuffer>();
            if (size > 0) {
                buffer->data.reset(new (std::nothrow) uint8_t[size_t(size)]);
                // A buffer without memory is left out, and the count check below notices that the
                // pool came out short.
                if (!buffer->data)
                    continue;
                buffer->capacity = size;
            }
            pool.push_back(std::move(buffer));
        }
    };
    fill(videoBuffers, videoCount, videoSize);
    fill(audioBuffers, audioCount, audioSize);
    if ((hasVideo && int32_t(videoBuffers.size()) < videoCount) ||
        (hasAudio && int32_t(audioBuffers.size()) < audioCount)) {
        // All or nothing: a partly filled pool is given back. The free lists then stay empty.
        FreeBuffers();
        return;
    }
    std::scoped_lock lock(videoLock, audioLock);
    for (int32_t i = 0; i < int32_t(videoBuffers.size()); ++i)
        freeVideo.push_back({kLinkQueued, i, -1});
    for (int32_t i = 0; i < int32_t(audioBuffers.size()); ++i)
        freeAudio.push_back({kLinkQueued, i, -1});
}

// Whichever writer calls next gets the whole sum, for video and audio together, and the count
// restarts. A null pointer leaves the sum standing for a later call.
void CExportCaptureProxy::Capture::HandOverReport(uint32_t* report)
{
    if (!report)
        return;
    std::lock_guard lock(reportLock);
    *report = uint32_t(reportValue);
    reportValue = 0;
}

// Places an incoming frame on the output timeline. The timer compares it with the audio received
// so far: a negative correction drops the frame, a positive one repeats it until the timer is
// satisfied. Failures are thrown and turned into a result by WriteVideoFrame.
HRESULT CExportCaptureProxy::Capture::WriteVideo(uint32_t context, int64_t frame, const BITMAPINFOHEADER* dib,
                                                 uint32_t flags)
{
    if (stateResult < 0)
        THROW_INFO_EXCEPTION_TEXT(stateResult.load(), "FAILED(ecp_StateResult)");
    int32_t correction = 0;
    {
        std::lock_guard lock(timerLock);
        // The timer must know of this frame before it is asked for a correction. Both calls share
        // one lock, so an audio buffer on another thread cannot come in between.
        timer.OnVideoFrame(frame);
        correction = timer.RecommendVideoCorrection(uint32_t(lastReceivedAudio.load()));
    }
    const bool early = frame < kQuietFrames;
    if (correction < 0 && !unsynchronised) {
        std::lock_guard lock(timerLock);
        // The timer is told about the missing frame because its correction count enters the shift
        // of the later frames.
        timer.AddInsertedFrames(-1);
        Trace(0, "%s vi (Frame number: Income=%dvf) -> dropped because sync", kPrefix, int(frame));
        return 1;
    }
    int64_t shift = 0;
    {
        std::lock_guard lock(timerLock);
        shift = timer.GetCorrectionFrames() + (startOffsetMode ? timer.GetStartOffsetFrames() : 0);
    }
    // A shift of -2 sends frame 10 to position 8, and leaves frames 0 and 1 without a place in the
    // output.
    const int64_t position = frame + shift;
    if (position < 0) {
        Trace(0, "%s vi (Frame number: Income=%dvf) -> dropped because negative sync correction (%d)", kPrefix,
              int(frame), int(shift));
        WakeWorker();
        return 0;
    }
    Trace(2, "%s vi (Frame number: Income=%dvf, InsertAs=%dvf)", kPrefix, int(frame), int(position));
    // Only negative results count as failure. The 1 for "no free link" passes, so a full queue
    // costs a frame but does not end the capture.
    if (const HRESULT pushed = PushVideoFrame(context, position, dib, flags); pushed < 0)
        THROW_INFO_EXCEPTION(pushed);
    // Frames 0 to 10 are queued without a signal. They go out on the next wake, which can come
    // from a later frame, from audio or from StopWorker.
    if (!early)
        WakeWorker();
    // Each round adds one copy and asks the timer again. If the correction count goes from 0 to 1,
    // frame 100 was pushed at 100, its copy goes to 101, and frame 101 then lands at 102.
    while (correction > 0 && !unsynchronised) {
        int64_t repeated = 0;
        {
            std::lock_guard lock(timerLock);
            timer.AddInsertedFrames(1);
            // The start offset counts for the copy as for the frame itself.
            repeated = frame + timer.GetCorrectionFrames() + (startOffsetMode ? timer.GetStartOffsetFrames() : 0);
        }
        Trace(0, "%s vi (Frame number: Income=%dvf, InsertAs=%dvf) -> doubled because sync", kPrefix, int(frame),
              int(repeated));
        if (const HRESULT pushed = PushVideoFrame(context, repeated, dib, flags); pushed < 0)
            THROW_INFO_EXCEPTION(pushed);
        ++doubled;
        if (!early)
            WakeWorker();
        std::lock_guard lock(timerLock);
        correction = timer.RecommendVideoCorrection(uint32_t(lastReceivedAudio.load()));
    }
    return 0;
}

// Works in three steps: take a free link, fill its buffer, queue it. The list lock is not held
// during the copy, so the worker can go on meanwhile. Between the steps the link is in no list,
// and each early return must give it back.
HRESULT CExportCaptureProxy::Capture::PushVideoFrame(uint32_t context, int64_t position, const BITMAPINFOHEADER* dib,
                                                     uint32_t flags)
{
    if (!dib)
        return E_INVALIDARG;
    // Counted before the search for a free link, so that a frame dropped here shows up in the
    // statistics as the difference between in and out.
    videoIn = std::max(videoIn.load(), position + 1);
    const int64_t last = lastPushedVideo.exchange(position);
    // Position 0 is taken as a fresh start and is not reported as a gap.
    if (position != last + 1 && position != 0)
        Trace(0, "%s video gaps (last=%d, curr=%d)", kPrefix, int(last), int(position));
    ProxyLink link;
    {
        std::lock_guard lock(videoLock);
        if (freeVideo.empty()) {
            Trace(1, "%s drop video frame (%d) - no free link", kPrefix, int(position));
            return 1;
        }
        link = freeVideo.front();
        freeVideo.pop_front();
    }
    const auto giveBack = [&] {
        std::lock_guard lock(videoLock);
        freeVideo.push_back({kLinkQueued, link.index, -1});
    };
    if (link.index < 0 || link.index >= int32_t(videoBuffers.size()) || !videoBuffers[size_t(link.index)]) {
        giveBack();
        return E_FAIL;
    }
    ProxyBuffer& buffer = *videoBuffers[size_t(link.index)];
    {
        std::lock_guard lock(buffer.lock);
        // Summed in 64 bits so that a huge biSizeImage cannot wrap below the capacity. The image
        // has to follow its header in memory and biSizeImage has to be filled in; with 0 only the
        // header is copied.
        const uint64_t bytes = uint64_t(dib->biSizeImage) + sizeof(BITMAPINFOHEADER);
        if (bytes > uint64_t(buffer.capacity)) {
            // This takes videoLock while the buffer's lock is held. Code that holds videoLock must
            // therefore not wait for a video buffer's lock.
            giveBack();
            return E_FAIL;
        }
        buffer.context = context;
        buffer.position = position;
        buffer.flags = flags;
        std::memcpy(buffer.data.get(), dib, bytes);
    }
    std::lock_guard lock(videoLock);
    // The frame is visible to the worker only from here on, after the copy is complete.
    // GetNextPair relies on frames being queued in rising order.
    videoQueue.push_back({kLinkQueued, link.index, position});
    return 0;
}

// Cuts the samples into pieces of exactly one video frame. With 1920 samples per frame, 4800
// samples at position 0 give frames 0 and 1 and leave 960 samples, gathered for frame 2. The next
// 4800 first add the missing 960 to that piece and then give frames 3 and 4.
HRESULT CExportCaptureProxy::Capture::WriteAudio(uint32_t context, int64_t position, const uint8_t* data, int64_t count,
                                                 uint32_t flags)
{
    if (stateResult < 0)
        THROW_INFO_EXCEPTION_TEXT(stateResult.load(), "FAILED(ecp_StateResult)");
    {
        std::lock_guard lock(timerLock);
        timer.OnAudioBuffer(position, int32_t(count));
    }
    Trace(2, "%s ai (Pos=%das/%.1fvf, SampleCount=%das/%.1fvf)", kPrefix, int(position),
          double(position) / samplesPerFrame, int(count), double(count) / samplesPerFrame);
    audioIn = std::max(audioIn.load(), position + count);
    HRESULT result = 0;
    // Stores the last sample received, which is also what WriteVideo gives the timer to compare
    // with.
    const int64_t last = lastReceivedAudio.exchange(position + count - 1);
    const bool continuing = position == last + 1 || position == 0;
    if (continuing && gather.state == kLinkTaken) {
        const int64_t target = SamplesInFrame(gather.frame);
        // Takes no more than the open piece lacks. A short buffer leaves it open and uses up all
        // its samples, so nothing is left for the steps below.
        const int64_t toFill = std::min(target - gathered, count);
        Trace(2, "%s ai: append half buffer (SamplesToFill=%d, ecp_HalfAudioFill=%d)", kPrefix, int(toFill),
              int(gathered));
        // A piece that is already full, or an empty buffer while one is open, ends in an
        // exception.
        if (toFill < 1)
            ThrowProxyFailure(E_FAIL, __LINE__);
        result = AudioGatherAppend(target, data, toFill);
        position += toFill;
        data += toFill * bytesPerSample;
        count -= toFill;
    } else if (!continuing) {
        Trace(0, "%s audio gaps (last=%d, curr=%d)", kPrefix, int(last), int(position));
        std::lock_guard lock(audioLock);
        // After a gap the open piece can no longer be completed. Its samples are discarded and its
        // buffer goes back to the free list, or the pool would shrink by one with each gap.
        if (gather.state == kLinkTaken)
            freeAudio.push_back({kLinkQueued, gather.index, -1});
        gather = {};
        gathered = 0;
    }
    // Samples before the next frame start belong to no whole piece.
    const int64_t frame = count > 0 ? FrameOf(position) : 0;
    if (count > 0 && position != FirstSampleOf(frame)) {
        // Moves on to the next frame start. With 1920 samples per frame, audio resuming at 1000 is
        // cut to begin at 1920 and loses 920 samples. If the buffer is shorter than that, count
        // turns negative and both steps below are skipped.
        const int64_t aligned = FirstSampleOf(frame + 1);
        Trace(0, "%s audio position corrected (old=%d; new=%d)", kPrefix, int(position), int(aligned));
        data += (aligned - position) * bytesPerSample;
        count -= aligned - position;
        position = aligned;
    }
    // The length is worked out anew for each piece, since neighbouring frames can differ by one
    // sample. A piece dropped for want of a link still moves the position on, so later pieces keep
    // their frame numbers.
    while (count > 0 && count >= SamplesInFrame(FrameOf(position))) {
        const int64_t piece = SamplesInFrame(FrameOf(position));
        result = AudioPush(context, position, data, piece, flags);
        if (result < 0)
            THROW_INFO_EXCEPTION(result);
        position += piece;
        data += piece * bytesPerSample;
        count -= piece;
    }
    if (count > 0) {
        Trace(2, "%s ai: save half buffer (ecp_HalfAudioFill=%d)", kPrefix, int(count));
        // Reached only with no piece open. If no link is free, nothing is gathered, and the
        // samples that follow then start in mid-frame and are moved to the next frame start.
        result = AudioGather(context, position, data, count, flags);
        if (result < 0)
            THROW_INFO_EXCEPTION(result);
    }
    WakeWorker();
    return result;
}

// Queues one whole piece. Unlike the video side it copies under the list lock, and takes the
// buffer's lock second; keep that order.
HRESULT CExportCaptureProxy::Capture::AudioPush(uint32_t context, int64_t position, const uint8_t* data, int64_t count,
                                                uint32_t flags)
{
    const int64_t frame = FrameOf(position);
    Trace(2, "%s AudioPush: Pos=%das, Count=%das, Frame=%dvf", kPrefix, int(position), int(count), int(frame));
    std::lock_guard lock(audioLock);
    if (freeAudio.empty()) {
        Trace(1, "%s drop audio frame (push; %.1f) - no free link", kPrefix, double(position) / samplesPerFrame);
        return 1;
    }
    // Only looked at here and removed after the size check, so that a failure leaves the free list
    // as it was.
    const ProxyLink link = freeAudio.front();
    if (link.index < 0 || link.index >= int32_t(audioBuffers.size()) || !audioBuffers[size_t(link.index)])
        return E_FAIL;
    ProxyBuffer& buffer = *audioBuffers[size_t(link.index)];
    std::lock_guard bufferLock(buffer.lock);
    if (count * bytesPerSample > buffer.capacity)
        return E_FAIL;
    freeAudio.pop_front();
    buffer.context = context;
    buffer.position = position;
    buffer.samples = int32_t(count);
    buffer.flags = flags;
    std::memcpy(buffer.data.get(), data, size_t(count * bytesPerSample));
    audioQueue.push_back({kLinkQueued, link.index, frame});
    return 0;
}

// Opens a partial piece. Its link leaves the free list but is not queued, so the worker cannot see
// it before AudioGatherAppend has filled it up.
HRESULT CExportCaptureProxy::Capture::AudioGather(uint32_t context, int64_t position, const uint8_t* data,
                                                  int64_t count, uint32_t flags)
{
    Trace(2, "%s AudioGather: Pos=%das, Count=%das", kPrefix, int(position), int(count));
    const int64_t frame = FrameOf(position);
    std::lock_guard lock(audioLock);
    if (freeAudio.empty()) {
        Trace(1, "%s drop audio frame (gather; %.1f) - no free link", kPrefix, double(position) / samplesPerFrame);
        return 1;
    }
    const ProxyLink link = freeAudio.front();
    if (link.index < 0 || link.index >= int32_t(audioBuffers.size()) || !audioBuffers[size_t(link.index)])
        return E_FAIL;
    freeAudio.pop_front();
    ProxyBuffer& buffer = *audioBuffers[size_t(link.index)];
    std::lock_guard bufferLock(buffer.lock);
    buffer.context = context;
    buffer.position = position;
    buffer.samples = int32_t(count);
    buffer.flags = flags;
    std::memcpy(buffer.data.get(), data, size_t(std::min<int64_t>(buffer.capacity, count * bytesPerSample)));
    gather = {kLinkTaken, link.index, frame};
    gathered = count;
    return 0;
}

// Adds samples behind those already gathered. `target` is the length of the whole frame; once it
// is reached the piece is queued and `gather` is cleared, so that the next remainder can open a
// new one.
HRESULT CExportCaptureProxy::Capture::AudioGatherAppend(int64_t target, const uint8_t* data, int64_t count)
{
    std::lock_guard lock(audioLock);
    if (gather.index < 0 || gather.index >= int32_t(audioBuffers.size()) || !audioBuffers[size_t(gather.index)])
        return E_FAIL;
    ProxyBuffer& buffer = *audioBuffers[size_t(gather.index)];
    std::lock_guard bufferLock(buffer.lock);
    if ((count + gathered) * bytesPerSample > buffer.capacity)
        return E_FAIL;
    std::memcpy(buffer.data.get() + gathered * bytesPerSample, data, size_t(count * bytesPerSample));
    buffer.samples += int32_t(count);
    gathered += count;
    if (buffer.samples >= target) {
        audioQueue.push_back({kLinkQueued, gather.index, gather.frame});
        gather = {};
    }
    return 0;
}

// Swaps the oldest depth for the new one and adjusts the sum by the difference: a 4 that replaces
// a 1 adds 3.
void CExportCaptureProxy::Capture::RecordDepth(QueueDepthRing& ring, std::atomic<uint32_t>& calls, size_t depth)
{
    if (calls++ % 2 != 0)
        return;
    std::lock_guard lock(ringLock);
    ringSum += int64_t(depth) - ring.depths[ring.position];
    ring.depths[ring.position] = int32_t(depth);
    ring.position = (ring.position + 1) % kQueueRingSize;
}

// Takes the next thing to write, and returns false when the worker has to wait for more. With sync
// on, it returns only halves of the same frame and drops older ones without a partner: with video
// 7, 8, 9 queued and audio starting at 9, video 7 and 8 go back to the free list and 9 is paired.
bool CExportCaptureProxy::Capture::GetNextPair(ProxyLink* video, ProxyLink* audio)
{
    const auto take = [](std::deque<ProxyLink>& queue, ProxyLink* holder) {
        *holder = queue.front();
        queue.pop_front();
        // The exception is caught in Export, where it ends the worker.
        if (holder->index < 0)
            ThrowProxyFailure(E_FAIL, __LINE__);
        holder->state = kLinkTaken;
    };
    // The kinds come from the exporter's own format, while `unsynchronised` comes from the formats
    // given to InitWriter. Both kinds can thus be present with sync off.
    if (hasVideo && hasAudio) {
        // Both queues stay locked for the whole search, because comparing the fronts and dropping
        // one must see the same state.
        std::scoped_lock lock(videoLock, audioLock);
        bool found = false;
        for (;;) {
            const bool videoQueued = !videoQueue.empty(), audioQueued = !audioQueue.empty();
            if (!videoQueued || !audioQueued) {
                // Without sync the queued kind goes alone; with sync it waits for the other.
                if (unsynchronised && videoQueued)
                    take(videoQueue, video);
                if (unsynchronised && audioQueued)
                    take(audioQueue, audio);
                found = unsynchronised && (videoQueued || audioQueued);
                break;
            }
            if (videoQueue.front().index < 0 || audioQueue.front().index < 0)
                ThrowProxyFailure(E_FAIL, __LINE__);
            const int64_t videoFrame = videoQueue.front().frame, audioFrame = audioQueue.front().frame;
            if (videoFrame == audioFrame) {
                take(videoQueue, video);
                take(audioQueue, audio);
                found = true;
                break;
            }
            if (videoFrame < audioFrame) {
                Trace(1, "%s drop video frame (%d) - audio missing", kPrefix, int(videoFrame));
                freeVideo.push_back({kLinkQueued, videoQueue.front().index, -1});
                videoQueue.pop_front();
            } else {
                Trace(1, "%s drop audio frame (%d) - video missing", kPrefix, int(audioFrame));
                freeAudio.push_back({kLinkQueued, audioQueue.front().index, -1});
                audioQueue.pop_front();
            }
        }
        // Measured after the pair was removed, so this is the backlog that remains.
        RecordDepth(videoRing, s_videoRingCalls, videoQueue.size());
        RecordDepth(audioRing, s_audioRingCalls, audioQueue.size());
        return found;
    }
    std::deque<ProxyLink>& queue = hasVideo ? videoQueue : audioQueue;
    std::lock_guard lock(hasVideo ? videoLock : audioLock);
    const bool found = hasVideo || hasAudio ? !queue.empty() : false;
    if (found)
        take(queue, hasVideo ? video : audio);
    if (hasVideo)
        RecordDepth(videoRing, s_videoRingCalls, queue.size());
    else if (hasAudio)
        RecordDepth(audioRing, s_audioRingCalls, queue.size());
    return found;
}

// Runs on the worker and writes pairs until none is left. A failure is logged and returned, not
// thrown, since an exception leaving the thread would end the process.
HRESULT CExportCaptureProxy::Capture::Export()
{
    Trace(2, "%s Export enter", kPrefix);
    // Only a pass that began after the stop has seen everything the writers queued.
    const bool stopping = stopRequested;
    HRESULT result = 0;
    try {
        for (;;) {
            if (exitRequested)
                break;
            ProxyLink video, audio;
            if (!GetNextPair(&video, &audio))
                break;
            if (video.state == kLinkTaken) {
                ProxyBuffer& buffer = *videoBuffers.at(size_t(video.index));
                uint32_t report = 0;
                HRESULT written = 0;
                int64_t position = 0;
                {
                    // The exporter runs under this buffer's lock only. The list locks are free, so
                    // writers can go on queueing during a slow write.
                    std::lock_guard lock(buffer.lock);
                    position = buffer.position;
                    written = exporter->WriteVideoFrame(buffer.context, position,
                                                        reinterpret_cast<const BITMAPINFOHEADER*>(buffer.data.get()),
                                                        &report, buffer.flags);
                }
                if (written < 0)
                    THROW_INFO_EXCEPTION(written);
                ++videoOut;
                Trace(2, "%s vo (Pos=%dvf, Result=%d)", kPrefix, int(video.frame), int(written));
                const int64_t last = lastWrittenVideo.exchange(position);
                // 0 also stands for "nothing written yet", so no gap is counted after it. Going
                // from 7 to 10 counts 2 skipped frames.
                if (last != 0 && position != last + 1) {
                    Trace(1, "%s vo skipped (last=%dvf, curr=%dvf)", kPrefix, int(last), int(position));
                    videoSkipped += position - last - 1;
                }
                std::lock_guard lock(reportLock);
                reportValue += report;
            }
            if (audio.state == kLinkTaken) {
                ProxyBuffer& buffer = *audioBuffers.at(size_t(audio.index));
                uint32_t report = 0;
                HRESULT written = 0;
                int64_t position = 0, count = 0;
                {
                    std::lock_guard lock(buffer.lock);
                    position = buffer.position;
                    count = buffer.samples;
                    written = exporter->WriteAudioBuffer(buffer.context, position, buffer.data.get(), uint32_t(count),
                                                         &report, buffer.flags);
                }
                if (written < 0)
                    THROW_INFO_EXCEPTION_TEXT(written, "ecp_pExporter->WriteAudioBuffer failed!");
                audioOut += count;
                Trace(2, "%s ao (Pos=%dvf, Result=%d)", kPrefix, int(audio.frame), int(written));
                // Holds the sample after the last one written, so the next piece should start
                // exactly there. Only forward jumps add to the skipped samples.
                const int64_t end = lastWrittenAudioEnd.exchange(position + count);
                if (end != 0 && position != end) {
                    Trace(1, "%s ao skipped (last=%das, curr=%das)", kPrefix, int(end), int(position));
                    if (position > end)
                        audioSkipped += position - end;
                }
                std::lock_guard lock(reportLock);
                reportValue += report;
            }
            // The links are returned only after both writes, since a writer may overwrite a buffer
            // as soon as its link is free.
            std::scoped_lock lock(videoLock, audioLock);
            if (video.state == kLinkTaken)
                freeVideo.push_back({kLinkQueued, video.index, -1});
            if (audio.state == kLinkTaken)
                freeAudio.push_back({kLinkQueued, audio.index, -1});
        }
        if (stopping)
            SetEvent(drainedEvent);
    } catch (const CInfoException& failure) {
        Fail("CExportCaptureProxy::Export failed!", failure);
        result = failure.GetResult();
    }
    Trace(2, "%s Export leave (%.8x", kPrefix, unsigned(result));
    return result;
}

// Takes its share of the capture by value, which keeps buffers, events and exporter alive until
// the thread ends, even if the proxy is gone.
void CExportCaptureProxy::Capture::WorkerProcedure(std::shared_ptr<Capture> self)
{
    const HANDLE events[2] = {self->exitEvent, self->workEvent};
    for (;;) {
        // When both events are signalled the wait reports the lower index, so exit wins over work.
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        if (const HRESULT exported = self->Export(); exported < 0) {
            // This is how a failure on the worker reaches the capture threads: their next write
            // finds a negative state and fails with the same code.
            self->stateResult = exported;
            break;
        }
        if (!self->stopRequested && !self->exitRequested)
            Sleep(1);
    }
    // Comes last, so that the join in StopWorker has next to nothing left to wait for.
    SetEvent(self->endedEvent);
}

// `self` must be a share of this same object. The flags are cleared before the thread starts,
// because it reads them at once.
HRESULT CExportCaptureProxy::Capture::StartWorker(const std::shared_ptr<Capture>& self)
{
    if (worker.joinable())
        return -1;
    stopRequested = exitRequested = false;
    try {
        worker = std::thread(WorkerProcedure, self);
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

// Stops in two stages: first the queues are drained, then the worker is told to leave. Each wait
// has its own limit, so a call can take up to twice kProxyWorkerStopMs.
bool CExportCaptureProxy::Capture::StopWorker()
{
    if (!worker.joinable())
        return true;
    // Set before the signal, so that the pass started by this wake sees it and reports the drained
    // queues. It also makes the write methods turn new frames away.
    stopRequested = true;
    SetEvent(workEvent);
    WaitForSingleObject(drainedEvent, kProxyWorkerStopMs);
    exitRequested = true;
    SetEvent(exitEvent);
    if (WaitForSingleObject(endedEvent, kProxyWorkerStopMs) != WAIT_OBJECT_0) {
        // Never killed: it may be inside a list lock or the exporter's
        // write. It keeps its share of this capture until it ends.
        LogPrintf(5, "%s the worker did not end, it is left to finish on its own", kPrefix);
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

// ---- the proxy

IZQVideoExport* CreateExportCaptureProxy()
{
    auto* proxy = new (std::nothrow) CExportCaptureProxy;
    if (!proxy)
        return nullptr;
    // This reference belongs to the caller, who gives it up with Release.
    proxy->AddRef();
    return proxy;
}

// m_capture is set from the start and is only ever replaced by another capture, which is why the
// methods use it unchecked.
CExportCaptureProxy::CExportCaptureProxy() : m_capture(std::make_shared<Capture>()) {}

// A worker that does not stop in time keeps its own share of the capture and, through it, its own
// exporter reference, so the releases here do not take anything away from it.
CExportCaptureProxy::~CExportCaptureProxy()
{
    m_capture->StopWorker();
    m_capture.reset();
    ReleaseExporter();
}

HRESULT CExportCaptureProxy::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The companion faces only while the exporter has them too.
    const auto offered = [](IUnknown* held, void* face) { return held ? face : nullptr; };
    // IUnknown goes out through the IZQVideoExport base, so each query for it yields the same
    // pointer.
    if (iid == IID_IUnknown)
        *object = static_cast<IZQVideoExport*>(this);
    else if (iid == IID_IZQCaptureVideoExportProxy)
        *object = static_cast<IZQCaptureVideoExportProxy*>(this);
    else if (iid == IID_IZQVideoExport)
        *object = offered(m_exporter, static_cast<IZQVideoExport*>(this));
    else if (iid == IID_IZQStatus)
        *object = offered(m_status, static_cast<IZQStatus*>(this));
    else if (iid == IID_IZQExportSettings)
        *object = offered(m_settings, static_cast<IZQExportSettings*>(this));
    else if (iid == IID_IZQExportFileSplitter)
        *object = offered(m_splitter, static_cast<IZQExportFileSplitter*>(this));
    else if (iid == IID_IZQColorFormatSupport)
        *object = offered(m_colorFormats, static_cast<IZQColorFormatSupport*>(this));
    else if (iid == IID_IZQBitrateInfoAndControl)
        *object = offered(m_bitrate, static_cast<IZQBitrateInfoAndControl*>(this));
    else if (iid == IID_IZQParameter)
        *object = offered(m_parameter, static_cast<IZQParameter*>(this));
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CExportCaptureProxy::AddRef() { return ULONG(++m_references); }

ULONG CExportCaptureProxy::Release()
{
    // The count is kept in a local because the object may be gone by the time the value is
    // returned.
    const LONG left = --m_references;
    if (left <= 0)
        delete this;
    return ULONG(std::max<LONG>(left, 0));
}

// Clears the pointers as it releases them, so it can be called again without releasing twice.
void CExportCaptureProxy::ReleaseExporter()
{
    const auto drop = [](auto*& held) {
        if (held)
            held->Release();
        held = nullptr;
    };
    drop(m_exporter);
    drop(m_status);
    drop(m_settings);
    drop(m_splitter);
    drop(m_colorFormats);
    drop(m_bitrate);
    drop(m_parameter);
}

HRESULT CExportCaptureProxy::SetExporter(IUnknown* exporter, uint32_t)
{
    // Refused while a capture runs and also after a failed one, until CloseWriter has put the
    // state back to E_PENDING.
    if (m_capture->stateResult != E_PENDING)
        return E_FAIL;
    ReleaseExporter();
    if (!exporter)
        return 0;
    m_exporter = QueryExportInterface<IZQVideoExport>(exporter, IID_IZQVideoExport);
    if (!m_exporter) {
        // The cast hands out no reference, so one is added here for ReleaseExporter to drop. The
        // cast is unchecked: the object passed in must really be an IZQVideoExport.
        exporter->AddRef();
        m_exporter = static_cast<IZQVideoExport*>(exporter);
    }
    m_status = QueryExportInterface<IZQStatus>(exporter, IID_IZQStatus);
    m_settings = QueryExportInterface<IZQExportSettings>(exporter, IID_IZQExportSettings);
    m_splitter = QueryExportInterface<IZQExportFileSplitter>(exporter, IID_IZQExportFileSplitter);
    m_colorFormats = QueryExportInterface<IZQColorFormatSupport>(exporter, IID_IZQColorFormatSupport);
    m_bitrate = QueryExportInterface<IZQBitrateInfoAndControl>(exporter, IID_IZQBitrateInfoAndControl);
    m_parameter = QueryExportInterface<IZQParameter>(exporter, IID_IZQParameter);
    return 0;
}

// Opens the exporter first and then asks it for the resulting format, because frame rate, kinds of
// data and buffer sizes all follow from that answer. Any failure undoes the start through
// CloseWriter and is kept as the state.
HRESULT CExportCaptureProxy::InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t length,
                                        const WAVEFORMATEX* audioFormat, uint32_t flags)
{
    if (m_capture->worker.joinable() || m_capture->stateResult == 0)
        return E_FAIL; // a capture runs
    auto capture = std::make_shared<Capture>();
    Capture& c = *capture;
    c.unsynchronised = !videoFormat || !audioFormat;
    c.traceLevel = ProxyChannel().GetLevel();
    c.traceOffset = IsGlobalLogLevelEnabled(c.traceLevel) ? c.traceLevel - GetGlobalLogLevel() : -1;
    // Stored before the first step that can fail, since the handler below cleans up through
    // CloseWriter, which works on m_capture.
    m_capture = capture;
    try {
        if (!m_exporter)
            ThrowProxyFailure(E_FAIL, __LINE__);
        c.startOffsetMode = (flags & PROXY_SEPARATE_START_OFFSET) != 0;
        if (const HRESULT hr = m_exporter->InitWriter(path, videoFormat, length, audioFormat, flags); FAILED(hr))
            ThrowProxyFailure(hr, __LINE__);
        // A second reference for the capture itself, so the worker's exporter does not hang on the
        // proxy's pointer.
        m_exporter->AddRef();
        c.exporter = m_exporter;
        c.caps = MakeFormatInfo(VSI_ALL);
        if (const HRESULT hr = m_exporter->GetFormatInfo(&c.caps, nullptr); FAILED(hr))
            ThrowProxyFailure(hr, __LINE__);
        // The exporter may still name a sample rate. Without an audio format it is set to 0, which
        // turns the audio side off below.
        if (!audioFormat)
            c.caps.vsi_nSamplesPerSec = 0;
        if (c.caps.vsi_FrameRate <= 0)
            ThrowProxyFailure(E_FAIL, __LINE__);
        const LONG width = c.caps.vsi_Rect.right - c.caps.vsi_Rect.left;
        const LONG height = c.caps.vsi_Rect.bottom - c.caps.vsi_Rect.top;
        c.hasVideo = width > 0;
        c.hasAudio = c.caps.vsi_nSamplesPerSec > 0;
        int32_t videoSize = 0, audioSize = 0;
        if (c.hasVideo) {
            if (c.caps.vsi_Rect.left > 0 || c.caps.vsi_Rect.top > 0 || width < 1 || height < 1)
                ThrowProxyFailure(E_FAIL, __LINE__);
            // Rows of 3 bytes per pixel are rounded up to a multiple of 4: a width of 5 takes 16
            // bytes, not 15. The rest leaves room for the 40 byte BITMAPINFOHEADER in front.
            videoSize = int32_t(((width * 3 + 3) & ~3) * height + 42);
        }
        if (c.hasAudio) {
            if (c.caps.vsi_nChannels < 1 || c.caps.vsi_wBitsPerSample < 1)
                ThrowProxyFailure(E_FAIL, __LINE__);
            c.samplesPerFrame = c.caps.vsi_nSamplesPerSec / c.caps.vsi_FrameRate;
            c.bytesPerSample = c.caps.vsi_nChannels * c.caps.vsi_wBitsPerSample / 8;
            // The extra sample covers the longer frames. At 1837.5 samples and 4 bytes each this
            // gives 7354 bytes, enough for a piece of 1838 samples (7352 bytes).
            audioSize = int32_t((c.samplesPerFrame + 1.0) * c.bytesPerSample);
        }
        c.AllocateBuffers(m_videoBufferCount, videoSize, m_audioBufferCount, audioSize);
        if (c.StartWorker(capture) != 0)
            ThrowProxyFailure(E_FAIL, __LINE__);
        c.timer.SetTraceLevel(c.traceLevel - 1, c.traceOffset - 1);
        c.timer.Init(c.caps.vsi_FrameRate, int32_t(c.caps.vsi_nSamplesPerSec), kDriftThresholdFrames,
                     c.startOffsetMode ? CCaptureTimer::kModeStartOffset : CCaptureTimer::kModeNormal);
        c.Trace(0, "%s start capturing", kPrefix);
        // Set last: until now the state was E_PENDING and writes were refused, so no frame can
        // reach a timer that is not initialised.
        c.stateResult = 0;
        return 0;
    } catch (const CInfoException& failure) {
        c.caps = {};
        c.Fail("CExportCaptureProxy::InitWriter failed!", failure);
        // CloseWriter resets the state to E_PENDING and may put a new capture in place, so the
        // failure is stored afterwards and through m_capture, not through `c`.
        CloseWriter();
        m_capture->stateResult = failure.GetResult();
        return failure.GetResult();
    }
}

// Stops the worker before it closes the exporter, so that what is still queued gets written first
// and the two do not use the exporter at the same time. Without a running capture it only resets
// the state.
HRESULT CExportCaptureProxy::CloseWriter()
{
    Capture& c = *m_capture;
    if (!c.StopWorker()) {
        // The worker still owns its buffers and the exporter; both go when it ends.
        LogPrintf(5, "%s end capturing failed: the worker is still writing", kPrefix);
        // The old capture is left to the worker, without closing the exporter's file, and the
        // proxy goes on with an empty one.
        m_capture = std::make_shared<Capture>();
        return ECP_E_WORKER_STUCK;
    }
    c.Trace(0, "%s end capturing", kPrefix);
    const HRESULT result = c.exporter ? c.exporter->CloseWriter() : 0;
    if (c.hasVideo)
        c.Trace(0, "%s video statistics: in=%dvf, out=%dvf, drop=%d, average framerate=%.4ff/s", kPrefix,
                int(c.videoIn), int(c.videoOut), int(c.videoIn - c.videoOut), c.timer.GetFrameRate());
    if (c.hasAudio) {
        const double spf = c.samplesPerFrame;
        c.Trace(0,
                "%s audio statistics: in=%das(%.1fvf); out=%das(%.1fvf); drop=%das(%.2fvf), average "
                "samplerate=%.4fHz",
                kPrefix, int(c.audioIn), c.audioIn / spf, int(c.audioOut), c.audioOut / spf,
                int(c.audioIn - c.audioOut), (c.audioIn - c.audioOut) / spf, c.timer.GetSampleRate());
    }
    if (c.timer.GetStretchFactor() != 1.0)
        c.Trace(0, "%s statistics: stretch factor=%.6f)", kPrefix, c.timer.GetStretchFactor());
    // Lets SetExporter and SetBufferCounts work again, also after a failed start.
    c.stateResult = E_PENDING;
    c.FreeBuffers();
    if (c.exporter) {
        c.exporter->Release();
        c.exporter = nullptr;
    }
    return result;
}

// Returns 0 when the frame was accepted or there is no video, 1 when it was dropped for sync or
// came during shutdown, and otherwise the failure; CInfoException does not get past it. The report
// is about frames the worker has written since the last hand-over, not about this one.
HRESULT CExportCaptureProxy::WriteVideoFrame(uint32_t context, int64_t frame, const BITMAPINFOHEADER* dib,
                                             uint32_t* report, uint32_t flags)
{
    Capture& c = *m_capture;
    c.Trace(2, "%s WriteVideoFrame enter (Frame number: Income=%dvf)", kPrefix, int(frame));
    if (report)
        *report = 0;
    if (!c.hasVideo) {
        c.Trace(0, "%s WriteVideoFrame leave (no video)", kPrefix);
        return 0;
    }
    // Once a capture was stopped these flags stay set until the next InitWriter, so late frames
    // get a 1 and not an error.
    if (c.stopRequested || c.exitRequested) {
        c.Trace(0, "%s WriteVideoFrame leave (shutdown)", kPrefix);
        return 1;
    }
    HRESULT result = 0;
    try {
        result = c.WriteVideo(context, frame, dib, flags);
    } catch (const CInfoException& failure) {
        c.Fail("CExportCaptureProxy::WriteVideoFrame failed!", failure);
        result = failure.GetResult();
    }
    c.HandOverReport(report);
    c.Trace(2, "%s WriteVideoFrame leave", kPrefix);
    return result;
}

// Follows the same path as WriteVideoFrame. Position and count are in samples, one for all
// channels together, not in bytes.
HRESULT CExportCaptureProxy::WriteAudioBuffer(uint32_t context, int64_t position, const void* samples, uint32_t count,
                                              uint32_t* report, uint32_t flags)
{
    Capture& c = *m_capture;
    c.Trace(2, "%s WriteAudioBuffer enter (Frame number: Income=%das, Count=%das)", kPrefix, int(position), int(count));
    if (report)
        *report = 0;
    if (!c.hasAudio) {
        c.Trace(0, "%s WriteAudioBuffer leave (no audio)", kPrefix);
        return 0;
    }
    if (c.stopRequested || c.exitRequested) {
        c.Trace(0, "%s WriteAudioBuffer leave (shutdown)", kPrefix);
        return 1;
    }
    HRESULT result = 0;
    try {
        result = c.WriteAudio(context, position, static_cast<const uint8_t*>(samples), count, flags);
    } catch (const CInfoException& failure) {
        c.Fail("CExportCaptureProxy::WriteAudioBuffer failed!", failure);
        result = failure.GetResult();
    }
    c.HandOverReport(report);
    c.Trace(2, "%s WriteAudioBuffer leave", kPrefix);
    return result;
}

// This and the forwarding methods below go straight to the exporter on the caller's thread and
// give E_FAIL when it, or the interface needed, is not there. During a capture they can overlap
// with the worker's writes.
HRESULT CExportCaptureProxy::PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven,
                                             uint32_t exportFlags, FormatHeaderRef* header)
{
    return m_exporter ? m_exporter->PrepareSettings(data, dataSize, useGiven, exportFlags, header) : E_FAIL;
}

HRESULT CExportCaptureProxy::SetAudioFormat(const WAVEFORMATEX* format, uint32_t reserved)
{
    return m_exporter ? m_exporter->SetAudioFormat(format, reserved) : E_FAIL;
}

HRESULT CExportCaptureProxy::GetFormatInfo(FormatInfo* info, FormatHeaderRef* header)
{
    return m_exporter ? m_exporter->GetFormatInfo(info, header) : E_FAIL;
}

// Not queued, so the data can reach the exporter ahead of frames that were written to the proxy
// earlier.
HRESULT CExportCaptureProxy::WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                                  uint32_t kind)
{
    return m_exporter ? m_exporter->WriteProprietaryData(timeFormat, time, data, size, kind) : E_FAIL;
}

HRESULT CExportCaptureProxy::PreviewFile() { return m_exporter ? m_exporter->PreviewFile() : E_FAIL; }

HRESULT CExportCaptureProxy::GetStatus(void* buffer, uint64_t* size, int32_t which)
{
    return m_status ? m_status->GetStatus(buffer, size, which) : E_FAIL;
}

HRESULT CExportCaptureProxy::SetStatus(const void* data, uint64_t size, uint32_t flags)
{
    return m_status ? m_status->SetStatus(data, size, flags) : E_FAIL;
}

HRESULT CExportCaptureProxy::SetStatusContext(const StatusContext* context)
{
    return m_status ? m_status->SetStatusContext(context) : E_FAIL;
}

HRESULT CExportCaptureProxy::DoWithSettings(SettingValue* value, uint32_t request)
{
    return m_settings ? m_settings->DoWithSettings(value, request) : E_FAIL;
}

HRESULT CExportCaptureProxy::ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags)
{
    return m_settings ? m_settings->ShowSettingsDialog(parent, options, optionsSize, flags) : E_FAIL;
}

HRESULT CExportCaptureProxy::SetMaxFileSize(uint64_t maxSize, uint32_t flags)
{
    return m_splitter ? m_splitter->SetMaxFileSize(maxSize, flags) : E_FAIL;
}

HRESULT CExportCaptureProxy::ResetFileList() { return m_splitter ? m_splitter->ResetFileList() : E_FAIL; }

HRESULT CExportCaptureProxy::GetMaxFileSize(uint64_t* maxSize)
{
    return m_splitter ? m_splitter->GetMaxFileSize(maxSize) : E_FAIL;
}

// Takes effect at once and so overtakes the frames still waiting in the queues.
HRESULT CExportCaptureProxy::SplitFile() { return m_splitter ? m_splitter->SplitFile() : E_FAIL; }

HRESULT CExportCaptureProxy::GetFileCount(uint32_t* count)
{
    return m_splitter ? m_splitter->GetFileCount(count) : E_FAIL;
}

HRESULT CExportCaptureProxy::GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize)
{
    return m_splitter ? m_splitter->GetPartFileInfo(index, value, name, nameSize) : E_FAIL;
}

// The video buffers are sized for 3 bytes per pixel whatever is chosen here; PushVideoFrame
// refuses a frame that needs more.
HRESULT CExportCaptureProxy::SetColorFormat(GUID subtype, LONG pitch, DWORD mode)
{
    return m_colorFormats ? m_colorFormats->SetColorFormat(subtype, pitch, mode) : E_FAIL;
}

HRESULT CExportCaptureProxy::GetBitrate(uint32_t* value, uint32_t* defaultValue, uint32_t* minimum, uint32_t* maximum,
                                        uint32_t kind)
{
    return m_bitrate ? m_bitrate->GetBitrate(value, defaultValue, minimum, maximum, kind) : E_FAIL;
}

HRESULT CExportCaptureProxy::SetBitrate(const uint32_t* value, uint32_t kind)
{
    return m_bitrate ? m_bitrate->SetBitrate(value, kind) : E_FAIL;
}

HRESULT CExportCaptureProxy::GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t flags)
{
    return m_parameter ? m_parameter->GetParameter(id, type, value, size, flags) : E_FAIL;
}

HRESULT CExportCaptureProxy::SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t flags)
{
    return m_parameter ? m_parameter->SetParameter(id, type, value, size, flags) : E_FAIL;
}

HRESULT CExportCaptureProxy::GetAverageSampleRate(double* rate, uint32_t)
{
    if (!rate)
        return E_FAIL;
    // The writers update the timer under this lock, possibly at this very moment.
    std::lock_guard lock(m_capture->timerLock);
    *rate = m_capture->timer.GetSampleRate();
    return S_OK;
}

HRESULT CExportCaptureProxy::GetAverageFrameRate(double* rate, uint32_t)
{
    if (!rate)
        return E_FAIL;
    std::lock_guard lock(m_capture->timerLock);
    *rate = m_capture->timer.GetFrameRate();
    return S_OK;
}

// Reports gaps the worker met between written positions. Without video, skipped samples are
// converted and rounded down: 4000 samples at 1920 per frame make 2 frames.
HRESULT CExportCaptureProxy::GetSkippedFrames(int64_t* frames)
{
    if (!frames)
        return E_INVALIDARG;
    const Capture& c = *m_capture;
    if (c.hasVideo) {
        *frames = c.videoSkipped;
        return S_OK;
    }
    if (!c.hasAudio || c.samplesPerFrame <= 0)
        return E_FAIL;
    *frames = int64_t(double(c.audioSkipped) / c.samplesPerFrame);
    return S_OK;
}

// Averages over the 30 slots of both rings and rounds to the nearest whole number. Fifteen video
// depths of 4 and fifteen audio depths of 2 sum to 90 and give 3.
HRESULT CExportCaptureProxy::GetAverageQueueFill(int64_t* fill)
{
    if (!fill)
        return E_INVALIDARG;
    std::lock_guard lock(m_capture->ringLock);
    *fill = int64_t(double(m_capture->ringSum) * (1.0 / 30) + 0.5);
    return S_OK;
}

// The counts are used by the next InitWriter. Negative values become 0, and a kind with 0 buffers
// has each of its frames dropped.
HRESULT CExportCaptureProxy::SetBufferCounts(int32_t video, int32_t audio)
{
    if (m_capture->stateResult != E_PENDING)
        return E_FAIL;
    m_videoBufferCount = std::max(video, 0);
    m_audioBufferCount = std::max(audio, 0);
    return S_OK;
}

HRESULT CExportCaptureProxy::GetBufferCounts(int32_t* video, int32_t* audio)
{
    if (video)
        *video = m_videoBufferCount;
    if (audio)
        *audio = m_audioBufferCount;
    return S_OK;
}

// The lock is there for the queue length. The counters are read one after the other, so while a
// capture runs they need not belong to the same moment.
CExportCaptureProxy::Counters CExportCaptureProxy::GetCounters() const
{
    Capture& c = *m_capture;
    std::lock_guard lock(c.videoLock);
    return {c.videoIn, c.videoOut, c.doubled,      c.videoSkipped,
            c.audioIn, c.audioOut, c.audioSkipped, int64_t(c.videoQueue.size())};
}

// E_PENDING means that no capture runs, 0 that one does, and any other value is the failure that
// stopped it.
HRESULT CExportCaptureProxy::StateResult() const { return m_capture->stateResult; }
