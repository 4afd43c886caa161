// The sound format a recording asks of its audio pin: the current preset's
// sample rate in 16-bit PCM, and whether a video device's own sound offers
// it; when not, the message that says what it offers and the failure code
// that ends the recording's set-up.
#pragma once

#include "platform/media/WaveFormat.h"
#include "platform/win32/Errors.h"

#include <string>
#include <vector>

// 16-bit PCM at the preset's rate (the pin's own rate when the preset names
// none) with the pin's channel count.
WAVEFORMATEX WantedRecordWaveFormat(const WAVEFORMATEX& current, int32_t presetRate);

struct RecordAudioFormatCheck {
    HRESULT code = S_OK; // S_OK: the wanted format is set on the pin
    UINT message = 0;    // the text shown before the failure, 0 for none
    std::string text;
};

// The PCM formats a pin offers against the wanted one. A video device's own
// sound has to offer it exactly; another sound device is trusted to take it.
// The recorder's variants of the messages carry codes of their own.
RecordAudioFormatCheck CheckRecordAudioFormat(const std::vector<WAVEFORMATEX>& offered, const WAVEFORMATEX& wanted,
                                              bool soundOfVideoDevice, bool recorderMode);
