/*
 * Replaces the title bar of a hooked frame with pictures the frame draws itself. WindowProc picks
 * out the messages that would make the system draw a caption; their handlers let the default
 * processing run with the caption kept out, then have PaintCaption copy the cached picture. A
 * cached size of 0 marks both pictures as stale, and the next PaintCaption drops and redraws them.
 * Install has to come first, since the handlers use the hooked window without a test.
 */
#include "shell/CaptionPainter.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/Frame.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

namespace {

// Region handles 0 and 1 stand for the whole window.
bool IsRealRegion(HRGN region) { return reinterpret_cast<uintptr_t>(region) > 1; }

} // namespace

CCaptionPainter::~CCaptionPainter() { DropBitmaps(); }

void CCaptionPainter::Install(CWnd* frame, UINT paintMessage)
{
    // Stored before hooking, so that the first message arriving through WindowProc already finds
    // it.
    m_paintMessage = paintMessage;
    SetHookedWindow(frame);
}

void CCaptionPainter::DropBitmaps()
{
    for (HBITMAP& bitmap : m_bitmaps) {
        if (bitmap)
            DeleteObject(bitmap);
        // A null handle is what PaintCaption takes as the sign to draw the picture anew.
        bitmap = nullptr;
    }
}

LRESULT CCaptionPainter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = GetHookedWindow() ? GetHookedWindow()->m_hWnd : nullptr;
    switch (message) {
    case WM_SETTEXT: OnSetText(lParam); return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // Both pictures depend on the system's colours and metrics. The paint message goes out
        // with lParam 0 here, so the window's handler must accept a call without a record to draw
        // into.
        m_width = m_height = 0;
        ::SendMessage(window, m_paintMessage, 0, 0);
        return 0;
    case WM_NCPAINT: OnNcPaint(reinterpret_cast<HRGN>(wParam)); return 0;
    case WM_NCACTIVATE: return OnNcActivate(static_cast<BOOL>(wParam));
    default: return CSubclassWnd::WindowProc(message, wParam, lParam);
    }
}

LRESULT CCaptionPainter::DefaultWithoutCaption(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = GetHookedWindow()->m_hWnd;
    const LONG style = ::GetWindowLong(window, GWL_STYLE);
    ::SetWindowLong(window, GWL_STYLE, style & ~LONG(WS_VISIBLE));
    const LRESULT result = CSubclassWnd::WindowProc(message, wParam, lParam);
    ::SetWindowLong(window, GWL_STYLE, style);
    return result;
}

// The default painting gets everything but the caption, which comes from
// the cached picture.
void CCaptionPainter::OnNcPaint(HRGN region)
{
    HWND window = GetHookedWindow()->m_hWnd;
    RECT frame{};
    ::GetWindowRect(window, &frame);
    // The caption rectangle is relative to the window, whereas the region of WM_NCPAINT is in
    // screen coordinates, hence the shift by the frame's corner.
    RECT caption = GetCaptionRect(window, false);
    ::OffsetRect(&caption, frame.left, frame.top);
    if (IsRealRegion(region) && !RectInRegion(region, &caption)) {
        CSubclassWnd::WindowProc(WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
        return;
    }
    // CombineRgn needs an existing region as its destination. For a whole-window paint, rest
    // starts as the frame and is source and destination at once: a frame of 400 by 300 loses just
    // its caption strip.
    HRGN rest = IsRealRegion(region) ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgnIndirect(&frame);
    HRGN captionRegion = CreateRectRgnIndirect(&caption);
    CombineRgn(rest, IsRealRegion(region) ? region : rest, captionRegion, RGN_DIFF);
    CSubclassWnd::WindowProc(WM_NCPAINT, reinterpret_cast<WPARAM>(rest), 0);
    DeleteObject(captionRegion);
    DeleteObject(rest);
    PaintCaption();
}

BOOL CCaptionPainter::OnNcActivate(BOOL active)
{
    CWnd* hooked = GetHookedWindow();
    HWND window = hooked->m_hWnd;
    int state = active ? 1 : 0;
    if (!::IsWindowEnabled(window))
        state = 0;
    // A repeated state needs no repaint. m_active starts at 0, so a deactivation before the first
    // activation ends here too.
    if (state == m_active)
        return TRUE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(hooked)) {
        CFrameWnd* activeFrame = frame->GetActiveFrame();
        // GetActiveFrame answers the frame itself when no child frame is active, and sending to
        // that would re-enter this handler.
        if (activeFrame && activeFrame != frame) {
            activeFrame->SendMessage(WM_NCACTIVATE, WPARAM(state), 0);
            activeFrame->SendMessage(WM_NCPAINT, 0, 0);
        }
    }
    DefaultWithoutCaption(WM_NCACTIVATE, WPARAM(state), 0);
    // Has to be set before WM_NCPAINT is sent, because PaintCaption chooses the picture by it.
    m_active = state;
    ::SendMessage(window, WM_NCPAINT, 0, 0);
    return TRUE;
}

void CCaptionPainter::OnSetText(LPARAM text)
{
    DefaultWithoutCaption(WM_SETTEXT, 0, text);
    // The cached pictures show the old text: the frame's painting draws the
    // new one, now on screen, else when the window shows.
    m_width = m_height = 0;
    HWND window = GetHookedWindow()->m_hWnd;
    if (::IsWindowVisible(window))
        ::SendMessage(window, WM_NCPAINT, 0, 0);
}

void CCaptionPainter::PaintCaption()
{
    HWND window = GetHookedWindow()->m_hWnd;
    const RECT caption = GetCaptionRect(window, false);
    const int width = caption.right - caption.left, height = caption.bottom - caption.top;
    if (width <= 0 || height <= 0)
        return;
    HDC windowDc = ::GetWindowDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    // A new size makes both pictures useless, the one of the other active state included.
    if (width != m_width || height != m_height) {
        DropBitmaps();
        m_width = width;
        m_height = height;
    }
    // A reference, so that a bitmap created below lands directly in the cache.
    HBITMAP& bitmap = m_bitmaps[m_active ? 1 : 0];
    const bool fresh = bitmap == nullptr;
    if (fresh)
        bitmap = CreateCompatibleBitmap(windowDc, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (fresh) {
        // The record may live on the stack because SendMessage returns only after the window has
        // drawn.
        CaptionPaintRecord record{width, height, memory};
        ::SendMessage(window, m_paintMessage, WPARAM(m_active), reinterpret_cast<LPARAM>(&record));
    }
    BitBlt(windowDc, caption.left, caption.top, width, height, memory, 0, 0, SRCCOPY);
    // The cached bitmap must leave the DC before the DC goes, since it is selected again later and
    // cannot be deleted while selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    ::ReleaseDC(window, windowDc);
}
