/*
 * Runs the page for a project's name, folder, video format, sample rate and looping, and a
 * separate dialog for its grid. DoDataExchange moves values between controls and members and
 * writes the sample rate and the loop flag into the project. The sample-rate edit field is the
 * common source for the rate: buttons and slider write into it, and the update handlers read it to
 * set check marks and thumb. WindowProc marks the controls as due for a refresh, which a timer
 * carries out. Templates may hold different controls, so many steps first test whether a control
 * is there.
 */
#include "editing/ArrangementProperties.h"

#include "editing/DialogControls.h"
#include "editing/MovieFormat.h"

#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "audio/TvCaptureServices.h"
#include "core/MainFrameServices.h"
#include "core/TextFormat.h"
#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/ProjectAccessors.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/VideoStandards.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"
#include "platform/user/ComboBox.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Edit.h"
#include "projectfiles/SampleRateAdaptation.h"
#include "video/SettingsDialogServices.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT_PTR kUpdateTimer = 1;
constexpr UINT kUpdateMilliseconds = 100;
// The sample rates of the five buttons 2336..2340.
constexpr int32_t kButtonRates[] = {48000, 44100, 32000, 22050, 11025};
constexpr int32_t kDefaultArrangementRate = 44100;
// The system settings dialog on its video page.
constexpr uint32_t kSystemVideoPage = 0x2000000;
// The playback parameters of the project's frame window.
constexpr UINT kPlayParametersCommand = 33066;
// Format texts and table values count as equal this close.
constexpr double kAspectTolerance = 1e-6;
// Wide enough for a rate that went through "%g", which keeps six significant digits: 30000/1001 is
// shown as 29.97, off by about 0.00003.
constexpr double kRateTolerance = 1e-4;
// The folder requester: "Fissa path per il film..." over the movie filter.
constexpr UINT kFolderTitle = 1541;
constexpr UINT kMovieFilter = 1517;
constexpr const char* kLayoutFile = "CArrangementProperties.ini";
constexpr const char* kResolutionLayoutFile = "SizePosFilmRes.ini";

int32_t ClampSampleRate(int64_t rate)
{
    // Takes 64 bits, so any 32-bit rate plus or minus a step can be passed without overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(rate, kMinimumSampleRate, kMaximumSampleRate));
}

bool HasControl(CWnd* dialog, int id) { return dialog->GetDlgItem(id) != nullptr; }

// The format the texts name; null when any text is no number or no row fits.
const VideoStandardEntry* RowOfTexts(const CString& width, const CString& height, const CString& aspect,
                                     const CString& rate)
{
    // Width and height must match exactly, ratio and frame rate within the tolerances. The first
    // fitting row wins, and rows with text id 0 are passed over.
    const double ratio = ParseAspectRatio(aspect.GetString());
    const int32_t w = std::atoi(width.GetString()), h = std::atoi(height.GetString());
    const double fps = std::atof(rate.GetString());
    for (const VideoStandardEntry& row : VideoStandardTable)
        if (row.TextId != 0 && row.Width == w && row.Height == h &&
            std::fabs(row.AspectRatio - ratio) <= kAspectTolerance && std::fabs(row.FrameRate - fps) <= kRateTolerance)
            return &row;
    return nullptr;
}

// The callback handed to FillVideoStandardList. It stores the row's address with the item, so
// SelectVideoFormat can compare pointers and the table must stay where it is.
void AddFormat(void* list, const char* text, const VideoStandardEntry* row)
{
    auto* combo = static_cast<CZQ_ComboBox*>(list);
    const int index = combo->AddString(text);
    // AddString returns a negative value on failure, and then there is no item to attach the row
    // to.
    if (index >= 0)
        combo->SetItemData(index, reinterpret_cast<DWORD_PTR>(row));
}

} // namespace

// The slider runs backwards in steps of 2 Hz: position 0 is the highest rate, position 100 lies
// 200 Hz below it.
int32_t SampleRateAtSliderPosition(int position) { return kMaximumSampleRate - 2 * position; }

// Counts back from the slider's far end, which stands for the lowest rate. Odd distances are
// rounded down, so 5 Hz above the minimum is two positions from the end.
int SliderPositionOfSampleRate(int32_t rate) { return kSampleRateSliderMaximum - (rate - kMinimumSampleRate) / 2; }

// A standard with no button of its own gives -1, which leaves the whole radio group unchecked.
int GridSmpteChoiceOfStandard(int32_t standard)
{
    switch (standard) {
    case TC_STANDARD_24: return 0;
    case TC_STANDARD_25: return 1;
    case TC_STANDARD_2997: return 2;
    case TC_STANDARD_30: return 4;
    default: return -1;
    }
}

// A choice without a standard, such as 3 or -1, returns the current one, so pressing OK does not
// change a standard that the buttons cannot show.
int32_t StandardOfGridSmpteChoice(int choice, int32_t current)
{
    switch (choice) {
    case 0: return TC_STANDARD_24;
    case 1: return TC_STANDARD_25;
    case 2: return TC_STANDARD_2997;
    case 4: return TC_STANDARD_30;
    default: return current;
    }
}

// The SMPTE units all fall on button 2, and units not listed fall on 4, the one for bars.
int GridUnitChoiceOfTimeUnit(int32_t unit)
{
    switch (unit) {
    case TIMEUNIT_SAMPLES: return 0;
    case TIMEUNIT_MS: return 1;
    case TIMEUNIT_SMPTE:
    case TIMEUNIT_SMPTE24:
    case TIMEUNIT_SMPTE25:
    case TIMEUNIT_SMPTE29D:
    case TIMEUNIT_SMPTE29ND:
    case TIMEUNIT_SMPTE30: return 2;
    case TIMEUNIT_SMPTE_MS: return 3;
    case TIMEUNIT_CD: return 5;
    case TIMEUNIT_FEET16: return 6;
    case TIMEUNIT_FEET35: return 7;
    default: return 4;
    }
}

int32_t TimeUnitOfGridUnitChoice(int choice)
{
    // The order must match the radio buttons and GridUnitChoiceOfTimeUnit. Choice 2 gives the
    // general SMPTE unit, the frame rate being chosen in the other radio group. A choice outside
    // the table gives bars.
    constexpr int32_t kUnits[] = {TIMEUNIT_SAMPLES, TIMEUNIT_MS, TIMEUNIT_SMPTE,  TIMEUNIT_SMPTE_MS,
                                  TIMEUNIT_BARS,    TIMEUNIT_CD, TIMEUNIT_FEET16, TIMEUNIT_FEET35};
    return choice >= 0 && choice < static_cast<int>(std::size(kUnits)) ? kUnits[choice] : TIMEUNIT_BARS;
}

// ---- the properties page ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CArrangementProperties, CZQPako_BeautyDialog)
    ON_COMMAND_RANGE(IDC_ARRPROP_TRACKS_32, IDC_ARRPROP_TRACKS_64, OnManyTracks)
    ON_COMMAND_RANGE(IDC_ARRPROP_TRACKS_96, IDC_ARRPROP_TRACKS_99, OnManyTracks)
    ON_COMMAND_RANGE(IDC_ARRPROP_RATE_48000, IDC_ARRPROP_RATE_11025, OnRateButton)
    ON_UPDATE_COMMAND_UI_RANGE(IDC_ARRPROP_RATE_48000, IDC_ARRPROP_RATE_11025, OnUpdateRateButton)
    ON_UPDATE_COMMAND_UI(IDC_ARRPROP_RATE_SLIDER, OnUpdateSlider)
    ON_CONTROL(EN_KILLFOCUS, IDC_ARRPROP_SAMPLE_RATE, OnSampleRateKillFocus)
    ON_CONTROL(CBN_SELENDOK, IDC_ARRPROP_VIDEO_FORMAT, OnVideoFormatChosen)
    ON_BN_CLICKED(IDC_ARRPROP_CHOOSE_FOLDER, OnChooseFolder)
    ON_BN_CLICKED(IDC_ARRPROP_GRID, OnGridSettings)
    ON_BN_CLICKED(IDC_ARRPROP_SYSTEM, OnSystemSettings)
    ON_BN_CLICKED(IDC_ARRPROP_SYSTEM_VIDEO, OnSystemVideoSettings)
    ON_BN_CLICKED(IDC_ARRPROP_PLAY_PARAMETERS, OnPlayParameters)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CArrangementProperties::CArrangementProperties(const char* name, const char* folder, CWnd* parent, UINT templateId)
    : CZQPako_BeautyDialog(templateId, parent), m_name(name ? name : ""), m_folder(folder ? folder : ""),
      m_project(GetMainFrameServices().GetCurrentProject()), m_templateId(templateId)
{
}

BOOL CArrangementProperties::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // Playback is stopped before the page can change the rate or the looping of a project.
    if (IsPlaying(nullptr, 0))
        StopPlaybackAndLocate(nullptr, true);
    // Registered before the layout is loaded, so the layout can attach these members to its
    // controls. Afterwards a member without a window handle is attached by plain subclassing; one
    // that has a handle must not be attached twice.
    RegisterControlName("IDC_COMBO_ARRANGEMENT_VIDEO_RES", IDC_ARRPROP_VIDEO_FORMAT, &m_videoFormats, nullptr);
    RegisterControlName("IDC_NSD_SAMPLERATE_SLIDER", IDC_ARRPROP_RATE_SLIDER, &m_sampleRateSlider, nullptr);
    if (!LoadDialogLayout(m_templateId == kResolutionTemplate ? kResolutionLayoutFile : kLayoutFile, false))
        return TRUE;
    // Controls the layout left alone work unskinned.
    if (!m_videoFormats.GetSafeHwnd() && HasControl(this, IDC_ARRPROP_VIDEO_FORMAT))
        m_videoFormats.SubclassDlgItem(IDC_ARRPROP_VIDEO_FORMAT, this);
    if (!m_sampleRateSlider.GetSafeHwnd() && HasControl(this, IDC_ARRPROP_RATE_SLIDER))
        m_sampleRateSlider.SubclassDlgItem(IDC_ARRPROP_RATE_SLIDER, this);
    if (m_sampleRateSlider.GetSafeHwnd()) {
        m_sampleRateSlider.SetScrollRange(0, kSampleRateSliderMaximum, FALSE);
        // Only a starting value: the refresh at the end of this method moves the thumb to the rate
        // in the edit field.
        m_sampleRateSlider.SetScrollPos(0, FALSE);
        m_sampleRateSlider.SetThumbSizePercent(20.0f);
    }
    if (CWnd* folder = GetDlgItem(IDC_ARRPROP_CHOOSE_FOLDER))
        folder->SendMessage(BM_SETIMAGE, IMAGE_ICON,
                            reinterpret_cast<LPARAM>(::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_FOLDER))));
    // These buttons are enabled only when there is a current project.
    for (const int id : {IDC_ARRPROP_GRID, IDC_ARRPROP_SYSTEM_VIDEO, IDC_ARRPROP_PLAY_PARAMETERS,
                         IDC_ARRPROP_BUTTON_402, IDC_ARRPROP_BUTTON_405})
        EnableControl(this, id, m_project != nullptr);
    // The list must be filled before a row can be selected in it.
    FillVideoFormats();
    SelectVideoFormat();
    m_timer = SetTimer(kUpdateTimer, kUpdateMilliseconds, nullptr);
    // Set by hand so that the refresh below runs at once and the page does not first appear with
    // stale check marks.
    m_updatePending = true;
    UpdateDialogControls();
    return TRUE;
}

void CArrangementProperties::FillVideoFormats()
{
    if (m_videoFormats.GetSafeHwnd())
        FillVideoStandardList(&AddFormat, &m_videoFormats);
}

// The format of the given texts, or the country's default written into them.
void CArrangementProperties::SelectVideoFormat()
{
    if (!m_videoFormats.GetSafeHwnd())
        return;
    // One filled text is enough to count as given. If the given texts fit no row, the list stays
    // without a selection and the texts are left alone; only four empty texts bring in the
    // default.
    const bool given = !m_width.IsEmpty() || !m_height.IsEmpty() || !m_aspectRatio.IsEmpty() || !m_frameRate.IsEmpty();
    const VideoStandardEntry* row = given ? RowOfTexts(m_width, m_height, m_aspectRatio, m_frameRate)
                                          : GetDefaultVideoStandardRow(GetTvCaptureServices().IsNTSCCountry());
    m_videoFormats.SetCurSel(-1);
    // A null row skips the loop, so the cleared selection remains.
    for (int i = 0; row && i < m_videoFormats.CComboBox::GetCount(); ++i)
        if (reinterpret_cast<const VideoStandardEntry*>(m_videoFormats.GetItemData(i)) == row)
            m_videoFormats.SetCurSel(i);
    if (!given)
        ShowVideoFormat(row);
}

void CArrangementProperties::ShowVideoFormat(const VideoStandardEntry* row)
{
    if (!row)
        return;
    // Members and controls are set together, so no UpdateData call is needed that would also
    // overwrite other fields the user is editing.
    char aspect[32];
    m_width.Format("%d", row->Width);
    m_height.Format("%d", row->Height);
    m_aspectRatio = FormatAspectRatioName(row->AspectRatio, aspect, sizeof aspect);
    m_frameRate.Format("%g", row->FrameRate);
    SetDlgItemText(IDC_ARRPROP_WIDTH, m_width);
    SetDlgItemText(IDC_ARRPROP_HEIGHT, m_height);
    SetDlgItemText(IDC_ARRPROP_ASPECT, m_aspectRatio);
    SetDlgItemText(IDC_ARRPROP_FRAME_RATE, m_frameRate);
}

void CArrangementProperties::OnVideoFormatChosen()
{
    const int index = m_videoFormats.GetCurSel();
    // The index is negative when nothing is selected.
    if (index >= 0)
        ShowVideoFormat(reinterpret_cast<const VideoStandardEntry*>(m_videoFormats.GetItemData(index)));
}

void CArrangementProperties::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    // Each exchange is skipped when the template lacks the control, since the DDX routines need
    // one to work on. The member then keeps its value.
    const auto exchangeText = [&](int id, CString& value) {
        if (HasControl(this, id))
            DDX_Text(dx, id, value);
    };
    const auto exchangeCheck = [&](int id, int& value) {
        if (HasControl(this, id))
            DDX_Check(dx, id, value);
    };
    if (HasControl(this, IDC_ARRPROP_TRACKS_4))
        DDX_Radio(dx, IDC_ARRPROP_TRACKS_4, m_trackCountChoice);
    if (HasControl(this, IDC_ARRPROP_VOLUME_NORMAL))
        DDX_Radio(dx, IDC_ARRPROP_VOLUME_NORMAL, m_volumeChoice);
    exchangeText(IDC_ARRPROP_NAME, m_name);
    exchangeText(IDC_ARRPROP_FOLDER, m_folder);
    exchangeCheck(IDC_ARRPROP_CUSTOM_DEFAULTS, m_useCustomSettings);
    exchangeCheck(IDC_ARRPROP_AUTOSAVE, m_autoSave);
    exchangeText(IDC_ARRPROP_FRAME_RATE, m_frameRate);
    exchangeText(IDC_ARRPROP_HEIGHT, m_height);
    exchangeText(IDC_ARRPROP_WIDTH, m_width);
    exchangeText(IDC_ARRPROP_ASPECT, m_aspectRatio);
    exchangeCheck(IDC_ARRPROP_WIDE_DISC, m_wideDisc);
    if (HasControl(this, IDC_ARRPROP_SAMPLE_RATE)) {
        // When loading, this is the value shown; when saving, DDX_Text replaces it with the typed
        // one. Without a project the default is shown, and a typed rate is checked but not stored.
        int rate = m_project ? m_project->pi_Periods : kDefaultArrangementRate;
        DDX_Text(dx, IDC_ARRPROP_SAMPLE_RATE, rate);
        DDV_MinMaxInt(dx, rate, kMinimumSampleRate, kMaximumSampleRate);
        // A rate that failed its check must not reach the project, and an unchanged one must not
        // mark it as changed.
        if (dx->m_bSaveAndValidate && !dx->m_failed && m_project && rate != m_project->pi_Periods) {
            ChangeProjektSampleRate(m_project, rate);
            MarkProjektChanged(m_project, __FILE__, __LINE__);
        }
    }
    if (HasControl(this, IDC_ARRPROP_LOOP) && m_project) {
        // The flag has the opposite sense of the check box: a set bit means no looping. The other
        // view flags are kept.
        int loops = (m_project->pi_ViewFlags & PI_VIEW_NO_LOOP) ? 0 : 1;
        DDX_Check(dx, IDC_ARRPROP_LOOP, loops);
        const uint32_t flags = loops ? m_project->pi_ViewFlags & ~PI_VIEW_NO_LOOP
                                     : m_project->pi_ViewFlags | PI_VIEW_NO_LOOP;
        if (dx->m_bSaveAndValidate && flags != m_project->pi_ViewFlags) {
            m_project->pi_ViewFlags = flags;
            MarkProjektChanged(m_project, __FILE__, __LINE__);
        }
    }
}

void CArrangementProperties::OnOK()
{
    // As a child page this dialog must not close itself. The command goes to the window two levels
    // up, and it is posted, so this handler has returned before the sheet acts on it.
    if (GetStyle() & WS_CHILD) {
        if (CWnd* sheet = GetParent() ? GetParent()->GetParent() : nullptr)
            sheet->PostMessage(WM_COMMAND, IDOK, 0);
        return;
    }
    CZQPako_BeautyDialog::OnOK();
}

BOOL CArrangementProperties::DestroyWindow()
{
    // The timer is stopped while the window still exists; the zero keeps a second call from
    // stopping it again.
    if (m_timer)
        KillTimer(m_timer);
    m_timer = 0;
    return CZQPako_BeautyDialog::DestroyWindow();
}

void CArrangementProperties::OnTimer(UINT_PTR id)
{
    if (id == kUpdateTimer)
        UpdateDialogControls();
}

void CArrangementProperties::UpdateDialogControls()
{
    if (!m_updatePending)
        return;
    // Sends every direct child that has a usable id through the command-update handlers, as a
    // frame window does for its toolbars. The FALSE keeps controls without a handler from being
    // disabled.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // Ids 0 and -1 belong to labels and the like, which no handler could tell apart.
        if (id == 0 || id == -1)
            continue;
        CCmdUI ui;
        ui.m_nID = static_cast<UINT>(id);
        ui.m_pOther = CWnd::FromHandle(child);
        ui.DoUpdate(this, FALSE);
    }
    // Cleared after the walk, because messages caused by the handlers pass through WindowProc and
    // set it again.
    m_updatePending = false;
}

int32_t CArrangementProperties::TypedSampleRate()
{
    CString text;
    GetDlgItemText(IDC_ARRPROP_SAMPLE_RATE, text);
    // Text that does not start with a number gives 0, and nothing is limited here; callers that
    // need a valid rate clamp it.
    return static_cast<int32_t>(std::strtol(text.GetString(), nullptr, 10));
}

void CArrangementProperties::SetSampleRate(int32_t rate)
{
    // Changes the text only. The project gets the rate when the page is saved through
    // DoDataExchange.
    char text[16];
    std::snprintf(text, sizeof text, "%d", rate);
    SetDlgItemText(IDC_ARRPROP_SAMPLE_RATE, text);
}

void CArrangementProperties::OnManyTracks(UINT)
{
    // Choosing a large track count also selects the lowest volume. CheckDlgButton does not clear
    // the other buttons of a group, so that is done by hand.
    CheckDlgButton(IDC_ARRPROP_VOLUME_NORMAL, BST_UNCHECKED);
    CheckDlgButton(IDC_ARRPROP_VOLUME_LOWER, BST_UNCHECKED);
    CheckDlgButton(IDC_ARRPROP_VOLUME_LOWEST, BST_CHECKED);
}

// The button ids must be consecutive and in the order of kButtonRates; the message map lets only
// that range through.
void CArrangementProperties::OnRateButton(UINT id) { SetSampleRate(kButtonRates[id - IDC_ARRPROP_RATE_48000]); }

void CArrangementProperties::OnUpdateRateButton(CCmdUI* ui)
{
    // Only an exact match checks a button, so 44099 leaves all five unchecked.
    ui->SetCheck(TypedSampleRate() == kButtonRates[ui->m_nID - IDC_ARRPROP_RATE_48000] ? 1 : 0);
}

void CArrangementProperties::OnUpdateSlider(CCmdUI*)
{
    if (!m_sampleRateSlider.GetSafeHwnd())
        return;
    // The limit applies to the thumb alone and the text is left alone: a "4" typed on the way to
    // 44100 must not be replaced.
    const int position = SliderPositionOfSampleRate(ClampSampleRate(TypedSampleRate()));
    // Set only on a difference, which spares a repaint on each refresh.
    if (m_sampleRateSlider.GetScrollPos() != position)
        m_sampleRateSlider.SetScrollPos(position, TRUE);
}

void CArrangementProperties::OnSampleRateKillFocus()
{
    // The typed rate is limited once the user leaves the field, and the text is rewritten only if
    // that changed it.
    const int32_t typed = TypedSampleRate(), rate = ClampSampleRate(typed);
    if (rate != typed)
        SetSampleRate(rate);
}

void CArrangementProperties::OnSliderScroll(UINT code)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    m_sampleRateSlider.GetScrollInfo(&info, SIF_ALL);
    // Steps start from the thumb, not from the text, and up means a higher rate. A page step of
    // 1000 Hz moves the thumb by 500 positions.
    int64_t rate = ClampSampleRate(SampleRateAtSliderPosition(info.nPos));
    switch (code) {
    case SB_LINEUP: rate += 100; break;
    case SB_LINEDOWN: rate -= 100; break;
    case SB_PAGEUP: rate += 1000; break;
    case SB_PAGEDOWN: rate -= 1000; break;
    case SB_THUMBPOSITION:
    // While the thumb is dragged its place is in nTrackPos; nPos still holds the last position
    // set.
    case SB_THUMBTRACK: rate = SampleRateAtSliderPosition(info.nTrackPos); break;
    case SB_TOP: rate = kMaximumSampleRate; break;
    case SB_BOTTOM: rate -= 100; break;
    default: break;
    }
    const int32_t clamped = ClampSampleRate(rate);
    SetSampleRate(clamped);
    // The thumb follows at once instead of waiting for the next refresh.
    m_sampleRateSlider.SetScrollPos(SliderPositionOfSampleRate(clamped), TRUE);
}

void CArrangementProperties::OnChooseFolder()
{
    CString current;
    GetDlgItemText(IDC_ARRPROP_FOLDER, current);
    char folder[MAX_PATH] = {};
    // A cancelled requester leaves the field as it was.
    if (GetRequesterServices().AskDirectory(kFolderTitle, kMovieFilter, current.GetString(), folder,
                                            static_cast<int>(sizeof folder)))
        SetDlgItemText(IDC_ARRPROP_FOLDER, folder);
}

void CArrangementProperties::OnGridSettings()
{
    CGridSettings grid(this);
    (void)grid.DoModal();
}

void CArrangementProperties::OnSystemSettings()
{
    (void)GetSettingsDialogServices().ShowSystemPropertyDialog(nullptr, 0);
}

void CArrangementProperties::OnSystemVideoSettings()
{
    (void)GetSettingsDialogServices().ShowSystemPropertyDialog(nullptr, kSystemVideoPage);
}

void CArrangementProperties::OnPlayParameters()
{
    // Null without a project, and also when its window is no CView; the command is then not sent.
    auto* view = m_project ? dynamic_cast<CView*>(static_cast<CWnd*>(m_project->pi_View)) : nullptr;
    if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr)
        frame->SendMessage(WM_COMMAND, kPlayParametersCommand, 0);
}

LRESULT CArrangementProperties::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message the dialog takes may change what its controls show.
    m_updatePending = true;
    // Scroll messages from other controls arrive here too, so the slider is recognised by the
    // handle in lParam.
    if (message == WM_VSCROLL && m_sampleRateSlider.GetSafeHwnd() &&
        reinterpret_cast<HWND>(lParam) == m_sampleRateSlider.GetSafeHwnd())
        OnSliderScroll(LOWORD(wParam));
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        // A resized page keeps its controls centred.
        const CSize size(LOWORD(lParam), HIWORD(lParam));
        // The first size is only remembered, as there is nothing yet to compare it with. Later
        // each child moves by half the change: growing from 400 to 460 shifts it by 30.
        if (m_lastClientSize.cx != 0 && m_lastClientSize.cy != 0) {
            const int dx = (size.cx - m_lastClientSize.cx) / 2, dy = (size.cy - m_lastClientSize.cy) / 2;
            for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && (dx || dy);
                 child = ::GetWindow(child, GW_HWNDNEXT)) {
                RECT r{};
                ::GetWindowRect(child, &r);
                // GetWindowRect gives screen coordinates, while SetWindowPos places a child
                // relative to its parent's client area.
                POINT corner{r.left, r.top};
                ::ScreenToClient(m_hWnd, &corner);
                ::SetWindowPos(child, nullptr, corner.x + dx, corner.y + dy, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        m_lastClientSize = size;
    }
    return result;
}

// ---- the grid settings -----------------------------------------------------------------

CGridSettings::CGridSettings(CWnd* parent) : CDialog(IDD_GRID_SETTINGS, parent) {}

BOOL CGridSettings::OnInitDialog()
{
    // The members are set before the base method runs, because that one transfers them to the
    // controls. Without a project the grid is on, with 25 frames and bars.
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    m_showGrid = project ? (project->pi_ShowGrid ? 1 : 0) : 1;
    m_smpte = project ? GridSmpteChoiceOfStandard(GetTimeCodeStandard()) : 1;
    m_timeUnit = project ? GridUnitChoiceOfTimeUnit(project->pi_TimeUnit) : 4;
    return CDialog::OnInitDialog();
}

void CGridSettings::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_GRID_SHOW, m_showGrid);
    DDX_Radio(dx, IDC_GRID_SMPTE_24, m_smpte);
    DDX_Radio(dx, IDC_GRID_UNIT_SAMPLES, m_timeUnit);
}

void CGridSettings::OnOK()
{
    // When the transfer fails the dialog stays open and nothing is changed.
    if (!UpdateData(TRUE))
        return;
    if (ProjektInfo* project = GetMainFrameServices().GetCurrentProject()) {
        // The old values are kept because the project is marked as changed only if the grid or the
        // stored unit differs afterwards.
        const int32_t grid = project->pi_ShowGrid, unit = project->pi_TimeUnit;
        project->pi_ShowGrid = m_showGrid ? 1 : 0;
        SetTimeCodeStandard(StandardOfGridSmpteChoice(m_smpte, GetTimeCodeStandard()));
        SetProjektTimeUnitFromMode(project, TimeUnitOfGridUnitChoice(m_timeUnit));
        if (grid != project->pi_ShowGrid || unit != project->pi_TimeUnit)
            MarkProjektChanged(project, __FILE__, __LINE__);
        // Done even without a difference in these fields, as the time code standard may have
        // changed the display.
        GetViewServices().RefreshProjectViews(project, 0);
        GetViewServices().RedrawArrangement(project, 0);
    }
    EndDialog(IDOK);
}

// ---- helpers ---------------------------------------------------------------------------

void MarkPagedAudioObjectsChanged(ProjektInfo* project)
{
    if (!project)
        return;
    // Flags just the objects whose sample is a wave file, then asks for a single redraw instead of
    // one for each object.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_SI && (object->ple_SI->si_MediaFlags & MF_WAVEFILE))
                object->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawDirtyTracks(project);
}

void MarkAllPagedAudioObjectsChanged()
{
    // Walks the list in SampleBase, which must exist by then.
    for (ProjektInfo* project : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
        MarkPagedAudioObjectsChanged(project);
}

bool GetMaxVideoSize(SIZE* size)
{
    // The limit is fixed at 1920 by 1080. A null pointer is allowed and the result is true either
    // way.
    if (size)
        *size = SIZE{1920, 1080};
    return true;
}
