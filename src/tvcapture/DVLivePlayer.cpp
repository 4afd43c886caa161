/*
 * Plays DV files out to a device with two threads, one running RunProducer and one RunConsumer.
 * The producer copies the play list's frames and sound, or the default clip's frame when there is
 * no material, into a fixed set of buffers. The consumer takes them in order, sends picture and
 * sound through the controller, and starts or stops the tape by each buffer's kind. Arm must come
 * before either thread enters, and StopPlayout ends both and waits for them. m_listLock guards the
 * play list, m_runLock the start and stop flags, and the FIFO has a lock of its own.
 */
#include "tvcapture/DVLivePlayer.h"

#include "audio/RequesterServices.h"
#include "core/Logger.h"
#include "platform/dshow/MediaSample.h"
#include "platform/dshow/MediaTypes.h"
#include "tvcapture/DVPlayOut.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFreeBufferWaitMs = 500;
// Room for sound blocks longer than the rounded nominal one: at 33.3667 ms and 48 kHz the nominal
// block is 6400 bytes, but one frame's sound can take 6408.
constexpr size_t kAudioSpareBytes = 100;
// How far a file's frame or sound block may differ from the default clip's.
constexpr size_t kVideoSizeTolerance = 8, kAudioSizeTolerance = 16;
constexpr UINT IDS_DV_NOT_TRANSFERABLE = 5983, IDS_DV_OK = 2719;

// The sound bytes of one frame at that rate, rounded down to whole 16-byte groups.
size_t DvAudioBlockBytes(int sampleRate, double frameDurationMs)
{
    // The cast drops the fraction of a sample before the four bytes per stereo 16-bit sample are
    // applied. 48000 Hz at 40 ms gives 1920 samples and 7680 bytes; at 33.3667 ms it gives 1601
    // samples, 6404 bytes, rounded down to 6400.
    const size_t bytes = size_t(double(sampleRate) * frameDurationMs / 1000.0) * 4;
    return bytes / 16 * 16;
}

// The smaller size is taken from the larger because an unsigned difference would wrap around below
// zero.
bool DvSizesDiffer(size_t a, size_t b, size_t tolerance) { return (a > b ? a - b : b - a) > tolerance; }

void ShowNotTransferable()
{
    const int32_t buttons[] = {int32_t(IDS_DV_OK)};
    (void)GetRequesterServices().AskMessage(int32_t(IDS_DV_NOT_TRANSFERABLE), buttons, 1, nullptr);
}

} // namespace

// Picks the length of one silent block at 192 bytes per millisecond, which is 48 kHz stereo 16-bit
// sound. The result is the whole byte count minus or plus 2, chosen by the fraction plus the
// remainder kept from the previous call. At 33.3667 ms the whole count is 6406, so the block is
// 6404 or 6408 bytes, both whole four-byte samples.
size_t DvSilenceBytes(double frameDurationMs, double& remainder)
{
    const double exact = frameDurationMs * 192.0;
    const double whole = std::floor(exact);
    const double carry = exact - whole + remainder;
    if (carry < 2) {
        remainder = 2 - carry;
        return size_t(whole) - 2;
    }
    remainder = carry - 2;
    return size_t(whole) + 2;
}

// ---- the FIFO ----------------------------------------------------------------------------

bool CDVSendFIFO::Init(size_t videoBytes, size_t audioBytes, size_t videoLength, size_t audioLength, int count)
{
    // Also clears the stopped state, so a FIFO can be used again after Stop. Earlier buffers are
    // destroyed here, so no thread may still hold a pointer to one.
    std::lock_guard lock(m_lock);
    m_filled.clear();
    m_buffers.clear();
    m_stopped = false;
    try {
        for (int i = 0; i < count; ++i) {
            auto buffer = std::make_unique<DVSampleBuffer>();
            buffer->video.resize(videoBytes);
            buffer->audio.resize(audioBytes + kAudioSpareBytes);
            buffer->videoLength = videoLength;
            buffer->audioLength = audioLength;
            m_buffers.push_back(std::move(buffer));
        }
    } catch (const std::bad_alloc&) {
        // A partly built set is dropped, so the FIFO has either all its buffers or none.
        m_buffers.clear();
        return false;
    }
    return true;
}

// Hands out an unused buffer and marks it in use, waiting up to half a second for one. It gives
// null on timeout and also after Stop, with the same trace line for both. The FIFO keeps
// ownership; the buffer becomes free again only through ReleaseBuffer.
DVSampleBuffer* CDVSendFIFO::GetFreeBuffer()
{
    std::unique_lock lock(m_lock);
    const auto free = [this] {
        return std::find_if(m_buffers.begin(), m_buffers.end(), [](const auto& b) { return !b->inUse; });
    };
    const bool got = m_changed.wait_for(lock, std::chrono::milliseconds(kFreeBufferWaitMs),
                                        [&] { return m_stopped || free() != m_buffers.end(); });
    if (!got || m_stopped) {
        TracePrintf("\nDV PLAYOUT HANGS FOR UNKNOWN REASON!!!");
        return nullptr;
    }
    DVSampleBuffer* buffer = free()->get();
    buffer->inUse = true;
    return buffer;
}

void CDVSendFIFO::PutFilled(DVSampleBuffer* buffer)
{
    {
        std::lock_guard lock(m_lock);
        m_filled.push_back(buffer);
    }
    // Producer and consumer wait on the same condition variable for different things, so waking
    // just one thread could wake the wrong one.
    m_changed.notify_all();
}

// Waits without a time limit for the oldest filled buffer. Stop takes precedence over queued
// buffers, which are then left unsent. The buffer stays marked in use while the caller reads it.
DVSampleBuffer* CDVSendFIFO::GetFilled()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_stopped || !m_filled.empty(); });
    if (m_stopped)
        return nullptr;
    DVSampleBuffer* buffer = m_filled.front();
    m_filled.pop_front();
    return buffer;
}

void CDVSendFIFO::ReleaseBuffer(DVSampleBuffer* buffer)
{
    {
        std::lock_guard lock(m_lock);
        buffer->inUse = false;
    }
    m_changed.notify_all();
}

// Wakes both kinds of waiters and makes later calls return null until Init is called again.
void CDVSendFIFO::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
    }
    m_changed.notify_all();
}

// Destroys the buffers themselves, so the consumer must have finished with its last one;
// RunProducer waits for that first.
void CDVSendFIFO::Free()
{
    std::lock_guard lock(m_lock);
    m_filled.clear();
    m_buffers.clear();
}

// ---- the player --------------------------------------------------------------------------

// One piece of the play list: a time range of a DV file, with the next
// frame (and its sound) read ahead once the entry is prepared.
struct CDVLivePlayer::AviEntry {
    double start = 0;
    double position = 0; // the time of the next frame to read
    double end = 0;
    std::string path;
    bool ownSound = false; // the sound comes from the file, not from the separate sound file
    std::unique_ptr<CDvAviReader> reader;
    std::vector<BYTE> video, audio;
    // True while video and audio hold a frame not yet copied out. ReadFrame leaves the entry once
    // this is false.
    bool samplesReady = false;
};

void CDVLivePlayer::Event::Set()
{
    {
        std::lock_guard lock(m_lock);
        m_signalled = true;
    }
    m_changed.notify_all();
}

// Consumes the signal, so one Set lets one waiter through. A Set that comes before the Wait is
// kept, but several in a row count as one.
void CDVLivePlayer::Event::Wait()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
}

void CDVLivePlayer::Event::Reset()
{
    std::lock_guard lock(m_lock);
    m_signalled = false;
}

CDVLivePlayer::CDVLivePlayer() : m_listPosition(m_playList.end()) {}

CDVLivePlayer::~CDVLivePlayer()
{
    // The threads use the play list and the media sample, so they have to end before either is let
    // go.
    StopPlayout();
    ClearPlayList();
    ReleaseProducerSamples();
}

void CDVLivePlayer::SetFrameRate(double durationMs, int sampleRate)
{
    m_frameDurationMs = durationMs;
    m_sampleRate = sampleRate;
    // The first frame's end time in 100-nanosecond units, 400000 for 40 ms. The start time is not
    // touched, so the rate has to be set before frames are sent.
    m_sampleEnd = int64_t(durationMs * 10000);
    m_audioBytesPerFrame = double(sampleRate) * durationMs * 0.004;
}

void CDVLivePlayer::SetController(CDVPlayOut* controller) { m_controller = controller; }

// Not under the send lock: a delivery may wait a frame time for the device.
void CDVLivePlayer::SetRecordOnTape(bool on) { m_recordOnTape = on; }

// Accepts 0 to 10000 ms inclusive; a refused value leaves the previous delay in force.
bool CDVLivePlayer::SetStartDelay(int ms)
{
    if (ms < 0 || ms > 10000)
        return false;
    m_startDelayMs = ms;
    return true;
}

int64_t CDVLivePlayer::GetFramesSent()
{
    std::lock_guard lock(m_listLock);
    return m_framesSent;
}

int64_t CDVLivePlayer::GetTotalFrames()
{
    std::lock_guard lock(m_listLock);
    double total = 0;
    for (const auto& entry : m_playList)
        total += (entry->end - entry->start) / m_frameDurationMs;
    // Rounded once, after adding: two pieces of 1010 ms at 40 ms make 50.5 frames and count as 51,
    // where rounding each piece would give 50.
    return int64_t(std::llround(total));
}

// Opens the entry's file and checks it against the default clip, since the media sample and the
// buffers are sized from that clip. A 144000-byte frame against a 120000-byte one is refused, as
// is 44.1 kHz sound against 48 kHz at 40 ms, 7056 bytes against 7680. Before a default clip has
// been loaded there is nothing to compare with, and only opening and having video count. A refusal
// shows the message and leaves the entry without a reader.
bool CDVLivePlayer::PrepareEntry(AviEntry& entry)
{
    entry.reader = std::make_unique<CDvAviReader>();
    bool fits = entry.reader->Open(entry.path.c_str()) && entry.reader->HasVideo();
    if (fits && !m_defaultFrame.empty())
        fits = !DvSizesDiffer(size_t(entry.reader->VideoFrameBytes()), m_defaultFrame.size(), kVideoSizeTolerance);
    if (fits && entry.reader->HasSound() && m_audioBlockBytes > 0)
        fits = !DvSizesDiffer(DvAudioBlockBytes(entry.reader->SampleRate(), entry.reader->FrameDurationMs()),
                              m_audioBlockBytes, kAudioSizeTolerance);
    if (!fits) {
        entry.reader.reset();
        ShowNotTransferable();
        return false;
    }
    return true;
}

int CDVLivePlayer::OpenFile(const char* path)
{
    // ClearPlayList takes m_listLock itself, so it has to finish before the lock is taken here.
    ClearPlayList();
    std::lock_guard lock(m_listLock);
    m_framesSent = 0;
    auto entry = std::make_unique<AviEntry>();
    entry->path = path ? path : "";
    entry->ownSound = true;
    if (!PrepareEntry(*entry))
        return 0;
    // An entry starts with an end of 0, which here stands for the whole file.
    if (entry->end < 1)
        entry->end = entry->reader->LengthMs();
    (void)ReadEntrySamples(*entry);
    m_playList.push_back(std::move(entry));
    m_listPosition = m_playList.begin();
    m_listReady = true;
    return 1;
}

// Builds the play list from the entries of kind 1 if there are any, otherwise from kind 0. Kind 1
// pieces take their sound from one separate file, kind 0 pieces from their own. Entries that
// cannot be fetched are skipped. The result is 0 when there is no list to read or the first piece
// is refused, and 1 otherwise, even for an empty list.
int CDVLivePlayer::OpenArrangement(VideoExportList* copier)
{
    ClearPlayList();
    std::lock_guard lock(m_listLock);
    m_framesSent = 0;
    m_buffersFilled = 0;
    if (!copier)
        return 0;
    uint32_t count = 0;
    const uint32_t kind = SUCCEEDED(copier->GetCount(1, &count)) && count > 0 ? 1 : 0;
    if (kind == 1) {
        SourceVideoStream sound{};
        if (SUCCEEDED(copier->GetEntry(0, 0, &sound)) && (sound.svs_Kind & SOURCE_STREAM_AUDIO)) {
            m_separateAudio = std::make_unique<CDvAviReader>();
            // Without a usable sound file the reader is dropped, and ReadFrame falls back to the
            // pieces' own sound.
            if (!m_separateAudio->Open(sound.svs_Path) || !m_separateAudio->HasSound())
                m_separateAudio.reset();
        }
    }
    if (FAILED(copier->GetCount(kind, &count)))
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        SourceVideoStream piece{};
        if (FAILED(copier->GetEntry(kind, i, &piece)))
            continue;
        auto entry = std::make_unique<AviEntry>();
        entry->path = piece.svs_Path;
        entry->start = entry->position = piece.svs_Start;
        entry->end = piece.svs_End;
        entry->ownSound = kind == 0;
        // Only the first piece is opened and read ahead now. ReadFrame counts on that and does not
        // prepare it again; the later pieces are opened there when their turn comes.
        if (m_playList.empty()) {
            if (!PrepareEntry(*entry)) {
                m_separateAudio.reset();
                return 0;
            }
            (void)ReadEntrySamples(*entry);
        }
        m_playList.push_back(std::move(entry));
    }
    m_listPosition = m_playList.begin();
    m_listReady = !m_playList.empty();
    return 1;
}

void CDVLivePlayer::ClearPlayList()
{
    std::lock_guard lock(m_listLock);
    m_listReady = false;
    // m_current points into an entry owned by the list, so it must be cleared together with the
    // list.
    m_current = nullptr;
    m_audioPosition = 0;
    m_separateAudio.reset();
    m_playList.clear();
    m_listPosition = m_playList.end();
}

// The entry's next frame and its sound, read ahead; false past its end or when no frame is read.
bool CDVLivePlayer::ReadEntrySamples(AviEntry& entry)
{
    entry.samplesReady = false;
    // The start of the frame decides, so a last partial frame is still read: 1010 ms at 40 ms
    // gives 26 frames, the last one read at 1000 ms.
    if (!entry.reader || entry.position >= entry.end)
        return false;
    if (!entry.reader->ReadFrame(entry.position, entry.video)) {
        entry.video.clear();
        entry.audio.clear();
        TracePrintf("\n\nReadNextSamples | NO VIDEO DATA READ!\n\n");
        return false;
    }
    entry.audio.clear();
    if (entry.reader->HasSound()) {
        const double rate = entry.reader->SampleRate() / 1000.0;
        // Both ends are rounded from absolute times, so each block begins where the previous one
        // ended. At 48 kHz and 33.3667 ms the first block covers samples 0 to 1602 and the second
        // 1602 to 3203, or 6408 and 6404 bytes.
        const int64_t first = std::llround(entry.position * rate);
        const int64_t last = std::llround((entry.position + m_frameDurationMs) * rate);
        if (!entry.reader->ReadSound(first, size_t(last - first) * 4, entry.audio))
            TracePrintf("\n\n*** ReadNextSamples | NO AUDIO DATA READ!\n\n");
    }
    entry.position += m_frameDurationMs;
    entry.samplesReady = true;
    return true;
}

// Fills one buffer with the frame read ahead in the current entry, moving along the list when that
// entry is used up. With no frame ready it copies the default frame and marks the buffer as
// filler, which later tells SendOneBuffer to stop the tape. The sound comes from the separate
// file, from the entry, or is silence.
bool CDVLivePlayer::ReadFrame(DVSampleBuffer& buffer)
{
    std::lock_guard lock(m_listLock);
    const std::vector<BYTE>* frame = nullptr;
    const std::vector<BYTE>* sound = nullptr;
    int kind = DV_FRAME_MATERIAL;
    if (m_listReady && !(m_current && m_current->samplesReady)) {
        // The entry is done: the next one of the list, if any.
        if (m_current) {
            // Closes the finished file, so the list does not keep every played file open.
            m_current->reader.reset();
            m_current = nullptr;
        }
        // A later piece that cannot be read is passed over: the next one
        // follows at once, with no filler frame that would stop the tape.
        while (!m_current && m_listPosition != m_playList.end()) {
            AviEntry& entry = **m_listPosition;
            const bool first = m_listPosition == m_playList.begin();
            ++m_listPosition;
            if (first) {
                kind = DV_FRAME_LIST_START;
            } else if (!PrepareEntry(entry) || !ReadEntrySamples(entry)) {
                TracePrintf("\n\nNO RAW FRAME\n");
                entry.reader.reset();
                continue;
            }
            m_current = &entry;
        }
    }
    if (m_listReady && m_current && m_current->samplesReady) {
        frame = &m_current->video;
        sound = m_current->ownSound || !m_separateAudio ? &m_current->audio : nullptr;
        // Counts frames as they are copied into a buffer, so the number runs ahead of the device
        // by the buffers still queued.
        ++m_framesSent;
    }
    if (!frame) {
        frame = &m_defaultFrame;
        kind = DV_FRAME_FILLER;
    }
    buffer.videoLength = std::min(frame->size(), buffer.video.size());
    std::copy_n(frame->begin(), buffer.videoLength, buffer.video.begin());

    if (kind != DV_FRAME_FILLER && m_separateAudio && m_current && !m_current->ownSound) {
        std::vector<BYTE> block;
        if (!m_separateAudio->ReadSound(m_audioPosition, buffer.audioLength, block))
            TracePrintf("something went wrong...");
        // A short read is padded with zeros to the full block.
        block.resize(buffer.audioLength);
        std::copy(block.begin(), block.end(), buffer.audio.begin());
        // Counted in samples of four bytes, 1920 for 7680 bytes, and moved on even when the read
        // failed, so later sound keeps its place against the picture.
        m_audioPosition += int64_t(buffer.audioLength / 4);
    } else if (sound && !sound->empty()) {
        buffer.audioLength = std::min(sound->size(), buffer.audio.size());
        std::copy_n(sound->begin(), buffer.audioLength, buffer.audio.begin());
    } else {
        // At exactly 40 ms the buffer keeps the length it has, since DvSilenceBytes would give
        // 7678 or 7682 there, which are not whole four-byte samples.
        if (m_frameDurationMs != 40.0)
            buffer.audioLength = std::min(DvSilenceBytes(m_frameDurationMs, m_silenceRemainder), buffer.audio.size());
        std::fill_n(buffer.audio.begin(), buffer.audioLength, BYTE(0));
    }
    ++m_buffersFilled;
    m_audioBytesFilled += int64_t(buffer.audioLength);
    buffer.kind = kind;
    return true;
}

// Overwrites the current entry's frame and sound with the next ones, so it may run only after
// ReadFrame has copied them. At the end of the piece it leaves samplesReady false, which makes the
// next ReadFrame move on.
void CDVLivePlayer::ReadNextSamples()
{
    std::lock_guard lock(m_listLock);
    if (m_current && m_current->samplesReady)
        (void)ReadEntrySamples(*m_current);
}

bool CDVLivePlayer::FillOneBuffer()
{
    if (DVSampleBuffer* buffer = GetFreeBuffer()) {
        (void)ReadFrame(*buffer);
        // Handed over before the next file read, so the consumer need not wait for the disk. If no
        // buffer was free, nothing was taken from the list and no frame is lost.
        PutFilled(buffer);
        ReadNextSamples();
    }
    return m_controller != nullptr;
}

// Loads the first frame of the default clip as the filler and creates the single media sample,
// sized to it, that carries every frame sent. The sound block size depends on the frame duration,
// so SetFrameRate comes first. A failure can leave the allocator or sample behind; RunProducer
// then calls ReleaseProducerSamples.
bool CDVLivePlayer::OpenDefaultClip(const char* path)
{
    m_defaultOpen = false;
    if (!path || !m_defaultClip.Open(path) || !m_defaultClip.HasVideo() || !m_defaultClip.ReadFrame(0, m_defaultFrame))
        return false;
    m_videoAllocator = new CMemAllocator;
    ALLOCATOR_PROPERTIES wanted{1, LONG(m_defaultFrame.size()), 1, 0}, actual{};
    if (FAILED(m_videoAllocator->SetProperties(&wanted, &actual)) || actual.cBuffers != 1 ||
        FAILED(m_videoAllocator->Commit()) || FAILED(m_videoAllocator->GetBuffer(&m_videoSample, nullptr, nullptr, 0)))
        return false;
    m_audioBlockBytes = m_defaultClip.HasSound() ? DvAudioBlockBytes(m_defaultClip.SampleRate(), m_frameDurationMs) : 0;
    m_defaultOpen = true;
    return true;
}

// The sample goes back before its allocator is decommitted and released. Pointers are cleared, so
// a repeated call, as from the destructor, releases nothing twice. m_defaultFrame keeps its
// contents.
void CDVLivePlayer::ReleaseProducerSamples()
{
    if (m_videoSample) {
        m_videoSample->Release();
        m_videoSample = nullptr;
    }
    if (m_videoAllocator) {
        m_videoAllocator->Decommit();
        m_videoAllocator->Release();
        m_videoAllocator = nullptr;
    }
    m_defaultClip.Close();
}

void CDVLivePlayer::Arm()
{
    std::lock_guard lock(m_runLock);
    m_running = true;
}

// A thread that comes after the stop ends at once.
bool CDVLivePlayer::Enter(bool& active)
{
    std::lock_guard lock(m_runLock);
    if (!m_running || !m_controller)
        return false;
    // Set under the same lock in which StopPlayout clears m_running, so a stop waits for exactly
    // those threads that got in.
    active = true;
    return true;
}

// Once Enter has succeeded, each way out must signal m_producerFinished, or StopPlayout would wait
// forever. Each must also signal m_ready, because the consumer waits for it before looking at
// m_defaultOpen.
HRESULT CDVLivePlayer::RunProducer(const char* defaultClipPath)
{
    if (!Enter(m_producerActive))
        return E_FAIL;
    m_playing = true;
    if (!OpenDefaultClip(defaultClipPath)) {
        ReleaseProducerSamples();
        m_playing = false;
        m_producerFinished.Set();
        // The consumer waits for the FIFO: it learns there is none.
        m_ready.Set();
        return E_FAIL;
    }
    if (!Init(m_defaultFrame.size(), m_audioBlockBytes, m_defaultFrame.size(), m_audioBlockBytes, kBufferCount)) {
        ReleaseProducerSamples();
        m_defaultOpen = false;
        m_playing = false;
        m_producerFinished.Set();
        m_ready.Set();
        return E_OUTOFMEMORY;
    }
    m_ready.Set();
    while (m_running)
        (void)FillOneBuffer();
    // StopPlayout clears m_running before it stops the FIFO, so this loop may end first. Stopping
    // here too frees a consumer waiting in GetFilled in either case.
    CDVSendFIFO::Stop();
    // The graph is torn down before the samples go, by a consumer that fed it.
    bool fed = false;
    {
        std::lock_guard lock(m_runLock);
        // m_running is already false here, so a consumer that takes the lock later decides not to
        // feed. One that took it earlier has set m_consumerFeeds and will signal m_consumerDone,
        // so the wait below cannot miss it.
        std::swap(fed, m_consumerFeeds);
    }
    if (fed)
        m_consumerDone.Wait();
    ReleaseProducerSamples();
    Free();
    m_defaultOpen = false;
    m_playing = false;
    m_producerFinished.Set();
    return S_OK;
}

HRESULT CDVLivePlayer::RunConsumer()
{
    if (!Enter(m_consumerActive))
        return E_FAIL;
    m_ready.Wait();
    bool feeds = false;
    {
        std::lock_guard lock(m_runLock);
        // Decided and published under one lock, so the producer knows whether it must keep the
        // sample and the buffers for this consumer.
        feeds = m_running && m_defaultOpen;
        m_consumerFeeds = feeds;
    }
    if (!feeds) {
        m_consumerFinished.Set();
        return E_FAIL;
    }
    ALLOCATOR_PROPERTIES videoProperties{1, LONG(m_defaultFrame.size()), 1, 0};
    AM_MEDIA_TYPE videoType{};
    videoType.majortype = MEDIATYPE_Video;
    videoType.subtype = MEDIASUBTYPE_dvsd;
    videoType.lSampleSize = ULONG(m_defaultFrame.size());
    ALLOCATOR_PROPERTIES audioProperties{1, LONG(m_audioBlockBytes + kAudioSpareBytes), 1, 0};
    WAVEFORMATEX sound = {
        WAVE_FORMAT_PCM, 2, DWORD(m_defaultClip.SampleRate()), DWORD(m_defaultClip.SampleRate()) * 4, 4, 16, 0};
    AM_MEDIA_TYPE audioType{};
    audioType.majortype = MEDIATYPE_Audio;
    audioType.subtype = MEDIASUBTYPE_PCM;
    audioType.lSampleSize = 4;
    audioType.formattype = FORMAT_WaveFormatEx;
    audioType.cbFormat = sizeof sound;
    // The format block is a local variable, valid only until this function returns.
    audioType.pbFormat = reinterpret_cast<BYTE*>(&sound);
    const bool withSound = m_audioBlockBytes > 0;
    (void)m_controller->BuildPlayoutGraph(nullptr, &videoProperties, &videoType, withSound ? &audioProperties : nullptr,
                                          withSound ? &audioType : nullptr);
    (void)m_controller->RunGraph();
    while (m_running)
        (void)SendOneBuffer();
    (void)m_controller->StopGraph();
    (void)m_controller->ReleasePlayoutGraph();
    // Signalled after the graph is released, because the producer then frees the media sample and
    // the buffers. The second event is for StopPlayout: each event lets only one waiter through.
    m_consumerDone.Set();
    m_consumerFinished.Set();
    return S_OK;
}

// Sends the oldest queued buffer, first acting on its kind if recording on tape is wanted. The
// first frame of a list starts the tape, and the first filler after that stops it and switches
// recording off until SetRecordOnTape is called again. Fillers sent before the list starts leave
// the tape alone.
bool CDVLivePlayer::SendOneBuffer()
{
    if (!m_controller || !m_running)
        return false;
    DVSampleBuffer* buffer = GetFilled();
    if (!buffer)
        return false;
    std::lock_guard lock(m_sendLock);
    if (m_recordOnTape) {
        if (buffer->kind == DV_FRAME_LIST_START) {
            (void)m_controller->StartTapeRecording(DWORD(m_startDelayMs));
            m_tapeRecording = true;
        } else if (buffer->kind == DV_FRAME_FILLER && m_tapeRecording) {
            (void)m_controller->TransportCommand(DV_CMD_STOP);
            m_recordOnTape = false;
            m_tapeRecording = false;
        }
    }
    BYTE* data = nullptr;
    m_videoSample->GetPointer(&data);
    // The sample has the default frame's size, and a file's frame may be a few bytes longer, so
    // the copy is cut to what fits.
    const size_t length = std::min(buffer->videoLength, size_t(m_videoSample->GetSize()));
    std::memcpy(data, buffer->video.data(), length);
    m_videoSample->SetActualDataLength(LONG(length));
    REFERENCE_TIME start = m_sampleStart, end = m_sampleEnd;
    LONGLONG mediaStart = m_mediaStart, mediaEnd = m_mediaEnd;
    m_videoSample->SetTime(&start, &end);
    m_videoSample->SetMediaTime(&mediaStart, &mediaEnd);
    m_videoSample->SetDiscontinuity(FALSE);
    (void)m_controller->SendVideoSample(0, m_videoSample);
    // The delivery may have waited for the device while a stop came in. The sound is then skipped,
    // but the buffer still goes back.
    if (!m_running) {
        ReleaseBuffer(buffer);
        return false;
    }
    if (buffer->audioLength > 0)
        (void)m_controller->SendAudioBlock(buffer->audio.data(), long(buffer->audioLength / 4));
    // In 100-nanosecond units, 400000 for 40 ms. Fillers advance the times as well, so the stream
    // has no gaps in its time stamps.
    const auto step = int64_t(m_frameDurationMs * 10000);
    m_sampleStart += step;
    m_sampleEnd += step;
    ++m_mediaStart;
    ++m_mediaEnd;
    ReleaseBuffer(buffer);
    return true;
}

// Must not be called from the producer or consumer thread, which would then wait for its own end.
// Only the call that finds m_running set does the work; a second one returns at once, even if the
// threads are still ending.
void CDVLivePlayer::StopPlayout()
{
    bool producer = false, consumer = false;
    {
        std::lock_guard lock(m_runLock);
        if (!m_running)
            return;
        m_running = false;
        std::swap(producer, m_producerActive);
        std::swap(consumer, m_consumerActive);
    }
    ClearPlayList();
    CDVSendFIFO::Stop();
    // A consumer still waiting for the producer's FIFO is let go too, and
    // one whose frame waits for the device's turn: the stopped graph turns it away.
    m_ready.Set();
    if (m_controller)
        (void)m_controller->StopGraph();
    if (producer)
        m_producerFinished.Wait();
    if (consumer)
        m_consumerFinished.Wait();
    // Clears a signal nobody consumed, which would let the next run's consumer go ahead before its
    // FIFO exists.
    m_ready.Reset();
}
