#include "platform/user/DialogNavigation.h"

#include "platform/user/ControlSupport.h"
#include "platform/user/Controls.h"
#include "platform/user/Edit.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

using tev::user::WindowStyle;

bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

// The dialog's controls in tab order, entering WS_EX_CONTROLPARENT children.
void TabOrder(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (Usable(c))
                TabOrder(c, out);
        } else {
            out.push_back(c);
        }
    }
}

// The direct child of `dialog` (or of a control parent) that holds `hwnd`.
HWND ControlOf(HWND dialog, HWND hwnd)
{
    while (hwnd && GetParent(hwnd) != dialog && IsChild(dialog, hwnd) &&
           !(GetWindowLong(GetParent(hwnd), GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
        hwnd = GetParent(hwnd);
    return hwnd;
}

HWND Step(const std::vector<HWND>& list, HWND from, bool previous, bool (*ok)(HWND))
{
    if (list.empty())
        return nullptr;
    auto it = std::find(list.begin(), list.end(), from);
    size_t n = list.size();
    size_t start = it == list.end() ? (previous ? 0 : n - 1) : static_cast<size_t>(it - list.begin());
    for (size_t k = 1; k <= n; ++k) {
        size_t i = previous ? (start + n - k) % n : (start + k) % n;
        if (ok(list[i]))
            return list[i];
    }
    return nullptr;
}

// A character naming a control's mnemonic: a button is clicked (a check
// box or radio button takes the focus too), a static hands the focus to
// the control after it.
bool PressMnemonic(HWND dialog, char ch)
{
    std::vector<HWND> list;
    TabOrder(dialog, list);
    for (HWND control : list) {
        char text[256] = {};
        GetWindowText(control, text, sizeof text);
        LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
        if (!Usable(control) || MnemonicOf(text) != ch ||
            ((code & DLGC_STATIC) && (WindowStyle(control) & SS_NOPREFIX)))
            continue;
        if (code & DLGC_STATIC) {
            if (HWND next = GetNextDlgTabItem(dialog, control, FALSE))
                SetFocus(next);
        } else if (code & DLGC_BUTTON) {
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                SetFocus(control);
            SendMessage(control, BM_CLICK, 0, 0);
        } else {
            continue;
        }
        return true;
    }
    return false;
}

} // namespace

char MnemonicOf(const char* text)
{
    for (size_t i = 0; text && text[i] && text[i + 1]; ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    std::vector<HWND> list;
    TabOrder(dialog, list);
    return Step(list, control, previous, [](HWND h) { return Usable(h) && (WindowStyle(h) & WS_TABSTOP) != 0; });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    std::vector<HWND> list;
    TabOrder(dialog, list);
    auto it = std::find(list.begin(), list.end(), control);
    if (it == list.end())
        return Step(list, nullptr, previous, Usable);
    // The group: back to its WS_GROUP control, forward to the next one.
    size_t i = static_cast<size_t>(it - list.begin());
    size_t first = i;
    while (first > 0 && !(WindowStyle(list[first]) & WS_GROUP))
        --first;
    size_t last = i + 1;
    while (last < list.size() && !(WindowStyle(list[last]) & WS_GROUP))
        ++last;
    std::vector<HWND> group(list.begin() + static_cast<ptrdiff_t>(first), list.begin() + static_cast<ptrdiff_t>(last));
    return Step(group, control, previous, Usable);
}

void FocusDialogControl(HWND control)
{
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
}

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        HWND focus = GetFocus();
        HWND control = focus && IsChild(dialog, focus) ? ControlOf(dialog, focus) : nullptr;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTMESSAGE))
                break;
            if (HWND next = GetNextDlgTabItem(dialog, control, GetKeyState(VK_SHIFT) < 0))
                FocusDialogControl(next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & (DLGC_WANTARROWS | DLGC_WANTMESSAGE))
                break;
            if (HWND next = GetNextDlgGroupItem(dialog, control, msg->wParam == VK_LEFT || msg->wParam == VK_UP)) {
                SetFocus(next);
                // Moving onto a radio button selects it.
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTMESSAGE)
                break;
            int id = IDOK;
            HWND button = nullptr;
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                button = msg->hwnd;
                id = GetDlgCtrlID(button);
            } else {
                DWORD def = static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0));
                if (HIWORD(def) == DC_HASDEFID)
                    id = LOWORD(def);
                button = GetDlgItem(dialog, id);
            }
            if (button && !IsWindowEnabled(button))
                return TRUE;
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTMESSAGE)
                break;
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        default: break;
        }
    }
    if (msg->message == WM_CHAR || msg->message == WM_SYSCHAR) {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        bool typed = msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE));
        if (!typed && msg->wParam < 0x80 &&
            PressMnemonic(dialog, static_cast<char>(std::tolower(static_cast<int>(msg->wParam)))))
            return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
