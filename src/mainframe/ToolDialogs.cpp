/*
 * Hosts a layout-driven dialog inside a child window of the main window and keeps the three in
 * step. Creating the bar picks a top or bottom dialog, listens for its layout load to learn the
 * height, then fits the dialog to the bar's client area. Commands and tip requests that reach the
 * dialog go on to the main window, while button states and the title come back from it. The status
 * text is painted straight over the dialog, so it is drawn again after the dialog's own painting,
 * in the rectangle measured when the dialog was last placed.
 */
#include "mainframe/ToolDialogs.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"

#include "gui/controls/UniButton.h"
#include "gui/core/SkinIni.h"
#include "platform/user/Messages.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"
#include "mainframe/ToolDialogBar.h"
#include "shell/PakoToolTip.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <cstring>

#include <strings.h>

namespace {

constexpr UINT kToolBarId = 1692;
constexpr int IDC_WORK_DISPLAY = 5830;
constexpr int IDC_GENERALCONTROLS_STC_CAPTION = 8158;
// The dialog shows the title as its own text instead of on its caption control.
constexpr DWORD kCaptionAsDialogText = 0x1;
constexpr int kGuiToolBarFontHeight = -13;
// The designer's event of a loaded layout.
constexpr DWORD kLayoutLoadedEvent = 1u << (14 - 1);

void ClearStatusText()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetStatusText("");
}

// Dragging compares screen points because client coordinates would shift along with the window
// being moved.
POINT ScreenPoint(HWND window, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(window, &point);
    return point;
}

// A command's state as a skinned button shows it.
class CButtonCmdUI : public CCmdUI {
public:
    // DoUpdate ends up here for the control in m_pOther; a control that is not a skinned button is
    // left alone.
    void SetCheck(int check) override
    {
        if (auto* button = dynamic_cast<CZQ_UniButton*>(m_pOther))
            button->SetCheck(check, true);
    }
};

} // namespace

std::string ToolBarCaptionText(std::string title)
{
    static const std::string kMaker = "ORVEX ";
    // The search resumes at the erased spot, not behind it, so two copies in a row both go.
    for (size_t at = title.find(kMaker); at != std::string::npos; at = title.find(kMaker, at))
        title.erase(at, kMaker.size());
    return title;
}

BOOL CToolDialogBase::Create(const char* skinFile, CWnd* parent, UINT templateId)
{
    m_skinFile = skinFile ? skinFile : "";
    // The base Create runs OnInitDialog, which loads the layout and sets this flag, so the file
    // name and the reset must come first.
    m_skinLoaded = false;
    if (!CZQPako_BeautyDialog::Create(templateId, parent))
        return FALSE;
    if (m_skinLoaded)
        return TRUE;
    // The layout did not load: no dialog.
    DestroyWindow();
    return FALSE;
}

BOOL CToolDialogBase::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterMainScreenNames(*this);
    // FALSE from here only concerns the keyboard focus and does not stop the creation; Create
    // learns of the failure from m_skinLoaded.
    if (!LoadSkin())
        return FALSE;
    ShowCaption();
    return TRUE;
}

bool CToolDialogBase::LoadSkin()
{
    // The opener is taken off before the layout is loaded and put back only once the controls have
    // their final places.
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->DetachNewsFeedOpener(this);
    m_skinLoaded = LoadMainScreenLayout(m_skinFile.c_str(), false);
    if (!m_skinLoaded)
        return false;
    // Only the width comes from the parent; the height is the one the window has after loading.
    // Without a parent the width is 0.
    RECT parent{}, own{};
    if (HWND owner = ::GetParent(m_hWnd))
        ::GetClientRect(owner, &parent);
    ::GetWindowRect(m_hWnd, &own);
    const int height = own.bottom - own.top;
    SetWindowPos(nullptr, 0, 0, parent.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyLayout(parent.right, height);
    if (frame)
        frame->AttachNewsFeedOpener(this);
    return true;
}

void CToolDialogBase::ShowCaption(const char* title)
{
    // Without a title the main window's text is used, cut to 511 characters; with no main window
    // either, the caption becomes empty.
    char own[512] = "";
    if (HWND main = GetMainFrameHwnd(); !title && main)
        ::GetWindowText(main, own, sizeof own);
    const std::string caption = ToolBarCaptionText(title ? title : own);
    if (!(GetDialogFlags() & kCaptionAsDialogText)) {
        if (HWND control = ::GetDlgItem(m_hWnd, IDC_GENERALCONTROLS_STC_CAPTION))
            ::SetWindowText(control, caption.c_str());
    } else if (GetStyle() & WS_CAPTION) {
        SetWindowText(caption.c_str());
    }
}

void CToolDialogBase::UpdateButtonStates()
{
    // The permanent map holds only windows with a lasting C++ object, so a null here means there
    // is nobody to ask for command states.
    CWnd* main = CWnd::FromHandlePermanent(GetMainFrameHwnd());
    if (!main || !m_hWnd)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        auto* button = dynamic_cast<CZQ_UniButton*>(CWnd::FromHandlePermanent(child));
        const int id = ::GetDlgCtrlID(child);
        if (!button || id <= 0)
            continue;
        CButtonCmdUI state;
        state.m_nID = static_cast<UINT>(id);
        state.m_pOther = button;
        // TRUE greys a button whose command has no handler in the main window's routing.
        state.DoUpdate(main, TRUE);
    }
}

int CToolDialogBase::ChangeSkinFile(const char* skinFile)
{
    if (!skinFile || strcasecmp(skinFile, m_skinFile.c_str()) == 0)
        return 0;
    m_skinFile = skinFile;
    // Hidden while the layout is exchanged, so the half-built state is not seen. The 1 returned
    // below makes the bar fit itself to the new layout.
    ShowWindow(SW_HIDE);
    LoadSkin();
    ShowCaption();
    ShowWindow(SW_SHOW);
    return 1;
}

LRESULT CToolDialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Forwarding comes before the base class, so while a main window exists the dialog's own
    // handlers do not see these messages. The header is read only for WM_NOTIFY, as lParam is no
    // pointer to one otherwise.
    HWND main = GetMainFrameHwnd();
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The main window answers for the bar's commands and tips.
    const bool tip = message == WM_NOTIFY && header && (header->code == TTN_NEEDTEXT || header->code == TTN_POP);
    if (main && (message == WM_COMMAND || tip))
        return ::SendMessage(main, message, wParam, lParam);
    if (message == WM_MOUSEMOVE)
        ClearStatusText();
    if (message == WM_IDLEUPDATECMDUI) {
        UpdateButtonStates();
        return 0;
    }
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    // The base class has just painted over the status line, so the hosting bar draws it again on
    // top. With another kind of parent the cast gives null and nothing happens.
    if (message == WM_PAINT)
        if (auto* bar = dynamic_cast<CZQGUIToolBar*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
            bar->RedrawWorkDisplay();
    return result;
}

bool CToolDialogTop::InCaptionBand(LPARAM point) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The band is the top rows of the client area: with a height of 30, y = 29 is inside and y =
    // 30 is not.
    return GET_X_LPARAM(point) <= client.right && GET_Y_LPARAM(point) < GetCaptionBarHeight();
}

LRESULT CToolDialogTop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND main = GetMainFrameHwnd();
    switch (message) {
    case WM_LBUTTONDOWN:
        // A maximized window is not dragged. The capture keeps the mouse moves coming when the
        // pointer leaves the bar.
        if (main && InCaptionBand(lParam) && !::IsZoomed(main)) {
            ::SetCapture(m_hWnd);
            m_dragStart = ScreenPoint(m_hWnd, lParam);
            m_dragging = true;
            ::SendMessage(main, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(m_dragStart.x, m_dragStart.y));
        }
        break;
    case WM_MOUSEMOVE: {
        const POINT now = ScreenPoint(m_hWnd, lParam);
        if (!m_dragging) {
            ClearStatusText();
            break;
        }
        // The window moves by the step since the last handled point: from (100, 50) to (112, 47)
        // shifts it by 12 and -3. WM_MOVING passes the rectangle by address, so the main window
        // can adjust it before MoveWindow uses it.
        RECT rect{};
        if (main && (now.x != m_dragStart.x || now.y != m_dragStart.y) && ::GetWindowRect(main, &rect)) {
            ::OffsetRect(&rect, now.x - m_dragStart.x, now.y - m_dragStart.y);
            ::SendMessage(main, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
            ::MoveWindow(main, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
            // Each step is measured from the previous one; keeping the first point would add the
            // earlier steps again.
            m_dragStart = now;
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_dragging) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case;
            // the nested call then finds nothing to do.
            m_dragging = false;
            if (message == WM_LBUTTONUP && ::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
        break;
    case WM_LBUTTONDBLCLK: {
        HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
        // Acts on the root window, and only if its style has a maximize box.
        if (InCaptionBand(lParam) && top && (::GetWindowLong(top, GWL_STYLE) & WS_MAXIMIZEBOX))
            ::SendMessage(top, WM_COMMAND, ::IsZoomed(top) ? ID_MAIN_RESTORE : ID_MAIN_MAXIMIZE, 0);
        return 0;
    }
    default: break;
    }
    return CToolDialogBase::WindowProc(message, wParam, lParam);
}

CZQGUIToolBar::~CZQGUIToolBar()
{
    // Listening ends here, while the dialog still exists; it is destroyed with the members after
    // this body.
    if (m_dialog)
        m_dialog->CZQ_BeautyDialogDesigner::RemoveListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this));
}

bool CZQGUIToolBar::Create(CWnd* parent, const char* skinFile, DWORD style, UINT templateId)
{
    // All masked bits must match: 0x2800 gives the top dialog, but 0x2000 alone matches neither
    // and fails before a window is made.
    const DWORD align = style & kToolBarAlignMask;
    if (align == kToolBarTop)
        m_dialog = std::make_unique<CToolDialogTop>();
    else if (align == kToolBarBottom)
        m_dialog = std::make_unique<CToolDialogBottom>();
    else
        return false;
    RECT client{};
    if (parent)
        parent->GetClientRect(&client);
    if (!CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, client.right, 0}, parent,
                  kToolBarId))
        return false;
    // Registered before the dialog is created, because its layout loads during creation and that
    // event supplies m_fixedHeight, needed below.
    m_dialog->CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this),
                                                    kLayoutLoadedEvent);
    if (!m_dialog->Create(skinFile, this, templateId)) {
        m_dialog->CZQ_BeautyDialogDesigner::RemoveListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this));
        m_dialog.reset();
        DestroyWindow();
        return false;
    }
    // The dialog loses its popup and caption styles and becomes a child, so it sits in the bar and
    // moves with it.
    m_dialog->ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    m_dialog->EnableToolTips((SaveSampleBase.Flags2 & kTooltipsOnFlag) != 0);
    // The bar was created with height 0 and now gets the layout's height. PlaceDialog is still
    // called, since a move that leaves the size unchanged brings no WM_SIZE.
    MoveWindow(0, 0, client.right, m_fixedHeight, TRUE);
    PlaceDialog();
    return true;
}

int CZQGUIToolBar::ChangeSkinFile(const char* skinFile)
{
    if (!m_dialog || !m_dialog->ChangeSkinFile(skinFile))
        return 0;
    // The frame goes first because the new layout may ask for another height; the dialog is then
    // fitted to the resized bar.
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->RecalcLayout();
    PlaceDialog();
    return 1;
}

void CZQGUIToolBar::OnLayoutLoaded(CZQ_Sender*, CZQIniFileReader* reader)
{
    char text[128] = "";
    // The height is the fourth value less the second: 0, 10, 800, 74 gives 64. A layout without a
    // readable position keeps the previous height.
    int position[4] = {};
    if (reader && reader->GetString("dialog", "position", "", text, sizeof text) > 0 && ParseIntQuad(text, position))
        m_fixedHeight = position[3] - position[1];
}

void CZQGUIToolBar::PlaceDialog()
{
    if (!m_dialog || !m_dialog->m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    m_dialog->MoveWindow(0, 0, client.right, client.bottom, TRUE);
    // Emptied first, so a layout without the display control leaves no old rectangle and
    // RedrawWorkDisplay does nothing.
    m_displayRect = {};
    if (HWND display = ::GetDlgItem(m_dialog->m_hWnd, IDC_WORK_DISPLAY)) {
        ::GetWindowRect(display, &m_displayRect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_displayRect), 2);
    }
}

void CZQGUIToolBar::ShowStatusText(const char* text, bool frame)
{
    // Null keeps the current text and only redraws; a longer text is cut to 1023 characters.
    if (text)
        m_text.assign(text, std::min<size_t>(std::strlen(text), 1023));
    RedrawWorkDisplay(frame);
}

// The DC is the dialog's although GetProgressRect is in bar coordinates; PlaceDialog puts the
// dialog at the bar's corner.
HDC CZQGUIToolBar::GetProgressDC() { return m_dialog && m_dialog->m_hWnd ? ::GetDC(m_dialog->m_hWnd) : nullptr; }

void CZQGUIToolBar::ReleaseProgressDC(HDC dc, bool)
{
    if (dc && m_dialog)
        ::ReleaseDC(m_dialog->m_hWnd, dc);
}

void CZQGUIToolBar::RedrawWorkDisplay(bool frame)
{
    if (!m_dialog || !m_dialog->m_hWnd || ::IsRectEmpty(&m_displayRect))
        return;
    HDC dc = ::GetDC(m_dialog->m_hWnd);
    if (!dc)
        return;
    RECT display = m_displayRect;
    ::MapWindowPoints(m_hWnd, m_dialog->m_hWnd, reinterpret_cast<POINT*>(&display), 2);
    CDC* surface = CDC::FromHandle(dc);
    // The background goes first to wipe the old text, then the frame and the new text are drawn
    // over it.
    m_dialog->DrawBackground(surface, &display, nullptr, nullptr, false);
    if (frame)
        DrawWorkDisplayFrame(dc, display);
    DrawWorkDisplayText(dc, display, m_text, kGuiToolBarFontHeight, 0);
    ::ReleaseDC(m_dialog->m_hWnd, dc);
}

LRESULT CZQGUIToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first, so PlaceDialog reads the new client size.
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        PlaceDialog();
    // The main window's new title reaches the bar's caption.
    if (message == WM_SETTEXT && m_dialog && m_dialog->m_hWnd)
        m_dialog->ShowCaption(reinterpret_cast<const char*>(lParam));
    return result;
}
