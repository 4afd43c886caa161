// The recorder's volume pop-up: the object volume pop-up's fader set to the
// recorder's playback volume or to its recording input level.
#pragma once

#include "editing/ObjectVolumeDialog.h"

#include <cstdint>

class CRecorder;

class CMixerVolumeDlg : public CObjectVolumeDlg {
public:
    // output: the playback volume; else the recording input level.
    CMixerVolumeDlg(CRecorder* recorder, bool output, bool showMuteBox);

    // The fader at the byte value (0 to 100) of the volume.
    void SetFromPercent(uint8_t value);
    // The byte value the fader stands for.
    static uint8_t PercentOfFader(long position);

protected:
    void OnVolumeChanged() override;
    bool HasVolumeTarget() const override { return m_pRecorder != nullptr; }

private:
    CRecorder* m_pRecorder;
    bool m_output;
};

// Opens the pop-up modeless over the recorder with its top-left corner at
// (x, y) in the recorder's client coordinates (INT_MAX: centred in that
// coordinate); base mode 0 hides the mute box. False when it cannot open.
bool ShowRecorderVolumePopup(CRecorder* recorder, int x, int y, int baseMode, bool output);
