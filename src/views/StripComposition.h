// What a strip's cached picture holds from its last drawing: the copies of
// objects' saved pictures and, where the objects were all such copies, the
// plain background around them. A redraw that would copy the same picture
// to the same place again leaves those pixels as they are, and one that
// would fill the same background around the same copies leaves that too,
// as long as nothing else drew into the cache since.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>
#include <optional>
#include <vector>

// The bitmap's handle; null without a bitmap.
inline HBITMAP BitmapHandle(CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr; }

// One copy of a saved picture into the strip: the picture (its object and
// stamp), where it went in the strip and the column of the picture it
// started from.
struct StripPicture {
    const PlayListEntry* object;
    uint64_t stamp;
    RECT to;
    int32_t fromX;
    bool operator==(const StripPicture& other) const
    {
        return object == other.object && stamp == other.stamp && EqualRect(&to, &other.to) && fromX == other.fromX;
    }
};

// One drawing of a strip: its background (a plain colour over the area, or
// none known) and the copies of saved pictures no other object overlaps;
// onlyCopies when they were all the objects drew.
struct StripDrawing {
    std::optional<COLORREF> background;
    RECT area;
    std::vector<StripPicture> copies;
    bool onlyCopies;
};

// What the cache shows already of a planned drawing.
struct StripKept {
    std::vector<StripPicture> copies; // of the planned ones, in their order
    bool background = false;          // the whole background around them
};

// None of it when the cache changed since its last drawing was recorded.
StripKept StripPartsKept(CBitmap* cache, const StripDrawing& planned);
// The cache now shows this drawing, unchanged by anything drawn after it.
void RecordStripDrawing(CBitmap* cache, StripDrawing drawing);
// The cache is about to go (or was drawn over in a way not recorded).
void ForgetStripDrawing(CBitmap* cache);
