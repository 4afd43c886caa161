/*
 * Runs the recorder's start screens and the window buttons of its full-screen mode. On the first
 * screen a page button selects a section of the recorder; on a media page's screen a choice is
 * turned into a location, a database view or a folder, which the recorder's explorer opens. Mouse
 * clicks and the remote control's Exit end in the same handlers, so both leave a screen in the
 * same way. The panels act through the recorder found from their parent window, and their handlers
 * do nothing without it. Keys pass through a shared filter first, which also notes the focused
 * control for the remote navigation.
 */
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
#include "core/StringTable.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"
#include "tvrecorder/RecorderExplorerShow.h"
#include "tvrecorder/RecorderMediaBrowser.h"
#include "tvrecorder/VCRStatusBar.h"

#include <algorithm>
#include <iterator>

namespace {

// The string-table texts of the media database's media and views.
constexpr UINT IDS_DB_PHOTOS = 6277, IDS_DB_VIDEOS = 6278, IDS_DB_MUSIC = 6273;
// Category serves all three media and year both photos and videos, so these ids name a view only
// together with a medium.
constexpr UINT IDS_DB_BY_YEAR = 6268, IDS_DB_BY_CATEGORY = 6271, IDS_DB_BY_ALBUM = 6275, IDS_DB_BY_GENRE = 6279,
               IDS_DB_BY_ARTIST = 6274, IDS_DB_PHOTO_FOLDER = 7206, IDS_DB_VIDEO_FOLDER = 7208,
               IDS_DB_MUSIC_FOLDER = 7209;

// A choice of a media page's start screen: a view of the media database,
// or (view 0) the page's folder.
struct ExplorerChoice {
    // The button's id, the browse command that selects the page's folder, and the string ids of
    // medium and view. Medium is read only if view is not 0.
    UINT id, page, medium, view;
};
// Searched by id, so the order of the rows does not matter. A new choice needs a row here and an
// id inside one of the OnChoice ranges of the message map; without the row the explorer gets an
// empty location.
constexpr ExplorerChoice kExplorerChoices[] = {
    {IDC_VCR_PHOTOS_BY_YEAR, ID_RECORDER_BROWSE_PHOTO, IDS_DB_PHOTOS, IDS_DB_BY_YEAR},
    {IDC_VCR_PHOTOS_BY_CATEGORY, ID_RECORDER_BROWSE_PHOTO, IDS_DB_PHOTOS, IDS_DB_BY_CATEGORY},
    {IDC_VCR_PHOTOS_BY_FOLDER, ID_RECORDER_BROWSE_PHOTO, IDS_DB_PHOTOS, IDS_DB_PHOTO_FOLDER},
    {IDC_VCR_PHOTOS_DIRECTORY, ID_RECORDER_BROWSE_PHOTO, 0, 0},
    {IDC_VCR_MUSIC_BY_ALBUM, ID_RECORDER_BROWSE_MUSIC, IDS_DB_MUSIC, IDS_DB_BY_ALBUM},
    {IDC_VCR_MUSIC_BY_GENRE, ID_RECORDER_BROWSE_MUSIC, IDS_DB_MUSIC, IDS_DB_BY_GENRE},
    {IDC_VCR_MUSIC_BY_CATEGORY, ID_RECORDER_BROWSE_MUSIC, IDS_DB_MUSIC, IDS_DB_BY_CATEGORY},
    {IDC_VCR_MUSIC_BY_ARTIST, ID_RECORDER_BROWSE_MUSIC, IDS_DB_MUSIC, IDS_DB_BY_ARTIST},
    {IDC_VCR_MUSIC_BY_FOLDER, ID_RECORDER_BROWSE_MUSIC, IDS_DB_MUSIC, IDS_DB_MUSIC_FOLDER},
    {IDC_VCR_MUSIC_DIRECTORY, ID_RECORDER_BROWSE_MUSIC, 0, 0},
    {IDC_VCR_VIDEOS_BY_YEAR, ID_RECORDER_BROWSE_VIDEO, IDS_DB_VIDEOS, IDS_DB_BY_YEAR},
    {IDC_VCR_VIDEOS_BY_CATEGORY, ID_RECORDER_BROWSE_VIDEO, IDS_DB_VIDEOS, IDS_DB_BY_CATEGORY},
    {IDC_VCR_VIDEOS_DIRECTORY, ID_RECORDER_BROWSE_VIDEO, 0, 0},
    {IDC_VCR_VIDEOS_BY_FOLDER, ID_RECORDER_BROWSE_VIDEO, IDS_DB_VIDEOS, IDS_DB_VIDEO_FOLDER},
};

// The caption font is set only after the layout has loaded; the result is true only if both
// succeed.
bool LoadPanelSkin(CZQPako_BeautyDialog& panel, const char* layout)
{
    return panel.LoadDialogLayout(layout, false) &&
           panel.SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

// The start screens' remote rule: Enter and Exit note the focused control;
// Exit leaves the screen and is taken.
template <class Leave>
int StartScreenRemoteCommand(int command, int state, int& lastFocus, Leave leave)
{
    // Releases are ignored, so one press of a key acts once.
    if (state == REMOTE_NAV_RELEASE)
        return 0;
    // Read before leave() runs, since leaving the screen can move the focus away from the control.
    if (command == REMOTE_NAV_EXIT || command == REMOTE_NAV_ENTER)
        lastFocus = ::GetDlgCtrlID(::GetFocus());
    // Enter has only been noted at this point. Returning 0 leaves it to the normal handling, which
    // can still press the focused control.
    if (command != REMOTE_NAV_EXIT)
        return 0;
    leave();
    return 1;
}

} // namespace

bool PreTranslateRecorderPanel(MSG* msg, HWND panel, CRecorder* recorder)
{
    if (SwallowRecorderChildMessage(msg, panel, recorder, false))
        return true;
    // Return is noted but not swallowed, so the focused button still gets it. The id goes to the
    // recorder, unlike the remote commands, which store it in the panel itself.
    if (recorder && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        recorder->m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
    return false;
}

// ---- what the start screens share ----

CVCRStartScreen::CVCRStartScreen(UINT templateId, CWnd* parent)
    : CRemoteControlSubDialog(templateId, parent), m_pRecorder(RecorderOfChild(parent))
{
}

BOOL CVCRStartScreen::OnInitDialog()
{
    // The base is called directly; the remote owner is then set here, after the skin.
    if (!CZQPako_BeautyDialog::OnInitDialog())
        return FALSE;
    LoadSkin();
    m_pRemoteOwner = m_pRecorder;
    return FALSE; // the recorder's navigation sets the focus
}

BOOL CVCRStartScreen::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateRecorderPanel(msg, m_hWnd, m_pRecorder))
        return TRUE;
    return CRemoteControlSubDialog::PreTranslateMessage(msg);
}

// ---- the media-centre start screen ----

BEGIN_MESSAGE_MAP(CVCRMediaCenterStartDialog, CZQPako_BeautyDialog)
    ON_COMMAND_RANGE(IDC_VCR_PAGE_TV, IDC_VCR_START_CLOSE, OnPage)
    ON_COMMAND_RANGE(IDC_VCR_START_BACK, IDC_VCR_START_BACK, OnPage)
END_MESSAGE_MAP()

CVCRMediaCenterStartDialog::CVCRMediaCenterStartDialog(CWnd* parent)
    : CVCRStartScreen(IDD_VCR_MEDIACENTER_START, parent)
{
}

CVCRMediaCenterStartDialog::~CVCRMediaCenterStartDialog() = default;

bool CVCRMediaCenterStartDialog::LoadSkin() { return LoadPanelSkin(*this, "vcr\\CVCRMediaCenterStartDlg.ini"); }

void CVCRMediaCenterStartDialog::OnPage(UINT id)
{
    // Both the pointer and its window are tested, as the recorder object can exist without a
    // window.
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
    // Exit takes the path of the close button, so it closes the recorder's media centre and not
    // just this screen.
    return StartScreenRemoteCommand(command, state, m_nLastRemoteFocusId, [this] { OnPage(IDC_VCR_START_CLOSE); });
}

// ---- the start screens of the media pages ----

BEGIN_MESSAGE_MAP(CVCRExplorerStartDialog, CZQPako_BeautyDialog)
    ON_COMMAND_RANGE(IDC_VCR_PHOTOS_BY_YEAR, IDC_VCR_MUSIC_DIRECTORY, OnChoice)
    ON_COMMAND_RANGE(IDC_VCR_VIDEOS_BY_YEAR, IDC_VCR_VIDEOS_BY_FOLDER, OnChoice)
    ON_BN_CLICKED(IDC_VCR_START_BACK, OnBack)
END_MESSAGE_MAP()

CVCRExplorerStartDialog::CVCRExplorerStartDialog(UINT templateId, CWnd* parent)
    : CVCRStartScreen(templateId, parent), m_templateId(templateId)
{
}

bool CVCRExplorerStartDialog::LoadSkin()
{
    // Without the controls container no skin is loaded. OnInitDialog does not look at the result,
    // so the dialog is still created.
    if (!m_pRecorder || !m_pRecorder->ControlsContainer())
        return false;
    switch (m_templateId) {
    case IDD_VCR_EXPLORER_START_PHOTOS: return LoadPanelSkin(*this, "vcr\\CVCRExplorerStartDlg_Fotos.ini");
    case IDD_VCR_EXPLORER_START_MUSIC: return LoadPanelSkin(*this, "vcr\\CVCRExplorerStartDlg_Music.ini");
    case IDD_VCR_EXPLORER_START_VIDEOS: return LoadPanelSkin(*this, "vcr\\CVCRExplorerStartDlg_Videos.ini");
    default: return LoadPanelSkin(*this, "vcr\\CVCRExplorerStartDlg.ini");
    }
}

// The control that gets the remote focus first: the directory choice for photos and videos, the
// database's folder view for music. 0 names no control, for a template without choices of its own.
int CVCRExplorerStartDialog::GetDefaultRemoteFocusId()
{
    switch (m_templateId) {
    case IDD_VCR_EXPLORER_START_PHOTOS: return IDC_VCR_PHOTOS_DIRECTORY;
    case IDD_VCR_EXPLORER_START_MUSIC: return IDC_VCR_MUSIC_BY_FOLDER;
    case IDD_VCR_EXPLORER_START_VIDEOS: return IDC_VCR_VIDEOS_DIRECTORY;
    default: return 0;
    }
}

std::string CVCRExplorerStartDialog::ChoiceLocation(UINT id)
{
    const auto choice = std::find_if(std::begin(kExplorerChoices), std::end(kExplorerChoices),
                                     [id](const ExplorerChoice& c) { return c.id == id; });
    // An id without a row gives an empty location.
    if (choice == std::end(kExplorerChoices))
        return {};
    // A database location has three lines: the prefix, the medium and the view. Photos by year,
    // for example, is "db::", then text 6277, then text 6268. The texts come from the string
    // table, so the location follows the program's language.
    if (choice->view)
        return "db::\n" + StringTableText(choice->medium) + "\n" + StringTableText(choice->view);
    // The folder the page's explorer was left in, else the page's folder of
    // the media-centre settings; with neither the explorer's own start.
    const char* last = MediaPageFolder(choice->page, true);
    // An empty string, not a null pointer, marks a folder that was not remembered.
    return *last ? last : MediaPageFolder(choice->page, false);
}

void CVCRExplorerStartDialog::OnChoice(UINT id)
{
    if (!m_pRecorder || !m_pRecorder->GetSafeHwnd())
        return;
    // The location is worked out and opened while this screen is still up; the screen closes
    // further down, and the remote navigation and bar controls are refreshed last, so that they
    // see the new state.
    m_pRecorder->OpenExplorer(ChoiceLocation(id));
    m_pRecorder->ShowControlsContainer(SW_SHOW);
    // ShowControls hides the caption while the start screens are in use. Once the explorer is
    // open, both the maker's name and the caption are shown here; the full-screen panel may not
    // exist, hence the tests.
    if (m_pRecorder->IsFullScreen())
        if (CVCRControlsFullscreen* controls = m_pRecorder->FullscreenControls(); controls && controls->GetSafeHwnd()) {
            for (const int shown : {IDC_VCR_FULLSCREEN_MAKER, IDC_VCR_FULLSCREEN_CAPTION})
                if (CWnd* item = controls->GetDlgItem(shown))
                    item->ShowWindow(SW_SHOW);
        }
    OnOK();
    m_pRecorder->ShowPreview(false);
    m_pRecorder->UpdateRemoteSubDialogs();
    m_pRecorder->UpdateBottomBarControls();
}

void CVCRExplorerStartDialog::OnBack()
{
    if (!m_pRecorder || !m_pRecorder->GetSafeHwnd())
        return;
    m_pRecorder->ShowPreview(false);
    // Hidden first, so that the TV page's navigation no longer holds the screen.
    OnOK();
    // The recorder's start screen returns only after this one is gone, and the remote navigation
    // is refreshed after both changes.
    m_pRecorder->CloseMediaCenterStart(true);
    m_pRecorder->UpdateRemoteSubDialogs();
}

int CVCRExplorerStartDialog::PreRemoteCommand(int command, int state)
{
    return StartScreenRemoteCommand(command, state, m_nLastRemoteFocusId, [this] { OnBack(); });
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
    // A longer window title is cut to 255 characters and its terminator. Without a recorder window
    // the buffer stays empty and so does the caption.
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
    // False means only that there is no recorder. The items are set up just for SW_SHOW; other
    // values go straight to the window and leave the items as they were.
    if (!m_pRecorder)
        return false;
    if (show == SW_SHOW) {
        // The maker's name shows unless a start screen carries its own.
        CWnd* const screens[] = {m_pRecorder->MediaCenterStart(), m_pRecorder->ExplorerStart()};
        // Both screens must exist and be hidden. A screen that has not been created counts like a
        // visible one and keeps the name hidden.
        const bool maker = std::all_of(std::begin(screens), std::end(screens), [](CWnd* s) {
            return s && s->GetSafeHwnd() && !::IsWindowVisible(s->GetSafeHwnd());
        });
        auto showItem = [this](int id, bool on) {
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(on ? SW_SHOW : SW_HIDE);
        };
        showItem(IDC_VCR_FULLSCREEN_MAKER, maker);
        showItem(IDC_VCR_FULLSCREEN_CAPTION, false);
        // The edit button needs both a start flag for the recorder or the media centre and a
        // stored start mode of 1 or 2. A null SampleBase counts as not started that way, so the
        // button stays hidden.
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
    // Posted, not sent: the click handler of this child panel has returned before the recorder
    // acts on the close and takes its child windows down.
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
    // Sent, so the handler returns only after the recorder has dealt with the help command.
    if (m_pRecorder)
        m_pRecorder->SendMessage(WM_COMMAND, ID_RECORDER_HELP, 0);
}

void CVCRControlsFullscreen::OnLeaveForEditing()
{
    // Posted like the close, so the recorder leaves for editing only after this button's handler
    // is done. Unlike closing and minimising, it does not ask here whether the recorder is busy.
    if (m_pRecorder)
        ::PostMessage(m_pRecorder->GetSafeHwnd(), WM_COMMAND, ID_RECORDER_EDIT, 0);
}

BOOL CVCRControlsFullscreen::PreTranslateMessage(MSG* msg)
{
    // The recorder's filter comes before the remote dialog's handling; a message it takes goes no
    // further.
    if (PreTranslateRecorderPanel(msg, m_hWnd, m_pRecorder))
        return TRUE;
    return CRemoteControlSubDialog::PreTranslateMessage(msg);
}

LRESULT CVCRControlsFullscreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The recorder shows the tooltips' texts in its status bar.
    if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == TTN_NEEDTEXT)
        return GetParent() ? GetParent()->SendMessage(message, wParam, lParam) : 0;
    // The base handles the message first, so the sibling order read below is the one after the
    // move.
    const LRESULT result = CRemoteControlSubDialog::WindowProc(message, wParam, lParam);
    // The buttons stay right behind the first sibling (the picture's overlay).
    if (message == WM_WINDOWPOSCHANGED) {
        const HWND previous = ::GetWindow(m_hWnd, GW_HWNDPREV);
        const HWND first = ::GetWindow(m_hWnd, GW_HWNDFIRST);
        // From the order A, B, this panel, the call makes A, this panel, B. The message it causes
        // finds A as both previous and first, so it stops there. If the panel is itself the first,
        // there is no previous window and nothing moves.
        if (previous && previous != first)
            ::SetWindowPos(m_hWnd, first, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return result;
}
