/*
 * Supplies the pictures, positions and hit testing of caption buttons that frames draw themselves.
 * A look holds the pictures and measures; CaptionButtonPlace turns these and the window's width
 * into rectangles, and CaptionButtonAt tests a point against the same rectangles, so drawing and
 * clicking agree. The current look is one shared pointer.
 */
#include "shell/ChildCaptionButtons.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

namespace {

// Only the pointer is kept, so the look must live as long as it is set.
const CaptionButtonLook* g_look = nullptr;

// One plain picture: a raised face with the button's glyph.
HBITMAP DrawPlainPicture(CaptionPicture picture, bool highlighted, int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would yield a
    // monochrome picture.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    RECT face{0, 0, width, height};
    ::FillRect(dc, &face, ::GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    ::FrameRect(dc, &face, ::GetSysColorBrush(COLOR_BTNSHADOW));
    HPEN pen = ::CreatePen(PS_SOLID, 2, ::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // The empty brush makes Rectangle draw outlines only, leaving the face visible inside.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    // A picture 18 wide and 16 high gets an inset of 4, so the glyph spans 4 to 14 across and 4 to
    // 12 down.
    const int inset = width / 4;
    const int l = inset, t = inset, r = width - inset, b = height - inset;
    switch (picture) {
    case kCaptionClose:
        ::MoveToEx(dc, l, t, nullptr);
        ::LineTo(dc, r, b);
        ::MoveToEx(dc, r, t, nullptr);
        ::LineTo(dc, l, b);
        break;
    case kCaptionMaximize: ::Rectangle(dc, l, t, r, b); break;
    case kCaptionRestore:
        ::Rectangle(dc, l + 2, t, r, b - 2);
        ::Rectangle(dc, l, t + 2, r - 2, b);
        break;
    default:
        ::MoveToEx(dc, l, b - 1, nullptr);
        ::LineTo(dc, r, b - 1);
        break;
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    // Already deselected from the DC; the caller now owns it.
    return bitmap;
}

} // namespace

void SetCaptionButtonLook(const CaptionButtonLook* look) { g_look = look; }

const CaptionButtonLook* GetCaptionButtonLook() { return g_look; }

const CaptionButtonLook* PlainCaptionButtonLook()
{
    // The lambda runs on the first call only, so later changes of the system colours or metrics do
    // not reach these pictures.
    static const CaptionButtonLook look = [] {
        CaptionButtonLook plain;
        plain.height = ::GetSystemMetrics(SM_CYSIZE) - 2;
        plain.width = plain.height + 2;
        plain.margin = ::GetSystemMetrics(SM_CYFRAME) + 2;
        for (int i = 0; i < kCaptionPictureCount; ++i) {
            const auto picture = static_cast<CaptionPicture>(i);
            plain.normal[i] = DrawPlainPicture(picture, false, plain.width, plain.height);
            plain.highlighted[i] = DrawPlainPicture(picture, true, plain.width, plain.height);
        }
        return plain;
    }();
    return &look;
}

RECT CaptionButtonPlace(const CaptionButtonLook& look, CaptionButton button, int windowWidth)
{
    // With a window 400 wide, buttons 18 wide and a margin of 6, close starts at 376, maximise at
    // 356 and minimise at 338. There are 2 pixels between maximise and close, none between
    // minimise and maximise.
    const int w = look.width, m = look.margin;
    int x = 0;
    switch (button) {
    case CaptionButton::Close: x = windowWidth - m - w; break;
    case CaptionButton::Maximize: x = windowWidth - m - 2 * w - 2; break;
    case CaptionButton::Minimize: x = windowWidth - m - 3 * w - 2; break;
    case CaptionButton::None: return RECT{};
    }
    return RECT{x, m, x + w, m + look.height};
}

RECT CaptionButtonBand(const CaptionButtonLook& look, int windowWidth)
{
    // Runs from the left edge of minimise to the right edge of close, 338 to 394 in the same
    // example, and must follow changes to the places above.
    return RECT{windowWidth - look.margin - 3 * look.width - 2, look.margin, windowWidth - look.margin,
                look.margin + look.height};
}

CaptionButton CaptionButtonAt(const CaptionButtonLook& look, POINT point, int windowWidth)
{
    for (CaptionButton button : {CaptionButton::Close, CaptionButton::Maximize, CaptionButton::Minimize}) {
        const RECT place = CaptionButtonPlace(look, button, windowWidth);
        // PtInRect leaves out the right and bottom edges, so 356 belongs to maximise alone, and a
        // point in the gap at 374 hits no button.
        if (::PtInRect(&place, point))
            return button;
    }
    return CaptionButton::None;
}
