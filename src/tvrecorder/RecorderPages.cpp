// The recorder's pages and its remote-control navigation: switching between
// the TV and recordings pages and the media-centre start screen, the child
// screens made with the window, and the fixed navigation table of each
// screen situation in place of the geometric one.
#include "tvrecorder/Recorder.h"

#include "tvrecorder/RecorderBarFocus.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VCRStatusBar.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VideoRecorderWizard.h"

#include "ResourceIds.h"
#include "platform/user/Input.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/ChannelListStore.h"

#include <memory>
#include <utility>

// A cell of a navigation table: a control and the window that holds it.
// The window buttons are the full-screen controls' in full screen; the
// explorer's buttons and list stay the window's.
enum class RecorderNavOwner : uint8_t { None, StartScreen, ExplorerStart, Bar, WindowButtons, Explorer, ExplorerList };
// The id is either a real control id or a placeholder that AddFixedNavItems resolves when the
// table is added: -1 for no cell, 0 for the explorer's list, -3 for the edit or help button and -4
// for the page's folder button. The owner says which window the id is looked up in.
struct RecorderNavCell {
    int id;
    RecorderNavOwner owner;
};
// The tables fill this by position, so the order of the members is the order of the columns: the
// control, then left, right, up, down and the alternate. Reordering them would silently change the
// meaning of every table.
struct RecorderNavRow {
    RecorderNavCell control, left, right, up, down, alternate;
};

namespace {

using NavOwner = RecorderNavOwner;
using NavCell = RecorderNavCell;
using NavRow = RecorderNavRow;

// The controls the media pages' explorer shows in the window.
constexpr UINT kExplorerRootButtons[] = {7104, 7105, 7107, 7106};

// Stands for 7489 when that button shows among the window buttons, else 7221.
constexpr int kEditOrHelp = -3;
// The id of -1 is what AddFixedNavItems tests for: an alternate with it is not set, and as a
// neighbour it becomes an empty target.
constexpr NavCell None{-1, NavOwner::None};
// These short makers pair an id with its owner at compile time. The owner stays symbolic because
// the window handles are known only when a table is added.
constexpr NavCell S(int id) { return {id, NavOwner::StartScreen}; }
constexpr NavCell X(int id) { return {id, NavOwner::ExplorerStart}; }
constexpr NavCell B(int id) { return {id, NavOwner::Bar}; }
constexpr NavCell W(int id) { return {id, NavOwner::WindowButtons}; }
// A neighbour that can change from one rebuild to the next: the edit button when it is visible at
// that moment, else the help button.
constexpr NavCell kEdit = W(kEditOrHelp);
constexpr NavCell R(int id) { return {id, NavOwner::Explorer}; }
// The explorer's list (its id asked from the list) and the page's own folder button.
constexpr NavCell kList{0, NavOwner::ExplorerList};
// Resolved by the current page: 7105 for photos, 7107 for videos and 7106 in all other cases.
constexpr int kPageRootButton = -4;
constexpr NavCell kRoot = R(kPageRootButton);

// The window buttons of the recorder (or of the full-screen controls).
constexpr int kHelp = 7221, kFull = 4951, kMinimise = 4855, kClose = 6618, kEditButton = 7489;
// The full-screen controls' button that stands for the window's full-screen button.
constexpr int kLeaveFullScreen = 6959;

// Read a row as "from this control the keys lead to": from 6950, left goes to 6949, right and up
// to the help button and down to 6952. Ways need not be mutual: down from 6955 leads to 6949, but
// up from 6949 leads to 6954. A new button needs its own row and also the rows that lead to it.
constexpr NavRow kMediaCentreStartTable[] = {
    {S(6950), S(6949), W(kHelp), W(kHelp), S(6952), None},    {S(6952), S(6949), S(6953), S(6950), S(6954), None},
    {S(6953), S(6952), W(kHelp), S(6950), S(6955), None},     {S(6954), S(6949), S(6955), S(6952), S(6949), None},
    {S(6955), S(6954), W(kHelp), S(6953), S(6949), None},     {S(6949), None, S(6954), S(6954), None, None},
    {W(kHelp), S(6950), W(kFull), None, S(6950), None},       {W(kFull), W(kHelp), W(kMinimise), None, S(6950), None},
    {W(kMinimise), W(kFull), W(kClose), None, S(6950), None}, {W(kClose), W(kMinimise), None, None, S(6950), None},
};

// The photos page's start screen; the videos page's has the same places.
constexpr NavRow kPhotosStartTable[] = {
    {X(7032), X(6949), X(7033), W(kHelp), X(7034), None},    {X(7033), X(7032), W(kHelp), W(kHelp), X(7035), None},
    {X(7034), X(6949), X(7035), X(7032), X(6949), None},     {X(7035), X(7034), W(kHelp), X(7033), X(6949), None},
    {X(6949), None, X(7034), X(7034), None, None},           {W(kHelp), X(7033), W(kFull), None, X(7033), None},
    {W(kFull), W(kHelp), W(kMinimise), None, X(7033), None}, {W(kMinimise), W(kFull), W(kClose), None, X(7033), None},
    {W(kClose), W(kMinimise), None, None, X(7033), None},
};

// The ids do not follow the places on the screen: in the lower row 7220 is on the left and 7219 on
// the right, so this is not the photos table with shifted numbers.
constexpr NavRow kVideosStartTable[] = {
    {X(7217), X(6949), X(7218), W(kHelp), X(7220), None},    {X(7218), X(7217), W(kHelp), W(kHelp), X(7219), None},
    {X(7220), X(6949), X(7219), X(7217), X(6949), None},     {X(7219), X(7220), W(kHelp), X(7218), X(6949), None},
    {X(6949), None, X(7220), X(7220), None, None},           {W(kHelp), X(7218), W(kFull), None, X(7218), None},
    {W(kFull), W(kHelp), W(kMinimise), None, X(7218), None}, {W(kMinimise), W(kFull), W(kClose), None, X(7218), None},
    {W(kClose), W(kMinimise), None, None, X(7218), None},
};

// Three rows of two buttons, one more than the photos and videos screens have. Down from the first
// row therefore reaches 7038 and 7039, and only the third row leads down to 6949.
constexpr NavRow kMusicStartTable[] = {
    {X(7036), X(6949), X(7037), W(kHelp), X(7038), None},    {X(7037), X(7036), W(kHelp), W(kHelp), X(7039), None},
    {X(7038), X(6949), X(7039), X(7036), X(7040), None},     {X(7039), X(7038), W(kHelp), X(7037), X(7041), None},
    {X(7040), X(6949), X(7041), X(7038), X(6949), None},     {X(7041), X(7040), W(kHelp), X(7039), X(6949), None},
    {X(6949), None, X(7040), X(7040), None, None},           {W(kHelp), X(7037), W(kFull), None, X(7037), None},
    {W(kFull), W(kHelp), W(kMinimise), None, X(7037), None}, {W(kMinimise), W(kFull), W(kClose), None, X(7037), None},
    {W(kClose), W(kMinimise), None, None, X(7037), None},
};

// A media page with its bar below the explorer and the explorer's buttons above it.
constexpr NavRow kMediaPageTable[] = {
    {B(6947), None, B(6943), kList, None, None},           {B(6943), B(6947), B(6944), kList, B(6974), None},
    {B(6944), B(6943), B(4181), kList, B(6974), None},     {B(4181), B(6944), B(4182), kList, B(6974), None},
    {B(4182), B(4181), B(4180), kList, B(6974), B(7504)},  {B(7504), B(4181), B(4180), kList, B(6974), B(4182)},
    {B(4180), B(4182), B(4183), kList, B(6974), None},     {B(4183), B(4180), B(6946), kList, B(6974), None},
    {B(6946), B(4183), B(6975), kList, B(6974), B(7500)},  {B(7500), B(4183), B(6975), kList, B(6974), B(6946)},
    {B(6975), B(6946), B(6973), kList, B(6974), None},     {B(6973), B(6975), None, kList, B(6945), None},
    {B(6974), B(6947), B(6945), B(6946), None, None},      {B(6945), B(6974), None, B(6973), None, B(7499)},
    {B(7499), B(6974), None, B(6973), None, B(6945)},      {R(7108), None, R(7109), W(kHelp), kList, None},
    {R(7109), R(7108), R(7042), W(kHelp), kList, None},    {R(7042), R(7109), kRoot, W(kHelp), kList, None},
    {kRoot, R(7042), None, W(kHelp), kList, None},         {W(kHelp), None, W(kFull), None, kRoot, None},
    {W(kFull), W(kHelp), W(kMinimise), None, kRoot, None}, {W(kMinimise), W(kFull), W(kClose), None, kRoot, None},
    {W(kClose), W(kMinimise), None, None, kRoot, None},    {kList, None, W(kHelp), R(7042), B(6947), None},
};

// Controls such as 4178 and 7503 form a pair: both rows have the same neighbours and each names
// the other as its alternate. A change to one row of a pair has to be made in the other as well.
// The rightmost controls lead on to the window buttons through kEdit.
constexpr NavRow kTvTable[] = {
    {B(6947), None, B(4178), kEdit, None, None},
    {B(4178), B(6947), B(4185), kEdit, B(4177), B(7503)},
    {B(7503), B(6947), B(4185), kEdit, B(4177), B(4178)},
    {B(4185), B(4178), B(4184), kEdit, B(4168), B(7502)},
    {B(7502), B(4178), B(4184), kEdit, B(4168), B(4185)},
    {B(4184), B(4185), B(4205), kEdit, B(4168), B(7501)},
    {B(7501), B(4185), B(4205), kEdit, B(4168), B(4184)},
    {B(4205), B(4184), B(4165), kEdit, B(4173), None},
    {B(4165), B(4205), B(4198), kEdit, B(4173), None},
    {B(4198), B(4165), B(4197), kEdit, B(4164), None},
    {B(4197), B(4198), B(4218), kEdit, B(4164), None},
    {B(4218), B(4197), B(6975), kEdit, B(4164), B(7505)},
    {B(7505), B(4197), B(6975), kEdit, B(4164), B(4218)},
    {B(6975), B(4218), B(6973), kEdit, B(4164), None},
    {B(6973), B(6975), kEdit, kEdit, B(6945), None},
    {B(4177), B(6947), B(4168), B(4178), None, None},
    {B(4168), B(4177), B(4173), B(4185), None, None},
    {B(4173), B(4168), B(4164), B(4205), None, None},
    {B(4164), B(4173), B(6945), B(4218), None, None},
    {B(6945), B(4164), kEdit, B(6973), None, B(7499)},
    {B(7499), B(4164), kEdit, B(6973), None, B(6945)},
    {W(kEditButton), None, W(kHelp), None, B(6973), None},
    {W(kHelp), W(kEditButton), W(kFull), None, B(6973), None},
    {W(kFull), W(kHelp), W(kMinimise), None, B(6973), None},
    {W(kMinimise), W(kFull), W(kClose), None, B(6973), None},
    {W(kClose), W(kMinimise), None, None, B(6973), None},
};

// Differs from the TV table in the middle of the bar, where 6958, 4179 and the controls from 4181
// to 4183 take the place of 4165, 4198 and 4197. A neighbour may name either member of a pair:
// left from 4184 is 7502 here but 4185 in the TV table.
constexpr NavRow kRecordingsTable[] = {
    {B(6947), None, B(4178), kEdit, None, None},
    {B(4178), B(6947), B(4185), kEdit, B(4177), B(7503)},
    {B(7503), B(6947), B(4185), kEdit, B(4177), B(4178)},
    {B(4185), B(4178), B(4184), kEdit, B(4168), B(7502)},
    {B(7502), B(4178), B(4184), kEdit, B(4168), B(4185)},
    {B(4184), B(7502), B(4205), kEdit, B(4168), B(7501)},
    {B(7501), B(7502), B(4205), kEdit, B(4168), B(4184)},
    {B(4205), B(4184), B(6958), kEdit, B(4173), None},
    {B(6958), B(4205), B(4179), kEdit, B(4177), None},
    {B(4179), B(6958), B(4181), kEdit, B(4177), None},
    {B(4181), B(4179), B(4182), kEdit, B(4164), None},
    {B(4182), B(4181), B(4180), kEdit, B(4164), B(7504)},
    {B(7504), B(4181), B(4180), kEdit, B(4164), B(4182)},
    {B(4180), B(7504), B(4183), kEdit, B(4164), None},
    {B(4183), B(4180), B(4218), kEdit, B(4164), None},
    {B(4218), B(4183), B(6975), kEdit, B(4164), B(7505)},
    {B(7505), B(4183), B(6975), kEdit, B(4164), B(4218)},
    {B(6975), B(4218), B(6973), kEdit, B(4164), None},
    {B(6973), B(6975), kEdit, kEdit, B(6945), None},
    {B(4177), B(6947), B(4164), B(4178), None, None},
    {B(4164), B(4177), B(6945), B(4218), None, None},
    {B(6945), B(4164), kEdit, B(6973), None, B(7499)},
    {B(7499), B(4164), kEdit, B(6973), None, B(6945)},
    {W(kEditButton), None, W(kHelp), None, B(6973), None},
    {W(kHelp), W(kEditButton), W(kFull), None, B(6973), None},
    {W(kFull), W(kHelp), W(kMinimise), None, B(6973), None},
    {W(kMinimise), W(kFull), W(kClose), None, B(6973), None},
    {W(kClose), W(kMinimise), None, None, B(6973), None},
};

// IsWindowVisible also looks at the parents, so a child screen of a hidden recorder window counts
// as not shown, even if it has its own visible style. A null pointer and a window not yet created
// are allowed.
bool IsShown(CWnd* window) { return window && window->GetSafeHwnd() && ::IsWindowVisible(window->GetSafeHwnd()); }

// The cursor keys and Enter only reveal the hidden controls; the volume,
// channel and spooling keys also act at once.
bool IsRecorderRevealKey(int command, bool* keep)
{
    // Tells PreRemoteCommand two things: whether the key brings back the hidden controls, and
    // through keep whether it is also carried out on that first press. For other keys keep is left
    // untouched, so the caller has to initialise it.
    switch (command) {
    case BAR_REMOTE_VOLUME_UP:
    case BAR_REMOTE_VOLUME_DOWN:
    case BAR_REMOTE_NEXT:
    case BAR_REMOTE_PREVIOUS:
    case BAR_REMOTE_REWIND:
    case BAR_REMOTE_FORWARD: *keep = true; return true;
    case REMOTE_NAV_LEFT:
    case REMOTE_NAV_RIGHT:
    case REMOTE_NAV_UP:
    case REMOTE_NAV_DOWN:
    case REMOTE_NAV_ENTER: *keep = false; return true;
    default: return false;
    }
}

} // namespace

// ---- the child screens ----------------------------------------------------------------------

namespace {

// A screen of the window made as its child; null (and the screen gone) when it could not be made.
template <class Screen>
Screen* MakeChildScreen(Screen* screen, UINT templateId, CWnd* parent)
{
    // The screen arrives freshly allocated. On failure it is deleted here, on success it passes to
    // the caller, who stores it in a member that DestroyMediaCenterScreens or ShowExplorerStart
    // later frees.
    if (!screen->Create(templateId, parent)) {
        delete screen;
        return nullptr;
    }
    // The popup style is exchanged for the child style after creation. The clip styles keep the
    // screens from painting over their siblings and over their own children.
    screen->ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return screen;
}

} // namespace

// Makes the three screens one after another and stops at the first of the two start screens that
// fails. The members not reached stay null, which is why the other methods test these pointers
// before each use.
void CRecorder::CreateMediaCenterScreens()
{
    // Screens from an earlier call are removed first, so calling this twice leaks nothing.
    DestroyMediaCenterScreens();
    m_pMediaCenterStartDlg = MakeChildScreen(new CVCRMediaCenterStartDialog(this), IDD_VCR_MEDIACENTER_START, this);
    if (!m_pMediaCenterStartDlg)
        return;
    ::SetParent(m_pMediaCenterStartDlg->GetSafeHwnd(), m_hWnd);
    m_pExplorerStartDlg = MakeChildScreen(new CVCRExplorerStartDialog(IDD_VCR_EXPLORER_START, this),
                                          IDD_VCR_EXPLORER_START, this);
    if (!m_pExplorerStartDlg)
        return;
    m_pFullscreenControls = MakeChildScreen(new CVCRControlsFullscreen(this), IDD_VCR_CONTROLS_FULLSCREEN, this);
    // Only the stacking order changes: the full-screen controls go above their siblings without
    // being moved, sized or shown.
    if (m_pFullscreenControls)
        ::SetWindowPos(m_pFullscreenControls->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The members are set to null before any window is destroyed, so code that runs during the
// destruction finds no half-dead screen. The objects themselves are freed when the three local
// pointers go out of scope, after the navigation has been invalidated.
void CRecorder::DestroyMediaCenterScreens()
{
    std::unique_ptr<CVCRMediaCenterStartDialog> start(std::exchange(m_pMediaCenterStartDlg, nullptr));
    std::unique_ptr<CVCRExplorerStartDialog> explorerStart(std::exchange(m_pExplorerStartDlg, nullptr));
    std::unique_ptr<CVCRControlsFullscreen> controls(std::exchange(m_pFullscreenControls, nullptr));
    for (CWnd* screen : {static_cast<CWnd*>(start.get()), static_cast<CWnd*>(explorerStart.get()),
                         static_cast<CWnd*>(controls.get())}) {
        if (!screen)
            continue;
        // The remote control's list holds plain pointers, so a screen has to leave it before it is
        // destroyed.
        std::erase(m_RemoteSubDialogs, screen);
        if (screen->GetSafeHwnd())
            screen->DestroyWindow();
    }
    // The navigation items may still name the destroyed windows, so they must not be used again
    // until they are rebuilt.
    InvalidateRemoteNavigation();
}

// Replaces the explorer with the start screen of a media page. A templateId of 0 keeps the present
// screen and only shows it again. The method needs a screen to exist already, since it returns at
// once when the member is null.
void CRecorder::ShowExplorerStart(UINT templateId)
{
    if (!m_pExplorerStartDlg)
        return;
    // Each media page has its own screen, made anew for it.
    if (templateId) {
        // The old screen leaves the member and the remote control's list first, then loses its
        // window, and is freed at the end of this block.
        std::unique_ptr<CVCRExplorerStartDialog> old(std::exchange(m_pExplorerStartDlg, nullptr));
        std::erase(m_RemoteSubDialogs, old.get());
        if (old->GetSafeHwnd())
            old->DestroyWindow();
        m_pExplorerStartDlg = MakeChildScreen(new CVCRExplorerStartDialog(templateId, this), templateId, this);
        // When the new screen cannot be made, the member stays null and the explorer and the
        // controls are left as they are.
        if (!m_pExplorerStartDlg)
            return;
    }
    // The full-screen controls are hidden while the screens change and come back below, but only
    // in full screen.
    if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
        m_pFullscreenControls->ShowWindow(SW_HIDE);
    ClearExplorerFiles();
    // The folder is kept before the next step closes the explorer.
    KeepPageFolder();
    CloseExplorerWindow();
    // The screen is centred while still hidden, so it does not appear in one place and then jump
    // to another.
    CenterExplorerStart();
    ::SetWindowPos(m_pExplorerStartDlg->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (IsFullScreen() && m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
        m_pFullscreenControls->ShowControls(SW_SHOW);
    SetStatusText("", VCR_STATUS_CLEAR, 0);
    ShowControlOf(IDC_RECORDER_CAPTION_TEXT, SW_HIDE);
    ShowControlOf(IDC_RECORDER_CAPTION_LOGO, SW_HIDE);
}

// ---- pages ----------------------------------------------------------------------------------

void CRecorder::ShowPreview(bool show)
{
    if (CGraphicsPreviewMonitor* monitor = GetPreviewMonitor(); monitor && monitor->GetSafeHwnd())
        monitor->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRecorder::CloseMediaCenterStart(bool selectTv)
{
    // Without a start screen nothing happens, and selectTv is ignored as well.
    if (!m_pMediaCenterStartDlg || !m_pMediaCenterStartDlg->GetSafeHwnd())
        return;
    if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
        m_pFullscreenControls->ShowWindow(SW_HIDE);
    if (selectTv) {
        // SelectMediaCenterSection calls back into this method with selectTv false, which hides
        // the screen. The two methods therefore call each other only once and do not loop.
        SelectMediaCenterSection(ID_PAGE_TV);
        return;
    }
    m_pMediaCenterStartDlg->ShowWindow(SW_HIDE);
    // The logo belongs to the windowed caption, so in full screen it stays hidden.
    ShowControlOf(IDC_RECORDER_CAPTION_LOGO, IsFullScreen() ? SW_HIDE : SW_SHOW);
    ShowControlOf(IDC_RECORDER_CAPTION_TEXT, SW_HIDE);
}

void CRecorder::CenterChildScreen(CWnd* screen)
{
    // Without a preview monitor the screen is left where it is, just as when it has no window.
    if (!screen || !screen->GetSafeHwnd() || !GetPreviewMonitor())
        return;
    RECT client{}, own{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(screen->GetSafeHwnd(), &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // In a client area 1000 pixels wide a screen of 640 is placed at (1000 - 640) / 2 = 180. A
    // screen wider than the client area gets a negative place and sticks out equally on both
    // sides.
    const int x = client.left + (client.right - client.left - width) / 2;
    const int y = client.top + (client.bottom - client.top - height) / 2;
    ::SetWindowPos(screen->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void CRecorder::CenterMediaCenterStart()
{
    // Only a visible start screen is centred, unlike the explorer's start screen below, which
    // ShowExplorerStart places before it shows it.
    if (IsShown(m_pMediaCenterStartDlg))
        CenterChildScreen(m_pMediaCenterStartDlg);
}

void CRecorder::CenterExplorerStart() { CenterChildScreen(m_pExplorerStartDlg); }

// Switches the recorder to a page. It first sets the state, the screens and the stored start mode,
// then tells the controls container, and finally rebuilds everything that depends on the page and
// on what is visible. The recorder state on entry decides as much as the page does, so callers
// that want the normal TV path must leave the media-centre state first, as OnSelectSection does.
void CRecorder::SelectMediaCenterSection(UINT page)
{
    if (!m_pControlsContainer)
        return;
    // The old page has to be read before the command to the container below changes it.
    const UINT old = m_pControlsContainer->CurrentPage();
    const bool tvPage = page == ID_PAGE_TV || page == ID_PAGE_RECORDINGS;
    const bool mediaPage = page >= ID_RECORDER_BROWSE_VIDEO && page <= ID_RECORDER_BROWSE_MUSIC;
    const bool fromTv = old == ID_PAGE_TV || old == ID_PAGE_RECORDINGS;
    const bool mediaCentre = RecorderState() == VRS_MEDIACENTER;
    // The mode is cleared for every choice. The TV and media branches set it anew, while a page
    // chosen in the media-centre state leaves it at 0.
    SaveSampleBase.VidRecMCStartMode = 0;
    for (UINT id : kExplorerRootButtons)
        ShowControlOf(id, SW_HIDE);
    bool keepControls = false;
    // The media-centre state is tested before the page, so in that state a TV or media page only
    // closes the start screen and brings back the picture here.
    if (mediaCentre) {
        ShowPreview(true);
        CloseMediaCenterStart(false);
    } else if (tvPage) {
        CloseMediaCenterStart(false);
        // The media pages' explorer and start screen go with their page.
        CloseExplorerWindow();
        if (IsShown(m_pExplorerStartDlg))
            m_pExplorerStartDlg->ShowWindow(SW_HIDE);
        SaveSampleBase.VidRecMCStartMode = page == ID_PAGE_TV ? 1 : 2;
        // Controls are kept only when the picture already runs. If a new live state has to be set,
        // the value goes back to false, and the hide and show around the page command are left
        // out.
        keepControls = true;
        // A running live picture or recording is not disturbed by a change of page. From any other
        // state the recorder goes live, digital or analogue according to the device.
        if (!IsLiveState(RecorderState()) && !IsRecordingActive()) {
            SetRecorderState(IsDVBDevice() ? VRS_LIVE_DIGITAL : VRS_LIVE);
            keepControls = false;
        }
        MatchStatusBarToFlag();
        ShowControlsContainer(SW_SHOW);
        if (IsFullScreen() && m_pFullscreenControls)
            m_pFullscreenControls->ShowControls(SW_SHOW);
        ShowPreview(true);
        if (!IsFullScreen()) {
            const bool startedForRecorder = SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK);
            // In a window the edit button shows only when the program was started for the
            // recorder. The navigation tables follow this through kEdit.
            ShowControlOf(ID_RECORDER_EDIT, startedForRecorder ? SW_SHOW : SW_HIDE);
        }
    } else if (mediaPage) {
        // The state is set only when it differs, so going from one media page to another does not
        // start playback again.
        if (RecorderState() != VRS_PLAYBACK)
            SetRecorderState(VRS_PLAYBACK);
        CloseMediaCenterStart(false);
        // The numbers do not follow the order of the page ids: videos give 4, photos 3 and music
        // 5.
        SaveSampleBase.VidRecMCStartMode = page == ID_RECORDER_BROWSE_VIDEO   ? 4
                                           : page == ID_RECORDER_BROWSE_PHOTO ? 3
                                                                              : 5;
        ShowExplorerStart(page == ID_RECORDER_BROWSE_VIDEO   ? IDD_VCR_EXPLORER_START_VIDEOS
                          : page == ID_RECORDER_BROWSE_PHOTO ? IDD_VCR_EXPLORER_START_PHOTOS
                                                             : IDD_VCR_EXPLORER_START_MUSIC);
        ShowPreview(false);
    } else {
        return;
    }
    // Between the TV and the recordings page the bar stays: it follows the state.
    if (!(fromTv && tvPage)) {
        // The controls are hidden while the container changes its bar and shown again after it.
        // This happens when coming from a media page while the picture already runs.
        if (keepControls)
            ShowControls(false);
        // SendMessage returns only after the container has handled the command, so the calls below
        // already find the new page and its bar.
        m_pControlsContainer->SendMessage(WM_COMMAND, page);
        if (keepControls)
            ShowControls(true);
        // A media page's bar comes with its explorer, once a choice of its start screen opened it.
        if (mediaPage && !mediaCentre)
            ShowControlsContainer(SW_HIDE);
        else if (mediaCentre) {
            // The bar is shown at once here, because this path opened no start screen that would
            // have to be used first.
            ShowControlsContainer(SW_SHOW);
            if (!IsFullScreen())
                MatchStatusBarToFlag();
        }
    }
    m_pControlsContainer->UpdatePageButtons();
    UpdateBottomBarControls();
    // This has to come after all showing and hiding above, since the choice of the navigation
    // table depends on which screens are visible now.
    UpdateRemoteSubDialogs();
    const std::string title = TitleText();
    ::SetDlgItemText(m_hWnd, int(IDC_RECORDER_CAPTION_TEXT), title.c_str());
    if (m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd())
        m_pFullscreenControls->SetCaptionText(title.c_str());
}

void CRecorder::OnSelectSection(UINT page)
{
    // The state is changed before the page is selected. Otherwise SelectMediaCenterSection would
    // still find the media-centre state and skip the branch that sets the live picture.
    if (RecorderState() == VRS_MEDIACENTER && page == ID_PAGE_TV) {
        SetRecorderState(VRS_STOPPED);
        SelectMediaCenterSection(page);
        // Back from the demo video: a tuner without channels gets the wizard.
        RunRecorderWizardIfNeeded(this);
        return;
    }
    SelectMediaCenterSection(page);
}

void CRecorder::MatchStatusBarToFlag()
{
    // The comparison with 0 turns the masked bit into a bool, so that both sides can be compared.
    // The bar is toggled only when the two differ, so a second call changes nothing.
    if (IsStatusBarVisible() != ((SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE) != 0))
        ToggleStatusBar();
}

// Gives 1 when a bar was updated and 0 when there is none, as can be the case on a media page.
int CRecorder::UpdateBottomBarControls()
{
    if (!m_pControlsContainer || !m_pControlsContainer->CurrentBar())
        return 0;
    m_pControlsContainer->CurrentBar()->UpdateControls();
    return 1;
}

void CRecorder::ShowControlOf(UINT id, int command)
{
    // An id with no control in the window is passed over silently, so callers need not know which
    // controls exist.
    if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
        ::ShowWindow(control, command);
}

// ---- remote-control navigation --------------------------------------------------------------

void CRecorder::UpdateRemoteSubDialogs()
{
    // Rebuilds the part of the remote control's list that belongs to these three screens and
    // leaves other entries alone.
    for (CWnd* screen : {static_cast<CWnd*>(m_pMediaCenterStartDlg), static_cast<CWnd*>(m_pExplorerStartDlg),
                         static_cast<CWnd*>(m_pFullscreenControls)}) {
        if (!screen)
            continue;
        // Each screen is taken out first and added again only if visible. This prevents
        // duplicates, drops hidden screens and puts the shown ones at the end in the fixed order
        // of this loop.
        std::erase(m_RemoteSubDialogs, screen);
        if (IsShown(screen))
            m_RemoteSubDialogs.push_back(screen);
    }
    RebuildRemoteNavigation();
}

// Chooses one navigation table for what is on the screen. A start screen covers the page, so it is
// tested before the page itself. When no case fits, no items are added and only the focus is set.
int CRecorder::CollectNavigableControls()
{
    // Without a container the page becomes the largest UINT, which equals no page id and lies
    // above the range of the media pages.
    const UINT page = m_pControlsContainer ? m_pControlsContainer->CurrentPage() : UINT(-1);
    CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
    if (IsShown(m_pMediaCenterStartDlg)) {
        AddFixedNavItems(kMediaCentreStartTable, std::size(kMediaCentreStartTable));
    } else if (IsShown(m_pExplorerStartDlg)) {
        // A visible explorer start screen with a page that is not a media page gets no table at
        // all.
        if (page == ID_RECORDER_BROWSE_VIDEO)
            AddFixedNavItems(kVideosStartTable, std::size(kVideosStartTable));
        else if (page == ID_RECORDER_BROWSE_PHOTO)
            AddFixedNavItems(kPhotosStartTable, std::size(kPhotosStartTable));
        else if (page == ID_RECORDER_BROWSE_MUSIC)
            AddFixedNavItems(kMusicStartTable, std::size(kMusicStartTable));
    } else if (page >= ID_RECORDER_BROWSE_VIDEO && page <= ID_RECORDER_BROWSE_MUSIC) {
        if (MediaBar())
            AddFixedNavItems(kMediaPageTable, std::size(kMediaPageTable));
    } else if (bar && page == ID_PAGE_TV && SaveSampleBase.VidRecMCStartMode == 1) {
        // The TV table needs start mode 1 as well as the TV page. When the page was chosen in the
        // media-centre state the mode is 0, and the next branch gives it the recordings table.
        AddFixedNavItems(kTvTable, std::size(kTvTable));
    } else if (bar && (page == ID_PAGE_TV || page == ID_PAGE_RECORDINGS)) {
        AddFixedNavItems(kRecordingsTable, std::size(kRecordingsTable));
    }
    // The focus is set after the table has been added, so the new items are in place by then.
    SetInitialRemoteFocus();
    return 1;
}

// Turns a table into navigation items for the present windows. Placeholders become ids, owners
// become window handles, and a row whose control has no window is left out. The results hold only
// until windows are remade or shown differently; then the navigation must be rebuilt.
void CRecorder::AddFixedNavItems(const RecorderNavRow* rows, size_t count)
{
    // The full-screen controls count only if their window exists; otherwise the buttons are looked
    // up in the recorder window even in full screen.
    const bool fullScreen = IsFullScreen() && m_pFullscreenControls && m_pFullscreenControls->GetSafeHwnd();
    const HWND buttons = fullScreen ? m_pFullscreenControls->GetSafeHwnd() : m_hWnd;
    // The TV and recordings pages have a current bar; on a media page this falls back to the media
    // bar.
    CWnd* const barWindow = m_pControlsContainer && m_pControlsContainer->CurrentBar()
                                ? static_cast<CWnd*>(m_pControlsContainer->CurrentBar())
                                : static_cast<CWnd*>(MediaBar());
    const HWND bar = barWindow ? barWindow->GetSafeHwnd() : nullptr;
    // The list joins the table by its own id; without an explorer it and every way to it are left out.
    CWnd* list = m_mediaBrowser ? m_mediaBrowser->ListWindow() : nullptr;
    const HWND listWindow = list ? list->GetSafeHwnd() : nullptr;
    // The value -1 marks a missing list. The target step below tests it and gives an empty target.
    const int listId = listWindow ? ::GetDlgCtrlID(listWindow) : -1;
    const UINT page = m_pControlsContainer ? m_pControlsContainer->CurrentPage() : 0;
    const int root = page == ID_RECORDER_BROWSE_PHOTO   ? int(ID_RECORDER_BROWSE_ROOT_PHOTOS)
                     : page == ID_RECORDER_BROWSE_VIDEO ? int(ID_RECORDER_BROWSE_ROOT_VIDEOS)
                                                        : int(ID_RECORDER_BROWSE_ROOT_MUSIC);
    const HWND start = m_pMediaCenterStartDlg ? m_pMediaCenterStartDlg->GetSafeHwnd() : nullptr;
    const HWND explorerStart = m_pExplorerStartDlg ? m_pExplorerStartDlg->GetSafeHwnd() : nullptr;
    const HWND edit = ::GetDlgItem(buttons, kEditButton);
    // Visibility is fixed once for the whole table, so every kEdit cell in it leads to the same
    // button.
    const bool editShown = edit && ::IsWindowVisible(edit);
    // Resolves one cell. In full screen W(4951) becomes 6959 in the full-screen controls, and
    // R(-4) on the photos page becomes 7105 in the recorder window. Every placeholder has to be
    // replaced here before the id is used.
    auto target = [&](const NavCell& cell) -> NavTarget {
        int id = cell.id;
        if (id == kEditOrHelp)
            id = editShown ? kEditButton : kHelp;
        if (id == kFull && fullScreen)
            id = kLeaveFullScreen;
        if (id == kPageRootButton)
            id = root;
        switch (cell.owner) {
        case NavOwner::StartScreen: return {id, NAV_PLAIN, start};
        case NavOwner::ExplorerStart: return {id, NAV_PLAIN, explorerStart};
        case NavOwner::Bar: return {id, NAV_PLAIN, bar};
        case NavOwner::WindowButtons: return {id, NAV_PLAIN, buttons};
        // The explorer's buttons stay in the recorder window even in full screen, so this uses
        // m_hWnd and not the handle chosen for the window buttons.
        case NavOwner::Explorer: return {id, NAV_PLAIN, m_hWnd};
        case NavOwner::ExplorerList:
            // The owner is the list's direct parent, which need not be the recorder window,
            // because the list sits inside the browser.
            return listId == -1 ? NavTarget{} : NavTarget{listId, NAV_PLAIN, ::GetParent(listWindow)};
        case NavOwner::None: break;
        }
        return {};
    };
    for (size_t i = 0; i < count; ++i) {
        const NavRow& row = rows[i];
        const NavTarget self = target(row.control);
        // Rows for windows that do not exist are skipped. A neighbour that names such a window can
        // still be stored, with a null owner.
        if (self.id == -1 || !self.owner)
            continue;
        // The rectangle is left empty because the neighbours are given by the table and not worked
        // out from positions; the fixed flag marks the item for this.
        RemoteNavItem& item = AddNavItem(self.id, RECT{0, 0, 0, 0}, self.owner, NAV_PLAIN | NAV_NEIGHBOURS_FIXED);
        item.Neighbour(NavDirection::Left) = target(row.left);
        item.Neighbour(NavDirection::Right) = target(row.right);
        item.Neighbour(NavDirection::Up) = target(row.up);
        item.Neighbour(NavDirection::Down) = target(row.down);
        // The alternate is written only when the row names one; otherwise the item keeps its
        // default.
        if (row.alternate.id != -1)
            item.alternate = target(row.alternate);
    }
}

// Finds a control for the focus by going through the candidates in order: a visible start screen,
// the last control in the recorder window, the current bar, the media bar and at last the
// explorer's list. The first one that fits ends the search.
void CRecorder::SetInitialRemoteFocus()
{
    const int last = m_nLastRemoteFocusId;
    CRemoteControlSubDialog<CZQPako_BeautyDialog>* start = nullptr;
    if (IsShown(m_pMediaCenterStartDlg))
        start = m_pMediaCenterStartDlg;
    else if (IsShown(m_pExplorerStartDlg))
        start = m_pExplorerStartDlg;
    if (start) {
        // The start screen's own last control is tried first, then the window's last one, and its
        // default only when both fail.
        if (FocusBarControl(start, start->m_nLastRemoteFocusId) || FocusBarControl(start, last))
            return;
        FocusBarControl(start, start->GetDefaultRemoteFocusId());
        // A visible start screen ends the search even if no control took the focus, so the focus
        // does not move to something behind it.
        return;
    }
    // GetDlgItem finds only direct children, so this step covers the window's own buttons;
    // controls in a bar are handled below. A hidden or disabled control is passed over because it
    // could not be used.
    if (last > 0)
        if (HWND control = ::GetDlgItem(m_hWnd, last);
            control && ::IsWindowVisible(control) && ::IsWindowEnabled(control)) {
            ::SetFocus(control);
            return;
        }
    CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
    if (bar && bar->GetSafeHwnd()) {
        FocusRecorderBarControl(bar, last, int(bar->LastRemoteFocusId()), bar->GetDefaultRemoteFocusId(), 0);
        return;
    }
    // A media page: the control last reached in its bar, else the explorer's list.
    if (CVCRContainerBottomBar* mediaBar = MediaBar(); mediaBar && FocusBarControl(mediaBar, last))
        return;
    EnterCustomControl();
}

BOOL CRecorder::PreTranslateMessage(MSG* msg)
{
    // Escape leaves full screen wherever the focus is inside the recorder window. It is caught
    // before the base class, where the focused control or the dialog handling could use it up.
    // Messages for windows outside the recorder pass through unchanged.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && IsFullScreen() && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        OnCancel();
        return TRUE;
    }
    return CRemoteControlDialog<CGraphics>::PreTranslateMessage(msg);
}

// Offers a remote-control key to the screens from front to back: start screens, the hidden
// full-screen controls, the bar, and on media pages the explorer and then its bar. A result of 1
// means that the key has been used up.
int CRecorder::PreRemoteCommand(int command, int state)
{
    if (IsShown(m_pMediaCenterStartDlg))
        return m_pMediaCenterStartDlg->PreRemoteCommand(command, state);
    if (IsShown(m_pExplorerStartDlg))
        return m_pExplorerStartDlg->PreRemoteCommand(command, state);
    bool keep = false;
    if (IsFullScreen() && IsRecorderRevealKey(command, &keep)) {
        // The visibility has to be read before ShowControls below changes it, since it decides
        // whether this key only revealed the controls.
        const bool wasShown = IsShown(m_pControlsContainer);
        // Stopping and setting the timer starts the waiting time anew with each of these keys. The
        // option is in seconds: a value of 5 gives 5000 milliseconds.
        KillTimer(ID_RECORDER_HIDE_CONTROLS_TIMER);
        SetTimer(ID_RECORDER_HIDE_CONTROLS_TIMER, UINT(SaveSampleBase.HideControlsTimeOut) * 1000);
        m_bControlsTimerRunning = true;
        ShowControls(true);
        // With hidden controls a cursor key or Enter ends here, so the user sees the focus before
        // anything is moved or started. A volume key, or any key while the controls are already
        // shown, goes on below and acts.
        if (!wasShown && !keep) {
            CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
            const HWND focus = ::GetFocus();
            // If the focus already lies on a control of the bar it stays there; otherwise it is
            // placed anew, because a focus elsewhere would not show in the revealed bar.
            if (!bar || !focus || ::GetParent(focus) != bar->GetSafeHwnd())
                SetInitialRemoteFocus();
            return 1;
        }
    }
    const UINT page = m_pControlsContainer ? m_pControlsContainer->CurrentPage() : 0;
    CVideoRecorderBottomBar* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBar() : nullptr;
    if ((page == ID_PAGE_TV || page == ID_PAGE_RECORDINGS) && bar)
        return bar->PreRemoteCommand(command, state) ? 1 : 0;
    // Page 0, used when there is no container, also ends here. Past this point the container
    // therefore exists, and it is used below without another test.
    if (page < ID_RECORDER_BROWSE_VIDEO || page > ID_RECORDER_BROWSE_MUSIC)
        return 0;
    // The explorer's list comes first. Keys it does not use, including arrows at the edge of the
    // list, go on to the media bar.
    if (HandleExplorerKey(command, state))
        return 1;
    CVCRContainerBottomBar* mediaBar = m_pControlsContainer->CurrentMediaBar();
    return mediaBar && mediaBar->PreRemoteCommand(command, state) ? 1 : 0;
}

// Gives the list only while the explorer is shown and holds the focus. It can be null even then,
// since a browser may have no list, so callers test the result.
CWnd* CRecorder::FocusedExplorerList() const
{
    const HWND focus = ::GetFocus();
    // IsExplorerShown is asked before m_mediaBrowser is used, and a null focus never reaches the
    // browser.
    if (!IsExplorerShown() || !focus || !m_mediaBrowser->HasFocus(focus))
        return nullptr;
    return m_mediaBrowser->ListWindow();
}

int CRecorder::HandleExplorerKey(int command, int state)
{
    // Only a press moves the selection; without this test the release of the same key would move
    // it a second time. When the focus is not on the list, 0 leaves the key to the bar.
    if (state == REMOTE_NAV_RELEASE || !FocusedExplorerList())
        return 0;
    switch (command) {
    case REMOTE_NAV_EXIT:
        m_mediaBrowser->GoUpOneLevel();
        // The title is taken from the browser after the step, so it names the location really
        // reached, even if the browser stayed where it was.
        SetExplorerTitle(m_mediaBrowser->GetCurrentLocation());
        return 1;
    // In the large icons the arrow keys go to the list, so that up and down move by rows.
    case REMOTE_NAV_LEFT: return m_mediaBrowser->SelectPrevious(true);
    case REMOTE_NAV_RIGHT: return m_mediaBrowser->SelectNext(true);
    // The arrow cases pass on the browser's answer. When the selection did not move, for example
    // upwards from the first row, the 0 lets the key go on to the media bar.
    case REMOTE_NAV_UP: return m_mediaBrowser->NavigateUp();
    case REMOTE_NAV_DOWN: return m_mediaBrowser->NavigateDown();
    // Enter counts as used whatever the browser answers, so it never also triggers a button of the
    // bar.
    case REMOTE_NAV_ENTER: m_mediaBrowser->NavigateOk(); return 1;
    default: return 0;
    }
}

// While the list has the focus it stands in for the focused control; in all other cases null
// leaves the normal focus in force.
CWnd* CRecorder::GetRemoteFocusOverride() { return FocusedExplorerList(); }

void CRecorder::EnterCustomControl()
{
    if (!IsExplorerShown())
        return;
    // An entry is selected before the list gets the focus, so the arrow keys have a place to start
    // from.
    m_mediaBrowser->EnsureSelection();
    if (CWnd* list = m_mediaBrowser->ListWindow(); list && list->GetSafeHwnd())
        ::SetFocus(list->GetSafeHwnd());
}

// The same test that EnterCustomControl begins with, so a true answer means an explorer is shown,
// not that its list exists.
bool CRecorder::CanEnterCustomControl() { return IsExplorerShown(); }
