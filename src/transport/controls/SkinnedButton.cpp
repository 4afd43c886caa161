/*
 * Draws a button from faces cut out of skin pictures and turns mouse, timer and focus messages
 * into commands for the parent. SetBitmaps cuts the faces and builds the font, and should come
 * before the first paint. Outside direct drawing, OnPaint works out m_buttonRect, which the mouse
 * handlers use as the hit area. m_pressedLook says what is shown, m_checked holds a toggle's state
 * and m_leftPressed marks a press that began on the button. The mouse is captured while hovering
 * as well as while pressed, so a capture alone does not mean a press.
 */
#include "transport/controls/SkinnedButton.h"
#include "transport/controls/ControlColours.h"
#include "gui/controls/RectSize.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "gui/core/ProgramFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "transport/controls/SkinBitmaps.h"
#include "transport/controls/TextFitting.h"
#include "core/MainFrameServices.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr size_t kMaxCaption = 255;
constexpr int kDefaultFontHeight = 14;

// The highest font-size bit wins: 0x10 gives 8 pixels, 0x400 gives 14.
int FontHeightOfFlags(DWORD flags)
{
    // With 0x10 and 0x40 both set, the search from the top meets bit 2 first and gives 10 pixels.
    for (int bit = 6; bit >= 0; --bit)
        if (flags & (0x10u << bit))
            return 8 + bit;
    return kDefaultFontHeight;
}

std::string CutCaption(const char* text) { return std::string(text).substr(0, kMaxCaption); }

} // namespace

// A control that does not override this cannot be cloned, and callers get null.
CZJ_Base* CZJ_Base::Clone(CWnd*) { return nullptr; }

int CZJ_Base::GetControlId() { return 0; }

BEGIN_MESSAGE_MAP(ZJ_UniButton, CZJ_Base)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_PAINT()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_TIMER()
    ON_WM_ENABLE()
    ON_WM_MOUSEMOVE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

ZJ_UniButton::ZJ_UniButton() = default;

ZJ_UniButton::~ZJ_UniButton() = default;

// ---- set-up ------------------------------------------------------------------------

void ZJ_UniButton::CreateCaptionFont(int height)
{
    // The font object holds one handle at a time, so the old font goes before the new one is made.
    m_font.DeleteObject();
    if (!m_font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, GetFontQuality(), FF_SWISS,
                           GetDefaultFontName(0)))
        TracePrintf("ZJ_UniButton : font creation failed\n");
    // Kept even when creation failed, as GetFontHeight falls back to it and Clone passes it on.
    m_fontHeight = height;
}

void ZJ_UniButton::SetBitmaps(int id, const CDIB* normalPicture, const CDIB* pressedPicture, const char* caption,
                              DWORD flags, const CDIB* fourthPicture, const CDIB* fifthPicture,
                              const CDIB* disabledPicture, int left, int top, int right, int bottom,
                              DWORD extendedFlags)
{
    m_id = id;
    // Only the pointers are kept, for Clone to cut from again, so the pictures must live as long
    // as clones may be made. Painting uses the faces cut below and does not need them.
    m_normalPicture = normalPicture;
    m_pressedPicture = pressedPicture;
    m_fourthPicture = fourthPicture;
    m_fifthPicture = fifthPicture;
    m_disabledPicture = disabledPicture;
    m_flags = flags;
    m_extendedFlags = extendedFlags;
    m_checked = FALSE;
    CreateCaptionFont(FontHeightOfFlags(flags));
    const RECT source{left, top, right, bottom};
    CutSkinBitmap(&m_normal, normalPicture, source);
    // Without a pressed picture the cut on the next line does nothing, and DrawFace shows the
    // press as a sunken edge on the normal face.
    m_noPressedBitmap = !pressedPicture;
    CutSkinBitmap(&m_pressed, pressedPicture, source);
    if (fourthPicture)
        CutSkinBitmap(&m_fourth, fourthPicture, source);
    if (fifthPicture)
        CutSkinBitmap(&m_fifth, fifthPicture, source);
    CutSkinBitmap(&m_disabled, disabledPicture ? disabledPicture : normalPicture, source);
    // A caption given here wins over the window's own text, which is read only with its flag set
    // and a window already created.
    if (caption && *caption) {
        m_caption = CutCaption(caption);
        m_captionOn = TRUE;
    } else if ((flags & ZJB_WINDOW_TEXT) && GetSafeHwnd()) {
        CString text;
        GetWindowText(text);
        m_caption = CutCaption(text.GetString());
        m_captionOn = TRUE;
    } else {
        m_captionOn = FALSE;
    }
    // Clone uses this both as the place to cut from and as the rectangle of the new window.
    m_sourceRect = source;
}

void ZJ_UniButton::SetBitmapsEx(int id, const CDIB* normalPicture, const CDIB* pressedPicture, const char* caption,
                                int captionLeft, int captionTop, int captionRight, int captionBottom, int fontHeight,
                                DWORD flags, const CDIB* fourthPicture, const CDIB* fifthPicture,
                                const CDIB* disabledPicture, int left, int top, int right, int bottom,
                                DWORD extendedFlags)
{
    SetBitmaps(id, normalPicture, pressedPicture, caption, flags, fourthPicture, fifthPicture, disabledPicture, left,
               top, right, bottom, extendedFlags);
    // Must follow SetBitmaps, which builds the font from the flags; a height of 0 keeps that one.
    if (fontHeight != 0)
        SetFontHeight(fontHeight);
    // Takes effect only with ZJB_CAPTION_RECT; otherwise the caption is placed in the button
    // rectangle.
    m_captionRect = {captionLeft, captionTop, captionRight, captionBottom};
}

void ZJ_UniButton::SetAlternateBitmap(const CDIB* picture, int left, int top, int right, int bottom)
{
    m_alternatePicture = picture;
    CutSkinBitmap(&m_alternate, picture, RECT{left, top, right, bottom});
    m_alternatePresent = TRUE;
}

void ZJ_UniButton::ShowAlternate(BOOL on)
{
    // Bit 0 is this explicit state and bit 1 the hover state set by OnMouseMove. Switching off
    // from 3 leaves 2, so a hovered button keeps its alternate look until the capture goes.
    m_alternateState = on ? (m_alternateState | 1) : (m_alternateState & ~1u);
    Invalidate(FALSE);
}

void ZJ_UniButton::SetCheck(BOOL checked)
{
    // Buttons without ZJB_TOGGLE have no check state, and the call leaves them alone. For a toggle
    // the look and the check change together.
    if (!(m_flags & ZJB_TOGGLE))
        return;
    m_pressedLook = m_checked = checked ? TRUE : FALSE;
    Invalidate(FALSE);
}

void ZJ_UniButton::Press()
{
    // Sends nothing to the parent: this only changes state and look, and RDW_UPDATENOW paints
    // before the call returns.
    m_pressedLook = TRUE;
    if (m_flags & ZJB_TOGGLE)
        m_checked = TRUE;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ZJ_UniButton::Release()
{
    m_pressedLook = FALSE;
    if (m_flags & ZJB_TOGGLE)
        m_checked = FALSE;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

COLORREF ZJ_UniButton::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_textColor;
    m_textColor = colour;
    Invalidate(FALSE);
    return previous;
}

void ZJ_UniButton::SetPressedTextColor(COLORREF colour)
{
    // Nothing is repainted here; the colour shows at the next paint.
    m_pressedTextColor = colour;
    m_pressedTextColorOn = TRUE;
}

void ZJ_UniButton::SetPressFlashColor(COLORREF colour)
{
    m_pressFlashColor = colour;
    m_pressFlashColorOn = TRUE;
}

void ZJ_UniButton::SetAlternateTextColor(COLORREF colour)
{
    m_alternateTextColor = colour;
    m_alternateTextColorOn = TRUE;
}

void ZJ_UniButton::SetRepeatTiming(int firstDelay, int interval)
{
    m_firstRepeatDelay = firstDelay;
    m_repeatInterval = interval;
}

int ZJ_UniButton::GetFontHeight() const
{
    LOGFONT font{};
    // Asks the font itself first, so the height is right after SetFont too, where it can be
    // negative if the caller gave a character height.
    if (!m_font.GetSafeHandle() || !GetObject(m_font.GetSafeHandle(), sizeof font, &font))
        return m_fontHeight;
    return font.lfHeight;
}

int ZJ_UniButton::SetFontHeight(int height)
{
    LOGFONT font{};
    const int old = GetFontHeight();
    // Without a font a default one is made at this height; otherwise only the height changes and
    // face, weight and the rest are kept.
    if (!m_font.GetSafeHandle() || !GetObject(m_font.GetSafeHandle(), sizeof font, &font)) {
        CreateCaptionFont(height);
        return old;
    }
    font.lfHeight = height;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    m_fontHeight = height;
    return old;
}

void ZJ_UniButton::SetFont(const LOGFONT& font)
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    m_fontHeight = font.lfHeight;
    // Gives the window the new handle, which is possible only once the window exists.
    if (GetSafeHwnd())
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

void ZJ_UniButton::SetCaption(const char* text)
{
    m_caption = CutCaption(text ? text : "");
    m_captionOn = TRUE;
    Invalidate(FALSE);
}

CZJ_Base* ZJ_UniButton::Clone(CWnd* parent)
{
    // The pointer deletes the copy if its window cannot be created; on success the caller receives
    // it through release().
    auto copy = std::make_unique<ZJ_UniButton>();
    if (!copy->Create("", (GetStyle() | WS_VISIBLE), m_sourceRect, parent, static_cast<UINT>(m_id))) {
        ShowWindow((GetStyle() & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
        return nullptr;
    }
    // Pictures, caption, layout and flags are carried over. Colours, repeat timing and check state
    // start at the defaults of a new button.
    copy->SetBitmapsEx(m_id, m_normalPicture, m_pressedPicture, m_caption.c_str(), m_captionRect.left,
                       m_captionRect.top, m_captionRect.right, m_captionRect.bottom, m_fontHeight, m_flags,
                       m_fourthPicture, m_fifthPicture, m_disabledPicture, m_sourceRect.left, m_sourceRect.top,
                       m_sourceRect.right, m_sourceRect.bottom, m_extendedFlags);
    copy->SetAlternateBitmap(m_alternatePicture, m_sourceRect.left, m_sourceRect.top, m_sourceRect.right,
                             m_sourceRect.bottom);
    return copy.release();
}

// ---- painting ----------------------------------------------------------------------

RECT ZJ_UniButton::AnchoredRect(int width, int height) const
{
    // A 30 by 20 face in a 100 by 40 client area lies at 70, 20, 100, 40 with both anchor flags,
    // and at 0, 0, 30, 20 with neither.
    RECT r = m_client;
    if (m_flags & ZJB_ANCHOR_RIGHT)
        r.left = r.right - width;
    else
        r.right = r.left + width;
    if (m_flags & ZJB_ANCHOR_BOTTOM)
        r.top = r.bottom - height;
    else
        r.bottom = r.top + height;
    return r;
}

void ZJ_UniButton::CopyParentBackground()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The button's top left corner goes through screen coordinates into the parent's client area,
    // which gives the spot to copy from.
    POINT origin{0, 0};
    ClientToScreen(&origin);
    parent->ScreenToClient(&origin);
    HDC from = ::GetDC(parent->GetSafeHwnd());
    HDC to = ::GetDC(m_hWnd);
    BitBlt(to, 0, 0, Width(m_client), Height(m_client), from, origin.x, origin.y, SRCCOPY);
    ::ReleaseDC(m_hWnd, to);
    ::ReleaseDC(parent->GetSafeHwnd(), from);
}

void ZJ_UniButton::OnPaint()
{
    // Made before any return, since it validates the update region; without that WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
    GetClientRect(&m_client);
    if (m_flags & ZJB_DIRECT) {
        const RECT r = AnchoredRect(m_normal.GetWidth(), m_normal.GetHeight());
        if (!m_enabled)
            return;
        // The pressed face goes before the alternate one. Only bit 0 of the alternate state counts
        // here, so hovering does not change a direct button.
        const CDIB* face = &m_normal;
        if (m_pressedLook)
            face = &m_pressed;
        else if ((m_alternateState & 1) && m_alternate.GetHeader())
            face = &m_alternate;
        face->DrawTransparent(dc, r.left, r.top, 0, 0, -1, -1, kMagenta);
        return;
    }
    // The hit area follows the face with these flags, and is 1 by 1 when the normal face is empty.
    // Without them the whole client area reacts.
    if (m_flags & ZJB_BITMAP_SIZE)
        m_buttonRect = m_normal.GetHeader() ? RECT{0, 0, m_normal.GetWidth(), m_normal.GetHeight()} : RECT{0, 0, 1, 1};
    else if (m_flags & ZJB_SKIN_PLACED)
        m_buttonRect = AnchoredRect(m_pressed.GetWidth(), m_pressed.GetHeight());
    else
        m_buttonRect = m_client;
    // Done once, before the first face is drawn: what the parent shows at this place is wanted,
    // not the button's own pixels.
    if ((m_flags & ZJB_SKIN_PLACED) && !m_backgroundCopied) {
        m_backgroundCopied = TRUE;
        CopyParentBackground();
    }
    // Face and caption are put together off screen and copied over in one step, so no half-drawn
    // state appears.
    CDC memory;
    CBitmap surface;
    if (!memory.CreateCompatibleDC(&dc) ||
        !surface.CreateCompatibleBitmap(&dc, std::max(1, Width(m_client)), std::max(1, Height(m_client))))
        return;
    // The previous bitmap is put back after the copy, because a bitmap cannot be deleted while it
    // is selected into a DC.
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(surface.GetSafeHandle()));
    if (m_flags & ZJB_SKIN_PLACED) // the copied background shows where the face leaves gaps
        BitBlt(memory, 0, 0, Width(m_client), Height(m_client), dc, 0, 0, SRCCOPY);
    // The order matters: the caption lies over the face, and for a disabled button DrawCaption
    // draws the face as well.
    DrawFace(memory, POINT{0, 0}, m_buttonRect);
    DrawCaption(memory, POINT{0, 0}, m_buttonRect);
    dc.BitBlt(m_buttonRect.left, m_buttonRect.top, Width(m_buttonRect), Height(m_buttonRect), &memory,
              m_buttonRect.left, m_buttonRect.top, SRCCOPY);
    memory.SelectObject(old);
    if (!surface.DeleteObject())
        TracePrintf("%s(%ld) RESOURCE NOT FREED: Failed to delete bitmap object\n", "ZJ_UniButton", long(__LINE__));
    if (!memory.DeleteDC())
        TracePrintf("%s(%ld) RESOURCE NOT FREED: Failed to delete DC\n", "ZJ_UniButton", long(__LINE__));
}

void ZJ_UniButton::DrawStretched(HDC dc, const CDIB& face, int clientWidth, int clientHeight) const
{
    if (!face.GetHeader())
        return;
    // With the fit flag the source is as large as the client area, so the face is cropped at its
    // own scale; otherwise the whole face is stretched. For a face 40 high in a client area 30
    // high, StretchDraw gets the source y 40 - 30 = 10.
    const bool fit = m_extendedFlags & ZJB_EX_FIT_TO_CLIENT;
    const int sourceWidth = fit ? clientWidth : face.GetWidth();
    const int sourceHeight = fit ? clientHeight : face.GetHeight();
    const int saved = SetStretchBltMode(dc, HALFTONE);
    if (m_flags & ZJB_SMOOTH_FACES)
        face.DrawDibStretch(dc, 0, 0, clientWidth, clientHeight, 0, 0, sourceWidth, sourceHeight);
    else
        face.StretchDraw(dc, 0, 0, clientWidth, clientHeight, 0, face.GetHeight() - sourceHeight, sourceWidth,
                         sourceHeight);
    SetStretchBltMode(dc, saved);
}

void ZJ_UniButton::DrawFace(HDC dc, POINT origin, const RECT& button)
{
    // A disabled face is left to DrawCaption.
    if (!m_enabled)
        return;
    const int w = Width(m_client), h = Height(m_client);
    const bool placed = m_flags & ZJB_SKIN_PLACED;
    // The pressed look is tested first, so a press hides the alternate face.
    if (m_pressedLook) {
        if (placed) {
            m_pressed.DrawAt(dc, origin.x, origin.y);
        } else if (m_noPressedBitmap) {
            // The sunken edge stands in for the pressed picture that was not given.
            m_normal.DrawAt(dc, 0, 0);
            RECT edge = button;
            DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        } else {
            DrawStretched(dc, m_pressed, w, h);
        }
    } else if (placed) {
        if (m_alternateState)
            DrawStretched(dc, m_alternate, w, h);
        else if (!m_noFace)
            m_normal.DrawAt(dc, origin.x, origin.y);
    } else {
        DrawStretched(dc, m_alternateState && m_alternate.GetHeader() ? m_alternate : m_normal, w, h);
    }
    if (!(m_flags & ZJB_FOCUS_MARKS) || !m_focused)
        return;
    // An L in each corner, one sixth of the side long, one pixel inside.
    HPEN pen = CreatePen(PS_SOLID, 2, kWhite);
    HGDIOBJ old = SelectObject(dc, pen);
    // A 60 by 30 button at the origin gets legs 10 and 5 long, with corners at 1, 1 and 58, 28.
    // Right and bottom are exclusive, hence the 2 taken off there.
    const int legX = Width(button) / 6, legY = Height(button) / 6;
    const int l = button.left + 1, t = button.top + 1, r = button.right - 2, b = button.bottom - 2;
    const POINT corners[4][3] = {{{l, t + legY}, {l, t}, {l + legX, t}},
                                 {{r - legX, t}, {r, t}, {r, t + legY}},
                                 {{r, b - legY}, {r, b}, {r - legX, b}},
                                 {{l + legX, b}, {l, b}, {l, b - legY}}};
    for (const auto& corner : corners)
        Polyline(dc, corner, 3);
    // The pen must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

std::string ZJ_UniButton::ShortenCaption(HDC dc, const std::string& text, int width) const
{
    // Leaves a twentieth of the width free: a button 100 wide gives the text 95.
    return ShortenToWidth(dc, text, static_cast<int>(std::lround(width * 0.95)), false, true);
}

void ZJ_UniButton::DrawCaption(HDC dc, POINT origin, const RECT& button)
{
    // The face of a disabled button is drawn here, before the caption test, so it appears without
    // a caption too. If no disabled face was cut, the normal one is drawn in its disabled form.
    if (!m_enabled) {
        if (m_disabled.GetHeader())
            DrawStretched(dc, m_disabled, Width(m_client), Height(m_client));
        else
            m_normal.DrawDisabled(dc, 0, 0);
    }
    if (!m_captionOn)
        return;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = m_font.GetSafeHandle() ? SelectObject(dc, m_font.GetSafeHandle()) : nullptr;
    const bool fit = m_extendedFlags & ZJB_EX_FIT_TO_CLIENT;
    const RECT& area = (m_flags & ZJB_CAPTION_RECT) ? m_captionRect : button;
    // Measured after shortening, so the alignment below works with the text really drawn. The
    // limit is the button's width even when the caption has a rectangle of its own.
    const std::string text = fit ? m_caption : ShortenCaption(dc, m_caption, Width(button));
    const SIZE size = MeasureText(dc, text);
    int x, y;
    // Right wins over left, and neither means centred: a text 40 wide in an area 100 wide starts
    // at 30. With the fit flag the centre is that of the normal face, which may be wider or
    // narrower than the area.
    if (m_flags & ZJB_CAPTION_RIGHT)
        x = area.left + Width(area) - size.cx;
    else if (m_flags & ZJB_CAPTION_LEFT)
        x = area.left;
    else
        x = area.left + ((fit ? m_normal.GetWidth() : Width(area)) - size.cx) / 2;
    // Bottom wins over top and leaves 2 pixels free. Centred text sits one pixel low: 12 high in
    // an area of 20 it starts at 4 + 1 = 5.
    if (m_flags & ZJB_CAPTION_BOTTOM)
        y = area.top + Height(area) - size.cy - 2;
    else if (m_flags & ZJB_CAPTION_TOP)
        y = area.top;
    else
        y = area.top + (Height(area) - size.cy) / 2 + 1;
    x += m_captionOffset.x + origin.x;
    y += m_captionOffset.y + origin.y;
    // Moves the text along with the face that appears pushed in.
    if (m_pressedLook)
        y += m_pressedTextDrop;
    const int length = static_cast<int>(text.size());
    COLORREF colour;
    if (m_enabled) {
        // The white copy lies one pixel right of and below the main text, which is drawn last and
        // covers the rest of it.
        if (m_flags & ZJB_SHADOW) {
            ::SetTextColor(dc, kWhite);
            TextOut(dc, x, y, text.c_str(), length);
        }
        // The pressed colour goes before the alternate one, and each counts only after it has been
        // set; otherwise the plain text colour is used.
        if (m_pressedTextColorOn && m_pressedLook)
            colour = m_pressedTextColor;
        else if (m_alternateTextColorOn && m_alternateState)
            colour = m_alternateTextColor;
        else
            colour = m_textColor;
    } else {
        // The value -1 means that no colour of its own was set, and the system's grey is taken.
        colour = m_disabledTextColor != static_cast<COLORREF>(-1) ? m_disabledTextColor : GetSysColor(COLOR_GRAYTEXT);
    }
    ::SetTextColor(dc, colour);
    TextOut(dc, x - 1, y - 1, text.c_str(), length);
    if (oldFont)
        SelectObject(dc, oldFont);
}

// ---- messages ----------------------------------------------------------------------

bool ZJ_UniButton::Inside(CPoint point) const { return PtInRect(&m_buttonRect, point) != FALSE; }

void ZJ_UniButton::SendToParent(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The message is sent, not posted, so the parent's handler has finished when this returns.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, message, wParam, lParam);
}

void ZJ_UniButton::SendCommand(WORD code) const
{
    // The id goes into the low word and the code into the high word, as for standard controls;
    // code 0 is the ordinary click.
    SendToParent(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void ZJ_UniButton::SendPrivate(UINT message, LPARAM lParam) const
{
    if (m_flags & ZJB_PRIVATE_MESSAGES)
        SendToParent(message, static_cast<WPARAM>(m_id), lParam);
}

void ZJ_UniButton::EndHoverSound()
{
    // The flag pairs this call with the one in OnMouseMove, so several ways of ending a hover lead
    // to one call only.
    if (!m_soundStarted)
        return;
    GetMainFrameServices().PlayWave(m_soundFile.c_str());
    m_soundStarted = FALSE;
}

void ZJ_UniButton::PaintNow()
{
    Invalidate(FALSE);
    // Paints before returning, so the new look is visible even when the parent's handler for the
    // following command takes long.
    UpdateWindow();
}

void ZJ_UniButton::OnLButtonDown(UINT, CPoint point)
{
    // Goes out for every left press that arrives, before the hit test.
    SendToParent(ZJB_MSG_HIDE_TIPS, 0, 0);
    m_leftPressed = Inside(point) && !(m_flags & ZJB_IGNORE_CLICKS);
    if (!m_leftPressed)
        return;
    EndHoverSound();
    // Keeps the release coming to this window when the mouse is let go elsewhere.
    SetCapture();
    m_captured = TRUE;
    m_pressedLook = TRUE;
    // The flash colour takes the place of the pressed colour for this one immediate paint; later
    // paints while the button is held use the pressed colour again.
    if (m_pressFlashColorOn) {
        const COLORREF pressed = m_pressedTextColor;
        m_pressedTextColor = m_pressFlashColor;
        m_pressedTextColorOn = TRUE;
        PaintNow();
        m_pressedTextColor = pressed;
    } else {
        PaintNow();
    }
    // The parent hears the private message first, then the press code, then perhaps the click.
    // Repeating starts only after these handlers have returned.
    SendPrivate(ZJB_MSG_PRESSED, m_pressedLook);
    SendCommand(ZJB_CODE_PRESS);
    if (m_extendedFlags & ZJB_EX_CLICK_ON_PRESS)
        SendCommand(0);
    // The control id doubles as the timer id, which OnTimer, OnLButtonUp and OnKillFocus rely on.
    if (m_flags & ZJB_AUTO_REPEAT)
        SetTimer(static_cast<UINT_PTR>(m_id), static_cast<UINT>(m_firstRepeatDelay), nullptr);
}

void ZJ_UniButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_captured)
        return;
    // Only a press that began on the button ends in a click; a press begun
    // elsewhere and dragged over the button only showed it pressed.
    if (!m_leftPressed) {
        // A checked toggle stays down; anything else loses the look that dragging gave it.
        if (!m_checked)
            m_pressedLook = FALSE;
        Invalidate(FALSE);
        return;
    }
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so runs
    // OnCaptureChanged before the next line.
    m_leftPressed = FALSE;
    EndHoverSound();
    KillTimer(static_cast<UINT_PTR>(m_id));
    ReleaseCapture();
    const bool inside = Inside(point);
    // A toggle changes state only when released inside. Released outside, it returns to the look
    // of its unchanged state.
    if (m_flags & ZJB_TOGGLE) {
        if (inside)
            m_checked = !m_checked;
        m_pressedLook = m_checked;
    } else {
        m_pressedLook = FALSE;
    }
    PaintNow();
    if (!inside)
        return;
    SendPrivate(ZJB_MSG_RELEASED, m_pressedLook);
    SendCommand(ZJB_CODE_RELEASE);
    // With ZJB_EX_CLICK_ON_PRESS the click has already gone out on the press, so it is not sent
    // twice.
    if (!(m_extendedFlags & ZJB_EX_CLICK_ON_PRESS))
        SendCommand(0);
}

void ZJ_UniButton::OnLButtonDblClk(UINT, CPoint point)
{
    if (!Inside(point) || (m_flags & ZJB_IGNORE_CLICKS))
        return;
    // Windows sends this message in place of the second button-down, so the press state is set up
    // here again. The release that follows then ends in a normal click.
    SetCapture();
    m_captured = TRUE;
    m_leftPressed = TRUE;
    m_pressedLook = TRUE;
    PaintNow();
    SendCommand(ZJB_CODE_DOUBLE_CLICK);
}

void ZJ_UniButton::OnRButtonDown(UINT, CPoint point)
{
    if (!Inside(point))
        return;
    // The capture lets OnRButtonUp see a release outside, which cancels the click.
    SetCapture();
    m_captured = TRUE;
    m_rightPressed = TRUE;
}

void ZJ_UniButton::OnRButtonUp(UINT, CPoint point)
{
    // Worked out first, because the next line clears the flag it depends on.
    const bool clicked = m_rightPressed && Inside(point);
    m_rightPressed = FALSE;
    ReleaseCapture();
    if (clicked)
        SendCommand(ZJB_CODE_RIGHT_CLICK);
}

void ZJ_UniButton::OnMouseMove(UINT flags, CPoint point)
{
    POINT screen = point;
    ClientToScreen(&screen);
    HWND under = ::WindowFromPoint(screen);
    // While captured, moves arrive even when another window lies over the button, so the window
    // under the cursor is checked too. The button itself, its parent or no window at all counts as
    // hovering.
    const bool over = Inside(point) && (!under || under == m_hWnd || under == ::GetParent(m_hWnd));
    const bool leftHeld = flags & MK_LBUTTON;
    if (over) {
        // The flag keeps the sound from starting again with every move inside the button.
        if (m_hoverSound && !m_soundStarted) {
            GetMainFrameServices().PlayWave(m_soundFile.c_str());
            m_soundStarted = TRUE;
        }
        m_statusText.Show();
        // Without the capture, moves outside the button would not arrive and the end of the hover
        // would go unseen.
        if (::GetCapture() != m_hWnd) {
            SetCapture();
            m_captured = TRUE;
        }
        // Hovering lights the alternate face only if one has been set. With the left button held
        // the pressed look is shown instead, even if the press began elsewhere.
        if (!leftHeld) {
            if (m_alternatePresent)
                m_alternateState |= 2;
            SendPrivate(ZJB_MSG_HOVER, 1);
        } else {
            m_pressedLook = TRUE;
            SendPrivate(ZJB_MSG_DRAG_OVER, m_pressedLook);
        }
    } else {
        // A press of the button keeps the capture while it is held, so that
        // its release is seen (and, outside, ends in nothing).
        if (::GetCapture() == m_hWnd && !(leftHeld && m_leftPressed))
            ReleaseCapture();
        EndHoverSound();
        if (leftHeld) {
            // Dragged off, a checked toggle keeps its pressed look and other buttons spring up;
            // dragging back over presses them again.
            if (!m_checked)
                m_pressedLook = FALSE;
            SendPrivate(ZJB_MSG_DRAG_OFF, m_pressedLook);
        }
    }
    InvalidateRect(&m_buttonRect, FALSE);
    Default();
}

void ZJ_UniButton::OnCaptureChanged(CWnd*)
{
    // The hover ends here, whether the button released the capture itself or another window took
    // it. Only bit 1 is cleared, so a state set by ShowAlternate stays.
    m_captured = FALSE;
    m_alternateState &= ~2u;
    SendPrivate(ZJB_MSG_HOVER, 0);
    Invalidate(FALSE);
}

void ZJ_UniButton::OnTimer(UINT_PTR id)
{
    // Each tick ends the timer and starts it anew, which is how the first delay gives way to the
    // shorter or longer repeat interval.
    KillTimer(id);
    POINT cursor;
    RECT window;
    GetCursorPos(&cursor);
    GetWindowRect(&window);
    // With the cursor outside the window the timer is not restarted, so repeating stops until the
    // next press.
    if (!PtInRect(&window, cursor))
        return;
    SetTimer(id, static_cast<UINT>(m_repeatInterval), nullptr);
    // Posted, not sent, so the timer handler does not wait for the parent. The high word is 0,
    // which makes each repeat look like an ordinary click.
    if (id == static_cast<UINT_PTR>(m_id) && (m_flags & ZJB_AUTO_REPEAT))
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessage(parent, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(m_id)),
                          reinterpret_cast<LPARAM>(m_hWnd));
}

void ZJ_UniButton::OnSetFocus(CWnd*)
{
    Default();
    // Buttons without focus marks look the same with and without the focus and need no repaint.
    if (m_flags & ZJB_FOCUS_MARKS) {
        m_focused = TRUE;
        Invalidate(FALSE);
    }
}

void ZJ_UniButton::OnKillFocus(CWnd*)
{
    Default();
    if (m_flags & ZJB_FOCUS_MARKS) {
        m_focused = FALSE;
        Invalidate(FALSE);
    }
    // Repeating must not go on once the focus has moved, even if no release arrives.
    KillTimer(static_cast<UINT_PTR>(m_id));
}

void ZJ_UniButton::OnEnable(BOOL enabled)
{
    // Painting reads this copy and not the window's style, so it must follow each WM_ENABLE.
    m_enabled = enabled;
    Invalidate(FALSE);
}

// Lets the button answer the standard check and text messages, so a dialog can treat it like an
// ordinary one; the rest goes to the base class.
LRESULT ZJ_UniButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETCHECK:
        // Other values, such as the indeterminate state 2, are ignored, and SetCheck itself
        // ignores buttons that are no toggles.
        if (wParam == 0 || wParam == 1)
            SetCheck(static_cast<BOOL>(wParam));
        return 0;
    case BM_GETCHECK: return m_checked ? 1 : 0;
    // The text goes to the drawn caption, cut to 255 characters, with null taken as empty; the
    // message is not passed on.
    case WM_SETTEXT: SetCaption(reinterpret_cast<const char*>(lParam)); return 1;
    default: return CZJ_Base::WindowProc(message, wParam, lParam);
    }
}
