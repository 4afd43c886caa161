/*
 * Runs a DirectShow graph as a video mode, for capture or for playback, and feeds frames to the
 * playback source. Create builds the graph for the kind in the description, Connect joins the
 * filters and can start them, and Cleanup undoes this in steps chosen by flags. During playback
 * the source's listener asks the callback for a repaint, and frames then go through SendFrame into
 * the source filter. A failed send sets a mark that the next adapting SetFrameFormat answers by
 * reconnecting. Connecting, cleaning up, painting and sending hold the mode's lock.
 */
#include "monitor/DShowPlaybackVideoMode.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeEventListener.h"
#include "monitor/VideoModeLock.h"
#include "monitor/VideoSourceFilter.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"

#include "platform/com/RefCounted.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/win32/Sync.h"
#include "platform/user/Timer.h"

namespace {

// Flags of Invalidate and RepaintIfPending. Invalidate needs 0x1 before it looks at the others:
// 0x21 repaints a mode that isn't playing if a repaint is pending, 0x8001 repaints it in any case,
// and 0x20 alone does nothing there.
constexpr uint32_t kInvalidatePending = 0x20, kInvalidateAlways = 0x8000, kInvalidatePlayback = 0x1;
constexpr uint32_t kAdaptFormat = 0x1;

// Holds an outside lock for one call.
class COutsideLockScope {
public:
    explicit COutsideLockScope(IUnknown* lock)
    {
        // The lock object is optional, and so is its support for the interface. When either is
        // absent m_lock stays null and the scope does nothing.
        if (lock)
            lock->QueryInterface(IID_IZqVideoModeLock, reinterpret_cast<void**>(&m_lock));
        if (m_lock)
            m_lock->Lock();
    }
    ~COutsideLockScope()
    {
        if (m_lock) {
            // Unlock comes before Release, because the release may drop the last reference to the
            // lock.
            m_lock->Unlock();
            m_lock->Release();
        }
    }
    // A copy would unlock and release the same lock a second time.
    COutsideLockScope(const COutsideLockScope&) = delete;
    COutsideLockScope& operator=(const COutsideLockScope&) = delete;

private:
    IZqVideoModeLock* m_lock = nullptr;
};

// The channel of the graph steps' log lines.
CLoggerRegistryItem& VideoModeLogChannel()
{
    // Built on first use, so logging doesn't depend on the initialization order of globals in
    // other sources.
    static CLoggerRegistryItem channel("ZqVideoMode", 1);
    return channel;
}

} // namespace

// Logs successes as well as failures, both at the channel's level. S_FALSE counts as a success,
// with its code shown.
void LogVideoModeStep(HRESULT hr, const char* file, long line)
{
    const int level = VideoModeLogChannel().GetLevel();
    if (FAILED(hr))
        LogPrintf(level, "ZqVideoMode: Failed at file: %s, line: %ld, errorcode: 0x%X", file, line,
                  static_cast<unsigned>(hr));
    else
        LogPrintf(level, "ZqVideoMode: success at file: %s, line: %ld, successcode: 0x%X", file, line,
                  static_cast<unsigned>(hr));
}

class CZqDShowPlaybackCaptureVideoModeListener final : public RefCounted<CVideoModeEventListener> {
public:
    explicit CZqDShowPlaybackCaptureVideoModeListener(CZqDShowPlaybackCaptureVideoModeBase* mode) : m_mode(mode) {}

    // Code 0: the source wants the next frame.
    HRESULT SetMode(uint32_t code, void*, uint32_t) override
    {
        // The pointer to the mode is plain and not counted, so the listener must not be called
        // once its mode has been destroyed. Codes other than 0 are accepted and ignored, and so is
        // code 0 while no callback is set.
        if (!m_mode)
            return E_FAIL;
        if (code == 0)
            if (IZqPlaybackVideoModeCallback* callback = m_mode->Callback())
                callback->RequestRepaint(m_mode);
        return S_OK;
    }

private:
    CZqDShowPlaybackCaptureVideoModeBase* m_mode;
};

// The listener class is visible only in this source, so callers get it as an IUnknown.
IUnknown* CreatePlaybackModeListener(CZqDShowPlaybackCaptureVideoModeBase* mode)
{
    return new CZqDShowPlaybackCaptureVideoModeListener(mode);
}

CZqDShowPlaybackCaptureVideoModeBase::~CZqDShowPlaybackCaptureVideoModeBase()
{
    SafeRelease(m_callback);
    SafeRelease(m_secondFilter);
    SafeRelease(m_sourceFilter);
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // The two playback interfaces are separate bases, so each needs its own cast to get the right
    // pointer. Everything else, IUnknown included, is left to the base, which also does its own
    // reference counting for those.
    if (iid == IID_IZqPlaybackVideoMode)
        *object = static_cast<IZqPlaybackVideoMode*>(this);
    else if (iid == IID_IZqPlaybackVideoModeNotify)
        *object = static_cast<IZqPlaybackVideoModeNotify*>(this);
    else
        return CZqDShowVideoModeBase::QueryInterface(iid, object);
    AddRef();
    return S_OK;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::Create(const VideoModeDescription* description, void* graphInfo,
                                                     IUnknown* lock)
{
    // Held until the method returns, so the outside lock covers the building of the graph as well
    // as the base's part.
    COutsideLockScope held(lock);
    HRESULT hr = CZqDShowVideoModeBase::Create(description, graphInfo, lock);
    if (FAILED(hr))
        return hr;
    // The base has to run first, since m_graph is tested only after it. Without the mask bit
    // graphKind has no meaning and isn't read.
    if (!m_graph || !(description->mask & VMD_GRAPH_KIND))
        return E_FAIL;
    if (description->graphKind == VIDEO_GRAPH_CAPTURE)
        return BuildCaptureGraph();
    if (description->graphKind != VIDEO_GRAPH_PLAYBACK)
        return E_FAIL;
    hr = BuildPlaybackGraph();
    // Event messages are set up for playback graphs only, since the capture branch has already
    // returned. This happens even if building failed, and its own failure doesn't change the
    // result, which stays that of BuildPlaybackGraph.
    IMediaEventEx* events = nullptr;
    if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)))) {
        events->SetNotifyWindow(MessageWindow(), WM_VIDEO_MODE_GRAPH_EVENT, reinterpret_cast<LONG_PTR>(this));
        events->Release();
    }
    return hr;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::Connect(uint32_t flags)
{
    CVideoModeLockScope scope(ModeLock());
    if (!m_graph || !(m_description.mask & VMD_GRAPH_KIND))
        return E_FAIL;
    // Stays E_FAIL when the stored graph kind is neither capture nor playback.
    HRESULT hr = E_FAIL;
    if (m_description.graphKind == VIDEO_GRAPH_CAPTURE)
        hr = ConnectCaptureGraph();
    else if (m_description.graphKind == VIDEO_GRAPH_PLAYBACK)
        hr = ConnectPlaybackGraph();
    if (FAILED(hr))
        return hr;
    // The window is attached before Run, so the video already has its place when the first picture
    // arrives.
    AttachVideoWindow(&m_description.windowRect, m_description.window);
    // Bit 1 of the flags starts the graph. A failed Run only skips the timers: the method still
    // reports the result of the connection, so a caller that must know whether the graph runs
    // can't tell from the return value.
    if ((flags & 1) && SUCCEEDED(Run(flags)) && (m_description.flags & VMD_REPAINT_AFTER_RUN))
        if (HWND window = MessageWindow()) {
            // The short timer is due every 500 ms and the end timer after 5000 ms, which leaves
            // room for about ten repaint ticks. Setting a timer that is already running under the
            // same ID restarts it.
            SetTimer(window, kRepaintEndTimer, 5000, nullptr);
            SetTimer(window, kRepaintTimer, 500, nullptr);
        }
    UpdateVideoPositions(&m_description.frameRect, &m_description.sourceRect);
    return hr;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::Invalidate(uint32_t flags)
{
    // While the mode plays, the request is dropped without an error.
    if ((flags & kInvalidatePlayback) && !IsPlaying())
        RepaintIfPending(flags);
    return S_OK;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::RepaintIfPending(uint32_t flags)
{
    // The pending mark is needed only with 0x20, since 0x8000 repaints regardless. Either way the
    // mark is cleared afterwards, so one pending repaint leads to one request.
    if (((flags & kInvalidatePending) && m_repaintPending) || (flags & kInvalidateAlways)) {
        if (m_callback)
            m_callback->RequestRepaint(this);
        m_repaintPending = false;
    }
    return S_OK;
}

LRESULT CZqDShowPlaybackCaptureVideoModeBase::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VIDEO_MODE_GRAPH_EVENT && m_graph) {
        IMediaEventEx* events = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)))) {
            LONG code = 0;
            LONG_PTR param1 = 0, param2 = 0;
            // One message can stand for several queued events, so the queue is emptied here.
            // GetEvent waits up to 10 ms and fails when nothing more arrives, which ends the loop.
            // The events aren't evaluated, but each one needs FreeEventParams to release its
            // parameters.
            while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 10)))
                events->FreeEventParams(code, param1, param2);
            events->Release();
        }
    }
    // The base sees the message too, including the graph event just handled.
    return CZqDShowVideoModeBase::OnWindowMessage(message, wParam, lParam);
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::Cleanup(uint32_t flags)
{
    CVideoModeLockScope scope(ModeLock());
    if (flags) {
        // Read before Stop, because afterwards the graph is no longer streaming and the pause
        // below would never be taken.
        const bool streamed = IsStreaming();
        Stop();
        if (flags & DSHOW_DETACH_WINDOW)
            DetachVideoWindow();
        if ((flags & DSHOW_DISCONNECT) && m_graph) {
            // The steps run from stopping through disconnecting and removing to releasing. The
            // earlier ones still use the filter pointers, so DSHOW_RELEASE must stay last. Filters
            // that were never created are null and are skipped.
            for (IBaseFilter* filter : {m_secondFilter, m_sourceFilter})
                if (filter)
                    DisconnectFilterPins(m_graph, filter);
            if (m_renderer) {
                // Only a graph that was streaming gets this 50 ms pause between stopping and
                // disconnecting the renderer.
                if (streamed)
                    Sleep(50);
                DisconnectFilterPins(m_graph, m_renderer);
            }
        }
        if ((flags & DSHOW_REMOVE_FILTERS) && m_graph)
            for (IBaseFilter* filter : {m_secondFilter, m_sourceFilter, m_renderer})
                if (filter)
                    RemoveFilterFromGraph(m_graph, filter);
        if (flags & DSHOW_RELEASE) {
            SafeRelease(m_secondFilter);
            SafeRelease(m_sourceFilter);
            SafeRelease(m_renderer);
        }
    }
    // Flags of 0 skip everything above, even Stop, and go directly to the base.
    return CZqDShowVideoModeBase::Cleanup(flags);
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::SetCallback(uint32_t, uint32_t, uint32_t, uint32_t,
                                                          IZqPlaybackVideoModeCallback* callback)
{
    if (!callback)
        return E_POINTER;
    // The new reference is taken before the old one is dropped, so setting the same callback again
    // can't destroy it in between. Null is refused above, so a callback can be replaced but not
    // removed this way.
    callback->AddRef();
    SafeRelease(m_callback);
    m_callback = callback;
    return S_OK;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::PaintVideo(IZQVideoFrame* frame, uint32_t flags)
{
    CVideoModeLockScope scope(ModeLock());
    if (!frame)
        return E_POINTER;
    // The class is named explicitly because a plain PaintVideo call would come back to this
    // override and recurse without end.
    return CZqPlaybackVideoModeHandler::PaintVideo(frame, flags);
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::SendFrame(IZQVideoFrame* frame, uint32_t)
{
    if (!frame)
        return E_POINTER;
    CVideoModeLockScope scope(ModeLock());
    if (!m_sourceFilter || !m_graph)
        return E_FAIL;
    IJYVideoSource2* source = nullptr;
    HRESULT hr = m_sourceFilter->QueryInterface(IID_IJYVideoSource2, reinterpret_cast<void**>(&source));
    if (SUCCEEDED(hr)) {
        hr = source->SendFrame(frame, 1);
        source->Release();
        // Only a failed send asks for a reconnect; a source filter without the interface doesn't.
        // The mark waits until SetFrameFormat is called with the adapt flag.
        if (FAILED(hr))
            m_reconnectRequested = true;
    }
    if (FAILED(hr))
        TracePrintf("%s(%ld) CZqDShowPlaybackCaptureVideoModeBase::Handle_DoPaintVideo: SendVideoFrame failed!\n",
                    __FILE__, long(__LINE__));
    return hr;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::GetFrameFormat(VideoFrameInfo* info)
{
    if (!info)
        return E_POINTER;
    const RECT& frame = m_description.frameRect;
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    // A pitch of 0 means none was given, and the frame width takes its place: a frameRect of (0,
    // 0, 720, 576) with pitch 0 passes 720.
    info->Set(MEDIASUBTYPE_YUY2, size, m_description.aspectRatio, m_description.pitch ? m_description.pitch : size.cx);
    return S_OK;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::SetFrameFormat(const VideoFrameInfo* info, uint32_t flags)
{
    if (!info)
        return E_POINTER;
    // Answers S_OK if the frame already fits, S_FALSE if the mode was changed to fit it, and
    // E_FAIL if it doesn't fit and the adapt flag is missing. S_FALSE passes SUCCEEDED, so a
    // caller that cares about the change must compare the code itself.
    const VideoFrameInfo frame = *info;
    const double aspect = frame.GetAspectRatio();
    const bool adapt = flags & kAdaptFormat;
    auto refit = [&] {
        FitFrameToMode(frame, &m_description);
        Reconnect(nullptr);
    };
    // Tested before the size, so a requested reconnect happens even when the format already fits.
    // Without the adapt flag the request stays set for a later call.
    if (m_reconnectRequested && adapt) {
        TracePrintf(
            "%s(%ld): WARNING! reconnecting filters because the last call IJYVideoSource2::SendFrame() was "
            "failed, it may help!\n",
            __FILE__, long(__LINE__));
        refit();
        m_reconnectRequested = false;
        return S_FALSE;
    }
    if (FAILED(CheckFrameSize(&m_description, frame))) {
        if (!adapt)
            return E_FAIL;
        refit();
        return S_FALSE;
    }
    if (SUCCEEDED(CheckAspectRatio(&m_description, aspect)))
        return S_OK;
    if (!adapt)
        return E_FAIL;
    // Only the aspect bit is set in the mask, which marks the other fields of the change as not
    // given.
    VideoModeDescription change;
    change.mask = VMD_ASPECT;
    change.aspectRatio = aspect;
    SetDescription(&change);
    return S_FALSE;
}

HRESULT CZqDShowPlaybackCaptureVideoModeBase::ProbeSubtypes(const GUID* candidates, size_t count,
                                                            std::vector<GUID>* working)
{
    if (!candidates || !working)
        return E_POINTER;
    // Probing builds a graph of its own and tears it down again, so it refuses to start on a mode
    // that already has one.
    if (m_renderer || m_graph || m_sourceFilter)
        return E_FAIL;
    const VideoModeDescription description = InitDescription();
    const HRESULT hr = Create(&description, nullptr, nullptr);
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    for (size_t i = 0; i < count; ++i) {
        // Set after Create, so one graph serves all candidates and only the connection is made
        // anew for each.
        m_description.subtype = candidates[i];
        if (SUCCEEDED(Connect(0)))
            working->push_back(candidates[i]);
        // Runs after failed connections too, so leftovers of one candidate can't affect the next.
        // With three candidates of which the second fails, working gains the first and third, in
        // that order, after whatever it already held.
        Destroy(DSHOW_DISCONNECT);
    }
    Destroy(DSHOW_CLEANUP_ALL);
    // This is the result of Create, so success doesn't mean that a candidate worked; the caller
    // has to look at the list.
    return hr;
}
