/*
 * A fader in a pop-up drives either the engine's playback volume or its recording level, chosen
 * once by the output flag. Opening it reads the current level into the fader, and moving the fader
 * writes the level back to the recorder.
 */
#include "tvrecorder/RecorderVolumePopup.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "ResourceIds.h"

#include <climits>

CMixerVolumeDlg::CMixerVolumeDlg(CRecorder* recorder, bool output)
    : CObjectVolumeDlg(nullptr, nullptr, recorder, false), m_recorder(recorder), m_output(output)
{
}

BOOL CMixerVolumeDlg::OnInitDialog()
{
    CObjectVolumeDlg::OnInitDialog();
    if (m_recorder) {
        const uint8_t volume = m_output ? m_recorder->PlayVolume() : m_recorder->RecVolume();
        // A level reported as not set puts the fader in the middle: 50 becomes position 300.
        SetFromPercent(volume == ENGINE_PLAY_VOLUME_NOT_SET ? 50 : volume);
    }
    return TRUE;
}

void CMixerVolumeDlg::SetFromPercent(uint8_t value)
{
    if (m_fader.GetSafeHwnd())
        m_fader.SetPos(FaderOfPercent(value), FALSE, FALSE);
}

void CMixerVolumeDlg::OnFaderMoved()
{
    if (!m_recorder)
        return;
    const int value = PercentOfFader(m_fader.GetPos());
    if (!m_output) {
        m_recorder->SetRecVolume(uint8_t(value));
        return;
    }
    m_recorder->SetPlayVolume(uint8_t(value), 0);
    // Moving the playback fader also lifts a mute, so that the new level is heard.
    if (m_recorder->IsMuted() && m_recorder->CanMute())
        m_recorder->SetMute(false);
    if (CVideoRecorderBottomBar* bar = m_recorder->BottomBar())
        bar->UpdateControls();
}

bool ShowRecorderVolumePopup(CRecorder* recorder, int x, int y, int, bool output)
{
    if (!recorder || !recorder->GetSafeHwnd())
        return false;
    auto* dialog = new CMixerVolumeDlg(recorder, output);
    POINT point{x, y};
    recorder->ClientToScreen(&point);
    // The argument is tested, not the point, because the conversion has already shifted it.
    if (x != INT_MAX)
        dialog->m_left = point.x;
    if (y != INT_MAX)
        dialog->m_top = point.y;
    if (!dialog->Create(IDD_OBJECT_VOLUME, recorder)) {
        delete dialog;
        return false;
    }
    dialog->ShowWindow(SW_SHOW);
    return true;
}
