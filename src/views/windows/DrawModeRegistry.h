// The process-wide registry of the draw-mode windows: one arranger, one
// storyboard and one multi-line storyboard window, made by class id at the
// first view's initial update and shared by every project view. The view
// that is activated takes them as its children; the others keep their
// reference but no window.
#pragma once

#include "views/DrawModeInterfaces.h"

#include <cstdint>
#include <functional>

// The registry key of a draw mode: both arranger modes (0 and 2) share the
// arranger window's key 0; every other mode is its own key.
int32_t DrawModeKey(int32_t drawMode);

// E_POINTER without out; E_OUTOFMEMORY when no class matches the id or its
// maker fails; else the window's IDrawModeWindow with one reference.
HRESULT CreateDrawModeWindow(REFCLSID clsid, IDrawModeWindow** out);

// The window under a key, without a reference; null when none.
IDrawModeWindow* FindRegisteredWindow(int32_t key);
// Creates the windows of the three classes whose keys have none yet; the
// registry holds one reference per entry.
void RegisterMissingDrawModeWindows();
// Calls visit for every entry in key order.
void ForEachRegisteredWindow(const std::function<void(int32_t key, IDrawModeWindow* window)>& visit);
// Releases the reference of one view: a window that the release destroyed
// leaves the registry.
void ReleaseRegisteredWindow(int32_t key);
int32_t RegisteredWindowCount();
