#include "tvrecorder/BarHoldButtons.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "gui/core/Timers.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "transport/ShuttleHandler.h"

#include <algorithm>

int BarSteppedVolume(int volume, int step) { return std::clamp(volume + step, 0, 100); }

bool IsBarVolumeButton(UINT id) { return id == IDC_VCRBAR_VOLUME_UP || id == IDC_VCRBAR_VOLUME_DOWN; }

void StepBarVolume(CRecorder& recorder, UINT id)
{
    const int step = id == IDC_VCRBAR_VOLUME_UP ? kBarVolumeStep : -kBarVolumeStep;
    const int current = recorder.PlayVolume() == ENGINE_PLAY_VOLUME_NOT_SET ? 50 : recorder.PlayVolume();
    recorder.SetPlayVolume(uint8_t(BarSteppedVolume(current, step)), 0);
}

void StartBarShuttle(CRecorder* recorder, int direction)
{
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    shuttle.EndCurrentAction();
    if (shuttle.Start(nullptr, 0))
        shuttle.SetButtonAction(SHUTTLE_ACTION_SHUTTLE);
    shuttle.SetSpeed(kBarShuttleStartSpeed * direction);
    if (recorder)
        recorder->ShowSpeedText(kBarShuttleStartSpeed);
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
