// What the video engine reads of objects and tracks: media kinds, the
// activity rule, mix words and key settings, the video level with fades,
// and the effect tests that decide whether a processor pass is needed.
#pragma once

#include "model/Queries.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

// Media kinds of an object's source sample (si_MediaFlags).
constexpr uint32_t VIDEO_KIND_MASK = MF_VIDEO | MF_PICTURE | MF_TITLE; // 0x12010
constexpr uint32_t LIST_KIND_MASK = VIDEO_KIND_MASK | MF_EFFECT;       // 0x16010
constexpr uint32_t PICTURE_KIND_MASK = MF_PICTURE | MF_TITLE;          // the picture road

// Video mix words of an object: word 0 (ple_VideoFXFlags[0]) and the second
// word (ple_VideoFXFlags[2]).
constexpr uint32_t MIX_PLAIN_ALPHA = 0x400;
constexpr uint32_t MIX_BLUE_KEY = 0x800;
constexpr uint32_t MIX_COLOR_RANGE_KEY = 0x1000;
constexpr uint32_t MIX_DARK_KEY = 0x2000;
constexpr uint32_t MIX_BRIGHT_KEY = 0x4000; // on a still picture: drawn on white
constexpr uint32_t MIX_RELIEF = 0x2000000;
constexpr uint32_t MIX_GREEN_KEY = 0x20000000;
constexpr uint32_t MIX_ALPHA_TRANSITION = 0x40000000;
constexpr uint32_t MIX_KEYS = 0x20007800;
constexpr uint32_t MIX_KEYED_OR_SHAPED = 0x62007C00;
constexpr uint32_t MIX2_REMAP_0 = 0x1000;
constexpr uint32_t MIX2_REMAP_1 = 0x2000;
constexpr uint32_t MIX2_REMAP = 0x3000;

// Track flags read for the video mix (si_Flags): a muted track is left out,
// a soloed one is mixed alone.
constexpr uint32_t TRACK_VIDEO_LEFT_OUT = SI_MUTED;
constexpr uint32_t TRACK_VIDEO_SOLO = 0x4;
constexpr uint32_t PLE3_PREVIEW = 0x20; // object marked for preview

// The 18 mix parameter words (ple_EffectDefaults): colour ranges, key
// threshold pairs in percent, luma-alpha percentages, relief settings.
struct ObjectKeySettings {
    int32_t redLow, redHigh, greenLow, greenHigh, blueLow, blueHigh;
    int32_t blueUpper, blueLower, darkUpper, darkLower, brightUpper, brightLower, greenUpper, greenLower;
    int32_t lumaLow, lumaHigh;
    int32_t reliefThreshold, reliefShift;
};
ObjectKeySettings GetObjectKeySettings(const PlayListEntry* object);

inline uint32_t ObjectMixFlags(const PlayListEntry* object)
{
    return object ? object->ple_VideoFXFlags[0] : MIX_PLAIN_ALPHA;
}
inline uint32_t ObjectMixFlags2(const PlayListEntry* object) { return object ? object->ple_VideoFXFlags[2] : 0; }
inline bool HasVideoKind(const PlayListEntry* o) { return (ObjectMediaFlags(o) & VIDEO_KIND_MASK) != 0; }
inline bool IsGeneratedMedium(const PlayListEntry* o) { return (ObjectMediaFlags(o) & MF_EFFECT) != 0; }
inline bool IsStillPicture(const PlayListEntry* o) { return (ObjectMediaFlags(o) & MF_TITLE) != 0; }
// A transition object stands between two clips (the parked bit).
inline bool IsTransitionObject(const PlayListEntry* o) { return IsParkedObject(o); }
// A picture or video used through its alpha as a transition's mask.
bool IsAlphaTransitionSource(const PlayListEntry* object);
// A transition object, a generated medium, or an alpha-transition source.
bool IsOverlayObject(const PlayListEntry* object);
bool IsStillFrameObject(const PlayListEntry* object);
// Missing, or any keyed or shaped mix word.
bool IsKeyedObject(const PlayListEntry* object);
int32_t GetObjectMixType(const PlayListEntry* object);

// Active from ple_StartZeit up to ple_TempEndZeit, or up to the nearer end
// of itself and its successor when it cross-fades or is a transition.
bool IsObjectActiveAt(const PlayListEntry* object, int32_t position);

// A position in the object's source (video/SourceFrames.h) as the media
// time asked of readers (milliseconds plus one).
int64_t LocalPositionToMediaTime(int32_t localPosition, int32_t sampleRate);

// The object's video level 0..256 at the position: its volume, the track's
// level, effect 47 and its fades; 256 with request flag bit 0 or when the
// object's fades are suppressed. *roundUp is 1 during a fade-in, 0 during a
// fade-out.
uint32_t GetObjectVideoLevel(const PlayListEntry* object, const SampleInfo* track, int32_t position,
                             uint32_t requestFlags, uint8_t* roundUp);
// The fade factor alone, as 0..1 and as 0..256.
double GetObjectFadeFactor(const PlayListEntry* object, int32_t position);
uint32_t GetObjectFadeLevel(const PlayListEntry* object, int32_t position);
// Whether the object's level is to be applied at all (volume, track level,
// fades or effect 47), and may be (not a still frame or generated medium).
bool NeedsVideoLevel(const PlayListEntry* object, const SampleInfo* track, int32_t position);
bool CanApplyVideoLevel(const PlayListEntry* object, uint32_t requestFlags);

// An effect of the set active on the object (not suppressed) or its track.
bool IsAnyEffectActive(const PlayListEntry* object, const SampleInfo* track, const CEffFlags& set);
bool IsEffectActiveOn(const PlayListEntry* object, const SampleInfo* track, int32_t id);
// A video effect of the object (other than the left-out ones) needs a
// processor pass.
bool NeedsVideoFxPass(const PlayListEntry* object, const SampleInfo* track, const CEffFlags& leftOut,
                      uint32_t requestFlags);
// The picture correction ids the current track's first object is tested for.
const CEffFlags& PictureCorrectionEffects();
