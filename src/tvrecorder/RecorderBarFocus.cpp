/*
 * Moves the keyboard focus to a control of a bar, trying candidate ids in order until one exists,
 * is visible and is enabled. FocusIfUsable makes that test and sets the focus, and the three
 * functions outside the namespace differ in which ids they hand it and in what order. Nothing is
 * stored here: the remembered and default ids come in as arguments.
 */
#include "tvrecorder/RecorderBarFocus.h"

#include "platform/user/Input.h"
#include "platform/user/Window.h"

namespace {

// Controls that stand for each other in the bar layouts, the preferred first.
constexpr int kBarControlPairs[][2] = {{6949, 6947}, {6958, 6948}};

bool FocusIfUsable(CWnd* bar, int id)
{
    if (!bar || !bar->GetSafeHwnd() || id < 1)
        return false;
    const HWND control = ::GetDlgItem(bar->GetSafeHwnd(), id);
    if (!control || !::IsWindowVisible(control) || !::IsWindowEnabled(control))
        return false;
    ::SetFocus(control);
    return true;
}

} // namespace

bool FocusBarControl(CWnd* bar, int id)
{
    if (id < 1)
        return false;
    // Either id of a pair leads to the same order: 6947 tries 6949 first and itself second.
    for (const auto& pair : kBarControlPairs)
        if (id == pair[0] || id == pair[1])
            return FocusIfUsable(bar, pair[0]) || FocusIfUsable(bar, pair[1]);
    return FocusIfUsable(bar, id);
}

bool FocusRememberedBarControl(CWnd* bar, int remembered, int flags)
{
    if ((flags & BAR_FOCUS_NO_FALLBACK) || remembered < 1)
        return false;
    return FocusIfUsable(bar, remembered);
}

bool FocusRecorderBarControl(CWnd* bar, int id, int remembered, int defaultId, int flags)
{
    const bool fallbacks = !(flags & BAR_FOCUS_NO_FALLBACK);
    if (flags & BAR_FOCUS_REMEMBERED_FIRST) {
        // Remembered and default ids skip the pair table, so a hidden one fails here without its
        // partner being tried.
        if (fallbacks && FocusIfUsable(bar, remembered))
            return true;
        if (FocusBarControl(bar, id))
            return true;
    } else {
        if (FocusBarControl(bar, id))
            return true;
        if (fallbacks && FocusIfUsable(bar, remembered))
            return true;
    }
    return fallbacks && FocusIfUsable(bar, defaultId);
}
