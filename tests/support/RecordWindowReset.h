// What a test of the record windows leaves behind, put back: the open
// window closed, the recording state and the first record unit as new, the
// virtual input gone.
#pragma once

#include "recording/RecordWindow.h"

#include "audio/RecordUnit.h"
#include "platform/media/AudioInput.h"
#include "tests/support/WindowScreenshot.h"

inline void ResetRecordWindowState()
{
    CloseRecordWindowFor(nullptr);
    PumpWindowMessages();
    GetRecordingState() = RecordingState{};
    *GetRecordUnit(0) = RecordUnit{};
    GetRecordUnit(0)->sizeLimit = RECORD_SIZE_LIMIT;
    UseVirtualAudioInput(nullptr);
}
