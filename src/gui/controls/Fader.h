// The skinned fader (slider): a horizontal or vertical track with a thumb
// the user drags, a range of long values with a default position and skin
// pictures for track and thumb. It holds the values and the input handling,
// paints through its renderer, and reports with WM_HSCROLL / WM_VSCROLL,
// a private button message and listener events. Variants: the small
// control, the smart control, the gadget fader of scroll bars, the zoom
// fader and the inert fader.
#pragma once

#include "gui/controls/DrawnControl.h"
#include "gui/controls/FaderGUIBase.h"
#include "gui/core/CompositeControlTemplates.h"
#include "gui/core/LayeredWindow.h"
// The trackbar messages a fader answers with ZQF_ACCEPT_TBMESSAGES.
#include "platform/user/Trackbar.h"

struct tarvekFaderState;

constexpr DWORD ZQF_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQF_OPT_CREATE = 0x2;
constexpr DWORD ZQF_OPT_STYLEEX = 0x4;
constexpr DWORD ZQF_OPT_MOVEWINDOW = 0x8;
constexpr DWORD ZQF_OPT_INIT = 0x40;
constexpr DWORD ZQF_OPT_SETRANGE = 0x80;

// Private messages to the parent: the left button (wParam 1 down, 3 up)
// and the right button released (with ZQF_INPUT_NOTIFICATION).
constexpr UINT ZQF_MSG_BUTTON = 0x9019;
constexpr UINT ZQF_MSG_RBUTTONUP = 0x9024;
// The skinned dialog's forwarded mouse wheel.
constexpr UINT ZQ_MSG_FORWARDED_WHEEL = 0x4E0;

constexpr UINT ZQF_TIMER_BLINK = 1637;
constexpr UINT ZQF_TIMER_INERT = 1639;

// The record's initial values: maximum, default, position, extended flags.
using tagsZQFDescription = tagsZQFaderTemplate;

class CZQ_FaderListener : public virtual CZQ_Listener {
public:
    virtual void OnFaderPositionChanged(const CZQ_Sender&, long, int) {}
    virtual void OnFaderReserved(const CZQ_Sender&, int, int) {}
    virtual void OnFaderKeyDown(const CZQ_Sender&, UINT, UINT, UINT) {}
    virtual void OnFaderKeyUp(const CZQ_Sender&, UINT, UINT, UINT) {}
    virtual void OnFaderMouseButton(const CZQ_Sender&, int, int) {}
    virtual bool OnFaderDrawIndicator(const CZQ_Sender&, CDC*, const RECT*) { return false; }
    virtual bool OnFaderStepRequest(const CZQ_Sender&, long) { return true; }
    virtual void OnFaderStep(const CZQ_Sender&, long) {}
};

// One dispatch mark for the whole list: an event raised inside another is
// dropped.
class CZQ_FaderListenerAccu : public CZQ_ListenerAccu {
public:
    enum Event : DWORD {
        kPositionChanged = 0x1,
        kKeyDown = 0x4,
        kKeyUp = 0x8,
        kMouseButton = 0x10,
        kDrawIndicator = 0x20,
        kStepRequest = 0x40,
        kStep = 0x80
    };
    template <class Call>
    bool Raise(Event event, EListenerRule rule, Call&& call)
    {
        return Dispatch<CZQ_FaderListener>(m_busy, ~0u, event, rule, call);
    }
    bool IsDispatching() const { return m_busy != 0; }

private:
    DWORD m_busy = 0;
};

// A fader set up from a background picture and a strip of three thumb
// pictures side by side (horizontal) or stacked (vertical).
struct ZQFaderStripSetup {
    UINT id = 0;
    long maximum = 0, defaultPos = 0, position = 0;
    CWnd* parent = nullptr;
    CZQ_DIB* background = nullptr;
    CZQ_DIB* strip = nullptr;
    UINT flags = 0;
    RECT placement{};
    int thumbWidth = 0, thumbHeight = 0;
    UINT extendedFlags = 0;
    BOOL markSetUp = FALSE;
};

class CZQ_Fader : public CZQ_DrawnControl,
                  public CZQ_FaderListenerAccu,
                  public IZQ_PerPixelAlphaWindowListener,
                  public CZQ_FaderGUIBaseListener {
    DECLARE_DYNAMIC(CZQ_Fader)
public:
    CZQ_Fader();
    ~CZQ_Fader() override;

    conceptual::Property<CZQ_Fader, long, 3> Position;
    conceptual::Property<CZQ_Fader, long, 3> Default;
    conceptual::Property<CZQ_Fader, long, 3> Minimum;
    conceptual::Property<CZQ_Fader, long, 3> Maximum;
    conceptual::Property<CZQ_Fader, SmartPointer<tarvekFaderState>, 1> TarvekState;

    // ---- set-up ----
    BOOL Setup(CWnd* parent, UINT id, const tagsZQFDescription* description);
    void Init(UINT id, long maximum, long defaultPos, long position, CWnd* parent, UINT flags, UINT extendedFlags,
              BOOL markSetUp);
    // Init, the background, then the thumb pictures 2 to 4 cut from the strip
    // one thumb apart (a gadget or smart fader takes the whole placement as
    // its thumb); the first picture that fails ends it.
    BOOL SetupFromStrip(ZQFaderStripSetup setup);
    void SetFaderFlags(UINT flags, UINT extendedFlags);
    BOOL SetPicture(int slot, CZQ_DIB* picture, const RECT* placement);
    void SetGenericType(const RECT* offset, int type);
    void SetGenericOptions(const tagsZQGUIGenericOptions* options, int which);
    void SetThumbMargins(const RECT* margins);
    RECT GetThumbMargins() const;
    void SetThumbAreas(const RECT* areas);
    void SetMinThumbSize(int length) { m_minThumbLength = length; }
    void SetThumbSizePercent(float percent);
    double GetThumbSizePercent() const;
    void SetThumbStyle(bool enabled, int penStyle, int penWidth, COLORREF colour);
    bool SetThumbHidden(bool hide);
    void EnableUserInput(BOOL enable, BOOL redraw);

    // ---- values ----
    void SetRange(long minimum, long maximum, long defaultPos);
    void SetRangeEx(long minimum, long maximum, long defaultPos, long previous);
    bool SetRangeChecked(long minimum, long maximum);
    bool SetDefaultPos(long value);
    void SetPos(long position, BOOL keepDrag, BOOL notify);
    void SetPosInternal(long position, BOOL notify, BOOL force);
    long GetPos() const { return m_position; }
    void StepBy(long delta);
    long SetStep(long step);
    long GetStep() const { return m_step; }
    void Notify(int code);

    virtual void SetPosValue(long value) { Position.Set(value); }
    virtual long GetPosValue() const { return m_position; }
    virtual void StorePos(long value);
    virtual long GetDefaultValue() const { return m_default; }
    virtual void StoreDefault(long value);
    virtual long GetMinValue() const { return m_minimum; }
    virtual void StoreMin(long value);
    virtual long GetMaxValue() const { return m_maximum; }
    virtual void StoreMax(long value);
    virtual SmartPointer<tarvekFaderState> GetTarvekState() const;

    // ---- jog mode (ZQF_TARVEK_FADER) ----
    // Makes the jog state when missing; cuts the thumb picture into its
    // three pieces with the margins and takes the reference speed (the
    // track length unless given). False without the flag, renderer or thumb.
    bool UpdateTarvekState(const RECT* margins = nullptr, const double* reference = nullptr);
    void TrackTarvek(int x, int y);
    void JogStep();
    // The spring window's two drawing passes.
    void OnPaintContent(CDC* dc, const RECT* clientRect, bool* applyColorKey) override;
    void OnPaintOverlay(CDC* dc, const RECT* clientRect) override;

    // ---- drawing ----
    void Redraw(BOOL erase);
    BOOL Redraw() override;
    void DrawInto(CDC* dc) override;
    void MarkSetUp() override;
    unsigned char GetAlpha() const override { return m_renderer ? m_renderer->GetAlpha() : 255; }
    void SetAlpha(unsigned char alpha) override;
    CZQ_FaderGUIBase* GetRenderer() const { return m_renderer; }

    // ---- input, also reached through a drawing manager ----
    void OnButtonDownAt(UINT keys, int x, int y);
    void OnButtonUpAt(UINT keys, int x, int y);
    void OnMouseMoveAt(UINT keys, int x, int y);
    void OnDoubleClickAt(UINT keys, int x, int y);
    void OnRightButtonUpAt(UINT keys, int x, int y);
    int TrackTo(UINT keys, int x, int y);
    void PageStepAt(int x, int y);
    int HitThumbEdge(int x, int y) const;
    // The cursor of a zoom fader's resize zone: 1 and 3 sideways, 2 and 4 up and down.
    void SetZoneCursor(int zone);
    bool ResizeThumbTo(int x, int y);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawerMouseEvent(const MouseEvent& event) override;
    bool IsTrackingMouse() const override { return (GetState() & ZQF_STATE_TRACKING) != 0; }
    void OnRenderSizeChanged() override;

private:
    CZQ_Sender Sender() const { return CZQ_Sender(const_cast<CZQ_Fader*>(this), GetNotificationId()); }
    bool UserInput() const { return !(GetFlags() & ZQF_DISABLE_USERINPUT); }
    void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyThumbRect(RECT rect);
    void InertStep();
    bool HandleKey(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateRenderer();
    void DeleteRenderer();
    bool IsJogFader() const { return (GetFlags() & ZQF_TARVEK_FADER) != 0; }
    bool StartJogAt(POINT point);
    void EndJog();
    void PlaceJogSpring(bool show);
    POINT ClientToScreenPoint(POINT point) const;

    CZQ_Fader* m_owner = nullptr;
    CZQ_FaderGUIBase* m_renderer = nullptr;
    SmartPointer<tarvekFaderState> m_jog;
    long m_inertTarget = 0;
    POINT m_lastMouse{};
    double m_track = 0;
    POINT m_dragStart{};
    RECT m_dragThumb{};
    int m_zone = 0;
    RECT m_zoneSizes{0, 10, 0, 10};
    int m_minThumbLength = 25;
    long m_position = 0;
    long m_maximum = 0;
    long m_minimum = 0;
    long m_default = 0;
    long m_previous = 0;
    long m_step = 10;
};

// Moves the fader's thumb smoothly to position over 450 ms; a second move
// of the same fader replaces a running one. The position is stored as it
// moves, without notifying the fader's parent.
void AnimateFaderTo(CZQ_Fader& fader, long position);
