/*
 * Keeps the window records of one layout, turns their rectangles into screen positions and back,
 * and runs the calculator that places the windows. Presets and the defaults store fill the default
 * records; preparing a window copies its default into the current records, reads the user's values
 * over it and enters its alignment rules in the dependency graph. The rectangle getters convert
 * out of layout coordinates through the registered layout window, and StoreWindowRect converts
 * back, so the two must stay mirror images. StoreWindowRect also refuses a window whose record
 * isn't marked as calculated yet, unless its flags lift that condition.
 */
#include "mainframe/Layout.h"

#include "core/Logger.h"
#include "mainframe/LayoutCalculator.h"
#include "mainframe/LayoutDock.h"
#include "mainframe/LayoutWndManager.h"
#include "video/ObjectGeometry.h"

#include "platform/profile/Profile.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "platform/win32/Time.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Halves go away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3, so offsets
// to the left of a monitor's edge round like those to the right.
long RoundHalfAway(double v) { return std::lround(v); }

// Either output may be null. A rectangle that touches no monitor yields a null handle and so
// false, with both outputs left as they were.
bool MonitorRects(const RECT& rect, RECT* monitor, RECT* work)
{
    MONITORINFO info;
    if (!GetMonitorInfoCopy(MonitorFromRect(&rect, MONITOR_DEFAULTTONULL), &info))
        return false;
    if (monitor)
        *monitor = info.rcMonitor;
    if (work)
        *work = info.rcWork;
    return true;
}

// Takes the first display of the list as the primary one, so the list must not be empty.
RECT PrimaryMonitor() { return GetDisplayMonitors().front().monitor; }

// One equal dimension is enough: an entry for 1920x1200 also matches a 1920x1080 monitor. The
// callers stop at the first match, so the order of their lists decides.
bool SizeMatches(int32_t width, int32_t height, const RECT& monitor)
{
    return width == monitor.right - monitor.left || height == monitor.bottom - monitor.top;
}

// Cuts the text to fit and always ends it with a zero: a field of 32 bytes keeps at most 31
// characters. The size must be at least 1, because size - 1 is unsigned and would wrap at 0.
void CopyField(char* field, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

} // namespace

bool GetMonitorInfoCopy(HMONITOR monitor, MONITORINFO* info)
{
    if (!monitor || !info)
        return false;
    // The query fills a local record, so the caller's stays untouched on failure and needn't have
    // its cbSize set.
    MONITORINFO copy{};
    copy.cbSize = sizeof copy;
    if (!GetMonitorInfo(monitor, &copy))
        return false;
    *info = copy;
    return true;
}

bool FindSecondaryMonitor(DisplayMonitor* monitor)
{
    std::vector<DisplayMonitor> monitors = GetDisplayMonitors();
    if (monitors.size() < 2)
        return false;
    // Distances start from the work area, not the full monitor: with a 40 pixel taskbar at the
    // bottom, a display directly below is 40 away, while one directly to the right is 0 away.
    const RECT& primary = monitors[0].work;
    long best = -1;
    for (size_t i = 1; i < monitors.size(); ++i) {
        const RECT& m = monitors[i].monitor;
        // The horizontal and vertical gaps are added, and an axis on which the two overlap counts
        // 0. With a primary work area ending at x = 1920, a display beside it that starts at 3840
        // has a gap of 1920.
        const long gap = std::max({0L, long(m.left - primary.right), long(primary.left - m.right)}) +
                         std::max({0L, long(m.top - primary.bottom), long(primary.top - m.bottom)});
        // The strict comparison keeps the earlier display when two are equally near.
        if (best < 0 || gap < best) {
            best = gap;
            *monitor = monitors[i];
        }
    }
    return true;
}

// Moves a rectangle onto the monitor of the reference, keeping its size. False means nothing was
// moved: a rectangle lies on no monitor, or both are on the same one already.
bool MoveRectToMonitor(const RECT& reference, RECT* rect)
{
    RECT refMonitor, ownMonitor;
    if (!rect || !MonitorRects(reference, &refMonitor, nullptr) || !MonitorRects(*rect, &ownMonitor, nullptr) ||
        std::memcmp(&refMonitor, &ownMonitor, sizeof(RECT)) == 0)
        return false;
    // Only the upper left corner is scaled. From a monitor at 0 to 1920 to one at 1920 to 4480, sx
    // is 1.333, so a left edge of 480 lands at 1920 + 640 = 2560.
    const double sx = double(refMonitor.right - refMonitor.left) / double(ownMonitor.right - ownMonitor.left);
    const double sy = double(refMonitor.bottom - refMonitor.top) / double(ownMonitor.bottom - ownMonitor.top);
    const long x = refMonitor.left + RoundHalfAway((rect->left - ownMonitor.left) * sx);
    const long y = refMonitor.top + RoundHalfAway((rect->top - ownMonitor.top) * sy);
    OffsetRect(rect, x - rect->left, y - rect->top);
    return true;
}

CLayout::CLayout(CLayoutWndManager* manager) : m_manager(manager) { GetSystemTimeAsFileTime(&m_timeStamp); }

// Defined here because the header only declares CLayoutDock, and the unique_ptr needs the complete
// type to delete it.
CLayout::~CLayout() = default;

// Null without a manager or a registered window. The rectangle methods then skip the window's
// conversions and work on the plain record.
CLayoutWnd* CLayout::LayoutWindowOf(_tLayoutWndID id) const
{
    return m_manager ? m_manager->FindLayoutWindow(id) : nullptr;
}

// The pointer leads into the map, so a later SetWindowInfo for the same window changes what it
// shows. Methods that modify a record copy it first.
const _tLayoutWindowInfo* CLayout::CurrentInfo(_tLayoutWndID id) const
{
    auto it = m_windowInfos.find(id);
    return it == m_windowInfos.end() ? nullptr : &it->second;
}

bool CLayout::LoadFromPresetData(const _tLayoutPresetData& data)
{
    if (!data.name[0])
        return false;
    m_name = data.name;
    m_displayName = data.displayName[0] ? data.displayName : data.name;
    m_timeStamp = data.timeStamp;
    m_version = data.version;
    m_origVisibleWindows = data.visibleWindows;
    m_origOptions = data.options;
    // Must be set before UpdateFromPresetData runs at the end, which would otherwise call back
    // here without end.
    m_isLoaded = true;
    m_number = data.number;
    // A starting value: UpdateFromPresetData replaces it when the preset names allowed windows of
    // its own.
    m_allowedWindows = data.visibleWindows;
    // The count is clamped to 32 entries. emplace keeps what is there already, so the first of two
    // entries with the same window wins.
    for (int i = 0; i < std::min(data.windowInfoCount, 32); ++i)
        m_defaultWindowInfos.emplace(data.windowInfos[i].wndID, data.windowInfos[i]);
    // The defaults store is read after the preset's records are in, first the global section and
    // then the one named after this layout, so the more specific section comes last.
    const LayoutValueReader defaults = StoreReader(kLayoutDefaultsStore);
    for (const LayoutName& window : LayoutWindowNames()) {
        const _tLayoutWndID id = _tLayoutWndID(window.value);
        ReadLayoutWindowInfo(defaults, m_name.c_str(), id, m_defaultWindowInfos, LAYOUT_SECTION_GLOBAL);
        ReadLayoutWindowInfo(defaults, m_name.c_str(), id, m_defaultWindowInfos,
                             LAYOUT_SECTION_NAMED | LAYOUT_SECTION_OR_FLAGS);
    }
    return UpdateFromPresetData(data);
}

// Serves both the first load and later refreshes. An empty name is refused before anything
// changes.
bool CLayout::UpdateFromPresetData(const _tLayoutPresetData& data)
{
    if (!data.name[0])
        return false;
    m_visibleWindows = data.visibleWindows;
    m_options = data.options;
    m_wasCalculated = data.wasCalculated != 0;
    m_number = data.number;
    // Zero or empty means "not given" for this field and the next two, and the value held so far
    // stays.
    if (data.allowedWindows)
        m_allowedWindows = data.allowedWindows;
    if (data.fallbackCalculator[0])
        m_fallbackCalculator = data.fallbackCalculator;
    if (data.defaultFocus)
        m_defaultFocus = data.defaultFocus;
    // A layout not loaded yet takes the long way: LoadFromPresetData builds the defaults, marks it
    // loaded and comes back here for the rest.
    if (!m_isLoaded)
        return LoadFromPresetData(data);
    if ((m_options & LAYOUT_OPT_DOCKING) && !m_dock)
        m_dock = std::make_unique<CLayoutDock>(m_manager, this);
    m_originalPreset = data.originalPreset;
    // Windows prepared earlier return at once, so a refresh doesn't overwrite their current
    // records with defaults.
    for (const LayoutName& window : LayoutWindowNames())
        OnWindowRegistered(_tLayoutWndID(window.value));
    return true;
}

// Names are compared without regard to case, and the layout itself is left out, so it may keep its
// own name.
bool CLayout::IsNameUnique(const std::string& name) const
{
    if (!m_manager)
        return true;
    for (const auto& layout : m_manager->Layouts())
        if (layout.get() != this && strcasecmp(layout->m_name.c_str(), name.c_str()) == 0)
            return false;
    return true;
}

// Takes over the other layout's state under a new name. A null or taken name is refused before
// anything changes.
bool CLayout::CopyFrom(const CLayout& other, const char* name, const char* displayName)
{
    if (!name || !IsNameUnique(name))
        return false;
    // The positions of windows maximized in this layout are noted before the records are replaced,
    // and are put back at the end for those that are still maximized.
    std::map<_tLayoutWndID, RECT> remembered;
    const _tLayoutWndID maximized = GetMaximizedWindows();
    if (m_manager)
        for (CLayoutWnd* window : m_manager->Windows()) {
            const _tLayoutWndID id = window->GetLayoutWndID();
            RECT r{};
            if (IsAllowed(id) && (maximized & id) && GetWindowRect(id, &r, 0))
                remembered[id] = r;
        }
    m_origVisibleWindows = other.m_origVisibleWindows;
    m_origOptions = other.m_origOptions;
    m_visibleWindows = other.m_visibleWindows;
    m_options = other.m_options;
    m_number = other.m_number;
    m_windowInfos = other.m_windowInfos;
    m_defaultWindowInfos = other.m_defaultWindowInfos;
    m_isLoaded = other.m_isLoaded;
    m_manager = other.m_manager;
    m_wasCalculated = other.m_wasCalculated;
    m_fallbackCalculator = other.m_fallbackCalculator;
    m_preparedWindows = other.m_preparedWindows;
    m_allowedWindows = other.m_allowedWindows;
    m_defaultFocus = other.m_defaultFocus;
    m_version = other.m_version;
    m_originalPreset = other.m_originalPreset;
    m_shownWindows = other.m_shownWindows;
    m_name = name;
    m_displayName = displayName && *displayName ? displayName : name;
    // The new set of windows has not been put in order yet.
    m_zOrderDone = false;
    // A dock is bound to the layout it was made for, so it can't be taken from the other one; this
    // layout gets its own if the other has one.
    m_dock.reset();
    if (other.m_dock)
        m_dock = std::make_unique<CLayoutDock>(m_manager, this);
    // The graph is not among the copied members. The rules of the copied records are entered here,
    // after m_windowInfos and m_allowedWindows, which BuildDependencies reads.
    for (const LayoutName& window : LayoutWindowNames())
        BuildDependencies(_tLayoutWndID(window.value));
    const _tLayoutWndID maximizedNow = GetMaximizedWindows();
    // Both flags are needed: StoreWindowRect would otherwise turn these windows down for being
    // maximized, or for a copied record that was never calculated.
    for (const auto& [id, rect] : remembered)
        if (IsAllowed(id) && (maximizedNow & id))
            StoreWindowRect(id, rect, LAYOUT_STORE_MAXIMIZED_TOO | LAYOUT_STORE_BEFORE_FIRST);
    return true;
}

// The mode bits stay as they are, whatever the argument holds there; all other bits come from the
// argument.
void CLayout::SetOptionsKeepingMode(DWORD options)
{
    m_options = (options & ~LAYOUT_OPT_MODE) | (m_options & LAYOUT_OPT_MODE);
}

bool CLayout::SetVisibleWindows(_tLayoutWndID windows)
{
    if (m_options & LAYOUT_OPT_READ_ONLY)
        return false;
    m_visibleWindows = windows;
    return true;
}

bool CLayout::GetWindowInfo(_tLayoutWndID id, _tLayoutWindowInfo* info) const
{
    const _tLayoutWindowInfo* held = CurrentInfo(id);
    if (!held || !info)
        return false;
    *info = *held;
    return true;
}

// Works on its own copy, so a record taken from the map can be passed. The layout window sees the
// copy before it is stored, and a window without a record gets one.
void CLayout::SetWindowInfo(_tLayoutWindowInfo info)
{
    if (CLayoutWnd* window = LayoutWindowOf(info.wndID))
        window->AdjustWindowInfo(info);
    m_windowInfos[info.wndID] = info;
}

bool CLayout::ResetWindowInfo(_tLayoutWndID id)
{
    if (id == 0)
        return false;
    auto it = m_defaultWindowInfos.find(id);
    if (it == m_defaultWindowInfos.end() && !IsAllowed(id))
        return false;
    // An allowed window without defaults starts from a blank record. Its id has to be filled in,
    // since SetWindowInfo uses it as the key.
    _tLayoutWindowInfo info = it != m_defaultWindowInfos.end() ? it->second : _tLayoutWindowInfo{};
    info.wndID = id;
    SetWindowInfo(info);
    return true;
}

DWORD CLayout::GetWindowFlags(_tLayoutWndID id) const
{
    const _tLayoutWindowInfo* info = CurrentInfo(id);
    return info ? info->flags : 0;
}

// Writes straight into the record, without the AdjustWindowInfo step of SetWindowInfo. A window
// without a record is ignored.
void CLayout::SetWindowFlags(_tLayoutWndID id, DWORD flags)
{
    if (auto it = m_windowInfos.find(id); it != m_windowInfos.end())
        it->second.flags = flags;
}

_tLayoutWndID CLayout::GetAlwaysMaximizedWindows() const
{
    _tLayoutWndID windows = 0;
    for (const auto& [id, info] : m_windowInfos)
        if (info.flags & LAYOUT_WND_FLAG_ALWAYS_MAXIMIZED)
            windows |= id;
    return windows;
}

// Joins the windows that are maximized now with those whose flags keep them so. Window ids are
// bits, so the result is a mask.
_tLayoutWndID CLayout::GetMaximizedWindows() const
{
    _tLayoutWndID windows = GetAlwaysMaximizedWindows();
    for (const auto& [id, info] : m_windowInfos)
        if (info.isMaximized)
            windows |= id;
    return windows;
}

// Sets the state of every record, clearing it for windows missing from the mask. Windows with the
// always-maximized flag are still reported by GetMaximizedWindows.
void CLayout::SetMaximizedWindows(_tLayoutWndID windows)
{
    for (auto& [id, info] : m_windowInfos)
        info.isMaximized = (windows & id) != 0;
}

bool CLayout::ReadWindowInfo(const LayoutValueReader& read, _tLayoutWndID id, LayoutInfoMap& target, DWORD mode) const
{
    return ReadLayoutWindowInfo(read, m_name.c_str(), id, target, mode);
}

// Prepares a window once; later calls return the noted result. The order matters: the default
// record first, the user's values over it, and then the dependencies, which are built from the
// merged rules.
bool CLayout::OnWindowRegistered(_tLayoutWndID id)
{
    if (auto it = m_preparedWindows.find(id); it != m_preparedWindows.end())
        return it->second;
    // A failed reset isn't noted in m_preparedWindows, so a later call tries again.
    if (!ResetWindowInfo(id))
        return false;
    m_preparedWindows[id] = true;
    if (!IsAllowed(id))
        return true;
    {
        const ProfileReadBatch batch; // the window's keys are of the same files
        ReadWindowInfo(StoreReader(kLayoutUserStore), id, m_windowInfos, LAYOUT_SECTION_NAMED);
    }
    BuildDependencies(id);
    return true;
}

// The layout window gets a last look at a copy of its record, which then goes back through
// SetWindowInfo.
void CLayout::OnWindowUnregistered(CLayoutWnd* window)
{
    if (!window)
        return;
    auto it = m_windowInfos.find(window->GetLayoutWndID());
    if (it == m_windowInfos.end())
        return;
    _tLayoutWindowInfo info = it->second;
    window->OnWindowInfoFinal(this, info);
    SetWindowInfo(info);
}

bool CLayout::BuildDependencies(_tLayoutWndID id)
{
    const _tLayoutWindowInfo* info = CurrentInfo(id);
    if (!IsAllowed(id) || !info)
        return false;
    // The count comes from the record and is clamped to the size of the rule array.
    for (int i = 0; i < std::min(info->alignCount, kLayoutMaxRules); ++i) {
        const _tLayoutAlign& rule = info->align[i];
        if (m_dependencies.AddDependency(id, _tLayoutWndID(rule.refWindow))) {
            // A rule refused earlier can be accepted on a later build, so its mark is taken back.
            // For refused rules the set also keeps the message from being logged twice.
            m_refusedRules.erase({id, rule.index});
            continue;
        }
        // The rule's reference depends on this window already: the rule
        // would close a cycle, and no order of the windows could satisfy it.
        if (m_refusedRules.insert({id, rule.index}).second)
            TracePrintf(
                "CLayout::BuildDependencies: layout %s refuses rule %d of %s: its reference %s closes a "
                "cycle\n",
                m_name.c_str(), rule.index, LayoutWindowName(id),
                rule.refWindow ? LayoutWindowName(_tLayoutWndID(rule.refWindow)) : "0");
    }
    return true;
}

// With LAYOUT_RECT_FIT_ASPECT the rectangle is also an input: its proportions are read before it
// is overwritten. On failure it stays unchanged.
bool CLayout::GetDefaultRect(_tLayoutWndID id, RECT* rect, DWORD flags) const
{
    auto it = m_defaultWindowInfos.find(id);
    if (!rect || it == m_defaultWindowInfos.end())
        return false;
    const _tLayoutWindowInfo& info = it->second;
    CLayoutWnd* window = LayoutWindowOf(id);
    RECT result = info.defaultPosition;
    if (info.defaultPosForResCount > 0 && window) {
        const RECT primary = PrimaryMonitor();
        // The first entry that matches the primary monitor replaces the general default position.
        for (int i = 0; i < std::min(info.defaultPosForResCount, kLayoutMaxRules); ++i)
            if (SizeMatches(info.defaultPosForRes[i].screenWidth, info.defaultPosForRes[i].screenHeight, primary)) {
                result = info.defaultPosForRes[i].rect;
                break;
            }
    }
    if (IsRectEmptyValue(result))
        return false;
    if (flags & LAYOUT_RECT_FIT_ASPECT) {
        // The caller's rectangle is brought into layout coordinates first, so that both
        // proportions are compared in the same space. The empty check below also keeps the height
        // from being a zero divisor.
        RECT passed = *rect;
        if (window && !(flags & LAYOUT_RECT_RAW))
            window->ToLayoutRect(passed);
        if (!IsRectEmptyValue(passed))
            result = FitRectToAspect(result, double(passed.right - passed.left) / double(passed.bottom - passed.top),
                                     0);
    }
    if (window && !(flags & LAYOUT_RECT_RAW))
        window->FromLayoutRect(result);
    // Default positions count from the monitor's corner: a left edge of 100 becomes 2020 on a
    // second display that starts at 1920. With one display the rectangle stays on the primary.
    if (info.flags & LAYOUT_WND_FLAG_DEFAULT_ON_SECONDARY_MONITOR) {
        DisplayMonitor secondary;
        if (FindSecondaryMonitor(&secondary))
            OffsetRect(&result, secondary.monitor.left, secondary.monitor.top);
    }
    *rect = result;
    return true;
}

// Without a stored position the default one steps in, but a missing previous position counts as
// not found. The caller's rectangle is written only on success.
bool CLayout::GetWindowRect(_tLayoutWndID id, RECT* rect, DWORD flags) const
{
    const _tLayoutWindowInfo* info = CurrentInfo(id);
    if (!rect || !info || (info->flags & LAYOUT_WND_FLAG_IGNORE_SAVED_SIZE))
        return false;
    CLayoutWnd* window = LayoutWindowOf(id);
    RECT result = (flags & LAYOUT_RECT_PREVIOUS) ? info->previousPosition : info->position;
    bool found = true;
    if (IsRectEmptyValue(result)) {
        // GetDefaultRect has already applied the aspect and the window's conversion under the same
        // flags, so both steps stand only in the other branch.
        if (flags & LAYOUT_RECT_PREVIOUS)
            found = false;
        else if (!(found = GetDefaultRect(id, &result, flags)))
            result = RECT{};
    } else {
        if (flags & LAYOUT_RECT_FIT_ASPECT) {
            RECT passed = *rect;
            if (window && !(flags & LAYOUT_RECT_RAW))
                window->ToLayoutRect(passed);
            if (!IsRectEmptyValue(passed))
                result = FitRectToAspect(result,
                                         double(passed.right - passed.left) / double(passed.bottom - passed.top), 0);
        }
        if (window && !(flags & LAYOUT_RECT_RAW))
            window->FromLayoutRect(result);
    }
    if (found && window && (flags & LAYOUT_RECT_CLIENT)) {
        HWND hwnd = window->GetLayoutHwnd();
        // A child window is positioned relative to its parent, so the screen rectangle is mapped
        // as two points. Top-level windows keep screen coordinates.
        if (hwnd && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
            MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&result), 2);
        window->InflateByFrame(&result);
    }
    if (found && (flags & LAYOUT_RECT_WORK_AREA)) {
        RECT work;
        // A result outside all monitors falls back to the work area of the first display.
        if (!MonitorRects(result, nullptr, &work))
            work = GetDisplayMonitors().front().work;
        if (window) {
            // The work area as a client area of the window.
            RECT framed = work;
            window->InflateByFrame(&framed);
            // Takes the frame's thickness off each side. For a work area of 0,0,1920,1040 and a
            // frame of 8 pixels with 31 at the top, framed is -8,-31,1928,1048 and the client area
            // becomes 8,31,1912,1032.
            work = RECT{work.left + (work.left - framed.left), work.top + (work.top - framed.top),
                        work.right - (framed.right - work.right), work.bottom - (framed.bottom - work.bottom)};
        }
        result = work;
    }
    // Asked even when nothing was found, because the layout window may supply a rectangle of its
    // own.
    if (window && window->AdjustLayoutRect(result, flags))
        found = true;
    if (found)
        *rect = result;
    return found;
}

bool CLayout::GetMinSize(_tLayoutWndID id, SIZE* size, DWORD flags) const
{
    return GetSizeLimit(id, size, flags, true);
}

bool CLayout::GetMaxSize(_tLayoutWndID id, SIZE* size, DWORD flags) const
{
    return GetSizeLimit(id, size, flags, false);
}

// Limits come from the default records, not the current ones, so user values don't change them.
bool CLayout::GetSizeLimit(_tLayoutWndID id, SIZE* size, DWORD flags, bool minimum) const
{
    auto it = m_defaultWindowInfos.find(id);
    if (!size || it == m_defaultWindowInfos.end())
        return false;
    const _tLayoutWindowInfo& info = it->second;
    CLayoutWnd* window = LayoutWindowOf(id);
    SIZE result = minimum ? info.minSize : info.maxSize;
    RECT monitor{};
    HWND hwnd = window ? window->GetLayoutHwnd() : nullptr;
    RECT windowRect{};
    // Resolution entries are matched against the monitor the window is on, unlike in
    // GetDefaultRect, which uses the primary. Without a window handle the general limit applies.
    if (hwnd && ::GetWindowRect(hwnd, &windowRect) && MonitorRects(windowRect, &monitor, nullptr)) {
        const _tLayoutResSize* list = minimum ? info.minSizeForRes : info.maxSizeForRes;
        const int count = minimum ? info.minSizeForResCount : info.maxSizeForResCount;
        for (int i = 0; i < std::min(count, kLayoutMaxRules); ++i)
            if (SizeMatches(list[i].screenWidth, list[i].screenHeight, monitor)) {
                result = SIZE{list[i].cx, list[i].cy};
                break;
            }
    }
    // Fails only if neither dimension is positive: a limit of 300x0 is still returned.
    if (result.cx <= 0 && result.cy <= 0)
        return false;
    RECT r{0, 0, result.cx, result.cy};
    // A limit stated for the whole window is reduced to the client area and brought into layout
    // coordinates, so that the conversion below treats both kinds alike.
    if (window && (info.positionFlags & (minimum ? POS_VALUE_MIN_SIZE_IS_WINDOW : POS_VALUE_MAX_SIZE_IS_WINDOW))) {
        window->DeflateByWindowFrame(&r);
        window->ToLayoutRect(r);
    }
    if (window && !(flags & LAYOUT_RECT_RAW))
        window->FromLayoutRect(r);
    *size = SIZE{r.right - r.left, r.bottom - r.top};
    return true;
}

void CLayout::StoreWindowRect(_tLayoutWndID id, RECT rect, DWORD flags)
{
    // Snapshots are taken before the new rectangle is stored, so the previous positions hold the
    // old state. This one happens even if the window itself is then turned down.
    if (flags & LAYOUT_STORE_SNAPSHOT_ALL)
        StorePreviousPositions(0);
    if ((GetMaximizedWindows() & id) && !(flags & LAYOUT_STORE_MAXIMIZED_TOO))
        return;
    // StorePreviousPosition calls back here without a snapshot flag, so the recursion ends after
    // one level.
    if (flags & LAYOUT_STORE_SNAPSHOT)
        StorePreviousPosition(id, 0);
    const _tLayoutWindowInfo* held = CurrentInfo(id);
    if (!held)
        return;
    if ((!held->isFirstCalculated && !(flags & LAYOUT_STORE_BEFORE_FIRST)) ||
        (held->flags & LAYOUT_WND_FLAG_IGNORE_SAVED_SIZE))
        return;
    CLayoutWnd* window = LayoutWindowOf(id);
    if (window && (flags & LAYOUT_STORE_CLIENT)) {
        HWND hwnd = window->GetLayoutHwnd();
        // The way back from LAYOUT_RECT_CLIENT in GetWindowRect: parent coordinates become screen
        // coordinates, and then the frame comes off.
        if (hwnd && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
            MapWindowPoints(GetParent(hwnd), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        window->DeflateByWindowFrame(&rect);
    }
    if (window && !(flags & LAYOUT_STORE_RAW))
        window->ToLayoutRect(rect);
    // Only one of the two positions changes; the other goes back as it was.
    _tLayoutWindowInfo info = *held;
    ((flags & LAYOUT_STORE_PREVIOUS) ? info.previousPosition : info.position) = rect;
    SetWindowInfo(info);
}

// Notes either the window's present rectangle or its stored one, which may be the default. Since
// no other flag is passed on, maximized and not yet calculated windows keep their previous
// position.
void CLayout::StorePreviousPosition(_tLayoutWndID id, DWORD flags)
{
    RECT rect{};
    CLayoutWnd* window = LayoutWindowOf(id);
    if (flags & LAYOUT_STORE_WINDOW_RECT) {
        if (!window || !window->GetClientScreenRect(&rect))
            return;
    } else if (!GetWindowRect(id, &rect, 0)) {
        return;
    }
    StoreWindowRect(id, rect, LAYOUT_STORE_PREVIOUS);
}

void CLayout::StorePreviousPositions(DWORD flags)
{
    // The ids are collected first, because storing writes to the map the loop would be walking.
    std::vector<_tLayoutWndID> ids;
    for (const auto& entry : m_windowInfos)
        ids.push_back(entry.first);
    for (_tLayoutWndID id : ids)
        StorePreviousPosition(id, flags);
}

bool CLayout::GetWindowOwnRect(_tLayoutWndID id, RECT* rect, int mode) const
{
    CLayoutWnd* window = LayoutWindowOf(id);
    return window && rect && window->GetOwnRect(rect, mode);
}

// The embedded mode wins if both bits are set. With neither there is no calculator, which the
// callers must expect.
std::unique_ptr<CLayoutCalculator> CLayout::CreateCalculator()
{
    if (m_options & LAYOUT_OPT_EMBEDDED)
        return std::make_unique<CEmbeddedLayoutCalculator>(this);
    if (m_options & LAYOUT_OPT_FREE)
        return std::make_unique<CFreeLayoutCalculator>(this);
    return nullptr;
}

// Returns the calculator's code, or 0 without one. The records are updated only for a nonzero code
// and a result map to read from.
DWORD CLayout::Calculate(LayoutRectMap* result, DWORD calcFlags, CLayout* other, _tLayoutWndID maximized)
{
    std::unique_ptr<CLayoutCalculator> calculator = CreateCalculator();
    if (!calculator)
        return 0;
    const DWORD code = calculator->Calculate(result, calcFlags, other, maximized);
    if (code && result) {
        for (const auto& [id, rect] : *result) {
            auto it = m_windowInfos.find(id);
            if (it == m_windowInfos.end())
                continue;
            _tLayoutWindowInfo info = it->second;
            const bool wasFirst = info.isFirstCalculated != 0;
            // A window counts as calculated once the calculator has flagged it as placed. The flag
            // is then cleared, so it speaks for one run only.
            if (!wasFirst)
                info.isFirstCalculated = (info.flags & LAYOUT_WND_FLAG_PLACED) != 0;
            info.flags &= ~LAYOUT_WND_FLAG_PLACED;
            SetWindowInfo(info);
            // Only the first placement is stored; later runs leave the stored position alone.
            // SetWindowInfo has to come before, because StoreWindowRect checks isFirstCalculated
            // and drops windows that weren't placed.
            if (!wasFirst)
                StoreWindowRect(id, rect, LAYOUT_STORE_MAXIMIZED_TOO);
        }
        m_wasCalculated = true;
    }
    return code;
}

RECT CLayout::GetRequiredRect()
{
    std::unique_ptr<CLayoutCalculator> calculator = CreateCalculator();
    return calculator ? calculator->GetRequiredRect() : RECT{};
}

CLayoutWnd* CLayout::GetDefaultFocusWindow() const
{
    if (!m_defaultFocus)
        return nullptr;
    // The visible project has no lookup of its own here; the visible main frame stands for it.
    return LayoutWindowOf(m_defaultFocus == LAYOUT_WINDOW_VISIBLE_PROJECT ? LAYOUT_WINDOW_VISIBLE_MAINFRAME
                                                                          : m_defaultFocus);
}

bool CLayout::FocusDefaultWindow() const
{
    CLayoutWnd* window = GetDefaultFocusWindow();
    if (!window || !window->GetLayoutHwnd())
        return false;
    SetFocus(window->GetLayoutHwnd());
    return true;
}

bool CLayout::Save() const
{
    _tLayoutPresetData data;
    data.visibleWindows = m_visibleWindows;
    data.number = m_number;
    CopyField(data.name, sizeof data.name, m_name);
    data.options = m_options;
    // Layouts can share a number, as CopyFrom copies it, so only the one the manager finds under
    // it is marked as the actual one. The mark goes into the saved data, not into m_options.
    if (m_manager && m_manager->FindLayout(m_number) == this)
        data.options |= LAYOUT_OPT_ACTUAL_SET;
    data.wasCalculated = m_wasCalculated;
    data.allowedWindows = m_allowedWindows;
    CopyField(data.displayName, sizeof data.displayName, m_displayName);
    data.version = m_version;
    CopyField(data.originalPreset, sizeof data.originalPreset, m_originalPreset);
    CopyField(data.fallbackCalculator, sizeof data.fallbackCalculator, m_fallbackCalculator);
    WriteLayoutHeader(kLayoutUserStore, data);
    for (const auto& entry : m_windowInfos)
        SaveWindowInfo(kLayoutUserStore, entry.first);
    return true;
}

bool CLayout::SaveWindowInfo(DWORD store, _tLayoutWndID id) const
{
    const _tLayoutWindowInfo* info = CurrentInfo(id);
    if (!info)
        return false;
    // A window without defaults is saved against a blank record.
    auto defaults = m_defaultWindowInfos.find(id);
    return SaveLayoutWindowInfo(store, m_name.c_str(), *info,
                                defaults != m_defaultWindowInfos.end() ? defaults->second : _tLayoutWindowInfo{});
}
