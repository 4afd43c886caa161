// The frame's news feed: the control made on the top bar's opener, its
// events, the opener's tip and its update.
#include "mainframe/MainFrame.h"
#include "mainframe/LinkActions.h"
#include "mainframe/NewsFeedControl.h"
#include "mainframe/ProgramRestart.h"
#include "mainframe/ToolDialogs.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "core/Messages.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/user/ToolTips.h"
#include "shell/ButtonTexts.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"

#include <filesystem>

namespace {

// Bit 0 of the program ini's NewsFeedControl "Settings" hides the opener.
constexpr int kHideOpenerSetting = 0x1;
constexpr UINT IDS_NO_NEWS_TIP = 7056;
constexpr UINT IDS_NEWS_HINT = 7060;
constexpr UINT IDS_LINK_LABEL = 1633;
constexpr UINT kLabelIds[kNewsLabelCount] = {7099, 7059, 7057, 7058};
constexpr int kHelpContextBase = 0x20000;
// The design's own variant when it has one.
constexpr const char* kNewsCentreLayout = "Bitmaps/zqgui.4.0/mainscreen/NewsFeedControlDlg.ini";

bool OpenerHidden() { return SaveSampleBase.NewsFeedSettings & kHideOpenerSetting; }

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

// The opener's listeners, which the control joins.
CZQ_ListenerAccu* OpenerListeners(CZQ_UniButton* button) { return static_cast<CZQ_DropDownContainerOpener*>(button); }

std::string Text(UINT id, const char* fallback = "") { return LoadResStringDefault(id, fallback); }

} // namespace

bool CMainFrame::CreateNewsFeed()
{
    CZQ_UniButton* opener = m_topBar ? NewsOpenerOf(m_topBar->GetDialog()) : nullptr;
    if (!opener)
        return false;
    NewsFeedSettings settings;
    settings.listener = m_hWnd;
    for (int i = 0; i < kNewsLabelCount; ++i)
        settings.labels[i] = Text(kLabelIds[i]);
    char path[MAX_PATH] = {};
    GetProgramFilePath(path, kNewsCentreLayout, int(sizeof path));
    const std::filesystem::path layout = GetSkinFilePath(path);
    settings.folder = layout.parent_path().string() + "/";
    settings.dialogFile = layout.filename().string();
    settings.hintText = Text(IDS_NEWS_HINT);
    settings.linkLabel = Text(IDS_LINK_LABEL, "Link");
    const InstallationSources install = InstallationSourcesOf(kInstallKind);
    settings.address = ReadInstallationString(install, "WEB", "NewsFeedURL", "");
    settings.productNumber = ReadInstallationString(install, "Install", "productno", "");
    settings.installDate = ReadInstallationString(install, "Install", "installdate", "");
    auto control = std::make_unique<CTopBarNewsFeedControl>();
    if (!control->Start(settings, OpenerListeners(opener))) {
        TracePrintf("The news feed control could not be started\n");
        return false;
    }
    control->Open(0);
    m_newsFeed = std::move(control);
    RefreshNewsFeedOpener();
    return true;
}

void CMainFrame::RefreshNewsFeedOpener() { ShowNewsFeedOpener(!OpenerHidden()); }

void CMainFrame::ShowNewsFeedOpener(bool show)
{
    if (!m_newsFeed)
        return;
    auto* opener = dynamic_cast<CZQ_UniButton*>(m_newsFeed->GetOpener());
    if (opener && opener->GetSafeHwnd()) {
        show = show && !CoversAnotherControl(opener->GetSafeHwnd());
        opener->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    m_newsFeed->SetOpenerShown(show);
}

void CMainFrame::AttachNewsFeedOpener(CWnd* dialog)
{
    CZQ_UniButton* opener = NewsOpenerOf(dialog);
    if (!m_newsFeed || !opener)
        return;
    m_newsFeed->DetachOpener();
    m_newsFeed->AttachOpener(OpenerListeners(opener));
    RefreshNewsFeedOpener();
}

void CMainFrame::DetachNewsFeedOpener(CWnd* dialog)
{
    CZQ_UniButton* opener = NewsOpenerOf(dialog);
    if (m_newsFeed && opener && m_newsFeed->GetOpener() == static_cast<CZQ_DropDownContainerOpener*>(opener))
        m_newsFeed->DetachOpener();
}

std::string CMainFrame::GetNewsFeedToolText() const
{
    return m_newsFeed && m_newsFeed->HasMessages() ? m_newsFeed->CurrentText() : Text(IDS_NO_NEWS_TIP);
}

void CMainFrame::OnUpdateNewsFeedOpener(CCmdUI* item)
{
    const auto* opener = m_newsFeed ? dynamic_cast<CZQ_UniButton*>(m_newsFeed->GetOpener()) : nullptr;
    item->Enable(opener && opener->GetSafeHwnd() && ::IsWindowEnabled(opener->GetSafeHwnd()));
}

LRESULT CMainFrame::OnOpenNewsCentre(WPARAM, LPARAM)
{
    if (m_newsFeed)
        m_newsFeed->Open(1);
    return 0;
}

LRESULT CMainFrame::OnOnlineServicesUpdated(WPARAM, LPARAM)
{
    m_commands.RebuildOnlineEntries();
    return 0;
}

LRESULT CMainFrame::OnNewsFeedEvent(WPARAM event, LPARAM argument)
{
    CLinkActions* links = GetProgramLinkActions();
    switch (int(event)) {
    case NEWS_EVENT_ITEM_CLICKED:
        if (!argument)
            return E_FAIL;
        if (links)
            links->RunNewsItem(*reinterpret_cast<const NewsItem*>(argument));
        return 0;
    case NEWS_EVENT_HELP:
        if (links)
            links->Host().ShowHelpContext(kHelpContextBase + int(argument));
        return 0;
    case NEWS_EVENT_OPEN: OnOpenNewsCentre(0, 0); return 0;
    case NEWS_EVENT_UPDATE_DONE: {
        if (!m_newsFeed || !links)
            return 0;
        m_newsFeed->ApplyFetched();
        const int message = ReportNewsUpdate(m_newsFeed->Feed(), int(argument), links->Host());
        // Each message has its own don't-show-again key.
        if (message == kNewsUpdatedMessage)
            ShowFlexMessage(Text(kNewsUpdatedMessage).c_str(), IDS_OK, true, "NewsFeedUpdated", this,
                            MB_ICONINFORMATION);
        else if (message == kNoNewsMessage)
            ShowFlexMessage(Text(kNoNewsMessage).c_str(), IDS_OK, true, "NewsFeedNothingNew", this, MB_ICONINFORMATION);
        return 0;
    }
    case NEWS_EVENT_TOOL_TEXT:
        if (argument)
            OnToolTipNeedText(reinterpret_cast<NMTTDISPINFO*>(argument));
        return 0;
    default: return 0;
    }
}

void CMainFrame::SynchroniseNewsOnce()
{
    if (!m_newsFeed)
        return; // the timer runs on until there is a control
    m_newsFeed->Synchronise(false);
    KillTimer(kNewsTimer);
}

LRESULT CMainFrame::OnStartUpdater(WPARAM, LPARAM)
{
    StartUpdaterProgram();
    return 0;
}
