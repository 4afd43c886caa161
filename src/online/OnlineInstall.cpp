#include "online/OnlineInstall.h"

#include "online/OnlineHelpers.h"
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
}

void RemoveOnlineServices()
{
    OnlineServices& online = GetOnlineServices();
    online.QueryRedirectValue = nullptr;
    online.CreateDownloadFolder = nullptr;
    UnregisterAlbumLogChannel();
}
