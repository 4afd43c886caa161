#include "recording/RecordWindow.h"

#include "editing/RecordTakes.h"

#include "audio/Playback.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "platform/user/ComboBox.h"
#include "platform/user/UserTypes.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"

#include <algorithm>

namespace {

CRecordPako* g_recordPako = nullptr;
constexpr UINT kFirstDeviceCommand = 32820;
constexpr UINT kLastDeviceCommand = 32850;
constexpr UINT_PTR kRetryTimer = 2;

} // namespace

BEGIN_MESSAGE_MAP(CRecordPako, Rec)
    ON_COMMAND(IDC_REC_RECORD, OnRecordCommand)
    ON_COMMAND(IDC_REC_STOP, OnStopCommand)
    ON_COMMAND_RANGE(kFirstDeviceCommand, kLastDeviceCommand, OnDeviceCommand)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CRecordPako::CRecordPako(CWnd* parent, UINT templateId) : Rec(templateId, parent) { modeless = true; }

CRecordPako* GetRecordPako() { return g_recordPako; }

void CRecordPako::RecordWindowCommand()
{
    if (stopping) {
        // A stop is still running: the record command comes back in a second.
        SetTimer(kRetryTimer, 1000, [](HWND window, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(window, id);
            ::PostMessage(window, WM_COMMAND, IDC_REC_RECORD, 0);
        });
        return;
    }
    savedPlayMode = -1;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP && !IsVIPInList(project))
        project = nullptr;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP) {
        RecordUnit* unit = Unit();
        if (unit->targetProject[0]) {
            unit->targetProject[0] = nullptr;
            displayProject = nullptr;
            RecordTakeSettings& names = GetRecordTakeSettings();
            MakeTakeFileName(project, names.ppiRecordName, sizeof names.ppiRecordName, FirstRecordTrack(project) + 1,
                             static_cast<uint32_t>(storage + 1));
            UpdateFormatDisplay();
        }
        takeObject = nullptr;
        savedPlayMode = static_cast<int32_t>(project->pi_PlayMode);
        if (playDuringRecord)
            project->pi_PlayMode = 8;
    }
    RecordCommand();
    if (GetRecordingState().recording)
        RecordingStateChanged(true);
}

void CRecordPako::StopWindowCommand()
{
    stopping = true;
    stopReason = STOP_REASON_COMMAND;
    StopCommand();
    stopReason = STOP_REASON_NONE;
    RecordingStateChanged(false);
    if (CWnd* parent = GetParent())
        parent->PostMessage(0x823, reinterpret_cast<WPARAM>(project), 0);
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
    if (GetRecordingState().recording) {
        StopWindowCommand();
        return;
    }
    Rec::OnOK();
}

void CRecordPako::OnCancel()
{
    StopPlaying();
    if (GetRecordingState().recording) {
        StopCommand();
        return;
    }
    RecordUnit* unit = Unit();
    if (project && project->pi_Kind == PROJEKT_KIND_VIP && unit->targetProject[0] && takeObject) {
        ProjektInfo* take = unit->targetProject[0];
        RemoveObjectFromProject(project, takeObject);
        takeObject = nullptr;
        Call(GetViewServices().RedrawArrangement, project, 0);
        for (SampleInfo* s : TracksOf(take))
            SetSampleSize(take, s, 0);
        take->pi_Size = 0;
    }
    Rec::OnCancel();
}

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
    const bool monitorWas = GetRecordingState().monitor;
    StopRecording();
    StopMonitor();
    recordDevice = std::max(index, 0);
    if (auto* combo = GetDlgItem(IDC_REC_DEVICE))
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(recordDevice), 0);
    if (monitorWas)
        OnMonitorToggle();
}

void CRecordPako::OnNcDestroy()
{
    Default();
    if (g_recordPako == this) {
        g_recordPako = nullptr;
        SetRecordWindow(nullptr);
    }
    delete this;
}

int OpenRecordDialog(ProjektInfo* project, CWnd* parent, int, int)
{
    SetRecordOption(OPTION_PLAY_MIDI_WHILE_RECORDING | OPTION_PLAY_TRACKS_WHILE_RECORDING, false);
    RecordUnit* unit = GetRecordUnit(0);
    unit->targetProject[0] = unit->targetProject[1] = nullptr;
    if (g_recordPako && parent && g_recordPako->GetParent() != parent)
        CloseRecordWindowFor(nullptr);
    const bool existed = g_recordPako != nullptr;
    if (!existed)
        g_recordPako = new CRecordPako(parent);
    if (project)
        MarkMadeForRecording(project);
    g_recordPako->project = project;
    SetRecordWindow(g_recordPako);
    if (existed) {
        g_recordPako->ShowWindow(SW_SHOW);
        g_recordPako->SetActiveWindow();
        return CRecordPako::IDD_RECORD_WINDOW_ID;
    }
    if (!g_recordPako->Create(CRecordPako::IDD_RECORD_WINDOW_ID, parent)) {
        delete g_recordPako;
        g_recordPako = nullptr;
        SetRecordWindow(nullptr);
        return 0;
    }
    g_recordPako->ShowWindow(SW_SHOW);
    return CRecordPako::IDD_RECORD_WINDOW_ID;
}

void CloseRecordWindowFor(ProjektInfo* project)
{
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
    g_recordPako->SendMessage(WM_CLOSE);
}

bool HandleRecordHotkey(const MSG* message)
{
    if (!message || message->message != WM_KEYDOWN || !g_recordPako || !g_recordPako->IsWindowVisible())
        return false;
    CWnd* note = g_recordPako->GetDlgItem(IDC_REC_NOTE);
    if (note && ::GetFocus() == note->m_hWnd)
        return false;
    const bool recording = GetRecordingState().recording;
    if (!recording && message->wParam == 'N') {
        g_recordPako->PostMessage(WM_COMMAND, IDC_REC_RECORD);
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
    if (g_recordPako && g_recordPako->IsWindowVisible() && GetRecordingState().recording &&
        IsPlaying(nullptr, PLAYING_OR_PRELOADING))
        g_recordPako->stopReason = STOP_REASON_PLAYBACK_END;
}

void ForgetTakeObject(PlayListEntry* object)
{
    if (g_recordPako && g_recordPako->takeObject == object)
        g_recordPako->takeObject = nullptr;
}
