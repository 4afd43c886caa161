// The effect dialogs' small video player: frames of one object or of the
// arrangement at positions the dialog asks for, painted into a window of the
// dialog. Scrub requests go to a worker thread of its own, which serves only
// the most recent one; a lock keeps the UI thread's and the worker's frame
// computations apart.
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/user/UserTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

struct ProjektInfo;
struct PlayListEntry;
class IZQVideoAllocator;
class ZJ_Fader;

class CVideo {
public:
    static constexpr int STATE_PLAYING = 1, STATE_STOPPED = 2, STATE_PAUSED = 3;
    static constexpr int MODE_ARRANGEMENT = 0, MODE_OBJECT = 1, MODE_MAIN_TRANSPORT = 2;

    CVideo(HDC displayDc, int left, int top, int right, int bottom, ProjektInfo* project, PlayListEntry* object,
           int32_t rangeStart, int32_t rangeEnd, int cacheLevel);
    virtual ~CVideo();
    CVideo(const CVideo&) = delete;
    CVideo& operator=(const CVideo&) = delete;

    // Ends the worker, gives back the allocator and the DC; a second call
    // does nothing.
    virtual void Shutdown();

    void SetMode(int mode) { m_mode = mode; }
    // A slider whose thumb follows the shown position (null: none).
    void SetCallback(ZJ_Fader* slider) { m_slider = slider; }
    // A window that receives the position as "hh:mm:ss:ff" (null: none).
    void SetTimeDisplay(HWND display) { m_timeDisplay = display; }
    void ShowVideoAtPosition(int32_t position);
    void ShowVideoAtPositionAsynch(int32_t position);

    void Play();
    void Pause();
    void Stop();
    int32_t PlayPause(int32_t position);
    int32_t StopAtCurrent();
    int32_t GoToStart();
    int32_t SeekTo(int32_t position);
    // One frame back or on from the position, on the grid of whole frames;
    // ignored while playing. Both answer the step position.
    int32_t StepBack(int32_t position);
    int32_t StepForward(int32_t position);
    // The length of one step: a frame of the object's media, of the
    // project, or of the country's rate; a tenth of the range while playing.
    int32_t GetStepLength() const;

    float GetSamplesPerMs() const { return m_samplesPerMs; }
    int GetState() const { return m_state; }
    int32_t GetCurrentPosition() const { return m_currentPosition; }
    int32_t GetStepPosition() const { return m_stepPosition; }
    // Frame requests served so far (shown or found without a frame).
    int GetFramesServed() const { return m_framesServed; }

private:
    static DWORD WorkerMain(void* self);
    void RunWorker();
    int32_t NextPlayPosition();
    void ClampAndSet(int32_t position);
    void StopWorker();
    void UpdatePositionDisplays(int32_t position);
    int32_t Step(int32_t position, bool forwards) const;

    std::atomic<int32_t> m_currentPosition;
    std::atomic<int32_t> m_playStartPosition;
    std::atomic<DWORD> m_playStartTime{0};
    RECT m_target;
    IZQVideoAllocator* m_allocator = nullptr;
    HDC m_displayDc;
    ProjektInfo* m_project = nullptr;
    PlayListEntry* m_object;
    // The object's frame-cache level before the player set its own.
    int32_t m_savedCacheLevel = 5;
    int32_t m_rangeStart, m_rangeEnd;
    int32_t m_stepPosition;
    float m_samplesPerMs = 0.0f;
    std::atomic<int> m_state{STATE_STOPPED};
    HWND m_timeDisplay = nullptr;
    ZJ_Fader* m_slider = nullptr;
    int m_mode = MODE_ARRANGEMENT;
    std::timed_mutex m_lock;
    std::atomic<bool> m_threadRunning{false};
    std::atomic<bool> m_queueReady{false};
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_stopEvent = nullptr, m_readyEvent = nullptr;
    std::atomic<int> m_framesServed{0};
    bool m_shutDown = false;
};

// The player made last and not yet shut down; null when there is none.
CVideo* GetCurrentVideoPlayer();
// The start of a running arrangement playback of a player, -1 when none.
int32_t GetPlayerStartPosition();
