/*
 * Lays help lines over a picture window with a child window that is cut down to those lines.
 * ReticuleGridLines supplies both the window region in Create and the pen strokes in DrawGrid, so
 * the two match only while they use the same client size. WindowProc draws the grid after the
 * default erase and raises the window again when it is placed behind another one.
 */
#include "effectpages/Reticule.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"

std::vector<RECT> ReticuleGridLines(const RECT& area)
{
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    const LONG n = width / 100, k = n + 1;
    std::vector<RECT> lines;
    for (LONG i = 1; i <= n; ++i) {
        // Both divisions truncate: 640 x 480 gives n = 6 and k = 7, so lines lie 91 pixels apart
        // across and 68 down, and the last cell takes the remainder. A width below 100 gives no
        // lines.
        const LONG y = area.top + i * (height / k), x = area.left + i * (width / k);
        lines.push_back(RECT{area.left, y, area.right, y + 1});
        lines.push_back(RECT{x, area.top, x + 1, area.bottom});
    }
    return lines;
}

CEasyFx_Reticule::~CEasyFx_Reticule()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CEasyFx_Reticule::Create(CWnd* pictureWindow)
{
    if (!pictureWindow || !pictureWindow->m_hWnd)
        return false;
    CWnd* parent = pictureWindow->GetParent();
    if (!parent)
        return false;
    RECT area{};
    pictureWindow->GetClientRect(&area);
    // The rectangle is mapped as two points, since the new window is a child of the parent and is
    // placed in the parent's coordinates.
    pictureWindow->MapWindowPoints(parent, reinterpret_cast<POINT*>(&area), 2);
    const LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                                 static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    if (!CreateEx(0, className, "ReticuleWnd", WS_CHILD, area, parent, 0))
        return false;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The drawing layer has no paths: the region is the union of the lines.
    const RECT client{0, 0, area.right - area.left, area.bottom - area.top};
    // SetWindowRgn hands this region over to the system, so it is not deleted here, unlike the
    // parts, which CombineRgn merely reads.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& line : ReticuleGridLines(client)) {
        HRGN part = CreateRectRgnIndirect(&line);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    ::SetWindowRgn(m_hWnd, region, FALSE);
    return true;
}

void CEasyFx_Reticule::DrawGrid(HDC dc)
{
    RECT client{};
    GetClientRect(&client);
    HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int oldMode = SetROP2(dc, R2_COPYPEN);
    for (const RECT& line : ReticuleGridLines(client)) {
        MoveToEx(dc, line.left, line.top, nullptr);
        const bool horizontal = line.bottom - line.top == 1;
        LineTo(dc, horizontal ? line.right : line.left, horizontal ? line.top : line.bottom);
    }
    SetROP2(dc, oldMode);
    // The old objects go back into the device context first, because a pen must not be deleted
    // while it is selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CEasyFx_Reticule::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        DrawGrid(reinterpret_cast<HDC>(wParam));
        return result;
    }
    if (message == WM_WINDOWPOSCHANGED) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // HWND_TOP is null, so a change reported with that value passes without another raise;
        // otherwise the call below could answer its own message.
        if (pos && pos->hwndInsertAfter && pos->hwndInsertAfter != HWND_TOP)
            ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
