/*
 * Moves a position through a project by speed and elapsed time and passes it on as a play cursor,
 * a video picture, a tempo or a short audio range, depending on the mode. Start picks the project
 * and the mode, SetSpeed, SetOffset and Locate change the movement, Step passes the position on,
 * and Stop restores the master tempo and lets go of the project. CTransportShuttleButtons adds the
 * action in progress and speeds that grow while Shift is held. The base class reaches the player,
 * the monitor and the views mainly through the function table in Environment, which can be
 * exchanged and reset.
 */
#include "transport/ShuttleHandler.h"

#include "transport/PreviewStates.h"
#include "transport/RoundNearest.h"

#include "audio/Playback.h"
#include "audiofx/TempoSettings.h"
#include "core/MainFrameServices.h"
#include "core/Rounding.h"
#include "gui/core/Timers.h"
#include "listeners/MonitorServices.h"
#include "listeners/ViewServices.h"
#include "model/TitleServices.h"
#include "model/TimeFormats.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/UserTypes.h"
#include "shell/SaveSampleBase.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "views/ViewKeys.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinVarispeed = 0.25, kMaxVarispeed = 4.0;
constexpr uint32_t kCursorMoveFlags = 10;
constexpr int32_t kDefaultSampleRate = 48000;
constexpr double kArrowRepeatDelay = 250; // ms until a held arrow key shuttles
constexpr int32_t kMinScrubSamples = 128;
constexpr int32_t kFollowPlayLineOption = 0x1; // [Factors] Flags: the view follows the play line

void DefaultRequestPreviewState(uint32_t target) { RequestPreviewStateChange(GetPreviewState(), target, false); }
ProjektInfo* DefaultCurrentProject() { return GetMainFrameServices().GetCurrentProject(); }
ProjektInfo* DefaultMonitorProject() { return GetMonitorServices().GetMonitorProject(); }
void DefaultSetPlayCursor(ProjektInfo* project, int32_t position)
{
    SetPlayCursorPos(project, position, 0, kCursorMoveFlags);
    // The move draws nothing itself (it runs at every step): the views' line
    // goes from where the cursor was to where it is now, the START marker
    // with it.
    GetViewServices().RedrawPlayCursor(project);
    GetViewServices().DrawMarkersInViews(project);
}
void DefaultStartPlayback(ProjektInfo* project, int32_t position) { StartPlayback(project, 0, 0, position); }
void DefaultStopPlaying() { StopPlaying(); }
double DefaultMasterTempo(ProjektInfo* project) { return GetMasterTempoFactor(project, 0); }
void DefaultSetMasterTempo(ProjektInfo* project, double tempo) { SetMasterTempoPitch(project, tempo, 0, 5); }
void DefaultDrawVideo(ProjektInfo* project, int32_t position, int32_t /*last*/)
{
    // ChangeMode sends -1 when a video scrub ends: no picture is drawn then, but the view cursors
    // are still told.
    if (position >= 0)
        DrawVideoAtPosition(project, position, 0);
    GetViewServices().MoveViewCursors(project, position);
    // The style wizard's time code follows the scrubbed frame.
    if (position >= 0)
        GetTitleServices().UpdateTitleEditorPosition(position);
}
void DefaultShowNudgedPicture(ProjektInfo* project, int32_t position)
{
    MonitorServices& monitor = GetMonitorServices();
    (void)monitor.ShowPreviewPictureInMonitor(project, monitor.NudgePreviewPosition(project, position), nullptr);
}
void DefaultIdle()
{
    if (CWinApp* app = AfxGetApp())
        app->OnIdle(0);
}
unsigned DefaultKeyRepeatInterval() { return GetKeyRepeatInterval(); }

// The entries are matched to the fields of ShuttleEnvironment by order alone. Some share a
// signature, such as the current and the monitor project, so a swap of those would still compile.
constexpr ShuttleEnvironment kProgramShuttleEnvironment{
    &GetPreviewState,       &ResolvePendingPreview,    &DefaultRequestPreviewState,
    &GetPlayingProject,     &DefaultCurrentProject,    &DefaultMonitorProject,
    &GetPlayPosition,       &GetPlayCursorPos,         &DefaultSetPlayCursor,
    &DefaultStartPlayback,  &DefaultStopPlaying,       &DefaultMasterTempo,
    &DefaultSetMasterTempo, &DefaultDrawVideo,         &DefaultShowNudgedPicture,
    &DefaultIdle,           &DefaultKeyRepeatInterval,
};

ShuttleEnvironment& Environment()
{
    // A changeable copy of the program's table, shared by all handlers; ResetShuttleEnvironment
    // copies the constant over it again.
    static ShuttleEnvironment environment = kProgramShuttleEnvironment;
    return environment;
}

bool IsRunState(uint32_t state)
{
    // The bare class value is not a run state itself, only the states within the class are.
    return PreviewClass(state) == PREVIEW_STATECLASS_RUN && state != PREVIEW_STATECLASS_RUN;
}

// The engine plays: its position is the one to start from.
bool EnginePlaysIn(uint32_t state)
{
    return state == PREVIEW_STATE_ARRANGER_PLAYBACK || state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING ||
           IsRunState(state);
}

// Factors of a held arrow key with Shift, one per key-repeat interval.
constexpr double kArrowShiftFactors[46] = {5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 29, 30, 35, 40, 45, 50, 50, 50, 50, 50,
                                           50, 65, 70, 75, 75, 75, 75, 75, 85, 90, 90, 90, 95, 100};

} // namespace

ShuttleEnvironment& GetShuttleEnvironment() { return Environment(); }
void ResetShuttleEnvironment() { Environment() = kProgramShuttleEnvironment; }

double QuantizeShuttleSpeed(double speed)
{
    // The steps widen with the speed and are taken from the magnitude, so both directions round
    // alike: 0.34 becomes 0.3, 1.3 becomes 1.25, 3.3 becomes 3.5 and -7.4 becomes -7.
    const double a = std::fabs(speed);
    double q;
    if (a < 0.1)
        q = RoundToLong(a * 100, ROUND_NEAREST) * 0.01;
    else if (a < 0.5)
        q = RoundToLong(a * 10, ROUND_NEAREST) * 0.1;
    else if (a < 2)
        q = RoundToLong(a * 4, ROUND_NEAREST) * 0.25;
    else if (a < 5)
        q = RoundToLong(a * 2, ROUND_NEAREST) * 0.5;
    else
        q = RoundToLong(a, ROUND_NEAREST);
    return speed < 0 ? -q : q;
}

CTransportShuttleHandling::~CTransportShuttleHandling() = default;

// In milliseconds, which is why ComputePosition multiplies by 0.001.
double CTransportShuttleHandling::Now() const { return timeGetTime(); }

int32_t CTransportShuttleHandling::ProjectLength() const { return m_project ? m_project->pi_Size : 0; }

int32_t CTransportShuttleHandling::SampleRate() const
{
    // A rate of 0 would hold the position still and give an audio scrub frames of no length, hence
    // the default.
    return m_project && m_project->pi_Periods > 0 ? m_project->pi_Periods : kDefaultSampleRate;
}

bool CTransportShuttleHandling::CanShuttle()
{
    // GetShuttleProject has no project for a pending preview, but Start resolves the preview
    // before it asks, so shuttling is possible here.
    if (Environment().previewState() == PREVIEW_STATE_PREVIEW_PENDING)
        return true;
    bool isPreview = false;
    return GetShuttleProject(&isPreview) != nullptr;
}

ProjektInfo* CTransportShuttleHandling::GetShuttleProject(bool* isPreview)
{
    const ShuttleEnvironment& env = Environment();
    const uint32_t state = env.previewState();
    *isPreview = false;
    // With no preview the playing project goes before the current one. The next two states accept
    // just the playing one, and the remaining states count as previews, of which a plain file or a
    // pending one has no project and gives null.
    if (state == PREVIEW_STATE_NONE || state == PREVIEW_STATE_ARRANGER_PLAYBACK) {
        ProjektInfo* project = env.playbackProject();
        return project ? project : env.currentProject();
    }
    if (state == PREVIEW_STATE_EXTERNAL || state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING)
        return env.playbackProject();
    *isPreview = true;
    if (IsPlainFilePreview(state) || state == PREVIEW_STATE_PREVIEW_PENDING)
        return nullptr;
    return env.monitorProject();
}

bool CTransportShuttleHandling::IsPlaybackRunning() { return EnginePlaysIn(Environment().previewState()); }

int32_t CTransportShuttleHandling::GetRangeStart() const { return m_rangeStart > 0 ? m_rangeStart : 0; }

int32_t CTransportShuttleHandling::GetRangeEnd(const ProjektInfo* project) const
{
    // An end of 0 or less counts as unset. The project's length takes its place, or one second at
    // the default rate when there is no project at all.
    if (m_rangeEnd > 0)
        return m_rangeEnd;
    if (project)
        return project->pi_Size;
    if (m_project)
        return m_project->pi_Size;
    return kDefaultSampleRate;
}

void CTransportShuttleHandling::SetRange(int32_t old[2], const int32_t range[2])
{
    // The old range is written before the new one is read, so the two arrays must not be the same.
    GetRange(old);
    m_rangeStart = range[0];
    m_rangeEnd = range[1];
}

void CTransportShuttleHandling::ResetRange() { m_rangeStart = m_rangeEnd = -1; }

void CTransportShuttleHandling::GetRange(int32_t range[2]) const
{
    range[0] = m_rangeStart;
    range[1] = m_rangeEnd;
}

void CTransportShuttleHandling::GetSpeedLimits(double* min, double* max)
{
    *min = kMinVarispeed;
    *max = kMaxVarispeed;
}

bool CTransportShuttleHandling::Start(const int* mode, int flags)
{
    const ShuttleEnvironment& env = Environment();
    // A running shuttle has to be stopped first; a second Start changes nothing and answers false.
    if (IsActive() || !env.resolvePendingPreview())
        return false;
    bool isPreview = false;
    ProjektInfo* project = GetShuttleProject(&isPreview);
    if (!project)
        return false;
    const bool playing = IsPlaybackRunning();
    const int scrubModes = SHUTTLE_VIDEO_SCRUB | SHUTTLE_VARISPEED | SHUTTLE_AUDIO_SCRUB;
    // Without a running engine there is nothing to scrub, so the cursor mode must be allowed then.
    // It also serves while playing if no scrub mode is allowed.
    if (!(playing && (m_allowedModes & scrubModes)) && !(m_allowedModes & SHUTTLE_CURSOR))
        return false;
    m_project = project;
    m_isPreview = isPreview;
    m_stopAtEnds = (flags & SHUTTLE_STOP_AT_ENDS) != 0;
    const double tempo = env.masterTempo(project);
    // Stop writes this value back, so a tempo of 0 or less is replaced by normal speed.
    m_savedMasterTempo = tempo > 0 ? tempo : 1.0;
    m_lastTick = Now();
    m_jogOffset = 0;
    if (playing && (m_allowedModes & scrubModes)) {
        int newMode = SHUTTLE_VIDEO_SCRUB;
        // A mode given by the caller is taken as it is; otherwise varispeed goes before audio
        // scrub and audio scrub before video scrub.
        if (mode)
            newMode = *mode;
        else if (m_allowedModes & SHUTTLE_VARISPEED)
            newMode = SHUTTLE_VARISPEED;
        else if (m_allowedModes & SHUTTLE_AUDIO_SCRUB)
            newMode = SHUTTLE_AUDIO_SCRUB;
        m_speed = m_savedMasterTempo;
        // Read before ChangeMode, which stops the engine when the new mode is a video scrub.
        m_position = env.enginePosition(project);
        ChangeMode(SHUTTLE_IDLE, newMode);
    } else {
        m_speed = 0;
        m_position = env.playCursor(project);
        ChangeMode(SHUTTLE_IDLE, mode ? *mode : SHUTTLE_CURSOR);
    }
    return true;
}

bool CTransportShuttleHandling::ChangeMode(int from, int to)
{
    if (from == to)
        return true;
    const ShuttleEnvironment& env = Environment();
    bool halt = false, resume = false;
    // Decides what the engine must do. Entering a video scrub stops it and leaving one starts it
    // again, also on the way to idle, so playback goes on after the shuttle. Cursor and playback
    // modes can only return to idle, and the scrub modes and varispeed cannot change into them; a
    // refused change answers false and leaves the mode as it was.
    switch (from) {
    case SHUTTLE_IDLE: halt = to == SHUTTLE_VIDEO_SCRUB; break;
    case SHUTTLE_CURSOR:
        if (to != SHUTTLE_IDLE)
            return false;
        // Brings in the time since the last step, so the cursor ends where the shuttle really
        // stands.
        env.setPlayCursor(m_project, Round(ComputePosition()));
        break;
    case SHUTTLE_VIDEO_SCRUB:
        if (to == SHUTTLE_CURSOR || to == SHUTTLE_PLAYBACK)
            return false;
        env.drawVideo(m_project, -1, m_lastVideoPosition);
        // No picture counts as shown any more, so the next scrub draws its first one even at the
        // same position.
        m_lastVideoPosition = -1;
        resume = true;
        break;
    case SHUTTLE_VARISPEED:
    case SHUTTLE_AUDIO_SCRUB:
        if (to == SHUTTLE_CURSOR || to == SHUTTLE_PLAYBACK)
            return false;
        halt = to == SHUTTLE_VIDEO_SCRUB;
        break;
    case SHUTTLE_PLAYBACK:
        if (to != SHUTTLE_IDLE)
            return false;
        halt = true;
        break;
    default: break;
    }
    m_busy = true;
    if (halt) {
        if (m_isPreview)
            env.requestPreviewState(PREVIEW_STATE_SMARTPREVIEW_PAUSED);
        else
            env.stopPlaying();
    }
    if (resume) {
        if (m_isPreview) {
            // The state request carries no position, so the cursor is set before it.
            env.setPlayCursor(m_project, Round(std::trunc(ComputePosition())));
            env.requestPreviewState(PREVIEW_STATE_SMARTPREVIEW_RUNNING);
        } else {
            env.startPlayback(m_project, Round(ComputePosition()));
        }
    }
    m_busy = false;
    // Set last: ComputePosition above still has to see the old mode, because in varispeed or idle
    // it would leave out the time since the last step.
    m_mode = to;
    return true;
}

void CTransportShuttleHandling::Stop()
{
    // The tempo goes back before ChangeMode, so playback resumed there starts at the saved tempo.
    // The project is cleared after it, because ChangeMode still needs it.
    if (m_project)
        Environment().setMasterTempo(m_project, m_savedMasterTempo);
    if (IsActive())
        ChangeMode(m_mode, SHUTTLE_IDLE);
    m_mode = SHUTTLE_IDLE;
    m_project = nullptr;
    m_stopAtEnds = false;
}

void CTransportShuttleHandling::SetSpeed(double speed)
{
    const ShuttleEnvironment& env = Environment();
    const bool varispeedAllowed = (m_allowedModes & SHUTTLE_VARISPEED) != 0;
    // Zero and negative speeds fall outside as well, so standing still and running backwards need
    // a scrub mode.
    const bool inLimits = speed >= kMinVarispeed && speed <= kMaxVarispeed;
    switch (m_mode) {
    case SHUTTLE_VIDEO_SCRUB:
    case SHUTTLE_AUDIO_SCRUB:
        m_speed = speed;
        // The engine can play this speed itself: 1.5 becomes a master tempo of 1.5 and the scrub
        // ends.
        if (inLimits && varispeedAllowed) {
            env.setMasterTempo(m_project, speed);
            ChangeMode(m_mode, SHUTTLE_VARISPEED);
        }
        break;
    case SHUTTLE_VARISPEED:
        if (inLimits && varispeedAllowed) {
            env.setMasterTempo(m_project, speed);
            m_speed = speed;
        } else if (m_allowedModes & (SHUTTLE_VIDEO_SCRUB | SHUTTLE_AUDIO_SCRUB)) {
            m_speed = speed;
            // In varispeed the engine kept the position, so it is fetched from there and the clock
            // restarted; otherwise the time spent in varispeed would be added once more. If no
            // scrub mode is allowed, the old speed stays.
            m_lastTick = Now();
            m_position = env.enginePosition(m_project);
            env.setMasterTempo(m_project, m_savedMasterTempo);
            ChangeMode(m_mode, (m_allowedModes & SHUTTLE_AUDIO_SCRUB) ? SHUTTLE_AUDIO_SCRUB : SHUTTLE_VIDEO_SCRUB);
        }
        break;
    case SHUTTLE_CURSOR: m_speed = speed; break;
    case SHUTTLE_PLAYBACK: {
        const double old = m_speed;
        m_speed = speed;
        if (old != speed) {
            m_busy = true;
            // The engine plays at exactly 1.0 and is silent at other speeds, where Step moves the
            // cursor. A change between two other speeds leaves it alone.
            if (old != 1.0 && speed == 1.0)
                env.startPlayback(m_project, env.playCursor(m_project));
            else if (old == 1.0)
                env.stopPlaying();
            m_busy = false;
        }
        break;
    }
    default: break;
    }
    Step();
}

void CTransportShuttleHandling::SetOffset(double seconds)
{
    // Replaces the offset instead of adding to it: ComputePosition adds it to m_position without
    // storing the sum, so sending 0.04 s twice still moves 1920 samples at a rate of 48000.
    m_jogOffset = seconds;
    Step();
}

void CTransportShuttleHandling::Locate(double position)
{
    if (!IsActive())
        return;
    if (m_mode != SHUTTLE_CURSOR)
        position = std::clamp(position, 0.0, static_cast<double>(ProjectLength()));
    // The old offset and the time since the last step belong to the place left behind, so both are
    // dropped before Step.
    m_position = position;
    m_jogOffset = 0;
    m_lastTick = Now();
    Step();
}

double CTransportShuttleHandling::GetStartPosition()
{
    if (IsActive())
        return ComputePosition();
    const ShuttleEnvironment& env = Environment();
    bool isPreview = false;
    ProjektInfo* project = GetShuttleProject(&isPreview);
    if (!project)
        return 0;
    const uint32_t state = env.previewState();
    double position;
    if (state == PREVIEW_STATE_EXTERNAL || EnginePlaysIn(state))
        position = env.enginePosition(project);
    else if (state == PREVIEW_STATE_PREVIEW_PENDING)
        position = 0;
    else
        position = env.playCursor(project);
    // A negative engine position is no usable start, so the cursor takes its place.
    return position < 0 ? env.playCursor(project) : position;
}

double CTransportShuttleHandling::ComputePosition()
{
    if (!m_project)
        return 0;
    const double rate = SampleRate();
    if (m_mode == SHUTTLE_CURSOR || m_mode == SHUTTLE_VIDEO_SCRUB || m_mode == SHUTTLE_AUDIO_SCRUB ||
        m_mode == SHUTTLE_PLAYBACK) {
        // Not a plain getter: each call uses up the time since the last one, so uneven steps do
        // not change the speed. 40 ms at speed 2 and a rate of 48000 add 3840 samples. In
        // varispeed m_position stays as it was.
        const double now = Now();
        m_position += (now - m_lastTick) * rate * m_speed * 0.001;
        // Kept one sample before the range's end; if the end lies before the start, the start
        // wins.
        m_position = std::max(std::min(m_position, GetRangeEnd(nullptr) - 1.0), static_cast<double>(GetRangeStart()));
        m_lastTick = now;
    }
    return std::clamp(m_position + rate * m_jogOffset, 0.0, static_cast<double>(ProjectLength()));
}

void CTransportShuttleHandling::Step()
{
    if (!m_project)
        return;
    const ShuttleEnvironment& env = Environment();
    const double previous = m_position;
    const double p = ComputePosition();
    // The shuttle must have stood still at an end for one step, so the step that arrives there is
    // still shown. In a project of 48000 samples at speed 1 that is position 47999.
    if (m_stopAtEnds && p == previous && ((p <= 0 && m_speed <= 0) || (p >= ProjectLength() - 1 && m_speed >= 0))) {
        // The EndAtRest of CTransportShuttleButtons stops the shuttle and clears m_project, so
        // nothing may use the project afterwards.
        EndAtRest();
        return;
    }
    // The engine moves the cursor itself at this speed. The position was computed above all the
    // same, so it is up to date when the speed changes.
    if (m_mode == SHUTTLE_PLAYBACK && m_speed == 1.0)
        return;
    switch (m_mode) {
    case SHUTTLE_CURSOR:
    case SHUTTLE_PLAYBACK: {
        // The view does not scroll after a shuttled cursor: the option that
        // follows the play line is off while the cursor moves.
        const int32_t follow = SaveSampleBase.Flags & kFollowPlayLineOption;
        SaveSampleBase.Flags &= ~kFollowPlayLineOption;
        env.setPlayCursor(m_project, Round(p));
        SaveSampleBase.Flags |= follow;
        break;
    }
    case SHUTTLE_VIDEO_SCRUB: {
        const int32_t d = Round(p);
        // A scrub at rest neither draws the same picture again nor runs the idle work.
        if (d == m_lastVideoPosition)
            return;
        env.drawVideo(m_project, d, m_lastVideoPosition);
        m_lastVideoPosition = d;
        break;
    }
    case SHUTTLE_AUDIO_SCRUB: {
        const double frameRate = GetProjektFrameRate(m_project);
        const double perFrame = frameRate > 0 ? SampleRate() / frameRate : SampleRate();
        // The range becomes the whole frame around the position: at 48000 and 25 frames per second
        // a frame has 1920 samples, so position 5000 lies in frame 2 and gives 3840 to 5759. Very
        // short frames are stretched to the minimum.
        const double frame = std::floor(p / perFrame);
        RangeInfoRecord& range = m_project->RangeInfo;
        range.ri_Left = Round(frame * perFrame);
        range.ri_Right = std::max(Round((frame + 1) * perFrame) - 1, range.ri_Left + kMinScrubSamples);
        break;
    }
    default: return;
    }
    env.idle();
}

CTransportShuttleButtons::~CTransportShuttleButtons() = default;

bool CTransportShuttleButtons::EndAtRest()
{
    EndAction(m_buttonAction);
    m_shiftHeld = false;
    return true;
}

bool CTransportShuttleButtons::BeginButtonAction(int action, double baseSpeed)
{
    EndCurrentAction();
    if (!Start(nullptr, 0))
        return false;
    // Set before the speed, because GetSpeedFactor chooses its Shift curve by the action.
    m_buttonAction = action;
    SetRequestedSpeed(baseSpeed);
    return true;
}

bool CTransportShuttleButtons::BeginSliderAction()
{
    EndCurrentAction();
    if (!Start(nullptr, 0))
        return false;
    // Playback starts with the current tempo as its speed; EndAction needs it to leave the
    // standstill again.
    m_savedSpeed = GetSpeed();
    SetSpeed(0);
    m_buttonAction = SHUTTLE_ACTION_SLIDER;
    return true;
}

void CTransportShuttleButtons::EndAction(int action)
{
    // An action that another has replaced is ignored, so the late release of one button does not
    // stop the next one.
    if (!IsActive() || m_buttonAction != action || action == SHUTTLE_ACTION_NONE)
        return;
    // Must come before Stop, after which SetSpeed has no mode to act on. With playback at tempo 1
    // and varispeed allowed, this changes the scrub back to varispeed.
    if (action == SHUTTLE_ACTION_JOG || action == SHUTTLE_ACTION_SLIDER)
        SetSpeed(m_savedSpeed);
    Stop();
    m_buttonAction = SHUTTLE_ACTION_NONE;
    // An arrow key let go before its repeat began must not fire the repeat
    // on the first tick of whatever shuttle runs next.
    m_pressTime = 0;
}

void CTransportShuttleButtons::EndCurrentAction()
{
    EndAction(m_buttonAction);
    // Makes the Shift curve of the next action start from its beginning, even if the key stays
    // down.
    m_shiftHeld = false;
}

void CTransportShuttleButtons::SetRequestedSpeed(double speed)
{
    // Keeps the speed without Shift, so that GetSpeedFactor can apply the growing factor to it
    // afresh instead of multiplying its own results.
    m_requestedSpeed = speed;
    SetSpeed(GetSpeedFactor());
}

void CTransportShuttleButtons::StepFrames(double frames)
{
    if (!m_project)
        return;
    const double frameRate = GetProjektFrameRate(m_project);
    if (frameRate > 0)
        Locate(GetStartPosition() + SampleRate() * frames / frameRate);
}

double CTransportShuttleButtons::GetSpeedFactor()
{
    // Returns a complete speed, the requested one times the Shift factor, already quantized.
    double v = m_requestedSpeed;
    const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    if (shift) {
        const double now = Now();
        // The time counts from the first call that sees Shift down, and letting go starts it over.
        if (!m_shiftHeld)
            m_shiftStart = now;
        const double t = now - m_shiftStart;
        if (m_buttonAction == SHUTTLE_ACTION_LEFT_KEY || m_buttonAction == SHUTTLE_ACTION_RIGHT_KEY) {
            unsigned step = Environment().keyRepeatInterval();
            // Keeps the division below from having a divisor of 0.
            if (step < 1)
                step = 50;
            // With an interval of 33 ms, 340 ms of Shift give index 10 and a factor of 16. After
            // the last entry the factor stays at 100.
            const size_t i = std::min<size_t>(static_cast<size_t>(t / step), 45);
            v *= kArrowShiftFactors[i];
        } else {
            // The factor starts at 2, reaches 16 after 1.5 seconds and stops growing at 30 after 3
            // seconds.
            v *= std::clamp(2 + t * 0.009333333333333332, 2.0, 30.0);
        }
    }
    m_shiftHeld = shift;
    return QuantizeShuttleSpeed(v);
}

void CTransportShuttleButtons::Step()
{
    const int action = m_buttonAction;
    // The key's release is read from the keyboard itself, so the action ends even when no key-up
    // message arrives here.
    if ((action == SHUTTLE_ACTION_LEFT_KEY && !(GetAsyncKeyState(VK_LEFT) & 0x8000)) ||
        (action == SHUTTLE_ACTION_RIGHT_KEY && !(GetAsyncKeyState(VK_RIGHT) & 0x8000))) {
        EndAction(action);
        return;
    }
    const bool arrow = action == SHUTTLE_ACTION_LEFT_KEY || action == SHUTTLE_ACTION_RIGHT_KEY;
    if (m_pressTime != 0 && Now() > m_pressTime + kArrowRepeatDelay) {
        // 0 means that no press is waiting, so the change from a single press to a held key
        // happens once per press.
        m_pressTime = 0;
        if (arrow)
            m_requestedSpeed = action == SHUTTLE_ACTION_LEFT_KEY ? -1.0 : 1.0;
        SetSpeed(GetSpeedFactor());
        // SetSpeed has stepped already; going on would step a second time for the same call.
        return;
    }
    // These actions follow Shift while they run, so their speed is worked out at each step.
    // Shuttle, jog and slider keep the speed given to them.
    if (arrow || action == SHUTTLE_ACTION_REWIND || action == SHUTTLE_ACTION_FORWARD) {
        const double s = GetSpeedFactor();
        if (!IsNearlyEqual(s, m_speed, 1e-6)) {
            SetSpeed(s);
            return;
        }
    }
    CTransportShuttleHandling::Step();
}

CTransportShuttleButtons& GetShuttleButtons()
{
    // One handler for the whole program: starting an action from one control therefore ends an
    // action begun by another. Callers do not own it.
    static CTransportShuttleButtons handler;
    return handler;
}
