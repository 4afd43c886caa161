/*
 * Shortens a path by measuring it in a device context and cutting folders out of its middle. The
 * buffer version wraps the window version, which supplies font and client width to
 * CompactPathText, where the work is done.
 */
#include "shell/CompactPath.h"

#include "core/PathNames.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <cstring>
#include <vector>

namespace {

int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

} // namespace

void CompactPathText(HDC dc, HFONT font, int width, std::string& path, int margin)
{
    if (!dc)
        return;
    if (!path.empty() && IsPathSeparator(path.back()))
        path.pop_back();
    HGDIOBJ previous = font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
    if (TextWidth(dc, path) + margin > width) {
        std::vector<size_t> separators;
        for (size_t i = 0; i < path.size(); ++i)
            if (IsPathSeparator(path[i]))
                separators.push_back(i);
        const size_t n = separators.size();
        const std::string whole = path;
        // Each round cuts i folders from the untouched original. For "C:\a\b\c\d.txt" the results
        // are "C:\a\...\c\d.txt", "C:\a\...\d.txt" and "C:\...\d.txt". If none fits, the last one
        // stays.
        for (size_t i = 1; i < n && (n - i) / 2 + i < n; ++i) {
            const size_t keep = separators[(n - i) / 2], resume = separators[(n - i) / 2 + i];
            path = whole.substr(0, keep + 1) + "..." + whole.substr(resume);
            if (TextWidth(dc, path) + margin <= width)
                break;
        }
    }
    if (previous)
        SelectObject(dc, previous);
}

void CompactPathToWindow(HWND window, std::string& path, int margin)
{
    if (!window)
        return;
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    auto font = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
    CompactPathText(dc, font, client.right - client.left, path, margin);
    ReleaseDC(window, dc);
}

void CompactPathToWindowStr(HWND window, char* path, int size, int margin)
{
    if (!path || size <= 0)
        return;
    std::string text = path;
    CompactPathToWindow(window, text, margin);
    // The dots can make a path longer, as when "a\b\c" becomes "a\...\c". A result that does not
    // fit with its end zero is dropped and the buffer stays unchanged.
    if (int(text.size()) < size)
        std::memcpy(path, text.c_str(), text.size() + 1);
}
