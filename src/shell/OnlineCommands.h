// Document commands that hand media to the online album or open the
// maker's download page.
#pragma once

#include "platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

class IAlbumBridge;
class CCmdUI;
struct ProjektInfo;

// Commands of this group.
constexpr UINT ID_UPLOAD_EXPLORER_SELECTION = 34280;
constexpr UINT ID_UPLOAD_EXPLORER_SELECTION_2 = 35109; // shares the update rule, does nothing
constexpr UINT ID_FREE_DOWNLOAD = 35219;

// Where the download page lives when the online link table names none.
constexpr const char* kMakerHomePage = "https://www.orvex.example/";

// The online album's bridge in a mode; null without the online services.
std::unique_ptr<IAlbumBridge> CreateAlbumBridge(int mode);
// The media explorer's selected files that the component takes, except
// type codes 5 and 6; true when one was added.
bool CollectAcceptedExplorerFiles(IAlbumBridge& bridge, std::vector<std::string>* paths);
void UploadExplorerSelectionToAlbum(int mode, uint32_t runFlags);
// True when the component is there and takes a selected file; the
// command's state follows when given.
bool CanUploadExplorerSelectionToAlbum(int mode, CCmdUI* ui);
// The state of the album export commands (34281, 34282, 34746 to 34749,
// 34829, 5818, 7426 to 7446), asked of the online services; disabled
// without them.
void UpdateAlbumExportCommand(ProjektInfo* project, unsigned command, CCmdUI* ui);
// The maker's download page in the web browser; false when it is not a
// web address or no browser could be started.
bool OpenDownloadPage();
