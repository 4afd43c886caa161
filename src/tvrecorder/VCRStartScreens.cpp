#include "tvrecorder/VCRStartScreens.h"

#include "ResourceIds.h"
#include "audio/SampleBase.h"
#include "core/ProgramOptions.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"

#include <algorithm>
#include <vector>

namespace {

// The start screens alive, with the recorder they belong to.
std::vector<CVCRMediaCenterStartDialog*>& StartScreens()
{
    static std::vector<CVCRMediaCenterStartDialog*> screens;
    return screens;
}

bool LoadPanelSkin(CZQPako_BeautyDialog& panel, const char* layout)
{
    return panel.LoadDialogLayout(layout, false) &&
           panel.SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

} // namespace

bool PreTranslateRecorderPanel(MSG* msg, HWND panel, CRecorder* recorder)
{
    if (SwallowRecorderChildMessage(msg, panel, recorder, false))
        return true;
    if (recorder && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        recorder->m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
    return false;
}

// ---- the media-centre start screen ----

BEGIN_MESSAGE_MAP(CVCRMediaCenterStartDialog, CZQPako_BeautyDialog)
    ON_COMMAND_RANGE(IDC_VCR_PAGE_TV, IDC_VCR_START_CLOSE, OnPage)
    ON_COMMAND_RANGE(IDC_VCR_START_BACK, IDC_VCR_START_BACK, OnPage)
END_MESSAGE_MAP()

CVCRMediaCenterStartDialog::CVCRMediaCenterStartDialog(CWnd* parent)
    : CRemoteControlSubDialog(IDD_VCR_MEDIACENTER_START, parent), m_pRecorder(RecorderOfChild(parent))
{
    StartScreens().push_back(this);
}

CVCRMediaCenterStartDialog::~CVCRMediaCenterStartDialog() { std::erase(StartScreens(), this); }

bool CVCRMediaCenterStartDialog::AnyExists(const CRecorder* recorder)
{
    return std::any_of(StartScreens().begin(), StartScreens().end(),
                       [&](auto* s) { return s->m_pRecorder == recorder && s->GetSafeHwnd(); });
}

bool CVCRMediaCenterStartDialog::AnyShown(const CRecorder* recorder)
{
    return std::any_of(StartScreens().begin(), StartScreens().end(), [&](auto* s) {
        return s->m_pRecorder == recorder && s->GetSafeHwnd() && ::IsWindowVisible(s->GetSafeHwnd());
    });
}

bool CVCRMediaCenterStartDialog::LoadSkin() { return LoadPanelSkin(*this, "vcr\\CVCRMediaCenterStartDlg.ini"); }

BOOL CVCRMediaCenterStartDialog::OnInitDialog()
{
    if (!CZQPako_BeautyDialog::OnInitDialog())
        return FALSE;
    LoadSkin();
    m_pRemoteOwner = m_pRecorder;
    return FALSE; // the recorder's navigation sets the focus
}

void CVCRMediaCenterStartDialog::OnPage(UINT id)
{
    if (!m_pRecorder || !m_pRecorder->GetSafeHwnd())
        return;
    // Closing and going back close the recorder; a page button selects its page.
    if (id == IDC_VCR_START_CLOSE || id == IDC_VCR_START_BACK)
        m_pRecorder->SendMessage(WM_COMMAND, ID_RECORDER_CLOSE_MC, 0);
    else
        m_pRecorder->SelectMediaCenterSection(id - kStartPageButtonOffset);
}

int CVCRMediaCenterStartDialog::PreRemoteCommand(int command, int state)
{
    if (state == REMOTE_NAV_RELEASE)
        return 0;
    if (command == REMOTE_NAV_EXIT) {
        m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
        OnPage(IDC_VCR_START_CLOSE);
        return 1;
    }
    if (command == REMOTE_NAV_ENTER)
        m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
    return 0;
}

BOOL CVCRMediaCenterStartDialog::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateRecorderPanel(msg, m_hWnd, m_pRecorder))
        return TRUE;
    return CRemoteControlSubDialog::PreTranslateMessage(msg);
}

// ---- the full-screen window buttons ----

BEGIN_MESSAGE_MAP(CVCRControlsFullscreen, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_VCR_FULLSCREEN_LEAVE, OnLeaveFullScreen)
    ON_BN_CLICKED(IDC_VCR_FULLSCREEN_CLOSE, OnCloseRecorder)
    ON_BN_CLICKED(IDC_VCR_FULLSCREEN_MINIMISE, OnMinimise)
    ON_BN_CLICKED(IDC_VCR_FULLSCREEN_HELP, OnHelp)
    ON_BN_CLICKED(IDC_VCR_FULLSCREEN_EDIT, OnLeaveForEditing)
END_MESSAGE_MAP()

CVCRControlsFullscreen::CVCRControlsFullscreen(CWnd* parent)
    : CRemoteControlSubDialog(IDD_VCR_CONTROLS_FULLSCREEN, parent), m_pRecorder(RecorderOfChild(parent))
{
}

bool CVCRControlsFullscreen::LoadSkin() { return LoadPanelSkin(*this, "vcr\\CVCRControlsFullscreenDlg.ini"); }

BOOL CVCRControlsFullscreen::OnInitDialog()
{
    if (!CZQPako_BeautyDialog::OnInitDialog())
        return FALSE;
    LoadSkin();
    m_pRemoteOwner = m_pRecorder;
    char title[256] = {};
    if (m_pRecorder && m_pRecorder->GetSafeHwnd())
        ::GetWindowText(m_pRecorder->GetSafeHwnd(), title, int(sizeof title));
    SetCaptionText(title);
    if (ProgramToolTipsOn())
        EnableToolTips(true);
    return TRUE;
}

void CVCRControlsFullscreen::SetCaptionText(const char* text) { SetDlgItemText(IDC_VCR_FULLSCREEN_CAPTION, text); }

bool CVCRControlsFullscreen::ShowControls(int show)
{
    if (!m_pRecorder)
        return false;
    if (show == SW_SHOW) {
        const bool maker = CVCRMediaCenterStartDialog::AnyExists(m_pRecorder) &&
                           !CVCRMediaCenterStartDialog::AnyShown(m_pRecorder);
        auto showItem = [this](int id, bool on) {
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(on ? SW_SHOW : SW_HIDE);
        };
        showItem(IDC_VCR_FULLSCREEN_MAKER, maker);
        showItem(IDC_VCR_FULLSCREEN_CAPTION, false);
        const bool startedForRecorder = SampleBase && (SampleBase->sb_Flags & (SB_FLAG_STARTED_FOR_RECORDER |
                                                                               SB_FLAG_STARTED_FOR_MEDIA_CENTER));
        showItem(IDC_VCR_FULLSCREEN_EDIT, startedForRecorder && (SaveSampleBase.VidRecMCStartMode == 1 ||
                                                                 SaveSampleBase.VidRecMCStartMode == 2));
    }
    ShowWindow(show);
    return true;
}

void CVCRControlsFullscreen::OnLeaveFullScreen()
{
    if (m_pRecorder)
        m_pRecorder->SetFullScreen(false);
}

// Closing and minimising wait while the recorder is busy (a channel change).
void CVCRControlsFullscreen::OnCloseRecorder()
{
    if (m_pRecorder && !m_pRecorder->IsBusy())
        ::PostMessage(m_pRecorder->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void CVCRControlsFullscreen::OnMinimise()
{
    if (m_pRecorder && !m_pRecorder->IsBusy())
        m_pRecorder->ShowWindow(SW_MINIMIZE);
}

void CVCRControlsFullscreen::OnHelp()
{
    if (m_pRecorder)
        m_pRecorder->SendMessage(WM_COMMAND, ID_RECORDER_HELP, 0);
}

void CVCRControlsFullscreen::OnLeaveForEditing()
{
    if (m_pRecorder)
        ::PostMessage(m_pRecorder->GetSafeHwnd(), WM_COMMAND, ID_RECORDER_EDIT, 0);
}

BOOL CVCRControlsFullscreen::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateRecorderPanel(msg, m_hWnd, m_pRecorder))
        return TRUE;
    return CRemoteControlSubDialog::PreTranslateMessage(msg);
}

LRESULT CVCRControlsFullscreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The recorder shows the tooltips' texts in its status bar.
    if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == TTN_NEEDTEXT)
        return GetParent() ? GetParent()->SendMessage(message, wParam, lParam) : 0;
    const LRESULT result = CRemoteControlSubDialog::WindowProc(message, wParam, lParam);
    // The buttons stay right behind the first sibling (the picture's overlay).
    if (message == WM_WINDOWPOSCHANGED) {
        const HWND previous = ::GetWindow(m_hWnd, GW_HWNDPREV);
        const HWND first = ::GetWindow(m_hWnd, GW_HWNDFIRST);
        if (previous && previous != first)
            ::SetWindowPos(m_hWnd, first, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return result;
}
