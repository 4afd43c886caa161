/*
 * Carries out the play, stop, rewind, forward, locate and record commands, the keyboard shuttle
 * and the slider, and publishes them as services to the rest of the program. The commands first
 * ask the preview state: in the plain states they act on the project passed in, otherwise they
 * request a new preview state and move the cursor of the project that is playing. The keyboard
 * shuttle and the arrow keys share the one shuttle handler, whose button action tells who holds
 * it, so a running action is ended before another starts. InstallTransportServices fills the
 * service table and RemoveTransportServices empties it.
 */
#include "transport/TransportCommands.h"

#include "transport/PreviewStates.h"
#include "transport/PreviewTakes.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportPanel.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "editing/CommandStateUI.h"
#include "editing/VirtClip.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/MonitorServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ProgramNotify.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/VideoServices.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "model/TitleServices.h"
#include "platform/user/MessageQueue.h"
#include "recording/SourceChoice.h"
#include "core/Rounding.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "gui/core/Timers.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "transport/ShuttleControls.h"
#include "transport/controls/PlayPositionWindows.h"
#include "platform/user/UserTypes.h"
#include "shell/CommandStateRules.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kPlayMarkedRange = 0x08;    // pi_PlayMode: play the marked range
constexpr uint32_t kStopAtPlayPosition = 0x2; // BasicsettingFlags: the cursor stays where playback stopped
constexpr double kMaxShuttleSpeed = 128;
// The halt key of the keyboard shuttle, as key code and as character.
constexpr WPARAM kHaltKey = 'K', kHaltChar = 'k';
// The upper end of the key message range that KeyboardHaltPending takes from the queue. The range
// includes character messages, which is why the halt key is also known by its character.
constexpr UINT kLastKeyMessage = 0x108;

// The keyboard shuttle runs the shuttle handler's shuttle action.
bool KeyboardShuttleRuns()
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    // Both tests are needed: an active handler may belong to a jog, a button, the slider or an
    // arrow key, and those must not be sped up or halted from here.
    return handler.IsActive() && handler.GetButtonAction() == SHUTTLE_ACTION_SHUTTLE;
}

// True for the states in which a command works directly on the project it was given, without a
// preview state change.
bool IsPlainState(uint32_t state)
{
    return state == PREVIEW_STATE_NONE || state == PREVIEW_STATE_ARRANGER_PLAYBACK ||
           state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING;
}

// The state a stopped file preview falls back to: a video file stays pending, other files end the
// preview.
uint32_t ArmedOrNone() { return IsCurrentPreviewFileVideo() ? PREVIEW_STATECLASS_PENDING : PREVIEW_STATECLASS_NONE; }

void ShowShuttleSpeed(double speed)
{
    char text[100];
    std::snprintf(text, sizeof text, LoadResStringDefault(IDS_SHUTTLE_SPEED, "Speed %.2f times"), speed);
    GetMainFrameServices().SetStatusText(text);
}

void StepKeyboardShuttle(bool slow, bool plain, bool forward)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    // Taken before the start below, so the first press counts as not running and gets the start
    // speed instead of a doubling of the handler's previous speed.
    const bool running = KeyboardShuttleRuns();
    if (!running) {
        if (IsPlaying(nullptr, 0))
            StopPlaybackAndLocate(nullptr, true);
        // The handler serves one action at a time, so a jog, slider or held button has to end
        // before Start sets up the new movement.
        handler.EndCurrentAction();
        // The plain shuttle moves the cursor; the other plays at speed 1 and stops at the ends.
        const int playback = SHUTTLE_PLAYBACK;
        if (plain ? handler.Start(nullptr, 0) : handler.Start(&playback, SHUTTLE_STOP_AT_ENDS))
            handler.SetButtonAction(SHUTTLE_ACTION_SHUTTLE);
    }
    const double current = running ? handler.GetSpeed() : 0;
    // Pressed against the running direction: a halt key typed meanwhile wins.
    const double start = slow ? 0.125 : 1.0;
    // Looks for a halt key only while the press would merely halve the speed. When one was found
    // the shuttle has been dealt with already, and setting a speed now would undo that.
    if (running && (forward ? current < -start : current > start) && KeyboardHaltPending())
        return;
    const double speed = NextKeyboardShuttleSpeed(current, running, slow, forward);
    handler.SetSpeed(speed);
    ShowShuttleSpeed(speed);
}

// The panel's controls with their commands, for the shortcut texts.
const TransportControlRecord* TransportControlRecords(size_t* count)
{
    // Built from the control table on the first call and kept for the program's run, so the
    // pointer handed out stays valid and a later change of the table does not show.
    static const std::vector<TransportControlRecord> records = [] {
        size_t rows = 0;
        const TrakoControlRow* table = GetTrakoControlTable(&rows);
        std::vector<TransportControlRecord> out;
        for (size_t i = 0; i < rows; ++i)
            out.push_back({table[i].id, table[i].command, table[i].second});
        return out;
    }();
    *count = records.size();
    return records.data();
}

} // namespace

// Works as a toggle: no preview starts the project, arrangement or monitor playback stops, a plain
// file preview is dropped or armed, a running smart preview pauses, and other states are asked to
// run. An external state is left alone but still answers 1; 0 means that the help flag took the
// command or that there was no project to play.
int TransportPlay(ProjektInfo* project)
{
    if (ConsumeHelpCommandFlag())
        return 0;
    const uint32_t state = GetPreviewState();
    if (state == PREVIEW_STATE_NONE) {
        if (!project)
            return 0;
        NormalizeStartEndMarkers(project, nullptr);
        if (project->pi_PlayMode & kPlayMarkedRange)
            PlayMarkedRange(project);
        else
            PlayFromPosition(project, -1);
    } else if (state == PREVIEW_STATE_ARRANGER_PLAYBACK || state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING) {
        // False leaves the cursor where playback stopped, whatever kStopAtPlayPosition says;
        // TransportStop follows that setting.
        StopPlaybackAndLocate(project, false);
    } else if (IsPlainFilePreview(state)) {
        RequestFromPreviewState(ArmedOrNone(), false);
    } else if (state == PREVIEW_STATE_SMARTPREVIEW_RUNNING) {
        RequestFromPreviewState(PREVIEW_STATECLASS_PAUSED, false);
    } else if (state != PREVIEW_STATE_EXTERNAL) {
        RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
    }
    return 1;
}

void TransportStop(ProjektInfo* project)
{
    if (ConsumeHelpCommandFlag())
        return;
    // Ends a running shuttle, jog or button action before the preview state is read, so that the
    // handler does not go on moving the position after the stop.
    GetShuttleButtons().EndCurrentAction();
    const uint32_t state = GetPreviewState();
    if (IsPlainState(state)) {
        StopPlaybackAndLocate(project, !(SaveSampleBase.BasicsettingFlags & kStopAtPlayPosition));
        return;
    }
    // Other preview states, such as a paused smart preview or an external one, are left as they
    // are.
    if (IsPlainFilePreview(state) || state == PREVIEW_STATE_SMARTPREVIEW_RUNNING)
        RequestFromPreviewState(ArmedOrNone(), false);
}

void TransportRewind(ProjektInfo* project)
{
    if (ConsumeHelpCommandFlag())
        return;
    const uint32_t state = GetPreviewState();
    if (IsPlainState(state)) {
        StepPlayCursorBack(project);
        return;
    }
    const bool smartRunning = state == PREVIEW_STATE_SMARTPREVIEW_RUNNING;
    // A running smart preview is paused for the cursor step and set running again below. Other
    // states are requested anew unchanged, and for a plain file preview, a pending or an external
    // one that request is all that happens.
    RequestFromPreviewState(smartRunning ? PREVIEW_STATECLASS_PAUSED : state, true);
    if (state != PREVIEW_STATE_EXTERNAL && !IsPlainFilePreview(state) && state != PREVIEW_STATE_PREVIEW_PENDING)
        if (ProjektInfo* playing = GetPlayingProject())
            StepPlayCursorBack(playing);
    if (smartRunning)
        RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
}

void TransportFastForward(ProjektInfo* project)
{
    if (ConsumeHelpCommandFlag())
        return;
    const uint32_t state = GetPreviewState();
    if (IsPlainState(state)) {
        StepPlayCursorForward(project);
        return;
    }
    const bool smartRunning = state == PREVIEW_STATE_SMARTPREVIEW_RUNNING;
    // A pending preview is paused too, as stepping needs the paused state, but only one that was
    // running before is started again at the end.
    const bool pause = smartRunning || state == PREVIEW_STATE_PREVIEW_PENDING;
    RequestFromPreviewState(pause ? PREVIEW_STATECLASS_PAUSED : state, smartRunning);
    // Asks for the state again instead of trusting the request: the cursor steps forward only when
    // the preview really is paused now.
    if (PreviewClass(GetPreviewState()) == PREVIEW_STATECLASS_PAUSED)
        if (ProjektInfo* playing = GetPlayingProject())
            StepPlayCursorForward(playing);
    if (smartRunning)
        RequestFromPreviewState(PREVIEW_STATE_SMARTPREVIEW_RUNNING, false);
}

void TransportLocate(ProjektInfo* project, int32_t position)
{
    if (ConsumeHelpCommandFlag())
        return;
    const uint32_t state = GetPreviewState();
    if (IsPlainState(state)) {
        LocatePlayCursor(project, position);
        return;
    }
    // A plain file preview is ended and a running smart preview paused before the locate; other
    // states are requested as they are.
    uint32_t target = state;
    if (IsPlainFilePreview(state))
        target = PREVIEW_STATECLASS_NONE;
    else if (state == PREVIEW_STATE_SMARTPREVIEW_RUNNING)
        target = PREVIEW_STATECLASS_PAUSED;
    RequestFromPreviewState(target, true);
    // Tests the state from before the request, while the playing project is asked for after it.
    // The project passed in is not moved here, since it need not be the one the preview plays.
    if (state != PREVIEW_STATE_EXTERNAL && !IsPlainFilePreview(state) && state != PREVIEW_STATE_PREVIEW_PENDING)
        if (ProjektInfo* playing = GetPlayingProject())
            LocatePlayCursor(playing, position);
    // Goes by the state now reached: a preview in the run class is asked to run on from the new
    // position, one that was paused above stays paused.
    if (PreviewClass(GetPreviewState()) == PREVIEW_STATECLASS_RUN)
        RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
}

// Position 0 is the project's beginning, not its start marker. The help flag is consumed inside
// TransportLocate, so testing it here as well would swallow it too early.
void TransportStopAndRewind(ProjektInfo* project) { TransportLocate(project, 0); }

void TransportRecord(ProjektInfo*)
{
    if (ConsumeHelpCommandFlag())
        return;
    // The preview goes first, so that the source choice opens without one.
    RequestFromPreviewState(PREVIEW_STATECLASS_NONE, false);
    ChooseRecordingSource();
}

// Maps a slider value between minimum and maximum onto a sample range and puts the play cursor
// there. Unlike the button commands it does not look at the help flag. While a plain file preview
// is shown the slider moves nothing.
void LocateFromSlider(ProjektInfo* project, int32_t value, int32_t minimum, int32_t maximum, bool commit,
                      int32_t rangeStart, int32_t rangeEnd)
{
    uint32_t state = GetPreviewState();
    if (state == PREVIEW_STATE_SMARTPREVIEW_RUNNING || state == PREVIEW_STATE_PREVIEW_PENDING)
        RequestFromPreviewState(PREVIEW_STATECLASS_PAUSED, false);
    // Read again because the pause requested above may have changed it; the tests below must see
    // the present state.
    state = GetPreviewState();
    if (IsPlainFilePreview(state))
        return;
    if (!IsPlainState(state) && state != PREVIEW_STATE_EXTERNAL)
        if (ProjektInfo* playing = GetPlayingProject())
            project = playing;
    // Equal limits would make the scaling below divide by zero.
    if (!project || maximum == minimum)
        return;
    // An empty or reversed range stands for the whole project.
    if (rangeStart >= rangeEnd) {
        rangeStart = 0;
        rangeEnd = project->pi_Size;
    }
    const double span = static_cast<double>(rangeEnd) - rangeStart;
    // Worked in double, since value times span can exceed 32 bits. Value 25 on a slider from 0 to
    // 100 over the range 1000 to 5000 gives 25 * 4000 / 100 + 1000 = 2000.
    const int32_t position = static_cast<int32_t>(RoundToLong(
        (static_cast<double>(value) - minimum) * span / (static_cast<double>(maximum) - minimum) + rangeStart, 0.5));
    // Letting go of the slider in a smart preview also moves the start marker and the left edge of
    // the range to the new position; mere dragging moves just the cursor. Both states are
    // accepted, as the pause may not have been reached.
    if (commit && (state == PREVIEW_STATE_SMARTPREVIEW_RUNNING || state == PREVIEW_STATE_SMARTPREVIEW_PAUSED)) {
        if (MarkerListEntry* start = FindStartMarker(project))
            MoveCursorEntry(project, start, position, -1, 0, nullptr);
        project->RangeInfo.ri_Left = position;
    }
    SetPlayCursorPosition(project, position, commit);
}

void TransportMoveEndToProjektEnd(ProjektInfo* project)
{
    if (!ConsumeHelpCommandFlag())
        MoveEndMarkerToProjektEnd(project);
}

// Each press in the running direction doubles the speed up to 128; each press against it halves
// the speed down to the start speed and then turns round. Forward presses from -4 give -2, -1, 1,
// 2, so the shuttle never rests at 0 in between. A running speed of 0 goes to the start speed.
double NextKeyboardShuttleSpeed(double speed, bool running, bool slow, bool forward)
{
    const double start = slow ? 0.125 : 1.0;
    // Worked in the press's own direction, then turned back.
    const double sign = forward ? 1 : -1;
    if (!running)
        return sign * start;
    const double s = sign * speed;
    if (s > 0) {
        const double doubled = std::min(2 * s, kMaxShuttleSpeed);
        // Crossing real time stops at exactly 1: 0.75 would double to 1.5 and gives 1 instead. The
        // slow steps 0.125, 0.25, 0.5 meet 1 by themselves.
        return sign * (s < 1 && doubled >= 1 ? 1.0 : doubled);
    }
    return sign * (s < -start ? s / 2 : start);
}

void KeyboardShuttleForward(bool slow, bool plain) { StepKeyboardShuttle(slow, plain, true); }
void KeyboardShuttleBackward(bool slow, bool plain) { StepKeyboardShuttle(slow, plain, false); }

// Without a keyboard shuttle the halt key stops normal playback and leaves the cursor where it
// stopped. It answers 1 in every case, so the key counts as handled even when nothing was running.
int KeyboardShuttleHalt()
{
    if (!KeyboardShuttleRuns()) {
        if (IsPlaying(nullptr, 0))
            StopPlaybackAndLocate(nullptr, false);
        return 1;
    }
    CTransportShuttleButtons& handler = GetShuttleButtons();
    bool isPreview = false;
    handler.GetShuttleProject(&isPreview);
    if (isPreview)
        return 1; // a preview shuttle stops with its preview
    handler.SetButtonAction(SHUTTLE_ACTION_NONE);
    handler.Stop();
    GetMainFrameServices().SetStatusText(" ");
    return 1;
}

// Empties the main window's queue of key messages to find a halt key typed behind the present one.
// If there is one, the shuttle is halted and the other keys are thrown away, also those typed
// before it; otherwise they are delivered as usual. Answers 1 when it halted.
int KeyboardHaltPending()
{
    HWND main = GetMainFrameServices().GetMainFrameHwnd();
    std::vector<MSG> taken;
    bool halted = false;
    MSG message{};
    while (PeekMessage(&message, main, WM_KEYDOWN, kLastKeyMessage, PM_REMOVE)) {
        if (message.wParam == kHaltKey || message.wParam == kHaltChar) {
            KeyboardShuttleHalt();
            halted = true;
        } else {
            taken.push_back(message);
        }
    }
    if (halted)
        return 1;
    // Delivered in typing order, and only after the queue is drained: TranslateMessage posts
    // character messages, which the loop above would otherwise pick up again. Without this the
    // removed keys would be lost.
    for (const MSG& kept : taken) {
        TranslateMessage(&kept);
        DispatchMessage(&kept);
    }
    return 0;
}

bool IsKeyboardShuttleRunning() { return KeyboardShuttleRuns(); }
// 0 also while the handler moves for another action, so its speed is not mistaken for the
// keyboard's.
double GetKeyboardShuttleSpeed() { return KeyboardShuttleRuns() ? GetShuttleButtons().GetSpeed() : 0; }

void BroadcastPlayPosition(ProjektInfo* project, int32_t position, bool redrawVideo)
{
    if (!project)
        return;
    // A negative position stands for the start marker, held at 0 or above.
    if (position < 0)
        position = std::max(GetStartMarkerPosition(project), 0);
    char text[100] = {};
    FormatPositionByUnit(project, position, text, project->pi_TimeUnit == TIMEUNIT_BARS ? 0 : TCF_TWO_DIGIT_HOURS,
                         true);
    TvRecorderServices& recorder = GetTvRecorderServices();
    if (recorder.GetRecorderWindow()) {
        const int32_t reported = recorder.GetRecorderRecordingLength();
        // A positive recording length goes before the project's size.
        const int64_t length = reported > 0 ? reported : project->pi_Size;
        // Multiplied in 64 bits, as position times 1000 leaves the 32-bit range beyond about 2.1
        // million samples. 26460000 of 52920000 gives 500; -1 stands for a busy recorder or an
        // unknown length.
        const int32_t permille = recorder.IsRecorderBusy() || length <= 0
                                     ? -1
                                     : static_cast<int32_t>(int64_t{position} * 1000 / length);
        recorder.ShowRecorderPlayPosition(permille, text);
    }
    if (redrawVideo && project->pi_Kind == PROJEKT_KIND_VIP)
        GetVideoServices().DrawVideoAtPlayCursor(project);
    GetTitleServices().UpdateTitleEditorPosition(position);
    GetMusicServices().NotifyMusicToolPlayPosition(project, position);
    if (CGeneralProgramListenerAccu* listeners = GetProgramListenerAccu())
        listeners->NotifyPlayPosition(PlayPositionEvent::Broadcast, project, position);
    for (CNewTrakoWindowBase* panel : CNewTrakoWindowBase::Panels())
        panel->RefreshPositionControls();
    // The windows lent to the transport show the position through their
    // owners' update handlers.
    for (CWnd* window : GetPlayPositionWindows())
        UpdateWindowCommandStates(window, true, true, true);
}

// Answers 1 when the message is used up here and 0 when the caller should pass it on. In recorder
// mode the keys are left alone altogether.
int HandleTransportKeys(MSG* message)
{
    if (!message || GetTvRecorderServices().IsRecorderMode())
        return 0;
    CTransportShuttleButtons& handler = GetShuttleButtons();
    const int action = handler.GetButtonAction();
    const bool arrowShuttle = action == SHUTTLE_ACTION_LEFT_KEY || action == SHUTTLE_ACTION_RIGHT_KEY;
    if (handler.IsActive() && arrowShuttle && message->message >= WM_KEYDOWN && message->message <= 0x108)
        return 1; // the held arrow key's repeats
    if (message->message == WM_MOUSEWHEEL) {
        // The wheel jogs over a jog band without it having the focus.
        POINT at;
        GetCursorPos(&at);
        if (HWND under = WindowFromPoint(at))
            if (dynamic_cast<CShuttleControl_CButton*>(CWnd::FromHandlePermanent(under)))
                return static_cast<int>(::SendMessage(under, message->message, message->wParam, message->lParam));
        return 0;
    }
    // A running shuttle, jog or button keeps the handler: the arrows are the views'.
    if (handler.IsActive() || message->message != WM_KEYDOWN ||
        (message->wParam != VK_LEFT && message->wParam != VK_RIGHT))
        return 0;
    const uint32_t state = GetPreviewState();
    // Without a file preview to step, the arrows stay with the views.
    if (IsPlainState(state) || state == PREVIEW_STATE_EXTERNAL)
        return 0;
    // The arrows step the file preview frame by frame from a pause, and
    // shuttle once held for 250 ms.
    if (state != PREVIEW_STATE_SMARTPREVIEW_PAUSED)
        RequestFromPreviewState(PREVIEW_STATE_SMARTPREVIEW_PAUSED, false);
    const bool left = message->wParam == VK_LEFT;
    handler.EndCurrentAction();
    if (handler.Start(nullptr, 0)) {
        // The action must be set before the next timer tick, which watches the arrow key by it.
        // The requested speed of 0 keeps the picture still after the single frame step until the
        // key has been held long enough.
        handler.SetButtonAction(left ? SHUTTLE_ACTION_LEFT_KEY : SHUTTLE_ACTION_RIGHT_KEY);
        handler.SetPressTime(timeGetTime());
        handler.SetRequestedSpeed(0);
        handler.SetSpeed(handler.GetSpeedFactor());
        handler.StepFrames(left ? -1 : 1);
    }
    // The key is used up even when Start failed, because the preview has already been asked to
    // pause.
    return 1;
}

// Slots take the functions directly where the signature fits; the lambdas convert or drop a
// result, or supply fixed arguments. A slot added here also has to be cleared in
// RemoveTransportServices.
void InstallTransportServices()
{
    TransportServices& services = GetTransportServices();
    services.BroadcastPlayPosition = &BroadcastPlayPosition;
    services.HandleTransportKeys = [](MSG* message) { return HandleTransportKeys(message) != 0; };
    services.TransportPlay = [](ProjektInfo* project) { TransportPlay(project); };
    services.TransportStop = &TransportStop;
    services.StopAllPlayback = [] { return StopAllPlayback(false); };
    services.TransportStopAndRewind = &TransportStopAndRewind;
    services.TransportMoveEndToProjektEnd = &TransportMoveEndToProjektEnd;
    services.TransportFastForward = &TransportFastForward;
    services.TransportRewind = &TransportRewind;
    services.TransportCancel = &TransportRecord;
    services.LocateFromSlider = &LocateFromSlider;
    services.GetPreviewState = &GetPreviewState;
    services.GetPreviewFileClass = &GetPreviewFileClass;
    services.PreviewControlAction = [](int action) { DoPreviewAction(action, nullptr); };
    services.StartPreviewPlayback = [](const char* path) { DoPreviewAction(2, path); };
    services.PlayPreviewVideo = [](const char* path) { return DoPreviewAction(6, path); };
    services.ShuttleButtonsTimerStep = [] { GetShuttleButtons().OnTimer(); };
    services.MonitorPreviewStep = &PreviewTimerTick;
    services.GetTransportControls = &TransportControlRecords;
    services.EndPreviewInsert = &EndPreviewInsert;
    services.InsertPreviewIntoTemplate = [](const char* path, int32_t start, int32_t end) {
        AddFileInfo range;
        // A null path becomes an empty file name.
        range.FileName = path ? path : "";
        range.Start = start;
        range.End = end;
        return InsertPreviewRangeIntoMix(range);
    };
    // Answers false and leaves the target untouched when no file is being previewed.
    services.GetPreviewSourceFile = [](std::string* path) {
        const char* file = GetCurrentPreviewFile();
        if (!file || !path)
            return false;
        *path = file;
        return true;
    };
    // The document's in and out point commands work on the previewed file
    // unless the video monitor fills them in itself.
    MonitorServices& monitor = GetMonitorServices();
    // Only empty slots are filled, so a monitor that sets its own handlers beforehand keeps them.
    // The project argument is ignored: these commands work on the previewed file.
    if (!monitor.SetVideoInPoint)
        monitor.SetVideoInPoint = [](ProjektInfo*) { SetPreviewInPointHere(); };
    if (!monitor.SetVideoOutPoint)
        monitor.SetVideoOutPoint = [](ProjektInfo*) { SetPreviewOutPointHere(); };
    if (!monitor.GoToVideoInPoint)
        monitor.GoToVideoInPoint = [](ProjektInfo*) { GoToPreviewInPoint(); };
    if (!monitor.GoToVideoOutPoint)
        monitor.GoToVideoOutPoint = [](ProjektInfo*) { GoToPreviewOutPoint(); };
    if (!monitor.PlayVideoInOutRange)
        monitor.PlayVideoInOutRange = [](ProjektInfo*) { PlayPreviewInOutRange(); };
    if (!monitor.SaveVideoTake)
        monitor.SaveVideoTake = [](ProjektInfo*) { SaveTake(); };
    if (!monitor.InsertVideoTake)
        monitor.InsertVideoTake = [](ProjektInfo*) { InsertTakeIntoArrangement(); };
}

// Clears the transport table only. The monitor slots filled at installation keep their handlers,
// and a second installation finds them occupied and leaves them.
void RemoveTransportServices()
{
    TransportServices& services = GetTransportServices();
    services.BroadcastPlayPosition = nullptr;
    services.HandleTransportKeys = nullptr;
    services.TransportPlay = nullptr;
    services.TransportStop = nullptr;
    services.StopAllPlayback = nullptr;
    services.TransportStopAndRewind = nullptr;
    services.TransportMoveEndToProjektEnd = nullptr;
    services.TransportFastForward = nullptr;
    services.TransportRewind = nullptr;
    services.TransportCancel = nullptr;
    services.LocateFromSlider = nullptr;
    services.GetPreviewState = nullptr;
    services.GetPreviewFileClass = nullptr;
    services.PreviewControlAction = nullptr;
    services.StartPreviewPlayback = nullptr;
    services.PlayPreviewVideo = nullptr;
    services.ShuttleButtonsTimerStep = nullptr;
    services.MonitorPreviewStep = nullptr;
    services.GetTransportControls = nullptr;
    services.EndPreviewInsert = nullptr;
    services.InsertPreviewIntoTemplate = nullptr;
    services.GetPreviewSourceFile = nullptr;
}
