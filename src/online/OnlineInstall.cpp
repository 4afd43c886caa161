#include "online/OnlineInstall.h"

#include "online/KebLoginDialog.h"
#include "online/OnlineHelpers.h"
#include "online/UploadCommands.h"
#include "online/WebLinks.h"
#include "shell/OnlineServices.h"

namespace {

std::string LookUpLink(const char* section, const char* key, const char* defaultLink)
{
    return QueryRedirectValue(section, key, defaultLink, REDIRECT_REFRESHED);
}

} // namespace

void InstallOnlineServices()
{
    RegisterAlbumLogChannel();
    OnlineServices& online = GetOnlineServices();
    online.QueryRedirectValue = &LookUpLink;
    // The settings name the root folder by its string; the helper reads the same one.
    online.CreateDownloadFolder = [](const char*) { EnsureDownloadRoot(); };
    online.CreateAlbumBridge = &CreateKebAlbumBridge;
    online.ManageOnlineLogins = [] { ManageOnlineLogins(); };
    online.ExportMovieToAlbum = [](ProjektInfo* project, int mode, int keep, int asVideo, int flags, int) {
        UploadCurrentMovie(project, mode, keep, asVideo, static_cast<uint32_t>(flags));
    };
    online.UpdateAlbumMovieCommand = [](ProjektInfo* project, int mode, int asVideo, CCmdUI* ui) {
        CanUploadCurrentMovie(project, mode, asVideo, ui);
    };
}

void RemoveOnlineServices()
{
    OnlineServices& online = GetOnlineServices();
    online.QueryRedirectValue = nullptr;
    online.CreateDownloadFolder = nullptr;
    online.CreateAlbumBridge = nullptr;
    online.ManageOnlineLogins = nullptr;
    online.ExportMovieToAlbum = nullptr;
    online.UpdateAlbumMovieCommand = nullptr;
    UnregisterAlbumLogChannel();
}
