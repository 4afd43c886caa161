/*
 * Turns each link of the help wizard, the workshop entries and the news feed into calls on one
 * host interface. The free functions at the end read a link's type and text from surface.ini and
 * hand them to CLinkActions, which checks them and picks the action; CProgramLinkHost passes the
 * work on to the program's services. The runner exists only between InstallProgramLinkActions and
 * RemoveProgramLinkActions, and outside that span the functions that run a surface.ini link do
 * nothing.
 */
#include "mainframe/LinkActions.h"
#include "mainframe/MainFrameCommands.h"

#include "core/InstallationFiles.h"
#include "core/MainFrameServices.h"
#include "core/ProgramLaunch.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "editing/MaintenanceServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "platform/user/Messages.h"
#include "platform/win32/MessageBoxCodes.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <strings.h>

namespace {

struct LinkCommand {
    int link;
    int command;
};

// Link numbers are unique and no command is 0, so 0 can stand for "no fixed command". Links 405
// and 407 carry ID_ALBUM_UPLOAD and ID_PRINT_SERVICE, which RunCommand posts only for a project
// with pictures.
constexpr LinkCommand kLinkCommands[] = {
    {102, 33211}, {104, 34175}, {105, 33192}, {106, 33311}, {107, 33405}, {203, 34289}, {312, 34178},
    {402, 34291}, {403, 34292}, {404, 34287}, {405, 34282}, {407, 34285}, {408, 34290}, {409, 34179},
    {501, 33402}, {502, 33625}, {503, 32824}, {504, 33438}, {601, 32827}, {602, 33169},
};

// A document of a link: a file inside the program folder, by its real path.
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    // Symbolic links and ".." resolved first, so neither leads out.
    std::error_code error;
    const std::string real = std::filesystem::weakly_canonical(path, error).string();
    // The added slash keeps sibling folders out: with the root "/opt/app/", the file
    // "/opt/app-old/a.pdf" does not match. rfind from position 0 serves as a starts-with test.
    const std::string root = std::filesystem::weakly_canonical(folder, error).string() + "/";
    return !error && real.rfind(root, 0) == 0 && std::filesystem::is_regular_file(real, error);
}

} // namespace

int HelpWizardLinkCommand(int link)
{
    for (const LinkCommand& c : kLinkCommands)
        if (c.link == link)
            return c.command;
    return 0;
}

void CLinkActions::RunLinkAction(int type, const std::string& text)
{
    m_tutorialStarted = false;
    // Every type except LINK_PLAY_TUTORIAL asks for screen mode 0 first when the disc maker shows,
    // even a type the switch then rejects. Visibility is asked again after the action, since the
    // action may have changed it.
    if (m_host.IsDiscMakerVisible() && type != LINK_PLAY_TUTORIAL)
        m_host.PostCommand(ID_SCREEN_MODE_0);
    switch (type) {
    case LINK_WEB_PAGE:
    case LINK_DOCUMENT:
        // The text decides here, not the type: a LINK_DOCUMENT holding a web address opens as a
        // web page. Text that is neither a web address nor a file inside the program folder is
        // dropped silently.
        if (IsWebAddress(text.c_str()))
            m_host.OpenWebAddress(text);
        else if (IsInsideFolder(text, m_host.ProgramFolder()))
            m_host.OpenProgramFile(text);
        break;
    case LINK_HELP_CONTEXT: m_host.ShowHelpContext(std::atoi(text.c_str())); break;
    case LINK_COMMAND: RunCommand(std::atoi(text.c_str())); break;
    case LINK_PLAY_TUTORIAL:
    case LINK_PREPARE_TUTORIAL: RunTutorial(type, text); break;
    default: return;
    }
    if (m_host.IsDiscMakerVisible())
        m_host.RefreshDiscMaker();
}

void CLinkActions::RunCommand(int command)
{
    switch (command) {
    case ID_ALBUM_UPLOAD:
    case ID_PRINT_SERVICE:
        if (!m_host.ProjectHasPictures()) {
            m_host.ShowMessage(kNeedsPicturesMessage);
            return;
        }
        m_host.PostCommand(command);
        return;
    case ID_COMPANION_MEDIA_1:
    case ID_COMPANION_MEDIA_2: m_host.StartCompanion(command); return;
    case ID_ONLINE_LINK: m_host.RunOnlineLink(ID_ONLINE_LINK); return;
    default: m_host.PostCommand(command);
    }
}

void CLinkActions::RunTutorial(int type, const std::string& text)
{
    // Only a plain name of the tutorials folder.
    if (text.empty() || text.find('/') != std::string::npos || text == "." || text == "..")
        return;
    const std::string path = m_host.ProgramFolder() + "Tutorials/" + text;
    // In preview state 1 the tutorial is neither counted nor is the preview stopped; in other
    // states both happen before the new video starts.
    if (m_host.PreviewState() != 1) {
        m_host.CountUse("TUTORIALS", text);
        m_host.StopPreview();
    }
    // A prepared tutorial counts as started although nothing plays. For LINK_PLAY_TUTORIAL the
    // result of PlayInMonitor replaces this value, and a rejected name leaves the false set by
    // RunLinkAction.
    m_tutorialStarted = true;
    if (type != LINK_PLAY_TUTORIAL)
        return;
    // The disc maker's screen shows no monitor: the preview plays without it.
    if (!m_host.IsDiscMakerVisible())
        m_host.PrepareMonitor();
    m_tutorialStarted = m_host.PlayInMonitor(path);
}

void CLinkActions::RunHelpWizardLink(int link, int flag, const std::string& action)
{
    if (link == 0)
        return;
    // The range covers types 1 to 5. LINK_PREPARE_TUTORIAL is 6 and falls through to the fixed
    // command, as flag 0 does.
    if (flag >= LINK_PLAY_TUTORIAL && flag <= LINK_COMMAND) {
        RunLinkAction(flag, action);
        return;
    }
    // A fixed command runs as a command link does, so that the album and
    // print topics on a movie without pictures say why nothing happens.
    if (const int command = HelpWizardLinkCommand(link))
        RunCommand(command);
    // No action can run from here, as the flag is outside 1 to 5 and the text is empty. The call
    // still clears the tutorial mark and takes a visible disc maker to screen mode 0.
    RunLinkAction(flag, {});
}

void CLinkActions::RunNewsItem(const NewsItem& item)
{
    static const char* const kClicked[] = {"NFCWorkshopClicked", "NFCUpdateClicked", "NFCSaleClicked"};
    // The check keeps the index inside the array: category 2 reads entry 1, "NFCUpdateClicked". An
    // item of another category is not counted, but its action still runs.
    if (item.category >= NEWS_WORKSHOP && item.category <= NEWS_SALE)
        m_host.CountUse("NEWSFEED", kClicked[item.category - 1]);
    if (item.actionKind == NEWS_OPEN_LINK) {
        // Items come from a server: only web pages open.
        if (IsWebAddress(item.text.c_str()))
            m_host.OpenWebAddress(item.text);
    } else if (item.actionKind == NEWS_RUN_COMMAND) {
        RunItemCommand(item.text);
    }
}

void CLinkActions::RunItemCommand(const std::string& name)
{
    struct ItemCommand {
        const char* name;
        int command;
    };
    static constexpr ItemCommand kPosted[] = {
        {"CMD_OPEN_JVQ", 34408}, {"CMD_OPEN_CADREL", 34178}, {"CMD_PLAY_MAINTUTORIAL", 33338}};
    if (strcasecmp(name.c_str(), "CMD_AUTOUPDATE") == 0)
        return m_host.RunOnlineUpdate();
    if (strcasecmp(name.c_str(), "CMD_OPEN_ULMOR") == 0)
        return m_host.RunOnlineLink(ID_ONLINE_LINK);
    for (const ItemCommand& c : kPosted)
        if (strcasecmp(name.c_str(), c.name) == 0)
            return m_host.PostCommand(c.command);
}

// ---- the program's host ---------------------------------------------------------

namespace {

constexpr DWORD kLinkSurfaceIni = 0xd0001;
constexpr uint32_t kPictureMediaFlag = 0x2000;

class CProgramLinkHost : public ILinkActionHost {
public:
    bool IsDiscMakerVisible() override { return GetDiscServices().IsDiscMakerVisible(); }
    void RefreshDiscMaker() override { GetDiscServices().CallDiscMakerFunction(); }
    void PostCommand(int command) override
    {
        GetMainFrameServices().PostToMainFrame(WM_COMMAND, uintptr_t(command),
                                               intptr_t(GetMainFrameServices().GetMainFrameHwnd()));
    }
    // The leading :: is needed: without it the name would find this member, the text would convert
    // back to a std::string, and the call would recurse without end.
    bool OpenWebAddress(const std::string& address) override { return ::OpenWebAddress(address.c_str()); }
    bool OpenProgramFile(const std::string& path) override { return SpawnProgram({"xdg-open", path}); }
    std::string ProgramFolder() override
    {
        char folder[MAX_PATH] = {};
        GetProgramFolderPath(folder, nullptr, nullptr, false);
        std::string text = folder;
        // RunTutorial appends "Tutorials/" directly, so the slash must be there exactly once.
        return text.empty() || text.back() == '/' ? text : text + "/";
    }
    void ShowHelpContext(int context) override { CountUse("HELP", std::to_string(context)); }
    bool ProjectHasPictures() override
    {
        // The first object with the picture bit ends the search. Without a current project the
        // answer is false, so the album and print commands show their message.
        if (ProjektInfo* project = HookCurrentProject())
            for (SampleInfo* track : TracksOf(project))
                for (PlayListEntry* object : ObjectsOf(track))
                    if (ObjectMediaFlags(object) & kPictureMediaFlag)
                        return true;
        return false;
    }
    void ShowMessage(int id) override { ShowMessageId(UINT(id), MB_OK); }
    void StartCompanion(int command) override
    {
        GetMaintenanceServices().LaunchCompanionMediaProgram(command == ID_COMPANION_MEDIA_1);
    }
    void RunOnlineLink(int link) override { PostCommand(link); }
    void RunOnlineUpdate() override { PostCommand(int(ID_ONLINE_UPDATE)); }
    void CountUse(const char* group, const std::string& name) override
    {
        GetUsageCounterServices().CountUse(name.c_str(), group, 8, 1, 1);
    }
    int PreviewState() override { return int(GetTransportServices().GetPreviewState()); }
    void StopPreview() override
    {
        GetTransportServices().PreviewControlAction(5);
        GetTransportServices().PreviewControlAction(5);
    }
    void PrepareMonitor() override { GetMonitorServices().OpenVideoMonitorWindow(true); }
    bool PlayInMonitor(const std::string& path) override
    {
        return GetTransportServices().PlayPreviewVideo(path.c_str());
    }
};

// The host must stay declared before the links, which keep a reference to it: members are built in
// this order and destroyed in reverse.
struct ProgramLinkActions {
    CProgramLinkHost host;
    CLinkActions links{host};
};

std::unique_ptr<ProgramLinkActions>& OwnedLinks()
{
    static std::unique_ptr<ProgramLinkActions> owned;
    return owned;
}

} // namespace

CLinkActions* GetProgramLinkActions() { return OwnedLinks() ? &OwnedLinks()->links : nullptr; }
// Installing again destroys the previous runner, and so does removing. A pointer from
// GetProgramLinkActions is therefore valid only until the next of these calls and should be
// fetched anew for each use.
void InstallProgramLinkActions() { OwnedLinks() = std::make_unique<ProgramLinkActions>(); }
void RemoveProgramLinkActions() { OwnedLinks().reset(); }

namespace {

// The link section surface.ini names for a workshop entry.
std::string WorkshopSection(int command)
{
    return ReadInstallationString(kLinkSurfaceIni, "SHOW_WORKSHOP", std::to_string(command).c_str(), "");
}

std::string LinkActionOf(const std::string& section)
{
    return ReadInstallationString(kLinkSurfaceIni, section.c_str(), "LNK_ACTION", "").substr(0, 2048);
}

} // namespace

void RunWorkshopEntry(int command)
{
    CLinkActions* links = GetProgramLinkActions();
    // Both conditions are tested before the transport is touched, so an entry without a link
    // section leaves playback running.
    const std::string section = WorkshopSection(command);
    if (!links || section.empty())
        return;
    ProjektInfo* playing = GetAudioEngineServices().GetPlayingProject();
    GetTransportServices().TransportStop(playing);
    GetTransportServices().TransportStop(playing);
    links->RunLinkAction(ReadInstallationInt(kLinkSurfaceIni, section.c_str(), "LNK_ACTIONFLAG", 0),
                         LinkActionOf(section));
}

bool IsWorkshopEntryAvailable(int command)
{
    const std::string section = WorkshopSection(command);
    const std::string action = section.empty() ? std::string() : LinkActionOf(section);
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, nullptr, nullptr, false);
    std::error_code error;
    // LNK_ACTIONFLAG is not read here: an entry whose action is not a file under Tutorials, such
    // as a web address, counts as unavailable. The error argument makes a failed lookup return
    // false instead of throwing.
    return !action.empty() &&
           std::filesystem::is_regular_file(std::filesystem::path(folder) / "Tutorials" / action, error);
}

void RunSurfaceHelpWizardLink(int link)
{
    CLinkActions* links = GetProgramLinkActions();
    if (!links || link == 0)
        return;
    const std::string section = "SECTION_" + std::to_string(link);
    // With link 405 the section is "SECTION_405"; if its flag is 0, RunHelpWizardLink ignores the
    // action and runs the fixed command 34282.
    const int flag = ReadInstallationInt(kLinkSurfaceIni, section.c_str(), "LNK_ACTIONFLAG", 0);
    const std::string action = LinkActionOf(section);
    links->RunHelpWizardLink(link, flag, action);
}
