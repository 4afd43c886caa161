#include "tvrecorder/CutCommercialDlg.h"

#include "ResourceIds.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "gui/core/GuiLibrary.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "projectfiles/VideoDescription.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT IDS_NO_BREAKS_FOUND = 3609, IDS_BREAKS_FOUND = 3608, IDS_NO_MARKERS_IN_RANGE = 3574,
               IDS_SAMPLER_HINT = 3980, IDS_SAMPLER_HINT_2 = 3981, IDS_START_DETECTION = 5139, IDS_STOP = 1975,
               IDS_NO_SEARCH_DONE = 9251, IDS_OK_BUTTON = 2719, IDS_CANCEL_BUTTON = 1583, IDS_INTERRUPT = 1631,
               IDS_VIDEO = 1899;
// The start button asks for attention: a blend between its pictures 0 and 5 each second.
constexpr int kStartButtonAnimation = 11, kStartButtonAnimationMs = 1000;
constexpr short kStartButtonPicture = 0, kStartButtonHighlight = 5;
// The video reading while the dialog looks at the recordings' frames.
constexpr int32_t kDetectionPrecision = 2;
constexpr uint32_t kAllReaders = ~0u;
// "Flags2": the dialogs show tool tips.
constexpr int32_t kToolTipsEnabled = 0x8;
constexpr const char* kNoSearchDoneKey = "HintNoCommercialSearchDone";
constexpr int kOkActionRadios[] = {IDC_CC_MARK_ONLY, IDC_CC_CUT_AT_MARKERS, IDC_CC_CUT_AND_DELETE};

// What the sampler round trip keeps while the dialog is closed: the start
// marker's position and the recorded-information choice; -1 when none.
int32_t g_samplerStartMarker = -1;
int g_samplerRecordedInfo = -1;

std::string StringText(UINT id) { return StringTableText(id); }

} // namespace

BEGIN_MESSAGE_MAP(CCutCommercialDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_START_CUT_COMMERCIAL, OnStart)
    ON_BN_CLICKED(IDC_CC_DELETE_MARKERS, OnDeleteMarkers)
    ON_BN_CLICKED(IDC_CC_SAMPLE_BLACK, OnSampleBlackValue)
    ON_BN_CLICKED(IDC_CC_RECORDED_INFO, OnRecordedInfoToggled)
    ON_CONTROL(EN_CHANGE, IDC_CC_BLACK_VALUE, OnBlackValueChanged)
END_MESSAGE_MAP()

CCutCommercialDlg::CCutCommercialDlg(ProjektInfo* arrangement, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_CUT_COMMERCIAL, parent), m_arrangement(arrangement)
{
}

CCutCommercialDlg::~CCutCommercialDlg() = default;

void CCutCommercialDlg::Enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on);
}

BOOL CCutCommercialDlg::PreTranslateMessage(MSG* msg)
{
    // Escape does not close the dialog (during a run it cancels the detection).
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

BOOL CCutCommercialDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_START_CUT_COMMERCIAL", IDC_START_CUT_COMMERCIAL, &m_startButton, nullptr);
    // Event 19: the tool tip texts.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 1u << 18);
    const bool loaded = LoadDialogLayout("CCutCommercial.ini", false);
    if (m_startButton.GetSafeHwnd()) {
        m_startButton.CZQ_UniButtonListenerAccu::AddListener(this);
        m_startButton.SetAnimation(kStartButtonAnimation, kStartButtonAnimationMs, 0, 0, true);
        static_cast<void>(m_startButton.SetAnimationStates(kStartButtonPicture, kStartButtonHighlight));
        static_cast<void>(m_startButton.StartGuiAnimation(true));
    }
    if (!loaded || !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    if (SaveSampleBase.Flags2 & kToolTipsEnabled)
        EnableToolTips(true);
    // The search runs on the track of the arrangement's first object, which
    // in a recording's movie is its video; a sound or title laid before it
    // is passed over for the first video (the command opens only on one).
    PlayListEntry* first = nullptr;
    if (m_arrangement)
        for (SampleInfo* track : TracksOf(m_arrangement)) {
            for (PlayListEntry* o : ObjectsOf(track))
                if (IsRecordingVideoObject(o)) {
                    first = o, m_track = track;
                    break;
                }
            if (first)
                break;
        }
    if (!m_track && m_arrangement)
        m_track = FirstEntry<SampleInfo>(&m_arrangement->pi_SampleInfoList);
    if (!m_track)
        return TRUE;
    blackValue = SaveSampleBase.CommercialThreshold;
    hasBlackBars = SaveSampleBase.CommercialBlackStripes != 0;
    if (first) {
        const CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(first->ple_PI));
        if (info.HasRecordedInfo()) {
            recordedInfoAvailable = useRecordedInfo = true;
            hasBlackBars = info.mostlyLetterboxed;
            blackValue = info.threshold;
        }
    }
    if (!recordedInfoAvailable)
        Enable(IDC_CC_RECORDED_INFO, false);
    if (CWnd* hidden = GetDlgItem(IDC_CC_FRAME_ANALYSIS))
        hidden->ShowWindow(SW_HIDE);
    okAction = std::clamp(SaveSampleBase.CommercialCut, 0, 2);
    searchArea = SaveSampleBase.CommercialSearchRange == 1 ? 1 : 0;
    // Back from the sampler.
    if (g_samplerStartMarker >= 0) {
        if (MarkerListEntry* start = FindStartMarker(m_arrangement))
            MoveCursorEntry(m_arrangement, start, g_samplerStartMarker, 0, MCE_NO_REDRAW, nullptr);
    }
    if (g_samplerRecordedInfo >= 0) {
        useRecordedInfo = g_samplerRecordedInfo != 0 && recordedInfoAvailable;
        if (!useRecordedInfo)
            blackValue = SaveSampleBase.CommercialThreshold;
    }
    g_samplerStartMarker = -1;
    g_samplerRecordedInfo = -1;
    ShowValues();
    OnRecordedInfoToggled();
    BackupCommercialMarkers(1);
    return TRUE;
}

void CCutCommercialDlg::ShowValues()
{
    CheckDlgButton(IDC_CC_WHOLE_MOVIE, searchArea == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CC_BETWEEN_MARKERS, searchArea == 1 ? BST_CHECKED : BST_UNCHECKED);
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(kOkActionRadios[i], i == okAction ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CC_BLACK_BARS, hasBlackBars ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CC_RECORDED_INFO, useRecordedInfo ? BST_CHECKED : BST_UNCHECKED);
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(std::lround(blackValue)));
    m_showingValue = true;
    SetDlgItemText(IDC_CC_BLACK_VALUE, text);
    m_showingValue = false;
}

void CCutCommercialDlg::TakeValues()
{
    searchArea = Checked(IDC_CC_BETWEEN_MARKERS) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (Checked(kOkActionRadios[i]))
            okAction = i;
    hasBlackBars = Checked(IDC_CC_BLACK_BARS);
    useRecordedInfo = recordedInfoAvailable && Checked(IDC_CC_RECORDED_INFO);
    CString text;
    GetDlgItemText(IDC_CC_BLACK_VALUE, text);
    blackValue = float(std::clamp(std::atof(text.GetString()), 0.0, 255.0));
}

void CCutCommercialDlg::OnBlackValueChanged()
{
    if (m_showingValue)
        return;
    CString typedText;
    GetDlgItemText(IDC_CC_BLACK_VALUE, typedText);
    const char* text = typedText.GetString();
    char* end = nullptr;
    const double typed = std::strtod(text, &end);
    const bool number = end != text && *end == '\0';
    const double value = !number || typed < 0 ? 0.0 : std::min(typed, 255.0);
    if (number && value == typed)
        return;
    // An empty text, a value out of range or not a number: the corrected value is shown.
    blackValue = float(value);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%d", int(value));
    m_showingValue = true;
    SetDlgItemText(IDC_CC_BLACK_VALUE, shown);
    m_showingValue = false;
}

void CCutCommercialDlg::OnRecordedInfoToggled()
{
    TakeValues();
    const bool manual = !useRecordedInfo && !m_running;
    for (int id : {IDC_CC_BLACK_BARS, IDC_CC_BLACK_VALUE, IDC_CC_SAMPLE_BLACK, IDC_CC_BLACK_VALUE_LABEL})
        Enable(id, manual);
}

void CCutCommercialDlg::EnableControlsForRun(bool enable)
{
    m_running = !enable;
    Enable(IDC_CC_RECORDED_INFO, enable && recordedInfoAvailable);
    for (int id :
         {int(IDOK), int(IDCANCEL), int(IDC_CC_HELP), int(IDC_CC_DELETE_MARKERS), int(IDC_CC_WHOLE_MOVIE),
          int(IDC_CC_BETWEEN_MARKERS), int(IDC_CC_MARK_ONLY), int(IDC_CC_CUT_AT_MARKERS), int(IDC_CC_CUT_AND_DELETE)})
        Enable(id, enable);
    for (int id : {IDC_CC_BLACK_BARS, IDC_CC_BLACK_VALUE, IDC_CC_SAMPLE_BLACK, IDC_CC_BLACK_VALUE_LABEL})
        Enable(id, enable && !useRecordedInfo);
    SetDlgItemText(IDC_START_CUT_COMMERCIAL, StringText(enable ? IDS_START_DETECTION : IDS_STOP).c_str());
}

bool CCutCommercialDlg::OnToolTipNeedText(CZQ_Sender*, UINT id, void* notification, LRESULT*)
{
    if (!notification ||
        std::find(std::begin(kOkActionRadios), std::end(kOkActionRadios), int(id)) == std::end(kOkActionRadios))
        return false;
    const std::string text = StringText(id);
    auto* info = static_cast<NMTTDISPINFO*>(notification);
    RECT control{};
    if (CWnd* radio = GetDlgItem(int(id)))
        radio->GetWindowRect(&control);
    // The main window's tip shows the text where it can; else this one does.
    if (GetMainFrameServices().ShowFrameToolText(text.c_str(), control))
        info->szText[0] = '\0';
    else
        std::snprintf(info->szText, sizeof info->szText, "%s", text.c_str());
    return true;
}

void CCutCommercialDlg::SwitchVideoReading(bool forDetection)
{
    GetVideoServices().ForEachVIPRefreshVideo(forDetection ? kDetectionPrecision : SaveSampleBase.RealtimePrecision,
                                              kAllReaders, MEDIASUBTYPE_RGB24);
}

void CCutCommercialDlg::RedrawMarkers()
{
    if (m_arrangement && m_arrangement->pi_View)
        GetViewServices().RedrawArrangement(m_arrangement, 0);
}

void CCutCommercialDlg::BackupCommercialMarkers(int mode)
{
    if (!m_track)
        return;
    bool switched = false;
    ProjektInfo* previous = nullptr;
    for (PlayListEntry* o : ObjectsOf(m_track)) {
        if (!IsRecordingVideoObject(o) || o->ple_PI == previous)
            continue;
        ProjektInfo* wave = previous = o->ple_PI;
        // Every arrangement reads the recordings anew, so one switch serves them all.
        if (!switched && (mode == 1 || m_backups.count(wave))) {
            SwitchVideoReading(mode == 1);
            switched = true;
        }
        if (mode == 1) {
            if (m_backups.count(wave))
                continue;
            auto& breaks = m_backups[wave];
            for (auto* m : ListWalk<MarkerListEntry>(&wave->pi_CursorList))
                if (m->mle_Type == MARKER_COMM_START)
                    if (MarkerListEntry* end = GetPairedCommercialMarker(wave, m))
                        breaks.emplace_back(m->mle_StartSample, end->mle_StartSample);
            continue;
        }
        const auto kept = m_backups.find(wave);
        if (kept == m_backups.end())
            continue;
        if (mode == 3) {
            RemoveCommercialMarkers(wave, false);
            for (const auto& [start, end] : kept->second) {
                AddCommercialMarker(wave, start, true, -1);
                AddCommercialMarker(wave, end, false, -1);
            }
        }
        static_cast<void>(WriteVideoDescriptionFile(wave, nullptr, nullptr));
        m_backups.erase(kept);
    }
    if (mode == 3)
        RedrawMarkers();
}

void CCutCommercialDlg::OnStart()
{
    if (m_running)
        return; // the click that cancels reaches the run's own message loop
    TakeValues();
    if (m_startButton.GetSafeHwnd())
        static_cast<void>(m_startButton.StopGuiAnimation());
    searchDone = true;
    EnableControlsForRun(false);
    int found = 0;
    if (m_detector.Init(m_arrangement, m_track, searchArea == 0, useRecordedInfo, hasBlackBars, blackValue)) {
        m_detector.SetDialog(m_hWnd);
        found = m_detector.Run();
    }
    LogPrintfAlways("commercial detection in \"%s\": %d breaks marked", m_arrangement ? m_arrangement->pi_FileName : "",
                    found);
    if (found == 0) {
        ShowFlexMessage(StringText(IDS_NO_BREAKS_FOUND).c_str(), IDS_OK_BUTTON, false, nullptr, this,
                        MB_ICONINFORMATION);
    } else if (found > 0) {
        RedrawMarkers();
        char text[512];
        std::snprintf(text, sizeof text, StringText(IDS_BREAKS_FOUND).c_str(), found);
        ShowFlexMessage(text, IDS_OK_BUTTON, false, nullptr, this, MB_ICONINFORMATION);
    }
    EnableControlsForRun(true);
}

void CCutCommercialDlg::OnDeleteMarkers()
{
    TakeValues();
    CCutCommercial detector;
    if (detector.Init(m_arrangement, m_track, searchArea == 0, false, true, 35.0f) &&
        detector.RemoveCommercialMarkersInRange())
        RedrawMarkers();
    else
        ShowFlexMessage(StringText(IDS_NO_MARKERS_IN_RANGE).c_str(), IDS_OK_BUTTON, false, nullptr, this,
                        MB_ICONINFORMATION);
}

void CCutCommercialDlg::OnSampleBlackValue()
{
    const std::string question = StringText(IDS_SAMPLER_HINT) + "\n" + StringText(IDS_SAMPLER_HINT_2);
    if (AskFlexTwoButtons(question.c_str(), IDS_OK_BUTTON, IDS_CANCEL_BUTTON, nullptr, this, MB_ICONEXCLAMATION) != 1)
        return;
    TakeValues();
    StartBlackValueSampler(m_arrangement);
    SaveSampleBase.CommercialCut = okAction;
    SaveSampleBase.CommercialSearchRange = searchArea;
    SaveSampleBase.CommercialBlackStripes = hasBlackBars ? 1 : 0;
    SaveSampleBase.CommercialThreshold = blackValue;
    g_samplerStartMarker = GetStartMarkerPosition(m_arrangement);
    g_samplerRecordedInfo = useRecordedInfo ? 1 : 0;
    OnCancel();
}

void CCutCommercialDlg::OnOK()
{
    if (!searchDone) {
        char text[1024];
        std::snprintf(text, sizeof text, StringText(IDS_NO_SEARCH_DONE).c_str(),
                      StringText(IDS_START_DETECTION).c_str(), StringText(IDS_INTERRUPT).c_str(),
                      StringText(IDS_CANCEL_BUTTON).c_str());
        if (AskFlexTwoButtonsHide(text, IDS_INTERRUPT, IDS_CANCEL_BUTTON, 1, kNoSearchDoneKey, this,
                                  MB_ICONEXCLAMATION) != 1)
            return;
    }
    TakeValues();
    SaveSampleBase.CommercialCut = okAction;
    SaveSampleBase.CommercialSearchRange = searchArea;
    SaveSampleBase.CommercialThreshold = blackValue;
    SaveSampleBase.CommercialBlackStripes = hasBlackBars ? 1 : 0;
    if (okAction == 1 || okAction == 2) {
        CCutCommercial cutter;
        if (cutter.Init(m_arrangement, m_track, searchArea == 0, false, true, 35.0f) &&
            cutter.CutAllCommercials(okAction == 2)) {
            CreateUndoProjekt(m_arrangement);
            MarkProjektChanged(m_arrangement, __FILE__, __LINE__);
            RedrawMarkers();
            GetMainFrameServices().UpdateDiscFillLevel();
            CCRMSession::CountUse("Cut Commercial", "MODULES", 0, 1, 1);
            int32_t end = 0;
            for (PlayListEntry* o : ObjectsOf(m_track))
                end = std::max(end, o->ple_EndZeit);
            LogPrintfAlways("commercial breaks of \"%s\" %s: %d objects on the track, ending at %d",
                            m_arrangement->pi_FileName, okAction == 2 ? "cut out" : "cut at their markers",
                            int(m_track->si_PlayListEntryCount), int(end));
        }
    }
    BackupCommercialMarkers(2);
    EndDialog(IDOK);
}

void CCutCommercialDlg::OnCancel()
{
    BackupCommercialMarkers(3);
    EndDialog(IDCANCEL);
}

void FindAndCutCommercials(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    if (GetAudioEngineServices().IsPlaying())
        GetAudioEngineServices().StopPlaying();
    if (!CanDetectCommercials(arrangement)) {
        ShowNoObjectSelectedMessage(IDS_VIDEO);
        return;
    }
    CCutCommercialDlg dialog(arrangement, AfxGetMainWnd());
    // No button animates while the dialog shows; the switch is the program's
    // again when it closes.
    const bool animations = EnableGuiAnimations(false);
    dialog.DoModal();
    static_cast<void>(EnableGuiAnimations(animations));
}
