#include "monitor/AsyncVideoPlayer.h"

#include "core/Logger.h"
#include "audio/Playback.h"
#include "audio/TvCaptureServices.h"
#include "mainframe/MainFrameAccess.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "transport/controls/SkinnedFader.h"
#include "video/ObjectGeometry.h"
#include "model/records/ModelRecords.h"
#include "listeners/PictureServices.h"
#include "pictures/FrameCacheLevels.h"
#include "pictures/VideoFrame.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Timer.h"
#include "platform/win32/Sync.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

std::atomic<CVideo*> g_currentPlayer{nullptr};
std::atomic<int32_t> g_playerStartPosition{-1};

constexpr DWORD kReadyWaitMs = 10000;
constexpr auto kFrameLockWait = std::chrono::milliseconds(500);
constexpr UINT kPlayTimerMs = 40;
constexpr DWORD kShutdownSliceMs = 10;
constexpr UINT kDisplayTimeoutMs = 500;

// The main transport's loop playback and stop, for the player in mode 2.
constexpr UINT kLoopPlaybackCommand = 33190, kStopCommand = 33191;
// The new-project sample rate: the step of a player without project.
constexpr int32_t kDefaultSampleRate = 48000;

bool IsScrubOrTick(UINT message) { return message == WM_TIMER || message == WM_HSCROLL; }

void PostToMainTransport(UINT command)
{
    if (HWND frame = GetMainFrameHwnd())
        PostMessage(frame, WM_COMMAND, command, 0);
}

} // namespace

CVideo* GetCurrentVideoPlayer() { return g_currentPlayer.load(); }
int32_t GetPlayerStartPosition() { return g_playerStartPosition.load(); }

CVideo::CVideo(HDC displayDc, int left, int top, int right, int bottom, ProjektInfo* project, PlayListEntry* object,
               int32_t rangeStart, int32_t rangeEnd, int cacheLevel)
    : m_currentPosition(rangeStart), m_playStartPosition(rangeStart), m_target{left, top, right, bottom},
      m_displayDc(displayDc), m_object(object), m_rangeStart(rangeStart), m_rangeEnd(rangeEnd),
      m_stepPosition(rangeStart)
{
    if (project && project->pi_Kind == PROJEKT_KIND_VIP) {
        m_project = project;
        m_samplesPerMs = static_cast<float>(project->pi_Periods * 0.001);
    }
    // While the player shows the object its decoded frames survive the
    // dialog's changes above the level.
    if (object && (ObjectMediaFlags(object) & (MF_VIDEO | MF_PICTURE)))
        m_savedCacheLevel = SetObjectFrameCacheLevel(object, cacheLevel);
    // The player's one reference; Shutdown gives it back.
    m_allocator = GetDefaultVideoAllocator();
    g_currentPlayer.store(this);

    m_stopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_readyEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (m_stopEvent && m_readyEvent) {
        m_threadRunning = true;
        m_thread = CreateThread(nullptr, 0, &CVideo::WorkerMain, this, 0, &m_threadId);
        if (!m_thread)
            m_threadRunning = false;
    }
}

CVideo::~CVideo() { Shutdown(); }

DWORD CVideo::WorkerMain(void* self)
{
    static_cast<CVideo*>(self)->RunWorker();
    return 0;
}

void CVideo::RunWorker()
{
    MSG msg{};
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
    SetEvent(m_readyEvent);
    const UINT_PTR timer = SetTimer(nullptr, 0, kPlayTimerMs, nullptr);

    while (GetMessage(&msg, nullptr, 0, 0) > 0 && WaitForSingleObject(m_stopEvent, 0) != WAIT_OBJECT_0) {
        // Only the newest tick or scrub request is served.
        MSG next{};
        while (PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE)) {
            if (next.message == WM_QUIT)
                break;
            PeekMessage(&next, nullptr, 0, 0, PM_REMOVE);
            if (!IsScrubOrTick(next.message))
                break;
            msg = next;
        }
        if (msg.message == WM_TIMER && m_state == STATE_PLAYING)
            ShowVideoAtPosition(NextPlayPosition());
        else if (msg.message == WM_HSCROLL)
            ShowVideoAtPosition(static_cast<int32_t>(msg.wParam));
    }
    KillTimer(nullptr, timer);
    m_threadRunning = false;
}

void CVideo::ShowVideoAtPositionAsynch(int32_t position)
{
    if (m_state == STATE_PLAYING)
        return;
    if (!m_queueReady && m_readyEvent && WaitForSingleObject(m_readyEvent, kReadyWaitMs) == WAIT_OBJECT_0)
        m_queueReady = true;
    if (m_threadId && m_threadRunning && m_queueReady) {
        PostThreadMessage(m_threadId, WM_HSCROLL, static_cast<WPARAM>(position), 0);
        return;
    }
    TracePrintf("%s(%ld) CVideo::ShowVideoAtPositionAsynch thread not running or queue not created!\n", "Graphics",
                static_cast<long>(__LINE__));
    ShowVideoAtPosition(position);
}

void CVideo::ShowVideoAtPosition(int32_t position)
{
    std::unique_lock<std::timed_mutex> lock(m_lock, kFrameLockWait);
    if (!lock.owns_lock())
        return; // another computation is still running: this request is dropped
    m_currentPosition = position;
    IZQVideoFrame* frame = nullptr;
    if (m_project) {
        // The effect dialogs write an object's effects under the same mutex:
        // a frame never mixes old and new values.
        std::lock_guard draw(VideoDrawMutex());
        const VideoFrameInfo request = OutputFrameInfo(m_project, nullptr);
        if (m_mode == MODE_OBJECT && m_object)
            frame = GetVideoFrameForObjectWithAllocator(m_object, position, request, 0, m_allocator);
        else if (m_mode == MODE_ARRANGEMENT || m_state != STATE_PLAYING)
            frame = GetArrangementVideoFrame(m_project, position, &request, 0, m_allocator);
    }
    ++m_framesServed;
    UpdatePositionDisplays(position);
    lock.unlock();

    if (!frame)
        return;
    // A player given a window paints into it, so that a dialog's preview
    // shows what it asks for; one without paints into the program's video
    // output. The movie's player too: the main transport plays the movie
    // on the program's monitor, the dialog's scrubs show in its preview.
    HWND own = m_displayDc ? WindowFromDC(m_displayDc) : nullptr;
    if (VideoOutputDevice* device = own ? CreateVideoOutputDeviceForWindow(own, VOD_KIND_PLAYER)
                                        : CreateVideoOutputDevicePtr(m_project)) {
        if (IZQVideoFrame* prepared = PrepareFrameForOutput(device, frame, m_allocator, m_project, position, 0)) {
            PaintVideoDirect(device, m_project, prepared);
            prepared->Release();
        }
        ReleaseVideoOutputDevice(device);
    }
    frame->Release();
}

void CVideo::UpdatePositionDisplays(int32_t position)
{
    const int32_t relative = m_mode == MODE_MAIN_TRANSPORT ? position : position - m_rangeStart;
    // An object's slider runs over the object's arrangement positions.
    const int32_t thumb = m_mode == MODE_OBJECT ? position : relative;
    // The slider belongs to its window's thread: the worker posts only the
    // positions it plays itself. A scrub's position came from the slider,
    // and a late post of it would pull the thumb back from a newer one.
    if (HWND slider = m_slider ? m_slider->GetSafeHwnd() : nullptr) {
        if (GetWindowThreadProcessId(slider, nullptr) == GetCurrentThreadId())
            m_slider->SetThumbPos(thumb, FALSE, FALSE);
        else if (m_state == STATE_PLAYING)
            PostMessage(slider, WM_FADER_SHOW_POSITION, static_cast<WPARAM>(thumb), 0);
    }
    if (!m_timeDisplay || !m_object || !m_object->ple_PI)
        return;
    // The positions are the arrangement's samples, so its time code reads
    // them: the source's rate may differ (a clip's sound at 44.1 kHz in a
    // 48 kHz movie), and a picture may have none, which would show -1 in
    // every field. Only a player without an arrangement reads them by the
    // source.
    int32_t h = 0, m = 0, s = 0, f = 0;
    SplitSmpteTime(m_project ? m_project : m_object->ple_PI, relative, &h, &m, &s, &f);
    if (h < 0)
        return;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
    SendMessageTimeout(m_timeDisplay, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                       kDisplayTimeoutMs, nullptr);
}

void CVideo::Play()
{
    m_state = STATE_PLAYING;
    m_playStartPosition = m_currentPosition.load();
    m_playStartTime = GetUserClockTime();
    if (m_mode == MODE_MAIN_TRANSPORT) {
        g_playerStartPosition = m_playStartPosition.load();
        PostToMainTransport(kLoopPlaybackCommand);
    }
}

void CVideo::Pause()
{
    if (m_mode == MODE_MAIN_TRANSPORT)
        PostToMainTransport(kStopCommand);
    m_state = STATE_PAUSED;
    m_playStartTime = 0;
}

void CVideo::Stop()
{
    if (m_mode == MODE_MAIN_TRANSPORT)
        PostToMainTransport(kStopCommand);
    m_state = STATE_STOPPED;
    m_currentPosition = m_rangeStart;
    m_playStartTime = 0;
    if (m_mode != MODE_OBJECT)
        ShowVideoAtPosition(m_rangeStart);
}

int32_t CVideo::NextPlayPosition()
{
    // The main transport plays: the picture follows its play position.
    if (m_mode == MODE_MAIN_TRANSPORT)
        return GetPlayPosition(m_project);
    const auto elapsed = static_cast<int32_t>(m_samplesPerMs *
                                              static_cast<float>(GetUserClockTime() - m_playStartTime));
    const int32_t position = m_playStartPosition + elapsed;
    if (position < m_rangeEnd)
        return position;
    // At the end the playback loops from the range start.
    const int32_t previousStart = m_playStartPosition;
    Stop();
    Play();
    return previousStart;
}

int32_t CVideo::PlayPause(int32_t position)
{
    if (m_state != STATE_PLAYING) {
        if (m_state != STATE_PAUSED)
            m_currentPosition = std::clamp(m_stepPosition, m_rangeStart, m_rangeEnd);
        Play();
    } else {
        Pause();
        m_stepPosition = position;
    }
    return m_stepPosition;
}

int32_t CVideo::StopAtCurrent()
{
    Stop();
    m_currentPosition = std::clamp(m_stepPosition, m_rangeStart, m_rangeEnd);
    return m_stepPosition;
}

int32_t CVideo::GoToStart()
{
    if (m_state == STATE_PLAYING)
        Stop();
    ClampAndSet(m_rangeStart);
    return m_stepPosition;
}

int32_t CVideo::SeekTo(int32_t position)
{
    if (m_state == STATE_PLAYING)
        return 0;
    ClampAndSet(position);
    return m_stepPosition;
}

int32_t CVideo::GetStepLength() const
{
    if (m_state == STATE_PLAYING)
        return std::max(1, (m_rangeEnd - m_rangeStart) / 10);
    double length = kDefaultSampleRate / (GetTvCaptureServices().IsNTSCCountry() ? 29.97 : 25.0);
    ProjektInfo* source = m_object ? m_object->ple_PI : nullptr;
    const bool video = m_object && (ObjectMediaFlags(m_object) & MF_VIDEO);
    // A clip's frame is as long as its own frame rate says, counted in the
    // samples of the positions stepped: the arrangement's, whose rate may
    // differ from the source's.
    if (source && video && GetSourceFrameRate(source) > 0)
        length = (m_project ? m_project->pi_Periods : source->pi_Periods) / GetSourceFrameRate(source);
    else if (m_project)
        length = FramesToSamples(m_project, 1.0);
    return std::max(1, int32_t(std::lround(length)));
}

int32_t CVideo::Step(int32_t position, bool forwards) const
{
    const int64_t step = GetStepLength();
    const int64_t p = position;
    const int64_t floor = (p >= 0 ? p : p - step + 1) / step * step;
    const int64_t snapped = forwards && floor != p ? floor + step : floor;
    if (snapped != p)
        return int32_t(snapped);
    const int64_t moved = p + (forwards ? step : -step);
    return int32_t((moved + (moved >= 0 ? step / 2 : -step / 2)) / step * step);
}

int32_t CVideo::StepBack(int32_t position)
{
    if (m_state != STATE_PLAYING)
        ClampAndSet(Step(position, false));
    return m_stepPosition;
}

int32_t CVideo::StepForward(int32_t position)
{
    if (m_state != STATE_PLAYING)
        ClampAndSet(Step(position, true));
    return m_stepPosition;
}

void CVideo::ClampAndSet(int32_t position)
{
    m_stepPosition = std::clamp(position, m_rangeStart, std::max(m_rangeStart, m_rangeEnd - 1));
    if (m_state != STATE_PLAYING)
        m_currentPosition = std::clamp(m_stepPosition, m_rangeStart, std::max(m_rangeStart, m_rangeEnd));
}

void CVideo::StopWorker()
{
    if (m_thread) {
        // A quit posted before the worker made its queue would be lost.
        if (!m_queueReady && m_readyEvent && WaitForSingleObject(m_readyEvent, kReadyWaitMs) == WAIT_OBJECT_0)
            m_queueReady = true;
        SetThreadPriority(m_thread, 0);
        SetEvent(m_stopEvent);
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        // The worker may be inside a message sent to this thread: keep
        // handling ours while it ends.
        while (WaitForSingleObject(m_thread, kShutdownSliceMs) == WAIT_TIMEOUT)
            PumpPendingMessages();
        CloseHandle(m_thread);
        m_thread = nullptr;
        m_threadId = 0;
    }
    for (HANDLE* event : {&m_stopEvent, &m_readyEvent}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
}

void CVideo::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    g_playerStartPosition = -1;
    // A player made later stays current.
    CVideo* self = this;
    g_currentPlayer.compare_exchange_strong(self, nullptr);
    if (m_state == STATE_PLAYING)
        Stop();
    StopWorker();
    if (m_object && (ObjectMediaFlags(m_object) & (MF_VIDEO | MF_PICTURE)) &&
        SetObjectFrameCacheLevel(m_object, m_savedCacheLevel) != m_savedCacheLevel) {
        GetPictureServices().InvalidateObjectFrameCache(m_object, 2);
        m_object->ple_Flags |= PLE_REDRAW;
    }
    if (m_allocator) {
        m_allocator->Release();
        m_allocator = nullptr;
    }
    if (m_displayDc) {
        ReleaseDC(WindowFromDC(m_displayDc), m_displayDc);
        m_displayDc = nullptr;
    }
}
