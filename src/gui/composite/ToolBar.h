// The skinned toolbar: a child dialog whose buttons and scroll bar come from
// a layout file. In sheet mode the buttons live on a sheet larger than the
// visible button window, moved inside it to scroll, while the scroll bar,
// its arrows and the owner's fixed controls stay on the toolbar. Presses,
// releases and right clicks become events carrying the buttons' layout
// names; the sheet buttons form a radio group; buttons can be added,
// removed, moved and renamed at run time; with a TREE_ELEMENTS outline the
// buttons are arranged as groups that a press expands or collapses.
#pragma once

#include "gui/composite/LabelDlg.h"
#include "gui/controls/ScrollBar.h"
#include "gui/core/Property.h"
#include "gui/dialogs/BeautyDialog.h"

#include <set>
#include <string>
#include <vector>

class TreeAlignmentBuilder;

// The sheet's one event: the tooltip text of one of its controls is asked for.
class CZQ_ButtonSheetListener : public virtual CZQ_Listener {
public:
    virtual void zqbsToolTipNeeded(const CZQ_Sender&, int /*controlId*/) {}
};

class CZQ_ButtonSheetListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_TOOLTIP_NEEDED = 0x001;
    void DispatchToolTipNeeded(const CZQ_Sender& sender, int controlId);

private:
    DWORD m_busy = 0;
};

// The window the sheet buttons live on. With tooltips enabled, resting the
// pointer on one of its controls asks the listeners for that control's tip.
class CZQ_ButtonSheet : public CWnd, public CZQ_ButtonSheetListenerAccu {
public:
    static constexpr UINT_PTR kHoverTimer = 1;
    static constexpr UINT kHoverDelayMs = 500;

    void EnableToolTips(bool enable);
    bool AreToolTipsEnabled() const { return m_toolTips; }
    // A mouse message on its way to `window`: starts the hover delay when
    // the pointer came onto another control of the sheet.
    void TrackPointer(HWND window);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_toolTips = false;
    HWND m_hoverTool = nullptr;
    bool m_asked = false;
};

class CZQ_ToolBarListener : public virtual CZQ_Listener {
public:
    virtual void zqtbButtonPressed(const CZQ_Sender&, const std::string& /*name*/, UINT /*keys*/, POINT /*point*/) {}
    virtual void zqtbButtonReleased(const CZQ_Sender&, const std::string&, UINT, POINT) {}
    virtual void zqtbRightButtonDown(const CZQ_Sender&, const std::string&, UINT, POINT) {}
    // True when the listener handled the message.
    virtual bool zqtbPreTranslateMessage(MSG*) { return false; }
    virtual void zqtbLabelEditClosed(const CZQ_Sender&, CZQ_LabelDlg*, CZQ_UniButton*) {}
    virtual void zqtbButtonRemoved(const CZQ_Sender&) {}
    virtual void zqtbScrollBarButtonPressed(const CZQ_Sender&, bool /*firstArrow*/) {}
    // The listener may change the rectangle; true places the button window exactly on it.
    virtual bool zqtbCalcButtonArea(const CZQ_Sender&, RECT*) { return false; }
    virtual void zqtbScrollInfoChanged(const CZQ_Sender&, const SCROLLINFO*) {}
    virtual void zqtbToolTipNeeded(const CZQ_Sender&, int /*controlId*/, const std::string& /*name*/) {}
    virtual void zqtbMouseMove(const CZQ_Sender&, int /*value*/, POINT*) {}
};

class CZQ_ToolBarListenerAccu : public CZQ_ListenerAccu {
public:
    enum Event : DWORD {
        kButtonPressed = 0x001,
        kButtonReleased = 0x002,
        kRightButtonDown = 0x004,
        kPreTranslateMessage = 0x008,
        kLabelEditClosed = 0x010,
        kButtonRemoved = 0x020,
        kScrollBarButtonPressed = 0x040,
        kCalcButtonArea = 0x080,
        kScrollInfoChanged = 0x100,
        kToolTipNeeded = 0x200,
        kMouseMove = 0x400,
    };

protected:
    // Each event guards only its own bit: a listener may raise another event.
    template <class Call>
    bool RaiseToolBarEvent(Event event, EListenerRule rule, Call&& call)
    {
        return Dispatch<CZQ_ToolBarListener>(m_busy, event, event, rule, call);
    }

private:
    DWORD m_busy = 0;
};

// What the toolbar keeps of its layout: the last scroll information seen,
// the outline of buttons and the layout file it came from.
struct ToolBarLayoutState {
    ToolBarLayoutState();
    SCROLLINFO scrollInfo{};
    int mouseMoveValue = 0;
    SmartPointer<TreeAlignmentBuilder> tree;
    bool hasTree = false;
    std::string layoutPath;
};

constexpr DWORD ZQTB_STYLE_SHEET = 0x1;
constexpr UINT_PTR ZQTB_TIMER_REMOVE = 1;
constexpr UINT ZQTB_REMOVE_DELAY_MS = 50;
// The name reported for a press of a button that has no layout name.
constexpr const char* ZQTB_NO_BUTTON_NAME = "__NO_BUTTON_NAME_FOUND__";

class CZQ_ToolBar : public CZQ_BeautyDialog,
                    public CZQ_BeautyDialogDesignerListener,
                    public CZQ_LabelDlgListener,
                    public CZQ_ToolBarListenerAccu,
                    public CZQ_ScrollBarListener,
                    public CZQ_ButtonSheetListener,
                    public CZQ_UniButtonListener {
public:
    CZQ_ToolBar();
    ~CZQ_ToolBar() override;

    bool Create(const char* folder, const char* file, CWnd* parent);
    bool SetStyleFlags(DWORD flags);
    DWORD GetStyleFlags() const { return m_styleFlags; }
    bool IsSheetMode() const { return (m_styleFlags & ZQTB_STYLE_SHEET) != 0; }

    // ---- the sheet ----
    void SetFixedControls(const std::vector<std::string>& names);
    bool IsFixedControl(const CWnd* window) const { return m_fixed.count(const_cast<CWnd*>(window)) != 0; }
    const std::set<CWnd*>& GetFixedControls() const { return m_fixed; }
    bool LayoutSheet();
    void ScrollSheet(int dx, int dy);
    int GetScrollOffset(bool horizontal) const { return horizontal ? m_sheetOffset.x : m_sheetOffset.y; }
    RECT GetSheetRect() const;
    RECT GetButtonWindowRect() const;
    CZQ_ButtonSheet* GetSheet() { return &m_sheet; }
    CWnd* GetButtonWindow() { return &m_buttonWindow; }
    CZQ_ScrollBar* GetScrollBar() const;
    CZQ_UniButton* GetFirstVisibleButton(bool horizontal);
    void EnableSheetToolTips(bool enable) { m_sheet.EnableToolTips(enable); }
    void InvalidateAll() override;

    // ---- buttons ----
    CWnd* FindControlByName(const char* name) const;
    CWnd* GetDlgItem(int id) const;
    bool SelectButton(CZQ_UniButton* button);
    CZQ_UniButton* AddButton(const char* caption, const char* name, const RECT* position);
    bool RemoveButton(const char* name, bool deferred);
    void MoveButton(const char* name, bool towardsNext);
    std::string GetNeighbourButtonName(const char* name, bool next) const;
    bool HasAlignmentTree() const { return m_layout.hasTree; }
    CZQ_LabelDlg* EditButtonLabel(const char* name);
    int GetSelectedButton() const { return m_selected; }
    const std::string& GetStandardButtonTemplate() const { return m_standardTemplate; }

    // ---- bases ----
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int AllocateControlId(CWnd* parent, const char* name) override;
    bool OnAcceptControlType(CZQ_Sender*, const std::string& type) override { return IsControlClassAccepted(type); }
    static bool IsControlClassAccepted(const std::string& type);
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnButtonUp(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnRightButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnScrollBarPositionChanged(const CZQ_Sender& sender, SCROLLINFO* info) override;
    void OnScrollBarButtonPressed(const CZQ_Sender& sender, SCROLLINFO* info, bool first) override;
    void zqbsToolTipNeeded(const CZQ_Sender& sender, int controlId) override;
    void zqldLabelDlgClosed(const CZQ_Sender& sender) override;

protected:
    void ReadAlignmentRules(CZQIniFileReader* reader) override;

private:
    CZQ_Sender Sender() { return CZQ_Sender(this, GetSafeHwnd() ? DWORD(GetDlgCtrlID()) : 0); }
    // The layout buttons and scroll bars with their description indices.
    template <class Control, class Visit>
    void ForEachLayout(Visit&& visit) const;
    int DescriptionIndexOf(const CWnd* window) const;
    RECT ClientRectIn(const CWnd* window, const CWnd* frame) const;
    void SizeButtonWindowToClient();
    void PlaceButtonWindow();
    // Clears the rules, reads the ALIGNMENT rules again and adds the outline's.
    bool RebuildTreeRules();
    void ApplyLayoutManager();
    void UpdateScrollBarWidth();
    void DropControl(int index);
    bool IsScrollBarArrow(const CWnd* window, bool* first) const;
    void OnSizeChanged();
    void OnTimerTick(UINT_PTR id);
    bool StoreScrollInfo(const SCROLLINFO* info);
    void RaiseScrollBarArrow(bool first);
    // An unskinned layout scroll bar tells of its use only in WM_VSCROLL /
    // WM_HSCROLL: its arrows as the skinned arrows, the rest as a new
    // position.
    void OnSystemScrollBar(WORD code, HWND from);
    // A wheel turn over the toolbar steps the sheet as its arrows do; false
    // when the pointer is elsewhere, for the parent to have it.
    bool OnMouseWheel(short delta, POINT screenPoint);

    DWORD m_styleFlags = 0;
    std::set<CWnd*> m_fixed;
    POINT m_sheetOffset{};
    int m_selected = 0;
    std::string m_standardTemplate;
    int m_pendingRemoval = -1;
    RECT m_lastWindowRect{};
    CZQ_UniButton* m_firstVisible = nullptr;
    CWnd m_buttonWindow;
    CZQ_ButtonSheet m_sheet;
    HBRUSH m_backgroundBrush = nullptr;
    int m_scrollBarWidth = 0;
    int m_wheelRest = 0; // the part of a wheel step not yet scrolled
    ToolBarLayoutState m_layout;
};
