/*
 * Connects a volume fader to the recorder: the pop-up opens with the fader at the current level,
 * and later moves are turned back into a byte value and written to the playback volume or the
 * recording level.
 */
#include "tvrecorder/MixerVolumeDlg.h"

#include "ResourceIds.h"
#include "tvrecorder/Recorder.h"

#include <climits>

// The fader runs 0 to 600 for 0 to 100.
constexpr double kFaderStepsPerPercent = 60 * 0.1;

CMixerVolumeDlg::CMixerVolumeDlg(CRecorder* recorder, bool output, bool showMuteBox)
    : CObjectVolumeDlg(nullptr, nullptr, recorder, showMuteBox), m_pRecorder(recorder), m_output(output)
{
}

void CMixerVolumeDlg::SetFromPercent(uint8_t value)
{
    // Six fader steps make one unit, so 50 lands on 300.
    m_fader.SetPos(long(value * kFaderStepsPerPercent), FALSE, FALSE);
}

// The cast drops the fraction: position 305 gives 50.8 and returns 50.
uint8_t CMixerVolumeDlg::PercentOfFader(long position) { return uint8_t(double(position) * 10 * (1.0 / 60)); }

void CMixerVolumeDlg::OnVolumeChanged()
{
    if (!m_pRecorder)
        return;
    const uint8_t value = PercentOfFader(m_fader.GetPos());
    if (m_output) {
        m_pRecorder->SetPlayVolume(value, 0);
        // A moved volume ends a mute.
        if (m_pRecorder->IsMuted())
            m_pRecorder->SetMute(false);
    } else {
        m_pRecorder->SetRecVolume(value);
    }
}

bool ShowRecorderVolumePopup(CRecorder* recorder, int x, int y, int baseMode, bool output)
{
    if (!recorder || !recorder->GetSafeHwnd())
        return false;
    auto* dialog = new CMixerVolumeDlg(recorder, output, baseMode != 0);
    POINT point{x, y};
    recorder->ClientToScreen(&point);
    // INT_MAX means no position was given, so the dialog keeps its own.
    if (x != INT_MAX)
        dialog->m_left = point.x;
    if (y != INT_MAX)
        dialog->m_top = point.y;
    // A dialog without a window has no other owner yet, so it is deleted here.
    if (!dialog->Create(IDD_OBJECT_VOLUME, recorder)) {
        delete dialog;
        return false;
    }
    dialog->SetFromPercent(output ? recorder->PlayVolume() : recorder->RecVolume());
    dialog->ShowWindow(SW_SHOW);
    return true;
}
