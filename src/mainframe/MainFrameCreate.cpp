// The main frame's start-up sequence: brushes, colour depth, the skin's
// pictures, the hidden rich edit, the bars and the timers.
#include "mainframe/MainFrame.h"
#include "views/SkinPieces.h"

#include "mainframe/ProgramBrushes.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "gui/core/SkinIni.h"
#include "gui/dialogs/SkinFiles.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameMenus.h"
#include "pictures/DIB.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Edit.h"
#include "platform/user/Window.h"
#include "export/UiConnectors.h"
#include "shell/ChildCaptionButtons.h"
#include "shell/ProcessMonitor.h"
#include "shell/SaveSampleBase.h"
#include "transport/controls/SkinValues.h"

#include <algorithm>
#include <ctime>

// Builds the main frame's surface while its window is being created. OnCreate drives the sequence:
// program brushes and colour depth first, then the pictures through LoadStartUpPictures, the
// hidden rich edit, the bars, the tips, the timers and the darkening. Bitmap files go through
// LoadFrameBitmap, and the skin loaders cut the loaded faces into the frame, arranger and
// storyboard pieces that the members hold. A required step that fails returns false up the chain
// and makes OnCreate return -1, which ends the window's creation. The functions at the end derive
// the smallest height of an MDI child from those pieces.
extern int g_screenColorDepth;

namespace {

// The skin file of the default surface, read through the installation files.
constexpr DWORD kSurfaceIni = 1;
constexpr UINT kRichEditId = 1;
constexpr int kBaseDpi = 96;
// Progress texts go to the trace only (level 1).
constexpr DWORD kTraceStep = 0x21;
constexpr const char* kSource = "MAINFRM";
// [Factors] Flags3: the frame darkens while a modal dialog runs over it.
constexpr int32_t kDarkeningOnFlag = 0x800;
constexpr UINT kToolTipClassStyle = 6147;

} // namespace

// Resolves the path against the program's folder, then against the active skin, and loads the
// picture into target. The result is also kept in m_lastBitmapLoad, so each call overwrites the
// previous outcome.
bool CMainFrame::LoadFrameBitmap(const char* path, CZQ_DIB& target)
{
    char file[MAX_PATH];
    // A length equal to the buffer size or above counts as a path that did not fit: with MAX_PATH
    // at 260, 259 passes and 260 fails without a load being tried.
    const int length = GetProgramFilePath(file, path, static_cast<int>(sizeof file));
    // The active skin's copy of the picture first.
    m_lastBitmapLoad = length < static_cast<int>(sizeof file) && target.LoadFile(GetSkinFilePath(file).c_str()) > 0;
    return m_lastBitmapLoad;
}

bool CMainFrame::LoadMainFrameSkin(const CZQ_DIB (&faces)[kFaceCount], const CREATESTRUCT& cs)
{
    // Either style bit is enough here; WS_CAPTION is both of them together.
    const bool withCaption = (cs.style & (WS_BORDER | WS_DLGFRAME)) != 0;
    const bool good = LoadMainFramePieces(*m_framePieces, faces, withCaption);
    // The caption font matters only when a title piece was cut. Its failure does not change the
    // result, so a missing font never stops the start-up.
    if (withCaption && !m_framePieces->title.IsEmpty())
        LoadCaptionFont();
    return good;
}

void CMainFrame::LoadCaptionFont()
{
    char font[MAX_PATH];
    if (GetProgramFilePath(font, "Bitmaps\\zqgui.4.0\\Fonts\\helvetica_neue", static_cast<int>(sizeof font)) <
            static_cast<int>(sizeof font) &&
        m_captionFont.LoadFont(font)) {
        m_captionFont.SetDrawFlags(ZQTFM_SCANBACKGROUND);
        return;
    }
    TracePrintf("Error: Init CaptionFontMapper failed. Program Title will be drawn normally...\n");
}

bool CMainFrame::LoadArrangerSkin(const CZQ_DIB (&faces)[kFaceCount])
{
    float horizontal = 1, vertical = 1;
    GetScreenScaleFactors(&horizontal, &vertical);
    // The last argument is true as soon as one axis is scaled: factors of 1.0 and 1.25 give true,
    // 1.0 and 1.0 give false.
    return LoadArrangerPieces(*m_arrangerPieces, faces, horizontal != 1.0f || vertical != 1.0f);
}

bool CMainFrame::LoadStoryboardSkin(const CZQ_DIB& picture)
{
    float horizontal = 1, vertical = 1;
    GetScreenScaleFactors(&horizontal, &vertical);
    return LoadStoryboardPieces(*m_storyboardPieces, picture, horizontal != 1.0f || vertical != 1.0f);
}

// The three piece sets are replaced by fresh ones instead of being reset to null, because the skin
// loaders dereference these pointers without a check.
void CMainFrame::ReleaseSkinPieces()
{
    m_framePieces = std::make_unique<MainFramePieces>();
    m_arrangerPieces = std::make_unique<ArrangerPieces>();
    m_storyboardPieces = std::make_unique<StoryboardPieces>();
    m_storyboardSkin.Free();
    m_viewScrollBar.Free();
}

bool CMainFrame::LoadVideoRecorderBitmap()
{
    if (!LoadFrameBitmap("bitmaps\\VideoRecorder.bmp", m_videoRecorder))
        return false;
    // VCR_SIZE is used as a pair, not as a rectangle: its left is the target width and its top the
    // target height.
    RECT border{}, size{};
    if (!GetSkinRectWithOffset("LAYOUT:VCR", "VCR_BORDER", &border) ||
        !GetSkinRectWithOffset("LAYOUT:VCR", "VCR_SIZE", &size))
        return false;
    // The four border widths stay as drawn; the middle stretches.
    const RECT borders{border.left, border.top, border.right, border.bottom};
    // The stretch reads m_videoRecorder as its source, so the result is built in a separate
    // picture and moved over only once it is complete.
    CZQ_DIB stretched;
    if (!stretched.CopyFromEx(m_videoRecorder, nullptr, &borders, size.left, size.top, ZQDIB_IMG_STRETCH, nullptr, 1))
        return false;
    stretched.MoveTo(m_videoRecorder);
    return true;
}

bool CMainFrame::LoadStartUpPictures(const CREATESTRUCT& cs)
{
    ProcessMonitorStep("Loading bitmaps...", kSource, __LINE__, kTraceStep);
    if (!LoadFrameBitmap("bitmaps\\background.bmp", m_background) || !LoadVideoRecorderBitmap())
        return false;
    // The four faces are needed only while pieces are cut from them. The frame and the arranger
    // share this one set, which goes when the method returns.
    CZQ_DIB frameFaces[kFaceCount];
    const char* const faces[] = {"bitmaps\\MainFrameBkg.bmp", "bitmaps\\MainFrameBkgU.bmp",
                                 "bitmaps\\MainFrameBkgS.bmp", "bitmaps\\MainFrameBkgH.bmp"};
    for (int i = 0; i < 4; ++i)
        if (!LoadFrameBitmap(faces[i], frameFaces[i]))
            return false;
    if (!LoadMainFrameSkin(frameFaces, cs) || !LoadArrangerSkin(frameFaces))
        return false;
    CZQ_DIB storyboard;
    if (!LoadFrameBitmap("bitmaps\\StoryboardBkg.bmp", storyboard) || !LoadStoryboardSkin(storyboard))
        return false;
    // The scroll bar is made from both piece sets, so this has to come after the arranger and the
    // storyboard skins are loaded.
    m_viewScrollBar.Make(*m_arrangerPieces, *m_storyboardPieces);
    const char* const flags[] = {"bitmaps\\FL_SELECTED_VFX_UP.bmp", "bitmaps\\FL_UNSELECTED_VFX_UP.bmp",
                                 "bitmaps\\FL_SELECTED_VFX_DOWN.bmp", "bitmaps\\FL_UNSELECTED_VFX_DOWN.bmp"};
    for (int i = 0; i < 4; ++i)
        if (!LoadFrameBitmap(flags[i], m_effectFlags[i]))
            return false;
    if (!LoadFrameBitmap("bitmaps\\DragObject.bmp", m_drag))
        return false;
    // Passes pointers into m_drag, which as a member outlives this method; a local picture would
    // not.
    KeepDragObjectPicture(&m_drag.GetHeader()->bmiHeader, m_drag.GetBits());
    ProcessMonitorStep("Loading bitmap markers...", kSource, __LINE__, kTraceStep);
    ProcessMonitorStep(nullptr, kSource, __LINE__, kTraceStep);
    if (!LoadTransitionBitmaps())
        return false;
    // Without the velocity map the colours are computed.
    CDIB velocity;
    // This is the one picture here whose absence is tolerated: velocity then stays empty and the
    // table builder gets a null pointer.
    if (LoadFrameBitmap("Bitmaps\\velo_vip_map.bmp", m_velocityMap))
        velocity.CreateFromPackedDib(&m_velocityMap.GetHeader()->bmiHeader, m_velocityMap.GetBits());
    BuildVelocityColorTable(velocity.GetHeader() ? &velocity : nullptr, m_velocityColors);
    ProcessMonitorStep("Loading StoryBoardGUI", kSource, __LINE__, kTraceStep);
    return LoadStoryBoardGUI();
}

// The control tips depend on the user option, the general tool tip does not. Whichever fails to be
// created is reset, so a non-null pointer means a created window, and start-up goes on without it.
void CMainFrame::CreateToolTips()
{
    if (SaveSampleBase.Flags2 & kTooltipsOnFlag) {
        m_controlTips = std::make_unique<CZQ_DialogToolTips>();
        if (!m_controlTips->Create(this))
            m_controlTips.reset();
    }
    m_toolTip = std::make_unique<CZQPako_ToolTip>();
    if (!m_toolTip->Create(this, kToolTipClassStyle, "TT_DEFAULT_STYLE"))
        m_toolTip.reset();
}

bool CMainFrame::IsDarkeningOptionSet() { return (SaveSampleBase.Flags3 & kDarkeningOnFlag) != 0; }

void CMainFrame::SetUpDarkening()
{
    if (IsDarkeningOptionSet())
        CreateDarkenWindow(this);
    // Fades that prove too slow after the third darkening switch at once.
    ResetAnimationCheck(3);
    // The parameters are set even when the option is off and no darkening window was created.
    const COLORREF colour = RGB(20, 20, 20);
    SetDarkenParams(200, 700, 200, 0, 120, &colour);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    SetTimer(kFrameTimer, 20);
    // The base class must succeed before any child window is created; -1 tells Windows to give up
    // the frame.
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    CreateProgramBrushes();
    HDC dc = ::GetDC(m_hWnd);
    g_screenColorDepth = ::GetDeviceCaps(dc, BITSPIXEL);
    // The hidden rich edit grows on screens of more than 96 pixels per inch, each axis alone.
    const int dpiX = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : kBaseDpi;
    const int dpiY = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : kBaseDpi;
    ::ReleaseDC(m_hWnd, dc);
    if (!LoadStartUpPictures(*cs))
        return -1;
    // The axes are decided separately: 120 dpi across and 96 down gives 327 by 183. Without a
    // device context both count as 96, giving 255 by 183.
    const RECT richEdit{0, 0, dpiX <= kBaseDpi ? 255 : 327, dpiY <= kBaseDpi ? 183 : 219};
    if (!m_richEdit.Create(WS_CHILD | WS_BORDER | ES_MULTILINE, richEdit, this, kRichEditId)) {
        TracePrintf("Failed to create richedit control\n");
        return -1;
    }
    if (!CreateTopBars() || !CreateInfoBar())
        return -1;
    const time_t now = std::time(nullptr);
    TracePrintf("Time in seconds since UTC 1/1/70:\t%ld\n", static_cast<long>(now));
    // The format has no line break of its own because the text from ctime already ends with one.
    TracePrintf("UNIX time and date:\t\t\t%s", std::ctime(&now));
    ProcessMonitorStep("Initializing help wizard", kSource, __LINE__, kTraceStep);
    CreateHelpWizard();
    CreateToolTips();
    ProcessMonitorStep("Initializing Keb", kSource, __LINE__, kTraceStep);
    m_commands.GetPartners() = LoadPartnerAccounts();
    m_commands.RebuildOnlineEntries();
    // These timers start after the last step that can return -1. The periods are in milliseconds,
    // so the news timer fires every five minutes.
    SetTimer(kScheduleTimer, 300);
    SetTimer(kPreviewTimer, 10);
    SetTimer(kNewsTimer, 300000);
    char corner[1024];
    int values[4];
    // The corner is optional: m_roundCorner changes only when text was read and parsed as four
    // numbers, of which the first two are used. Values 8, 6, 0, 0 give {8, 6}.
    if (ReadInstallationStringBuf(corner, sizeof corner, kSurfaceIni, "MAINFRAME", "ROUND_CORNER", "") > 0 &&
        ParseIntQuad(corner, values)) {
        m_roundCorner = {values[0], values[1]};
    }
    SetUpDarkening();
    SetUpSkinnedFrame();
    // Exports on other threads show their progress through this window.
    SetUiConnectorMainWindow(m_hWnd);
    // The process's working set is the system's to manage here: the wish is only noted.
    LogPrintf(2, "working set minimum %ld bytes", static_cast<long>(SaveSampleBase.ProcessWorkingSize));
    return 0;
}

// Falls back to 2 while there is no main frame, so callers need no check of their own.
int GetArrangerFrameHeight()
{
    const CMainFrame* frame = GetMainFrame();
    return frame ? GetArrangerFrameHeight(frame->GetArrangerPieces()) : 2;
}

// The larger of the two heights wins, so a child has room for both the arranger's frame and the
// slide picture: 30 and 90 give 90.
int GetMDIChildMinimumHeight() { return std::max(GetArrangerFrameHeight(), GetSlidePictureHeight()); }

// A null rectangle is refused whatever the flags. The height is checked only when flag bit 0 is
// set; otherwise any rectangle passes.
bool AcceptsMDIChildRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return false;
    // Five pixels of tolerance are granted: with a minimum of 100, a height of 95 is accepted and
    // 94 refused.
    return !(flags & 1) || rect->bottom - rect->top + 5 >= GetMDIChildMinimumHeight();
}
