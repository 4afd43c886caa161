// The skinned scroll bar: a system scroll bar that, when skinned, hides
// itself and shows in its place two buttons, a fader as track and thumb
// and two end statics, siblings built from their own templates. The hidden
// bar keeps range, page and position for the ordinary scroll-bar calls; the
// fader shows them. Presses, drags and track clicks become WM_VSCROLL /
// WM_HSCROLL to the owner and listener events. Also the helpers with which
// edits and lists attach skinned bars to themselves.
#pragma once

#include "gui/controls/Fader.h"
#include "gui/controls/Static.h"
#include "gui/controls/UniButton.h"

constexpr unsigned ZQSB_FLAG_USEZQCONTROLS = 0x1;
constexpr unsigned ZQSB_FLAG_DYNAMICHIDE = 0x2;
constexpr unsigned ZQSB_FLAG_NOINTERNALUPDATE = 0x4;
constexpr unsigned ZQSB_FLAG_NO_MESSAGES = 0x20;
constexpr unsigned ZQSB_FLAG_NO_ZQCONTROL_MESSAGES = 0x40;

constexpr DWORD ZQSB_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQSB_OPT_CREATE = 0x2;
constexpr DWORD ZQSB_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQSB_OPT_CREATEZQCONTROLS = 0x10;

using tagsZQSBDescription = tagsZQScrollBarTemplate;

class CZQ_ScrollBarListener : public virtual CZQ_Listener {
public:
    virtual void OnScrollBarPositionChanged(const CZQ_Sender&, SCROLLINFO*) {}
    virtual void OnScrollBarButtonPressed(const CZQ_Sender&, SCROLLINFO*, bool) {}
};

// One dispatch mark for both events.
class CZQ_ScrollBarListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_BUTTON = 0x1, EVENT_POSITION = 0x2;
    void FirePositionChanged(const CZQ_Sender& sender, SCROLLINFO* info);
    void FireButtonPressed(const CZQ_Sender& sender, SCROLLINFO* info, bool less);

private:
    DWORD m_busy = 0;
};

class CZQ_ScrollBar : public CScrollBar,
                      public CZQ_UniButtonListener,
                      public CZQ_FaderListener,
                      public CZQ_ControlBase,
                      public CZQ_ScrollBarListenerAccu {
    DECLARE_DYNAMIC(CZQ_ScrollBar)
public:
    // Sub-control numbers.
    enum { kLessButton = 1, kMoreButton, kFader, kLessStatic, kMoreStatic };

    CZQ_ScrollBar() = default;
    ~CZQ_ScrollBar() override;

    int Setup(CWnd* parent, int id, const tagsZQSBDescription* desc);
    void Init(unsigned flags);
    int SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int ShowScrollBar(int showCommand);
    bool IsScrollBarVisible() const;
    POINT SetLineSteps(const POINT& steps);
    void GetEffectiveWindowRect(RECT* rect) const;
    void SetThumbSizePercent(float percent);
    CWnd* GetSubControl(int number, bool create);
    void DeleteSubControls(int number);
    void CreateSubControl(int number, int id, const tagsZQTemplateRecord* desc, const RECT* offset);

    bool IsSkinned() const { return GetFlags() & ZQSB_FLAG_USEZQCONTROLS; }
    bool IsVertical() const { return GetSafeHwnd() && (GetStyle() & SBS_VERT); }
    CZQ_Fader* GetFader() const { return m_fader.get(); }
    // The window that receives the bar's scroll messages in place of its
    // parent (a list that the bar scrolls from beside it); null: the parent.
    void SetOwnerWindow(CWnd* owner) { m_ownerWindow = owner; }

    // ---- events of the sub-controls ----
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int horizontal) override;
    bool OnFaderStepRequest(const CZQ_Sender& sender, long step) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd* Owner() const;
    void SendScroll(WORD code, int position);
    SCROLLINFO ReadInfo() const;
    RECT RectInParent(const CWnd* window) const;

    std::unique_ptr<CZQ_UniButton> m_less, m_more;
    std::unique_ptr<CZQ_Fader> m_fader;
    std::unique_ptr<CZQ_Static> m_lessStatic, m_moreStatic;
    CWnd* m_ownerWindow = nullptr;
    int m_showCommand = 1;
    bool m_skinnedVisible = false;
    POINT m_lastPosition{-1, -1};
    POINT m_lineSteps{1, 1};
};

// Makes room for attached bars in a proposed client rectangle and moves the
// bars there; true when a bar was given.
bool LayoutAttachedScrollBars(CZQ_ScrollBar* horizontal, CZQ_ScrollBar* vertical, RECT* rect);
// Cuts the window's own system bars away with a region (sides 0 horizontal,
// 1 vertical, 3 both).
int ClipWindowToClientSides(CWnd* window, int sides, const RECT* margins);
