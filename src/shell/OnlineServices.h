// Services of the online services for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ProgramLaunch.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Errors.h"
#include "shell/ExternalProgramLinks.h"

#include <memory>
#include <string>

namespace zqkeb {
struct KebCredentials;
}
namespace xmldom {
class Document;
class Node;
} // namespace xmldom
struct TUploadEntry;

// The content service's request record, and kinds of content it offers.
constexpr int CONTENT_SERVICE_REQUEST_SIZE = 308;
constexpr int CONTENT_KIND_MORE_STYLES = 13, CONTENT_KIND_MUSIC = 14, CONTENT_KIND_EMOTION_STYLES = 17;

struct OnlineServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"OnlineServices", 33, "online services"};

    // Empty: No download folder is created.
    SERVICE(CreateDownloadFolder, void(const char* name));

    // The configuration of the online services, with the parent window.
    // Empty: No online services to configure.
    SERVICE(RunOnlineServicesSetup, void(HWND parent));

    // Empty: No album component, so no bridge: the album commands stay disabled.
    SERVICE(CreateAlbumBridge, std::unique_ptr<IAlbumBridge>(int mode), nullptr);

    // The album component's library in the program folder.
    // Empty: The library is looked for by its name.
    SERVICE(GetAlbumComponentPath, std::string(), [] { return std::string(); });

    // The online link table's value of the key, else the default.
    // the default
    // Empty: No online link table: the caller's default link is used.
    SERVICE(QueryRedirectValue, std::string(const char* application, const char* key, const char* defaultLink),
            [](const char*, const char*, const char* defaultLink) {
                return std::string(defaultLink ? defaultLink : "");
            });

    // A document set up for the XPath queries of its reader, with the
    // namespace declarations of their prefixes (null: none); a null
    // document or declarations that cannot be read throw ("MSXML error").
    // Empty: No XML queries: the document stays as it was loaded.
    SERVICE(PrepareXmlDocument, void(xmldom::Document* document, const char* namespaces));

    // The text of the first node an XPath selects below a node of the
    // document (empty node: the document), else the default.
    // Empty: No XML queries: every query gives its default.
    SERVICE(GetXPathText,
            std::string(const xmldom::Document& document, const xmldom::Node& node, const std::string& xpath,
                        const std::string& defaultText),
            [](const xmldom::Document&, const xmldom::Node&, const std::string&, const std::string& defaultText) {
                return defaultText;
            });

    // Opens the link table's address of the key in section WEB (the default
    // address when the table has none), with the query appended.
    // Empty: No online link table: the default address opens as it stands.
    SERVICE(OpenWebLink, void(const char* key, const char* defaultUrl, const char* query),
            [](const char*, const char* defaultUrl, const char*) {
                if (defaultUrl)
                    (void)OpenWebAddress(defaultUrl);
            });

    // Update rules of the album export commands; without them the commands
    // are disabled.
    // Empty: No album component: the command state is not set here.
    SERVICE(ExportToOnlineAlbum, void(ProjektInfo* project, int mode, int kind, CCmdUI* ui));

    // Empty: No album component: the command state is not set here.
    SERVICE(UpdateAlbumMovieCommand, void(ProjektInfo* project, int mode, int video, CCmdUI* ui));

    // Empty: No album component: the command state is not set here.
    SERVICE(UpdateAlbumRangeCommand, void(ProjektInfo* project, CCmdUI* ui));

    // The album's login asked of the user into the record; `save` says
    // whether the login is kept. S_OK when the user confirmed.
    // Empty: Nobody to ask: a login needs stored credentials.
    SERVICE(AskAlbumLogin, HRESULT(zqkeb::KebCredentials* login, int32_t* save),
            [](zqkeb::KebCredentials*, int32_t*) { return E_FAIL; });

    // A content package by its extension (".MTP", ".MIS").
    // Empty: No online services: no file is a package.
    SERVICE(IsContentPackageFile, bool(const char* path), false);

    // The package's preview picture written to a new private file, its path
    // in `out` (the caller removes it once read); false when it has none.
    // Empty: No online services: packages show no picture of their own.
    SERVICE(ExtractPackagePreview, bool(std::string* out, const char* path), false);

    // The package installed after the user, told its name and tasks,
    // agreed; true when its script ran.
    // Empty: No package runner: nothing runs; the user is told.
    SERVICE(InstallContentPackage, bool(const char* path), [](const char*) {
        ShowNotAvailableYet();
        return false;
    });

    // The online content service for the current project, in a mode.
    // Empty: No content service opens; the user is told.
    SERVICE(ShowOnlineContentService, void(int mode), [](int) { ShowNotAvailableYet(); });

    // The extended content catalogue.
    // Empty: No content service window opens; the user is told.
    SERVICE(OpenContentServiceBrowser, void(), [] { ShowNotAvailableYet(); });

    // Empty: Nothing is uploaded; the user is told.
    SERVICE(ExportMovieMediaToAlbum, void(ProjektInfo* project, int mode, int all, int flags),
            [](ProjektInfo*, int, int, int) { ShowNotAvailableYet(); });

    // Empty: Nothing is uploaded; the user is told.
    SERVICE(ExportMovieToAlbum, void(ProjektInfo* project, int mode, int video, int movie, int a, int b),
            [](ProjektInfo*, int, int, int, int, int) { ShowNotAvailableYet(); });

    // The movie (or, with none, the media explorer's chosen files) sent to
    // a video community.
    // Empty: Nothing is uploaded; the user is told.
    SERVICE(UploadToCommunity, void(ProjektInfo* project), [](ProjektInfo*) { ShowNotAvailableYet(); });

    // Empty: No account manager opens; the user is told.
    SERVICE(ManageOnlineLogins, void(), [] { ShowNotAvailableYet(); });

    // Empty: No download dialog opens; the user is told.
    SERVICE(OpenAlbumDownloadDialog, void(), [] { ShowNotAvailableYet(); });

    // The user's own web page on the album service.
    // Empty: No album page opens; the user is told.
    SERVICE(OpenOnlineAlbumPage, void(), [] { ShowNotAvailableYet(); });

    // The service's page of video plug-ins for this product.
    // Empty: No album services page opens; the user is told.
    SERVICE(RunAlbumServicesDialog, void(), [] { ShowNotAvailableYet(); });

    // The service's media organiser for the album account.
    // Empty: No media organiser opens; the user is told.
    SERVICE(OpenOnlineMediaOrganiser, void(), [] { ShowNotAvailableYet(); });

    // The service's registration page.
    // Empty: No registration page opens; the user is told.
    SERVICE(OpenRegisterPage, void(), [] { ShowNotAvailableYet(); });

    // The file posted to the address through the album component; the
    // messages (when not empty) tell how it went. True unless it failed.
    // Empty: No album component: the caller sends the file itself.
    SERVICE(SendFileThroughComponent,
            bool(const char* file, const char* address, const char* success, const char* failure), false);

    // Empty: No backup import dialog opens; the user is told.
    SERVICE(ImportMediaBackup, void(), [] { ShowNotAvailableYet(); });

    // The disc maker's files handed to the online album in order, up to the
    // first entry without an existing file; the album run's result.
    // Empty: No album component: nothing is uploaded.
    SERVICE(UploadDiscFilesToAlbum, HRESULT(uint32_t count, const TUploadEntry* entries), E_FAIL);

    // Empty: The album command is skipped; the user is told.
    SERVICE(RunAlbumRangeCommand, void(unsigned command, ProjektInfo* project),
            [](unsigned, ProjektInfo*) { ShowNotAvailableYet(); });

    // The content catalogue; with openFolderAfter the download folder is
    // shown afterwards, the third counts a time-content use.
    // Empty: No catalogue opens; the user is told.
    SERVICE(OpenContentCatalogue, void(CWnd* owner, int a, int b), [](CWnd*, int, int) { ShowNotAvailableYet(); });

    // The content service dialog for a request record of `request` bytes and
    // a kind: true when it imported content.
    // Empty: No content service dialog opens, so nothing is imported; the
    // user is told.
    SERVICE(RunContentServiceDialog, bool(CWnd* owner, int mode, int request, int subKind, int flags),
            [](CWnd*, int, int, int, int) {
                ShowNotAvailableYet();
                return false;
            });

    // The knowledge base on one of its pages.
    // Empty: No online services: the knowledge base does not open; the user is told.
    SERVICE(ShowKnowledgeBase, void(int page), [](int) { ShowNotAvailableYet(); });

    // The online service's link of a kind (6 web site, 8 blog, 10 to 14 shops
    // and services), opened as a web address.
    // Empty: No online link table: the link does not open; the user is told.
    SERVICE(OpenOnlineServiceLink, void(int kind), [](int) { ShowNotAvailableYet(); });
};

inline OnlineServices& GetOnlineServices() { return ServiceTable<OnlineServices>(); }
