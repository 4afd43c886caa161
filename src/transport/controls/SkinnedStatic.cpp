#include "transport/controls/SkinnedStatic.h"
#include "transport/controls/ControlColours.h"
#include "gui/controls/RectSize.h"

#include "core/Logger.h"
#include "gui/core/ProgramFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "transport/controls/ControlCursors.h"
#include "transport/controls/SkinBitmaps.h"
#include "transport/controls/TextFitting.h"

#include <algorithm>

namespace {

constexpr size_t kMaxText = 255;

// Split at each line break; an empty piece after a final break is no line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

ZJ_Static::ZJ_Static() = default;

ZJ_Static::~ZJ_Static() = default;

void ZJ_Static::CreateTextFont(int height, bool normalWeight)
{
    m_font.DeleteObject();
    m_font.CreateFont(height, 0, 0, 0, normalWeight ? FW_DONTCARE : FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                      GetFontQuality(), FF_SWISS, GetDefaultFontName(0));
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

void ZJ_Static::Setup(int id, const char* text, int fontHeight, COLORREF textColour, DWORD flags, const CDIB* picture,
                      int left, int top, int right, int bottom, CWnd* notify)
{
    m_flags = flags;
    m_notify = notify ? notify->GetSafeHwnd() : ::GetParent(GetSafeHwnd());
    m_id = id;
    m_textColour = textColour;
    m_fontHeight = fontHeight;
    m_backgroundColour = kGrey;
    m_frameOn = flags & ZJS_FRAME;
    if (picture) {
        CutSkinBitmap(&m_background, picture, RECT{left, top, right, bottom});
        m_bitmapBackground = true;
    }
    if (text && *text) {
        m_text = std::string(text).substr(0, kMaxText);
    } else if (flags & ZJS_WINDOW_TEXT) {
        char window[kMaxText + 1] = {0};
        ::GetWindowText(GetSafeHwnd(), window, sizeof window);
        m_text = window;
    }
    CreateTextFont(fontHeight, flags & ZJS_NORMAL_WEIGHT);
}

void ZJ_Static::SetText(const char* text)
{
    m_text = text ? std::string(text).substr(0, kMaxText) : std::string();
    Invalidate(FALSE);
}

COLORREF ZJ_Static::SetTextColor(COLORREF colour)
{
    const COLORREF old = m_textColour;
    m_textColour = colour;
    Invalidate(FALSE);
    return old;
}

void ZJ_Static::SetFont(const LOGFONT& font)
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

std::vector<ZJ_Static::Line> ZJ_Static::LayoutLines(HDC dc, const RECT& client) const
{
    std::vector<std::string> texts = SplitLines(m_text);
    if (texts.size() == 1)
        texts[0] = ShortenToWidth(dc, texts[0], Width(client), true, false);
    const DWORD style = GetStyle();
    const bool byStyle = (m_flags & ZJS_ALIGN_BY_STYLE) != 0;
    const int n = static_cast<int>(texts.size());
    std::vector<Line> lines;
    for (int i = 0; i < n; ++i) {
        const SIZE size = MeasureText(dc, texts[i]);
        const int middle = static_cast<int>(client.top + Height(client) / 2 - (n * 0.5 - i) * size.cy + 1);
        const int below = client.top + i * size.cy + 1;
        const int centre = client.left + Width(client) / 2 - size.cx / 2 + 1;
        const int right = client.left + Width(client) - size.cx + 1;
        POINT origin{client.left, client.top};
        if (m_lineAlignment) {
            if (m_lineAlignment & ZJS_LINES_MIDDLE)
                origin.y = middle;
            else if (m_lineAlignment & ZJS_LINES_TOP)
                origin.y = below;
            if (m_lineAlignment & ZJS_LINES_CENTRE)
                origin.x = centre;
            else if (m_lineAlignment & ZJS_LINES_RIGHT)
                origin.x = right;
        } else if (!byStyle || (style & SS_CENTER)) {
            origin = {centre, middle};
        } else if (style & SS_RIGHT) {
            origin = {right, below};
        } else {
            origin = {client.left + m_textOffset.x, below + m_textOffset.y};
        }
        lines.push_back({texts[i], origin});
    }
    return lines;
}

void ZJ_Static::DrawStatic(HDC dc, const RECT& client)
{
    if (m_flags & ZJS_TRANSPARENT) {
        CDC copy;
        if (copy.CreateCompatibleDC(nullptr)) {
            HGDIOBJ old = copy.SelectObject(static_cast<HGDIOBJ>(m_backgroundCopy.GetSafeHandle()));
            BitBlt(dc, 0, 0, Width(client), Height(client), copy.GetSafeHdc(), 0, 0, SRCCOPY);
            copy.SelectObject(old);
        }
    } else if (m_flags & ZJS_BLACK) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    } else if (m_flags & ZJS_COLOURED) {
        HBRUSH brush = CreateSolidBrush(m_backgroundColour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    } else if (m_bitmapBackground && m_background.GetHeader()) {
        const int saved = SetStretchBltMode(dc, HALFTONE);
        m_background.StretchDraw(dc, client.left, client.top, Width(client), Height(client), 0, 0,
                                 m_background.GetWidth(), m_background.GetHeight());
        SetStretchBltMode(dc, saved);
    } else {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    if (m_frameOn) {
        HBRUSH brush = CreateSolidBrush(m_frameColour);
        FrameRect(dc, &client, brush);
        DeleteObject(brush);
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    for (const Line& line : LayoutLines(dc, client)) {
        POINT at = line.origin;
        if (m_flags & ZJS_SHADOW) {
            ::SetTextColor(dc, kWhite);
            TextOut(dc, at.x, at.y, line.text.c_str(), static_cast<int>(line.text.size()));
            at.x -= 1;
            at.y -= 1;
        }
        ::SetTextColor(dc, m_textColour);
        TextOut(dc, at.x, at.y, line.text.c_str(), static_cast<int>(line.text.size()));
    }
    if (oldFont)
        SelectObject(dc, oldFont);
}

void ZJ_Static::CopyParentBackground(const RECT& client)
{
    CWnd* parent = GetParent();
    if (!parent ||
        !m_backgroundCopy.CreateBitmap(std::max(1, Width(client)), std::max(1, Height(client)), 1, 32, nullptr))
        return;
    POINT origin{0, 0};
    ClientToScreen(&origin);
    parent->ScreenToClient(&origin);
    HDC from = ::GetDC(parent->GetSafeHwnd());
    CDC copy;
    if (copy.CreateCompatibleDC(nullptr)) {
        HGDIOBJ old = copy.SelectObject(static_cast<HGDIOBJ>(m_backgroundCopy.GetSafeHandle()));
        BitBlt(copy.GetSafeHdc(), 0, 0, Width(client), Height(client), from, origin.x, origin.y, SRCCOPY);
        copy.SelectObject(old);
    }
    ::ReleaseDC(parent->GetSafeHwnd(), from);
    m_backgroundCopied = true;
}

void ZJ_Static::Paint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    if ((m_flags & ZJS_TRANSPARENT) && !m_backgroundCopied)
        CopyParentBackground(client);
    CDC memory;
    CBitmap surface;
    if (!memory.CreateCompatibleDC(&dc)) {
        TracePrintf("ZJ_STATC CreateCompatibleDC failed\n");
        return;
    }
    if (!surface.CreateCompatibleBitmap(&dc, std::max(1, Width(client)), std::max(1, Height(client)))) {
        TracePrintf("ZJ_STATC CreateCompatibleBitmap failed\n");
        return;
    }
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(surface.GetSafeHandle()));
    DrawStatic(memory.GetSafeHdc(), client);
    dc.BitBlt(0, 0, Width(client), Height(client), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

bool ZJ_Static::IsUnderCursor(LPARAM point) const
{
    POINT screen{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    ::ClientToScreen(m_hWnd, &screen);
    const HWND under = ::WindowFromPoint(screen);
    return under == m_hWnd || under == ::GetParent(m_hWnd);
}

LRESULT ZJ_Static::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_SETTEXT: SetText(reinterpret_cast<const char*>(lParam)); return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a quick second press is a press too
        if (m_notify)
            ::SendMessage(m_notify, ZJS_MSG_PRESSED, static_cast<WPARAM>(m_id), 0);
        if (m_dragCallback) {
            if (GetCapture() != this)
                SetCapture();
            m_dragging = true;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_dragCallback) {
            if (m_flags & ZJS_DRAG_CURSOR)
                if (HCURSOR cursor = LoadProgramCursor(IDC_DRAG_CURSOR, nullptr))
                    ::SetCursor(cursor);
            if (m_dragging)
                m_dragCallback(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), this);
        } else if (IsUnderCursor(lParam)) {
            m_statusText.Show();
        }
        return CStatic::WindowProc(message, wParam, lParam);
    case WM_LBUTTONUP: {
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        if (m_dragging) {
            ReleaseCapture();
            m_dragging = false;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        return result;
    }
    case WM_CAPTURECHANGED: m_dragging = false; return CStatic::WindowProc(message, wParam, lParam);
    default: return CStatic::WindowProc(message, wParam, lParam);
    }
}
