/*
 * Gives the rest of the program its ways to the video monitor, as free functions and as slots of
 * the MonitorServices table that InstallMonitorServices fills and RemoveMonitorServices clears.
 * The functions fetch the monitor anew on each call and do little or nothing when there is none. A
 * format change runs from ApplyProjectVideoFormat, which settles the precision, through
 * SetProjectVideoFormat, which writes the project, to FitVideoMonitorToProject, which computes a
 * size and has ResizeVideoMonitorTo bring it about. The one state kept here is the project being
 * previewed, held as a plain pointer and checked whenever it is read.
 */
#include "monitor/VideoMonitorServices.h"

#include "audio/Playback.h"
#include "core/StringTable.h"
#include "listeners/MonitorServices.h"
#include "listeners/PictureServices.h"
#include "listeners/ProgramNotify.h"
#include "mainframe/Layout.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MediaPreview.h"
#include "model/Projekt.h"
#include "monitor/DShowVideoMode.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/MonitorFilePreview.h"
#include "monitor/VideoModeHelperWindow.h"
#include "monitor/MonitorSizes.h"
#include "monitor/PictureTools.h"
#include "monitor/VideoModeOwner.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorSizing.h"
#include "monitor/VfwVideoMode.h"
#include "projectfiles/LoadedProjects.h"
#include "transport/PreviewStates.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"

#include "platform/user/Styles.h"

#include <algorithm>
#include <cmath>

namespace {

// Not owned, and it may outlive its project. Read it through GetVideoMonitorProject, which checks
// that the project still exists.
ProjektInfo* g_monitorProject = nullptr;

// Precision values: full resolution, and the partial ones.
constexpr int32_t kPrecisionMask = 0xF, kFullPrecision = 1, kHalfPrecision = 2;
// Added to the precision for a project made to preview a file.
constexpr int kPreviewOfFile = 0x1000;
// The limit itself counts as high definition: 720 lines do, 719 do not.
constexpr int32_t kHighDefinitionLines = 720;
// Layout apply flags of a resize: force, update the windows, calculate all.
constexpr DWORD kResizeApplyFlags = 0x811;

// Null counts as no movie, so callers can pass a project they have not checked.
bool IsMovie(const ProjektInfo* project) { return project && project->pi_Kind == PROJEKT_KIND_VIP; }

// Takes a reference, so the caller has to make sure first that there is a monitor.
SIZE PictureSize(const CGraphics& monitor)
{
    RECT picture;
    monitor.GetPictureRect(&picture);
    return SIZE{picture.right - picture.left, picture.bottom - picture.top};
}

} // namespace

CGraphics* GetVideoMonitorPtr() { return GetVideoMonitor(); }

bool IsVideoMonitorLayoutFlagSet() { return GetVideoMonitor() && GetVideoMonitor()->IsFullScreen(); }

int OpenVideoMonitorWindow(bool show) { return CGraphics::OpenGraphics(show); }

// Deletes the object as well as its window, unless the layout window is owned. A monitor that is
// no CLayoutWnd at all counts as not owned and is deleted here.
void DestroyVideoMonitor()
{
    CGraphics* monitor = GetVideoMonitor();
    if (!monitor)
        return;
    // An on-demand layout window goes with its window; any other is ours to delete.
    auto* layout = dynamic_cast<CLayoutWnd*>(monitor);
    // Read before DestroyWindow, because an owned object goes with its window and could not be
    // asked afterwards.
    const bool owned = layout && layout->IsOwned();
    if (monitor->GetSafeHwnd())
        monitor->DestroyWindow();
    if (!owned)
        delete monitor;
}

void RefreshVideoMonitorPicture()
{
    if (CGraphics* monitor = GetVideoMonitor())
        monitor->RefreshPicture();
}

// Not the same as GetVideoMonitorProject: that one is the project set for a preview, this one is
// whatever is playing.
ProjektInfo* GetActiveProjectChecked() { return GetPlayingProject(); }

int EnableVideoMonitorToolTips(bool on)
{
    CGraphics* monitor = GetVideoMonitor();
    if (!monitor || !monitor->GetSafeHwnd())
        return 0;
    monitor->EnableToolTips(on);
    return 1;
}

// The manager's call toggles the pane, so it is made only when the recorded state differs from the
// wanted one. Asking twice for the same state therefore changes nothing the second time.
void ShowVideoMonitorPane(bool show)
{
    CGraphics* monitor = GetVideoMonitor();
    CLayoutWndManager* manager = GetLayoutManager();
    if (!monitor || !manager || !monitor->GetSafeHwnd())
        return;
    // The layout's own record, not the window's visibility: before the main
    // window first shows, every pane reads as hidden.
    if (((manager->GetVisibleWindows() & LAYOUT_WINDOW_VISIBLE_VIDEO) != 0) != show)
        manager->ToggleLayoutWindows(LAYOUT_WINDOW_VISIBLE_VIDEO);
}

void ActivateMonitorDeviceRegion()
{
    CGraphics* monitor = GetVideoMonitor();
    if (CGraphicsPreviewMonitor* picture = monitor ? monitor->GetPreviewMonitor() : nullptr)
        picture->ActivateDeviceRegion(true);
}

RECT GetVideoMonitorWindowRect()
{
    RECT r{0, 0, 0, 0};
    if (CGraphics* monitor = GetVideoMonitor(); monitor && monitor->GetSafeHwnd())
        monitor->GetWindowRect(&r);
    return r;
}

int SetVideoMonitorWindowRect(const RECT& rect)
{
    CGraphics* monitor = GetVideoMonitor();
    if (!monitor || !monitor->GetSafeHwnd())
        return 0;
    // SetWindowPos wants a size, not the right and bottom edges. Without SWP_NOACTIVATE the call
    // also activates the window, and SWP_FRAMECHANGED has its frame calculated again.
    return ::SetWindowPos(monitor->GetSafeHwnd(), HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

// Reads the rectangle stored in the active layout, which can differ from where the window is now;
// GetVideoMonitorWindowRect tells the latter.
bool GetVideoMonitorPaneRect(RECT* out)
{
    auto* window = dynamic_cast<CLayoutWnd*>(GetVideoMonitor());
    CLayoutWndManager* manager = GetLayoutManager();
    CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    return window && layout && out && layout->GetWindowRect(window->GetLayoutWndID(), out, 0);
}

std::string LookupResourceName(int32_t modeId)
{
    // Having a row in the mode table is not enough: VIDEO_MODE_RENDERER is left out of this list
    // and so yields "unknown".
    constexpr int32_t kNamed[] = {VIDEO_MODE_VFW, VIDEO_MODE_HARDWARE, VIDEO_MODE_VMR9, VIDEO_MODE_OVERLAY};
    const VideoModeTypeEntry* row = FindVideoModeType(modeId);
    const char* text = row && std::find(std::begin(kNamed), std::end(kNamed), modeId) != std::end(kNamed)
                           ? FindStringTableText(row->displayNameId)
                           : nullptr;
    // A listed mode whose text is not in the string table ends here too; a std::string must not be
    // made from a null pointer.
    return text ? text : "unknown";
}

int32_t NudgePreviewPosition(const ProjektInfo* project, int32_t position)
{
    if (!project)
        return position;
    // The division drops the remainder: with pi_Periods 44100 it gives 44, so position 1000
    // becomes 1045. If pi_Size is 1045 or less, the position stays at 1000.
    const int32_t nudged = position + 1 + project->pi_Periods / 1000;
    return nudged >= project->pi_Size ? position : nudged;
}

int GetVideoMonitorWidth() { return GetVideoMonitor() ? PictureSize(*GetVideoMonitor()).cx : 0; }

int GetVideoMonitorHeight() { return GetVideoMonitor() ? PictureSize(*GetVideoMonitor()).cy : 0; }

RECT GetVideoMonitorPictureRect(int kind)
{
    CGraphics* monitor = GetVideoMonitor();
    RECT picture{0, 0, 0, 0};
    if (!monitor)
        return picture;
    monitor->GetPictureRect(&picture);
    // A picture at (10, 20, 330, 260) becomes (0, 0, 320, 240) with kind 1. Kind 2 needs the
    // window for the conversion; without one the client coordinates are returned unchanged.
    if (kind == 1)
        ::OffsetRect(&picture, -picture.left, -picture.top);
    else if (kind == 2 && monitor->GetSafeHwnd())
        ::MapWindowPoints(monitor->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&picture), 2);
    return picture;
}

uint64_t GetVideoMonitorPresentedFrames()
{
    CGraphics* monitor = GetVideoMonitor();
    CGraphicsPreviewMonitor* picture = monitor ? monitor->GetPreviewMonitor() : nullptr;
    IZqVideoMode** slot = picture ? picture->GetVideoModeSlot() : nullptr;
    // Only a CZqVfWVideoMode is asked for its count. The cast gives null for another mode and also
    // for an empty slot, so both end as 0.
    const auto* mode = dynamic_cast<const CZqVfWVideoMode*>(slot ? *slot : nullptr);
    return mode ? mode->PresentedFrames() : 0;
}

// Tries the monitor's own resize first. If that does not succeed, the size goes into the active
// layout, the layout is applied and the picture is measured, since the layout may not grant the
// size asked for.
bool ResizeVideoMonitorTo(int width, int height)
{
    CGraphics* monitor = GetVideoMonitor();
    if (!monitor)
        return false;
    if (monitor->ResizeToPicture(SIZE{width, height}))
        return true;
    CLayoutWndManager* manager = GetLayoutManager();
    CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    // The pane keeps its top left corner: at (100, 50), a request for 640 x 360 stores (100, 50,
    // 740, 410). This has to come before ShowLayoutWindows, which applies the layout.
    if (auto* window = dynamic_cast<CLayoutWnd*>(monitor); window && layout) {
        RECT pane;
        if (layout->GetWindowRect(window->GetLayoutWndID(), &pane, 0))
            layout->StoreWindowRect(window->GetLayoutWndID(),
                                    RECT{pane.left, pane.top, pane.left + width, pane.top + height}, 0);
    }
    ShowLayoutWindows(GetVisibleLayoutWindows(), GetCurrentLayoutOptions(), kResizeApplyFlags);
    const SIZE now = PictureSize(*monitor);
    return now.cx == width && now.cy == height;
}

void ResizeVideoMonitorToLayout()
{
    auto* window = dynamic_cast<CLayoutWnd*>(GetVideoMonitor());
    CLayoutWndManager* manager = GetLayoutManager();
    CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    // The layout keeps the monitor's picture rectangle.
    RECT pane;
    if (window && layout && layout->GetDefaultRect(window->GetLayoutWndID(), &pane, LAYOUT_RECT_RAW))
        ResizeVideoMonitorTo(pane.right - pane.left, pane.bottom - pane.top);
}

// The width comes from the height and the aspect, not from pi_Res[0]: 720 x 576 at an aspect of
// 4:3 gives 768 x 576. Without monitor or project the result is 0 x 0.
SIZE ComputeMonitorSizeForProject(ProjektInfo* project, bool fitToTable)
{
    CGraphics* monitor = GetVideoMonitor();
    if (!monitor || !project)
        return SIZE{0, 0};
    const SIZE current = PictureSize(*monitor);
    const int32_t height = project->pi_Res[1];
    // A project without a usable aspect is treated as 4:3; zero or a negative value would give an
    // empty or negative width.
    double aspect = GetProjektAspectRatio(project);
    if (aspect <= 0)
        aspect = 4.0 / 3.0;
    SIZE size{0, 0};
    // With fitToTable a row of the size table near the current picture is tried first, and the
    // divided project size serves when none is found. Without it the project's full size is taken.
    // The floor below applies to all three results.
    if (!fitToTable || !SelectMonitorSize(current, &size, aspect, MONITOR_SIZE_SMALLER | MONITOR_SIZE_LARGER))
        size = fitToTable ? DividedProjectSize(height, aspect, current.cy)
                          : SIZE{int32_t(std::lround(height * aspect)), height};
    return ApplyMonitorSizeFloor(size, aspect);
}

// Refuses null and any project that is not a movie, so callers need no check of their own. Flags 5
// means the size table and no questions; bit 2, which SetProjectVideoFormat passes along in its 7,
// is not looked at here.
bool FitVideoMonitorToProject(ProjektInfo* project, uint32_t flags)
{
    CGraphics* monitor = GetVideoMonitor();
    if (!monitor || !IsMovie(project))
        return false;
    const SIZE size = ComputeMonitorSizeForProject(project, flags & 1);
    // Without flag 4 the user is asked about a size beyond the screen and another aspect.
    if (flags & 4)
        ResizeVideoMonitorTo(size.cx, size.cy);
    else
        SetVideoMonitorSizeChecked(project, size.cx, size.cy);
    // In full screen the view is arranged again after the resize, so that it follows the new size.
    if (monitor->IsFullScreen())
        monitor->ShowFullScreen();
    // Sent whether or not the monitor reached the computed size; the return value does not tell
    // that either.
    NotifyProjectEvent(project, nullptr, ProjectEvent::VideoFormatChanged, 0);
    return true;
}

// Works on the low four bits and carries the rest over. 0x11 at 1080 lines becomes 0x12, and 0x14
// at 576 lines becomes 0x11. A value that already suits the height, such as 0x12 at 1080, comes
// back unchanged.
int32_t AdjustPreviewPrecision(int32_t precision, int32_t height)
{
    const int32_t value = precision & kPrecisionMask, rest = precision & ~kPrecisionMask;
    if (value == kFullPrecision && height >= kHighDefinitionLines)
        return rest | kHalfPrecision;
    if ((value == 2 || value == 4 || value == 8) && height < kHighDefinitionLines)
        return rest | kFullPrecision;
    return precision;
}

// Starts from the precision in the settings. With flag 2 the adjusted value then differs from the
// settings exactly when the rule applied, and SetProjectVideoFormat relies on that difference to
// decide about refreshing the readers.
void ApplyProjectVideoFormat(ProjektInfo* project, SIZE size, double aspect, double frameRate, uint32_t flags)
{
    int32_t precision = GetVideoGeometrySettings().realtimePrecision;
    if (flags & 2)
        precision = AdjustPreviewPrecision(precision, size.cy);
    SetProjectVideoFormat(project, size, aspect, frameRate, precision, flags);
}

// Size, aspect and frame rate are judged one by one: a value out of range is ignored and the
// project keeps its own. Passing 0 for the frame rate thus leaves it alone. Returns whether
// anything was changed.
bool SetProjectVideoFormat(ProjektInfo* project, SIZE size, double aspect, double frameRate, int32_t precision,
                           uint32_t flags)
{
    if (!IsMovie(project))
        return false;
    bool changed = false;
    // Both sides must be positive. The readers are refreshed only inside this branch, so a change
    // of aspect or frame rate alone does not touch them.
    if ((size.cx != project->pi_Res[0] || size.cy != project->pi_Res[1]) && size.cx > 0 && size.cy > 0) {
        project->pi_Res[0] = size.cx, project->pi_Res[1] = size.cy;
        // The movies' readers make their pictures anew at the new precision.
        if ((flags & 2) && precision != GetVideoGeometrySettings().realtimePrecision)
            ForEachVIPRefreshVideo(precision, 0, MEDIASUBTYPE_RGB24);
        changed = true;
    }
    if (aspect != project->pi_AspectRatio && aspect >= 0.1 && aspect <= 10.0) {
        project->pi_AspectRatio = aspect;
        changed = true;
    }
    if (frameRate != project->pi_FrameRate && frameRate >= 0.001 && frameRate <= 1000.0) {
        project->pi_FrameRate = frameRate;
        changed = true;
    }
    // Runs even when nothing changed, and after the fields are written, because the fit computes
    // its size from the project's new height and aspect.
    if (flags & 4)
        FitVideoMonitorToProject(project, 7);
    if (changed && (flags & 1))
        NotifyProjectEvent(project, nullptr, ProjectEvent::VideoFormatChanged, 0);
    return changed;
}

ProjektInfo* GetVideoMonitorProject() { return IsValidProjekt(g_monitorProject) ? g_monitorProject : nullptr; }

// Stores the pointer even when it is not valid; the result says which it was, and
// GetVideoMonitorProject then returns null for it.
bool SetVideoMonitorProject(ProjektInfo* project)
{
    g_monitorProject = project;
    return IsValidProjekt(project);
}

void ClearVideoMonitorProject() { g_monitorProject = nullptr; }

// An open project is reused as it is, so parent, value and module matter only when a new one is
// made. If that fails, the monitor keeps its previous project.
ProjektInfo* OpenVideoMonitorProjectForFile(const char* path, ProjektInfo* parent, double value, const GUID& module)
{
    ProjektInfo* project = FindProjektByPath(path);
    if (!project) {
        // The file's pictures come at the preview's precision.
        const int videoArg = GetVideoGeometrySettings().realtimePrecision | kPreviewOfFile;
        project = GetPictureServices().CreateWaveProjektForFile(path, parent, value, module, videoArg, nullptr);
    }
    if (project)
        SetVideoMonitorProject(project);
    return project;
}

// The main frame is told last, when the project, the shown picture and the pending file have
// already been cleared.
void ResetVideoMonitor()
{
    ClearVideoMonitorProject();
    if (CGraphics* monitor = GetVideoMonitor())
        monitor->SetFilePreviewShown(false);
    SetPendingPreviewFile(nullptr);
    PostToMainFrame(WM_PREVIEW_STATE_CHANGED, 0, 0);
}

// Several slots are lambdas that only adapt a signature or supply fixed arguments. Those without
// captures convert to plain function pointers, so they must not capture anything.
void InstallMonitorServices()
{
    InstallVideoModeServices();
    InstallSystemVideoModeServices();
    RegisterVideoMonitorLayoutWindow();
    MonitorServices& services = GetMonitorServices();
    services.ResetVideoMonitor = &ResetVideoMonitor;
    services.OpenVideoMonitorWindow = &OpenVideoMonitorWindow;
    services.OpenPreviewProject = [](const char* path, const GUID& module) {
        return OpenVideoMonitorProjectForFile(path, nullptr, -1.0, module);
    };
    services.SetVideoMonitorProject = &SetVideoMonitorProject;
    services.ClearVideoMonitorProject = &ClearVideoMonitorProject;
    // The plain file preview's picture: its project and times are the main frame's.
    services.GetMonitorPicturePreview = &GetPlainFilePicturePreview;
    services.ShowPreviewPictureInMonitor = &ShowPreviewPictureInMonitor;
    services.NudgePreviewPosition = &NudgePreviewPosition;
    services.GetVideoMonitorWidth = &GetVideoMonitorWidth;
    services.GetVideoMonitorHeight = &GetVideoMonitorHeight;
    services.StopFilePreviewOutput = &StopPlainFilePreviewOutput;
    // Counts as active while a timed file preview runs, and also while a file's picture merely
    // stands in the monitor.
    services.IsVideoMonitorPreviewActive = [] {
        return IsTimedFilePreviewRunning() || (GetVideoMonitor() && GetVideoMonitor()->IsFilePreviewShown());
    };
    // Unlike the function of the same name, this slot does not change the project's format. It
    // only fits the monitor to it, by the size table and without asking.
    services.ApplyProjectVideoFormat = [](ProjektInfo* project) {
        if (IsMovie(project))
            FitVideoMonitorToProject(project, 5);
    };
    services.FitVideoMonitor = [] { FitVideoMonitorToProject(GetCurrentProject(), 5); };
    services.FitVideoMonitorToProject = &FitVideoMonitorToProject;
    services.LookupFormatSize = [](UINT command, SIZE* size) { return LookupFormatSize(command, size); };
    // Leads to the checked version, which may ask the user questions, and not to the plain
    // ResizeVideoMonitorTo.
    services.ResizeVideoMonitorTo = &SetVideoMonitorSizeChecked;
    services.AskVideoMonitorSize = &AskVideoMonitorSize;
    services.ResizeVideoMonitorToLayout = &ResizeVideoMonitorToLayout;
    services.ShowVideoMonitorPane = &ShowVideoMonitorPane;
    services.IsVideoMonitorTopmost = [] { return GetVideoMonitor() && GetVideoMonitor()->IsTopmost(); };
    services.SetVideoMonitorTopmost = [](bool topmost) {
        if (CGraphics* monitor = GetVideoMonitor())
            monitor->SetTopmost(topmost);
    };
    services.RearrangeVideoMonitor = [] {
        if (CGraphics* monitor = GetVideoMonitor(); monitor && monitor->IsFullScreen())
            monitor->ShowFullScreen();
    };
    services.QueryActiveVideoMode = [] { (void)UpdateActiveVideoModeAspect(); };
    services.IsVideoMonitorWindow = [](void* window) {
        // The test for null comes first because a monitor without a window returns a null handle,
        // which would otherwise match a null window.
        return window && GetVideoMonitor() && window == GetVideoMonitor()->GetSafeHwnd();
    };
    services.GetMonitorProject = &GetVideoMonitorProject;
    services.HasVideoMonitor = [] { return GetVideoMonitor() != nullptr; };
    services.IsMonitorFullScreen = &IsVideoMonitorLayoutFlagSet;
    services.SetMonitorFullScreen = [](bool on) {
        if (CGraphics* monitor = GetVideoMonitor())
            monitor->SetFullScreen(on);
    };
    services.IsVideoMonitorLayoutFlagSet = &IsVideoMonitorLayoutFlagSet;
    services.IsVideoMonitorOpen = [] { return GetVideoMonitor() && GetVideoMonitor()->GetSafeHwnd() ? 1 : 0; };
    services.VideoMonitorDefaultAction = &RefreshVideoMonitorPicture;
    services.RefreshVideoMonitorPicture = &RefreshVideoMonitorPicture;
    services.IsObjectModified = &IsObjectModified;
    services.IsObjectToolChecked = [](PlayListEntry* object, int tool) { return IsObjectToolChecked(object, tool); };
    services.SetObjectTool = &SetObjectTool;
    // Frames for the monitor are computed at its picture's size.
    services.GetDisplayArea = [](VideoOutputDevice*, bool fullRect, RECT* area) {
        CGraphics* monitor = GetVideoMonitor();
        if (!monitor || !monitor->GetSafeHwnd() || !area)
            return false;
        if (fullRect)
            ::GetClientRect(monitor->GetSafeHwnd(), area);
        else
            monitor->GetPictureRect(area);
        // An empty area counts as failure, as there is no size to compute frames for.
        return !::IsRectEmpty(area);
    };
    // Gives the window of the picture inside the monitor, not the monitor's own, which
    // IsVideoMonitorWindow compares with.
    services.GetVideoMonitorWindow = [](ProjektInfo*) -> HWND {
        CGraphics* monitor = GetVideoMonitor();
        CWnd* picture = monitor ? monitor->GetPreviewMonitor() : nullptr;
        return picture ? picture->GetSafeHwnd() : nullptr;
    };
}

void RemoveMonitorServices()
{
    MonitorServices& services = GetMonitorServices();
    services.ResetVideoMonitor = nullptr;
    services.OpenVideoMonitorWindow = nullptr;
    services.OpenPreviewProject = nullptr;
    services.SetVideoMonitorProject = nullptr;
    services.ClearVideoMonitorProject = nullptr;
    services.GetMonitorPicturePreview = nullptr;
    services.ShowPreviewPictureInMonitor = nullptr;
    services.NudgePreviewPosition = nullptr;
    services.GetVideoMonitorWidth = nullptr;
    services.GetVideoMonitorHeight = nullptr;
    services.StopFilePreviewOutput = nullptr;
    services.IsVideoMonitorPreviewActive = nullptr;
    services.ApplyProjectVideoFormat = nullptr;
    services.FitVideoMonitor = nullptr;
    services.LookupFormatSize = nullptr;
    services.ResizeVideoMonitorTo = nullptr;
    services.AskVideoMonitorSize = nullptr;
    services.ResizeVideoMonitorToLayout = nullptr;
    services.ShowVideoMonitorPane = nullptr;
    services.IsVideoMonitorTopmost = nullptr;
    services.SetVideoMonitorTopmost = nullptr;
    services.RearrangeVideoMonitor = nullptr;
    services.IsVideoMonitorWindow = nullptr;
    services.GetMonitorProject = nullptr;
    services.HasVideoMonitor = nullptr;
    services.IsMonitorFullScreen = nullptr;
    services.SetMonitorFullScreen = nullptr;
    services.IsVideoMonitorLayoutFlagSet = nullptr;
    services.IsVideoMonitorOpen = nullptr;
    services.VideoMonitorDefaultAction = nullptr;
    services.RefreshVideoMonitorPicture = nullptr;
    services.IsObjectModified = nullptr;
    services.IsObjectToolChecked = nullptr;
    services.SetObjectTool = nullptr;
    services.GetDisplayArea = nullptr;
    services.GetVideoMonitorWindow = nullptr;
    // InstallMonitorServices does not assign this slot itself, nor those from GetVideoModeName on,
    // but they are cleared here along with its own.
    services.GetActiveVideoMode = nullptr;
    RemoveSystemVideoModeServices();
    services.GetVideoModeName = nullptr;
    services.SetDefaultVideoModeId = nullptr;
    services.GetVideoOutputMode = nullptr;
    services.GetDefaultVideoModeSettings = nullptr;
    services.ApplyOutputFormatToVideoMode = nullptr;
    services.NotifyVideoOutputPlayState = nullptr;
    services.SwitchActiveVideoMode = nullptr;
    ClearVideoMonitorProject();
    // The filter-graph modes' parking window goes before the window layer does.
    if (GetVideoModeHelperWindow().Window())
        GetVideoModeHelperWindow().Destroy();
}
