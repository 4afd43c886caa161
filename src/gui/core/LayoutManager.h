// The layout manager: anchor rules that keep a window's children in place
// when it changes size. Each rule ties the edges of one child to edges of a
// reference window (or the parent's client area) by pixel offsets or
// percentages; rules are grouped in numbered sets of which one is current.
#pragma once

#include "gui/core/WindowPlacement.h"

#include <map>
#include <string>
#include <vector>

struct AnchorRule {
    CWnd* window = nullptr;
    CWnd* reference = nullptr;
    DWORD anchors = 0; // left << 24 | top << 16 | right << 8 | bottom
    DWORD flags = 0;   // ZQGUI_SIZEX, ZQGUI_SIZEY, ZQGUI_CENTERX, ZQGUI_CENTERY, ZQGUI_REDRAW
    int values[4] = {};

    bool operator==(const AnchorRule& o) const;
};

class CZQLayoutManager {
public:
    CZQLayoutManager();
    virtual ~CZQLayoutManager() = default;
    CZQLayoutManager(const CZQLayoutManager&) = delete;
    CZQLayoutManager& operator=(const CZQLayoutManager&) = delete;

    // Applies the current set; the size is accepted for derived managers.
    virtual bool Recalculate(int cx, int cy);

    bool SetParentWindow(CWnd* window);
    CWnd* GetParentWindow() const { return m_parent; }
    bool SelectRuleSet(int index);
    int GetCurrentSet() const { return m_currentSet; }
    int GetRuleSetCount() const { return static_cast<int>(m_ruleSets.size()); }
    int GetRuleCount() const { return static_cast<int>(Current().size()); }
    // Note the order: the reference comes before the window.
    bool AddAnchorRule(int setIndex, CWnd* reference, CWnd* window, DWORD leftAnchor, DWORD topAnchor,
                       DWORD rightAnchor, DWORD bottomAnchor, DWORD flags, int leftValue, int topValue, int rightValue,
                       int bottomValue);
    bool GetRule(int setIndex, int ruleIndex, AnchorRule* out) const;
    // From *position on, the first rule of the current set whose window and
    // reference have these handles; *position receives its index.
    AnchorRule* FindRule(const CWnd* window, const CWnd* reference, int* position);
    bool ReplaceRule(int ruleIndex, const AnchorRule& rule);
    bool RemoveRule(int ruleIndex);
    bool ClearRules();
    bool SwapWindows(CWnd* first, CWnd* second);
    CWnd* FindAttachedWindow(const CWnd* reference, DWORD edge) const;
    // isButton decides which windows count when onlyButtons is set (the
    // skinned buttons answer it).
    CWnd* FindOutermostWindow(DWORD edge, bool onlyButtons, bool (*isButton)(CWnd*) = nullptr) const;
    // The text form of a rule; nameOf gives the control name of a window
    // ("" when it has none). Empty for an index outside the current set or an
    // anchor without a name.
    template <class NameOf>
    std::string RuleToText(int ruleIndex, NameOf&& nameOf) const;
    void SetCounterpartMode(bool on) { m_counterpartMode = on; }
    bool ModifyOptions(DWORD set, DWORD clear);
    DWORD GetOptions() const { return m_options; }
    void SetRedrawAfterLayout(bool on) { m_redrawAfterLayout = on; }

    static DWORD PackAnchors(DWORD left, DWORD top, DWORD right, DWORD bottom);
    static tagsZQAnchors UnpackAnchors(DWORD anchors);
    static AnchorRule MakeCounterpartRule(const AnchorRule& rule);

    // Options bit: rules without a reference align to the child's own parent window.
    static constexpr DWORD OPTION_ALIGN_TO_OWN_PARENT = 0x2;

private:
    using RuleSet = std::vector<AnchorRule>;
    const RuleSet& Current() const { return m_ruleSets[m_currentSet]; }
    RuleSet& Current() { return m_ruleSets[m_currentSet]; }
    const char* AnchorName(DWORD anchor) const;

    CWnd* m_parent = nullptr;
    std::map<DWORD, const char*> m_anchorNames;
    int m_currentSet = 0;
    std::vector<RuleSet> m_ruleSets;
    bool m_redrawAfterLayout = true;
    bool m_counterpartMode = true;
    DWORD m_options = 0x1;
};

template <class NameOf>
std::string CZQLayoutManager::RuleToText(int ruleIndex, NameOf&& nameOf) const
{
    if (ruleIndex < 0 || ruleIndex >= GetRuleCount())
        return {};
    const AnchorRule& rule = Current()[ruleIndex];
    tagsZQAnchors a = UnpackAnchors(rule.anchors);
    std::string text;
    auto name = [&](CWnd* w) {
        std::string n = w ? std::string(nameOf(w)) : std::string();
        return n.empty() ? std::string("0") : n;
    };
    text = name(rule.window) + "," + name(rule.reference);
    for (DWORD edge : a.edge) {
        const char* anchorName = AnchorName(edge);
        if (!anchorName)
            return {};
        text += ",";
        text += anchorName;
    }
    const DWORD size = rule.flags & (ZQGUI_SIZEX | ZQGUI_SIZEY);
    text += size == (ZQGUI_SIZEX | ZQGUI_SIZEY) ? ",ZQGUI_SIZEX | ZQGUI_SIZEY"
            : size == ZQGUI_SIZEX               ? ",ZQGUI_SIZEX"
            : size == ZQGUI_SIZEY               ? ",ZQGUI_SIZEY"
                                                : ",0";
    for (int v : rule.values)
        text += "," + std::to_string(v);
    return text;
}
