// The project window's marker commands: numbered markers at the play
// cursor, the start marker moved to one of them, the marked range between
// a start and an end marker.
#pragma once

#include <cstdint>

struct ProjektInfo;
class CCmdUI;

// Marker n (1..10, a position marker named by its number) moved to the play
// cursor or to the start of the marked range, or made there. Number 11
// asks the user for the marker's name.
constexpr int32_t kNamedMarker = 11;
void SetNumberedMarker(ProjektInfo* project, int32_t number, bool atPlayCursor);
void MoveStartMarkerToNumberedMarker(ProjektInfo* project, int32_t number);
void MarkRangeWithMarkers(ProjektInfo* project);
// Marker commands are disabled in a storyboard mode, enabled otherwise.
void UpdateMarkerCommand(ProjektInfo* project, CCmdUI* state);
