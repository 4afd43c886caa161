/*
 * Drives a DirectShow filter graph for a video mode, from creating the graph and placing its video
 * window to a teardown in stages chosen by flags. Create obtains the graph, a message window and a
 * parking window shared by the modes; the graph is then connected, attached to an output window
 * and run. Destroy sends its flags through the message window, so Cleanup runs on the thread that
 * made that window. A derived Cleanup handles its own filters first and calls the base last,
 * because the base releases the graph those steps need. Run, Stop and IsStreaming take the mode
 * lock and query the graph for its control interface on each call.
 */
#include "monitor/DShowVideoMode.h"

#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/Rounding.h"
#include "mainframe/MainFrameAccess.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeHelperWindow.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "video/ObjectGeometry.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/win32/Sync.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr const char* kMessageWindowClass = "ZqVMMsgWindow";
// The parking place lies at least this far right and down.
constexpr int kParkingMinimum = 30000;
// Upper limit for each wait on a graph state, so a graph that is slow to change holds its caller
// for about 100 ms per query.
constexpr LONG kStateWaitMs = 100;

double AspectOf(const RECT& r)
{
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    return w > 0 && h > 0 ? double(w) / h : -1.0;
}

// Null when there is no graph or the graph lacks the interface. A non-null result carries a
// reference that the caller must release.
template <class T>
T* GraphInterface(IGraphBuilder* graph, REFIID iid)
{
    T* result = nullptr;
    if (graph)
        graph->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

} // namespace

CZqVideoModeHelperWindow& GetVideoModeHelperWindow()
{
    // Built on the first call and shared by the modes from then on; its actual window is made
    // later, by Create.
    static CZqVideoModeHelperWindow window;
    return window;
}

// ---- the message window --------------------------------------------------------------------

CZqVideoModeMessageWindow::CZqVideoModeMessageWindow(CZqDShowVideoModeBase& mode) : m_mode(mode)
{
    // The static initializer registers the class once per process, however many modes are made.
    // Its result is not needed: if registration fails, no window is created, MessageWindow() stays
    // null and Destroy cleans up directly on the calling thread.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CZqVideoModeMessageWindow::WindowProc;
        wc.lpszClassName = kMessageWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    m_window = CreateWindowEx(WS_EX_TOOLWINDOW, kMessageWindowClass, kMessageWindowClass, WS_POPUPWINDOW, 0, 0, 0, 0,
                              HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Messages sent while CreateWindowEx is still running find no pointer here and go to
    // DefWindowProc, so the mode is not called before its window is known.
    if (m_window)
        SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CZqVideoModeMessageWindow::~CZqVideoModeMessageWindow()
{
    if (m_window) {
        // Cleared before DestroyWindow, since destroying sends further messages and these must not
        // reach a mode that is being torn down.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

LRESULT CALLBACK CZqVideoModeMessageWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The mode may delete this window object while it handles the message.
    if (auto* self = reinterpret_cast<CZqVideoModeMessageWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)))
        if (self->m_mode.OnWindowMessage(message, wParam, lParam) == 1)
            return 1;
    // Reached for messages the mode did not take. It uses only the procedure's own arguments, not
    // the window object.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// ---- the base ------------------------------------------------------------------------------

CZqDShowVideoModeBase::~CZqDShowVideoModeBase()
{
    // Only references are dropped here. Stopping the graph, detaching the window and disconnecting
    // filters belong to Cleanup, which has to run earlier, while the derived object still exists.
    SafeRelease(m_graph);
    SafeRelease(m_renderer);
}

HRESULT CZqDShowVideoModeBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // The class has several COM bases at different addresses, so the cast picks the right one;
    // other interfaces are left to the base.
    if (iid == IID_IZqDShowVideoMode) {
        *object = static_cast<IZqDShowVideoMode*>(this);
        AddRef();
        return S_OK;
    }
    return CZqVideoModeBase::QueryInterface(iid, object);
}

HRESULT CZqDShowVideoModeBase::Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock)
{
    HRESULT hr = CZqVideoModeBase::Create(description, graphInfo, lock);
    if (FAILED(hr))
        return hr;
    // A graph that is already set is kept, so a mode can work in a graph supplied from outside or
    // survive a second Create. The result in hr is carried to the end: if making the graph fails,
    // the windows are still set up and the error is returned afterwards.
    if (!m_graph) {
        RegisterFilterGraphClasses();
        hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&m_graph));
    }
    // The window belongs to the thread that calls Create first, and that thread must pump messages
    // for a Destroy from another thread to finish.
    if (!m_messageWindow)
        m_messageWindow = std::make_unique<CZqVideoModeMessageWindow>(*this);
    CZqVideoModeHelperWindow& helper = GetVideoModeHelperWindow();
    // Parked off the screen, it must never become the active window: a box
    // opened then would centre on it, out of sight.
    if (!helper.Window())
        helper.Create(WS_EX_NOACTIVATE, GetProductName().c_str(), WS_POPUP, RECT{0, 0, 0, 0}, GetMainFrameHwnd(),
                      false);
    // A missing parking window does not fail the mode; DetachVideoWindow checks for it too and
    // then skips the parking step.
    if (!helper.Window())
        return hr;
    RECT parking;
    GetParkingPosition(&parking);
    // Repeated on each Create, as the shared window may already exist while the display layout has
    // changed since it was last placed.
    SetWindowPos(helper.Window(), nullptr, parking.left, parking.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    ShowWindow(helper.Window(), SW_SHOWNOACTIVATE);
    return hr;
}

// SendMessage blocks until the owning thread has run Cleanup. That thread matters because Windows
// lets only the creating thread destroy a window. On this route S_OK means the message was
// handled; the result of Cleanup itself comes back only on the direct route, taken when there is
// no message window.
HRESULT CZqDShowVideoModeBase::Destroy(uint32_t flags)
{
    if (HWND window = MessageWindow())
        return SendMessage(window, WM_VIDEO_MODE_CLEANUP, 0, LPARAM(flags)) == 1 ? S_OK : E_FAIL;
    return Cleanup(flags);
}

HRESULT CZqDShowVideoModeBase::Cleanup(uint32_t flags)
{
    if (!flags)
        return E_UNEXPECTED;
    if (flags & DSHOW_RELEASE)
        SafeRelease(m_graph);
    // This may run inside a message of the very window it destroys, so code after it must not use
    // the window object.
    if (flags & DSHOW_DESTROY_MESSAGE_WINDOW)
        m_messageWindow.reset();
    return S_OK;
}

// Runs on the message window's thread. A return of 1 ends the handling; 0 passes the message on to
// DefWindowProc. Derived modes that add messages must keep to these two values.
LRESULT CZqDShowVideoModeBase::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = MessageWindow();
    switch (message) {
    case WM_TIMER:
        if (wParam == kRefreshTimer) {
            // The 100 ms refresh tick. The base version does nothing, so it has an effect only in
            // a mode that overrides the method.
            Unused9();
            return 1;
        }
        // Ends the repaint period by stopping both timers; without it the repaint timer would keep
        // firing.
        if (wParam == kRepaintEndTimer) {
            KillTimer(window, kRepaintEndTimer);
            KillTimer(window, kRepaintTimer);
            return 1;
        }
        // Repaints only while the output window has a child window, as it does when a video window
        // is attached to it.
        if (wParam == kRepaintTimer && m_description.window && GetWindow(m_description.window, GW_CHILD)) {
            RedrawWindow(m_description.window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
            return 1;
        }
        return 0;
    case WM_VIDEO_MODE_CLEANUP:
        // Stopped before Cleanup, which may release the graph and destroy the window the timer
        // belongs to.
        KillTimer(window, kRefreshTimer);
        Cleanup(uint32_t(lParam));
        return 1;
    case WM_VIDEO_MODE_REFRESH:
        if (!window)
            return 0;
        if (wParam)
            SetTimer(window, kRefreshTimer, 100, nullptr);
        else
            KillTimer(window, kRefreshTimer);
        return 1;
    default: return 0;
    }
}

HRESULT CZqDShowVideoModeBase::ApplyDescription(const VideoModeDescription* d)
{
    if (!d)
        return E_POINTER;
    if (d->mask & (VMD_WINDOW_RECT | VMD_WINDOW)) {
        if (d->mask & VMD_WINDOW_RECT)
            m_description.windowRect = d->windowRect;
        if (d->mask & VMD_WINDOW)
            m_description.window = d->window;
        AttachVideoWindow(&d->windowRect, d->window);
    }
    // The first matching flag wins: hiding the video comes before hiding the cursor, and that
    // before showing it. A hidden video window is therefore shown again only by a description that
    // has VMD_FLAGS in its mask and none of these three flags set.
    if (d->mask & VMD_FLAGS)
        if (IVideoWindow* video = GraphInterface<IVideoWindow>(m_graph, IID_IVideoWindow)) {
            LONG visible = OAFALSE;
            video->get_Visible(&visible);
            if (d->flags & VMD_HIDE_VIDEO) {
                if (visible)
                    video->put_Visible(OAFALSE);
            } else if (d->flags & VMD_HIDE_CURSOR) {
                video->HideCursor(OATRUE);
            } else if (d->flags & VMD_SHOW_CURSOR) {
                video->HideCursor(OAFALSE);
            } else if (!visible) {
                video->put_Visible(OATRUE);
            }
            video->Release();
        }
    if (d->mask & VMD_SOURCE_RECT)
        UpdateVideoPositions(&d->frameRect, &d->sourceRect);
    return S_OK;
}

HRESULT CZqDShowVideoModeBase::AttachVideoWindow(const RECT* rect, HWND window)
{
    if (!rect)
        return E_POINTER;
    if (!m_graph || !window)
        return E_FAIL;
    IVideoWindow* video = nullptr;
    const HRESULT hr = m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
    if (FAILED(hr))
        return hr;
    // Makes the output window the parent of the video window; the drain then forwards the mouse
    // and keyboard messages that the video window receives to the same window.
    video->put_Owner(window);
    video->put_MessageDrain(window);
    LONG style = 0;
    video->get_WindowStyle(&style);
    // Clipped by its siblings, so a tracker frame over the picture stays on top.
    video->put_WindowStyle((style & ~LONG(WS_CAPTION | WS_THICKFRAME | WS_POPUP)) | LONG(WS_CHILD | WS_CLIPSIBLINGS));
    video->SetWindowPosition(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // Shown only after style and position are set, so it does not appear first as a framed window
    // in the wrong place.
    video->put_Visible(m_description.flags & VMD_HIDE_VIDEO ? OAFALSE : OATRUE);
    video->Release();
    // Has to follow SetWindowPosition, because the picture is fitted into the size read back from
    // the video window.
    UpdateVideoPositions(&m_description.frameRect, &m_description.sourceRect);
    return hr;
}

HRESULT CZqDShowVideoModeBase::DetachVideoWindow()
{
    if (!m_graph)
        return E_FAIL;
    IVideoWindow* video = nullptr;
    HRESULT hr = m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
    if (FAILED(hr))
        return hr;
    // The video window moves to the parking window first, so it is already off every display and
    // away from the output window when it is hidden and loses its owner.
    if (HWND helper = GetVideoModeHelperWindow().Window()) {
        EnableWindow(helper, TRUE);
        RECT parking;
        GetParkingPosition(&parking);
        SetWindowPos(helper, nullptr, parking.left, parking.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        ShowWindow(helper, SW_SHOWNOACTIVATE);
        video->put_Owner(helper);
    }
    // Hidden before the owner is cleared, as an ownerless visible video window would become a
    // top-level window on the desktop.
    video->put_Visible(OAFALSE);
    video->put_Owner(nullptr);
    hr = video->put_MessageDrain(nullptr);
    video->Release();
    return hr;
}

void CZqDShowVideoModeBase::GetParkingPosition(RECT* rect)
{
    // With a desktop 3840 wide the left edge is 30000; with one 38400 wide it is 38400. Right and
    // bottom stay 0, so only the corner is meaningful and the rectangle must not be used for a
    // size.
    rect->left = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), kParkingMinimum);
    rect->top = std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), kParkingMinimum);
    rect->right = rect->bottom = 0;
}

HRESULT CZqDShowVideoModeBase::BuildMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    const VideoModeDescription& d = m_description;
    const LONG w = d.frameRect.right - d.frameRect.left, h = d.frameRect.bottom - d.frameRect.top;
    // Zero means the subtype has no known bit count, so no row or sample size could be worked out.
    const int32_t bits = GetSubtypeBitCount(d.subtype);
    if (!bits)
        return E_FAIL;
    VIDEOINFOHEADER2 info{};
    info.rcSource = info.rcTarget = d.frameRect;
    const bool rateKnown = d.frameRate >= 0.001 && d.frameRate <= 1000.0;
    // An unknown or out-of-range rate gives 0, which leaves both the bit rate and the frame time
    // at 0. A rate of 30 gives 10000000 / 30 = 333333, in units of 100 ns.
    const LONG rate = rateKnown ? RoundToLong(d.frameRate, ROUND_UP) : 0;
    // Multiplied in 64 bits: 1920 x 1080 at 32 bits and 60 frames is 3981312000, which no longer
    // fits a signed 32-bit value.
    info.dwBitRate = DWORD(int64_t(rate) * bits * h * w);
    info.AvgTimePerFrame = rate > 0 ? 10000000 / rate : 0;
    // The picture aspect is the fixed one if the flag asks for it, else that of the output window
    // if it lies between 0.1 and 10, else that of the frame. A 720 x 576 frame in a 1600 x 900
    // window is thus announced as about 1.78, not 1.25.
    double aspect = AspectOf(d.frameRect);
    if (d.flags & VMD_FIXED_ASPECT)
        aspect = d.aspectRatio;
    else if (const double window = AspectOf(d.windowRect); window >= 0.1 && window <= 10.0)
        aspect = window;
    AspectPair pair{};
    SetAspectRatioPair(&pair, aspect);
    info.dwPictAspectRatioX = DWORD(pair.numerator);
    info.dwPictAspectRatioY = DWORD(pair.denominator);
    info.dwInterlaceFlags = DWORD(d.interlaceFlags);
    // The pitch counts pixels here, not bytes, and replaces the width when it is set.
    const LONG line = d.pitch ? d.pitch : w;
    // Rounds a row up to a multiple of four bytes. For 11 pixels at 24 bits: 264 + 31 = 295, / 8 =
    // 36, and 36 is kept, enough for the 33 bytes needed.
    const LONG rowBytes = line > 0 ? ((line * bits + 31) / 8) & ~3 : 0;
    FillBitmapInfoHeader(&info.bmiHeader, w, h, bits, GetSubtypeCompression(d.subtype), DWORD(rowBytes * h), 0, 0, 0,
                         0);
    FreeMediaType(*type);
    *type = AM_MEDIA_TYPE{};
    type->majortype = MEDIATYPE_Video;
    type->subtype = d.subtype;
    type->formattype = FORMAT_VideoInfo2;
    type->bFixedSizeSamples = TRUE;
    type->bTemporalCompression = FALSE;
    type->lSampleSize = ULONG(rowBytes * h);
    if (!AllocFormatBlock(*type, sizeof info))
        return E_OUTOFMEMORY;
    std::memcpy(type->pbFormat, &info, sizeof info);
    return S_OK;
}

HRESULT CZqDShowVideoModeBase::Run(uint32_t flags)
{
    CVideoModeLockScope scope(ModeLock());
    if (!(flags & 1) || !m_graph)
        return E_FAIL;
    IMediaControl* control = GraphInterface<IMediaControl>(m_graph, IID_IMediaControl);
    if (!control)
        return E_FAIL;
    FILTER_STATE state = State_Stopped;
    // A failure here is only traced; whether the method succeeds depends on the state read after
    // Run.
    if (const HRESULT hr = control->GetState(kStateWaitMs, &state); FAILED(hr))
        TracePrintf("%s(%ld): pMediaControl->GetState returns an error (0x%08lx)\n", __FILE__, long(__LINE__),
                    static_cast<unsigned long>(hr));
    // A graph that runs at once (S_OK) and one that gets there (S_FALSE)
    // are both confirmed by their state.
    HRESULT hr = control->Run();
    // Accepting the command is not enough: the graph must report the running state within the
    // wait, or the caller gets E_FAIL.
    if (SUCCEEDED(hr))
        hr = SUCCEEDED(control->GetState(kStateWaitMs, &state)) && state == State_Running ? S_OK : E_FAIL;
    control->Release();
    return FAILED(hr) ? E_FAIL : hr;
}

HRESULT CZqDShowVideoModeBase::Stop()
{
    CVideoModeLockScope scope(ModeLock());
    IMediaControl* control = GraphInterface<IMediaControl>(m_graph, IID_IMediaControl);
    if (!control)
        return E_FAIL;
    FILTER_STATE state = State_Running;
    HRESULT hr = control->Stop();
    // As in Run, success means that the graph has reported the stopped state, not merely taken the
    // command.
    if (SUCCEEDED(hr))
        hr = SUCCEEDED(control->GetState(kStateWaitMs, &state)) && state == State_Stopped ? S_OK : E_FAIL;
    control->Release();
    return hr;
}

bool CZqDShowVideoModeBase::IsStreaming()
{
    CVideoModeLockScope scope(ModeLock());
    IMediaControl* control = GraphInterface<IMediaControl>(m_graph, IID_IMediaControl);
    if (!control)
        return false;
    FILTER_STATE state = State_Stopped;
    const HRESULT hr = control->GetState(kStateWaitMs, &state);
    control->Release();
    // A failed state query counts as not streaming.
    return SUCCEEDED(hr) && state != State_Stopped;
}

HRESULT CZqDShowVideoModeBase::GetUpstreamFilter(IBaseFilter** filter)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    IPin* input = nullptr;
    HRESULT hr = GetFilterPin(m_renderer, PINDIR_INPUT, false, &input);
    if (FAILED(hr))
        return hr;
    IPin* upstream = nullptr;
    // Fails when the renderer's input is not connected; the error is returned and the caller's
    // pointer stays null.
    hr = input->ConnectedTo(&upstream);
    if (SUCCEEDED(hr)) {
        PIN_INFO info{};
        hr = upstream->QueryPinInfo(&info);
        // QueryPinInfo adds a reference to the filter it reports. That reference passes to the
        // caller, who must release it.
        if (SUCCEEDED(hr))
            *filter = info.pFilter;
        upstream->Release();
    }
    input->Release();
    return hr;
}

// Links the source to the mode's input filter, then lets the virtual Connect finish the graph.
// With a null source only Connect runs.
HRESULT CZqDShowVideoModeBase::ConnectSource(IBaseFilter* source, uint32_t flags)
{
    if (source) {
        IUnknown* input = nullptr;
        HRESULT hr = GetInputFilter(&input);
        if (FAILED(hr))
            return hr;
        IBaseFilter* target = nullptr;
        hr = input->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&target));
        input->Release();
        if (SUCCEEDED(hr)) {
            // The two attempts differ only in the last argument; the second is made only if the
            // first fails, and its result then decides.
            hr = ConnectFilters(m_graph, source, target, nullptr, true);
            if (FAILED(hr))
                hr = ConnectFilters(m_graph, source, target, nullptr, false);
            target->Release();
        }
        if (FAILED(hr))
            return hr;
    }
    return Connect(flags);
}

HRESULT CZqDShowVideoModeBase::Reconnect(IBaseFilter* source)
{
    // Only the disconnect flag is passed, so graph, filters and windows stay for the new
    // connection. A derived Cleanup must honour this and not release more than its flags say.
    Destroy(DSHOW_DISCONNECT);
    const HRESULT hr = source ? ConnectSource(source, 1) : Connect(1);
    if (FAILED(hr))
        TracePrintf("%s(%ld): CZqDShowVideoModeBase::Reconnect ERROR: could not reconnect (code: %lx)\n", __FILE__,
                    long(__LINE__), static_cast<unsigned long>(hr));
    return hr;
}

HRESULT CZqDShowVideoModeBase::UpdateVideoPositions(const RECT* frame, const RECT* source)
{
    if (!frame || !source)
        return E_POINTER;
    if (!m_graph)
        return VFW_E_NOT_CONNECTED;
    IBasicVideo* basic = nullptr;
    HRESULT hr = m_graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basic));
    if (FAILED(hr))
        return hr;
    RECT destination{0, 0, 0, 0};
    if (IVideoWindow* video = GraphInterface<IVideoWindow>(m_graph, IID_IVideoWindow)) {
        LONG left, top, width, height;
        video->GetWindowPosition(&left, &top, &width, &height);
        video->Release();
        destination = RECT{0, 0, width, height};
        // Corrects the display aspect for a cropped source. With aspect 1.778, a 1920 x 1080 frame
        // and a 960 x 1080 source, f is 1.778 x 0.889 / 1.778 = 0.889, so the half picture is
        // shown half as wide. A result outside 0.1 to 10, as from one empty rectangle, leaves the
        // picture filling the window.
        const double f = m_description.aspectRatio * AspectOf(*source) / AspectOf(*frame);
        if (f >= 0.1 && f <= 10.0)
            destination = FitRectToAspect(destination, f, FIT_INSIDE);
    } else {
        LONG left, top, width, height;
        // Without a video window there is nothing to fit into, so the current destination is read
        // and kept.
        basic->GetDestinationPosition(&left, &top, &width, &height);
        destination = RECT{left, top, left + width, top + height};
    }
    // Resets an earlier crop first, so that the position read next is the full picture and
    // repeated calls do not build on each other.
    basic->SetDefaultSourcePosition();
    LONG x = 0, y = 0, sw = 0, sh = 0;
    basic->GetSourcePosition(&x, &y, &sw, &sh);
    const double fx = sw ? double(frame->right - frame->left) / sw : 1.0;
    const double fy = sh ? double(frame->bottom - frame->top) / sh : 1.0;
    const double newWidth = fx ? sw / fx : sw, newHeight = fy ? sh / fy : sh;
    hr = basic->SetSourcePosition(LONG(x + (sw - newWidth) / 2), LONG(y + (sh - newHeight) / 2), LONG(newWidth),
                                  LONG(newHeight));
    if (SUCCEEDED(hr))
        basic->SetDestinationPosition(destination.left, destination.top, destination.right - destination.left,
                                      destination.bottom - destination.top);
    basic->Release();
    return hr;
}

HRESULT CZqDShowVideoModeBase::GetGraph(void* graphInfo)
{
    auto* info = static_cast<VideoModeGraphInfo*>(graphInfo);
    if (!info)
        return E_POINTER;
    // Without VMG_GRAPH in the mask this succeeds and leaves info->graph as it was, so callers
    // must set the mask before they rely on the pointer.
    if (!(info->mask & VMG_GRAPH))
        return S_OK;
    if (!m_graph)
        return E_POINTER;
    info->graph = m_graph;
    m_graph->AddRef();
    return S_OK;
}

HRESULT CZqDShowVideoModeBase::SetGraph(const void* graphInfo)
{
    const auto* info = static_cast<const VideoModeGraphInfo*>(graphInfo);
    if (!info)
        return E_POINTER;
    if (info->mask & VMG_GRAPH) {
        if (!info->graph)
            return E_POINTER;
        // The new graph is referenced before the old one is released; if both are the same graph,
        // the other order could destroy it in between.
        info->graph->AddRef();
        SafeRelease(m_graph);
        m_graph = info->graph;
    }
    // Copies the pointer without a reference of its own; the one that keeps the graph alive
    // belongs to m_graph.
    m_graphInfo = *info;
    return S_OK;
}

HRESULT CZqDShowVideoModeBase::GetRendererFilter(IUnknown** filter)
{
    if (!filter)
        return E_POINTER;
    if (!m_renderer)
        return E_FAIL;
    *filter = m_renderer;
    m_renderer->AddRef();
    return S_OK;
}

HRESULT CZqDShowVideoModeBase::GetMediaType(void* mediaType)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(mediaType);
    if (!type)
        return E_POINTER;
    AM_MEDIA_TYPE built;
    const HRESULT hr = BuildMediaType(&built);
    if (SUCCEEDED(hr))
        *type = built; // the caller frees the format block
    return hr;
}

// ---- the renderer mode ---------------------------------------------------------------------

VideoModeDescription CZqDShowRendererVideoMode::InitDescription()
{
    VideoModeDescription d = CZqDShowVideoModeBase::InitDescription();
    d.modeId = VIDEO_MODE_RENDERER;
    d.graphKind = VIDEO_GRAPH_CAPTURE;
    d.usage = VIDEO_USAGE_CAPTURE;
    return d;
}

HRESULT CZqDShowRendererVideoMode::Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock)
{
    const HRESULT hr = CZqDShowVideoModeBase::Create(description, graphInfo, lock);
    if (FAILED(hr))
        return hr;
    // Checked after the base Create, so on this failure a graph and a message window may already
    // exist and are left for Destroy.
    if (!(description->mask & VMD_GRAPH_KIND) || description->graphKind != VIDEO_GRAPH_CAPTURE)
        return E_FAIL;
    // Drops the renderer of an earlier Create, whose reference would be lost when the pointer is
    // overwritten.
    SafeRelease(m_renderer);
    return AddFilterByCLSID(m_graph, CLSID_VideoRenderer, &m_renderer, "Video Renderer");
}

HRESULT CZqDShowRendererVideoMode::GetInfo(VideoModeInfo* info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(VideoModeInfo))
        return E_UNEXPECTED;
    bool answered = false;
    if (info->request & VMI_CAPABILITIES) {
        info->capabilities = VIDEO_MODE_CAP_CAPTURE;
        answered = true;
    }
    // Meant for two calls: without a buffer the count is set to 1, then a buffer with a count of
    // exactly 1 receives the subtype. Any other count leaves the buffer untouched, yet the result
    // is still S_OK if the capabilities were also requested.
    if (info->request & VMI_SUBTYPES) {
        if (!info->buffer) {
            info->count = 1;
            answered = true;
        } else if (info->count == 1) {
            info->buffer[0] = MEDIASUBTYPE_RGB24;
            answered = true;
        }
    }
    return answered ? S_OK : E_FAIL;
}

HRESULT CZqDShowRendererVideoMode::Cleanup(uint32_t flags)
{
    if (flags) {
        // Has to be read before Stop, after which the graph would no longer report that it was
        // streaming.
        const bool streamed = IsStreaming();
        // Any non-zero flags stop the graph, whichever teardown steps they select.
        Stop();
        if (flags & DSHOW_DETACH_WINDOW)
            DetachVideoWindow();
        if ((flags & DSHOW_DISCONNECT) && m_graph && m_renderer) {
            // A graph that was streaming gets 50 ms after the stop before its pins are taken
            // apart; an idle one is disconnected without delay.
            if (streamed)
                Sleep(50);
            DisconnectFilterPins(m_graph, m_renderer);
        }
        if ((flags & DSHOW_REMOVE_FILTERS) && m_graph && m_renderer)
            RemoveFilterFromGraph(m_graph, m_renderer);
        // Comes after disconnecting and removing, which both need the renderer pointer.
        if (flags & DSHOW_RELEASE)
            SafeRelease(m_renderer);
    }
    // Called last, as it may release the graph used above. Zero flags skip everything before it
    // and yield E_UNEXPECTED here.
    return CZqDShowVideoModeBase::Cleanup(flags);
}

HRESULT CreateRendererVideoModeForGraph(IGraphBuilder* graph, IZqVideoMode** holder)
{
    if (!graph || !holder)
        return E_POINTER;
    VideoModeDescription d{};
    // The mask names the fields that are filled in. The graph kind must be among them, because the
    // renderer mode's Create rejects a description without it.
    d.mask = VMD_USAGE | VMD_GRAPH_KIND | VMD_MODE_ID;
    d.modeId = VIDEO_MODE_RENDERER;
    d.graphKind = VIDEO_GRAPH_CAPTURE;
    d.usage = VIDEO_USAGE_CAPTURE;
    VideoModeGraphInfo info{0, VMG_GRAPH, graph};
    return CreateDShowVideoMode(&d, &info, holder, nullptr, 0);
}
