/*
 * Fits the bar of the current media-centre page into the container window and swaps it when the
 * page changes. A click on a page button is posted to the recorder as a section request; a page
 * command without such a button goes straight to OnPage, which drops the old bar, then makes,
 * places and registers the new one. The media pages' bar is owned by m_pMediaBar, the TV or
 * recordings bar by m_pCurrentBar. The recorder is handed plain pointers to them, so DestroyBar
 * withdraws these before it deletes a bar. A change of size places the bar again and cuts the
 * window's shape anew.
 */
#include "tvrecorder/VCRControlsContainer.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "transport/controls/SkinPictures.h"
#include "views/DibRegions.h"

namespace {
constexpr const char* kContainerLayout = "vcr/CVCRControlsContainer.ini";
constexpr const char* kRegionFolder = "Bitmaps/zqgui.4.0/vcr";
constexpr const char* kRegionPicture = "BottomBarRegion.bmp";
constexpr UINT kPageButtons[] = {IDC_VCR_PAGE_BUTTON_TV, IDC_VCR_PAGE_BUTTON_RECORDINGS, IDC_VCR_PAGE_BUTTON_VIDEOS,
                                 IDC_VCR_PAGE_BUTTON_PHOTOS, IDC_VCR_PAGE_BUTTON_MUSIC};

// The null test matters: GetDlgItem gives null for a button that does not exist, and a command
// sent without a control also carries null, so the two would otherwise match.
bool IsPageButton(HWND container, HWND control)
{
    for (const UINT id : kPageButtons)
        if (control && ::GetDlgItem(container, int(id)) == control)
            return true;
    return false;
}
} // namespace

HRGN CreateRegionFromPictureFile(const char* path, COLORREF key)
{
    // The caller owns the region returned; the container keeps its one in m_hRegion and deletes it
    // in the destructor.
    std::unique_ptr<CDIB> picture = path ? LoadDibFromFile(path) : nullptr;
    return picture ? CreateRegionFromDib(*picture, key) : nullptr;
}

CVCRControlsContainer::CVCRControlsContainer(CRecorder* recorder)
    : CZQPako_BeautyDialog(IDD_VCR_CONTROLS_CONTAINER, recorder), m_pRecorder(recorder)
{
}

CVCRControlsContainer::~CVCRControlsContainer()
{
    // The bar goes while the container's window still exists. Destroying the window here, and not
    // in a base destructor, lets WM_DESTROY still reach this class's WindowProc, whose second
    // DestroyBar then finds nothing to do.
    DestroyBar();
    if (m_hWnd)
        DestroyWindow();
    if (m_hRegion)
        ::DeleteObject(m_hRegion);
}

bool CVCRControlsContainer::LoadSkin()
{
    if (!LoadDialogLayout(kContainerLayout, false))
        return false;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // The picture is read once and its region kept for later calls. If it cannot be read,
    // m_hRegion stays null, ApplyRegion does nothing and the window stays rectangular; the skin
    // still counts as loaded.
    if (!m_hRegion) {
        char path[MAX_PATH] = {};
        if (GetProgramFolderPath(path, kRegionFolder, kRegionPicture, false) >= 0)
            m_hRegion = CreateRegionFromPictureFile(path, kBarRegionKeyColour);
    }
    ApplyRegion();
    return true;
}

void CVCRControlsContainer::ApplyRegion()
{
    if (!m_hRegion || !m_hWnd)
        return;
    // The window owns the copy it is given.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, m_hRegion, nullptr, RGN_COPY);
    // The picture's shape covers the bar; the status bar's strip below it
    // stays whole, or the status bar would be cut away.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // With a client height of 120, for example, the rows 99 to 119 are added over the full width;
    // at 99 or less the picture's shape alone applies.
    if (client.bottom > kControlsContainerHeight) {
        HRGN strip = ::CreateRectRgn(0, kControlsContainerHeight, client.right, client.bottom);
        ::CombineRgn(copy, copy, strip, RGN_OR);
        ::DeleteObject(strip);
    }
    ::SetWindowRgn(m_hWnd, copy, TRUE);
}

BOOL CVCRControlsContainer::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    LoadSkin();
    ShowWindow(SW_SHOW);
    if (CWnd* hidden = GetDlgItem(IDC_VCR_CONTAINER_HIDDEN))
        hidden->ShowWindow(SW_HIDE);
    return TRUE;
}

CWnd* CVCRControlsContainer::CurrentBarWindow() const
{
    if (m_pMediaBar)
        return m_pMediaBar.get();
    return m_pCurrentBar.get();
}

void CVCRControlsContainer::DestroyBar()
{
    if (m_pMediaBar) {
        if (m_pRecorder)
            m_pRecorder->RemoveRemoteSubDialog(m_pMediaBar.get());
        m_pMediaBar.reset();
    }
    if (!m_pCurrentBar)
        return;
    // The recorder has to let go of the bar before it is deleted. Its bottom bar is cleared only
    // if it is this one, which holds for the TV page's bar, as OnPage attaches no other.
    if (m_pRecorder) {
        m_pRecorder->RemoveRemoteSubDialog(m_pCurrentBar.get());
        if (m_pRecorder->BottomBar() == m_pCurrentBar.get())
            m_pRecorder->AttachBottomBar(nullptr);
    }
    m_pCurrentBar.reset();
}

void CVCRControlsContainer::UpdatePageButtons()
{
    UINT shown = m_nCurrentPage;
    // The stored start mode outranks the page given to OnPage for these two: mode 2 presses the
    // recordings button even if the page is TV, mode 1 the TV button, and with another mode the
    // page itself decides.
    if (shown == ID_PAGE_TV || shown == ID_PAGE_RECORDINGS)
        shown = SaveSampleBase.VidRecMCStartMode == 2   ? ID_PAGE_RECORDINGS
                : SaveSampleBase.VidRecMCStartMode == 1 ? ID_PAGE_TV
                                                        : shown;
    // A button is matched to the page by its id, so each button's id has to equal the id of its
    // page. Raising the buttons keeps them above a bar that was just added as a sibling.
    for (const UINT id : kPageButtons)
        if (CWnd* button = GetDlgItem(int(id))) {
            ::SetWindowPos(button->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            button->SendMessage(BM_SETCHECK, id == shown ? BST_CHECKED : BST_UNCHECKED);
        }
}

void CVCRControlsContainer::PlaceBar()
{
    CWnd* placeholder = GetDlgItem(IDC_VCR_CONTAINER_PLACEHOLDER);
    CWnd* bar = CurrentBarWindow();
    if (!placeholder || !bar || !bar->GetSafeHwnd())
        return;
    RECT rect{};
    placeholder->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // The bar fills the container's width less the placeholder's margins.
    RECT client{};
    GetClientRect(&client);
    // The right margin repeats the left one: a placeholder that starts at 10 in a client area 800
    // wide gives a bar from 10 to 790. Top and bottom stay those of the placeholder.
    rect.right = client.right - rect.left;
    bar->MoveWindow(&rect, TRUE);
}

bool CVCRControlsContainer::MakeMediaBar(UINT page)
{
    std::unique_ptr<CVCRContainerBottomBar> bar(MakeMediaPageBar(page, this, m_pRecorder));
    if (!bar || !bar->Create(MediaPageBarTemplate(page), this)) {
        TracePrintf("the bar of page %u could not be made\n", page);
        return false;
    }
    // SetParent does not change these styles itself, so the popup is turned into a child first.
    bar->ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    bar->SetParent(this);
    // Stored before PlaceBar, which finds the bar through CurrentBarWindow. The bar is shown only
    // once it has its place.
    m_pMediaBar = std::move(bar);
    PlaceBar();
    m_pMediaBar->ShowWindow(SW_SHOW);
    if (m_pRecorder) {
        m_pRecorder->AddRemoteSubDialog(m_pMediaBar.get());
        m_pRecorder->InvalidateRemoteNavigation();
    }
    m_nCurrentPage = page;
    UpdatePageButtons();
    return true;
}

bool CVCRControlsContainer::OnPage(UINT page)
{
    CWnd* placeholder = GetDlgItem(IDC_VCR_CONTAINER_PLACEHOLDER);
    if (!placeholder)
        return false;
    placeholder->ShowWindow(SW_HIDE);
    // The page number alone is not enough: after a failed creation no bar is left while
    // m_nCurrentPage keeps its old value, and the same page must then be built again.
    if (CWnd* current = CurrentBarWindow(); page == m_nCurrentPage && current && current->GetSafeHwnd()) {
        current->ShowWindow(SW_SHOW);
        return true;
    }
    if (MediaPageBarTemplate(page)) {
        DestroyBar();
        return MakeMediaBar(page);
    }
    // An unknown page is turned down before DestroyBar, so the present bar survives it.
    if (page != ID_PAGE_TV && page != ID_PAGE_RECORDINGS)
        return false;
    DestroyBar();
    std::unique_ptr<CVideoRecorderBottomBar> bar;
    if (page == ID_PAGE_TV) {
        bar = std::make_unique<CVideoRecorderBottomBar>(this);
        bar->SetRecorder(m_pRecorder);
    } else {
        bar = std::make_unique<CVCRContainerBottomBar_VCR>(this, m_pRecorder);
    }
    if (!bar->Create(page == ID_PAGE_TV ? IDD_VCR_BOTTOM_BAR : IDD_VCR_BOTTOM_BAR_RECORDINGS, this)) {
        TracePrintf("the bar of page %u could not be made\n", page);
        return false;
    }
    // Attached only after Create succeeded, so the recorder is not left with a pointer to a bar
    // that the failed path above has deleted.
    if (page == ID_PAGE_TV && m_pRecorder)
        m_pRecorder->AttachBottomBar(bar.get());
    bar->ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    bar->SetParent(this);
    m_pCurrentBar = std::move(bar);
    PlaceBar();
    m_pCurrentBar->ShowWindow(SW_SHOW);
    if (m_pRecorder) {
        m_pRecorder->AddRemoteSubDialog(m_pCurrentBar.get());
        m_pRecorder->InvalidateRemoteNavigation();
    }
    m_nCurrentPage = page;
    UpdatePageButtons();
    return true;
}

BOOL CVCRControlsContainer::PreTranslateMessage(MSG* msg)
{
    if (m_pRecorder && HandEscapeToRecorder(msg, m_pRecorder))
        return TRUE;
    const UINT message = msg->message;
    // F4 and Space are swallowed here, on press and release, before the recorder's key forwarding
    // and the dialog's own handling, where Space would press the focused button.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && (msg->wParam == VK_F4 || msg->wParam == VK_SPACE))
        return TRUE;
    if (m_pRecorder && m_pRecorder->ForwardBarKey(message, msg->wParam))
        return TRUE;
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CVCRControlsContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) < ID_PAGE_TV || LOWORD(wParam) > ID_PAGE_TV + 5)
            break;
        // A page button asks the recorder, which switches its whole screen
        // and sends the page back here.
        if (IsPageButton(m_hWnd, reinterpret_cast<HWND>(lParam))) {
            if (m_pRecorder && m_pRecorder->GetSafeHwnd())
                m_pRecorder->PostMessage(WM_RECORDER_SELECT_SECTION, LOWORD(wParam));
            return 0;
        }
        OnPage(LOWORD(wParam));
        return 0;
    case WM_SIZE: {
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        // Both steps depend on the client size, so they follow the base's handling of the new
        // size.
        PlaceBar();
        ApplyRegion();
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Goes back to the top only if a sibling stands above. The call sends this message again,
        // but then no window precedes this one, which ends the recursion.
        if (position && !(position->flags & SWP_NOZORDER) && ::GetWindow(m_hWnd, GW_HWNDPREV))
            ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return result;
    }
    case WM_DESTROY:
        // The bar is taken down before the base handles the destruction, while its parent window
        // and the recorder's registration are still there to be undone.
        DestroyBar();
        if (m_pRecorder)
            m_pRecorder->AttachBottomBar(nullptr);
        break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}
