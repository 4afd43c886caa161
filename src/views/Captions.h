// The texts the arranger writes into its strips: the caption line at the
// bottom of each timeline object, a track's caption (the category of its
// first object's file), hints inside an object's body, and the hint that
// invites the user to drag videos into an empty movie.
#pragma once

#include "views/ObjectHandles.h"

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <string>

// The caption's text: mute state, names, effects, tempo and offsets.
std::string BuildObjectCaption(ProjektInfo* project, PlayListEntry* object);
// Drawn in the band at the bottom of the object's rectangle; handles (none
// allowed) keep the text clear of the trim handle and the drop-down button.
void DrawObjectCaption(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect,
                       PlayListEntry* object, const ObjectHandles* handles);
// A text in the body from x(startTime) + 4 to x(endTime) - 2, from y + 2 to
// the bottom - 1, in the hint colour (the default small font without one).
void DrawHintText(CDC* dc, const TrackViewRect& body, const char* text, CFont* font);

void UpdateTrackCaption(ProjektInfo* project, SampleInfo* track, CDC* dc);
void UpdateTrackCaptionInView(ProjektInfo* project, SampleInfo* track);

// True when it drew.
bool DrawEmptyProjectHint(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, CDC* dc);
// The skin's background of the empty-project hint.
COLORREF EmptyProjectHintColour();
// Fills the rectangle and draws the text centred in it with word breaks.
void DrawCenteredText(CDC* dc, const RECT& rect, const char* text, COLORREF background);
