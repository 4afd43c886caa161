/*
 * Paints the skinned window frame, the caption buttons and the MDI client's backdrop and border
 * from the skin's pictures. The borders and buttons are strips stretched by StretchPiece, whose
 * source rectangles count from the top row. The border width comes from one shared FrameMetrics,
 * which PaintFrameBorder refreshes before painting and which button drawing and hit testing also
 * read. The MDI client first finishes its normal paint pass, then draws its border through a
 * window DC, from border pieces if the skin has them and otherwise from the arranger edges.
 */
#include "mainframe/FramePainting.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/LayoutWndManager.h"

#include "listeners/MonitorServices.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

namespace {

void RefreshMetric(int& value, int index)
{
    if (const int system = ::GetSystemMetrics(index))
        value = system;
}

const CZQ_DIB& ButtonPicture(const MainFramePieces& p, int id, bool pushed)
{
    // Any id other than 1 and 2 gets the maximise picture; index 1 of each pair is the pushed
    // face.
    const CZQ_DIB* faces = id == 1 ? p.close : id == 2 ? p.minimize : p.maximize;
    return faces[pushed ? 1 : 0];
}

// The leftmost or rightmost 4 columns of a piece, or its bottom 4 rows.
PieceRect LeftColumns(const CZQ_DIB& piece) { return {0, 0, 4, piece.GetHeight()}; }
// A piece 30 columns wide gives columns 26 to 29.
PieceRect RightColumns(const CZQ_DIB& piece) { return {piece.GetWidth() - 4, 0, 4, piece.GetHeight()}; }

} // namespace

void FrameMetrics::Refresh()
{
    RefreshMetric(caption, SM_CYCAPTION);
    RefreshMetric(menu, SM_CYMENU);
    RefreshMetric(border, SM_CXFRAME);
}

// One instance for the whole program; until the first Refresh it holds the defaults of the struct.
FrameMetrics& GetFrameMetrics()
{
    static FrameMetrics metrics;
    return metrics;
}

// Turns the top-based source y into the bottom-based one of the picture: in a piece 20 rows high,
// 4 rows from y 2 start at 20 - 2 - 4 = 14.
void StretchPiece(HDC dc, const CZQ_DIB& piece, PieceRect to, PieceRect from)
{
    // Callers get sizes by subtraction, which can go to zero or below in a small window. Such a
    // part is left out here, since a negative size would mirror the picture.
    if (piece.IsEmpty() || to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0)
        return;
    // The picture's rows run from the bottom.
    piece.StretchDraw(dc, to.x, to.y, to.width, to.height, from.x, piece.GetHeight() - from.y - from.height, from.width,
                      from.height, SRCCOPY);
}

// "Cut & Mix" with the document "Trip" and unsaved changes gives "Cut && Mix - Trip *". The
// replacements run before the document's title is added, so that title stays as it is. Without a
// title, `modified` has no effect.
std::string BuildCaptionText(const std::string& frameTitle, const char* documentTitle, bool modified)
{
    std::string text = frameTitle;
    if (const size_t amp = text.find(" & "); amp != std::string::npos)
        text.replace(amp, 3, " && ");
    // The search starts over after each removal and ends because every pass shortens the text.
    for (size_t at; (at = text.find("ORVEX ")) != std::string::npos;)
        text.erase(at, 6);
    if (documentTitle) {
        text += " - ";
        text += documentTitle;
        if (modified)
            text += " *";
    }
    return text;
}

// Slots count from the right: close, then maximise, then minimise, all as large as the pushed
// close picture. With a width of 800, a border of 4 and buttons 20 wide, their left edges are at
// 776, 756 and 736.
RECT FrameCaptionButtonRect(const MainFramePieces& p, int id, int windowWidth)
{
    const CZQ_DIB& size = p.close[1];
    const int w = size.GetWidth(), h = size.GetHeight(), d = GetFrameMetrics().border;
    const int slot = id == 1 ? 1 : id == 3 ? 2 : 3;
    const int left = windowWidth - d - slot * w;
    return {left, d, left + w, d + h};
}

int FrameCaptionButtonAt(const MainFramePieces& p, POINT point, int windowWidth)
{
    if (p.close[1].IsEmpty())
        return 0;
    for (int id : {1, 3, 2}) {
        const RECT r = FrameCaptionButtonRect(p, id, windowWidth);
        // Right and bottom edges are outside the button, so neighbouring buttons share no pixel.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return id;
    }
    return 0;
}

void DrawFrameCaptionButtons(HDC dc, const MainFramePieces& p, int pressed, int windowWidth, int dx, int dy)
{
    if (p.close[1].IsEmpty())
        return;
    for (int id : {1, 2, 3}) {
        const RECT r = FrameCaptionButtonRect(p, id, windowWidth);
        const CZQ_DIB& picture = ButtonPicture(p, id, id == pressed);
        // Each picture is stretched to the common button size, so drawing and hit testing cover
        // the same area even if the pictures differ in size.
        StretchPiece(dc, picture, {r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top},
                     {0, 0, picture.GetWidth(), picture.GetHeight()});
    }
}

// The top and bottom pieces span the full width and own the corners; the side pieces fill the
// height between. At a height of 600 and m = 30 the sides start at 30 and are 540 high.
void PaintBorderPieces(HDC dc, const MainFramePieces& frame, int width, int height, int b, int m)
{
    const auto whole = [](const CZQ_DIB& piece) { return PieceRect{0, 0, piece.GetWidth(), piece.GetHeight()}; };
    StretchPiece(dc, frame.border[0], {0, m, b, height - 2 * m}, whole(frame.border[0]));
    StretchPiece(dc, frame.border[1], {0, 0, width, m}, whole(frame.border[1]));
    StretchPiece(dc, frame.border[2], {width - b, m, b, height - 2 * m}, whole(frame.border[2]));
    StretchPiece(dc, frame.border[3], {0, height - m, width, m}, whole(frame.border[3]));
}

void PaintFrameBorder(HDC dc, const MainFramePieces& frame, const ArrangerPieces& a, int W, int H, bool embedded)
{
    const CZQ_DIB& title = frame.title;
    if (title.IsEmpty())
        return;
    FrameMetrics& metrics = GetFrameMetrics();
    metrics.Refresh();
    const int d = metrics.border, c = metrics.caption, tw = title.GetWidth(), th = title.GetHeight();
    // The mode set before is put back at the end, because the DC belongs to the caller.
    const int mode = ::SetStretchBltMode(dc, HALFTONE);
    // The corners are copied at their own size and only the part between them is stretched: with W
    // = 800, d = 4 and a title 100 columns wide, 92 columns cover 792.
    StretchPiece(dc, title, {0, 0, d, d}, {0, 0, d, d});
    StretchPiece(dc, title, {d, 0, W - 2 * d, d}, {d, 0, tw - 2 * d, d});
    StretchPiece(dc, title, {W - d, 0, d, d}, {tw - d, 0, d, d});
    StretchPiece(dc, title, {0, d, d, c}, {0, d, d, th - d});
    StretchPiece(dc, title, {W - d, d, d, c}, {tw - d, d, d, th - d});
    // Beside the menu bar: the strip's outer columns, as high as the strip.
    const CZQ_DIB& strip = frame.menuBarStrip;
    const int s = strip.GetHeight();
    StretchPiece(dc, strip, {0, d + c, d, s}, LeftColumns(strip));
    StretchPiece(dc, strip, {W - d, d + c, d, s}, RightColumns(strip));
    // The left edge starts 2 pixels lower than the right one unless the layout is embedded: with d
    // = 4, c = 18 and s = 24 that is 48 against 46.
    const int y0 = d + c + s + (embedded ? 0 : 2);
    const int lt = a.leftTop.GetHeight(), lb = a.leftBottom.GetHeight();
    StretchPiece(dc, a.leftTop, {0, y0, d, lt}, LeftColumns(a.leftTop));
    // The middle piece takes the height left between the top and bottom pieces; if none is left,
    // StretchPiece draws nothing.
    StretchPiece(dc, a.left, {0, y0 + lt, d, H - y0 - lt - lb}, LeftColumns(a.left));
    StretchPiece(dc, a.leftBottom, {0, H - lb, d, lb}, LeftColumns(a.leftBottom));
    const int y1 = d + c + s, rt = a.rightTop.GetHeight(), rb = a.rightBottom.GetHeight();
    StretchPiece(dc, a.rightTop, {W - d, y1, d, rt}, RightColumns(a.rightTop));
    StretchPiece(dc, a.right, {W - d, y1 + rt, d, H - y1 - rt - rb}, RightColumns(a.right));
    StretchPiece(dc, a.rightBottom, {W - d, H - rb, d, rb}, RightColumns(a.rightBottom));
    const int lbw = a.leftBottom.GetWidth(), rbw = a.rightBottom.GetWidth();
    // The bottom edge uses the last 4 rows of the pieces. The corner's first d columns were
    // painted with the left side, so this part starts at x = d.
    StretchPiece(dc, a.leftBottom, {d, H - d, lbw - d, d}, {4, lb - 4, lbw - 4, 4});
    StretchPiece(dc, a.bottom, {lbw, H - d, W - lbw - rbw, d}, {0, a.bottom.GetHeight() - 4, a.bottom.GetWidth(), 4});
    StretchPiece(dc, a.rightBottom, {W - rbw, H - d, rbw - d, d}, {0, rb - 4, rbw - 4, 4});
    ::SetStretchBltMode(dc, mode);
}

bool ActiveLayoutIsEmbedded()
{
    CLayoutWndManager* manager = GetLayoutManager();
    const CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    return layout && (layout->GetOptions() & LAYOUT_OPT_EMBEDDED);
}

// `embedded` is written before the size is tested, so it is valid even when the answer is 0 by 0.
// It must not be null.
SIZE ActiveLayoutMonitorSize(bool* embedded)
{
    CLayoutWndManager* manager = GetLayoutManager();
    CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    *embedded = ActiveLayoutIsEmbedded();
    RECT r{};
    if (!layout || !GetMonitorServices().GetVideoMonitorWindow(nullptr) ||
        !layout->GetWindowRect(LAYOUT_WINDOW_VISIBLE_VIDEO, &r, 0))
        return SIZE{0, 0};
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Both rectangles are in screen coordinates, so the windows need no common parent. Edges that
// merely touch are no overlap.
bool MonitorStandsIn(HWND window)
{
    HWND monitor = GetMonitorServices().GetVideoMonitorWindow(nullptr);
    RECT a{}, b{}, both{};
    return monitor && ::IsWindowVisible(monitor) && ::GetWindowRect(monitor, &a) && ::GetWindowRect(window, &b) &&
           ::IntersectRect(&both, &a, &b);
}

// Continues inward from PaintFrameBorder: that one takes the outer 4 columns and rows of the
// arranger pieces, this one the 2 next to them. Hence the source offsets of 4 on the left and of
// width - 6 or height - 6 on the right and at the bottom.
void PaintClientBorder(HDC dc, const MainFramePieces& frame, const ArrangerPieces& a, int W, int H, SIZE monitor,
                       bool embedded)
{
    const int mode = ::SetStretchBltMode(dc, HALFTONE);
    const CZQ_DIB& vm = frame.videoMonitor[kFaceBase];
    const int vw = vm.GetWidth(), vh = vm.GetHeight(), vmW = monitor.cx, vmH = monitor.cy;
    StretchPiece(dc, vm, {0, 0, vmW - 4, 2}, {4, 0, vw - 4, 2});
    const int lt = a.leftTop.GetHeight();
    int y = 2;
    // In the embedded case the monitor's background runs down the left side to vmH and the
    // arranger pieces start below it; otherwise they start right under the top line.
    if (embedded) {
        StretchPiece(dc, vm, {0, 2, 2, vmH - 2}, {4, 2, 2, vh - 2});
        y = vmH;
    }
    StretchPiece(dc, a.leftTop, {0, y, 2, lt}, {4, 0, 2, lt});
    y += lt;
    const int lb = a.leftBottom.GetHeight(), lbw = a.leftBottom.GetWidth();
    // The bottom piece is drawn without its last 4 rows: with H = 500 and lb = 30 it covers 474 to
    // 500, and the middle part ends at 474.
    StretchPiece(dc, a.left, {0, y, 2, H - y - lb + 4}, {4, 0, 2, a.left.GetHeight()});
    StretchPiece(dc, a.leftBottom, {0, H - lb + 4, 2, lb - 4}, {4, 0, 2, lb - 4});
    const int rb = a.rightBottom.GetHeight(), rbw = a.rightBottom.GetWidth();
    StretchPiece(dc, a.leftBottom, {2, H - 2, lbw - 6, 2}, {6, lb - 6, lbw - 6, 2});
    // This strip runs 4 columns into the right corner: with W = 800 and corners 40 wide it covers
    // 36 to 768, while the corner starts at 764. The corner is therefore drawn after it.
    StretchPiece(dc, a.bottom, {lbw - 4, H - 2, W - lbw - rbw + 12, 2},
                 {0, a.bottom.GetHeight() - 6, a.bottom.GetWidth(), 2});
    StretchPiece(dc, a.rightBottom, {W - rbw + 4, H - 2, rbw - 6, 2}, {0, rb - 6, rbw - 6, 2});
    const int rt = a.rightTop.GetHeight(), rtw = a.rightTop.GetWidth();
    const int top = embedded ? vmH : 2;
    StretchPiece(dc, a.rightTop, {W - 2, top, 2, rt}, {rtw - 6, 0, 2, rt});
    y = top + rt;
    StretchPiece(dc, a.right, {W - 2, y, 2, H - y - rb + 4}, {a.right.GetWidth() - 6, 0, 2, a.right.GetHeight()});
    StretchPiece(dc, a.rightBottom, {W - 2, H - rb + 4, 2, rb - 4}, {rbw - 6, 0, 2, rb - 4});
    ::SetStretchBltMode(dc, mode);
}

BEGIN_MESSAGE_MAP(CMDIClientWnd, CWnd)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBackground)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// The main frame's background picture tiled over a window's client area
// from its top-left corner; nothing without the picture.
void TileBackdrop(HDC dc, HWND window)
{
    CMainFrame* frame = GetMainFrame();
    const CZQ_DIB* tile = frame ? &frame->GetBackgroundBitmap() : nullptr;
    // The test for an empty picture also guards the loops below, which would not advance with a
    // tile of size 0.
    if (!dc || !tile || tile->IsEmpty())
        return;
    RECT client{};
    ::GetClientRect(window, &client);
    for (int y = 0; y < client.bottom; y += tile->GetHeight())
        for (int x = 0; x < client.right; x += tile->GetWidth())
            tile->Draw(dc, x, y, SRCCOPY);
}

} // namespace

LRESULT CMDIClientWnd::OnEraseBackground(WPARAM wParam, LPARAM)
{
    TileBackdrop(reinterpret_cast<HDC>(wParam), m_hWnd);
    // A nonzero answer tells Windows that the background is done, so it is not erased again.
    return 1;
}

void CMainFrame::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The docked windows paint themselves; only the gaps between them are ours.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        // The child's rectangle comes in screen coordinates and is mapped to the client as two
        // points, its corners, before it is cut out of the clip region.
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    TileBackdrop(dc, m_hWnd);
    ::EndPaint(m_hWnd, &ps);
}

void CMDIClientWnd::OnPaint()
{
    // The empty pair has BeginPaint send the erase message, which tiles the backdrop, and
    // validates the update region; without it WM_PAINT would keep coming. The border follows, so
    // the backdrop cannot cover it.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    CMainFrame* frame = GetMainFrame();
    // A window DC counts from the window's own corner, which fits the W and H taken from the
    // window rectangle.
    HDC dc = frame ? ::GetWindowDC(m_hWnd) : nullptr;
    if (!dc)
        return;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int W = window.right - window.left, H = window.bottom - window.top;
    const MainFramePieces& pieces = frame->GetFramePieces();
    if (pieces.HasBorderPieces()) {
        const auto whole = [](const CZQ_DIB& p) { return PieceRect{0, 0, p.GetWidth(), p.GetHeight()}; };
        // The side pieces leave out the 2 rows at the top and bottom, which the full-width pieces
        // fill.
        StretchPiece(dc, pieces.border[4], {0, 2, 2, H - 4}, whole(pieces.border[4]));
        StretchPiece(dc, pieces.border[5], {0, 0, W, 2}, whole(pieces.border[5]));
        StretchPiece(dc, pieces.border[6], {W - 2, 2, 2, H - 4}, whole(pieces.border[6]));
        StretchPiece(dc, pieces.border[7], {0, H - 2, W, 2}, whole(pieces.border[7]));
    } else {
        bool embedded = false;
        const SIZE monitor = ActiveLayoutMonitorSize(&embedded);
        // The border's top left continues the monitor's background only where
        // the monitor stands in the client; beside it, it is a dark strip.
        PaintClientBorder(dc, pieces, frame->GetArrangerPieces(), W, H, monitor, embedded && MonitorStandsIn(m_hWnd));
    }
    ::ReleaseDC(m_hWnd, dc);
}
