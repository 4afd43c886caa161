// Internals shared by the window layer's sources: the window table, classes,
// per-thread queues and timers. One recursive lock guards all of it; window
// procedures are never called while it is held.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tev::user {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra; // cbClsExtra bytes
    int windowCount = 0;
    bool system = false;  // the desktop's and the message root's: no windows of them can be made
    bool builtin = false; // the standard controls: cannot be unregistered
};

struct ThreadQueue;

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HICON icons[2] = {};      // small, big (WM_SETICON)
    Window* parent = nullptr; // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<Window*> children; // front = top of the z-order
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    RECT rect{};   // window rectangle in parent client coordinates
    RECT client{}; // client rectangle in parent client coordinates
    RECT normal{}; // rectangle to restore from minimized or maximized
    DWORD threadId = 0;
    bool destroying = false;
    bool messageOnly = false;

    // Painting.
    HRGN update = nullptr; // client coordinates, null = nothing to paint
    bool erase = false;
    bool frame = false;                     // the non-client area is to be painted
    std::optional<FrameColors> frameColors; // else the system colours
    bool internalPaint = false;
    HRGN region = nullptr; // window region, window coordinates, owned

    // Top-level windows: the backing store, the size of the window rectangle,
    // and the store of the size before, whose memory the next one reuses.
    HBITMAP backing = nullptr;
    HBITMAP resizedBacking = nullptr;

    // Layered windows.
    bool layeredShown = false;
    DWORD lwaFlags = 0;
    BYTE lwaAlpha = 255;
    COLORREF lwaKey = 0;
    bool ulw = false; // content comes from UpdateLayeredWindow
    std::vector<uint32_t> ulwPixels;
    int ulwWidth = 0;
    int ulwHeight = 0;
    BYTE ulwAlpha = 255;
    bool ulwPerPixel = false;
    DWORD ulwFlags = 0;
    COLORREF ulwKey = 0;
    DWORD contentCount = 0; // raised when layered content changes

    // Data of the window's users.
    std::map<std::string, HANDLE> props; // lower-case names, "#n" for atoms
    struct Scroll {
        int min = 0;
        int max = 100;
        UINT page = 0;
        int pos = 0;
        int trackPos = 0;
        UINT disabledArrows = 0; // ESB_DISABLE_* bits
    } scroll[3];                 // SB_HORZ, SB_VERT, SB_CTL

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool notify = false; // nobody waits for it
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::condition_variable_any cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    DWORD lastTime = 0;
    POINT lastPos{};
    int receivingSent = 0;
    MessageWaitHook hook;
    bool alive = true;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    DWORD threadId = 0;
    UINT elapse = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
};

struct Slot {
    std::unique_ptr<Window> window;
    uint32_t generation = 0;
    bool retired = false;
};

struct State {
    std::recursive_mutex mutex;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::map<std::string, std::shared_ptr<WindowClass>> classes; // lower-case names
    ATOM nextAtom = 0xC000;
    Window* desktop = nullptr;
    Window* messageRoot = nullptr;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x7FF0;
    std::map<std::string, UINT> registeredMessages; // lower-case names
    std::map<UINT, std::string> registeredNames;    // as first registered

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    BYTE keys[256] = {}; // now (GetAsyncKeyState)
    // Pressed since the last GetAsyncKeyState of the key: a press and its
    // release that both came between two queries still count.
    bool pressedSinceQuery[256] = {};
    BYTE syncKeys[256] = {}; // as of the input messages retrieved so far (GetKeyState)
    POINT cursorPos{};
    bool cursorClipped = false; // ClipCursor: the pointer stays within cursorClip
    RECT cursorClip{};
    HCURSOR cursor = nullptr;
    // Double clicks.
    HWND lastClickWindow = nullptr;
    UINT lastClickMessage = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPos{};
    HWND lastMouseWindow = nullptr;
    // TrackMouseEvent.
    HWND trackWindow = nullptr;
    DWORD trackFlags = 0;
    DWORD hoverTime = 400;
    DWORD hoverStart = 0;
    POINT hoverPoint{};
    UINT_PTR hoverTimer = 0;

    int screenWidth = 1280;
    int screenHeight = 800;
    std::vector<DisplayMonitor> monitors; // empty: one monitor over the whole screen
    COLORREF desktopColor = 0x00A56E3A;   // RGB(58, 110, 165)
    DWORD screenChanges = 1;              // raised by every change of the window arrangement
    std::map<HDC, HWND> dcs;              // DCs handed out by GetDC/BeginPaint
    HWND lockedUpdate = nullptr;          // LockWindowUpdate
};

using Lock = std::unique_lock<std::recursive_mutex>;

State& S();
// A table of the resources, shared by every LoadAccelerators of the run:
// DestroyAcceleratorTable leaves it.
HACCEL CreateLoadedAcceleratorTable(const ACCEL* entries, int count);
Window* Find(HWND hwnd);          // null for stale, special or unknown handles (lock held)
Window* FindOrDesktop(HWND hwnd); // null hwnd = the desktop
Window* FindOrError(HWND hwnd);   // Find, setting ERROR_INVALID_WINDOW_HANDLE when there is none
std::string Lower(const std::string& s);
std::shared_ptr<ThreadQueue> QueueFor(DWORD threadId, bool create); // lock held
std::shared_ptr<ThreadQueue> CurrentQueue();                        // of the calling thread, made on first use
void WakeQueue(ThreadQueue& q);                                     // lock held
// Windows of a thread that has ended go without messages, as nobody is left
// to handle them (lock held).
void FreeThreadWindows(DWORD threadId);
void NotifyScreenChanged(); // lock held

// Geometry helpers (lock held).
POINT ClientOrigin(const Window* w); // of the client area, in screen coordinates
RECT ScreenWindowRect(const Window* w);
RECT ScreenClientRect(const Window* w);
Window* TopLevelOf(Window* w); // the ancestor directly below the desktop (or the message root)
bool Visible(const Window* w); // it and its ancestors have WS_VISIBLE
void NonClientInsets(DWORD style, DWORD exStyle, bool menu, RECT* insets);

// Calls the window procedure on the calling thread (no lock held).
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Painting helpers.
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children); // lock held
// All of a window and every window inside it, clipped children too: what it
// shows after a move or a change of stacking (lock held).
void InvalidateWindowTree(Window* w);
// The same but for `kept` (client coordinates), where the window's pixels
// still stand (lock held).
void InvalidateWindowTreeOutside(Window* w, const RECT& kept);
void ReleaseWindowPaintState(Window* w);                     // lock held
void DropBackingStores(Window* w);                           // lock held
void EnsureBacking(Window* top);                             // lock held
HRGN VisibleRegion(Window* w, bool clientOnly);              // backing-store coordinates (lock held)
void KillWindowTimers(HWND hwnd);                            // lock held
bool NextPaintWindow(DWORD threadId, HWND filter, MSG* out); // lock held
bool NextTimerMessage(DWORD threadId, HWND filter, UINT min, UINT max, bool remove, MSG* out); // lock held
DWORD MsUntilNextTimer(DWORD threadId); // INFINITE when none or with the manual clock (lock held)
bool ManualClock();
bool MatchesFilter(HWND msgHwnd, HWND filter);                // lock held
void ForgetInputWindow(HWND hwnd);                            // lock held: focus, capture, active
void NoteRetrievedInput(const MSG& msg);                      // lock held: moves the GetKeyState view on
void OnWindowDestroyedInput(HWND hwnd);                       // no lock: moves activation and focus elsewhere
HWND NextActiveCandidate(State& s, HWND gone);                // lock held
void SizeMoveClamp(HWND hwnd, WINDOWPOS* wp);                 // no lock: WM_GETMINMAXINFO limits for a resize
void RunSizeMoveLoop(HWND hwnd, WPARAM command, POINT start); // no lock
// For the layer's own modal loops (no lock held): the next message, false
// at WM_QUIT (posted again for the loop outside) or on an error; and the
// dispatch of what the loop does not take itself, mouse messages dropped.
bool GetModalMessage(MSG* msg);
void DispatchUnlessMouse(MSG& msg);
// The calling thread's hooks of a kind (no lock held): the newest one's answer.
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
// CallProc for a sent message, between the WH_CALLWNDPROC and
// WH_CALLWNDPROCRET hooks of the calling thread (no lock held).
LRESULT CallProcHooked(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool HasHooks(int kind);
// The menu bar of a top-level window with a menu (no lock held): its place
// in screen coordinates (false when it has none), its painting in the
// window's frame, the item under a screen point (-1 for none), and its
// modal loop, entered by the mouse on an item, or by the keyboard with the
// first item lit (ch 0) or the item of a mnemonic.
bool MenuBarScreenRect(HWND hwnd, RECT* bar);
void PaintMenuBar(HWND hwnd, HDC windowDc, const RECT& bar);
int MenuBarItemAt(HWND hwnd, POINT screen);
void TrackMenuBar(HWND hwnd, int item, bool byMouse);
int MenuBarMnemonicItem(HWND hwnd, UINT ch);
// The scroll bars of WS_VSCROLL and WS_HSCROLL (no lock held): a bar's
// parts in screen coordinates (false when the window has none), their
// painting in the window's frame, and the loop that runs while one is held.
struct ScrollBarLayout;
bool NonClientScrollBar(HWND hwnd, int bar, ScrollBarLayout* layout);
void PaintNonClientScrollBars(HWND hwnd, HDC windowDc, POINT windowOrigin);
void TrackNonClientScrollBar(HWND hwnd, int bar, POINT press);
// The standard controls (lock held, at start-up).
void RegisterBuiltinClasses(State& s);
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace tev::user
