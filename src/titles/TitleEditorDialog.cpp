/*
 * Shows one title edit session in a dialog and writes what the user changes to the current title
 * while the window is open. RememberCurrentObject is the turning point: it stores the title being
 * left, then loads the next one into the controls, and it also does the first load at opening.
 * Filling controls raises the same notifications as typing, so m_updating and m_spinGuard are set
 * around it and the handlers return early. OK, delete and cancel pass the decision to the session,
 * stop the motion samples and end the dialog; the session carries the outcome to the opener.
 */
#include "titles/TitleEditorDialog.h"

#include "listeners/MonitorServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/ObjectExtras.h"
#include "model/ProjectFileServices.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "titles/AudioInfoDialog.h"
#include "titles/FileInfoDialog.h"
#include "titles/TitleAdvancedDialog.h"
#include "titles/TitleCaptions.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleMotion.h"
#include "titles/TitleMotionSample.h"
#include "titles/TitleEditing.h"
#include "editing/EffectFileCommands.h"
#include "model/ObjectMoves.h"
#include "model/Undo.h"
#include "platform/user/Edit.h"
#include "platform/user/RichEdit.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TreeView.h"
#include "platform/user/WindowData.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"
#include "titles/TitleInsertion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"
#include "titles/TitleTextScrollBars.h"
#include "titles/TitleValues.h"
#include "gui/core/SkinIni.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// For short captions: anything beyond 63 characters is cut.
std::string WindowText(HWND window)
{
    char text[64] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
}

std::string TextOf(HWND control)
{
    // One character more than the length is reserved for the terminating zero, and the string is
    // then cut to the count really copied.
    std::string text(static_cast<size_t>(std::max(0, ::GetWindowTextLength(control))) + 1, '\0');
    text.resize(static_cast<size_t>(::GetWindowText(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The music's length in the audio information command: time format 2.
constexpr uint32_t kLengthTimeFormat = 2;
// The length field: minutes, seconds and frames at the project's frame rate,
// without the unit button, each field stepped alone.
constexpr int32_t kLengthFieldFormat = 3;
constexpr uint32_t kLengthFieldOptions = SME_NO_UNIT_BUTTON | SME_SHORT_FORM | SME_FIELD_ONLY;

} // namespace

BEGIN_MESSAGE_MAP(CVideoTitle, CBasePrevNextDialog<CZQPako_BeautyDialog>)
    ON_BN_CLICKED(IDC_TTL_DELETE, OnDeleteTitle)
    ON_CONTROL(EN_CHANGE, IDC_TTL_LENGTH, OnLengthChanged)
    ON_CONTROL(EN_CHANGE, IDC_TTL_TEXT, OnTextChanged)
    ON_NOTIFY(EN_SELCHANGE, IDC_TTL_TEXT, OnSelectionChanged)
    ON_MESSAGE(WM_VSCROLL, OnVerticalScroll)
    ON_MESSAGE(WM_HSCROLL, OnHorizontalFader)
    ON_MESSAGE(WM_TIMER, OnTimer)
    ON_BN_CLICKED(IDC_TTL_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_TTL_APPLY_TO_ALL, OnApplyToAll)
    ON_MESSAGE(CVideoTitle::kTemplateListMessage, OnTemplateListEvent)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_TTL_SAVE_TEMPLATE, OnSaveAsTemplate)
    ON_COMMAND(IDC_TTL_UNDO_SNAPSHOT, OnUndoSnapshot)
    ON_COMMAND(IDC_TTL_EDIT_AUDIO_INFO, OnEditAudioInfo)
    ON_BN_CLICKED(IDC_TTL_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_TTL_FONT, OnFont)
    ON_BN_CLICKED(IDC_TTL_FILE_INFO, OnFileInfo)
    ON_BN_CLICKED(IDC_TTL_COLOR, OnColour)
    ON_BN_CLICKED(IDC_TTL_ALIGN_LEFT, OnAlignLeft)
    ON_BN_CLICKED(IDC_TTL_ALIGN_CENTRE, OnAlignCentre)
    ON_BN_CLICKED(IDC_TTL_ALIGN_RIGHT, OnAlignRight)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TTL_SHADOW, IDC_TTL_3D, OnTextEffect)
    ON_BN_CLICKED(IDC_TTL_CENTRE_POSITION, OnCentrePosition)
    ON_BN_CLICKED(IDC_TTL_MOTION_NONE, OnMotionNone)
    ON_BN_CLICKED(IDC_TTL_MOTION_UP, OnMotionUp)
    ON_BN_CLICKED(IDC_TTL_MOTION_DOWN, OnMotionDown)
    ON_BN_CLICKED(IDC_TTL_MOTION_RIGHT_TO_LEFT, OnMotionRightToLeft)
    ON_BN_CLICKED(IDC_TTL_MOTION_LEFT_TO_RIGHT, OnMotionLeftToRight)
END_MESSAGE_MAP()

CVideoTitle::CVideoTitle(TitleEditSession& session, CWnd* parent)
    : CBasePrevNextDialog<CZQPako_BeautyDialog>(IDD_TITLE_EDITOR, parent), m_session(session)
{
    // The session keeps the undo copy of this edit.
    InitSelection(session.Project(), session.Current(), MF_TITLE, 0, nullptr);
}

CVideoTitle::~CVideoTitle()
{
    for (HFONT font : {m_textFont, m_fontButtonFont, m_templateFont})
        if (font)
            ::DeleteObject(font);
    FreeTemplatePictures();
}

// Runs while the child windows still exist, so the samples and the template list are taken down
// before the base class finishes. OK, delete and cancel have already ended the samples; the second
// call then finds an empty list.
void CVideoTitle::OnDestroy()
{
    EndMotionSamples();
    if (m_templateList) {
        (void)DestroyZQTreeListCtrl(m_templateList);
        m_templateList = nullptr;
    }
    CBasePrevNextDialog<CZQPako_BeautyDialog>::OnDestroy();
}

// Called while the layout is loading, for controls it cannot place itself. Just the rich edit is
// handled: it is subclassed on first sight, stays so on later calls, and gets scroll bars placed
// from the layout's ini file.
void CVideoTitle::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string&, const RECT&, bool,
                                        HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    if (name != "IDC_RICHEDIT" || (!m_text.GetSafeHwnd() && !m_text.SubclassDlgItem(IDC_TTL_TEXT, this)))
        return;
    const std::string layout = (std::filesystem::path(GetLayoutFolder()) / GetLayoutFile()).string();
    (void)AttachTitleTextScrollBars(m_text, this, file,
                                    ReadTitleTextBarPlacements(GetCachedIniFile(layout.c_str(), false), name.c_str()));
}

BOOL CVideoTitle::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    EnablePrevNextButtons(*this, m_prevNext);
    // Holds off the change handlers during setup. RememberCurrentObject clears it once the first
    // title is loaded.
    m_updating = true;
    m_previewCaption = WindowText(Item(IDC_TTL_PREVIEW));
    m_stopCaption = WindowText(Item(IDC_TTL_STOP));
    RegisterControlName("IDC_COLOR", IDC_TTL_COLOR, &m_colourButton, nullptr);
    RegisterControlName("IDC_STATIC_MONITOR_FRAME", IDC_TTL_MONITOR_FRAME, &m_monitorFrame, nullptr);
    RegisterControlName("IDC_LENGTH", IDC_TTL_LENGTH, &m_lengthEdit, nullptr);
    RegisterControlName("IDC_RICHEDIT", IDC_TTL_TEXT, nullptr, nullptr);
    // Event 6: a control the layout does not know.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 1u << 5);
    // The listener above has to be registered before this call, since the layout reports its
    // unknown controls while it loads.
    if (!LoadDialogLayout("CVideoTitle.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true)) {
        // This return skips RememberCurrentObject, so the guard has to be released here.
        m_updating = false;
        return TRUE;
    }
    if (m_monitorFrame.GetSafeHwnd())
        m_monitorFrame.AddClipWindow(GetDlgItem(IDC_TTL_TEXT), nullptr);
    // The font button names the text's font in the dialog's font as Arial.
    LOGFONT dialogFont{};
    if (::GetObject(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), sizeof dialogFont, &dialogFont)) {
        std::snprintf(dialogFont.lfFaceName, sizeof dialogFont.lfFaceName, "Arial");
        m_textFont = ::CreateFontIndirect(&dialogFont);
    }
    ::SendMessage(Item(IDC_TTL_LENGTH_SPIN), UDM_SETRANGE32, 1, INT_MAX);
    // The text breaks where the rendered title does: in the title layout box,
    // which stands in the middle of a wider text control as the frame would.
    RECT box = GetTitleReferenceRect(m_prevNext.project);
    // A 400 wide box in a 600 wide client area moves right by 100; a box wider than the control is
    // not moved. An empty box leaves the control's own text area in force.
    if (box.right > box.left && box.bottom > box.top) {
        RECT client{};
        ::GetClientRect(Item(IDC_TTL_TEXT), &client);
        ::OffsetRect(&box, std::max<LONG>(0, (client.right - (box.right - box.left)) / 2), 0);
        ::SendMessage(Item(IDC_TTL_TEXT), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&box));
    }
    if (!CreateTemplateList())
        return FALSE;
    StartMotionSamples();
    HWND monitor = GetMonitorServices().GetVideoMonitorWindow(m_prevNext.project);
    // Preview needs a visible monitor, and the dialog moves out of its way just in that case.
    if (monitor && ::IsWindowVisible(monitor)) {
        m_monitorAvailable = true;
        ::EnableWindow(Item(IDC_TTL_PREVIEW), TRUE);
        StandBesideMonitor(monitor);
    }
    // Null means that no title is being left, so this call loads the first title and stores
    // nothing.
    RememberCurrentObject(nullptr);
    RefreshPreview(true, false, true);
    if (PlayListEntry* current = m_prevNext.current) {
        // Setting up the field changes its text, which would otherwise reach OnLengthChanged as if
        // it had been typed.
        m_spinGuard = true;
        m_lengthEdit.Init(m_prevNext.project, current->ple_EndZeit - current->ple_StartZeit, kLengthFieldOptions,
                          nullptr);
        m_lengthEdit.SetTimeFormat(kLengthFieldFormat);
        m_spinGuard = false;
    }
    // These restrictions come from the caller that opened the editor, through the shared module
    // state.
    const TitleEditorModule& module = GetTitleEditorModule();
    if (module.noDelete)
        ::EnableWindow(Item(IDC_TTL_DELETE), FALSE);
    if (module.noSnapshot)
        ::EnableWindow(Item(IDC_TTL_UNDO_SNAPSHOT), FALSE);
    ::ShowWindow(Item(IDC_TTL_NO_ACTION), SW_HIDE);
    return TRUE;
}

// On entry m_prevNext.current is already the title to show, while the controls still hold the one
// being left. The old title must therefore be stored and stepped away from before any control is
// filled, or it would receive the next title's text and length.
BOOL CVideoTitle::RememberCurrentObject(PlayListEntry* left)
{
    StopPreviewPlayback();
    if (left) {
        StoreText(left);
        m_session.StepTo(m_prevNext.current, TypedLength(), Item(IDC_TTL_TEXT));
        KeepLastSettings(left);
    }
    PlayListEntry* current = m_prevNext.current;
    // The length remembered before templates stretched a title is that title's.
    m_lengthBeforeTemplates = -1;
    m_lengthStretched = false;
    m_updating = true;
    TitleEditorModule& module = GetTitleEditorModule();
    // A step to another title has cleared the flag in StepTo, so the last settings go to a title
    // inserted just before the editor opened. They are applied before the controls are loaded so
    // that these show the result, and the flag is used up even when no settings were valid.
    if (module.applyLastTitleSettings) {
        if (LastTitleSettingsValid() && current)
            (void)ApplyTitlePreset(current, GetLastTitleSettings(), false);
        module.applyLastTitleSettings = false;
    }
    if (current) {
        ShowLength(current->ple_EndZeit - current->ple_StartZeit);
        LoadControlsFromTitle();
        FillTemplateList();
    }
    ::EnableWindow(Item(IDC_TTL_FILE_INFO), FindObjectForFileInfo(m_prevNext.project, current) != nullptr);
    // Loading is not an edit: StoreText has nothing to write back until the user types.
    m_textChanged = false;
    m_updating = false;
    UpdateFormatControls();
    return TRUE;
}

// Values outside the range are brought to 0 or INT_MAX. A result of 0 matters on OK, where the
// session removes the object for it.
int32_t CVideoTitle::TypedLength()
{
    return static_cast<int32_t>(std::clamp<int64_t>(m_lengthEdit.GetValue(), 0, INT_MAX));
}

// Shows a length without applying it. The guard keeps the field's own change notification from
// coming back as typing.
void CVideoTitle::ShowLength(int32_t length)
{
    m_spinGuard = true;
    m_lengthEdit.SetValue(length);
    m_spinGuard = false;
    ShowSeconds(length);
}

// The spin counts started seconds: 100000 samples at 48000 per second show as 3. Without a project
// the rate is 0 and so is the value.
void CVideoTitle::ShowSeconds(int32_t length)
{
    const int32_t seconds = TitleLengthSeconds(length, m_prevNext.project ? m_prevNext.project->pi_Periods : 0);
    // m_seconds mirrors the spin's position, which lets OnVerticalScroll recognise a message that
    // changes nothing.
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    m_spinGuard = true;
    ::SendMessage(Item(IDC_TTL_LENGTH_SPIN), UDM_SETPOS32, 0, seconds);
    m_spinGuard = false;
}

void CVideoTitle::OnLengthChanged()
{
    StopPreviewPlayback();
    if (m_spinGuard || m_updating)
        return;
    const int32_t length = TypedLength();
    if (length > 0)
        ShowSeconds(length);
    // Each digit typed runs through lengths nobody meant (3 seconds passes
    // 3 frames and 30 on the way), and a series title moves its series with
    // every one: what is typed applies when the field is left, where the
    // field shows its value again and so reports a change once more.
    if (::GetFocus() != m_lengthEdit.GetSafeHwnd())
        ApplyTypedLength();
}

// Applies the field's value if it is above 0. An empty or zero field leaves the title's length
// alone here; what it means is decided on OK.
void CVideoTitle::ApplyTypedLength()
{
    if (m_updating || m_spinGuard)
        return;
    const int32_t length = TypedLength();
    if (length > 0)
        ApplyLength(length);
}

// Two controls send this message, told apart by the window handle in lParam: the fader for the
// text's height and the spin for the length.
LRESULT CVideoTitle::OnVerticalScroll(WPARAM wParam, LPARAM lParam)
{
    HWND fader = Item(IDC_TTL_VERTICAL);
    if (reinterpret_cast<HWND>(lParam) == fader && m_prevNext.current) {
        const int position = FaderPosition(fader, wParam);
        ::SendMessage(fader, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
        MoveText(TextHeightOnFader(position), -1.0);
        return 0;
    }
    if (reinterpret_cast<HWND>(lParam) != Item(IDC_TTL_LENGTH_SPIN) || m_spinGuard || !m_prevNext.project)
        return 0;
    BOOL failed = FALSE;
    const auto seconds = static_cast<int32_t>(
        ::SendMessage(Item(IDC_TTL_LENGTH_SPIN), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    // An unchanged position is ignored, so a title of 100000 samples shown as 3 seconds is not
    // rounded to 144000 by a message without a step.
    if (failed || seconds == m_seconds || seconds <= 0)
        return 0;
    // Multiplied in 64 bits and then capped: 50000 seconds at 48000 per second are 2400000000
    // samples, more than an int32_t holds.
    const auto length = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(seconds) * m_prevNext.project->pi_Periods, INT_MAX));
    // Shown first, so m_seconds already has the new value when the title changes.
    ShowLength(length);
    ApplyLength(length);
    return 0;
}

// Moves the title's end to its start plus the length. With start 1000, end 5000 and length 6000
// the change is 2000.
void CVideoTitle::ApplyLength(int32_t length)
{
    PlayListEntry* current = m_prevNext.current;
    if (!current)
        return;
    // Kept from before any move: the title is itself part of the series, and its end changes while
    // the others are still being compared with it.
    const int32_t oldEnd = current->ple_EndZeit;
    const int32_t change = current->ple_StartZeit + length - oldEnd;
    if (change == 0)
        return;
    const std::vector<PlayListEntry*> series = LinkedTitleSeries(m_prevNext.project, current);
    if (series.empty()) {
        (void)MoveObjectInTime(m_prevNext.project, change, current, kMoveFlags);
        return;
    }
    // The series follows: what runs across the old end grows with the
    // title, what comes after it moves along.
    for (PlayListEntry* o : series) {
        // With an old end of 5000 and a change of 2000, a member at 1000 to 3000 stays, one at
        // 3000 to 6000 grows to 8000, and one at 6000 to 8000 moves to 8000 to 10000. The title
        // ends exactly at the old end and so grows as well.
        if (o->ple_EndZeit < oldEnd)
            continue;
        if (o->ple_StartZeit < oldEnd)
            (void)MoveObjectInTime(m_prevNext.project, change, o, kMoveFlags);
        else
            ShiftObjectInTime(o, change, m_prevNext.project);
    }
}

void CVideoTitle::OnTextChanged()
{
    StopPreviewPlayback();
    if (m_updating)
        return;
    // Records that the control is ahead of the title; StoreText writes the text back later.
    m_textChanged = true;
    if (TitleData* data = m_prevNext.current ? GetTitleData(m_prevNext.current) : nullptr)
        data->td_Flags |= TD_TEXT_FROM_USER;
    // Setting a timer with the same id restarts it, so it fires after a pause in typing and not
    // for each character.
    SetTimer(kChangeTimer, kChangeDelayMs, nullptr);
}

// Writes the text just when it was edited, and drops the mark in either case so that the same text
// is not stored twice.
void CVideoTitle::StoreText(PlayListEntry* object)
{
    if (m_textChanged && object)
        (void)StoreTitleTextFromRichEdit(object, Item(IDC_TTL_TEXT));
    m_textChanged = false;
}

// The order matters: the length is applied and the preview refreshed while the title surely
// exists, because Confirm removes it when the length is 0.
void CVideoTitle::OnOK()
{
    StopPreviewPlayback();
    // A length typed with the focus still in the field has not been applied yet, for example when
    // Enter closes the dialog.
    ApplyTypedLength();
    const int32_t length = TypedLength();
    if (length > 0)
        RefreshPreview(true, false, false);
    m_updating = true;
    m_session.Confirm(length, Item(IDC_TTL_TEXT));
    // Null when Confirm removed the object, so the old pointer must not be used below.
    m_prevNext.current = m_session.Current();
    m_updating = false;
    if (m_prevNext.current)
        KeepLastSettings(m_prevNext.current);
    ApplyToSelection();
    EndMotionSamples();
    EndDialog(IDOK);
}

// A capture that fails also makes the earlier settings invalid, so a later title does not take
// those of an older one.
void CVideoTitle::KeepLastSettings(PlayListEntry* title)
{
    LastTitleSettingsValid() = CaptureTitlePreset(title, &GetLastTitleSettings()) == 1;
}

// Confirms first, then copies from the confirmed title. The comparison after OnOK drops the case
// where a length of 0 removed the title and the saved pointer no longer stands for an object on
// the track.
void CVideoTitle::OnApplyToAll()
{
    PlayListEntry* current = m_prevNext.current;
    ProjektInfo* project = m_prevNext.project;
    OnOK();
    if (current && current == m_prevNext.current && project)
        ApplyTitleToAll(project, current);
}

void CVideoTitle::OnUndoSnapshot()
{
    PlayListEntry* current = m_prevNext.current;
    if (!current || !m_prevNext.project)
        return;
    (void)CreateUndoProjekt(m_prevNext.project);
    SetTextPosition(GetTitlePosY(current), GetTitlePosX(current), true);
}

void CVideoTitle::OnSaveAsTemplate()
{
    StopPreviewPlayback();
    PlayListEntry* current = m_prevNext.current;
    if (!current)
        return;
    // The name below is read from the title's own rich edit, so typed text has to be stored there
    // first.
    StoreText(current);
    // The template is named after the title's words.
    char kept[sizeof current->ple_Name];
    // The title's name is lent to the template while it is saved. The whole array is kept, not
    // just the string, so it comes back byte for byte.
    std::memcpy(kept, current->ple_Name, sizeof kept);
    const std::string words = TextOf(GetTitleRichEdit(current)).substr(0, TITLE_NAME_LENGTH);
    std::snprintf(current->ple_Name, sizeof current->ple_Name, "%s", words.c_str());
    (void)SaveTitleEffectFile(m_prevNext.project, current, nullptr, nullptr);
    FillTemplateList();
    // Restored on the object itself, otherwise the title would keep the template's name in the
    // arrangement.
    std::memcpy(current->ple_Name, kept, sizeof kept);
}

// The title is just marked here and stays valid until the editor's caller finishes the use, so the
// calls after it may still work with the arrangement.
void CVideoTitle::OnDeleteTitle()
{
    StopPreviewPlayback();
    m_session.DeleteTitle();
    ApplyToSelection();
    EndMotionSamples();
    EndDialog(IDOK);
}

// Playback stops before the session touches the arrangement, since reverting can replace the title
// being played.
void CVideoTitle::OnCancel()
{
    m_updating = false;
    StopPreviewPlayback();
    m_session.Cancel();
    // After a revert this is the restored object, possibly at another address, or null when it was
    // not found.
    m_prevNext.current = m_session.Current();
    EndMotionSamples();
    // The session's result is passed on because cancelling a newly inserted title counts as a
    // deletion and gives IDOK.
    EndDialog(m_session.Result());
}

void CVideoTitle::StartMotionSamples()
{
    // Beside each motion choice, at the top-left corner of its hidden place.
    constexpr struct {
        int place;
        int32_t motion;
    } kSamples[] = {{IDC_TTL_SAMPLE_UP, TITLE_MOTION_UP},
                    {IDC_TTL_SAMPLE_DOWN, TITLE_MOTION_DOWN},
                    {IDC_TTL_SAMPLE_RIGHT_TO_LEFT, TITLE_MOTION_RIGHT_TO_LEFT},
                    {IDC_TTL_SAMPLE_LEFT_TO_RIGHT, TITLE_MOTION_LEFT_TO_RIGHT}};
    UINT id = kFirstMotionSampleId;
    for (const auto& [place, motion] : kSamples) {
        HWND placeholder = Item(place);
        // A layout may lack the place for a sample; that motion is then shown without one.
        if (!placeholder)
            continue;
        RECT r{};
        ::GetWindowRect(placeholder, &r);
        ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        // Owned by the list once its window exists. A sample whose window could not be created is
        // freed at the end of this pass.
        auto sample = std::make_unique<CTitleMotionSample>(motion);
        if (sample->Create(this, POINT{r.left, r.top}, id++))
            m_motionSamples.push_back(std::move(sample));
    }
}

// Each sample is stopped before its window goes, and the objects are freed last. Calling it again
// is harmless, as the list is empty by then.
void CVideoTitle::EndMotionSamples()
{
    for (auto& sample : m_motionSamples) {
        sample->Stop();
        sample->DestroyWindow();
    }
    m_motionSamples.clear();
}

// Gathers the rectangles in screen coordinates and moves the dialog without resizing or activating
// it. Without a main window the dialog stays where it is.
void CVideoTitle::StandBesideMonitor(HWND monitor)
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return;
    RECT dialog{}, shown{}, frame{}, work{};
    ::GetWindowRect(GetSafeHwnd(), &dialog);
    ::GetWindowRect(monitor, &shown);
    ::GetWindowRect(main->GetSafeHwnd(), &frame);
    // When the system reports no work area, the whole primary screen is used.
    if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const RECT place = PlaceBesideMonitor(dialog, shown, frame, work, ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                          ::GetSystemMetrics(SM_CXDLGFRAME), ::GetSystemMetrics(SM_CYCAPTION));
    ::SetWindowPos(GetSafeHwnd(), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pure arithmetic on screen coordinates, with the dialog's size kept. The height follows the
// monitor and the side follows the main window, unless that would hide the monitor.
RECT PlaceBesideMonitor(const RECT& dialog, const RECT& monitor, const RECT& mainWindow, const RECT& workArea,
                        int screenWidth, int frame, int caption)
{
    constexpr int kInset = 5;
    const LONG width = dialog.right - dialog.left, height = dialog.bottom - dialog.top;
    // Raised by frame and caption height, so the dialog's content starts level with the monitor. A
    // dialog that would reach below the work area is moved up until it ends at its bottom.
    LONG top = monitor.top - frame - caption;
    if (top + height > workArea.bottom)
        top = workArea.bottom - height;
    // The right edge is worked out first and the left follows from the width: a main window ending
    // at 1900 on a 1920 wide screen with a frame of 3 gives 1898.
    LONG right = mainWindow.right > screenWidth ? screenWidth + frame + kInset : mainWindow.right + frame - kInset;
    // A dialog that would hide the monitor moves sideways beside it, to the
    // left where it fits, else to the right, so the preview stays in view.
    const bool covers = right - width < monitor.right && right > monitor.left && top < monitor.bottom &&
                        top + height > monitor.top;
    // With the monitor at 1200 to 1900 and a dialog 800 wide ending at 1898, the two overlap; 1200
    // - 800 = 400 lies inside the work area, so the dialog takes 400 to 1200. If neither side has
    // room, it stays over the monitor.
    if (covers && monitor.left - width >= workArea.left)
        right = monitor.left;
    else if (covers && monitor.right + width <= workArea.right)
        right = monitor.right + width;
    return RECT{right - width, top, right, top + height};
}

// Has the shape of a TitleEditorWindow. The dialog's return value is dropped because the session
// holds the result.
void RunTitleEditorDialog(TitleEditSession& session)
{
    if (!session.Current())
        return;
    CVideoTitle dialog(session, CWnd::FromHandle(GetTitleEditorModule().parent));
    (void)dialog.DoModal();
}

void CVideoTitle::OnEditAudioInfo()
{
    PlayListEntry* title = m_prevNext.current;
    ProjektInfo* project = m_prevNext.project;
    // The music is looked for on the second track, index 1. The first object that has started by
    // the title's start and has not ended there is taken: one from 0 to 5000 matches a title at
    // 4999 but not at 5000.
    SampleInfo* music = title && project ? GetProjektTrackAt(project, 1) : nullptr;
    PlayListEntry* source = nullptr;
    if (music)
        for (PlayListEntry* o : ObjectsOf(music))
            if (!source && o->ple_StartZeit <= title->ple_StartZeit && title->ple_StartZeit < o->ple_TempEndZeit)
                source = o;
    bool applyToTitle = false;
    if (!EditObjectAudioInfo(source, this, &applyToTitle) || !applyToTitle)
        return;
    // Texts all emptied leave the object without information.
    const ObjectAudioInfo none;
    const ObjectAudioInfo& edited = GetObjectAudioInfo(source) ? *GetObjectAudioInfo(source) : none;
    HWND text = Item(IDC_TTL_TEXT);
    // The range 0 to -1 selects the whole text, so the replacement below takes the place of
    // everything in the control.
    CHARRANGE all{0, -1};
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    char length[64] = {};
    (void)FormatProjektTime(project, source->ple_EndZeit - source->ple_StartZeit, length, kLengthTimeFormat, 0);
    // Read while the old text is still selected, so m_alignmentChoice holds its alignment; Align
    // gives it to the new text after the replacement.
    UpdateFormatControls();
    const int alignment = m_alignmentChoice;
    const std::string replaced = AudioInfoTitleText(edited.ai_Title, edited.ai_Artist, length);
    ::SendMessage(text, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replaced.c_str()));
    Align(alignment);
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}

void CVideoTitle::OnAdvanced()
{
    PlayListEntry* title = m_prevNext.current;
    const TitleData* data = GetTitleData(title);
    if (!data)
        return;
    StopPreviewPlayback();
    // The dialog works directly on the title, so the earlier background flags are kept to see
    // afterwards what was changed.
    const uint32_t before = title->ple_PictureFlags;
    CVideoTitleAdvancedDlg advanced(this);
    advanced.object = title;
    if (advanced.DoModal() != IDOK)
        return;
    // The advanced dialog can switch the same effects, so the three boxes are set from the title's
    // flags again.
    const std::pair<int, uint32_t> boxes[] = {
        {IDC_TTL_SHADOW, TD_SHADOW_ON}, {IDC_TTL_OUTLINE, TD_OUTLINE_ON}, {IDC_TTL_3D, TD_3D_ON}};
    for (const auto& [id, bit] : boxes)
        ::SendMessage(Item(id), BM_SETCHECK, (data->td_Flags & bit) ? BST_CHECKED : BST_UNCHECKED, 0);
    // The argument tells whether the title had the opposite background before: black changed to
    // white passes true, white kept as white passes false. With neither flag set no call is made.
    if (title->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND)
        SetLightBackground((before & PLE_TITLE_BLACK_BACKGROUND) != 0);
    else if (title->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND)
        SetDarkBackground((before & PLE_TITLE_WHITE_BACKGROUND) != 0);
    // Marks the text as edited, so that the next StoreText writes the control's content back to
    // the title.
    m_textChanged = true;
    RefreshPreview(true, false, true);
}

void CVideoTitle::OnFileInfo()
{
    PlayListEntry* title = m_prevNext.current;
    if (!title)
        return;
    StopPreviewPlayback();
    CTtlAddFileInfoDlg information(m_prevNext.project, title, Item(IDC_TTL_TEXT), this);
    if (information.DoModal() != IDOK)
        return;
    // Read from the title again because OK applies whatever the field shows: an outdated value
    // would undo a length changed in the dialog.
    ShowLength(title->ple_EndZeit - title->ple_StartZeit);
    m_textChanged = true;
}
