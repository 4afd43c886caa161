// Services of the media explorer pane (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once
#include <vector>
#include <string>
#include <cstdint>

#include "core/ServiceCall.h"

// Folders the media explorer is asked to show.
enum class ExplorerFolder { AudioEffects, VideoMixEffects, VisualEffects, SpecialFolder1 };

struct ExplorerServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ExplorerServices", 32, "media explorer pane"};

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
    // Empty: No media explorer: the list stays empty.
    SERVICE(GetExplorerSelectedFiles, void(std::vector<std::string>* files));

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

    // Empty: No explorer tab is activated.
    SERVICE(ActivateExplorerTab, void(int tabId));

    // Empty: No explorer button is pressed.
    SERVICE(ClickExplorerButton, void(const char* buttonName));

    // Empty: No folder is shown.
    SERVICE(ShowExplorerFolder, void(int mode, ExplorerFolder folder));

    // Empty: The explorer command is skipped.
    SERVICE(ExecuteExplorerCommand, void(int command));

    // The video effects tab with the sub-page of the command (52600..52699).
    // Empty: No effect sub-page opens.
    SERVICE(OpenExplorerEffectSubPage, void(unsigned command));

    // While a capture records (locked 1) the explorer leaves the disk alone; 0 ends it.
    // Empty: No explorer pane scans while a recording runs.
    SERVICE(SetExplorerCaptureLock, void(int locked));
};

inline ExplorerServices& GetExplorerServices() { return ServiceTable<ExplorerServices>(); }
