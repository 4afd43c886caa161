/*
 * Keeps the shared draw-mode windows in one map from key to raw pointer.
 * RegisterMissingDrawModeWindows fills it with windows made by class id, lookups hand out pointers
 * without adding a reference, and ReleaseRegisteredWindow gives references back. Callers must turn
 * a mode into its key with DrawModeKey first: mode 2 has to be looked up as 0.
 */
#include "views/windows/DrawModeRegistry.h"

#include "views/ViewModes.h"

#include "platform/com/ClassRegistry.h"

#include <map>

namespace {

std::map<int32_t, IDrawModeWindow*>& Registry()
{
    static std::map<int32_t, IDrawModeWindow*> registry;
    return registry;
}

} // namespace

int32_t DrawModeKey(int32_t drawMode) { return drawMode == 0 || drawMode == 2 ? 0 : drawMode; }

HRESULT CreateDrawModeWindow(REFCLSID clsid, IDrawModeWindow** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    void* made = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDrawModeWindow, &made)) || !made)
        return E_OUTOFMEMORY;
    *out = static_cast<IDrawModeWindow*>(made);
    return S_OK;
}

IDrawModeWindow* FindRegisteredWindow(int32_t key)
{
    const auto found = Registry().find(key);
    return found == Registry().end() ? nullptr : found->second;
}

void RegisterMissingDrawModeWindows()
{
    const struct {
        const CLSID& clsid;
        int32_t key;
    } classes[] = {{CLSID_CArrangerDrawModeWindow, 0},
                   {CLSID_CStoryBoardDrawModeWindow, FirstDrawModeWith(VM_WND_STORYBOARD)},
                   {CLSID_CMultiLineSBDrawModeWindow, FirstDrawModeWith(VM_WND_MLSTORYBOARD)}};
    for (const auto& entry : classes) {
        // Repeated calls fill only the gaps; a class that failed to create gets no entry and is
        // tried again next time.
        if (FindRegisteredWindow(entry.key))
            continue;
        IDrawModeWindow* window = nullptr;
        if (SUCCEEDED(CreateDrawModeWindow(entry.clsid, &window)))
            Registry()[entry.key] = window;
    }
}

void ForEachRegisteredWindow(const std::function<void(int32_t, IDrawModeWindow*)>& visit)
{
    // Copied first: a visit may release a window.
    const std::map<int32_t, IDrawModeWindow*> entries = Registry();
    for (const auto& [key, window] : entries)
        if (window)
            visit(key, window);
}

void ReleaseRegisteredWindow(int32_t key)
{
    IDrawModeWindow* window = FindRegisteredWindow(key);
    // At a count of 0 the window has deleted itself, so its entry must go or later lookups would
    // return a dangling pointer.
    if (window && window->Release() == 0)
        Registry().erase(key);
}

int32_t RegisteredWindowCount() { return static_cast<int32_t>(Registry().size()); }
