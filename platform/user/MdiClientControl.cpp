// The multi-document client: its children in creation order (their ids
// follow the first child id in that order), the active one on top, the
// list of them at the end of the frame's window menu, and a maximised
// child's caption buttons at the right end of the frame's menu bar.
#include "platform/user/ControlSupport.h"
#include "platform/user/Mdi.h"
#include "platform/user/Menu.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tev::user {

namespace {

// Pixels between neighbouring cascade places. With eight places the offsets run 0, 24, ... 168,
// and the ninth window starts again at 0.
constexpr int kCascadeStep = 24;
constexpr int kCascadePlaces = 8;
constexpr size_t kListedChildren = 9; // "&1" to "&9"

// Window procedure state of the client. WM_MDI* messages come in through Handle, which calls the
// private methods below. Many of those send or trigger messages that re-enter Handle before they
// return: showing a child makes its WM_SIZE ask for WM_MDIREFRESHMENU, for instance. State
// therefore has to be consistent before a window call is made, not after it.
class MdiClient : public ControlBase {
public:
    explicit MdiClient(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<HWND> Children();    // living, in creation order
    std::vector<HWND> ChildrenByZ(); // visible, the top one first
    HWND Create(const MDICREATESTRUCT& asked);
    void Activate(HWND child);
    void Forget(HWND child); // a child going: the next one takes over
    void Next(HWND from, bool previous);
    void RestoreMaximized();
    void Cascade();
    // The largest of the children's smallest sizes.
    static SIZE SmallestTrackSize(const std::vector<HWND>& children);
    void Tile(bool horizontal);
    void ArrangeIcons();
    // What the client adds to the frame's menus: the list of children and
    // the buttons of a maximised one. Unlist takes it out again.
    void Unlist();
    void List();
    HMENU SetMenus(HMENU frameMenu, HMENU windowMenu);

    // A child's position here is also its window id minus m_firstId. Create appends and Forget
    // renumbers to keep this so, and the window menu's commands depend on it.
    std::vector<HWND> m_children;
    // May hold the handle of a window that is already gone, so several users check IsWindow first.
    HWND m_active = nullptr;
    HMENU m_windowMenu = nullptr;
    UINT m_firstId = 0;
    bool m_listed = false; // the window menu ends with our separator and items
};

// Drops dead handles from the member itself, then returns a copy, so a caller can loop over it
// while messages change m_children.
std::vector<HWND> MdiClient::Children()
{
    std::erase_if(m_children, [](HWND c) { return !IsWindow(c); });
    return m_children;
}

// Walks the real sibling order and keeps windows that are in m_children. Minimised children count
// as visible here, so callers that don't want them filter with IsIconic.
std::vector<HWND> MdiClient::ChildrenByZ()
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && std::find(m_children.begin(), m_children.end(), c) != m_children.end())
            out.push_back(c);
    return out;
}

HWND MdiClient::Create(const MDICREATESTRUCT& asked)
{
    RECT client = Client();
    size_t count = Children().size();
    int x = asked.x, y = asked.y, cx = asked.cx, cy = asked.cy;
    // A default x sets y as well, whatever y was asked. With three children present both become 3
    // * 24 = 72; with eight, 8 % 8 gives 0 again.
    if (x == CW_USEDEFAULT)
        x = y = static_cast<int>(count % kCascadePlaces) * kCascadeStep;
    // A default cx likewise decides cy. A client of 1000 by 800 gives 750 by 600, and a small
    // client still gives at least 200 by 150.
    if (cx == CW_USEDEFAULT) {
        cx = std::max(200, static_cast<int>(client.right) * 3 / 4);
        cy = std::max(150, static_cast<int>(client.bottom) * 3 / 4);
    }
    // WS_VISIBLE is taken out because the child is not in m_children until CreateWindowEx returns;
    // it is shown afterwards by ShowWindow.
    DWORD style = (asked.style | WS_CHILD | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW) & ~(WS_POPUP | WS_VISIBLE);
    // A new child is also maximised when the active one is, so opening a document keeps the
    // maximised view. The state is applied by ShowWindow below, which is why WS_MAXIMIZE is masked
    // out of the creation style.
    bool maximize = (asked.style & WS_MAXIMIZE) || (m_active && IsZoomed(m_active));
    // The id is the first child id plus the number of living children: with first id 100 and two
    // children the new one gets 102. The request itself travels as lpCreateParams, and its address
    // is only good during creation if it lives on the sender's stack, as in CreateMDIWindow.
    HWND child = CreateWindowEx(WS_EX_MDICHILD, asked.szClass, asked.szTitle, style & ~WS_MAXIMIZE, x, y, cx, cy,
                                hwnd(), reinterpret_cast<HMENU>(static_cast<uintptr_t>(m_firstId + count)),
                                asked.hOwner, const_cast<MDICREATESTRUCT*>(&asked));
    if (!child)
        return nullptr;
    m_children.push_back(child);
    ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
    Activate(child);
    List();
    return child;
}

// Makes a known child the active one: raises it, hands over the maximised state, tells both
// children, moves the focus and renews the menus. A dead or unknown handle, or the child already
// active, changes nothing; that last case also ends the recursion when a step below leads back to
// WM_MDIACTIVATE for the same child.
void MdiClient::Activate(HWND child)
{
    if (!IsWindow(child) || child == m_active ||
        std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        return;
    HWND old = IsWindow(m_active) ? m_active : nullptr;
    // Set before any window call, since the restores and sends below can re-enter List and this
    // method, which read m_active.
    m_active = child;
    // Read before the old child is restored, as it decides whether the new one is maximised in its
    // place.
    bool zoomed = old && IsZoomed(old);
    if (zoomed)
        ShowWindow(old, SW_SHOWNOACTIVATE);
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (zoomed)
        ShowWindow(child, SW_MAXIMIZE);
    // The loser hears first, then the gainer, both with the same pair of handles. A child tells
    // the two cases apart by comparing its own handle with lParam. Without a previous child,
    // wParam is 0.
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    // The keyboard goes to the child when its frame has it.
    HWND focus = GetFocus();
    // A focus already on the child or on a control inside it stays there, so clicking an edit
    // field in an inactive child does not lose the field's focus. If another top-level window is
    // active, the focus is not pulled away from it.
    if (focus != child && !IsChild(child, focus) && GetActiveWindow() == GetAncestor(hwnd(), GA_ROOT))
        SetFocus(child);
    List();
}

// Reached from WM_PARENTNOTIFY while the child is being destroyed. Its handle can still pass
// IsWindow then, so it is erased explicitly and not left to Children().
void MdiClient::Forget(HWND child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    std::vector<HWND> children = Children();
    // Closes the gap in the ids. With first id 100 and children 100, 101, 102, losing 101 turns
    // the third into 101, which is what its new menu entry "&2" will send.
    for (size_t i = 0; i < children.size(); ++i)
        SetWindowLongPtr(children[i], GWLP_ID, static_cast<LONG_PTR>(m_firstId + i));
    if (m_active == child) {
        // Cleared first, so that Activate sees no old child and sends nothing to the one going
        // away. ChildrenByZ no longer returns it either, as it has left m_children.
        m_active = nullptr;
        std::vector<HWND> z = ChildrenByZ();
        if (!z.empty())
            Activate(z.front());
    }
    List();
}

// Rotates the stacking order. From A, B, C (top first), next gives B, C, A, and previous from
// there brings A back to the top: A, B, C. Fewer than two visible children, or no current one,
// means nothing to do.
void MdiClient::Next(HWND from, bool previous)
{
    std::vector<HWND> z = ChildrenByZ();
    HWND current = from ? from : m_active;
    if (z.size() < 2 || !current)
        return;
    if (previous) {
        Activate(z.back());
        return;
    }
    // The one behind comes forward, the current one goes to the back.
    auto it = std::find(z.begin(), z.end(), current);
    // If the current child is the bottom one or is not in the visible list, the top one is taken.
    HWND next = it == z.end() || it + 1 == z.end() ? z.front() : *(it + 1);
    Activate(next);
    // Done after Activate, so the gaining child is already on top; without this step, next would
    // just swap the two upper children back and forth.
    SetWindowPos(current, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Cascade and Tile call this first, so that a maximised active child is back to normal before they
// give it a new rectangle.
void MdiClient::RestoreMaximized()
{
    if (m_active && IsZoomed(m_active))
        ShowWindow(m_active, SW_SHOWNOACTIVATE);
}

void MdiClient::Cascade()
{
    RestoreMaximized();
    // Minimised children come back into the cascade.
    std::vector<HWND> z = ChildrenByZ();
    for (HWND c : z)
        if (IsIconic(c))
            ShowWindow(c, SW_SHOWNOACTIVATE);
    RECT client = Client();
    int width = std::max(200, static_cast<int>(client.right) * 3 / 4);
    int height = std::max(150, static_cast<int>(client.bottom) * 3 / 4);
    // The back one first, so the active one ends at the last place, on top.
    for (size_t i = 0; i < z.size(); ++i) {
        // For A, B, C (top first), C goes to 0, B to 24 and A to 48. SWP_NOZORDER keeps the
        // stacking that this relies on.
        int offset = static_cast<int>(i % kCascadePlaces) * kCascadeStep;
        SetWindowPos(z[z.size() - 1 - i], nullptr, offset, offset, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

SIZE MdiClient::SmallestTrackSize(const std::vector<HWND>& children)
{
    SIZE smallest{0, 0};
    for (HWND c : children) {
        // Starts from the system minimum, which stands unless the child's WM_GETMINMAXINFO handler
        // changes it. DefMDIChildProc sets just the maximised fields and leaves it alone.
        MINMAXINFO mmi{};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        SendMessage(c, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        smallest.cx = std::max(smallest.cx, mmi.ptMinTrackSize.x);
        smallest.cy = std::max(smallest.cy, mmi.ptMinTrackSize.y);
    }
    return smallest;
}

// Splits the client into lines of up to perLine windows. Example, side by side: client 1000 by
// 600, five children at least 300 wide. perLine is 3, lines is 2; the first line holds three
// windows of about 333, the second two of 500, each 300 high. Minimised children keep their
// places.
void MdiClient::Tile(bool horizontal)
{
    RestoreMaximized();
    std::vector<HWND> z = ChildrenByZ();
    std::erase_if(z, [](HWND c) { return IsIconic(c); });
    if (z.empty())
        return;
    // Stacked (horizontal) or side by side, as many in a line as fit at the
    // children's smallest size: a child made smaller would keep that size
    // and cover its neighbours. The others go to further lines beside them.
    const RECT client = Client();
    const SIZE smallest = SmallestTrackSize(z);
    const int n = static_cast<int>(z.size());
    // Length runs along a line and breadth across the lines, so one calculation serves both
    // directions; the rectangle is turned back when r is built.
    const int length = horizontal ? client.bottom : client.right;
    const int breadth = horizontal ? client.right : client.bottom;
    const int smallestLength = horizontal ? smallest.cy : smallest.cx;
    // At least one per line, even when the client is smaller than a single child. The early return
    // on an empty list guarantees n >= 1, which std::clamp needs for a valid range.
    const int perLine = std::clamp(smallestLength > 0 ? length / smallestLength : n, 1, n);
    const int lines = (n + perLine - 1) / perLine;
    for (int i = 0; i < n; ++i) {
        const int line = i / perLine, place = i % perLine;
        const int inLine = std::min(perLine, n - line * perLine);
        // Multiplying before dividing makes one window's end equal its neighbour's start, so
        // rounding leaves no gaps: 1000 over three gives 0-333, 333-666, 666-1000.
        const int from = length * place / inLine, to = length * (place + 1) / inLine;
        const int side = breadth * line / lines, otherSide = breadth * (line + 1) / lines;
        const RECT r = horizontal ? RECT{side, from, otherSide, to} : RECT{from, side, to, otherSide};
        SetWindowPos(z[static_cast<size_t>(i)], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MdiClient::ArrangeIcons()
{
    RECT client = Client();
    int x = 0;
    for (HWND child : Children()) {
        if (!IsIconic(child))
            continue;
        RECT r;
        // Screen coordinates, used just for the width and height; the new position is relative to
        // the client.
        GetWindowRect(child, &r);
        SetWindowPos(child, nullptr, x, client.bottom - (r.bottom - r.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += r.right - r.left;
    }
}

// The caption buttons of a maximised child as the frame menu's bar items;
// choosing one sends its command to the child.
constexpr struct {
    // The order matters: the minimise entry comes first and carries MF_RIGHTJUSTIFY, which moves
    // it and the items after it to the right end of the bar.
    UINT command;
    HBITMAP const* picture;
} kChildButtons[] = {{static_cast<UINT>(SC_MINIMIZE), &HBMMENU_MBAR_MINIMIZE},
                     {static_cast<UINT>(SC_RESTORE), &HBMMENU_MBAR_RESTORE},
                     {static_cast<UINT>(SC_CLOSE), &HBMMENU_MBAR_CLOSE}};

bool IsChildButtonCommand(UINT command)
{
    return std::any_of(std::begin(kChildButtons), std::end(kChildButtons),
                       [&](const auto& button) { return button.command == command; });
}

// Works on the frame's present menu bar and the present m_windowMenu, so it has to run before
// either is exchanged. Calling it with nothing listed is harmless to the window menu, because
// m_listed guards that part.
void MdiClient::Unlist()
{
    HWND frame = GetParent(hwnd());
    if (HMENU bar = GetMenu(frame)) {
        for (const auto& button : kChildButtons)
            DeleteMenu(bar, button.command, MF_BYCOMMAND);
        DrawMenuBar(frame);
    }
    if (!m_listed || !IsMenu(m_windowMenu))
        return;
    // Tries all nine ids and not the current number of children, which may have changed since the
    // list was made. Deleting an id that isn't there simply fails.
    for (size_t i = 0; i < kListedChildren; ++i)
        DeleteMenu(m_windowMenu, m_firstId + static_cast<UINT>(i), MF_BYCOMMAND);
    // With the children's items gone, the separator added by List should be last; it is deleted
    // only if the last item really is a separator.
    int last = GetMenuItemCount(m_windowMenu) - 1;
    if (last >= 0 && (GetMenuState(m_windowMenu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(m_windowMenu, static_cast<UINT>(last), MF_BYPOSITION);
    m_listed = false;
}

// Rebuilds everything from the current state, starting with Unlist, so repeated calls don't add
// entries twice. It is called after changes of the active child, the set of children, a title or a
// size.
void MdiClient::List()
{
    Unlist();
    HWND frame = GetParent(hwnd());
    if (HMENU bar = GetMenu(frame); bar && IsWindow(m_active) && IsZoomed(m_active)) {
        for (const auto& button : kChildButtons)
            AppendMenu(bar, MF_BITMAP | (button.command == SC_MINIMIZE ? MF_RIGHTJUSTIFY : 0u), button.command,
                       reinterpret_cast<LPCSTR>(*button.picture));
        DrawMenuBar(frame);
    }
    std::vector<HWND> children = Children();
    if (!IsMenu(m_windowMenu) || children.empty())
        return;
    AppendMenu(m_windowMenu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < children.size() && i < kListedChildren; ++i) {
        // The first child's entry reads "&1 Title", so the digit is its access key. The entry's
        // command is the child's window id, which lets DefFrameProc find the child with
        // GetDlgItem.
        std::string text = std::string("&") + std::to_string(i + 1) + " " + WindowTextOf(children[i]);
        AppendMenu(m_windowMenu, MF_STRING | (children[i] == m_active ? MF_CHECKED : 0u),
                   m_firstId + static_cast<UINT>(i), text.c_str());
    }
    m_listed = true;
}

// A null handle leaves that menu as it is. The return value is the bar from before the call,
// already without the child buttons.
HMENU MdiClient::SetMenus(HMENU frameMenu, HMENU windowMenu)
{
    HWND frame = GetParent(hwnd());
    HMENU old = GetMenu(frame);
    Unlist();
    if (frameMenu)
        SetMenu(frame, frameMenu);
    if (windowMenu)
        m_windowMenu = windowMenu;
    List();
    return old;
}

LRESULT MdiClient::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // Without creation parameters the client has no window menu to list in, and child ids
        // start at 0.
        if (auto* ccs = cs ? static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams) : nullptr) {
            m_windowMenu = ccs->hWindowMenu;
            m_firstId = ccs->idFirstChild;
        }
        return 0;
    }
    case WM_MDICREATE: {
        auto* asked = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
        return asked ? reinterpret_cast<LRESULT>(Create(*asked)) : 0;
    }
    case WM_MDIDESTROY: DestroyWindow(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIACTIVATE: Activate(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_SETFOCUS:
        // The keys go on to the active child.
        if (IsWindow(m_active) && !IsIconic(m_active))
            SetFocus(m_active);
        return 0;
    case WM_MDIGETACTIVE: {
        HWND active = IsWindow(m_active) ? m_active : nullptr;
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDINEXT: Next(reinterpret_cast<HWND>(wParam), lParam != 0); return 0;
    case WM_MDIMAXIMIZE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE); return 0;
    case WM_MDIRESTORE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE); return 0;
    case WM_MDICASCADE: Cascade(); return TRUE;
    case WM_MDITILE: Tile((wParam & MDITILE_HORIZONTAL) != 0); return TRUE;
    case WM_MDIICONARRANGE: ArrangeIcons(); return 0;
    case WM_MDISETMENU:
        return reinterpret_cast<LRESULT>(SetMenus(reinterpret_cast<HMENU>(wParam), reinterpret_cast<HMENU>(lParam)));
    case WM_MDIREFRESHMENU: List(); return reinterpret_cast<LRESULT>(GetMenu(GetParent(hwnd())));
    // The system reports a child's end here, whether it came from WM_MDIDESTROY or from a direct
    // DestroyWindow. The child's handle is in lParam.
    case WM_PARENTNOTIFY:
        if (LOWORD(static_cast<DWORD>(wParam)) == WM_DESTROY)
            Forget(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SIZE:
        // A maximised child keeps filling the client.
        if (m_active && IsZoomed(m_active))
            ShowWindow(m_active, SW_MAXIMIZE);
        return 0;
    case WM_ERASEBKGND: {
        RECT r = Client();
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
        return 1;
    }
    // Takes the entries out of the frame's menus, which can go on living without the client.
    case WM_DESTROY: Unlist(); return 0;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterMdiClientClass(State& s)
{
    RegisterControlClass(s, kMdiClientClass, ControlProc<MdiClient>, 0, IDC_ARROW);
}

} // namespace tev::user

using namespace tev::user;

namespace {

// An active child minimised hands the activation to the top child that is
// still open, so that the document shown and the one worked on agree.
void ActivateTopOpenChild(HWND client, HWND minimised)
{
    // Minimising an inactive child leaves the activation alone. If no other open child is found
    // below, the minimised one remains active.
    if (reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) != minimised)
        return;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != minimised && IsWindowVisible(c) && !IsIconic(c) && (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c), 0);
            return;
        }
}

} // namespace

HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                     HINSTANCE instance, LPARAM lParam)
{
    // The initialisers follow the field order of the struct, which differs from the parameter
    // order. The record may live on the stack because SendMessage returns after the child is made.
    MDICREATESTRUCT asked{className, title, instance, x, y, width, height, style, lParam};
    return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&asked)));
}

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFOCUS:
        // The frame's focus (its activation, the end of a modal box) goes
        // on to the client and so to the active child.
        if (IsWindow(client) && !IsIconic(frame)) {
            SetFocus(client);
            return 0;
        }
        break;
    case WM_SIZE:
        // Moving the client sends it WM_SIZE in turn, which refits a maximised child.
        if (IsWindow(client)) {
            RECT r;
            GetClientRect(frame, &r);
            MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
        }
        break;
    case WM_COMMAND: {
        // An entry of the window menu's list of children.
        const UINT command = LOWORD(static_cast<DWORD>(wParam));
        HWND child = IsWindow(client) && lParam == 0 ? GetDlgItem(client, static_cast<int>(command)) : nullptr;
        // The style check keeps other windows with a matching id from being taken for a document.
        // With first id 100, command 102 reaches the third child.
        if (child && (GetWindowLong(child, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
            if (IsIconic(child))
                ShowWindow(child, SW_RESTORE);
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            return 0;
        }
        // A maximised child's caption button on the menu bar.
        if (lParam == 0 && IsChildButtonCommand(command) && IsWindow(client)) {
            // The bar items arrive as WM_COMMAND with an SC_* value and are passed on as the
            // system command of that name, so the child reacts as to its own caption buttons.
            if (auto active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)))
                SendMessage(active, WM_SYSCOMMAND, command, 0);
            return 0;
        }
        break;
    }
    default: break;
    }
    return DefWindowProc(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND client = GetParent(child);
    switch (msg) {
    // The client destroys the child, and the resulting WM_PARENTNOTIFY leads to Forget. A child
    // that wants to refuse closing must handle WM_CLOSE itself and not pass it on.
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_CHILDACTIVATE: SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_SIZE: // maximised or not: the frame menu's buttons follow
        SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
        if (wParam == SIZE_MINIMIZED)
            ActivateTopOpenChild(client, child);
        break;
    case WM_MOUSEACTIVATE: SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0); break;
    case WM_SETTEXT: {
        // The default stores the new title first; the refresh then reads it back for the menu
        // entry.
        LRESULT done = DefWindowProc(child, msg, wParam, lParam);
        SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
        return done;
    }
    case WM_GETMINMAXINFO: {
        // Maximised, the frame fills the client and its own edges lie outside.
        RECT area;
        GetClientRect(client, &area);
        // Grows the client area by the child's borders and caption. With borders of 4 and a
        // caption of 20, 800 by 600 becomes (-4, -24) to (804, 604): position (-4, -24), size 808
        // by 628, and the child's inside covers the client exactly.
        AdjustWindowRectEx(&area, static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLong(child, GWL_EXSTYLE)));
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        mmi->ptMaxPosition = POINT{area.left, area.top};
        mmi->ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system and must be masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW) {
            SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), (wParam & 0xFFF0) == SC_PREVWINDOW);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(child, msg, wParam, lParam);
}

// Meant for the message loop before dispatching. GetKeyState is negative while a key is down, so a
// result of 0 or more means Ctrl is up and the message is not taken.
BOOL TranslateMDISysAccel(HWND client, MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || GetKeyState(VK_CONTROL) >= 0)
        return FALSE;
    auto active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
    if (!active)
        return FALSE;
    switch (msg->wParam) {
    case VK_F4: SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0); return TRUE;
    case VK_F6:
    case VK_TAB:
        // Goes through the child as a system command, and DefMDIChildProc turns it into WM_MDINEXT
        // for the client.
        SendMessage(active, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
        return TRUE;
    default: return FALSE;
    }
}
