/*
 * Maps the parts of an object to indexes of the common skin colours. Pick chooses the index by
 * selection and falls back when the skin gives SKIN_COLOR_NONE; several fallbacks are themselves
 * colours from here, so they form chains.
 */
#include "views/ObjectColours.h"

#include "views/ShapeDrawing.h"
#include "views/ViewModes.h"

#include "shell/CommonSkin.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
// The caption's fallback: the fill lightened towards white.
constexpr int kCaptionFillPercent = 40;

// Indexes of the common colours of an unselected and a selected object.
struct ColourPair {
    int normal;
    int selected;
};
constexpr ColourPair kSlideText{41, 49};
constexpr ColourPair kCaptionText{42, 50};
constexpr ColourPair kCaptionBand{43, 51};
constexpr ColourPair kFrame{44, 52};
constexpr ColourPair kVolumeHandles{45, 53};
constexpr ColourPair kVolumeLines{46, 54};
constexpr ColourPair kHandles{47, 55};
constexpr ColourPair kBand{48, 58};
// Only the selected state has an index here. For -1 the object's own colour is used if the lookup
// yields SKIN_COLOR_NONE.
constexpr ColourPair kFill{-1, 56};
constexpr ColourPair kContent{-1, 57};
constexpr int kHintText = 38;
// A muted object's content always takes the selected caption text's colour.
constexpr int kMutedContent = 50;

COLORREF Pick(const PlayListEntry* o, ColourPair pair, COLORREF fallback)
{
    // The frame, for example, takes colour 52 when selected and 44 otherwise.
    const int index = IsObjectSelected(o) ? pair.selected : pair.normal;
    const COLORREF colour = GetCommonSkinColor(index);
    return colour == SKIN_COLOR_NONE ? fallback : colour;
}

} // namespace

COLORREF GetObjectContentColor(const PlayListEntry* o)
{
    // Muting goes before selection, so a muted object looks the same in both states.
    if (o->ple_Flags & PLE_MUTED) {
        const COLORREF muted = GetCommonSkinColor(kMutedContent);
        return muted == SKIN_COLOR_NONE ? o->ple_FGColor : muted;
    }
    return Pick(o, kContent, o->ple_FGColor);
}

COLORREF GetObjectFillColor(const PlayListEntry* o) { return Pick(o, kFill, o->ple_BGColor); }
COLORREF GetObjectFrameColor(const PlayListEntry* o) { return Pick(o, kFrame, kWhite); }
// The chain runs from the band to the frame colour and from there to white.
COLORREF GetObjectBandColor(const PlayListEntry* o) { return Pick(o, kBand, GetObjectFrameColor(o)); }

COLORREF GetObjectCaptionBandColor(const PlayListEntry* o)
{
    return Pick(o, kCaptionBand, BlendColor(GetObjectFillColor(o), kWhite, kCaptionFillPercent));
}

COLORREF GetObjectCaptionTextColor(const PlayListEntry* o)
{
    return Pick(o, kCaptionText, BlendColor(GetObjectFillColor(o), kWhite, kCaptionFillPercent));
}

// There is no substitute here: the caller may receive SKIN_COLOR_NONE and must handle it.
COLORREF GetObjectTextColor(const PlayListEntry* o) { return Pick(o, kSlideText, SKIN_COLOR_NONE); }
// Falls back to the caption text's colour, which in turn may be the lightened fill.
COLORREF GetObjectHandleColor(const PlayListEntry* o) { return Pick(o, kHandles, GetObjectCaptionTextColor(o)); }

COLORREF GetObjectVolumeHandleColor(const PlayListEntry* o)
{
    return Pick(o, kVolumeHandles, GetObjectCaptionTextColor(o));
}

COLORREF GetObjectVolumeLineColor(const PlayListEntry* o) { return Pick(o, kVolumeLines, GetObjectFrameColor(o)); }
COLORREF GetObjectHintTextColor() { return GetCommonSkinColor(kHintText); }
