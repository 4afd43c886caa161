// What the tempo dialogs change in the arrangement: its bar grid and an
// object moved onto it.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;

// The display time unit of the bar grid.
constexpr int32_t kBarGridTimeUnit = 6;

// The tempo dialogs show their sound's grid in bars and beats, unsnapped.
void ShowSoundOnBarGrid(ProjektInfo* wave);
// An arrangement whose tempo grid was never set (state 1) shows bars of
// four beats with the raster on from now on (state 2).
void SetArrangementBarGrid(ProjektInfo* arrangement);
// The object moves later onto the next line of the 4/4 bar grid of the
// tempo (one bar is trunc(rate x 240 / tempo) samples) unless it is on one;
// it keeps the tempo and the arrangement gets its bar grid.
void AlignObjectToBarGrid(ProjektInfo* arrangement, PlayListEntry* object, int32_t rate, double tempo);

// The tempo kept with a wave project's material (its music block); below
// 0 when none is known.
double StoredSampleTempo(ProjektInfo* wave);
// keepValid: a valid tempo already stored stays.
void StoreSampleTempo(ProjektInfo* wave, double tempo, bool keepValid);
