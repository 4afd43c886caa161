/*
 * Links the recorder's child windows to the recorder: finds the recorder for a child and filters
 * the child's messages before the child handles them. Escape key messages are passed directly to
 * the recorder's PreTranslateMessage, while mouse messages are posted to its queue and still reach
 * the child.
 */
#include "tvrecorder/RecorderChildWindows.h"

#include "core/MainFrameServices.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "tvrecorder/Recorder.h"

namespace {

// The key code the recorder's child windows swallow for the "s" key.
constexpr WPARAM kSwallowedKey = 0x73;

} // namespace

HWND RecorderMainFrameWindow()
{
    CFrameWnd* frame = GetMainFrameServices().GetMainFrame();
    return frame ? frame->GetSafeHwnd() : nullptr;
}

CRecorder* RecorderOfChild(CWnd* parent)
{
    // The cast gives null for a null parent too, so both cases fall back to the program's recorder
    // window.
    if (CRecorder* recorder = dynamic_cast<CRecorder*>(parent))
        return recorder;
    return GetRecorderWindow();
}

bool HandEscapeToRecorder(MSG* msg, CWnd* recorder)
{
    if ((msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) || msg->wParam != VK_ESCAPE)
        return false;
    if (recorder && recorder->GetSafeHwnd()) {
        // The recorder takes the key as its own: a skinned button that wants
        // every key would keep it from the window's cancel.
        MSG own = *msg;
        // The change is made to a copy, so the caller's message still names the child window.
        own.hwnd = recorder->GetSafeHwnd();
        recorder->PreTranslateMessage(&own);
    }
    return true;
}

bool SwallowRecorderChildMessage(MSG* msg, HWND child, CRecorder* recorder, bool moves)
{
    if (!recorder)
        return false;
    if (HandEscapeToRecorder(msg, recorder))
        return true;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == kSwallowedKey)
        return true;
    // The WM_CHAR that follows an Escape key press also carries 27 in wParam; it ends here without
    // being handed on.
    if (msg->wParam == VK_ESCAPE)
        return true;
    if ((msg->message == WM_RBUTTONUP || (moves && msg->message == WM_MOUSEMOVE)) && msg->hwnd == child &&
        recorder->GetSafeHwnd()) {
        // The point goes from the child's client area through screen coordinates to the
        // recorder's. The signed macros keep negative values intact, which occur left of or above
        // the window while the mouse is captured.
        POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        ClientToScreen(child, &point);
        ScreenToClient(recorder->GetSafeHwnd(), &point);
        PostMessage(recorder->GetSafeHwnd(), msg->message, msg->wParam, MAKELPARAM(point.x, point.y));
    }
    return false;
}
