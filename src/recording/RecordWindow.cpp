/*
 * Runs one record window from opening to deletion. OpenRecordWindowOfKind fills g_recordPako and
 * registers the window, and OnNcDestroy clears both and deletes the object, so a handler must not
 * touch members once the window is destroyed. Record and stop commands wrap those of Rec: the
 * arrangement's play mode is saved before the recording and put back in StopRecording. Mouse,
 * zoom, play and cut handlers work on displayProject and its RangeInfo, while takeObject ties the
 * take to its place in the arrangement and must follow when the take changes length.
 */
#include "recording/RecordWindow.h"

#include "editing/BlockEdit.h"
#include "editing/RecordTakes.h"

#include "audio/CaptureServices.h"
#include "audio/Playback.h"
#include "core/UsageCounterServices.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "platform/user/ComboBox.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/UserTypes.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"
#include "listeners/ViewServices.h"

#include <algorithm>

namespace {

// Owned by the window itself: OnNcDestroy deletes the object and clears this pointer. It changes
// together with SetRecordWindow, so the two must not be set apart.
CRecordPako* g_recordPako = nullptr;
constexpr UINT kFirstDeviceCommand = 32820;
constexpr UINT kLastDeviceCommand = 32850;
constexpr UINT_PTR kRetryTimer = 2;
constexpr uint32_t kPlayModeRecomputeRange = 0x40;
} // namespace

// This map is searched before that of Rec, so the record and stop ids reach the wrappers here
// first.
BEGIN_MESSAGE_MAP(CRecordPako, Rec)
    ON_COMMAND(IDC_REC_RECORD, OnRecordCommand)
    ON_COMMAND(IDC_REC_STOP, OnStopCommand)
    ON_COMMAND_RANGE(kFirstDeviceCommand, kLastDeviceCommand, OnDeviceCommand)
    ON_BN_CLICKED(IDC_REC_DEVICE_MENU, ShowDeviceMenu)
    ON_BN_CLICKED(IDC_REC_ZOOM_IN, ZoomTakeIn)
    ON_BN_CLICKED(IDC_REC_ZOOM_OUT, ZoomTakeOut)
    ON_BN_CLICKED(IDC_REC_PLAY_TAKE, PlayTake)
    ON_BN_CLICKED(IDC_REC_PLAY_PROJECT, PlayRecordProject)
    ON_BN_CLICKED(IDC_REC_CUT, CutTakeRange)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CRecordPako::CRecordPako(CWnd* parent, UINT templateId) : Rec(templateId, parent), templateId_(templateId)
{
    modeless = true;
}

CRecordPako* GetRecordPako() { return g_recordPako; }

UINT CRecordPako::RecordButtonCommand() const { return IDC_REC_RECORD; }

void CRecordPako::RecordWindowCommand()
{
    // StopWindowCommand holds this flag while it runs, so a record command dispatched in between
    // must not start on a half-finished stop. Setting the timer again under the same id replaces
    // the waiting one, so repeated commands lead to one retry.
    if (stopping) {
        // A stop is still running: the record command comes back in a second.
        SetTimer(kRetryTimer, 1000, [](HWND window, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(window, id);
            ::PostMessage(window, WM_COMMAND, IDC_REC_RECORD, 0);
        });
        return;
    }
    // -1 means that there is no mode to restore; StopRecording tests for it.
    savedPlayMode = -1;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP && !IsVIPInList(project))
        project = nullptr;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP) {
        RecordUnit* unit = Unit();
        // A target left from the last take is dropped, and a new file name is made so that the
        // next take gets its own. The last argument is storage + 1: 1 for hard disk, 2 for RAM, 0
        // while storage is still -1.
        if (unit->targetProject[0]) {
            unit->targetProject[0] = nullptr;
            displayProject = nullptr;
            RecordTakeSettings& names = GetRecordTakeSettings();
            MakeTakeFileName(project, names.ppiRecordName, sizeof names.ppiRecordName, FirstRecordTrack(project) + 1,
                             static_cast<uint32_t>(storage + 1));
            UpdateFormatDisplay();
        }
        // The previous take's object stays in the arrangement, but from here on neither a cut nor
        // a cancel in this window reaches it.
        takeObject = nullptr;
        savedPlayMode = static_cast<int32_t>(project->pi_PlayMode);
        if (playDuringRecord)
            project->pi_PlayMode = 8;
    }
    // The play mode has to be switched before this call so that it already holds when the
    // recording begins. The call may return without a recording, hence the check of the state
    // before the change is announced.
    RecordCommand();
    if (GetRecordingState().recording)
        RecordingStateChanged(true);
}

void CRecordPako::StopWindowCommand()
{
    // The reason must be in place before StopCommand and is reset straight after it, so that it
    // does not colour a later stop. The flag falls last, so a record command raised from
    // RecordingStateChanged is put off as well.
    stopping = true;
    stopReason = STOP_REASON_COMMAND;
    StopCommand();
    stopReason = STOP_REASON_NONE;
    RecordingStateChanged(false);
    stopping = false;
}

void CRecordPako::StopRecording()
{
    if (project && savedPlayMode >= 0)
        project->pi_PlayMode = static_cast<uint32_t>(savedPlayMode);
    Rec::StopRecording();
}

void CRecordPako::OnOK()
{
    StopPlaying();
    // During a recording OK only stops it and leaves the window open; another OK is needed to
    // finish.
    if (GetRecordingState().recording) {
        StopWindowCommand();
        return;
    }
    StopRecording();
    // OK cuts away a part the user marked. Every stop marks the whole take,
    // and that mark must not empty it.
    if (ProjektInfo* take = displayProject) {
        // The two ends may be stored in either order, so they are sorted first. With a take of
        // 1000 frames, a mark of 0 to 1000 is left alone, 200 to 1000 is deleted, and an empty
        // mark does nothing.
        const int64_t from = std::min(take->RangeInfo.ri_Left, take->RangeInfo.ri_Right);
        const int64_t to = std::max(take->RangeInfo.ri_Left, take->RangeInfo.ri_Right);
        if (to > from && (from > 0 || to < take->pi_Size))
            DeleteTakeRange();
    }
    // The window goes with OK: the parent hears of the finished recording
    // once its take is complete.
    CWnd* parent = GetParent();
    // Both values are copied to locals because Rec::OnOK destroys the window and OnNcDestroy then
    // deletes this object. No member may be read after that call.
    ProjektInfo* finished = project;
    Rec::OnOK();
    if (parent)
        parent->PostMessage(kRecordingFinishedMessage, reinterpret_cast<WPARAM>(finished), 0);
}

void CRecordPako::OnCancel()
{
    StopPlaying();
    // As with OK, the first cancel during a recording only stops it; the take is thrown away by
    // the next one.
    if (GetRecordingState().recording) {
        StopCommand();
        return;
    }
    RecordUnit* unit = Unit();
    // Applies only to a take recorded into an arrangement. The object leaves the arrangement
    // before the samples shrink, so it never points into an emptied take. Every track is set to
    // length 0 together with pi_Size, because the two have to agree.
    if (project && project->pi_Kind == PROJEKT_KIND_VIP && unit->targetProject[0] && takeObject) {
        ProjektInfo* take = unit->targetProject[0];
        RemoveObjectFromProject(project, takeObject);
        takeObject = nullptr;
        GetViewServices().RedrawArrangement(project, 0);
        for (SampleInfo* s : TracksOf(take))
            SetSampleSize(take, s, 0);
        take->pi_Size = 0;
    }
    Rec::OnCancel();
}

// The rectangle is in screen coordinates, which TrackPopupMenu expects.
bool CRecordPako::GetItemRect(int id, RECT* rect)
{
    CWnd* item = GetDlgItem(id);
    if (!item || !rect)
        return false;
    item->GetWindowRect(rect);
    return true;
}

void CRecordPako::ChooseDevice(int index)
{
    // Read before StopMonitor switches the monitor off. OnMonitorToggle then works as switching
    // on, now with the new device.
    const bool monitorWas = GetRecordingState().monitor;
    StopRecording();
    StopMonitor();
    recordDevice = std::max(index, 0);
    // Windows sends no CBN_SELCHANGE for CB_SETCURSEL, so recordDevice is set by hand above.
    if (auto* combo = GetDlgItem(IDC_REC_DEVICE))
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(recordDevice), 0);
    if (monitorWas)
        OnMonitorToggle();
}

void CRecordPako::ShowDeviceMenu()
{
    RECT button;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_REC_DEVICE));
    if (!GetItemRect(IDC_REC_DEVICE_MENU, &button) || !combo)
        return;
    HMENU resource = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_REC_DEVICE_MENU));
    HMENU popup = resource ? GetSubMenu(resource, 0) : nullptr;
    if (!popup) {
        DestroyMenu(resource);
        return;
    }
    // At most 30 entries, which keeps the ids at 32820 to 32849 and inside the range of the
    // message map. Entry 3 gets 32823, and OnDeviceCommand turns that back into ChooseDevice(3).
    const int count = std::min(combo->GetCount(), static_cast<int>(kLastDeviceCommand - kFirstDeviceCommand));
    for (int i = 0; i < count; ++i) {
        CString name;
        combo->GetLBText(i, name);
        AppendMenu(popup, MF_STRING, kFirstDeviceCommand + static_cast<UINT>(i), name.GetString());
    }
    CheckMenuItem(popup, static_cast<UINT>(recordDevice), MF_BYPOSITION | MF_CHECKED);
    // TPM_BOTTOMALIGN places the menu's lower edge 3 pixels above the button's, so it opens
    // upwards. The choice arrives as a WM_COMMAND message, so the menu can be destroyed right
    // after; that also frees the popup, which is part of it.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN, button.left, button.bottom - 3, 0, m_hWnd, nullptr);
    DestroyMenu(resource);
}

void CRecordPako::RedrawTake()
{
    RECT area;
    if (TakeArea(&area))
        InvalidateRect(&area, FALSE);
}

void CRecordPako::ZoomTakeIn()
{
    if (!displayProject)
        return;
    takeView.ZoomIn(displayProject->RangeInfo.ri_Left, displayProject->pi_Size);
    RedrawTake();
}

void CRecordPako::ZoomTakeOut()
{
    if (!displayProject)
        return;
    takeView.ZoomOut(displayProject->pi_Size);
    RedrawTake();
}

namespace {

// Plays the project from its range start when nothing plays; else stops.
void TogglePlayingOf(ProjektInfo* project)
{
    // Both play buttons come through here, so either one stops what the other started, and a
    // second click is needed to play.
    if (IsPlaying(nullptr, PLAYING_OR_PRELOADING)) {
        StopPlaying();
        return;
    }
    if (!project)
        return;
    project->pi_PlayMode &= ~kPlayModeRecomputeRange;
    StartPlayback(project, 0, 0, project->RangeInfo.ri_Left);
}

// The object plays the whole take from its start.
void FitObjectToTake(PlayListEntry* object, ProjektInfo* take)
{
    // The object keeps its start in the arrangement and only its end moves: at position 10000 with
    // a take of 48000 frames it ends at 58000. Call this after the cut, when pi_Size is already
    // the new length.
    object->ple_StartSample = object->ple_LoopStart = object->ple_OrigLoopStart = 0;
    object->ple_EndSample = object->ple_LoopEnd = object->ple_OrigLoopEnd = take->pi_Size;
    object->ple_OrigStartSample = object->ple_StartSample;
    object->ple_OrigEndSample = object->ple_EndSample;
    object->ple_EndZeit = object->ple_StartZeit + take->pi_Size;
}

} // namespace

void CRecordPako::PlayTake() { TogglePlayingOf(displayProject); }

void CRecordPako::PlayRecordProject() { TogglePlayingOf(project); }

bool CRecordPako::DeleteTakeRange()
{
    ProjektInfo* take = displayProject;
    if (!take)
        return false;
    // The take's object is the take's only user and follows the shortened
    // take, so the block edit must not refuse the range for it.
    PlayListEntry* object = takeObject && takeObject->ple_PI == take ? takeObject : nullptr;
    SampleInfo* played = object ? object->ple_SI : nullptr;
    if (object)
        object->ple_SI = nullptr;
    const bool cut = DeleteBlock(take, BLOCK_TEXT_DELETE) != 0;
    if (object) {
        // Put back whether or not the cut succeeded, or the object would lose its sample for good.
        object->ple_SI = played;
        if (cut)
            FitObjectToTake(object, take);
        GetViewServices().RedrawArrangement(project, 0);
    }
    return cut;
}

void CRecordPako::CutTakeRange()
{
    if (!DeleteTakeRange())
        return;
    // The frames in view may lie beyond the end of the shortened take, so the view starts afresh.
    // UpdateWindow paints at once, before the export offer comes up.
    takeView.ShowAll(displayProject);
    RedrawTake();
    UpdateWindow();
    ExportProjectAsWave(displayProject);
}

CRecordPako::Drag CRecordPako::BorderAt(CPoint point)
{
    RECT area;
    if (!displayProject || !TakeArea(&area))
        return Drag::None;
    const RangeInfoRecord& range = displayProject->RangeInfo;
    const int left = takeView.XOf(area, range.ri_Left);
    const int right = takeView.XOf(area, range.ri_Right);
    // The grab zones reach from left - 1 to left + 3 and from right - 3 to right + 1. At a width
    // of 7 they would meet without a free pixel between them, so in narrow ranges a click marks a
    // new range instead.
    if (right - left <= 7)
        return Drag::None;
    if (point.x >= left - 1 && point.x <= left + 3)
        return Drag::Start;
    if (point.x >= right - 3 && point.x <= right + 1)
        return Drag::End;
    return Drag::None;
}

void CRecordPako::OnNcDestroy()
{
    // The default handling runs while the object still exists, and the delete has to stay the last
    // statement. WM_NCDESTROY is the last message a window gets, so none follows for the deleted
    // object.
    Default();
    if (g_recordPako == this) {
        g_recordPako = nullptr;
        SetRecordWindow(nullptr);
    }
    delete this;
}

int OpenRecordDialog(ProjektInfo* project, CWnd* parent, const char* source, int mode)
{
    GetUsageCounterServices().CountUse("Audio/Video Record", "MODULES", 0, 1, 1);
    // A negative result means that no capture dialog took the request, and the editor's own window
    // opens. Zero is returned as a failure. The own window uses neither source nor mode.
    if (const int opened = GetCaptureServices().OpenAudioRecordDialog(project, parent, source, mode); opened >= 0)
        return opened;
    return OpenRecordWindowOfKind(project, parent, CRecordPako::IDD_RECORD_WINDOW_ID,
                                  [](CWnd* owner) { return new CRecordPako(owner); });
}

int OpenRecordWindowOfKind(ProjektInfo* project, CWnd* parent, UINT templateId, RecordWindowMaker make)
{
    SetRecordOption(OPTION_PLAY_MIDI_WHILE_RECORDING | OPTION_PLAY_TRACKS_WHILE_RECORDING, false);
    RecordUnit* unit = GetRecordUnit(0);
    unit->targetProject[0] = unit->targetProject[1] = nullptr;
    // Closing destroys the window before the call returns, and OnNcDestroy clears g_recordPako.
    // That is why existed is read only afterwards. A null parent accepts the open window whatever
    // its parent is.
    if (g_recordPako && ((parent && g_recordPako->GetParent() != parent) || g_recordPako->TemplateId() != templateId))
        CloseRecordWindowFor(nullptr);
    const bool existed = g_recordPako != nullptr;
    if (!existed)
        g_recordPako = make(parent);
    if (project)
        MarkMadeForRecording(project);
    // Set before Create, because OnInitDialog runs inside that call and has to find the project
    // and the link in place.
    g_recordPako->project = project;
    SetRecordWindow(g_recordPako);
    if (existed) {
        g_recordPako->ShowWindow(SW_SHOW);
        g_recordPako->SetActiveWindow();
        return templateId;
    }
    if (!g_recordPako->Create(templateId, parent)) {
        delete g_recordPako;
        g_recordPako = nullptr;
        SetRecordWindow(nullptr);
        return 0;
    }
    g_recordPako->ShowWindow(SW_SHOW);
    return templateId;
}

void CloseRecordWindowFor(ProjektInfo* project)
{
    // Null closes the window whatever its project is. DestroyWindow bypasses OnCancel, so a take
    // in the arrangement stays as it is.
    if (!g_recordPako || (project && g_recordPako->project != project))
        return;
    g_recordPako->StopMonitor();
    g_recordPako->DestroyWindow();
}

void CloseRecordWindow()
{
    if (!g_recordPako)
        return;
    g_recordPako->StopMonitor();
    // Unlike DestroyWindow above, WM_CLOSE goes the dialog's cancel way, so during a recording it
    // stops that and the window stays.
    g_recordPako->SendMessage(WM_CLOSE);
}

bool HandleRecordHotkey(const MSG* message)
{
    if (!message || message->message != WM_KEYDOWN || !g_recordPako || !g_recordPako->IsWindowVisible())
        return false;
    CWnd* note = g_recordPako->GetDlgItem(IDC_REC_NOTE);
    // In the note field N and S are text, so the keys are left to it.
    if (note && ::GetFocus() == note->m_hWnd)
        return false;
    const bool recording = GetRecordingState().recording;
    // WM_KEYDOWN carries virtual key codes, which for letters are the capitals, so Shift makes no
    // difference. A key that does not fit the present state is not taken and stays with the
    // caller.
    if (!recording && message->wParam == 'N') {
        g_recordPako->PostMessage(WM_COMMAND, g_recordPako->RecordButtonCommand());
        return true;
    }
    if (recording && message->wParam == 'S') {
        g_recordPako->PostMessage(WM_COMMAND, IDC_REC_STOP);
        return true;
    }
    return false;
}

void MarkRangeEndStop()
{
    // Nothing is stopped here; only the reason is left behind. The caller has to come while
    // IsPlaying still reports the playback, or the mark is not set.
    if (g_recordPako && g_recordPako->IsWindowVisible() && GetRecordingState().recording &&
        IsPlaying(nullptr, PLAYING_OR_PRELOADING))
        g_recordPako->stopReason = STOP_REASON_PLAYBACK_END;
}

void ForgetTakeObject(PlayListEntry* object)
{
    // Has to be called before an object is freed, as DeleteTakeRange and OnCancel would otherwise
    // follow a stale pointer.
    if (g_recordPako && g_recordPako->takeObject == object)
        g_recordPako->takeObject = nullptr;
}

void CRecordPako::OnLButtonDown(UINT flags, CPoint point)
{
    RECT area;
    if (displayProject && TakeArea(&area) && CRect(area).PtInRect(point)) {
        // With the capture, moves and the button's release arrive even when the pointer has left
        // the window.
        SetCapture();
        drag_ = BorderAt(point);
        if (drag_ == Drag::None) {
            drag_ = Drag::NewRange;
            // The clicked frame stays fixed while the other end follows the pointer. A click
            // without a move leaves the old range as it was.
            dragAnchor_ = takeView.FrameAt(area, point.x);
        }
    }
    Rec::OnLButtonDown(flags, point);
}

void CRecordPako::OnMouseMove(UINT flags, CPoint point)
{
    RECT area;
    if (drag_ != Drag::None && displayProject && TakeArea(&area)) {
        const RangeInfoRecord& range = displayProject->RangeInfo;
        // The pointer can be far outside the take's area during a drag, so the frame is held
        // within 0 and the take's size.
        const int32_t frame = std::clamp(takeView.FrameAt(area, point.x), 0, displayProject->pi_Size);
        int32_t start = range.ri_Left, end = range.ri_Right;
        switch (drag_) {
        // A border stops one frame short of the other: with the end at 5000, dragging the start to
        // 6000 gives 4999. A new range may grow either way, so anchor 3000 and frame 1000 give
        // 1000 to 3000.
        case Drag::Start: start = std::min(frame, end - 1); break;
        case Drag::End: end = std::max(frame, start + 1); break;
        default:
            start = std::min(frame, dragAnchor_);
            end = std::max(frame, dragAnchor_);
            break;
        }
        if (end > start && (start != range.ri_Left || end != range.ri_Right)) {
            MarkTakeRange(displayProject, start, end);
            RedrawTake();
        }
    }
    Rec::OnMouseMove(flags, point);
}

void CRecordPako::OnLButtonUp(UINT flags, CPoint point)
{
    if (drag_ != Drag::None) {
        ::ReleaseCapture();
        drag_ = Drag::None;
        // The arrangement is redrawn once at the end of the drag, not at every move.
        if (takeObject && project)
            GetViewServices().RedrawArrangement(project, 0);
    }
    Rec::OnLButtonUp(flags, point);
}

BOOL CRecordPako::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    POINT point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (drag_ == Drag::Start || drag_ == Drag::End || BorderAt(point) != Drag::None) {
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
        // TRUE ends the handling, so the window's default cursor does not replace this one.
        return TRUE;
    }
    return Rec::OnSetCursor(window, hitTest, message);
}
