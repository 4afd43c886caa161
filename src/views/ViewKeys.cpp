/*
 * Turns keyboard messages into cursor moves, play and stop, and short one-frame playback.
 * PreTranslateEditKeys unpacks a message and offers it to the arrow handler, then to the transport
 * handlers, and may pass it on to owner windows. A held arrow key is taken over by a timer that
 * polls the keyboard itself, with its state in one program-wide ArrowRepeat. An arrow press during
 * playback stops it and sets g_resumeAfterArrowKey, which HandleTransportKeyUp uses to start
 * playing again on release. IsInterruptingInput only classifies messages and changes nothing.
 */
#include "views/ViewKeys.h"

#include "views/RangeCursor.h"
#include "views/ScrollGadgets.h"
#include "views/TemporaryPlayback.h"
#include "views/ViewWindows.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "listeners/DiscServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr DWORD kDefaultRepeatMs = 35;
constexpr DWORD kDefaultDoubleClickMs = 500;

// State of the one running key repeat; assigning a fresh value ends it.
struct ArrowRepeat {
    bool running = false;
    ProjektInfo* target = nullptr;
    ProjektInfo* second = nullptr;
    UINT_PTR timer = 0;
    // The largest value means that no timer tick has come yet.
    DWORD lastTime = static_cast<DWORD>(-1);
};

ArrowRepeat& Repeat()
{
    static ArrowRepeat repeat;
    return repeat;
}

bool g_resumeAfterArrowKey = false;
// 0 means not read yet; ReadKeyboardRepeatInterval never returns 0, so the value also serves as a
// divisor.
DWORD g_repeatInterval = 0;

// GetKeyState tells the key state as of the message being handled, whereas the repeat timer asks
// GetAsyncKeyState for the state right now.
bool IsKeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

bool WithModifiers() { return IsKeyHeld(VK_SHIFT) || IsKeyHeld(VK_CONTROL) || IsKeyHeld(VK_MENU); }

bool Plays(ProjektInfo* project) { return IsPlaying(project, PLAYING_OR_PRELOADING); }

void CALLBACK RepeatTimerProc(HWND, UINT, UINT_PTR id, DWORD time) { ArrowKeyRepeatTimerProc(id, time); }

} // namespace

DWORD ReadKeyboardRepeatInterval()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    char text[32] = {};
    if (ini)
        ini->ReadIniText("Keyboard", "KeyboardSpeed", "", text, sizeof text);
    char* end = nullptr;
    const long speed = std::strtol(text, &end, 10);
    // Text without a leading number and speeds outside 0 to 31 fall back to the default.
    if (end == text || speed < 0 || speed >= 32)
        return kDefaultRepeatMs;
    // Speeds 0 to 31 spread evenly over 2 to 30 steps per second, turned into rounded
    // milliseconds: 0 gives 500, 15 gives 64 and 31 gives 33.
    return static_cast<DWORD>(1000.0 / (2 + speed * 28.0 / 31) + 0.5);
}

DWORD GetKeyRepeatInterval()
{
    if (!g_repeatInterval)
        g_repeatInterval = ReadKeyboardRepeatInterval();
    return g_repeatInterval;
}

void ForgetKeyRepeatInterval() { g_repeatInterval = 0; }

DWORD ReadDoubleClickTime()
{
    const UINT time = ::GetDoubleClickTime();
    // Times outside 100 to 900 ms are replaced by the default.
    return time >= 100 && time <= 900 ? time : kDefaultDoubleClickMs;
}

void MoveCursorByArrowKey(ProjektInfo* project, UINT vk, int32_t repeat, UINT keyFlags, int32_t margin,
                          ProjektInfo* second)
{
    if (!project)
        return;
    // The key message's flags carry the scan code where the model looks
    // for the modifiers: it is told the repeat bit and the held Shift and Ctrl.
    uint32_t nudgeFlags = (keyFlags & KEY_FLAG_REPEAT) ? NUDGE_REPEAT : 0;
    if (IsKeyHeld(VK_SHIFT))
        nudgeFlags |= NUDGE_SHIFT;
    if (IsKeyHeld(VK_CONTROL))
        nudgeFlags |= NUDGE_CTRL;
    NudgePlayCursor(project, vk, repeat, nudgeFlags, margin, second);
    // A second project gets its own cursor redraw, skipped when it is the same as the first.
    if (second && second != project)
        GetViewServices().RedrawPlayCursor(second);
}

bool HandleArrowKey(UINT vk, int32_t repeat, UINT keyFlags, ProjektInfo* project)
{
    // Pressing Shift or Ctrl while an arrow is down counts as that arrow, left before right, so
    // the move is made again with the new modifier.
    if (vk == VK_SHIFT || vk == VK_CONTROL)
        vk = IsKeyHeld(VK_LEFT) ? VK_LEFT : IsKeyHeld(VK_RIGHT) ? VK_RIGHT : vk;
    if (vk != VK_LEFT && vk != VK_RIGHT)
        return false;
    project = ProjectOrCurrent(project);
    // The first automatic repeat hands over to the timer, and the following ones are swallowed
    // because the repeat is already running. Only a first press stops playback and notes whether
    // to resume.
    if (keyFlags & KEY_FLAG_REPEAT) {
        StartArrowKeyRepeat(vk, repeat, keyFlags, project);
        return true;
    }
    g_resumeAfterArrowKey = Plays(project);
    if (g_resumeAfterArrowKey)
        StopPlaybackAndLocate(project, false);
    MoveCursorByArrowKey(project, vk, repeat, keyFlags, -1, nullptr);
    return true;
}

void StartArrowKeyRepeat(UINT vk, int32_t repeat, UINT keyFlags, ProjektInfo* project)
{
    ArrowRepeat& state = Repeat();
    if (state.running)
        return;
    state.target = project;
    // When the project has no view window, the current project is moved along as the second one.
    state.second = project && !project->pi_View ? GetMainFrameServices().GetCurrentProject() : nullptr;
    MoveCursorByArrowKey(project, vk, repeat, keyFlags, -1, state.second);
    // A timer without a window needs the thread's message loop to fire. If it can't be created,
    // running stays false and the next repeat tries again.
    state.timer = ::SetTimer(nullptr, 0, GetKeyRepeatInterval(), &RepeatTimerProc);
    state.running = state.timer != 0;
}

void ArrowKeyRepeatTimerProc(UINT_PTR, DWORD time)
{
    ArrowRepeat& state = Repeat();
    const bool left = (::GetAsyncKeyState(VK_LEFT) & 0x8000) != 0;
    const bool right = (::GetAsyncKeyState(VK_RIGHT) & 0x8000) != 0;
    // The repeat ends here, when a tick finds both arrows up, and does not depend on a key-up
    // message.
    if (!left && !right) {
        if (state.timer)
            ::KillTimer(nullptr, state.timer);
        state = ArrowRepeat{};
        return;
    }
    const DWORD interval = GetKeyRepeatInterval();
    int32_t count = 1;
    if (state.lastTime != static_cast<DWORD>(-1)) {
        // Unsigned subtraction stays right when the tick counter wraps round.
        const DWORD elapsed = time - state.lastTime;
        TracePrintf("Speed = %ld, CurentTime-s_dwPrevTime = %ld\n", static_cast<long>(interval),
                    static_cast<long>(elapsed));
        // Late ticks are made up for with more steps: 110 ms at an interval of 35 moves 3 steps.
        // An early tick still moves one.
        if (elapsed / interval >= 1)
            count = static_cast<int32_t>(elapsed / interval);
    }
    MoveCursorByArrowKey(state.target, left ? VK_LEFT : VK_RIGHT, count, KEY_FLAG_REPEAT, 10, state.second);
    state.lastTime = time;
}

bool IsArrowKeyRepeatRunning() { return Repeat().running; }

bool IsResumeAfterArrowKey() { return g_resumeAfterArrowKey; }

void ClearResumeAfterArrowKey() { g_resumeAfterArrowKey = false; }

// Read afresh on each call, unlike the repeat interval, so a changed setting counts at the next
// key press.
uint32_t ReadPlaybackOptions()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    char text[32] = {};
    if (ini)
        ini->ReadIniText("Special", "PlaybackOptions", "0", text, sizeof text);
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

int32_t OneFrameLength(const ProjektInfo* project)
{
    // Without a positive frame rate 25 is assumed: pi_Periods 48000 then gives 1920. The result is
    // at least 1, so a frame never has zero length.
    const double rate = project->pi_FrameRate > 0 ? project->pi_FrameRate : 25.0;
    return std::max<int32_t>(1, static_cast<int32_t>(project->pi_Periods / rate));
}

bool HandleTransportKeyDown(UINT vk, int32_t, UINT keyFlags, ProjektInfo* project)
{
    project = ProjectOrCurrent(project);
    if (!project)
        return false;
    const bool repeat = (keyFlags & KEY_FLAG_REPEAT) != 0;
    if (vk == VK_SPACE || (vk == VK_UP && !WithModifiers())) {
        // Repeats are consumed without effect, otherwise a held key would switch playback on and
        // off.
        if (repeat)
            return true;
        if ((ReadPlaybackOptions() & PLAYBACK_SPACE_STOPS) && vk == VK_SPACE && Plays(project)) {
            StopPlaybackAndLocate(project, false);
            return true;
        }
        // On the burn screen the movie plays in the disc maker's monitor,
        // as it does for the play command.
        if (!Plays(project) && GetDiscServices().IsDiscMakerVisible())
            (void)GetDiscServices().StartDiscMakerMonitorPlay(project);
        TogglePlayback(project, 0);
        return true;
    }
    // With Num Lock off the keypad's 0 arrives as VK_INSERT without the extended flag; the
    // separate Insert key carries the flag and is not taken.
    const bool frameKey = (vk == VK_DOWN && !WithModifiers()) || vk == VK_NUMPAD0 ||
                          (vk == VK_INSERT && !(keyFlags & KEY_FLAG_EXTENDED));
    if (!frameKey)
        return false;
    const bool temporary = IsTemporaryPlaybackActive();
    // A first press during normal playback stops it. Otherwise one frame is played from the
    // range's left end, and while such playback is active further repeats start nothing.
    if (!Plays(project) || (temporary && vk == VK_DOWN) || repeat) {
        if (!temporary)
            StartTemporaryPlayback(project, OneFrameLength(project), project->RangeInfo.ri_Left);
        return true;
    }
    StopPlaybackAndLocate(project, false);
    return true;
}

bool HandleTransportKeyUp(UINT vk, int32_t, UINT, ProjektInfo* project)
{
    project = ProjectOrCurrent(project);
    // Ending the temporary playback does not consume the key, so its release still reaches other
    // handlers.
    if (vk == VK_DOWN)
        EndTemporaryPlayback(project);
    if (g_resumeAfterArrowKey && (vk == VK_LEFT || vk == VK_RIGHT)) {
        // Cleared before playback starts, so one arrow press resumes it only once.
        g_resumeAfterArrowKey = false;
        TogglePlayback(project, 0);
        return true;
    }
    return false;
}

namespace {

bool IsEditControl(HWND window)
{
    char name[16] = {};
    return window && ::GetClassName(window, name, sizeof name) && strcasecmp(name, "Edit") == 0;
}

CFrameWnd* ParentFrameOf(CWnd* window)
{
    // The search starts above the window itself. FromHandlePermanent finds only windows that have
    // a lasting CWnd object, so the cast never sees a temporary wrapper.
    for (HWND parent = ::GetParent(window->m_hWnd); parent; parent = ::GetParent(parent))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(parent)))
            return frame;
    return nullptr;
}

bool IsWindowKey(WPARAM vk) { return vk == VK_SPACE || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_NUMPAD0; }

} // namespace

BOOL PreTranslateEditKeys(CWnd* window, MSG* msg, ProjektInfo* project, bool forwardToParents)
{
    if (!msg)
        return FALSE;
    const bool keyDown = msg->message == WM_KEYDOWN;
    const bool keyUp = msg->message == WM_KEYUP;
    // In an edit field these keys must type or move the caret, so their key-down is left alone.
    // Their key-up is passed over for every window, and so HandleTransportKeyUp sees only the
    // release of other keys from here.
    if (((keyDown && IsEditControl(msg->hwnd)) || keyUp) && IsWindowKey(msg->wParam))
        return FALSE;
    if (keyDown || keyUp) {
        // Without a given project the keys act on the playing one; if none plays, the message is
        // only forwarded.
        ProjektInfo* target = project ? project : GetPlayingProject();
        if (target) {
            const UINT vk = static_cast<UINT>(msg->wParam);
            // The low word of lParam holds the repeat count and the high word the flags, which is
            // the form the KEY_FLAG_ tests expect.
            const auto repeat = static_cast<int32_t>(msg->lParam & 0xFFFF);
            const auto flags = static_cast<UINT>((msg->lParam >> 16) & 0xFFFF);
            // The music tools' range keys come after the transport's.
            if (keyDown &&
                (HandleArrowKey(vk, repeat, flags, target) || HandleTransportKeyDown(vk, repeat, flags, target) ||
                 GetMusicServices().HandleSmartPreviewRangeKey(vk, target) ||
                 HandleTransportKeyUp(vk, repeat, flags, target)))
                return TRUE;
            if (keyUp && HandleTransportKeyUp(vk, repeat, flags, target))
                return TRUE;
        }
    }
    if (!forwardToParents || !window)
        return FALSE;
    // The program has no context-help mode that would keep the keys.
    CWnd* owner = window->GetOwner();
    // The owner is looked for in steps: the real owner, the direct parent, then the nearest frame
    // above. The frame above that owner gets the message only if the owner declines it.
    if (!owner)
        owner = CWnd::FromHandle(::GetParent(window->m_hWnd));
    if (!owner)
        owner = ParentFrameOf(window);
    if (owner && owner->PreTranslateMessage(msg))
        return TRUE;
    CFrameWnd* frame = owner ? ParentFrameOf(owner) : nullptr;
    return frame && frame->PreTranslateMessage(msg);
}

bool IsInterruptingInput(ProjektInfo* project, const MSG* msg)
{
    if (!project || !msg)
        return false;
    // The cast to short keeps coordinates left of or above the window negative: 0xFFFB becomes -5,
    // not 65531.
    const int x = static_cast<short>(LOWORD(msg->lParam));
    const int y = static_cast<short>(HIWORD(msg->lParam));
    if (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK) {
        // A plain mouse move does not interrupt, but a move with the left button down does.
        const bool counts = msg->message != WM_MOUSEMOVE || (msg->wParam & MK_LBUTTON);
        if (counts && HitTestViewArea(project, x, y) != -1)
            return true;
        if (msg->message == WM_LBUTTONDOWN && HitTestGadgetButtons(project, x, y))
            return true;
        return false;
    }
    if (msg->message != WM_KEYDOWN)
        return false;
    const UINT flags = static_cast<UINT>((msg->lParam >> 16) & 0xFFFF);
    switch (msg->wParam) {
    case VK_UP:
    // Down without modifiers is the one-frame key and does not interrupt; Up does so with or
    // without them.
    case VK_DOWN: return msg->wParam == VK_UP || WithModifiers();
    case VK_INSERT: return !(flags & KEY_FLAG_EXTENDED);
    case VK_SPACE:
    case VK_NUMPAD0: return true;
    default: return false;
    }
}
