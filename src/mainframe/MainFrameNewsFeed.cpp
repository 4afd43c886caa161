// The frame's news feed: the control made on the top bar's opener 7055,
// its messages, the opener's tip and state, and the item states kept for
// the next run.
#include "mainframe/MainFrame.h"
#include "mainframe/LinkActions.h"
#include "mainframe/MainFrameCommands.h"
#include "mainframe/ProgramRestart.h"
#include "mainframe/ToolDialogs.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/SkinFiles.h"
#include "gui/newsfeed/NewsFeedControl.h"
#include "platform/user/ToolTips.h"
#include "shell/ButtonTexts.h"
#include "shell/OnlineServices.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Bit 0 of the program ini's NewsFeedControl "Settings" switches the news off.
constexpr int kNewsOffSetting = 0x1;
constexpr UINT IDS_NO_NEWS_TIP = 7056;
constexpr UINT IDS_NEWS_HINT = 7060;
constexpr UINT IDS_LINK_LABEL = 1633;
constexpr UINT IDS_GENERAL_TEXT = 7099, IDS_SALE_TEXT = 7059, IDS_UPDATE_TEXT = 7057, IDS_WORKSHOP_TEXT = 7058;
constexpr UINT IDS_NEWS_UPDATED = 7320;
constexpr UINT IDS_NO_NEWS = 7321;
constexpr int32_t kLinkCursor = 1030;
// The design's opener is a text button without pictures: it keeps its
// "News" while the centre lists nothing (no feed, no connection yet), where
// an empty text would leave a blank box on the bar.
constexpr uint32_t kNewsFeedFlags = 0x3064 | NEWS_FLAG_GENERAL_TEXT_WHEN_EMPTY;
constexpr int32_t kNewsControlIds[kNewsControlCount] = {7525, 7127, 7128, 7101, 7526, 7527, 7211, 7528};
constexpr int kHelpContextBase = 0x20000;
// The design's own variant when it has one.
constexpr const char* kNewsCentreLayout = "Bitmaps/zqgui.4.0/mainscreen/NewsFeedControlDlg.ini";

bool NewsSwitchedOn() { return !(SaveSampleBase.NewsFeedSettings & kNewsOffSetting); }

// On a narrow bar the opener would lie over the screen tabs: there it stays
// hidden.
bool CoversAnotherControl(HWND opener)
{
    RECT own{};
    ::GetWindowRect(opener, &own);
    for (HWND other = ::GetWindow(::GetParent(opener), GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
        RECT place{}, common{};
        if (other != opener && ::IsWindowVisible(other) && ::GetWindowRect(other, &place) &&
            ::IntersectRect(&common, &own, &place))
            return true;
    }
    return false;
}

// The dialog's opener 7055, when it is a button that opens drop-downs.
CZQ_UniButton* NewsOpenerOf(CWnd* dialog)
{
    HWND child = dialog && dialog->GetSafeHwnd() ? ::GetDlgItem(dialog->GetSafeHwnd(), int(ID_MAIN_LED)) : nullptr;
    return child ? dynamic_cast<CZQ_UniButton*>(CWnd::FromHandlePermanent(child)) : nullptr;
}

CZQ_DropDownContainerOpener* AsOpener(CZQ_UniButton* button) { return button; }

std::string Text(UINT id, const char* fallback = "") { return LoadResStringDefault(id, fallback); }

template <size_t N>
void CopyText(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

// The feed of the installation, else the service's news.
std::string NewsFeedAddress(const InstallationSources& install)
{
    const std::string own = ReadInstallationString(install, "WEB", "NewsFeedURL", "");
    if (!own.empty())
        return own;
    const std::string base = ReadInstallationString(install, "WEB", "ServiceBaseURL", "");
    return base.empty() ? std::string() : base + "/news";
}

NewsFeedControlSettings NewsSettings(CZQ_UniButton* opener, HWND host)
{
    NewsFeedControlSettings settings;
    settings.opener = AsOpener(opener);
    settings.hostWindow = host;
    settings.generalText = Text(IDS_GENERAL_TEXT);
    settings.saleText = Text(IDS_SALE_TEXT);
    settings.updateText = Text(IDS_UPDATE_TEXT);
    settings.workshopText = Text(IDS_WORKSHOP_TEXT);
    char path[MAX_PATH] = {};
    GetProgramFilePath(path, kNewsCentreLayout, int(sizeof path));
    const std::filesystem::path layout = GetSkinFilePath(path);
    settings.dialogFolder = layout.parent_path().string() + "/";
    settings.dialogFile = layout.filename().string();
    settings.noNewsHint = Text(IDS_NEWS_HINT);
    settings.linkCaption = Text(IDS_LINK_LABEL, "Link");
    settings.templateId = int32_t(kNewsCentreTemplateId);
    settings.message = kNewsFeedMessage;
    settings.linkCursor = kLinkCursor;
    for (int i = 0; i < kNewsControlCount; ++i)
        settings.controls[i].id = kNewsControlIds[i];
    settings.states = &SaveSampleBase.NewsFeedItems;
    const InstallationSources install = InstallationSourcesOf(kInstallKind);
    settings.productNumber = ReadInstallationString(install, "Install", "productno", "");
    settings.referenceDate = ReadInstallationString(install, "Install", "installdate", "");
    settings.feedAddress = NewsFeedAddress(install);
    settings.flags = kNewsFeedFlags;
    settings.appInfo.size = sizeof settings.appInfo;
    char folder[MAX_PATH] = {};
    GetProgramFilePath(folder, "Default", int(sizeof folder));
    CopyText(settings.appInfo.contentFolder, folder);
    CopyText(settings.appInfo.configFolder, GetUserConfigFilePath("", 0));
    return settings;
}

void TellNothingNew(CWnd* frame)
{
    ShowFlexMessage(Text(IDS_NO_NEWS).c_str(), IDS_OK, true, "NewsFeedNothingNew", frame, MB_ICONINFORMATION);
}

} // namespace

bool CMainFrame::CreateNewsFeed()
{
    CZQ_UniButton* opener = m_topBar ? NewsOpenerOf(m_topBar->GetDialog()) : nullptr;
    if (!opener)
        return false;
    auto control = std::make_unique<CZQ_NewsFeedControl>(GetOnlineServices().GetAlbumComponentPath());
    // The control stays when it could not be made whole: each of its
    // operations does without the missing parts.
    if (!control->Init(NewsSettings(opener, m_hWnd)))
        TracePrintf("The news feed control is not complete\n");
    m_newsFeed = std::move(control);
    m_newsFeed->Update(false);
    RefreshNewsFeedOpener();
    return true;
}

void CMainFrame::RefreshNewsFeedOpener() { ShowNewsFeedOpener(NewsSwitchedOn()); }

void CMainFrame::ShowNewsFeedOpener(bool on)
{
    if (!m_newsFeed)
        return;
    CZQ_UniButton* opener = m_topBar ? NewsOpenerOf(m_topBar->GetDialog()) : nullptr;
    if (!opener || !opener->GetSafeHwnd())
        return;
    opener->ShowWindow(on && !CoversAnotherControl(opener->GetSafeHwnd()) ? SW_SHOW : SW_HIDE);
    m_newsFeed->SetEnabled(on);
}

void CMainFrame::AttachNewsFeedOpener(CWnd* dialog)
{
    CZQ_UniButton* opener = NewsOpenerOf(dialog);
    if (!m_newsFeed || !opener)
        return;
    m_newsFeed->DetachOpener();
    m_newsFeed->AttachOpener(AsOpener(opener));
    RefreshNewsFeedOpener();
}

void CMainFrame::DetachNewsFeedOpener(CWnd* dialog)
{
    CZQ_UniButton* opener = NewsOpenerOf(dialog);
    if (m_newsFeed && opener && m_newsFeed->GetOpener() == AsOpener(opener))
        m_newsFeed->DetachOpener();
}

std::string CMainFrame::GetNewsFeedToolText() const
{
    std::string title;
    if (m_newsFeed && m_newsFeed->GetCenterItemCount() != 0 && m_newsFeed->GetCurrentItemTitle(&title))
        return title;
    return Text(IDS_NO_NEWS_TIP);
}

void CMainFrame::OnUpdateNewsFeedOpener(CCmdUI* item)
{
    const CZQ_UniButton* opener = m_topBar ? NewsOpenerOf(m_topBar->GetDialog()) : nullptr;
    item->Enable(m_newsFeed && opener && opener->GetSafeHwnd() && ::IsWindowEnabled(opener->GetSafeHwnd()));
}

LRESULT CMainFrame::OnOnlineServicesUpdated(WPARAM, LPARAM)
{
    m_commands.RebuildOnlineEntries();
    return 0;
}

void CMainFrame::ReportNewsDelivery(uint32_t bits)
{
    CLinkActions* links = GetProgramLinkActions();
    if (!(bits & NEWS_RESULT_BY_USER) || !m_newsFeed || !links)
        return;
    const uint32_t arrived = NEWS_RESULT_RECEIVED | NEWS_RESULT_NEW_ITEM;
    if ((bits & arrived) != arrived || m_newsFeed->GetCenterItemCount() == 0) {
        TellNothingNew(this);
        return;
    }
    struct Counter {
        int32_t kind;
        const char* name;
    };
    static constexpr Counter kReceived[] = {
        {3, "NFCSaleReceived"}, {2, "NFCUpdateReceived"}, {1, "NFCWorkshopReceived"}};
    for (const Counter& counter : kReceived)
        for (int32_t i = 0; i < m_newsFeed->GetReceivedCount(counter.kind); ++i)
            links->Host().CountUse("NEWSFEED", counter.name);
    // Each message has its own don't-show-again key.
    ShowFlexMessage(Text(IDS_NEWS_UPDATED).c_str(), IDS_OK, true, "NewsFeedUpdated", this, MB_ICONINFORMATION);
}

LRESULT CMainFrame::OnNewsFeedMessage(WPARAM code, LPARAM value)
{
    CLinkActions* links = GetProgramLinkActions();
    switch (code) {
    case NEWS_NOTIFY_LINK: {
        // The control made the record for this message alone.
        const std::unique_ptr<NewsFeedEventRecord> record(reinterpret_cast<NewsFeedEventRecord*>(value));
        if (!record)
            return E_FAIL;
        if (links)
            links->RunNewsItem({record->category, record->kind, record->link});
        return 0;
    }
    case NEWS_NOTIFY_HELP:
        if (links)
            links->Host().ShowHelpContext(kHelpContextBase + int(value));
        return 0;
    case NEWS_NOTIFY_UPDATE:
        // A request that cannot go out (no feed address, no component)
        // brings no delivery to report: the user is told there is nothing.
        if (m_newsFeed && !m_newsFeed->Update(true))
            TellNothingNew(this);
        return 0;
    case NEWS_NOTIFY_DELIVERY: ReportNewsDelivery(uint32_t(value)); return 0;
    case NEWS_NOTIFY_TOOLTIP:
        if (value)
            OnToolTipNeedText(reinterpret_cast<NMTTDISPINFO*>(value));
        return 0;
    default: return 0; // a delete stays allowed
    }
}

void CMainFrame::SynchroniseNewsOnce()
{
    if (!m_newsFeed)
        return; // the timer runs on until there is a control
    m_newsFeed->SetHighlight(true);
    m_newsFeed->Update(true);
    KillTimer(kNewsTimer);
}

void CMainFrame::CloseNewsFeed()
{
    if (!m_newsFeed)
        return;
    SaveSampleBase.NewsFeedItems.clear();
    m_newsFeed->GetItemStates(&SaveSampleBase.NewsFeedItems);
    m_newsFeed.reset();
}

LRESULT CMainFrame::OnStartUpdater(WPARAM, LPARAM)
{
    StartUpdaterProgram();
    return 0;
}
