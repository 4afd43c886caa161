// Small questions the video engine, the photo cache and the effect dialogs
// ask of an object: whether an effect of a group is on or driven by a
// curve, whether and how strongly the object fades at a position, and how
// its effects read as text. Positions are arrangement sample positions;
// option bit 0 (SFX_HONOUR_SUPPRESSION) counts suppressed effects as off.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Query flags: bit 0 the object is mixed without weighting (full level),
// bit 1 fades are ignored, bit 2 the anti-flicker filter is left out.
constexpr uint32_t FADE_QUERY_NO_WEIGHT = 0x1;
constexpr uint32_t FADE_QUERY_IGNORE_FADES = 0x2;
constexpr uint32_t FADE_QUERY_NO_ANTIFLICKER = 0x4;
constexpr uint32_t FADE_QUERY_SOURCE_PROCESSING = 0x10;

// Fades and levels (levels in 8.8 fixed point, 256 full strength).
bool IsInFadeRange(const PlayListEntry* object, int32_t position);
double GetFadeFactor(const PlayListEntry* object, int32_t position, uint32_t flags, int* fadingIn);
int32_t FactorToLevel(double factor);
int32_t GetObjectFadeLevel(const PlayListEntry* object, int32_t position, uint32_t flags, int* fadingIn);
bool IsObjectFadingAt(const PlayListEntry* object, int32_t position, uint32_t flags);
int32_t GetObjectFadeWeight(PlayListEntry* object, const SampleInfo* track, int32_t position, uint32_t flags,
                            uint32_t options, int* fadingIn);
bool HasLevelChange(PlayListEntry* object, const SampleInfo* track, int32_t position, uint32_t flags, uint32_t options);
bool IsMovingFrameObject(const PlayListEntry* object, uint32_t flags);
bool NeedsFadeWeighting(PlayListEntry* object, const SampleInfo* track, int32_t position, uint32_t flags,
                        uint32_t options);
bool HasVaryingLevel(PlayListEntry* object, const SampleInfo* track, int32_t position, uint32_t flags,
                     uint32_t options);

// Effect presence.
bool HasActiveCurveIn(const PlayListEntry* object, const SampleInfo* track, const CEffFlags& set, uint32_t options);
bool HasActiveEffectIn(const PlayListEntry* object, const SampleInfo* track, const CEffFlags& set, uint32_t options);
bool HasActiveCurve(const PlayListEntry* object, const SampleInfo* track, int32_t id, uint32_t options);
bool HasActiveEffect(const PlayListEntry* object, const SampleInfo* track, int32_t id, uint32_t options);
bool HasSuppressedGeometryInUse(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasSuppressedImageEffectInUse(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasSuppressedLevelInUse(PlayListEntry* object, const SampleInfo* track, int32_t position, uint32_t flags,
                             uint32_t options);
bool IsSourceProcessingSuppressed(const PlayListEntry* object, const CEffFlags& set, uint32_t flags, uint32_t options);
bool HasRotationZ(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasRotationXY(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool Has3DEffect(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasSizeCurve(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasSplineSizeCurve(PlayListEntry* object);
bool HasMotion(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasGeometryChange(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasNeighbourEffect(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
bool HasPointEffect(const PlayListEntry* object, const SampleInfo* track, uint32_t options);
CEffFlags GetRemainingImageEffects(const CEffFlags& excluded, uint32_t flags);
bool NeedsPixelProcessing(PlayListEntry* object, const SampleInfo* track, int32_t position, const CEffFlags& excluded,
                          uint32_t flags, uint32_t options);
bool HasVaryingPixelProcessing(PlayListEntry* object, const SampleInfo* track, int32_t position,
                               const CEffFlags& excluded, uint32_t flags, uint32_t options);
bool HasFitFlag(const PlayListEntry* object);
// Whether the object's picture, turned by its rotation code, is wider than
// high (crop left out); false without an object or a known size.
bool IsObjectOutputLandscape(PlayListEntry* object);

// Effect texts.
// One named entry of an effect set: its text and the ids it stands for
// (the gamma pair shares one entry, and automatic colour holds the
// automatic exposure it hides).
struct EffectSetEntry {
    std::string name;
    std::vector<int32_t> ids;
};
std::vector<EffectSetEntry> ListEffectSetEntries(const CEffFlags& set, int32_t gammaType, uint32_t colourFlags,
                                                 bool antiCroppingAllowed);
// The entries' names, each between prefix and suffix.
std::string DescribeEffectSet(const CEffFlags& set, int32_t gammaType, uint32_t colourFlags, bool antiCroppingAllowed,
                              const std::string& prefix, const std::string& suffix);
// Effects in `staticOnly` are named only while their curve is on, not for their static setting alone.
std::string DescribeObjectEffects(const PlayListEntry* object, std::span<const int32_t> staticOnly = {});
