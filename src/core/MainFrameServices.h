// Services of the main frame and window layout (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

class CDIB;
class CFrameWnd;
class CZQ_DIB;
class CWnd;
class IZQVideoExport;
struct AutoPlayEventRecord;
struct NewProjektParams;
struct PlayListEntry;
struct ProjektInfo;

// One of the online menu's entries the album component offers: what the
// program runs for it (a kind of upload, its run flags and mode) or, in
// mode 6, the address it opens; the text the menu shows.
struct OnlineMenuEntry {
    int32_t kind = 0;
    uint32_t runFlags = 0;
    int32_t mode = 0;
    std::string text;
    std::string address;
};
// The commands of those entries.
// The main screen modes: record and import, edit, burn.
constexpr int kRecordScreen = 0;
constexpr int kEditScreen = 1;
constexpr int kBurnScreen = 2;

constexpr uint32_t ID_FIRST_ONLINE_ENTRY = 7426, ID_LAST_ONLINE_ENTRY = 7446;
// To the main frame after the online services were updated: the entries
// are listed again.
constexpr uint32_t WM_ONLINE_SERVICES_UPDATED = 0x815;

// The message by which the frame sends the media explorer's layout window a
// location to show: wParam a CString of the heap, which the window frees;
// it answers lParam. The application's messages start at 0x8000.
constexpr UINT kExplorerBrowseToMessage = 0x8000 + 0x53;

struct MainFrameServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"MainFrameServices", 16, "main frame and window layout"};

    // A movie read from a project file gets its window and document from the
    // main frame.
    // Empty: No main frame: the reader makes the movie without a window.
    SERVICE(CreateMovieWindow, ProjektInfo*(const NewProjektParams* params), nullptr);

    // The arrangement being worked on
    // Empty: No main frame: no arrangement is being worked on.
    SERVICE(GetCurrentProject, ProjektInfo*(), nullptr);

    // The skin's strip of the media explorer's icons, large (48 x 36 each)
    // or small; empty when the skin has none.
    // Empty: No main frame: no icon strip.
    SERVICE(GetExplorerImagesPath, std::string(bool large), std::string());

    // Empty: No main frame to refresh.
    SERVICE(RefreshMainFrame, void(int flags));

    // Empty: No main frame captions to rebuild.
    SERVICE(UpdateCaptionTexts, void());

    // Empty: No main frame: no disc fill-level display to update.
    SERVICE(UpdateDiscFillLevel, void());

    // The arranger actions: the layout kind of the first layout window at or
    // above a window (0 none), whether it is the video monitor's window and
    // the monitor's project, the media explorer's selected files, the
    // smart-preview project and its source file, and the preview's own
    // template insertion (true when it handled the file) and end.
    // Empty: No layout windows, so no action source.
    SERVICE(GetLayoutKindOfWindow, int32_t(void* window), 0);

    // Empty: No window layout to apply.
    SERVICE(ReapplyWindowLayout, void());

    // Empty: No layout window exists, so the dialog keeps the owner it was given.
    SERVICE(IsLayoutWindow, bool(CWnd* window), false);

    // False while another application is active.
    // Empty: No main frame: the program counts as active.
    SERVICE(IsApplicationActive, bool(), true);

    // kRecordScreen, kEditScreen or kBurnScreen.
    // Empty: No main frame: the movie windows are the edit screen (1).
    SERVICE(GetMainScreenMode, int(), 1);

    // Empty: No main frame: the message has no receiver.
    SERVICE(PostToMainFrame, void(uint32_t message, uintptr_t wParam, intptr_t lParam));

    // Empty: No main frame: no DV capture start to hold back.
    SERVICE(SetDvExportRunning, void(bool running));

    // Empty: No main frame: the movie windows are the edit screen (1).
    SERVICE(IsMainScreenInEditMode, bool(), 1);

    // Empty: No layout to apply.
    SERVICE(ApplyCurrentLayout, void());

    // The program's main frame, loaded; none: the framework's frame stands in.
    // Empty: No main frame: the shell's stand-in frame takes its place.
    SERVICE(CreateMainFrame, CFrameWnd*(), nullptr);

    // Empty: No layout manager is created.
    SERVICE(InitLayoutManager, void());

    // Empty: No layout manager to delete.
    SERVICE(DeleteLayoutManager, void());

    // While busy the layout manager does not rearrange windows.
    // Empty: No layout manager to hold back.
    SERVICE(SetLayoutBusy, void(bool busy));

    // Empty: No layout is applied.
    SERVICE(ApplyActiveLayout, void(bool recorder));

    // Empty: No layout window gets the focus.
    SERVICE(FocusCurrentLayout, void());

    // The window that got the input focus: the arrangement model keeps the
    // focus area of the layout window that holds it.
    // Empty: The focus area stays as it was.
    SERVICE(UpdateFocusArea, void(HWND window));

    // Empty: The layout manager is not told of the focus.
    SERVICE(NotifyFocus, void(HWND window));

    // Empty: The display scale stays as it is.
    SERVICE(CheckDisplayScale, void());

    // To the stored "initialTab"
    // Empty: No main frame: no screen is switched.
    SERVICE(ApplyStartScreenMode, void());

    // Empty: No status line: the text is not shown.
    SERVICE(SetStatusText, void(const char* text));

    // A message box takes the keyboard from the main window, which gets it
    // back when the box closes.
    // Empty: No main frame: the focus stays where it is.
    SERVICE(GiveFocusToMainFrame, void());

    // A help topic and its text at a point of the main window; the flag
    // asks to show it.
    // Empty: The program shows no help tips.
    SERVICE(ShowHelpTip, void(int flag, const char* topic, const char* text, POINT at));

    // Empty: The record folders are not checked.
    SERVICE(CheckRecordFolderSpace, void());

    // Empty: No update check runs.
    SERVICE(RunUpdateCheck, void());

    // Reloads changed media files of the open projects, closes idle wave-out devices.
    // Empty: No media reload or wave-out closing at idle.
    SERVICE(DoMainFrameIdleWork, void());

    // Non-zero when the program took the medium over. event null: a volume
    // action without an event.
    // Empty: Without the main frame the program never takes the medium, so the desktop offers its choices.
    SERVICE(HandleAutoplayAndAPDlg, int(const AutoPlayEventRecord* event, const char* path), 0);

    // The application's main window, when it is a frame
    // Empty: No main frame object: the caller falls back to the application's main window.
    SERVICE(GetMainFrame, CFrameWnd*(), nullptr);

    // Empty: No status bar to show the scene count.
    SERVICE(UpdateSceneCountDisplay, void(ProjektInfo* project));

    // A new project frame joins the layout as the "Arranger" window and the
    // active layout's windows are shown again.
    // Empty: The frame does not join a layout.
    SERVICE(RegisterArrangerFrame, void(CFrameWnd* frame));

    // Empty: No download page opens.
    SERVICE(OpenPhotoEditorDownloadPage, void());

    // A program that could not be started, with the system's reason.
    // Empty: The failed start goes unreported.
    SERVICE(ReportProgramStartError, void(const char* program, int error));

    // Empty: The main screen stays.
    SERVICE(MainFrameScreenCommand, void(int screen));

    // Empty: No main frame: no screen is switched.
    SERVICE(SetMainScreenMode, int(int mode, int flags), 0);

    // The burn screen with the disc maker of the current project, nothing
    // playing; the page is 776 when several movies are open, else 777.
    // Empty: No main frame: the disc maker is not shown.
    SERVICE(SwitchToDiscMaker, void(int page));

    // Empty: The layout windows stay as they are.
    SERVICE(ToggleLayoutWindows, void(int window));

    // Empty: The layout stays.
    SERVICE(ToggleStandardLayout, void());

    // Empty: No layout manager: no layout options, so the scene overview cannot be maximised.
    SERVICE(GetCurrentLayoutOptions, uint32_t(), 0u);

    // Empty: No layout manager: no layout is current.
    SERVICE(GetCurrentLayoutNumber, int(), 0);

    // Empty: The layout stays.
    SERVICE(SetCurrentLayout, void(int number));

    // The layout the maximised arranger was entered from.
    // Empty: No layout manager: no layout was saved.
    SERVICE(GetSavedLayoutNumber, int(), -16);

    // Empty: No layout manager: no layout window is shown, so none is ticked.
    SERVICE(IsLayoutWindowVisible, bool(int window), false);

    // The window of a layout window kind (4 the media explorer), null while it is not made;
    // the explorer's takes kExplorerBrowseToMessage.
    // Empty: No layout manager: no layout window exists.
    SERVICE(GetLayoutWindowHandle, HWND(int window), nullptr);

    // The download page of an installation key ("BurnerDownloadLink", ...).
    // Empty: No download page opens.
    SERVICE(OpenDownloadLink, void(const char* key));

    // Empty: No mixdown is sent to the music editor.
    SERVICE(EditMixdownInMusicEditor, void(ProjektInfo* project));

    // Empty: No picture files are written.
    SERVICE(SaveObjectsAsPictures, void(PlayListEntry* const* objects, int count, int flags));

    // The export module that writes sound of an audio kind, with one
    // reference for the caller (the audio save-as dialog).
    // Empty: No module: the sound kind cannot be written.
    SERVICE(CreateAudioExportModule, IZQVideoExport*(int audioKind), nullptr);

    // Starts the preview of a sound or media file, or ends it when it plays.
    // Empty: No media preview: the hover sound is not played.
    SERVICE(PlayWave, BOOL(const char* path), FALSE);
    // The next PlayWave of the file last previewed starts it again instead of ending it.
    SERVICE(ForgetPlayWaveFile, void());

    // Empty: No main frame yet: plug-ins and dialogs get no owner window.
    SERVICE(GetMainFrameHwnd, HWND(), nullptr);

    // The view of the main frame's active document window.
    // Empty: No main frame: no view to pass keys on to.
    SERVICE(GetActiveViewHwnd, HWND(), nullptr);

    // The frame's skinned tool tip shows a text beside a screen rectangle;
    // true when it took the text.
    // Empty: No main frame: the caller's own tool tip shows the text.
    SERVICE(ShowFrameToolText, bool(const char* text, const RECT& screen), false);

    // The time-format icons side by side, each as wide as the time-code
    // edit's unit button.
    // Empty: No main frame: the unit button shows no icon.
    SERVICE(GetUnitIconStrip, const CZQ_DIB*(), nullptr);

    // A skin picture by its path below the program folder, the active skin's
    // copy first; a new picture the caller owns.
    // Empty: No main frame: the owner-drawn controls get no pictures.
    SERVICE(LoadFrameBitmap, CDIB*(const char* path), nullptr);

    // The online menu's entry of a command (7426 to 7446), as the album
    // component last listed them; false for a command without one.
    // Empty: No main frame: no command has an online entry.
    SERVICE(FindOnlineMenuEntry, bool(uint32_t command, OnlineMenuEntry* entry), false);
};

inline MainFrameServices& GetMainFrameServices() { return ServiceTable<MainFrameServices>(); }
