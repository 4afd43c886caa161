// The live player of a DV playout: a producer thread reads the queued DV
// files frame by frame into a FIFO of twenty pre-made buffers, a consumer
// thread hands each buffer to the playout controller as one video sample
// and one block of sound, in real time on the device's clock. While no
// material is queued the producer fills in the default clip's first frame
// with silence, so the device always receives a valid DV stream. With
// record on tape set, the first frame of a list puts the tape into record
// and the first filler after it stops the tape again.
#pragma once

#include "export/DvExport.h"
#include "tvcapture/DvAviReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDVPlayOut;
class CMemAllocator;
class IMediaSample;

// What a FIFO buffer holds.
constexpr int DV_FRAME_MATERIAL = 0, DV_FRAME_LIST_START = 1, DV_FRAME_FILLER = 2;

// One FIFO slot.
struct DVSampleBuffer {
    std::vector<BYTE> video, audio;
    size_t videoLength = 0, audioLength = 0;
    bool inUse = false;
    int kind = DV_FRAME_MATERIAL;
};

// The buffers between the producer and the consumer.
class CDVSendFIFO {
public:
    // `count` buffers of those sizes (the audio with 100 bytes to spare),
    // their lengths preset; false when memory runs out.
    bool Init(size_t videoBytes, size_t audioBytes, size_t videoLength, size_t audioLength, int count);
    // A free buffer, waiting at most 500 ms; none on a stop or a timeout.
    DVSampleBuffer* GetFreeBuffer();
    void PutFilled(DVSampleBuffer* buffer);
    // The oldest filled buffer, waiting for it; none on a stop.
    DVSampleBuffer* GetFilled();
    void ReleaseBuffer(DVSampleBuffer* buffer);
    // Wakes and turns away every waiter.
    void Stop();
    void Free();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<DVSampleBuffer*> m_filled;
    std::vector<std::unique_ptr<DVSampleBuffer>> m_buffers;
    bool m_stopped = false;
};

class CDVLivePlayer : public CDVSendFIFO {
public:
    static constexpr int kBufferCount = 20;

    CDVLivePlayer();
    ~CDVLivePlayer();
    CDVLivePlayer(const CDVLivePlayer&) = delete;
    CDVLivePlayer& operator=(const CDVLivePlayer&) = delete;

    void SetFrameRate(double durationMs, int sampleRate);
    double FrameDurationMs() const { return m_frameDurationMs; }
    void SetController(CDVPlayOut* controller);
    void SetRecordOnTape(bool on);
    // 0 to 10000 ms; false (and unchanged) outside.
    bool SetStartDelay(int ms);
    bool IsPlaying() const { return m_playing; }
    int64_t GetFramesSent();
    // Over the queued list's entries.
    int64_t GetTotalFrames();

    // One file; 0 when it cannot be played out.
    int OpenFile(const char* path);
    // The export's pieces (and its separate sound); 0 when the first cannot be prepared.
    int OpenArrangement(VideoExportList* copier);
    void ClearPlayList();

    // A device is open: the threads may run.
    void Arm();
    // On their own threads; each returns when playout stops.
    HRESULT RunProducer(const char* defaultClipPath);
    HRESULT RunConsumer();
    // Ends both threads and waits for them.
    void StopPlayout();

private:
    struct AviEntry;
    // An auto-reset event.
    class Event {
    public:
        void Set();
        void Wait();
        void Reset();

    private:
        std::mutex m_lock;
        std::condition_variable m_changed;
        bool m_signalled = false;
    };

    bool Enter(bool& active);
    bool OpenDefaultClip(const char* path);
    bool PrepareEntry(AviEntry& entry);
    bool FillOneBuffer();
    bool ReadFrame(DVSampleBuffer& buffer);
    void ReadAudio(DVSampleBuffer& buffer);
    void ReadNextSamples();
    bool ReadEntrySamples(AviEntry& entry);
    bool SendOneBuffer();
    void ReleaseProducerSamples();

    double m_frameDurationMs = 40.0;
    int m_sampleRate = 48000;
    int m_startDelayMs = 5000;
    CDVPlayOut* m_controller = nullptr;

    CDvAviReader m_defaultClip;
    bool m_defaultOpen = false;
    std::vector<BYTE> m_defaultFrame;
    size_t m_audioBlockBytes = 0;
    CMemAllocator* m_videoAllocator = nullptr;
    IMediaSample* m_videoSample = nullptr;
    int64_t m_sampleStart = 0, m_sampleEnd = 400000;
    int64_t m_mediaStart = 0, m_mediaEnd = 1;

    std::unique_ptr<CDvAviReader> m_separateAudio;
    std::list<std::unique_ptr<AviEntry>> m_playList;
    std::list<std::unique_ptr<AviEntry>>::iterator m_listPosition;
    AviEntry* m_current = nullptr;
    bool m_listReady = false;
    std::atomic<bool> m_playing{false};
    int64_t m_audioPosition = 0;
    int64_t m_framesSent = 0;
    int64_t m_buffersFilled = 0;
    double m_audioBytesPerFrame = 7680;
    int64_t m_audioBytesFilled = 0;
    double m_silenceRemainder = 0;
    std::atomic<bool> m_recordOnTape{false};
    bool m_tapeRecording = false;
    std::recursive_mutex m_listLock, m_sendLock;
    Event m_ready, m_consumerDone, m_consumerFinished, m_producerFinished;
    std::mutex m_runLock;
    std::atomic<bool> m_running{false};
    bool m_producerActive = false, m_consumerActive = false; // under the run lock
    bool m_consumerFeeds = false;                            // under the run lock
};

// The silence of one frame at a frame duration other than 40 ms: around
// duration x 192 bytes, 2 bytes short or long in turn as the carry says.
size_t DvSilenceBytes(double frameDurationMs, double& remainder);
