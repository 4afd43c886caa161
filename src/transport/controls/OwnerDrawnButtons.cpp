/*
 * Paints two kinds of owner-drawn push button and hands a stored text to another window. The first
 * kind repaints in layers, from face and frame through the pushed look to image and caption, and
 * treats the focus rectangle separately by comparing the item state with that of the previous
 * call. Its checked flag flips on a mouse press or the space bar. The second kind lets style bits
 * choose icon and frame, and shows its checked state as if it were pressed.
 */
#include "transport/controls/OwnerDrawnButtons.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/DC.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kIconSize = 16;

void FillFace(HDC dc, const RECT& rect, COLORREF colour) { CDC::FromHandle(dc)->FillSolidRect(&rect, colour); }

// A sunken one-pixel frame over the face, dotted in white when checked.
void DrawPushedFace(HDC dc, const RECT& rect, COLORREF face, bool dotted)
{
    FillFace(dc, rect, face);
    if (dotted)
        FillDottedFace(dc, rect, RGB(255, 255, 255));
    RECT ring = rect;
    Draw3DRings(dc, ring, -1);
}

// The disabled look of an image: its dark pixels embossed, first in the
// highlight colour one pixel right and down, then in the shadow colour.
void DrawEmbossed(HDC dc, int x, int y, int width, int height, HICON icon, HBITMAP bitmap)
{
    if (width <= 0 || height <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP surface = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(memory, surface);
    RECT all{0, 0, width, height};
    // White ground makes the transparent parts of an icon count as light, so they are not
    // embossed.
    CDC::FromHandle(memory)->FillSolidRect(&all, RGB(255, 255, 255));
    if (icon) {
        DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    } else {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
    }
    // The weights add up to 256, so the test is for less than half brightness. Pure red gives 255
    // * 77 = 19635, below 32768, and is dark; pure green gives 255 * 150 = 38250 and is not.
    const auto dark = [&](int px, int py) {
        const COLORREF c = GetPixel(memory, px, py);
        return GetRValue(c) * 77 + GetGValue(c) * 150 + GetBValue(c) * 29 < 128 * 256;
    };
    // The shadow pass comes second, so it covers the highlight where the two overlap.
    for (const auto& [offset, colour] :
         {std::pair{1, GetSysColor(COLOR_BTNHIGHLIGHT)}, {0, GetSysColor(COLOR_BTNSHADOW)}})
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (dark(px, py))
                    SetPixelV(dc, x + px + offset, y + py + offset, colour);
    SelectObject(memory, old);
    DeleteObject(surface);
    DeleteDC(memory);
}

} // namespace

// ---- CBitButton ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBitButton, CColorButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CBitButton::CBitButton() : m_frameWidth(GetSystemMetrics(SM_CXEDGE)) {}

CBitButton::~CBitButton()
{
    if (m_icon)
        DestroyIcon(m_icon);
    for (HBITMAP owned : {m_bitmap, m_disabledBitmap})
        if (owned)
            DeleteObject(owned);
}

// Setting the style here means a dialog template need not carry it; without it no draw requests
// would arrive.
void CBitButton::PreSubclassWindow()
{
    ModifyStyle(0, BS_OWNERDRAW);
    CColorButton::PreSubclassWindow();
}

// For a client width of 100 and an image width of 32, an x of -1 becomes 34. An image larger than
// the client area gets a negative position and overhangs on both sides.
CPoint CBitButton::GetCentredPosition(CPoint position, int width, int height)
{
    RECT client;
    GetClientRect(&client);
    if (position.x == -1)
        position.x = (client.right - client.left - width) >> 1;
    if (position.y == -1)
        position.y = (client.bottom - client.top - height) >> 1;
    return position;
}

// The check flips on the press, not on the release. Default passes on the message now being
// handled, so the button still does its normal press and click.
void CBitButton::OnLButtonDown(UINT, CPoint)
{
    if (!m_noToggle)
        m_checked = !m_checked;
    Invalidate(TRUE);
    Default();
}

// The handler called here ends in Default, which then forwards the key message, so the space bar
// also presses the button. The two arguments are not used.
void CBitButton::OnKeyDown(UINT key, UINT, UINT)
{
    // Every other key is swallowed, so arrows do not move the focus away.
    if (key == VK_SPACE)
        OnLButtonDown(1, CPoint(0, 0));
}

void CBitButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    const bool selected = item->itemState & ODS_SELECTED, disabled = item->itemState & ODS_DISABLED;
    const int pressedOffset = selected ? 1 : 0;
    RECT work = item->rcItem;
    if (m_defaultFrame)
        InflateRect(&work, -1, -1);
    // A change of focus alone repaints nothing but the focus rectangle.
    if (item->itemAction != ODA_FOCUS) {
        if (m_defaultFrame) {
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
            Rectangle(dc, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
        }
        FillFace(dc, work, m_buttonFace);
        RECT ring = work;
        Draw3DRings(dc, ring, m_frameWidth);
        if ((item->itemState & ODS_FOCUS) && selected)
            DrawPushedFace(dc, work, m_buttonFace, m_checked);
        // A checked button keeps its pushed face when released. This comes before image and
        // caption, which the face would otherwise cover.
        if (m_checked)
            DrawPushedFace(dc, work, m_buttonFace, true);
        CString caption;
        GetWindowText(caption);
        RECT client;
        GetClientRect(&client);
        DrawImage(dc, client, disabled, !caption.IsEmpty(), pressedOffset);
        if (!caption.IsEmpty())
            DrawCaption(dc, client, caption, pressedOffset);
    }
    DrawFocus(dc, *item);
    // Kept for the next call, where DrawFocus looks for a change of focus; so it must come after
    // DrawFocus.
    m_lastAction = item->itemAction;
    m_lastState = item->itemState;
}

// Without an icon, a disabled button needs m_disabledBitmap; the normal bitmap does not stand in
// for it. In the automatic layout an image beside a caption moves to the left margin and stays
// centred vertically.
void CBitButton::DrawImage(HDC dc, const RECT& client, bool disabled, bool captioned, int pressedOffset)
{
    HBITMAP bitmap = disabled ? m_disabledBitmap : m_bitmap;
    if (!m_icon && !bitmap)
        return;
    CPoint at = m_imagePosition;
    if (m_autoLayout) {
        at = GetCentredPosition(CPoint(-1, -1), m_imageWidth, m_imageHeight);
        if (captioned)
            at.x = client.left + m_imageMargin;
    }
    at.x += pressedOffset;
    at.y += pressedOffset;
    if (disabled) {
        DrawEmbossed(dc, at.x, at.y, m_imageWidth, m_imageHeight, m_icon, bitmap);
        return;
    }
    if (m_icon) {
        DrawIconEx(dc, at.x, at.y, m_icon, m_imageWidth, m_imageHeight, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, at.x, at.y, m_imageWidth, m_imageHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CBitButton::DrawCaption(HDC dc, const RECT& client, const CString& caption, int pressedOffset)
{
    SIZE extent{};
    GetTextExtentPoint32(dc, caption.GetString(), caption.GetLength(), &extent);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const bool hasImage = m_icon || m_bitmap;
    CPoint at = m_textPosition;
    if (m_autoLayout) {
        // The text is centred in what the image leaves free. With width 120, margins 8 and 4, an
        // image of 16 and text of 40, 52 pixels remain, so x is 8 + 26 + 16 + 4 = 54. For text too
        // wide, the 0 keeps it right of the image, here at 28.
        if (hasImage)
            at.x = m_textMargin +
                   std::max(0, (width - m_textMargin - m_imageWidth - m_imageMargin - extent.cx - client.left) / 2) +
                   m_imageWidth + m_imageMargin;
        else
            at.x = (width - extent.cx) / 2;
        at.y = (height - extent.cy) / 2 - 1;
    }
    at.x += pressedOffset;
    at.y += pressedOffset;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_textColor);
    RECT place{at.x, at.y, width, height + at.y};
    // DT_CALCRECT draws nothing; it sets the rectangle to the size the wrapped text needs, and the
    // second call draws into that.
    DrawText(dc, caption.GetString(), -1, &place, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    DrawText(dc, caption.GetString(), -1, &place, DT_WORDBREAK | DT_CENTER);
}

// DrawFocusRect inverts pixels, so drawing it again erases it. An unchanged focus therefore draws
// nothing on a focus-only request, while a full repaint of a focused button, having painted over
// the old rectangle, draws it anew.
void CBitButton::DrawFocus(HDC dc, const DRAWITEMSTRUCT& item)
{
    const bool focused = item.itemState & ODS_FOCUS;
    const bool focusUnchanged = ((m_lastState ^ item.itemState) & ODS_FOCUS) == 0;
    if ((item.itemState & ODS_DISABLED) || (focusUnchanged && (item.itemAction == ODA_FOCUS || !focused)))
        return;
    RECT rect = item.rcItem;
    const int m = std::min(rect.right - rect.left, rect.bottom - rect.top);
    // As unsigned, m - 12 is below 4 only for m from 12 to 15; the second test covers m up to 11.
    // So a shorter side of 10 gives an inset of 2, 14 gives 3, and anything from 16 up gives 3.
    const int inset = (static_cast<unsigned>(m - 12) < 4 || (m & ~3) < 9) ? m / 4 : 3;
    InflateRect(&rect, -inset, -inset);
    DrawFocusRect(dc, &rect);
}

// ---- COwnerDrawnButton -------------------------------------------------------------

COwnerDrawnButton::COwnerDrawnButton()
    : m_faceColor(GetSysColor(COLOR_BTNFACE)), m_shadowColor(GetSysColor(COLOR_BTNSHADOW)),
      m_highlightColor(GetSysColor(COLOR_BTNHIGHLIGHT))
{
}

COwnerDrawnButton::~COwnerDrawnButton()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

// Set m_style first: without the icon bit the call is ignored and the caller keeps the icon.
void COwnerDrawnButton::SetIcon(HICON icon)
{
    if (!(m_style & kOwnerDrawnIcon))
        return;
    if (m_icon)
        DestroyIcon(m_icon);
    m_icon = icon;
}

void COwnerDrawnButton::SetChecked(int state)
{
    const bool checked = state == 1 || state == 2;
    if (checked == m_checked)
        return;
    m_checked = checked;
    // Before the window exists only the flag changes, and the first paint shows it.
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// The frame comes last so that the icon cannot cover it.
void COwnerDrawnButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, m_faceColor);
    if (m_style & kOwnerDrawnIcon)
        DrawIcon(item->hDC, item->rcItem);
    if (m_style & kOwnerDrawnFrame)
        DrawFrame(item->hDC, item->rcItem, item->itemState | (m_checked ? ODS_SELECTED : 0));
}

// Takes right and bottom as width and height, so it expects a rectangle that starts at 0, 0. A
// right edge of 41 gives (41 - 16 + 1) * 0.5 = 13.
void COwnerDrawnButton::DrawIcon(HDC dc, const RECT& item)
{
    if (!m_icon)
        return;
    const int x = static_cast<int>((item.right - kIconSize + 1) * 0.5);
    const int y = static_cast<int>((item.bottom - kIconSize + 1) * 0.5);
    DrawIconEx(dc, x, y, m_icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

void COwnerDrawnButton::DrawFrame(HDC dc, const RECT& item, UINT state)
{
    const bool sunken = m_frameMode != AlwaysRaised && (m_frameMode == AlwaysSunken || (state & ODS_SELECTED));
    HPEN shadow = CreatePen(PS_SOLID, 1, m_shadowColor);
    HPEN highlight = CreatePen(PS_SOLID, 1, m_highlightColor);
    // If either pen could not be made, no frame is drawn.
    HGDIOBJ old = shadow && highlight ? SelectObject(dc, shadow) : nullptr;
    if (old) {
        // A raised frame takes shadow at the bottom and right, then highlight at the top and left.
        // A sunken one keeps the shadow pen and gets only the top and left lines.
        if (!sunken) {
            // LineTo leaves out its end point, so the line to item.right ends at the last pixel
            // inside.
            MoveToEx(dc, item.left, item.bottom - 1, nullptr);
            LineTo(dc, item.right, item.bottom - 1);
            MoveToEx(dc, item.right - 1, item.top, nullptr);
            LineTo(dc, item.right - 1, item.bottom);
            SelectObject(dc, highlight);
        }
        MoveToEx(dc, item.left, item.top, nullptr);
        LineTo(dc, item.right - 1, item.top);
        MoveToEx(dc, item.left, item.top, nullptr);
        LineTo(dc, item.left, item.bottom - 1);
        SelectObject(dc, old);
    }
    // The old pen is back in the DC by now; a selected pen could not be deleted.
    for (HPEN pen : {shadow, highlight})
        if (pen)
            DeleteObject(pen);
}

// ---- CControlInfoText ----------------------------------------------------------------

void CControlInfoText::Show() const
{
    // The stored handle may outlive its window, so it is tested at each use.
    if (m_target && IsWindow(m_target))
        SetWindowText(m_target, m_text.GetString());
}
