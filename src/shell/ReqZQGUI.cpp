/*
 * Runs a skinned modal box and records in m_result how it ended. SetContent must come before
 * DoModal, which runs the box on the thread that owns the main window, sending it there if needed.
 * OnInitDialog then fills, skins, sizes and places the controls. Clicks and close commands go
 * through Finish, where AcceptEnd may refuse or change them, and EndWithButton stores the result
 * and closes the box. Installed scripted answers feed the same handlers through a posted message.
 * Callers read the outcome with GetResult, since the modal return value does not tell the buttons
 * apart.
 */
#include "shell/ReqZQGUI.h"

#include "ResourceIds.h"
#include "core/IniFileReader.h"
#include "core/ProgramVersion.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/MessageQueue.h"
#include "shell/SystemHelpers.h"
#include "shell/RequesterButtonIds.h"
#include "audio/ShellServices.h"
#include "listeners/TvRecorderServices.h"
#include "editing/MaintenanceServices.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Plays the next scripted action on the box.
constexpr UINT kPlayAnswerMessage = WM_APP + 0x41A;
constexpr UINT kHelpCaption = 2728;

// Atomic, because it can be exchanged on one thread while a box on another reads it. Nothing here
// deletes the object, so whoever installs it must keep it alive while boxes may use it.
std::atomic<IRequesterAnswers*> g_answers{nullptr};

int ButtonNumber(UINT id)
{
    for (int n = 1; n <= 4; ++n)
        if (kRequesterButtonIds[n - 1] == int(id))
            return n;
    return 0;
}

} // namespace

// The previous pointer comes back so that a caller can restore it afterwards.
IRequesterAnswers* SetRequesterAnswers(IRequesterAnswers* answers) { return g_answers.exchange(answers); }

// Each button has a range of its own, so the four ids need not be consecutive; ButtonNumber turns
// the id back into 1 to 4.
BEGIN_MESSAGE_MAP(CReqZQGUI, CZQPako_BeautyDialog)
    ON_WM_CLOSE()
    ON_COMMAND_RANGE(IDC_REQ_BUTTON1, IDC_REQ_BUTTON1, OnNumberedButton)
    ON_COMMAND_RANGE(IDC_REQ_BUTTON2, IDC_REQ_BUTTON2, OnNumberedButton)
    ON_COMMAND_RANGE(IDC_REQ_BUTTON3, IDC_REQ_BUTTON3, OnNumberedButton)
    ON_COMMAND_RANGE(IDC_REQ_BUTTON4, IDC_REQ_BUTTON4, OnNumberedButton)
    ON_COMMAND(IDC_REQ_CLOSE, OnCloseButton)
    ON_COMMAND(IDC_REQ_HELP, OnHelpButton)
    ON_MESSAGE(kPlayAnswerMessage, OnPlayAnswer)
END_MESSAGE_MAP()

CReqZQGUI::CReqZQGUI(CWnd* owner) : CRemoteControlDialog(kRequesterTemplateId, owner)
{
    // Registers the object's address; the destructor must take it out again before the object goes
    // away.
    GetMaintenanceServices().AddRemoteControlConsumer(this);
}

CReqZQGUI::~CReqZQGUI() { GetMaintenanceServices().RemoveRemoteControlConsumer(this); }

void CReqZQGUI::SetContent(const char* const* texts, int count, DWORD style, UINT iconId, DWORD helpId)
{
    if (!(style & ReqStyle::AnyDefault))
        style |= ReqStyle::Default1;
    m_style = style;
    m_helpId = helpId;
    m_checkState = (style & ReqStyle::Checked) ? 1 : 0;
    // Each entry is the style bit that lets a slot take a text. The 0 entry never matches, while
    // the last matches any non-zero style and so takes the next text left over. With a message and
    // buttons 1 and 2, four texts go to the message, button 1, button 2 and the last slot.
    const DWORD slotInUse[ReqSlot::Count] = {ReqStyle::Message,
                                             ReqStyle::Check,
                                             ReqStyle::Button1,
                                             ReqStyle::Button2,
                                             ReqStyle::Button3,
                                             ReqStyle::Button4,
                                             0,
                                             0xFFFFFFFFu};
    // A null text becomes an empty string but still uses up its place, so later texts stay
    // aligned. Slots that are passed over keep what they held before.
    int next = 0;
    for (int slot = 0; slot < ReqSlot::Count && next < count; ++slot)
        if (style & slotInUse[slot])
            m_texts[slot] = texts[next] ? texts[next++] : (++next, "");
    m_iconId = iconId;
}

int CReqZQGUI::GetDefaultButton() const
{
    for (int n = 1; n <= 4; ++n)
        if (m_style & ReqStyle::DefaultButton(n))
            return n;
    // Reached when SetContent has not run: the initial m_style carries no default bit.
    return 1;
}

INT_PTR CReqZQGUI::DoModal()
{
    CWinApp* app = AfxGetApp();
    CWnd* mainWindow = app ? app->GetMainWnd() : nullptr;
    const HWND main = mainWindow ? mainWindow->GetSafeHwnd() : nullptr;
    // The UI thread is the one that owns the main window.
    if (main && ::IsWindow(main) && GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId())
        return ::SendMessage(main, WM_SHOW_REQUESTER, 0, reinterpret_cast<LPARAM>(this));
    return DoModalHere();
}

// The base class is named on purpose. A plain DoModal() would be a virtual call back into the
// thread check, which on the UI thread calls this method again without end.
INT_PTR CReqZQGUI::DoModalHere() { return CZQPako_BeautyDialog::DoModal(); }

BOOL CReqZQGUI::OnInitDialog()
{
    // The steps build on each other. LoadIcon sets the size that the layout needs; SetTexts comes
    // before FitToTexts, which may replace the message with a wrapped one; the skin supplies the
    // offsets for both fitting and layout; and centering needs the final window size.
    CZQPako_BeautyDialog::OnInitDialog();
    m_result = 0;
    LoadIcon();
    ShowControls();
    SetTexts();
    const bool skinned = LoadSkin();
    FitToTexts();
    LayoutControls();
    PlaceOnScreen();
    // This bit shares m_result with the ending bits; EndWithButton masks only the latter, so it
    // survives to the caller.
    if (skinned)
        m_result |= ReqResult::SkinLoaded;
    OnShown();
    // The first action is posted, not sent, so it is played from the message loop after this
    // method has returned.
    m_answerRound = 0;
    if (g_answers.load())
        PostMessage(kPlayAnswerMessage);
    return FALSE; // the focus is on the default button
}

void CReqZQGUI::LoadIcon()
{
    // With a null instance this loads a shared system icon, which must not be destroyed. A zero
    // size tells the layout that there is no icon.
    m_icon = m_iconId ? ::LoadIcon(nullptr, MAKEINTRESOURCE(m_iconId)) : nullptr;
    m_iconSize = m_icon ? SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)} : SIZE{0, 0};
}

void CReqZQGUI::ShowControls()
{
    const auto show = [this](int id, bool visible) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    };
    // The skinned caption shows the window text instead.
    show(IDC_REQ_TITLE, false);
    if (CWnd* close = GetDlgItem(IDC_REQ_CLOSE)) {
        // With ButtonsOnly the close button stays visible but disabled; AcceptEnd refuses the
        // other close commands in that case.
        close->EnableWindow(!(m_style & ReqStyle::ButtonsOnly));
        close->ShowWindow(SW_SHOW);
    }
    // The control only marks the icon's place. DrawBackground paints the icon at its rectangle,
    // which can be read while the control is hidden.
    show(IDC_REQ_ICON, false);
    show(IDC_REQ_MESSAGE, m_style & ReqStyle::Message);
    show(IDC_REQ_CHECK, m_style & ReqStyle::Check);
    for (int n = 1; n <= 4; ++n)
        show(kRequesterButtonIds[n - 1], m_style & ReqStyle::ShowButton(n));
    show(IDC_REQ_HELP, m_style & ReqStyle::Help);

    const int defaultId = kRequesterButtonIds[GetDefaultButton() - 1];
    SetDefID(UINT(defaultId));
    if (CWnd* button = GetDlgItem(defaultId))
        GotoDlgCtrl(button);
}

void CReqZQGUI::SetInitialRemoteFocus()
{
    if (!EnsureRemoteNavigation())
        return;
    // A hidden or disabled button cannot take the focus, so the general rule applies then.
    CWnd* button = GetDlgItem(kRequesterButtonIds[GetDefaultButton() - 1]);
    if (button && button->IsWindowVisible() && button->IsWindowEnabled())
        GotoDlgCtrl(button);
    else
        CRemoteControlDialog::SetInitialRemoteFocus();
}

void CReqZQGUI::SetTexts()
{
    SetDlgItemText(IDC_REQ_MESSAGE, m_texts[ReqSlot::Message].c_str());
    SetDlgItemText(IDC_REQ_CHECK, m_texts[ReqSlot::Check].c_str());
    for (int n = 1; n <= 4; ++n)
        SetDlgItemText(kRequesterButtonIds[n - 1], m_texts[ReqSlot::Button1 + n - 1].c_str());
    const char* help = FindStringTableText(kHelpCaption);
    SetDlgItemText(IDC_REQ_HELP, help ? help : "");
    // With OwnTitle the caller's title is used even when empty; only the program's title falls
    // back to the product name.
    std::string title = (m_style & ReqStyle::OwnTitle) ? m_texts[ReqSlot::Title] : GetProgramTitle();
    if (title.empty() && !(m_style & ReqStyle::OwnTitle))
        title = GetProductName(); // before the settings named the installation's title
    SetWindowText(title.c_str());
    SetDlgItemText(IDC_REQ_TITLE, title.c_str());
}

bool CReqZQGUI::LoadSkin()
{
    const bool recorder = GetTvRecorderServices().IsRecorderMode();
    // Quiet: the error message would be a requester itself.
    const bool loaded = LoadDialogLayout(recorder ? "vcr/CReqZQGUI_vcr.ini" : "CReqZQGUI.ini", false,
                                         kDialogLayoutFolder, true);
    // The caption font is tried only when the layout has loaded, and both must succeed for the
    // SkinLoaded bit. The box opens either way.
    return loaded && SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

void CReqZQGUI::DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                           CZQControlTemplateCacheEntry* own)
{
    CZQPako_BeautyDialog::DispatchTemplateFileLoaded(reader, shared, own);
    if (!reader)
        return;
    const char* section = "ZQGUIRequester";
    // The present value is passed as the fallback for each key, so a layout without a key leaves
    // that offset as it was.
    m_offsets.border = reader->GetInt(section, "offsetBorder", m_offsets.border);
    m_offsets.margin = reader->GetInt(section, "offsetMargin", m_offsets.margin);
    m_offsets.title = reader->GetInt(section, "offsetTitle", m_offsets.title);
    m_offsets.button = reader->GetInt(section, "offsetButton", m_offsets.button);
    m_offsets.subline = reader->GetInt(section, "offsetSubline", m_offsets.subline);
    m_offsets.inset = reader->GetInt(section, "offsetInset", m_offsets.inset);
}

// Collects the control rectangles in client coordinates, lets LayoutRequester arrange them, then
// resizes the window and moves the controls. The sizes read here are those left by FitToTexts, so
// it must run first.
void CReqZQGUI::LayoutControls()
{
    const auto rectOf = [this](int id) {
        RECT r{};
        if (CWnd* control = GetDlgItem(id)) {
            control->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        return r;
    };
    RequesterRects r;
    r.background = rectOf(IDC_REQ_BACKGROUND);
    r.panel = rectOf(IDC_REQ_PANEL);
    r.buttonBar = rectOf(IDC_REQ_BUTTON_BAR);
    r.title = rectOf(IDC_REQ_TITLE);
    r.closeButton = rectOf(IDC_REQ_CLOSE);
    r.separator = rectOf(IDC_REQ_SEPARATOR);
    r.icon = rectOf(IDC_REQ_ICON);
    r.message = rectOf(IDC_REQ_MESSAGE);
    r.check = rectOf(IDC_REQ_CHECK);
    for (int n = 1; n <= 4; ++n)
        r.buttons[n - 1] = rectOf(kRequesterButtonIds[n - 1]);
    r.buttons[4] = rectOf(IDC_REQ_HELP);

    const SIZE client = LayoutRequester(r, m_offsets, {m_style, m_iconSize});

    RECT window{}, current{};
    GetWindowRect(&window);
    GetClientRect(&current);
    // The window size minus the current client size is the frame, which is added to the wanted
    // client size. A window of 416 with a client width of 400 has a frame of 16, so a new client
    // width of 500 needs a window of 516.
    SetWindowPos(nullptr, 0, 0, client.cx + (window.right - window.left) - current.right,
                 client.cy + (window.bottom - window.top) - current.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    const auto place = [this](int id, const RECT& to, bool size) {
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowPos(nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                                  SWP_NOZORDER | SWP_NOACTIVATE | (size ? 0 : SWP_NOSIZE));
    };
    place(IDC_REQ_BACKGROUND, r.background, true);
    place(IDC_REQ_PANEL, r.panel, true);
    place(IDC_REQ_BUTTON_BAR, r.buttonBar, true);
    place(IDC_REQ_TITLE, r.title, true);
    place(IDC_REQ_SEPARATOR, r.separator, true);
    place(IDC_REQ_ICON, r.icon, true);
    place(IDC_REQ_MESSAGE, r.message, true);
    place(IDC_REQ_CLOSE, r.closeButton, false);
    // Check box and buttons are only moved: false keeps the size they already have.
    place(IDC_REQ_CHECK, r.check, false);
    for (int n = 1; n <= 4; ++n)
        place(kRequesterButtonIds[n - 1], r.buttons[n - 1], false);
    place(IDC_REQ_HELP, r.buttons[4], false);
}

void CReqZQGUI::PlaceOnScreen()
{
    if (GetTvRecorderServices().IsRecorderMode()) {
        CenterWindow(CWnd::FromHandle(GetTvRecorderServices().GetRecorderWindow()));
        return;
    }
    // The box was resized after the template placed it.
    CenterWindow();
    BringWindowToTop();
}

void CReqZQGUI::DrawBackground(CDC* dc, const RECT* area, const RECT* source, const POINT* destination,
                               bool drawCaption)
{
    // The base paints first; the other way round its background would cover the icon.
    CZQPako_BeautyDialog::DrawBackground(dc, area, source, destination, drawCaption);
    if (!dc || !(m_style & ReqStyle::Icon) || !m_icon)
        return;
    if (CWnd* placeholder = GetDlgItem(IDC_REQ_ICON)) {
        RECT r{};
        placeholder->GetWindowRect(&r);
        ScreenToClient(&r);
        // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
        DrawIconEx(dc->GetSafeHdc(), r.left, r.top, m_icon, 0, 0, 0, nullptr, DI_NORMAL);
    }
}

void CReqZQGUI::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    // Works in both directions: the start state goes into the control, and UpdateData(TRUE) in
    // EndWithButton fetches the user's tick.
    DDX_Check(dx, IDC_REQ_CHECK, m_checkState);
}

void CReqZQGUI::EndWithButton(DWORD how)
{
    // Replaces an earlier ending but keeps the other bits. The check box must then be read before
    // EndDialog, while the control still exists. The dialog ends with IDCANCEL whatever was
    // pressed, so only m_result holds the answer.
    m_result = how | (m_result & ~ReqResult::HowEnded);
    UpdateData(TRUE);
    m_result = m_checkState ? (m_result | ReqResult::Ticked) : (m_result & ~ReqResult::Ticked);
    EndDialog(IDCANCEL);
}

void CReqZQGUI::ResumeAnswers()
{
    // The round counter is not reset, so answers go on from the round reached so far.
    if (g_answers.load())
        PostMessage(kPlayAnswerMessage);
}

DWORD CReqZQGUI::AcceptEnd(DWORD how)
{
    const DWORD buttons = ReqResult::Button1 | ReqResult::Button2 | ReqResult::Button3 | ReqResult::Button4;
    return (how & buttons) || !(m_style & ReqStyle::ButtonsOnly) ? how : 0;
}

void CReqZQGUI::Finish(DWORD how)
{
    // AcceptEnd may return a different bit from the one passed in, so its return value is what
    // gets stored; 0 leaves the box open.
    if (const DWORD end = AcceptEnd(how))
        EndWithButton(end);
}

void CReqZQGUI::OnNumberedButton(UINT id)
{
    if (const int n = ButtonNumber(id))
        Finish(ReqResult::Button(n));
}

void CReqZQGUI::OnCloseButton() { Finish(ReqResult::CloseButton); }

// The base handler is not called here or in OnCancel, since it would end the dialog without asking
// AcceptEnd.
void CReqZQGUI::OnOK() { Finish(ReqResult::OkCommand); }

void CReqZQGUI::OnCancel() { Finish(ReqResult::CancelCommand); }

void CReqZQGUI::OnClose() { Finish(ReqResult::CloseCommand); }

void CReqZQGUI::OnHelpButton() { GetShellServices().ShowHelpTopic(m_helpId); }

LRESULT CReqZQGUI::OnPlayAnswer(WPARAM, LPARAM)
{
    // The pointer is loaded once, so an exchange during this call cannot turn it null between test
    // and use. The message may also arrive after the box has ended, hence the second test.
    IRequesterAnswers* answers = g_answers.load();
    if (!answers || !ContinueModal())
        return 0;
    const std::optional<RequesterAction> next = answers->NextAction(*this, m_answerRound++);
    const RequesterAction action = next.value_or(RequesterAction{RequesterAction::Kind::Button, GetDefaultButton()});
    // The tick is set before the action, because a button press ends the box and reads the check
    // box at once.
    if (action.tick >= 0)
        ::CheckDlgButton(m_hWnd, IDC_REQ_CHECK, action.tick ? BST_CHECKED : BST_UNCHECKED);
    const auto command = [this](int id) {
        CWnd* control = GetDlgItem(id);
        // A click reaches only a button the user could click.
        if (control && (!control->IsWindowVisible() || !control->IsWindowEnabled()))
            return;
        // Sent, not posted, so the press has been fully handled when the test of ContinueModal
        // below runs.
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
    };
    switch (action.kind) {
    case RequesterAction::Kind::Button:
        if (action.button >= 1 && action.button <= 4)
            command(kRequesterButtonIds[action.button - 1]);
        break;
    case RequesterAction::Kind::CloseButton: command(IDC_REQ_CLOSE); break;
    case RequesterAction::Kind::Ok: SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); break;
    case RequesterAction::Kind::Cancel: SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;
    // Takes the route of the system menu: default handling turns SC_CLOSE into WM_CLOSE, which
    // reaches OnClose.
    case RequesterAction::Kind::Close: SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    if (!ContinueModal())
        return 0;
    // The box is still open, so the action was refused or did not end it, and the next round is
    // asked for. If a keyboard guard drops a Cancel in round 0, round 1 follows. Without a
    // scripted action there is nothing more to try, and EndWithButton is called directly, past
    // AcceptEnd.
    if (next)
        PostMessage(kPlayAnswerMessage);
    else // the default button could not be pressed: end the box as it would have
        EndWithButton(ReqResult::Button(GetDefaultButton()));
    return 0;
}

DWORD RunReqZQGUI(const char* const* texts, int count, DWORD style, UINT iconId, DWORD helpId,
                  std::optional<UINT> boxType)
{
    CReqZQGUI requester;
    requester.SetContent(texts, count, style, iconId, helpId);
    requester.boxType = boxType;
    // The return value is not needed: if the box could not be shown, m_result keeps its initial 0
    // and the caller gets no ending bit.
    requester.DoModal();
    return requester.GetResult();
}

LRESULT ShowRequesterForThread(CReqZQGUI* requester)
{
    // The asking thread waits in the send, so the box (of whichever kind) runs
    // here as it is and the asker reads its answer from it afterwards.
    return requester ? requester->DoModalHere() : 2;
}

void WaitAnsweringRequesters(const std::function<bool()>& finished)
{
    // A box handed over by another thread runs its whole modal loop inside the peek, so finished()
    // is not asked again until that box has closed. The short sleep keeps the polling from
    // occupying a processor core.
    while (!finished()) {
        MSG msg;
        // Peeking handles the messages other threads sent; posted ones wait.
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
