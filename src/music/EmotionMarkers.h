// Emotion markers on the user's arrangement: markers of type 20 named with
// the emotion's index ("-1" for the end marker), and what the timeline
// drawing asks of them: a colour per marker and the emotion's name as label.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct MarkerListEntry;

constexpr int kMaxEmotionMarkerColours = 10;

// The program-wide colours of the markers, in turn; the two defaults until
// a skin gives others.
void ResetEmotionMarkerColours();
// More than ten count as ten.
void SetMarkerColours(const COLORREF* colours, int32_t count);
// The skin's colours (section "TIMELINE", "EmotionMarkerColor_01" on, red,
// green and blue first), up to the first missing one; none keeps the table.
void ReadEmotionMarkerColours();
// The colour of the marker by the number of emotion markers before it;
// false only without colourOut.
bool GetEmotionMarkerColour(const MarkerListEntry* marker, ProjektInfo* arrangement, COLORREF* colourOut);

// The program-wide display names of the emotions in emotion order; an empty
// list keeps the names there were.
void SetEmotionNames(const std::vector<std::string>& names);
void ClearEmotionNames();
// The display name of the emotion a marker names; the end marker has none.
bool GetEmotionMarkerLabel(const char* markerName, int32_t nameLength, char* buffer, int32_t bufferSize);

// The first emotion marker nearer than the seconds to the position.
MarkerListEntry* FindEmotionMarkerNear(ProjektInfo* arrangement, int32_t position, double seconds);
void RemoveAllEmotionMarkers(ProjektInfo* arrangement);
