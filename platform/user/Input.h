// Focus, activation, capture, keyboard state, hit testing and the input
// path: mouse and keyboard events enter the layer here (from the presenter or
// from tests) and become the Windows input messages.
#pragma once

#include "platform/user/UserTypes.h"

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_XBUTTON1 = 0x05;
constexpr UINT VK_XBUTTON2 = 0x06;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_1 = 0xBA;
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;
constexpr UINT VK_OEM_3 = 0xC0;
constexpr UINT VK_OEM_4 = 0xDB;
constexpr UINT VK_OEM_5 = 0xDC;
constexpr UINT VK_OEM_6 = 0xDD;
constexpr UINT VK_OEM_7 = 0xDE;
constexpr UINT VK_OEM_102 = 0xE2;

// ---- focus, activation, capture -----------------------------------------------------
HWND SetFocus(HWND hwnd); // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; returns the old
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd); // top-level windows: WM_NCACTIVATE, WM_ACTIVATE (WA_*), WM_ACTIVATEAPP
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd); // WM_CAPTURECHANGED to the old capture window
BOOL ReleaseCapture();
HWND GetCapture();

// ---- mouse tracking ----------------------------------------------------------------------
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF; // 400 ms
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
// TME_LEAVE: WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) once the
// pointer leaves the window (at once when it is not over it); TME_HOVER:
// WM_MOUSEHOVER once the pointer rests within a few pixels for the hover
// time (measured on the layer's clock, checked by a timer of the calling
// thread). Each request is good for one message.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);

// ---- keyboard state -------------------------------------------------------------------
// High bit (0x8000 as SHORT) = down; low bit = toggled (caps lock and the like).
SHORT GetKeyState(int vk);
// High bit = down now; low bit = pressed since the last GetAsyncKeyState
// of the key, so that a short press between two polls is not missed.
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state256);

// ---- hit testing --------------------------------------------------------------------------
// The deepest visible window under a screen point. Hidden windows, windows
// whose region excludes the point, WS_EX_TRANSPARENT layered windows,
// layered windows with nothing shown there (alpha 0 or the colour key), and
// windows of the calling thread that answer HTTRANSPARENT are passed over. A
// disabled child is not entered: its parent is the result.
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT clientPt);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y); // moves the pointer as the input path would (WM_MOUSEMOVE)
// Confines the pointer to a screen rectangle (right and bottom outside):
// every point of the input path, and the pointer at once, are moved into
// it. Null frees the pointer. GetClipCursor answers the screen when free.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
UINT GetDoubleClickTime();

// ---- cursors ---------------------------------------------------------------------------------
// Cursors are shapes named by their standard ids; the presenter shows them.
inline HCURSOR MakeCursorHandle(uintptr_t id) { return reinterpret_cast<HCURSOR>(id); }
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCE(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCE(32649);
// The standard shapes and the program's cursor resources (by id).
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// ---- the input path ------------------------------------------------------------------------------
// Mouse: a move to a screen point, a button change or a wheel turn. The
// target is the capture window, else the window under the point; it gets
// WM_NCHITTEST, WM_SETCURSOR, and then the client or non-client message with
// the Windows wParam/lParam layouts (client messages: MK_* state and client
// coordinates; non-client: the hit code and screen coordinates; wheel:
// screen coordinates, sent to the focus window). A button press first
// activates the window (WM_MOUSEACTIVATE). CS_DBLCLKS classes get
// WM_xBUTTONDBLCLK for a second press within the double-click time and
// distance. Messages are posted to the target's thread.
enum class MouseButton { Left, Right, Middle, X1, X2 };
void InjectMouseMove(int screenX, int screenY);
void InjectMouseButton(MouseButton button, bool down, int screenX, int screenY);
void InjectMouseWheel(int delta, bool horizontal, int screenX, int screenY);
// Keyboard: WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP with Alt or for F10) to the
// focus window, else the active window, with lParam = repeat count 1, scan
// code, extended bit, context (Alt) bit, previous state and transition bits.
void InjectKey(UINT vk, bool down, UINT scanCode = 0, bool extended = false);
// Text typed that no key maps to: WM_CHAR for each UTF-16 unit.
void InjectChar(UINT codeUnit);

// The key that types a character on the US layout the presenter maps its
// keys with: the virtual key in the low byte, 1 (Shift) in the high byte;
// -1 when no key types it.
SHORT VkKeyScan(char c);
