// Shared helpers of the window-layer tests: a window class whose procedure
// records every message and can be given per-window behaviour.
#pragma once

#include "platform/user/Clipboard.h"
#include "platform/user/Compositor.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Hooks.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tev::test {

// The desktop colour the screen tests set: no window of theirs has it.
constexpr COLORREF kDesktop = RGB(10, 20, 30);

struct LoggedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    UINT notifyCode = 0; // WM_NOTIFY: the header's code, read while it lived
};

// Behaviour of one test window: return a value to answer the message,
// nullopt to pass it to DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class MessageLog {
public:
    void Add(const LoggedMessage& m);
    void Clear();
    std::vector<LoggedMessage> All();
    // The message numbers received by `hwnd` (any window when null), keeping
    // only those in `only` when it is not empty.
    std::vector<UINT> Messages(HWND hwnd = nullptr, const std::vector<UINT>& only = {});
    int Count(HWND hwnd, UINT msg);

private:
    std::mutex m_mutex;
    std::vector<LoggedMessage> m_entries;
};

MessageLog& Log();

// Registered once per process: "TevTest" (no class style) and "TevTestDbl"
// (CS_DBLCLKS); both with a white background brush.
const char* TestClass(bool doubleClicks = false);

// Creates a window of the test class; `handler` (may be null) must outlive it.
HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0, Handler* handler = nullptr,
                DWORD exStyle = 0, bool doubleClicks = false);

// Destroys the windows given when it goes, so failing tests leave nothing.
class WindowGuard {
public:
    explicit WindowGuard(std::initializer_list<HWND> windows = {}) : m_windows(windows) {}
    ~WindowGuard();
    void Add(HWND hwnd) { m_windows.push_back(hwnd); }

private:
    std::vector<HWND> m_windows;
};

// Draws a solid colour over the whole client area through GetDC.
void FillClient(HWND hwnd, COLORREF color);

// Writes the screen as a 32-bit BMP for a person to look at.
void SaveBitmap(const ScreenImage& s, const char* path);

} // namespace tev::test
