// The main frame's commands that make, open and save the disc project, show the system information, play the
// tutorial and commercial videos, reach the TV recorder's pop-up entries and
// open the online service's links and knowledge base.
#include "mainframe/MainFrameCommands.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameMenus.h"

#include "audio/ShellServices.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "editing/MaintenanceServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/OnlineServices.h"
#include "shell/SysInfoDialog.h"
#include "shell/SystemHelpers.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT ID_SAVE_DISC_PROJECT = 33471;
constexpr UINT ID_FIRST_TUTORIAL = 33338;
constexpr UINT ID_FIRST_COMMERCIAL = 34202;
constexpr UINT ID_FIRST_RECORDER_OPTION = 35001;
constexpr UINT IDS_INSERT_INSTALLATION_DISC = 2028;

// Online commands that open a link of the online service (kind) or a page
// of its knowledge base.
struct OnlineLink {
    UINT command;
    int kind;
    int knowledgePage;
};
constexpr OnlineLink kOnlineLinks[] = {
    {52009, 8, 0},  {52010, 6, 0},  {52016, 0, 1},  {52017, 0, 2},  {52018, 0, 4},  {52019, 0, 3},  {52020, 0, 6},
    {52022, 12, 0}, {52027, 12, 0}, {52026, 11, 0}, {52343, 11, 0}, {52028, 10, 0}, {52029, 14, 0}, {52340, 13, 0},
};
constexpr UINT ID_ONLINE_HELP = 52344;
constexpr uint32_t kOnlineHelpTopic = 117880;

} // namespace

void CMainFrameCommands::OnSystemInformation() { ShowSysInfo(); }

void CMainFrameCommands::OnSaveDiscProject(UINT id)
{
    DiscServices& disc = GetDiscServices();
    disc.SaveProject(disc.GetCurrentDiscProject());
    // The disc-project command also brings the captions and the fill level up to date.
    if (id == ID_SAVE_DISC_PROJECT) {
        UpdateCaptionTexts();
        UpdateDiscFillLevel();
    }
}

void CMainFrameCommands::OnDiscProjectFileCommand(UINT id)
{
    DiscServices& disc = GetDiscServices();
    if (id == ID_NEW_DISC_PROJECT_FILE)
        disc.NewDiscProjectCommand();
    else if (id == ID_OPEN_DISC_PROJECT_FILE)
        disc.OpenDiscProjectCommand();
    else
        disc.SaveDiscProjectAsCommand();
    UpdateCaptionTexts();
    UpdateDiscFillLevel();
}

void CMainFrameCommands::OnModuleDiscProjectCommand(UINT id)
{
    GetDiscServices().ModuleDiscProjectCommand(id);
    UpdateCaptionTexts();
    UpdateDiscFillLevel();
}

void CMainFrameCommands::OnTutorialVideo(UINT id)
{
    const int number = int(id - ID_FIRST_TUTORIAL) + 1;
    std::string path;
    while (!GetMaintenanceServices().FindTutorialVideo(number, &path)) {
        char text[512];
        std::snprintf(text, sizeof text,
                      LoadResStringDefault(IDS_INSERT_INSTALLATION_DISC, "Inserisci il CD-ROM di installazione %s"),
                      GetProgramTitle().c_str());
        if (!GetUiSink().AskTwoButtons({text, "OK", "Annulla", MB_ICONEXCLAMATION}))
            return;
    }
    GetMaintenanceServices().PlayVideoFile(path.c_str());
}

void CMainFrameCommands::OnCommercialVideo(UINT id)
{
    std::string path;
    if (GetMaintenanceServices().GetCommercialVideoPath(int(id - ID_FIRST_COMMERCIAL) + 1, &path))
        GetMaintenanceServices().PlayVideoFile(path.c_str());
}

void CMainFrameCommands::OnUpdateCommercialVideo(CCmdUI* item)
{
    std::string path;
    item->Enable(GetMaintenanceServices().GetCommercialVideoPath(int(item->m_nID - ID_FIRST_COMMERCIAL) + 1, &path));
}

void CMainFrameCommands::OnRecorderOption(UINT id)
{
    if (GetTvRecorderServices().GetRecorderWindow())
        GetTvRecorderServices().SetRecorderOption(int(id - ID_FIRST_RECORDER_OPTION) + 1);
}

void CMainFrameCommands::OnUpdateRecorderOption(CCmdUI* item)
{
    item->SetCheck(GetTvRecorderServices().GetRecorderOption() == int(item->m_nID - ID_FIRST_RECORDER_OPTION) + 1);
}

void CMainFrameCommands::OnRecorderNowInfo()
{
    if (GetTvRecorderServices().GetRecorderWindow())
        GetTvRecorderServices().ShowRecorderNowInfo();
}

void CMainFrameCommands::OnRecorderCaptureSize() { GetTvRecorderServices().ResizeRecorderToVideo(); }

void CMainFrameCommands::OnUpdateRecorderCaptureSize(CCmdUI* item)
{
    const bool fitting = GetTvRecorderServices().IsRecorderVideoSizeFitting();
    item->Enable(fitting);
    item->SetCheck(fitting && GetTvRecorderServices().IsRecorderAtVideoSize());
}

void CMainFrameCommands::OnRecorderLastRecording(UINT id) { GetTvRecorderServices().OpenRecorderLastRecording(id); }

bool CMainFrameCommands::OpenOnlineLink(UINT id)
{
    if (id == ID_ONLINE_HELP) {
        GetShellServices().ShowHelpTopic(kOnlineHelpTopic);
        return true;
    }
    for (const OnlineLink& link : kOnlineLinks) {
        if (link.command != id)
            continue;
        if (link.knowledgePage)
            GetOnlineServices().ShowKnowledgeBase(link.knowledgePage);
        else
            GetOnlineServices().OpenOnlineServiceLink(link.kind);
        return true;
    }
    return false;
}
