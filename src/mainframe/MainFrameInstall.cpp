/*
 * Fills the service table through which the layers below reach the main frame, its commands, the
 * screen modes and the window layouts, and empties it again. Many entries look up the frame or the
 * layout manager when they are called, so the table can be filled before either exists, and they
 * answer with nothing, false or a default until then. The layout manager is owned here by one
 * static pointer, from InitLayoutManager to DeleteLayoutManager. Small lambdas adapt types where
 * the table uses plain ints for enums and bools. An entry added to the install function needs its
 * counterpart in the remove function.
 */
#include "mainframe/MainFrameInstall.h"

#include "mainframe/DiscMakerEditWindow.h"

#include "mainframe/DeviceEvents.h"
#include "mainframe/ExternalPrograms.h"
#include "mainframe/PictureExport.h"
#include "mainframe/ProgramRestart.h"
#include "mainframe/UpdateSchedule.h"
#include "mainframe/LinkActions.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameCommands.h"
#include "mainframe/MainFrameSkin.h"
#include "mainframe/MainFrameLayoutWnd.h"
#include "mainframe/MDIChildLayoutWnd.h"
#include "mainframe/MediaPreview.h"
#include "mainframe/UnitIcons.h"
#include "mainframe/LayoutWndManager.h"

#include "core/InstallationFiles.h"
#include "mainframe/StorageFolders.h"

#include "core/MainFrameServices.h"
#include "gui/core/DIB.h"
#include "pictures/DIB.h"
#include "transport/controls/SkinPictures.h"
#include "ResourceIds.h"

#include <memory>

namespace {

CFrameWnd* CreateMainFrame()
{
    auto* frame = new CMainFrameLayoutWnd;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return nullptr;
    }
    // Only a frame whose window was loaded is registered with the layouts, under the id by which
    // they show and hide it.
    frame->RegisterLayoutWindow("MainFrame", LAYOUT_WINDOW_VISIBLE_MAINFRAME, nullptr);
    return frame;
}

// The application's layout manager, from InitLayoutManager to DeleteLayoutManager.
std::unique_ptr<CLayoutWndManager>& OwnedLayoutManager()
{
    static std::unique_ptr<CLayoutWndManager> manager;
    return manager;
}

// A second call keeps the existing manager with its layouts. The manager is set as the current one
// before LoadLayouts runs, so code reached from there can already find it.
void InitLayoutManager()
{
    auto& owned = OwnedLayoutManager();
    if (owned)
        return;
    owned = std::make_unique<CLayoutWndManager>();
    SetLayoutManager(owned.get());
    // The same stored value is read by ApplyStartScreenMode, with the same fallback; the two must
    // stay alike so that layouts and screen mode start on the same tab.
    owned->LoadLayouts(ReadInstallationInt(kLayoutUserStore, "SaveLayout", "initialTab", LAYOUT_NUM_IMPORT));
}

// The shared pointer is cleared before the manager is destroyed, so that nothing reached from its
// destructor finds it through GetLayoutManager. Without a manager this does no harm.
void DeleteLayoutManager()
{
    SetLayoutManager(nullptr);
    OwnedLayoutManager().reset();
}

// While the program starts every pass keeps every window hidden, the main
// frame included; at its end the layout shows them.
void SetLayoutBusy(bool busy)
{
    CLayoutWndManager* manager = GetLayoutManager();
    if (!manager)
        return;
    manager->SetStartup(busy);
    if (busy) {
        manager->UpdateStateFlags(LAYOUT_APPLY_HIDDEN | LAYOUT_APPLY_MAINFRAME_TOO, 0);
        return;
    }
    // The hiding flags have to go before the layout is applied again, or that pass would still
    // hide the windows.
    manager->UpdateStateFlags(0, LAYOUT_APPLY_HIDDEN | LAYOUT_APPLY_MAINFRAME_TOO);
    ReapplyCurrentLayout();
}

// Applies the manager's present windows and options once more. The changed-windows flag makes the
// frame's OnBeforeShow and OnBeforeHide refresh the buttons and the top bar, even if the set is
// the same; the argument is not used.
void ApplyActiveLayout(bool)
{
    if (CLayoutWndManager* manager = GetLayoutManager())
        manager->ShowLayoutWindows(manager->GetVisibleWindows(), manager->GetOptions(),
                                   LAYOUT_APPLY_FORCE | LAYOUT_APPLY_WINDOWS_CHANGED);
}

// Without a manager or an active layout the focus stays where it is.
void FocusCurrentLayout()
{
    CLayoutWndManager* manager = GetLayoutManager();
    if (CLayout* layout = manager ? manager->GetActiveLayout() : nullptr)
        layout->FocusDefaultWindow();
}

// A skin picture as the owner-drawn controls take it; none without a frame.
CDIB* LoadFrameBitmapAsDib(const char* path)
{
    CMainFrame* frame = GetMainFrame();
    CZQ_DIB loaded;
    if (!frame || !frame->LoadFrameBitmap(path, loaded))
        return nullptr;
    // The unique_ptr frees the picture if the copy fails. On success the caller receives the
    // pointer and owns it.
    auto picture = std::make_unique<CDIB>();
    if (!CopyZqDibSectionToDib(picture.get(), &loaded, 0, 0, loaded.GetWidth(), loaded.GetHeight()))
        return nullptr;
    return picture.release();
}

// Before the frame exists or its first screen is chosen, the layers below
// keep their edit-screen answer.
int ReportedScreenMode()
{
    // Both a missing frame and a mode not chosen yet come out negative here, and either is
    // reported as kEditScreen.
    const int mode = GetMainFrame() ? GetMainScreenMode() : -1;
    return mode >= 0 ? mode : kEditScreen;
}

} // namespace

// Registers the arranger frames and the disc maker's layout window, then sets the entries. No main
// frame is needed yet; one is made later through the CreateMainFrame entry.
void InstallMainFrameServices()
{
    MainFrameServices& services = GetMainFrameServices();
    InstallArrangerFrames();
    RegisterDiscMakerLayoutWindow();
    services.CreateMainFrame = &CreateMainFrame;
    services.GetMainFrame = [] { return static_cast<CFrameWnd*>(GetMainFrame()); };
    services.GetMainFrameHwnd = &GetMainFrameHwnd;
    services.GetActiveViewHwnd = [] {
        CView* view = GetMainFrameActiveView();
        return view ? view->GetSafeHwnd() : nullptr;
    };
    // The answer is whether the tip is visible after the call, not just whether there is one, so a
    // caller can tell when its text did not appear.
    services.ShowFrameToolText = [](const char* text, const RECT& screen) {
        CMainFrame* frame = GetMainFrame();
        CZQPako_ToolTip* tip = frame ? frame->GetToolTip() : nullptr;
        if (!tip)
            return false;
        tip->ShowToolText(text, 0, screen);
        return (tip->GetState() & TTF_VISIBLE) != 0;
    };
    services.PostToMainFrame = [](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        PostToMainFrame(message, wParam, lParam);
    };
    services.SetStatusText = &SetStatusText;
    services.GiveFocusToMainFrame = &GiveFocusToMainFrame;
    services.GetExplorerImagesPath = &GetExplorerImagesPath;
    services.DoMainFrameIdleWork = [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->OnIdleWork();
    };
    // The table passes the start error as a plain int; StartResultOf turns it into the type
    // ShowWinExecError takes.
    services.ReportProgramStartError = [](const char* program, int error) {
        ShowWinExecError(StartResultOf(error), program);
    };
    services.OpenDownloadLink = &OpenDownloadLinkOfKey;
    services.OpenPhotoEditorDownloadPage = [] { OpenFixedWebPage(ID_PHOTO_EDITOR_PAGE); };
    services.SaveObjectsAsPictures = [](PlayListEntry* const* objects, int count, int automatic) {
        SaveObjectsAsPictures(objects, count, automatic != 0);
    };
    services.EditMixdownInMusicEditor = [](ProjektInfo* project) { EditMixdownInMusicEditor(project); };
    services.CreateAudioExportModule = &CreateAudioExportModule;
    // RunSoftupdate is handed over, not called, so CheckForUpdateDue decides whether it runs.
    services.RunUpdateCheck = [] { CheckForUpdateDue([] { RunSoftupdate(); }); };
    services.PlayWave = [](const char* path) { return BOOL(PlayWave(path)); };
    services.ForgetPlayWaveFile = &ForgetPlayWaveFile;
    services.LoadFrameBitmap = &LoadFrameBitmapAsDib;
    // The icon strip is asked for only while a frame exists; before that the answer is null.
    services.GetUnitIconStrip = [] { return GetMainFrame() ? GetUnitIconStrip() : nullptr; };
    InstallProgramDeviceEvents();
    InstallProgramLinkActions();
    services.InitLayoutManager = &InitLayoutManager;
    services.DeleteLayoutManager = &DeleteLayoutManager;
    services.SetLayoutBusy = &SetLayoutBusy;
    services.ApplyActiveLayout = &ApplyActiveLayout;
    services.FocusCurrentLayout = &FocusCurrentLayout;
    services.NotifyFocus = &SetActiveLayoutFrameWindow;
    // This entry and ApplyCurrentLayout run the same function, so a change to ReapplyCurrentLayout
    // reaches the callers of both.
    services.ReapplyWindowLayout = &ReapplyCurrentLayout;
    services.ApplyCurrentLayout = &ReapplyCurrentLayout;
    services.ToggleLayoutWindows = [](int window) {
        if (CLayoutWndManager* manager = GetLayoutManager())
            manager->ToggleLayoutWindows(_tLayoutWndID(window));
    };
    services.ToggleStandardLayout = &ToggleLayoutMode;
    services.GetCurrentLayoutOptions = [] { return uint32_t(GetCurrentLayoutOptions()); };
    services.GetCurrentLayoutNumber = [] { return int(GetCurrentLayoutNumber()); };
    services.SetCurrentLayout = [](int number) { SetCurrentLayout(_tLayoutNumber(number)); };
    services.GetSavedLayoutNumber = [] { return int(GetSavedLayoutNumber()); };
    // Window ids are bits of one mask: with 6 visible, id 4 gives true and id 8 false. An id
    // combined of several bits gives true as soon as one of them is visible.
    services.IsLayoutWindowVisible = [](int window) {
        return (GetVisibleLayoutWindows() & _tLayoutWndID(window)) != 0;
    };
    // Null can mean no manager, no window registered under this id, or a registered one that has
    // no handle.
    services.GetLayoutWindowHandle = [](int window) -> HWND {
        CLayoutWndManager* manager = GetLayoutManager();
        CLayoutWnd* found = manager ? manager->FindLayoutWindow(_tLayoutWndID(window)) : nullptr;
        return found ? found->GetLayoutHwnd() : nullptr;
    };
    // The reporting function stands here instead of GetMainScreenMode itself, so callers get no
    // negative mode.
    services.GetMainScreenMode = &ReportedScreenMode;
    services.SetMainScreenMode = [](int mode, int flags) { return SetMainScreenMode(mode, flags); };
    services.SwitchToDiscMaker = [](int) {
        // Both pages open the disc maker on its first page.
        if (CMainFrame* frame = GetMainFrame())
            frame->GetCommands().GoToBurnScreen(false);
    };
    services.ApplyStartScreenMode = [] {
        SetMainScreenMode(ReadInstallationInt(kLayoutUserStore, "SaveLayout", "initialTab", LAYOUT_NUM_IMPORT), 1);
    };
    // Gives true before the frame exists too, since ReportedScreenMode then answers kEditScreen.
    services.IsMainScreenInEditMode = [] { return ReportedScreenMode() == kEditScreen; };
    services.CheckRecordFolderSpace = [] { CheckStorageFolders(); };
    services.UpdateCaptionTexts = &UpdateCaptionTexts;
    services.UpdateSceneCountDisplay = [](ProjektInfo* project) {
        if (CMainFrame* frame = GetMainFrame())
            frame->GetCommands().UpdateSceneCount(project);
    };
    // Without a frame the program counts as active, so work that waits for activity is not held up
    // during the start.
    services.IsApplicationActive = [] {
        const CMainFrame* frame = GetMainFrame();
        return !frame || frame->IsApplicationActive();
    };
    services.UpdateDiscFillLevel = [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->GetCommands().UpdateDiscFillLevel();
    };
    // False also stands for a missing frame; the entry is then left untouched.
    services.FindOnlineMenuEntry = [](uint32_t command, OnlineMenuEntry* entry) {
        CMainFrame* frame = GetMainFrame();
        return frame && frame->GetCommands().FindOnlineEntry(command, entry);
    };
}

// Sets the entries to null, so callers that can run later have to test an entry before calling it.
// The layout manager is not deleted here: DeleteLayoutManager must have been called through the
// table before, as its entry goes as well.
void RemoveMainFrameServices()
{
    MainFrameServices& services = GetMainFrameServices();
    services.CreateMainFrame = nullptr;
    services.GetMainFrame = nullptr;
    services.GetMainFrameHwnd = nullptr;
    services.GetActiveViewHwnd = nullptr;
    services.ShowFrameToolText = nullptr;
    services.PostToMainFrame = nullptr;
    services.PlayWave = nullptr;
    services.ForgetPlayWaveFile = nullptr;
    services.LoadFrameBitmap = nullptr;
    services.GetUnitIconStrip = nullptr;
    services.FindOnlineMenuEntry = nullptr;
    // The device events and link actions were installed by functions of their own and are taken
    // back the same way.
    RemoveProgramDeviceEvents();
    RemoveProgramLinkActions();
    services.SetStatusText = nullptr;
    services.GiveFocusToMainFrame = nullptr;
    services.GetExplorerImagesPath = nullptr;
    services.DoMainFrameIdleWork = nullptr;
    services.ReportProgramStartError = nullptr;
    services.OpenDownloadLink = nullptr;
    services.OpenPhotoEditorDownloadPage = nullptr;
    services.SaveObjectsAsPictures = nullptr;
    services.EditMixdownInMusicEditor = nullptr;
    services.CreateAudioExportModule = nullptr;
    services.RunUpdateCheck = nullptr;
    services.InitLayoutManager = nullptr;
    services.DeleteLayoutManager = nullptr;
    services.SetLayoutBusy = nullptr;
    services.ApplyActiveLayout = nullptr;
    services.FocusCurrentLayout = nullptr;
    services.NotifyFocus = nullptr;
    services.ReapplyWindowLayout = nullptr;
    services.ApplyCurrentLayout = nullptr;
    services.ToggleLayoutWindows = nullptr;
    services.GetLayoutWindowHandle = nullptr;
    services.ToggleStandardLayout = nullptr;
    services.GetCurrentLayoutOptions = nullptr;
    services.GetCurrentLayoutNumber = nullptr;
    services.SetCurrentLayout = nullptr;
    services.GetSavedLayoutNumber = nullptr;
    services.IsLayoutWindowVisible = nullptr;
    services.GetMainScreenMode = nullptr;
    services.SetMainScreenMode = nullptr;
    services.SwitchToDiscMaker = nullptr;
    services.ApplyStartScreenMode = nullptr;
    services.IsMainScreenInEditMode = nullptr;
    services.UpdateDiscFillLevel = nullptr;
    services.IsApplicationActive = nullptr;
    services.CheckRecordFolderSpace = nullptr;
    services.UpdateCaptionTexts = nullptr;
    services.UpdateSceneCountDisplay = nullptr;
}
