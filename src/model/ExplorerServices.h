// Services of the media explorer pane (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once
#include <vector>
#include <string>
#include <cstdint>

#include "core/ServiceCall.h"

class CTarniskInfoInterface;
class CWnd;
class CZQExplorerMainWindow;

// The folder buttons other parts of the program hand their folders to.
constexpr int kExplorerRecordingsButton = 1, kExplorerProjectsButton = 2, kExplorerTvRecordingsButton = 13,
              kExplorerTakesButton = 15;

struct ExplorerServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ExplorerServices", 32, "media explorer pane"};

    // The neutral answer of the lists below: no media explorer, no paths.
    static void ClearFiles(std::vector<std::string>* files) { files->clear(); }

    // A volume came or went (WM_DEVICECHANGE with its event, the broadcast's
    // device type and the volume's drive letters, bit 0 = A:).
    // Empty: No explorer pane follows the volumes.
    SERVICE(ForwardExplorerDeviceChange, void(unsigned event, unsigned long deviceType, unsigned long unitMask));

    // Empty: No explorer pane shows used-file marks.
    SERVICE(RefreshExplorerUsedFiles, void());

    // Whether a screen point lies over the explorer's pane.
    // Empty: No explorer pane, so no point lies over it.
    SERVICE(IsScreenPointOverExplorer, bool(int x, int y), false);

    // The paths selected in the media explorer.
    // Empty: No media explorer: the list is emptied.
    SERVICE(GetExplorerSelectedFiles, void(std::vector<std::string>* files), &ClearFiles);

    // The selection as the batch conversion takes it.
    // Empty: No media explorer: the list is emptied.
    SERVICE(GetExplorerSelectedFilesForConversion, void(std::vector<std::string>* files), &ClearFiles);

    // The media explorer shows the folder of an exported file.
    // Empty: No media explorer: the folder is not shown.
    SERVICE(ShowFileInExplorer, void(const char* path));

    // Empty: No explorer pane, so no DVD mode and no copy offer.
    SERVICE(IsExplorerInDvdMode, bool(), false);

    // Empty: No pane, so no page is shown.
    SERVICE(GetExplorerPage, int32_t(), -1);

    // The media-explorer tab `tab` from or to the keys of a prefix.
    // Empty: No explorer tab to load.
    SERVICE(LoadExplorerTabSettings, void(int tab, const char* prefix));

    // Empty: No explorer tab to save.
    SERVICE(SaveExplorerTabSettings, void(int tab, const char* prefix));

    // The recent explorer locations, newest first, from and to the settings.
    // Empty: No explorer keeps recent locations.
    SERVICE(SetRecentExplorerLocations, void(const std::vector<std::string>& locations));

    // Empty: No explorer: the list stays empty.
    SERVICE(GetRecentExplorerLocations, void(std::vector<std::string>* locations));

    // Brings tab 1391..1397 to the front; answers the tab that was current.
    // Empty: No explorer tab is activated.
    SERVICE(ActivateExplorerTab, int(int tabId), -1);

    // Presses a tool-bar button of the pane; whether the press was sent.
    // Empty: No explorer button is pressed.
    SERVICE(ClickExplorerButton, bool(const char* buttonName), false);

    // Clicks the pane's CD-ROM button; the click's answer.
    // Empty: No button to click.
    SERVICE(ClickExplorerCdButton, int(), 0);

    // Mode 0 brings the files tab to the front; then the active list shows
    // the folder, unless mode 1 comes without one.
    // Empty: No folder is shown.
    SERVICE(ShowExplorerFolder, void(int mode, const char* folder));

    // Gives a folder button of the pane a new folder and opens it (the
    // button kinds below; the TV recordings have no button); non-zero when
    // it did or for a kind without a button, 0 when the pane lacks the button.
    // Empty: No media explorer: no button changes.
    SERVICE(SetExplorerButtonFolder, int(const char* folder, int kind), 0);

    // Runs explorer command `command` (0..2 the looks, 3 burn, 4 copy,
    // 5 paste, 6 delete, 7 rename, 8 folder link, 9 new folder, 12
    // properties, 14 read again, 15 parent folder, 16 and 20 the focused or
    // the selected files into the movie).
    // Empty: The explorer command is skipped.
    SERVICE(ExecuteExplorerCommand, int(int command), 0);

    // The active list shows the location ("fs::" put before a path without
    // a kind prefix).
    // Empty: No list to browse.
    SERVICE(ExplorerBrowseTo, void(const char* location));

    // Every file of the active list.
    // Empty: No media explorer: the list is emptied.
    SERVICE(GetExplorerAllFiles, void(std::vector<std::string>* files), &ClearFiles);

    // The selected files as one text: each path in double quotes, "," between
    // them, as far as they fit into `size` bytes; answers the length the
    // whole list needs.
    // Empty: No media explorer: nothing is written.
    SERVICE(GetExplorerSelectionList, int(char* buffer, int size), -1);

    // The path of the active list's focused entry.
    // Empty: No media explorer, no path.
    SERVICE(GetExplorerFocusedFile, std::string(), std::string());

    // The location the active list shows, with its kind prefix, or as the
    // path box shows it (`display`).
    // Empty: No media explorer, no folder.
    SERVICE(GetExplorerCurrentFolder, std::string(bool display), std::string());

    // The same without the kind prefix, with a final separator.
    // Empty: No media explorer, no folder.
    SERVICE(GetExplorerCurrentFolderPlain, std::string(), std::string());

    // Every list reads its location again.
    // Empty: No lists to read.
    SERVICE(RefreshExplorerViews, void());

    // Every list but the folder tree in the list look, remembered as a
    // choice of the user.
    // Empty: No lists.
    SERVICE(ShowExplorerListsAsList, void());

    // Every list but the folder tree sorted once by date, newest first.
    // Empty: No lists.
    SERVICE(SortExplorerListsByDate, void());

    // Whether the active list shows the file system.
    // Empty: No media explorer, so no file mode.
    SERVICE(IsExplorerInFileMode, bool(), false);

    // Switches the tool tips of the explorer's windows; the pane's answer.
    // Empty: No explorer windows to switch.
    SERVICE(EnableExplorerToolTips, int(bool on), 0);

    // The explorer's configuration as a loop collection, when it is one.
    // Empty: No media explorer, so no loop collection of its own.
    SERVICE(GetExplorerTarniskInfo, CTarniskInfoInterface*(), nullptr);

    // Whether the explorer places the loops it hands over itself, and the
    // place (position and track) it gives them.
    // Empty: No media explorer: the loop goes where the file action puts it.
    SERVICE(IsExplorerTarniskMode, bool(), false);
    // Empty: No media explorer, no place: the values are left as they are.
    SERVICE(GetExplorerDropInsertInfo, void(int* position, int* track));
    // Whether the smart preview fits a file it prepares to the harmony of
    // the playing project.
    // Empty: No media explorer asks for it.
    SERVICE(GetExplorerPreviewSyncFlag, bool(), false);

    // The explorer window of the pane's current tab, once it is made.
    // Empty: No media explorer, no window.
    SERVICE(GetExplorerMainWindow, CZQExplorerMainWindow*(), nullptr);

    // Whether the window is the pane or lies inside it.
    // Empty: No pane, so no window belongs to it.
    SERVICE(IsExplorerWindow, bool(CWnd* window), false);

    // Sets the arrangement's mouse mode through the main frame (a mouse
    // mode command); answers the command of the mode before.
    // Empty: No main frame, no mode set.
    SERVICE(SetMainFrameMouseMode, int(int mode), 0);

    // A flag of the explorer window's layout by its id.
    // Empty: No explorer window, so no flag is set.
    SERVICE(QueryExplorerLayoutFlag, bool(int id), false);

    // The pages the explorer's current tab shows let go of the selected
    // object (false) or take it again (true), as the edit screen is left or
    // entered; non-zero when the tab's configuration had its pages told.
    // Empty: No explorer pages to tell.
    SERVICE(QueryExplorerEffectConfig, int(bool activate), 0);

    // Every tab's tool bar sets its scroll bar again for the size it has, its
    // tips following the program's switch.
    // Empty: No explorer tool bars.
    SERVICE(RefreshExplorerToolBars, void());

    // The explorer window goes away (the main frame closes).
    // Empty: No explorer window to destroy.
    SERVICE(DestroyExplorerLayoutWindow, void());

    // The video effects tab with the sub-page of the command (52600..52699).
    // Empty: No effect sub-page opens.
    SERVICE(OpenExplorerEffectSubPage, void(unsigned command));

    // While a capture records the explorer's controls are locked; answers
    // whether they were, which the caller hands back when it ends, so that
    // nested locks restore.
    // Empty: No explorer pane scans while a recording runs.
    SERVICE(SetExplorerCaptureLock, bool(bool locked), false);
};

inline ExplorerServices& GetExplorerServices() { return ServiceTable<ExplorerServices>(); }
