/*
 * Keeps one list of window handles for the whole program and turns it, on request, into the CWnd
 * objects that carry the play position marker.
 */
#include "transport/controls/PlayPositionWindows.h"

#include <algorithm>

namespace {

std::vector<HWND>& Windows()
{
    static std::vector<HWND> windows;
    return windows;
}

} // namespace

void AddPlayPositionWindow(HWND window)
{
    std::vector<HWND>& windows = Windows();
    // A null or already listed handle changes nothing, so one removal undoes any number of
    // additions.
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}

void RemovePlayPositionWindow(HWND window) { std::erase(Windows(), window); }

std::vector<CWnd*> GetPlayPositionWindows()
{
    // A window destroyed without being taken out is dropped.
    std::erase_if(Windows(), [](HWND w) { return !::IsWindow(w); });
    // FromHandlePermanent makes no temporary wrapper, and the cast of a null pointer gives null,
    // so unmarked windows are passed over but stay listed.
    std::vector<CWnd*> marked;
    for (HWND w : Windows())
        if (CWnd* window = CWnd::FromHandlePermanent(w); dynamic_cast<IControlIsPlayPositionDependant*>(window))
            marked.push_back(window);
    return marked;
}
