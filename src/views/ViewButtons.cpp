/*
 * Paints the view buttons and keeps their hover and on states in vb_Flags. A state change is
 * written to the button first and drawn afterwards, so painting takes the button as const and
 * needs nothing but its current fields and the skin. A paint picks a picture for the state or
 * falls back to a bevelled body, then lays the hover frame and the caption over it. Hit tests use
 * the same rectangle, in view coordinates.
 */
#include "views/ViewButtons.h"

#include "views/DrawingContexts.h"
#include "views/OffscreenDC.h"
#include "views/RedrawMarks.h"
#include "views/ShapeDrawing.h"

#include "pictures/DIB.h"
#include "shell/CommonSkin.h"

#include <cstring>

namespace {

constexpr COLORREF kShadow = 0x808080, kLight = 0xFFFFFF, kKeyColour = 0xFF00FF;
constexpr int kUnselectedTextColour = 22, kSelectedTextColour = 23, kHighlightTextColour = 24, kDisabledTextColour = 25;
constexpr int kUnselectedTextFont = 1, kSelectedTextFont = 2;
constexpr int kCaptionFromHeight = 11;

bool IsOn(const ViewButton* b) { return b->vb_Flags & (VIEW_BUTTON_ON | VIEW_BUTTON_ON2); }
bool Has(const ViewButton* b, uint32_t flag) { return (b->vb_Flags & flag) != 0; }

// Disabled comes before the on states, and the second on state before the first. Null is a valid
// result and makes DrawViewButton paint the plain body; only a missing hover picture is replaced
// by another picture.
const CDIB* ChoosePicture(const ViewButton* b)
{
    if (Has(b, VIEW_BUTTON_DISABLED))
        return b->vb_PictureDisabled;
    if (IsOn(b)) {
        if (Has(b, VIEW_BUTTON_ON2))
            return b->vb_PictureOn2;
        return Has(b, VIEW_BUTTON_HOVER_PICTURES) && b->vb_PictureOnHover ? b->vb_PictureOnHover : b->vb_PictureOn;
    }
    return Has(b, VIEW_BUTTON_HOVER_PICTURES) && b->vb_PictureOffHover ? b->vb_PictureOffHover : b->vb_PictureOff;
}

// LineTo leaves out its end pixel, which is why the pressed edge below runs to y + h to paint row
// y + h - 1. The list must hold at least one point.
void Polyline(CDC* dc, COLORREF colour, std::initializer_list<POINT> points)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    const POINT* p = points.begin();
    dc->MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p)
        dc->LineTo(p->x, p->y);
    // The pen is destroyed on return, so it must be out of the DC by then.
    dc->SelectObject(old);
}

void DrawPlainBody(CDC* dc, const ViewButton* b, bool on)
{
    const int x = b->vb_X, y = b->vb_Y, w = b->vb_Width, h = b->vb_Height;
    const COLORREF fill = on ? b->vb_FillOn : b->vb_FillOff;
    DrawFilledShape(dc, RECT{x + 1, y + 1, x + w, y + h}, fill, fill, 1);
    // An on button looks pressed, with one shadow line at its top and left. An off one looks
    // raised, with two shadow lines at the right and bottom and a light one opposite.
    if (on) {
        Polyline(dc, kShadow, {{x + w - 1, y + 1}, {x + 1, y + 1}, {x + 1, y + h}});
        return;
    }
    Polyline(dc, kShadow, {{x + w - 1, y + 1}, {x + w - 1, y + h - 1}, {x, y + h - 1}});
    Polyline(dc, kShadow, {{x + w - 2, y + 2}, {x + w - 2, y + h - 2}, {x + 1, y + h - 2}});
    Polyline(dc, kLight, {{x + w - 2, y + 1}, {x + 1, y + 1}, {x + 1, y + h - 1}});
}

// True when it drew the hover frame.
bool DrawHoverFrame(CDC* dc, const ViewButton* b)
{
    if (Has(b, VIEW_BUTTON_DISABLED) || !Has(b, VIEW_BUTTON_HOVER))
        return false;
    if (b->vb_PictureHoverFrame) {
        b->vb_PictureHoverFrame->DrawAt(dc->GetSafeHdc(), b->vb_X, b->vb_Y);
        return true;
    }
    CBrush brush;
    brush.CreateSolidBrush(GetCommonSkinColor(kHighlightTextColour));
    const RECT outline{b->vb_X, b->vb_Y, b->vb_X + b->vb_Width, b->vb_Y + b->vb_Height};
    dc->FrameRect(&outline, &brush);
    return true;
}

COLORREF CaptionColour(const ViewButton* b, bool on, bool hoverFramed)
{
    const COLORREF disabled = GetCommonSkinColor(kDisabledTextColour);
    // The disabled colour follows the value vb_OwnerEnabled points to, not VIEW_BUTTON_DISABLED,
    // and is passed over when the skin has none.
    if (b->vb_OwnerEnabled && *b->vb_OwnerEnabled == 0 && disabled != SKIN_COLOR_NONE)
        return disabled;
    if (on)
        return GetCommonSkinColor(kSelectedTextColour);
    return GetCommonSkinColor(hoverFramed ? kHighlightTextColour : kUnselectedTextColour);
}

void DrawCaption(CDC* dc, const ViewButton* b, bool on, bool hoverFramed)
{
    if (b->vb_Height < kCaptionFromHeight || !b->vb_Caption[0])
        return;
    CFont font;
    font.CreateFontIndirect(GetCommonSkinFont(on ? kSelectedTextFont : kUnselectedTextFont));
    CFont* oldFont = dc->SelectObject(&font);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(CaptionColour(b, on, hoverFramed));
    dc->TextOut(b->vb_X + 4, b->vb_Y + 1, b->vb_Caption, static_cast<int>(std::strlen(b->vb_Caption)));
    dc->SetTextColor(oldColour);
    dc->SetBkMode(mode);
    dc->SelectObject(oldFont);
}

} // namespace

void DrawViewButton(ProjektInfo*, CDC* dc, const ViewButton* b)
{
    if (!dc || !b || b->vb_Height <= 0)
        return;
    const RECT rect{b->vb_X, b->vb_Y, b->vb_X + b->vb_Width, b->vb_Y + b->vb_Height};
    RECT visible{};
    if (!ClipRectToDC(dc, rect, &visible))
        return;
    const bool on = IsOn(b);
    // The raised bevel is inset by up to two pixels and has no room in so small a button; an on
    // button is still drawn.
    if (!on && (b->vb_Width <= 2 || b->vb_Height <= 2))
        return;
    OffscreenDC buffer(dc, rect, true);
    CDC* target = buffer.Get();
    if (const CDIB* picture = ChoosePicture(b)) {
        if (Has(b, VIEW_BUTTON_TRANSPARENT))
            picture->DrawTransparent(target->GetSafeHdc(), b->vb_X, b->vb_Y, 0, 0, picture->GetWidth(),
                                     picture->GetHeight(), kKeyColour);
        else
            picture->DrawAt(target->GetSafeHdc(), b->vb_X, b->vb_Y);
    } else {
        DrawPlainBody(target, b, on);
    }
    // An on button gets no hover frame. The result goes on to the caption so that its colour
    // matches the frame.
    const bool hoverFramed = !on && DrawHoverFrame(target, b);
    DrawCaption(target, b, on, hoverFramed);
}

void DrawViewButtonInView(ProjektInfo* p, int32_t view, const ViewButton* b)
{
    CDC* dc = GetViewDC(p, view);
    if (!dc)
        return;
    DrawViewButton(p, dc, b);
    ReleaseViewDC(p, view, dc);
}

int32_t DrawViewButtonInAllViews(ProjektInfo* p, const ViewButton* b)
{
    if (!p)
        return 0;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        DrawViewButtonInView(p, view, b);
    return ShownViewCount(p);
}

// With vb_X 10 and vb_Width 20 this accepts x from 10 to 30, while IsInsideViewButton accepts 11
// to 29.
bool HitTestViewButton(const ViewButton* b, int x, int y)
{
    return b && !Has(b, VIEW_BUTTON_DISABLED) && x >= b->vb_X && x <= b->vb_X + b->vb_Width && y >= b->vb_Y &&
           y <= b->vb_Y + b->vb_Height;
}

bool IsInsideViewButton(const ViewButton* b, int x, int y)
{
    return b && x > b->vb_X && x < b->vb_X + b->vb_Width && y > b->vb_Y && y < b->vb_Y + b->vb_Height;
}

ViewButton* UpdateViewButtonHover(ProjektInfo* p, int32_t view, ViewButton* b, int x, int y)
{
    if (!b)
        return nullptr;
    const bool inside = IsInsideViewButton(b, x, y);
    // The flag is known to differ from the new state here, so the XOR corrects it, and a mouse
    // move without a change causes no redraw.
    if (inside != Has(b, VIEW_BUTTON_HOVER)) {
        b->vb_Flags ^= VIEW_BUTTON_HOVER;
        DrawViewButtonInView(p, view, b);
    }
    return inside ? b : nullptr;
}

int UpdateViewButtonsHover(ProjektInfo* p, int x, int y)
{
    // Only the view 0 button of each group is tested and redrawn.
    if (p)
        for (auto& buttons : p->pi_ViewButtons)
            UpdateViewButtonHover(p, 0, &buttons[0], x, y);
    return 0;
}

// ON2 is tested first, so the cycle is off, ON, ON2 and off again; without the second state ON
// goes straight to off. A disabled button keeps its state but is still redrawn, and with a null
// project the state changes although 0 is returned.
int32_t ToggleViewButton(ProjektInfo* p, ViewButton* b, bool secondStateAllowed)
{
    if (!b)
        return 0;
    if (!Has(b, VIEW_BUTTON_DISABLED)) {
        if (Has(b, VIEW_BUTTON_ON2))
            b->vb_Flags &= ~(VIEW_BUTTON_ON | VIEW_BUTTON_ON2);
        else if (Has(b, VIEW_BUTTON_ON))
            b->vb_Flags = (b->vb_Flags & ~VIEW_BUTTON_ON) | (secondStateAllowed ? VIEW_BUTTON_ON2 : 0);
        else
            b->vb_Flags |= VIEW_BUTTON_ON;
    }
    return DrawViewButtonInAllViews(p, b);
}
