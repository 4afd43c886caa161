// The decorations of an object on the timeline and the hit areas of the
// mouse handlers, which are the same rectangles: trim handles at the bottom
// corners, handles for the volume and the fades, a drop-down button, an
// effect icon and the edges; then the drawing of the caption band, the
// frame, the handles and the fade lines.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

enum ObjectHandle {
    HANDLE_START_TRIM = 0,
    HANDLE_END_TRIM = 1,
    HANDLE_VOLUME = 2,
    HANDLE_FADE_IN = 3,
    HANDLE_FADE_OUT = 4,
    HANDLE_DROP_DOWN = 5, // in slide layout the effects button
    HANDLE_SLIDE_AUDIO = 6,
    HANDLE_SLIDE_ROTATE = 7,
    HANDLE_SLIDE_TIME = 8,
    HANDLE_SLIDE_TITLE = 9,
    HANDLE_EFFECT_ICON = 10,
    HANDLE_TRANSITION_LEFT = 11,
    HANDLE_TRANSITION_RIGHT = 12,
    HANDLE_START_EDGE = 13,
    HANDLE_END_EDGE = 14,
    HANDLE_COUNT = 15,
};

// Every field -1 for a handle the object does not have.
struct ObjectHandles {
    RECT rects[HANDLE_COUNT];
    bool Has(ObjectHandle h) const { return rects[h].left != -1; }
};

// The handles of the object in the strip, relative to the strip.
// Whether the object's volume handle is its pitch handle: the stretch mouse
// mode is on, the object's tempo adaptation is not pending and its source is
// no video, picture or title.
bool ShowsPitchHandle(PlayListEntry* object, const ProjektInfo* project);
// While a tempo adaptation of the object is pending its picture is drawn
// again on every pass.
bool IsTempoAdaptationPending(PlayListEntry* object);
void ComputeObjectHandles(ObjectHandles* handles, PlayListEntry* object, const TrackViewRect& strip, SampleInfo* track,
                          ProjektInfo* project);
// The caption band, the frame and the handles of the object in the strip,
// drawn at the object's rectangle (in the object's own DC or the track's).
void DrawObjectDecorations(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect,
                           PlayListEntry* object, const TrackViewRect& strip);
// The fade-in and fade-out lines over the body in the object's rectangle,
// on a track that shows fades; a crossfade from the object before shows
// that object's fade-out too. With the volume and fade handles hidden only
// the crossfades are drawn.
void DrawFadeLines(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* object,
                   const TrackViewRect& strip, bool onlyFadeOut);

class CDIB;
// The skin's effect icons, by the object's state bit 0x4000 and by its
// selection; drawn with the key colour left out.
struct EffectIconPictures {
    const CDIB* icons[2][2] = {}; // [state 0x4000][selected]
};
EffectIconPictures& GetEffectIconPictures();
