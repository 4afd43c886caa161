// Changing the track list of an arrangement: tracks appended, a stereo track
// or a mono pair put at the top, empty (or filled) copies of the block's
// tracks inserted behind it, the block's tracks deleted or cleared. After
// every change mono tracks are paired left and right again and the solo
// state is recomputed.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;

// InsertTracks flags.
constexpr uint32_t INSERT_TRACKS_COPY_OBJECTS = 0x01;
constexpr uint32_t INSERT_TRACKS_APPEND = 0x02;
constexpr uint32_t INSERT_TRACKS_AT_TOP = 0x04;
constexpr uint32_t INSERT_TRACKS_UNDO = 0x08;
constexpr uint32_t INSERT_TRACKS_WIDEN_BANDS = 0x20;

// Track flags of the solo state (si_Flags).
constexpr uint32_t SI_SOLO = 0x04;
constexpr uint32_t SI_SOLO_SILENCED = 0x10;

// A new track record like the model track (length, bits, media flags and
// name; the project's rate), not linked; null without model.
SampleInfo* NewTrackLike(ProjektInfo* project, SampleInfo* model);
void UpdateTrackPairsAndSolo(ProjektInfo* project);
// The first new track (the top one for INSERT_TRACKS_AT_TOP); null when a
// track cannot be made (the tracks made before stay).
SampleInfo* InsertTracks(ProjektInfo* project, uint32_t flags, int32_t count);
// Deletes the block's tracks, or clears the block's time span on them
// (closing the gap when asked). Always 1.
int DeleteTracks(ProjektInfo* project, bool remove, bool closeGap, bool undo);
