/*
 * Draws a colour frame that can carry a graphic cut from a bitmap and a caption, and stores the
 * settings for both. The settings live in the record behind m_ext, beside the colour record the
 * base class keeps. Getters fall back to a default when m_ext is null. Setters then do nothing,
 * and otherwise store the value and clear the up-to-date bit through Stale, though SetCaptionFont
 * first filters out some values. DrawFrame reads both records and paints in layers: background,
 * keyed graphic, graphic with generic options, separator line and finally the caption.
 */
#include "gui/controls/ColorFrameExtended.h"

#include "gui/controls/ColorFrame.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIBRender.h"
#include "gui/core/GuiLibrary.h"

#include <cstdlib>

// Graphic is bound to the address of m_extOwner rather than to this, so the pointer must be filled
// in before the property is first read. That happens in the last statement of the body.
CZQ_ColorFrameExtended::CZQ_ColorFrameExtended()
    : m_ext(new ColorFrameExtendedData), Graphic(&m_extOwner, &CZQ_ColorFrameExtended::GetGraphic)
{
    // The record starts with an initialised options object, so GetGenericOptions has something to
    // hand out before SetGenericOptions was ever called.
    auto* o = new tagsZQGUIGenericOptions;
    InitGenericOptions(o);
    m_ext->options = OptionsPtr(o);
    m_extOwner = this;
}

CZQ_ColorFrameExtended::~CZQ_ColorFrameExtended() { m_ext.Release(); }

// Clears bit 0 only, so other bits in flags survive. IsUpToDate reports false from here on.
void CZQ_ColorFrameExtended::Stale()
{
    if (m_ext)
        m_ext->flags &= ~1u;
}

// The control serves only as a null check; the state that goes stale belongs to this renderer. The
// base version clears the bit in its own record, which IsUpToDate does not consult for this class.
void CZQ_ColorFrameExtended::Invalidate(CZQ_ControlBase* control)
{
    if (control)
        Stale();
}
bool CZQ_ColorFrameExtended::IsUpToDate() const { return m_ext && (m_ext->flags & 1u); }

unsigned char CZQ_ColorFrameExtended::GetAlpha() const { return m_ext ? m_ext->alpha : 0; }
void CZQ_ColorFrameExtended::SetAlpha(unsigned char value)
{
    if (m_ext) {
        m_ext->alpha = value;
        Stale();
    }
}
RGBAColor<short> CZQ_ColorFrameExtended::GetTextColor() const
{
    return m_ext ? m_ext->captionColour : Color{0, 0, 0, 0};
}
void CZQ_ColorFrameExtended::SetTextColor(Color value)
{
    if (m_ext) {
        m_ext->captionColour = value;
        Stale();
    }
}
// The offset is held as margins, so the getter and the setter convert in opposite directions.
CZQIntRect CZQ_ColorFrameExtended::GetTextOffset() const
{
    return m_ext ? OffsetFromMargins(m_ext->textOffset) : CZQIntRect{};
}
void CZQ_ColorFrameExtended::SetTextOffset(CZQIntRect value)
{
    if (m_ext) {
        m_ext->textOffset = MarginsOf(value);
        Stale();
    }
}
unsigned int CZQ_ColorFrameExtended::GetTextFormat() const { return m_ext ? m_ext->textFormat : 0; }
void CZQ_ColorFrameExtended::SetTextFormat(unsigned int value)
{
    if (m_ext) {
        m_ext->textFormat = value;
        Stale();
    }
}
CZQIntRect CZQ_ColorFrameExtended::GetFrameMargins() const
{
    return m_ext ? OffsetFromMargins(m_ext->frameMargins) : CZQIntRect{};
}
void CZQ_ColorFrameExtended::SetFrameMargins(CZQIntRect margins)
{
    if (m_ext) {
        m_ext->frameMargins = MarginsOf(margins);
        Stale();
    }
}
int CZQ_ColorFrameExtended::GetCaptionHeight() const { return m_ext ? m_ext->captionHeight : 0; }
void CZQ_ColorFrameExtended::SetCaptionHeight(int height)
{
    if (m_ext) {
        m_ext->captionHeight = height;
        Stale();
    }
}
SmartPointer<LOGFONT> CZQ_ColorFrameExtended::GetCaptionFont() const { return m_ext ? m_ext->captionFont : FontPtr{}; }
void CZQ_ColorFrameExtended::SetCaptionFont(FontPtr font)
{
    // Null never replaces a font. The comparison is by pointer, so handing in the stored LOGFONT
    // again, even with edited fields, leaves the up-to-date bit as it is.
    if (!m_ext || !font || font.Get() == m_ext->captionFont.Get())
        return;
    m_ext->captionFont = font;
    Stale();
}
SmartPointer<tagsZQGUIGenericOptions> CZQ_ColorFrameExtended::GetGenericOptions() const
{
    return m_ext ? m_ext->options : OptionsPtr{};
}
void CZQ_ColorFrameExtended::SetGenericOptions(OptionsPtr options)
{
    if (!m_ext)
        return;
    // The record is stored first and completed afterwards through the parameter, which relies on
    // both pointers referring to one object. The caller therefore sees the filled-in source and
    // ROP too. Null is accepted and leaves the renderer without options.
    m_ext->options = options;
    if (tagsZQGUIGenericOptions* o = options.Get()) {
        // An all-zero source means "not given". With a 64 by 32 graphic loaded it becomes {0, 0,
        // 64, 32}. The height goes through abs because a DIB height can be negative for top-down
        // rows. Without a graphic the source stays zero, so set the graphic first if the default
        // is wanted.
        const RECT& s = o->source;
        // A record without a source takes the whole graphic once one is loaded.
        if (!s.left && !s.top && !s.right && !s.bottom && GraphicLoaded())
            o->source = {0, 0, m_ext->graphic->GetWidth(), std::abs(m_ext->graphic->GetHeight())};
        // A raster operation of zero is treated as unset and becomes a plain copy.
        if (!o->ROP)
            o->ROP = SRCCOPY;
    }
    Stale();
}
RGBAColor<short> CZQ_ColorFrameExtended::GetTransparencyColor() const
{
    return m_ext ? m_ext->transparency : Color{0, 0, 0, 255};
}
void CZQ_ColorFrameExtended::SetTransparencyColor(Color colour)
{
    if (m_ext) {
        m_ext->transparency = colour;
        Stale();
    }
}
SmartPointer<CZQ_DIB> CZQ_ColorFrameExtended::GetGraphic() const { return m_ext ? m_ext->graphic : DibPtr{}; }

bool CZQ_ColorFrameExtended::GraphicLoaded() const { return m_ext && m_ext->graphic && !m_ext->graphic->IsEmpty(); }

bool CZQ_ColorFrameExtended::SetGraphic(int index, CZQ_DIB* bitmap, const RECT* placement, CZQ_ControlBase* control)
{
    if (!m_ext || !bitmap || !placement || !control || index != 0)
        return false;
    // Work on a copy so that the caller's rectangle stays as it was. Swapping the edges makes {50,
    // 40, 10, 20} the same cut-out as {10, 20, 50, 40}.
    RECT p = *placement;
    if (p.left > p.right)
        std::swap(p.left, p.right);
    if (p.top > p.bottom)
        std::swap(p.top, p.bottom);
    // Only the result of the fit test matters here; the cut below uses p itself.
    RECT fitted;
    if (p.right == p.left || p.bottom == p.top || !FitRectToDib(&fitted, bitmap, &p))
        return false;
    // The cut-out goes into a new DIB that replaces the stored one only after the copy has
    // succeeded. The renderer keeps its own pixels and does not store the bitmap pointer.
    DibPtr graphic(new CZQ_DIB);
    if (!graphic->CopyFrom(*bitmap, &p) || graphic->IsEmpty())
        return false;
    m_ext->graphic = graphic;
    Stale();
    return true;
}

RECT CZQ_ColorFrameExtended::CaptionBoxForOffset(const RECT& r, const RECT& o)
{
    // With r {0, 0, 100, 50} and offset {10, 5, 10, 5} the box is {10, 5, 90, 45}. With a left
    // offset of -30 the right edge stays at 90 and the left becomes 60, a column 30 wide. With a
    // right offset of -30 and a left of 10 the box runs from 10 to 40. Left and top are settled
    // before right and bottom, which build on them.
    RECT box{r.left + o.left, r.top + o.top, r.right - o.right, r.bottom - o.bottom};
    // A negative offset measures the box from its opposite edge.
    if (o.left < 0)
        box.left = box.right + o.left;
    if (o.top < 0)
        box.top = box.bottom + o.top;
    if (o.right < 0)
        box.right = box.left - o.right;
    if (o.bottom < 0)
        box.bottom = box.top - o.bottom;
    return box;
}

// Expects m_ext and its caption font to be set, which DrawFrame checks before calling. The box is
// passed by value, so DrawText may change it freely.
void CZQ_ColorFrameExtended::DrawCaptionText(HDC dc, const char* text, RECT box, unsigned format) const
{
    HFONT font = CreateFontIndirect(m_ext->captionFont.Get());
    HGDIOBJ previousFont = SelectObject(dc, font);
    const COLORREF previousColour = ::SetTextColor(dc, ToColorRef(m_ext->captionColour));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &box, format);
    SetBkMode(dc, previousMode);
    ::SetTextColor(dc, previousColour);
    // A font must not be deleted while it is selected into a DC, so the previous one goes back
    // first. The font is created anew for each call and would leak without the delete.
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

// Replaces the base drawing instead of extending it, so the one-pixel border of ZQCOLF_FLG_SIMPLE
// is not painted here. The flags are tested one by one, and several layers can be drawn in a
// single call, later ones over earlier ones.
void CZQ_ColorFrameExtended::DrawFrame(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* cdc = rc ? rc->GetDC() : nullptr;
    CZQ_ColorFrame* frame = ColorFrameOf(control);
    if (!m_ext || !Plain() || !cdc || !frame)
        return;
    HDC dc = cdc->GetSafeHdc();
    const CZQSize<int> size = control->GetSize();
    RECT r{0, 0, size.cx, size.cy};
    const bool empty = r.right <= 0 || r.bottom <= 0;
    const unsigned flags = control->GetFlags();
    // Null stands for both "no graphic" and "empty graphic", so the branches below need a single
    // test.
    const CZQ_DIB* graphic = GraphicLoaded() ? m_ext->graphic.Get() : nullptr;
    // A solid frame prefers the graphic, stretched from its full size to the control's size; the
    // background colour slot is the fallback.
    if (flags & ZQCOLF_FLG_SOLID) {
        if (graphic)
            graphic->StretchDraw(dc, 0, 0, size.cx, size.cy, 0, 0, graphic->GetWidth(), std::abs(graphic->GetHeight()),
                                 SRCCOPY);
        else if (!empty)
            cdc->FillSolidRect(&r, ToColorRef(Plain()->colours[ZQCOLF_COLOR_BACKGROUND]));
    }
    if ((flags & ZQCOLF_FLG_DRAWTRANSPARENT) && graphic && !empty)
        graphic->DrawTransparent(dc, 0, 0, 0, 0, graphic->GetWidth(), std::abs(graphic->GetHeight()),
                                 ToColorRef(m_ext->transparency));
    if ((flags & ZQCOLF_FLG_GENERICDRAWING) && graphic) {
        CZQDCLayer layer(dc, graphic);
        if (layer.GetDC())
            RenderDibWithParams(dc, &r, layer.GetDC(), m_ext->options.Get(), graphic->HasAlpha());
    }
    if (flags & ZQCOLF_FLG_AS_LINE) {
        if (graphic && m_ext->options) {
            // Work on a copy, because the options record is shared with whoever obtained it
            // through GetGenericOptions and must not keep the changed centre value.
            tagsZQGUIGenericOptions line = *m_ext->options;
            line.center = 6;
            graphic->DrawWithParams(dc, &r, &line);
        } else {
            DrawEtchedLine(cdc, r, control);
        }
    }
    if (flags & ZQCOLF_FLG_NOCAPTION)
        return;
    const CString text = frame->GetTextValue();
    if (text.IsEmpty() || !m_ext->captionFont)
        return;
    const RECT& o = m_ext->textOffset;
    // An offset with equal left and right and equal top and bottom, the all-zero default included,
    // selects a strip of captionHeight pixels along the top edge. A height of 0, also the default,
    // means no caption. Other offsets use the computed box and the stored text format.
    if (o.right == o.left && o.bottom == o.top) {
        if (m_ext->captionHeight == 0)
            return;
        // GetStyle needs a real window; a frame without one gets style 0 and so a centred caption.
        const DWORD style = frame->GetSafeHwnd() ? frame->GetStyle() : 0;
        // Left and right together centre the caption.
        const unsigned align = (style & 0x300) == 0x300 ? DT_CENTER
                               : (style & 0x200)        ? DT_RIGHT
                               : (style & 0x100)        ? DT_LEFT
                                                        : DT_CENTER;
        DrawCaptionText(dc, text, {r.left, r.top, r.right, r.top + m_ext->captionHeight},
                        align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    } else {
        DrawCaptionText(dc, text, CaptionBoxForOffset(r, o), m_ext->textFormat);
    }
}
