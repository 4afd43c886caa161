// The skinned edit: a system edit with a numeric mode (a value between
// limits, shown with a printf format and changed by keys, wheel and mouse
// drags with a step that CTRL makes coarser and SHIFT finer), a look like
// a static until it is hot, attached skinned scroll bars, skinned colours,
// frame and level bar, and change reports to its parent and listeners.
#pragma once

#include "gui/controls/ScrollBar.h"
#include "gui/core/LegacyIniFile.h"
#include "platform/mfc/StandardControls.h"

#include <memory>

// Edit flags.
constexpr unsigned ZQE_FLG_TEMPEDIT = 0x8;
constexpr unsigned ZQE_NOTIFY_ENTER = 0x20;
constexpr unsigned ZQE_USE_TIMER_FOR_UPDATES = 0x40;
constexpr unsigned ZQE_SEND_KILLFOCUS_ON_CHANGE = 0x80;
constexpr unsigned ZQE_LIKE_STATIC = 0x100;
constexpr unsigned ZQE_DONT_HANDLE_SHIFT = 0x200;
// This bit alone decides IsNumeric(), so setting or clearing it switches the numeric mode whatever
// the other flags say.
constexpr unsigned ZQE_FLOAT_EDIT = 0x400;
constexpr unsigned ZQE_BORDER_OWNERDRAWN = 0x800;
constexpr unsigned ZQE_LEVELDISPLAY = 0x2000;
constexpr unsigned ZQE_STANDARD_EDIT = 0x4000;
constexpr unsigned ZQE_DISABLE_MESSAGES = 0x8000;
constexpr unsigned ZQE_ENTER_PRESSED = 0x10000;
constexpr unsigned ZQE_BITMAPSIZE = 0x80000;
constexpr unsigned ZQE_ERASE_BKGND = 0x100000;
constexpr unsigned ZQE_LOSE_FOCUS_ON_ENTER = 0x200000;
constexpr unsigned ZQE_DONT_HANDLE_UP_DOWN = 0x400000;
constexpr unsigned ZQE_NO_NOTIFY_UP_DOWN = 0x800000;
constexpr unsigned ZQE_HIGH_PRECISION = 0x1000000;
constexpr unsigned ZQE_NOTIFY_LBUTTONUP = 0x2000000;

// The extended flags are a separate word whose values overlap the edit flags: 0x8 is
// ZQE_XFLG_FORMATSETTEXT here but ZQE_FLG_TEMPEDIT there. Both words are plain unsigned, so a
// constant passed in the wrong argument compiles silently.
constexpr unsigned ZQE_XFLG_COMBINEFLAGS = 0x1;
constexpr unsigned ZQE_XFLG_NOBORDERRESIZE = 0x4;
constexpr unsigned ZQE_XFLG_FORMATSETTEXT = 0x8;
constexpr unsigned ZQE_XFLG_USEZQSCROLLBARH = 0x10;
constexpr unsigned ZQE_XFLG_USEZQSCROLLBARV = 0x20;
constexpr unsigned ZQE_XFLG_FIXSMEAREDCHARS = 0x40;
constexpr unsigned ZQE_XFLG_SELECTALLONFOCUS = 0x80;

// These bits belong in m_runtime, not in either flag word, and their values overlap both.
constexpr unsigned ZQE_RUNTIME_MOUSE_ON_EDIT = 0x1;
constexpr unsigned ZQE_RUNTIME_MOUSE_SELECT = 0x2;
constexpr unsigned ZQE_RUNTIME_HAS_EDITFRAME = 0x10;

constexpr DWORD ZQE_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQE_OPT_CREATE = 0x2;
constexpr DWORD ZQE_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQE_OPT_INIT = 0x8;
constexpr DWORD ZQE_OPT_INITFLAGS = 0x10;
constexpr DWORD ZQE_OPT_ACTIVEBORDER = 0x100;
constexpr DWORD ZQE_OPT_FORMATSTRING = 0x400;
constexpr DWORD ZQE_OPT_SET_DEFAULT_GUI_FONT = 0x4000;
constexpr DWORD ZQE_OPT_HIDESCROLLBARS = 0x8000;
constexpr DWORD ZQE_OPT_CREATEZQSCROLLBARS = 0x20000;

// "No limit" for the minimum and the maximum.
constexpr float ZQE_NO_LIMIT = 100000.0f;
// Timer ids are per window, so this one must differ only from other timers set on the same edit.
constexpr UINT ZQE_TIMER_UPDATE = 61291;
// Two decimals are shown, so a stored 1.239 reads as 1.24 and the text alone cannot give the exact
// value back.
constexpr const char* ZQE_DEFAULT_FORMAT = "%.2f";

// The record's initial values: step, maximum, minimum.
using tagsZQEDescription = tagsZQEditTemplate;

class CZQ_Static;

// The empty bodies let a listener override just the events it needs. The virtual base gives an
// object that listens to several kinds of control a single CZQ_Listener part, at the price that a
// cast down from it needs dynamic_cast.
class CZQ_EditListener : public virtual CZQ_Listener {
public:
    virtual void OnEditChanged(const CZQ_Sender&) {}
    virtual void OnEditValueUpdated(const CZQ_Sender&) {}
    virtual void OnEditSetFocus(const CZQ_Sender&) {}
    virtual void OnEditEnable(const CZQ_Sender&, BOOL) {}
    virtual void OnEditDestroy(const CZQ_Sender&) {}
    virtual void OnEditKillFocus(const CZQ_Sender&) {}
};

class CZQ_EditListenerAccu : public CZQ_ListenerAccu {
public:
    // One bit per event, so events can be combined in a mask. Nothing ties a bit to its listener
    // method; the caller of Raise must pair them correctly.
    enum Event : DWORD {
        kChanged = 0x1,
        kValueUpdated = 0x2,
        kSetFocus = 0x4,
        kEnable = 0x8,
        kDestroy = 0x10,
        kKillFocus = 0x20
    };
    template <class Call>
    void Raise(Event event, Call&& call)
    {
        // The lambda holds call by reference, so it must not be kept after Raise returns. It is
        // invoked as an lvalue rather than forwarded, because it may run for several listeners and
        // must not be used up by the first. The fixed false means a callback cannot pass a result
        // back.
        Dispatch<CZQ_EditListener>(m_busy, ~0u, event, EListenerRule::None, [&](CZQ_EditListener* l) {
            call(l);
            return false;
        });
    }

private:
    DWORD m_busy = 0;
};

// CEdit must stay the first base: MFC expects the CWnd part at the start of the object.
class CZQ_Edit : public CEdit, public CZQ_EditListenerAccu, public CZQ_ControlBase {
    DECLARE_DYNAMIC(CZQ_Edit)
public:
    // Explicit, so that a CZQ_Static pointer never turns into a temporary edit by conversion.
    explicit CZQ_Edit(CZQ_Static* ownerStatic = nullptr, unsigned flags = 0, unsigned extendedFlags = 0);
    ~CZQ_Edit() override;

    int Setup(CWnd* parent, int id, const tagsZQEDescription* desc);
    void SetEditFlags(unsigned flags, unsigned extendedFlags);
    unsigned GetEditFlags() const { return m_flags; }
    // The maximum comes before the minimum, and the three floats convert freely, so swapped limits
    // would compile without a warning.
    void Configure(float step, float maximum, float minimum, unsigned flags, CFont* font, unsigned extendedFlags);
    void SetStep(float step) { m_step = step; }
    // The limit setters only store. With a value of 8, SetMaxValue(5) leaves GetStoredValue() at 8
    // until something else clamps it.
    void SetMaxValue(float value) { m_maximum = value; }
    void SetMinValue(float value) { m_minimum = value; }
    float GetMaxValue() const { return m_maximum; }
    float GetMinValue() const { return m_minimum; }
    float GetEffectiveStep() const;
    // Accepted only with exactly one floating conversion; else the default
    // format stays and the log says why. False when refused.
    bool SetFormatString(const char* format);
    // The reference is to the member itself, so it follows later format changes and dies with the
    // edit.
    const CString& GetFormatString() const { return m_format; }
    void SetValue(double value, const char* displayText, bool notify);
    double GetValue();
    // Returns m_value without looking at the window text, so typing not yet taken over does not
    // show here.
    double GetStoredValue() const { return m_value; }
    void SetEditText(const char* text);
    void GetEditText(CString& text) const;
    int GetTextBuf(char* buffer, int size) const;
    CZQValueFormatter* SetValueFormatter(CZQValueFormatter* formatter);
    bool SetFontIndirect(const LOGFONT* font);
    bool SetDefaultGuiFont();

    // ---- attached scroll bars (which: 0 horizontal, 1 vertical, 3 both) ----
    void CreateAttachedScrollBar(int which, int id, DWORD style, unsigned flags, const tagsZQSBDescription* desc);
    // The edit owns its bars through unique_ptr, so callers must not delete the result or use it
    // after DeleteAttachedScrollBars.
    CZQ_ScrollBar* GetAttachedScrollBar(int which, bool create);
    void DeleteAttachedScrollBars(int which);
    void UpdateAttachedScrollBars(int which);

    // ---- appearance ----
    void SetColors(COLORREF background, COLORREF text, COLORREF staticBackground, COLORREF staticText);
    int SetColorFrame(int mode, const CZQ_DIB* bitmap, const RECT* placement, const tagsZQGUIGenericOptions* options);
    RECT SetNonClientEdge(RECT edge);
    void SetBorderIndent(RECT margins);
    void SetActiveBorder(RECT margins, int cornerWidth, int cornerHeight, short thickness, COLORREF colour);
    void SetLevelDisplay(COLORREF displayColour, COLORREF backgroundColour, short offset, short barHeight);
    void SetLevel(float range, float value);
    void GetInnerWindowRect(RECT* rect) const;
    void UpdateFrameState();
    // The level bar's width in an area `width` pixels wide.
    int LevelWidth(int width);
    const RECT& GetNonClientMargins() const { return m_nonClientMargins; }
    bool HasFrame() const { return m_runtime & ZQE_RUNTIME_HAS_EDITFRAME; }

    // ---- the numeric mode ----
    bool IsNumeric() const { return m_flags & ZQE_FLOAT_EDIT; }
    void CommitText();
    CString IncreaseText(const CString& text, bool coarse);
    CString DecreaseText(const CString& text, bool coarse);
    // Being const, it leaves m_value alone; the bounded value exists only in the result, which the
    // caller must use.
    double ClampValue(double value) const;
    bool HandleKey(UINT key);

    CZQPoint<int> GetPosition() const override { return {m_lastPosition.x, m_lastPosition.y}; }
    void SetPosition(CZQPoint<int> position) override;
    // Right and bottom serve as width and height, which holds only while left and top are 0: {0,
    // 0, 120, 20} gives 120 by 20.
    CZQSize<int> GetSize() const override { return {m_size.right, m_size.bottom}; }
    void SetSize(CZQSize<int> size) override;

    // MFC calls this for queued messages before they are dispatched, so a key consumed here never
    // reaches WindowProc.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Receives messages that MFC reflects from the parent, such as the colour requests of an edit.
    // Returning TRUE makes *result the answer, so it must be filled in first.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The cast lets const methods build a sender, but it also means that receivers get a
    // modifiable edit.
    CZQ_Sender Sender() const { return CZQ_Sender(const_cast<CZQ_Edit*>(this), GetNotificationId()); }
    CString Format(double value) const;
    CString StepText(const CString& text, bool coarse, bool up);
    void SetWindowTextValue(const CString& text);
    CString WindowText() const;
    void NotifyChange();
    void Notify();
    void RecalcFrame();
    HBRUSH ColorBrush(CDC* dc);
    void CreateBackgroundBrush();
    bool DrawBackgroundBitmap(CDC* dc, RECT target, RECT inset);
    void PaintNonClient();
    void DrawLevel(CDC* dc, const RECT& window);
    void DeleteGdiObjects();
    void OnMouseDown(POINT point);
    void OnMouseMoveTo(UINT keys, POINT point);
    void OnMouseUp();

    // Neither flag word has an initialiser, so the constructor must set both before anything tests
    // them.
    unsigned m_flags;
    unsigned m_extendedFlags;
    bool m_likeStatic = false;
    bool m_dragging = false;
    bool m_notifying = false;
    int m_active = 0;
    // The frame bit is set from the start, so HasFrame() is true until something clears it.
    unsigned m_runtime = ZQE_RUNTIME_HAS_EDITFRAME;
    UINT m_updateTimer = 0;
    CZQ_Static* m_ownerStatic;
    // Kept as double while the limits and the step are float. Comparisons widen the float, so a
    // limit of 0.7f becomes about 0.69999999, just below a double 0.7.
    double m_value = 0.0;
    float m_step = 1.0f;
    float m_maximum = 0.0f;
    float m_minimum = 0.0f;
    int m_coarse = 10;
    int m_fine = 10;
    CString m_format = ZQE_DEFAULT_FORMAT;
    CString m_dragText;
    CString m_displayText;
    POINT m_dragStart{}, m_dragCurrent{};
    // A plain pointer, null until a formatter is set; unlike the scroll bars below, its
    // declaration frees nothing.
    CZQValueFormatter* m_formatter = nullptr;
    std::unique_ptr<CZQ_ScrollBar> m_horizontal, m_vertical;
    RECT m_size{};
    POINT m_lastPosition{};

    // Appearance.
    bool m_customColors = false;
    // All bits set is no RGB colour, since RGB leaves the top byte 0, so this value can stand for
    // "not set" without hiding a real colour.
    COLORREF m_textColor = static_cast<COLORREF>(-1);
    COLORREF m_staticTextColor;
    COLORREF m_staticBackground;
    COLORREF m_background = static_cast<COLORREF>(-1);
    // A brush returned for a colour message is used after the handler ends and is not freed by the
    // system. It must therefore outlive the call and be deleted when replaced, or GDI handles
    // leak.
    HBRUSH m_backgroundBrush = nullptr, m_staticBrush = nullptr, m_bitmapBrush = nullptr;
    CZQ_DIB m_frameBitmap;
    tagsZQGUIGenericOptions m_frameOptions;
    HBITMAP m_pattern = nullptr;
    RECT m_nonClientEdge{};
    RECT m_nonClientMargins{};
    RECT m_borderMargins{3, 3, 3, 3};
    int m_activeCornerWidth = 5, m_activeCornerHeight = 5;
    short m_activeThickness = 1;
    // COLORREF keeps red in the lowest byte, so this is red, not blue.
    COLORREF m_activeColor = 0x0000FF;
    COLORREF m_levelColor;
    COLORREF m_levelBackground = 0xFFFFFF;
    short m_levelOffset = 5;
    short m_levelHeight = 2;
    // The range starts at 0, so any division by it needs a check first.
    float m_levelRange = 0.0f, m_levelValue = -1.0f;
    // A window does not take ownership of the font it is given, so a font made here must live as
    // long as the edit uses it and then be deleted.
    HFONT m_ownFont = nullptr;
};
