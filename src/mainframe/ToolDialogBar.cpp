/*
 * Paints a tool bar from a skin picture whose edge bands keep their thickness while the middle
 * stretches, and runs the status line, meter fields, tips and window dragging on top of it.
 * SetupSkin has to come first: it fixes the picture, the bands and the status rectangle that the
 * drawing code reads. Status text reaches the screen in two ways, at once through
 * RedrawWorkDisplay or later through WM_PAINT. A progress bar is drawn between GetProgressDC and
 * ReleaseProgressDC on an off-screen layer, which is then copied to the window in one go.
 */
#include "mainframe/ToolDialogBar.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"

#include "audio/SampleBase.h"
#include "core/Rounding.h"
#include "core/SpecialFolders.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"
#include "gui/core/ProgramFont.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/gdi/Gdi.h"
#include "listeners/TransportServices.h"
#include "platform/user/Messages.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"
#include "shell/CommonSkin.h"
#include "shell/KeyboardShortcuts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The skin's colours of the work display.
constexpr int kWorkTextColor = 10;
constexpr int kWorkTriangleColor = 11;
constexpr int kWorkFrameColor = 12;
constexpr int kWorkBarColor = 13;
// Fills a meter whose level is above 1000, the mark for full.
constexpr COLORREF kOverfullColor = RGB(214, 58, 58);
constexpr int kTextInset = 5;
// The triangle covers the columns 4 to 7 from the display's left edge, so text starting at 12
// stays clear of it.
constexpr int kTextAfterTriangle = 12;
// A negative height asks CreateFont for the character height without the internal leading.
constexpr int kBarFontHeight = -12;

// The side columns of a window-DC drawn bar lie this far inside the picture.
constexpr int kSideInset = 4;
// The status area ends this far before the parent's right edge.
constexpr int kStatusRightMargin = 4;
// Characters of a plain tip, without the closing zero.
constexpr size_t kTipTextRoom = 79;

// Asks the bar to hide the main frame's floating windows and tips.
constexpr UINT kHideFrameTips = 0x4A2;

void HideFrameTips()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->HideFloatingTips();
}

// Width and height go into right and bottom, so a Piece is not an ordinary RECT: calls such as
// OffsetRect or FillRect would misread it.
constexpr RECT Piece(int x, int y, int width, int height) { return {x, y, width, height}; }

// Without SampleBase the layout is 0, which the functions below treat as neither of the two
// special layouts.
int ScreenLayout() { return SampleBase ? SampleBase->sb_ScreenLayout : 0; }

// Halves away from zero, as the skin's rectangles were always rounded.
int Round(double value) { return static_cast<int>(std::floor(value + 0.5)); }

} // namespace

// Drops bands the picture is too small to hold. With top 24 a picture 40 high gets no rows, as 2 *
// 24 is more than 40. The left and right bands are kept or dropped together.
BarBands FitBarBands(SIZE picture, DWORD flags, int top, int left, int right)
{
    BarBands bands;
    if ((flags & TDB_TOP_BOTTOM_BANDS) && picture.cy >= 2 * top)
        bands.top = top;
    if ((flags & TDB_SIDE_BANDS) && picture.cx >= left + right) {
        bands.left = left;
        bands.right = right;
    }
    return bands;
}

// Pairs each part of the picture with its place on the bar. For a picture of 100x30, a bar of
// 200x60 and bands top 5, left 10, right 20, the middle part (10, 5, 70 wide, 20 high) goes to
// (10, 5, 170 wide, 50 high), while the corners and edges keep their band thickness. A bar smaller
// than its bands yields negative sizes, which the caller must filter out.
std::vector<BarSlice> SliceBarPicture(SIZE picture, SIZE bar, const BarBands& bands, bool inset)
{
    const int wp = picture.cx, hp = picture.cy, w = bar.cx, h = bar.cy;
    const int t = bands.top, l = bands.left, r = bands.right;
    const bool rows = t > 0, sides = l > 0 || r > 0;
    std::vector<BarSlice> slices;
    if (!rows && !sides)
        return {{Piece(0, 0, wp, hp), Piece(0, 0, w, h)}};
    if (rows)
        slices.push_back({Piece(0, 0, wp, t), Piece(0, 0, w, t)});
    // The inset shifts only the source: with a picture 100 wide, left 10 and right 20, the middle
    // is read from 14 for 62 pixels and the right column from 76, leaving out 4 pixels at either
    // end.
    if (sides && !rows && inset)
        return {{Piece(kSideInset, 0, l, hp), Piece(0, 0, l, h)},
                {Piece(l + kSideInset, 0, wp - l - r - 2 * kSideInset, hp), Piece(l, 0, w - l - r, h)},
                {Piece(wp - r - kSideInset, 0, r, hp), Piece(w - r, 0, r, h)}};
    if (sides) {
        slices.push_back({Piece(0, t, l, hp - 2 * t), Piece(0, t, l, h - 2 * t)});
        slices.push_back({Piece(l, t, wp - l - r, hp - 2 * t), Piece(l, t, w - l - r, h - 2 * t)});
        slices.push_back({Piece(wp - r, t, r, hp - 2 * t), Piece(w - r, t, r, h - 2 * t)});
    } else {
        slices.push_back({Piece(0, t, wp, hp - 2 * t), Piece(0, t, w, h - 2 * t)});
    }
    if (rows)
        slices.push_back({Piece(0, hp - t, wp, t), Piece(0, h - t, w, t)});
    return slices;
}

// Moves a rectangle of the picture to where it lands once the bar is stretched. Only the middle
// stretches, so its factor differs from the bar's.
RECT ScaleSkinRect(const RECT& rect, SIZE picture, const BarBands& bands, double sx, double sy, bool sameSize)
{
    const int l = bands.left, r = bands.right, t = bands.top;
    const double middleWidth = picture.cx - l - r, middleHeight = picture.cy - 2 * t;
    // With a picture 100 wide, bands of 10 on both sides and sx 2, the middle grows from 80 to
    // 180, a factor of 2.25; a left edge at 50 goes to (50 - 10) * 2.25 + 10 = 100. When the bands
    // leave no middle, the plain scale is used, which also avoids a division by zero.
    const double fx = middleWidth > 0 ? (picture.cx * sx - (l + r)) / middleWidth : sx;
    const double fy = middleHeight > 0 ? (picture.cy * sy - 2 * t) / middleHeight : sy;
    RECT scaled;
    scaled.left = Round((rect.left - l) * fx + l);
    scaled.top = Round((rect.top - t) * fy + t);
    // Keeps the width and height of the skin and moves only the corner.
    if (sameSize) {
        scaled.right = scaled.left + (rect.right - rect.left);
        scaled.bottom = scaled.top + (rect.bottom - rect.top);
    } else {
        scaled.right = Round(fx * (rect.right - r) + r);
        scaled.bottom = Round(fy * (rect.bottom - t) + t);
    }
    return scaled;
}

const char* StatusBarSkinSection(int screenLayout)
{
    return screenLayout == 1 ? "MAINFRAME_800x600" : screenLayout == 2 ? "MAINFRAME_1280x1024" : "MAINFRAME";
}

// Layouts 1 and 2 have fixed factors; any other layout takes the horizontal screen scale, and the
// vertical one is asked for but not used.
float ControlScaleForLayout(int screenLayout)
{
    if (screenLayout == 1)
        return 0.78125f;
    if (screenLayout == 2)
        return 1.25f;
    float horizontal = 1.0f, vertical = 1.0f;
    GetScreenWidthScale(&horizontal, &vertical);
    return horizontal;
}

// Modes 0 and 2 have their own files and every other mode shares the general one. An empty string
// means that the path did not fit.
std::string GetTopToolbarSkinFile(int mode)
{
    const char* name = mode == 0 ? "TopToolbarImport.ini" : mode == 2 ? "TopToolbarBurn.ini" : "TopToolbar.ini";
    char path[1024];
    const std::string relative = std::string("Bitmaps\\zqgui.4.0\\mainscreen\\") + name;
    if (GetProgramFilePath(path, relative.c_str(), static_cast<int>(sizeof path)) > static_cast<int>(sizeof path))
        return {};
    return GetSkinFilePath(path);
}

// Gives four columns that shrink by one pixel at each end, forming a triangle that points right
// and is centred in height. For a display from top 10 to bottom 30 the columns start at y 16, 17,
// 18 and 19 with lengths 8, 6, 4 and 2.
std::vector<TriangleLine> WorkDisplayTriangle(const RECT& display)
{
    const int top = display.top + (display.bottom - display.top - 8) / 2;
    std::vector<TriangleLine> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back({display.left + 4 + i, top + i, 8 - 2 * i});
    return lines;
}

CToolDialogBar::CToolDialogBar() = default;

CToolDialogBar::~CToolDialogBar() = default;

void CToolDialogBar::SetupSkin(const CZQ_DIBBase* picture, DWORD flags, int top, int left, int right)
{
    // An empty picture is stored as null, so the drawing code needs only one test. The bar does
    // not take ownership; the picture has to live as long as the bar may paint.
    m_picture = picture && !picture->IsEmpty() ? picture : nullptr;
    m_flags = flags;
    const SIZE size = m_picture ? SIZE{m_picture->GetWidth(), m_picture->GetHeight()} : SIZE{0, 0};
    m_bands = FitBarBands(size, flags, top, left, right);
    if (!m_hasStatusArea)
        return;
    int32_t skin[4] = {};
    // Without a STATUSBAR key the status rectangles keep their earlier values.
    if (!GetTransportServices().GetSkinRect(StatusBarSkinSection(ScreenLayout()), "STATUSBAR", skin))
        return;
    m_statusSkinRect = {skin[0], skin[1], skin[2], skin[3]};
    float sx = 1.0f, sy = 1.0f;
    GetScreenScaleFactors(&sx, &sy);
    m_statusRect = ScaleSkinRect(m_statusSkinRect, size, m_bands, sx, sy, false);
}

// Moves a control sideways by as much as the reference control's right edge shifts under the
// layout's scale: if that edge goes from 400 to 500, the control moves 100 to the right. Its size
// and top stay as they are. Since the shift is added to the current position, a second call moves
// it again.
void CToolDialogBar::ShiftControlForScale(int id, int referenceId)
{
    HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
    HWND reference = m_hWnd ? ::GetDlgItem(m_hWnd, referenceId) : nullptr;
    if (!control || !reference)
        return;
    RECT ref{}, moved{};
    ::GetWindowRect(reference, &ref);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&ref), 2);
    const float scale = ControlScaleForLayout(ScreenLayout());
    RECT scaled{};
    ScaleRect(ref.left, ref.top, ref.right, ref.bottom, &scaled, scale, scale);
    ::GetWindowRect(control, &moved);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&moved), 2);
    ::OffsetRect(&moved, scaled.right - ref.right, 0);
    ::MoveWindow(control, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
}

// Adds the field or replaces the one with the same id. A level of 0 or more makes it a meter in
// thousandths; a negative level makes it text.
void CToolDialogBar::SetField(int id, const RECT& rect, const std::string& text, int level)
{
    Field* field = nullptr;
    for (Field& f : m_fields)
        if (f.id == id)
            field = &f;
    if (!field)
        field = &m_fields.emplace_back(Field{id, rect, {}, -1});
    field->rect = rect;
    field->text = text;
    field->level = level;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, &rect, TRUE);
}

// Null for an unknown id. The pointer leads into the field list, so a later SetField can change
// the text or, by adding a field, leave the pointer invalid.
const std::string* CToolDialogBar::GetFieldText(int id) const
{
    for (const Field& f : m_fields)
        if (f.id == id)
            return &f.text;
    return nullptr;
}

void CToolDialogBar::DrawFields(HDC dc)
{
    HFONT font = ::CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, GetDefaultFontName(0));
    // The text alignment is set again below because DrawWorkText may have left TA_BOTTOM on the
    // same device context, and DrawText expects top and left.
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, GetCommonSkinColor(kWorkTextColor));
    ::SetTextAlign(dc, TA_TOP | TA_LEFT);
    for (Field& f : m_fields) {
        if (f.level >= 0) {
            // The meter: a frame, filled up to the level, red beyond the disc.
            HBRUSH frame = ::CreateSolidBrush(GetCommonSkinColor(kWorkFrameColor));
            ::FrameRect(dc, &f.rect, frame);
            ::DeleteObject(frame);
            RECT fill = f.rect;
            ::InflateRect(&fill, -2, -2);
            const int width = fill.right - fill.left;
            // A meter 200 wide inside its frame is filled for 50 pixels at level 250, and for all
            // 200 at 1500, where the colour tells that it is over. The product is formed in 64
            // bits so that a large level cannot overflow it.
            fill.right = fill.left + std::min(width, static_cast<int>(static_cast<int64_t>(width) * f.level / 1000));
            HBRUSH bar = ::CreateSolidBrush(f.level > 1000 ? kOverfullColor : GetCommonSkinColor(kWorkBarColor));
            ::FillRect(dc, &fill, bar);
            ::DeleteObject(bar);
            continue;
        }
        ::DrawText(dc, f.text.c_str(), static_cast<int>(f.text.size()), &f.rect,
                   DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

void CToolDialogBar::ShowStatusText(const char* text, bool frame)
{
    m_text = text ? text : "";
    RedrawWorkDisplay(frame);
}

// The status text stays: the background covers the bar, then the text is drawn again over it.
void CToolDialogBar::ClearProgress() { RedrawWorkDisplay(false); }

void CToolDialogBar::RedrawWorkDisplay(bool frame)
{
    if (!m_hWnd || !HasStatusArea())
        return;
    // A worker's text waits for the bar's own thread to paint it.
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        ::InvalidateRect(m_hWnd, &m_statusRect, TRUE);
        // The frame flag is not carried along: WM_PAINT draws the status text without the frame.
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return;
    // The background must go first, or the new text would be drawn over the old one.
    DrawWorkBackground(dc, frame);
    DrawWorkText(dc);
    ::ReleaseDC(m_hWnd, dc);
}

void CToolDialogBar::DrawWorkBackground(HDC dc, bool frame)
{
    const RECT& skin = m_statusSkinRect;
    if (m_picture && skin.right > skin.left && skin.bottom > skin.top) {
        // The source is the status rectangle in the picture's own pixels, the target the scaled
        // one on the bar, so the line matches the background around it.
        m_picture->StretchDraw(dc, m_statusRect.left, m_statusRect.top, m_statusRect.right - m_statusRect.left,
                               m_statusRect.bottom - m_statusRect.top, skin.left, skin.top, skin.right - skin.left,
                               skin.bottom - skin.top, SRCCOPY);
    } else {
        // Without a skin rectangle of its own the line shows the bar's
        // background at its place.
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, m_statusRect.left, m_statusRect.top, m_statusRect.right, m_statusRect.bottom);
        ::SendMessage(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ::RestoreDC(dc, saved);
    }
    if (frame)
        DrawWorkDisplayFrame(dc, m_statusRect);
}

// Null when there is no window, no status area or no valid layer. The context belongs to the
// layer: the caller hands it to ReleaseProgressDC, which brings the drawing to the screen, and
// must not release it in any other way.
HDC CToolDialogBar::GetProgressDC()
{
    if (!m_hWnd || !HasStatusArea())
        return nullptr;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The layer is kept between calls and made again only when the client area has changed.
    if (!m_workLayer || !::EqualRect(&client, &m_workLayerClient)) {
        HDC window = ::GetDC(m_hWnd);
        m_workLayer = std::make_unique<CZQDCLayer>(window, &client, false);
        ::ReleaseDC(m_hWnd, window);
        m_workLayerClient = client;
    }
    if (!m_workLayer->IsValid())
        return nullptr;
    // A fresh background each time: inverted lines drawn again over the
    // last bar would put it back.
    HDC dc = m_workLayer->GetDC();
    DrawWorkBackground(dc, false);
    DrawWorkText(dc);
    return dc;
}

void CToolDialogBar::ReleaseProgressDC(HDC dc, bool coloured)
{
    // A context that is not the current layer's is ignored, as happens when the layer was made
    // again in between.
    if (!dc || !m_workLayer || dc != m_workLayer->GetDC())
        return;
    if (coloured) // the bar was filled over the text
        DrawWorkText(dc);
    HDC window = ::GetDC(m_hWnd);
    // Only the status rectangle is copied; anything drawn elsewhere on the layer stays off the
    // screen.
    m_workLayer->BlitTo(window, &m_statusRect);
    ::ReleaseDC(m_hWnd, window);
}

void CToolDialogBar::DrawBackground(HDC dc)
{
    if (!m_picture)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const SIZE picture{m_picture->GetWidth(), m_picture->GetHeight()};
    // The window's own context is used only for side bands without rows, the same case in which
    // SliceBarPicture applies its inset.
    const bool sidesOnly = m_bands.top == 0 && (m_bands.left > 0 || m_bands.right > 0);
    const bool windowDC = sidesOnly && (m_flags & TDB_SIDE_BANDS_WINDOW_DC);
    HDC target = windowDC ? ::GetWindowDC(m_hWnd) : dc;
    // Parts without a positive size are skipped: a bar 20 wide with side bands of 15 each would
    // have a middle of -10.
    for (const BarSlice& s : SliceBarPicture(picture, {client.right, client.bottom}, m_bands, windowDC))
        if (s.target.right > 0 && s.target.bottom > 0 && s.source.right > 0 && s.source.bottom > 0)
            m_picture->StretchDraw(target, s.target.left, s.target.top, s.target.right, s.target.bottom, s.source.left,
                                   s.source.top, s.source.right, s.source.bottom, SRCCOPY);
    if (windowDC && target)
        ::ReleaseDC(m_hWnd, target);
}

// Lets the parent paint its background into this bar's context, so the bar looks transparent. For
// a bar at (30, 50) in the parent the origin is shifted by that much, and the parent's point (30,
// 50) falls on the bar's corner. The old origin is put back because the painting that follows uses
// the bar's own coordinates.
LRESULT CToolDialogBar::EraseThroughParent(HDC dc)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return 0;
    POINT origin{0, 0};
    ::MapWindowPoints(m_hWnd, parent, &origin, 1);
    POINT previous{};
    ::OffsetWindowOrgEx(dc, origin.x, origin.y, &previous);
    const LRESULT answer = ::SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ::SetWindowOrgEx(dc, previous.x, previous.y, nullptr);
    return answer;
}

// Splits a command's text at the first line break: "Cut\nCut the object" puts "Cut" on the status
// line and "Cut the object" into the tip. Text without a break goes to the status line alone,
// except for ID_MAIN_LED, whose whole text is also the tip.
bool CToolDialogBar::OnToolTipNeedText(NMHDR* header)
{
    auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
    // Only with this flag is idFrom a window handle, which the code below needs to find the
    // control.
    if (!(info->uFlags & TTF_IDISHWND))
        return false;
    const HWND tool = reinterpret_cast<HWND>(info->hdr.idFrom);
    const int id = ::GetDlgCtrlID(tool);
    CMainFrame* frame = GetMainFrame();
    if (!id || !frame)
        return false;
    std::string text;
    if (id == ID_MAIN_LED) {
        text = frame->GetNewsFeedToolText();
    } else {
        text = GetCommandShortcutText(UINT(id));
        // Remembers that a tip wrote the status line, so that the next mouse move over the bar
        // clears it. News text does not set this.
        m_statusFromTip = !text.empty();
    }
    const size_t lineBreak = text.find('\n');
    frame->SetStatusText(text.substr(0, lineBreak).c_str());
    // Leaves the standard tip empty unless the plain text is copied in at the end.
    info->szText[0] = 0;
    info->lpszText = info->szText;
    if (lineBreak == std::string::npos && id != ID_MAIN_LED)
        return true;
    const std::string tip = lineBreak == std::string::npos ? text : text.substr(lineBreak + 1);
    RECT rect{};
    ::GetWindowRect(tool, &rect);
    ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    if (CZQPako_ToolTip* rich = frame->GetToolTip()) {
        rich->ShowToolText(tip.c_str(), 0, rect);
        // When the frame's own tip is showing, the standard one stays empty, so the two do not
        // appear together.
        if (rich->GetState() & TTF_VISIBLE)
            return true;
    }
    std::snprintf(info->szText, std::min(sizeof info->szText, kTipTextRoom + 1), "%s", tip.c_str());
    return true;
}

// Empty text draws nothing, not even the triangle. The text stands on the display's bottom edge,
// raised by bottomInset, and is clipped 5 pixels inside either side.
void DrawWorkDisplayText(HDC dc, const RECT& display, const std::string& text, int fontHeight, int bottomInset)
{
    if (text.empty())
        return;
    const COLORREF triangle = GetCommonSkinColor(kWorkTriangleColor);
    for (const TriangleLine& line : WorkDisplayTriangle(display))
        for (int y = line.y; y < line.y + line.length; ++y)
            ::SetPixel(dc, line.x, y, triangle);
    RECT clip{display.left + kTextInset, display.top, display.right - kTextInset, display.bottom};
    HFONT font = ::CreateFont(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                              GetDefaultFontName(0));
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, GetCommonSkinColor(kWorkTextColor));
    ::SetTextAlign(dc, TA_BOTTOM | TA_LEFT);
    ::ExtTextOut(dc, display.left + kTextAfterTriangle, display.bottom - bottomInset, ETO_CLIPPED, &clip, text.c_str(),
                 static_cast<UINT>(text.size()), nullptr);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

// A skin without a frame colour gets no frame.
void DrawWorkDisplayFrame(HDC dc, const RECT& display)
{
    const COLORREF color = GetCommonSkinColor(kWorkFrameColor);
    if (color == SKIN_COLOR_NONE)
        return;
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FrameRect(dc, &display, brush);
    ::DeleteObject(brush);
}

void CToolDialogBar::DrawWorkText(HDC dc)
{
    if (HasStatusArea())
        DrawWorkDisplayText(dc, m_statusRect, m_text, kBarFontHeight, 1);
}

LRESULT CToolDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kHideFrameTips: HideFrameTips(); return 0;
    case WM_ERASEBKGND:
        if (m_flags & TDB_TRANSPARENT)
            return EraseThroughParent(reinterpret_cast<HDC>(wParam));
        // Without a picture the base class erases the background.
        if (!m_picture)
            break;
        DrawBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_SIZE:
    case WM_MOVE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_SIZE && m_hasStatusArea) {
            RECT parent{};
            // The status area follows the parent's width, not the bar's: a parent 1024 wide puts
            // its right edge at 1020.
            if (::GetClientRect(::GetParent(m_hWnd), &parent))
                m_statusRect.right = parent.right - kStatusRightMargin;
        }
        // The parent's background behind the bar differs after a move or a new size, so all of it
        // has to be painted again.
        if (m_flags & TDB_TRANSPARENT)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return result;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_NEEDTEXT)
            return OnToolTipNeedText(header) ? 1 : 0;
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        // BeginPaint has already had the background erased where needed, so only the text and the
        // fields are left to draw.
        DrawWorkText(dc);
        DrawFields(dc);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        HideFrameTips();
        // The drag is measured in screen coordinates, since the bar moves along with the window.
        // The capture keeps mouse messages coming when the pointer leaves the bar.
        if (m_flags & TDB_DRAGS_WINDOW) {
            ::GetCursorPos(&m_dragStart);
            ::SetCapture(m_hWnd);
            m_dragging = true;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_dragging) {
            POINT now;
            ::GetCursorPos(&now);
            // WM_MOVING goes out first with the proposed rectangle, which the main window may
            // adjust before MoveWindow uses it.
            HWND main = GetMainFrameHwnd();
            RECT rect;
            if (main && ::GetWindowRect(main, &rect)) {
                ::OffsetRect(&rect, now.x - m_dragStart.x, now.y - m_dragStart.y);
                ::SendMessage(main, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
                ::MoveWindow(main, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
                // Each step counts from the last position: a pointer going from 100 to 103 and
                // then to 108 moves the window by 3 and then by 5.
                m_dragStart = now;
            }
        } else if (m_statusFromTip) {
            m_statusFromTip = false;
            if (CMainFrame* frame = GetMainFrame())
                frame->SetStatusText("");
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_dragging) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this case while
            // it runs; the lowered flag makes that call do nothing. The same message also ends the
            // drag when another window takes the capture.
            m_dragging = false;
            if (message == WM_LBUTTONUP)
                ::ReleaseCapture();
        }
        return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
