#include "capture/RemoteControlNavigation.h"

#include "platform/user/ControlSupport.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {

bool g_remoteInputSeen = false;

// The raw-input code the manager knows.
constexpr int kRawInputCode = 255;

bool HasClass(HWND window, const char* name)
{
    char found[32] = {};
    return window && GetClassName(window, found, int(sizeof found)) > 0 && strcasecmp(found, name) == 0;
}

uint32_t KindOfControl(HWND control)
{
    if (HasClass(control, "Edit"))
        return NAV_EDIT;
    if (HasClass(control, "ListBox"))
        return NAV_LIST_BOX;
    return NAV_PLAIN;
}

struct Centre {
    int64_t x, y;
};

Centre CentreOf(const RECT& r) { return {(int64_t(r.left) + r.right) / 2, (int64_t(r.top) + r.bottom) / 2}; }

bool IsHorizontal(NavDirection direction) { return direction == NavDirection::Left || direction == NavDirection::Right; }

bool LiesTowards(NavDirection direction, Centre from, Centre to)
{
    switch (direction) {
    case NavDirection::Left: return to.x < from.x;
    case NavDirection::Right: return to.x > from.x;
    case NavDirection::Up: return to.y < from.y;
    case NavDirection::Down: return to.y > from.y;
    }
    return false;
}

bool OverlapsAcross(NavDirection direction, const RECT& e, const RECT& p)
{
    return IsHorizontal(direction) ? p.top < e.bottom && e.top < p.bottom : p.left < e.right && e.left < p.right;
}

void Focus(HWND control) { SetFocus(control); }

bool IsUsable(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

HWND ControlOf(const NavEntry& entry) { return entry.dialog ? GetDlgItem(entry.dialog, entry.id) : nullptr; }

struct EditGeometry {
    DWORD start = 0, end = 0;
    int64_t lineLength = 0, lines = 0;
};

EditGeometry ReadEdit(HWND edit)
{
    EditGeometry g;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&g.start), reinterpret_cast<LPARAM>(&g.end));
    g.lineLength = SendMessage(edit, EM_LINELENGTH, 0, 0);
    g.lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    return g;
}

void PlaceCaret(HWND edit, int64_t position)
{
    SendMessage(edit, EM_SETSEL, WPARAM(position), LPARAM(position));
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

// The caret one step in the direction inside the edit; false at its edge.
bool MoveInsideEdit(HWND edit, NavDirection direction)
{
    const EditGeometry g = ReadEdit(edit);
    const int64_t last = g.lines * g.lineLength;
    int64_t to = -1;
    switch (direction) {
    case NavDirection::Left:
        if (g.start >= 1)
            to = int64_t(g.start) - 1;
        break;
    case NavDirection::Right:
        if (int64_t(g.end) < last)
            to = int64_t(g.end) + 1;
        break;
    case NavDirection::Up:
        if (g.lines > 1 && int64_t(g.start) - g.lineLength >= 0)
            to = int64_t(g.start) - g.lineLength;
        break;
    case NavDirection::Down:
        if (g.lines > 1 && int64_t(g.start) + g.lineLength <= last)
            to = int64_t(g.start) + g.lineLength;
        break;
    }
    if (to < 0)
        return false;
    PlaceCaret(edit, to);
    return true;
}

// The list box's selection one item up or down within its range.
bool MoveInsideListBox(HWND list, NavDirection direction)
{
    if (IsHorizontal(direction))
        return false;
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    const LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
    const LRESULT to = direction == NavDirection::Up ? current - 1 : current + 1;
    if (current < 0 || to < 0 || to >= count)
        return false;
    SendMessage(list, LB_SETCURSEL, WPARAM(to), 0);
    Focus(list);
    return true;
}

} // namespace

bool WasRemoteInputSeen() { return g_remoteInputSeen; }

void FindNeighbourControls(std::vector<NavEntry>& entries, size_t index, int mode)
{
    NavEntry& e = entries[index];
    const Centre ec = CentreOf(e.rect);
    struct Best {
        const NavEntry* entry = nullptr;
        int64_t d2 = 0, axis = 0;
    } best[4];
    bool open[4];
    for (int d = 0; d < 4; ++d) {
        open[d] = mode == 1 || e.neighbours[d].id == -1;
        if (mode == 1)
            e.neighbours[d] = NavTarget{};
    }
    for (size_t j = 0; j < entries.size(); ++j) {
        if (j == index)
            continue;
        const NavEntry& p = entries[j];
        const Centre pc = CentreOf(p.rect);
        const int64_t dx2 = (pc.x - ec.x) * (pc.x - ec.x);
        const int64_t dy2 = (pc.y - ec.y) * (pc.y - ec.y);
        const int64_t d2 = dx2 + dy2;
        for (int d = 0; d < 4; ++d) {
            const auto direction = NavDirection(d);
            if (!open[d] || !LiesTowards(direction, ec, pc))
                continue;
            const int64_t axis = IsHorizontal(direction) ? dx2 : dy2;
            const int64_t across = IsHorizontal(direction) ? dy2 : dx2;
            Best& b = best[d];
            const bool nearer = !b.entry || d2 < b.d2;
            bool takes = false;
            if (mode == 1)
                takes = OverlapsAcross(direction, e.rect, p.rect) && (!b.entry || axis <= b.axis) && nearer;
            else if (mode == 2)
                takes = across < axis && nearer;
            else
                takes = nearer;
            if (takes)
                b = {&p, d2, axis};
        }
    }
    for (int d = 0; d < 4; ++d)
        if (open[d] && best[d].entry)
            e.neighbours[d] = {best[d].entry->id, best[d].entry->kind, best[d].entry->dialog};
}

void ComputeAllNeighbours(std::vector<NavEntry>& entries)
{
    auto anyUnset = [](const NavEntry& e) {
        for (const NavTarget& n : e.neighbours)
            if (n.id == -1)
                return true;
        return false;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind & NAV_NO_NEIGHBOURS)
            continue;
        FindNeighbourControls(entries, i, 1);
        for (int mode = 2; mode <= 3 && anyUnset(entries[i]); ++mode)
            FindNeighbourControls(entries, i, mode);
    }
}

int CRemoteControlNavigator::OnRemoteCommand(int, int) { return 0; }
CWnd* CRemoteControlNavigator::GetCurrentControl() { return nullptr; }
void CRemoteControlNavigator::EnterCustomEntry(const NavEntry&) {}
bool CRemoteControlNavigator::CanEnterCustomEntry(HWND) { return false; }
// Lists navigated as a whole are entered and stepped by the dialog that
// lists them; without its own handling a list is passed over.
bool CRemoteControlNavigator::CanEnterList(CWnd*) { return false; }
void CRemoteControlNavigator::OnListOk(CWnd*) {}
bool CRemoteControlNavigator::ListLeft(CWnd*) { return false; }
bool CRemoteControlNavigator::ListRight(CWnd*) { return false; }
bool CRemoteControlNavigator::ListDown(CWnd*) { return false; }
bool CRemoteControlNavigator::ListUp(CWnd*) { return false; }
bool CRemoteControlNavigator::ListEnterFromTop(CWnd*) { return false; }
bool CRemoteControlNavigator::ListEnterFromBottom(CWnd* list) { return ListEnterFromTop(list); }
bool CRemoteControlNavigator::ListEnterFromRight(CWnd* list) { return ListEnterFromTop(list); }
bool CRemoteControlNavigator::ListEnterFromLeft(CWnd* list) { return ListEnterFromTop(list); }

void CRemoteControlNavigator::AddEntry(int id, const RECT& rect, HWND dialog, uint32_t kind)
{
    NavEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.dialog = dialog;
    entry.rect = rect;
    entry.alternative = {id, NAV_PLAIN, dialog};
    m_entries.push_back(entry);
}

const NavEntry* CRemoteControlNavigator::FindEntry(int id, HWND parent) const
{
    if (id == -1)
        return nullptr;
    const NavEntry* only = nullptr;
    int count = 0;
    for (const NavEntry& e : m_entries) {
        if (e.id != id)
            continue;
        ++count;
        only = &e;
    }
    if (count <= 1)
        return only;
    for (const NavEntry& e : m_entries)
        if (e.id == id && e.dialog == parent)
            return &e;
    return nullptr;
}

bool CRemoteControlNavigator::IsSpecialList(HWND window) const
{
    for (CWnd* list : specialLists)
        if (list && list->GetSafeHwnd() == window)
            return true;
    return false;
}

void CRemoteControlNavigator::WalkTabOrder(HWND dialog, HWND alternative)
{
    const HWND first = GetNextDlgTabItem(dialog, GetTopWindow(dialog), FALSE);
    if (!first)
        return;
    const int firstId = GetDlgCtrlID(first);
    HWND control = first;
    // The walk ends back at the first control; the bound keeps a broken
    // tab order from running on.
    for (int steps = 0; control && steps < 4096; ++steps) {
        const int id = GetDlgCtrlID(control);
        if (id != -1 && IsWindowVisible(control) && (control == first || !IsSpecialList(control))) {
            RECT rect{};
            GetWindowRect(control, &rect);
            AddEntry(id, rect, dialog, KindOfControl(control));
            m_entries.back().alternative.dialog = alternative;
        }
        control = GetNextDlgTabItem(dialog, control, FALSE);
        if (control && GetDlgCtrlID(control) == firstId)
            break;
    }
}

bool CRemoteControlNavigator::BuildNavigationEntries()
{
    const HWND dialog = NavigatedWindow();
    if (!dialog || !IsWindowVisible(dialog))
        return false;
    WalkTabOrder(dialog, dialog);
    for (CWnd* sub : subDialogs)
        if (sub && sub->GetSafeHwnd() && IsWindowVisible(sub->GetSafeHwnd()))
            WalkTabOrder(sub->GetSafeHwnd(), sub->GetSafeHwnd());
    for (CWnd* list : specialLists) {
        if (!list || !list->GetSafeHwnd())
            continue;
        RECT rect{};
        GetWindowRect(list->GetSafeHwnd(), &rect);
        AddEntry(GetDlgCtrlID(list->GetSafeHwnd()), rect, dialog, NAV_SPECIAL_LIST);
    }
    return true;
}

bool CRemoteControlNavigator::PrepareNeighbours()
{
    if (entriesReady)
        return true;
    m_entries.clear();
    if (!BuildNavigationEntries())
        return false;
    ComputeAllNeighbours(m_entries);
    entriesReady = !m_entries.empty();
    return true;
}

bool CRemoteControlNavigator::IsDialogActive() const
{
    const HWND dialog = NavigatedWindow();
    if (!dialog || !IsWindow(dialog))
        return false;
    const HWND active = GetActiveWindow();
    if (active == dialog)
        return true;
    if (!active || (GetWindowLong(active, GWL_STYLE) & WS_POPUP))
        return false;
    for (HWND up = GetParent(active); up; up = GetParent(up))
        if (up == dialog)
            return true;
    return false;
}

CWnd* CRemoteControlNavigator::FocusedSpecialList() const
{
    const HWND focus = GetFocus();
    for (CWnd* list : specialLists)
        if (list && list->GetSafeHwnd() && (list->GetSafeHwnd() == focus || IsChild(list->GetSafeHwnd(), focus)))
            return list;
    return nullptr;
}

void CRemoteControlNavigator::OnRemoteControlCommand(int command, int phase)
{
    if (phase > 0 || !IsDialogActive())
        return;
    const bool press = phase == 0;
    if (press && command == REMOTE_OK)
        m_lastFocusedId = GetDlgCtrlID(GetFocus());
    if (!PrepareNeighbours())
        return;
    if (press && command == REMOTE_BACK && menuOpen && EndMenu()) {
        menuOpen = false;
        return;
    }
    if (OnRemoteCommand(command, phase) || !press)
        return;
    switch (command) {
    case REMOTE_BACK: CancelFromRemote(); break;
    case REMOTE_LEFT: Move(NavDirection::Left); break;
    case REMOTE_RIGHT: Move(NavDirection::Right); break;
    case REMOTE_UP: Move(NavDirection::Up); break;
    case REMOTE_DOWN: Move(NavDirection::Down); break;
    case REMOTE_OK:
        if (CWnd* list = FocusedSpecialList())
            OnListOk(list);
        else if (const HWND focus = GetFocus())
            PostMessage(focus, WM_KEYDOWN, VK_RETURN, 0);
        break;
    default: break;
    }
}

bool CRemoteControlNavigator::MoveInside(const NavEntry& entry, NavDirection direction)
{
    const uint32_t kind = entry.kind & NAV_KIND_MASK;
    if (kind == NAV_SPECIAL_LIST) {
        for (CWnd* list : specialLists) {
            if (!list || GetDlgCtrlID(list->GetSafeHwnd()) != entry.id)
                continue;
            switch (direction) {
            case NavDirection::Left: return ListLeft(list);
            case NavDirection::Right: return ListRight(list);
            case NavDirection::Up: return ListUp(list);
            case NavDirection::Down: return ListDown(list);
            }
        }
        return false;
    }
    const HWND control = ControlOf(entry);
    if (!IsUsable(control) || GetFocus() != control)
        return false;
    if (kind == NAV_EDIT)
        return MoveInsideEdit(control, direction);
    if (kind == NAV_LIST_BOX)
        return MoveInsideListBox(control, direction);
    return false;
}

void CRemoteControlNavigator::TakeFocus(HWND control, int id, HWND dialog)
{
    Focus(control);
    m_lastFocusedId = id;
    PostMessage(dialog, WM_REMOTE_FOCUS_MOVED, WPARAM(id), 0);
}

bool CRemoteControlNavigator::TryEnter(const NavEntry& entry, NavDirection direction)
{
    const uint32_t kind = entry.kind & NAV_KIND_MASK;
    if (kind == NAV_SPECIAL_LIST) {
        for (CWnd* list : specialLists) {
            if (!list || GetDlgCtrlID(list->GetSafeHwnd()) != entry.id || !CanEnterList(list))
                continue;
            switch (direction) {
            case NavDirection::Left: return ListEnterFromRight(list);
            case NavDirection::Right: return ListEnterFromLeft(list);
            case NavDirection::Up: return ListEnterFromBottom(list);
            case NavDirection::Down: return ListEnterFromTop(list);
            }
        }
        return false;
    }
    if (kind == NAV_CUSTOM) {
        if (!CanEnterCustomEntry(entry.dialog))
            return false;
        EnterCustomEntry(entry);
        return true;
    }
    const HWND control = ControlOf(entry);
    if (kind == NAV_EDIT && IsUsable(control)) {
        const EditGeometry g = ReadEdit(control);
        int64_t caret = 0;
        if (direction == NavDirection::Left)
            caret = g.lineLength;
        else if (direction == NavDirection::Up && g.lines > 1)
            caret = g.lines * g.lineLength;
        TakeFocus(control, entry.id, entry.dialog);
        PlaceCaret(control, caret);
        return true;
    }
    if (kind == NAV_LIST_BOX) {
        const LRESULT count = IsUsable(control) ? SendMessage(control, LB_GETCOUNT, 0, 0) : 0;
        if (count <= 0)
            return false;
        SendMessage(control, LB_SETCURSEL, direction == NavDirection::Up ? WPARAM(count - 1) : 0, 0);
        TakeFocus(control, entry.id, entry.dialog);
        return true;
    }
    if (IsUsable(control)) {
        TakeFocus(control, entry.id, entry.dialog);
        return true;
    }
    const HWND alternative =
        entry.alternative.dialog ? GetDlgItem(entry.alternative.dialog, entry.alternative.id) : nullptr;
    if (IsUsable(alternative)) {
        TakeFocus(alternative, entry.alternative.id, entry.alternative.dialog);
        return true;
    }
    return false;
}

void CRemoteControlNavigator::Move(NavDirection direction)
{
    HWND current = nullptr;
    if (CWnd* own = GetCurrentControl())
        current = own->GetSafeHwnd();
    else if (CWnd* list = FocusedSpecialList())
        current = list->GetSafeHwnd();
    else
        current = GetFocus();
    if (!current)
        return;
    const NavEntry* entry = FindEntry(GetDlgCtrlID(current), GetParent(current));
    // Every neighbour lies strictly further in the direction, so the walk ends.
    while (entry) {
        if (MoveInside(*entry, direction))
            return;
        const NavTarget& next = entry->Neighbour(direction);
        entry = FindEntry(next.id, next.dialog);
        if (entry && TryEnter(*entry, direction))
            return;
    }
}

void CRemoteControlNavigator::FocusInitialControl()
{
    if (!PrepareNeighbours())
        return;
    const HWND dialog = NavigatedWindow();
    for (int id : {IDOK, IDCANCEL}) {
        const HWND button = GetDlgItem(dialog, id);
        if (button && IsWindowEnabled(button)) {
            Focus(button);
            return;
        }
    }
    const NavEntry* leftmost = nullptr;
    for (const NavEntry& e : m_entries)
        if (!leftmost || e.rect.left < leftmost->rect.left ||
            (e.rect.left == leftmost->rect.left && e.rect.top < leftmost->rect.top))
            leftmost = &e;
    if (leftmost && IsWindow(leftmost->dialog))
        if (const HWND control = ControlOf(*leftmost))
            Focus(control);
}

bool CRemoteControlNavigator::PreTranslateForRemote(const MSG* msg)
{
    if (msg->message == WM_LBUTTONDOWN) {
        m_lastFocusedId = GetDlgCtrlID(GetFocus());
        return false;
    }
    if (msg->message != WM_KEYDOWN)
        return false;
    if (msg->wParam == VK_RETURN)
        m_lastFocusedId = GetDlgCtrlID(GetFocus());
    return GetMaintenanceServices().DispatchRemoteControlInput(int(WM_KEYDOWN), LPARAM(msg->wParam), digits);
}

bool CRemoteControlNavigator::HandleRemoteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    MaintenanceServices& manager = GetMaintenanceServices();
    bool handled = false;
    if (message == WM_INPUT && (wParam & 0xFF) == 0) {
        g_remoteInputSeen = true;
        handled = manager.DispatchRemoteControlInput(kRawInputCode, lParam, digits);
    } else if (message == WM_APPCOMMAND) {
        g_remoteInputSeen = true;
        handled = manager.DispatchRemoteControlInput(int(WM_APPCOMMAND), (lParam >> 16) & 0xFFF, digits);
    } else if (message == WM_INITDIALOG) {
        m_focusAfterPaint = true;
    }
    if (handled)
        *result = 1;
    return handled;
}

void CRemoteControlNavigator::AfterRemoteMessage(UINT message, WPARAM wParam)
{
    const HWND dialog = NavigatedWindow();
    if (message == WM_PAINT && m_focusAfterPaint) {
        m_focusAfterPaint = false;
        FocusInitialControl();
    } else if (message == WM_SETFOCUS ||
               (message == WM_ACTIVATE && (wParam & 0xFFFF) != WA_INACTIVE && dialog && !IsIconic(dialog))) {
        FocusInitialControl();
    }
}
