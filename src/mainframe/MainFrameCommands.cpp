/*
 * Carries out the main frame's menu and button commands that concern the program as a whole, and
 * sets the checks and enabling of their menu entries. MFC picks the handler through the message
 * map; a handler looks its id up in a small table or passes the work to one of the program's
 * services. Drop-down menus end in ShowPopupMenu or ShowWindowMenu. The online menu shows
 * m_onlineEntries, so RebuildOnlineEntries has to run before entries appear there or
 * FindOnlineEntry finds one. The disc commands collect their texts in m_infoBar, which the frame
 * then shows.
 */
#include "mainframe/MainFrameCommands.h"
#include "mainframe/LinkActions.h"

#include "mainframe/HelpWizardCtrl.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"

#include "ResourceIds.h"
#include "mainframe/MainFrameMenus.h"

#include "core/InstallationFiles.h"
#include "core/MainFrameServices.h"
#include "mainframe/LayoutTypes.h"
#include "mainframe/LayoutWndManager.h"
#include "transport/controls/OwnerDrawnMenu.h"
#include "core/SpecialFolders.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/RequesterQuestions.h"
#include "video/SettingsDialogServices.h"
#include "video/ThreeDManager.h"
#include "video/VideoEngine.h"
#include "model/Sample.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/ProgramLaunch.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "listeners/DiscServices.h"
#include "model/ExplorerServices.h"
#include "model/records/ModelRecords.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Window.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/CommandStateRules.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/NewProjectDocument.h"
#include "editing/MaintenanceServices.h"
#include "shell/OnlineCommands.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"

#include <cstdio>
#include <memory>

namespace {

// The main menus: status texts and the icon column.
constexpr DWORD kMainMenuStyle = JXM_DEFAULT_BIT | JXM_STATUS_TEXT | JXM_ICONS;

// Both ranges go to OnOnlineService; the single online ids named below lie inside them.
constexpr UINT ID_FIRST_ONLINE = 52000, ID_LAST_ONLINE = 52039;
constexpr UINT ID_ONLINE_REGISTRATION = 52011, ID_ONLINE_MEDIA_LIBRARY = 52347;
constexpr UINT ID_FIRST_ONLINE_2 = 52340, ID_LAST_ONLINE_2 = 52369;
constexpr UINT ID_UPLOAD_CURRENT_VIDEO = 52345, ID_UPLOAD_VIDEO = 52346;
constexpr UINT ID_DEMO_PROJECT = 35156, ID_SYSTEM_SETTINGS = 34268, ID_NEW_PROJECT_DEFAULTS = 35283;
// File > "Nuovo film"; a movie window's document takes it first.
constexpr UINT ID_NEW_MOVIE = 33114;
// File > "Impostazioni video del film...": the current project's settings
// in the disc project's mode.
constexpr UINT ID_PROJECT_VIDEO_SETTINGS = 35291;
constexpr UINT ID_ARRANGER_VIEW_OPTION = 34309;
constexpr UINT ID_BACKGROUND_REFRESH = 35006;
// Bit of the threaded-handling flags that refreshes the arranger in the
// background.
constexpr int32_t kBackgroundRefresh = 0x1;
constexpr int kDiscProjectSettingsMode = 2;
// File > "Assistente all'eliminazione" (Ctrl+Shift+Delete).
constexpr UINT ID_HARD_DISK_CLEANING = 33499;
// The system settings page of the program's own settings.
constexpr uint32_t kSystemSettingsPage = 0x4000000;
constexpr UINT IDS_NO_DEMO_PROJECT = 7022, IDS_SCENES = 3617;
constexpr DWORD kDemoInstallKind = 0x60009;

// The online commands that open an installation setting's address, and
// the use counted once it opened.
struct WebCommand {
    UINT command;
    const char* key;
    // Null for a command whose use is not counted.
    const char* counter;
};
constexpr WebCommand kWebCommands[] = {
    {52001, "ServicesSecurity", nullptr},
    {52003, "URLMoviesDownloadPortal", "OpenOnlineMoviesPortal"},
    {52004, "URLShopDevicesBluetooth", nullptr},
    {52005, "URLShopDevicesInfrared", nullptr},
    {52006, "URLShopTarniskDVD", nullptr},
    {52007, "URLShopUpdateToParentProduct", nullptr},
    {52008, "CommunityLink", "OpenOnlineCommunity"},
};

// The fixed home pages: the web-link table's address, else the built-in one.
struct FixedWebPage {
    UINT command;
    const char* key;
    const char* address;
};
constexpr FixedWebPage kFixedWebPages[] = {
    {33409, "OrvexHome", "https://www.orvex.example/"},
    {33410, "PellmornHome", "https://www.pellmorn.example/"},
    {33411, "QVarnetHome", "https://www.qvarnet.example/"},
    {33589, "QVGalerieAccountLink", "https://www.qvarnet.example/galerie/login"},
    {34502, "OnlineWorkshop", "https://www.orvex.example/workshop/"},
    {5817, "LumedicURL", "https://www.orvex.example/lumedic/"},
};

// The explorer's menu commands and the numbers the explorer runs them by.
struct ExplorerMenuCommand {
    UINT command;
    int explorerCommand;
};
// Looked up by command, so the order is free; the explorer's numbers jump from 12 to 21.
constexpr ExplorerMenuCommand kExplorerMenuCommands[] = {
    {33288, 0}, {33286, 1}, {33285, 2},  {33391, 3},  {33293, 4},  {33408, 5},  {33621, 6},  {33622, 7},
    {33415, 8}, {33421, 9}, {34523, 10}, {34524, 11}, {33623, 12}, {34974, 21}, {34975, 22},
};
constexpr UINT kExplorerBurnCommand = 33391;

constexpr int kExplorerEffectsTab = 1394;
constexpr int kEditScreenMode = 1;

} // namespace

// MFC takes the first entry that matches an id, so a new range must not cover an id listed further
// down for another handler. Ranges of a single id are there because a range handler is passed the
// id, which an ON_COMMAND handler is not; that lets several commands share one handler.
BEGIN_MESSAGE_MAP(CMainFrameCommands, CCmdTarget)
    ON_COMMAND_RANGE(ID_FIRST_SCREEN_MODE, ID_FIRST_SCREEN_MODE + 2, OnScreenMode)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_SCREEN_MODE, ID_FIRST_SCREEN_MODE + 2, OnUpdateScreenMode)
    ON_COMMAND_RANGE(ID_FIRST_SCREEN_TAB, ID_FIRST_SCREEN_TAB + 2, OnScreenTab)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_SCREEN_TAB, ID_FIRST_SCREEN_TAB + 2, OnUpdateScreenTab)
    ON_COMMAND_RANGE(ID_FIRST_MOUSE_MODE, ID_LAST_MOUSE_MODE, OnMouseMode)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_MOUSE_MODE, ID_LAST_MOUSE_MODE, OnUpdateMouseMode)
    ON_COMMAND(ID_TOGGLE_OBJECT_MODE, OnToggleObjectMode)
    ON_UPDATE_COMMAND_UI(ID_TOGGLE_OBJECT_MODE, OnUpdateToggleObjectMode)
    ON_COMMAND_RANGE(5819, 5827, OnMenuButton)
    ON_COMMAND_RANGE(ID_FIRST_PARTNER, ID_FIRST_PARTNER + kMaxPartnerEntries - 1, OnChoosePartner)
    ON_COMMAND(ID_DISCTYPE_BUTTON, OnDiscTypeButton)
    ON_COMMAND_RANGE(ID_FIRST_DISC_TYPE, ID_LAST_DISC_TYPE, OnDiscType)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_DISC_TYPE, ID_LAST_DISC_TYPE, OnUpdateDiscType)
    ON_COMMAND(ID_ADVANCED_MODE, OnAdvancedMode)
    ON_COMMAND(33282, OnCloseProgram)
    ON_COMMAND(33209, OnCloseProgram)
    ON_COMMAND(ID_MAIN_MINIMIZE, OnMinimize)
    ON_COMMAND(ID_DEMO_PROJECT, OnDemoProject)
    ON_COMMAND(ID_NEW_MOVIE, OnNewMovie)
    ON_COMMAND(ID_PROJECT_VIDEO_SETTINGS, OnProjectVideoSettings)
    ON_UPDATE_COMMAND_UI(ID_PROJECT_VIDEO_SETTINGS, OnUpdateProjectVideoSettings)
    ON_COMMAND(ID_NEW_PROJECT_DEFAULTS, OnNewProjectDefaults)
    ON_COMMAND(ID_HARD_DISK_CLEANING, OnHardDiskCleaning)
    ON_COMMAND(34377, OnVideoRecorder)
    ON_COMMAND(ID_SYSTEM_SETTINGS, OnSystemSettings)
    // The explorer's menu commands; 33287 among them is none.
    ON_COMMAND_RANGE(33285, 33288, OnExplorerCommand)
    ON_COMMAND_RANGE(33391, 33391, OnExplorerCommand)
    ON_UPDATE_COMMAND_UI(33391, OnUpdateExplorerBurn)
    ON_COMMAND_RANGE(33293, 33293, OnExplorerCommand)
    ON_COMMAND_RANGE(33408, 33408, OnExplorerCommand)
    ON_COMMAND_RANGE(33415, 33415, OnExplorerCommand)
    ON_COMMAND_RANGE(33421, 33421, OnExplorerCommand)
    ON_COMMAND_RANGE(33621, 33623, OnExplorerCommand)
    ON_COMMAND_RANGE(34523, 34524, OnExplorerCommand)
    ON_COMMAND_RANGE(34974, 34975, OnExplorerCommand)
    ON_COMMAND_RANGE(ID_SHOW_CHROMA_KEY_PAGE, ID_SHOW_DECORATION_PAGE, OnShowEffectsPage)
    ON_COMMAND(ID_SHOW_MEDIA_DATABASE, OnShowMediaDatabase)
    ON_COMMAND(ID_LAYOUT_PRESET_VARIANT, OnLayoutPresetVariant)
    ON_COMMAND_RANGE(ID_FIRST_ONLINE, ID_LAST_ONLINE, OnOnlineService)
    ON_COMMAND_RANGE(ID_FIRST_ONLINE_2, ID_LAST_ONLINE_2, OnOnlineService)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_ONLINE, ID_LAST_ONLINE, OnUpdateOnlineService)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_ONLINE_2, ID_LAST_ONLINE_2, OnUpdateOnlineService)
    ON_UPDATE_COMMAND_UI_RANGE(52370, 52400, OnUpdateTransport)
    ON_UPDATE_COMMAND_UI(33394, OnUpdateTransport)
    ON_UPDATE_COMMAND_UI(1012, OnUpdateTransport)
    ON_COMMAND(ID_ARRANGER_VIEW_OPTION, OnToggleArrangerViewOption)
    ON_UPDATE_COMMAND_UI(ID_ARRANGER_VIEW_OPTION, OnUpdateArrangerViewOption)
    ON_COMMAND(ID_BACKGROUND_REFRESH, OnToggleBackgroundRefresh)
    ON_UPDATE_COMMAND_UI(ID_BACKGROUND_REFRESH, OnUpdateBackgroundRefresh)
    ON_COMMAND(33261, OnToggleToolTips)
    ON_UPDATE_COMMAND_UI(33261, OnUpdateToggleToolTips)
    ON_COMMAND_RANGE(57666, 57666, OnHelp)
    ON_COMMAND_RANGE(57670, 57671, OnHelp)
    ON_COMMAND_RANGE(34527, 34527, OnHelp)
    ON_COMMAND(33109, OnSystemInformation)
    ON_COMMAND_RANGE(33409, 33411, OnFixedWebPage)
    ON_COMMAND_RANGE(33589, 33589, OnFixedWebPage)
    ON_COMMAND_RANGE(34502, 34502, OnFixedWebPage)
    ON_COMMAND_RANGE(5817, 5817, OnFixedWebPage)
    ON_COMMAND_RANGE(ID_FIRST_WORKSHOP, ID_LAST_WORKSHOP, OnWorkshopEntry)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_WORKSHOP, ID_LAST_WORKSHOP, OnUpdateWorkshopEntry)
    ON_COMMAND_RANGE(33471, 33471, OnSaveDiscProject)
    ON_COMMAND_RANGE(36792, 36792, OnSaveDiscProject)
    ON_COMMAND_RANGE(ID_NEW_DISC_PROJECT_FILE, ID_OPEN_DISC_PROJECT_FILE, OnDiscProjectFileCommand)
    ON_COMMAND_RANGE(ID_SAVE_DISC_PROJECT_FILE_AS, ID_SAVE_DISC_PROJECT_FILE_AS, OnDiscProjectFileCommand)
    ON_COMMAND_RANGE(33470, 33470, OnModuleDiscProjectCommand)
    ON_COMMAND_RANGE(33478, 33479, OnModuleDiscProjectCommand)
    ON_COMMAND_RANGE(33496, 33496, OnModuleDiscProjectCommand)
    ON_COMMAND_RANGE(33338, 33342, OnTutorialVideo)
    ON_COMMAND_RANGE(34202, 34204, OnCommercialVideo)
    ON_UPDATE_COMMAND_UI_RANGE(34202, 34204, OnUpdateCommercialVideo)
    ON_COMMAND_RANGE(35001, 35002, OnRecorderOption)
    ON_UPDATE_COMMAND_UI_RANGE(35001, 35002, OnUpdateRecorderOption)
    ON_COMMAND(34516, OnRecorderNowInfo)
    ON_COMMAND(ID_VCR_CAPTURE_SIZE, OnRecorderCaptureSize)
    ON_UPDATE_COMMAND_UI(ID_VCR_CAPTURE_SIZE, OnUpdateRecorderCaptureSize)
    ON_COMMAND(ID_VCR_STANDARD_SIZE, OnStandardMonitorSize)
    ON_COMMAND_RANGE(ID_FIRST_MONITOR_SIZE, ID_LAST_MONITOR_SIZE, OnMonitorPresetSize)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_MONITOR_SIZE, ID_LAST_MONITOR_SIZE, OnUpdateMonitorPresetSize)
    ON_COMMAND(ID_MONITOR_OBJECT_SIZE, OnMonitorObjectSize)
    ON_COMMAND(ID_MONITOR_TYPED_SIZE, OnMonitorTypedSize)
    ON_COMMAND(ID_MONITOR_FIT_TO_PROJECT, OnMonitorFitToProject)
    // A movie window's document takes the time display first and reports its check.
    ON_COMMAND_RANGE(ID_MONITOR_TIME_DISPLAY, ID_MONITOR_TIME_WITHOUT_BAND, OnMonitorTimeDisplay)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_TIME_WITHOUT_BAND, OnUpdateMonitorTimeDisplay)
    ON_COMMAND_RANGE(ID_MONITOR_BAND_COLOUR, ID_MONITOR_TEXT_COLOUR, OnMonitorColour)
    ON_COMMAND(ID_MONITOR_TOPMOST, OnMonitorTopmost)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_TOPMOST, OnUpdateMonitorTopmost)
    ON_COMMAND(ID_MONITOR_FULL_SCREEN, OnMonitorFullScreen)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_FULL_SCREEN, OnUpdateMonitorFullScreen)
    ON_COMMAND(ID_MONITOR_KEEP_ASPECT, OnMonitorKeepAspect)
    ON_COMMAND_RANGE(ID_MONITOR_STRETCH, ID_MONITOR_STRETCH, OnMonitorFullScreenOption)
    ON_COMMAND_RANGE(ID_MONITOR_SHOW_CONTROLS, ID_MONITOR_SHOW_CONTROLS, OnMonitorFullScreenOption)
    ON_UPDATE_COMMAND_UI_RANGE(ID_MONITOR_STRETCH, ID_MONITOR_SHOW_CONTROLS, OnUpdateMonitorOption)
    ON_COMMAND_RANGE(34390, 34393, OnRecorderLastRecording)
    ON_UPDATE_COMMAND_UI(34659, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(34660, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(33076, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(33077, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(33257, OnUpdateAlwaysDisabled)
    // The frame never disables these by itself.
    ON_UPDATE_COMMAND_UI_RANGE(5820, 5823, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI_RANGE(5825, 5827, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(32827, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(32980, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33114, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33115, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33116, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33134, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33135, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33310, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(33582, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(34178, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(34217, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(34377, OnUpdateLeftAlone)
    ON_UPDATE_COMMAND_UI(34408, OnUpdateLeftAlone)
END_MESSAGE_MAP()

namespace {

RECT VirtualScreenRect()
{
    // Left and top are negative when a monitor lies left of or above the main one: from -1920 with
    // a width of 3840 the right edge is 1920.
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

} // namespace

void CMainFrameCommands::OnMenuButton(UINT id) { ShowMenuAtButton(id); }

// Opens the menu that belongs to a button of the frame, and returns only when it is closed again,
// since tracking waits for the user. The menu is found first; with none, the menu bar's state and
// the button are left as they were.
void CMainFrameCommands::ShowMenuAtButton(UINT button)
{
    if (CHelpWizardCtrl* panel = m_frame.GetHelpWizard(); panel && panel->IsWindowVisible())
        panel->ShowWindow(SW_HIDE);
    if (button == ID_HELP_WIZARD_BUTTON) {
        m_frame.ShowHelpWizard();
        return;
    }
    // FindMenuForButton has the first word for the current screen mode; MenuOfButton is the
    // fallback, and its choice depends on whether the disc maker is visible.
    UINT menu = FindMenuForButton(button, m_mainScreenMode);
    if (!menu)
        menu = MenuOfButton(button, GetDiscServices().IsDiscMakerVisible());
    // The window button shows the frame's own window menu, which lists the project windows.
    HMENU windows = button == ID_WINDOW_MENU_BUTTON ? CMDIFrameWnd::WindowMenuOf(m_frame.m_hMenuDefault) : nullptr;
    if (!menu && !windows)
        return;
    RECT at{};
    CWnd* control = GetMainFrameDescendantWindow(static_cast<int>(button));
    // A button without a permanent window object leaves the menu to open by the frame's rectangle.
    if (control)
        control->GetWindowRect(&at);
    else
        m_frame.GetWindowRect(&at);
    // While it is open the row of buttons works as a menu bar; when it
    // closes a neighbour's menu may open.
    CMainMenuBar& bar = m_frame.GetMenuBar();
    // The bar must know the open button before tracking starts, and the 0 afterwards says that
    // none is open; the two calls belong together, as do the two redraws of the button.
    bar.OpenMenu(static_cast<int32_t>(button));
    RedrawButtonControl(control, true);
    if (windows) {
        ShowWindowMenu(windows, at);
    } else {
        ShowPopupMenu(menu, at, false);
    }
    RedrawButtonControl(control, false);
    bar.OpenMenu(0);
}

// The window menu is the frame's own HMENU and no JX_Menu, so Windows tracks it directly, without
// the skin colours and added entries of ShowPopupMenu.
void CMainFrameCommands::ShowWindowMenu(HMENU windows, const RECT& at)
{
    const PopupPlace place = PlacePopupMenu(at, VirtualScreenRect(), false);
    ::TrackPopupMenu(windows, place.flags, place.x, place.y, 0, m_frame.m_hWnd, nullptr);
}

// Loads the menu afresh for each opening, so changes of partners, online entries or skin since the
// last time show without any refresh of an old menu. A menu that fails to load opens nothing.
void CMainFrameCommands::ShowPopupMenu(UINT menuId, const RECT& at, bool rightAligned)
{
    JX_Menu popup;
    if (!popup.LoadFromResource(menuId, nullptr, kMainMenuStyle))
        return;
    popup.LoadSkinColors();
    if (menuId == IDR_FILE_MENU || menuId == IDR_HELP_MENU || menuId == IDR_ONLINE_MENU) {
        AppendPartnerEntries(popup, m_partners, GetChosenPartner());
        PruneOnlineMenu(popup);
        // Added after the pruning, which therefore never sees these entries.
        if (menuId == IDR_ONLINE_MENU)
            AppendOnlineEntries(popup, m_onlineEntries);
    }
    const PopupPlace place = PlacePopupMenu(at, VirtualScreenRect(), rightAligned);
    CMainMenuBar& bar = m_frame.GetMenuBar();
    bar.SetOpenPopup(popup);
    CZQMenu_TrackPopup(&popup, place.flags, place.x, place.y, &m_frame, nullptr);
    // The popup ends with this method, so the bar must not keep it.
    bar.SetOpenPopup(nullptr);
}

// Asks a short-lived album bridge for the entries of the online menu. The old ones go first, so
// without a bridge the list is empty; a failed query may have filled part of it, so it is emptied
// again.
void CMainFrameCommands::RebuildOnlineEntries()
{
    m_onlineEntries.clear();
    OnlineServices& online = GetOnlineServices();
    if (std::unique_ptr<IAlbumBridge> bridge = online.CreateAlbumBridge ? online.CreateAlbumBridge(0) : nullptr)
        if (!bridge->QueryMenuEntries(&m_onlineEntries))
            m_onlineEntries.clear();
}

// Finds the entry behind a command id, counting from ID_FIRST_ONLINE_ENTRY: with three entries the
// offsets 0 to 2 are found and 3 is not, even where its id is still in the range. A null entry
// pointer just asks whether the command exists.
bool CMainFrameCommands::FindOnlineEntry(uint32_t command, OnlineMenuEntry* entry) const
{
    if (command < ID_FIRST_ONLINE_ENTRY || command > ID_LAST_ONLINE_ENTRY)
        return false;
    const size_t index = command - ID_FIRST_ONLINE_ENTRY;
    if (index >= m_onlineEntries.size())
        return false;
    if (entry)
        *entry = m_onlineEntries[index];
    return true;
}

void CMainFrameCommands::OnChoosePartner(UINT id)
{
    const size_t index = id - ID_FIRST_PARTNER;
    // The map reserves kMaxPartnerEntries ids, so an id may lie beyond the partners there are; it
    // is ignored.
    if (index < m_partners.size())
        SetChosenPartner(m_partners[index].name.c_str());
}

// Goes through CMainFrame::OnClose like the caption's close button, so while playing it only
// stops, and a refused question keeps the program open.
void CMainFrameCommands::OnCloseProgram() { m_frame.SendMessage(WM_CLOSE); }

void CMainFrameCommands::OnMinimize() { m_frame.ShowWindow(SW_MINIMIZE); }

void CMainFrameCommands::OnVideoRecorder() { GetTvRecorderServices().SwitchToRecorderMode(); }

void CMainFrameCommands::OnHardDiskCleaning() { GetMaintenanceServices().ShowHardDiskCleaningWizard(); }

// Without a movie window no document takes "Nuovo film": the new movie is
// made here.
void CMainFrameCommands::OnNewMovie()
{
    // A set help flag uses up the command: no window closes and no movie is made.
    if (ConsumeHelpCommandFlag())
        return;
    // The new movie takes the place of the open ones; a closing window takes
    // its movie out of the list, so the windows are collected first.
    std::vector<CWnd*> windows;
    if (GetDiscServices().GetOpenMovieProject(0) && SampleBase)
        for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            if (p->pi_Kind == PROJEKT_KIND_VIP && p->pi_FrameWindow)
                windows.push_back(static_cast<CWnd*>(p->pi_FrameWindow));
    // Sent, not posted: each window has dealt with its close before the next one is asked and
    // before the new movie is made.
    for (CWnd* window : windows)
        window->SendMessage(WM_CLOSE);
    (void)CreateNewProjektDocument(nullptr, 4, nullptr);
}

void CMainFrameCommands::OnProjectVideoSettings()
{
    GetSettingsDialogServices().ApplyProjectVideoSettings(GetMainFrameServices().GetCurrentProject(), 0,
                                                          kDiscProjectSettingsMode);
}

void CMainFrameCommands::OnUpdateProjectVideoSettings(CCmdUI* item)
{
    // Enabled just when there is a project for OnProjectVideoSettings to hand to the dialog.
    item->Enable(GetMainFrameServices().GetCurrentProject() != nullptr);
}

void CMainFrameCommands::OnToggleArrangerViewOption()
{
    GetViewServices().ToggleViewModeOption(GetMainFrameServices().GetCurrentProject());
}

void CMainFrameCommands::OnUpdateArrangerViewOption(CCmdUI* item)
{
    // Bit 0 of the arranger's draw options is the state shown as the check.
    item->SetCheck((GetArrangerDrawModeOptions() & 1) ? 1 : 0);
}

void CMainFrameCommands::OnToggleBackgroundRefresh()
{
    int32_t& flags = SaveSampleBase.ThreadedArrangerHandlingFlags;
    // 3D transitions that cannot draw on the worker keep it switched off.
    if (!(flags & kBackgroundRefresh) && !CheckThreaded3DTransitions())
        return;
    // Flips this one bit: 0x5 becomes 0x4 and 0x4 becomes 0x5, the other options staying as they
    // are. Switching off needs no test; only switching on asks about the transitions.
    flags ^= kBackgroundRefresh;
    // The drawing reads its own copy of the setting from now on.
    GetVideoEngineSettings().threadedArrangerHandlingFlags = static_cast<uint32_t>(flags);
}

void CMainFrameCommands::OnUpdateBackgroundRefresh(CCmdUI* item)
{
    item->SetCheck((SaveSampleBase.ThreadedArrangerHandlingFlags & kBackgroundRefresh) ? 1 : 0);
}

void CMainFrameCommands::OnNewProjectDefaults()
{
    // The dialog names the current disc project and remembers its defaults
    // for the next new movie.
    NewProjectRequest request{};
    request.keepName = 0;
    request.date = kNoProjectDate;
    (void)GetSettingsDialogServices().ShowNewProjectDefaultsDialog(&request);
}

// Opens the installation's demo project. Its name comes from the installation settings and its
// place from the user's data files; a missing name, an empty path or a file that is not there all
// end in the same message.
void CMainFrameCommands::OnDemoProject()
{
    const std::string name = ReadInstallationString(kDemoInstallKind, "DEMO_PROJECTS", "DemoDefault", "");
    if (!name.empty()) {
        const std::string path = GetUserDataFilePath(name.c_str(), 0);
        if (!path.empty() && ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            GetViewServices().OpenProjectFromFile(path.c_str(), true);
            return;
        }
    }
    ShowMessageIdDirect(IDS_NO_DEMO_PROJECT, MB_OK, 0);
}

void CMainFrameCommands::OnSystemSettings()
{
    (void)GetSettingsDialogServices().ShowSystemPropertyDialog(nullptr, kSystemSettingsPage);
}

void CMainFrameCommands::OnExplorerCommand(UINT id)
{
    // Each id stands in the table once, so one command runs at most; 33287, which the message
    // map's range lets in, matches nothing. 33286, for example, runs the explorer's command 1.
    for (const ExplorerMenuCommand& entry : kExplorerMenuCommands)
        if (entry.command == id)
            (void)GetExplorerServices().ExecuteExplorerCommand(entry.explorerCommand);
}

void CMainFrameCommands::OnUpdateExplorerBurn(CCmdUI* item)
{
    // Burning works on the explorer's selection, so the entry is greyed while no file is selected.
    std::vector<std::string> files;
    GetExplorerServices().GetExplorerSelectedFiles(&files);
    item->Enable(!files.empty());
}

void CMainFrameCommands::OnShowEffectsPage(UINT id)
{
    ExplorerServices& explorer = GetExplorerServices();
    // The effects tab is brought forward before the page button is clicked. Of the ids mapped here
    // only ID_SHOW_DECORATION_PAGE leads to the decoration page; anything else goes to chroma key.
    explorer.ActivateExplorerTab(kExplorerEffectsTab);
    explorer.ClickExplorerButton(id == ID_SHOW_DECORATION_PAGE ? "IDC_BUTTON_SM_DECORATE_SUB_PAGE"
                                                               : "IDC_BUTTON_SM_CHROMAKEY_SUB_PAGE");
}

// Switches to the edit screen before it asks for the explorer's window. The string is created only
// when there is a window to take it over; without one, nothing is sent and nothing is left to
// free.
void CMainFrameCommands::OnShowMediaDatabase()
{
    (void)SetMainScreenMode(kEditScreenMode, 1);
    // The explorer's window frees the location.
    if (HWND explorer = GetMainFrameServices().GetLayoutWindowHandle(int(LAYOUT_WINDOW_VISIBLE_EXPLORER)))
        (void)::SendMessage(explorer, kExplorerBrowseToMessage, WPARAM(new CString("db::")), 0);
}

void CMainFrameCommands::OnLayoutPresetVariant() { (void)SelectOriginalPresetVariant(); }

// A free function beside the handler, so code outside the class can open the same pages; a command
// missing from the table opens nothing.
void OpenFixedWebPage(UINT command)
{
    for (const FixedWebPage& page : kFixedWebPages)
        if (page.command == command)
            GetOnlineServices().OpenWebLink(page.key, page.address, nullptr);
}

void CMainFrameCommands::OnFixedWebPage(UINT id) { OpenFixedWebPage(id); }

void CMainFrameCommands::OnWorkshopEntry(UINT id) { RunWorkshopEntry(int(id)); }

void CMainFrameCommands::OnUpdateWorkshopEntry(CCmdUI* item)
{
    item->Enable(IsWorkshopEntryAvailable(int(item->m_nID)));
}

// Tries the ways to serve an online command in a fixed order: the installation's web addresses,
// OpenOnlineLink, the uploads, the registration and media library pages, and for 52000 the
// overview. The first that fits ends the method, so an id in kWebCommands never reaches the later
// steps. What none of them takes ends in ShowNotAvailableYet.
void CMainFrameCommands::OnOnlineService(UINT id)
{
    for (const WebCommand& web : kWebCommands) {
        if (web.command != id)
            continue;
        const std::string address = ReadInstallationString(kInstallKind, "WEB", web.key, "");
        // An installation without the service's address has nothing to open.
        if (address.empty()) {
            ShowNotAvailableYet();
            return;
        }
        // The address is an installation setting: only web addresses open,
        // and never through a shell.
        if (!IsWebAddress(address.c_str())) {
            TracePrintf("Online service %u: \"%s\" is no web address and is ignored\n", id, address.c_str());
            return;
        }
        // The use is counted only once the address has opened, and only for commands with a
        // counter: 52003 counts, 52004 does not.
        if (OpenWebAddress(address.c_str()) && web.counter)
            GetUsageCounterServices().CountUse(web.counter, "ONLINE_SERVICES", 0, 1, 1);
        return;
    }
    if (OpenOnlineLink(id))
        return;
    if (id == ID_UPLOAD_CURRENT_VIDEO || id == ID_UPLOAD_VIDEO)
        return GetOnlineServices().UploadToCommunity(id == ID_UPLOAD_CURRENT_VIDEO ? GetCurrentProject() : nullptr);
    if (id == ID_ONLINE_REGISTRATION)
        return GetOnlineServices().OpenRegisterPage();
    if (id == ID_ONLINE_MEDIA_LIBRARY)
        return GetOnlineServices().OpenOnlineMediaOrganiser();
    // The overview is a page of the online service: an installation that
    // names no service has none to show.
    if (id == 52000 && !ReadInstallationString(kInstallKind, "WEB", "ServiceBaseURL", "").empty())
        if (OnlineServices& online = GetOnlineServices(); online.CreateAlbumBridge)
            if (std::unique_ptr<IAlbumBridge> bridge = online.CreateAlbumBridge(2)) {
                // The bridge lives for this call alone: the unique_ptr deletes it on the return.
                bridge->Run(0);
                return;
            }
    ShowNotAvailableYet();
}

// The current movie's upload is decided by the album service, and is greyed when the service has
// no such function; the other upload depends on the explorer's selection. The rest stay enabled,
// for OnOnlineService answers a service that is not there with a message.
void CMainFrameCommands::OnUpdateOnlineService(CCmdUI* item)
{
    if (item->m_nID == ID_UPLOAD_CURRENT_VIDEO) {
        // The portal sends the whole movie as one video, on whatever tracks
        // its pictures and clips lie and whichever of them are selected.
        if (GetOnlineServices().UpdateAlbumMovieCommand)
            GetOnlineServices().UpdateAlbumMovieCommand(GetCurrentProject(), 2, 1, item);
        else
            item->Enable(FALSE);
    } else if (item->m_nID == ID_UPLOAD_VIDEO) {
        CanUploadExplorerSelectionToAlbum(2, item);
    } else {
        item->Enable(TRUE);
    }
}

void CMainFrameCommands::OnDiscTypeButton()
{
    RECT at{};
    if (CWnd* button = GetMainFrameDescendantWindow(static_cast<int>(ID_DISCTYPE_BUTTON)))
        button->GetWindowRect(&at);
    else
        m_frame.GetWindowRect(&at);
    // Goes straight to ShowPopupMenu: the menu bar learns of the popup, but no button is marked as
    // open in it.
    ShowPopupMenu(IDR_DISCTYPE_MENU, at, false);
}

void CMainFrameCommands::OnDiscType(UINT id)
{
    // The type has to be set first, for UpdateDiscFillLevel reads it back from the disc services.
    GetDiscServices().SetCurrentDiscType(DiscTypeOfCommand(id));
    UpdateDiscFillLevel();
}

void CMainFrameCommands::OnUpdateDiscType(CCmdUI* item)
{
    // The same translation as in OnDiscType, so the check stands at the entry that would set the
    // type already in use.
    item->SetCheck(DiscTypeOfCommand(item->m_nID) == GetDiscServices().GetCurrentDiscType());
}

void CMainFrameCommands::OnAdvancedMode()
{
    // kSimpleModeOption is the opposite of the advanced mode: the command turns simple on when it
    // was off and the other way round. With the disc maker's function there, the change is left to
    // it; else the bit is flipped here.
    const bool simple = (SaveSampleBase.Flags & kSimpleModeOption) != 0;
    if (GetDiscServices().SetDiscMakerSimpleMode)
        GetDiscServices().SetDiscMakerSimpleMode(!simple);
    else
        SaveSampleBase.Flags ^= kSimpleModeOption;
}

// Fills the info bar from the disc type in use, the size of the disc project and the movies' total
// time. Type and capacity are known without a project, so they are set and shown even when no size
// can be had; level, size and time then keep their last values.
void CMainFrameCommands::UpdateDiscFillLevel()
{
    DiscServices& disc = GetDiscServices();
    const UINT type = disc.GetCurrentDiscType();
    m_infoBar.discType = StringTableText(type);
    m_infoBar.capacity = DiscCapacityLabel(DiscClassOf(type));
    int64_t size = 0;
    if (!disc.GetDiscProjectSize(&size)) {
        m_frame.ShowInfoBar(m_infoBar);
        return;
    }
    const DiscFill fill = ComputeDiscFill(type, size);
    m_infoBar.level = fill.level;
    m_infoBar.size = FormatDiscSize(fill.megabytes);
    m_infoBar.sizeWarning = fill.overfull;
    m_infoBar.time = FormatDiscTime(TotalMovieTime());
    // Ends in ShowInfoBar, so the values set above are shown by this call too.
    UpdateSceneCount(GetCurrentProject());
}

// Three cases: a project with a view gets its scenes counted, no project clears the text, and a
// project without a view leaves the last text standing. The bar is shown in all three, which
// UpdateDiscFillLevel relies on.
void CMainFrameCommands::UpdateSceneCount(ProjektInfo* project)
{
    if (project && project->pi_View) {
        char text[64];
        // The format comes from the string table and takes the count; snprintf cuts a longer text
        // at 63 bytes and closes it with a zero.
        std::snprintf(text, sizeof text, StringTableText(IDS_SCENES).c_str(), CountScenes(project));
        m_infoBar.scenes = text;
    } else if (!project) {
        m_infoBar.scenes.clear(); // no movie in front
    }
    m_frame.ShowInfoBar(m_infoBar);
}
