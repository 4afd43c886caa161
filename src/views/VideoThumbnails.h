// Where the thumbnails of a video object stand in its picture: one at the
// object's start, one at each label position of the ruler, one ending at
// the object's end, none overlapping the last. While an object is dragged
// its thumbnails keep the grid they had, so they move with it.
#pragma once

#include "views/TimeRuler.h"

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>
#include <optional>

// tp_Flags of an object's thumbnail positions.
constexpr uint32_t THUMBS_DRAG_SPACING = 0x100000; // the grid follows the dragged object
constexpr uint32_t THUMBS_FIRST_AT_START = 0x200000;
constexpr uint32_t THUMBS_LAST_AT_END = 0x400000;
constexpr int32_t THUMB_EMPTY_X = INT32_MIN;

// Set while the user drags objects on the timeline.
bool& TimelineDragActive();

// The thumbnail width of the object in its rectangle: the body's height
// (less the caption band unless flags have 0x100) times the object's
// aspect, plus 1; in samples of the rectangle's scale (0 without a video
// reader of the source).
int32_t GetThumbnailWidth(PlayListEntry* object, const TrackViewRect& rect, uint32_t flags);
// The same for a body (the rectangle without its caption band) of the height.
int32_t GetThumbnailWidthForBody(PlayListEntry* object, int32_t bodyHeight);
int32_t GetThumbnailWidthInSamples(PlayListEntry* object, const TrackViewRect& rect, uint32_t flags);
// The widest thumbnail of the project's visible objects in the view.
int32_t GetMaxThumbnailWidth(ProjektInfo* project, int32_t viewIndex, uint32_t flags);

// The thumbnail positions of one track's video objects in a view. Every
// object follows the ruler's grid (or keeps its own while it is dragged);
// the positions themselves are only read when the object's picture is made,
// so an object lists them just before it is drawn.
class VideoThumbnailPlaces {
public:
    VideoThumbnailPlaces(CDC* dc, ProjektInfo* project, SampleInfo* track, int32_t viewIndex, uint32_t flags);
    void FollowGrid(PlayListEntry* object);
    void List(PlayListEntry* object);

private:
    bool IsVideo(const PlayListEntry* object) const;
    const RulerStep& Ruler();

    CDC* m_dc;
    ProjektInfo* m_project;
    SampleInfo* m_track;
    uint32_t m_flags;
    bool m_shown;
    const TrackViewRect* m_strip = nullptr;
    TrackViewRect m_content{};
    std::optional<RulerStep> m_ruler; // measured at the first video object
};

// Fills the thumbnail positions of the track's video objects in the view.
void PrepareVideoThumbnailPositions(CDC* dc, ProjektInfo* project, SampleInfo* track, int32_t viewIndex,
                                    uint32_t flags);
