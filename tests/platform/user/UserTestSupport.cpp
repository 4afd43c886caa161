/*
 * Records what the windows of two test classes receive and lets a handler given per window answer
 * first. MakeWindow passes the handler as the creation parameter, TestProc keeps it in the
 * window's user data from WM_NCCREATE on, and DefWindowProc gets what the handler leaves. The one
 * log is shared by these windows and guarded by a mutex, so a test clears it just before the part
 * it checks. Two further helpers paint a client area and write a screen image to a file.
 */
#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/CommonControls.h"

#include <cstdio>

namespace tev::test {

void MessageLog::Add(const LoggedMessage& m)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(m);
}

void MessageLog::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

// Returns a copy taken under the lock, so callers can loop over it while new messages are added.
std::vector<LoggedMessage> MessageLog::All()
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<UINT> MessageLog::Messages(HWND hwnd, const std::vector<UINT>& only)
{
    std::lock_guard lock(m_mutex);
    std::vector<UINT> out;
    for (const auto& e : m_entries) {
        if (hwnd && e.hwnd != hwnd)
            continue;
        if (!only.empty() && std::find(only.begin(), only.end(), e.msg) == only.end())
            continue;
        out.push_back(e.msg);
    }
    return out;
}

// Unlike in Messages, a null `hwnd` is no wildcard here.
int MessageLog::Count(HWND hwnd, UINT msg)
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& e : m_entries)
        n += (e.hwnd == hwnd && e.msg == msg) ? 1 : 0;
    return n;
}

MessageLog& Log()
{
    static MessageLog log;
    return log;
}

namespace {

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Logged before the handler runs, so messages it answers or refuses are in the log too.
    Log().Add({hwnd, msg, wParam, lParam, msg == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam)->code : 0});
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no handler yet and go
    // to DefWindowProc.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (handler && *handler)
        if (auto r = (*handler)(hwnd, msg, wParam, lParam))
            return *r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

const char* TestClass(bool doubleClicks)
{
    static std::once_flag once;
    // A second registration under the same name would fail.
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = TestProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TevTest";
        wc.cbWndExtra = 16;
        RegisterClass(&wc);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "TevTestDbl";
        RegisterClass(&wc);
    });
    return doubleClicks ? "TevTestDbl" : "TevTest";
}

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent, int id, Handler* handler, DWORD exStyle,
                bool doubleClicks)
{
    return CreateWindowEx(exStyle, TestClass(doubleClicks), "test", style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, handler);
}

WindowGuard::~WindowGuard()
{
    // The check skips windows already gone, by the test itself or along with a parent earlier in
    // the list.
    for (HWND h : m_windows)
        if (IsWindow(h))
            DestroyWindow(h);
}

void FillClient(HWND hwnd, COLORREF color)
{
    HDC dc = GetDC(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

void SaveBitmap(const ScreenImage& s, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return;
    // 14 bytes of file header, 40 of info header, then 4 per pixel: a 2 x 2 image takes 54 + 16 =
    // 70. Rows of 32-bit pixels need no padding.
    uint32_t size = 54 + static_cast<uint32_t>(s.width * s.height * 4);
    uint8_t header[54] = {'B', 'M'};
    auto put = [&](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(s.width), 4);
    put(22, static_cast<uint32_t>(-s.height), 4); // top-down
    put(26, 1, 2);
    put(28, 32, 2);
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(s.pixels.data(), 4, s.pixels.size(), f);
    std::fclose(f);
}

} // namespace tev::test
