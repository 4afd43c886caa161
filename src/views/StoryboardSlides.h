// The storyboard's slides: one skin picture per object of the first track,
// its caption and duration, and five parts (effects, audio, rotate and title
// buttons and the time area) that light up under the mouse with a tooltip.
#pragma once

#include "views/ObjectHandles.h"
#include "views/SkinPieces.h"

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>

// The slide parts (the object's ple_MouseOverPart).
enum SlidePart : int32_t {
    SLIDE_PART_NONE = 0,
    SLIDE_PART_EFFECTS = 1,
    SLIDE_PART_AUDIO = 2,
    SLIDE_PART_ROTATE = 3,
    SLIDE_PART_TITLE = 4,
    SLIDE_PART_TIME = 5,
};

// The handle rectangles that hold the slide parts in the slide layout.
constexpr int32_t kSlidePartHandles[] = {-1, 5, 6, 7, 9, 8};

void DrawSlide(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* object);
// The picture of the slide as its selection shows it (the still set for a
// picture source when the skin has it); the object's drawn selection
// (PLE_SELECTED2) follows.
const CDIB* GetSlidePicture(PlayListEntry* object, const StoryboardSlideSkin& skin);
// The picture of the slide under the mouse.
const CDIB* GetSlideHoverPicture(const PlayListEntry* object, const StoryboardSlideSkin& skin);
// The skin's part rectangles moved onto the slide at the object's rectangle
// (relative to the strip) into handles 5 to 9.
void SetSlidePartHandles(ObjectHandles* handles, const TrackViewRect& objectRect);
// The part whose handle holds the point, SLIDE_PART_NONE for none.
int32_t HitTestSlidePart(const ObjectHandles& handles, int x, int y);
// The tip text of a part of the object's slide; null for a part without one.
const char* SlidePartText(int32_t part, const PlayListEntry* object);
// The skin rectangle of a part; false for none or an unknown part.
bool GetSBRectFromMouseOver(int32_t part, const StoryboardSlideSkin& skin, RECT* rect);
void DrawSlidePart(CDC* dc, PlayListEntry* object, const TrackViewRect& rect, int32_t part, bool highlighted);
// The part drawn over a copy of the strip's cached picture and copied to
// the view; the strip itself is not drawn again.
void DrawSlideHover(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, PlayListEntry* object,
                    int32_t part, bool highlighted);
// Follows the mouse over the slides; true when a part was newly lit.
bool UpdateStoryboardMouseOver(ProjektInfo* project, int x, int y);
// The mouse left the window: every lit part goes dark.
void ClearStoryboardMouseOver(ProjektInfo* project);
void DrawSlideDuration(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect,
                       PlayListEntry* object, COLORREF colour);
// The object's caption on its slide's name band, with the duration.
void DrawSlideCaption(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect,
                      PlayListEntry* object);
