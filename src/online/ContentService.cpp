// How the program's callers reach the content catalogue: a request for one
// kind of content (with a requester first when asked), the catalogue from
// the menu and the media explorer, the time content of the current movie,
// the online-services download and the download folder in the explorer.
#include "online/ContentBrowser.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "model/ExplorerServices.h"
#include "model/records/ModelRecords.h"
#include "online/OrvexKeb.h"
#include "platform/mfc/WinApp.h"
#include "shell/FlexReq.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t kTimeContentOptionBit = 0x100;

// The catalogue stops playback first (twice, as the transport's own stop).
void StopPlaybackForCatalogue()
{
    for (int i = 0; i < 2; ++i)
        if (ProjektInfo* playing = GetPlayingProject())
            StopPlayingProject(playing);
}

// The catalogue run modally; a request receives the download folder.
uint32_t RunCatalogue(CWnd* parent, UINT dialogId, ContentServiceRequest* request, int openFolderAfter)
{
    CZqBrinlo dialog(parent, dialogId);
    if (request)
        dialog.request = *request;
    dialog.DoModal();
    if (request) {
        const std::string folder = GetLastDownloadDirectory();
        std::memset(request->downloadFolder, 0, sizeof request->downloadFolder);
        std::strncpy(request->downloadFolder, folder.c_str(), sizeof request->downloadFolder - 1);
    }
    if (openFolderAfter && dialog.produced)
        ShowFolderInExplorer(dialog.GetLastDownloadFolder());
    return dialog.produced;
}

} // namespace

uint32_t RunContentServiceDialog(CWnd* parent, int openFolderAfter, ContentServiceRequest* request, const char* text,
                                 int askFirst)
{
    if (!request || request->cbSize != sizeof(ContentServiceRequest))
        return 0;
    CFlexReq requester(parent, 3);
    requester.SetStyle(0x2500);
    if (text && *text)
        requester.SetText("%s", text);
    else
        requester.SetTextId(5705);
    requester.SetHideMode(2, "ShowInfoOpenJVQ");
    requester.SetButtonTextId(0, 5709);
    requester.SetButtonTextId(1, 1583);
    requester.SetButtonTextId(2, 5704);
    requester.SetIcon(32);
    const int answer = askFirst ? requester.DoModal() : 0;
    COrvexKeb bridge(KEB_RUN_SERVICES);
    if (answer == 1)
        return 0;
    if (answer == 2) {
        bridge.Run(0);
        return 0;
    }
    if (request->kind == kContentKindTimeContent)
        SaveSampleBase.Flags |= static_cast<int32_t>(kTimeContentOptionBit);
    StopPlaybackForCatalogue();
    const uint32_t produced = RunCatalogue(parent, kBrinloDialogId, request, openFolderAfter);
    CCRMSession::CountUse("OpenBrinloSuggestion", "ONLINE_SERVICES", 0, 1, 1);
    return produced;
}

void OpenContentCatalogue(CWnd* parent, int openFolderAfter, int timeContentCounter)
{
    StopPlaybackForCatalogue();
    RunCatalogue(parent, kBrinloDialogId, nullptr, openFolderAfter);
    COrvexKeb bridge(KEB_RUN_SERVICES);
    bridge.UpdateServices(false, std::time(nullptr));
    CCRMSession::CountUse(timeContentCounter ? "OpenBrinloTimeContent" : "OpenBrinlo", "ONLINE_SERVICES", 0, 1, 1);
}

void OpenContentCatalogueEx()
{
    StopPlaybackForCatalogue();
    RunCatalogue(AfxGetMainWnd(), kBrinloExDialogId, nullptr, 1);
    COrvexKeb bridge(KEB_RUN_SERVICES);
    bridge.UpdateServices(false, std::time(nullptr));
}

void RequestTimeContent(int noRequester)
{
    ContentServiceRequest request{};
    request.cbSize = sizeof request;
    request.kind = kContentKindTimeContent;
    std::string text;
    if (const ProjektInfo* project = GetMainFrameServices().GetCurrentProject()) {
        const std::string format = LoadStringChecked(7939);
        if (format.find("RC String") != 0 && !format.empty()) {
            char formatted[1024] = {};
            std::snprintf(formatted, sizeof formatted, format.c_str(),
                          std::filesystem::path(project->pi_FileName).stem().c_str());
            text = formatted;
        }
    }
    RunContentServiceDialog(AfxGetMainWnd(), 1, &request, text.c_str(), noRequester ? 0 : 1);
}

void ShowFolderInExplorer(const std::string& folder)
{
    const std::string shown = folder.empty() ? std::string(GetLastDownloadDirectory()) : folder;
    // The files tab shows the folder with the downloads at the top of its lists.
    ExplorerServices& explorer = GetExplorerServices();
    explorer.ShowExplorerFolder(0, shown.c_str());
    explorer.ShowExplorerListsAsList();
    explorer.SortExplorerListsByDate();
}

void RunOnlineServicesSetup(HWND parent)
{
    if (!parent)
        return;
    COrvexKeb bridge(KEB_RUN_DOWNLOAD);
    bridge.ieWidth = 700;
    bridge.ieHeight = 800;
    // Without a service to show its setup page the button says so rather
    // than doing nothing.
    if (FAILED(bridge.RunDownload(parent, true)))
        ShowNotAvailableYet();
}
