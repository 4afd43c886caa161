/*
 * Works out where a layout's windows go and hands them their new places.
 * CEmbeddedLayoutCalculator::Calculate runs in passes: ApplyRules takes the windows in dependency
 * order, runs their rules through CZQLayoutManagerMain and writes client rectangles to the result
 * map, then CheckSizes looks for a window below its minimum size. If there is one, RunPhase swaps
 * in rectangles from another source and the rules run again on those. The map carries the state
 * from pass to pass; CZQLayoutManagerMain works with the frame included, so rectangles are
 * inflated or deflated between the two. GetRequiredRect is a separate path that returns a union
 * and leaves the map alone.
 */
#include "mainframe/LayoutCalculator.h"

#include "gui/core/WindowPlacement.h"
#include "mainframe/LayoutWndManager.h"

#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds the loop in Calculate. The own-rectangles phase names itself as the next phase while a
// window supplies such a rectangle, so the chain of phases alone does not guarantee an end.
constexpr int kMaxPasses = 20;

// The flags decide what a rectangle off every display gets: MONITOR_DEFAULTTONULL yields a null
// monitor, MONITOR_DEFAULTTONEAREST the closest one.
bool MonitorOf(const RECT& rect, DWORD flags, MONITORINFO* info)
{
    return GetMonitorInfoCopy(MonitorFromRect(&rect, flags), info);
}

RECT VirtualScreen()
{
    // UnionRect ignores an empty source, so the zero start does not pull the origin into the
    // result. Monitors 0..1920 and 1920..3840 wide give 0..3840.
    RECT all{};
    for (const DisplayMonitor& m : GetDisplayMonitors())
        UnionRect(&all, &all, &m.monitor);
    return all;
}

// The window lies inside the ancestor, at any depth.
bool IsDescendantWindow(HWND window, HWND ancestor)
{
    // The walk starts at the parent, so a window is not its own descendant, and a null window or
    // ancestor gives false. GetParent returns the owner for an owned popup, so ownership counts as
    // nesting too.
    for (HWND p = window ? GetParent(window) : nullptr; p; p = GetParent(p))
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

// The order is own rectangles, previous, default with aspect, linked smaller, defaults, done. It
// does not follow the numeric values of the codes, so they can't be compared or incremented. A
// code outside the chain, zero included, starts it at the beginning.
DWORD NextLayoutPhase(DWORD phase)
{
    switch (phase) {
    case LAYOUT_PHASE_OWN_RECTS: return LAYOUT_PHASE_PREVIOUS;
    case LAYOUT_PHASE_PREVIOUS: return LAYOUT_PHASE_DEFAULT_ASPECT;
    case LAYOUT_PHASE_DEFAULT_ASPECT: return LAYOUT_PHASE_LINKED_SMALLER;
    case LAYOUT_PHASE_LINKED_SMALLER: return LAYOUT_PHASE_DEFAULTS;
    case LAYOUT_PHASE_DEFAULTS: return LAYOUT_PHASE_DONE;
    default: return LAYOUT_PHASE_OWN_RECTS;
    }
}

// ---- one rule on rectangles -------------------------------------------------------------------

void CZQLayoutManagerMain::SetWindowRect(_tLayoutWndID id, RECT rect)
{
    // Stores a rectangle with its frame, correcting it first when the id is a window of the
    // layout. The ratio comes before the maximum, so the maximum has the last word; left and top
    // stay put in the clipping.
    CLayoutWndManager* manager = m_layout ? m_layout->GetManager() : nullptr;
    CLayoutWnd* window = manager ? manager->FindLayoutWindow(id) : nullptr;
    _tLayoutWindowInfo info;
    if (window && m_layout->GetWindowInfo(id, &info)) {
        // The ratio is width over height of the client area, so the frame comes off first. Height
        // is kept and width follows: a ratio of 1.5 at height 300 gives width 450. The height test
        // prevents a division by zero.
        if (info.aspectRatio > 0) {
            RECT stored = rect;
            window->DeflateByWindowFrame(&stored);
            window->ToLayoutRect(stored);
            const int height = stored.bottom - stored.top;
            if (height > 0 && std::fabs(double(stored.right - stored.left) / height - info.aspectRatio) >= 0.000001) {
                stored.right = stored.left + LONG(std::lround(height * info.aspectRatio));
                window->FromLayoutRect(stored);
                window->InflateByFrame(&stored);
                rect = stored;
            }
        }
        SIZE max{};
        // The maximum is a client size, so it gets the frame before the comparison: 800 with 8
        // pixels on either side limits the window to 816. Zero on an axis means no limit there.
        if (m_layout->GetMaxSize(id, &max, 0)) {
            RECT limit{0, 0, max.cx, max.cy};
            window->InflateByFrame(&limit);
            if (max.cx > 0)
                rect.right = std::min<LONG>(rect.right, rect.left + (limit.right - limit.left));
            if (max.cy > 0)
                rect.bottom = std::min<LONG>(rect.bottom, rect.top + (limit.bottom - limit.top));
        }
    }
    m_rects[id] = rect;
}

// A missing id yields a zero rectangle besides false; callers here ignore the return value and
// rely on that.
bool CZQLayoutManagerMain::LookupWindowRect(_tLayoutWndID id, RECT* rect) const
{
    auto it = m_rects.find(id);
    if (it == m_rects.end()) {
        *rect = RECT{};
        return false;
    }
    *rect = it->second;
    return true;
}

// Storing replaces what an earlier rule left for the same id, so add the rules before running
// them: a later call would put a placed window back at its start.
void CZQLayoutManagerMain::AddWindowRule(_tLayoutWndID reference, const RECT& referenceRect, _tLayoutWndID window,
                                         const RECT& windowRect, const _tLayoutAlign& rule)
{
    SetWindowRect(reference, referenceRect);
    SetWindowRect(window, windowRect);
    m_rules.push_back(Rule{reference, window, rule});
}

void CZQLayoutManagerMain::Calculate(LayoutRectMap* result)
{
    CLayoutWndManager* manager = m_layout ? m_layout->GetManager() : nullptr;
    // Rules run in the order they were added, and each reads the rectangles that earlier ones
    // stored, so a window must be placed before the windows that refer to it.
    for (const Rule& rule : m_rules) {
        RECT rect{}, ref{};
        LookupWindowRect(rule.window, &rect);
        LookupWindowRect(rule.reference, &ref);
        const _tLayoutAlign& a = rule.align;
        const DWORD flags = DWORD(a.alignFlags);
        const tagsZQAnchors anchors{
            {DWORD(a.leftAnchor), DWORD(a.topAnchor), DWORD(a.rightAnchor), DWORD(a.bottomAnchor)}};
        const tagsZQOffsets offsets{{a.offsets[0], a.offsets[1], a.offsets[2], a.offsets[3]}};
        // Centring is done here, with the truncating arithmetic of layouts.
        ComputePlacement(&rect, ref, anchors, flags & ~(LAYOUT_CENTERX | LAYOUT_CENTERY), offsets);
        // Moves the window without resizing it. Division truncates towards zero: a 151 wide window
        // over a reference at 0..100 gets -51 / 2 = -25 as its left edge, where rounding down
        // would give -26.
        if (flags & LAYOUT_CENTERX)
            OffsetRect(&rect, ref.left + ((ref.right - ref.left) - (rect.right - rect.left)) / 2 - rect.left, 0);
        if (flags & LAYOUT_CENTERY)
            OffsetRect(&rect, 0, ref.top + ((ref.bottom - ref.top) - (rect.bottom - rect.top)) / 2 - rect.top);
        MONITORINFO monitor{};
        // Only an axis longer than the work area is changed, and it then fills that axis. With a
        // work area 1040 high, a window 1200 high is cut to it, while one 200 high keeps its
        // position even if it hangs over the edge.
        if ((flags & LAYOUT_OBSERVE_WORKAREA) && MonitorOf(rect, MONITOR_DEFAULTTONULL, &monitor)) {
            const RECT& work = monitor.rcWork;
            if (rect.right - rect.left > work.right - work.left)
                rect.left = work.left, rect.right = work.right;
            if (rect.bottom - rect.top > work.bottom - work.top)
                rect.top = work.top, rect.bottom = work.bottom;
        }
        // Discards the placement so far and covers the union of all monitors. The ratio and
        // maximum size still apply afterwards, in SetWindowRect.
        if (flags & LAYOUT_MAX_SCREEN)
            rect = VirtualScreen();
        SetWindowRect(rule.window, rect);
    }
    if (!result)
        return;
    // A second loop, so that a window with several rules is reported at its final place. Windows
    // that serve only as references are not written.
    for (const Rule& rule : m_rules) {
        RECT rect{};
        LookupWindowRect(rule.window, &rect);
        if (CLayoutWnd* window = manager ? manager->FindLayoutWindow(rule.window) : nullptr)
            window->DeflateByWindowFrame(&rect);
        (*result)[rule.window] = rect;
    }
}

// ---- the embedded calculator ------------------------------------------------------------------

DWORD CEmbeddedLayoutCalculator::Calculate(LayoutRectMap* result, DWORD calcFlags, CLayout* other, _tLayoutWndID)
{
    // Must come before the first pass: GetCurrentRect prefers an entry in the map to the stored
    // rectangle, so these become the start of the rules.
    if (result && (calcFlags & LAYOUT_CALC_TRY_MAX_SIZE))
        TakeTryMaxSizeRects(*result);
    // Starting as finished ends the loop after one pass when ApplyRules asks for no size check.
    // The phase bits are zero, which FindUndersizedWindow reads as the start of the chain.
    DWORD code = LAYOUT_RESULT_FINISHED;
    DWORD r = 0;
    // If a window stays too small and none has an own rectangle, passes 1 to 5 run the five phases
    // from own rectangles to defaults. The last returns done without the finished bit, so pass 6
    // applies the rules to the defaults and then stops.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        r = ApplyRules(result, calcFlags);
        if (r & LAYOUT_RESULT_CHECK_SIZES)
            code = CheckSizes(result, other, code, calcFlags);
        if ((r & LAYOUT_RESULT_RULES_RAN) && (code & LAYOUT_RESULT_FINISHED))
            break;
    }
    // The two values share no phase bits, so the caller can read the last phase from bits 16 to
    // 23. The finished bit is absent when the passes ran out.
    return r | code;
}

void CEmbeddedLayoutCalculator::TakeTryMaxSizeRects(LayoutRectMap& result)
{
    CLayoutWndManager* manager = m_layout->GetManager();
    if (!manager)
        return;
    for (CLayoutWnd* window : manager->Windows()) {
        const _tLayoutWndID id = window->GetLayoutWndID();
        RECT rect{}, own{};
        // GetOwnRect serves as a test only: it works on a copy, and the stored rectangle is what
        // goes into the map.
        if ((m_layout->GetWindowFlags(id) & LAYOUT_WND_FLAG_TRY_MAX_SIZE) && m_layout->GetWindowRect(id, &rect, 0) &&
            (own = rect, window->GetOwnRect(&own, 2)))
            result[id] = rect;
    }
}

int CEmbeddedLayoutCalculator::CompareSortInfo(const _tLayoutWindowInfo& a, const _tLayoutWindowInfo& b)
{
    CLayoutDependencyGraph& graph = m_layout->Dependencies();
    // Dependencies outrank nesting, and nesting outranks having rules. Two windows that depend on
    // each other compare as 1 both ways, so neither counts as free in CollectSortedInfos.
    if (graph.DependsOn(a.wndID, b.wndID))
        return 1;
    if (graph.DependsOn(b.wndID, a.wndID))
        return -1;
    CLayoutWndManager* manager = m_layout->GetManager();
    const auto hwndOf = [manager](_tLayoutWndID id) {
        CLayoutWnd* w = manager ? manager->FindLayoutWindow(id) : nullptr;
        return w ? w->GetLayoutHwnd() : nullptr;
    };
    // The outer window goes first. An id without a window gives a null handle, for which both
    // nesting tests are false.
    if (IsDescendantWindow(hwndOf(a.wndID), hwndOf(b.wndID)))
        return 1;
    if (IsDescendantWindow(hwndOf(b.wndID), hwndOf(a.wndID)))
        return -1;
    // Windows with rules first.
    return (b.alignCount > 0) - (a.alignCount > 0);
}

std::vector<_tLayoutWindowInfo> CEmbeddedLayoutCalculator::CollectSortedInfos()
{
    std::vector<_tLayoutWindowInfo> infos;
    CLayoutWndManager* manager = m_layout->GetManager();
    if (!manager)
        return infos;
    for (CLayoutWnd* window : manager->Windows()) {
        _tLayoutWindowInfo info;
        const _tLayoutWndID id = window->GetLayoutWndID();
        // An id that occurs twice is kept once, so its rules are not applied twice in a pass.
        const bool known = std::any_of(infos.begin(), infos.end(), [id](const auto& i) { return i.wndID == id; });
        if (!known && m_layout->GetWindowInfo(id, &info))
            infos.push_back(info);
    }
    // The comparison is no strict order (it says nothing of windows that do
    // not meet), so a sort could break it: each step takes the first window
    // that no other one has to precede, the first one left when the rules
    // leave none.
    std::vector<_tLayoutWindowInfo> sorted;
    // Say window 1 has a rule towards window 4, while 2 and 4 have none and nothing is nested.
    // Window 1 waits for 4, and 2 waits for 1 because 1 has rules, so the order is 4, 1, 2. One
    // window leaves the list per step, so a cycle can't stall the loop.
    while (!infos.empty()) {
        size_t pick = 0;
        for (size_t i = 0; i < infos.size(); ++i) {
            bool free = true;
            for (size_t j = 0; j < infos.size() && free; ++j)
                free = i == j || CompareSortInfo(infos[i], infos[j]) <= 0;
            if (free) {
                pick = i;
                break;
            }
        }
        sorted.push_back(infos[pick]);
        infos.erase(infos.begin() + long(pick));
    }
    return sorted;
}

// Exchanges the caller's copy of a rule for a variant with the same index: first one for the
// screen resolution, then one for a hidden reference. The whole rule is replaced, anchors and
// offsets included.
void CEmbeddedLayoutCalculator::SelectRule(const _tLayoutWindowInfo& info, _tLayoutAlign& rule)
{
    CLayoutWndManager* manager = m_layout->GetManager();
    CLayoutWnd* window = manager ? manager->FindLayoutWindow(info.wndID) : nullptr;
    MONITORINFO monitor{};
    RECT windowRect{};
    // The monitor is the one the real window is on now, not the one the rule will put it on.
    if (window && window->GetLayoutHwnd() && ::GetWindowRect(window->GetLayoutHwnd(), &windowRect) &&
        MonitorOf(windowRect, MONITOR_DEFAULTTONEAREST, &monitor)) {
        const LONG width = monitor.rcMonitor.right - monitor.rcMonitor.left;
        const LONG height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
        for (int i = 0; i < std::min(info.alignScreenResCount, kLayoutMaxRules); ++i) {
            const _tLayoutAlign& variant = info.alignScreenRes[i];
            // Width or height alone is enough, and the first match wins: a variant for 1920 by
            // 1080 also matches a monitor of 1920 by 1200.
            if (variant.index == rule.index && (variant.screenWidth == width || variant.screenHeight == height)) {
                rule = variant;
                break;
            }
        }
    }
    // Looks at the reference of the rule as it stands after the resolution step. A zero reference
    // means the screen and needs no alternate.
    if (rule.refWindow && !(m_layout->GetVisibleWindows() & _tLayoutWndID(rule.refWindow)))
        for (int i = 0; i < std::min(info.alignAlternateCount, kLayoutMaxRules); ++i)
            if (info.alignAlternate[i].index == rule.index) {
                rule = info.alignAlternate[i];
                break;
            }
}

// Tries the map, then the stored rectangle, then the real window. Needs a layout with a manager;
// for an unknown id it returns false and leaves the output as it was.
bool CEmbeddedLayoutCalculator::GetCurrentRect(_tLayoutWndID id, const LayoutRectMap* result, RECT* rect)
{
    CLayoutWnd* window = m_layout->GetManager()->FindLayoutWindow(id);
    if (!window)
        return false;
    RECT r{};
    bool found = false;
    // In ApplyRules this is how a window sees its reference at the place computed earlier in the
    // same pass.
    if (result)
        if (auto it = result->find(id); it != result->end())
            r = it->second, found = true;
    if (!found)
        found = m_layout->GetWindowRect(id, &r, 0);
    // Map and stored rectangles are client areas and need the frame, whereas GetWindowRect on the
    // real window already includes it. A zero rectangle counts as absent.
    if (found && !IsRectZero(r)) {
        window->InflateByFrame(&r);
    } else {
        r = RECT{};
        if (HWND hwnd = window->GetLayoutHwnd())
            ::GetWindowRect(hwnd, &r);
    }
    *rect = IsRectZero(r) ? RECT{} : r;
    return true;
}

RECT CEmbeddedLayoutCalculator::ScreenRect(const _tLayoutWindowInfo& info, const _tLayoutAlign& rule)
{
    MONITORINFO monitor{};
    // GetMonitorInfo fails unless the size is set first.
    monitor.cbSize = sizeof monitor;
    bool found = false;
    DisplayMonitor secondary;
    if ((info.flags & LAYOUT_WND_FLAG_DEFAULT_ON_SECONDARY_MONITOR) && FindSecondaryMonitor(&secondary)) {
        monitor.rcMonitor = secondary.monitor;
        monitor.rcWork = secondary.work;
        found = true;
    }
    if (!found) {
        // Without a secondary monitor the main frame's monitor is used, or the one holding the
        // origin, which is the primary, when the frame has no window.
        CLayoutWnd* frame = m_layout->GetManager()->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MAINFRAME);
        HMONITOR m = frame && frame->GetLayoutHwnd()
                         ? MonitorFromWindow(frame->GetLayoutHwnd(), MONITOR_DEFAULTTOPRIMARY)
                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        GetMonitorInfo(m, &monitor);
    }
    // Centring on the screen uses the whole monitor; other rules stay within the work area, clear
    // of the taskbar.
    return (DWORD(rule.alignFlags) & LAYOUT_CENTER_SCREEN) ? monitor.rcMonitor : monitor.rcWork;
}

DWORD CEmbeddedLayoutCalculator::ApplyRules(LayoutRectMap* result, DWORD calcFlags)
{
    CLayoutWndManager* manager = m_layout ? m_layout->GetManager() : nullptr;
    // Without a main frame nothing is placed. Leaving out the size-check bit makes Calculate stop
    // after this pass.
    if (!manager || !manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MAINFRAME))
        return LAYOUT_RESULT_RULES_RAN;
    bool haveScreen = false;
    RECT screen{};
    for (const _tLayoutWindowInfo& sorted : CollectSortedInfos()) {
        const _tLayoutWndID id = sorted.wndID;
        CLayoutWnd* window = manager->FindLayoutWindow(id);
        const bool isFrame = id == LAYOUT_WINDOW_VISIBLE_MAINFRAME;
        if (!window || !window->GetLayoutHwnd() || (isFrame && (calcFlags & LAYOUT_CALC_NOT_MAINFRAME)) ||
            (!isFrame && (calcFlags & LAYOUT_CALC_MAINFRAME_ONLY)))
            continue;
        _tLayoutWindowInfo info;
        m_layout->GetWindowInfo(id, &info);
        // For such a window the rules only supply a first position; once calculated, it keeps its
        // stored rectangle.
        if (info.isFirstCalculated && (info.flags & LAYOUT_WND_FLAG_RULES_ONLY_FOR_DEFAULT)) {
            RECT stored{};
            m_layout->GetWindowRect(id, &stored, 0);
            if (result)
                (*result)[id] = stored;
        } else {
            for (int i = 0; i < std::min(info.alignCount, kLayoutMaxRules); ++i) {
                if (m_layout->IsRuleRefused(id, info.align[i].index))
                    continue;
                _tLayoutAlign rule = info.align[i];
                SelectRule(info, rule);
                // Holds this one rule. Several rules of a window build on each other through the
                // map: Calculate writes it, and GetCurrentRect reads it for the next rule. Without
                // a map each rule starts from the stored or real rectangle.
                CZQLayoutManagerMain placer(m_layout);
                const _tLayoutWndID ref = _tLayoutWndID(rule.refWindow);
                RECT windowRect{}, refRect{};
                GetCurrentRect(id, result, &windowRect);
                if (ref == 0) {
                    // The screen rectangle is taken once, for the first rule without a reference
                    // window, and reused for the rest of the pass.
                    if (!haveScreen)
                        screen = ScreenRect(info, rule), haveScreen = true;
                    refRect = screen;
                } else {
                    // A rule whose reference is not in the layout is skipped and does not mark the
                    // window as placed.
                    if (!manager->FindLayoutWindow(ref))
                        continue;
                    GetCurrentRect(ref, result, &refRect);
                }
                placer.AddWindowRule(ref, refRect, id, windowRect, rule);
                placer.Calculate(result);
                info.flags |= LAYOUT_WND_FLAG_PLACED;
            }
        }
        m_layout->SetWindowFlags(id, info.flags);
        // A rectangle in the map is not enough to move a window: the placed flag must be set, by a
        // rule now or in an earlier run, since the flags are written back to the layout. The frame
        // is added again before the move.
        if (result && (info.flags & LAYOUT_WND_FLAG_PLACED))
            if (auto it = result->find(id); it != result->end()) {
                RECT framed = it->second;
                window->InflateByFrame(&framed);
                window->MoveToCalculatedRect(framed);
            }
    }
    return LAYOUT_RESULT_RULES_RAN | LAYOUT_RESULT_CHECK_SIZES;
}

DWORD CEmbeddedLayoutCalculator::CheckSizes(LayoutRectMap* result, CLayout* other, DWORD code, DWORD calcFlags)
{
    if (!result || !m_layout || !m_layout->GetManager())
        return 1;
    // With checking off, the first result of the rules stands and the loop ends.
    if (!(m_layout->GetOptions() & LAYOUT_OPT_CHECK_WINDOW_SIZES))
        return LAYOUT_PHASE_DONE | LAYOUT_RESULT_FINISHED;
    // The phase bits of the previous pass tell which source of rectangles is due next.
    const DWORD phase = FindUndersizedWindow(*result, other, code & LAYOUT_PHASE_MASK, calcFlags);
    return RunPhase(phase, *result, other);
}

// The first window too small on either axis decides for the whole layout: with a minimum of 300 by
// 200, a client area of 320 by 180 fails. Windows without a minimum are passed over.
DWORD CEmbeddedLayoutCalculator::FindUndersizedWindow(const LayoutRectMap& result, CLayout* other, DWORD phase,
                                                      DWORD calcFlags)
{
    for (const auto& [id, rect] : result) {
        SIZE min{};
        if (!m_layout->GetMinSize(id, &min, 0))
            continue;
        if (rect.right - rect.left >= min.cx && rect.bottom - rect.top >= min.cy)
            continue;
        // Forcing the free layout needs the caller's permission, this layout's option, and an
        // other layout that is absent or not itself free. Otherwise the correction goes on with
        // the current phase, or begins the chain.
        if (!(calcFlags & LAYOUT_CALC_MAY_FORCE_FREE) || (other && (other->GetOptions() & LAYOUT_OPT_FREE)) ||
            !(m_layout->GetOptions() & LAYOUT_OPT_FORCE_FREE))
            return phase ? phase : LAYOUT_PHASE_OWN_RECTS;
        return LAYOUT_PHASE_FORCE_FREE;
    }
    return LAYOUT_PHASE_DONE;
}

// Replaces rectangles for all windows in the map, not just the one too small, and returns the
// phase to run if the next pass still finds one.
DWORD CEmbeddedLayoutCalculator::RunPhase(DWORD phase, LayoutRectMap& result, CLayout*)
{
    const auto replaceEach = [&](auto&& take) {
        for (auto& [id, rect] : result) {
            // The callback gets a copy, so a lookup that fails after writing to its output leaves
            // the map entry as it was.
            RECT r = rect;
            if (take(id, &r))
                rect = r;
        }
    };
    switch (phase) {
    case LAYOUT_PHASE_FORCE_FREE: return LAYOUT_PHASE_FORCE_FREE | LAYOUT_RESULT_FINISHED;
    case LAYOUT_PHASE_OWN_RECTS: {
        bool any = false;
        replaceEach([&](_tLayoutWndID id, RECT* r) {
            // Called before the flag is combined, so that a hit on one window does not skip the
            // lookup for the next.
            const bool own = m_layout->GetWindowOwnRect(id, r, 0);
            any = any || own;
            return own;
        });
        return any ? LAYOUT_PHASE_OWN_RECTS : NextLayoutPhase(phase);
    }
    case LAYOUT_PHASE_PREVIOUS:
        replaceEach([&](_tLayoutWndID id, RECT* r) {
            return m_layout->GetWindowRect(id, r, LAYOUT_RECT_FIT_ASPECT | LAYOUT_RECT_PREVIOUS);
        });
        return NextLayoutPhase(phase);
    case LAYOUT_PHASE_DEFAULT_ASPECT:
        replaceEach([&](_tLayoutWndID id, RECT* r) { return m_layout->GetDefaultRect(id, r, LAYOUT_RECT_FIT_ASPECT); });
        return NextLayoutPhase(phase);
    case LAYOUT_PHASE_LINKED_SMALLER: {
        CLayoutWndManager* manager = m_layout->GetManager();
        std::vector<CLayout*> linked;
        for (const auto& layout : manager->Layouts()) {
            if (layout.get() == m_layout)
                continue;
            // One flagged window is enough to link a layout; the break keeps it from being listed
            // twice. Sizes are then taken from it for every window in the map.
            for (CLayoutWnd* w : manager->Windows())
                if (layout->GetWindowFlags(w->GetLayoutWndID()) & LAYOUT_WND_FLAG_LINK_SIZE_SAME_TYPE) {
                    linked.push_back(layout.get());
                    break;
                }
        }
        replaceEach([&](_tLayoutWndID id, RECT* r) {
            bool found = false;
            RECT best{};
            for (CLayout* layout : linked) {
                RECT candidate{};
                if (!layout->GetWindowRect(id, &candidate, 0))
                    continue;
                // A candidate must be smaller on both axes to win. After 400 by 300, one of 380 by
                // 320 is ignored and one of 380 by 280 is taken. The rectangle being replaced is
                // not compared.
                if (!found || (candidate.right - candidate.left < best.right - best.left &&
                               candidate.bottom - candidate.top < best.bottom - best.top))
                    best = candidate, found = true;
            }
            if (found)
                *r = best;
            return found;
        });
        return NextLayoutPhase(phase);
    }
    case LAYOUT_PHASE_DEFAULTS:
        replaceEach([&](_tLayoutWndID id, RECT* r) { return m_layout->GetDefaultRect(id, r, 0); });
        return NextLayoutPhase(phase);
    default: return LAYOUT_PHASE_DONE | LAYOUT_RESULT_FINISHED;
    }
}

// Computes the space taken by windows that are tied to other windows. Rules towards the screen are
// left out, because they say nothing about how the windows lie relative to each other.
RECT CEmbeddedLayoutCalculator::GetRequiredRect()
{
    CLayoutWndManager* manager = m_layout ? m_layout->GetManager() : nullptr;
    if (!manager)
        return RECT{};
    // A window's stored rectangle (else its present one), at its minimum size when it has one.
    const auto startRect = [&](_tLayoutWndID id) {
        // The id must belong to a window in the manager, as there is no null check; the loop below
        // tests the reference before it calls this.
        RECT r{};
        CLayoutWnd* window = manager->FindLayoutWindow(id);
        if (m_layout->GetWindowRect(id, &r, 0) && !IsRectZero(r))
            window->InflateByFrame(&r);
        else if (window->GetLayoutHwnd())
            ::GetWindowRect(window->GetLayoutHwnd(), &r);
        SIZE min{};
        if (m_layout->GetMinSize(id, &min, 0)) {
            // The minimum is a client size and replaces the present size even when that is larger:
            // 200 by 100 with a frame of 5 on each side gives 210 by 110 from the same top left
            // corner.
            RECT sized{0, 0, min.cx, min.cy};
            window->InflateByFrame(&sized);
            r.right = r.left + (sized.right - sized.left);
            r.bottom = r.top + (sized.bottom - sized.top);
        }
        return r;
    };
    // One instance for all rules, unlike in ApplyRules, so that chains of references resolve
    // inside it without a result map.
    CZQLayoutManagerMain placer(m_layout);
    std::set<_tLayoutWndID> withMinSize;
    for (const _tLayoutWindowInfo& info : CollectSortedInfos()) {
        SIZE min{};
        if (m_layout->GetMinSize(info.wndID, &min, 0))
            withMinSize.insert(info.wndID);
        for (int i = 0; i < std::min(info.alignCount, kLayoutMaxRules); ++i) {
            _tLayoutAlign rule = info.align[i];
            SelectRule(info, rule);
            const _tLayoutWndID ref = _tLayoutWndID(rule.refWindow);
            if (!ref || !manager->FindLayoutWindow(ref) || m_layout->IsRuleRefused(info.wndID, rule.index))
                continue;
            placer.AddWindowRule(ref, startRect(ref), info.wndID, startRect(info.wndID), rule);
        }
    }
    return placer.CalcRequiredRect(withMinSize);
}

// The first rule for the pair supplies the flags, and zero means there is none. The loop runs to
// the end because a rule that places the reference may come later.
DWORD CZQLayoutManagerMain::GetRuleFlags(_tLayoutWndID window, _tLayoutWndID reference) const
{
    DWORD flags = 0;
    const _tLayoutAlign* found = nullptr;
    bool referenceHasRule = false;
    for (const Rule& rule : m_rules) {
        if (rule.window == window && rule.reference == reference && !found)
            found = &rule.align, flags = DWORD(rule.align.alignFlags);
        referenceHasRule = referenceHasRule || rule.window == reference;
    }
    if (found && !referenceHasRule) {
        // Sizing towards a reference that nothing places would follow that reference's own size.
        if (DWORD(found->rightAnchor) == ZQGUI_RIGHT)
            flags &= ~ZQGUI_SIZEX;
        if (DWORD(found->bottomAnchor) == ZQGUI_BOTTOM)
            flags &= ~ZQGUI_SIZEY;
    }
    return flags;
}

RECT CZQLayoutManagerMain::CalcRequiredRect(const std::set<_tLayoutWndID>& withMinSize)
{
    std::set<_tLayoutWndID> placed, sizing;
    // Relies on the sorted order in which GetRequiredRect added the rules, so references are final
    // before they are read.
    for (const Rule& rule : m_rules) {
        const DWORD flags = GetRuleFlags(rule.window, rule.reference);
        const _tLayoutAlign& a = rule.align;
        // Where sizing is off, the right or bottom anchor is zeroed so that the reference's far
        // edge can't stretch the window.
        const tagsZQAnchors anchors{{DWORD(a.leftAnchor), DWORD(a.topAnchor),
                                     (flags & ZQGUI_SIZEX) ? DWORD(a.rightAnchor) : 0,
                                     (flags & ZQGUI_SIZEY) ? DWORD(a.bottomAnchor) : 0}};
        const tagsZQOffsets offsets{{a.offsets[0], a.offsets[1], a.offsets[2], a.offsets[3]}};
        RECT rect{}, ref{};
        LookupWindowRect(rule.window, &rect);
        LookupWindowRect(rule.reference, &ref);
        ComputePlacement(&rect, ref, anchors, flags & (ZQGUI_SIZEX | ZQGUI_SIZEY), offsets);
        // Written directly rather than through SetWindowRect, so no ratio or maximum size alters
        // the rectangle here.
        m_rects[rule.window] = rect;
        placed.insert(rule.window);
        // Tests the rule's own flags, not the reduced ones: a window whose sizing was switched off
        // above still counts as sizing.
        if (DWORD(a.alignFlags) & (ZQGUI_SIZEX | ZQGUI_SIZEY))
            sizing.insert(rule.window);
    }
    RECT required{};
    // Done after all rules so that each window counts at its final place. A sizing window without
    // a minimum has no size of its own to require. Windows at 0..200 and 200..300 need 0..300;
    // with nothing placed the result is zero.
    for (_tLayoutWndID id : placed)
        if (!sizing.count(id) || withMinSize.count(id))
            UnionRect(&required, &required, &m_rects[id]);
    return required;
}
