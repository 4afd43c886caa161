/*
 * Runs the full-screen guide dialog, which shows one child at a time in its placeholder area: the
 * programme grid or a search panel. An update is a walk over channels driven by a timer:
 * StartEPGDataRequest rebuilds the capture graph and starts the first request, OnRequestTimer
 * polls it, hands the events to m_pEPG and starts the next channel, and EndUpdate restores the
 * controls. A second timer waits for a loader that is still running when the dialog opens. Both
 * children are also listed as raw pointers for remote-control navigation, so they are taken off
 * that list before they are destroyed. The tree-list methods pass each navigation step to the grid
 * while it is shown, else to the panel or the base navigator.
 */
#include "tvrecorder/EPGOverView.h"

#include "ResourceIds.h"
#include "core/Logger.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "gui/controls/ProgressCtrl.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/EPGRecordDialogs.h"
#include "tvrecorder/EPGSearchDlg.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/Recorder.h"

#include <cstdio>

namespace {

constexpr const char* kOverviewLayout = "vcr\\CEPGOverView.ini";
constexpr UINT IDS_OVERVIEW_COUNTER = 7345, IDS_OVERVIEW_STATUS = 5710, IDS_OVERVIEW_WAIT = 7347,
               IDS_OVERVIEW_NO_CHANNELS = 5839;
// The request timer polls often because it also drives the step to the next channel; the loader
// timer only refreshes a display until the loader ends.
constexpr UINT kOverviewRequestTickMs = 50, kOverviewLoaderTickMs = 1000;
constexpr DWORD kOverviewIdleMs = 5000;
constexpr int64_t kOverviewDaySeconds = 86400;

// Null without a recorder window, and also when the recorder's controller is of another type, so
// callers test the result before each use.
CBDACaptureCtrl* DigitalController()
{
    CRecorder* recorder = GetRecorderWindow();
    return recorder ? dynamic_cast<CBDACaptureCtrl*>(recorder->Controller()) : nullptr;
}

// The string table entry is itself the format, so it must take no more than two %s arguments.
// Longer results are cut to 1023 characters.
std::string Formatted(UINT id, const char* a, const char* b)
{
    char text[1024];
    std::snprintf(text, sizeof text, StringTableText(id).c_str(), a, b);
    return text;
}

} // namespace

// The index counts from zero and is shown from one: index 4 of count 12 passes 5 and 12 to the
// counter text. A count of 0, as used for a single channel, leaves the counter empty.
std::string GuideUpdateStatus(const std::string& channel, int index, int count)
{
    std::string counter;
    if (count > 0) {
        char text[64];
        std::snprintf(text, sizeof text, StringTableText(IDS_OVERVIEW_COUNTER).c_str(), index + 1, count);
        counter = text;
    }
    return Formatted(IDS_OVERVIEW_STATUS, channel.c_str(), counter.c_str());
}

// The idle clock starts at construction, so CloseIfIdle cannot close a dialog that has just
// opened. The channel store belongs to the recorder and is only borrowed here.
CEPGOverView::CEPGOverView(CWnd* parent)
    : CRemoteControlDialog<CZQPako_BeautyDialog>(UINT(IDD_EPG_OVERVIEW), parent), m_dwLastInput(GetUserClockTime())
{
    if (CRecorder* recorder = GetRecorderWindow())
        m_pChannelStore = &recorder->ChannelStore();
}

// The children have this dialog as parent and are listed in m_RemoteSubDialogs, so they go while
// the dialog's members still exist.
CEPGOverView::~CEPGOverView()
{
    ClosePanel();
    CloseGrid();
}

BOOL CEPGOverView::OnInitDialog()
{
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnInitDialog();
    CRecorder* recorder = GetRecorderWindow();
    // m_pEPG has to be set before the dialog is created; without it, or without a recorder, the
    // dialog stays without layout, grid and update.
    if (!m_pEPG || !recorder)
        return TRUE;
    m_bDigital = recorder->IsDVBDevice() ? 1 : 0;
    if (!LoadDialogLayout(kOverviewLayout, false))
        return TRUE;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    SetStatus(" ");
    SetDlgItemText(IDC_EPG_STC_PERCENT, " ");
    if (CWnd* settings = GetDlgItem(IDC_EPGO_SETTINGS))
        settings->ShowWindow(SW_HIDE);
    // The work area of the screen that shows the recorder: centred on the
    // recorder and kept inside that area, a window of its size is the area.
    MONITORINFO info{};
    // GetMonitorInfo fails unless cbSize is filled in. A failure or an empty area falls back to
    // the work area of the primary screen.
    info.cbSize = sizeof info;
    HMONITOR display = ::MonitorFromWindow(recorder->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST);
    if (!display || !::GetMonitorInfo(display, &info) || ::IsRectEmpty(&info.rcWork))
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    const RECT work = info.rcWork;
    SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top, SWP_NOZORDER);
    if (auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_EPG_UPDATE_PROGRESS)))
        progress->SetRange32(0, 100);
    // Stored events are imported only once the loader has ended. If it still runs, OnLoaderTimer
    // makes the same two calls later, keys first and then events.
    if (m_pEPG->LoaderRunning()) {
        SetTimer(ID_EPGO_LOADER_TIMER, kOverviewLoaderTickMs);
        ShowProgress(0);
    } else {
        m_pEPG->RemapChannelKeys();
        m_pEPG->ImportStoredEvents();
    }
    ShowGrid();
    UpdateProviderLabel();
    // Posted, not called, so that the dialog finishes its initialisation before the update starts
    // from the message loop.
    if (m_bAutoUpdate && (SaveSampleBase.SuspendMode & SUSPEND_EPG_VIA_DVB))
        PostMessage(WM_COMMAND, ID_EPG_UPDATE_DVB);
    return TRUE;
}

// A request is active for one channel only. m_bWalking covers the moments between two channels and
// the preparation before the first.
bool CEPGOverView::IsUpdating() const { return m_bWalking || (m_pEPG && m_pEPG->RequestActive()); }

void CEPGOverView::SetStatus(const std::string& text)
{
    m_status = text;
    if (m_hWnd)
        SetDlgItemText(IDC_EPG_STC_PROGRESS, text.c_str());
}

// Zero blanks the percentage text as well as resetting the bar; 45 shows as "45%".
void CEPGOverView::ShowProgress(int percent)
{
    if (!m_hWnd)
        return;
    if (auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_EPG_UPDATE_PROGRESS)))
        progress->SetPos(percent);
    char text[16];
    std::snprintf(text, sizeof text, percent > 0 ? "%d%%" : " ", percent);
    SetDlgItemText(IDC_EPG_STC_PERCENT, text);
}

// Enabling or disabling changes which controls can be reached by remote control, so the navigation
// items are dropped and marked as not built.
void CEPGOverView::EnableOverviewControls(bool on)
{
    for (int id : {int(IDC_EPGO_SETTINGS), int(IDC_EPGO_SEARCH), int(IDC_EPGO_TIPS)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    FreeNavItems();
    m_bNavBuilt = false;
    UpdateProviderLabel();
}

void CEPGOverView::UpdateProviderLabel()
{
    if (CWnd* label = GetDlgItem(IDC_EPGO_PROVIDER))
        label->ShowWindow(m_pEPG && m_pEPG->HasFixedEvents() ? SW_SHOW : SW_HIDE);
}

// ---- the update -------------------------------------------------------------------------------------------

void CEPGOverView::OnUpdateMenu()
{
    // The menu is loaded afresh for each opening because entries are deleted from it below.
    HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_EPG_UPDATE));
    HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
    if (popup) {
        // Only what can be done now: cancel a running update, else start one over DVB.
        ::DeleteMenu(popup, ID_EPG_UPDATE_INTERNET, MF_BYCOMMAND);
        ::DeleteMenu(popup, IsUpdating() ? ID_EPG_UPDATE_DVB : ID_EPG_UPDATE_CANCEL, MF_BYCOMMAND);
        RECT button{};
        if (CWnd* control = GetDlgItem(IDC_EPGO_UPDATE_MENU))
            control->GetWindowRect(&button);
        // TrackPopupMenu runs its own message loop, so timers keep firing and an update goes on
        // while the menu is open; the flag marks that time. The choice arrives as WM_COMMAND in
        // WindowProc.
        m_bMenuOpen = true;
        ::TrackPopupMenu(popup, TPM_LEFTALIGN, button.left, button.bottom, 0, m_hWnd, nullptr);
        m_bMenuOpen = false;
    }
    // Destroying the menu takes its popup along, so the popup needs no call of its own.
    if (menu)
        ::DestroyMenu(menu);
}

// The timer is started only after the request has been accepted. On false nothing polls, and the
// caller has to end the update itself.
bool CEPGOverView::StartChannelRequest(const std::string& name, int index, int count)
{
    SetStatus(GuideUpdateStatus(name, index, count));
    if (!m_pEPG->StartRequest(0, m_nSelectedDay))
        return false;
    SetTimer(ID_EPGO_REQUEST_TIMER, kOverviewRequestTickMs);
    return true;
}

// A null channel means a walk over all guide channels; otherwise only the given name and id are
// read. The pair is used during this call only, so the caller may pass a local one.
void CEPGOverView::StartEPGDataRequest(int, const std::pair<std::string, int32_t>* channel)
{
    if (!m_pEPG)
        return;
    ClosePanel();
    ShowGrid();
    ShowProgress(0);
    EnableOverviewControls(false);
    // OnRequestTimer reads this after the first channel to decide whether to go on.
    m_bSingleChannel = channel ? 1 : 0;
    if (!channel && m_pGrid)
        m_pGrid->OnRequestStarted();
    // Set before the first check that can fail: from here on, each way out without a running
    // request goes through EndUpdate, which clears it and enables the controls again.
    m_bWalking = true;
    CBDACaptureCtrl* controller = DigitalController();
    CRecorder* recorder = GetRecorderWindow();
    if (!controller || !recorder || !recorder->ProgrammeGuideInterface()) {
        EndUpdate();
        return;
    }
    // The update is ended before the message appears, so the dialog is no longer marked as
    // updating while the user reads it. An automatic update shows no message, and EndUpdate closes
    // the dialog.
    if (controller->GetEpgInfoChannelCount() == 0) {
        EndUpdate();
        if (!m_bAutoUpdate) {
            char text[2048];
            std::snprintf(text, sizeof text, StringTableText(IDS_OVERVIEW_NO_CHANNELS).c_str(),
                          StringTableText(7346).c_str(), StringTableText(7139).c_str(), StringTableText(4206).c_str(),
                          StringTableText(5677).c_str(), StringTableText(7346).c_str(), StringTableText(5436).c_str());
            ShowMessageText(text, MB_OK);
        }
        return;
    }
    // The guide is read on a graph of its own; the live picture lets go of
    // the writer of the graph that goes.
    CloseRecorderDigitalLive(true);
    controller->StopGraph();
    controller->StopPreview();
    controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0);
    controller->RunGraph();
    m_bGraphRebuilt = true;
    TracePrintf("StartEPGDataRequest: Graph Build Up\n");
    bool started = false;
    if (channel) {
        // The channel must be found in the store and selected before its request starts; if either
        // fails, started stays false and the update ends below.
        CHANNEL_LIST_ENTRY* entry = m_pChannelStore ? m_pChannelStore->FindChannelById(channel->second, 0) : nullptr;
        if (entry && m_pChannelStore->SelectChannel(entry, true) == S_OK) {
            controller->ClearEPGInfo(false);
            started = StartChannelRequest(channel->first, 0, 0);
        }
    } else if (controller->SetFirstEpgInfoChannel()) {
        controller->ClearEPGInfo(true);
        started = StartChannelRequest(controller->GetEpgInfoChannelName(), controller->GetEpgInfoChannelPosition(),
                                      controller->GetEpgInfoChannelCount());
    }
    if (!started)
        EndUpdate();
}

// Runs on each tick: while the request is active it only moves the progress bar, and once the
// request is over it finishes the channel and picks the next.
void CEPGOverView::OnRequestTimer()
{
    if (!m_pEPG)
        return;
    if (m_pEPG->RequestActive()) {
        ShowProgress(m_pEPG->Progress());
        return;
    }
    // Stopped before the transfer so that no further tick handles the same finished channel;
    // StartChannelRequest sets it again for the next one.
    KillTimer(ID_EPGO_REQUEST_TIMER);
    CBDACaptureCtrl* controller = DigitalController();
    if (!controller) {
        EndUpdate();
        return;
    }
    // The events are handed over before the controller moves on to the next channel.
    controller->TransferEvents(m_pEPG);
    // The order of the tests matters: a single-channel update never advances the controller. With
    // no next channel, or one whose request does not start, the walk ends.
    if (!m_bSingleChannel && controller->SetNextEpgInfoChannel() &&
        StartChannelRequest(controller->GetEpgInfoChannelName(), controller->GetEpgInfoChannelPosition(),
                            controller->GetEpgInfoChannelCount()))
        return;
    EndUpdate();
    // The guide's graph goes; the recorder builds its live graph again when the overview closes.
    if (!m_bAutoUpdate) {
        controller->StopGraph();
        controller->StopPreview();
    }
}

// Shows the loader's progress until it stops, then does the import that OnInitDialog put off and
// tells the grid that the data has changed.
void CEPGOverView::OnLoaderTimer()
{
    if (!m_pEPG)
        return;
    if (m_pEPG->LoaderRunning()) {
        ShowProgress(m_pEPG->Progress());
        SetStatus(m_pEPG->StatusText());
        return;
    }
    KillTimer(ID_EPGO_LOADER_TIMER);
    ShowProgress(0);
    SetStatus(" ");
    m_pEPG->RemapChannelKeys();
    m_pEPG->ImportStoredEvents();
    UpdateProviderLabel();
    if (m_pGrid)
        m_pGrid->OnRequestFinished();
}

// The common end of finished, failed and cancelled updates. m_bWalking is cleared first, so the
// IDOK posted for an automatic update finds IsUpdating false and can close the dialog.
void CEPGOverView::EndUpdate()
{
    m_bWalking = false;
    m_bSingleChannel = 0;
    ShowProgress(0);
    SetStatus(" ");
    if (m_pGrid)
        m_pGrid->OnRequestFinished();
    EnableOverviewControls(true);
    if (m_bAutoUpdate && m_hWnd)
        PostMessage(WM_COMMAND, IDOK);
}

// True means that no update runs any more, also when there was none. False means the request could
// not be finished now; its timer stays on, so the walk continues.
bool CEPGOverView::CancelRequest()
{
    if (!m_pEPG)
        return true;
    if (!m_pEPG->RequestActive()) {
        // Walking without an active request: the last one is over but its tick has not come yet.
        // Stopping the timer here keeps that tick from starting the next channel.
        if (m_bWalking) {
            KillTimer(ID_EPGO_REQUEST_TIMER);
            EndUpdate();
        }
        return true;
    }
    if (!m_pEPG->FinishRequest())
        return false;
    KillTimer(ID_EPGO_REQUEST_TIMER);
    EndUpdate();
    return true;
}

void CEPGOverView::UpdateChannel(const std::string& name, int32_t key)
{
    if (IsUpdating())
        return;
    const std::pair<std::string, int32_t> channel{name, key};
    StartEPGDataRequest(1, &channel);
}

// The key is stored first because OnOK may end the dialog, and the caller reads the result
// afterwards.
void CEPGOverView::CloseWithChannel(int channelKey)
{
    m_nResultChannelKey = channelKey;
    OnOK();
}

// This method hides the global function of the same name, hence the :: in the call below.
void CEPGOverView::ShowProgrammeInfo(CWnd* panel, int channelKey, TZQEvent* event, bool recordNow)
{
    if (!event)
        return;
    // The details and the recording list read a node of their own that carries a copy of the programme.
    EventListEntry entry;
    *entry.pEvent = *event;
    ::ShowProgrammeInfo(panel, m_pEPG, channelKey, &entry, recordNow ? 1 : 0);
}

// Input 4999 ms ago keeps the dialog open, 5000 ms closes it. It ends the dialog directly instead
// of through OnOK, so no wait message can hold it up when nobody is there.
bool CEPGOverView::CloseIfIdle()
{
    if (GetUserClockTime() - m_dwLastInput < kOverviewIdleMs)
        return false;
    CancelRequest();
    ClosePanel();
    CloseGrid();
    if (m_hWnd)
        EndDialog(IDOK);
    if (CRecorder* recorder = GetRecorderWindow()) {
        recorder->UpdateBottomBarControls();
        recorder->CancelLiveBufferWait();
    }
    return true;
}

// A running update is cancelled on the way; only when that is refused does the user get the wait
// message and the dialog stay.
bool CEPGOverView::CanClose()
{
    if (!IsUpdating() || CancelRequest())
        return true;
    ShowMessageId(IDS_OVERVIEW_WAIT, MB_OK);
    return false;
}

// The children are closed before the base class ends the dialog, and not at all if closing is
// refused.
void CEPGOverView::OnOK()
{
    if (!CanClose())
        return;
    ClosePanel();
    CloseGrid();
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnOK();
}

void CEPGOverView::OnCancel()
{
    if (!CanClose())
        return;
    ClosePanel();
    CloseGrid();
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnCancel();
}

// ---- the panels -------------------------------------------------------------------------------------------

void CEPGOverView::TogglePanel(int panel)
{
    // Pressing the button of the open panel brings the grid back. The other button swaps panels,
    // and from the grid either button replaces it, so one child at most fills the area.
    if (m_pPanel && m_nPanel == panel) {
        ClosePanel();
        ShowGrid();
        return;
    }
    ClosePanel();
    CloseGrid();
    OpenPanel(panel);
}

// Panel 1 is the plain search, panel 2 the tips for a time window; 0 in m_nPanel means that
// neither is open.
void CEPGOverView::OpenPanel(int panel)
{
    if (!m_pEPG)
        return;
    m_nPanel = panel;
    CheckDlgButton(panel == 1 ? IDC_EPGO_SEARCH : IDC_EPGO_TIPS, BST_CHECKED);
    m_pPanel = std::make_unique<CEPGSearchDlg>(m_pEPG, this, panel == 1 ? 0 : EPG_SEARCH_TIPS | EPG_SEARCH_WINDOW);
    if (panel == 2) {
        // The chosen guide day from 05:00 for 24 hours.
        const CTime day = CTime::GetCurrentTime() + CTimeSpan(int64_t(m_nSelectedDay) * kOverviewDaySeconds);
        // Only the date is kept: at 14:30 on a Friday with m_nSelectedDay 2, the window runs from
        // Sunday 05:00 to Monday 05:00.
        const std::tm date = day.GetLocalTm();
        const CTime start(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, 5, 0, 0);
        // 26 hours after 05:00 is 07:00 on the next day, or 06:00 or 08:00 across a one-hour clock
        // change. The date is right in each case, and the end is then built as 05:00 local time.
        const std::tm next = (start + CTimeSpan(kOverviewDaySeconds + 7200)).GetLocalTm();
        m_pPanel->SetTimeWindow(start, CTime(next.tm_year + 1900, next.tm_mon + 1, next.tm_mday, 5, 0, 0));
    }
    m_pPanel->SetRemoteOwner(this);
    if (!m_pPanel->Create(IDD_EPG_SEARCH, this)) {
        m_pPanel.reset();
        m_nPanel = 0;
        return;
    }
    PlaceInArea(m_pPanel.get());
    m_pPanel->ShowWindow(SW_SHOW);
    // A raw pointer to an object owned by m_pPanel; ClosePanel has to remove it before the panel
    // is destroyed.
    m_RemoteSubDialogs.push_back(m_pPanel.get());
    m_pPanel->RegisterResultList();
    FreeNavItems();
    m_bNavBuilt = false;
}

// Does nothing without a panel, so callers need not check. The panel leaves the navigation before
// it is destroyed, and m_nPanel is cleared last because it tells which button to release.
void CEPGOverView::ClosePanel()
{
    if (!m_pPanel)
        return;
    std::erase(m_RemoteSubDialogs, static_cast<CWnd*>(m_pPanel.get()));
    m_pPanel->UnregisterResultList();
    m_pPanel.reset();
    if (m_hWnd)
        CheckDlgButton(m_nPanel == 1 ? IDC_EPGO_SEARCH : IDC_EPGO_TIPS, BST_UNCHECKED);
    m_nPanel = 0;
    FreeNavItems();
    m_bNavBuilt = false;
}

// The placeholder's rectangle comes in screen coordinates and is mapped to this dialog's client
// area as two points. Without a placeholder the child stays where it was created.
void CEPGOverView::PlaceInArea(CWnd* child)
{
    RECT area{};
    if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_EPGO_AREA)) {
        ::GetWindowRect(placeholder, &area);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        child->MoveWindow(&area);
    }
}

// Does nothing while a grid or a panel exists, so it can be called at any time, but a panel must
// be closed first for the grid to come back.
void CEPGOverView::ShowGrid()
{
    if (m_pGrid || m_pPanel || !m_pEPG || !m_hWnd)
        return;
    m_pGrid = std::make_unique<CEPGProgrammDlg>(m_pEPG, this);
    if (!m_pGrid->Create(IDD_EPG_PROGRAMM, this)) {
        m_pGrid.reset();
        return;
    }
    PlaceInArea(m_pGrid.get());
    m_pGrid->ShowWindow(SW_SHOW);
    m_nPanel = 0;
    m_RemoteSubDialogs.push_back(m_pGrid.get());
    m_pGrid->RegisterRemoteLists();
    FreeNavItems();
    m_bNavBuilt = false;
}

// The window is destroyed while the grid object still exists, so its own handlers can run; only
// then is the object released.
void CEPGOverView::CloseGrid()
{
    if (!m_pGrid)
        return;
    std::erase(m_RemoteSubDialogs, static_cast<CWnd*>(m_pGrid.get()));
    m_pGrid->UnregisterRemoteLists();
    // The grid writes its channel order as it goes.
    if (m_pGrid->GetSafeHwnd())
        m_pGrid->DestroyWindow();
    m_pGrid.reset();
    FreeNavItems();
    m_bNavBuilt = false;
}

// ---- remote-control tree lists ----------------------------------------------

bool CEPGOverView::CanEnterTreeList(CWnd* list)
{
    if (CEPGProgrammDlg* grid = ShownGrid())
        return grid->CanEnterList(list) != 0;
    return CRemoteControlNavigator::CanEnterTreeList(list);
}

void CEPGOverView::ActivateTreeList(CWnd* list)
{
    if (CEPGProgrammDlg* grid = ShownGrid())
        grid->ActivateList(list);
    else if (m_pPanel)
        m_pPanel->ActivateResultList(list);
}

// Steps to the side exist only in the grid. In a panel the result is 0, without asking the base
// navigator as the steps up and down do.
int CEPGOverView::TreeListStepLeft(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->StepListLeft(list) : 0;
}

int CEPGOverView::TreeListStepRight(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->StepListRight(list) : 0;
}

int CEPGOverView::TreeListStepDown(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->StepListDown(list) : CRemoteControlNavigator::TreeListStepDown(list);
}

int CEPGOverView::TreeListStepUp(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->StepListUp(list) : CRemoteControlNavigator::TreeListStepUp(list);
}

int CEPGOverView::EnterTreeListDown(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->EnterListDown(list) : CRemoteControlNavigator::EnterTreeListDown(list);
}

// A panel's list is entered at its first item from every side.
int CEPGOverView::EnterTreeListUp(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->EnterListUp(list) : CRemoteControlNavigator::EnterTreeListDown(list);
}

int CEPGOverView::EnterTreeListLeft(CWnd* list)
{
    CEPGProgrammDlg* grid = ShownGrid();
    return grid ? grid->EnterListLeft(list) : CRemoteControlNavigator::EnterTreeListDown(list);
}

// Entering from the left is entering down.
int CEPGOverView::EnterTreeListRight(CWnd* list) { return EnterTreeListDown(list); }

// Key presses and mouse moves restart the idle time that CloseIfIdle measures; the message itself
// is passed on unchanged.
BOOL CEPGOverView::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN || msg->message == WM_MOUSEMOVE)
        m_dwLastInput = GetUserClockTime();
    return CRemoteControlDialog<CZQPako_BeautyDialog>::PreTranslateMessage(msg);
}

LRESULT CEPGOverView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_EPGO_UPDATE_MENU: OnUpdateMenu(); return 0;
        case IDC_EPGO_SEARCH: TogglePanel(1); return 0;
        case IDC_EPGO_TIPS: TogglePanel(2); return 0;
        case IDC_EPGO_CLOSE: OnOK(); return 0;
        case IDC_EPGO_OPTIONS: {
            CAdvancedRecordOptions options(this);
            options.DoModal();
            return 0;
        }
        // Both commands share one branch: whether an update runs decides between cancel and start,
        // matching the single entry that OnUpdateMenu leaves in the menu.
        case ID_EPG_UPDATE_DVB:
        case ID_EPG_UPDATE_CANCEL:
            if (IsUpdating())
                CancelRequest();
            else
                StartEPGDataRequest(1, nullptr);
            return 0;
        // lParam tells who sent it. Only the panel's own window leads back to the grid; any other
        // IDOK, such as the one EndUpdate posts, goes on to the base class.
        case IDOK:
            // "Indietro" of the panel leaves the search.
            if (m_pPanel && HWND(lParam) == m_pPanel->GetSafeHwnd()) {
                ClosePanel();
                ShowGrid();
                return 0;
            }
            break;
        default: break;
        }
    }
    if (message == WM_TIMER && wParam == ID_EPGO_REQUEST_TIMER) {
        OnRequestTimer();
        return 0;
    }
    if (message == WM_TIMER && wParam == ID_EPGO_LOADER_TIMER) {
        OnLoaderTimer();
        return 0;
    }
    // Both timers stop here whatever state the update is in; the message still reaches the base
    // class.
    if (message == WM_DESTROY) {
        KillTimer(ID_EPGO_REQUEST_TIMER);
        KillTimer(ID_EPGO_LOADER_TIMER);
    }
    return CRemoteControlDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
}
