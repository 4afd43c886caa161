// The mouse over the recorder: the pointer hides over the picture after a
// pause of the mouse, and in full screen the controls follow the mouse.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/VCRControlsContainer.h"

#include "monitor/DShowVideoMode.h"
#include "shell/SaveSampleBase.h"

namespace {

// The zones at the window's bottom and top where the full-screen bars lie.
constexpr int kBottomBarZone = 99, kTopBarZone = 39;

} // namespace

// Returns true only while the window is being dragged; every other path returns false.
bool CRecorder::OnMouseMove(UINT keys, int x, int y)
{
    (void)keys;
    KillTimer(ID_RECORDER_POINTER_TIMER);
    ShowMousePointer(false);
    // Windows can send WM_MOUSEMOVE without a change of position, so hidden controls come back
    // only when the coordinates differ. The pointer's idle timer restarts either way.
    const bool moved = x != m_ptLastMouse.x || y != m_ptLastMouse.y;
    if (moved && IsFullScreen() && !(m_pControlsContainer && m_pControlsContainer->IsWindowVisible()))
        ShowControls(true);
    m_ptLastMouse = {x, y};
    SetTimer(ID_RECORDER_POINTER_TIMER, kPointerIdleMs);
    if (IsDraggingWindow()) {
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        // The window shifts by the mouse's distance from the drag's start: start.x 10 and x 15
        // move a left edge of 100 to 105.
        const POINT start = WindowDragStart();
        ::SetWindowPos(m_hWnd, nullptr, window.left + x - start.x, window.top + y - start.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    if (!SaveSampleBase.HideControlsWithTimer || !IsFullScreen())
        return false;
    RECT client{};
    GetClientRect(&client);
    // With a client height of 1080, y from 981 down to the bottom edge or up to 39 counts as a bar
    // zone. There the hide timer is cancelled and the controls stay.
    if (y >= client.bottom - kBottomBarZone || client.top + kTopBarZone >= y) {
        KillTimer(ID_RECORDER_HIDE_CONTROLS_TIMER);
        m_bControlsTimerRunning = false;
        // The flag lets the timer start once, so further moves in the middle don't postpone the
        // hiding. A HideControlsTimeOut of 3 gives 3000 ms.
        ShowControls(true);
    } else if (!m_bControlsTimerRunning) {
        SetTimer(ID_RECORDER_HIDE_CONTROLS_TIMER, UINT(SaveSampleBase.HideControlsTimeOut) * 1000);
        m_bControlsTimerRunning = true;
    }
    return false;
}

// Passing false shows the pointer. Without a video output that offers IZqVideoMode nothing
// changes.
void CRecorder::ShowMousePointer(bool hide)
{
    CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor();
    IUnknown* output = monitor && monitor->GetSafeHwnd() ? monitor->GetActiveVideoOutput() : nullptr;
    IZqVideoMode* mode = nullptr;
    if (!output || FAILED(output->QueryInterface(IID_IZqVideoMode, reinterpret_cast<void**>(&mode))) || !mode)
        return;
    VideoModeDescription description;
    description.mask = VMD_FLAGS;
    if (SUCCEEDED(mode->GetDescription(&description))) {
        description.mask = VMD_FLAGS;
        // Both cursor bits are cleared before one is set, so they never stand together, and the
        // other flags just read are written back unchanged.
        description.flags &= ~(VMD_HIDE_CURSOR | VMD_SHOW_CURSOR);
        description.flags |= hide ? VMD_HIDE_CURSOR : VMD_SHOW_CURSOR;
        mode->SetDescription(&description);
    }
    mode->Release();
}
