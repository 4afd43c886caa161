/*
 * Drives the modeless song wizard window and the style dialog it opens. WindowProc routes
 * commands, timers and mouse messages to their handlers, and a short timer asks for a style once
 * the window is visible. ChooseStyle then fills the instrument list from the collection and from
 * the choice stored in the program ini. m_playing is the wizard's own record of playback, and the
 * play, stop, undo and style commands all depend on it. A second group of handlers holds the mouse
 * capture while the cursor is over the main frame, so that the wizard sees moves and clicks
 * outside itself.
 */
#include "music/SongWizard.h"
#include "music/SongWizardSelection.h"

#include "ResourceIds.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "listeners/AudioEngineServices.h"
#include "model/Queries.h"
#include "platform/user/Input.h"
#include "platform/user/WindowData.h"
#include "platform/mfc/WinApp.h"
#include "shell/ArrangementCommands.h"
#include "shell/ProgramIni.h"

#include <algorithm>
#include <strings.h>

namespace {

// The wizard constructed last, not owned here; the constructor sets it and the destructor clears
// it.
CSongWizard* g_wizard = nullptr;

// Timers of the window.
constexpr UINT_PTR kAskForStyleTimer = 1112;
constexpr UINT_PTR kFlashTimer = 1113;
constexpr UINT kAskForStyleMs = 10;
constexpr UINT kFlashMs = 500;
// Nine digits make at most 999999999, which fits the int that ExchangeDuration parses.
constexpr int kDurationDigits = 9;
constexpr int kInitiallyTicked = 5;
// The main frame's undo and redo commands.
constexpr UINT kUndoCommand = 33070;
constexpr UINT kRedoCommand = 33071;

} // namespace

// Null also while the wizard object exists without a window, so callers see a collection only
// between creation and destruction of the window.
CTarniskInfoInterface* GetSongWizardTarniskInfo()
{
    return g_wizard && g_wizard->GetSafeHwnd() ? &g_wizard->Collection() : nullptr;
}

CSongWizard* GetSongWizard() { return g_wizard; }

// Every bar up to kMaxSongBars starts with tone -1. With 16 tracks in the arrangement, 16 - (3 +
// 1) leaves room for 12 instruments; with four or fewer the limit is 0, as it is without an
// arrangement.
CSongWizard::CSongWizard(CollectionPlaces places, ProjektInfo* arrangement, CWnd* parent)
    : CDialog(IDD_SONG_WIZARD, parent), m_collection(std::move(places)), m_arrangement(arrangement), m_parent(parent),
      m_tones(kMaxSongBars, -1)
{
    g_wizard = this;
    // The instruments fill the tracks after the picture tracks.
    if (arrangement)
        m_maximumInstruments = std::max(0, arrangement->pi_SampleInfoCount - (kLastPictureTrack + 1));
}

CSongWizard::~CSongWizard()
{
    // A later wizard may have taken the pointer over, and destroying the older one must not
    // unregister it.
    if (g_wizard == this)
        g_wizard = nullptr;
}

// ShowWindow returns the earlier visibility, which is 0 for a new window, so the comparison
// accepts 0 too and the answer depends on Create.
bool CSongWizard::Show() { return Create(IDD_SONG_WIZARD, m_parent) && ShowWindow(SW_SHOW) >= 0; }

BOOL CSongWizard::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_generateButton.SubclassDlgItem(IDC_SWZ_NEW_SONG, this);
    m_playButton.SubclassDlgItem(IDC_SWZ_PLAY, this);
    m_stopButton.SubclassDlgItem(IDC_SWZ_STOP, this);
    m_instrumentList.SubclassDlgItem(IDC_SWZ_INSTRUMENTS, this);
    m_instrumentList.SetExtendedStyle(LVS_EX_CHECKBOXES);
    CRect box;
    m_instrumentList.GetClientRect(&box);
    m_instrumentList.InsertColumn(0, "", LVCFMT_LEFT, box.Width());
    ExchangeDuration(false);
    ShowPlayState(IsPlaying());
    // The style dialog is modal and would block this call before the window is shown, so a timer
    // opens it afterwards.
    SetTimer(kAskForStyleTimer, kAskForStyleMs);
    return TRUE;
}

// During a generation the window has to stay, so this only raises the flag that CheckCancel
// returns. Otherwise the window is destroyed directly, because a modeless dialog must not be
// closed with EndDialog.
void CSongWizard::OnCancel()
{
    if (m_generating) {
        m_cancelled = true;
        return;
    }
    DestroyWindow();
}

LRESULT CSongWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // IDCANCEL goes on to CDialog, which calls OnCancel; the other commands end here.
        if (LOWORD(wParam) != IDCANCEL) {
            OnCommandId(LOWORD(wParam), HIWORD(wParam));
            return 0;
        }
        break;
    case WM_TIMER: OnTimerId(wParam); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        OnMouse(message, static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Of the mouse messages, a move with the button held is the one that also reaches CDialog.
        if (message != WM_MOUSEMOVE || !m_buttonDown)
            return 0;
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSongWizard::OnCommandId(UINT id, UINT code)
{
    switch (id) {
    case IDC_SWZ_CHOOSE_STYLE: ChooseStyle(); break;
    case IDC_SWZ_NEW_SONG: NewSong(); break;
    case IDC_SWZ_APPEND: AppendSong(); break;
    case IDC_SWZ_MIX: MixSong(); break;
    case IDC_SWZ_TOGGLE_PLAY:
        m_playing = !m_playing;
        TogglePlayback(m_arrangement, 0);
        break;
    case IDC_SWZ_PLAY:
        // Starting and stopping make the same TogglePlayback call, so a repeated Play command has
        // to be ignored here or it would flip the state back.
        if (!m_playing)
            Play(true);
        break;
    case IDC_SWZ_STOP:
        if (m_playing)
            Play(false);
        break;
    case IDC_SWZ_STOP_PLAYBACK: StopPlaying(); break;
    case IDC_SWZ_UNDO: UndoOrRedo(false); break;
    case IDC_SWZ_REDO: UndoOrRedo(true); break;
    case IDC_SWZ_DURATION:
        if (code != EN_UPDATE)
            break;
        // The first edit ends the flashing; the flash timer sees the cleared flag at its next tick
        // and stops itself.
        if (m_flash) {
            m_flash = false;
            SelectDurationText();
        }
        KeepDigits(IDC_SWZ_DURATION, kDurationDigits);
        break;
    default: break;
    }
}

// The argument does not reach TogglePlayback and is merely recorded, so callers must first check
// that m_playing differs from it.
void CSongWizard::Play(bool on)
{
    TogglePlayback(m_arrangement, 0);
    m_playing = on;
}

// SendMessage returns after the command has been handled, so m_playing is already up to date for
// the caller.
void CSongWizard::TogglePlay() { SendMessage(WM_COMMAND, m_playing ? IDC_SWZ_STOP : IDC_SWZ_PLAY); }

bool CSongWizard::IsPlaying() const { return GetAudioEngineServices().IsPlaying(); }

void CSongWizard::StopPlaying()
{
    if (m_playing)
        TogglePlay();
}

void CSongWizard::UndoOrRedo(bool redo)
{
    // Remembered before StopPlaying clears it, so that playback can resume after the step. An undo
    // that leaves no objects does not resume it.
    const bool wasPlaying = m_playing;
    StopPlaying();
    // The main frame's own undo and redo, which also redraw the movie; the
    // same steps on the wizard's movie when there is no frame.
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd())
        frame->SendMessage(WM_COMMAND, redo ? kRedoCommand : kUndoCommand);
    else if (redo)
        RedoStep(m_arrangement);
    else
        UndoStep(m_arrangement);
    SetSongRangeMarkers();
    if (wasPlaying && (redo || CountObjects(m_arrangement) > 0))
        TogglePlay();
}

void CSongWizard::RunUndo() { SendMessage(WM_COMMAND, IDC_SWZ_UNDO); }

void CSongWizard::ShowPlayState(bool playing)
{
    // The handle checks allow a call before OnInitDialog has attached the buttons.
    if (m_playButton.GetSafeHwnd())
        m_playButton.SetCheck(playing ? BST_CHECKED : BST_UNCHECKED);
    if (m_stopButton.GetSafeHwnd())
        m_stopButton.SetCheck(playing ? BST_UNCHECKED : BST_CHECKED);
}

void CSongWizard::OnTimerId(UINT_PTR id)
{
    switch (id) {
    case kAskForStyleTimer:
        // Until the window is visible the timer keeps running and tries again at the next tick.
        if (!IsWindowVisible())
            return;
        // Stopped before the dialog opens, because its modal loop goes on delivering timer
        // messages and each one would open another dialog.
        KillTimer(kAskForStyleTimer);
        ChooseStyle();
        StopPlaying();
        m_flash = true;
        SetTimer(kFlashTimer, kFlashMs);
        break;
    case kFlashTimer: {
        if (!m_flash) {
            KillTimer(kFlashTimer);
            return;
        }
        CWnd* field = GetDlgItem(IDC_SWZ_DURATION);
        if (!field)
            return;
        FlashWindow(field->GetSafeHwnd(), TRUE);
        // Alternates at each tick: SetSel(0, -1) selects the whole text and SetSel(-1, -1) removes
        // the selection.
        m_flashPhase = !m_flashPhase;
        // All of the text, then none of it.
        static_cast<CEdit*>(field)->SetSel(m_flashPhase ? 0 : -1, -1);
        field->SendMessage(EM_SCROLLCARET);
        break;
    }
    case kCaptureTimer: {
        POINT cursor{};
        GetCursorPos(&cursor);
        // Nothing to do while the cursor is over the wizard or its style dialog, while the wizard
        // is disabled, or when the capture is already held.
        if (IsOverWizard(cursor) || !GetForegroundWindow() || !IsWindowEnabled() || m_captured)
            return;
        // The cursor over the main frame's client area, else over the parent's.
        CWnd* main = AfxGetMainWnd();
        HWND frame = main && main->GetSafeHwnd() ? main->GetSafeHwnd() : m_parent ? m_parent->GetSafeHwnd() : nullptr;
        RECT client{};
        if (!frame || !::GetClientRect(frame, &client))
            return;
        POINT inFrame = cursor;
        ::ScreenToClient(frame, &inFrame);
        if (PtInRect(&client, inFrame)) {
            // With the capture, moves and clicks over the frame arrive in OnMouse. It is given
            // back there when the cursor returns to the wizard or the button goes up.
            SetCapture();
            m_captured = true;
        }
        break;
    }
    default: break;
    }
}

void CSongWizard::OnMouse(UINT message, UINT, POINT point)
{
    // Under capture the point can lie outside the client area, even at negative coordinates.
    // IsOverWizard compares window rectangles, so it needs screen coordinates.
    POINT screen = point;
    ClientToScreen(&screen);
    switch (message) {
    case WM_MOUSEMOVE: {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point) && IsWindowEnabled())
            SetDlgItemText(IDC_SWZ_HINT, "");
        // Back over the wizard the capture must go, or the child controls would get no mouse
        // messages. A held button keeps it.
        if (IsOverWizard(screen) && m_captured && !m_buttonDown) {
            ReleaseCapture();
            m_captured = false;
        }
        break;
    }
    case WM_LBUTTONDOWN:
        m_buttonDown = true;
        // The watch for the cursor pauses from here until the button goes up.
        KillTimer(kCaptureTimer);
        SetCapture();
        // A click outside the wizard goes to the arrangement under it.
        if (!IsOverWizard(screen)) {
            // The press belongs to another window, so later moves must not be treated as a drag
            // that started in the wizard.
            m_buttonDown = false;
            if (HWND under = ::WindowFromPoint(screen); under && under != GetSafeHwnd()) {
                // WM_LBUTTONDOWN carries client coordinates of its receiver, so the screen point
                // is converted for the window under the cursor.
                POINT local = screen;
                ::ScreenToClient(under, &local);
                ::PostMessage(under, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
            }
        }
        break;
    case WM_LBUTTONUP:
        m_buttonDown = false;
        m_captured = false;
        ReleaseCapture();
        SetTimer(kCaptureTimer, kCaptureTimerMs);
        break;
    default: break;
    }
}

// The style dialog is a window of its own that can reach beyond the wizard's rectangle, so it is
// tested separately, and just while it is visible.
bool CSongWizard::IsOverWizard(POINT point) const
{
    RECT r{};
    ::GetWindowRect(GetSafeHwnd(), &r);
    if (PtInRect(&r, point))
        return true;
    if (!m_styleDialog || !m_styleDialog->GetSafeHwnd() || !m_styleDialog->IsWindowVisible())
        return false;
    ::GetWindowRect(m_styleDialog->GetSafeHwnd(), &r);
    return PtInRect(&r, point) != 0;
}

// With save the controls go into the fields, without it the fields go into the controls. Nothing
// happens before the window exists.
void CSongWizard::ExchangeDuration(bool save)
{
    if (!GetSafeHwnd())
        return;
    if (save) {
        CString text;
        GetDlgItemText(IDC_SWZ_DURATION, text);
        // An emptied field gives 0.
        m_duration = std::atoi(text);
        m_optionChecked = IsDlgButtonChecked(IDC_SWZ_OPTION) == BST_CHECKED;
    } else {
        SetDlgItemText(IDC_SWZ_DURATION, std::to_string(m_duration).c_str());
        CheckDlgButton(IDC_SWZ_OPTION, m_optionChecked ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CSongWizard::SelectDurationText()
{
    if (auto* field = static_cast<CEdit*>(GetDlgItem(IDC_SWZ_DURATION))) {
        field->SetSel(0, -1);
        field->Invalidate();
    }
}

void CSongWizard::KeepDigits(int control, int digits)
{
    auto* field = static_cast<CEdit*>(GetDlgItem(control));
    if (!field)
        return;
    CString before;
    field->GetWindowText(before);
    std::string text(before);
    // SetWindowText below raises EN_UPDATE again and so re-enters this method; the nested call
    // ends here because cleaned text needs no pass. Example: "12a" with the caret at 3 takes one
    // pass, becomes "12", and the caret goes to 2.
    const int passes = KeepDigitsText(text, digits);
    if (!passes)
        return;
    // Read before the text is replaced, since SetWindowText resets the selection.
    int start = 0, end = 0;
    field->GetSel(start, end);
    field->SetWindowText(text.c_str());
    // The caret goes back one place for each pass that changed the text.
    const int caret = std::clamp(start - passes, 0, static_cast<int>(text.size()));
    field->SetSel(caret, caret);
}

void CSongWizard::EnableWizardControls(bool enable)
{
    // Every child, recursively; owned windows are no children, and Cancel
    // stays usable to stop a generation.
    auto enableChildren = [](HWND parent, bool on, auto& self) -> void {
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (::GetDlgCtrlID(child) != IDCANCEL)
                ::EnableWindow(child, on);
            // A lambda cannot name itself, so it is handed on as an argument to reach the
            // children's children.
            self(child, on, self);
        }
    };
    enableChildren(GetSafeHwnd(), enable, enableChildren);
}

// Keeps the window responsive during long work by dispatching all waiting messages. Handlers such
// as OnCancel can therefore run inside this call and change the wizard's state. The flag is not
// reset here, so once cancelled the answer stays true.
bool CSongWizard::CheckCancel()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The high bit tells that Escape is down at this moment; a press released between two calls is
    // not seen by this test.
    if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) && GetForegroundWindow())
        m_cancelled = true;
    return m_cancelled;
}

int CSongWizard::FirstCheckedInstrument() const
{
    for (int i = 0; i < kSongWizardInstruments; ++i)
        if (m_instrumentFlags[static_cast<size_t>(i)])
            return i;
    return -1;
}

int CSongWizard::CheckedCount() const
{
    return static_cast<int>(
        std::count_if(m_instrumentFlags.begin(), m_instrumentFlags.end(), [](int flag) { return flag != 0; }));
}

bool CSongWizard::ReadInstrumentChecks()
{
    // All flags are cleared first, so positions beyond the list's last row count as unticked.
    m_instrumentFlags.fill(0);
    const int items = std::min(m_instrumentList.GetItemCount(), kSongWizardInstruments);
    for (int i = 0; i < items; ++i)
        m_instrumentFlags[static_cast<size_t>(i)] = m_instrumentList.GetCheck(i) ? 1 : 0;
    return CheckedCount() > 0;
}

// The built-in default serves as the ini's fallback value, and alone when there is no ini. When
// the collection has no name, the entries are left untouched.
bool CSongWizard::LoadInstrumentLists(std::vector<std::string>* entries)
{
    const std::string collection = m_collection.GetCollectionName(m_collection.GetCurrentCollection());
    if (collection.empty())
        return false;
    std::string value = DefaultInstrumentLists(collection);
    if (CProgramIni* ini = GetAppIni()) {
        char text[kMaxInstrumentListText + 1] = {};
        ini->GetIniString(kSongWizardSection, collection.c_str(), value.c_str(), text, sizeof text);
        value = text;
    }
    *entries = SplitInstrumentLists(value);
    return !value.empty();
}

// Needs m_styleName to match the collection's current style. False leaves the flags as they were.
// Stored names that the style lacks are skipped, so true can still mean that nothing is ticked.
bool CSongWizard::LoadInstrumentSelection()
{
    std::vector<std::string> entries, names;
    if (!LoadInstrumentLists(&entries) || !FindInstrumentSelection(entries, m_styleName, &names))
        return false;
    m_instrumentFlags.fill(0);
    const int style = m_collection.GetCurrentStyle();
    const int count = std::min(m_collection.GetSubStyleCount(style), kSongWizardInstruments);
    for (const std::string& name : names)
        for (int i = 0; i < count; ++i)
            if (strcasecmp(m_collection.GetSubStyleName(style, i).c_str(), name.c_str()) == 0)
                m_instrumentFlags[static_cast<size_t>(i)] = 1;
    return true;
}

void CSongWizard::SaveInstrumentSelection()
{
    const std::string collection = m_collection.GetCollectionName(m_collection.GetCurrentCollection());
    CProgramIni* ini = GetAppIni();
    std::vector<std::string> entries;
    if (collection.empty() || !ini)
        return;
    // The whole list is read first so that the other styles' entries survive the write; a false
    // answer just means there are none to keep.
    LoadInstrumentLists(&entries);
    std::vector<std::string> names;
    const int style = m_collection.GetCurrentStyle();
    for (int i = 0; i < kSongWizardInstruments; ++i)
        if (m_instrumentFlags[static_cast<size_t>(i)])
            names.push_back(m_collection.GetSubStyleName(style, i));
    StoreInstrumentSelection(entries, m_styleName, names);
    ini->WriteIniText(kSongWizardSection, collection.c_str(), JoinInstrumentLists(entries).c_str(), nullptr);
}

void CSongWizard::ChooseStyle()
{
    StopPlaying();
    {
        CSongWizStyleDlg dialog(this);
        // IsOverWizard and StyleDialog() use this pointer while the modal loop runs. It is cleared
        // before the local dialog is destroyed, so it never dangles.
        m_styleDialog = &dialog;
        dialog.DoModal();
        m_styleDialog = nullptr;
    }
    const int style = m_collection.GetCurrentStyle();
    // The name has to be set before LoadInstrumentSelection, which looks the stored entry up by
    // it. These lines also run after a cancelled dialog, with the style unchanged.
    m_styleName = m_collection.GetStyleName(style);
    m_styleFolder = m_collection.GetStylePath(style);
    m_instrumentList.DeleteAllItems();
    const bool stored = LoadInstrumentSelection();
    const int count = std::min(m_collection.GetSubStyleCount(style), kSongWizardInstruments);
    // With room for three instruments at most three are ticked; with more than five, still five. A
    // stored choice is restored without this limit.
    const int limit = std::min(m_maximumInstruments, kInitiallyTicked);
    int ticked = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = m_collection.GetSubStyleName(style, i);
        m_instrumentList.InsertItem(i, name.c_str());
        bool check = false;
        if (stored)
            check = m_instrumentFlags[static_cast<size_t>(i)] != 0;
        else if (IsPlainInstrument(name) && ticked < limit) {
            check = true;
            ++ticked;
        }
        m_instrumentList.SetCheck(i, check);
    }
    // Happens when the stored names match nothing, no plain substyle exists or the limit is 0; the
    // first row is then ticked so that an instrument is chosen.
    if (count > 0 && !ReadInstrumentChecks())
        m_instrumentList.SetCheck(0, TRUE);
    // Read once more, because the tick just set is not yet in the flags.
    ReadInstrumentChecks();
    ExchangeDuration(false);
}

CSongWizStyleDlg::CSongWizStyleDlg(CSongWizard* wizard) : CDialog(IDD_SONG_WIZ_STYLE, wizard), m_wizard(wizard) {}

BOOL CSongWizStyleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_styles.SubclassDlgItem(IDC_SWZ_STYLE_LIST, this);
    CGlobalCDTarniskInfo& collection = m_wizard->Collection();
    // Rows are added in collection order and OnOK takes the row number as the style number, so the
    // list must not be sorted.
    for (int i = 0; i < collection.GetStyleCount(); ++i)
        m_styles.AddString(collection.GetStyleName(i).c_str());
    m_styles.SetCurSel(collection.GetCurrentStyle());
    m_styles.SetFocus();
    // The top-left corner goes to the bottom-left corner of the style button.
    if (CWnd* button = m_wizard->GetDlgItem(IDC_SWZ_CHOOSE_STYLE)) {
        CRect under;
        button->GetWindowRect(&under);
        SetWindowPos(nullptr, under.left, under.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // default control.
    return FALSE;
}

void CSongWizStyleDlg::OnOK()
{
    // GetCurSel is negative without a selection, and the current style then stays.
    if (m_styles.GetCurSel() >= 0)
        m_wizard->Collection().SetCurrentStyle(m_styles.GetCurSel());
    CDialog::OnOK();
}
