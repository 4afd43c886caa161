/*
 * Loads and saves the window layouts, tracks the registered windows and applies a layout to the
 * screen. A map holds which layout stands for each number, and the current number picks the active
 * one. Changes of number, variant, mode or visible windows all run through ShowLayoutWindows,
 * which creates missing windows, prepares the registered ones, lets the layout calculate
 * rectangles, then moves and shows them; its helpers read m_applyFlags during the pass, and m_busy
 * holds back unforced recalculation. In the other direction, OnWindowRectChanged stores a window's
 * new rectangle in the active layout and in the layouts linked to it. The free functions at the
 * end forward to one global manager and do nothing, or return a default, while there is none.
 */
#include "mainframe/LayoutWndManager.h"

#include "platform/profile/Profile.h"
#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "mainframe/LayoutCalculator.h"
#include "mainframe/LayoutDock.h"

#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Not owned here: SetLayoutManager only stores the pointer, and the manager's destructor clears it
// if it still points to that manager.
CLayoutWndManager* g_manager = nullptr;

// Only the bits under LAYOUT_OPT_MODE count, so two layouts that differ in other options are still
// of the same mode.
bool SameMode(DWORD a, DWORD b) { return (a & LAYOUT_OPT_MODE) == (b & LAYOUT_OPT_MODE); }

bool MonitorsDiffer(const RECT& a, const RECT& b)
{
    // With the nearest monitor as default, a rectangle that lies on no monitor is still assigned
    // to one.
    return MonitorFromRect(&a, MONITOR_DEFAULTTONEAREST) != MonitorFromRect(&b, MONITOR_DEFAULTTONEAREST);
}

// The follower's rectangle moved onto the monitor of the new rectangle:
// its offset from its work area's corner scales with the two work areas.
RECT OntoMonitorOf(const RECT& target, RECT own)
{
    MONITORINFO from, to;
    // When either monitor can't be read, or both work areas are equal, the rectangle comes back
    // unchanged.
    if (!GetMonitorInfoCopy(MonitorFromRect(&own, MONITOR_DEFAULTTONEAREST), &from) ||
        !GetMonitorInfoCopy(MonitorFromRect(&target, MONITOR_DEFAULTTONEAREST), &to) ||
        EqualRect(&from.rcWork, &to.rcWork))
        return own;
    const double sx = double(to.rcWork.right - to.rcWork.left) / double(from.rcWork.right - from.rcWork.left);
    const double sy = double(to.rcWork.bottom - to.rcWork.top) / double(from.rcWork.bottom - from.rcWork.top);
    // Only the offset scales, the size stays. From a work area 1000 wide starting at 0 to one 2000
    // wide starting at 2000, a left edge of 100 becomes 2000 + 100 * 2 = 2200.
    const LONG x = to.rcWork.left + LONG(std::lround((own.left - from.rcWork.left) * sx));
    const LONG y = to.rcWork.top + LONG(std::lround((own.top - from.rcWork.top) * sy));
    OffsetRect(&own, x - own.left, y - own.top);
    return own;
}

} // namespace

// The table is built on the first call, so code that runs during static initialisation can already
// add entries to it.
std::vector<_creationEntry>& CLayoutWndManager::CreationTable()
{
    static std::vector<_creationEntry> table;
    return table;
}

CLayoutWndManager::CLayoutWndManager(std::vector<_creationEntry> creation)
{
    // Entries with a lower id or without a create function are dropped. When an id occurs twice,
    // the later entry replaces the earlier one.
    for (_creationEntry& entry : creation)
        if (entry.id >= LAYOUT_WINDOW_VISIBLE_VIDEO && entry.create)
            m_creation[entry.id] = std::move(entry);
}

CLayoutWndManager::~CLayoutWndManager()
{
    // The layouts must be saved while they still exist. The number map goes before the list
    // because it holds plain pointers to the layouts that the list owns.
    SaveLayoutList(kLayoutUserStore);
    m_numberMap.clear();
    m_layouts.clear();
    // The windows lose their manager before any is destroyed, so that none calls back into a
    // manager that is going away. The copy keeps them reachable after m_windows is emptied.
    std::vector<CLayoutWnd*> windows = m_windows;
    for (CLayoutWnd* w : windows)
        w->ForgetManager();
    m_windows.clear();
    for (CLayoutWnd* w : windows)
        if (w->IsOwned()) {
            // Destroying the window also deletes an owned object, through PostNcDestroy in
            // CLayoutWndTmpl. Without a window that message never comes, so the object is deleted
            // directly.
            if (w->GetLayoutHwnd())
                DestroyWindow(w->GetLayoutHwnd());
            else
                delete w;
        }
    // Another manager may have been set in the meantime; that one must stay.
    if (g_manager == this)
        g_manager = nullptr;
}

bool CLayoutWndManager::LoadLayouts(_tLayoutNumber initialNumber)
{
    m_currentNumber = m_previousNumber = initialNumber;
    // Thousands of keys of the same two files: each file is checked once.
    const ProfileReadBatch batch;
    // The order matters: AddLayout updates a layout of the same name, so what the user store holds
    // is laid over the defaults.
    LoadLayoutList(kLayoutDefaultsStore);
    LoadLayoutList(kLayoutUserStore);
    // If several layouts of one number carry the mark, the first in the list wins:
    // SetLayoutForNumber takes the mark from the others before the loop reaches them.
    for (const auto& layout : m_layouts)
        if (layout->GetOptions() & LAYOUT_OPT_ACTUAL_SET)
            SetLayoutForNumber(layout.get(), layout->GetNumber());
    return true;
}

// True when at least one entry was added or updated. An entry whose header can't be read is
// skipped and the rest are still tried.
bool CLayoutWndManager::LoadLayoutList(DWORD store)
{
    const LayoutValueReader read = StoreReader(store);
    const std::optional<std::string> countText = read("LAYOUT", "count");
    // A missing count, or text that is no number, gives 0, and the loop then reads nothing, as
    // with a negative count.
    const long count = countText ? std::strtol(countText->c_str(), nullptr, 10) : 0;
    bool any = false;
    // The list is outside input: a count beyond what any list holds reads nothing more.
    for (long i = 0; i < std::min(count, 4096L); ++i) {
        std::optional<std::string> name = read("LAYOUT", std::to_string(i).c_str());
        // A gap in the numbering only skips that index; the names after it are still read.
        if (!name || name->empty())
            continue;
        auto header = std::make_unique<_tLayoutPresetData>();
        // The stored name serves as both names before the header is read; snprintf cuts one that
        // is too long for the field and still terminates it.
        std::snprintf(header->name, sizeof header->name, "%s", name->c_str());
        std::snprintf(header->displayName, sizeof header->displayName, "%s", name->c_str());
        if (ReadLayoutHeader(read, *header, LAYOUT_SECTION_NAMED) && AddLayout(*header))
            any = true;
    }
    return any;
}

// Names are compared without regard to case, and a known name updates the existing layout in
// place, so pointers to it in the number map stay valid. A new layout joins the list only after it
// has taken the header; null means the header was refused.
CLayout* CLayoutWndManager::AddLayout(const _tLayoutPresetData& header)
{
    for (const auto& layout : m_layouts)
        if (strcasecmp(layout->GetName().c_str(), header.name) == 0)
            return layout->UpdateFromPresetData(header) ? layout.get() : nullptr;
    auto layout = std::make_unique<CLayout>(this);
    if (!layout->UpdateFromPresetData(header))
        return nullptr;
    m_layouts.push_back(std::move(layout));
    return m_layouts.back().get();
}

// Without a map entry, the first layout in the list with this number is chosen and recorded
// through SetLayoutForNumber. A lookup can therefore change option marks and set the changed
// state; later calls find the map entry.
CLayout* CLayoutWndManager::FindLayout(_tLayoutNumber number)
{
    if (auto it = m_numberMap.find(number); it != m_numberMap.end())
        return it->second;
    for (const auto& layout : m_layouts)
        if (layout->GetNumber() == number) {
            SetLayoutForNumber(layout.get(), number);
            return layout.get();
        }
    return nullptr;
}

void CLayoutWndManager::SetLayoutForNumber(CLayout* layout, _tLayoutNumber number)
{
    // Besides the map entry, the choice is kept in the options: among the layouts of this number
    // only the chosen one carries LAYOUT_OPT_ACTUAL_SET, which is how LoadLayouts finds it again.
    m_numberMap[number] = layout;
    for (const auto& other : m_layouts)
        if (other->GetNumber() == number)
            other->SetOptions(other.get() == layout ? other->GetOptions() | LAYOUT_OPT_ACTUAL_SET
                                                    : other->GetOptions() & ~LAYOUT_OPT_ACTUAL_SET);
    // The next ShowLayoutWindows adds this state to its apply flags and clears it.
    m_stateFlags |= LAYOUT_STATE_CHANGED;
}

// Like the getters after it, returns 0 when there is no active layout, which callers can't tell
// from an empty set.
_tLayoutWndID CLayoutWndManager::GetVisibleWindows()
{
    CLayout* layout = GetActiveLayout();
    return layout ? layout->GetVisibleWindows() : 0;
}

DWORD CLayoutWndManager::GetOptions()
{
    CLayout* layout = GetActiveLayout();
    return layout ? layout->GetOptions() : 0;
}

_tLayoutWndID CLayoutWndManager::GetMaximizedWindows()
{
    CLayout* layout = GetActiveLayout();
    return layout ? layout->GetMaximizedWindows() : 0;
}

void CLayoutWndManager::SetVisibleWindows(_tLayoutWndID windows)
{
    if (CLayout* layout = GetActiveLayout())
        layout->SetVisibleWindows(windows);
}

// False both when there is no active layout and when that layout yields no rectangle for the
// window.
bool CLayoutWndManager::GetLayoutRect(_tLayoutWndID id, RECT* rect, DWORD flags)
{
    CLayout* layout = GetActiveLayout();
    return layout && layout->GetWindowRect(id, rect, flags);
}

void CLayoutWndManager::RegisterWindow(CLayoutWnd* window)
{
    // Null and a second registration of the same window are ignored, so a window is in the list at
    // most once.
    if (!window || IsRegistered(window))
        return;
    m_windows.push_back(window);
    for (const auto& layout : m_layouts)
        layout->OnWindowRegistered(window->GetLayoutWndID());
    m_stateFlags |= LAYOUT_STATE_CHANGED;
}

void CLayoutWndManager::UnregisterWindow(CLayoutWnd* window)
{
    if (!IsRegistered(window))
        return;
    // The layouts are told while the window is still in the list. The active frame is reset as
    // well, or SetActiveFrameWindow would compare against a pointer to a window that has left.
    for (const auto& layout : m_layouts)
        layout->OnWindowUnregistered(window);
    m_windows.erase(std::find(m_windows.begin(), m_windows.end(), window));
    if (m_activeFrame == window)
        m_activeFrame = nullptr;
}

bool CLayoutWndManager::IsRegistered(const CLayoutWnd* window) const
{
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

CLayoutWnd* CLayoutWndManager::FindLayoutWindow(_tLayoutWndID id) const
{
    // The id is compared as a whole, not as a bit mask, so a combination of several windows finds
    // none of them. With equal ids the one registered first is returned.
    for (CLayoutWnd* w : m_windows)
        if (w->GetLayoutWndID() == id)
            return w;
    return nullptr;
}

bool CLayoutWndManager::SetActiveFrameWindow(HWND hwnd)
{
    CLayoutWnd* found = nullptr;
    // Climbs from the given window through its parents until a registered layout window is met, so
    // a control deep inside a window marks that window's frame. A null handle, or a chain without
    // a layout window, leaves no frame marked.
    for (HWND h = hwnd; h && !found; h = GetParent(h))
        for (CLayoutWnd* w : m_windows)
            if (w->GetLayoutHwnd() == h)
                found = w;
    // The result tells whether the marked frame changed, not whether one was found.
    if (found == m_activeFrame)
        return false;
    if (m_activeFrame && IsRegistered(m_activeFrame))
        m_activeFrame->ShowActiveFrame(false);
    m_activeFrame = found;
    if (found)
        found->ShowActiveFrame(true);
    return true;
}

// Returns the former value, so a caller can put it back afterwards. It reaches the windows
// registered at the time of the call.
DWORD CLayoutWndManager::SetFeedback(DWORD value)
{
    const DWORD previous = m_feedback;
    for (CLayoutWnd* w : m_windows)
        w->SetFeedback(value);
    m_feedback = value;
    return previous;
}

void CLayoutWndManager::ReportWindowRect(_tLayoutWndID id, const RECT& rect, DWORD flags)
{
    if (CLayoutWnd* w = FindLayoutWindow(id))
        w->ReportRect(&rect, flags);
}

void CLayoutWndManager::OnWindowRectChanged(_tLayoutWndID id, const RECT& rect, DWORD flags)
{
    CLayout* active = GetActiveLayout();
    if (!active)
        return;
    // The active layout takes the rectangle first; the link flags of this window then decide which
    // other layouts follow.
    active->StoreWindowRect(id, rect, flags);
    const DWORD windowFlags = active->GetWindowFlags(id);
    // Applies one link rule. With sameNumber the followers are the other layouts of the active
    // one's number, whatever their mode; without it, those of the same mode, whatever their
    // number. The combine step builds each follower's new rectangle from its own one.
    const auto follow = [&](DWORD flag, bool sameNumber, auto&& combine) {
        if (!(windowFlags & flag))
            return;
        for (const auto& layout : m_layouts) {
            CLayout* follower = layout.get();
            if (follower == active || (sameNumber ? follower->GetNumber() != active->GetNumber()
                                                  : !SameMode(follower->GetOptions(), active->GetOptions())))
                continue;
            RECT own = rect;
            const bool has = follower->GetWindowRect(id, &own, flags);
            // A follower that has no rectangle for the window yet starts from the new one.
            follower->StoreWindowRect(id, combine(has ? own : rect),
                                      flags | LAYOUT_STORE_MAXIMIZED_TOO | LAYOUT_STORE_BEFORE_FIRST);
        }
    };
    // With a new rectangle of 100,50,500,350 and an own one of 10,20,210,120, the follower gets
    // 10,20,410,320: its own corner, the new width of 400 and height of 300.
    const auto ownPositionNewSize = [&rect](RECT own) {
        return RECT{own.left, own.top, own.left + (rect.right - rect.left), own.top + (rect.bottom - rect.top)};
    };
    follow(LAYOUT_WND_FLAG_LINK_SIZE_SAME_NUMBER, true, ownPositionNewSize);
    // The reverse of the size rule: from the same numbers the follower gets 100,50,300,150. Each
    // rule reads the follower's rectangle afresh, so with position and size both linked the size
    // rule builds on the corner stored here.
    follow(LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE, false, [&rect](RECT own) {
        return RECT{rect.left, rect.top, rect.left + (own.right - own.left), rect.top + (own.bottom - own.top)};
    });
    follow(LAYOUT_WND_FLAG_LINK_SIZE_SAME_TYPE, false, ownPositionNewSize);
    follow(LAYOUT_WND_FLAG_LINK_MONITOR_SAME_TYPE, false,
           [&rect](RECT own) { return MonitorsDiffer(rect, own) ? OntoMonitorOf(rect, own) : own; });
}

// Makes the layout of the same number but other mode the active one, and narrows the window set
// for it. Returns the layout that was active before, not the new one; null means there is no
// partner, and then the set is unchanged.
CLayout* CLayoutWndManager::SwitchLayoutMode(_tLayoutWndID& windows, DWORD)
{
    CLayout* active = GetActiveLayout();
    if (!active)
        return nullptr;
    // Rectangles are reported while the old layout is still active. A window without a stored
    // rectangle reports its present client area, and empty rectangles are left out.
    for (CLayoutWnd* w : m_windows) {
        RECT r{};
        if (!active->GetWindowRect(w->GetLayoutWndID(), &r, 0))
            w->GetClientScreenRect(&r);
        if (!IsRectEmptyValue(r))
            w->ReportRect(&r, 0);
    }
    const auto it = std::find_if(m_layouts.begin(), m_layouts.end(),
                                 [active](const auto& l) { return l.get() == active; });
    CLayout* partner = nullptr;
    // The loop doesn't stop at a match, so the last partner behind the active layout is taken.
    // Only if none follows does the second loop look backwards, where the match nearest the start
    // of the list wins.
    for (auto f = it; f != m_layouts.end(); ++f)
        if ((*f)->GetNumber() == active->GetNumber() && !SameMode((*f)->GetOptions(), active->GetOptions()))
            partner = f->get();
    if (!partner)
        for (auto b = std::make_reverse_iterator(it); b != m_layouts.rend(); ++b)
            if ((*b)->GetNumber() == active->GetNumber() && !SameMode((*b)->GetOptions(), active->GetOptions()))
                partner = b->get();
    if (!partner)
        return nullptr;
    SetLayoutForNumber(partner, m_currentNumber);
    const _tLayoutWndID oldVisible = active->GetVisibleWindows();
    // The partner's windows stay, except those the old layout showed and the caller no longer asks
    // for. With 0111 visible before, 0011 asked for and 1101 in the partner, the result is 1101 &
    // (1000 | 0011) = 1001.
    windows = partner->GetVisibleWindows() & (~oldVisible | windows);
    return active;
}

bool CLayoutWndManager::HasModePartner()
{
    CLayout* active = GetActiveLayout();
    if (!active)
        return false;
    return std::any_of(m_layouts.begin(), m_layouts.end(), [active](const auto& l) {
        // Stricter than SameMode: every mode bit must be opposite, not just one. For a mask of two
        // bits, 01 and 10 are partners, 01 and 11 are not. ToggleLayoutMode relies on this when it
        // flips all mode bits.
        return l.get() != active && l->GetNumber() == active->GetNumber() &&
               ((l->GetOptions() ^ active->GetOptions()) & LAYOUT_OPT_MODE) == LAYOUT_OPT_MODE;
    });
}

void CLayoutWndManager::CreateWindowsOnDemand(_tLayoutWndID windows, CLayout* layout)
{
    // A null layout stands for the active one; with neither, nothing is created or destroyed.
    if (!layout && !(layout = GetActiveLayout()))
        return;
    // Only windows made on demand are destroyed, and only when the layout flags them so. They are
    // collected first because their destruction can change m_windows, which would upset a loop
    // over it.
    std::vector<CLayoutWnd*> doomed;
    for (CLayoutWnd* w : m_windows)
        if (w->IsOwned() && !(windows & w->GetLayoutWndID()) &&
            (layout->GetWindowFlags(w->GetLayoutWndID()) & LAYOUT_WND_FLAG_DESTROY_INVISIBLE))
            doomed.push_back(w);
    for (CLayoutWnd* w : doomed) {
        if (w->GetLayoutHwnd())
            DestroyWindow(w->GetLayoutHwnd());
        else {
            // With no window to destroy, the object has to leave the list before it is deleted, or
            // the list would keep a dangling pointer.
            UnregisterWindow(w);
            delete w;
        }
    }
    for (auto& [id, entry] : m_creation) {
        // A window already registered under the id is kept, whoever made it.
        if (!(windows & id) || FindLayoutWindow(id))
            continue;
        CLayoutWnd* created = entry.create();
        if (!created)
            continue;
        CLayoutWnd* frame = FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MAINFRAME);
        HWND parent = frame ? frame->GetLayoutHwnd() : nullptr;
        // A title the string table lacks is no title.
        const std::string title = entry.titleId ? LoadResString(entry.titleId) : "";
        // Ownership is set only after creation succeeded. Until then PostNcDestroy leaves the
        // object alone, so after a failure the delete here is the only one.
        if (created->CreateLayoutWindow(parent, id, title.empty() ? nullptr : title.c_str()) == 1)
            created->SetOwned(true);
        else
            delete created;
    }
}

// First half of a pass for one window: it is hidden if asked, restored if it is not to be
// maximised, and then told of the new layout. ShowWindowForLayout is the second half and takes
// back the hidden mark set here.
void CLayoutWndManager::PrepareWindowForLayout(CLayoutWnd* window, CLayout*, _tLayoutWndID windows, DWORD options,
                                               bool maximized)
{
    const bool isFrame = window->GetLayoutWndID() == LAYOUT_WINDOW_VISIBLE_MAINFRAME;
    // A main frame that belongs to the new set stays on screen unless the flags include it
    // explicitly.
    const bool frameExcepted = isFrame && !(m_applyFlags & LAYOUT_APPLY_MAINFRAME_TOO) &&
                               (windows & LAYOUT_WINDOW_VISIBLE_MAINFRAME);
    if ((m_applyFlags & LAYOUT_APPLY_HIDE_FIRST) && !(m_applyFlags & LAYOUT_APPLY_NO_SHOW) && !frameExcepted &&
        window->GetLayoutHwnd())
        ShowWindow(window->GetLayoutHwnd(), SW_HIDE);
    window->SetHiddenByLayout(true);
    window->OnBeforeHide(m_applyFlags, maximized);
    // The restore comes before OnLayoutChanged, so the window meets the new layout already in its
    // normal state.
    if (window->IsMaximized() && !maximized)
        window->SetMaximized(false, false);
    window->OnLayoutChanged(windows, options);
}

void CLayoutWndManager::ShowWindowForLayout(CLayoutWnd* window, CLayout* layout, _tLayoutWndID windows, bool maximized)
{
    HWND hwnd = window->GetLayoutHwnd();
    const _tLayoutWndID id = window->GetLayoutWndID();
    // The plain show command doesn't activate, so a pass over many windows doesn't move the focus
    // from one to the next.
    const int command = maximized ? window->GetMaximizedShowCommand() : SW_SHOWNOACTIVATE;
    // During startup nothing is shown until every named window the layout wants visible is
    // registered; until then each show turns into a hide.
    bool permitted = true;
    if (m_startup)
        for (const LayoutName& w : LayoutWindowNames())
            if ((layout->GetVisibleWindows() & w.value) && !FindLayoutWindow(_tLayoutWndID(w.value)))
                permitted = false;
    RECT layoutRect{}, current{};
    // A frame that is already maximised would be passed over by the next check. If its layout
    // rectangle lies on another monitor, the forced call maximises it again there.
    if (id == LAYOUT_WINDOW_VISIBLE_MAINFRAME && window->IsMaximized() && maximized && hwnd &&
        layout->GetWindowRect(id, &layoutRect, LAYOUT_RECT_WORK_AREA) && ::GetWindowRect(hwnd, &current) &&
        MonitorsDiffer(layoutRect, current))
        window->SetMaximized(true, true);
    if (!window->IsMaximized() && maximized)
        window->SetMaximized(true, false);
    if (maximized)
        window->OnShownMaximized();
    window->SetHiddenByLayout(false);
    window->OnBeforeShow(m_applyFlags, maximized);
    if (!(m_applyFlags & LAYOUT_APPLY_NO_SHOW) && hwnd) {
        // A window with id 0 belongs to no set and is shown in every layout.
        int show = (windows & id) || id == 0 ? command : SW_HIDE;
        // This flag hides the windows of the set too, with the same exception for the main frame
        // as in PrepareWindowForLayout.
        if ((m_applyFlags & LAYOUT_APPLY_HIDDEN) &&
            !(id == LAYOUT_WINDOW_VISIBLE_MAINFRAME && !(m_applyFlags & LAYOUT_APPLY_MAINFRAME_TOO) &&
              (windows & LAYOUT_WINDOW_VISIBLE_MAINFRAME)))
            show = SW_HIDE;
        // A window its layout maximised has its rectangle already; showing it
        // maximised again would let the platform place it.
        if (show == window->GetMaximizedShowCommand() && window->IsMaximized())
            show = SW_SHOWNA;
        ShowWindow(hwnd, permitted && window->MayShow() ? show : SW_HIDE);
        // Top-level windows are painted at once; child windows wait for the redraw at the end of
        // the pass.
        if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
            UpdateWindow(hwnd);
    }
    // ShowLayoutWindows asks for this mark on the next pass, to tell MayStayMaximized whether the
    // window was shown before.
    layout->MarkWindowShown(window);
}

void CLayoutWndManager::MoveToRects(CLayout* layout, const LayoutRectMap& rects, bool onlyVisible)
{
    for (CLayoutWnd* w : m_windows) {
        const _tLayoutWndID id = w->GetLayoutWndID();
        auto it = rects.find(id);
        // Windows for which the calculation gave no rectangle keep their place, as do invisible
        // ones when only visible windows are wanted.
        if (it == rects.end() || (onlyVisible && !(layout->GetVisibleWindows() & id)))
            continue;
        w->MoveToRect(it->second);
        // The layout stores the rectangle too, so its record agrees with what was calculated.
        layout->StoreWindowRect(id, it->second, 0);
        if ((m_applyFlags & LAYOUT_APPLY_UPDATE_WINDOWS) && !(m_applyFlags & LAYOUT_APPLY_NO_SHOW) &&
            w->GetLayoutHwnd())
            UpdateWindow(w->GetLayoutHwnd());
    }
}

void CLayoutWndManager::ShowLayoutWindows(_tLayoutWndID windows, DWORD options, DWORD applyFlags,
                                          _tLayoutWndID maximize, _tLayoutWndID restore)
{
    CLayout* active = GetActiveLayout();
    // Asking for what is already active ends here; callers that pass the layout's own values need
    // LAYOUT_APPLY_FORCE to get a pass.
    if (active && windows == active->GetVisibleWindows() && options == active->GetOptions() &&
        !(applyFlags & LAYOUT_APPLY_FORCE))
        return;
    // While this is set, Recalculate returns at once unless forced, so windows moving during the
    // pass don't start further layouts.
    m_busy = true;
    CLayout* previous = nullptr;
    if (active && !SameMode(options, active->GetOptions()))
        previous = SwitchLayoutMode(windows, options);
    // Fetched again because a mode switch has made another layout the active one.
    CLayout* layout = GetActiveLayout();
    if (!layout) {
        m_busy = false;
        return;
    }
    if (previous && previous != layout) {
        // After a switch the new layout's own options count, not those the caller passed.
        options = layout->GetOptions();
        if (CLayoutDock* dock = layout->GetDock())
            dock->TakeSnapshot();
    }
    // Restore overrides maximise, and the always maximised windows override both. With 0110
    // stored, maximise 0001, restore 0010 and always 1000, the result is (0111 & 1101) | 1000 =
    // 1101.
    _tLayoutWndID maximized = ((layout->GetMaximizedWindows() | maximize) & ~restore) |
                              layout->GetAlwaysMaximizedWindows();
    if (!(applyFlags & LAYOUT_APPLY_NO_CREATE))
        CreateWindowsOnDemand(windows, layout);
    // Kept in a member for the helpers, together with the pending state, whose changed bit is then
    // used up.
    m_applyFlags = applyFlags | m_stateFlags;
    m_stateFlags &= ~LAYOUT_STATE_CHANGED;
    CLayoutWnd* frame = FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MAINFRAME);
    if ((m_applyFlags & LAYOUT_APPLY_LOCK_UPDATE) && frame && frame->GetLayoutHwnd())
        LockWindowUpdate(frame->GetLayoutHwnd());
    // Goes backwards through the registration order. Each window may refuse to stay maximised, and
    // its bit must be gone before it is prepared and before the set is stored.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        CLayoutWnd* w = *it;
        if (!w->MayStayMaximized(!layout->IsWindowShown(w)))
            maximized &= ~w->GetLayoutWndID();
        PrepareWindowForLayout(w, layout, windows, options, (maximized & w->GetLayoutWndID()) != 0);
    }
    layout->SetVisibleWindows(windows);
    // Read back, so the rest of the pass follows the set the layout actually holds.
    windows = layout->GetVisibleWindows();
    // A frame that isn't maximised gets its rectangle before the other windows are laid out. It is
    // moved only after a mode switch or when forced.
    if (!(maximized & LAYOUT_WINDOW_VISIBLE_MAINFRAME)) {
        LayoutRectMap rects;
        layout->Calculate(&rects, LAYOUT_CALC_MAINFRAME_ONLY, previous, maximized);
        if (previous || (applyFlags & LAYOUT_APPLY_FORCE))
            MoveToRects(layout, rects, false);
    }
    layout->SetMaximizedWindows(maximized);
    LinkMaximizedStates(layout);
    if (frame) {
        ShowWindowForLayout(frame, layout, windows, (maximized & LAYOUT_WINDOW_VISIBLE_MAINFRAME) != 0);
        // The frame is shown before the windows are calculated. The call must be forced because
        // m_busy is still set.
        Recalculate(true);
    }
    // Works on a copy, since showing a window may register or unregister others.
    for (CLayoutWnd* w : std::vector<CLayoutWnd*>(m_windows))
        if (w != frame)
            ShowWindowForLayout(w, layout, windows, (maximized & w->GetLayoutWndID()) != 0);
    m_applyFlags = 0;
    m_busy = false;
    if (frame && frame->GetLayoutHwnd()) {
        LockWindowUpdate(nullptr);
        // Every window is painted afresh, frames included: styles changed
        // above without a redraw.
        RedrawWindow(frame->GetLayoutHwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

// Copies only the maximised state, and only for windows linked by flag, into layouts of the same
// mode that have a record for the window; the rest of each record stays.
void CLayoutWndManager::LinkMaximizedStates(CLayout* active)
{
    for (CLayoutWnd* w : m_windows) {
        const _tLayoutWndID id = w->GetLayoutWndID();
        _tLayoutWindowInfo info;
        if (!(active->GetWindowFlags(id) & LAYOUT_WND_FLAG_LINK_MAX_SAME_TYPE) || !active->GetWindowInfo(id, &info))
            continue;
        for (const auto& layout : m_layouts) {
            _tLayoutWindowInfo other;
            if (layout.get() == active || !SameMode(layout->GetOptions(), active->GetOptions()) ||
                !layout->GetWindowInfo(id, &other))
                continue;
            other.isMaximized = info.isMaximized;
            layout->SetWindowInfo(other);
        }
    }
}

void CLayoutWndManager::Recalculate(bool force)
{
    CLayout* layout = GetActiveLayout();
    if ((m_busy && !force) || !layout)
        return;
    LayoutRectMap rects;
    const DWORD mode = (m_applyFlags & LAYOUT_APPLY_CALC_ALL) ? 14 : 12;
    const DWORD code = layout->Calculate(&rects, mode, nullptr, layout->GetMaximizedWindows());
    // A 2 in bits 16 to 23, as in 0x20000, makes the rectangles void: a whole pass runs with the
    // mode bits flipped instead, and that pass does its own placing.
    if (((code >> 16) & 0xFF) == 2) {
        ShowLayoutWindows(layout->GetVisibleWindows(), layout->GetOptions() ^ LAYOUT_OPT_MODE,
                          m_applyFlags | LAYOUT_APPLY_HIDE_FIRST);
        return;
    }
    MoveToRects(layout, rects, true);
}

void CLayoutWndManager::SetCurrentLayout(_tLayoutNumber number)
{
    if (number == m_currentNumber)
        return;
    // An unknown number leaves the current layout and both numbers untouched.
    CLayout* layout = FindLayout(number);
    if (!layout)
        return;
    m_previousNumber = m_currentNumber;
    m_currentNumber = number;
    layout->SetZOrderDone(false);
    if (CLayoutDock* dock = layout->GetDock())
        dock->TakeSnapshot();
    // The values passed are the layout's own, so without the force flag the pass would return
    // early. Focus follows last, when the windows are on screen.
    ShowLayoutWindows(layout->GetVisibleWindows(), layout->GetOptions(),
                      LAYOUT_APPLY_FORCE | LAYOUT_APPLY_HIDE_FIRST | LAYOUT_APPLY_WINDOWS_CHANGED |
                          LAYOUT_APPLY_LOCK_UPDATE);
    layout->FocusDefaultWindow();
}

// Loads another layout of the current number into the active one by copying its content; the
// active layout stays the same object. False when no other layout of that number has the name,
// compared without regard to case.
bool CLayoutWndManager::SelectLayoutVariant(const std::string& name)
{
    CLayout* active = GetActiveLayout();
    if (!active)
        return false;
    for (const auto& layout : m_layouts) {
        if (layout.get() == active || layout->GetNumber() != m_currentNumber ||
            strcasecmp(layout->GetName().c_str(), name.c_str()) != 0)
            continue;
        // These are copies, so the text handed to CopyFrom stays valid while the layout is
        // overwritten.
        const std::string ownName = active->GetName(), ownDisplay = active->GetName(true);
        // The active layout keeps its own name; the check of unique names
        // must not see it as taken by itself.
        active->CopyFrom(*layout, ownName.c_str(), ownDisplay.c_str());
        if (CLayoutDock* dock = active->GetDock())
            dock->TakeSnapshot();
        ShowLayoutWindows(active->GetVisibleWindows(), active->GetOptions(),
                          LAYOUT_APPLY_FORCE | LAYOUT_APPLY_HIDE_FIRST | LAYOUT_APPLY_WINDOWS_CHANGED |
                              LAYOUT_APPLY_LOCK_UPDATE);
        active->FocusDefaultWindow();
        return true;
    }
    return false;
}

void CLayoutWndManager::ToggleLayoutWindows(_tLayoutWndID toggled)
{
    CLayout* layout = GetActiveLayout();
    if (!layout)
        return;
    const _tLayoutWndID visible = layout->GetVisibleWindows();
    // Each toggled bit flips on its own, and one that ends up set makes the whole call count as
    // showing. From 0110, toggling 0011 gives 0101, which shows the lowest window and hides the
    // next.
    const _tLayoutWndID next = visible ^ toggled;
    const bool shows = (next & toggled) != 0;
    // An empty allowed set means no limit. Otherwise the call is refused only when none of the
    // toggled windows is allowed.
    if (layout->GetAllowedWindows() && shows && !(layout->GetAllowedWindows() & toggled))
        return;
    DWORD options = layout->GetOptions();
    DWORD flags = LAYOUT_APPLY_FORCE;
    // Closing a window can take the layout out of embedded mode if that window is flagged for it.
    // The changed mode bits then make ShowLayoutWindows look for the partner layout.
    if ((options & LAYOUT_OPT_EMBEDDED) && !shows) {
        bool forceFree = false;
        for (const LayoutName& w : LayoutWindowNames())
            if ((toggled & w.value) &&
                (layout->GetWindowFlags(_tLayoutWndID(w.value)) & LAYOUT_WND_FLAG_INVISIBLE_FORCE_FREE_LAYOUT))
                forceFree = true;
        if (forceFree) {
            options = (options & ~LAYOUT_OPT_EMBEDDED) | LAYOUT_OPT_FREE;
            flags |= LAYOUT_APPLY_HIDE_FIRST;
        }
    }
    ShowLayoutWindows(next, options, flags);
}

void CLayoutWndManager::SaveLayoutList(DWORD store)
{
    // An empty list is not written, so it can't replace a stored one.
    if (!IsLayoutSavingOn() || m_layouts.empty())
        return;
    WriteLayoutValue(store, "LAYOUT", nullptr, nullptr);
    int n = 0;
    for (const auto& layout : m_layouts) {
        // Names are numbered from 0 without gaps and the count follows at the end, the form
        // LoadLayoutList reads.
        WriteLayoutValue(store, "LAYOUT", std::to_string(n++).c_str(), layout->GetName().c_str());
        layout->Save();
    }
    WriteLayoutValue(store, "LAYOUT", "count", std::to_string(n).c_str());
}

// ---- program-wide entry points ----------------------------------------------------------------

CLayoutWndManager* GetLayoutManager() { return g_manager; }
void SetLayoutManager(CLayoutWndManager* manager) { g_manager = manager; }

_tLayoutWndID GetVisibleLayoutWindows() { return g_manager ? g_manager->GetVisibleWindows() : 0; }
DWORD GetCurrentLayoutOptions() { return g_manager ? g_manager->GetOptions() : 0; }
_tLayoutNumber GetCurrentLayoutNumber() { return g_manager ? g_manager->GetCurrentNumber() : LAYOUT_NUM_DEFAULT; }

void SetCurrentLayout(_tLayoutNumber number)
{
    if (g_manager)
        g_manager->SetCurrentLayout(number);
}

bool SelectLayoutVariant(const std::string& name) { return g_manager && g_manager->SelectLayoutVariant(name); }

bool SelectOriginalPresetVariant()
{
    CLayout* layout = g_manager ? g_manager->GetActiveLayout() : nullptr;
    if (!layout)
        return false;
    // A layout that names no original preset falls back to the variant called _default. The result
    // is true even if no such variant exists; false means only that there is no active layout.
    const std::string preset = layout->GetOriginalPreset().empty() ? "_default" : layout->GetOriginalPreset();
    g_manager->SelectLayoutVariant(preset);
    return true;
}

_tLayoutNumber GetSavedLayoutNumber() { return g_manager ? g_manager->GetSavedLayoutNumber() : LAYOUT_NUM_DEFAULT; }

void SetSavedLayoutNumber(_tLayoutNumber number)
{
    if (g_manager)
        g_manager->SetSavedLayoutNumber(number);
}

bool HasModePartner() { return g_manager && g_manager->HasModePartner(); }

void ToggleLayoutMode()
{
    // This check also covers a missing manager, so g_manager can be used below without another
    // test.
    if (!HasModePartner())
        return;
    // The flipped mode differs from the active one, so the pass runs without the force flag.
    g_manager->ShowLayoutWindows(g_manager->GetVisibleWindows(), g_manager->GetOptions() ^ LAYOUT_OPT_MODE,
                                 LAYOUT_APPLY_LOCK_UPDATE | LAYOUT_APPLY_HIDE_FIRST);
}

void ReapplyCurrentLayout()
{
    // Windows and options are the present ones, so only the force flag makes the pass run.
    if (g_manager)
        g_manager->ShowLayoutWindows(g_manager->GetVisibleWindows(), g_manager->GetOptions(), LAYOUT_APPLY_FORCE);
}

void ShowLayoutWindows(_tLayoutWndID windows, DWORD options, DWORD applyFlags, _tLayoutWndID maximize,
                       _tLayoutWndID restore)
{
    if (g_manager)
        g_manager->ShowLayoutWindows(windows, options, applyFlags, maximize, restore);
}

DWORD SetLayoutFeedback(DWORD value) { return g_manager ? g_manager->SetFeedback(value) : 0; }

void ReportLayoutWindowRect(_tLayoutWndID id, const RECT& rect, DWORD flags)
{
    if (g_manager)
        g_manager->ReportWindowRect(id, rect, flags);
}

void SetActiveLayoutFrameWindow(HWND window)
{
    if (g_manager)
        g_manager->SetActiveFrameWindow(window);
}
