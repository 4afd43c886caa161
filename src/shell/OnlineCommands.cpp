#include "shell/OnlineCommands.h"

#include "audio/ShellServices.h"
#include "core/ProgramLaunch.h"
#include "core/ServiceCall.h"
#include "platform/mfc/CmdTarget.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/SaveSampleBase.h"
#include "model/ExplorerServices.h"
#include "shell/OnlineServices.h"

namespace {

constexpr uint32_t kAlbumRunFlags = 0x300000;

bool IsExcludedAlbumType(int typeCode) { return typeCode == 5 || typeCode == 6; }

} // namespace

std::unique_ptr<IAlbumBridge> CreateAlbumBridge(int mode)
{
    OnlineServices& links = GetOnlineServices();
    return links.CreateAlbumBridge ? links.CreateAlbumBridge(mode) : nullptr;
}

bool CollectAcceptedExplorerFiles(IAlbumBridge& bridge, std::vector<std::string>* paths)
{
    // Asking the component about each file can take a while.
    ScopedWaitCursor waiting;
    bool added = false;
    std::vector<std::string> selected;
    GetExplorerServices().GetExplorerSelectedFiles(&selected);
    for (const std::string& path : selected) {
        int typeCode = 0;
        if (bridge.IsAcceptedMediaFile(path.c_str(), &typeCode) && !IsExcludedAlbumType(typeCode)) {
            if (paths)
                paths->push_back(path);
            added = true;
        }
    }
    return added;
}

void UploadExplorerSelectionToAlbum(int mode, uint32_t runFlags)
{
    std::unique_ptr<IAlbumBridge> bridge = CreateAlbumBridge(mode);
    if (!bridge || !bridge->IsComponentLoaded())
        return;
    std::vector<std::string> paths;
    if (!CollectAcceptedExplorerFiles(*bridge, &paths)) {
        bridge->ShowUnsupportedMediaMessage();
        return;
    }
    for (const std::string& path : paths)
        bridge->AddFile(path.c_str(), 0, 0);
    bridge->Run(runFlags | kAlbumRunFlags);
}

bool CanUploadExplorerSelectionToAlbum(int mode, CCmdUI* ui)
{
    std::unique_ptr<IAlbumBridge> bridge = CreateAlbumBridge(mode);
    const bool can = bridge && bridge->IsComponentLoaded() && CollectAcceptedExplorerFiles(*bridge, nullptr);
    if (ui)
        ui->Enable(can);
    return can;
}

void UpdateAlbumExportCommand(ProjektInfo* project, unsigned command, CCmdUI* ui)
{
    OnlineServices& links = GetOnlineServices();
    const bool range = command >= 7426 && command <= 7446;
    const bool movie = command == 34746 || command == 34748 || command == 34829;
    const bool sound = command == 34747 || command == 34749 || command == 5818;
    if (command == 34281 || command == 34282) {
        if (links.ExportToOnlineAlbum)
            return links.ExportToOnlineAlbum(project, 0, command == 34282 ? 1 : 0, ui);
    } else if (movie || sound) {
        if (links.UpdateAlbumMovieCommand)
            return links.UpdateAlbumMovieCommand(project, 0, movie ? 1 : 0, ui);
    } else if (range && links.UpdateAlbumRangeCommand) {
        return links.UpdateAlbumRangeCommand(project, ui);
    }
    if (ui)
        ui->Enable(FALSE);
}

bool OpenDownloadPage()
{
    const std::string application = SaveSampleBase.ProgName;
    const std::string link = (GetOnlineServices().QueryRedirectValue
                                  ? GetOnlineServices().QueryRedirectValue(application.c_str(), "DownloadPage",
                                                                           kMakerHomePage)
                                  : std::string(kMakerHomePage));
    return OpenWebAddress(link.c_str());
}
