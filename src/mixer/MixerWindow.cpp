/*
 * Runs the mixer's windows: registers their two classes, creates a window for a control tree and
 * handles its messages. MixerWindowProc looks up the entry and root of the window, then passes the
 * message to a helper that works on the tree or calls one of the entry's callbacks. A press goes
 * through Mouse to NSMMouseMessage; a repeat request left by it becomes a timer id, and RepeatTick
 * feeds that id back as a mouse message. Repeat and click times live in the shared MixerState, so
 * one repeat is tracked at a time. CreateMixerWindow links a new window only to an entry already
 * registered with the same root.
 */
#include "mixer/MixerWindow.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerInfoText.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerState.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/MixerWorkArea.h"
#include "mixer/NSMMouse.h"
#include "mixer/NSMPaint.h"
#include "mixer/NSMValue.h"
#include "mixer/ProjectMixer.h"

#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "gui/dialogs/MenuToolTip.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"

#include <algorithm>

namespace {

constexpr UINT kPaletteIsChanging = 0x0310;
constexpr UINT kPaletteChanged = 0x0311;
constexpr UINT kStepDelayInBox = 800; // the first repeat of a value box
constexpr UINT kStepRepeatInterval = 100;
constexpr COLORREF kUncoveredColour = 0x969696;

// Counts how deep the window procedure is nested, since calls such as SetWindowPos send messages
// back into it before they return. The destructor lowers the count on every return path, so a new
// early return needs no extra step.
struct NestingDepth {
    NestingDepth() { ++GetMixerState().nestingDepth; }
    ~NestingDepth() { --GetMixerState().nestingDepth; }
};

// The whole id range from kRepeatStepDown to kRepeatButton belongs to auto-repeat. An entry's own
// timer must use an id outside it, or its ticks go to RepeatTick and not to the timer callback.
bool IsRepeatTimer(UINT_PTR id) { return id >= kRepeatStepDown && id <= kRepeatButton; }

HWND MainWindow() { return GetMainFrameServices().GetMainFrameHwnd(); }

struct Scale {
    double x, y;
};

// Window pixels per layout unit: the root's zoom in the scaled mode, else 1.
Scale ScaleOf(const NSMControl* root)
{
    const NSMWindowPart& part = root->root;
    return part.zoomMode == 3 ? Scale{part.zoomX, part.zoomY} : Scale{1.0, 1.0};
}

IZQMenuToolTip* ShownToolTip()
{
    const ProjektInfo* project = GetMixerProject();
    return project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr;
}

// A rectangle of the layout on the screen.
RECT ScreenRect(HWND window, const NSMControl* root, const RECT& layout)
{
    const Scale scale = ScaleOf(root);
    // Layout units are scaled first, then moved by the client origin: at zoom 1.5 a left edge of
    // 100 becomes client x 150, and with the client area starting at screen x 400 it ends at 550.
    // Fractions are cut off.
    POINT corners[2] = {{static_cast<LONG>(layout.left * scale.x), static_cast<LONG>(layout.top * scale.y)},
                        {static_cast<LONG>(layout.right * scale.x), static_cast<LONG>(layout.bottom * scale.y)}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The information line of a value control with its live value.
void ShowValueTip(HWND window, NSMControl* root, const NSMControl* control, IZQMenuToolTip* tip)
{
    const std::string text = DescribeMixerControl(control, GetMixerProject());
    if (!text.empty())
        tip->ShowToolText(text.c_str(), 0,
                          ScreenRect(window, root, RECT{control->left, control->top, control->right, control->bottom}));
}

// After a mouse message: a press or release puts the tip away; a drag shows
// the dragged value; hovering shows the master table's tip of the control.
void UpdateToolTip(HWND window, MixerWindowEntry* entry, NSMControl* root, UINT message)
{
    IZQMenuToolTip* tip = ShownToolTip();
    if (!tip)
        return;
    if (message != WM_MOUSEMOVE) {
        tip->HideAndSuspend();
        return;
    }
    NSMControl* captured = root->root.captured;
    // The root itself can hold the capture and has no value to show. A captured control that is no
    // fader goes on to the hover tip as well.
    if (captured && captured != root && NSMAsFader(captured)) {
        ShowValueTip(window, root, captured, tip);
        return;
    }
    // The table's string counts only when its id is above 0. A row without one leaves the text
    // empty, so a cut label gets its turn below and sets its own rectangle.
    RECT rect{};
    int stringId = 0;
    std::string text = GetHoveredControlTip(entry, &rect, &stringId) && stringId > 0
                           ? LoadStringChecked(static_cast<UINT>(stringId))
                           : std::string();
    // A label cut in its button shows whole in the tip.
    if (const NSMControl* hover = root->root.hover; text.empty() && hover && hover->textCut) {
        text = hover->text;
        rect = RECT{hover->left, hover->top, hover->right, hover->bottom};
    }
    if (text.empty()) {
        tip->Deactivate();
        return;
    }
    tip->ShowToolText(text.c_str(), 0, ScreenRect(window, root, rect));
    tip->Activate();
    tip->TrackMouse();
}

void KillRepeat(HWND window)
{
    // Timer, stored control and pending request are cleared together. KillTimer does not remove a
    // WM_TIMER already in the queue; such a late tick finds no control in RepeatTick and does
    // nothing.
    MixerRepeatState& repeat = GetMixerState().repeat;
    if (repeat.timer)
        KillTimer(window, repeat.timer);
    repeat = MixerRepeatState{};
    NSMRepeatRequest() = 0;
}

void Paint(HWND window, MixerWindowEntry* entry, NSMControl* root)
{
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run in every zoom mode, even when nothing is drawn, because they
    // validate the update region; without them Windows would keep sending WM_PAINT. The afterPaint
    // callback runs in every mode too.
    HDC dc = BeginPaint(window, &paint);
    NSMWindowPart& part = root->root;
    if (part.zoomMode == 3) {
        // A zoom near zero is replaced in the root itself, so from here on ScaleOf, and with it
        // the divisions in Mouse, gets 1.0 as well.
        if (part.zoomX < 0.01)
            part.zoomX = 1.0;
        if (part.zoomY < 0.01)
            part.zoomY = 1.0;
        SetStretchBltMode(dc, HALFTONE);
    }
    // Mode 1 draws nothing. Mode 2 draws once at scale 1 and then turns into mode 1. Mode 3 draws
    // at every paint with the root's zoom.
    if (part.zoomMode != 1) {
        RECT client;
        GetClientRect(window, &client);
        const Scale scale = ScaleOf(root);
        const int width = static_cast<int>(root->width * scale.x);
        const int height = static_cast<int>(root->height * scale.y);
        HBRUSH grey = CreateSolidBrush(kUncoveredColour);
        // The tree covers only its scaled size. A client area up to 2 pixels larger gets no strip:
        // with a scaled width of 500, a client width of 502 is left alone and 503 is filled from x
        // 500.
        if (client.right > width + 2) {
            const RECT strip{width, 0, client.right, client.bottom};
            FillRect(dc, &strip, grey);
        }
        if (client.bottom > height + 2) {
            const RECT strip{0, height, client.right, client.bottom};
            FillRect(dc, &strip, grey);
        }
        DeleteObject(grey);
        SetBkMode(dc, TRANSPARENT);
        NSMPaintWindow(root, dc);
        if (part.zoomMode == 2)
            part.zoomMode = 1;
    }
    if (entry->afterPaint)
        entry->afterPaint(entry);
    EndPaint(window, &paint);
}

// The program's own double clicks, from the time of the last press.
UINT MakeDoubleClick(UINT message)
{
    // The classes are registered without CS_DBLCLKS, so Windows reports plain presses and the
    // pairs are formed here. With a double-click time of 500 ms, left presses at 1000, 1300 and
    // 1500 come out as press, double click, press: a pair resets the stored time to 0, so the
    // third press starts anew.
    MixerState& state = GetMixerState();
    uint32_t* last = message == WM_LBUTTONDOWN   ? &state.lastLeftClick
                     : message == WM_RBUTTONDOWN ? &state.lastRightClick
                                                 : nullptr;
    if (!last)
        return message;
    const uint32_t now = GetUserClockTime();
    // A clock reading below the stored time fails the test, so after the counter wraps the press
    // counts as a single one.
    if (*last && now >= *last && now - *last <= GetDoubleClickTime()) {
        *last = 0;
        return message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    }
    *last = now;
    return message;
}

void Mouse(HWND window, MixerWindowEntry* entry, NSMControl* root, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A move leaves the repeat running, so a held control keeps repeating while the pointer shifts
    // a little; RepeatTick ends it once another control is hovered. Other messages end the old
    // repeat before a new one can start.
    if (message != WM_MOUSEMOVE)
        KillRepeat(window);
    message = MakeDoubleClick(message);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    NSMMouseMessage(root, x, y, message, static_cast<UINT>(wParam));
    UpdateToolTip(window, entry, root, message);
    // NSMMouseMessage has to run first: the request and the hovered control read here are the ones
    // it leaves behind.
    const UINT request = NSMRepeatRequest();
    NSMControl* hover = root->root.hover;
    if (!request || !hover)
        return;
    MixerRepeatState& repeat = GetMixerState().repeat;
    UINT delay = entry->firstRepeatDelay;
    if (request == kRepeatStepDown && NSMAsFader(hover) && (root->root.viewBits & kViewBoxDrag))
        delay = kStepDelayInBox;
    repeat.control = hover;
    // The request doubles as the timer id, so WM_TIMER brings it back as the message RepeatTick
    // has to send.
    repeat.timer = SetTimer(window, request, delay, nullptr);
    repeat.count = 0;
    repeat.pendingRequest = request;
    const Scale scale = ScaleOf(root);
    // Kept in layout units: at zoom 1.5 a press at x 300 is stored as 200. RepeatTick turns it
    // back into 300, or into 400 if the zoom has become 2 meanwhile.
    repeat.pointer = POINT{static_cast<LONG>(x / scale.x), static_cast<LONG>(y / scale.y)};
    NSMRepeatRequest() = 0;
}

void RepeatTick(HWND window, MixerWindowEntry* entry, NSMControl* root, UINT_PTR id)
{
    MixerRepeatState& repeat = GetMixerState().repeat;
    // Once the pointer has left the control the state is cleared, so coming back to it does not
    // resume this repeat.
    if (!repeat.control || repeat.control != root->root.hover) {
        KillRepeat(window);
        return;
    }
    // With box dragging on, a fader that already changed during the press gets a single tick. The
    // answer is taken before NSMMouseMessage runs and holds for the whole tick.
    const bool oneShot = id == kRepeatStepDown && NSMAsFader(repeat.control) && (root->root.viewBits & kViewBoxDrag) &&
                         (repeat.control->state & kStateChangedInPress);
    // The first tick ends the longer opening delay and sets the steady interval: with the default
    // timing a held button repeats after 400 ms and then every 100 ms. A repeatInterval of 0 gives
    // a button one tick only. The raised count keeps later ticks from restarting the timer.
    if (repeat.count == 0) {
        KillTimer(window, id);
        repeat.timer = 0;
        if (id == kRepeatButton && entry->repeatInterval)
            repeat.timer = SetTimer(window, id, entry->repeatInterval, nullptr);
        else if (id != kRepeatButton && !oneShot)
            repeat.timer = SetTimer(window, id, kStepRepeatInterval, nullptr);
    }
    ++repeat.count;
    // The stored position is in layout units; the window converts pixels.
    const Scale scale = ScaleOf(root);
    NSMMouseMessage(root, static_cast<int>(repeat.pointer.x * scale.x), static_cast<int>(repeat.pointer.y * scale.y),
                    static_cast<UINT>(id), 0);
    if (oneShot)
        KillRepeat(window);
}

void Wheel(HWND window, NSMControl* root, WPARAM wParam)
{
    // The wheel acts on the current control, not on the hovered one, and does nothing when there
    // is none.
    NSMControl* current = root->root.current;
    if (!current)
        return;
    uint32_t flags = 0x20113;
    if (GET_WHEEL_DELTA_WPARAM(wParam) < 0)
        flags += kNotifyStepUp; // towards the user: 0x20213 steps down
    // Shift is tested first, so it wins when both keys are held.
    if (GetKeyState(VK_SHIFT) & 0x8000)
        flags += kNotifyFine;
    else if (GetKeyState(VK_CONTROL) & 0x8000)
        flags += kNotifyCoarse;
    if (root->root.viewBits & kViewBoxDrag)
        flags += kNotifyDisplayStep;
    NSMSetValue(current, -1.0, flags);
    if (IZQMenuToolTip* tip = ShownToolTip())
        ShowValueTip(window, root, current, tip);
}

void CaptureLost(NSMControl* root)
{
    NSMWindowPart& part = root->root;
    NSMControl* captured = part.captured;
    if (!captured)
        return;
    NSMControl* taken = captured;
    // When the root holds the capture, the control to redraw is the hovered one, which may be
    // null.
    if (captured == root) {
        taken = part.hover;
    } else {
        // A button down only while held comes up (redrawn below): no
        // release will reach it.
        if (NSMControl* held = NSMAsButton(captured); held && (held->button.behaviour & kButtonMomentary))
            held->stateValue = 0;
        // The drag flags go with the capture.
        captured->state &= ~(kStateCaptured | 0x10000);
    }
    if (taken) {
        // The flag has to go before the redraw, or the control would be redrawn while still marked
        // as hovered.
        taken->state &= ~kStateHovered;
        NSMRedrawControl(taken);
    }
    part.captured = nullptr;
}

void KeepOnScreen(HWND window, WPARAM wParam, LPARAM lParam)
{
    RECT rect;
    GetWindowRect(window, &rect);
    // DefWindowProc turns WM_WINDOWPOSCHANGED into WM_MOVE and WM_SIZE; without it the new
    // position would not be stored and the size callback not called. A window too far out is moved
    // instead, and SetWindowPos sends this message again, so the new rectangle is tested in its
    // turn.
    if (IsMixerRectVisible(rect)) {
        DefWindowProc(window, WM_WINDOWPOSCHANGED, wParam, lParam);
        return;
    }
    const RECT moved = KeepMixerRectOnScreen(rect);
    SetWindowPos(window, nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Key(HWND window, MixerWindowEntry* entry, NSMControl* root, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CHAR shares the keyDown callback with WM_KEYDOWN, so a callback must look at the message.
    // MixerKeyDown returns 0 for WM_CHAR, which then gets the default handling.
    MixerKeyCallback callback = message == WM_KEYUP ? entry->keyUp : entry->keyDown;
    if (callback && callback(entry, message, wParam))
        return 0;
    if (message == WM_CHAR)
        return DefWindowProc(window, message, wParam, lParam);
    // A window with a caption passes unused keys to the main window. They are posted, so they are
    // handled after this call has returned.
    if (root->root.windowStyle & kWindowCaption) {
        if (HWND main = MainWindow())
            PostMessage(main, message, wParam, lParam);
        return 0;
    }
    return 1;
}

LRESULT Command(MixerWindowEntry* entry, NSMControl* root, WPARAM wParam, LPARAM lParam)
{
    // lParam holds the sending window, or null for a menu or an accelerator. Notifications from
    // the edited control's own dialog stop here and do not reach controlCommand.
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (from && root->root.edited && from == root->root.edited->childDialog.dialog)
        return 0;
    if (!from) {
        // The callback gets the low word, which is the command id; the main window gets the full
        // wParam when there is no callback or it returns 0.
        if (!entry->menuCommand || !entry->menuCommand(entry, LOWORD(wParam)))
            if (HWND main = MainWindow())
                PostMessage(main, WM_COMMAND, wParam, lParam);
        return 0;
    }
    if (entry->controlCommand)
        entry->controlCommand(entry, wParam, lParam);
    return 0;
}

} // namespace

bool RegisterMixerWindowClass(bool zoom)
{
    WNDCLASS windowClass{};
    // The zoom class is redrawn in full whenever its size changes. RegisterClass fails for a name
    // already registered, so a second call for the same class returns false.
    windowClass.style = zoom ? CS_VREDRAW | CS_HREDRAW : 0;
    windowClass.lpfnWndProc = MixerWindowProc;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = zoom ? kMixerZoomWindowClass : kMixerWindowClass;
    return RegisterClass(&windowClass) != 0;
}

HWND CreateMixerWindow(NSMControl* root, bool zoom, bool noSystemMenu, const char* title, HWND parent)
{
    // For a window without WS_CHILD the parent acts as its owner, which keeps it above the main
    // window.
    if (!parent)
        parent = MainWindow();
    const uint32_t flags = root->root.windowStyle;
    DWORD style = 0;
    DWORD exStyle = 0;
    // A child gets the same style whatever zoom and noSystemMenu say, and noSystemMenu matters
    // only with a caption. None of the styles has WS_VISIBLE, so the window still has to be shown
    // after creation.
    if (flags & kWindowChild) {
        style = WS_CHILD;
    } else if (!(flags & kWindowCaption)) {
        style = zoom ? WS_POPUP | WS_BORDER | WS_THICKFRAME : WS_POPUP;
    } else {
        style = zoom ? WS_CAPTION | WS_THICKFRAME : WS_CAPTION;
        if (!noSystemMenu)
            style |= WS_SYSMENU;
        exStyle = WS_EX_TOOLWINDOW;
    }
    const NSMWindowPart& part = root->root;
    HWND window = CreateWindowEx(exStyle, zoom ? kMixerZoomWindowClass : kMixerWindowClass, title, style,
                                 part.position.x, part.position.y, static_cast<int>(root->width * part.zoomX),
                                 static_cast<int>(root->height * part.zoomY), parent, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    root->root.window = window;
    // The entry learns its window only now, so messages sent during CreateWindowEx find no entry
    // and get the default handling. The root test keeps an entry with the same key but another
    // tree from taking this window.
    if (MixerWindowEntry* entry = FindMixerWindowEntryByKey(part.windowKey); entry && entry->root == root)
        entry->window = window;
    return window;
}

void BringMixerWindowsToTop()
{
    if (HWND window = GetMixerState().window)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

int MixerKeyDown(MixerWindowEntry*, UINT message, WPARAM key)
{
    if (message != WM_KEYDOWN)
        return 0;
    // A result of 1 makes Key stop, so the main window does not get the same press as well.
    if (key == VK_SPACE) {
        ProjektInfo* project = GetMixerProject();
        if (GetAudioEngineServices().IsPlaying())
            GetTransportServices().TransportStop(project);
        else
            GetTransportServices().TransportPlay(project);
        return 1;
    }
    return key == VK_F1 ? 1 : 0;
}

int ShowMixerInfoText(HWND textWindow, const NSMControl* root, int infoOnly)
{
    const int32_t key = root->root.windowKey;
    MixerWindowEntry* entry = FindMixerWindowEntryByKey(key);
    return entry && entry->infoText ? entry->infoText(textWindow, key, infoOnly) : 0;
}

bool GetHoveredControlTip(MixerWindowEntry* entry, RECT* rect, int* stringId)
{
    const NSMControl* hover = entry->root ? entry->root->root.hover : nullptr;
    if (!hover || hover->type == kControlMeter || hover->type == kControlDragBar)
        return false;
    // The search starts at the second row and ends at id 0, so the first row is never matched. On
    // false, rect and stringId stay as the caller set them. The rectangle is in layout units,
    // which ScreenRect converts.
    for (const MixerControlTable* row = entry->masterTable + 1; row->id != 0; ++row)
        if (row->id == hover->id) {
            *rect = RECT{hover->left, hover->top, hover->right, hover->bottom};
            *stringId = row->tooltipStringId;
            return true;
        }
    return false;
}

namespace {

void FillClientBlack(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    if (HDC dc = GetDC(window)) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window, dc);
    }
}

} // namespace

LRESULT CALLBACK MixerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    NestingDepth depth;
    MixerWindowEntry* entry = FindMixerWindowEntry(window);
    NSMControl* root = entry ? FindMixerRootOfWindow(window) : nullptr;
    // While the root is being deleted no helper or callback may work on its tree, so even
    // WM_DESTROY gets only the default handling.
    if (!root || (root->root.windowStyle & kRootBeingDeleted))
        return DefWindowProc(window, message, wParam, lParam);
    root->root.window = window;
    switch (message) {
    case WM_CREATE:
    case kPaletteIsChanging:
        if (wParam)
            FillClientBlack(window);
        return 0;
    case WM_DESTROY:
        // No line after the callback reads entry or root again. KillRepeat needs a valid window
        // handle, which it still has during WM_DESTROY.
        if (entry->destroy)
            entry->destroy(entry);
        KillRepeat(window);
        if (HWND main = MainWindow())
            SetActiveWindow(main);
        return 1;
    case WM_MOVE:
        if (root->root.windowKey == kMixerConsoleKey)
            if (ProjektInfo* shown = GetMixerProject())
                StoreMixerPlacement(shown, 0);
        // GET_X_LPARAM keeps the sign: on a monitor left of the primary one -100 stays -100, where
        // LOWORD would give 65436.
        root->root.position = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return 0;
    case WM_SIZE:
        if (entry->size)
            entry->size(entry, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ENTERSIZEMOVE: GetMixerState().sizeMoveInProgress = true; return 0;
    // The flag is cleared before the size callback runs, so a callback that reads it sees the drag
    // as over.
    case WM_EXITSIZEMOVE: {
        // The size the drag ended at is fitted now.
        GetMixerState().sizeMoveInProgress = false;
        RECT client{};
        if (entry->size && GetClientRect(window, &client))
            entry->size(entry, client.right, client.bottom);
        return 0;
    }
    case WM_ACTIVATE: root->root.fullRepaint = 1; return 0;
    case WM_ERASEBKGND: root->root.fullRepaint = 1; return DefWindowProc(window, message, wParam, lParam);
    case WM_PAINT: Paint(window, entry, root); return 0;
    case WM_SETCURSOR:
        if (!root->root.crosshair)
            return DefWindowProc(window, message, wParam, lParam);
        SetCursor(root->root.crosshair);
        return 0;
    case WM_GETMINMAXINFO: return 0;
    case WM_WINDOWPOSCHANGED: KeepOnScreen(window, wParam, lParam); return 0;
    case WM_HELP: GetShellServices().ShowHelpTopic(kMixerHelpTopic); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: return Key(window, entry, root, message, wParam, lParam);
    case WM_COMMAND: return Command(entry, root, wParam, lParam);
    case WM_TIMER:
        if (IsRepeatTimer(wParam))
            RepeatTick(window, entry, root, wParam);
        else if (entry->timer)
            entry->timer(entry, wParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: Mouse(window, entry, root, message, wParam, lParam); return 0;
    // The release of the right button only ends a repeat; it is not passed on to the controls.
    case WM_RBUTTONUP: KillRepeat(window); return 0;
    case WM_MOUSEWHEEL: Wheel(window, root, wParam); return 0;
    case WM_CAPTURECHANGED: CaptureLost(root); return 0;
    case kPaletteChanged: return 1;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
