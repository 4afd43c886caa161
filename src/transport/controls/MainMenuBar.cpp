/*
 * Turns a row of buttons into a menu bar by handing over from one menu to the next. TrackMenuBar
 * reads the arrow keys and the cursor and picks a neighbour, and SwitchTo then moves the highlight
 * or stores that neighbour as pending and has the open popup closed. OpenMenu(0), called once the
 * popup is gone, sends the pending button's command to the main frame. FilterMenuBarMessage
 * handles the time when no popup loop runs: a lone Alt, Escape and clicks change the highlight.
 * Buttons are kept by control id and looked up at each use, so a window that is hidden or gone
 * simply drops out.
 */
#include "transport/controls/MainMenuBar.h"

#include "transport/controls/SkinnedButton.h"

#include "core/MainFrameServices.h"
#include "gui/controls/UniButton.h"
#include "gui/core/Timers.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

namespace {

// The message filter's own state: an Alt press that may become a lone
// Alt, and whether Alt is down.
bool g_altAlone = false;
// Holding Alt repeats WM_SYSKEYDOWN; with this flag set, the repeats do not arm g_altAlone again.
bool g_altDown = false;

constexpr WPARAM kEscape = 0x1B;

HWND MainFrame() { return GetMainFrameServices().GetMainFrameHwnd(); }

struct DescendantSearch {
    int id;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first window with the id wins.
BOOL CALLBACK MatchId(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<DescendantSearch*>(lParam);
    if (::GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

// EnumChildWindows also visits children of children, so a button nested inside a panel is found.
// FromHandle may return a temporary wrapper, so use the result at once and do not store it.
CWnd* MainFrameDescendant(int controlId)
{
    HWND main = MainFrame();
    if (!main)
        return nullptr;
    DescendantSearch search{controlId, nullptr};
    ::EnumChildWindows(main, &MatchId, reinterpret_cast<LPARAM>(&search));
    return search.found ? CWnd::FromHandle(search.found) : nullptr;
}

// The high bit tells whether the key is down now. The low bit, a press since an earlier call, is
// masked out.
bool IsDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

// The point must be in screen coordinates, like the rectangle from GetWindowRect. PtInRect leaves
// out the right and bottom edges, so two touching buttons do not both contain a border point.
bool Contains(CWnd* window, POINT point)
{
    RECT rect{};
    if (!window)
        return false;
    ::GetWindowRect(window->m_hWnd, &rect);
    return ::PtInRect(&rect, point) != 0;
}

} // namespace

CMainMenuBar::~CMainMenuBar()
{
    while (!m_buttons.empty())
        m_buttons.pop_back();
}

void CMainMenuBar::AddMainMenuButton(int32_t controlId, int32_t number, int32_t opensMenu)
{
    m_buttons.push_back(std::make_unique<tagSZQMainMenuButton>(tagSZQMainMenuButton{controlId, number, opensMenu, 0}));
}

// Id 0 gives -1 even if a button was added with it; OpenMenu(0) relies on this to clear m_current.
int CMainMenuBar::FindButton(int32_t controlId) const
{
    if (controlId == 0)
        return -1;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->controlId == controlId)
            return static_cast<int>(i);
    return -1;
}

// An index out of range gives null too, so callers may pass -1 or a position past the end.
CWnd* CMainMenuBar::GetVisibleButton(int index) const
{
    if (!MainFrame() || index < 0 || index >= GetCount() || !m_buttons[static_cast<size_t>(index)])
        return nullptr;
    CWnd* window = MainFrameDescendant(m_buttons[static_cast<size_t>(index)]->controlId);
    return window && ::IsWindowVisible(window->m_hWnd) ? window : nullptr;
}

// Wraps round once: with four buttons, going forward from 3 reaches 4, which becomes 0. Running
// off the end a second time returns -1, so the loop also ends for an empty or fully hidden row.
// Starting at -1 and going forward finds the first visible button, and a lone visible button finds
// itself.
int CMainMenuBar::NextVisibleButton(int index, bool forward) const
{
    bool wrapped = false;
    for (;;) {
        index += forward ? 1 : -1;
        if (index < 0 || index >= GetCount()) {
            if (wrapped)
                return -1;
            wrapped = true;
            index = forward ? 0 : GetCount() - 1;
        }
        if (GetVisibleButton(index))
            return index;
    }
}

bool CMainMenuBar::CurrentOpensMenu() const
{
    return m_current >= 0 && m_current < GetCount() && m_buttons[static_cast<size_t>(m_current)]->opensMenu;
}

// Only buttons that open no popup are drawn released and pressed here.
void CMainMenuBar::OpenMenu(int32_t controlId)
{
    HWND main = MainFrame();
    if (!main)
        return;
    if (m_current >= 0 && !CurrentOpensMenu())
        if (CWnd* button = GetVisibleButton(m_current))
            RedrawButtonControl(button, false);
    m_current = FindButton(controlId);
    m_openPopup = nullptr;
    m_menuSelectFlags = 0;
    // Until OnMenuSelect reports otherwise, the selection counts as being in the top popup, so
    // Left may switch at once.
    m_topPopup = true;
    // Presses made while the last menu was open do not count.
    ::GetAsyncKeyState(VK_RIGHT);
    ::GetAsyncKeyState(VK_LEFT);
    if (m_pending < 0)
        return;
    // m_pending is cleared before the command is sent, so that a nested OpenMenu call from the
    // handler does not open the same menu again.
    m_current = m_pending;
    m_pending = -1;
    const int32_t id = m_buttons[static_cast<size_t>(m_current)]->controlId;
    // The handler opens that menu and returns when it closes.
    ::SendMessage(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
    // The handler may have changed m_current while it ran, so it is tested afresh.
    if (m_current >= 0 && !CurrentOpensMenu())
        if (CWnd* button = GetVisibleButton(m_current))
            RedrawButtonControl(button, true);
}

void CMainMenuBar::TrackMenuBar()
{
    if (!MainFrame() || m_current < 0)
        return;
    const bool right = IsDown(VK_RIGHT);
    const bool left = IsDown(VK_LEFT);
    const bool down = IsDown(VK_DOWN);
    int target = -1;
    if (right || left) {
        const DWORD now = timeGetTime();
        // The first step is immediate, the second waits until 500 ms have passed, and later ones
        // follow at each timer step while the key is held. The unsigned difference survives a wrap
        // of the clock: from 0xFFFFFF00 to 0x100 is 512.
        if (m_keyRepeat == 1 && now - m_keyPressTime < kMenuBarKeyDelayMs)
            return;
        if (m_keyRepeat == 0) {
            m_keyPressTime = now;
            m_keyRepeat = 1;
        } else {
            m_keyRepeat = 2;
        }
        const tagSZQMainMenuButton& current = *m_buttons[static_cast<size_t>(m_current)];
        if (right) {
            // Right opens the selected sub-menu.
            if (current.opensMenu && (m_menuSelectFlags & MF_POPUP))
                return;
            target = NextVisibleButton(m_current, true);
        } else {
            // Left closes an open sub-menu first.
            if (!current.highlighted && current.opensMenu && !m_topPopup)
                return;
            target = NextVisibleButton(m_current, false);
        }
    } else {
        // With both arrows up the delay is forgotten, so the next press acts at once.
        m_keyPressTime = 0;
        m_keyRepeat = 0;
        if (down) {
            const int highlighted = GetHighlighted();
            if (highlighted >= 0) {
                // With an index pending, OpenMenu(0) opens that button's menu; the highlight has
                // to go first because SwitchTo would otherwise go on moving it instead of
                // switching menus.
                m_pending = highlighted;
                SetHighlight(-1);
                OpenMenu(0);
            }
            return;
        }
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // A resting cursor is ignored, or it would undo each switch made with the arrow keys.
        if (cursor.x == m_lastCursor.x && cursor.y == m_lastCursor.y)
            return;
        m_lastCursor = cursor;
        // The search runs from the end, so where buttons overlap the one added later wins.
        for (int i = GetCount() - 1; i >= 0 && target < 0; --i)
            if (Contains(GetVisibleButton(i), cursor))
                target = i;
    }
    if (target >= 0)
        SwitchTo(target);
}

// Needs a valid m_current, which TrackMenuBar has tested.
void CMainMenuBar::SwitchTo(int target)
{
    if (m_buttons[static_cast<size_t>(m_current)]->highlighted) {
        SetHighlight(target);
        return;
    }
    if (target == m_current)
        return;
    // Stored before the cancel, because the closing popup leads to the OpenMenu(0) that reads it.
    m_pending = target;
    if (CurrentOpensMenu())
        ::SendMessage(MainFrame(), WM_CANCELMODE, 0, 0); // the popup closes; OpenMenu(0) opens the pending one
    else
        OpenMenu(0);
}

void CMainMenuBar::OnMenuSelect(UINT, UINT flags, HMENU menu)
{
    if (m_current < 0)
        return;
    m_menuSelectFlags = flags;
    m_topPopup = menu == m_openPopup;
    // A selection made by keyboard inside the popup starts the wait, so the arrow key that made it
    // does not also switch menus at once.
    if (!(flags & MF_MOUSESELECT)) {
        m_keyPressTime = timeGetTime();
        m_keyRepeat = 1;
    }
}

void CMainMenuBar::OnActivateApp(bool active)
{
    if (active)
        return;
    SetHighlight(-1);
    if (m_current >= 0 && !CurrentOpensMenu())
        OpenMenu(0);
}

// All flags are cleared first, those of hidden buttons too, so at most one is set afterwards. An
// index of -1 only clears and leaves m_current as it was; any other out-of-range index changes
// nothing.
void CMainMenuBar::SetHighlight(int index)
{
    if (index < -1 || index >= GetCount())
        return;
    for (int i = 0; i < GetCount(); ++i) {
        m_buttons[static_cast<size_t>(i)]->highlighted = 0;
        if (CWnd* button = GetVisibleButton(i))
            SetButtonHighlight(button, false);
    }
    if (index == -1)
        return;
    m_current = index;
    SetButtonHighlight(GetVisibleButton(index), true);
    m_buttons[static_cast<size_t>(index)]->highlighted = 1;
}

int CMainMenuBar::GetHighlighted() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)]->highlighted)
            return i;
    return -1;
}

// Moves an existing highlight but does not start one; a point outside the buttons leaves it where
// it is.
void CMainMenuBar::HighlightAt(int x, int y)
{
    if (GetHighlighted() < 0)
        return;
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (Contains(GetVisibleButton(i), POINT{x, y})) {
            SetHighlight(i);
            return;
        }
    }
}

int FilterMenuBarMessage(CMainMenuBar& bar, const MSG* message)
{
    if (!message)
        return 0;
    switch (message->message) {
    case WM_KEYDOWN:
        if (message->wParam != kEscape) {
            g_altAlone = false;
            return 0;
        }
        [[fallthrough]];
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
        if (bar.GetCurrent() >= 0)
            bar.OpenMenu(0);
        bar.SetHighlight(-1);
        g_altAlone = false;
        return 0;
    case WM_NCRBUTTONDOWN:
    case WM_RBUTTONDOWN:
        bar.SetHighlight(-1);
        g_altAlone = false;
        return 0;
    case WM_SYSKEYDOWN:
        if (message->wParam == VK_MENU && !g_altDown) {
            g_altAlone = true;
            g_altDown = true;
        }
        return 0;
    case WM_SYSKEYUP:
        g_altDown = false;
        // Without a visible button there is no bar to enter: Alt goes on to the window.
        if (message->wParam != VK_MENU || !g_altAlone || bar.NextVisibleButton(-1, true) < 0)
            return 0;
        // A second lone Alt takes the highlight away again.
        bar.SetHighlight(bar.GetHighlighted() < 0 ? 0 : -1);
        return 1;
    case WM_MOUSEMOVE: {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        bar.HighlightAt(cursor.x, cursor.y);
        return 0;
    }
    default: return 0;
    }
}

void SetButtonHighlight(CWnd* window, bool on)
{
    if (auto* skinned = dynamic_cast<ZJ_UniButton*>(window))
        skinned->ShowAlternate(on);
    else if (auto* library = dynamic_cast<CZQ_UniButton*>(window))
        library->SetHighlight(on);
}

void RedrawButtonControl(CWnd* window, bool pressed)
{
    if (auto* skinned = dynamic_cast<ZJ_UniButton*>(window)) {
        if (pressed)
            skinned->Press();
        else
            skinned->Release();
    } else if (auto* library = dynamic_cast<CZQ_UniButton*>(window)) {
        library->SetCheck(pressed ? 1 : 0, true);
    }
}
