/*
 * Paints an owner-drawn colour button and a decorative static frame with plain GDI calls. Both
 * classes take over a control that already exists in a dialog, through SubclassButton or
 * SubclassFrame, and draw from the colours, depth or style stored there. DrawItem fills the face,
 * lets Draw3DRings shrink the rectangle and centres the caption in what is left; the disabled,
 * focused and pressed states vary that sequence. OnPaint of the frame builds its looks from nested
 * or shifted one-pixel outlines.
 */
#include "transport/controls/ColorButton.h"
#include "transport/controls/ControlColours.h"

#include "gui/controls/SolidLine.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/DC.h"
#include "platform/user/Controls.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include "core/SpecialFolders.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kNearBlack = RGB(1, 1, 1);
constexpr int kFocusInset = 4;
constexpr int kAutoBitmapSize = 50;

COLORREF GreyLevel(int level) { return RGB(level, level, level); }

// Top and left edges in one colour, bottom and right in the other.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // The right and bottom of a RECT lie just outside it, hence the - 1 on those two edges.
    SolidLine(dc, r.left, r.bottom - 1, r.left, r.top, topLeft);
    SolidLine(dc, r.left, r.top, r.right, r.top, topLeft);
    SolidLine(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom, bottomRight);
    SolidLine(dc, r.left + 1, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawFocus(HDC dc, const RECT& item)
{
    RECT focus = item;
    InflateRect(&focus, -kFocusInset, -kFocusInset);
    DrawFocusRect(dc, &focus);
}

} // namespace

void Draw3DRings(HDC dc, RECT& rect, int depth)
{
    const int rings = std::abs(depth);
    const bool sunken = depth < 0;
    for (int k = 1; k <= rings; ++k) {
        COLORREF light = kWhite, dark = kGrey;
        if (rings != 1) {
            // With several rings the contrast changes ring by ring: k = 1 gives greys 255 and 127,
            // k = 2 gives 223 and 85, k = 3 gives 213 and 63. A single ring keeps plain white and
            // grey.
            light = GreyLevel(63 / k + 192);
            dark = GreyLevel(255 / (k + 1));
        }
        COLORREF topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
        // The innermost ring of a sunken stack gets a near-black lower right edge instead of the
        // light grey.
        if (sunken && rings > 1 && k == rings)
            bottomRight = kNearBlack;
        Frame(dc, rect, topLeft, bottomRight);
        InflateRect(&rect, -1, -1);
    }
}

void DrawCentredText(HDC dc, const RECT& rect, const std::string& text, COLORREF colour)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT measured = rect;
    // DT_CALCRECT draws nothing; it only sets the rectangle to the size of the wrapped text. A 40
    // pixel wide text in a 100 pixel wide rectangle then starts 30 pixels in. Text larger than the
    // rectangle gets a negative offset and sticks out on both sides.
    DrawText(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    const int w = measured.right - measured.left, h = measured.bottom - measured.top;
    RECT place{rect.left + (rect.right - rect.left - w) / 2, rect.top + (rect.bottom - rect.top - h) / 2, 0, 0};
    place.right = place.left + w;
    place.bottom = place.top + h;
    DrawText(dc, text.c_str(), -1, &place, DT_WORDBREAK);
}

void FillDottedFace(HDC dc, const RECT& rect, COLORREF colour)
{
    Fill(dc, rect, kSilver);
    // The shift is counted from rect.top, so the pattern is the same wherever the rectangle lies.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left + (y - rect.top) % 2; x < rect.right; x += 2)
            SetPixelV(dc, x, y, colour);
}

BEGIN_MESSAGE_MAP(CColorButton, CButton)
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

bool CColorButton::SubclassButton(UINT controlId, CWnd* parent, COLORREF face, COLORREF text, void* pointer,
                                  int frameDepth, bool autoBitmaps)
{
    // On failure the members keep their old values. m_commandId is not set here and stays -1 until
    // it is assigned separately.
    if (!parent || !SubclassDlgItem(controlId, parent))
        return false;
    m_faceColor = face;
    m_textColor = text;
    m_pointer = pointer;
    m_frameDepth = frameDepth;
    m_autoBitmaps = autoBitmaps ? 1 : 0;
    return true;
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    const RECT whole = item->rcItem;
    CString caption;
    GetWindowText(caption);
    const std::string text = std::string(caption.GetString()).substr(0, 512);
    const bool disabled = item->itemState & ODS_DISABLED, focused = item->itemState & ODS_FOCUS;
    RECT inner = whole;
    Fill(dc, whole, m_faceColor);
    // Shrinks inner to the area within the rings; whole stays untouched for the focus rectangle
    // and the pressed look.
    Draw3DRings(dc, inner, m_frameDepth);
    if (!disabled)
        DrawCentredText(dc, inner, text, m_textColor);
    if (focused) {
        DrawFocus(dc, whole);
        if (item->itemState & ODS_SELECTED) {
            RECT pressed = whole;
            // DrawFocusRect inverts pixels, so a second call over the first would erase it.
            // Refilling the face first lets the focus rectangle be drawn again, after a single
            // sunken ring and a caption moved one pixel right and down.
            Fill(dc, whole, m_faceColor);
            Draw3DRings(dc, pressed, -1);
            OffsetRect(&pressed, 1, 1);
            DrawCentredText(dc, pressed, text, m_textColor);
            DrawFocus(dc, whole);
        }
    } else if (disabled) {
        // Embossed look: the white copy goes first, so that the grey text covers it except for the
        // shifted edge.
        RECT shadow = inner;
        OffsetRect(&shadow, 1, 1);
        DrawCentredText(dc, shadow, text, kWhite);
        DrawCentredText(dc, inner, text, kGrey);
    }
    if (m_autoBitmaps)
        LoadStateBitmaps(text);
}

// The four state pictures are named after the caption with "U", "D", "F"
// and "X" (bitmaps of the program's "Bitmaps" folder); a button that has
// them is 50 by 50 pixels.
void CColorButton::LoadStateBitmaps(const std::string& name)
{
    char up[MAX_PATH] = {};
    std::error_code error;
    // A caption "Play" leads to Bitmaps/PlayU.bmp. A path longer than the buffer or a file that
    // does not exist leaves the size alone; the error_code overload reports failure without
    // throwing.
    if (GetProgramFilePath(up, ("Bitmaps/" + name + "U.bmp").c_str(), sizeof up) > int(sizeof up) ||
        !std::filesystem::is_regular_file(up, error))
        return;
    SetWindowPos(nullptr, 0, 0, kAutoBitmapSize, kAutoBitmapSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CColorButton::OnLButtonDblClk(UINT, CPoint)
{
    // Going through UINT keeps a negative id from being sign-extended when WPARAM is 64 bits wide:
    // -1 is sent as 0xFFFFFFFF.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, WPARAM(UINT(m_commandId)), reinterpret_cast<LPARAM>(m_hWnd));
}

BEGIN_MESSAGE_MAP(CColoredFrame, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

bool CColoredFrame::SubclassFrame(UINT controlId, CWnd* parent, DWORD style)
{
    if (!parent || !SubclassDlgItem(controlId, parent))
        return false;
    m_parentDialog = parent;
    m_frameStyle = style;
    return true;
}

void CColoredFrame::OnPaint()
{
    // Must be constructed even when no style bit is set: it validates the window, and without that
    // WM_PAINT would keep coming.
    CPaintDC paint(this);
    HDC dc = paint.m_hDC;
    RECT r{};
    GetClientRect(&r);
    // The styles are separate bits, so several can be drawn in one pass, later ones over earlier
    // ones. A square control gets the vertical line.
    if (m_frameStyle & kFrameEtchedLine) {
        if (r.right - r.left > r.bottom - r.top) {
            SolidLine(dc, r.left + 1, r.top + 1, r.right, r.top + 1, kWhite);
            SolidLine(dc, r.left, r.top, r.right - 1, r.top, kNearBlack);
        } else {
            SolidLine(dc, r.left + 1, r.top + 1, r.left + 1, r.bottom, kWhite);
            SolidLine(dc, r.left, r.top, r.left, r.bottom - 1, kNearBlack);
        }
    }
    if (m_frameStyle & kFrameGroupBox) {
        RECT box{r.left, r.top + 5, r.right, r.bottom};
        Frame(dc, box, kSilver, kSilver);
        InflateRect(&box, -1, -1);
        Frame(dc, box, kWhite, kGrey);
        InflateRect(&box, -1, -1);
        Frame(dc, box, kSilver, RGB(0, 0, 0));
    }
    if (m_frameStyle & kFrameEtchedGroup) {
        RECT white{r.left + 1, r.top + 7, r.right, r.bottom};
        Frame(dc, white, kWhite, kWhite);
        // In a 100 by 50 client area the white frame spans x 1 to 99 and y 7 to 49, the dark one x
        // 0 to 98 and y 6 to 48. The dark one is drawn last and wins where they cross.
        RECT dark{r.left, r.top + 6, r.right - 1, r.bottom - 1};
        Frame(dc, dark, kNearBlack, kNearBlack);
    }
}
