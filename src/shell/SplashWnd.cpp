/*
 * Shows a start-up picture in a popup window and draws progress text over it. ShowSplashFrom reads
 * the text format, loads the picture, makes the window, settles the text rectangle and then saves
 * the picture's pixels beneath it. SetProgressText and OnPaint both draw through DrawProgressText,
 * which first puts those saved pixels back. WindowProc can destroy the window during any message,
 * so the drawing code checks the handle again before it uses it.
 */
#include "shell/SplashWnd.h"

#include "audio/VPointer.h"
#include "core/IniFileReader.h"
#include "core/SpecialFolders.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"
#include "gui/core/ZQTextFormat.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <cstring>

namespace {

// The text whose height sets the default text line.
constexpr const char* kSampleText = "WÖg|ÄÜ";

} // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    // Done here rather than left to the base class: messages sent while the window goes still
    // reach this class's WindowProc, and the picture and text members still exist.
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CSplashWnd::ShowSplash(const char* pictureFile)
{
    return ShowSplashFrom(ProgramFilePath(std::string("Bitmaps/") + (pictureFile ? pictureFile : "")),
                          ProgramFilePath("Bitmaps/default/surface.ini"));
}

bool CSplashWnd::ShowSplashFrom(const std::string& picturePath, const std::string& surfaceIniPath)
{
    // These defaults are set again on each call and stay in force when the ini file has no usable
    // "Splashscreen" format. The negative height asks for a character height of 12 rather than a
    // cell height.
    m_marginX = 4;
    m_marginY = 12;
    m_fontSize = 12;
    m_font = LOGFONT{};
    m_font.lfHeight = -m_fontSize;

    CZQIniFileReader surface;
    if (surfaceIniPath.empty() || !surface.Open(surfaceIniPath.c_str()))
        return false;
    if (surface.HasSection("Splashscreen")) {
        CZQTextFormat format;
        if (ReadTextFormat(&format, &surface, "Splashscreen", "progress")) {
            m_font = format.GetLogFont();
            const auto& offset = format.GetMargins();
            const RECT r{offset[0], offset[1], offset[2], offset[3]};
            // An empty rectangle in the format leaves m_textRect as it was; PlaceTextLine then
            // decides whether that can be used.
            if (!IsRectEmpty(&r))
                m_textRect = r;
            m_textColor = format.GetColor();
            m_textFormat = format.GetFormat();
        }
    }

    if (!m_picture)
        m_picture = std::make_unique<CZQ_DIB>();
    if (!m_picture->LoadFile(picturePath.c_str()) || m_picture->IsEmpty())
        return false;
    const int width = m_picture->GetWidth(), height = m_picture->GetHeight();
    // The colour under the text line's usual place: x 4, 12 rows up from the bottom.
    m_backgroundColor = m_picture->GetBitCount() == 24 && height >= 12 && width > 4
                            ? m_picture->GetPixelColorAt(4, height - 12)
                            : RGB(255, 255, 255);

    // WindowProc clears this when it closes the window, so it must be set again before a new one
    // is made.
    m_alive = true;
    const char* windowClass = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), nullptr);
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                  ::GetDesktopWindow(), nullptr))
        return false;

    HDC dc = ::GetDC(m_hWnd);
    // Must come before the background is saved, since it may replace m_textRect, and the saved
    // pixels have to match the final rectangle.
    PlaceTextLine(dc);
    // The picture's pixels under the text line, to draw each new text on.
    HDC pictureDC = CreateCompatibleDC(dc);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give
    // another monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(pictureDC, bitmap);
    m_picture->Draw(pictureDC, 0, 0, SRCCOPY);
    m_textBackground = std::make_unique<CZQDCLayer>(pictureDC, &m_textRect, true);
    // The bitmap must be out of the DC before it is deleted; GDI does not delete a bitmap that is
    // still selected.
    SelectObject(pictureDC, old);
    DeleteObject(bitmap);
    DeleteDC(pictureDC);
    ::ReleaseDC(m_hWnd, dc);

    CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
    UpdateWindow();
    return true;
}

void CSplashWnd::PlaceTextLine(HDC dc)
{
    RECT client{};
    GetClientRect(&client);
    const POINT topLeft{m_textRect.left, m_textRect.top};
    const POINT bottomRight{m_textRect.right, m_textRect.bottom};
    // Keeps the rectangle only if both corners lie inside the client area. PtInRect leaves out the
    // right and bottom edges, so a rectangle reaching exactly to client.right is replaced too.
    if (m_textRect.top >= 0 && PtInRect(&client, topLeft) && PtInRect(&client, bottomRight))
        return;
    SIZE sample{};
    GetTextExtentPoint32(dc, kSampleText, int(std::strlen(kSampleText)), &sample);
    // The fallback is a line along the bottom. In a 400 by 300 client area with a sample height of
    // 15 it runs from left 4 to right 396 and from top 273 to bottom 288.
    m_textRect.left = m_marginX;
    m_textRect.right = client.right - m_marginX;
    m_textRect.bottom = client.bottom - m_marginY;
    m_textRect.top = m_textRect.bottom - sample.cy;
}

void CSplashWnd::SetProgressText(const char* text)
{
    if (!text)
        return;
    // Stored before the pump, so a paint handled there already shows the new text. At most 255
    // bytes are kept.
    m_progressText.assign(text, std::min<size_t>(std::strlen(text), 255));
    PumpPaintMessages();
    // Checked after the pump, because a message handled there may have closed the window through
    // WindowProc.
    if (!GetSafeHwnd())
        return;
    HDC dc = ::GetDC(m_hWnd);
    DrawProgressText(dc);
    ::ReleaseDC(m_hWnd, dc);
}

void CSplashWnd::DrawProgressText(HDC dc)
{
    if (!GetSafeHwnd() || !dc)
        return;
    HFONT font = CreateFontIndirect(&m_font);
    HGDIOBJ oldFont = SelectObject(dc, font);
    // The old text has to be wiped first, as the new one is drawn transparently. The saved layer
    // begins at the text rectangle's corner, hence source position 0, 0; without it the plain
    // background colour is used.
    if (m_textBackground && m_textBackground->IsValid()) {
        BitBlt(dc, m_textRect.left, m_textRect.top, m_textRect.right - m_textRect.left,
               m_textRect.bottom - m_textRect.top, m_textBackground->GetDC(), 0, 0, SRCCOPY);
    } else {
        HBRUSH brush = CreateSolidBrush(m_backgroundColor);
        FillRect(dc, &m_textRect, brush);
        DeleteObject(brush);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_textColor);
    SetBkColor(dc, m_backgroundColor);
    RECT r = m_textRect;
    DrawText(dc, m_progressText.c_str(), -1, &r, m_textFormat);
    // The font must leave the DC before it can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void CSplashWnd::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint runs even without a picture, since it marks the area as painted; otherwise
    // WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_picture && !m_picture->IsEmpty()) {
        const int width = m_picture->GetWidth(), height = m_picture->GetHeight();
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Composed off screen and copied in one step, which avoids flicker. The text follows,
        // because the copy covers the whole picture area.
        m_picture->Draw(memory, 0, 0, SRCCOPY);
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        DrawProgressText(dc);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CSplashWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A modal dialog during start-up (the main window disabled) or a cancel
    // of modes closes the splash window, which would stand in its way.
    if (m_alive && m_hWnd) {
        CWnd* main = AfxGetMainWnd();
        const HWND mainWindow = main ? main->GetSafeHwnd() : nullptr;
        const bool mainDisabled = mainWindow && ::IsWindow(mainWindow) && !::IsWindowEnabled(mainWindow);
        if (message == WM_CANCELMODE || mainDisabled) {
            // Cleared before DestroyWindow, which sends further messages through this procedure;
            // they would otherwise enter this branch again.
            m_alive = false;
            DestroyWindow();
            if (mainWindow)
                ::SetForegroundWindow(mainWindow);
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CSplashWnd::IsVisibleOnScreen() const { return m_hWnd && ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd); }

bool CSplashWnd::IsTopmost() const { return m_hWnd && (::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void CSplashWnd::SetTopmost(bool topmost)
{
    // Does nothing when the window already has the wanted state, so repeated calls cause no
    // needless change in window order.
    if (!m_hWnd || !::IsWindow(m_hWnd) || IsTopmost() == topmost)
        return;
    ::SetWindowPos(m_hWnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
