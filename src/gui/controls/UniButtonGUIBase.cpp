/*
 * Paints a button's background picture, caption, marker and focus frame into a memory device
 * context, and keeps all settings of that look in one ButtonDrawData. Each of the four state
 * methods first chooses a picture, a font and a caption colour, then hands over to Paint, which
 * draws the layers from back to front and lets listeners draw between them. The control passed in
 * supplies size, flags, state and text. A shared cache flag links the two halves: setters that
 * change the look clear it, and Paint does nothing while it is set. State pictures have to be
 * loaded before drawing, and generated ones are made for the size the control has at that moment.
 */
#include "gui/controls/UniButtonGUIBase.h"

#include "gui/core/DCLayer.h"
#include "gui/core/GuiLibrary.h"
#include "gui/render/MarkupTextDocument.h"

#include <algorithm>
#include <cstring>
#include <string>

// Held through a pointer that the accessors test first, so they return neutral defaults when there
// is no data.
struct ButtonDrawData {
    std::array<RGBAColor<short>, 8> colors{{{0, 0, 0, 255},
                                            {0, 0, 0, 255},
                                            {0, 0, 0, 255},
                                            {0, 0, 0, 255},
                                            {0, 0, 0, 255},
                                            {0, 0, 0, 255},
                                            {255, 255, 255, 255},
                                            {255, 0, 0, 255}}};
    // Index into `colors`. The state method sets it before Paint, and DrawPlainText reads it.
    int captionColor = kNormalText;
    CZQIntRect textOffset;
    unsigned textFormat = 0;
    unsigned flags = 0;
    // Limits for the caption in GetPreferredSize, without the text offset. Zero in a dimension
    // means no limit there.
    CZQSize<int> minimumExtent, maximumExtent;
    SmartPointer<CFont> font;
    std::array<SmartPointer<LOGFONT>, 4> fonts;
    ZQButtonBorderStyle border;
    CZQIntRect markerRect;
    unsigned markerStyle = 0;
    unsigned char alpha = 255;
    // True while the memory context still holds a finished drawing. Paint relies on it, so content
    // lost or drawn over from outside needs a call to Invalidate.
    bool cacheValid = false;
    std::array<RECT, ZQB_COUNT_DIBS> placements{};
    // Which picture stands for each special case. ZQB_DIB_INVALID means the case has none of its
    // own: DrawPressed then keeps the pressed picture, and DrawDisabled uses the entry for the
    // unchecked state.
    std::array<short, 4> dibIndex{ZQB_DIB_MOUSEOVER, ZQB_DIB_INVALID, ZQB_DIB_DISABLED, ZQB_DIB_INVALID};
    // The picture of the latest state drawn. It shares the object in `dibs` rather than copying
    // it, and it may be empty.
    SmartPointer<CZQ_DIB> current;
    std::array<SmartPointer<CZQ_DIB>, ZQB_COUNT_DIBS> dibs;
    HICON icon = nullptr;
    CZQIntRect iconRect;
    // Picture slot that DrawNormal shows; -1 once DrawNormal has met an index outside its range.
    int currentIndex = 0;
    SmartPointer<tagsZQGUIGenericOptions> options;
    // Made on the first markup caption and kept: it keeps the caption, font
    // and line breaks of its first draw.
    SmartPointer<CZQMarkupTextDocument> markup;
};

namespace {

constexpr int kDefaultFontHeight = 14;
// A COLORREF has blue in its high byte: 0x878281 is red 0x81, green 0x82 and blue 0x87.
constexpr COLORREF kMarkerDark = 0x878281;
constexpr COLORREF kMarkerLight = 0xF2F2F2;

CDC* DcOf(IZQMemoryRC* rc) { return rc ? rc->GetDC() : nullptr; }

// The control rectangle (0, 0, W, H).
RECT ClientOf(const CZQ_ControlBase* control)
{
    CZQSize<int> s = control->GetSize();
    return {0, 0, s.cx, s.cy};
}

} // namespace

// ---- listener list ----

void CZQ_UniButtonGUIBaseListenerAccu::FireBackgroundDrawn(const CZQ_Sender& sender, CDC* dc)
{
    // The event's own bit serves as both mask and mark, so a handler that causes this same event
    // again is not re-entered, while the other drawing events still get through.
    Dispatch<CZQ_UniButtonGUIBaseListener>(m_busy, EVENT_BACKGROUND, EVENT_BACKGROUND, EListenerRule::None,
                                           [&](CZQ_UniButtonGUIBaseListener* l) {
                                               l->OnBackgroundDrawn(sender, dc);
                                               // The handler returns nothing, so the lambda
                                               // supplies a fixed answer; with the rule None there
                                               // is nothing to combine.
                                               return false;
                                           });
}

void CZQ_UniButtonGUIBaseListenerAccu::FireBeforeText(const CZQ_Sender& sender, CDC* dc, RECT* rect)
{
    Dispatch<CZQ_UniButtonGUIBaseListener>(m_busy, EVENT_BEFORE_TEXT, EVENT_BEFORE_TEXT, EListenerRule::None,
                                           [&](CZQ_UniButtonGUIBaseListener* l) {
                                               l->OnBeforeText(sender, dc, rect);
                                               return false;
                                           });
}

void CZQ_UniButtonGUIBaseListenerAccu::FireDrawIcon(const CZQ_Sender& sender, IZQMemoryRC* rc, HICON icon, RECT* rect)
{
    Dispatch<CZQ_UniButtonGUIBaseListener>(m_busy, EVENT_DRAW_ICON, EVENT_DRAW_ICON, EListenerRule::None,
                                           [&](CZQ_UniButtonGUIBaseListener* l) {
                                               l->OnDrawIcon(sender, rc, icon, rect);
                                               return false;
                                           });
}

// ---- construction and accessors ----

CZQ_UniButtonGUIBase::CZQ_UniButtonGUIBase()
    : m_data(new ButtonDrawData),
      minimumTextExtend(&m_buttonOwner, &Self::GetMinimumTextExtend, &Self::SetMinimumTextExtend),
      maximumTextExtend(&m_buttonOwner, &Self::GetMaximumTextExtend, &Self::SetMaximumTextExtend),
      borderStyle(&m_buttonOwner, &Self::GetBorderStyle, &Self::SetBorderStyle),
      markerStyle(&m_buttonOwner, &Self::GetMarkerStyle, &Self::SetMarkerStyle),
      markerRect(&m_buttonOwner, &Self::GetMarkerRect, &Self::SetMarkerRect),
      flags(&m_buttonOwner, &Self::GetFlags, &Self::SetFlags), font(&m_buttonOwner, &Self::GetFont),
      icon(&m_buttonOwner, &Self::GetIcon, &Self::SetIcon),
      iconRect(&m_buttonOwner, &Self::GetIconRect, &Self::SetIconRect),
      currentDib(&m_buttonOwner, &Self::GetCurrentDib, &Self::SetCurrentDib),
      genericOptions(&m_buttonOwner, &Self::GetGenericOptions, &Self::SetGenericOptions),
      currentDibIndex(&m_buttonOwner, &Self::GetCurrentDibIndex, &Self::SetCurrentDibIndex)
{
    LOGFONT base{};
    GetDefaultLogFont(&base);
    // A positive lfHeight asks for a cell height of 14 units; a negative one would mean the
    // character height without internal leading.
    base.lfHeight = kDefaultFontHeight;
    // Each state gets its own LOGFONT copy, so editing the font of one state leaves the other
    // three alone.
    for (auto& f : m_data->fonts)
        f = SmartPointer<LOGFONT>(new LOGFONT(base));
    m_data->options = NewRendererOptions(ZQB_GENERIC_HORIZONTAL);
    // The property members hold the address of m_buttonOwner, not its value, so they work from
    // this assignment on. Code above it has to use m_data directly.
    m_buttonOwner = this;
}

CZQ_UniButtonGUIBase::~CZQ_UniButtonGUIBase()
{
    // GetFont hands out shared pointers to this font, so the GDI object is deleted explicitly here
    // instead of waiting for the last holder to let go.
    if (m_data && m_data->font)
        m_data->font->DeleteObject();
    m_data.Release();
}

// Draws nothing itself; it makes the next state method run the full drawing pass.
void CZQ_UniButtonGUIBase::Stale()
{
    if (m_data)
        m_data->cacheValid = false;
}

void CZQ_UniButtonGUIBase::Invalidate(CZQ_ControlBase*) { Stale(); }
bool CZQ_UniButtonGUIBase::IsUpToDate() const { return m_data && m_data->cacheValid; }

void CZQ_UniButtonGUIBase::OnPropertyChanged(CZQ_Sender*, int propertyId)
{
    // Of the reported properties only the state leads to a new drawing here. A change of another
    // one, such as the size, needs Invalidate.
    if (propertyId == ZQPROP_STATE)
        Stale();
}

unsigned char CZQ_UniButtonGUIBase::GetAlpha() const { return m_data ? m_data->alpha : 255; }
void CZQ_UniButtonGUIBase::SetAlpha(unsigned char value)
{
    if (m_data) {
        m_data->alpha = value;
        Stale();
    }
}
CZQIntRect CZQ_UniButtonGUIBase::GetTextOffset() const { return m_data ? m_data->textOffset : CZQIntRect{}; }
void CZQ_UniButtonGUIBase::SetTextOffset(CZQIntRect value)
{
    if (m_data) {
        m_data->textOffset = value;
        Stale();
    }
}
unsigned int CZQ_UniButtonGUIBase::GetTextFormat() const { return m_data ? m_data->textFormat : 0; }
void CZQ_UniButtonGUIBase::SetTextFormat(unsigned int value)
{
    if (m_data) {
        m_data->textFormat = value;
        Stale();
    }
}
unsigned CZQ_UniButtonGUIBase::GetFlags() const { return m_data ? m_data->flags : 0; }
void CZQ_UniButtonGUIBase::SetFlags(unsigned value)
{
    if (m_data) {
        m_data->flags = value;
        Stale();
    }
}

RGBAColor<short> CZQ_UniButtonGUIBase::GetColor(int index) const
{
    return m_data && index >= 0 && index < 8 ? m_data->colors[static_cast<size_t>(index)] : Color{};
}

void CZQ_UniButtonGUIBase::SetColor(int index, Color value, bool invalidates)
{
    // An index outside 0 to 7 is ignored, and GetColor answers one with a default colour.
    if (!m_data || index < 0 || index >= 8)
        return;
    m_data->colors[static_cast<size_t>(index)] = value;
    // With `invalidates` false the colour is stored but does not by itself cause a repaint.
    if (invalidates)
        Stale();
}

CZQSize<int> CZQ_UniButtonGUIBase::GetMinimumTextExtend() const
{
    return m_data ? m_data->minimumExtent : CZQSize<int>{};
}
void CZQ_UniButtonGUIBase::SetMinimumTextExtend(CZQSize<int> size)
{
    if (m_data) {
        m_data->minimumExtent = size;
        Stale();
    }
}
CZQSize<int> CZQ_UniButtonGUIBase::GetMaximumTextExtend() const
{
    return m_data ? m_data->maximumExtent : CZQSize<int>{};
}
void CZQ_UniButtonGUIBase::SetMaximumTextExtend(CZQSize<int> size)
{
    if (m_data) {
        m_data->maximumExtent = size;
        Stale();
    }
}
ZQButtonBorderStyle CZQ_UniButtonGUIBase::GetBorderStyle() const
{
    return m_data ? m_data->border : ZQButtonBorderStyle{};
}
void CZQ_UniButtonGUIBase::SetBorderStyle(ZQButtonBorderStyle style)
{
    if (!m_data)
        return;
    m_data->border = style;
    // A style brings its own frame colour, which replaces one set earlier through SetColor. The
    // alpha part stays as it was.
    Color& frame = m_data->colors[kFocusFrame];
    frame.r = GetRValue(style.borderColor);
    frame.g = GetGValue(style.borderColor);
    frame.b = GetBValue(style.borderColor);
}
unsigned CZQ_UniButtonGUIBase::GetMarkerStyle() const { return m_data ? m_data->markerStyle : 0; }
void CZQ_UniButtonGUIBase::SetMarkerStyle(unsigned style)
{
    if (m_data)
        m_data->markerStyle = style;
}
CZQIntRect CZQ_UniButtonGUIBase::GetMarkerRect() const { return m_data ? m_data->markerRect : CZQIntRect{}; }
void CZQ_UniButtonGUIBase::SetMarkerRect(CZQIntRect rect)
{
    if (m_data)
        m_data->markerRect = rect;
}

SmartPointer<CZQ_DIB> CZQ_UniButtonGUIBase::GetCurrentDib() const { return m_data ? m_data->current : DibPtr{}; }
void CZQ_UniButtonGUIBase::SetCurrentDib(DibPtr dib)
{
    // Every state method calls this before Paint. The comparison keeps the cache valid when the
    // picture stays the same; without it each call would force a full redraw.
    if (m_data && !(m_data->current == dib)) {
        m_data->current = dib;
        Stale();
    }
}

SmartPointer<CZQ_DIB> CZQ_UniButtonGUIBase::GetStateDibPtr(int type) const
{
    return m_data && type >= 0 && type < ZQB_COUNT_DIBS ? m_data->dibs[static_cast<size_t>(type)] : DibPtr{};
}

void CZQ_UniButtonGUIBase::ReplaceStateDib(int type, DibPtr dib)
{
    if (!m_data || type < 0 || type >= ZQB_COUNT_DIBS)
        return;
    DibPtr& slot = m_data->dibs[static_cast<size_t>(type)];
    // The outgoing picture is freed at once, even if other smart pointers still refer to it. The
    // identity test protects a picture that is put back into its own slot.
    if (slot && !(slot == dib))
        slot->Free();
    slot = dib;
    Stale();
}

// The raw pointer carries no ownership and should not be kept across a ReplaceStateDib of the same
// slot.
CZQ_DIB* CZQ_UniButtonGUIBase::GetStateDib(int type) const { return GetStateDibPtr(type).Get(); }

short CZQ_UniButtonGUIBase::GetDibIndex(int which) const
{
    return m_data && which >= 0 && which < 4 ? m_data->dibIndex[static_cast<size_t>(which)] : short(ZQB_DIB_INVALID);
}
void CZQ_UniButtonGUIBase::SetDibIndex(int which, short index)
{
    if (m_data && which >= 0 && which < 4)
        m_data->dibIndex[static_cast<size_t>(which)] = index;
}

SmartPointer<tagsZQGUIGenericOptions> CZQ_UniButtonGUIBase::GetGenericOptions() const
{
    return m_data ? m_data->options : OptionsPtr{};
}
void CZQ_UniButtonGUIBase::SetGenericOptions(OptionsPtr options)
{
    if (m_data) {
        m_data->options = options;
        Stale();
    }
}
int CZQ_UniButtonGUIBase::GetCurrentDibIndex() const { return m_data ? m_data->currentIndex : 0; }
void CZQ_UniButtonGUIBase::SetCurrentDibIndex(int index)
{
    // Not checked and not marked stale here: DrawNormal validates the index, and its SetCurrentDib
    // clears the cache if the picture really changes.
    if (m_data)
        m_data->currentIndex = index;
}

SmartPointer<LOGFONT> CZQ_UniButtonGUIBase::GetStateFont(int which) const
{
    return m_data && which >= 0 && which < 4 ? m_data->fonts[static_cast<size_t>(which)] : FontPtr{};
}
void CZQ_UniButtonGUIBase::SetStateFont(int which, FontPtr value)
{
    if (m_data && which >= 0 && which < 4) {
        m_data->fonts[static_cast<size_t>(which)] = value;
        Stale();
    }
}
SmartPointer<CFont> CZQ_UniButtonGUIBase::GetFont() const { return m_data ? m_data->font : SmartPointer<CFont>{}; }
HICON CZQ_UniButtonGUIBase::GetIcon() const { return m_data ? m_data->icon : nullptr; }
void CZQ_UniButtonGUIBase::SetIcon(HICON value)
{
    if (m_data) {
        m_data->icon = value;
        Stale();
    }
}
CZQIntRect CZQ_UniButtonGUIBase::GetIconRect() const { return m_data ? m_data->iconRect : CZQIntRect{}; }
void CZQ_UniButtonGUIBase::SetIconRect(CZQIntRect rect)
{
    if (m_data) {
        m_data->iconRect = rect;
        Stale();
    }
}

// ---- state pictures ----

int CZQ_UniButtonGUIBase::LoadStateDib(int type, CZQ_DIB* source, const RECT* placement, CZQ_ControlBase* control)
{
    if (!m_data || !source || !placement || !control || type < 0 || type >= ZQB_COUNT_DIBS || source->IsEmpty())
        return 0;
    const RECT& p = *placement;
    // Right and bottom are exclusive: a 64 x 32 source accepts {0, 0, 64, 32} but refuses a right
    // edge of 65. Empty or reversed rectangles fail too.
    if (p.left < 0 || p.top < 0 || p.right > source->GetWidth() || p.bottom > source->GetHeight() ||
        p.left >= p.right || p.top >= p.bottom)
        return 0;
    m_data->placements[static_cast<size_t>(type)] = p;
    auto picture = SmartPointer<CZQ_DIB>(new CZQ_DIB);
    // Generic graphics are scaled to the control's current size, so the control needs its size
    // before this call. Other pictures are cut out unscaled.
    bool made = control->GetFlags() & ZQB_GENERIC_GRAPHICS ? GenerateStateDib(picture.Get(), source, placement, control)
                                                           : picture->CopyFrom(*source, placement) != 0;
    if (!made || picture->IsEmpty())
        return 0;
    ReplaceStateDib(type, picture);
    // The standard picture becomes current immediately, without waiting for a state method to
    // choose it.
    if (type == ZQB_DIB_STANDARD)
        SetCurrentDib(picture);
    return 1;
}

bool CZQ_UniButtonGUIBase::GenerateStateDib(CZQ_DIB* picture, const CZQ_DIB* source, const RECT* placement,
                                            CZQ_ControlBase* control)
{
    const tagsZQGUIGenericOptions* o = m_data->options.Get();
    // Missing options make the generation fail, and LoadStateDib then returns 0.
    if (!o || !(control->GetFlags() & ZQB_GENERIC_GRAPHICS))
        return false;
    picture->Free();
    const CZQSize<int> size = control->GetSize();
    const int placementHeight = placement->bottom - placement->top;
    if (o->type == ZQB_GENERIC_GENERATE) {
        // With a placement 20 high and a control 30 high, ZQB_BITMAP_SIZE gives a picture 20 high;
        // without the flag it fills the 30 of the control.
        int height = control->GetFlags() & ZQB_BITMAP_SIZE ? placementHeight : size.cy;
        RECT extra{o->left, o->top, o->right, o->bottom};
        // The extra rectangle is passed only if at least one side is set; four zeros count as no
        // rectangle.
        bool any = o->left || o->top || o->right || o->bottom;
        return picture->CopyFromEx(*source, placement, &o->borders, size.cx, height, o->center, any ? &extra : nullptr,
                                   o->quality) != 0;
    }
    // The other types keep the placement's height, but a multiline button must not come out
    // shorter than the control: placement 20 and control 30 give 30.
    int height = control->GetFlags() & ZQB_MULTILINE ? std::max(placementHeight, size.cy) : placementHeight;
    return picture->CopyFromEx(*source, placement, &o->borders, size.cx, height, 6, nullptr, 1) != 0;
}

// ---- the four states ----

void CZQ_UniButtonGUIBase::SelectStateFont(int which)
{
    SmartPointer<LOGFONT> state = GetStateFont(which);
    // A state without a font description keeps whatever font was chosen last.
    if (!state)
        return;
    if (!m_data->font)
        m_data->font = SmartPointer<CFont>(new CFont);
    // The same CFont object is reused, and it has to give up its old GDI handle before it can take
    // a new one. The font must not be selected into a device context at this point.
    m_data->font->DeleteObject();
    m_data->font->CreateFontIndirect(state.Get());
}

void CZQ_UniButtonGUIBase::DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data)
        return;
    int index = m_data->currentIndex;
    // An index outside the standard to fifth slots means a button without a picture. The empty
    // current picture makes Paint leave the background alone.
    if (index < ZQB_DIB_STANDARD || index > ZQB_DIB_FIFTH) {
        m_data->currentIndex = -1;
        SetCurrentDib({});
    } else {
        SetCurrentDib(GetStateDibPtr(index));
    }
    SelectStateFont(kNormalFont);
    m_data->captionColor = kNormalText;
    Paint(rc, control);
}

void CZQ_UniButtonGUIBase::DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data || !DcOf(rc) || !control)
        return;
    const unsigned state = control->GetState();
    int type = m_data->dibIndex[kDisabledIndex];
    // A checked button uses its own disabled picture if one is assigned, otherwise the one for the
    // unchecked state.
    if ((state & ZQB_STATE_CHECKED) && m_data->dibIndex[kDisabledCheckedIndex] != ZQB_DIB_INVALID)
        type = m_data->dibIndex[kDisabledCheckedIndex];
    DibPtr chosen = GetStateDibPtr(type);
    // The cache test matters: on a valid cache Paint returns early, and a grey picture drawn now
    // would cover the finished caption.
    if (!IsUsable(chosen.Get()) && !m_data->cacheValid) {
        // No disabled picture: a grey version of what the button shows.
        DibPtr over = GetStateDibPtr(ZQB_DIB_MOUSEOVER);
        // Order of choice: the mouse-over picture while hovering, then the current picture, then
        // the standard one.
        const CZQ_DIB* grey = (state & ZQB_STATE_HOVER) && IsUsable(over.Get()) ? over.Get()
                              : IsUsable(m_data->current.Get())                 ? m_data->current.Get()
                                                                                : GetStateDib(ZQB_DIB_STANDARD);
        if (grey)
            grey->DrawDesaturated(DcOf(rc)->GetSafeHdc(), 0, 0, -1);
    }
    // When `chosen` is empty, Paint skips its fill and picture, so the grey version drawn above
    // stays visible under the caption.
    SetCurrentDib(chosen);
    SelectStateFont(kDisabledFont);
    m_data->captionColor = kDisabledText;
    Paint(rc, control);
}

void CZQ_UniButtonGUIBase::DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data)
        return;
    SetCurrentDib(GetStateDibPtr(ZQB_DIB_MOUSEOVER));
    SelectStateFont(kHighlightedFont);
    // Without a caption the colour index is not needed and keeps its old value.
    if (control && (control->GetState() & ZQB_STATE_CAPTION)) {
        const unsigned state = control->GetState();
        // A button held down but not checked keeps the normal text colour. One that is checked, or
        // not pressed, gets the mouse-over colour.
        bool pressedUnchecked = (state & ZQB_STATE_PRESSED) && !(state & ZQB_STATE_CHECKED);
        m_data->captionColor = pressedUnchecked ? kNormalText : kMouseOverText;
    }
    Paint(rc, control);
}

void CZQ_UniButtonGUIBase::DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data)
        return;
    DibPtr picture = GetStateDibPtr(ZQB_DIB_PRESSED);
    short hoverChecked = m_data->dibIndex[kHoverCheckedIndex];
    // A ZQB_STATUS button can show hovering while it is pressed, provided a picture is assigned
    // for that case; otherwise the pressed picture stays.
    if (control && (control->GetFlags() & ZQB_STATUS) && (control->GetState() & ZQB_STATE_HOVER) &&
        hoverChecked != ZQB_DIB_INVALID)
        picture = GetStateDibPtr(hoverChecked);
    SetCurrentDib(picture);
    SelectStateFont(kPressedFont);
    m_data->captionColor = control && (control->GetFlags() & ZQB_HILITE_PRESSED_TXT) ? kHiliteText : kPressedText;
    Paint(rc, control);
}

// ---- the drawing pass ----

void CZQ_UniButtonGUIBase::Paint(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = DcOf(rc);
    // On a valid cache nothing is drawn and no listener is called, since the context already holds
    // the result.
    if (!control || !dc || m_data->cacheValid)
        return;
    RECT client = ClientOf(control);
    // The fill and the picture go together. With no current picture the context keeps what was
    // drawn into it before.
    if (m_data->current) {
        dc->FillSolidRect(&client, ToColorRef(m_data->colors[kBackground]));
        DrawPicture(m_data->current.Get(), rc, control, client);
    }
    CZQ_Sender sender(this, control->GetNotificationId());
    // Raised even without a picture, so a listener can supply the whole background. It comes
    // before the caption, which would otherwise be painted over.
    FireBackgroundDrawn(sender, dc);
    if (control->GetState() & ZQB_STATE_CAPTION)
        DrawCaption(rc, control);
    const CZQIntRect& marker = m_data->markerRect;
    if (marker.size.cx != marker.position.x && marker.size.cy != marker.position.y)
        DrawMarker(rc, control);
    RECT iconArea = MarginsOf(m_data->iconRect);
    FireDrawIcon(sender, rc, m_data->icon, &iconArea);
    // Drawn last so that neither the icon nor the marker can cover it.
    if (!(control->GetFlags() & ZQB_NO_FOCUSFRAME) && (control->GetState() & ZQB_STATE_FOCUS))
        DrawFocusFrame(rc, control);
    // Set once every layer is finished; set any earlier, the flag would vouch for an incomplete
    // drawing.
    m_data->cacheValid = true;
}

void CZQ_UniButtonGUIBase::DrawPicture(const CZQ_DIB* picture, IZQMemoryRC* rc, CZQ_ControlBase* control, RECT rect)
{
    const tagsZQGUIGenericOptions* o = m_data->options.Get();
    if (!picture || !rc || !o)
        return;
    if (control->GetExtendedFlags() & ZQB_XFLG_GENERICDRAWING) {
        // The horizontal type stretches across the control's width only: a picture 20 high in a
        // control 30 high is drawn 20 high.
        if (o->type == ZQB_GENERIC_HORIZONTAL)
            rect.bottom = rect.top + picture->GetHeight();
        DrawWithParamsToTarget(*picture, rc, &rect, o);
    } else {
        // Copied without scaling. Generic pictures already got the control's width when they were
        // loaded.
        DrawWholeToTarget(*picture, rc, rect.left, rect.top, SRCCOPY);
    }
}

void CZQ_UniButtonGUIBase::DrawCaption(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = DcOf(rc);
    if (!dc || !control)
        return;
    RECT client = ClientOf(control);
    // Listeners are told before either kind of text is drawn, so what they paint ends up beneath
    // the caption.
    FireBeforeText(CZQ_Sender(this, control->GetNotificationId()), dc, &client);
    if (control->GetExtendedFlags() & ZQB_XFLG_MARKUPTEXTFORMAT)
        DrawMarkupText(rc, control);
    else
        DrawPlainText(rc, control);
}

void CZQ_UniButtonGUIBase::DrawMarkupText(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!DcOf(rc) || !control)
        return;
    const RECT client = ClientOf(control);
    const RECT offset = MarginsOf(m_data->textOffset);
    // The text offset works as a margin on each side: a 100 x 30 control with margins 4, 2, 4, 2
    // leaves {4, 2, 96, 28}.
    const RECT area{offset.left, offset.top, client.right - offset.right, client.bottom - offset.bottom};
    if (!m_data->markup) {
        m_data->markup = SmartPointer<CZQMarkupTextDocument>(new CZQMarkupTextDocument(0));
        // A caption that fails to parse draws nothing; it is not tried again.
        (void)m_data->markup->SetText(control->GetText(), static_cast<int>(m_data->textFormat),
                                      m_data->fonts[kNormalFont]);
    }
    m_data->markup->Draw(rc, &area);
}

void CZQ_UniButtonGUIBase::DrawPlainText(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = DcOf(rc);
    if (!dc || !control)
        return;
    const RECT client = ClientOf(control);
    const int w = client.right, h = client.bottom;
    RECT t = client;
    // Opaque mode would fill a box behind the letters and hide the picture.
    dc->SetBkMode(TRANSPARENT);
    HGDIOBJ previous = m_data->font && m_data->font->GetSafeHandle() ? dc->SelectObject(m_data->font->GetSafeHandle())
                                                                     : nullptr;
    CString text = control->GetText();
    SIZE extent{};
    ::GetTextExtentPoint32(dc->GetSafeHdc(), text, text.GetLength(), &extent);
    // Multiline and multiple-font captions start from the whole client area and leave the
    // alignment to the text format. The code below places a single line by its measured size.
    if (!(control->GetFlags() & (ZQB_MULTILINE | ZQB_MULTIPLE_FONTS))) {
        // Centres the line: width 100 and text width 40 give 50 - 20 = 30. Right and bottom stay
        // at the client edge unless a placement flag changes them.
        t.left = w / 2 - extent.cx / 2;
        t.top = h / 2 - extent.cy / 2;
        const unsigned placement = m_data->flags;
        if (placement & ZQB_TEXT_LEFT) {
            t.left = 1;
            t.right = w;
        }
        // Tested after the left flag, so right wins if both are set; likewise bottom wins over
        // top.
        if (placement & ZQB_TEXT_RIGHT) {
            t.left = w - extent.cx;
            t.right = w;
        }
        if (placement & ZQB_TEXT_TOP) {
            t.top = 1;
            t.bottom = extent.cy + 1;
        }
        if (placement & ZQB_TEXT_BOTTOM) {
            t.top = h - extent.cy;
            t.bottom = h;
        }
    }
    // The margins move the edges found above inwards: a left edge of 30 with a left margin of 4
    // becomes 34.
    const RECT offset = MarginsOf(m_data->textOffset);
    t.left += offset.left;
    t.top += offset.top;
    t.right -= offset.right;
    t.bottom -= offset.bottom;
    const COLORREF colour = ToColorRef(m_data->colors[static_cast<size_t>(m_data->captionColor)]);
    // Plain GDI text does not maintain the alpha channel, so a caption on a picture with alpha
    // takes the layered route.
    if (m_data->current && m_data->current->HasAlpha()) {
        HFONT f = m_data->font ? static_cast<HFONT>(m_data->font->GetSafeHandle()) : nullptr;
        DrawTextLayered(dc->GetSafeHdc(), text, &t, 0, f, m_data->textFormat, colour);
    } else {
        dc->SetTextColor(colour);
        dc->DrawText(text, text.GetLength(), &t, m_data->textFormat);
    }
    // The font has to leave the context again, because the next SelectStateFont deletes its GDI
    // handle.
    if (previous)
        dc->SelectObject(previous);
}

// Measures the caption on a temporary context and returns its size plus the text offset. Without a
// caption, or if no context can be made, the control's present size is returned.
CZQSize<int> CZQ_UniButtonGUIBase::GetPreferredSize(CZQ_ControlBase* control)
{
    if (!control)
        return {};
    const CZQSize<int> size = control->GetSize();
    if (!m_data || !(control->GetState() & ZQB_STATE_CAPTION))
        return size;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return size;
    // Before the first drawing no font exists yet, so the normal one is made; afterwards the font
    // of the last drawn state is measured.
    if (!m_data->font)
        SelectStateFont(kNormalFont);
    HGDIOBJ previous = m_data->font && m_data->font->GetSafeHandle() ? dc.SelectObject(m_data->font->GetSafeHandle())
                                                                     : nullptr;
    const bool multiline = control->GetFlags() & ZQB_MULTILINE;
    const std::string caption = control->GetText().GetString();
    const auto measure = [&](const std::string& s) {
        SIZE e{};
        ::GetTextExtentPoint32(dc.GetSafeHdc(), s.c_str(), static_cast<int>(s.size()), &e);
        return e;
    };
    // A multiline caption is as wide as its longest line, not the whole string.
    SIZE e = measure(multiline ? LongestPiece(caption, "\n") : caption);
    int x = e.cx, y = e.cy;
    const CZQSize<int> lo = m_data->minimumExtent, hi = m_data->maximumExtent;
    if (hi.cx != 0 && hi.cx < x)
        x = hi.cx;
    if (multiline) {
        // A word is not split, so the longest word may push the width above the maximum: limit 120
        // and a word of 140 give 140.
        x = std::max(x, static_cast<int>(measure(LongestPiece(caption, " \n")).cx));
        RECT r{0, 0, x, 0};
        // DT_CALCRECT draws nothing; it lays the text out in width x and returns the height needed
        // in the rectangle.
        dc.DrawText(caption.c_str(), static_cast<int>(caption.size()), &r, m_data->textFormat | DT_CALCRECT);
        y = r.bottom - r.top;
    }
    if (hi.cy != 0 && hi.cy < y)
        y = hi.cy;
    // The minimum is applied after the maximum and therefore wins if the two contradict each
    // other.
    if (lo.cx != 0 && x < lo.cx)
        x = lo.cx;
    if (lo.cy != 0 && y < lo.cy)
        y = lo.cy;
    // The limits apply to the text alone. Text of 80 x 16 with a minimum width of 100 and margins
    // 5, 2, 5, 2 gives 110 x 20.
    const RECT offset = MarginsOf(m_data->textOffset);
    x += offset.left + offset.right;
    y += offset.top + offset.bottom;
    // Deselect the font before the context goes, so that it is free to be deleted later.
    if (previous)
        dc.SelectObject(previous);
    dc.DeleteDC();
    return {x, y};
}

void CZQ_UniButtonGUIBase::DrawMarker(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = DcOf(rc);
    if (!dc || !control)
        return;
    const RECT m = MarginsOf(m_data->markerRect);
    const int w = m.right - m.left, h = m.bottom - m.top;
    // A marker picture replaces the coloured box and is drawn at its own size, not stretched to
    // the rectangle.
    if (const CZQ_DIB* picture = GetStateDib(ZQB_DIB_MARKER); IsUsable(picture))
        picture->Draw(dc->GetSafeHdc(), m.left, m.top, SRCCOPY);
    else
        dc->FillSolidRect(&m, ToColorRef(m_data->colors[kMarker]));
    // A dark frame one pixel smaller than the marker, with a light line along its right and
    // bottom. For {0, 0, 10, 10} the dark lines lie at 0 and 8, the light ones at 9, starting from
    // 1.
    if (m_data->markerStyle & ZQB_MST_BORDER) {
        dc->FillSolidRect(m.left, m.top, w - 1, 1, kMarkerDark);
        dc->FillSolidRect(m.right - 2, m.top, 1, h - 1, kMarkerDark);
        dc->FillSolidRect(m.left, m.bottom - 2, w - 1, 1, kMarkerDark);
        dc->FillSolidRect(m.left, m.top, 1, h - 1, kMarkerDark);
        dc->FillSolidRect(m.right - 1, m.top + 1, 1, h - 1, kMarkerLight);
        dc->FillSolidRect(m.left + 1, m.bottom - 1, w - 1, 1, kMarkerLight);
    }
}

void CZQ_UniButtonGUIBase::DrawFocusFrame(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = DcOf(rc);
    if (!dc || !control)
        return;
    const ZQButtonBorderStyle& s = m_data->border;
    RECT f = ClientOf(control);
    // borderRect holds insets from the control's edges, not a position.
    f.left += s.borderRect.left;
    f.top += s.borderRect.top;
    f.right -= s.borderRect.right;
    f.bottom -= s.borderRect.bottom;
    const COLORREF fill = ToColorRef(m_data->colors[kFocusFrame]);
    // The dotted style excludes the others: corner lengths, fills and pen lines are not looked at.
    if (s.style & ZQB_BST_DOTTED) {
        DrawDottedRect(rc, &f, fill, control);
        return;
    }
    // d and e are the lengths of the horizontal and vertical arms at each corner. Without a corner
    // style they span the full side, which gives a closed frame.
    int d = f.right - f.left, e = f.bottom - f.top;
    if (s.style & ZQB_BST_RELATIVE) {
        // Here the corner values are divisors: width 90 with cornerX 3 gives arms of 30. Zero
        // keeps the full side instead of dividing by it.
        d = s.cornerX ? d / s.cornerX : d;
        e = s.cornerY ? e / s.cornerY : e;
    }
    // Absolute lengths are in pixels and override the relative ones if both bits are set.
    if (s.style & ZQB_BST_ABSOLUTE) {
        d = s.cornerX;
        e = s.cornerY;
    }
    const int n = s.nBorder;
    const bool complete = s.style & ZQB_BST_COMPLETE;
    if (s.style & ZQB_BST_FILLSOLID) {
        // With full-length arms, the bottom-right and top-left corners alone cover all four sides,
        // so a complete frame can leave out the other two.
        if (!complete) {
            dc->FillSolidRect(f.left, f.bottom - n, d, n, fill);
            dc->FillSolidRect(f.left, f.bottom - e, n, e, fill);
        }
        dc->FillSolidRect(f.right - d, f.bottom - n, d, n, fill);
        dc->FillSolidRect(f.right - n, f.bottom - e, n, e, fill);
        if (!complete) {
            dc->FillSolidRect(f.right - d, f.top, d, n, fill);
            dc->FillSolidRect(f.right - n, f.top, n, e, fill);
        }
        dc->FillSolidRect(f.left, f.top, d, n, fill);
        dc->FillSolidRect(f.left, f.top, n, e, fill);
    }
    if (s.style & ZQB_BST_PENLINES) {
        if (complete) {
            // Half a side, rounded up, so that the arms from both ends meet without a gap: a width
            // of 91 gives 46.
            d = (f.right - f.left + 1) / 2;
            e = (f.bottom - f.top + 1) / 2;
        }
        CPen pen(s.penStyle, n, s.borderColor);
        CPen* old = dc->SelectObject(&pen);
        // A pen paints to both sides of its line, so the line moves inwards by half the pen width,
        // rounded up: n = 3 gives k = 2.
        const int k = (n + 1) / 2;
        const POINT corners[4][3] = {
            {{f.left + k + d, f.bottom - k}, {f.left + k, f.bottom - k}, {f.left + k, f.bottom - k - e}},
            {{f.right - k - d, f.bottom - k}, {f.right - k, f.bottom - k}, {f.right - k, f.bottom - k - e}},
            {{f.right - k, f.top + k + e}, {f.right - k, f.top + k}, {f.right - k - d, f.top + k}},
            {{f.left + k + d, f.top + k}, {f.left + k, f.top + k}, {f.left + k, f.top + k + e}},
        };
        // Each corner is one stroke through three points: the end of one arm, the corner itself,
        // the end of the other arm.
        for (const auto& c : corners) {
            dc->MoveTo(c[0]);
            dc->LineTo(c[1]);
            dc->LineTo(c[2]);
        }
        // The old pen must be back in place before `pen` is destroyed at the end of the block, as
        // GDI does not delete a selected pen.
        dc->SelectObject(old);
    }
}

void CZQ_UniButtonGUIBase::DrawDottedRect(IZQMemoryRC* rc, const RECT* rect, COLORREF colour, CZQ_ControlBase* control)
{
    CDC* dc = DcOf(rc);
    if (!dc || !control || !rect || rect->left >= rect->right || rect->top >= rect->bottom)
        return;
    for (int x = rect->left; x < rect->right; ++x) {
        // A pixel is set where x + y is odd. With the top at 0 that means x = 1, 3, 5 and so on.
        if ((x + rect->top) & 1)
            dc->SetPixelV(x, rect->top, colour);
        if ((x + rect->bottom - 1) & 1)
            dc->SetPixelV(x, rect->bottom - 1, colour);
    }
    // The sides use the same odd-sum test as the top and bottom, so both loops agree on the corner
    // pixels and the dots run evenly around them.
    for (int y = rect->top; y < rect->bottom; ++y) {
        if ((rect->left + y) & 1)
            dc->SetPixelV(rect->left, y, colour);
        if ((rect->right - 1 + y) & 1)
            dc->SetPixelV(rect->right - 1, y, colour);
    }
}
