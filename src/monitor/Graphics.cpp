/*
 * Runs the video monitor window: works out where the picture lies inside the skin frame, paints
 * that frame, and turns window messages into tool, playback and layout actions. WindowProc
 * receives the messages and hands them to the handlers. Painting, hit tests and the placing of the
 * picture child share m_margins, so a layout change sets the margins before it moves windows. Full
 * screen replaces margins, style and place; leaving it uses the skin margins and the saved values.
 * The picture child's tracker reports through messages that end in OnLeftButtonUp.
 */
#include "monitor/Graphics.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "gui/core/DIB.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/MonitorCursors.h"
#include "monitor/MonitorToolTips.h"
#include "monitor/PictureTools.h"
#include "monitor/VideoMonitorServices.h"
#include "pictures/BitmapCache.h"
#include "shell/PakoToolTip.h"
#include "shell/ProcessMonitor.h"
#include "shell/SaveSampleBase.h"
#include "views/ViewKeys.h"
#include "views/windows/ViewContextMenus.h"
#include "transport/PreviewStates.h"
#include "transport/TransportCommands.h"
#include "transport/controls/SkinValues.h"
#include "video/ObjectGeometry.h"
#include "video/VideoOutput.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/profile/Profile.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/ToolTips.h"
#include "platform/user/WindowData.h"
#include "platform/win32/Time.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Set by the CGraphics constructor and cleared by its destructor. Null means that no monitor
// exists, which is what lets OpenGraphics make one.
CGraphics* g_videoMonitor = nullptr;

// The playback-position faders span 0 to 1000 of the project.
constexpr int kFaderRange = 1000;
// The messages a fader sends (drag started, value changed, released), and
// the vertical faders' value and release.
constexpr UINT kFaderDragStart = 1232, kFaderValue = 1230, kFaderRelease = 1233, kFaderValueVertical = 1077,
               kFaderReleaseVertical = 1079;
constexpr UINT kHideFloatingTips = 1186;

int ReadVideoSetting(const char* key, int fallback) { return ReadProgramIniInt("Video", key, fallback); }
bool StretchForMaximized() { return ReadVideoSetting("DDrawStretchForMaximized", 0) != 0; }
bool ShowControlsForMaximized() { return ReadVideoSetting("DDrawShowControlsForMaximized", 1) != 0; }

// Null without a main frame or while the skin picture is empty; DrawBackground then paints
// nothing. The picture belongs to the frame, so the caller must not free it.
const CZQ_DIB* MonitorSkinPicture()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    const CZQ_DIB& picture = frame->GetFramePieces().videoMonitor[kFaceBase];
    return picture.IsEmpty() ? nullptr : &picture;
}

// Source (x, y from the bottom row, width, height) stretched onto a target rectangle.
void StretchPart(const CZQ_DIB& skin, HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight)
{
    // Lets callers subtract borders without checking the result. In a window 40 wide with borders
    // of 30 and 30, the middle part comes out as -20 and is skipped; passed on, a negative width
    // would mirror the picture.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    skin.StretchDraw(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY);
}

// Takes the visible children out of the clip region, so that painting the frame does not flicker
// over them or wipe their content. Hidden children are left in, as the background must show where
// they lie.
void ExcludeChildWindowsFromClip(HWND parent, HDC dc)
{
    HWND first = ::GetWindow(parent, GW_CHILD);
    for (HWND child = first; child;) {
        if (::IsWindowVisible(child)) {
            RECT r;
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
            ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
        child = ::GetWindow(child, GW_HWNDNEXT);
        if (child == first)
            break;
    }
}

// The first object of the first track that has one.
PlayListEntry* FirstObjectOfFirstTrack(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    for (SampleInfo* track : ListWalk<SampleInfo>(&project->pi_SampleInfoList))
        if (PlayListEntry* object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
            return object;
    return nullptr;
}

// The right and bottom edges lie outside, as with PtInRect: for a rectangle from 0 to 100, 99 is
// inside and 100 is not.
bool IsInside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// In recorder mode the live picture fills the monitor, unless the recording is time-shifted.
bool RecorderLeavesThePicture()
{
    return !GetTvRecorderServices().IsRecorderMode() || GetTvRecorderServices().IsRecordingTimeShift();
}

// Whether the two windows lie on the same display.
bool OnTheSameDisplay(HWND a, HWND b)
{
    // A missing window gives false. Windows lying partly or wholly off screen count for their
    // nearest display.
    return a && b &&
           ::MonitorFromWindow(a, MONITOR_DEFAULTTONEAREST) == ::MonitorFromWindow(b, MONITOR_DEFAULTTONEAREST);
}

} // namespace

CGraphics* GetVideoMonitor() { return g_videoMonitor; }

// Centres without ever enlarging, and shrinks in proportion when the size does not fit. A 400 x
// 300 picture in an 800 x 600 area keeps its size and lands at 200, 150.
RECT FitRectAspectCentred(const RECT& rect, SIZE size)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Also keeps the divisions below from meeting a zero height.
    if (size.cx <= 0 || size.cy <= 0)
        return rect;
    if (size.cx <= width && size.cy <= height) {
        const int left = rect.left + (width - size.cx) / 2, top = rect.top + (height - size.cy) / 2;
        return RECT{left, top, left + size.cx, top + size.cy};
    }
    RECT fitted = rect;
    const double aspect = double(size.cx) / size.cy;
    // The area is wider than the picture, so the height decides. A 900 x 900 picture in 800 x 600
    // becomes 600 wide, and the loss of 200 puts it from 100 to 700. With an odd loss the spare
    // pixel goes to the right.
    if (double(width) / height > aspect) {
        const int newWidth = int(std::lround(height * aspect)), loss = width - newWidth;
        fitted.left += loss / 2;
        fitted.right = fitted.left + newWidth;
    } else {
        // Here the width decides: 1600 x 900 in 800 x 600 becomes 450 high, and the loss of 150
        // puts it from 75 to 525.
        const int newHeight = int(std::lround(width / aspect)), loss = height - newHeight;
        fitted.top += loss / 2;
        fitted.bottom = fitted.top + newHeight;
    }
    return fitted;
}

void RegisterVideoMonitorTemplate()
{
    // Makes repeated calls harmless, as the template is registered once per id.
    if (FindDialogTemplate(IDD_VIDEO_MONITOR))
        return;
    DialogTemplate t;
    // Clipping children keeps the dialog's own painting off the picture child.
    t.style = WS_CHILD | WS_CLIPCHILDREN;
    t.cx = 256;
    t.cy = 200;
    RegisterDialogTemplate(IDD_VIDEO_MONITOR, t);
}

CGraphics::CGraphics() : CZQPako_BeautyDialog(IDD_VIDEO_MONITOR) { g_videoMonitor = this; }

CGraphics::~CGraphics()
{
    FreeCachedBitmaps();
    // The picture child is owned here. Its window goes before the object, because messages sent
    // during destruction still need the object.
    if (m_previewMonitor) {
        if (m_previewMonitor->GetSafeHwnd())
            m_previewMonitor->DestroyWindow();
        delete m_previewMonitor;
    }
    // Clears the pointer just when it still names this object, so a monitor constructed later
    // stays reachable.
    if (g_videoMonitor == this)
        g_videoMonitor = nullptr;
}

// Keeps to one monitor at a time. Zero covers an existing monitor, a failed creation and a call
// without show, so it does not tell these apart.
int CGraphics::OpenGraphics(bool show)
{
    if (g_videoMonitor)
        return 0;
    auto* monitor = new CTheNewTrakoGraphics;
    ProcessMonitorStep("CGraphics::OpenGraphics", __FILE__, __LINE__, kStepTraceOnly);
    HWND mainFrame = GetMainFrameHwnd();
    if (!monitor->CreateLayoutWindow(mainFrame, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr)) {
        delete monitor;
        return 0;
    }
    return show ? monitor->ShowWindow(SW_SHOW) : 0;
}

// ---- geometry ----------------------------------------------------------------------------

void CGraphics::GetPictureRect(RECT* out, const RECT* rect) const
{
    if (!out)
        return;
    // The input is copied before out is written, so both may be the same rectangle, as in
    // WindowToPictureRect. A client area of 400 x 300 with margins left 10, top 20, right 10 and
    // bottom 40 gives 10, 20, 390, 260. A window smaller than its margins gives a reversed
    // rectangle.
    RECT r{0, 0, 0, 0};
    if (rect)
        r = *rect;
    else if (m_hWnd)
        ::GetClientRect(m_hWnd, &r);
    *out = RECT{r.left + m_margins.left, r.top + m_margins.top, r.right - m_margins.right, r.bottom - m_margins.bottom};
}

// The inverse of GetPictureRect: it adds the margins back. The two cancel out as long as m_margins
// has not changed in between.
void CGraphics::PictureToClientRect(RECT* rect) const
{
    rect->left -= m_margins.left, rect->top -= m_margins.top;
    rect->right += m_margins.right, rect->bottom += m_margins.bottom;
}

RECT CGraphics::FrameDistances() const
{
    RECT distances{0, 0, 0, 0};
    if (!m_hWnd)
        return distances;
    RECT window, client;
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Each member is the thickness of the window frame on that side, not a position. Both
    // rectangles are in screen coordinates by now, so they can be subtracted.
    return RECT{client.left - window.left, client.top - window.top, window.right - client.right,
                window.bottom - client.bottom};
}

// Goes from a window's outer rectangle to the picture inside it by taking off both the margins and
// the window frame. PictureToWindowRect adds the same amounts back.
void CGraphics::WindowToPictureRect(RECT* rect) const
{
    GetPictureRect(rect, rect);
    const RECT d = FrameDistances();
    rect->left += d.left, rect->top += d.top, rect->right -= d.right, rect->bottom -= d.bottom;
}

void CGraphics::PictureToWindowRect(RECT* rect) const
{
    PictureToClientRect(rect);
    const RECT d = FrameDistances();
    rect->left -= d.left, rect->top -= d.top, rect->right += d.right, rect->bottom += d.bottom;
}

// The rectangle is empty while there is no picture window, so callers can test it instead of
// asking for the child.
void CGraphics::GetPreviewClientRect(RECT* out) const
{
    *out = RECT{0, 0, 0, 0};
    if (m_previewMonitor && m_previewMonitor->GetSafeHwnd())
        ::GetClientRect(m_previewMonitor->GetSafeHwnd(), out);
}

void CGraphics::SetTrackerMode(bool pick)
{
    if (!m_previewMonitor)
        return;
    m_previewMonitor->SetPipetteOn(pick);
    // Leaving the pipette puts the tracker back to drawing a new quadrangle. When it is switched
    // on, the tracker state is left alone.
    if (!pick)
        m_previewMonitor->SetTrackerState(CTrackerOwnerBase::NEW_QUADRANGLE);
}

double CGraphics::SetTrackerAspectRatio(double aspect)
{
    return m_previewMonitor ? m_previewMonitor->SetTrackerAspectRatio(aspect) : -1.0;
}

RECT CGraphics::GetFittedPictureRect(ProjektInfo* project) const
{
    RECT picture;
    GetPictureRect(&picture);
    const double aspect = project ? GetProjektAspectRatio(project) : -1.0;
    // Ratios outside 0.1 to 10 are taken as unusable, and the picture then fills its whole area.
    // The -1.0 for a missing project falls out of the range in the same way, so no null check is
    // needed.
    if (GetVideoOutputSettings().keepAspectForMonitor && aspect >= 0.1 && aspect <= 10.0)
        picture = FitRectToAspect(picture, aspect, FIT_INSIDE);
    return picture;
}

// ---- the picture child -----------------------------------------------------------------------

CGraphicsPreviewMonitor::CGraphicsPreviewMonitor() { SetVideoMonitorTrackerOwner(this); }

bool CGraphicsPreviewMonitor::NewQuadrangleWanted() const
{
    const int tool = GetMonitorToolMode();
    return tool == MONITOR_TOOL_FREE_RECT || tool == MONITOR_TOOL_ASPECT_RECT;
}

bool CGraphicsPreviewMonitor::IsTrackingLocked() const
{
    // The parent is asked just while the window exists. Under a parent that is not a CGraphics the
    // cast gives null, and tracking counts as not locked.
    auto* monitor = m_hWnd ? dynamic_cast<CGraphics*>(GetParent()) : nullptr;
    return monitor && monitor->IsTrackingLocked();
}

HRESULT CGraphicsPreviewMonitor::GetVideoModeDescription(VideoModeDescription* description, void** graphInfo,
                                                         int32_t modeId)
{
    auto* monitor = m_hWnd ? dynamic_cast<CGraphics*>(GetParent()) : nullptr;
    int32_t id = modeId;
    if (modeId == VIDEO_MODE_DEFAULT) {
        id = GetDefaultVideoModeId();
        const int32_t fullScreen = ReadVideoSetting("VideoOptimizationModeFullscreen", VIDEO_MODE_NONE);
        // The full-screen setting replaces the mode under four conditions: the monitor is full
        // screen, a mode is configured, the default is the VFW mode, and the configured mode is
        // available. A mode the caller named explicitly is never replaced.
        if (monitor && monitor->IsFullScreen() && fullScreen != VIDEO_MODE_NONE && id == VIDEO_MODE_VFW &&
            IsVideoModeAvailable(fullScreen))
            id = fullScreen;
    }
    // The monitor's own project comes first; the current project stands in when there is no parent
    // monitor or it plays nothing.
    ProjektInfo* project = monitor ? monitor->GetProject() : nullptr;
    return DescribeForWindow(description, graphInfo, id, project ? project : GetCurrentProject());
}

// Stores the state without moving anything. ApplyWindowLayout reads the full-screen state to
// decide whether to save the window's place, so on the way in it has to run before this call.
void CGraphics::SetLayoutFlags(bool fullScreen, bool showControls)
{
    m_fullScreen = fullScreen;
    m_showControls = showControls;
}

void CGraphics::UpdateCaption()
{
    RECT picture;
    GetPictureRect(&picture);
    char caption[300];
    // Shows the size of the picture area, not of the window. A long prefix is cut to fit the
    // buffer, and the text stays terminated.
    std::snprintf(caption, sizeof caption, "%s (%ld x %ld)", m_captionPrefix.c_str(),
                  long(picture.right - picture.left), long(picture.bottom - picture.top));
    if (m_hWnd)
        SetWindowText(caption);
}

// The playing project can differ from the current one, as with a tutorial. Painting goes by this
// one, while the full-screen size and the rectangle tools go by GetCurrentProject.
ProjektInfo* CGraphics::GetProject() { return GetPlayingProject(); }

// ---- the picture child -------------------------------------------------------------------

CWnd* CGraphics::CreatePreviewMonitor(int32_t)
{
    if (m_previewMonitor)
        return m_previewMonitor;
    m_previewMonitor = MakePreviewMonitor();
    m_previewMonitor->SetStartPolicy(CPreviewMonitor::START_AT_ONCE);
    // Minimum size 1 x 1, every handle, the frame in orange.
    static constexpr int kTrackerParams[4] = {
        1, 1, TRACKER_HANDLES_CORNERS | TRACKER_HANDLES_EDGES | TRACKER_HANDLES_INSIDE, 0x3386FF};
    m_previewMonitor->SetTrackerParams(kTrackerParams);
    m_previewMonitor->SetTrackerState(0);
    // Without a window of its own the monitor makes just the object; the helpers that need the
    // child's window test its handle and do nothing until it exists.
    if (m_hWnd) {
        RECT picture;
        GetPictureRect(&picture);
        m_previewMonitor->CreateEx(0, CWnd::AfxRegisterWndClass(0), "picture", WS_CHILD | WS_VISIBLE, picture, this,
                                   IDC_MONITOR_PICTURE);
    }
    return nullptr;
}

bool CGraphics::CreatePictureMemoryDC(CDC* dc)
{
    if (!dc || !m_previewMonitor || !m_previewMonitor->GetSafeHwnd())
        return false;
    CClientDC picture(m_previewMonitor);
    return dc->CreateCompatibleDC(&picture) == TRUE;
}

bool CGraphics::CreatePictureBitmap(CBitmap* bitmap, SIZE size)
{
    if (!bitmap || !m_previewMonitor || !m_previewMonitor->GetSafeHwnd())
        return false;
    // Made from the window's DC and not from a memory DC. A new memory DC holds a monochrome
    // bitmap, and one made compatible with it would be monochrome as well.
    CClientDC picture(m_previewMonitor);
    return bitmap->CreateCompatibleBitmap(&picture, size.cx, size.cy) == TRUE;
}

void CGraphics::SetPickCursor(bool on)
{
    if (m_previewMonitor)
        m_previewMonitor->SetPickCursor(on);
}

void CGraphics::SetTransportLayoutFlag(int flag)
{
    // Here any non-zero flag means visible, so the 5 passed on leaving full screen acts like 1.
    if (CNewTrakoWindowBase* transport = GetTransportPart())
        transport->SetControlsVisible(flag != 0);
}

bool CGraphics::ResizeToVideo(int width, int height) { return ResizeVideoMonitorTo(width, height); }

void CGraphics::SetTopmost(bool topmost)
{
    // The flag is kept even while there is no window, whereas the window's position in the z-order
    // changes at once if there is one.
    m_windowFlags = topmost ? m_windowFlags | kTopmostFlag : m_windowFlags & ~kTopmostFlag;
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CGraphics::PlacePreviewMonitor()
{
    HWND child = m_previewMonitor ? m_previewMonitor->GetSafeHwnd() : nullptr;
    if (!child)
        return;
    // Width and height are held at zero or more below. With a client width of 50 and margins of 30
    // on both sides the picture would be -10 wide, and the child gets 0 instead.
    RECT picture;
    GetPictureRect(&picture);
    ::MoveWindow(child, picture.left, picture.top, std::max(0L + picture.right - picture.left, 0L),
                 std::max(0L + picture.bottom - picture.top, 0L), TRUE);
    ::InvalidateRect(child, nullptr, TRUE);
}

void CGraphics::RefreshPicture()
{
    if (ProjektInfo* project = GetProject()) {
        DrawVideoAtPlayCursor(project);
        return;
    }
    // Nothing to show: the empty frame, so that no picture of a movie that is
    // gone stays on the monitor.
    if (CGraphicsPreviewMonitor* picture = GetPreviewMonitor(); picture && picture->GetSafeHwnd())
        (void)picture->Repaint();
}

void CGraphics::DrawAtPlayCursorUnlessPlaying()
{
    // While playback runs it supplies the pictures itself, and drawing here would disturb it. The
    // same goes for the live picture of the recorder.
    if (!IsPlaying(nullptr, 0) && RecorderLeavesThePicture())
        DrawVideoAtPlayCursor(GetPlayingProject());
}

BOOL CGraphics::OnInitDialog()
{
    // The picture child is made first, so it exists for whatever the base class does during its
    // own start, and for RefreshPicture below.
    CreatePreviewMonitor(VIDEO_MODE_VFW);
    CZQPako_BeautyDialog::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN);
    // Without a main frame the dialog still opens, but with no picture drawn and no tooltips
    // switched on.
    if (!GetMainFrame())
        return TRUE;
    RefreshPicture();
    if (SaveSampleBase.Flags2 & kTooltipsOnFlag)
        EnableToolTips(true);
    return TRUE;
}

// ---- painting ----------------------------------------------------------------------------

bool CGraphics::DrawSkinFrame(const CZQ_DIB& skin, HDC dc, bool sourceFromSkin, bool targetFromSkin)
{
    if (!dc || skin.IsEmpty() || !m_hWnd)
        return false;
    const int W = skin.GetWidth(), H = skin.GetHeight();
    // Source and target margins are chosen separately. This lets a frame cut from the skin at its
    // own widths be drawn at the widths the window has now.
    const PictureMargins& s = sourceFromSkin ? m_skinMargins : m_margins;
    const PictureMargins& d = targetFromSkin ? m_skinMargins : m_margins;
    const int sl = s.left, sr = s.right, st = s.top;
    // On a display of at least 1280 x 1024 the bottom strip is cut with the skin's own margin,
    // even when the source margins are otherwise taken from m_margins.
    const int sb = ::GetSystemMetrics(SM_CXSCREEN) >= 1280 && ::GetSystemMetrics(SM_CYSCREEN) >= 1024
                       ? m_skinMargins.bottom
                       : s.bottom;
    const int dl = d.left, dr = d.right, dt = d.top, db = d.bottom;
    RECT R;
    ::GetClientRect(m_hWnd, &R);
    const int Rw = R.right - R.left, Rh = R.bottom - R.top;
    // Set for smooth scaling and put back after the parts are drawn, because the DC belongs to the
    // caller.
    const int mode = ::SetStretchBltMode(dc, HALFTONE);
    StretchPart(skin, dc, R.left, R.bottom - db, dl, db, 0, 0, sl, sb);
    // Source rows count from the bottom, so the bottom edge starts at row 0. Corners take their
    // size from the margins, while edges stretch along one direction. With a skin 300 wide, a
    // window 800 wide and margins 20 and 30 on both, 250 source pixels cover 750.
    StretchPart(skin, dc, R.left + dl, R.bottom - db, Rw - dr - dl, db, sl, 0, W - sr - sl, sb);
    StretchPart(skin, dc, R.right - dr, R.bottom - db, dr, db, W - sr, 0, sr, sb);
    StretchPart(skin, dc, R.right - dr, R.top + dt, dr, Rh - dt - db, W - sr, sb, sr, H - st - sb);
    StretchPart(skin, dc, R.right - dr, R.top, dr, dt, W - sr, H - st - 1, sr, st);
    // A skin may keep the first pixels of its top edge (a title plate) unstretched.
    RECT plate;
    if (GetSkinRectWithOffset(GetSkinName(), "BKG_WIDTH_TOPLEFT", &plate)) {
        // The first value of the skin entry is used as a width. That many pixels are drawn at
        // their own width, and the rest of the edge is stretched: with a skin 300 wide, margins 20
        // and 30 and T = 100, the remaining source is 150 wide.
        const int T = plate.left;
        StretchPart(skin, dc, R.left + dl, R.top, T, dt, sl, H - st - 1, T, st);
        StretchPart(skin, dc, R.left + dl + T, R.top, Rw - T - dr - dl, dt, sl + T, H - st - 1, W - T - sr - sl, st);
    } else {
        StretchPart(skin, dc, R.left + dl, R.top, Rw - dr - dl, dt, sl, H - st - 1, W - sr - sl, st);
    }
    StretchPart(skin, dc, R.left, R.top, dl, dt, 0, H - st - 1, sl, st);
    StretchPart(skin, dc, R.left, R.top + dt, dl, Rh - dt - db, 0, sb, sl, H - st - sb);
    if (sourceFromSkin && targetFromSkin) {
        // The bands between the skin frame and the picture, from the skin's inner area.
        const int ix = sl + 1, iy = sb, iw = W - sr - sl - 1, ih = H - st - sb - 1;
        // Each band is the difference between the current margin and the skin's. A top margin of
        // 50 over a skin margin of 20 leaves a band 30 high; where the two are equal the band is
        // empty and StretchPart skips it.
        const PictureMargins& c = m_margins;
        StretchPart(skin, dc, R.left + dl, R.top + dt, Rw - dl - dr, c.top - dt, ix, iy, iw, ih);
        StretchPart(skin, dc, R.left + dl, R.bottom - c.bottom, Rw - dl - dr, c.bottom - db, ix, iy, iw, ih);
        StretchPart(skin, dc, R.left + dl, R.top + c.top, c.left - dl, Rh - c.top - c.bottom, ix, iy, iw, ih);
        StretchPart(skin, dc, R.right - c.right, R.top + c.top, c.right - dr, Rh - c.top - c.bottom, ix, iy, iw, ih);
    }
    ::SetStretchBltMode(dc, mode);
    // The inside of the frame is blackened, limited to what the clip region touches. When the two
    // do not meet, nothing is filled.
    RECT picture{R.left + dl, R.top + dt, R.right - dr, R.bottom - db}, clip, black;
    if (::GetClipBox(dc, &clip) != ERROR && ::IntersectRect(&black, &picture, &clip))
        ::FillRect(dc, &black, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    return true;
}

int CGraphics::DrawBackground(HDC dc)
{
    const CZQ_DIB* skin = MonitorSkinPicture();
    if (!dc || !skin)
        return 0;
    // Has to come before any drawing, as it takes the picture child and the controls out of the
    // DC's clip region.
    ExcludeChildWindowsFromClip(m_hWnd, dc);
    // DrawSkinFrame reads m_margins directly, so they are exchanged for the duration of the call
    // and put back afterwards. Returning in between would leave the window with the wrong
    // geometry.
    const PictureMargins kept = m_margins;
    if (IsFullScreen() && !StretchForMaximized()) {
        // In full screen m_margins also hold the empty space around a centred picture, and a frame
        // drawn at those widths would be far too thick. The values go in the order left, top,
        // bottom, right.
        if (ShowControlsForMaximized())
            m_margins = PictureMargins{m_skinMargins.left, m_skinMargins.top, GetTransportBandHeight(),
                                       m_skinMargins.right};
        else
            m_margins = PictureMargins{0, 0, 0, 0};
    }
    DrawSkinFrame(*skin, dc, true, false);
    m_margins = kept;
    return 1;
}

int CGraphics::EraseBackground(HDC dc)
{
    DrawBackground(dc);
    // Reports the background as erased even when no skin was there to draw.
    return 1;
}

// ---- full screen -------------------------------------------------------------------------

HRESULT CGraphics::GetMonitorWorkRect(RECT* out, bool fullArea) const
{
    *out = RECT{0, 0, 0, 0};
    // The nearest display is taken, so a window dragged off screen still gets one. On failure the
    // result is an error with an empty rectangle, or with an empty display area.
    HMONITOR display = m_hWnd ? ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST) : nullptr;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!display || !::GetMonitorInfo(display, &info))
        return E_MONITOR_NO_DISPLAY;
    *out = fullArea ? info.rcMonitor : info.rcWork;
    return ::IsRectEmpty(out) ? E_MONITOR_NO_DISPLAY : S_OK;
}

RECT CGraphics::CalcFullScreenPictureRect(const RECT& display, bool showControls, bool stretch) const
{
    RECT rect = display;
    // An empty display area falls back to the window's present rectangle.
    if (::IsRectEmpty(&rect) && m_hWnd)
        ::GetWindowRect(m_hWnd, &rect);
    // Leaves room for the skin frame and the transport band. In recorder mode the picture gets the
    // full area even if controls were asked for.
    if (showControls && !GetTvRecorderServices().IsRecorderMode()) {
        rect.left += m_skinMargins.left, rect.top += m_skinMargins.top, rect.right -= m_skinMargins.right;
        rect.bottom -= GetTransportBandHeight();
    }
    if (stretch)
        return rect;
    ProjektInfo* project = GetCurrentProject();
    if (!project)
        return rect;
    const SIZE size = GetObjectDisplaySize(project);
    // A movie smaller than the area keeps its size: without controls, 720 x 576 on 1920 x 1080
    // lies at 600, 252. Enlarging it is what the stretch setting is for.
    return FitRectAspectCentred(rect, size);
}

HRESULT CGraphics::ApplyWindowLayout(bool showControls)
{
    // Set while the window is being rearranged, since SetWindowPos sends its size messages before
    // it returns. It has to be cleared on each way out, including the failure below.
    m_layoutInProgress = 1;
    RECT display;
    const HRESULT hr = GetMonitorWorkRect(&display, showControls);
    if (FAILED(hr)) {
        m_layoutInProgress = 0;
        return hr;
    }
    const RECT picture = CalcFullScreenPictureRect(display, showControls, StretchForMaximized());
    constexpr DWORD kFrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    // Saved on the way in and not again while full screen is on; otherwise a second call would
    // overwrite the old place with the full-screen one.
    if (!IsFullScreen()) {
        // Where the window goes back to when it leaves the full screen.
        m_savedStyle = GetStyle() & kFrameStyles;
        ::GetWindowRect(m_hWnd, &m_savedRect);
    }
    // Removing the caption and border takes effect with SWP_FRAMECHANGED in the SetWindowPos call
    // below.
    ModifyStyle(kFrameStyles, 0);
    // Expresses the picture's place as distances from the display's edges, in the order left, top,
    // bottom, right. A picture from 600, 252 to 1320, 828 on 1920 x 1080 gives 600, 252, 252, 600.
    // It must precede SetWindowPos, whose size message places the picture from these margins.
    m_margins = PictureMargins{picture.left - display.left, picture.top - display.top, display.bottom - picture.bottom,
                               display.right - picture.right};
    ::SetWindowPos(m_hWnd, HWND_TOP, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_FRAMECHANGED);
    PlacePreviewMonitor();
    SetTransportLayoutFlag(showControls);
    if (CNewTrakoWindowBase* transport = GetTransportPart(); transport && showControls)
        transport->Relayout();
    m_layoutInProgress = 0;
    return S_OK;
}

int CGraphics::SetFullScreen(bool on)
{
    if (!GetMainFrame() || !m_hWnd)
        return 0;
    // Asking for the present state counts as success and does not interrupt playback.
    if (on == IsFullScreen())
        return 1;
    const bool showControls = ShowControlsForMaximized();
    // A tutorial plays on in the other layout from where it was.
    const bool tutorial = IsTutorialPreviewFile();
    ProjektInfo* project = tutorial ? GetPlayingProject() : GetCurrentProject();
    // Taken before playback is stopped below, as the stop may move the play position.
    const int32_t tutorialPosition = tutorial && project ? GetPlayPosition(project) : 0;
    const bool played = IsPlaying(nullptr, 0);
    if (project && played)
        StopPlaybackAndLocate(project, true);
    // A monitor that is switched off in the layout changes its state but stays hidden.
    const int show = (GetVisibleLayoutWindows() & LAYOUT_WINDOW_VISIBLE_VIDEO) ? SW_SHOW : SW_HIDE;
    // Hidden during the change, so that the steps in between do not show on screen.
    ShowWindow(SW_HIDE);
    if (on) {
        // Runs before SetLayoutFlags, while IsFullScreen still answers false; that is when it
        // saves the style and place needed for the way back.
        ApplyWindowLayout(showControls);
        ShowWindow(show);
        SetLayoutFlags(true, showControls);
        PlacePreviewMonitor();
        // Follows the flags, because the choice of the video mode asks whether the monitor is full
        // screen.
        if (m_previewMonitor)
            m_previewMonitor->RefreshVideoMode();
    } else {
        SetLayoutFlags(false, showControls);
        if (m_previewMonitor)
            m_previewMonitor->RefreshVideoMode();
        float horizontal = 1.0f, vertical = 1.0f;
        GetScreenScaleFactors(&horizontal, &vertical);
        // Rounds to the nearest pixel: a margin of 10 at a factor of 1.25 is 12.5 and becomes 13.
        const auto scaled = [](int margin, float factor) { return int(std::lround(margin * factor)); };
        m_margins = PictureMargins{scaled(m_skinMargins.left, horizontal), scaled(m_skinMargins.top, vertical),
                                   scaled(m_skinMargins.bottom, vertical), scaled(m_skinMargins.right, horizontal)};
        // Replaces the scaled skin value, since the bottom margin has to hold the transport band.
        m_margins.bottom = GetTransportBandHeight();
        // The caption and border come back just in the free layout, where the monitor is a window
        // to be moved about.
        if (GetCurrentLayoutOptions() & LAYOUT_OPT_FREE)
            ModifyStyle(0, m_savedStyle);
        // Back to its place, docked over the project windows again.
        RECT place = m_savedRect;
        // The saved rectangle is in screen coordinates, but SetWindowPos takes a child's place
        // relative to its parent.
        if (HWND parent = ::GetParent(m_hWnd); parent && (GetStyle() & WS_CHILD))
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
        // The rectangle is empty if no place was ever saved; the window then stays where it is.
        if (!::IsRectEmpty(&place))
            ::SetWindowPos(m_hWnd, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top,
                           SWP_FRAMECHANGED | SWP_NOACTIVATE);
        PlacePreviewMonitor();
        SetTransportLayoutFlag(5);
        ShowWindow(show);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    if (tutorial) {
        // The project is set as the playing one again before its position is restored, and
        // playback starts last, so it runs on from the saved point.
        if (played && project) {
            SetPlayingProject(project);
            TransportLocate(project, tutorialPosition);
            TransportPlay(project);
        } else {
            DoPreviewAction(2, nullptr);
        }
    }
    return 1;
}

// Unlike SetFullScreen(true), this does not return early when full screen is already on, and it
// shows the window whatever the layout says. Playback is stopped and not resumed.
void CGraphics::ShowFullScreen()
{
    if (IsPlaying(nullptr, 0))
        StopPlaybackAndLocate(nullptr, true);
    ShowWindow(SW_HIDE);
    const bool showControls = ShowControlsForMaximized();
    ApplyWindowLayout(showControls);
    // Set after ApplyWindowLayout for the same reason as in SetFullScreen: the old place is saved
    // just while the flag is still off.
    SetLayoutFlags(true, showControls);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    PlacePreviewMonitor();
    ShowWindow(SW_SHOW);
    DrawAtPlayCursorUnlessPlaying();
}

// ---- messages ----------------------------------------------------------------------------

void CGraphics::OnMonitorSize()
{
    // Each size change ends a running playback, as the output is about to get another target size.
    if (ProjektInfo* project = GetCurrentProject(); project && IsPlaying(nullptr, 0))
        StopPlaybackAndLocate(project, true);
    RECT picture;
    GetPictureRect(&picture);
    if (!::IsRectEmpty(&picture))
        if (HDC dc = ::GetDC(m_hWnd)) {
            // Painted at once, not left to a later erase message, so the frame already fits when
            // the picture is placed.
            EraseBackground(dc);
            ::ReleaseDC(m_hWnd, dc);
        }
    UpdateCaption();
    PlacePreviewMonitor();
    if (ProjektInfo* project = GetProject())
        if (VideoOutputDevice* device = CreateVideoOutputDevicePtr(project)) {
            // The device must be released whether or not it has a video mode, so the test covers
            // just the drawing.
            if (device->videoMode)
                DrawVideoAtPlayCursor(project);
            ReleaseVideoOutputDevice(device);
        }
}

void CGraphics::OnLeftButtonDown(POINT point)
{
    m_leftButtonDown = 1;
    SetFocus();
    if (CMainFrame* frame = GetMainFrame())
        frame->HideFloatingTips();
    RECT picture;
    GetPictureRect(&picture);
    // A press on the frame starts a window drag, and the capture keeps the moves coming when the
    // pointer leaves the window. A press inside the picture is left to the tools, and a
    // full-screen window is not dragged.
    if (!IsInside(picture, point) && !IsFullScreen()) {
        m_windowDragActive = 1;
        m_dragStart = point;
        SetCapture();
    }
}

void CGraphics::OnLeftButtonUp(UINT, POINT)
{
    // This handler runs for a real button release and also for the tracker's messages, which set
    // m_trackerFinished beforehand. The flag separates a finished rectangle from a plain click.
    const bool trackerFinished = m_trackerFinished != 0;
    m_leftButtonDown = 0;
    if (trackerFinished) {
        ::ReleaseCapture();
        RECT bounds;
        if (m_previewMonitor && m_previewMonitor->GetTrackerBounds(&bounds)) {
            ::MapWindowPoints(m_previewMonitor->GetSafeHwnd(), m_hWnd, reinterpret_cast<POINT*>(&bounds), 2);
            // The selection holds left, top, width and height, measured from the picture's corner.
            // Bounds from 110, 70 to 210, 130 with margins of 10 and 20 become 100, 50, 100, 60.
            // Code that needs a RECT adds the sizes back.
            m_selection = RECT{bounds.left - m_margins.left, bounds.top - m_margins.top, bounds.right - bounds.left,
                               bounds.bottom - bounds.top};
        }
        ProjektInfo* project = GetCurrentProject();
        if (project && (project->pi_Flags2 & PI_FLAG2_MOVIE_OVERVIEW)) {
            NavigateOverview(project, RECT{m_selection.left, m_selection.top, m_selection.left + m_selection.right,
                                           m_selection.top + m_selection.bottom});
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
            // In the overview the rectangle has been used for navigating; clearing the flag keeps
            // the rectangle tool below from applying it a second time.
            m_trackerFinished = 0;
        }
    }
    if (m_windowDragActive) {
        ::ReleaseCapture();
        m_windowDragActive = 0;
    }
    const int mode = GetMonitorToolMode();
    if ((mode == MONITOR_TOOL_FREE_RECT || mode == MONITOR_TOOL_ASPECT_RECT) && m_trackerFinished) {
        ProjektInfo* project = GetCurrentProject();
        if (PlayListEntry* object = FirstObjectOfFirstTrack(project)) {
            // This rectangle is in client coordinates. The offset on the next line moves it to the
            // picture's corner, where the selection is measured from, so that the two can be
            // compared.
            RECT picture = GetFittedPictureRect(project);
            ::OffsetRect(&picture, -m_margins.left, -m_margins.top);
            const RECT selection{m_selection.left, m_selection.top, m_selection.left + m_selection.right,
                                 m_selection.top + m_selection.bottom};
            ApplyMonitorRectangle(object, project, picture, selection, mode);
        }
        SetEffectPagesActive(true);
        SetTrackerAspectRatio(-1.0);
        // Comes after the rectangle has been applied, so the undo step holds the changed project.
        if (project)
            CreateUndoProjekt(project);
    }
    m_trackerFinished = 0;
    // The high bit tells that the key is down now. Holding Ctrl keeps the tool for another
    // rectangle; otherwise it is put away after one use.
    if (!(::GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
        SetMonitorToolMode(MONITOR_TOOL_NONE);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    }
    ProjektInfo* playing = GetPlayingProject();
    // The variable still holds the tool from before the reset, so a release without a tool does
    // not redraw the picture.
    if (playing && mode > 0 && !IsPlaying(nullptr, 0) &&
        (!GetTvRecorderServices().IsRecorderMode() || GetTvRecorderServices().IsRecordingTimeShift()))
        DrawVideoAtPlayCursor(playing);
}

void CGraphics::OnMonitorMouseMove(UINT, POINT point)
{
    if (!GetMainFrame())
        return;
    SetStatusText("");
    // During a press the OnCapturedMouseMove handler goes first and ends the processing if it
    // takes the move.
    if (m_leftButtonDown && OnCapturedMouseMove(point.x, point.y))
        return;
    if (HCURSOR tool = MonitorToolCursor(GetMonitorToolMode()))
        ::SetCursor(tool);
    if (m_windowDragActive) {
        // The point is relative to the window, which moves along. With a drag start at x 20 and
        // the pointer at 25 the window shifts by 5, and the pointer is at 20 again. Outside the
        // free layout the move is swallowed and the window stays.
        if (GetCurrentLayoutOptions() & LAYOUT_OPT_FREE) {
            RECT window;
            ::GetWindowRect(m_hWnd, &window);
            ::SetWindowPos(m_hWnd, nullptr, window.left + point.x - m_dragStart.x, window.top + point.y - m_dragStart.y,
                           0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return;
    }
    OnFreeMouseMove(point.x, point.y);
}

void CGraphics::OnDoubleClick(POINT point)
{
    if (GetProject())
        SetMonitorToolMode(MONITOR_TOOL_NONE);
    RECT picture;
    GetPictureRect(&picture);
    // A double click on the frame around the picture does not change the layout.
    if (IsInside(picture, point))
        SetFullScreen(!IsFullScreen());
    DrawAtPlayCursorUnlessPlaying();
}

void CGraphics::OnRightButtonDown(POINT point)
{
    SetFocus();
    // The point arrives in client coordinates, while the menu is placed on the screen.
    ClientToScreen(&point);
    // Its commands belong to the main frame.
    ShowViewContextMenu(IDR_POPUP_VIDEODLG, point.x + 10, point.y + 10, nullptr);
}

bool CGraphics::OnToolTipNeedText(NMTTDISPINFO* info)
{
    // The id field holds a window handle just when this flag is set; anything else is left to the
    // base class.
    if (!(info->uFlags & TTF_IDISHWND))
        return false;
    const HWND tool = reinterpret_cast<HWND>(info->hdr.idFrom);
    const UINT id = UINT(::GetDlgCtrlID(tool));
    const MonitorTip tip = MonitorControlTip(id);
    if (!MonitorControlTipString(id))
        SetStatusText(tip.status.c_str());
    if (tip.tip.empty())
        return false;
    CMainFrame* frame = GetMainFrame();
    // The program's own tooltip window is tried first. If it does not become visible, the text
    // goes into the standard tooltip's answer instead.
    if (CZQPako_ToolTip* shown = frame ? frame->GetToolTip() : nullptr) {
        RECT rect;
        ::GetWindowRect(tool, &rect);
        shown->ShowToolText(tip.tip.c_str(), 0, rect);
        if (shown->GetState() & TTF_VISIBLE)
            return true;
    }
    AnswerToolTipText(info, tip.tip);
    return true;
}

LRESULT CGraphics::OnFaderMessage(UINT message, WPARAM id, LPARAM value)
{
    const bool position = id == IDC_POSITION_FADER || id == IDC_TRANSPORT_FADER;
    ProjektInfo* project = GetCurrentProject();
    // The fader value is a share of the project: 250 out of 1000 is a quarter of the way. The flag
    // tells a move during the drag from the final one at release.
    auto locate = [&](bool final) { LocateFromSlider(project, int32_t(value), 0, kFaderRange, final, 0, 0); };
    switch (message) {
    case kFaderDragStart:
        if (position || id == IDC_MONITOR_FADER) {
            // Remembered for the release, because playback is stopped during the drag and the
            // state could not be asked for later.
            m_playedAtFaderDrag = IsPlaying(nullptr, 0);
            if (m_playedAtFaderDrag && project)
                StopPlaybackAndLocate(project, false);
        }
        return 0;
    case kFaderValue:
    case kFaderValueVertical:
        // The monitor fader takes part in the start and the release of a drag, but its moves in
        // between do not change the position.
        if (position)
            locate(false);
        return 0;
    default: // released
        if (position || id == IDC_MONITOR_FADER) {
            locate(true);
            // Playback was stopped when the drag began, so toggling it here starts it again, now
            // from the new position.
            if (m_playedAtFaderDrag && project)
                TogglePlayback(project, 0);
            m_playedAtFaderDrag = false;
        }
        return 0;
    }
}

bool CGraphics::OnMonitorCommand(UINT command, LPARAM lParam)
{
    // The command is sent and not posted, so the main frame has finished with it when this
    // returns.
    auto send = [lParam](UINT frameCommand) {
        if (HWND frame = GetMainFrameHwnd())
            ::SendMessage(frame, WM_COMMAND, frameCommand, lParam);
    };
    switch (command) {
    case 1064:
    case 1065:
    case 1066:
    case 1067:
    case 1068:
    case 1072:
    // These commands are marked as handled and do nothing, which keeps them from the base class.
    case 1073: return true;
    case 1091: send(33114); return true; // new movie
    case 1092: send(33394); return true; // full-screen playback
    case 1093: send(33048); return true; // record
    case 1094:
        GetDiscServices().OpenProjectIntoDisc();
        GetViewServices().RefreshArrangerDisplayMode();
        return true;
    case 1095: send(33049); return true;
    case 1096: send(33370); return true; // video cleaning
    case 1097: send(33472); return true; // audio optimisation
    case 1099: GetTvRecorderServices().SwitchToRecorderMode(); return true;
    case 34174: // load project
    case 33478: // new disc project
        // Leaves a full screen that covers the main window's display.
        if (IsFullScreen() && OnTheSameDisplay(m_hWnd, GetMainFrameHwnd()))
            SetFullScreen(false);
        // The id is passed on unchanged, as the main frame knows it under the same number. Full
        // screen has been left by now, so the main window is not hidden behind the monitor.
        send(command);
        return true;
    default: return false;
    }
}

BOOL CGraphics::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN) {
        // The picture child gets the key first, then the editing keys, and the dialog's own
        // handling last. The first to take it ends the chain.
        if (m_previewMonitor && m_previewMonitor->HandleKey(UINT(message->wParam)))
            return TRUE;
        if (PreTranslateEditKeys(this, message, GetProject(), false))
            return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(message);
}

// Does not call the base class, so cancelling takes the monitor out of full screen but never
// closes the dialog.
void CGraphics::OnCancel()
{
    if (IsFullScreen())
        SetFullScreen(false);
}

LRESULT CGraphics::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful for mouse messages alone. The macros keep the sign, which a captured drag needs
    // when the pointer is left of or above the window.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_CLOSE: OnCloseMonitor(); return 0;
    case WM_ERASEBKGND: return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_SIZE: {
        // The base class handles the new size first, and the picture and frame are then fitted to
        // it.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        OnMonitorSize();
        return result;
    }
    case WM_MOVE:
        // Windows sends no move message to a child when its parent moves, yet the picture's place
        // on the screen has changed, so the message is passed on by hand.
        if (m_previewMonitor && m_previewMonitor->GetSafeHwnd())
            m_previewMonitor->SendMessage(WM_MOVE, wParam, lParam);
        break;
    case WM_SHOWWINDOW: {
        if (wParam && GetMainFrame() && GetMainFrameServices().GetMainScreenMode() == 2)
            return 0;
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        // Docked, the monitor lies over the project windows' area: it takes the mouse there.
        if (wParam && (GetStyle() & WS_CHILD))
            ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return result;
    }
    case WM_ACTIVATE: {
        // In recorder mode activation is swallowed here, so neither the base class nor the tool
        // windows react to it.
        if (GetTvRecorderServices().IsRecorderMode())
            return 0;
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        if (LOWORD(wParam) != WA_INACTIVE)
            RaiseToolWindows();
        return result;
    }
    case WM_LBUTTONDOWN: OnLeftButtonDown(point); break;
    case WM_LBUTTONUP: OnLeftButtonUp(UINT(wParam), point); break;
    case WM_MOUSEMOVE: OnMonitorMouseMove(UINT(wParam), point); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(point); break;
    case WM_RBUTTONDOWN: OnRightButtonDown(point); return 0;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT &&
            OnToolTipNeedText(reinterpret_cast<NMTTDISPINFO*>(lParam)))
            return TRUE;
        break;
    case WM_KEYDOWN:
    // Goes straight to the default procedure, past the dialog class. Keys with a function here
    // were already taken in PreTranslateMessage.
    case WM_KEYUP: return ::DefWindowProc(m_hWnd, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Follows the margins, so the limit changes with the layout: side margins of 10 and 10
        // give a smallest width of 108.
        info->ptMinTrackSize.x = m_margins.left + m_margins.right + 88;
        info->ptMinTrackSize.y = m_margins.top + m_margins.bottom + 68;
        break;
    }
    case WM_TRACKER_FINISHED:
        // Has to be set before the call, as OnLeftButtonUp reads it to accept the rectangle and
        // clears it at the end.
        m_trackerFinished = 1;
        OnLeftButtonUp(0, POINT{0, 0});
        return 0;
    case WM_TRACKER_RELEASED: {
        // Read before OnLeftButtonUp runs, which may put the pick tool away. Without a picture
        // child the point is 0, 0.
        const POINT pick = m_previewMonitor ? m_previewMonitor->GetLastPickPoint() : POINT{0, 0};
        // The commercial search may be sampling the black value.
        if (m_previewMonitor)
            static_cast<void>(
                GetTvRecorderServices().SampleBlackValue(m_previewMonitor->GetSafeHwnd(), pick.x, pick.y));
        m_trackerFinished = 1;
        OnLeftButtonUp(0, pick);
        return 0;
    }
    case kFaderDragStart:
    case kFaderValue:
    case kFaderValueVertical:
    case kFaderRelease:
    case kFaderReleaseVertical: return OnFaderMessage(message, wParam, lParam);
    case kHideFloatingTips:
        if (CMainFrame* frame = GetMainFrame())
            frame->HideFloatingTips();
        return 0;
    case WM_COMMAND:
        // Commands not known here go on to the base class, which is why the result is tested
        // before returning.
        if (OnMonitorCommand(LOWORD(wParam), lParam))
            return 0;
        break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}
