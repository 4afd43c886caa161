// The analysis runs of the tempo dialogs: the automatic analysis of the
// wave project's marked range, and the beats of the tempo found collected
// into the dialog state's lists and written as beat markers.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct TempoStretchContext;

// The automatic analysis into the dialog state's result; false when
// cancelled. On success the result is kept as the automatic one.
bool RunAutomaticAnalysis(TempoStretchContext& context, ProjektInfo* wave);
// The beats of the result's tempo over the marked range into the position
// list (and their kinds, with `withKinds`), counted from the wave's start;
// the number of positions, 0 while another collection runs. Whether Escape
// stopped it is kept in the dialog state.
int32_t CollectBeatPositions(TempoStretchContext& context, ProjektInfo* wave, bool withKinds);
// The wave's DSP beat markers replaced by the collected beats; the number written.
int32_t WriteBeatMarkersFromAnalysis(TempoStretchContext& context, ProjektInfo* wave);
// Writes the markers and keeps them (the wave saved and marked as holding
// beat markers as the wizard's options say), or takes them back out when
// the run was cancelled.
void StoreBeatMarkers(TempoStretchContext& context, ProjektInfo* wave);
