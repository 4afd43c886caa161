// The real-time tempo and pitch call: every block the tempo and pitch
// effect processes comes here with its control record. The call keeps one
// engine and input ring per record, sized by the tempo and pitch bands and
// re-created when a band is crossed, pulls the input the block needs from
// the effect's upstream chain and stretches the block in place.
#pragma once

#include "audiofx/StretchControl.h"

#include <cstdint>

class CTempoPitchEff;

// The block of `control` stretched in place; the samples of the block
// (both channels counted), or 0 when nothing was done.
int32_t ProcessTempoPitchBlock(StretchControl* control, CTempoPitchEff* effect);
[[nodiscard]] bool CreateStretchEngine(StretchControl& control, int32_t blockMultiplier, int32_t sampleRate);
void DestroyStretchEngine(StretchControl* control);

// The factors as the engine takes them: tempo 0 is 1, tempo within
// 0.1..10, pitch within -24..24 semitones.
void ClampStretchFactors(StretchControl& control);
// Checks the tempo and pitch bands against those of the engine's creation
// and sets the block multiplier of a crossing; true when the engine has to
// be made again.
bool CrossTempoPitchBands(StretchControl& control);
// 1/|tempo|, moved off 1.0 when it lies just beside it.
float InverseTempoOf(float tempo, float pitch);
// The input ring's length in frames for the algorithm bit.
int32_t RingSizeFor(uint32_t algorithmFlags, bool narrow, float tempo, int32_t mixBufferLength);

void InstallTempoServices();
void RemoveTempoServices();
