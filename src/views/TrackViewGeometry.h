// Positions and x coordinates of a view, and the rectangles of a track's
// strip, its content area, its objects and their bodies. Positions are
// samples of the project's sample rate; in the storyboard's slide layout the
// axis counts slide pixels instead (views/SlideLayout.h).
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// An object's volume (ple_Volume) at unity gain.
constexpr double kUnityVolume = 65535.0;
// The caption line below an object's body.
constexpr int32_t kObjectCaptionHeight = 12;
// The film's sprocket band above the pictures of video on the first track.
constexpr int32_t kSprocketBandHeight = 12;
// The lowest row that still shows what it holds: a video row's sprocket
// band and caption band leave a picture of 10 pixels.
constexpr int32_t kReadableRowHeight = kSprocketBandHeight + kObjectCaptionHeight + 10;

// Flags of GetView and GetObjectViewRect.
constexpr uint32_t VIEW_RECT_FLAT = 0x1;         // the body's height does not follow the volume
constexpr uint32_t VIEW_RECT_UNCLIPPED = 0x2;    // not clipped to the strip's time range
constexpr uint32_t VIEW_RECT_WITH_CAPTION = 0x4; // the body keeps the caption line

// The record's content area: a whole strip without its track header.
TrackViewRect ContentArea(const TrackViewRect& r);
// x of a position in the record (a whole strip is taken at its content
// area); -1 on a timeline record of no width or no time range.
int32_t SampleToViewX(int32_t position, const TrackViewRect& record, const ProjektInfo* project);
// The position of an x; a timeline record of no width takes 1/600 of its
// range per pixel.
int32_t ViewXToSample(int32_t x, const TrackViewRect& record, const ProjektInfo* project);
int32_t ViewXToSampleClamped(int32_t x, const TrackViewRect& record, const ProjektInfo* project);
// As above on a content record of zeros.
int32_t SampleToViewX(int32_t position, const ProjektInfo* project);

// While one lives on a thread, the storyboard's slide axis (a walk over all
// the first track's objects) is built once per project and record and reused
// by the mappings above: for a pass over many objects that changes none of
// them, such as finding the slide under the mouse.
class SlideAxisReuse {
public:
    SlideAxisReuse();
    ~SlideAxisReuse();
    SlideAxisReuse(const SlideAxisReuse&) = delete;
    SlideAxisReuse& operator=(const SlideAxisReuse&) = delete;
};
int32_t ViewXToSample(int32_t x, const ProjektInfo* project);

// In the slide layout, the slot under x on the record's content while the
// slots up to it are a plain row (see SlideAxis::PlainSlotAt), with the
// pixels that it and the slot before it show in the record's time range.
struct PlainSlideSlot {
    // Also its object's index on the first track.
    int32_t index = 0;
    const PlayListEntry* object = nullptr;
    int32_t left = 0;
    int32_t right = 0;
    // All of its pixels, not cut to the time range, as the object's
    // unclipped rectangle has them, and the rectangle's top and bottom.
    int32_t wholeLeft = 0;
    int32_t wholeRight = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    // The slot before (none before the first), where its range ends and,
    // when it is shown, its right edge.
    const PlayListEntry* previous = nullptr;
    int32_t previousEnd = 0;
    bool previousShown = false;
    int32_t previousRight = 0;
};
// False off the slide layout, where the row is not plain, and when the slot
// under x shows no pixels.
bool FindPlainSlideSlot(int32_t x, const TrackViewRect& record, const ProjektInfo* project, PlainSlideSlot* found);

// The rectangle of an object inside a content area; false when the object
// lies outside the area's time range (unless VIEW_RECT_UNCLIPPED) or has no
// width there.
bool GetView(TrackViewRect* destination, const TrackViewRect& content, const PlayListEntry* object,
             const SampleInfo* track, const ProjektInfo* project, uint32_t flags);
// The strip (level 1), its content area (2), an object in it (3) or the
// object's body (4), in view coordinates or relative to the strip or to
// the object's rectangle.
bool GetObjectViewRect(TrackViewRect* destination, const TrackViewRect& strip, const PlayListEntry* object,
                       const SampleInfo* track, const ProjektInfo* project, int32_t level, int32_t origin,
                       uint32_t flags);

// The x span of repetition `index` of a looped object's body; false when
// there is no such repetition in the body.
bool GetLoopRepetition(const TrackViewRect& body, const PlayListEntry* object, int32_t index,
                       const ProjektInfo* project, int32_t* fromX, int32_t* toX);

// y of the object's volume line relative to the strip: the body's bottom for
// silence, its top for unity. A sound shown in decibels has unity on the
// middle line and +10 dB at the top.
int32_t GetVolumeLineY(const TrackViewRect& strip, const PlayListEntry* object, const SampleInfo* track,
                       const ProjektInfo* project);
// The volume whose line stands at y in the body (y taken in the body's own
// coordinates and kept between its top and bottom).
int32_t VolumeFromLineY(const TrackViewRect& body, const PlayListEntry* object, int32_t y);

// The effective fade lengths; a transition object next to the object makes
// the overlap with it the fade.
int32_t GetFadeInLength(const PlayListEntry* object);
int32_t GetFadeOutLength(const PlayListEntry* object);

// The number of objects before the object in the track (found from the
// object when not given); the track's object count for an object not in
// it; -1 without a track.
int32_t GetObjectIndexInTrack(PlayListEntry* object, SampleInfo* track);
