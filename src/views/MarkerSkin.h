// How each marker type looks, from section TIMELINE of the skin: picture,
// offsets, the tip (peak) inside the picture, text place, colours, row and
// text height. Loaded once; a type outside 0..23 takes entry 0.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <climits>
#include <cstdint>

class CDIB;

constexpr int32_t kMarkerSkinEntries = 24;
constexpr int32_t kNoSkinPeak = INT_MAX;
// The picture every marker of the alternative look takes (MLE_ALTERNATIVE_PICTURE).
constexpr int32_t kAlternativeMarkerPicture = 19;
// Marker flags (mle_Flags) of the drawing: the alternative picture, and an
// EMOTION marker whose colour fills the view up to the next one (the
// generator's markers).
constexpr uint32_t MLE_ALTERNATIVE_PICTURE = 0x4;
constexpr uint32_t MLE_SPANS_TO_NEXT = 0x1;

struct MarkerSkinEntry {
    CDIB* bitmap = nullptr;
    POINT offset{0, 0};
    int32_t peak = kNoSkinPeak;
    POINT textOffset{0, 0};
    COLORREF colour = RGB(255, 0, 0);
    COLORREF hiddenColour = RGB(255, 0, 0);
    int32_t row = 1;
    int32_t textHeight = 12;
};

// With a skin above 0 active, "<key>_SKIN<nn>" is tried before the key.
int ReadMarkerSkinRect(const char* section, const char* key, RECT* rect, int flags);
void LoadMarkerSkinIfNeeded();
// Forgets the pictures; the next use loads the skin again.
void FreeMarkerSkin();
const MarkerSkinEntry& GetMarkerSkin(int32_t type);
// The skin entry of the marker's picture: its type's, or the alternative one.
const MarkerSkinEntry& GetMarkerPictureSkin(const MarkerListEntry* marker);
// 0 without a START picture.
int32_t GetStartMarkerBitmapHeight();
// The picture's size and the tip's column in it; false without picture.
bool GetMarkerBitmapSize(const MarkerListEntry* marker, SIZE* size, int32_t* peak);
// The tip of a picture: the skin's peak (negative from the right edge), or
// for a 24-bit picture the rightmost column that is not magenta in its
// lowest stored row that has one, else half the width.
int32_t MarkerPeak(const CDIB& bitmap, int32_t skinPeak);
