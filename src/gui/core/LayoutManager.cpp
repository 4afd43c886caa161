/*
 * Places windows by anchor rules, held in numbered sets of which one is current. Adding a rule in
 * counterpart mode, the default, also stores its mirror, in which window and reference change
 * roles, so that either window can be looked up from the other. Recalculation positions the
 * windows without painting and redraws them afterwards in a separate pass. Adding and reading a
 * rule take a set number, while searching, replacing, removing, swapping and the edge queries work
 * on the current set, so that has to be selected first.
 */
#include "gui/core/LayoutManager.h"

#include "gui/core/ControlBase.h"

#include <algorithm>
#include <cstring>

namespace {

HWND HandleOf(const CWnd* w) { return w ? w->GetSafeHwnd() : nullptr; }

// IsWindow also rejects the handle of a window destroyed in the meantime, which a null test would
// let through.
bool HasWindow(const CWnd* w) { return w && ::IsWindow(w->GetSafeHwnd()); }

// The target is chosen in a fixed order: the rule's reference, then the child's own parent if the
// option is on, then the client area of the manager's parent. A rule whose reference no longer has
// a window is skipped and does not fall back to the parent. SWP_NOREDRAW leaves painting to the
// later redraw pass.
void ApplyRule(const AnchorRule& rule, CWnd* parent, DWORD options)
{
    tagsZQAnchors anchors = CZQLayoutManager::UnpackAnchors(rule.anchors);
    tagsZQOffsets offsets{{rule.values[0], rule.values[1], rule.values[2], rule.values[3]}};
    if (!HasWindow(rule.window))
        return;
    if (rule.reference) {
        if (HasWindow(rule.reference))
            PlaceWindowInWindow(rule.window, rule.reference, anchors, rule.flags, offsets, SWP_NOREDRAW);
    } else if (options & CZQLayoutManager::OPTION_ALIGN_TO_OWN_PARENT) {
        if (CWnd* own = rule.window->GetParent())
            PlaceWindowInWindow(rule.window, own, anchors, rule.flags, offsets, SWP_NOREDRAW);
    } else if (HasWindow(parent)) {
        PlaceWindowInClient(rule.window, parent, anchors, rule.flags, offsets, SWP_NOREDRAW);
    }
}

void RedrawAfterLayout(CWnd* window)
{
    if (!HasWindow(window))
        return;
    if (auto* control = dynamic_cast<CZQ_ControlBase*>(window))
        control->Redraw();
    else
        window->Invalidate(FALSE);
}

} // namespace

// Windows are compared as pointers here, not as handles. Duplicate detection and the search for a
// mirror both rest on this comparison, so a field added to AnchorRule has to be added here too.
bool AnchorRule::operator==(const AnchorRule& o) const
{
    return window == o.window && reference == o.reference && anchors == o.anchors && flags == o.flags &&
           std::equal(std::begin(values), std::end(values), std::begin(o.values));
}

// One empty set exists from the start because Current() indexes without a check and set 0 is the
// initial choice. Reserving ten places saves reallocations and is no upper limit.
CZQLayoutManager::CZQLayoutManager()
    : m_anchorNames{{ZQGUI_LEFT, "ZQGUI_LEFT"},
                    {ZQGUI_TOP, "ZQGUI_TOP"},
                    {ZQGUI_RIGHT, "ZQGUI_RIGHT"},
                    {ZQGUI_BOTTOM, "ZQGUI_BOTTOM"},
                    {ZQGUI_PERCENT_WIDTH, "ZQGUI_PERCENT_WIDTH"},
                    {ZQGUI_PERCENT_HEIGHT, "ZQGUI_PERCENT_HEIGHT"},
                    {ZQGUI_SIZEX, "ZQGUI_SIZEX"},
                    {ZQGUI_SIZEY, "ZQGUI_SIZEY"},
                    {ZQGUI_CENTERX, "ZQGUI_CENTERX"},
                    {ZQGUI_CENTERY, "ZQGUI_CENTERY"},
                    {ZQGUI_NONE, "0"}},
      m_ruleSets(1)
{
    m_ruleSets[0].reserve(10);
}

// Each anchor keeps its low 8 bits; the left one needs no mask because the shift pushes its higher
// bits out of the 32-bit value. Anchors 1, 2, 3, 4 give 0x01020304, and UnpackAnchors takes them
// apart in the same order.
DWORD CZQLayoutManager::PackAnchors(DWORD left, DWORD top, DWORD right, DWORD bottom)
{
    return left << 24 | (top & 0xFF) << 16 | (right & 0xFF) << 8 | (bottom & 0xFF);
}

tagsZQAnchors CZQLayoutManager::UnpackAnchors(DWORD anchors)
{
    return {{anchors >> 24 & 0xFF, anchors >> 16 & 0xFF, anchors >> 8 & 0xFF, anchors & 0xFF}};
}

// Describes the same tie as seen from the reference. If a window's left edge sits at the
// reference's right edge plus 5, the mirror ties the reference's right edge to the window's left
// edge with -5. An anchor without a row in the table, such as a percentage, leaves zeros behind,
// so the original rule cannot be rebuilt from such a mirror.
AnchorRule CZQLayoutManager::MakeCounterpartRule(const AnchorRule& rule)
{
    AnchorRule c;
    c.window = rule.reference;
    c.reference = rule.window;
    c.flags = rule.flags;
    tagsZQAnchors from = UnpackAnchors(rule.anchors);
    tagsZQAnchors to{};
    // Each edge anchored to the reference's same edge mirrors onto itself;
    // one anchored to the opposite edge mirrors onto that edge.
    struct Mirror {
        int edge;
        DWORD anchor;
        int target;
        DWORD targetAnchor;
    };
    static constexpr Mirror kMirrors[] = {
        {0, ZQGUI_LEFT, 0, ZQGUI_LEFT},     {0, ZQGUI_RIGHT, 2, ZQGUI_LEFT},  {1, ZQGUI_TOP, 1, ZQGUI_TOP},
        {1, ZQGUI_BOTTOM, 3, ZQGUI_TOP},    {2, ZQGUI_RIGHT, 2, ZQGUI_RIGHT}, {2, ZQGUI_LEFT, 0, ZQGUI_RIGHT},
        {3, ZQGUI_BOTTOM, 3, ZQGUI_BOTTOM}, {3, ZQGUI_TOP, 1, ZQGUI_BOTTOM},
    };
    // Two rows can write to the same target edge, for example when left and right are both
    // anchored to ZQGUI_RIGHT; the later row then wins, so the order of the table matters.
    for (const Mirror& m : kMirrors) {
        if (from.edge[m.edge] != m.anchor)
            continue;
        to.edge[m.target] = m.targetAnchor;
        c.values[m.target] = -rule.values[m.edge];
    }
    c.anchors = PackAnchors(to.edge[0], to.edge[1], to.edge[2], to.edge[3]);
    return c;
}

// Setting the parent also goes back to set 0, so a call to SelectRuleSet has to come after this
// one. A null window changes nothing.
bool CZQLayoutManager::SetParentWindow(CWnd* window)
{
    if (!window)
        return false;
    m_parent = window;
    m_currentSet = 0;
    return true;
}

bool CZQLayoutManager::SelectRuleSet(int index)
{
    if (index < 0 || index >= GetRuleSetCount())
        return false;
    m_currentSet = index;
    return true;
}

bool CZQLayoutManager::AddAnchorRule(int setIndex, CWnd* reference, CWnd* window, DWORD leftAnchor, DWORD topAnchor,
                                     DWORD rightAnchor, DWORD bottomAnchor, DWORD flags, int leftValue, int topValue,
                                     int rightValue, int bottomValue)
{
    const auto vertical = [](DWORD a) { return (a & 0xFF & (ZQGUI_TOP | ZQGUI_BOTTOM)) != 0; };
    const auto horizontal = [](DWORD a) { return (a & 0xFF & (ZQGUI_LEFT | ZQGUI_RIGHT)) != 0; };
    if (vertical(leftAnchor) || vertical(rightAnchor) || horizontal(topAnchor) || horizontal(bottomAnchor) ||
        setIndex < 0 || setIndex > GetRuleSetCount())
        return false;
    // An index equal to the count creates the next set: with sets 0 and 1 present, 2 is accepted
    // and 3 was refused above. The numbering therefore has no gaps.
    if (setIndex == GetRuleSetCount()) {
        m_ruleSets.emplace_back();
        m_ruleSets.back().reserve(10);
    }
    // The reference is taken after the possible emplace_back, since growing m_ruleSets can move
    // the sets and leave an earlier reference dangling.
    RuleSet& set = m_ruleSets[setIndex];
    AnchorRule rule;
    rule.window = window;
    rule.reference = reference;
    rule.anchors = PackAnchors(leftAnchor, topAnchor, rightAnchor, bottomAnchor);
    rule.flags = flags;
    rule.values[0] = leftValue;
    rule.values[1] = topValue;
    rule.values[2] = rightValue;
    rule.values[3] = bottomValue;
    const AnchorRule counterpart = MakeCounterpartRule(rule);
    const auto present = [&](const AnchorRule& r) { return std::find(set.begin(), set.end(), r) != set.end(); };
    const bool ruleThere = present(rule);
    const bool counterpartThere = present(counterpart);
    if (!ruleThere)
        set.push_back(rule);
    if (m_counterpartMode && !counterpartThere)
        set.push_back(counterpart);
    // The set holds at least this rule by now, so a duplicate, though not stored twice, also
    // returns true.
    return !set.empty();
}

bool CZQLayoutManager::Recalculate(int, int)
{
    RuleSet& set = Current();
    // In counterpart mode the rules at 0, 2, 4 and so on are applied, which passes over the
    // mirrors in a set filled with pairs; applying those as well would move the reference windows.
    // The mode should thus be the one the set was filled with.
    const size_t step = m_counterpartMode ? 2 : 1;
    for (size_t i = 0; i < set.size(); i += step)
        ApplyRule(set[i], m_parent, m_options);
    // This pass visits the mirrors too, so reference windows are repainted as well. A rule without
    // a reference has a mirror with a null window, which RedrawAfterLayout ignores.
    if (m_redrawAfterLayout)
        for (const AnchorRule& rule : set)
            RedrawAfterLayout(rule.window);
    return true;
}

bool CZQLayoutManager::GetRule(int setIndex, int ruleIndex, AnchorRule* out) const
{
    if (!out || setIndex < 0 || setIndex >= GetRuleSetCount() || ruleIndex < 0 ||
        ruleIndex >= static_cast<int>(m_ruleSets[setIndex].size()))
        return false;
    *out = m_ruleSets[setIndex][ruleIndex];
    return true;
}

// To continue a search, pass the found index plus one; a start at the rule count returns null. On
// failure *position keeps its value. The result points into the set's vector, so adding or
// removing rules can invalidate it.
AnchorRule* CZQLayoutManager::FindRule(const CWnd* window, const CWnd* reference, int* position)
{
    if (!position || *position < 0 || *position >= GetRuleCount())
        return nullptr;
    RuleSet& set = Current();
    for (int i = *position; i < static_cast<int>(set.size()); ++i) {
        // Comparing handles lets two CWnd objects for the same window match, and a null reference
        // matches a rule that has none.
        if (HandleOf(set[i].window) == HandleOf(window) && HandleOf(set[i].reference) == HandleOf(reference)) {
            *position = i;
            return &set[i];
        }
    }
    return nullptr;
}

bool CZQLayoutManager::ReplaceRule(int ruleIndex, const AnchorRule& rule)
{
    if (ruleIndex < 0 || ruleIndex >= GetRuleCount())
        return false;
    RuleSet& set = Current();
    if (!m_counterpartMode) {
        set[ruleIndex] = rule;
        return true;
    }
    // The mirror has to be found through the old rule before that is overwritten. If there is
    // none, the set stays unchanged.
    auto counterpart = std::find(set.begin(), set.end(), MakeCounterpartRule(set[ruleIndex]));
    if (counterpart == set.end())
        return false;
    set[ruleIndex] = rule;
    *counterpart = MakeCounterpartRule(rule);
    return true;
}

bool CZQLayoutManager::RemoveRule(int ruleIndex)
{
    if (ruleIndex < 0 || ruleIndex >= GetRuleCount())
        return false;
    RuleSet& set = Current();
    // A copy is needed because erase moves the following rules down into this slot, and the mirror
    // is worked out from the removed rule.
    const AnchorRule removed = set[ruleIndex];
    set.erase(set.begin() + ruleIndex);
    if (!m_counterpartMode)
        return false;
    const size_t before = set.size();
    std::erase(set, MakeCounterpartRule(removed));
    return set.size() != before;
}

bool CZQLayoutManager::ClearRules()
{
    Current().clear();
    return true;
}

bool CZQLayoutManager::SwapWindows(CWnd* first, CWnd* second)
{
    RuleSet& set = Current();
    const auto isWindowOf = [&](CWnd* w) {
        return std::any_of(set.begin(), set.end(), [w](const AnchorRule& r) { return r.window == w; });
    };
    if (!isWindowOf(first) || !isWindowOf(second))
        return false;
    // The else matters: with two independent tests, a slot holding the first window would become
    // the second and then turn straight back.
    const auto swap = [&](CWnd*& slot) {
        if (slot == first)
            slot = second;
        else if (slot == second)
            slot = first;
    };
    for (AnchorRule& rule : set) {
        swap(rule.window);
        swap(rule.reference);
    }
    return true;
}

CWnd* CZQLayoutManager::FindAttachedWindow(const CWnd* reference, DWORD edge) const
{
    int low, high;
    if (edge == ZQGUI_LEFT || edge == ZQGUI_RIGHT) {
        low = 0;
        high = 2;
    } else if (edge == ZQGUI_TOP || edge == ZQGUI_BOTTOM) {
        low = 1;
        high = 3;
    } else {
        return nullptr;
    }
    for (const AnchorRule& rule : Current()) {
        tagsZQAnchors a = UnpackAnchors(rule.anchors);
        // Both edges of the axis are tested, because a window to the right of the reference ties
        // its left edge to ZQGUI_RIGHT, while one aligned inside it ties its right edge. The first
        // match in rule order is returned.
        if (rule.reference == reference && (a.edge[low] == edge || a.edge[high] == edge))
            return rule.window;
    }
    return nullptr;
}

CWnd* CZQLayoutManager::FindOutermostWindow(DWORD edge, bool onlyButtons, bool (*isButton)(CWnd*)) const
{
    const RuleSet& set = Current();
    if (set.empty())
        return nullptr;
    bool smallest;
    LONG RECT::*field;
    switch (edge) {
    case ZQGUI_LEFT: smallest = true, field = &RECT::left; break;
    case ZQGUI_TOP: smallest = true, field = &RECT::top; break;
    case ZQGUI_RIGHT: smallest = false, field = &RECT::right; break;
    case ZQGUI_BOTTOM: smallest = false, field = &RECT::bottom; break;
    default: return nullptr;
    }
    LONG best = smallest ? 32767 : -32767;
    CWnd* found = nullptr;
    for (const AnchorRule& rule : set) {
        if (!HasWindow(rule.window) || (onlyButtons && !(isButton && isButton(rule.window))))
            continue;
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (!rule.window->GetWindowPlacement(&placement))
            continue;
        // rcNormalPosition is the restored rectangle, so a minimized window counts with its normal
        // place. The comparison is strict: for ZQGUI_LEFT, 12 beats 40, and between equal values
        // the earlier rule stays.
        LONG value = placement.rcNormalPosition.*field;
        if (smallest ? value < best : value > best) {
            best = value;
            found = rule.window;
        }
    }
    // If no window qualified, for instance because onlyButtons is set without an isButton
    // function, the first rule's window is returned; the set is known not to be empty here.
    return found ? found : set[0].window;
}

bool CZQLayoutManager::ModifyOptions(DWORD set, DWORD clear)
{
    DWORD before = m_options;
    // Clearing comes before setting, so a bit named in both arguments ends up set: options 0x1
    // with set 0x2 and clear 0x3 become 0x2.
    m_options = set | (m_options & ~clear);
    return m_options != before;
}

const char* CZQLayoutManager::AnchorName(DWORD anchor) const
{
    auto it = m_anchorNames.find(anchor);
    return it == m_anchorNames.end() ? nullptr : it->second;
}
