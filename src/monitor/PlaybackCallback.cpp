/*
 * Turns a video mode's request for its current picture into a draw on the thread that owns the
 * callback's hidden window. RequestRepaint sends or posts the private message, WindowProc takes
 * the callback out of lParam, and DrawCurrentFrame does the drawing, while m_drawing makes a
 * nested request go the posted way. The object is reference counted and starts with its creator's
 * reference; CPreviewMonitor calls Detach before it gives that reference up.
 */
#include "monitor/PlaybackCallback.h"

#include "audio/Playback.h"
#include "monitor/AsyncVideoPlayer.h"
#include "monitor/Graphics.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeOwner.h"
#include "shell/SaveSampleBase.h"
#include "video/VideoOutput.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "platform/win32/Sync.h"

namespace {
constexpr const char* kCallbackWindowClass = "CZqPlaybackVideoModeCallbackMsgWindow";
// [Factors] Flags6: the video frames are processed in software.
constexpr int32_t kSoftwareVideoProcessingFlag = 0x80;
} // namespace

CZqPlaybackVideoModeCallback::CZqPlaybackVideoModeCallback(CGraphics* target) : m_target(target)
{
    // The class is registered once, on the first construction. If that fails, both window
    // creations fail too, m_window stays null and RequestRepaint does nothing.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CZqPlaybackVideoModeCallback::WindowProc;
        wc.lpszClassName = kCallbackWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    m_window = CreateWindowEx(WS_EX_TOOLWINDOW, kCallbackWindowClass, kCallbackWindowClass, WS_POPUPWINDOW, 0, 0, 0, 0,
                              HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!m_window) // a top-level window that is never shown
        m_window = CreateWindowEx(WS_EX_TOOLWINDOW, kCallbackWindowClass, kCallbackWindowClass, WS_POPUPWINDOW, 0, 0, 0,
                                  0, nullptr, nullptr, nullptr, nullptr);
}

CZqPlaybackVideoModeCallback::~CZqPlaybackVideoModeCallback()
{
    // Windows lets only the creating thread destroy a window, so the last Release belongs on the
    // thread that built the object.
    if (m_window)
        DestroyWindow(m_window);
}

HRESULT CZqPlaybackVideoModeCallback::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IZqPlaybackVideoModeCallback) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IZqPlaybackVideoModeCallback*>(this);
    AddRef();
    return S_OK;
}

ULONG CZqPlaybackVideoModeCallback::AddRef() { return InterlockedIncrement(&m_references); }

ULONG CZqPlaybackVideoModeCallback::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return left;
}

HRESULT CZqPlaybackVideoModeCallback::Detach()
{
    // The object may outlive its target while a mode still holds a reference. From here on
    // DrawCurrentFrame falls back to the video output project.
    m_target = nullptr;
    return S_OK;
}

void CZqPlaybackVideoModeCallback::DrawCurrentFrame()
{
    ProjektInfo* project = m_target ? m_target->GetProject() : nullptr;
    DrawVideoAtPlayCursor(project ? project : GetVideoOutputProject());
}

HRESULT CZqPlaybackVideoModeCallback::RequestRepaint(IZqVideoMode*)
{
    if (IsPlaying(nullptr, 0) || !m_window)
        return 0;
    // A successful query leaves a reference in active, which is given back at the end whether the
    // message was posted or sent.
    IZqVideoMode* active = nullptr;
    const bool hardware = SUCCEEDED(GetActiveVideoMode(&active)) && HasVideoModeInterface(active);
    // The hardware mixer's requests are drawn later, unless the frames are worked
    // on by the processor; everyone else's before the call returns.
    if ((hardware && !(SaveSampleBase.Flags6 & kSoftwareVideoProcessingFlag)) || m_drawing)
        PostMessage(m_window, WM_PLAYBACK_REPAINT, 0, reinterpret_cast<LPARAM>(this));
    else
        SendMessage(m_window, WM_PLAYBACK_REPAINT, 0, reinterpret_cast<LPARAM>(this));
    SafeRelease(active);
    return 0;
}

LRESULT CALLBACK CZqPlaybackVideoModeCallback::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PLAYBACK_REPAINT && lParam) {
        auto* callback = reinterpret_cast<CZqPlaybackVideoModeCallback*>(lParam);
        callback->m_drawing = true;
        callback->DrawCurrentFrame();
        callback->m_drawing = false;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

CVideoZqPlaybackVideoModeCallback::CVideoZqPlaybackVideoModeCallback(CVideo* player)
    : CZqPlaybackVideoModeCallback(nullptr), m_player(player)
{
}

HRESULT CVideoZqPlaybackVideoModeCallback::RequestRepaint(IZqVideoMode*)
{
    // No message window is involved: the player is asked directly, on whatever thread the mode
    // calls from.
    if (m_player)
        m_player->ShowVideoAtPosition(m_player->GetCurrentPosition());
    return 0;
}

HRESULT CVideoZqPlaybackVideoModeCallback::Detach()
{
    m_player = nullptr;
    return CZqPlaybackVideoModeCallback::Detach();
}
