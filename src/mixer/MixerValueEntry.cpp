#include "mixer/MixerValueEntry.h"

#include "mixer/MixerState.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMValue.h"

#include "core/TextFormat.h"
#include "gui/controls/Edit.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr const char* kMixerEditClass = "MixerEdit";
constexpr int kEntryTextLength = 100;
// The change of a typed value: notify, pass on to the link group, release.
constexpr uint32_t kTypedValueFlags = 0x20013;
constexpr double kCaptionTyped = 1000.0;
// The root's font slot of typed text.
constexpr int kEntryFontSlot = 3;

WNDPROC g_editProc = nullptr;

// The spin edit of each root's open entry. One that ended may still be in
// its own window procedure (Enter and a lost focus end the entry from
// there), so it is deleted only when the next entry opens or ends.
std::map<const NSMControl*, std::unique_ptr<CZQ_Edit>> g_spins;
std::unique_ptr<CZQ_Edit> g_endedSpin;

// The spin edit takes over the entry window: the wheel and drags step the
// typed value, by the value field's step or whole units for a format
// without decimals.
void AttachSpin(const NSMControl* root, const NSMControl* control, HWND edit)
{
    auto spin = std::make_unique<CZQ_Edit>();
    if (!spin->SubclassWindow(edit))
        return;
    double step = control->fader.values.boxStep != 0.0 ? control->fader.values.boxStep : 0.1;
    if (std::strstr(control->valueFormat, ".0"))
        step = 1.0;
    const bool plain = control->valueFormat[0] == '-';
    spin->Configure(static_cast<float>(step), ZQE_NO_LIMIT, ZQE_NO_LIMIT, plain ? 0 : ZQE_FLOAT_EDIT, nullptr, 0);
    spin->SetFormatString(plain ? "%.3f" : control->valueFormat);
    g_spins[root] = std::move(spin);
}

void DetachSpin(const NSMControl* root)
{
    auto found = g_spins.find(root);
    if (found == g_spins.end())
        return;
    found->second->UnsubclassWindow();
    g_endedSpin = std::move(found->second);
    g_spins.erase(found);
}

bool IsTextControl(const NSMControl* control)
{
    return !IsFaderType(control->type) && (control->style & kStyleDoubleClickEntry);
}

// The root whose open entry is this window.
NSMControl* RootOfEntry(HWND window)
{
    MixerWindowEntry* entry = FindMixerWindowEntry(GetParent(window));
    NSMControl* root = entry ? entry->root : nullptr;
    return root && root->root.entryWindow == window ? root : nullptr;
}

} // namespace

bool RegisterMixerEditClass()
{
    WNDCLASS edit{};
    if (!GetClassInfo(nullptr, "EDIT", &edit))
        return false;
    g_editProc = edit.lpfnWndProc;
    edit.lpfnWndProc = MixerEditProc;
    edit.lpszClassName = kMixerEditClass;
    return RegisterClass(&edit) != 0;
}

LRESULT CALLBACK MixerEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    NSMControl* root = RootOfEntry(window);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            if (root && root->root.edited)
                EndValueEntry(root->root.edited, wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        if (!root)
            return 0;
        if (root->root.edited)
            EndValueEntry(root->root.edited, false);
        // The window is gone: the edit procedure has nothing left to do.
        return 0;
    case WM_COMMAND:
        if (!root)
            return 0;
        break;
    case WM_CHAR:
        if (!root && wParam != VK_RETURN && wParam != VK_TAB)
            return 0;
        break;
    default: break;
    }
    return g_editProc ? CallWindowProc(g_editProc, window, message, wParam, lParam) : 0;
}

void BeginValueEntry(NSMControl* control)
{
    NSMControl* root = control ? control->window : nullptr;
    if (!root || !root->root.window)
        return;
    if (root->root.edited)
        EndValueEntry(root->root.edited, false);
    g_endedSpin.reset();
    const bool value = IsFaderType(control->type);
    if (!value && !IsTextControl(control))
        return;
    char text[kEntryTextLength + 1] = {};
    RECT box{control->left, control->top, control->right, control->bottom};
    if (value) {
        const NSMFaderValues& values = control->fader.values;
        if (values.toDisplay && values.fromDisplay) {
            // A control that keeps its value in display units shows that
            // value, not the one the conversion would round to.
            double shown = values.displayValueCallback ? values.displayValue
                                                       : values.toDisplay(control, static_cast<float>(values.value), 0);
            if (std::fabs(shown) < 0.05)
                shown = 0.0; // no "-0.0" for a value a hair below zero
            std::snprintf(text, sizeof text, "%.1f", shown);
        } else
            std::snprintf(text, sizeof text, "%.3f", values.value);
        if (values.boxWidth > 0 && values.boxHeight > 0)
            box = RECT{control->left + values.boxX, control->top + values.boxY,
                       control->left + values.boxX + values.boxWidth, control->top + values.boxY + values.boxHeight};
    } else {
        std::snprintf(text, sizeof text, "%s", control->text);
    }
    const double zoomX = root->root.zoomX > 0 ? root->root.zoomX : 1.0;
    const double zoomY = root->root.zoomY > 0 ? root->root.zoomY : 1.0;
    const int x = static_cast<int>(box.left * zoomX);
    const int y = static_cast<int>(box.top * zoomY);
    const int width = static_cast<int>((box.right - box.left) * zoomX) + 15;
    const int height = static_cast<int>((box.bottom - box.top) * zoomY) + 2;
    if (control->onPreEntry)
        control->onPreEntry(control, text, sizeof text);
    HWND edit = CreateWindowEx(WS_EX_TRANSPARENT, kMixerEditClass, text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, x, y,
                               width, height, root->root.window, nullptr, nullptr, nullptr);
    if (!edit)
        return;
    if (value && (control->style & kStyleSpinEntry))
        AttachSpin(root, control, edit);
    root->root.edited = control;
    root->root.entryWindow = edit;
    const int slot = control->entryFont >= 0 ? control->entryFont : root->root.fontSlots[kEntryFontSlot];
    if (slot >= 0 && slot < kMixerFontSlots)
        if (HFONT font = GetMixerState().fonts[slot])
            PostMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessage(edit, EM_SETSEL, 0, -1);
    SetActiveWindow(edit);
    SetFocus(edit);
    if (control->onPreEntry)
        control->onPreEntry(control, nullptr, 0);
}

void ReleaseEndedValueEntry() { g_endedSpin.reset(); }

void EndValueEntry(NSMControl* control, bool accept)
{
    NSMControl* root = control ? control->window : nullptr;
    if (!root || root->root.edited != control || !root->root.entryWindow)
        return;
    HWND edit = root->root.entryWindow;
    // Forgotten first: destroying the window moves the focus, which would
    // end this entry a second time.
    root->root.edited = nullptr;
    root->root.entryWindow = nullptr;
    char text[kEntryTextLength + 1] = {};
    bool stored = false;
    if (accept) {
        GetWindowText(edit, text, sizeof text);
        if (IsFaderType(control->type) && !control->onTextEntry) {
            char* end = nullptr;
            double typed = std::strtod(text, &end);
            if (end != text) {
                const NSMFaderValues& values = control->fader.values;
                if (values.fromDisplay)
                    typed = values.fromDisplay(control, static_cast<float>(typed), 1);
                if (typed >= 0.0 && typed <= 1.0)
                    NSMSetValue(control, typed, kTypedValueFlags);
            }
        } else if (IsFaderType(control->type)) {
            StrCopySafe(control->fader.values.valueText, text, sizeof control->fader.values.valueText);
            stored = true;
        } else if (!control->onTextEntry) {
            std::snprintf(control->text, sizeof control->text, "%s", text);
            if (control->onValue)
                control->onValue(control, NSMControlOwner(control), control->track, control->subIndex,
                                 static_cast<float>(kCaptionTyped));
        }
    }
    DetachSpin(root);
    RECT rect{};
    GetWindowRect(edit, &rect);
    MapWindowPoints(nullptr, root->root.window, reinterpret_cast<POINT*>(&rect), 2);
    DestroyWindow(edit);
    if (stored && control->onTextEntry)
        control->onTextEntry(control, text);
    root->root.fullRepaint = 1;
    InvalidateRect(root->root.window, &rect, FALSE);
}
