/*
 * Shows video in a child window and keeps the video mode, its playback callback and the window in
 * step. WM_CREATE starts the mode as the start policy says, CreateVideoMode then connects a fresh
 * callback, and moves and size changes reconfigure the device. Painting goes through DrawPicture,
 * which leaves the picture to the mode or fills the window black without one. On WM_DESTROY the
 * callback is dropped before the owner is deactivated; the destructor repeats both for a monitor
 * whose window never went that way, then releases the mode.
 */
#include "monitor/PreviewMonitor.h"

#include "core/MainFrameServices.h"
#include "monitor/AsyncVideoPlayer.h"
#include "monitor/Graphics.h"
#include "monitor/PlaybackCallback.h"
#include "video/VideoOutput.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/user/Window.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr UINT_PTR kRepaintLaterTimer = 34395;
constexpr UINT kRepaintDelayMs = 600;
// Invalidate flag of DrawPicture: show the kept picture again.
constexpr uint32_t kInvalidateRepaint = 32;
} // namespace

CPreviewMonitor::CPreviewMonitor(uint32_t activateFlags) { Activate(activateFlags); }

CPreviewMonitor::~CPreviewMonitor()
{
    // The callback is detached first, so that a repaint asked for during the teardown no longer
    // reaches the parent monitor.
    DropCallback();
    Deactivate(OWNER_FORCE); // nothing when the window already left the stack
    if (m_mode)
        m_mode->Release();
}

IZqVideoMode** CPreviewMonitor::GetVideoModeSlot()
{
    // Whether the owner is busy is tested under the owner lock. A caller has to expect null, which
    // means that the mode must not be exchanged now.
    CVideoModeLockScope scope(OwnerLock());
    return IsBusy() ? nullptr : &m_mode;
}

int32_t GetPreviewFallbackMode(int32_t modeId)
{
    // From the hardware mode the chain runs over the overlay to VFW and then ends. VIDEO_MODE_NONE
    // must not be passed back in, since it would yield VFW and start the chain again.
    if (modeId == VIDEO_MODE_VFW)
        return VIDEO_MODE_NONE;
    return modeId == VIDEO_MODE_HARDWARE ? VIDEO_MODE_OVERLAY : VIDEO_MODE_VFW;
}

HRESULT CPreviewMonitor::DescribeForWindow(VideoModeDescription* description, void** graphInfo, int32_t modeId,
                                           ProjektInfo* project, int32_t usage)
{
    if (!description)
        return E_POINTER;
    RECT client{0, 0, 0, 0};
    // Without a window the description is made for an empty client area.
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    const HRESULT hr = FillVideoModeDescription(description, m_hWnd, &client, modeId, project, 0, usage);
    if (SUCCEEDED(hr) && graphInfo)
        *graphInfo = nullptr;
    return hr;
}

HRESULT CPreviewMonitor::GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId)
{
    const int32_t id = modeId == VIDEO_MODE_DEFAULT ? GetDefaultVideoModeId() : modeId;
    return DescribeForWindow(description, graphInfo, id, GetMainFrameServices().GetCurrentProject());
}

void CPreviewMonitor::DropCallback()
{
    if (m_callback) {
        // The mode may still hold a reference of its own, so the callback loses its target before
        // the monitor's reference goes.
        m_callback->Detach();
        m_callback->Release();
        m_callback = nullptr;
    }
}

HRESULT CPreviewMonitor::CreateVideoMode(int32_t modeId)
{
    const HRESULT hr = CZqVideoModeOwner::CreateVideoMode(modeId);
    if (FAILED(hr) || !m_mode)
        return hr;
    // The target is null without a window or when the parent is no CGraphics; the plain callback
    // then draws the video output project.
    auto* monitor = m_hWnd ? dynamic_cast<CGraphics*>(GetParent()) : nullptr;
    IZqPlaybackVideoModeNotify* notify = nullptr;
    if (FAILED(m_mode->QueryInterface(IID_IZqPlaybackVideoModeNotify, reinterpret_cast<void**>(&notify)))) {
        if (monitor)
            DrawVideoAtPlayCursor(monitor->GetProject());
    } else {
        DropCallback();
        if (CVideo* player = GetCurrentVideoPlayer())
            m_callback = new CVideoZqPlaybackVideoModeCallback(player);
        else
            m_callback = new CZqPlaybackVideoModeCallback(monitor);
        // SetCallback takes the region id as four 32-bit values, so its 16 bytes are copied over
        // unchanged.
        uint32_t id[4];
        std::memcpy(id, &RegionId(), sizeof id);
        notify->SetCallback(id[0], id[1], id[2], id[3], m_callback);
        notify->Release();
    }
    if (m_hWnd)
        PostMessage(WM_PREVIEW_REPAINT_LATER);
    return hr;
}

void CPreviewMonitor::RepairExposedArea()
{
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    HWND parent = ::GetParent(m_hWnd);
    const RECT before = m_windowRect;
    // WM_CREATE stores the first rectangle; while it is still empty there is no earlier place to
    // repair.
    if (parent && before.right > before.left && before.bottom > before.top) {
        // The area the window left, in the parent and its other children.
        RECT exposed = now;
        ::InflateRect(&exposed, std::abs(now.left - before.left), std::abs(now.top - before.top));
        // The rectangle grows on both sides by the distance moved, so it covers the old place
        // whichever way the window went: at width 200, a move from left 100 to 130 gives 100 to
        // 360. The parent's part under the monitor itself is validated again, so that it is not
        // repainted for nothing.
        RECT inParent = exposed, own = now;
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&inParent), 2);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
        ::InvalidateRect(parent, &inParent, TRUE);
        ::ValidateRect(parent, &own);
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT childRect, overlap;
            ::GetWindowRect(child, &childRect);
            // Both rectangles are in screen coordinates here; only the overlap is converted to the
            // child's own before it is invalidated.
            if (child != m_hWnd && ::IntersectRect(&overlap, &childRect, &exposed)) {
                ::MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&overlap), 2);
                ::InvalidateRect(child, &overlap, TRUE);
            }
        }
    }
    // The present place becomes the starting point for the next move, even when nothing was
    // repaired.
    m_windowRect = now;
    ConfigureDevice();
}

void CPreviewMonitor::FillBlack(HDC dc)
{
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

HRESULT CPreviewMonitor::Repaint()
{
    if (m_mode)
        return CZqVideoModeOwner::Repaint();
    if (HDC dc = ::GetDC(m_hWnd)) {
        FillBlack(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return S_OK;
}

bool CPreviewMonitor::DrawPicture(HDC dc)
{
    if (!m_mode) {
        if (dc)
            FillBlack(dc);
        return false;
    }
    ShowOutputDeviceRegion(m_mode, &RegionId());
    m_mode->Invalidate(kInvalidateRepaint);
    return true;
}

void CPreviewMonitor::StartVideoMode()
{
    if (m_startPolicy == START_POSTED)
        PostMessage(WM_PREVIEW_START_MODE);
    else if (m_startPolicy == START_AT_ONCE)
        SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, true);
}

LRESULT CPreviewMonitor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // A result of -1 makes Windows abandon the new window, so no mode is started for it.
        if (result != -1) {
            ::GetWindowRect(m_hWnd, &m_windowRect);
            StartVideoMode();
        }
        return result;
    }
    case WM_MOVE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        RepairExposedArea();
        return result;
    }
    case WM_DESTROY:
        // This all runs before the base class handles the message, while m_hWnd can still be used
        // to stop the timer and let the mode go.
        KillTimer(kRepaintLaterTimer);
        DropCallback();
        Deactivate(0);
        return CWnd::WindowProc(message, wParam, lParam);
    // Reporting the background as erased keeps Windows from clearing it between two pictures,
    // which would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        if (!::GetUpdateRect(m_hWnd, nullptr, FALSE))
            return 0;
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        DrawPicture(dc);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ConfigureDevice();
        return result;
    }
    case WM_PREVIEW_START_MODE: SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, true); return 0;
    // Setting a timer that is already running starts it anew, so several requests in a row end in
    // one repaint, 600 ms after the last. The WM_TIMER branch kills it because a window timer
    // would otherwise repeat.
    case WM_PREVIEW_REPAINT_LATER: SetTimer(kRepaintLaterTimer, kRepaintDelayMs); return 0;
    case WM_TIMER:
        if (wParam != kRepaintLaterTimer)
            break;
        KillTimer(kRepaintLaterTimer);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (HWND parent = ::GetParent(m_hWnd)) {
            // The coordinates are read as signed values: with the mouse captured, a point left of
            // or above the window is negative and must stay so for the parent.
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::MapWindowPoints(m_hWnd, parent, &point, 1);
            return ::SendMessage(parent, message, wParam, MAKELPARAM(point.x, point.y));
        }
        break;
    case WM_PARENTNOTIFY: return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
