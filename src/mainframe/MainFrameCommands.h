// The main frame's own commands: the menu buttons and their menus, the
// main screen modes and the arranger's mouse modes, the frame and explorer
// view commands, the online services, and the disc type with the fill level
// of the info bar. The frame routes every command here after its own map.
#pragma once

#include "mainframe/DiscFillLevel.h"
#include "mainframe/MainFrameMenus.h"

#include "core/MainFrameServices.h"

#include "platform/mfc/CmdTarget.h"

#include <cstdint>
#include <string>
#include <vector>

class CMainFrame;
struct ProjektInfo;

// The main screen modes' commands and tabs (the modes: core/MainFrameServices.h).
constexpr UINT ID_FIRST_SCREEN_MODE = 1074;
constexpr UINT ID_FIRST_SCREEN_TAB = 8050;
constexpr UINT ID_CONTEXT_HELP = 57669;
constexpr UINT ID_RESTORE_DEFAULT_SETTINGS = 35217;
constexpr UINT ID_ONLINE_UPDATE = 34181;
// The program's installation settings (install.cfg and its installation file).
constexpr DWORD kInstallKind = 0x3000B;
constexpr UINT ID_TOGGLE_OBJECT_MODE = 34216;
// The mouse modes (482 to 488) and the context-help entries after them.
constexpr UINT ID_FIRST_MOUSE_MODE = 482;
constexpr UINT ID_LAST_MOUSE_MODE = 493;
constexpr UINT ID_DISCTYPE_BUTTON = 33123;
// The burn screen's advanced-mode check box and the option bit of the
// simple mode it clears.
constexpr UINT ID_ADVANCED_MODE = 8044;
constexpr uint32_t kSimpleModeOption = 0x200;
// The Effects menu's ways to the chroma key and decoration pages, which the
// menus reach through no effect command (52601..52639; the decoration
// entries stand on a menu level not built): their buttons of the media
// pool's effects tab.
constexpr UINT ID_SHOW_CHROMA_KEY_PAGE = 36990;
constexpr UINT ID_SHOW_DECORATION_PAGE = 36991;
// The edit screen with the media database's view in the media pool.
constexpr UINT ID_SHOW_MEDIA_DATABASE = 35208;
// The active layout back to the preset it was made from.
constexpr UINT ID_LAYOUT_PRESET_VARIANT = 36870;

// The video monitor's commands: the rows of its size table, the size of
// the selected object, a typed size, the movie's size; the play-position
// display with its band and colours; above the other windows; the full
// screen's check and the monitor's options.
constexpr UINT ID_FIRST_MONITOR_SIZE = 34981, ID_LAST_MONITOR_SIZE = 34995;
constexpr UINT ID_MONITOR_OBJECT_SIZE = 33206, ID_MONITOR_TYPED_SIZE = 33207, ID_MONITOR_FIT_TO_PROJECT = 34293;
constexpr UINT ID_MONITOR_TIME_DISPLAY = 33312, ID_MONITOR_TIME_WITHOUT_BAND = 33313;
constexpr UINT ID_MONITOR_BAND_COLOUR = 33156, ID_MONITOR_TEXT_COLOUR = 33157;
constexpr UINT ID_MONITOR_TOPMOST = 34517, ID_MONITOR_FULL_SCREEN = 34263;
constexpr UINT ID_MONITOR_STRETCH = 34265, ID_MONITOR_KEEP_ASPECT = 34266, ID_MONITOR_SHOW_CONTROLS = 34267;

// The fixed home pages (the web-link table's address, else the built-in
// one); the photo editor's product page is where it is downloaded.
constexpr UINT ID_PHOTO_EDITOR_PAGE = 5817;
void OpenFixedWebPage(UINT command);

// The main frame's mode, 0 without a frame; the switch (0 refused or
// without a frame, else 1).
int GetMainScreenMode();
int SetMainScreenMode(int mode, int flags);

// The tabs of the screens and the disc project's caption take the disc
// project's and the current project's names.
void UpdateCaptionTexts();

// The basic mouse mode: Object (2) or Intelli (1026), as last chosen.
int GetBasicMouseMode();

// What the info bar shows of the disc.
struct InfoBarTexts {
    std::string discType;
    std::string capacity;
    std::string size;
    std::string time;
    std::string scenes;
    int level = 0;
    bool sizeWarning = false;
};

// The play button's check value in a transport state: 0, 2, or -1 where it
// blinks; loop play (run mode 2) always shows 2.
int PlayCheckForState(uint32_t state, int runMode);

// The play button's blinking: checked in the first 500 ms of every second
// for 1750 ms from the first blinking update, then unchecked until an
// update in another state ends the period.
class CPlayBlink {
public:
    // The check value of an update at now; kick: the update came within the
    // period, so the caller asks for more idle updates.
    int Step(bool blinking, DWORD now, bool* kick);

private:
    bool m_running = false;
    DWORD m_start = 0;
};

class CMainFrameCommands : public CCmdTarget {
public:
    explicit CMainFrameCommands(CMainFrame& frame) : m_frame(frame) {}

    // -1 before the first switch.
    int GetMainScreenMode() const { return m_mainScreenMode; }
    // Modes outside 0..2 are refused (0); with flag bit 0 the screen is
    // switched, else only the mode is stored.
    int SetMainScreenMode(int mode, int flags);
    void SwitchMainScreen(UINT command);
    // The burn screen with the disc maker started for the current project.
    int GoToBurnScreen(bool fromExport);
    // The previous mode's command.
    UINT SetMouseMode(UINT command);

    void ShowMenuAtButton(UINT button);
    // The frame's window menu with the open movies below the button.
    void ShowWindowMenu(HMENU windows, const RECT& at);
    void ShowPopupMenu(UINT menuId, const RECT& at, bool rightAligned);
    // The online album's partners, as its component lists them.
    std::vector<PartnerAccount>& GetPartners() { return m_partners; }
    // The online menu's entries (7426 onwards) listed by the album
    // component again; none when it lists none.
    void RebuildOnlineEntries();
    const std::vector<OnlineMenuEntry>& GetOnlineEntries() const { return m_onlineEntries; }
    // The entry of a command from 7426 to 7446 into `entry` (when given);
    // false for a command without one.
    bool FindOnlineEntry(uint32_t command, OnlineMenuEntry* entry) const;

    void UpdateDiscFillLevel();
    // "Scene: %d" of a project shown in a window.
    void UpdateSceneCount(ProjektInfo* project);
    const InfoBarTexts& GetInfoBarTexts() const { return m_infoBar; }

protected:
    void OnScreenMode(UINT id);
    void OnUpdateScreenMode(CCmdUI* item);
    void OnScreenTab(UINT id);
    void OnUpdateScreenTab(CCmdUI* item);
    void OnMouseMode(UINT id);
    void OnUpdateMouseMode(CCmdUI* item);
    void OnToggleObjectMode();
    void OnShowMediaDatabase();
    void OnLayoutPresetVariant();
    void OnUpdateToggleObjectMode(CCmdUI* item);
    void OnMenuButton(UINT id);
    void OnChoosePartner(UINT id);
    void OnDiscTypeButton();
    void OnDiscType(UINT id);
    // "Modalitá avanzata" on the burn screen: the main screen's simple mode
    // switched (the box, drawn by the edit tab, is checked while it is off).
    void OnAdvancedMode();
    void OnUpdateDiscType(CCmdUI* item);
    void OnCloseProgram();
    void OnMinimize();
    void OnDemoProject();
    void OnNewMovie();
    void OnProjectVideoSettings();
    void OnUpdateProjectVideoSettings(CCmdUI* item);
    void OnToggleArrangerViewOption();
    void OnUpdateArrangerViewOption(CCmdUI* item);
    void OnToggleBackgroundRefresh();
    void OnUpdateBackgroundRefresh(CCmdUI* item);
    void OnNewProjectDefaults();
    void OnHardDiskCleaning();
    void OnVideoRecorder();
    void OnSystemSettings();
    // The explorer's menu commands run in the explorer by their numbers; a
    // burn of the selection is offered only while files are selected.
    void OnExplorerCommand(UINT id);
    void OnUpdateExplorerBurn(CCmdUI* item);
    void OnShowEffectsPage(UINT id);
    void OnOnlineService(UINT id);
    // The maker's, the distributor's and the partners' home pages.
    void OnFixedWebPage(UINT id);
    void OnWorkshopEntry(UINT id);
    void OnUpdateWorkshopEntry(CCmdUI* item);
    void OnUpdateOnlineService(CCmdUI* item);
    void OnUpdateAlwaysDisabled(CCmdUI* item) { item->Enable(FALSE); }
    void OnUpdateTransport(CCmdUI* item);
    void OnToggleToolTips();
    void OnUpdateToggleToolTips(CCmdUI* item);
    void OnHelp(UINT id);
    void OnSystemInformation();
    void OnSaveDiscProject(UINT id);
    void OnModuleDiscProjectCommand(UINT id);
    void OnDiscProjectFileCommand(UINT id);
    void OnTutorialVideo(UINT id);
    void OnCommercialVideo(UINT id);
    void OnUpdateCommercialVideo(CCmdUI* item);
    void OnRecorderOption(UINT id);
    void OnUpdateRecorderOption(CCmdUI* item);
    void OnRecorderNowInfo();
    // The recorder menu's capture size, and its standard size in recorder mode.
    void OnRecorderCaptureSize();
    void OnUpdateRecorderCaptureSize(CCmdUI* item);
    void OnStandardMonitorSize();
    void OnMonitorPresetSize(UINT id);
    void OnUpdateMonitorPresetSize(CCmdUI* item);
    // The monitor at the size of the first selected video or picture.
    void OnMonitorObjectSize();
    void OnMonitorTypedSize();
    void OnMonitorFitToProject();
    void OnMonitorTimeDisplay(UINT id);
    void OnUpdateMonitorTimeDisplay(CCmdUI* item);
    void OnMonitorColour(UINT id);
    void OnMonitorTopmost();
    void OnUpdateMonitorTopmost(CCmdUI* item);
    void OnMonitorFullScreen();
    void OnUpdateMonitorFullScreen(CCmdUI* item);
    void OnMonitorKeepAspect();
    // The controls and the stretched picture of the full screen.
    void OnMonitorFullScreenOption(UINT id);
    void OnUpdateMonitorOption(CCmdUI* item);
    void OnRecorderLastRecording(UINT id);
    // The online services that are no installation addresses; false: not one of them.
    bool OpenOnlineLink(UINT id);
    void OnUpdateLeftAlone(CCmdUI*) {}

    DECLARE_MESSAGE_MAP()

private:
    // Leaves the current mode: the monitor's picture is drawn again for the
    // next screen; the disc maker goes with the burn screen, which kept the
    // frame from darkening.
    void LeaveMainScreen();
    // The edit screen's monitor and explorer pages as it is entered.
    void EnterEditScreen(ProjektInfo* project);

    CMainFrame& m_frame;
    int m_mainScreenMode = -1;
    std::vector<PartnerAccount> m_partners;
    std::vector<OnlineMenuEntry> m_onlineEntries;
    InfoBarTexts m_infoBar;
    CPlayBlink m_playBlink;
};
