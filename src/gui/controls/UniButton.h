// The universal skinned button: push button, check box, radio button,
// auto-repeat button, colour button and picture button with up to nine
// state pictures, per-state caption colours and fonts, a marker, an
// animated icon and picture animations. It paints through its renderer and
// reports to its listeners and, as WM_COMMAND and private messages, to its
// parent.
#pragma once

#include "gui/controls/AnimatedIcon.h"
#include "gui/controls/DrawnControl.h"
#include "gui/controls/DropDownContainerOpener.h"
#include "gui/controls/GuiAnimation.h"
#include "gui/controls/UniButtonGUIBase.h"
#include "gui/core/TextControlTemplates.h"

// Private messages and command codes the button sends its parent.
constexpr UINT ZQB_MSG_QUERYDROP = 0x9000;
// These numbers lie between WM_APP (0x8000) and 0xBFFF, the range Windows leaves to applications,
// so they cannot collide with system messages. A new message has to stay inside it.
constexpr UINT ZQB_MSG_DODROP = 0x9001;
constexpr UINT ZQB_MSG_PRESSED = 0x9029;
// WM_COMMAND carries its notification code in the high word of wParam, so a code must fit 16 bits:
// WORD here, UINT for the messages.
constexpr WORD ZQB_CMD_DOWN = 0x9002;
constexpr WORD ZQB_CMD_UP = 0x9003;
constexpr WORD ZQB_CMD_RIGHTCLICK = 2;

// Options of the description record besides those of its template reader.
constexpr DWORD ZQB_OPT_SUBCLASS = 0x1;
// Each option is one bit, so a record combines them with OR, as in 0x1 | 0x400 = 0x401. The
// template reader has options in the same word; check a new bit against both sets.
constexpr DWORD ZQB_OPT_CREATE = 0x2;
constexpr DWORD ZQB_OPT_MOVEWINDOW = 0x8;
constexpr DWORD ZQB_OPT_INIT = 0x400;
constexpr DWORD ZQB_OPT_MOUSEOVERSTATE = 0x1000;
constexpr DWORD ZQB_OPT_SETDISABLED = 0x2000;
constexpr DWORD ZQB_OPT_BORDERSTYLE = 0x20000;
constexpr DWORD ZQB_OPT_STARTICONANIMATION = 0x40000000;

// Handled keys.
constexpr unsigned ZQB_HANDLE_RETURN = 0x1;
constexpr unsigned ZQB_HANDLE_PRIOR = 0x2;
constexpr unsigned ZQB_HANDLE_NEXT = 0x4;
constexpr unsigned ZQB_HANDLE_SPACE = 0x8;
// 0x7 is RETURN | PRIOR | NEXT (1 + 2 + 4). SPACE (8) is not part of the default.
constexpr unsigned ZQB_HANDLE_DEFAULT = 0x7;

// Colour types of SetColor / GetColor.
constexpr unsigned ZQB_COLOR_TEXT = 1, ZQB_COLOR_HILITE = 2, ZQB_COLOR_DISABLED = 4, ZQB_COLOR_PRESSED = 8,
                   ZQB_COLOR_MOUSEOVER = 16, ZQB_COLOR_BACKGROUND = 32, ZQB_COLOR_FOCUSFRAME = 64,
                   ZQB_COLOR_MARKER = 128;

// Timers of the button's window.
constexpr UINT ZQB_TIMER_REPEAT = 64;
// Timer numbers are ids, not bits: 48 is also 16 + 32, so compare them with == and never with a
// mask.
constexpr UINT ZQB_TIMER_LEAVE = 48;
constexpr UINT ZQB_TIMER_ANIMATION_START = 16;
constexpr UINT ZQB_TIMER_ANIMATION_RUN = 32;

// The description record is the template record of the skin files.
using tagsZQBDescription = tagsZQUniButtonTemplate;

// Every handler has a default body, so a listener overrides just the events it needs. CZQ_Listener
// is a virtual base: a class that implements several listener interfaces derived this way still
// contains it once.
class CZQ_UniButtonListener : public virtual CZQ_Listener {
public:
    // The questions have different default answers: false here and in OnQueryMove, true in
    // OnQueryButtonDown. An override should give the default answer for cases it does not handle,
    // because the answers of all listeners are combined.
    virtual bool OnPreTranslateKey(const CZQ_Sender&, MSG*) { return false; }
    virtual void OnMouseMove(const CZQ_Sender&, POINT*) {}
    virtual void OnMouseEnter(const CZQ_Sender&, POINT*, UINT) {}
    virtual void OnMouseLeave(const CZQ_Sender&) {}
    virtual void OnButtonDown(const CZQ_Sender&, UINT, POINT*) {}
    virtual bool OnQueryButtonDown(const CZQ_Sender&, UINT, POINT*) { return true; }
    virtual void OnButtonUp(const CZQ_Sender&, UINT, POINT*) {}
    virtual void OnClicked(const CZQ_Sender&, UINT, POINT*) {}
    virtual void OnDoubleClicked(const CZQ_Sender&, UINT, POINT*) {}
    virtual void OnRightButtonDown(const CZQ_Sender&, UINT, POINT*) {}
    virtual void OnRightButtonUp(const CZQ_Sender&, UINT, POINT*) {}
    virtual void OnDraw(const CZQ_Sender&, CDC*, RECT*) {}
    virtual void OnSetFocus(const CZQ_Sender&, CWnd*) {}
    virtual void OnKillFocus(const CZQ_Sender&, CWnd*) {}
    virtual bool OnQueryMove(const CZQ_Sender&, int, int) { return false; }
};

// One dispatch mark for the whole list: an event raised inside another
// event of the same button is dropped.
class CZQ_UniButtonListenerAccu : public CZQ_ListenerAccu {
public:
    // One bit per event, since m_busy collects them as marks. A new event needs a bit of its own;
    // sharing one would make two events indistinguishable there.
    enum Event : DWORD {
        kPreTranslateKey = 0x1,
        kButtonDown = 0x2,
        kButtonUp = 0x4,
        kDoubleClicked = 0x8,
        kQueryMove = 0x10,
        kRightButtonDown = 0x20,
        kClicked = 0x40,
        kDraw = 0x80,
        kMouseMove = 0x100,
        kQueryButtonDown = 0x200,
        kRightButtonUp = 0x400,
        kMouseLeave = 0x800,
        kSetFocus = 0x1000,
        kKillFocus = 0x2000,
        kMouseEnter = 0x4000,
    };
    // Calls `call` on every admitted listener; the rule combines answers.
    template <class Call>
    bool Raise(Event event, EListenerRule rule, Call&& call)
    {
        // The mask ~0u covers every event bit, so a click raised from inside a mouse-move handler
        // is dropped as well. Passing `event` as the mask, as the renderer's list does, would hold
        // back nothing but the same event.
        return Dispatch<CZQ_UniButtonListener>(m_busy, ~0u, event, rule, call);
    }

private:
    // Kept per object, so an event of one button does not hold back the events of another.
    DWORD m_busy = 0;
};

// Input, timers and animation state live here, while pictures, fonts, colours and the drawing
// itself belong to m_renderer. The class stands on both sides of the event system: it raises
// button events through CZQ_UniButtonListenerAccu and, as a CZQ_UniButtonGUIBaseListener, takes
// part in the renderer's drawing pass.
class CZQ_UniButton : public CZQ_DrawnControl,
                      public CZQ_UniButtonListenerAccu,
                      public CZQAnimatedIconControl,
                      public CZQ_UniButtonGUIBaseListener,
                      public CZQ_DropDownContainerOpener {
    DECLARE_DYNAMIC(CZQ_UniButton)
public:
    CZQ_UniButton();
    ~CZQ_UniButton() override;

    // ---- set-up ----
    bool Setup(CWnd* parent, UINT id, const tagsZQBDescription* record);
    void InitButton(int id, CZQ_DIB* standard, CZQ_DIB* pressed, const char* caption, unsigned flags, CZQ_DIB* second,
                    CZQ_DIB* third, CZQ_DIB* disabled, const RECT& placement, unsigned extendedFlags, bool markSetUp);
    void InitTextAndFlags(int id, const char* caption, unsigned flags, unsigned extendedFlags);
    void MarkSetUp() override;

    // ---- operations ----
    int GetType() const { return m_commandId; }
    int SetSecondId(int id);
    // There are two separate flag words. The ZQB_XFLG_ constants belong to the extended one, so
    // testing them against the plain word gives meaningless results.
    unsigned GetButtonFlags(bool extended) const { return extended ? GetExtendedFlags() : GetFlags(); }
    // Replaces the whole set. To add the space key to the default, pass ZQB_HANDLE_DEFAULT |
    // ZQB_HANDLE_SPACE, which is 0xF.
    void SetHandledKeys(unsigned keys) { m_handledKeys = keys; }
    void SetCheck(int check, bool redraw);
    // The hover look without the mouse over it: the keyboard selection of a menu bar.
    void SetHighlight(bool on);
    // The check mark has no field of its own; it is a bit of the control's state, the same bit the
    // renderer reads when it chooses pictures.
    int GetCheck() const { return (GetState() & ZQB_STATE_CHECKED) ? 1 : 0; }
    void Click();
    void SetFocusState(bool focused);
    int SetCaption(const char* text);
    bool SetColor(COLORREF colour, unsigned type, bool redraw);
    COLORREF GetColor(unsigned type) const;
    COLORREF SetTextColors(COLORREF colour);
    void SetTextColors(COLORREF normal, COLORREF pressed, COLORREF mouseOver);
    void SetAllTextColors(COLORREF normal, COLORREF pressed, COLORREF mouseOver, COLORREF hilite, COLORREF disabled);
    void SetTextOffset(int left, int top, int right, int bottom);
    void SetTextOffsetAndFormat(const RECT* margins, int format);
    unsigned SetButtonTextFormat(unsigned format);
    SIZE SetMinTextExtent(SIZE size);
    SIZE SetMaxTextExtent(SIZE size);
    bool SetFont(const LOGFONT* font, unsigned stateType, bool redraw);
    SIZE GetPreferredSize();
    void FitToContent();
    bool SetStatePicture(int index, CZQ_DIB* source, const RECT* placement);
    CZQ_DIB* GetStatePicture(int index) const;
    void SetMouseOverPicture(CZQ_DIB* source, RECT placement);
    void SetCurrentPicture(int index);
    int GetCurrentPicture() const;
    bool SetHoverPictures(short hover, short hoverChecked);
    bool SetDisabledPictures(short disabled, short disabledChecked);
    void SetGenericOffset(int left, int top, int right, int bottom, unsigned type);
    void SetGenericOptions(const tagsZQGUIGenericOptions* options);
    void SetBorderStyle(int style, RECT border, short count, int cornerX, int cornerY, int penStyle,
                        COLORREF borderColor);
    void SetBorderStyleRecord(const ZQButtonBorderStyle* record);
    void SetMarker(COLORREF colour, int left, int top, int right, int bottom, unsigned style);
    COLORREF PickColor(CWnd* parent);
    bool RegisterParentAsListener();

    // ---- picture animations ----
    void SetAnimation(int kind, int interval, int parameter1, int parameter2, bool hoverMode);
    bool SetAnimationStates(short picture, short highlightPicture);
    bool StartGuiAnimation(bool loop);
    bool StopGuiAnimation();
    bool IsAnimationRunning() const { return m_animationRunning; }
    // The result always differs from the command id: id 1 gives timer 2, and another id, say 7,
    // gives timer 1. Neither value meets the ZQB_TIMER_ ids, which start at 16.
    UINT AnimationTimerId() const { return m_commandId == 1 ? 2 : 1; }

    // ---- drawing ----
    BOOL Redraw() override;
    void Redraw(bool erase);
    void RedrawRect(const RECT* area, bool erase);
    void DrawInto(CDC* dc) override;
    CZQ_UniButtonGUIBase* GetRenderer() const { return m_renderer; }

    // ---- the control base ----
    void NotifyPropertyChanged(CZQ_Sender* sender, int propertyId) override;
    // Without a renderer the answer is false, so the drawing counts as out of date.
    bool IsDrawingUpToDate() const { return m_renderer && m_renderer->IsUpToDate(); }
    // 255 is fully opaque, the same value the renderer starts with.
    unsigned char GetAlpha() const override { return m_renderer ? m_renderer->GetAlpha() : 255; }
    void SetAlpha(unsigned char alpha) override;

    // ---- renderer events ----
    void OnBackgroundDrawn(const CZQ_Sender& sender, CDC* dc) override;
    // Reached from the renderer's Paint after the caption and marker and before the focus frame.
    // Paint passes its icon handle on unchecked, so `icon` can be null.
    void OnDrawIcon(const CZQ_Sender& sender, IZQMemoryRC* rc, HICON icon, RECT* rect) override;
    bool InvalidateIcon() override;

    // ---- input, also reached through a drawing manager ----
    void HandleLButtonDown(UINT keys, POINT point);
    void HandleLButtonUp(UINT keys, POINT point);
    void HandleLButtonDblClk(UINT keys, POINT point);
    void HandleRButtonDown(UINT keys, POINT point);
    void HandleRButtonUp(UINT keys, POINT point);
    void HandleMouseMove(UINT keys, POINT point);
    void OnMouseLeft();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The registered drop messages ("MyListBox.QueryDrop", "MyListBox.DoDrop").
    static UINT QueryDropMessage();
    // Registered message numbers are given out at run time, from 0xC000 up. They cannot be case
    // labels and have to be compared with the value returned here.
    static UINT DoDropMessage();

protected:
    void OnDrawerMouseEvent(const MouseEvent& event) override;
    // Tracking is a state bit rather than a member, so code that clears state bits can also end
    // the tracking.
    bool IsTrackingMouse() const override { return (GetState() & ZQB_STATE_TRACKING) != 0; }
    void OnRenderSizeChanged() override;

private:
    // The sender is built anew for each event and so carries the current notification id. The cast
    // lets const methods raise events too.
    CZQ_Sender Sender() const { return CZQ_Sender(const_cast<CZQ_UniButton*>(this), GetNotificationId()); }
    void SetStateBits(unsigned set, unsigned clear);
    // Sends, or posts under ZQB_POSTMESSAGE_CTRL, a message to the parent.
    void Notify(UINT message, WPARAM wParam, LPARAM lParam, bool alwaysPost);
    void NotifyCommand(WORD code, bool alwaysPost);
    void HandleKey(UINT key);
    void StartRepeat(int delay);
    void StopRepeat();
    void UncheckRadioSiblings();
    bool IsCursorInside();
    LRESULT DialogCode();
    void OnTimerTick(UINT id);

    // Picture animations.
    void CreateAnimation();
    void StartAnimation(bool start, CZQ_DIB* from = nullptr, CZQ_DIB* to = nullptr);
    void StopAnimation(bool reset, bool endTimedRun);
    void StopAnimationOnInput();
    void AnimationStep();
    void UpdateHoverAnimation(bool entering);
    void StartTimedAnimation();
    CZQ_DIB* AnimationPicture(short index) const;

    // The timer fields start at 0, a value SetTimer returns only on failure, so 0 cannot be
    // mistaken for a live timer.
    UINT m_leaveTimer = 0;
    UINT m_repeatTimer = 0;
    int m_repeatDelay = 160;
    bool m_animationReady = false;
    bool m_animationRunning = false;
    bool m_loop = false;
    bool m_hoverMode = false;
    bool m_pausedByHover = false;
    UINT m_startTimer = 0;
    UINT m_runTimer = 0;
    bool m_timedRun = false;
    bool m_painted = true;
    UINT m_stepTimer = 0;
    std::vector<BYTE> m_effectBuffer;
    std::vector<BYTE> m_copyBuffer;
    std::unique_ptr<CGUIAnimation> m_animation;
    // A plain pointer: it does not keep the picture alive, unlike the smart pointers in the
    // renderer's picture slots.
    CZQ_DIB* m_animatedPicture = nullptr;
    int m_kind = 0;
    int m_interval = 500;
    int m_parameter1 = 0, m_parameter2 = 0;
    // -1 lies outside the picture range 0 to ZQB_COUNT_DIBS - 1; the renderer's GetStateDibPtr
    // answers such an index with an empty pointer.
    short m_animationPicture = -1, m_highlightPicture = -1;
    POINT m_lastMouse{};
    // Can be null, so test it before use as IsDrawingUpToDate and GetAlpha do.
    CZQ_UniButtonGUIBase* m_renderer = nullptr;
    int m_commandId = 0;
    int m_secondId = 0;
    unsigned m_handledKeys = ZQB_HANDLE_DEFAULT;
    bool m_textFormatSet = false;
    bool m_colorPicking = true;
};
