// Calculators compute the rectangles of a layout's windows from their
// alignment rules: each rule ties the edges of a window to the edges of a
// reference (another layout window, or the screen) with offsets, by the
// anchor arithmetic of the GUI library (ComputePlacement). The result map
// holds client areas in screen coordinates.
#pragma once

#include "mainframe/Layout.h"

#include <set>
#include <vector>

// Calculation flags.
constexpr DWORD LAYOUT_CALC_MAINFRAME_ONLY = 0x1;
constexpr DWORD LAYOUT_CALC_MAY_FORCE_FREE = 0x2;
constexpr DWORD LAYOUT_CALC_NOT_MAINFRAME = 0x4;
constexpr DWORD LAYOUT_CALC_TRY_MAX_SIZE = 0x8;

// Result bits and the phase codes of the size correction (bits 16 to 23).
constexpr DWORD LAYOUT_RESULT_RULES_RAN = 0x1;
constexpr DWORD LAYOUT_RESULT_CHECK_SIZES = 0x4;
constexpr DWORD LAYOUT_RESULT_FINISHED = 0x100;
constexpr DWORD LAYOUT_PHASE_DONE = 0x10000;
constexpr DWORD LAYOUT_PHASE_FORCE_FREE = 0x20000;
constexpr DWORD LAYOUT_PHASE_PREVIOUS = 0x30000;
constexpr DWORD LAYOUT_PHASE_DEFAULT_ASPECT = 0x40000;
constexpr DWORD LAYOUT_PHASE_LINKED_SMALLER = 0x50000;
constexpr DWORD LAYOUT_PHASE_OWN_RECTS = 0x60000;
constexpr DWORD LAYOUT_PHASE_DEFAULTS = 0x70000;
constexpr DWORD LAYOUT_PHASE_MASK = 0xFF0000;
DWORD NextLayoutPhase(DWORD phase);

class CLayoutCalculator {
public:
    explicit CLayoutCalculator(CLayout* layout) : m_layout(layout) {}
    virtual ~CLayoutCalculator() = default;
    CLayoutCalculator(const CLayoutCalculator&) = delete;
    CLayoutCalculator& operator=(const CLayoutCalculator&) = delete;

    virtual DWORD Calculate(LayoutRectMap*, DWORD, CLayout*, _tLayoutWndID) { return 0; }
    virtual RECT GetRequiredRect() { return RECT{}; }

protected:
    CLayout* m_layout;
};

class CEmbeddedLayoutCalculator : public CLayoutCalculator {
public:
    using CLayoutCalculator::CLayoutCalculator;
    DWORD Calculate(LayoutRectMap* result, DWORD calcFlags, CLayout* other, _tLayoutWndID maximized) override;
    RECT GetRequiredRect() override;
    virtual DWORD RunPhase(DWORD phase, LayoutRectMap& result, CLayout* other);
    virtual void SelectRule(const _tLayoutWindowInfo& info, _tLayoutAlign& rule);

    // The window infos in the order in which their rules can be applied.
    std::vector<_tLayoutWindowInfo> CollectSortedInfos();
    // +1 when a comes after b (a's rules refer to b, at any depth, or a lies
    // inside b; else a has no rules and b has), -1 for the reverse, 0 when
    // either may come first.
    int CompareSortInfo(const _tLayoutWindowInfo& a, const _tLayoutWindowInfo& b);

private:
    DWORD ApplyRules(LayoutRectMap* result, DWORD calcFlags);
    DWORD CheckSizes(LayoutRectMap* result, CLayout* other, DWORD code, DWORD calcFlags);
    DWORD FindUndersizedWindow(const LayoutRectMap& result, CLayout* other, DWORD phase, DWORD calcFlags);
    void TakeTryMaxSizeRects(LayoutRectMap& result);
    // The window rectangle (frame included) the rules start from.
    bool GetCurrentRect(_tLayoutWndID id, const LayoutRectMap* result, RECT* rect);
    RECT ScreenRect(const _tLayoutWindowInfo& info, const _tLayoutAlign& rule);
};

class CFreeLayoutCalculator : public CEmbeddedLayoutCalculator {
public:
    using CEmbeddedLayoutCalculator::CEmbeddedLayoutCalculator;
    DWORD Calculate(LayoutRectMap* result, DWORD calcFlags, CLayout* other, _tLayoutWndID maximized) override
    {
        return CEmbeddedLayoutCalculator::Calculate(result, calcFlags, other, maximized);
    }
};

// Applies one rule to window rectangles: the window's rectangle is
// corrected to its aspect ratio and maximum size when stored.
class CZQLayoutManagerMain {
public:
    CZQLayoutManagerMain(CLayout* layout) : m_layout(layout) {}
    // The screen (id 0), no layout window, is stored as it is.
    void SetWindowRect(_tLayoutWndID id, RECT rect);
    bool LookupWindowRect(_tLayoutWndID id, RECT* rect) const;
    // Stores both rectangles, then the rule that ties the window to the reference.
    void AddWindowRule(_tLayoutWndID reference, const RECT& referenceRect, _tLayoutWndID window, const RECT& windowRect,
                       const _tLayoutAlign& rule);
    // Runs the rules; every window's client area goes into the result map.
    void Calculate(LayoutRectMap* result);
    // Each rule once, the right and bottom anchors kept only where the rule
    // may size the window: the union of the windows placed relative to
    // another window (those with sizing rules only when they have a minimum size).
    RECT CalcRequiredRect(const std::set<_tLayoutWndID>& withMinSize);
    DWORD GetRuleFlags(_tLayoutWndID window, _tLayoutWndID reference) const;

private:
    struct Rule {
        _tLayoutWndID reference, window;
        _tLayoutAlign align;
    };
    CLayout* m_layout;
    std::map<_tLayoutWndID, RECT> m_rects;
    std::vector<Rule> m_rules;
};
