/*
 * Keeps a list of the program's notification icons and shows each as a small popup window of its
 * own along the bottom right of the virtual screen. Shell_NotifyIcon is the way in: it adds,
 * changes or removes a list entry and keeps the entry's window in step with it. The window
 * procedure goes the other way, looking its window up in that list to paint the picture or to post
 * a click to the owner. An icon is known by its owner window and id together, so two owners may
 * use the same id.
 */
#include "platform/user/NotifyIcon.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kNotifyIconClass = "TevNotifyIcon";
constexpr int kNotifyIconSize = 24, kNotifyIconGap = 4;

struct NotifyIconEntry {
    NOTIFYICONDATA data;
    HWND window;
};

// The icons in the order they were added, the first rightmost. UI thread.
std::vector<NotifyIconEntry>& NotifyIcons()
{
    static std::vector<NotifyIconEntry> icons;
    return icons;
}

// The answer points into the vector, so it holds only until the next icon is added or erased.
NotifyIconEntry* FindNotifyIcon(HWND owner, UINT id)
{
    for (NotifyIconEntry& entry : NotifyIcons())
        if (entry.data.hWnd == owner && entry.data.uID == id)
            return &entry;
    return nullptr;
}

void PlaceNotifyIcons()
{
    const int right = GetSystemMetrics(SM_CXVIRTUALSCREEN), bottom = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // On a 1920 by 1080 screen the first icon lands at x 1892, y 1052 and the second at x 1864:
    // each takes 24 pixels plus a gap of 4.
    int x = right - kNotifyIconGap;
    for (const NotifyIconEntry& entry : NotifyIcons()) {
        x -= kNotifyIconSize;
        SetWindowPos(entry.window, HWND_TOPMOST, x, bottom - kNotifyIconGap - kNotifyIconSize, kNotifyIconSize,
                     kNotifyIconSize, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        x -= kNotifyIconGap;
    }
}

// Copies just the fields whose flag is set, so a change of the tip leaves picture and callback
// alone.
void TakeNotifyIconData(NOTIFYICONDATA& kept, const NOTIFYICONDATA& given)
{
    if (given.uFlags & NIF_MESSAGE)
        kept.uCallbackMessage = given.uCallbackMessage;
    if (given.uFlags & NIF_ICON)
        kept.hIcon = given.hIcon;
    if (given.uFlags & NIF_TIP) {
        std::memcpy(kept.szTip, given.szTip, sizeof kept.szTip);
        // The caller's text may fill all 64 characters without an end, and the kept copy is later
        // read as a string.
        kept.szTip[sizeof kept.szTip - 1] = '\0';
    }
    // Flags add up over calls: once a callback message was given, later changes without
    // NIF_MESSAGE keep it working.
    kept.uFlags |= given.uFlags;
}

void PaintNotifyIcon(HWND window, HDC dc, const NotifyIconEntry* entry)
{
    RECT r{};
    GetClientRect(window, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (entry && entry->data.hIcon) {
        DrawIconEx(dc, 0, 0, entry->data.hIcon, r.right, r.bottom, 0, nullptr, DI_NORMAL);
        return;
    }
    // Without a picture of its own: a red dot, the sign of a running recording.
    HBRUSH red = CreateSolidBrush(RGB(220, 30, 30));
    HGDIOBJ old = SelectObject(dc, red);
    Ellipse(dc, 4, 4, r.right - 4, r.bottom - 4);
    // The brush has to leave the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(red);
}

LRESULT CALLBACK NotifyIconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stays null while the window is being created, before its entry is in the list, and while it
    // is destroyed, after the entry was erased. The cases below have to cope with that.
    const NotifyIconEntry* entry = nullptr;
    for (const NotifyIconEntry& e : NotifyIcons())
        if (e.window == hwnd)
            entry = &e;
    switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
        if (entry && (entry->data.uFlags & NIF_MESSAGE))
            PostMessage(entry->data.hWnd, entry->data.uCallbackMessage, entry->data.uID, LPARAM(message));
        return 0;
    // Painting fills the whole client area itself, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintNotifyIcon(hwnd, dc, entry);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool RegisterNotifyIconClass()
{
    // Runs once, at the first icon. A failed registration is remembered too, and every later
    // NIM_ADD then answers FALSE.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &NotifyIconProc;
        wc.lpszClassName = kNotifyIconClass;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

} // namespace

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data)
{
    if (!data || !data->hWnd)
        return FALSE;
    std::vector<NotifyIconEntry>& icons = NotifyIcons();
    NotifyIconEntry* entry = FindNotifyIcon(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD: {
        if (entry || !RegisterNotifyIconClass())
            return FALSE;
        HWND window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kNotifyIconClass, data->szTip,
                                     WS_POPUP, 0, 0, kNotifyIconSize, kNotifyIconSize, nullptr, nullptr, nullptr,
                                     nullptr);
        if (!window)
            return FALSE;
        NotifyIconEntry added{};
        added.data.hWnd = data->hWnd;
        added.data.uID = data->uID;
        TakeNotifyIconData(added.data, *data);
        added.window = window;
        icons.push_back(added);
        PlaceNotifyIcons();
        return TRUE;
    }
    case NIM_MODIFY:
        if (!entry)
            return FALSE;
        TakeNotifyIconData(entry->data, *data);
        // The window's text shows the tip.
        SetWindowText(entry->window, entry->data.szTip);
        InvalidateRect(entry->window, nullptr, FALSE);
        return TRUE;
    case NIM_DELETE: {
        if (!entry)
            return FALSE;
        // Read the handle before the erase: afterwards `entry` points at the next icon or past the
        // end.
        HWND window = entry->window;
        icons.erase(icons.begin() + (entry - icons.data()));
        DestroyWindow(window);
        // Closes the gap the removed icon left.
        PlaceNotifyIcons();
        return TRUE;
    }
    default: return FALSE;
    }
}

HWND FindNotifyIconWindow(HWND owner, UINT id)
{
    const NotifyIconEntry* entry = FindNotifyIcon(owner, id);
    return entry ? entry->window : nullptr;
}
