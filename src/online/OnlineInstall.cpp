#include "online/OnlineInstall.h"

#include "online/AlbumSyncDialog.h"
#include "online/ContentBrowser.h"
#include "online/ContentPackages.h"
#include "online/KebLoginDialog.h"
#include "online/TaskIniParser.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "online/ServicePages.h"
#include "online/UploadCommands.h"
#include "online/WebLinks.h"
#include "platform/mfc/WinApp.h"
#include "online/XmlQuery.h"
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
    RegisterTaskIniLogChannel();
    OnlineServices& online = GetOnlineServices();
    online.PrepareXmlDocument = &PrepareXmlDocument;
    online.GetXPathText = [](const xmldom::Document& document, const xmldom::Node& node, const std::string& xpath,
                             const std::string& defaultText) {
        return GetXPathText(document, node, xpath, defaultText);
    };
    online.OpenContentCatalogue = [](CWnd* owner, int openFolderAfter, int timeContent) {
        OpenContentCatalogue(owner, openFolderAfter, timeContent);
    };
    online.OpenContentServiceBrowser = [] { OpenContentCatalogueEx(); };
    // The explorer's "Internet film" asks for the catalogue of the current project.
    online.ShowOnlineContentService = [](int mode) { OpenContentCatalogue(AfxGetMainWnd(), mode, 0); };
    online.RunContentServiceDialog = [](CWnd* owner, int openFolderAfter, int size, int kind, int askFirst) {
        ContentServiceRequest request{};
        request.cbSize = static_cast<uint32_t>(size);
        request.kind = kind;
        return RunContentServiceDialog(owner, openFolderAfter, &request, nullptr, askFirst) != 0;
    };
    online.ImportMediaBackup = [] { ImportMediaBackup(); };
    online.IsContentPackageFile = [](const char* path) { return IsContentPackageFile(path) != 0; };
    online.InstallContentPackage = [](const char* path) { return InstallContentPackage(path, nullptr) != 0; };
    online.ExtractPackagePreview = [](std::string* out, const char* path) {
        return path && ExtractPackagePreview(out, path);
    };
    online.QueryRedirectValue = &LookUpLink;
    online.OpenWebLink = &OpenWebLinkWithQuery;
    // The settings name the root folder by its string; the helper reads the same one.
    online.CreateDownloadFolder = [](const char*) { EnsureDownloadRoot(); };
    online.CreateAlbumBridge = &CreateKebAlbumBridge;
    online.GetAlbumComponentPath = [] { return FindKebComponentPath(CurrentKebProgramFolder()); };
    online.ManageOnlineLogins = [] { ManageOnlineLogins(); };
    online.OpenAlbumDownloadDialog = &OpenAlbumDownloadDialog;
    online.OpenOnlineAlbumPage = &OpenMyWebPage;
    online.RunAlbumServicesDialog = &OpenVideoPluginsPage;
    online.OpenOnlineMediaOrganiser = &OpenOnlineVandrel;
    online.OpenRegisterPage = [] { OpenRegisterPage(nullptr); };
    online.ShowKnowledgeBase = &OpenKnowledgeBase;
    online.OpenOnlineServiceLink = &OpenServiceLink;
    online.SendFileThroughComponent = &SendFileThroughComponent;
    online.UploadToCommunity = &UploadToCommunity;
    online.AskAlbumLogin = [](zqkeb::KebCredentials* login, int32_t* save) {
        return AskUserData(login, save, nullptr);
    };
    online.RunOnlineServicesSetup = &RunOnlineServicesSetup;
    online.ExportMovieToAlbum = [](ProjektInfo* project, int mode, int keep, int asVideo, int flags, int) {
        UploadCurrentMovie(project, mode, keep, asVideo, static_cast<uint32_t>(flags));
    };
    online.UpdateAlbumMovieCommand = [](ProjektInfo* project, int mode, int asVideo, CCmdUI* ui) {
        CanUploadCurrentMovie(project, mode, asVideo, ui);
    };
    online.ExportMovieMediaToAlbum = [](ProjektInfo* project, int mode, int all, int flags) {
        ExportToOnlineAlbum(project, mode, all, static_cast<uint32_t>(flags));
    };
    online.ExportToOnlineAlbum = [](ProjektInfo* project, int mode, int all, CCmdUI* ui) {
        CanExportToOnlineAlbum(project, mode, all, ui);
    };
    online.UploadDiscFilesToAlbum = &UploadDiscFilesToAlbum;
    online.RunAlbumRangeCommand = &OnOnlineMenuCommand;
    online.UpdateAlbumRangeCommand = &OnUpdateOnlineMenuCommand;
}

void RemoveOnlineServices()
{
    OnlineServices& online = GetOnlineServices();
    online.PrepareXmlDocument = nullptr;
    online.GetXPathText = nullptr;
    online.QueryRedirectValue = nullptr;
    online.OpenWebLink = nullptr;
    online.IsContentPackageFile = nullptr;
    online.InstallContentPackage = nullptr;
    online.ExtractPackagePreview = nullptr;
    online.CreateDownloadFolder = nullptr;
    online.CreateAlbumBridge = nullptr;
    online.GetAlbumComponentPath = nullptr;
    online.ManageOnlineLogins = nullptr;
    online.OpenAlbumDownloadDialog = nullptr;
    online.OpenOnlineAlbumPage = nullptr;
    online.RunAlbumServicesDialog = nullptr;
    online.OpenOnlineMediaOrganiser = nullptr;
    online.OpenRegisterPage = nullptr;
    online.ShowKnowledgeBase = nullptr;
    online.OpenOnlineServiceLink = nullptr;
    online.SendFileThroughComponent = nullptr;
    online.UploadToCommunity = nullptr;
    online.AskAlbumLogin = nullptr;
    online.RunOnlineServicesSetup = nullptr;
    online.ExportMovieToAlbum = nullptr;
    online.UpdateAlbumMovieCommand = nullptr;
    online.ExportMovieMediaToAlbum = nullptr;
    online.ExportToOnlineAlbum = nullptr;
    online.UploadDiscFilesToAlbum = nullptr;
    online.RunAlbumRangeCommand = nullptr;
    online.UpdateAlbumRangeCommand = nullptr;
    online.OpenContentCatalogue = nullptr;
    online.OpenContentServiceBrowser = nullptr;
    online.ShowOnlineContentService = nullptr;
    online.RunContentServiceDialog = nullptr;
    online.ImportMediaBackup = nullptr;
    UnregisterTaskIniLogChannel();
    UnregisterAlbumLogChannel();
}
