// The button renderer: every skin value of a skinned button (up to nine
// state pictures, caption colours and fonts per state, background, marker,
// focus frame, generic drawing options, icon) and one complete drawing pass
// into the button's render context: background and picture, caption,
// marker, icon (through its listeners) and focus frame.
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/core/DIB.h"
#include "platform/mfc/GdiObject.h"

#include <array>

// Picture types of a button.
constexpr int ZQB_DIB_INVALID = -1;
// The types number the slots from 0 to 8 without a gap and ZQB_DIB_INVALID lies outside, so a type
// is valid when it is at least 0 and below ZQB_COUNT_DIBS. A new type needs the next number and a
// raised count.
constexpr int ZQB_DIB_STANDARD = 0;
constexpr int ZQB_DIB_SECOND = 1;
constexpr int ZQB_DIB_THIRD = 2;
constexpr int ZQB_DIB_FOURTH = 3;
constexpr int ZQB_DIB_FIFTH = 4;
constexpr int ZQB_DIB_PRESSED = 5;
constexpr int ZQB_DIB_DISABLED = 6;
constexpr int ZQB_DIB_MOUSEOVER = 7;
constexpr int ZQB_DIB_MARKER = 8;
constexpr int ZQB_COUNT_DIBS = 9;

// Button flags (the control base's flags word).
constexpr unsigned ZQB_STATUS = 0x1;
constexpr unsigned ZQB_GETTEXT = 0x2;
constexpr unsigned ZQB_BITMAP_SIZE = 0x8;
constexpr unsigned ZQB_RADIO = 0x10;
constexpr unsigned ZQB_COLORBUTTON = 0x20;
constexpr unsigned ZQB_MULTILINE = 0x40;
constexpr unsigned ZQB_PRESS_BUTTON = 0x4000;
constexpr unsigned ZQB_NO_LBUTTONDOWN = 0x10000;
constexpr unsigned ZQB_ANIMATION_CTRL = 0x40000;
constexpr unsigned ZQB_POSTMESSAGE_CTRL = 0x80000;
constexpr unsigned ZQB_TEXT_LEFT = 0x100000;
constexpr unsigned ZQB_TEXT_RIGHT = 0x200000;
constexpr unsigned ZQB_TEXT_TOP = 0x400000;
constexpr unsigned ZQB_TEXT_BOTTOM = 0x800000;
// Mask of the four placement bits above. To move a caption from left to right, clear the mask
// first: (f & ~0xF00000) | 0x200000. OR-ing alone would leave 0x300000, with both sides set.
constexpr unsigned ZQB_TEXT_PLACEMENT = 0xF00000;
constexpr unsigned ZQB_HILITE_PRESSED_TXT = 0x1000000;
constexpr unsigned ZQB_GENERIC_GRAPHICS = 0x4000000;
constexpr unsigned ZQB_MULTIPLE_FONTS = 0x8000000;
constexpr unsigned ZQB_NO_FOCUSFRAME = 0x10000000;
constexpr unsigned ZQB_FOCUSONLBUTTON = 0x20000000;
// This is the top bit of a 32-bit word, so flags must stay unsigned; held in a signed int the
// value would turn negative.
constexpr unsigned ZQB_HANDLE_SHORTCUTS = 0x80000000;

// Extended button flags.
constexpr unsigned ZQB_XFLG_OWNERDRAWSTYLE = 0x1;
// These values overlap the plain flags: 0x40 means ZQB_MULTILINE there and ZQB_XFLG_GENERICDRAWING
// here. Both sets are plain unsigned, so the compiler does not notice a constant tested against
// the wrong word.
constexpr unsigned ZQB_XFLG_UPDATEWINDOW = 0x4;
constexpr unsigned ZQB_XFLG_MINEXTENDSIZE = 0x10;
constexpr unsigned ZQB_XFLG_NOTABSTOP = 0x20;
constexpr unsigned ZQB_XFLG_GENERICDRAWING = 0x40;
constexpr unsigned ZQB_XFLG_DYNAMICHRESIZE = 0x100;
constexpr unsigned ZQB_XFLG_DYNAMICVRESIZE = 0x200;
constexpr unsigned ZQB_XFLG_CLOSEBUTTON = 0x400;
constexpr unsigned ZQB_XFLG_USESTATEDIBS = 0x800;
constexpr unsigned ZQB_XFLG_MARKUPTEXTFORMAT = 0x2000;
constexpr unsigned ZQB_XFLG_MOUSEOVERFOCUS = 0x4000;
constexpr unsigned ZQB_XFLG_NOTABSTOPREMOVE = 0x8000;

// State flags of a button (the control base's state word).
constexpr unsigned ZQB_STATE_ENABLED = 0x1;
// States are separate bits and can hold together: an enabled, pressed button with the focus is 0x1
// | 0x2 | 0x20 = 0x23. Test single bits instead of comparing the whole word.
constexpr unsigned ZQB_STATE_PRESSED = 0x2;
constexpr unsigned ZQB_STATE_HOVER = 0x4;
constexpr unsigned ZQB_STATE_TRACKING = 0x8;
constexpr unsigned ZQB_STATE_RTRACKING = 0x10;
constexpr unsigned ZQB_STATE_FOCUS = 0x20;
constexpr unsigned ZQB_STATE_CHECKED = 0x40;
constexpr unsigned ZQB_STATE_CAPTION = 0x80;
constexpr unsigned ZQB_STATE_INERT = 0x400;

// Generic drawing types of the button's options.
constexpr WORD ZQB_GENERIC_HORIZONTAL = 1;
constexpr WORD ZQB_GENERIC_GENERATE = 2;

// Focus-frame styles.
constexpr unsigned ZQB_BST_COMPLETE = 0x1;
constexpr unsigned ZQB_BST_RELATIVE = 0x2;
constexpr unsigned ZQB_BST_ABSOLUTE = 0x4;
constexpr unsigned ZQB_BST_FILLSOLID = 0x8;
constexpr unsigned ZQB_BST_DOTTED = 0x10;
constexpr unsigned ZQB_BST_PENLINES = 0x20;
// Equals ZQB_BST_RELATIVE | ZQB_BST_FILLSOLID (0x2 | 0x8).
constexpr unsigned ZQB_BST_DEFAULT = 0xA;

// Marker styles.
constexpr unsigned ZQB_MST_NONE = 0x0;
constexpr unsigned ZQB_MST_MARGINS = 0x1;
constexpr unsigned ZQB_MST_CENTERED = 0x2;
constexpr unsigned ZQB_MST_BORDER = 0x4;

// The focus frame as the renderer keeps it.
struct ZQButtonBorderStyle {
    // Takes ZQB_BST_ bits, which all fit into 16 bits. A fresh struct starts as dotted (0x10), not
    // as ZQB_BST_DEFAULT (0xA).
    unsigned short style = ZQB_BST_DOTTED;
    unsigned short nBorder = 2;
    // The braces zero the rectangle; RECT is a plain struct and would otherwise hold indeterminate
    // values in a local variable.
    RECT borderRect{};
    int cornerX = 6;
    int cornerY = 6;
    COLORREF borderColor = 0;
    int penStyle = 0;
};

// Caption colours in the renderer's colour vector.
enum ButtonColor {
    // The enumerators serve as indexes, from 0 for kNormalText to 7 for kMarker. Inserting one in
    // the middle shifts the slots after it, so code using plain numbers would then reach another
    // colour.
    kNormalText,
    kHiliteText,
    kMouseOverText,
    kDisabledText,
    kPressedText,
    kBackground,
    kFocusFrame,
    kMarker
};
// State fonts.
enum ButtonFont { kNormalFont, kPressedFont, kDisabledFont, kHighlightedFont };

// The handlers have empty bodies, so a listener overrides just the events it needs. The virtual
// base lets a class that joins several such interfaces, each deriving virtually from CZQ_Listener,
// hold a single listener part.
class CZQ_UniButtonGUIBaseListener : public virtual CZQ_Listener {
public:
    virtual void OnBackgroundDrawn(const CZQ_Sender&, CDC*) {}
    // The rectangle arrives through a non-const pointer, so a handler is able to change it as well
    // as read it.
    virtual void OnBeforeText(const CZQ_Sender&, CDC*, RECT*) {}
    virtual void OnDrawIcon(const CZQ_Sender&, IZQMemoryRC*, HICON, RECT*) {}
};

class CZQ_UniButtonGUIBaseListenerAccu : public CZQ_ListenerAccu {
public:
    // One bit per event, so that several events fit into one DWORD; a new event takes the next
    // free bit, 0x8.
    static constexpr DWORD EVENT_BACKGROUND = 0x1;
    static constexpr DWORD EVENT_BEFORE_TEXT = 0x2;
    static constexpr DWORD EVENT_DRAW_ICON = 0x4;
    void FireBackgroundDrawn(const CZQ_Sender& sender, CDC* dc);
    void FireBeforeText(const CZQ_Sender& sender, CDC* dc, RECT* rect);
    void FireDrawIcon(const CZQ_Sender& sender, IZQMemoryRC* rc, HICON icon, RECT* rect);

private:
    DWORD m_busy = 0;
};

// Left incomplete here because the class refers to it just through m_data; code that touches its
// members must include the definition first.
struct ButtonDrawData;

// Acts as renderer, as source of the drawing events and as listener for property changes at once.
// The base's draw calls each take the render context and the control as arguments, and the drawing
// steps further down pass on the same pair.
class CZQ_UniButtonGUIBase : public CZQ_ControlGUIBase,
                             public CZQ_UniButtonGUIBaseListenerAccu,
                             public CZQPropertyChangedListener {
public:
    using Self = CZQ_UniButtonGUIBase;
    using DibPtr = SmartPointer<CZQ_DIB>;
    using FontPtr = SmartPointer<LOGFONT>;
    using OptionsPtr = SmartPointer<tagsZQGUIGenericOptions>;

    CZQ_UniButtonGUIBase();
    ~CZQ_UniButtonGUIBase() override;

    // ---- the renderer base ----
    void Invalidate(CZQ_ControlBase* control) override;
    bool IsUpToDate() const override;
    void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    unsigned char GetAlpha() const override;
    void SetAlpha(unsigned char value) override;
    Color GetTextColor() const override { return GetColor(kNormalText); }
    // Writes the kNormalText slot with `invalidates` false, so setting the colour this way does
    // not ask for a redraw. Call SetColor with true where the drawing has to go stale.
    void SetTextColor(Color value) override { SetColor(kNormalText, value, false); }
    CZQIntRect GetTextOffset() const override;
    void SetTextOffset(CZQIntRect value) override;
    unsigned int GetTextFormat() const override;
    void SetTextFormat(unsigned int value) override;
    void OnPropertyChanged(CZQ_Sender* sender, int propertyId) override;

    // ---- accessors ----
    virtual unsigned GetFlags() const;
    virtual void SetFlags(unsigned flags);
    // A colour of the vector; `invalidates` says whether the drawing goes stale.
    Color GetColor(int index) const;
    // The index is a ButtonColor value passed as plain int, for example 4 for kPressedText; the
    // type gives no range check.
    void SetColor(int index, Color value, bool invalidates);
    virtual CZQSize<int> GetMinimumTextExtend() const;
    virtual void SetMinimumTextExtend(CZQSize<int> size);
    virtual CZQSize<int> GetMaximumTextExtend() const;
    virtual void SetMaximumTextExtend(CZQSize<int> size);
    virtual ZQButtonBorderStyle GetBorderStyle() const;
    virtual void SetBorderStyle(ZQButtonBorderStyle style);
    virtual unsigned GetMarkerStyle() const;
    virtual void SetMarkerStyle(unsigned style);
    virtual CZQIntRect GetMarkerRect() const;
    virtual void SetMarkerRect(CZQIntRect rect);
    virtual DibPtr GetCurrentDib() const;
    virtual void SetCurrentDib(DibPtr dib);
    // Holding this pointer keeps the picture object but not its pixels, since ReplaceStateDib
    // empties the old picture for its other holders. Test it with IsUsable before each use.
    DibPtr GetStateDibPtr(int type) const;
    // Empties the previous picture (other holders see it empty), then takes the new one.
    void ReplaceStateDib(int type, DibPtr dib);
    short GetDibIndex(int which) const;
    // `which` selects the slot, 0 to 3 from the enum below, and `index` is the value for it.
    // Swapped arguments still compile, because int and short convert silently.
    void SetDibIndex(int which, short index);
    virtual OptionsPtr GetGenericOptions() const;
    virtual void SetGenericOptions(OptionsPtr options);
    virtual int GetCurrentDibIndex() const;
    virtual void SetCurrentDibIndex(int index);
    FontPtr GetStateFont(int which) const;
    void SetStateFont(int which, FontPtr font);
    virtual SmartPointer<CFont> GetFont() const;
    virtual HICON GetIcon() const;
    virtual void SetIcon(HICON icon);
    virtual CZQIntRect GetIconRect() const;
    virtual void SetIconRect(CZQIntRect rect);

    // Picture indexes of GetDibIndex / SetDibIndex.
    enum { kHoverIndex, kHoverCheckedIndex, kDisabledIndex, kDisabledCheckedIndex };

    // ---- operations of the button control ----
    int LoadStateDib(int type, CZQ_DIB* source, const RECT* placement, CZQ_ControlBase* control);
    // A raw pointer that adds no holder; use GetStateDibPtr for a picture that must outlive a
    // replacement. IsUsable accepts null, so the result can go straight into it.
    CZQ_DIB* GetStateDib(int type) const;
    CZQSize<int> GetPreferredSize(CZQ_ControlBase* control);

    // ---- drawing steps ----
    void DrawCaption(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawPlainText(IZQMemoryRC* rc, CZQ_ControlBase* control);
    // The caption as formatted markup text (ZQB_XFLG_MARKUPTEXTFORMAT).
    void DrawMarkupText(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawMarker(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawFocusFrame(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawDottedRect(IZQMemoryRC* rc, const RECT* rect, COLORREF colour, CZQ_ControlBase* control);

private:
    void Paint(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawPicture(const CZQ_DIB* picture, IZQMemoryRC* rc, CZQ_ControlBase* control, RECT rect);
    bool GenerateStateDib(CZQ_DIB* picture, const CZQ_DIB* source, const RECT* placement, CZQ_ControlBase* control);
    void SelectStateFont(int which);
    void Stale();

    // Declared ahead of the Property members because members are initialised in declaration order:
    // it is already null, not indeterminate, when they are built.
    Self* m_buttonOwner = nullptr;
    SmartPointer<ButtonDrawData> m_data;

public:
    conceptual::Property<Self, CZQSize<int>, 3> minimumTextExtend;
    conceptual::Property<Self, CZQSize<int>, 3> maximumTextExtend;
    conceptual::Property<Self, ZQButtonBorderStyle, 3> borderStyle;
    conceptual::Property<Self, unsigned, 3> markerStyle;
    conceptual::Property<Self, CZQIntRect, 3> markerRect;
    conceptual::Property<Self, unsigned, 3> flags;
    // The last template argument is 1 here and 3 on the other properties: the font has GetFont but
    // no setter, while the others have both accessors.
    conceptual::Property<Self, SmartPointer<CFont>, 1> font;
    conceptual::Property<Self, HICON, 3> icon;
    conceptual::Property<Self, CZQIntRect, 3> iconRect;
    conceptual::Property<Self, DibPtr, 3> currentDib;
    conceptual::Property<Self, OptionsPtr, 3> genericOptions;
    conceptual::Property<Self, int, 3> currentDibIndex;
};

// The button's picture is missing when the slot is empty or has no pixels.
inline bool IsUsable(const CZQ_DIB* dib) { return dib && !dib->IsEmpty(); }
