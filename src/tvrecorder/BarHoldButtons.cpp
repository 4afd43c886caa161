#include "tvrecorder/BarHoldButtons.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "gui/core/Timers.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "transport/ShuttleHandler.h"

#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int BarSteppedVolume(int volume, int step) { return std::clamp(volume + step, 0, 100); }

bool IsBarVolumeButton(UINT id) { return id == IDC_VCRBAR_VOLUME_UP || id == IDC_VCRBAR_VOLUME_DOWN; }

void StepBarVolume(CRecorder& recorder, UINT id)
{
    const int step = id == IDC_VCRBAR_VOLUME_UP ? kBarVolumeStep : -kBarVolumeStep;
    const int current = recorder.PlayVolume() == ENGINE_PLAY_VOLUME_NOT_SET ? 50 : recorder.PlayVolume();
    recorder.SetPlayVolume(uint8_t(BarSteppedVolume(current, step)), 0);
}

void StartBarShuttle(CWnd& bar, CRecorder* recorder, int direction, BarShuttleClock& clock)
{
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    shuttle.EndCurrentAction();
    if (shuttle.Start(nullptr, 0))
        shuttle.SetButtonAction(SHUTTLE_ACTION_SHUTTLE);
    shuttle.SetSpeed(kBarShuttleStartSpeed * direction);
    if (recorder)
        recorder->ShowSpeedText(kBarShuttleStartSpeed);
    clock.start = timeGetTime();
    bar.SetTimer(direction > 0 ? ID_BAR_SHUTTLE_FORWARD_TIMER : ID_BAR_SHUTTLE_BACKWARD_TIMER, kBarShuttleTickMs);
}

void StopBarShuttle(CWnd& bar, CRecorder* recorder, ProjektInfo* project, BarShuttleClock& clock)
{
    bar.KillTimer(ID_BAR_SHUTTLE_FORWARD_TIMER);
    bar.KillTimer(ID_BAR_SHUTTLE_BACKWARD_TIMER);
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    if (project)
        MoveCursorEntry(project, nullptr, int32_t(std::lround(shuttle.GetStartPosition())), 0, 16, nullptr);
    if (shuttle.GetButtonAction() == SHUTTLE_ACTION_SHUTTLE)
        shuttle.EndAction(SHUTTLE_ACTION_SHUTTLE);
    if (recorder)
        recorder->ShowSpeedText(0);
    clock = BarShuttleClock{};
}

BarShuttleTick TickBarShuttle(CRecorder* recorder, ProjektInfo* project, BarShuttleClock& clock, bool accelerate)
{
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    const double speed = shuttle.GetSpeed();
    const int32_t position = int32_t(std::lround(shuttle.GetStartPosition()));
    int32_t h = 0, m = 0, s = 0, f = 0;
    SplitSmpteTime(project, position, &h, &m, &s, &f);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    BarShuttleTick tick{text, -1};
    if (project->pi_Size > 0)
        tick.slider = int(position / (project->pi_Size * 0.001));
    const DWORD now = timeGetTime();
    if (clock.start == 0)
        clock.start = now;
    if (accelerate && std::fabs(speed) < kBarShuttleTopSpeed && now - clock.start > clock.interval) {
        clock.interval *= 2;
        clock.start = now;
        shuttle.SetSpeed(speed * 2);
        if (recorder)
            recorder->ShowSpeedText(std::fabs(speed * 2));
    }
    return tick;
}

UINT BarRemoteHoldButton(int command)
{
    switch (command) {
    case BAR_REMOTE_VOLUME_UP: return IDC_VCRBAR_VOLUME_UP;
    case BAR_REMOTE_VOLUME_DOWN: return IDC_VCRBAR_VOLUME_DOWN;
    case BAR_REMOTE_REWIND: return IDC_VCRBAR_REWIND;
    case BAR_REMOTE_FORWARD: return IDC_VCRBAR_FORWARD;
    default: return 0;
    }
}

void BarHoldButtons::Press(UINT id)
{
    m_pressedId = id;
    m_pressTime = timeGetTime();
    m_bar.KillTimer(ID_BAR_HOLD_TIMER);
    m_bar.SetTimer(ID_BAR_HOLD_TIMER, kBarHoldMs);
}

void BarHoldButtons::Release(UINT id)
{
    m_released = true;
    if (id && m_pressedId == id)
        m_bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
}

BarPress BarHoldButtons::End()
{
    m_bar.KillTimer(ID_BAR_HOLD_TIMER);
    const BarPress press{m_pressedId, m_pressTime};
    m_pressedId = 0;
    m_pressTime = 0;
    return press;
}

UINT BarHoldButtons::HoldTick()
{
    m_bar.KillTimer(ID_BAR_HOLD_TIMER);
    return m_pressedId;
}

void BarHoldButtons::Repeat() { m_bar.SetTimer(ID_BAR_HOLD_TIMER, kBarRepeatMs); }

UINT BarHoldButtons::FocusedControl() const
{
    const HWND focus = ::GetFocus();
    if (!focus || ::GetParent(focus) != m_bar.GetSafeHwnd())
        return 0;
    return UINT(::GetDlgCtrlID(focus));
}
