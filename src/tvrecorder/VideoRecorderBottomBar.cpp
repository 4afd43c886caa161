/*
 * Turns clicks, keys, remote control commands and timer ticks on the recorder's bottom bar into
 * calls and messages to the recorder. Button commands meet in OnBarCommand, while
 * PreTranslateMessage, OnKeyMessage and PreRemoteCommand lead the other inputs to the same
 * handlers. The transport handlers work on the project chosen by TransportProject and are driven
 * further by window timers for holding, shuttling, jumping and timeshift catch-up. UpdateControls
 * derives the look of the buttons from the recorder's state, so handlers that change that state
 * call it at their end. The second class reuses all this for the recordings page with its own
 * layout and its own UpdateControls.
 */
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VideoRecorderChannelList.h"
#include "tvrecorder/VideoRecorderRecordArchive.h"
#include "tvrecorder/VideoRecorderSettingsDlg.h"
#include "tvrecorder/VideoRecorderWizard.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "shell/SystemHelpers.h"
#include "shell/RequesterQuestions.h"
#include "gui/core/Timers.h"
#include "transport/ShuttleHandler.h"
#include "views/RangeCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBaseLayout = "vcr/CVCRContainerBottomBar_Base.ini";
constexpr const char* kRecordingsLayout = "vcr/CVCRContainerBottomBar_VCR.ini";
constexpr const char* kBarTemplates = "vcr/VCRBarTemplates.ini";
constexpr int kJumpSeconds = 30;
// A forward jump needs this much more room before the end.
constexpr int kJumpEndReserveSeconds = 10;
// The timeshift playback steps back this far when it comes this near the growing end.
constexpr int kCatchUpBackSeconds = 6, kCatchUpNearEndSeconds = 3;

// The status bar's kind and flags of a tooltip text: the main field, for four seconds.
constexpr int kTooltipStatusKind = 4, kTooltipStatusFlags = 2;

bool IsPlayingState(int32_t state) { return IsProjectPictureState(state); }
bool IsPlayingOrMediaCentre(int32_t state) { return IsPlayingState(state) || state == VRS_MEDIACENTER; }

// Callers multiply seconds by this rate, so a missing project or a rate of 0 falls back to 44100
// instead of making every distance zero.
int32_t ProjectSampleRate(ProjektInfo* project)
{
    return project && project->pi_Periods > 0 ? project->pi_Periods : 44100;
}

} // namespace

// Turns a level into decibels relative to 65535, adds 10 and drops the sign: 655 is about -40 dB
// and gives 30. Zero has no logarithm, so -32768 stands in for it and the result is 32758.
int BarLevelMeterValue(int32_t level)
{
    const double decibels = level > 0 ? 20.0 * std::log10(double(level) / 65535.0) : -32768.0;
    return std::abs(int(decibels + 10.0));
}

// ---- the window ------------------------------------------------------------------------------

CVideoRecorderBottomBar::CVideoRecorderBottomBar(CWnd* parent, UINT templateId)
    : CZQPako_BeautyDialog(templateId, parent)
{
}

CVideoRecorderBottomBar::~CVideoRecorderBottomBar()
{
    // Detaches only if the recorder still points to this bar; another bar attached in the meantime
    // must stay.
    if (m_pRecorder && m_pRecorder->BottomBar() == this)
        m_pRecorder->AttachBottomBar(nullptr);
    // The window is destroyed while the slider, time and level members still exist, since members
    // end only after this body.
    if (m_hWnd)
        DestroyWindow();
}

const char* CVideoRecorderBottomBar::LayoutFile() const { return kBaseLayout; }

// LayoutFile is virtual, so both bars load their own layout through this one method. A layout that
// does not load gives false and leaves the caption font unset; the two OnInitDialog methods go on
// regardless, so later code tests each control for its window or for null.
bool CVideoRecorderBottomBar::LoadSkin()
{
    RegisterControlName("IDC_VCRBAR_SLIDER", IDC_VCRBAR_SLIDER, &m_slider, this);
    RegisterControlName("IDC_VCRBAR_TIME", IDC_VCRBAR_TIME, &m_time, this);
    RegisterControlName("IDC_VCRBAR_LEVEL", IDC_VCRBAR_LEVEL, &m_level, this);
    if (!LoadDialogLayout(LayoutFile(), false))
        return false;
    (void)kBarTemplates;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    return true;
}

BOOL CVideoRecorderBottomBar::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    LoadSkin();
    // This is a starting state; with a recorder, UpdateControls below shows and hides many of
    // these again by the recorder's state.
    for (UINT id : {IDC_VCRBAR_SETUP, IDC_VCRBAR_CHANNEL_LABEL, IDC_VCRBAR_PROGRAMME, IDC_VCRBAR_TIMERS,
                    IDC_VCRBAR_FRAME, IDC_VCRBAR_CHANNEL_UP, IDC_VCRBAR_CHANNEL_DOWN, IDC_VCRBAR_MUTE,
                    IDC_VCRBAR_VOLUME, IDC_VCRBAR_MENU, IDC_VCRBAR_D2D})
        ShowControl(id, true);
    ShowControl(IDC_VCRBAR_PROGRAMME_INFO, false);
    if (m_pRecorder) {
        // A missing channel or an empty name is shown as "...".
        CHANNEL_LIST_ENTRY* channel = m_pRecorder->ChannelStore().GetCurrentChannel();
        SetChannelText(channel && channel->name[0] ? channel->name : "...");
    }
    if (m_slider.GetSafeHwnd())
        m_slider.SetRange(0, 1000, 0);
    if (CWnd* time = Control(IDC_VCRBAR_TIME))
        time->SetWindowText("00:00:00:00");
    if (m_level.GetSafeHwnd())
        m_level.SetRangeSpan(40.0f);
    UpdateControls();
    m_pRemoteOwner = m_pRecorder;
    return TRUE;
}

CWnd* CVideoRecorderBottomBar::Control(UINT id) { return GetControlIfKnown(int(id)); }

// A control that the layout does not have is passed over, here and in EnableControl, so the
// handlers need not know which layout is loaded.
void CVideoRecorderBottomBar::ShowControl(UINT id, bool show)
{
    if (CWnd* control = Control(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CVideoRecorderBottomBar::EnableControl(UINT id, bool enable)
{
    if (CWnd* control = Control(id))
        control->EnableWindow(enable);
}

// Two buttons share one place, one for off and one for on. The recorder may switch them itself;
// when there is none or it declines, they are shown and hidden here. With mute on, IDC_VCRBAR_MUTE
// disappears and IDC_VCRBAR_MUTE_ON appears. Only the twin now in view gets the enabled state.
void CVideoRecorderBottomBar::SetTwinButtons(UINT offId, UINT onId, bool on, bool enabled)
{
    if (!m_pRecorder || !m_pRecorder->SetTwinButtons(this, offId, onId, on ? BST_CHECKED : BST_UNCHECKED)) {
        ShowControl(offId, !on);
        ShowControl(onId, on);
    }
    EnableControl(on ? onId : offId, enabled);
}

void CVideoRecorderBottomBar::SetButtonPressed(UINT id, bool pressed)
{
    // The cast gives null for a missing control as well as for one of another type, so both are
    // left alone.
    if (auto* button = dynamic_cast<CZQ_UniButton*>(Control(id)))
        button->SetCheck(pressed ? 1 : 0, true);
}

// ---- the controls by the recorder's state ----------------------------------------------------

void CVideoRecorderBottomBar::UpdateControls()
{
    // The recorder may hold this bar before its window exists, so the call must be harmless
    // without a window.
    if (!m_pRecorder || !GetSafeHwnd())
        return;
    const int32_t state = RecorderState();
    const bool playing = IsPlayingState(state), live = IsLiveState(state);
    const bool capturing = m_pRecorder->IsRecordingActive() != 0;
    const bool playbackState = state == VRS_PLAYBACK;
    for (UINT id : {IDC_VCRBAR_TV_PAGE, IDC_VCRBAR_TO_START, IDC_VCRBAR_REWIND, IDC_VCRBAR_STOP, IDC_VCRBAR_FORWARD,
                    IDC_VCRBAR_SLIDER, IDC_VCRBAR_TIME})
        ShowControl(id, playing);
    for (UINT id : {IDC_VCRBAR_TIMERS, IDC_VCRBAR_PROGRAMME, IDC_VCRBAR_CHANNEL, IDC_VCRBAR_CHANNEL_LABEL,
                    IDC_VCRBAR_CHANNEL_UP, IDC_VCRBAR_CHANNEL_DOWN})
        ShowControl(id, !playing);
    EnableControl(IDC_VCRBAR_FAST_REC, !playbackState);
    for (UINT id :
         {IDC_VCRBAR_CHANNEL, IDC_VCRBAR_CHANNEL_LABEL, IDC_VCRBAR_CHANNEL_UP, IDC_VCRBAR_CHANNEL_DOWN,
          IDC_VCRBAR_SETUP, IDC_VCRBAR_LOAD_VIDEO, IDC_VCRBAR_ARCHIVE, IDC_VCRBAR_PROGRAMME, IDC_VCRBAR_END_PLAYBACK})
        EnableControl(id, live);
    const bool canMute = m_pRecorder->CanMute();
    for (UINT id : {IDC_VCRBAR_MUTE, IDC_VCRBAR_MUTE_ON, IDC_VCRBAR_VOLUME_UP, IDC_VCRBAR_VOLUME_DOWN})
        EnableControl(id, canMute);
    // Has to come after the enabling by live state above: a running capture takes the archive and
    // the channel controls back even when the state would allow them.
    if (capturing)
        for (UINT id : {IDC_VCRBAR_ARCHIVE, IDC_VCRBAR_BACK, IDC_VCRBAR_TV_PAGE, IDC_VCRBAR_CHANNEL,
                        IDC_VCRBAR_CHANNEL_LABEL, IDC_VCRBAR_CHANNEL_UP, IDC_VCRBAR_CHANNEL_DOWN})
            EnableControl(id, false);
    EnableControl(IDC_VCRBAR_TIMERS, live);
    EnableControl(IDC_VCRBAR_SETUP, live);
    for (UINT id : {IDC_VCRBAR_TO_START, IDC_VCRBAR_REWIND, IDC_VCRBAR_STOP, IDC_VCRBAR_FORWARD})
        EnableControl(id, playing);

    const uint32_t flags = SaveSampleBase.VidRecFlags;
    SetTwinButtons(IDC_VCRBAR_INFO, IDC_VCRBAR_INFO_ON, (flags & VRF_STATUSBAR_VISIBLE) != 0, true);
    SetTwinButtons(IDC_VCRBAR_MUTE, IDC_VCRBAR_MUTE_ON, canMute && m_pRecorder->IsMuted(), canMute);
    ProjektInfo* project = TransportProject();
    // Outside the playing states neither twin may remain visible, so SetTwinButtons, which shows
    // one of them, is not used there.
    if (playing) {
        SetTwinButtons(IDC_VCRBAR_PLAY, IDC_VCRBAR_PLAY_ON, project && IsPlaying(project, 0), true);
    } else {
        ShowControl(IDC_VCRBAR_PLAY, false);
        ShowControl(IDC_VCRBAR_PLAY_ON, false);
    }
    const bool radio = m_pRecorder->IsCurrentChannelRadio();
    SetTwinButtons(IDC_VCRBAR_D2D, IDC_VCRBAR_D2D_ON, m_pRecorder->IsBurnAfterRecord(), !radio && !playbackState);
    const bool normalRecording = state == VRS_RECORD || state == VRS_RECORD_DIGITAL;
    // The button stays usable during a timeshift, so that it can be pressed again, but not during
    // a normal recording: in VRS_RECORD the off twin is shown disabled, in VRS_RECORD_TIMESHIFT
    // the on twin is shown enabled if CanTimeshift agrees.
    SetTwinButtons(IDC_VCRBAR_TIMESHIFT, IDC_VCRBAR_TIMESHIFT_ON, state == VRS_RECORD_TIMESHIFT,
                   m_pRecorder->CanTimeshift() && !playbackState && !normalRecording);
    SetTwinButtons(IDC_VCRBAR_RECORD, IDC_VCRBAR_RECORD_ON, IsRecordingState(state), !playbackState);
    // Last, because the controls the remote navigation can reach have changed with the visibility
    // and enabling above.
    m_pRecorder->InvalidateRemoteNavigation();
}

// ---- texts, slider, level --------------------------------------------------------------------

void CVideoRecorderBottomBar::SetChannelText(const char* text)
{
    if (CWnd* channel = Control(IDC_VCRBAR_CHANNEL))
        channel->SetWindowText(text ? text : "");
    // An open programme guide follows the channel shown.
    if (CEPGDlg* guide = GetProgrammeGuideDialog())
        guide->ShowCurrentChannel();
}

void CVideoRecorderBottomBar::SetSliderPos(int position)
{
    if (m_slider.GetSafeHwnd())
        m_slider.SetPos(std::clamp(position, 0, 1000), FALSE, FALSE);
}

void CVideoRecorderBottomBar::SetTimeText(const char* text)
{
    // In the live states the field is left alone. Otherwise the first eight characters are shown:
    // "01:02:03:04" becomes "01:02:03".
    if (!text || IsLiveState(RecorderState()))
        return;
    if (CWnd* time = Control(IDC_VCRBAR_TIME))
        time->SetWindowText(std::string(text).substr(0, 8).c_str());
}

void CVideoRecorderBottomBar::UpdateLevelMeter()
{
    if (!m_pRecorder)
        return;
    // Both channels are added before the conversion, so the meter shows one value for the pair.
    m_nLevelValue = BarLevelMeterValue(m_pRecorder->LeftLevel() + m_pRecorder->RightLevel());
    if (m_level.GetSafeHwnd())
        m_level.SetLevel(float(m_nLevelValue), FALSE, 0, TRUE);
}

void CVideoRecorderBottomBar::ResetLevelMeter()
{
    m_nLevelValue = 0;
    if (m_level.GetSafeHwnd())
        m_level.SetLevel(0.0f, TRUE, 0, TRUE);
    // The recorder's stored levels are cleared as well; otherwise the next UpdateLevelMeter would
    // bring the old ones back.
    if (m_pRecorder)
        m_pRecorder->SetAudioLevels(0, 0);
}

// Ends the modal dialog that OnSetup is still running. The flag makes OnSetup skip its follow-up
// once DoModal returns, so focus and preview are restored here. The dialog is a local object of
// OnSetup and must not be deleted.
void CVideoRecorderBottomBar::CloseSettingsDialog()
{
    if (!m_pSettingsDlg || !m_pRecorder)
        return;
    m_bSettingsClosedFromOutside = true;
    m_pSettingsDlg->EndDialog(IDCANCEL);
    m_pRecorder->SetFocus();
    m_pRecorder->StartPreview(0);
}

// During a timeshift the project being recorded is also the one being played, so the transport
// buttons act on it; in every other state they act on the playback project. The result can be
// null, which callers have to test.
ProjektInfo* CVideoRecorderBottomBar::TransportProject() const
{
    if (!m_pRecorder)
        return nullptr;
    return RecorderState() == VRS_RECORD_TIMESHIFT ? m_pRecorder->RecordVIP() : m_pRecorder->PlaybackProject();
}

// ---- commands ----------------------------------------------------------------------------------

BOOL CVideoRecorderBottomBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands the bar does not know, or receives without a recorder, go on to the base class.
    if (OnBarCommand(LOWORD(wParam)))
        return TRUE;
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

bool CVideoRecorderBottomBar::OnBarCommand(UINT id)
{
    // Many of the handlers called below use m_pRecorder without testing it and rely on this check.
    if (!m_pRecorder)
        return false;
    switch (id) {
    case IDC_VCRBAR_PLAY:
    case IDC_VCRBAR_PLAY_ON: OnPlayPause(); return true;
    case IDC_VCRBAR_STOP: OnStop(); return true;
    case IDC_VCRBAR_TO_START: OnToStart(); return true;
    // These four act differently on a click and on a long press, which OnHoldCommand tells apart.
    case IDC_VCRBAR_REWIND:
    case IDC_VCRBAR_FORWARD:
    case IDC_VCRBAR_VOLUME_UP:
    case IDC_VCRBAR_VOLUME_DOWN: OnHoldCommand(id); return true;
    case IDC_VCRBAR_JUMP_BACK:
        // The step is counted before JumpStep runs, because JumpStep hands the whole count to the
        // recorder. Steps that arrive while playback is being restarted stay counted for the next
        // jump.
        --m_nJumpSteps;
        JumpStep(ID_BAR_JUMP_BACKWARD_TIMER);
        return true;
    case IDC_VCRBAR_JUMP_FORWARD:
        ++m_nJumpSteps;
        JumpStep(ID_BAR_JUMP_FORWARD_TIMER);
        return true;
    case IDC_VCRBAR_TIMESHIFT:
    case IDC_VCRBAR_TIMESHIFT_ON: OnTimeshift(); return true;
    case IDC_VCRBAR_RECORD:
    case IDC_VCRBAR_RECORD_ON: OnRecord(); return true;
    case IDC_VCRBAR_END_PLAYBACK: OnEndPlayback(); return true;
    case IDC_VCRBAR_D2D:
    case IDC_VCRBAR_D2D_ON: OnBurnAfterRecord(); return true;
    case IDC_VCRBAR_CHANNEL_UP: OnChannelStep(true); return true;
    case IDC_VCRBAR_CHANNEL_DOWN: OnChannelStep(false); return true;
    case IDC_VCRBAR_CHANNEL: OnChannelList(); return true;
    case IDC_VCRBAR_PROGRAMME_INFO: OnProgrammeInfo(); return true;
    case IDC_VCRBAR_SETUP: OnSetup(); return true;
    case IDC_VCRBAR_FAST_REC: OnQuickRecordMenu(); return true;
    case IDC_VCRBAR_MENU: OnBarMenu(); return true;
    case IDC_VCRBAR_VOLUME: OnVolumePopup(); return true;
    case IDC_VCRBAR_MUTE:
    case IDC_VCRBAR_MUTE_ON: OnMute(); return true;
    case IDC_VCRBAR_INFO:
    case IDC_VCRBAR_INFO_ON:
        m_pRecorder->ToggleStatusBar();
        UpdateControls();
        return true;
    case IDC_VCRBAR_FULL_SCREEN: m_pRecorder->SetFullScreen(false); return true;
    case IDC_VCRBAR_BACK: OnBack(); return true;
    case IDC_VCRBAR_TV_PAGE: OnTvPage(); return true;
    case IDC_VCRBAR_RECORDINGS_PAGE:
        // Posted, so this command has returned before the recorder changes the page.
        m_pRecorder->PostMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_RECORDINGS);
        return true;
    case IDC_VCRBAR_LOAD_VIDEO: OnLoadVideo(); return true;
    case IDC_VCRBAR_ARCHIVE: OnArchive(); return true;
    // The programme guide's windows are the recorder's.
    case IDC_VCRBAR_TIMERS: m_pRecorder->PostMessage(WM_COMMAND, ID_RECORDER_TIMER_LIST); return true;
    case IDC_VCRBAR_PROGRAMME: m_pRecorder->PostMessage(WM_COMMAND, ID_RECORDER_PROGRAMME_GRID); return true;
    default: return false;
    }
}

// One button for both directions: a standing project is started, a running one is stopped where it
// is. The timer set on starting leads to OnCatchUpTimer, which repeats itself only in the
// timeshift state and otherwise runs once to bring the controls up to date.
void CVideoRecorderBottomBar::OnPlayPause()
{
    ProjektInfo* project = TransportProject();
    if (!project)
        return;
    const int32_t state = RecorderState();
    if (!IsPlaying(project, 0)) {
        if (!IsLiveOrRecording(state))
            KillTimer(ID_BAR_CATCH_UP_TIMER);
        PlayMarkedRange(project);
        SetTimer(ID_BAR_CATCH_UP_TIMER, kBarCatchUpMs);
    } else if (IsPlayingOrMediaCentre(state)) {
        StopPlaybackAndLocate(project, false);
    }
    UpdateControls();
}

// Works only on a running project, which it stops and sets back to position 0. With playback
// already standing it does nothing, and the cursor keeps its place.
void CVideoRecorderBottomBar::OnStop()
{
    ProjektInfo* project = TransportProject();
    if (!project || !IsPlayingOrMediaCentre(RecorderState()) || !IsPlaying(project, 0))
        return;
    StopPlaybackAndLocate(project, false);
    SetPlayCursorPosition(project, 0, false);
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    shuttle.EndCurrentAction();
    // The slider's action stands still at the start, then gives its speed back.
    if (shuttle.BeginSliderAction()) {
        shuttle.Locate(0);
        shuttle.EndAction(SHUTTLE_ACTION_SLIDER);
    }
    UpdateControls();
}

// For a running playback OnStop leaves the project standing at 0, so OnPlayPause takes its
// starting branch and plays from the beginning.
void CVideoRecorderBottomBar::OnToStart()
{
    const int32_t state = RecorderState();
    if (state != VRS_PLAYBACK && state != VRS_RECORD_TIMESHIFT && state != VRS_MEDIACENTER)
        return;
    OnStop();
    OnPlayPause();
}

// A recording in progress is first marked to have no follow-up. Playback of the project is then
// stopped before the recorder is asked to start, and a pending stop has its timer killed so that
// it cannot fire into the new timeshift. For a radio channel StartRecording is not called at all.
void CVideoRecorderBottomBar::OnTimeshift()
{
    const int32_t state = RecorderState();
    if (IsRecordingState(state))
        m_pRecorder->SetNoFollowUp(true);
    if (m_pRecorder->IsStopPending() || m_pRecorder->IsRecordingActive()) {
        if (ProjektInfo* project = TransportProject())
            StopPlaybackAndLocate(project, true);
        if (m_pRecorder->IsStopPending())
            m_pRecorder->KillTimer(ID_RECORDER_TIMESHIFT_STOP_TIMER);
    }
    if (!m_pRecorder->IsCurrentChannelRadio()) {
        // The state is asked again instead of using the value from the start, since the calls
        // above may have changed it. Playback has to be ended before the timeshift begins.
        if (RecorderState() == VRS_PLAYBACK)
            OnEndPlayback();
        m_pRecorder->StartRecording(true);
    }
    UpdateControls();
}

// Also the way to act on a recording already running: PreRemoteCommand sends the Stop command here
// in VRS_RECORD and VRS_RECORD_DIGITAL. The playback handling at the top applies only to a
// timeshift, the one recording state in which the recorded project is played.
void CVideoRecorderBottomBar::OnRecord()
{
    const int32_t state = RecorderState();
    if (IsRecordingState(state))
        m_pRecorder->SetNoFollowUp(true);
    if (state == VRS_RECORD_TIMESHIFT && (m_pRecorder->IsStopPending() || m_pRecorder->IsRecordingActive())) {
        // Noted before playback is stopped, so the decision about the timer rests on the situation
        // at the time of the press.
        const bool pending = m_pRecorder->IsStopPending();
        if (ProjektInfo* project = TransportProject())
            StopPlaybackAndLocate(project, true);
        if (pending)
            m_pRecorder->KillTimer(ID_RECORDER_TIMESHIFT_STOP_TIMER);
    }
    if (RecorderState() == VRS_PLAYBACK)
        OnEndPlayback();
    m_pRecorder->StartRecording(false);
    UpdateControls();
}

// The play volume is read before the change to VRS_LIVE and set again afterwards, unless it was
// never set.
void CVideoRecorderBottomBar::OnEndPlayback()
{
    const uint8_t volume = m_pRecorder->PlayVolume();
    // Sent, not posted: OnStop must run while the state is still VRS_MEDIACENTER, because it
    // refuses to act once the state is live.
    if (RecorderState() == VRS_MEDIACENTER)
        SendMessage(WM_COMMAND, IDC_VCRBAR_STOP);
    m_pRecorder->SetRecorderState(VRS_LIVE);
    if (volume != ENGINE_PLAY_VOLUME_NOT_SET)
        m_pRecorder->SetPlayVolume(volume, 0);
    UpdateControls();
}

// Switching off takes effect at once; switching on first shows a note, then sets the option and
// has the recorder save its disc project and check the recording gap.
void CVideoRecorderBottomBar::OnBurnAfterRecord()
{
    if (m_pRecorder->IsBurnAfterRecord()) {
        m_pRecorder->SetBurnAfterRecord(false);
        UpdateControls();
        return;
    }
    std::string note;
    if (SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK)) {
        char text[2048];
        // String 7487 serves as a format into which string 101 is put; a longer result is cut to
        // the buffer.
        std::snprintf(text, sizeof text, LoadResString(7487), LoadResString(101));
        note = text;
    } else {
        note = LoadResString(2142);
    }
    ShowFlexMessageKeyed(note.c_str(), 2719, true, "VideoRecorderBottomBar", 2142, this, 0);
    m_pRecorder->SetBurnAfterRecord(true);
    m_pRecorder->SaveCurrentDiscProject();
    m_pRecorder->CheckRecordingGap();
    UpdateControls();
}

void CVideoRecorderBottomBar::OnChannelStep(bool up)
{
    if (!IsLiveState(RecorderState()))
        return;
    // Sent, so the recorder has dealt with the step when the current channel is read for the
    // display below.
    m_pRecorder->SendMessage(WM_COMMAND, up ? ID_RECORDER_CHANNEL_UP : ID_RECORDER_CHANNEL_DOWN);
    CHANNEL_LIST_ENTRY* channel = m_pRecorder->ChannelStore().GetCurrentChannel();
    SetChannelText(channel && channel->name[0] ? channel->name : "...");
}

void CVideoRecorderBottomBar::OnChannelList()
{
    CChannelListStore& store = m_pRecorder->ChannelStore();
    // With no channels to list, the store's own dialog is opened instead of the list at the
    // button.
    if (store.IsChannelListEmpty(true, false)) {
        store.ShowDialog(true);
        return;
    }
    CWnd* button = Control(IDC_VCRBAR_CHANNEL);
    if (!button)
        return;
    RECT rect{};
    button->GetWindowRect(&rect);
    ShowRecorderChannelList(m_pRecorder, rect);
    UpdateControls();
}

void CVideoRecorderBottomBar::OnProgrammeInfo()
{
    if (m_pRecorder->IsDVBDevice())
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, 34516);
}

// The dialog lives on the stack, so m_pSettingsDlg is valid only while DoModal runs and is cleared
// straight afterwards. The closing flag is reset before that, or an earlier CloseSettingsDialog
// would suppress the follow-up of this run. Cancel and closing from outside both end here without
// focus change, control update or wizard.
void CVideoRecorderBottomBar::OnSetup()
{
    m_pRecorder->KillTimer(ID_RECORDER_PROGRAM_INFO_TIMER);
    m_pRecorder->SendMessage(WM_RECORDER_CHANNEL_LIST, 0, 1);
    CVideoRecorderSettingsDlg dialog(m_pRecorder);
    dialog.m_pRecorder = m_pRecorder;
    m_pSettingsDlg = &dialog;
    m_bSettingsClosedFromOutside = false;
    const INT_PTR result = dialog.DoModal();
    m_pSettingsDlg = nullptr;
    if (result != IDOK || m_bSettingsClosedFromOutside)
        return;
    m_pRecorder->SetFocus();
    const bool digital = m_pRecorder->IsDVBDevice();
    if (digital)
        m_pRecorder->ArmTuningGuard(true, kTuningGuardMs, kTuningGuardPollMs);
    UpdateControls();
    if (digital)
        m_pRecorder->ArmTuningGuard(false, kTuningGuardMs, kTuningGuardPollMs);
    RunRecorderWizardIfNeeded(m_pRecorder);
}

// The popup is the first submenu of the loaded menu. Without a DVB device the entry for the
// current programme is removed; with one it is greyed while there is no programme text. The
// running one-touch choice gets a check mark.
void CVideoRecorderBottomBar::OnQuickRecordMenu()
{
    HMENU bar = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_VIDREC_FAST_REC_TIME));
    HMENU menu = bar ? ::GetSubMenu(bar, 0) : nullptr;
    CWnd* button = Control(IDC_VCRBAR_FAST_REC);
    if (menu && button) {
        if (!m_pRecorder->IsDVBDevice())
            ::DeleteMenu(menu, ID_FAST_REC_PROGRAMME, MF_BYCOMMAND);
        else
            ::EnableMenuItem(menu, ID_FAST_REC_PROGRAMME,
                             MF_BYCOMMAND | (m_pRecorder->ProgramText().empty() ? MF_GRAYED : MF_ENABLED));
        // Relies on the one-touch ids being consecutive from ID_FAST_REC_30 to
        // ID_FAST_REC_PROGRAMME.
        for (UINT id = ID_FAST_REC_30; id <= ID_FAST_REC_PROGRAMME; ++id)
            if (m_pRecorder->IsOneTouchRecord(id))
                ::CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
        RECT rect{};
        button->GetWindowRect(&rect);
        // The recorder carries out the one-touch choices.
        ::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, rect.right, rect.bottom, 0, m_pRecorder->GetSafeHwnd(),
                         nullptr);
    }
    // Destroying the loaded menu also frees its submenu. This is reached without the button too,
    // so nothing leaks on that path.
    if (bar)
        ::DestroyMenu(bar);
}

// The menu entries carry the same ids as the bar's buttons, so each copies the enabled state of
// its button and is greyed if the button is missing. The bar owns the popup, which brings a choice
// back through OnCommand to the same handler as a click.
void CVideoRecorderBottomBar::OnBarMenu()
{
    HMENU bar = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_VIDREC_BAR));
    HMENU menu = bar ? ::GetSubMenu(bar, 0) : nullptr;
    CWnd* button = Control(IDC_VCRBAR_MENU);
    if (menu && button) {
        for (UINT id : {IDC_VCRBAR_SETUP, IDC_VCRBAR_CHANNEL, IDC_VCRBAR_PROGRAMME, IDC_VCRBAR_TIMERS,
                        IDC_VCRBAR_LOAD_VIDEO, IDC_VCRBAR_D2D}) {
            CWnd* control = Control(id);
            const bool enabled = control && control->IsWindowEnabled();
            ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        }
        if (m_pRecorder->IsBurnAfterRecord())
            ::CheckMenuItem(menu, IDC_VCRBAR_D2D, MF_BYCOMMAND | MF_CHECKED);
        RECT rect{};
        button->GetWindowRect(&rect);
        ::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, rect.right, rect.bottom, 0, m_hWnd, nullptr);
    }
    if (bar)
        ::DestroyMenu(bar);
}

void CVideoRecorderBottomBar::OnVolumePopup()
{
    CWnd* button = Control(IDC_VCRBAR_VOLUME);
    if (!button)
        return;
    RECT rect{};
    button->GetWindowRect(&rect);
    // The button's lower left corner, converted from screen coordinates to the recorder's client
    // area, where the popup is placed.
    POINT corner{rect.left, rect.bottom};
    m_pRecorder->ScreenToClient(&corner);
    m_pRecorder->ShowVolumePopup(corner);
}

void CVideoRecorderBottomBar::OnMute()
{
    if (!m_pRecorder->CanMute())
        return;
    m_pRecorder->SetMute(!m_pRecorder->IsMuted());
    UpdateControls();
}

// Refused while a recording runs or the recorder is busy. Playback is stopped first and all timers
// of the bar are killed, so no shuttle, jump or catch-up tick touches the project while the
// recorder is closing.
void CVideoRecorderBottomBar::OnBack()
{
    if (m_pRecorder->IsRecordingActive() || m_pRecorder->IsBusy())
        return;
    OnStop();
    for (UINT timer : {ID_BAR_SHUTTLE_FORWARD_TIMER, ID_BAR_SHUTTLE_BACKWARD_TIMER, ID_BAR_JUMP_FORWARD_TIMER,
                       ID_BAR_JUMP_BACKWARD_TIMER, ID_BAR_JUMP_RESTART_TIMER, ID_BAR_CATCH_UP_TIMER, ID_BAR_HOLD_TIMER})
        KillTimer(timer);
    m_pRecorder->SendMessage(WM_RECORDER_CHANNEL_LIST, 0, 1);
    // The recorder closes and the program stays open for editing.
    m_pRecorder->PostMessage(WM_COMMAND, ID_RECORDER_EDIT);
}

void CVideoRecorderBottomBar::OnTvPage()
{
    if (m_pRecorder->IsRecordingActive())
        return;
    // Only a file playback has to be wound up before the page changes: first the running project,
    // then the state, which OnEndPlayback returns to live.
    if (RecorderState() == VRS_PLAYBACK) {
        if (ProjektInfo* project = TransportProject(); project && IsPlaying(project, 0))
            StopPlaybackAndLocate(project, false);
        OnEndPlayback();
    }
    m_pRecorder->PostMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_TV);
}

// The recorder asks for the video file and plays it.
void CVideoRecorderBottomBar::OnLoadVideo()
{
    // Posted messages for one window arrive in order, so the recordings page is selected before
    // the recorder is asked to open a file. On the recordings page itself the first step is left
    // out.
    if (!IsRecordingsBar())
        m_pRecorder->PostMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_RECORDINGS);
    m_pRecorder->PostMessage(WM_COMMAND, ID_RECORDER_OPEN_RECORDING);
}

// The recorder opens its archive of the recordings in the record folder.
void CVideoRecorderBottomBar::OnArchive() { m_pRecorder->PostMessage(WM_COMMAND, ID_RECORDER_ARCHIVE); }

// ---- press, hold and shuttle ---------------------------------------------------------------

bool CVideoRecorderBottomBar::IsHoldButton(UINT id) const
{
    return id == IDC_VCRBAR_FORWARD || id == IDC_VCRBAR_REWIND || IsBarVolumeButton(id);
}

void CVideoRecorderBottomBar::PressButton(UINT id)
{
    // Auto-repeat of a held key calls this again and again; ignoring the button already pressed
    // keeps the time of the first press, from which a long press is measured.
    if (!IsHoldButton(id) || m_hold.PressedId() == id)
        return;
    // Changing the volume while muted would not be heard, so the press lifts the mute first.
    if (IsBarVolumeButton(id) && m_pRecorder && m_pRecorder->IsMuted())
        m_pRecorder->SetMute(false);
    m_hold.Press(id);
}

void CVideoRecorderBottomBar::ReleaseButton(UINT id) { m_hold.Release(id); }

// Decides what the end of a press means. A short press of this button, or a command with no press
// behind it, is a click: one volume step or one jump. After a long press the work was already done
// by OnHoldTimer, so volume needs nothing more and winding is stopped.
void CVideoRecorderBottomBar::OnHoldCommand(UINT id)
{
    const BarPress press = m_hold.End();
    // The times are unsigned, so the difference holds even when the clock wraps: pressed at
    // 0xFFFFFFF0 and released at 0x10 gives 32 ms.
    const DWORD now = timeGetTime();
    // A command from a menu, a key or the remote control presses now.
    const DWORD pressTime = press.time ? press.time : now;
    // A press of another button does not make this command a click.
    const bool shortPress = (press.id == id && now - pressTime < kBarHoldMs) || press.id == 0;
    switch (id) {
    case IDC_VCRBAR_VOLUME_UP:
    case IDC_VCRBAR_VOLUME_DOWN:
        if (shortPress)
            StepBarVolume(*m_pRecorder, id);
        break;
    case IDC_VCRBAR_REWIND:
    case IDC_VCRBAR_FORWARD:
        if (!IsPlayingOrMediaCentre(RecorderState()))
            break;
        if (shortPress) {
            const bool forward = id == IDC_VCRBAR_FORWARD;
            m_nJumpSteps += forward ? 1 : -1;
            JumpStep(forward ? ID_BAR_JUMP_FORWARD_TIMER : ID_BAR_JUMP_BACKWARD_TIMER);
        } else {
            StopShuttle();
        }
        break;
    default: break;
    }
}

// Runs while a button stays down. Rewind and forward start a shuttle that then has its own timer,
// whereas volume is stepped here and asks for the next tick through Repeat.
void CVideoRecorderBottomBar::OnHoldTimer()
{
    switch (const UINT held = m_hold.HoldTick()) {
    case IDC_VCRBAR_REWIND: StartShuttle(-1); break;
    case IDC_VCRBAR_FORWARD: StartShuttle(1); break;
    case IDC_VCRBAR_VOLUME_UP:
    case IDC_VCRBAR_VOLUME_DOWN:
        StepBarVolume(*m_pRecorder, held);
        m_hold.Repeat();
        break;
    default: break;
    }
}

void CVideoRecorderBottomBar::StartShuttle(int direction)
{
    // The second test lets repeated hold ticks pass without starting a shuttle on top of the
    // running one.
    if (IsLiveOrRecording(RecorderState()) || m_bShuttling)
        return;
    m_bShuttling = true;
    ProjektInfo* project = TransportProject();
    m_bShuttleWasPlaying = project && IsPlaying(project, 0);
    StartBarShuttle(*this, m_pRecorder, direction, m_shuttleClock);
    // A release left over from an earlier key or mouse button would otherwise end the shuttle at
    // its first tick.
    m_hold.ClearReleased();
}

// The timer is killed on entry and set again only at the end, so a slow tick is not overtaken by
// the next one. The shuttle ends when a release has been marked or the project has gone.
void CVideoRecorderBottomBar::OnShuttleTick(UINT timer)
{
    KillTimer(timer);
    ProjektInfo* project = TransportProject();
    if (m_hold.Released() || !project) {
        m_hold.ClearReleased();
        StopShuttle();
        return;
    }
    const BarShuttleTick tick = TickBarShuttle(m_pRecorder, project, m_shuttleClock, true);
    if (CWnd* time = Control(IDC_VCRBAR_TIME))
        time->SetWindowText(tick.time.c_str());
    // A negative slider value means there is no position to show, so the slider stays where it is.
    if (tick.slider >= 0)
        SetSliderPos(tick.slider);
    SetTimer(timer, kBarShuttleTickMs);
}

// Also reached after a long press that never started a shuttle; only the live states are turned
// away.
void CVideoRecorderBottomBar::StopShuttle()
{
    if (IsLiveState(RecorderState()))
        return;
    m_bShuttling = false;
    StopBarShuttle(*this, m_pRecorder, TransportProject(), m_shuttleClock);
}

// ---- jumps and the timeshift catch-up --------------------------------------------------------

void CVideoRecorderBottomBar::JumpStep(UINT timer)
{
    // m_nJumpState runs as follows: 0 no jump, 1 jumping from standstill, 2 jumping with playback
    // interrupted, 3 playback being restarted. Further steps in 1 or 2 continue from m_nJumpPos
    // and put off the settling timer; in 3 no jump is made.
    if (!m_pRecorder || IsLiveOrRecording(RecorderState()))
        return;
    KillTimer(timer);
    ProjektInfo* project = TransportProject();
    if (m_nJumpState > 2)
        return;
    if (timer == ID_BAR_JUMP_FORWARD_TIMER) {
        if (!project)
            return;
        // A forward jump needs 30 + 10 seconds before the end. At 44100 samples per second that is
        // 1764000 samples: in a project of 10:00 a jump from 9:15 is allowed, one from 9:20
        // reaches exactly 10:00 and is refused. The sum is 64 bits wide because it may exceed an
        // int32_t.
        const int32_t at = IsPlaying(project, 0) ? GetPlayPosition(project) : GetPlayCursorPos(project);
        const int64_t needed = int64_t(at) +
                               int64_t(kJumpSeconds + kJumpEndReserveSeconds) * ProjectSampleRate(project);
        if (needed >= project->pi_Size)
            return;
    }
    if (!project)
        return;
    if (m_nJumpState == 0) {
        // Only the first step of a series looks at the project. It remembers whether playback has
        // to be restarted and takes the starting position; a play position of -1 is not written to
        // the cursor.
        const bool playing = IsPlaying(project, 0);
        m_nJumpState = playing ? 2 : 1;
        if (playing) {
            m_nJumpPrevPos = m_nJumpPos;
            m_nJumpPos = GetPlayPosition(project);
            if (m_nJumpPos != -1)
                SetPlayCursorPosition(project, m_nJumpPos, false);
            StopPlaybackAndLocate(project, true);
        } else {
            m_nJumpPos = GetPlayCursorPos(project);
        }
    }
    // The recorder returns the position it reached, from which the next step goes on. The count is
    // used up here, and the timer then waits for the series of steps to settle.
    m_nJumpPos = m_pRecorder->JumpPlayback(m_nJumpSteps, m_nJumpPos);
    m_nJumpSteps = 0;
    SetTimer(timer, kBarJumpSettleMs);
}

// Once the steps have settled, an interrupted playback is started again and state 3 blocks new
// jumps until the restart timer returns the state to 0. A jump from standstill goes back to 0 at
// once and stays stopped.
void CVideoRecorderBottomBar::OnJumpTimer(UINT timer)
{
    KillTimer(timer);
    if (timer == ID_BAR_JUMP_RESTART_TIMER) {
        m_nJumpState = 0;
        return;
    }
    if (m_nJumpState == 2) {
        m_nJumpState = 3;
        if (ProjektInfo* project = TransportProject())
            TogglePlayback(project, 0);
        SetTimer(ID_BAR_JUMP_RESTART_TIMER, kBarJumpRestartMs);
    } else {
        m_nJumpState = 0;
    }
}

// Keeps a timeshift playback from running into the end that is still being written. With 100
// seconds recorded, a position of 98 is too near (98 + 3 > 100) and playback resumes at 92; at 97
// it simply goes on.
void CVideoRecorderBottomBar::OnCatchUpTimer()
{
    KillTimer(ID_BAR_CATCH_UP_TIMER);
    ProjektInfo* project = TransportProject();
    if (project && m_pRecorder && !m_pRecorder->IsStopPending() && IsPlaying(project, 0)) {
        const int32_t rate = ProjectSampleRate(project);
        const int32_t position = GetPlayPosition(project);
        const int64_t length = m_pRecorder->GrowingLength(project);
        // The second condition keeps the target from becoming negative: at least six seconds must
        // lie behind the position.
        if (position + int64_t(kCatchUpNearEndSeconds) * rate > length &&
            position >= int64_t(kCatchUpBackSeconds) * rate) {
            TracePrintf("WM_DVB_PLAYPOS - StepBack\n");
            SetPlayCursorPosition(project, position, false);
            StopPlaybackAndLocate(project, true);
            SleepOnUserClock(50);
            SetPlayCursorPosition(project, position - kCatchUpBackSeconds * rate, false);
            // Plays again only in a timeshift on a DVB device; otherwise the project stays stopped
            // at the new position.
            ResumeTimeshift();
        }
    }
    // Each tick also refreshes the buttons. The timer is set anew only during a timeshift, so in
    // other states the ticking ends by itself.
    UpdateControls();
    if (RecorderState() == VRS_RECORD_TIMESHIFT)
        SetTimer(ID_BAR_CATCH_UP_TIMER, kBarCatchUpMs);
}

// Returns 0 when the timeshift was the case to handle, even if there was no project to play, and 1
// otherwise. WindowProc passes this on as the answer to WM_BAR_RESUME_TIMESHIFT.
int CVideoRecorderBottomBar::ResumeTimeshift()
{
    if (m_pRecorder && m_pRecorder->IsDVBDevice() && RecorderState() == VRS_RECORD_TIMESHIFT) {
        if (ProjektInfo* project = TransportProject())
            PlayMarkedRange(project);
        return 0;
    }
    return 1;
}

// ---- keys, remote control, messages ----------------------------------------------------------

UINT CVideoRecorderBottomBar::FocusedHoldButton() const
{
    const UINT id = m_hold.FocusedControl();
    return IsHoldButton(id) ? id : 0;
}

// Numbers count from 1 and only channel entries count: in a list of channel, group, channel the
// number 2 selects the last one. A number beyond the end changes nothing, and a running recording
// blocks the choice.
void CVideoRecorderBottomBar::SelectChannelNumber(int number)
{
    if (!m_pRecorder || m_pRecorder->IsRecordingActive())
        return;
    CChannelListStore& store = m_pRecorder->ChannelStore();
    CHANNEL_LIST_ENTRY* root = store.GetCurrentDevice();
    if (!root || !root->firstChild)
        return;
    const bool digital = m_pRecorder->IsDVBDevice();
    CHANNEL_LIST_ENTRY* list = nullptr;
    // Where the device begins with groups, the first one flagged as favourite is the list. An
    // analog device without groups uses its own children. If neither applies, the list stays null
    // and the scan of the whole store below takes over.
    if (root->firstChild->type == CHANNEL_ENTRY_FAVOURITES || root->firstChild->type == CHANNEL_ENTRY_BOUQUET) {
        for (CHANNEL_LIST_ENTRY* group = root->firstChild; group && !list; group = group->next)
            if (group->flags & CHANNEL_FLAG_FAVOURITE)
                list = group;
    } else if (!digital) {
        list = root;
    }
    int counted = 0;
    if (list) {
        for (CHANNEL_LIST_ENTRY* channel = list->firstChild; channel; channel = channel->next)
            if (channel->type == CHANNEL_ENTRY_CHANNEL && ++counted == number) {
                store.SelectChannel(channel, false);
                SetChannelText(channel->name);
                return;
            }
        return;
    }
    // Without such a list: the device's channels marked as favourites (any for analog), in store order.
    const uint32_t mask = digital ? CHANNEL_FLAG_FAVOURITE : 0;
    for (int i = 0; i < store.EntryCount(); ++i) {
        // The store holds entries of all devices, so those of other devices are left out before
        // counting.
        CHANNEL_LIST_ENTRY* channel = store.EntryAt(i);
        if (channel->type != CHANNEL_ENTRY_CHANNEL || store.GetDeviceOf(channel) != root ||
            (mask && !(channel->flags & mask)))
            continue;
        if (++counted == number) {
            store.SelectChannel(channel, false);
            SetChannelText(channel->name);
            return;
        }
    }
}

// True means the command is used up; false leaves it to the remote navigation. A keyState of -1 is
// a release, which matters only to the hold buttons; all other commands act on the press. With the
// guide open, the bar takes volume and mute alone.
bool CVideoRecorderBottomBar::PreRemoteCommand(int command, int keyState)
{
    if (!m_pRecorder)
        return false;
    if (m_pRecorder->IsGuideOpen() && command != BAR_REMOTE_VOLUME_UP && command != BAR_REMOTE_VOLUME_DOWN &&
        command != BAR_REMOTE_MUTE)
        return false;
    const int32_t state = RecorderState();
    const bool live = IsLiveState(state), playing = IsPlayingState(state);
    // Enter presses the focused hold button; on any other control the
    // navigation clicks it.
    if (const UINT button = command == BAR_REMOTE_ENTER ? FocusedHoldButton() : BarRemoteHoldButton(command)) {
        keyState == -1 ? ReleaseButton(button) : PressButton(button);
        return true;
    }
    if (keyState == -1)
        return false;
    switch (command) {
    case BAR_REMOTE_NEXT:
    case BAR_REMOTE_PREVIOUS: {
        const bool next = command == BAR_REMOTE_NEXT;
        // The same keys change the channel in the live states and jump in the playing states. In
        // any other state they are used up without effect.
        if (live) {
            OnChannelStep(next);
        } else if (playing) {
            m_nJumpSteps += next ? 1 : -1;
            JumpStep(next ? ID_BAR_JUMP_FORWARD_TIMER : ID_BAR_JUMP_BACKWARD_TIMER);
        }
        return true;
    }
    case BAR_REMOTE_MUTE: OnMute(); return true;
    case BAR_REMOTE_BACK:
        // Noted before OnBack, which starts the closing of the recorder window.
        m_nLastRemoteFocusId = UINT(::GetDlgCtrlID(::GetFocus()));
        OnBack();
        return true;
    case BAR_REMOTE_PLAY_PAUSE:
        if (state == VRS_PLAYBACK || state == VRS_RECORD_TIMESHIFT)
            OnPlayPause();
        return true;
    case BAR_REMOTE_PLAY:
        // With a live picture there is nothing to play yet, so Play starts a timeshift.
        if (live)
            OnTimeshift();
        else if (playing)
            OnPlayPause();
        return true;
    case BAR_REMOTE_STOP:
        if (playing)
            OnStop();
        else if (state == VRS_RECORD || state == VRS_RECORD_DIGITAL)
            OnRecord();
        return true;
    case BAR_REMOTE_RECORD: OnRecord(); return true;
    case BAR_REMOTE_TO_START: OnToStart(); return true;
    default:
        if (command >= BAR_REMOTE_DIGIT_1 && command <= BAR_REMOTE_DIGIT_9) {
            // The digit commands are consecutive: the one two places after BAR_REMOTE_DIGIT_1
            // selects channel 3.
            SelectChannelNumber(command - BAR_REMOTE_DIGIT_1 + 1);
            return true;
        }
        return false;
    }
}

// True swallows the key. Apart from Enter and the Ctrl+Shift+Alt combinations listed below, every
// WM_KEYDOWN ends here, with or without an action, so keys do not reach the controls of the bar.
bool CVideoRecorderBottomBar::OnKeyMessage(UINT message, WPARAM key)
{
    if (!m_pRecorder)
        return false;
    // Alt+F4 from a control of the bar closes the recorder window as its close box does.
    if (message == WM_SYSKEYDOWN && key == VK_F4) {
        m_pRecorder->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
        return true;
    }
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
        return true;
    if (message != WM_KEYDOWN)
        return false;
    const bool control = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
               alt = ::GetKeyState(VK_MENU) < 0;
    if (control && shift && alt && std::strchr("CDIPSV", int(key)))
        return false;
    const int32_t state = RecorderState();
    switch (key) {
    case VK_SPACE: SendMessage(WM_COMMAND, IDC_VCRBAR_PLAY); return true;
    case VK_RETURN: return false;
    // Page Up and Page Down come here only outside the playing and media centre states, where
    // PreTranslateMessage has already used them for winding.
    case VK_PRIOR:
        if (IsLiveState(state))
            PostMessage(WM_COMMAND, IDC_VCRBAR_CHANNEL_DOWN);
        return true;
    case VK_NEXT:
        if (IsLiveState(state))
            PostMessage(WM_COMMAND, IDC_VCRBAR_CHANNEL_UP);
        return true;
    case VK_HOME:
        // Goes to the start and stays stopped, unlike OnToStart, which plays on from there.
        if (!IsLiveOrRecording(state))
            if (ProjektInfo* project = TransportProject()) {
                StopPlaybackAndLocate(project, false);
                SetPlayCursorPosition(project, 0, false);
            }
        return true;
    case 'I':
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, 34516);
        return true;
    case 'M': OnMute(); return true;
    case 'R': OnRecord(); return true;
    case 'T': OnTimeshift(); return true;
    default: return true;
    }
}

// The order of the tests matters: Escape goes to the recorder first, then Enter and the page keys
// are taken for the hold buttons, and only then does OnKeyMessage swallow what is left. Mouse
// messages mostly continue to the base class, so a button still sends its command after the press
// has been noted.
BOOL CVideoRecorderBottomBar::PreTranslateMessage(MSG* msg)
{
    if (!m_pRecorder)
        return CZQPako_BeautyDialog::PreTranslateMessage(msg);
    if (HandEscapeToRecorder(msg, m_pRecorder))
        return TRUE;
    const UINT message = msg->message;
    // Zero for messages that are not meant for a direct child of the bar.
    const UINT sourceId = msg->hwnd && ::GetParent(msg->hwnd) == m_hWnd ? UINT(::GetDlgCtrlID(msg->hwnd)) : 0;
    const UINT focused = FocusedHoldButton();
    if (message == WM_KEYUP && msg->wParam == VK_RETURN && focused) {
        ReleaseButton(focused);
        return TRUE;
    }
    if (message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const UINT focus = UINT(::GetDlgCtrlID(::GetFocus()));
        m_nLastRemoteFocusId = focus;
        if (focused) {
            PressButton(focused);
            return TRUE;
        }
        // The channel buttons step at once on Enter, with no hold to wait for.
        if (focus == IDC_VCRBAR_CHANNEL_UP || focus == IDC_VCRBAR_CHANNEL_DOWN) {
            OnChannelStep(focus == IDC_VCRBAR_CHANNEL_UP);
            return TRUE;
        }
    }
    if (message == WM_KEYUP) {
        // Any key going up counts as a release, which the next shuttle tick sees and stops on.
        m_hold.MarkReleased();
        // The command sent here ends the press in OnHoldCommand, so a tapped page key jumps and a
        // held one stops winding.
        if (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT) {
            if (IsPlayingOrMediaCentre(RecorderState()))
                SendMessage(WM_COMMAND, msg->wParam == VK_PRIOR ? IDC_VCRBAR_REWIND : IDC_VCRBAR_FORWARD);
            return TRUE;
        }
    }
    if (message == WM_KEYDOWN && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT) &&
        IsPlayingOrMediaCentre(RecorderState())) {
        // Auto-repeat sends this message many times; only the first one, with no button pressed
        // yet, starts the press.
        if (!m_hold.PressedId())
            PressButton(msg->wParam == VK_PRIOR ? IDC_VCRBAR_REWIND : IDC_VCRBAR_FORWARD);
        return TRUE;
    }
    if (OnKeyMessage(message, msg->wParam))
        return TRUE;
    if (message == WM_LBUTTONUP)
        m_hold.MarkReleased();
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && msg->wParam == VK_F4)
        return TRUE;
    if (message == WM_LBUTTONDOWN && IsHoldButton(sourceId))
        PressButton(sourceId);
    if (message == WM_RBUTTONDOWN && sourceId == IDC_VCRBAR_CHANNEL) {
        OnChannelList();
        return TRUE;
    }
    if (message == WM_LBUTTONDBLCLK && sourceId == IDC_VCRBAR_CHANNEL) {
        OnProgrammeInfo();
        return TRUE;
    }
    if (message == WM_LBUTTONDOWN)
        m_nLastRemoteFocusId = UINT(::GetDlgCtrlID(::GetFocus()));
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

void CVideoRecorderBottomBar::OnTimer(UINT id)
{
    switch (id) {
    case ID_BAR_HOLD_TIMER: OnHoldTimer(); break;
    case ID_BAR_SHUTTLE_FORWARD_TIMER:
    case ID_BAR_SHUTTLE_BACKWARD_TIMER: OnShuttleTick(id); break;
    case ID_BAR_JUMP_FORWARD_TIMER:
    case ID_BAR_JUMP_BACKWARD_TIMER:
    case ID_BAR_JUMP_RESTART_TIMER: OnJumpTimer(id); break;
    case ID_BAR_CATCH_UP_TIMER: OnCatchUpTimer(); break;
    default: break;
    }
}

// Strings carry the ids of the controls they describe, except for the channel buttons on a DVB
// device. The text for IDC_VCRBAR_BACK is a format that takes the program title. Without a text
// the status bar is left as it is.
void CVideoRecorderBottomBar::ShowTooltipInStatusBar(UINT id)
{
    if (!m_pRecorder)
        return;
    char text[512] = {};
    if (id == IDC_VCRBAR_BACK) {
        std::snprintf(text, sizeof text, LoadResString(IDC_VCRBAR_BACK), GetProgramTitle().c_str());
    } else {
        UINT stringId = id;
        if (m_pRecorder->IsDVBDevice() && (id == IDC_VCRBAR_CHANNEL_DOWN || id == IDC_VCRBAR_CHANNEL_UP))
            stringId = id == IDC_VCRBAR_CHANNEL_DOWN ? 7275 : 7274;
        std::snprintf(text, sizeof text, "%s", LoadResStringDefault(stringId, ""));
    }
    if (text[0])
        m_pRecorder->SetStatusText(text, kTooltipStatusKind, kTooltipStatusFlags);
}

LRESULT CVideoRecorderBottomBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // All timers of this window end here; none is passed to the base class.
    case WM_TIMER: OnTimer(UINT(wParam)); return 0;
    case WM_BAR_RESUME_TIMESHIFT: return ResumeTimeshift();
    case WM_BAR_OPEN_SETTINGS: OnSetup(); return 0;
    case WM_HSCROLL:
        // The message also goes on to the base class. Only the bar's own slider moves the
        // recorder's position.
        if (m_pRecorder && HWND(lParam) == m_slider.GetSafeHwnd())
            m_pRecorder->OnBarSlider(int(m_slider.GetPos()));
        break;
    case WM_MOUSEMOVE:
        if (m_pRecorder)
            m_pRecorder->KeepControlsShown();
        break;
    case WM_SETCURSOR:
        // wParam is the window under the pointer and the high word of lParam the mouse message
        // behind it, so a text is shown only for pointer moves over a child control.
        if (HWND(wParam) != m_hWnd && HIWORD(lParam) == WM_MOUSEMOVE)
            ShowTooltipInStatusBar(UINT(::GetDlgCtrlID(HWND(wParam))));
        break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- the recordings page's bar -----------------------------------------------------------------

CVCRContainerBottomBar_VCR::CVCRContainerBottomBar_VCR(CWnd* parent, CRecorder* recorder)
    : CVideoRecorderBottomBar(parent, IDD_VCR_BOTTOM_BAR_RECORDINGS)
{
    // The recorder knows this bar from here on, before its window exists; UpdateControls therefore
    // tests for a window.
    m_recordingsBar = true;
    SetRecorder(recorder);
    if (recorder)
        recorder->AttachBottomBar(this);
}

CVCRContainerBottomBar_VCR::~CVCRContainerBottomBar_VCR()
{
    // Done here first, so the same test in the base destructor finds nothing left to detach.
    if (Recorder() && Recorder()->BottomBar() == this)
        Recorder()->AttachBottomBar(nullptr);
}

const char* CVCRContainerBottomBar_VCR::LayoutFile() const { return kRecordingsLayout; }

BOOL CVCRContainerBottomBar_VCR::OnInitDialog()
{
    // Calls the dialog base directly and so skips the other bar's OnInitDialog with its channel
    // text, level span and remote owner. LoadSkin is shared but picks up this class's layout.
    CZQPako_BeautyDialog::OnInitDialog();
    LoadSkin();
    if (CWnd* slider = Control(IDC_VCRBAR_SLIDER); slider && dynamic_cast<CZQ_Fader*>(slider))
        static_cast<CZQ_Fader*>(slider)->SetRange(0, 1000, 0);
    if (CWnd* time = Control(IDC_VCRBAR_TIME))
        time->SetWindowText("00:00:00:00");
    UpdateControls();
    return TRUE;
}

void CVCRContainerBottomBar_VCR::UpdateControls()
{
    CRecorder* recorder = Recorder();
    // While a digital recording is still being stopped, the buttons keep their last look.
    if (!recorder || !GetSafeHwnd() || recorder->IsDigitalStopPending())
        return;
    const int32_t state = RecorderState();
    const bool playing = IsPlayingState(state), playbackState = state == VRS_PLAYBACK;
    const bool capturing = recorder->IsRecordingActive() != 0, radio = recorder->IsCurrentChannelRadio();
    const bool guide = recorder->IsGuideVisible();
    // A visible guide disables the whole transport and nothing further is set. Without it
    // everything is enabled first and then narrowed below, so the later lines have to stay later.
    for (UINT id : {IDC_VCRBAR_TO_START, IDC_VCRBAR_REWIND, IDC_VCRBAR_STOP, IDC_VCRBAR_PLAY, IDC_VCRBAR_FORWARD,
                    IDC_VCRBAR_SLIDER, IDC_VCRBAR_TIME, IDC_VCRBAR_TV_PAGE, IDC_VCRBAR_INFO, IDC_VCRBAR_FAST_REC,
                    IDC_VCRBAR_TIMESHIFT, IDC_VCRBAR_SETUP, IDC_VCRBAR_RECORD, IDC_VCRBAR_TIMERS, IDC_VCRBAR_ARCHIVE,
                    IDC_VCRBAR_D2D})
        EnableControl(id, !guide);
    if (!guide) {
        const bool canMute = recorder->CanMute();
        for (UINT id : {IDC_VCRBAR_MUTE, IDC_VCRBAR_VOLUME_UP, IDC_VCRBAR_VOLUME_DOWN})
            EnableControl(id, canMute);
        // This layout shows on and off as the pressed state of one button, where the other bar
        // swaps twin buttons.
        SetButtonPressed(IDC_VCRBAR_RECORD, capturing);
        SetButtonPressed(IDC_VCRBAR_TIMESHIFT, state == VRS_RECORD_TIMESHIFT);
        SetButtonPressed(IDC_VCRBAR_D2D, recorder->IsBurnAfterRecord());
        // A capture blocks the button unless it is the timeshift itself: capturing in VRS_RECORD
        // disables it, capturing in VRS_RECORD_TIMESHIFT leaves it enabled.
        EnableControl(IDC_VCRBAR_TIMESHIFT, !radio && !playbackState && !(capturing && state != VRS_RECORD_TIMESHIFT));
        EnableControl(IDC_VCRBAR_D2D, !radio && !playbackState);
        for (UINT id : {IDC_VCRBAR_ARCHIVE, IDC_VCRBAR_BACK, IDC_VCRBAR_TV_PAGE})
            EnableControl(id, !capturing);
        for (UINT id : {IDC_VCRBAR_TIMERS, IDC_VCRBAR_SETUP})
            EnableControl(id, !playbackState && !capturing);
        for (UINT id : {IDC_VCRBAR_TO_START, IDC_VCRBAR_REWIND, IDC_VCRBAR_STOP, IDC_VCRBAR_PLAY, IDC_VCRBAR_FORWARD})
            EnableControl(id, playing);
        ShowControl(IDC_VCRBAR_SLIDER, playing);
        ShowControl(IDC_VCRBAR_TIME, playing);
        SetButtonPressed(IDC_VCRBAR_INFO, (SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE) != 0);
        SetButtonPressed(IDC_VCRBAR_MUTE, recorder->IsMuted());
    }
    recorder->InvalidateRemoteNavigation();
}
