// The static renderer: background (colour, picture or a picture generated
// from three parts), window icon and text of a skinned static, painted into
// its render context. It also measures the text for the static's
// size-to-text operations and builds the generated background picture.
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/core/DIB.h"
#include "platform/mfc/GdiObject.h"

// Static flags (the control base's flags word).
constexpr unsigned ZQS_GETTEXT = 0x1;
// The flags are single bits of one word and are combined with OR; 0x4 and 0x80000 are not taken in
// this list.
constexpr unsigned ZQS_3DTEXT = 0x2;
constexpr unsigned ZQS_BLACK_BACKGRND = 0x8;
constexpr unsigned ZQS_USER_BACKGRND = 0x10;
constexpr unsigned ZQS_TRUNCATE_STRING = 0x20;
constexpr unsigned ZQS_SCROLL_STRING = 0x40;
constexpr unsigned ZQS_TEXTALIGN_LEFT = 0x80;
constexpr unsigned ZQS_TEXTALIGN_CENTER = 0x100;
constexpr unsigned ZQS_TEXTALIGN_RIGHT = 0x200;
constexpr unsigned ZQS_DRAW_PATH_TEXT = 0x400;
constexpr unsigned ZQS_MULTILINE = 0x800;
constexpr unsigned ZQS_BITMAP_SIZE = 0x1000;
constexpr unsigned ZQS_NO_BACKGRND = 0x2000;
constexpr unsigned ZQS_GENERIC_GRAPHICS = 0x4000;
constexpr unsigned ZQS_UPDATE_WINDOW = 0x8000;
constexpr unsigned ZQS_BITMAP_SIZE_CENTERED = 0x10000;
constexpr unsigned ZQS_NO_PREFIX = 0x20000;
constexpr unsigned ZQS_CAPTIONSTATIC = 0x40000;
constexpr unsigned ZQS_TRANSPARENT_BACKGRND = 0x100000;

// State bits of a static besides enabled (0x1).
constexpr unsigned ZQS_STATE_TEXT_CHANGED = 0x80;
// State bits reuse values of the flags above: 0x200 is ZQS_STATE_ACTIVE in the state and
// ZQS_TEXTALIGN_RIGHT in the flags, 0x400 is ZQS_STATE_INERT and ZQS_DRAW_PATH_TEXT. A test
// against the wrong word still compiles and can come out true by accident.
constexpr unsigned ZQS_STATE_ACTIVE = 0x200;
constexpr unsigned ZQS_STATE_INERT = 0x400;

constexpr WORD ZQS_GENERIC_NONE = 0;
constexpr WORD ZQS_GENERIC_HORIZONTAL = 1;
constexpr WORD ZQS_GENERIC_VERTICAL = 2;

// "No DrawText format": the static's own placement rules apply.
constexpr unsigned ZQS_NO_TEXT_FORMAT = 0xFFFFFFFF;

// One text output, handed to OnDrawText by pointer. The record holds raw pointers and has no
// destructor, so it frees nothing, and what it points to must outlive the call. Listeners get it
// non-const and can write to its fields. The default format 0 is a real DrawText format (DT_LEFT
// and DT_TOP are both 0) and does not mean ZQS_NO_TEXT_FORMAT.
struct StaticDrawTextInfo {
    IZQMemoryRC* rc = nullptr;
    const char* text = nullptr;
    RECT* rect = nullptr;
    RECT* rectCopy = nullptr;
    unsigned format = 0;
    const RGBAColor<short>* colour = nullptr;
    CFont* font = nullptr;
    int mode = 0; // 1 TextOut at a point, 0 DrawText
    bool alphaPath = false;
};

// The defaults return false, so a listener overrides just the callbacks it needs. The virtual base
// keeps a single CZQ_Listener in a class that implements several listener interfaces.
class CZQ_StaticGUIBaseListener : public virtual CZQ_Listener {
public:
    virtual bool OnPainted(const CZQ_Sender&, IZQMemoryRC*) { return false; }
    virtual bool OnDrawIcon(const CZQ_Sender&, IZQMemoryRC*, HICON, RECT*) { return false; }
    virtual bool OnDrawText(const CZQ_Sender&, StaticDrawTextInfo*) { return false; }
};

class CZQ_StaticGUIBaseListenerAccu : public CZQ_ListenerAccu {
public:
    // One bit per callback, so the values must stay distinct powers of two. FirePainted returns
    // nothing, so an answer from OnPainted does not reach the code that fires it; the other two
    // hand a result back.
    static constexpr DWORD EVENT_PAINTED = 0x1, EVENT_DRAW_TEXT = 0x2, EVENT_DRAW_ICON = 0x4;
    void FirePainted(const CZQ_Sender& sender, IZQMemoryRC* rc);
    bool FireDrawText(const CZQ_Sender& sender, StaticDrawTextInfo* info);
    bool FireDrawIcon(const CZQ_Sender& sender, IZQMemoryRC* rc, HICON icon, RECT* rect);

private:
    DWORD m_busy = 0;
};

// Only declared here, because the renderer holds it through a SmartPointer; its fields can change
// without touching this header.
struct StaticDrawData;

// The constructor takes no control: the control to draw or measure comes in as an argument of each
// such call, together with the render context or device context to use.
class CZQ_StaticGUIBase : public CZQ_ControlGUIBase, public CZQ_StaticGUIBaseListenerAccu {
public:
    using FontPtr = SmartPointer<LOGFONT>;
    using DibPtr = SmartPointer<CZQ_DIB>;
    using OptionsPtr = SmartPointer<tagsZQGUIGenericOptions>;

    CZQ_StaticGUIBase();
    ~CZQ_StaticGUIBase() override;

    void Invalidate(CZQ_ControlBase*) override;
    bool IsUpToDate() const override;
    void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    // Highlighted and pressed statics look like normal ones. Both calls go through the virtual
    // DrawNormal, so a derived class that overrides it changes all three looks.
    void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawNormal(rc, control); }
    void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawNormal(rc, control); }
    unsigned char GetAlpha() const override;
    void SetAlpha(unsigned char value) override;
    Color GetTextColor() const override;
    void SetTextColor(Color value) override;
    CZQIntRect GetTextOffset() const override;
    void SetTextOffset(CZQIntRect value) override;
    unsigned int GetTextFormat() const override;
    void SetTextFormat(unsigned int value) override;

    virtual HICON GetIcon() const;
    virtual void SetIcon(HICON icon);
    virtual CZQIntRect GetIconRect() const;
    virtual void SetIconRect(CZQIntRect rect);
    virtual Color GetBackgroundColor() const;
    virtual void SetBackgroundColor(Color colour);
    virtual DibPtr GetBackgroundDib() const;
    virtual void SetBackgroundDib(DibPtr dib);
    virtual OptionsPtr GetGenericOptions() const;
    virtual void SetGenericOptions(OptionsPtr options);
    virtual long GetScrollOffset() const;
    virtual void SetScrollOffset(long offset);
    virtual CZQSize<int> GetMinTextExtent() const;
    virtual void SetMinTextExtent(CZQSize<int> size);
    virtual CZQSize<int> GetMaxTextExtent() const;
    virtual void SetMaxTextExtent(CZQSize<int> size);
    virtual Color GetDisabledColor() const;
    virtual void SetDisabledColor(Color colour);
    virtual Color GetActiveColor() const;
    virtual void SetActiveColor(Color colour);
    // No SetFont stands beside this getter: fonts go in as LOGFONT records, one each for the
    // normal, active and disabled state.
    virtual SmartPointer<CFont> GetFont() const;
    virtual FontPtr GetNormalLogFont() const;
    virtual void SetNormalLogFont(FontPtr font);
    virtual FontPtr GetActiveLogFont() const;
    virtual void SetActiveLogFont(FontPtr font);
    virtual FontPtr GetDisabledLogFont() const;
    virtual void SetDisabledLogFont(FontPtr font);

    // From here on the painting steps are not virtual, unlike the accessors and the state drawing
    // calls above, so a derived renderer changes the look through those.
    void Paint(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawBackground(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawIcon(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawText(IZQMemoryRC* rc, CZQ_ControlBase* control);
    SIZE GetTextExtent(CDC* dc, CZQ_ControlBase* control);
    bool BuildGenericDib(CZQ_DIB* target, const CZQ_DIB* source, RECT part, CZQ_ControlBase* control);
    void SelectFont(const FontPtr& font);
    // Shortens `text` with "..." to the control's width; the last width measured.
    int TruncateText(CDC* dc, CZQ_ControlBase* control, std::string& text, bool dots);

private:
    void OutputText(IZQMemoryRC* rc, CZQ_ControlBase* control, const char* text, RECT* rect, POINT at, unsigned format,
                    int mode);
    void Stale();

    CZQ_StaticGUIBase* m_staticOwner = nullptr;
    SmartPointer<StaticDrawData> m_data;

public:
    conceptual::Property<CZQ_StaticGUIBase, CZQSize<int>, 3> MinTextExtent;
    conceptual::Property<CZQ_StaticGUIBase, CZQSize<int>, 3> MaxTextExtent;
    conceptual::Property<CZQ_StaticGUIBase, long, 3> ScrollOffset;
    // The one property here with 1 as its last argument, and the one whose class declares a getter
    // without a setter.
    conceptual::Property<CZQ_StaticGUIBase, SmartPointer<CFont>, 1> Font;
    conceptual::Property<CZQ_StaticGUIBase, Color, 3> BackgroundColor;
    conceptual::Property<CZQ_StaticGUIBase, HICON, 3> Icon;
    conceptual::Property<CZQ_StaticGUIBase, DibPtr, 3> BackgroundDib;
    conceptual::Property<CZQ_StaticGUIBase, OptionsPtr, 3> GenericOptions;
};
