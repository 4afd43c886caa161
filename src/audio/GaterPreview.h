// The gater's live preview: the output thread fills each buffer from the
// object's sound with the settings and steps the dialog publishes. The
// dialog changes its own settings and publishes a copy under a small lock;
// each buffer takes one copy, so a buffer never sees half a change.
#pragma once

#include "audio/GaterSteps.h"
#include "audio/SampleProcessing.h"

#include <cstdint>

struct PlayUnit;

// What the dialog publishes: the settings and the object's sound, or
// nothing once the dialog has gone.
struct GaterPreviewSource {
    GaterSettings settings;
    const int16_t* values = nullptr; // the object's interleaved sound
    int64_t count = 0;               // its values
    int channels = 2;
    int32_t sampleRate = 44100;
    int shift = 0; // the project's output shift, 0..3
};

void PublishGaterPreview(const GaterPreviewSource& source);
// The dialog goes: the output thread fills silence from now on.
void UnhookGaterPreview();

// What the output thread keeps between buffers.
struct GaterPreviewState {
    int64_t position = 0; // interleaved, in the object
    GaterSteps steps;
    Resonator resonators[2];
    ResonatorChannelState filters[2];
};

// Resonators of both channels for column 0, states cleared, play from the start.
void StartGaterPreview(GaterPreviewState& state);
// Fills `count` interleaved values; false when nothing is published.
bool FillGaterPreview(GaterPreviewState& state, int16_t* buffer, int count);

// The engine's filler for a preview of kind PU_SOURCE_GATER_PREVIEW: the
// unit's next buffer of `bytes` 16-bit values from the state its preview
// pointer holds; 0 (and silence) without a state or a published sound.
int GaterPreviewCallback(PlayUnit* unit, uint8_t* buffer, int32_t bytes);
