// Bits the tempo dialogs share: those of the tempo wizard's flag word, the
// wave's live-analysis view flag and the stretch that applies a found tempo.
#pragma once

#include <cstdint>

constexpr uint32_t kTempoLocked = 0x2, kStartWithBeats = 0x4, kNoArrangement = 0x8;
constexpr uint32_t kAdaptByChange = 0x2000;
constexpr uint32_t kStretchToRestore = 0x100000, kWriteMarkers = 0x400000, kMarkersForManipulationsOnly = 0x800000;
constexpr uint32_t kKeepAll = 0x4000000;

// Of the wave's pi_ViewFlags: the dialog analyses as the wave plays.
constexpr uint32_t kLiveAnalysisFlag = 0x40;

// The stretch flags with which a found tempo is applied to an object.
constexpr uint32_t kStretchFlags = 516;
