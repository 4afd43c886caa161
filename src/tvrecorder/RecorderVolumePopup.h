// The recorder's sound pop-up: the object volume pop-up's fader set to the
// capture engine's playback volume or input level (0 to 100 on the fader's
// 0 to 600), which follows the fader at once.
#pragma once

#include "editing/ObjectVolumeDialog.h"

#include <cstdint>

class CRecorder;

class CMixerVolumeDlg : public CObjectVolumeDlg {
public:
    CMixerVolumeDlg(CRecorder* recorder, bool output);
    BOOL OnInitDialog() override;
    void SetFromPercent(uint8_t value);
    // The value of a fader position: position × 10 / 60, truncated.
    static int PercentOfFader(long position) { return int(position * 10 / 60); }
    static long FaderOfPercent(uint8_t value) { return long(value * 60 * 0.1); }

protected:
    void OnFaderMoved() override;
    bool HasTarget() const override { return m_recorder != nullptr; }

private:
    CRecorder* m_recorder;
    bool m_output;
};

// Opens the pop-up modeless at (x, y) of the recorder's client area (a
// coordinate of INT_MAX stays centred); false when it cannot be made.
bool ShowRecorderVolumePopup(CRecorder* recorder, int x, int y, int baseMode, bool output);
