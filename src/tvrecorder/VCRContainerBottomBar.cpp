/*
 * Drives the control bar under the recorder's media player: buttons, keys, remote commands and
 * slider moves end up in a few methods that play, stop, step, shuttle or zoom whatever medium the
 * recorder has open. Kind() and RecorderState() choose the branch in almost every command, and
 * ActiveProject() decides whether the smart preview or the recorder's playback project is meant.
 * Step, volume and zoom buttons run through m_hold, which tells a click from a hold; a held step
 * button becomes a shuttle with its own timers. m_bBusy marks stops made by the bar itself, so
 * that OnMediaEnded does not take them for the end of a medium and start the advance timer. Zoom
 * values changed for viewing are saved first and put back by EndZoom, which therefore has to run
 * before the project is closed.
 */
#include "tvrecorder/VCRContainerBottomBar.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRStatusBar.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VideoRecorderSettingsMediaCenterDlg.h"

#include "audio/Playback.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "gui/core/Timers.h"
#include "model/EffectValues.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "monitor/PictureTools.h"
#include "music/SmartPreview.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "shell/DocumentLinks.h"
#include "shell/SaveSampleBase.h"
#include "transport/PreviewStates.h"
#include "transport/ShuttleHandler.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kMediaBarLayout = "vcr/CVCRContainerBottomBar.ini";
constexpr int kMediaTooltipKind = VCR_STATUS_MAIN;
constexpr unsigned kMediaTooltipFlags = VCR_STATUS_TIMED;
constexpr UINT WM_BAR_CLEAR_STATUS = 36905;
constexpr size_t kStatusPathLength = 70;

// Gate for play, stop, step and zoom: in a recorder state other than these three those commands
// return without doing anything.
bool IsMediaBarState(int32_t state)
{
    return state == VRS_PLAYBACK || state == VRS_RECORD_TIMESHIFT || state == VRS_MEDIACENTER;
}

// The object under the position on any track; the following one when it starts there too.
PlayListEntry* MediaObjectAt(ProjektInfo* project, int32_t position, bool firstTrackOnly)
{
    if (!project)
        return nullptr;
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_StartZeit <= position && position <= object->ple_EndZeit) {
                // Both borders count as inside, so two objects can claim one position. With
                // objects at 0 to 1000 and 1000 to 2000, position 1000 gives the second one, while
                // 999 gives the first.
                PlayListEntry* next = NextEntry(object);
                if (next && position == object->ple_EndZeit && next->ple_StartZeit == position)
                    return next;
                return object;
            }
        if (firstTrackOnly)
            break;
    }
    return nullptr;
}

// Where stepping lands on an object: behind its fade-in, but after the object before it.
int32_t EntryPoint(PlayListEntry* object)
{
    // With a start of 8000, a start offset of 500 and a previous object ending at 9000, the point
    // is max(8500, 9001) = 9001. At 8500 MediaObjectAt would still find the previous object, and a
    // step would seem to go nowhere.
    int32_t point = object->ple_StartZeit + object->ple_StartOffset;
    if (PlayListEntry* before = PrevEntry(object))
        point = std::max(point, before->ple_EndZeit + 1);
    return point;
}

// The object still lies on a track of the project (a project closed or a picture replaced took it along).
bool HoldsObject(ProjektInfo* project, const PlayListEntry* wanted)
{
    // Only addresses are compared and wanted is not read through, so the question may be asked
    // about a pointer whose object is already gone.
    if (!project || !wanted)
        return false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (object == wanted)
                return true;
    return false;
}

int32_t MediaPosition(ProjektInfo* project)
{
    if (!project)
        return 0;
    // While the project plays, the moving play position counts; otherwise the resting play cursor
    // does. A null project gives 0.
    return IsPlaying(project, 0) ? GetPlayPosition(project) : GetPlayCursorPos(project);
}

} // namespace

// Returns the string ids in the order rewind, forward. A visible explorer overrides every kind but
// music, which goes by playing alone. The default hands back the button ids themselves, so
// TooltipText then looks up the text under the button's own id.
StepTooltips MediaBarStepTooltips(int kind, bool playing, bool photoShowBuilt, bool explorerShown)
{
    if (explorerShown && kind != MEDIA_KIND_MUSIC)
        return {7285, 7280};
    switch (kind) {
    case MEDIA_KIND_MUSIC: return playing ? StepTooltips{7282, 7277} : StepTooltips{7285, 7280};
    case MEDIA_KIND_VIDEO: return {7281, 7276};
    case MEDIA_KIND_PICTURE: return photoShowBuilt ? StepTooltips{7284, 7279} : StepTooltips{7283, 7278};
    case MEDIA_KIND_MOVIE: return {7284, 7279};
    default: return {IDC_VCRBAR_REWIND, IDC_VCRBAR_FORWARD};
    }
}

CVCRContainerBottomBar::CVCRContainerBottomBar(CWnd* parent, CRecorder* recorder, UINT templateId)
    : CZQPako_BeautyDialog(templateId, parent), m_pRecorder(recorder)
{
}

CVCRContainerBottomBar::~CVCRContainerBottomBar()
{
    // Destroying the window here lets the messages sent meanwhile still find this class's
    // WindowProc and members; in the base destructor they would be gone.
    if (m_hWnd)
        DestroyWindow();
}

CWnd* CVCRContainerBottomBar::RecorderWindow() const { return m_pRecorder; }

const char* CVCRContainerBottomBar::LayoutFile() const { return kMediaBarLayout; }

bool CVCRContainerBottomBar::LoadSkin()
{
    RegisterControlName("IDC_VCRBAR_SLIDER", IDC_VCRBAR_SLIDER, &m_slider, this);
    RegisterControlName("IDC_VCRBAR_TIME", IDC_VCRBAR_TIME, &m_time, this);
    // If the layout does not load, the caption font is left alone and the result is false.
    if (!LoadDialogLayout(LayoutFile(), false))
        return false;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    return true;
}

BOOL CVCRContainerBottomBar::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    LoadSkin();
    return TRUE;
}

void CVCRContainerBottomBar::InitMediaControls()
{
    LoadSkin();
    // The slider counts in thousandths of the medium: SetSliderPos clamps to this range and
    // OnSlider multiplies by 0.001. Changing the range means changing both.
    if (m_slider.GetSafeHwnd())
        m_slider.SetRange(0, 1000, 0);
    SetTimeText("00:00:00:00");
    UpdateControls();
}

void CVCRContainerBottomBar::ShowControl(UINT id, bool show)
{
    if (CWnd* control = Control(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Two buttons stand for one switch, one for each state. If the recorder does not switch the pair
// itself, the button of the current state is shown and its twin hidden. In both cases only the
// current one can be enabled: on with enabled true leaves onId usable, and enabled false disables
// both.
void CVCRContainerBottomBar::SetTwins(UINT offId, UINT onId, bool on, bool enabled)
{
    if (!m_pRecorder->SetTwinButtons(this, offId, onId, on ? BST_CHECKED : BST_UNCHECKED)) {
        ShowControl(offId, !on);
        ShowControl(onId, on);
    }
    for (UINT id : {offId, onId})
        if (CWnd* control = Control(id))
            control->EnableWindow(enabled && (id == (on ? onId : offId)));
}

// ---- what plays ----

bool CVCRContainerBottomBar::IsSmartPreviewPlaying() const
{
    // Both conditions are needed: the preview player has to be active and a smart preview project
    // has to exist. This does not say that sound is running; IsProjectPlaying answers that.
    return m_pRecorder && m_pRecorder->IsPreviewPlayerActive() && FindSmartPreviewProject() != nullptr;
}

ProjektInfo* CVCRContainerBottomBar::ActiveProject() const
{
    if (!m_pRecorder)
        return nullptr;
    // A smart preview takes precedence over the recorder's playback project. The result may be
    // null, and callers have to check it.
    if (IsSmartPreviewPlaying())
        return FindSmartPreviewProject();
    return m_pRecorder->PlaybackProject();
}

bool CVCRContainerBottomBar::IsProjectPlaying() const
{
    ProjektInfo* project = ActiveProject();
    // A preview can also play without a project that reports itself as playing, so the preview
    // player is asked as well.
    return (project && IsPlaying(project, 0)) ||
           (m_pRecorder && m_pRecorder->IsPreviewPlayerActive() && IsPreviewPlaying());
}

// Without a recorder the kind is 0, which OnPlayPause reads as no medium chosen.
int CVCRContainerBottomBar::Kind() const { return m_pRecorder ? m_pRecorder->ExplorerKind() : 0; }

bool CVCRContainerBottomBar::IsExplorerShown() const { return m_pRecorder && m_pRecorder->IsExplorerShown(); }

// ---- the controls ----

void CVCRContainerBottomBar::UpdateControls()
{
    if (!m_pRecorder || !GetSafeHwnd())
        return;
    const int32_t state = RecorderState();
    const bool picture = Kind() == MEDIA_KIND_PICTURE;
    const bool playing = IsProjectPlaying();
    // Slider and time appear when there is something to have a position in. For pictures this
    // value is replaced below: single pictures have no position, only a built photo show has one.
    bool position = m_pRecorder->PlaybackProject() || IsSmartPreviewPlaying() || state == VRS_MEDIACENTER;
    if (picture)
        position = m_pRecorder->IsPhotoShowBuilt();
    ShowControl(IDC_VCRBAR_SLIDER, position);
    ShowControl(IDC_VCRBAR_TIME, position);
    // Zoom is offered for a still picture only: nothing may be playing and the explorer must not
    // cover the picture.
    const bool zoom = picture && !playing && !IsExplorerShown();
    ShowControl(IDC_MCBAR_ZOOM_OUT, zoom);
    ShowControl(IDC_MCBAR_ZOOM_IN, zoom);
    for (UINT id : {IDC_VCRBAR_REWIND, IDC_VCRBAR_FORWARD, IDC_MCBAR_SETUP})
        ShowControl(id, state != VRS_MEDIACENTER);
    SetTwins(IDC_VCRBAR_INFO, IDC_VCRBAR_INFO_ON, (SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE) != 0, true);
    const bool canMute = m_pRecorder->CanMute();
    // When muting is not possible, the pair shows its off button and both twins are disabled.
    SetTwins(IDC_MCBAR_MUTE, IDC_MCBAR_MUTE_ON, canMute && m_pRecorder->IsMuted(), canMute);
    SetTwins(IDC_VCRBAR_PLAY, IDC_VCRBAR_PLAY_ON, playing, true);
    m_pRecorder->InvalidateRemoteNavigation();
    // This control belongs to the recorder window, not to the bar. It is shown when one of the
    // start flags is set and the start mode is 1 or 2, and every update hides it again otherwise.
    const bool startedForRecorder = SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK);
    if (HWND edit = ::GetDlgItem(m_pRecorder->GetSafeHwnd(), 7489))
        ::ShowWindow(edit, startedForRecorder &&
                                   (SaveSampleBase.VidRecMCStartMode == 1 || SaveSampleBase.VidRecMCStartMode == 2)
                               ? SW_SHOW
                               : SW_HIDE);
}

void CVCRContainerBottomBar::SetSliderPos(int position)
{
    // During a drag in the smart preview the user owns the thumb; position updates from playback
    // would pull it away from the mouse.
    if (m_bSliderDrag && IsSmartPreviewPlaying())
        return;
    if (m_slider.GetSafeHwnd())
        m_slider.SetPos(std::clamp(position, 0, 1000), FALSE, FALSE);
}

void CVCRContainerBottomBar::SetTimeText(const char* text)
{
    if (!text || (m_bSliderDrag && IsSmartPreviewPlaying()))
        return;
    // A single picture has no running time, so the field stays as it is until a photo show is
    // built.
    if (Kind() == MEDIA_KIND_PICTURE && m_pRecorder && !m_pRecorder->IsPhotoShowBuilt())
        return;
    // Only the first eight characters are shown: "00:01:23:12" becomes "00:01:23". Calls that
    // differ merely behind that end at the comparison below, which also spares the search for the
    // status path.
    const std::string shown = std::string(text).substr(0, 8);
    if (shown == m_strTimeText)
        return;
    m_strTimeText = shown;
    if (CWnd* time = Control(IDC_VCRBAR_TIME))
        time->SetWindowText(shown.c_str());
    ShowStatusPath();
}

void CVCRContainerBottomBar::ShowStatusPath()
{
    if (!m_pRecorder || !m_pRecorder->StatusBar())
        return;
    ProjektInfo* project = ActiveProject();
    const int32_t position = MediaPosition(project);
    // For a movie only the first track decides which file is named; for other kinds the first
    // track with an object at the position does.
    const bool firstTrack = Kind() == MEDIA_KIND_MOVIE;
    PlayListEntry* object = MediaObjectAt(project, position, firstTrack);
    if (!object)
        return;
    // During the first half of the start offset the preceding object is still named. With a start
    // of 5000 and an offset of 400, position 5100 names the object before and 5200 names this one.
    if (PlayListEntry* before = PrevEntry(object);
        before && position < object->ple_StartZeit + object->ple_StartOffset / 2)
        object = before;
    // An object without a project info has no file to name, so the status bar keeps its present
    // text.
    if (!object->ple_PI)
        return;
    const std::string path = JoinPathString(object->ple_PI->pi_DirName, object->ple_PI->pi_FileName);
    m_pRecorder->SetStatusText(ShortenPathForDisplay(path.c_str(), int(kStatusPathLength), false), VCR_STATUS_MAIN,
                               VCR_STATUS_KEEP);
}

// Turns a button id into the id of its text. The on buttons share the text of their off twins, and
// the step buttons ask MediaBarStepTooltips because their meaning changes with the medium.
std::string CVCRContainerBottomBar::TooltipText(UINT id) const
{
    UINT textId = id;
    if (id == IDC_VCRBAR_BACK)
        textId = 9122;
    if (id == IDC_VCRBAR_REWIND || id == IDC_VCRBAR_FORWARD) {
        const StepTooltips tips = MediaBarStepTooltips(
            Kind(), IsProjectPlaying(), m_pRecorder && m_pRecorder->IsPhotoShowBuilt(), IsExplorerShown());
        textId = id == IDC_VCRBAR_REWIND ? tips.rewind : tips.forward;
    }
    if (id == IDC_VCRBAR_PLAY_ON)
        textId = IDC_VCRBAR_PLAY;
    if (id == IDC_VCRBAR_INFO_ON)
        textId = IDC_VCRBAR_INFO;
    if (id == IDC_MCBAR_MUTE_ON)
        textId = IDC_MCBAR_MUTE;
    return LoadResStringDefault(textId, "");
}

void CVCRContainerBottomBar::ShowTooltipInStatusBar(UINT id)
{
    if (!m_pRecorder)
        return;
    if (const std::string text = TooltipText(id); !text.empty())
        m_pRecorder->SetStatusText(text, kMediaTooltipKind, kMediaTooltipFlags);
}

// ---- commands ----

BOOL CVCRContainerBottomBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The handlers below are reached only with a recorder set. OnHoldCommand and PlayProject rely
    // on that and use m_pRecorder without a check of their own.
    if (!m_pRecorder)
        return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDC_VCRBAR_PLAY:
    case IDC_VCRBAR_PLAY_ON: OnPlayPause(); return TRUE;
    case IDC_VCRBAR_STOP: OnStop(); return TRUE;
    case IDC_VCRBAR_FORWARD:
    case IDC_VCRBAR_REWIND:
    case IDC_VCRBAR_VOLUME_UP:
    case IDC_VCRBAR_VOLUME_DOWN:
    case IDC_MCBAR_ZOOM_OUT:
    case IDC_MCBAR_ZOOM_IN: OnHoldCommand(id); return TRUE;
    case IDC_VCRBAR_BACK: OnBack(); return TRUE;
    case IDC_VCRBAR_INFO:
    case IDC_VCRBAR_INFO_ON:
        m_pRecorder->ToggleStatusBar();
        // The switch is made in the recorder; the refresh is what brings the twin buttons into
        // line with it.
        UpdateControls();
        return TRUE;
    case IDC_MCBAR_MUTE:
    case IDC_MCBAR_MUTE_ON:
        m_pRecorder->SetMute(!m_pRecorder->IsMuted());
        UpdateControls();
        return TRUE;
    case IDC_MCBAR_SETUP: OnSettings(); return TRUE;
    default: break;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

void CVCRContainerBottomBar::OnSettings()
{
    CVCRControlsContainer* container = m_pRecorder ? m_pRecorder->ControlsContainer() : nullptr;
    const UINT page = container ? container->CurrentPage() : 0;
    // The settings exist for the browse pages in this id range. Without a container the page is 0
    // and the command does nothing.
    if (page < ID_RECORDER_BROWSE_VIDEO || page > ID_RECORDER_BROWSE_MUSIC)
        return;
    // Playback is stopped before the dialog takes over, and the photo length is applied only if
    // the dialog is left with OK.
    if (IsProjectPlaying())
        OnStop();
    if (RunMediaCenterSettings(m_pRecorder) == IDOK)
        m_pRecorder->ApplyPhotoLength();
}

// Toggles the first project found: the smart preview if it is playing or in the media center
// state, then the recorder's playback project, then the active document. A playing project is
// stopped, a stopped one is started.
void CVCRContainerBottomBar::PlayProject()
{
    ProjektInfo* project = nullptr;
    if (IsSmartPreviewPlaying() || RecorderState() == VRS_MEDIACENTER)
        project = FindSmartPreviewProject();
    if (!project)
        project = m_pRecorder->PlaybackProject();
    if (!project)
        project = GetActiveDocumentProjekt();
    if (project) {
        if (IsPlaying(project, 0))
            StopPlaybackAndLocate(project, false);
        else
            PlayMarkedRange(project);
    }
    UpdateControls();
}

void CVCRContainerBottomBar::OnPlayPause()
{
    if (!m_pRecorder)
        return;
    const int32_t state = RecorderState();
    if (state == VRS_MEDIACENTER) {
        const bool playing = IsProjectPlaying();
        // The slider position is noted before the toggle, since stopping may move the thumb.
        const int noted = m_slider.GetSafeHwnd() ? int(m_slider.GetPos()) : 0;
        // A pause is no end of the medium.
        m_bBusy = true;
        PlayProject();
        m_bBusy = false;
        // The noted position goes back only if the toggle turned playing into stopped. After a
        // start the slider has to follow the playback.
        if (playing && !IsProjectPlaying())
            SetSliderPos(noted);
        return;
    }
    if (state != VRS_PLAYBACK && state != VRS_RECORD_TIMESHIFT)
        return;
    ProjektInfo* project = ActiveProject();
    const bool playing = IsProjectPlaying();
    // A play cursor away from 0 means the medium was paused on the way, so it goes on from there
    // and the explorer selection is not started afresh.
    if (!playing && project && Kind() && GetPlayCursorPos(project) != 0) {
        if (IsSmartPreviewPlaying())
            PlayCurrent();
        else
            PlayMarkedRange(project);
        UpdateControls();
        return;
    }
    // Nothing plays and no medium of its own is open, so the selection in the explorer is what the
    // user wants to hear or see. Pictures carry on to PlayCurrent, which builds and plays the
    // show.
    if (!playing && (!Kind() || IsSmartPreviewPlaying()) && IsExplorerShown()) {
        m_pRecorder->StartExplorerSelection();
        if (Kind() != MEDIA_KIND_PICTURE)
            return;
    }
    m_bBusy = true;
    PlayCurrent();
    m_bBusy = false;
}

// Starts or stops by kind. What is playing goes through StopPlayback, except in the default case,
// where PlayProject does the toggling.
void CVCRContainerBottomBar::PlayCurrent()
{
    if (!m_pRecorder || !IsMediaBarState(RecorderState()))
        return;
    const bool playing = IsProjectPlaying();
    switch (Kind()) {
    case MEDIA_KIND_MUSIC:
        if (playing)
            StopPlayback();
        else
            m_pRecorder->StepExplorerMusic(0);
        break;
    case MEDIA_KIND_VIDEO:
    case MEDIA_KIND_MOVIE:
        if (playing)
            StopPlayback();
        else if (m_pRecorder->PlaybackProject())
            m_pRecorder->StepExplorerVideo(0);
        else
            m_pRecorder->StartExplorerSelection();
        break;
    case MEDIA_KIND_PICTURE:
        // The picture gets its own zoom values back before a show is built from it or played.
        EndZoom();
        if (playing) {
            StopPlayback();
        } else {
            // The photo show is built on the first play only; later starts use the one that
            // exists.
            if (!m_pRecorder->IsPhotoShowBuilt())
                m_pRecorder->BuildPhotoShow();
            PlayProject();
        }
        break;
    default:
        // With the explorer open, the project is played only if the selection could be started.
        if (!IsExplorerShown())
            PlayProject();
        else if (m_pRecorder->StartExplorerSelection())
            PlayProject();
        break;
    }
    UpdateControls();
}

void CVCRContainerBottomBar::OnStop()
{
    if (!m_pRecorder || !IsMediaBarState(RecorderState()))
        return;
    // Has to be read before StopEverything, after which nothing plays any more. Music that was
    // playing also loses its file list and project; stopping idle music leaves both in place.
    const bool musicPlaying = Kind() == MEDIA_KIND_MUSIC && IsProjectPlaying();
    EndZoom();
    StopEverything();
    if (musicPlaying) {
        m_pRecorder->ClearExplorerFiles();
        m_pRecorder->ClosePlaybackProject();
    }
    UpdateControls();
}

void CVCRContainerBottomBar::StartShuttle(int direction)
{
    // Both directions are cleared first, so that a tick left from the opposite direction cannot
    // run into the new shuttle.
    KillTimer(ID_BAR_SHUTTLE_FORWARD_TIMER);
    KillTimer(ID_BAR_SHUTTLE_BACKWARD_TIMER);
    if (!m_pRecorder || IsLiveOrRecording(RecorderState()))
        return;
    EndZoom();
    if (m_bShuttling)
        return;
    m_bShuttling = true;
    // The medium's end while shuttling does not advance to the next one.
    m_bBusy = true;
    StartBarShuttle(*this, m_pRecorder, direction, m_shuttleClock);
    // A release noted earlier would end this shuttle on its very first tick.
    m_hold.ClearReleased();
}

void CVCRContainerBottomBar::OnShuttleTick(UINT timer)
{
    // Each tick is a single shot: the timer is stopped here and set again at the end, so slow work
    // cannot pile up ticks. The shuttle ends when the button is released or the project has gone.
    KillTimer(timer);
    ProjektInfo* project = ActiveProject();
    if (m_hold.Released() || !project) {
        m_hold.ClearReleased();
        EndShuttle();
        return;
    }
    // A picture shuttles at its first speed.
    const BarShuttleTick tick = TickBarShuttle(m_pRecorder, project, m_shuttleClock, Kind() != MEDIA_KIND_PICTURE);
    SetTimeText(tick.time.c_str());
    // A negative slider value means the tick has no position to show, so the thumb stays.
    if (tick.slider >= 0)
        SetSliderPos(tick.slider);
    SetTimer(timer, kBarShuttleTickMs);
}

void CVCRContainerBottomBar::EndShuttle()
{
    // Does nothing when no shuttle runs, so the stop and step paths may call it without asking
    // first.
    if (!m_bShuttling || IsLiveState(RecorderState()))
        return;
    m_bShuttling = false;
    m_bBusy = false;
    StopBarShuttle(*this, m_pRecorder, ActiveProject(), m_shuttleClock);
}

// Only the first matching case runs, from the media center through the smart preview and a plain
// preview to the playback project. The media center case leaves the position alone, while the
// smart preview and the playback project go back to the start.
void CVCRContainerBottomBar::StopEverything()
{
    m_bBusy = true;
    if (RecorderState() == VRS_MEDIACENTER) {
        GetShuttleButtons().EndCurrentAction();
        if (ProjektInfo* project = ActiveProject(); project && IsPlaying(project, 0))
            StopPlaybackAndLocate(project, false);
    } else if (IsSmartPreviewPlaying()) {
        if (Kind() == MEDIA_KIND_MUSIC)
            StopPlayback();
        EndShuttle();
        if (IsProjectPlaying())
            DoPreviewAction(5, nullptr);
        SetSliderPos(0);
        SetTimeText("00:00:00:00");
    } else if (m_pRecorder->IsPreviewPlayerActive() && IsPreviewPlaying()) {
        DoPreviewAction(5, nullptr);
    } else if (ProjektInfo* project = m_pRecorder->PlaybackProject()) {
        if (IsPlaying(project, 0))
            StopPlaybackAndLocate(project, false);
        // With the cursor at 0, the next press in OnPlayPause does not take the branch that
        // resumes a paused medium.
        SetPlayCursorPos(project, 0, -1, 0);
    }
    m_bBusy = false;
}

// The milder stop: unlike StopEverything it does not set the play cursor to 0 itself, which is why
// PlayCurrent can use it as a pause.
void CVCRContainerBottomBar::StopPlayback()
{
    if (!IsMediaBarState(RecorderState()) || !IsProjectPlaying())
        return;
    m_bBusy = true;
    if (RecorderState() == VRS_MEDIACENTER || (m_pRecorder->IsPreviewPlayerActive() && IsPreviewPlaying()))
        DoPreviewAction(5, nullptr);
    else if (ProjektInfo* project = ActiveProject())
        StopPlaybackAndLocate(project, false);
    // m_bBusy is a plain flag and does not nest: this reset also ends a span begun by the caller.
    // A caller that needs it afterwards sets it again, as OnStepCommand does after StopEverything.
    m_bBusy = false;
    UpdateControls();
}

// ---- stepping ----

void CVCRContainerBottomBar::OnForward() { OnStepCommand(1); }
void CVCRContainerBottomBar::OnRewind() { OnStepCommand(-1); }

void CVCRContainerBottomBar::OnStepCommand(int direction)
{
    if (!m_pRecorder || !IsMediaBarState(RecorderState()))
        return;
    const DWORD now = timeGetTime();
    const UINT id = direction > 0 ? IDC_VCRBAR_FORWARD : IDC_VCRBAR_REWIND;
    // End() finishes the press and hands it over, so it can be evaluated once only. Held means the
    // same button, a noted time and at least kBarHoldMs. The unsigned difference survives the wrap
    // of timeGetTime: pressed at 0xFFFFFF00 and now at 0x100 gives 0x200, which is 512 ms.
    const BarPress press = m_hold.End();
    const bool held = press.id == id && press.time && now - press.time >= kBarHoldMs;
    const bool explorer = IsExplorerShown();
    // Asks again whether the explorer is shown, because the stop or step made before it may have
    // changed that since the value above was read.
    auto moveExplorer = [&] {
        if (IsExplorerShown())
            direction > 0 ? m_pRecorder->ExplorerNext(true) : m_pRecorder->ExplorerPrevious(true);
    };
    // With nothing playing, a click in the open explorer only moves the selection; no medium is
    // opened or closed.
    if (!IsProjectPlaying() && explorer && !held) {
        moveExplorer();
    } else if (Kind() == MEDIA_KIND_MUSIC) {
        // Letting go after a hold ends the shuttle and stays on the title; only a click changes
        // it.
        if (held) {
            EndShuttle();
        } else {
            StopEverything();
            m_pRecorder->StepExplorerMusic(direction);
        }
    } else if (Kind() == MEDIA_KIND_PICTURE && !m_pRecorder->IsPhotoShowBuilt()) {
        EndZoom();
        m_pRecorder->StepExplorerPicture(direction);
        moveExplorer();
    } else if (Kind() == MEDIA_KIND_VIDEO) {
        if (held) {
            EndShuttle();
            moveExplorer();
        } else {
            StopEverything();
            // The old video is closed before the step opens another. A smart preview that is still
            // active is left as it is.
            if (!IsSmartPreviewPlaying())
                m_pRecorder->ClosePlaybackProject();
            m_bBusy = true;
            m_pRecorder->StepExplorerVideo(direction);
            m_bBusy = false;
        }
    } else if (held) {
        EndShuttle();
        moveExplorer();
    } else {
        StepObject(direction);
    }
    UpdateControls();
}

void CVCRContainerBottomBar::StepObject(int direction)
{
    EndZoom();
    ProjektInfo* project = IsSmartPreviewPlaying() ? FindSmartPreviewProject()
                                                   : (m_pRecorder ? m_pRecorder->PlaybackProject() : nullptr);
    if (direction == 0 || !project)
        return;
    const int32_t position = MediaPosition(project);
    // For kinds other than picture and movie the target stays 0, so a step in either direction
    // goes to the start.
    int32_t target = 0;
    if (Kind() == MEDIA_KIND_PICTURE || Kind() == MEDIA_KIND_MOVIE) {
        PlayListEntry* current = MediaObjectAt(project, position, false);
        if (!current) {
            // Between two objects a movie stays where it is, while a photo show goes back to its
            // start.
            if (Kind() == MEDIA_KIND_MOVIE)
                return;
            SetPlayCursorPos(project, 0, -1, 0);
            return;
        }
        PlayListEntry* neighbour = direction > 0 ? NextEntry(current) : PrevEntry(current);
        if (!neighbour)
            return;
        target = EntryPoint(neighbour);
        // Going forward must land behind the current object even where the two overlap, otherwise
        // the next step would start from the same object again.
        if (direction > 0)
            target = std::max(target, current->ple_EndZeit + 1);
    }
    // Read before the stop, so that a running project plays on from the new place and a stopped
    // one stays stopped. The busy flag covers the whole change, as the stop in the middle is not
    // an end.
    const bool playing = IsPlaying(project, 0);
    m_bBusy = true;
    if (playing)
        StopPlaybackAndLocate(project, false);
    SetPlayCursorPos(project, target, -1, 0);
    if (playing)
        PlayMarkedRange(project);
    m_bBusy = false;
}

// ---- press and hold: steps, volume, zoom ----

bool CVCRContainerBottomBar::IsHoldButton(UINT id) const
{
    switch (id) {
    case IDC_VCRBAR_FORWARD:
    case IDC_VCRBAR_REWIND:
    case IDC_VCRBAR_VOLUME_UP:
    case IDC_VCRBAR_VOLUME_DOWN:
    case IDC_MCBAR_ZOOM_OUT:
    case IDC_MCBAR_ZOOM_IN: return true;
    default: return false;
    }
}

void CVCRContainerBottomBar::PressButton(UINT id)
{
    // Key repeat sends the same press again and again. Ignoring it keeps the first press time,
    // from which the length of the hold is measured.
    if (!IsHoldButton(id) || m_hold.PressedId() == id || !m_pRecorder)
        return;
    const bool step = id == IDC_VCRBAR_FORWARD || id == IDC_VCRBAR_REWIND;
    // Single pictures have nothing to shuttle through, so no hold is started and the step buttons
    // act as clicks.
    if (step && Kind() == MEDIA_KIND_PICTURE && !m_pRecorder->IsPhotoShowBuilt())
        return;
    const bool zoom = id == IDC_MCBAR_ZOOM_OUT || id == IDC_MCBAR_ZOOM_IN;
    if (zoom) {
        if (IsProjectPlaying())
            return;
        // The picture's values are saved at the press, before the first tick of the hold timer
        // changes them.
        TakeZoomObject();
    }
    // Touching the volume lifts the mute, otherwise the change could not be heard.
    if (IsBarVolumeButton(id) && m_pRecorder->IsMuted())
        m_pRecorder->SetMute(false);
    m_hold.Press(id);
}

void CVCRContainerBottomBar::ReleaseButton(UINT id) { m_hold.Release(id); }

void CVCRContainerBottomBar::OnHoldCommand(UINT id)
{
    if (id == IDC_VCRBAR_FORWARD || id == IDC_VCRBAR_REWIND) {
        // The hold timer stops even where the step leaves the press as it is.
        KillTimer(ID_BAR_HOLD_TIMER);
        id == IDC_VCRBAR_FORWARD ? OnForward() : OnRewind();
        return;
    }
    const DWORD now = timeGetTime();
    const BarPress press = m_hold.End();
    // A command without a press of its own button (a menu, another button down) is a click.
    if (press.id == id && now - press.time >= kBarHoldMs)
        return;
    if (IsBarVolumeButton(id))
        StepBarVolume(*m_pRecorder, id);
    else
        OnZoomClick(id);
}

void CVCRContainerBottomBar::OnHoldTimer()
{
    // Volume and zoom ask for another tick after each step. The step buttons do not, because the
    // shuttle goes on with timers of its own.
    switch (const UINT held = m_hold.HoldTick()) {
    case IDC_VCRBAR_VOLUME_UP:
    case IDC_VCRBAR_VOLUME_DOWN:
        StepBarVolume(*m_pRecorder, held);
        m_hold.Repeat();
        break;
    case IDC_MCBAR_ZOOM_OUT:
    case IDC_MCBAR_ZOOM_IN:
        m_dZoom = held == IDC_MCBAR_ZOOM_IN ? m_dZoom * kZoomHoldFactor : m_dZoom / kZoomHoldFactor;
        ApplyZoom();
        m_hold.Repeat();
        break;
    case IDC_VCRBAR_FORWARD:
    case IDC_VCRBAR_REWIND: StartShuttle(held == IDC_VCRBAR_FORWARD ? 1 : -1); break;
    default: break;
    }
}

void CVCRContainerBottomBar::OnZoomClick(UINT id)
{
    const int32_t state = RecorderState();
    if (IsProjectPlaying() || !IsMediaBarState(state))
        return;
    // A click may come without a press, so the picture is taken here too. If it is already taken
    // nothing changes and m_dZoom goes on growing: two clicks in give the click factor squared.
    TakeZoomObject();
    m_dZoom = id == IDC_MCBAR_ZOOM_IN ? m_dZoom * kZoomClickFactor : m_dZoom / kZoomClickFactor;
    ApplyZoom();
}

void CVCRContainerBottomBar::TakeZoomObject()
{
    // A picture whose zoom is being changed keeps its values saved until the zoom ends.
    if (m_pZoomObject)
        return;
    ProjektInfo* project = m_pRecorder ? m_pRecorder->PlaybackProject() : nullptr;
    PlayListEntry* object = MediaObjectAt(project, MediaPosition(project), false);
    if (!object)
        return;
    // From here until EndZoom the saved values are the picture's own, and m_dZoom counts relative
    // to them, starting at 1.0.
    m_pZoomObject = object;
    m_nSavedZoomX = SFXGetValue(object, kZoomEffectX);
    m_nSavedZoomY = SFXGetValue(object, kZoomEffectY);
    m_dZoom = 1.0;
}

void CVCRContainerBottomBar::ApplyZoom()
{
    ProjektInfo* project = m_pRecorder ? m_pRecorder->PlaybackProject() : nullptr;
    PlayListEntry* object = MediaObjectAt(project, MediaPosition(project), false);
    if (!object)
        return;
    // Another picture has come under the cursor since the zoom began. The earlier one gets its
    // values back, provided it still lies in the project, and the new one's are saved before they
    // are overwritten. m_dZoom is kept, so the new picture appears at the same zoom.
    if (object != m_pZoomObject) {
        if (HoldsObject(project, m_pZoomObject)) {
            SFXSetValue(m_pZoomObject, kZoomEffectX, m_nSavedZoomX, true);
            SFXSetValue(m_pZoomObject, kZoomEffectY, m_nSavedZoomY, true);
        }
        m_pZoomObject = object;
        m_nSavedZoomX = SFXGetValue(object, kZoomEffectX);
        m_nSavedZoomY = SFXGetValue(object, kZoomEffectY);
    }
    SetObjectZoom(object, m_dZoom);
    (void)DrawVideoAtPlayCursor(project);
}

void CVCRContainerBottomBar::EndZoom()
{
    if (!m_pZoomObject)
        return;
    // The pointer is used only after the project has confirmed the object, as closing the project
    // may have taken it along. The zoom state below is reset either way, and only then can
    // TakeZoomObject take another picture.
    if (HoldsObject(m_pRecorder ? m_pRecorder->PlaybackProject() : nullptr, m_pZoomObject)) {
        SFXSetValue(m_pZoomObject, kZoomEffectX, m_nSavedZoomX, true);
        SFXSetValue(m_pZoomObject, kZoomEffectY, m_nSavedZoomY, true);
        SFXSetActive(m_pZoomObject, kZoomEffectX);
        SFXSetActive(m_pZoomObject, kZoomEffectY);
    }
    m_dZoom = 1.0;
    m_pZoomObject = nullptr;
    m_nSavedZoomX = m_nSavedZoomY = 0;
}

// ---- media ends, back ----

void CVCRContainerBottomBar::OnMediaStarted() { m_nMediaStartTime = timeGetTime(); }

void CVCRContainerBottomBar::OnMediaEnded()
{
    if (!m_pRecorder)
        return;
    // The running time decides whether the medium counts as used, so that a brief look does not. A
    // photo show is judged by time, single pictures by the number shown.
    const DWORD ran = timeGetTime() - m_nMediaStartTime;
    switch (Kind()) {
    case MEDIA_KIND_MUSIC:
        if (ran > kAudioUseMs)
            m_bAudioPlaybackUsed = true;
        break;
    case MEDIA_KIND_VIDEO:
        if (ran > kVideoUseMs)
            m_bVideoPlaybackUsed = true;
        break;
    case MEDIA_KIND_PICTURE:
        if (ran > kVideoUseMs)
            m_bFotoshowPlaybackUsed = true;
        if (m_pRecorder->PicturesShown() >= kPicturesShownForUse)
            m_bFotosPlaybackUsed = true;
        break;
    default: break;
    }
    // Only an end the bar did not cause itself leads on to the next medium. The timer lets this
    // notification return first, and killing it before setting it makes two ends in quick
    // succession advance once.
    if (!m_bBusy) {
        KillTimer(ID_MEDIA_BAR_ADVANCE_TIMER);
        SetTimer(ID_MEDIA_BAR_ADVANCE_TIMER, kMediaBarAdvanceMs);
    }
}

void CVCRContainerBottomBar::OnAdvanceTimer()
{
    // Windows timers repeat, so this one is stopped at once; otherwise it would skip on through
    // the list.
    KillTimer(ID_MEDIA_BAR_ADVANCE_TIMER);
    if (!m_pRecorder)
        return;
    m_bBusy = true;
    if (Kind() == MEDIA_KIND_MUSIC) {
        DoPreviewAction(5, nullptr);
        m_pRecorder->StepExplorerMusic(1);
    } else if (Kind() == MEDIA_KIND_VIDEO) {
        // A video advances just as if the forward button had been clicked, including the closing
        // of the old project.
        OnForward();
    } else if (RecorderState() == VRS_MEDIACENTER) {
        m_pRecorder->ClosePlaybackProject();
        m_pRecorder->ShowControlsContainer(SW_HIDE);
        // Posted, not sent, so that the change of section begins after this handler has finished.
        m_pRecorder->PostMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_TV);
    } else {
        // The flag is dropped first, so that OnBack runs under the same conditions as when its
        // button is pressed.
        m_bBusy = false;
        OnBack();
    }
    m_bBusy = false;
}

void CVCRContainerBottomBar::OnBack()
{
    if (!m_pRecorder || m_pRecorder->IsBusy())
        return;
    // The zoom ends and playback stops while the project is still open; after ClosePlaybackProject
    // the picture could no longer be found to restore its values.
    EndZoom();
    OnStop();
    m_pRecorder->ClosePlaybackProject();
    if (IsExplorerShown()) {
        // Back from the explorer itself: the page's start screen.
        m_pRecorder->ShowControlsContainer(SW_HIDE);
        m_pRecorder->ShowExplorerStart(0);
        m_pRecorder->SetStatusText("", VCR_STATUS_CLEAR, 0);
        OnStop();
        m_pRecorder->UpdateRemoteSubDialogs();
        return;
    }
    // Going back depends on where the user is: from the explorer to the start screen, from the
    // media center to the TV page, and from an open medium to the explorer.
    if (RecorderState() == VRS_MEDIACENTER) {
        m_pRecorder->ShowControlsContainer(SW_HIDE);
        m_pRecorder->PostMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_TV);
        return;
    }
    m_pRecorder->ClearExplorerFiles();
    m_pRecorder->OpenExplorer("");
    m_pRecorder->ShowPreview(false);
    m_pRecorder->UpdateRemoteSubDialogs();
    UpdateControls();
    if (CWnd* time = Control(IDC_VCRBAR_TIME))
        time->SetWindowText("");
    // Forgetting the last text makes the next SetTimeText write even the same time again; its
    // comparison would otherwise leave the field blank.
    m_strTimeText.clear();
    if (Kind() == MEDIA_KIND_PICTURE)
        ShowControl(IDC_VCRBAR_SLIDER, false);
    m_pRecorder->ResetPlaybackVideoFormat();
}

// ---- the slider ----

void CVCRContainerBottomBar::OnSlider()
{
    // After a drop that resumed playback, one scroll message is passed over so that it does not
    // move the position again. WindowProc clears the flag right after this call.
    if (m_bSliderDropped || !m_slider.GetSafeHwnd())
        return;
    const int position = int(m_slider.GetPos());
    if (!IsSmartPreviewPlaying() && RecorderState() != VRS_MEDIACENTER) {
        m_pRecorder->OnBarSlider(position);
        ShowStatusPath();
        return;
    }
    // In the smart preview and the media center, scroll messages count only during a drag with the
    // mouse.
    if (!m_bSliderDrag)
        return;
    m_nSliderDragPos = position;
    if (ProjektInfo* project = ActiveProject()) {
        // The position is a share of the project in thousandths: 250 in a project of 1000000
        // samples gives 250000.
        const int32_t samples = int32_t(project->pi_Size * (position * 0.001));
        char text[64] = {};
        FormatPositionByUnit(project, samples, text, 0, false);
        text[8] = '\0';
        // Written straight to the control, because SetTimeText refuses text during a drag in the
        // smart preview. The text is cut to eight characters as there.
        if (CWnd* time = Control(IDC_VCRBAR_TIME))
            time->SetWindowText(text);
        GetShuttleButtons().Locate(samples);
    }
}

// ---- keys and the remote control ----

UINT CVCRContainerBottomBar::FocusedHoldButton() const
{
    const UINT id = m_hold.FocusedControl();
    return IsHoldButton(id) ? id : 0;
}

bool CVCRContainerBottomBar::OnSpaceKey(UINT message, WPARAM key)
{
    if (message == WM_KEYDOWN && key == VK_SPACE) {
        // Goes through OnCommand, so the space bar takes the same path as the play button.
        SendMessage(WM_COMMAND, IDC_VCRBAR_PLAY, 0);
        return true;
    }
    return false;
}

bool CVCRContainerBottomBar::OnPageKey(UINT message, WPARAM key)
{
    if (key != VK_PRIOR && key != VK_NEXT)
        return false;
    const UINT id = key == VK_PRIOR ? IDC_VCRBAR_REWIND : IDC_VCRBAR_FORWARD;
    const bool stepsPictures = Kind() == MEDIA_KIND_PICTURE && m_pRecorder && !m_pRecorder->IsPhotoShowBuilt();
    if (message == WM_KEYDOWN) {
        // Single pictures step on every key down, repeats included. For other media the first key
        // down only starts the press, and the key up decides between a step and the end of a
        // shuttle.
        if (stepsPictures)
            PostMessage(WM_COMMAND, id);
        else if (!m_hold.PressedId())
            PressButton(id);
        return true;
    }
    if (message == WM_KEYUP) {
        // The release is noted before the command is sent, and OnStepCommand then measures the
        // hold and picks the action.
        m_hold.MarkReleased();
        if (!stepsPictures)
            SendMessage(WM_COMMAND, id);
        return true;
    }
    return false;
}

bool CVCRContainerBottomBar::PreRemoteCommand(int command, int keyState)
{
    if (!m_pRecorder)
        return false;
    // Enter presses the focused hold button; without one it is not the bar's.
    const UINT button = command == BAR_REMOTE_ENTER ? FocusedHoldButton() : BarRemoteHoldButton(command);
    if (button) {
        // A key state of -1 is the release; any other value is a press. Hold buttons need both
        // halves.
        keyState == -1 ? ReleaseButton(button) : PressButton(button);
        return true;
    }
    // Commands without a hold act on the press. Their release is reported as not handled.
    if (keyState == -1)
        return false;
    switch (command) {
    case BAR_REMOTE_MUTE: SendMessage(WM_COMMAND, IDC_MCBAR_MUTE); return true;
    case BAR_REMOTE_BACK: OnBack(); return true;
    case BAR_REMOTE_PLAY_PAUSE:
    case BAR_REMOTE_PLAY: OnPlayPause(); return true;
    case BAR_REMOTE_STOP: OnStop(); return true;
    default: return false;
    }
}

BOOL CVCRContainerBottomBar::PreTranslateMessage(MSG* msg)
{
    if (!m_pRecorder)
        return CZQPako_BeautyDialog::PreTranslateMessage(msg);
    if (HandEscapeToRecorder(msg, m_pRecorder))
        return TRUE;
    const UINT message = msg->message;
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && OnPageKey(message, msg->wParam))
        return TRUE;
    const UINT focused = FocusedHoldButton();
    if (message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        m_pRecorder->m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
        if (focused) {
            PressButton(focused);
            return TRUE;
        }
    }
    if (message == WM_KEYUP) {
        // Any key that comes up marks the release, so a shuttle also ends when the focus has moved
        // away from its button.
        m_hold.MarkReleased();
        if (msg->wParam == VK_RETURN && focused) {
            ReleaseButton(focused);
            return TRUE;
        }
    }
    // Only direct children of the bar count as a source; for other windows the id is 0, which
    // matches no button.
    const UINT sourceId = msg->hwnd && ::GetParent(msg->hwnd) == m_hWnd ? UINT(::GetDlgCtrlID(msg->hwnd)) : 0;
    if (message == WM_LBUTTONDOWN && IsHoldButton(sourceId))
        PressButton(sourceId);
    if (message == WM_LBUTTONDOWN && sourceId == IDC_VCRBAR_SLIDER) {
        // There are two ways of dragging. The smart preview and the media center keep the shuttle
        // in charge and mark the drag in m_bSliderDrag; otherwise playback is stopped now and
        // started again on release if it had been running.
        if (IsSmartPreviewPlaying() || RecorderState() == VRS_MEDIACENTER) {
            m_bSliderDrag = true;
            m_nSliderDragPos = -1;
            m_bSliderWasPlaying = IsProjectPlaying();
            // The shuttle stands still under the slider and locates where it is dragged.
            static_cast<void>(GetShuttleButtons().BeginSliderAction());
        } else {
            m_bSliderWasPlaying = IsProjectPlaying();
            EndZoom();
            if (m_bSliderWasPlaying)
                if (ProjektInfo* project = m_pRecorder->PlaybackProject())
                    StopPlaybackAndLocate(project, false);
        }
    }
    if (message == WM_LBUTTONUP) {
        m_hold.MarkReleased();
        if (sourceId == IDC_VCRBAR_SLIDER) {
            if (m_bSliderDrag) {
                m_bSliderDrag = false;
                m_nSliderDragPos = -1;
                GetShuttleButtons().EndAction(SHUTTLE_ACTION_SLIDER);
            } else if (m_bSliderWasPlaying) {
                if (ProjektInfo* project = m_pRecorder->PlaybackProject())
                    PlayMarkedRange(project);
                // Keeps the scroll message that follows the release from seeking once more in the
                // playback just resumed.
                m_bSliderDropped = true;
            }
        }
    }
    if (OnSpaceKey(message, msg->wParam))
        return TRUE;
    // Swallowed here, because the dialog's default handling would turn Escape into a cancel
    // command.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && (msg->wParam == VK_F4 || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CVCRContainerBottomBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == ID_BAR_HOLD_TIMER)
            OnHoldTimer();
        else if (wParam == ID_BAR_SHUTTLE_FORWARD_TIMER || wParam == ID_BAR_SHUTTLE_BACKWARD_TIMER)
            OnShuttleTick(UINT(wParam));
        else if (wParam == ID_MEDIA_BAR_ADVANCE_TIMER)
            OnAdvanceTimer();
        return 0;
    case WM_HSCROLL:
        if (m_pRecorder && HWND(lParam) == m_slider.GetSafeHwnd())
            OnSlider();
        // Cleared after OnSlider has looked at it, so a drop suppresses one scroll message and not
        // the next drag.
        m_bSliderDropped = false;
        break;
    case WM_BAR_CLEAR_STATUS:
        if (m_pRecorder)
            m_pRecorder->SetStatusText("", VCR_STATUS_MAIN, VCR_STATUS_STICKY);
        return 0;
    case WM_SETCURSOR:
        // wParam is the window under the mouse. The bar's own background is left out, and so are
        // clicks, so the text follows movement over the controls.
        if (HWND(wParam) != m_hWnd && HIWORD(lParam) == WM_MOUSEMOVE)
            ShowTooltipInStatusBar(UINT(::GetDlgCtrlID(HWND(wParam))));
        break;
    case WM_MOUSEMOVE:
        if (m_pRecorder)
            m_pRecorder->KeepControlsShown();
        break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- the pages' variants ----

CVCRContainerBottomBar_Videos::CVCRContainerBottomBar_Videos(CWnd* parent, CRecorder* recorder)
    : CVCRMediaPageBar(parent, recorder, "vcr/CVCRContainerBottomBar_Videos.ini")
{
}
CVCRContainerBottomBar_Fotos::CVCRContainerBottomBar_Fotos(CWnd* parent, CRecorder* recorder)
    : CVCRMediaPageBar(parent, recorder, "vcr/CVCRContainerBottomBar_Fotos.ini")
{
}
CVCRContainerBottomBar_Music::CVCRContainerBottomBar_Music(CWnd* parent, CRecorder* recorder)
    : CVCRMediaPageBar(parent, recorder, "vcr/CVCRContainerBottomBar_Music.ini")
{
}
// Derives straight from the common bar, so unlike the three bars above it names no layout file of
// its own.
CVCRContainerBottomBar_Online::CVCRContainerBottomBar_Online(CWnd* parent, CRecorder* recorder)
    : CVCRContainerBottomBar(parent, recorder, IDD_VCR_BAR_ONLINE)
{
}

// The page ids have to match those in MakeMediaPageBar, since template and bar belong together. An
// unknown page gives 0.
UINT MediaPageBarTemplate(UINT page)
{
    switch (page) {
    case 6613: return IDD_VCR_BAR_VIDEOS;
    case 6614: return IDD_VCR_BAR_FOTOS;
    case 6615: return IDD_VCR_BAR_MUSIC;
    case 6616: return IDD_VCR_BAR_ONLINE;
    default: return 0;
    }
}

// The bar is made with new and handed out as a plain pointer; nothing here deletes it. The caller
// has to expect nullptr for a page without a media bar.
CVCRContainerBottomBar* MakeMediaPageBar(UINT page, CWnd* parent, CRecorder* recorder)
{
    switch (page) {
    case 6613: return new CVCRContainerBottomBar_Videos(parent, recorder);
    case 6614: return new CVCRContainerBottomBar_Fotos(parent, recorder);
    case 6615: return new CVCRContainerBottomBar_Music(parent, recorder);
    case 6616: return new CVCRContainerBottomBar_Online(parent, recorder);
    default: return nullptr;
    }
}
