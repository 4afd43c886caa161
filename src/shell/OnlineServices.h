// Services of the online services (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Wnd.h"
#include "shell/ExternalProgramLinks.h"

#include <memory>
#include <string>

// The content service's request record, and kinds of content it offers.
constexpr int CONTENT_SERVICE_REQUEST_SIZE = 308;
constexpr int CONTENT_KIND_MORE_STYLES = 13, CONTENT_KIND_MUSIC = 14;

struct OnlineServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"OnlineServices", 33, "online services"};

    // Empty: No download folder is created.
    SERVICE(CreateDownloadFolder, void(const char* name));

    // Empty: No album component, so no bridge: the album commands stay disabled.
    SERVICE(CreateAlbumBridge, std::unique_ptr<IAlbumBridge>(int mode), nullptr);

    // The online link table's value of the key, else the default.
    // the default
    // Empty: No online link table: the caller's default link is used.
    SERVICE(QueryRedirectValue, std::string(const char* application, const char* key, const char* defaultLink),
            [](const char*, const char*, const char* defaultLink) {
                return std::string(defaultLink ? defaultLink : "");
            });

    // Update rules of the album export commands; without them the commands
    // are disabled.
    // Empty: No album component: the command state is not set here.
    SERVICE(ExportToOnlineAlbum, void(ProjektInfo* project, int mode, int kind, CCmdUI* ui));

    // Empty: No album component: the command state is not set here.
    SERVICE(UpdateAlbumMovieCommand, void(ProjektInfo* project, int mode, int video, CCmdUI* ui));

    // Empty: No album component: the command state is not set here.
    SERVICE(UpdateAlbumRangeCommand, void(ProjektInfo* project, CCmdUI* ui));

    // Empty: No content service window opens.
    SERVICE(OpenContentServiceBrowser, void());

    // Empty: Nothing is uploaded.
    SERVICE(ExportMovieMediaToAlbum, void(ProjektInfo* project, int mode, int all, int flags));

    // Empty: Nothing is uploaded.
    SERVICE(ExportMovieToAlbum, void(ProjektInfo* project, int mode, int video, int movie, int a, int b));

    // Empty: No download dialog opens.
    SERVICE(OpenAlbumDownloadDialog, void());

    // Empty: No album page opens.
    SERVICE(OpenOnlineAlbumPage, void());

    // Empty: No album services dialog opens.
    SERVICE(RunAlbumServicesDialog, void());

    // Empty: No backup import dialog opens.
    SERVICE(ImportMediaBackup, void());

    // Empty: The album command is skipped.
    SERVICE(RunAlbumRangeCommand, void(unsigned command, ProjektInfo* project));

    // Empty: No catalogue opens.
    SERVICE(OpenContentCatalogue, void(CWnd* owner, int a, int b));

    // The content service dialog for a request record of `request` bytes and
    // a kind: true when it imported content.
    // Empty: No content service dialog opens, so nothing is imported.
    SERVICE(RunContentServiceDialog, bool(CWnd* owner, int mode, int request, int subKind, int flags), false);

    // The knowledge base on one of its pages.
    // Empty: No online services: the knowledge base does not open.
    SERVICE(ShowKnowledgeBase, void(int page));

    // The online service's link of a kind (6 web site, 8 blog, 10 to 14 shops
    // and services), opened as a web address.
    // Empty: No online link table: the link does not open.
    SERVICE(OpenOnlineServiceLink, void(int kind));
};

inline OnlineServices& GetOnlineServices() { return ServiceTable<OnlineServices>(); }
