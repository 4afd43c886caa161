// Links the help wizard, the help menu's workshop entries and the news feed
// run: tutorial videos, web pages, program files, help contexts and
// commands, all through one runner. Only http and https addresses reach the
// desktop's opener, and a document is opened only from inside the program
// folder.
#pragma once

#include <string>

enum LinkActionType {
    LINK_PLAY_TUTORIAL = 1,
    LINK_WEB_PAGE = 2,
    LINK_DOCUMENT = 3,
    LINK_HELP_CONTEXT = 4,
    LINK_COMMAND = 5,
    LINK_PREPARE_TUTORIAL = 6,
};

// News feed items: category and action kind.
enum NewsCategory { NEWS_WORKSHOP = 1, NEWS_UPDATE = 2, NEWS_SALE = 3 };
enum NewsActionKind { NEWS_OPEN_LINK = 1, NEWS_RUN_COMMAND = 2 };

struct NewsItem {
    int category;
    int actionKind;
    std::string text; // the link or the command name
};

// What the runner reaches outside the frame.
class ILinkActionHost {
public:
    virtual ~ILinkActionHost() = default;
    virtual bool IsDiscMakerVisible() = 0;
    virtual void RefreshDiscMaker() = 0;
    virtual void PostCommand(int command) = 0;
    virtual bool OpenWebAddress(const std::string& address) = 0;
    // A file of the program folder, handed to the desktop's opener.
    virtual bool OpenProgramFile(const std::string& path) = 0;
    virtual std::string ProgramFolder() = 0; // with a trailing '/'
    virtual void ShowHelpContext(int context) = 0;
    virtual bool ProjectHasPictures() = 0;
    virtual void ShowMessage(int id) = 0;
    virtual void StartCompanion(int command) = 0;
    virtual void RunOnlineLink(int link) = 0;
    virtual void RunOnlineUpdate() = 0;
    virtual void CountUse(const char* group, const std::string& name) = 0;
    // The preview's state, its stop, the monitor made ready, and playing a
    // file in it.
    virtual int PreviewState() = 0;
    virtual void StopPreview() = 0;
    virtual void PrepareMonitor() = 0;
    virtual bool PlayInMonitor(const std::string& path) = 0;
};

// The frame's message (type, text) that runs a link action.
constexpr unsigned WM_RUN_LINK_ACTION = 0x4A0;

// Commands the runner treats itself.
constexpr int ID_SCREEN_MODE_0 = 1074;
constexpr int ID_ALBUM_UPLOAD = 34282, ID_PRINT_SERVICE = 34285;
constexpr int ID_COMPANION_MEDIA_1 = 34633, ID_COMPANION_MEDIA_2 = 34634;
constexpr int ID_ONLINE_LINK = 52000;
constexpr int kNeedsPicturesMessage = 328;

class CLinkActions {
public:
    explicit CLinkActions(ILinkActionHost& host) : m_host(host) {}
    ILinkActionHost& Host() { return m_host; }

    void RunLinkAction(int type, const std::string& text);
    // A help-wizard link: its section's action, or for other flags the
    // link number's fixed command. flag and action come from surface.ini.
    void RunHelpWizardLink(int link, int flag, const std::string& action);
    // A clicked news item: counted, then its link or command run.
    void RunNewsItem(const NewsItem& item);
    // The five item commands; other names do nothing.
    void RunItemCommand(const std::string& name);

    bool TutorialStarted() const { return m_tutorialStarted; }

private:
    void RunCommand(int command);
    void RunTutorial(int type, const std::string& text);

    ILinkActionHost& m_host;
    bool m_tutorialStarted = false;
};

// The fixed command of a help-wizard link number, 0 for none.
int HelpWizardLinkCommand(int link);

// The frame's link runner on the program's services (null before the main
// frame's services are installed). Help contexts are counted: no help
// viewer is built; the companion starts and online links go to the frame
// as commands.
CLinkActions* GetProgramLinkActions();
void InstallProgramLinkActions();
void RemoveProgramLinkActions();
// A help-wizard link of surface.ini's "SECTION_%d".
void RunSurfaceHelpWizardLink(int link);
// The help menu's workshop entries (52570 to 52589): the link section
// surface.ini's "SHOW_WORKSHOP" names for the command, run once the
// playing project stopped; offered when its tutorial file is there.
constexpr int ID_FIRST_WORKSHOP = 52570, ID_LAST_WORKSHOP = 52589;
void RunWorkshopEntry(int command);
bool IsWorkshopEntryAvailable(int command);
