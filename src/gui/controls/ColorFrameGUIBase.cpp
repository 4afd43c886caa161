/*
 * Draws the plain colour frame and holds its fourteen colour slots and frame margins. The four
 * Draw methods for the control states lead to the one virtual DrawFrame, which paints the
 * interior, then the border, then the etched line, as the control's flags ask. The drawing takes
 * its colours from the slots, so SetColorSlot has to run before the paint that should show a
 * colour. The extended renderer reuses the slots, DrawEtchedLine and the control check
 * ColorFrameOf.
 */
#include "gui/controls/ColorFrameGUIBase.h"

#include "gui/controls/SolidLine.h"
#include "gui/controls/ColorFrame.h"

namespace {

using FrameGUI = CZQ_ColorFrameGUIBase;

// Splits the packed system colour into its channels and sets the fourth component to 0, as in the
// fixed entries of the slot table.
RGBAColor<short> SystemColour(int index)
{
    const COLORREF c = GetSysColor(index);
    return {static_cast<short>(GetRValue(c)), static_cast<short>(GetGValue(c)), static_cast<short>(GetBValue(c)), 0};
}

} // namespace

// Yields null both for a null control and for a control of another class, so callers need only one
// test before they draw.
CZQ_ColorFrame* ColorFrameOf(CZQ_ControlBase* control) { return dynamic_cast<CZQ_ColorFrame*>(control); }

// The properties hold pointers to virtual methods, so an access through FrameMargins or
// CaptionFont on a derived renderer ends in that renderer's override. They receive the address of
// m_frameOwner, which is filled in at the end of the body.
CZQ_ColorFrameGUIBase::CZQ_ColorFrameGUIBase()
    : m_data(new ColorFrameDrawData),
      FrameMargins(&m_frameOwner, &FrameGUI::GetFrameMargins, &FrameGUI::SetFrameMargins),
      GenericOptions(&m_frameOwner, &FrameGUI::GetGenericOptions, &FrameGUI::SetGenericOptions),
      CaptionFont(&m_frameOwner, &FrameGUI::GetCaptionFont, &FrameGUI::SetCaptionFont),
      CaptionHeight(&m_frameOwner, &FrameGUI::GetCaptionHeight, &FrameGUI::SetCaptionHeight),
      TransparencyColor(&m_frameOwner, &FrameGUI::GetTransparencyColor, &FrameGUI::SetTransparencyColor)
{
    // The order of the entries is the slot numbering: 0 is the border, 3 and 4 are the light and
    // dark separator lines, 11 is the background. The system colours in slots 5 to 9 are read once
    // here, so a later change of the system colours does not reach an existing renderer.
    m_data->colours = {{{0, 0, 0, 0},
                        {128, 128, 128, 0},
                        {192, 192, 192, 0},
                        {255, 255, 255, 0},
                        {1, 1, 1, 0},
                        SystemColour(COLOR_BTNFACE),
                        SystemColour(COLOR_3DLIGHT),
                        SystemColour(COLOR_BTNHIGHLIGHT),
                        SystemColour(COLOR_BTNSHADOW),
                        SystemColour(COLOR_3DDKSHADOW),
                        {0, 0, 0, 0},
                        {255, 255, 255, 0},
                        {0, 0, 0, 0},
                        {0, 0, 0, 0}}};
    m_frameOwner = this;
}

CZQ_ColorFrameGUIBase::~CZQ_ColorFrameGUIBase() { m_data.Release(); }

void CZQ_ColorFrameGUIBase::Invalidate(CZQ_ControlBase* control)
{
    if (control && m_data)
        m_data->flags &= ~1u;
}

bool CZQ_ColorFrameGUIBase::IsUpToDate() const { return m_data && (m_data->flags & 1u); }

// A renderer without a graphic refuses each request, whatever the arguments are.
bool CZQ_ColorFrameGUIBase::SetGraphic(int, CZQ_DIB*, const RECT*, CZQ_ControlBase*) { return false; }

CZQIntRect CZQ_ColorFrameGUIBase::GetFrameMargins() const
{
    return m_data ? OffsetFromMargins(m_data->frameMargins) : CZQIntRect{};
}

void CZQ_ColorFrameGUIBase::SetFrameMargins(CZQIntRect margins)
{
    if (m_data) {
        m_data->frameMargins = MarginsOf(margins);
        m_data->flags &= ~1u;
    }
}

// Valid indices are 0 to 13; others, negative ones included, are ignored. Unlike SetFrameMargins
// this leaves the up-to-date bit alone.
void CZQ_ColorFrameGUIBase::SetColorSlot(int index, Color colour)
{
    if (m_data && index >= 0 && index < ZQCOLF_COLOR_SLOTS)
        m_data->colours[static_cast<size_t>(index)] = colour;
}

// An index out of range reads as {0, 0, 0, 0}, which cannot be told apart from a slot that holds
// black.
RGBAColor<short> CZQ_ColorFrameGUIBase::GetColorSlot(int index) const
{
    return m_data && index >= 0 && index < ZQCOLF_COLOR_SLOTS ? m_data->colours[static_cast<size_t>(index)]
                                                              : Color{0, 0, 0, 0};
}

void CZQ_ColorFrameGUIBase::DrawFrame(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!m_data || !dc || !ColorFrameOf(control))
        return;
    const CZQSize<int> size = control->GetSize();
    const RECT r{0, 0, size.cx, size.cy};
    const unsigned flags = control->GetFlags();
    // The fill must come before the border and the line, which it would otherwise cover. An empty
    // control is skipped.
    if ((flags & ZQCOLF_FLG_SOLID) && r.right > 0 && r.bottom > 0)
        dc->FillSolidRect(&r, ToColorRef(m_data->colours[ZQCOLF_COLOR_BACKGROUND]));
    if (flags & ZQCOLF_FLG_SIMPLE) {
        // Four one-pixel bars form the border. For a control of 100 by 20 they are row 0, column
        // 99, row 19 and column 0. The right and bottom bars start one pixel inside because those
        // edges of r are exclusive.
        const COLORREF c = ToColorRef(m_data->colours[ZQCOLF_COLOR_BORDER]);
        dc->FillSolidRect(r.left, r.top, size.cx, 1, c);
        dc->FillSolidRect(r.right - 1, r.top, 1, size.cy, c);
        dc->FillSolidRect(r.left, r.bottom - 1, size.cx, 1, c);
        dc->FillSolidRect(r.left, r.top, 1, size.cy, c);
    }
    if (flags & ZQCOLF_FLG_AS_LINE)
        DrawEtchedLine(dc, r, control);
}

void CZQ_ColorFrameGUIBase::DrawEtchedLine(CDC* dc, const RECT& r, CZQ_ControlBase* control) const
{
    auto* frame = ColorFrameOf(control);
    if (!m_data || !frame)
        return;
    int x0 = r.left, y0 = r.top;
    // With a static edge the line starts one pixel further up and left. Both extents grow by one,
    // so the choice between horizontal and vertical below stays the same. The extended style is
    // only read when a window exists.
    if (frame->GetSafeHwnd() && (frame->GetExStyle() & WS_EX_STATICEDGE)) {
        x0 = r.left - 1;
        y0 = r.top - 1;
    }
    HDC hdc = dc->GetSafeHdc();
    const COLORREF light = ToColorRef(m_data->colours[ZQCOLF_COLOR_LIGHTLINE]);
    const COLORREF dark = ToColorRef(m_data->colours[ZQCOLF_COLOR_DARKLINE]);
    // The light line lies one pixel right of and below the dark one, which gives the engraved
    // look. For a 100 by 2 rectangle the dark line runs along y = 0 and the light one along y = 1.
    // A square counts as vertical.
    if (r.right - x0 > r.bottom - y0) {
        SolidLine(hdc, x0 + 1, y0 + 1, r.right + 1, y0 + 1, light);
        SolidLine(hdc, x0, y0, r.right, y0, dark);
    } else {
        SolidLine(hdc, x0 + 1, y0 + 1, x0 + 1, r.bottom, light);
        SolidLine(hdc, x0, y0, x0, r.bottom, dark);
    }
}
